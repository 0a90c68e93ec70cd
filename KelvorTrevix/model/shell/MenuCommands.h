#pragma once
// The menu bar as data: every menu's items with their titles, shortcuts, presence and enabled
// state, from the state the menus read. The window builds its menus from it and rebuilds
// them when that state changes; shortcuts are key-sequence texts ("Ctrl+Shift+S").
#include <KelvorTrevix/model/app/AppModelLinks.h>

#include <optional>
#include <string>
#include <vector>

namespace KelvorTrevix {

class AppModel;

// What an item does; the window connects each to its action.
enum class MenuCommand {
    separator,
    about, checkForUpdates, settings, quit,
    help, reportProblem, tip, privacy, termsPage,
    mainWindow, termsWindow, console,
    newRequestTab, newConnection, newCollection, newEnvironment, addTeamSpace, import, importV3Folder,
    close, save, saveAs,
    sendOrConnect, cancelOrDisconnect, showCode, copyAsCurl, manageCookies,
    commitAndPush, commitOnly, pull, push, newBranch, showChanges,
};

struct MenuItem {
    MenuCommand command = MenuCommand::separator;
    std::string title;
    std::string shortcut;   // empty: none
    bool enabled = true;
    std::vector<MenuItem> submenu;   // New Connection's kinds (their command is newConnection)
    bool operator==(const MenuItem&) const = default;
};

struct Menu {
    std::string title;
    std::vector<MenuItem> items;   // absent items are left out
    bool operator==(const Menu&) const = default;
};

// What the menus read.
struct MenuInputs {
    enum class Selected { none, request, connection, other };

    std::string appName = "KelvorTrevix";
    bool termsAccepted = false;
    bool frontIsMain = true;
    bool updatesConfigured = false;
    Selected selected = Selected::none;
    bool requestSending = false;
    bool connectionOpen = false;
    bool connectionActive = false;   // connecting, open or reconnecting
    bool canMakeConnections = true;
    GitLink::State gitState = GitLink::State::none;
    std::optional<GitLink::Operation> gitOperation;
    bool canCommit = false;
    bool canSwitchBranch = false;
    bool stoppedPull = false;
};

// The git model's part of the inputs, which the application model does not know.
struct GitMenuState {
    bool canCommit = false;
    bool canSwitchBranch = false;
    bool stoppedPull = false;
};

MenuInputs menuInputs(const AppModel&, bool frontIsMain, bool updatesConfigured, GitMenuState, std::string appName = "KelvorTrevix");

// The application menu (named after the application), File, Request, Git, Window and Help.
std::vector<Menu> menuBar(const MenuInputs&);

// Whether two menu bars hold the same menus and commands in the same places, a submenu with the
// same title, key and state: then only the items' own titles, keys and states differ, and the
// bar is updated in place (a menu the user has open stays open).
bool sameLayout(const std::vector<Menu>&, const std::vector<Menu>&);

} // namespace KelvorTrevix
