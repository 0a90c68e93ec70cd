/*
 * Builds the menu bar as plain data in two steps: menuInputs copies what the menus depend on out
 * of the model, and menuBar derives each title, shortcut and enabled state from that copy without
 * going back to the model. No state is kept between calls. Acceptance of the terms is laid over
 * whole groups by gated after their items have their own enabled state, so it wins over the finer
 * conditions. sameLayout compares two finished results, to tell a change of texts and states from
 * a change of structure.
 */
#include <KelvorTrevix/model/shell/MenuCommands.h>

#include <KelvorTrevix/model/app/AppModel.h>
#include <KelvorTrevix/model/connection/ConnectionTab.h>
#include <KelvorTrevix/model/request/RequestTab.h>
#include <KelvorTrevix/model/shell/ShellTexts.h>
#include <KelvorTrevix/model/shell/UpdateController.h>
#include <platform/Translate.h>

#include <algorithm>

namespace KelvorTrevix {

using KelvorPlatform::tr;
using C = MenuCommand;

namespace {

MenuItem item(MenuCommand command, std::string title, std::string shortcut = {}, bool enabled = true)
{
    // The last member is the submenu, left empty here; menuBar fills it afterwards for New
    // Connection, the one item that has one.
    return MenuItem {command, std::move(title), std::move(shortcut), enabled, {}};
}

MenuItem separator()
{
    // Relies on separator being MenuItem's default command; another default there would turn each
    // divider into a real item.
    return MenuItem {};
}

// A group that waits for the terms has every item disabled until they are accepted.
std::vector<MenuItem> gated(std::vector<MenuItem> items, bool accepted)
{
    // Only takes enabled away: once the terms are accepted, an item built as disabled stays
    // disabled. The inner loop goes one level down, which is as deep as menuBar nests.
    if (!accepted) {
        for (auto& entry : items) {
            entry.enabled = false;
            for (auto& sub : entry.submenu)
                sub.enabled = false;
        }
    }
    return items;
}

} // namespace

MenuInputs menuInputs(const AppModel& model, bool frontIsMain, bool updatesConfigured, GitMenuState git, std::string appName)
{
    MenuInputs inputs;
    inputs.appName = std::move(appName);
    inputs.termsAccepted = model.terms()->isAccepted;
    inputs.frontIsMain = frontIsMain;
    inputs.updatesConfigured = updatesConfigured;
    // Without a selected tab, selected stays none and the request and connection flags keep their
    // false defaults. Each branch sets only the flags of its own kind, so menuBar never sees
    // requestSending together with a connection.
    if (const auto tab = model.selectedTab()) {
        if (const auto& request = tab->requestTab()) {
            inputs.selected = MenuInputs::Selected::request;
            inputs.requestSending = request->state->isSending();
        } else if (const auto& connection = tab->connectionTab()) {
            inputs.selected = MenuInputs::Selected::connection;
            inputs.connectionOpen = connection->session()->isOpen();
            inputs.connectionActive = connection->session()->isActive();
        } else {
            // A tab of another kind still differs from none: Close Tab stays available for it,
            // while the save, send and code items are off.
            inputs.selected = MenuInputs::Selected::other;
        }
    }
    inputs.canMakeConnections = canMakeConnections(model);
    // Without a link, gitState stays none and no operation is set, which turns off Pull, Push, New
    // Branch and Show Changes. The commit items depend on canCommit from the caller instead.
    if (const auto& link = model.git.get()) {
        inputs.gitState = link->state();
        inputs.gitOperation = link->operation();
    }
    inputs.canCommit = git.canCommit;
    inputs.canSwitchBranch = git.canSwitchBranch;
    inputs.stoppedPull = git.stoppedPull;
    return inputs;
}

std::vector<Menu> menuBar(const MenuInputs& in)
{
    using Selected = MenuInputs::Selected;
    const bool accepted = in.termsAccepted;
    const bool itemTab = in.selected == Selected::request || in.selected == Selected::connection;
    const bool connection = in.selected == Selected::connection;
    std::vector<Menu> menus;

    // The application's own menu.
    Menu app {in.appName, {item(C::about, tr("About %1", {in.appName}))}};
    // Left out rather than disabled when updates are not configured, so this flag changes the
    // layout that sameLayout compares.
    if (in.updatesConfigured)
        app.items.push_back(item(C::checkForUpdates, UpdateController::menuTitle()));
    app.items.push_back(separator());
    app.items.push_back(item(C::settings, tr("Settings…"), "Ctrl+,"));
    app.items.push_back(separator());
    app.items.push_back(item(C::quit, tr("Quit %1", {in.appName}), "Ctrl+Q"));
    menus.push_back(std::move(app));

    // File: new items, then closing and saving.
    MenuItem kinds = item(C::newConnection, tr("New Connection"), "Ctrl+Alt+N", in.canMakeConnections);
    // The kinds all carry the newConnection command, so the command alone does not tell which kind
    // was picked. The submenu must be complete before kinds is moved into the File items below.
    for (const auto& [kind, title] : connectionKindItems())
        kinds.submenu.push_back(item(C::newConnection, title, {}, in.canMakeConnections));
    std::vector<MenuItem> file = gated({item(C::newRequestTab, tr("New Request Tab"), "Ctrl+T"), std::move(kinds),
                                        item(C::newCollection, tr("New Collection"), "Ctrl+Shift+N"),
                                        item(C::newEnvironment, tr("New Environment"), "Ctrl+Shift+E"), separator(),
                                        item(C::addTeamSpace, tr("Add Team Space…"), "Ctrl+Alt+S"), item(C::import, tr("Import…"), "Ctrl+O"),
                                        item(C::importV3Folder, tr("Import Collection v3 Folder…"), "Ctrl+Shift+O")},
                                       accepted);
    file.push_back(separator());
    // Close is off only when the main window is in front with no tab selected. With another window
    // in front it reads Close and ignores the selection. Before acceptance it is off in both
    // cases, as are the save items.
    const auto save = gated({item(C::close, in.frontIsMain ? tr("Close Tab") : tr("Close"), "Ctrl+W",
                                  !(in.frontIsMain && in.selected == Selected::none)),
                             item(C::save, connection ? tr("Save Connection") : tr("Save Request"), "Ctrl+S", itemTab),
                             item(C::saveAs, connection ? tr("Save Connection As…") : tr("Save Request As…"), "Ctrl+Shift+S", itemTab)},
                            accepted);
    file.insert(file.end(), save.begin(), save.end());
    menus.push_back({tr("File"), std::move(file)});

    // Request: the first two items act on the connection when a connection tab is selected.
    std::vector<MenuItem> request;
    if (connection) {
        // Three cases: an open connection gives Send Message, enabled; one that is active but not
        // open gives Connect, disabled, so no second attempt starts from here; an inactive one
        // gives Connect, enabled.
        request.push_back(item(C::sendOrConnect, in.connectionOpen ? tr("Send Message") : tr("Connect"), "Ctrl+Return",
                               !(in.connectionActive && !in.connectionOpen)));
        // Follows active rather than open, so an attempt that has not opened yet can be ended too.
        request.push_back(item(C::cancelOrDisconnect, tr("Disconnect"), "Ctrl+.", in.connectionActive));
    } else {
        // Send does not look at requestSending and stays enabled while a request is under way;
        // only Cancel depends on it.
        request.push_back(item(C::sendOrConnect, tr("Send"), "Ctrl+Return", in.selected == Selected::request));
        request.push_back(item(C::cancelOrDisconnect, tr("Cancel"), "Ctrl+.", in.selected == Selected::request && in.requestSending));
    }
    request.push_back(separator());
    request.push_back(item(C::showCode, tr("Show Code"), "Ctrl+Alt+K", itemTab));
    request.push_back(item(C::copyAsCurl, tr("Copy as cURL"), "Ctrl+Shift+C", in.selected == Selected::request));
    // Needs no selected tab, only the accepted terms.
    request.push_back(item(C::manageCookies, tr("Manage Cookies…"), "Ctrl+Shift+M"));
    menus.push_back({tr("Request"), gated(std::move(request), accepted)});

    // Git: a running fetch holds back only a new branch.
    const bool ready = in.gitState == GitLink::State::ready;
    // No operation and a fetch both count as free here. During a fetch in a ready repository
    // without a stopped pull, Pull and Push stay on, while New Branch tests gitOperation itself
    // and goes off. Any other operation turns off all three.
    const bool noOperation = !in.gitOperation || *in.gitOperation == GitLink::Operation::fetch;
    const bool transfers = ready && noOperation && !in.stoppedPull;
    menus.push_back({tr("Git"), gated({item(C::commitAndPush, tr("Commit and Push"), "Ctrl+Alt+Return", in.canCommit),
                                       item(C::commitOnly, tr("Commit Only"), "Ctrl+Shift+Return", in.canCommit), separator(),
                                       item(C::pull, tr("Pull"), "Ctrl+Shift+P", transfers), item(C::push, tr("Push"), "Ctrl+P", transfers),
                                       separator(),
                                       item(C::newBranch, tr("New Branch…"), "Ctrl+Shift+B",
                                            ready && in.canSwitchBranch && !in.gitOperation && !in.stoppedPull),
                                       separator(),
                                       item(C::showChanges, tr("Show Changes"), "Ctrl+Alt+G", in.gitState != GitLink::State::none)},
                                      accepted)});

    // Window: the console opens before acceptance too, so the gate can answer it.
    std::vector<MenuItem> window {item(C::mainWindow, tr("Main Window"), "Ctrl+0", accepted)};
    // Present only until acceptance, so accepting the terms changes the layout and not just the
    // enabled states.
    if (!accepted)
        window.push_back(item(C::termsWindow, tr("Terms of Use")));
    window.push_back(item(C::console, tr("Console"), "Ctrl+Alt+C"));
    menus.push_back({tr("Window"), std::move(window)});

    // Not gated: help, problem reports and the legal pages stay reachable before acceptance. Terms
    // of Use here is termsPage, a different command from the Window menu's termsWindow.
    menus.push_back({tr("Help"),
                     {item(C::help, tr("%1 Help", {in.appName}), "F1"), separator(), item(C::reportProblem, tr("Report a Problem…")),
                      item(C::tip, tr("Buy Me a Coffee")), separator(), item(C::privacy, tr("Privacy")),
                      item(C::termsPage, tr("Terms of Use"))}});
    return menus;
}

bool sameLayout(const std::vector<Menu>& one, const std::vector<Menu>& other)
{
    // For an item without a submenu only the command counts: going from Save Request to Save
    // Connection, or from enabled to disabled, keeps the layout.
    const auto sameItem = [](const MenuItem& a, const MenuItem& b) {
        if (a.command != b.command || a.submenu.size() != b.submenu.size())
            return false;
        if (a.submenu.empty())
            return true;
        // A submenu is a menu of its own: its title, key and state are not an action's.
        return a.title == b.title && a.shortcut == b.shortcut && a.enabled == b.enabled
            && std::ranges::equal(a.submenu, b.submenu, [](const MenuItem& x, const MenuItem& y) { return x.command == y.command; });
    };
    // The ranges must also match in length, so a Check for Updates item present in just one of the
    // bars gives false. Menu titles are compared as well, unlike the titles of plain items.
    return std::ranges::equal(one, other, [&](const Menu& a, const Menu& b) {
        return a.title == b.title && std::ranges::equal(a.items, b.items, sameItem);
    });
}

} // namespace KelvorTrevix
