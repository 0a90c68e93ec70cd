// The texts and small decisions the shell's views show, as functions of the model: dialogs,
// space alerts, the window title, the tab strip, the menus, web pages and the problem report.
#include "../support/ModelFixtures.h"

#include <KelvorTrevix/model/connection/ConnectionTab.h>
#include <KelvorTrevix/model/shell/MenuCommands.h>
#include <KelvorTrevix/model/shell/ShellTexts.h>
#include <KelvorTrevix/model/shell/WindowPlacement.h>
#include <KelvorTrevix/model/shell/WindowTitle.h>
#include <TrevixKit/git/GitTool.h>
#include <platform/ManualExecutor.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>

using namespace KelvorTrevix;
using namespace KelvorTrevix::Testing;
using TrevixKit::Collection;
using TrevixKit::Connection;
using TrevixKit::Request;
using Role = AlertButton::Role;
using Kind = TrevixKit::Connection::Kind;

namespace {

// The tab gets no item id or collection id, so nothing saved stands behind it.
// TabStripTitlesAndMarks counts on that when it expects the unsaved mark on its "Draft" tab. It
// comes as a shared pointer because Tab::request is handed the tab in that form.
std::shared_ptr<RequestTab> requestTab(std::string name, std::string method = "GET")
{
    return std::make_shared<RequestTab>(std::move(name), Request(std::move(method), "https://example.test/x"),
                                        TrevixKit::ProtocolProfileBehavior(), std::vector<TrevixKit::Event> {});
}

// Keeps the order of the buttons, so one comparison with a list checks their number, order and
// wording together. Roles are lost here, so tests that care about them read alert.buttons by
// index.
std::vector<std::string> titles(const AlertText& alert)
{
    std::vector<std::string> out;
    for (const auto& button : alert.buttons)
        out.push_back(button.title);
    return out;
}

// A code repository whose chosen files hold the collections; some of them Collection v3.
class ChosenFiles final : public RepositoryLayer {
public:
    // The two sets are independent on purpose: an id can be v3 without matching a chosen file or a
    // collection of the model. The "c-other" row of NewConnectionsNeedAPlaceThatCanHoldThem needs
    // such a mismatch.
    ChosenFiles(std::vector<std::string> chosen, std::set<std::string> v3) : m_chosen(std::move(chosen)), m_v3(std::move(v3)) {}
    bool isRepository() const override { return true; }
    std::vector<std::string> chosen() const override { return m_chosen; }
    // Takes a collection id such as "c-1", while chosen() gives file paths such as "orders.json".
    // The two are not interchangeable.
    bool isV3(const std::string& id) const override { return m_v3.contains(id); }

private:
    std::vector<std::string> m_chosen;
    std::set<std::string> m_v3;
};

// Searches the items of the menus themselves, not those inside a submenu, and returns the first
// match. An empty menu title searches all menus. The result points into the given vector, so it is
// valid only while that vector lives unchanged; null means no such item, which some tests assert.
const MenuItem* find(const std::vector<Menu>& menus, MenuCommand command, std::string_view menu = {})
{
    for (const auto& each : menus) {
        // The title narrows the search to one menu, so a match under another title can't stand in
        // for the item that is meant.
        if (!menu.empty() && each.title != menu)
            continue;
        for (const auto& item : each.items) {
            if (item.command == command)
                return &item;
        }
    }
    return nullptr;
}

} // namespace

TEST(ShellTexts, QuitQuestionForOneAndForSeveralTabs)
{
    // With one name the title quotes the tab and the message has no list; from two names on, the
    // title gives the count and the names move to the message.
    const auto one = quitAlert(QuitQuestion {KelvorPlatform::UUID::random(), {"A"}});
    EXPECT_EQ(one.title, "“A” has changes that aren’t saved.");
    EXPECT_EQ(one.message, "Your changes will be lost if you don’t save them.");
    EXPECT_EQ(titles(one), (std::vector<std::string> {"Save and Quit", "Quit Without Saving", "Cancel"}));
    // The role belongs to the position, so the title check above has to hold for this index to
    // mean "Quit Without Saving".
    EXPECT_EQ(one.buttons[1].role, Role::destructive);
    EXPECT_EQ(one.buttons[2].role, Role::cancel);

    const auto two = quitAlert(QuitQuestion {KelvorPlatform::UUID::random(), {"A", "B"}});
    EXPECT_EQ(two.title, "2 tabs have changes that aren’t saved.");
    EXPECT_EQ(two.message, "“A” and “B”\n\nYour changes will be lost if you don’t save them.");
    EXPECT_EQ(two.buttons.front().title, "Save All and Quit");
    EXPECT_EQ(two.buttons.front().role, Role::none);

    // The title and the ends of the list are pinned, but not the words between “B” and “C”: both
    // “B” and “C” and “B”, and “C” pass. The blank line after “C” still proves that the list
    // closes before the warning.
    const auto three = quitAlert(QuitQuestion {KelvorPlatform::UUID::random(), {"A", "B", "C"}});
    EXPECT_EQ(three.title, "3 tabs have changes that aren’t saved.");
    EXPECT_TRUE(three.message.starts_with("“A”, “B”")) << three.message;
    EXPECT_NE(three.message.find("“C”\n\n"), std::string::npos);
}

TEST(ShellTexts, WindowDialogs)
{
    const auto close = closeAlert("Get user");
    EXPECT_EQ(close.title, "Do you want to save the changes to “Get user”?");
    EXPECT_EQ(titles(close), (std::vector<std::string> {"Save", "Don’t Save", "Cancel"}));
    EXPECT_EQ(close.buttons[1].role, Role::destructive);

    // A rename without a note gives an empty message, and its buttons stay the same two.
    EXPECT_EQ(renameAlert(std::nullopt).message, "");
    EXPECT_EQ(renameAlert("The folder and its files move to the new name.").message, "The folder and its files move to the new name.");
    EXPECT_EQ(titles(renameAlert(std::nullopt)), (std::vector<std::string> {"Rename", "Cancel"}));
    EXPECT_EQ(renamePlaceholder(), "Name");

    const auto error = errorAlert("It broke.");
    EXPECT_EQ(error.title, "Something went wrong");
    EXPECT_EQ(error.message, "It broke.");
    // Compared as whole buttons, so the role counts too: the single OK carries the cancel role.
    EXPECT_EQ(error.buttons, (std::vector<AlertButton> {{"OK", Role::cancel}}));
}

TEST(ShellTexts, DeleteOrRemove)
{
    // The target and chosenFiles together choose between "Remove" and "Delete"; note is the text
    // that may replace the default message of a deletion.
    struct Row {
        const char* why;
        PendingEdit::Target target;
        bool chosenFiles;
        std::optional<std::string> note;
        std::string title;
        std::string message;
        std::string button;
    };
    // Only a collection or an environment in a space with chosen files is removed from view; a
    // request or a mock is deleted there as well. The first row passes the note "ignored" to show
    // that the repository's explanation wins over it, while the request row shows its note in
    // place of "This can’t be undone."
    const Row rows[] = {
        {"a collection in a repository space", PendingEdit::CollectionTarget {"c-1"}, true, "ignored", "Remove “Orders” from this space?",
         "The file stays in the repository. Choose Collections… shows it again.", "Remove"},
        {"an environment there", PendingEdit::EnvironmentTarget {"e-1"}, true, std::nullopt, "Remove “Orders” from this space?",
         "The file stays in the repository. Choose Collections… shows it again.", "Remove"},
        {"a request there is deleted", PendingEdit::ItemTarget {"c-1", "r-1"}, true, "It deletes 1 request: Orders",
         "Delete “Orders”?", "It deletes 1 request: Orders", "Delete"},
        {"a collection elsewhere", PendingEdit::CollectionTarget {"c-1"}, false, std::nullopt, "Delete “Orders”?",
         "This can’t be undone.", "Delete"},
        {"a mock", PendingEdit::MockTarget {"m-1"}, true, std::nullopt, "Delete “Orders”?", "This can’t be undone.", "Delete"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.why);
        // The name is "Orders" in all rows, so a difference in the result can come only from the
        // target, the flag or the note.
        const auto alert = deleteAlert(PendingEdit {KelvorPlatform::UUID::random(), row.target, "Orders"}, row.chosenFiles, row.note);
        EXPECT_EQ(alert.title, row.title);
        EXPECT_EQ(alert.message, row.message);
        // The first button is destructive even when it says "Remove" and the file stays.
        EXPECT_EQ(alert.buttons, (std::vector<AlertButton> {{row.button, Role::destructive}, {"Cancel", Role::cancel}}));
    }
}

TEST(ShellTexts, OpeningProblemsGoIntoOneErrorAlert)
{
    ModelHarness harness;
    AppModel& model = harness.start();
    // Clears whatever starting the model may have left, so that a message found afterwards must
    // come from showOpeningProblems.
    model.errorMessage.set(std::nullopt);
    showOpeningProblems(model);
    EXPECT_FALSE(model.errorMessage.get()) << "nothing waited";

    // Two problems wait at once. They share one message, the space first and the secrets second,
    // with a blank line between; the sentence about the keyring is put in front of the stored
    // reason.
    model.spaceProblem.set("The team space “Docs” wasn’t found, so Personal is open.");
    model.secretsProblem.set("No keyring is running.");
    showOpeningProblems(model);
    EXPECT_EQ(model.errorMessage.get(), "The team space “Docs” wasn’t found, so Personal is open.\n\n"
                                        "Secret values couldn’t be read from your keyring, so secret variables are empty for now. "
                                        "No keyring is running.");
    // Showing a problem also takes it, so a second call doesn't raise the same alert again.
    EXPECT_FALSE(model.spaceProblem.get());
    EXPECT_FALSE(model.secretsProblem.get());

    // The message of the first round has to go before the next one, or the check below could not
    // tell old text from new. With only one problem waiting, no blank line comes before it.
    model.errorMessage.set(std::nullopt);
    model.secretsProblem.set("Locked.");
    showOpeningProblems(model);
    EXPECT_EQ(model.errorMessage.get(), "Secret values couldn’t be read from your keyring, so secret variables are empty for now. Locked.");
}

TEST(ShellTexts, SpaceAlerts)
{
    // The team folder below is built under this home, which is why the message for the missing
    // folder is expected to shorten its path to ~/Work/Docs.
    AppHome home;
    // A DiskQuestion holds either a conflict in a stored file or a change under an open tab. Both
    // give the same title; only the first button tells them apart, "Keep Mine" here and "Keep My
    // Edits" for the tab.
    const auto file = diskAlert(DiskQuestion {KelvorPlatform::UUID::random(), TrevixKit::DiskConflict {"c-1", "r-1", "Get user", false}});
    EXPECT_EQ(file.title, "“Get user” changed on disk");
    EXPECT_EQ(titles(file), (std::vector<std::string> {"Keep Mine", "Use Version on Disk"}));
    const auto tab = diskAlert(DiskQuestion {KelvorPlatform::UUID::random(),
                                             DiskQuestion::TabChange {requestTab("Get user"), requestItem("r-1", "Get user")}});
    EXPECT_EQ(tab.title, "“Get user” changed on disk");
    EXPECT_EQ(titles(tab), (std::vector<std::string> {"Keep My Edits", "Use Version on Disk"}));
    // Neither choice is marked as cancel or destructive: the question offers two versions and no
    // way to put it off.
    EXPECT_TRUE(std::all_of(tab.buttons.begin(), tab.buttons.end(), [](const AlertButton& b) { return b.role == Role::none; }));

    // The space is given a path and no name of its own, so the “Docs” in the alerts is the last
    // folder of that path.
    const Space team {"8d7c1c1e-0000-4000-8000-000000000001", (home.path() / "Work" / "Docs").string(), std::nullopt};
    const auto change = switchSpaceAlert(team);
    EXPECT_EQ(change.title, "Save your changes before opening “Docs”?");
    EXPECT_EQ(change.message, "The tabs of this space close. Your changes will be lost if you don’t save them.");
    EXPECT_EQ(titles(change), (std::vector<std::string> {"Save", "Don’t Save", "Cancel"}));
    const auto missing = missingSpaceAlert(team);
    EXPECT_EQ(missing.title, "The folder of “Docs” isn’t there anymore");
    EXPECT_EQ(missing.message,
              "KelvorTrevix looked for it at ~/Work/Docs. Choose where it is now, or take the space off the list: no file is deleted.");
    EXPECT_EQ(titles(missing), (std::vector<std::string> {"Locate…", "Remove from List", "Cancel"}));
}

TEST(ShellTexts, WindowTitleAndTheCodeInspector)
{
    ModelHarness harness;
    AppModel& model = harness.start();
    EXPECT_EQ(windowTitle(model), "KelvorTrevix");
    // showsCode holds the user's wish, and showsCodeInspector also asks whether the selected tab
    // can show code. The wish alone must not open the inspector.
    model.showsCode.set(true);
    EXPECT_FALSE(showsCodeInspector(model)) << "no tab selected";

    // The environment is stored first and made active second: the title looks the active id up
    // among the environments, and an id without a match adds nothing, as "e-gone" shows further
    // down.
    model.environments.set({TrevixKit::VariableEnvironment("Staging", {}, "e-1", "environment")});
    model.setActiveEnvironmentID("e-1");
    EXPECT_EQ(windowTitle(model), "Staging — KelvorTrevix") << "the application's name comes once, last";
    model.openTab(Tab::request(requestTab("Get user")));
    EXPECT_EQ(windowTitle(model), "Get user — Staging — KelvorTrevix");
    EXPECT_TRUE(showsCodeInspector(model));
    model.setActiveEnvironmentID("e-gone");
    EXPECT_EQ(windowTitle(model), "Get user — KelvorTrevix") << "an environment that no longer exists adds nothing";

    // An environment tab gives the title no name, and the active id is still "e-gone", so only the
    // application's name is left.
    model.openTab(Tab::environment("e-1"));
    EXPECT_EQ(windowTitle(model), "KelvorTrevix");
    EXPECT_FALSE(showsCodeInspector(model));
    EXPECT_TRUE(model.showsCode.get()) << "it comes back with a request tab";

    // Names from outside: their controls as marks, so the title and its tab read as written;
    // a right-to-left name is isolated from the words after it.
    model.environments.set({TrevixKit::VariableEnvironment("Mock \u00B7 Pets\u202Eevil", {}, "e-2", "environment")});
    // The name holds a middle dot and U+202E, the right-to-left override. The dot is ordinary text
    // and stays; the override would reverse the letters after it, so it is written out.
    model.setActiveEnvironmentID("e-2");
    model.openTab(Tab::request(requestTab("Get user \u202Egnp.exe")));
    EXPECT_EQ(windowTitle(model), "Get user \\u202Egnp.exe \u2014 Mock \u00B7 Pets\\u202Eevil \u2014 KelvorTrevix");
    EXPECT_EQ(tabLabel(model, *model.selectedTab()).title, "Get user \\u202Egnp.exe");
    // A Hebrew name has no control characters to replace, but it is wrapped in U+2068 and U+2069,
    // which open and close a directional isolate. The name before it starts with Latin letters and
    // gets no such wrapping.
    model.openTab(Tab::request(requestTab("\u05E9\u05DC\u05D5\u05DD")));
    EXPECT_EQ(tabLabel(model, *model.selectedTab()).title, "\u2068\u05E9\u05DC\u05D5\u05DD\u2069");
}

// The title follows what it is made of: a save under a name, a rename, the selected tab and the
// environment; another tab's rename leaves it alone.
TEST(ShellTexts, WindowTitleFollowsTheSelectedTabsName)
{
    ModelHarness harness;
    // Seeded before start, because the save and the rename below need collection "c-1" to exist in
    // the model.
    harness.seed(TrevixKit::Collection("Shop", {requestItem("r-1", "Get user")}, "c-1"));
    AppModel& model = harness.start();
    WindowTitle title(model);
    std::vector<std::string> shown;
    // Connected after the title is built, so the starting text "KelvorTrevix" is not in the
    // record; the list holds changes only.
    title.text.changed.connect([&] { shown.push_back(title.text.get()); });
    EXPECT_EQ(title.text.get(), "KelvorTrevix");

    openNewRequestTab(model);
    // The tab object is kept across the save, and its item id is read from it for the rename
    // below. That id is there to dereference only because saveTab has given the tab one.
    const auto untitled = model.selectedTab()->itemTab();
    model.saveTab(untitled, "Get with header", "c-1", std::nullopt);
    EXPECT_EQ(title.text.get(), "Get with header — KelvorTrevix") << "saved under a new name";
    model.applyRename(PendingEdit {KelvorPlatform::UUID::random(), PendingEdit::ItemTarget {"c-1", *untitled->itemID().get()},
                                   "Get with two headers"});
    EXPECT_EQ(title.text.get(), "Get with two headers — KelvorTrevix") << "renamed";

    // Opening the tab selects it, which is why "Other — KelvorTrevix" appears in the record.
    // Selecting the first tab again adds "Get with two headers" a second time.
    model.openTab(Tab::request(requestTab("Other")));
    const auto other = model.selectedTab()->itemTab();
    model.selectedTabID.set(model.tabs->front().id());
    // The name changes while the first tab is selected. "Other renamed" must appear neither in the
    // title nor in the record.
    other->name().set("Other renamed");
    EXPECT_EQ(title.text.get(), "Get with two headers — KelvorTrevix") << "a tab not selected";
    model.environments.set({TrevixKit::VariableEnvironment("Local", {}, "e-1", "environment")});
    model.setActiveEnvironmentID("e-1");
    EXPECT_EQ(title.text.get(), "Get with two headers — Local — KelvorTrevix");
    // Two steps lead to the state without tabs, yet the record gains a single "Local —
    // KelvorTrevix": a step that leaves the text as it was must not report a change.
    model.tabs.set({});
    model.selectedTabID.set(std::nullopt);
    EXPECT_EQ(title.text.get(), "Local — KelvorTrevix");
    // No two neighbours are equal. Storing the environments before one is active changes no text,
    // for example, and so has no entry here.
    EXPECT_EQ(shown, (std::vector<std::string> {"Untitled Request — KelvorTrevix", "Get with header — KelvorTrevix",
                                                "Get with two headers — KelvorTrevix", "Other — KelvorTrevix",
                                                "Get with two headers — KelvorTrevix", "Get with two headers — Local — KelvorTrevix",
                                                "Local — KelvorTrevix"}))
        << "one store per change of the text";
}

TEST(ShellTexts, SecondaryWindowsOpenCentredOverTheMainWindowAndOnScreen)
{
    // A ScreenRect is x, y, width and height.
    const ScreenRect screen {0, 0, 1600, 1000};
    // The frame is centred on the main window first. In the first case x is 100 + (1320 − 560) / 2
    // = 480 and y is 60 + (840 − 520) / 2 = 220, which lies on the screen and stays.
    struct Case {
        const char* what;
        // Without a main window the available area takes its place: (1600 − 560) / 2 = 520 and
        // (1000 − 520) / 2 = 240.
        std::optional<ScreenRect> main;
        int width, height;
        // The available area need not start at 0, 0. In the last case it spans x from 1600 to
        // 2880, so the centred x of 2400 + 90 = 2490 is pulled back to 2880 − 820 = 2060, while y
        // stays at 240.
        ScreenRect available, frame;
    };
    // After centring, the frame is kept inside the area. The second case centres at 1150, 920 and
    // is moved to 1600 − 820 = 780 and 1000 − 400 = 600; the third lands at −580, −410 and is
    // moved to 0, 0. A window larger than the screen takes the screen's size first, so 2000 by
    // 1200 becomes 1600 by 1000.
    const Case cases[] = {
        {"centred over the main window", ScreenRect {100, 60, 1320, 840}, 560, 520, screen, {480, 220, 560, 520}},
        {"the main window near the bottom right: kept inside", ScreenRect {900, 700, 1320, 840}, 820, 400, screen, {780, 600, 820, 400}},
        {"the main window partly above and left of the screen", ScreenRect {-800, -500, 1000, 700}, 560, 520, screen, {0, 0, 560, 520}},
        {"no main window: centred on the screen", std::nullopt, 560, 520, screen, {520, 240, 560, 520}},
        {"larger than the screen: shrunk to it", ScreenRect {100, 60, 1320, 840}, 2000, 1200, screen, {0, 0, 1600, 1000}},
        {"a panel at the top and a second screen on the right", ScreenRect {2400, 40, 1000, 800}, 820, 400,
         ScreenRect {1600, 32, 1280, 992}, {2060, 240, 820, 400}},
    };
    for (const Case& each : cases)
        EXPECT_EQ(secondaryWindowFrame(each.main, each.width, each.height, each.available), each.frame) << each.what;
}

TEST(ShellTexts, NewConnectionsNeedAPlaceThatCanHoldThem)
{
    struct Row {
        const char* why;
        std::vector<std::string> chosen;
        std::set<std::string> v3;
        bool allowed;
    };
    // An empty list of chosen files sets no limit. Once files are chosen, a collection that the
    // model really has must be v3: the seeded one is "c-1", so "c-1" allows connections and
    // "c-other" does not.
    const Row rows[] = {
        {"a space without chosen files", {}, {}, true},
        {"chosen v2.1 files only", {"orders.json"}, {}, false},
        {"chosen files with a Collection v3", {"orders.json", "postman/collections/Feeds"}, {"c-1"}, true},
        {"a v3 id that is no collection here", {"orders.json"}, {"c-other"}, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.why);
        // A new harness for each row, because the repository is supplied through the services and
        // these are fixed when the model starts. Seed and tweak therefore come before start().
        ModelHarness harness;
        harness.seed(Collection("Orders", {requestItem("r-1", "List orders")}, "c-1"));
        harness.tweak = [&](AppModel::Services& services) {
            services.repository = [&](const Space&) { return std::make_shared<ChosenFiles>(row.chosen, row.v3); };
        };
        AppModel& model = harness.start();
        // Without acceptance the items of the File menu are disabled, and the check on the menu
        // item would fail in the allowed rows for a reason that has nothing to do with files.
        model.terms()->isAccepted = true;
        // The decision is checked twice, as a function and through the menu built from the same
        // model, so the two can't drift apart.
        EXPECT_EQ(canMakeConnections(model), row.allowed);
        const auto menus = menuBar(menuInputs(model, true, false, {}));
        const auto* item = find(menus, MenuCommand::newConnection, "File");
        ASSERT_TRUE(item);
        EXPECT_EQ(item->enabled, row.allowed);
        // An assertion that stops the test, since the next lines read entries 1 and 3.
        ASSERT_EQ(item->submenu.size(), 4u);
        EXPECT_EQ(item->submenu[1].title, "Socket.IO");
        // The entries of the submenu carry their own state, which has to follow the item that
        // holds them.
        EXPECT_EQ(item->submenu[3].enabled, row.allowed);
    }
    EXPECT_EQ(connectionsRefusedNote(), "Collection files in a code repository can’t hold connections.");
}

TEST(ShellTexts, TabStripTitlesAndMarks)
{
    ModelHarness harness;
    harness.seed(Collection("Orders", {requestItem("r-1", "List orders"), folderItem("f-1", "Admin", {})}, "c-1"));
    AppModel& model = harness.start();
    model.environments.set({TrevixKit::VariableEnvironment("Staging", {}, "e-1", "environment")});
    // Built from the stored item and its collection's id, so the tab equals what is saved and
    // shows no unsaved mark.
    auto clean = std::make_shared<RequestTab>(*model.collection("c-1")->item("r-1"), "c-1");
    auto edited = requestTab("Draft", "POST");
    // These functions supply names the model does not have here. An unknown id gives nullopt,
    // which lets the rows below reach the fallbacks; "m-running" is the only mock that runs.
    const TabLookups lookups {
        .changeRowName = [](const std::string& id) { return id == "row-1" ? std::optional<std::string>("orders.json") : std::nullopt; },
        .commitSummary = [](const std::string& id) { return id == "abc1234def" ? std::optional<std::string>("Add orders") : std::nullopt; },
        .mockName = [](const std::string& id) { return id.starts_with("m-") ? std::optional<std::string>("Orders mock") : std::nullopt; },
        .mockRunning = [](const std::string& id) { return id == "m-running"; },
    };
    using M = TabMark::Kind;
    using Dot = TabMark::Dot;
    // What text means depends on mark: the HTTP method for a method mark, a symbol's name for a
    // symbol, and a state's name for a change letter.
    struct Row {
        const char* why;
        Tab tab;
        std::string title;
        M mark;
        std::string text;
        Dot dot;
        bool unsaved;
    };
    // A missing thing keeps its mark and gets an empty title, so the tab holds its place. Two
    // kinds fall back to another name instead: changes of "r-1" have no row and use the item's
    // name, and a commit without a summary shows the first seven characters of its id, "0123456"
    // out of "0123456789abcdef".
    const Row rows[] = {
        {"a saved request", Tab::request(clean), "List orders", M::method, "GET", Dot::none, false},
        {"an edited one", Tab::request(edited), "Draft", M::method, "POST", Dot::none, true},
        {"the globals", Tab::environment(model.globals->id), "Globals", M::symbol, "globe", Dot::none, false},
        {"an environment", Tab::environment("e-1"), "Staging", M::symbol, "server.rack", Dot::none, false},
        {"a deleted environment keeps its place", Tab::environment("e-gone"), "", M::symbol, "server.rack", Dot::none, false},
        {"a collection", Tab::collection("c-1"), "Orders", M::symbol, "square.stack.3d.up", Dot::none, false},
        {"a folder", Tab::folder("c-1", "f-1"), "Admin", M::symbol, "folder", Dot::none, false},
        {"a folder of a gone collection", Tab::folder("c-gone", "f-1"), "", M::symbol, "folder", Dot::none, false},
        {"a change row", Tab::changes("row-1"), "Changes of orders.json", M::symbol, "plusminus", Dot::none, false},
        {"no row: the unit's name", Tab::changes("r-1"), "Changes of List orders", M::symbol, "plusminus", Dot::none, false},
        {"a loaded commit", Tab::commit("abc1234def"), "Add orders", M::symbol, "smallcircle.filled.circle", Dot::none, false},
        {"a commit not loaded", Tab::commit("0123456789abcdef"), "0123456", M::symbol, "smallcircle.filled.circle", Dot::none, false},
        {"history", Tab::history("r-1"), "History of List orders", M::symbol, "clock.arrow.circlepath", Dot::none, false},
        {"a running mock", Tab::mock("m-running"), "Orders mock", M::symbol, "play.rectangle", Dot::green, false},
        {"a stopped mock", Tab::mock("m-stopped"), "Orders mock", M::symbol, "play.rectangle", Dot::none, false},
        {"a gone mock", Tab::mock("gone"), "", M::symbol, "play.rectangle", Dot::none, false},
        {"conflicts", Tab::conflicts(), "Conflicts", M::changeLetter, "conflicted", Dot::none, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.why);
        const auto label = tabLabel(model, row.tab, lookups);
        EXPECT_EQ(label.title, row.title);
        EXPECT_EQ(label.mark.kind, row.mark);
        EXPECT_EQ(label.mark.text, row.text);
        EXPECT_EQ(label.mark.dot, row.dot);
        EXPECT_EQ(label.unsaved, row.unsaved);
    }
    // Only the request tab offers "Duplicate Tab"; a collection tab stops after the two ways to
    // close.
    EXPECT_EQ(tabContextMenu(Tab::request(clean)), (std::vector<std::string> {"Close Tab", "Close Other Tabs", "Duplicate Tab"}));
    EXPECT_EQ(tabContextMenu(Tab::collection("c-1")), (std::vector<std::string> {"Close Tab", "Close Other Tabs"}));
}

TEST(ShellTexts, ConnectionTabsShowTheirKindAndALiveDot)
{
    ModelHarness harness;
    AppModel& model = harness.start();
    // The new tab is also the selected one, which is how the next line gets hold of it.
    model.newConnectionTab(Kind::mqtt);
    const auto tab = *model.selectedTab();
    const auto label = tabLabel(model, tab);
    EXPECT_EQ(label.mark.kind, TabMark::Kind::connection);
    // The mark carries the protocol itself and not a text, so the view can choose what to draw for
    // it.
    EXPECT_EQ(label.mark.connection, Kind::mqtt);
    EXPECT_EQ(label.mark.dot, TabMark::Dot::none) << "idle";
    // Two entries against the three of a request tab: a connection can't be duplicated from here.
    EXPECT_EQ(tabContextMenu(tab).size(), 2u);
}

TEST(ShellTexts, MenusBeforeAndAfterAcceptance)
{
    MenuInputs in;
    in.termsAccepted = false;
    in.frontIsMain = false;   // the console in front
    // A request is selected although the terms are not accepted. That gives the Request menu
    // something to act on, so its items are disabled by the gate and not for lack of a selection.
    in.selected = MenuInputs::Selected::request;
    auto menus = menuBar(in);
    std::vector<std::string> names;
    for (const auto& menu : menus)
        names.push_back(menu.title);
    // The menus are all there before acceptance too; the gate disables items and does not take
    // menus away.
    EXPECT_EQ(names, (std::vector<std::string> {"KelvorTrevix", "File", "Request", "Git", "Window", "Help"}));
    for (const char* gated : {"File", "Request", "Git"}) {
        SCOPED_TRACE(gated);
        const auto& menu = *std::find_if(menus.begin(), menus.end(), [&](const Menu& m) { return m.title == gated; });
        // Separators are left out, because their enabled flag says nothing about an action.
        for (const auto& item : menu.items)
            EXPECT_FALSE(item.enabled && item.command != MenuCommand::separator) << item.title;
    }
    EXPECT_EQ(find(menus, MenuCommand::close)->title, "Close");
    EXPECT_FALSE(find(menus, MenuCommand::mainWindow)->enabled);
    // termsWindow and termsPage are two commands: the first exists only until the terms are
    // accepted, the second in both states.
    ASSERT_TRUE(find(menus, MenuCommand::termsWindow));
    EXPECT_TRUE(find(menus, MenuCommand::console)->enabled) << "the gate answers the console";
    EXPECT_EQ(find(menus, MenuCommand::console)->shortcut, "Ctrl+Alt+C");
    for (const auto command : {MenuCommand::about, MenuCommand::quit, MenuCommand::settings, MenuCommand::help, MenuCommand::termsPage})
        EXPECT_TRUE(find(menus, command)->enabled);
    // With no updates configured the item is absent, not disabled; the second half turns the
    // setting on and finds it.
    EXPECT_FALSE(find(menus, MenuCommand::checkForUpdates));

    in.termsAccepted = true;
    in.frontIsMain = true;
    in.selected = MenuInputs::Selected::none;
    in.updatesConfigured = true;
    // The assignment replaces the vector that earlier results of find pointed into, so every item
    // is looked up again below.
    menus = menuBar(in);
    EXPECT_FALSE(find(menus, MenuCommand::termsWindow)) << "gone from the Window menu";
    EXPECT_EQ(find(menus, MenuCommand::termsPage)->title, "Terms of Use") << "the Help item stays";
    EXPECT_TRUE(find(menus, MenuCommand::checkForUpdates));
    const auto* close = find(menus, MenuCommand::close);
    // With the main window in front the command is about tabs; with the console in front it was
    // plain "Close".
    EXPECT_EQ(close->title, "Close Tab");
    EXPECT_FALSE(close->enabled) << "no tab selected";
    // With nothing selected the item keeps the wording for requests and is only disabled, so the
    // menu doesn't lose an entry.
    EXPECT_EQ(find(menus, MenuCommand::save)->title, "Save Request");
    EXPECT_FALSE(find(menus, MenuCommand::save)->enabled);
    EXPECT_EQ(find(menus, MenuCommand::quit)->title, "Quit KelvorTrevix");
    EXPECT_EQ(find(menus, MenuCommand::quit)->shortcut, "Ctrl+Q");
    EXPECT_EQ(find(menus, MenuCommand::settings)->shortcut, "Ctrl+,");
    EXPECT_EQ(find(menus, MenuCommand::help)->title, "KelvorTrevix Help");
    EXPECT_EQ(find(menus, MenuCommand::help)->shortcut, "F1");
    EXPECT_EQ(find(menus, MenuCommand::mainWindow)->shortcut, "Ctrl+0");
    EXPECT_EQ(find(menus, MenuCommand::newCollection)->shortcut, "Ctrl+Shift+N");
}

TEST(ShellTexts, RequestAndGitMenusFollowTheSelectionAndGit)
{
    using Selected = MenuInputs::Selected;
    // sending matters for a request, open and active for a connection. active is also true while
    // connecting, so an open connection sets both flags and a connecting one sets active alone.
    struct Row {
        const char* why;
        Selected selected;
        bool sending, open, active;
        std::string send, cancel, save;
        bool sendEnabled, cancelEnabled, curl;
    };
    // A request that is being sent keeps "Send" enabled next to "Cancel". A connecting tab does
    // not: "Connect" is off and only "Disconnect" works, until the open connection turns the first
    // command into "Send Message".
    const Row rows[] = {
        {"a request", Selected::request, false, false, false, "Send", "Cancel", "Save Request", true, false, true},
        {"a sending request", Selected::request, true, false, false, "Send", "Cancel", "Save Request", true, true, true},
        {"an idle connection", Selected::connection, false, false, false, "Connect", "Disconnect", "Save Connection", true, false, false},
        {"a connecting one", Selected::connection, false, false, true, "Connect", "Disconnect", "Save Connection", false, true, false},
        {"an open one", Selected::connection, false, true, true, "Send Message", "Disconnect", "Save Connection", true, true, false},
        {"a collection tab", Selected::other, false, false, false, "Send", "Cancel", "Save Request", false, false, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.why);
        MenuInputs in;
        in.termsAccepted = true;
        in.selected = row.selected;
        in.requestSending = row.sending;
        in.connectionOpen = row.open;
        in.connectionActive = row.active;
        const auto menus = menuBar(in);
        const auto* send = find(menus, MenuCommand::sendOrConnect);
        const auto* cancel = find(menus, MenuCommand::cancelOrDisconnect);
        EXPECT_EQ(send->title, row.send);
        EXPECT_EQ(send->shortcut, "Ctrl+Return");
        EXPECT_EQ(send->enabled, row.sendEnabled);
        EXPECT_EQ(cancel->title, row.cancel);
        EXPECT_EQ(cancel->shortcut, "Ctrl+.");
        EXPECT_EQ(cancel->enabled, row.cancelEnabled);
        EXPECT_EQ(find(menus, MenuCommand::save)->title, row.save);
        // The second title is derived from the first, as in "Save Connection" and "Save Connection
        // As…", so the two always name the same thing.
        EXPECT_EQ(find(menus, MenuCommand::saveAs)->title, row.save + " As…");
        EXPECT_EQ(find(menus, MenuCommand::copyAsCurl)->enabled, row.curl);
        // Code can be shown for requests and connections alike, while copying as cURL above is for
        // requests only.
        EXPECT_EQ(find(menus, MenuCommand::showCode)->enabled, row.selected != Selected::other);
    }

    // Fresh inputs without a selection, so that only the git fields decide in this part.
    MenuInputs in;
    in.termsAccepted = true;
    in.gitState = GitLink::State::ready;
    in.canSwitchBranch = true;
    in.gitOperation = GitLink::Operation::fetch;
    auto menus = menuBar(in);
    EXPECT_TRUE(find(menus, MenuCommand::pull)->enabled);
    EXPECT_TRUE(find(menus, MenuCommand::push)->enabled);
    EXPECT_FALSE(find(menus, MenuCommand::newBranch)->enabled) << "a background fetch holds a new branch back";
    // Nothing but the fetch is taken away, which proves that it was the fetch that held the new
    // branch back.
    in.gitOperation.reset();
    EXPECT_TRUE(find(menuBar(in), MenuCommand::newBranch)->enabled);
    // A stopped pull blocks another pull and a new branch, but the changes must stay within reach.
    in.stoppedPull = true;
    menus = menuBar(in);
    EXPECT_FALSE(find(menus, MenuCommand::pull)->enabled);
    EXPECT_FALSE(find(menus, MenuCommand::newBranch)->enabled);
    EXPECT_TRUE(find(menus, MenuCommand::showChanges)->enabled);
    in.gitState = GitLink::State::none;
    // The menu bar is a temporary here. The pointer from find is good only until the end of this
    // full expression, so the result is read at once and not kept.
    EXPECT_FALSE(find(menuBar(in), MenuCommand::showChanges)->enabled);
    EXPECT_EQ(find(menus, MenuCommand::commitAndPush)->shortcut, "Ctrl+Alt+Return");
}

// Each command a person reaches for often has its key; no two items share one.
TEST(ShellTexts, MenuCommandsHaveTheirKeys)
{
    MenuInputs in;
    in.termsAccepted = true;
    in.selected = MenuInputs::Selected::request;
    in.gitState = GitLink::State::ready;
    const auto menus = menuBar(in);
    // Commands whose keys the tests above don't check. The keys are compared whether or not the
    // item is enabled in this state.
    const std::pair<MenuCommand, const char*> keys[] = {
        {MenuCommand::newConnection, "Ctrl+Alt+N"},  {MenuCommand::newEnvironment, "Ctrl+Shift+E"},
        {MenuCommand::addTeamSpace, "Ctrl+Alt+S"},   {MenuCommand::importV3Folder, "Ctrl+Shift+O"},
        {MenuCommand::showCode, "Ctrl+Alt+K"},       {MenuCommand::manageCookies, "Ctrl+Shift+M"},
        {MenuCommand::commitOnly, "Ctrl+Shift+Return"}, {MenuCommand::pull, "Ctrl+Shift+P"},
        {MenuCommand::push, "Ctrl+P"},               {MenuCommand::newBranch, "Ctrl+Shift+B"},
        {MenuCommand::showChanges, "Ctrl+Alt+G"},
    };
    for (const auto& [command, key] : keys) {
        const auto* found = find(menus, command);
        // Stops before the pointer is used; the key in the message tells which command was not
        // found.
        ASSERT_TRUE(found) << key;
        EXPECT_EQ(found->shortcut, key) << found->title;
    }
    std::set<std::string> seen;
    for (const auto& menu : menus) {
        for (const auto& entry : menu.items) {
            // insert reports false when the key is already in the set. The test for an empty key
            // comes first, or the second item without a shortcut would count as a repeat.
            EXPECT_TRUE(entry.shortcut.empty() || seen.insert(entry.shortcut).second) << "used twice: " << entry.shortcut;
            // Submenu entries go into the same set, so a key may not be shared between a menu and
            // a submenu either.
            for (const auto& sub : entry.submenu)
                EXPECT_TRUE(sub.shortcut.empty() || seen.insert(sub.shortcut).second) << "used twice: " << sub.shortcut;
        }
    }
}

TEST(ShellTexts, WebPagesAndCredits)
{
    // Italian pages have no language segment and a translated last word, "guida" for the guide.
    // English pages carry "en", and an empty language, as in the terms below, gets the English
    // page.
    EXPECT_EQ(webPageURL(WebPage::guide, "it"), "https://www.kelvor.com/kelvortrevix/guida");
    EXPECT_EQ(webPageURL(WebPage::guide, "en"), "https://www.kelvor.com/kelvortrevix/en/guide");
    EXPECT_EQ(webPageURL(WebPage::privacy, "it"), "https://www.kelvor.com/kelvortrevix/privacy");
    EXPECT_EQ(webPageURL(WebPage::terms, "it"), "https://www.kelvor.com/kelvortrevix/condizioni");
    EXPECT_EQ(webPageURL(WebPage::terms, ""), "https://www.kelvor.com/kelvortrevix/en/terms");
    // Without licence texts the credits are one sentence, with no heading left over for an empty
    // list.
    EXPECT_EQ(aboutCredits(std::nullopt), "KelvorTrevix is made by Kelvor and is free to use.");
    EXPECT_EQ(aboutCredits("zlib: ..."), "KelvorTrevix is made by Kelvor and is free to use.\n\n"
                                         "KelvorTrevix includes the following open source software.\n\nzlib: ...");
}

TEST(ShellTextsProblemReport, SystemLine)
{
    // NAME stands beside PRETTY_NAME with a shorter value, so a reader that picks the wrong key
    // would be noticed.
    const std::string debian = "PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nNAME=\"Debian GNU/Linux\"\nVERSION_ID=\"12\"\n";
    // osRelease is the text of the file and not its path; nullopt stands for a file that could not
    // be read.
    struct Row {
        const char* release;
        std::optional<std::string> osRelease;
        std::string line;
    };
    const Row rows[] = {
        {"6.1.0-18-amd64", debian, "Linux 6.1 (Debian GNU/Linux 12 (bookworm))"},   // a patch of 0 is left out
        {"6.8.12-arch1-1", std::nullopt, "Linux 6.8.12"},                             // no os-release
        {"5.15.153.1-microsoft-standard-WSL2", "PRETTY_NAME='Ubuntu 22.04.4 LTS'\n", "Linux 5.15.153 (Ubuntu 22.04.4 LTS)"},
        {"6.9", "NAME=Fedora\n", "Linux 6.9"},                                        // no PRETTY_NAME
        {"6", "PRETTY_NAME=\"\"\n", "Linux 6.0"},                                     // an empty one
        {"6.1.0", "PRETTY_NAME=Gentoo\\ Linux\r\n", "Linux 6.1 (Gentoo Linux)"},
        {"6.1.0", "PRETTY_NAME=\"Say \\\"hi\\\" \\$HOME\"\n", "Linux 6.1 (Say \"hi\" $HOME)"},
        {"6.1.0", "XPRETTY_NAME=\"No\"\n", "Linux 6.1"},
        {"weird", std::nullopt, "Linux weird"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.release);
        EXPECT_EQ(systemLine(row.release, row.osRelease), row.line);
    }
    EXPECT_FALSE(readOSRelease("/nonexistent/os-release"));
    // These are the real values of the machine that runs the test, so only the beginning can be
    // known in advance.
    EXPECT_TRUE(systemLine(kernelRelease(), readOSRelease()).starts_with("Linux "));
}

TEST(ShellTextsProblemReport, DiagnosticsAlertAndMailLink)
{
    EXPECT_EQ(appVersionText("1.2", "34"), "1.2 (34)");
    EXPECT_EQ(appVersionText("1.2", std::nullopt), "1.2");
    EXPECT_EQ(appVersionText(std::nullopt, std::nullopt), "?");
    EXPECT_EQ(gitVersionLine("git version 2.39.5\n"), "git version 2.39.5");
    EXPECT_EQ(gitVersionLine(std::nullopt), "git: not found");
    // Output of nothing but white space counts like no output at all, so the report never has an
    // empty line for git.
    EXPECT_EQ(gitVersionLine(" \n"), "git: not found");

    // The system line contains &, =, ? and +, characters with a meaning of their own in a link, to
    // test the encoding of the mail body further down.
    const auto details = problemDiagnostics("1.2 (34)", "Linux 6.1 (A&B=C? D+E)", "git: not found");
    EXPECT_EQ(details, "KelvorTrevix 1.2 (34)\nLinux 6.1 (A&B=C? D+E)\ngit: not found");

    const auto alert = problemAlert();
    EXPECT_EQ(alert.title, "Report a Problem");
    // Only the beginning and the end of the message are pinned; the wording between them may
    // change without touching this test.
    EXPECT_TRUE(alert.message.starts_with("Email support@kelvor.com and tell us what happened"));
    EXPECT_TRUE(alert.message.ends_with("as they are.\n\nThe email already includes:"));
    EXPECT_EQ(titles(alert), (std::vector<std::string> {"Write Email", "Copy Address", "Cancel"}));
    EXPECT_EQ(alert.buttons[2].role, Role::cancel);

    const auto url = supportMailURL(details, "1.2 (34)");
    // The first "&body=" can serve as the cut because an ampersand inside a value is written %26.
    // Spaces become %20, since a plus sign in a mailto link would be read as a plus.
    EXPECT_EQ(url.substr(0, url.find("&body=")), "mailto:support@kelvor.com?subject=Problem%20with%20KelvorTrevix%201.2%20%2834%29");
    // Four line breaks follow the question and leave three empty lines for the answer. The details
    // come after them, closed with one more break that problemDiagnostics itself does not add.
    EXPECT_EQ(url.substr(url.find("&body=")),
              "&body=What%20happened%2C%20and%20what%20were%20you%20doing%20just%20before%3F%0A%0A%0A%0A"
              "KelvorTrevix%201.2%20%2834%29%0ALinux%206.1%20%28A%26B%3DC%3F%20D%2BE%29%0Agit%3A%20not%20found%0A");
    // Letters outside ASCII are encoded byte by byte in UTF-8: the apostrophe ’ is the three bytes
    // E2 80 99, and é is C3 A9.
    EXPECT_NE(supportMailURL("l’été", "1").find("l%E2%80%99%C3%A9t%C3%A9"), std::string::npos);
}

TEST(ShellTexts, NewRequestTabsAndTheEnvironmentPicker)
{
    ModelHarness harness;
    AppModel& model = harness.start();
    EXPECT_EQ(environmentPickerRows(model), (std::vector<EnvironmentPickerRow> {{EnvironmentPickerRow::Kind::none, "No Environment", std::nullopt}}))
        << "no divider without environments";
    model.environments.set({TrevixKit::VariableEnvironment("Staging", {}, "e-1", "environment"),
                            TrevixKit::VariableEnvironment("Prod", {}, "e-2", "environment")});
    const auto rows = environmentPickerRows(model);
    // Four rows are "No Environment", the divider and the two environments in their stored order.
    // The count has to hold before rows are read by index.
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[1].kind, EnvironmentPickerRow::Kind::divider);
    EXPECT_EQ(rows[3], (EnvironmentPickerRow {EnvironmentPickerRow::Kind::environment, "Prod", "e-2"}));

    // Each press opens its own tab, blank and clean, selected.
    openNewRequestTab(model);
    // Pressed twice without touching the first tab, to show that a blank tab is not used again.
    openNewRequestTab(model);
    ASSERT_EQ(model.tabs->size(), 2u);
    EXPECT_NE(model.tabs.get()[0].id(), model.tabs.get()[1].id());
    // requestTab() can give null for another kind of tab, so the next line stops the test before
    // the members are read.
    const auto tab = model.selectedTab()->requestTab();
    ASSERT_TRUE(tab);
    EXPECT_EQ(model.selectedTabID.get(), model.tabs.get()[1].id());
    EXPECT_EQ(tab->name().get(), "Untitled Request");
    EXPECT_EQ(tab->request->method, "GET");
    // Clean even though it was never saved, unlike a tab made with requestTab() above, which the
    // tab strip marks as unsaved.
    EXPECT_FALSE(tab->isDirty()) << "a blank request shows no unsaved dot";
    EXPECT_FALSE(tab->collectionID().get());
    EXPECT_EQ(windowTitle(model), "Untitled Request — KelvorTrevix");
}

TEST(ShellTexts, WelcomeToolbarAndTermsWindow)
{
    EXPECT_EQ(welcomeTexts().heading, "Send your first request");
    EXPECT_EQ(welcomeTexts().guidance,
              "Create a request, group requests in a collection, or import a collection, an environment or a cURL command.");
    // The tooltips repeat shortcuts as plain text. The console's Ctrl+Alt+C is also the key of its
    // menu item, checked in MenusBeforeAndAfterAcceptance, so a new key has to change in both
    // places.
    EXPECT_EQ(toolbarTexts().importHelp, "Import a collection, environment or cURL command (Ctrl+O)");
    EXPECT_EQ(toolbarTexts().consoleHelp, "Show the console (Ctrl+Alt+C)");
    const auto terms = termsTexts();
    EXPECT_EQ(terms.windowTitle, "Terms of Use");
    EXPECT_EQ(terms.introduction, "KelvorTrevix is free. Before you use it, read and accept the terms of use.");
    EXPECT_EQ(terms.acceptsTerms, "I have read and accept the terms of use.");
    EXPECT_TRUE(terms.approvesLiability.ends_with("(articles 1341 and 1342 of the Italian Civil Code)."));
    EXPECT_EQ(terms.accept, "Accept");
    // The full table for the two boxes: acceptance opens only when both are ticked, and either one
    // alone is not enough.
    for (const auto [accepts, approves, enabled] : {std::tuple {false, false, false}, std::tuple {true, false, false},
                                                     std::tuple {false, true, false}, std::tuple {true, true, true}})
        EXPECT_EQ(canAcceptTerms(accepts, approves), enabled);
}

TEST(ShellTextsProblemReport, DetailsOfThisComputer)
{
    KelvorPlatform::ManualExecutor executor;
    const auto details = KelvorPlatform::runToCompletion(executor, problemReportDetails("1.2 (34)"));
    // The report is three lines, and the two line breaks are the only marks to split it by.
    const auto first = details.find('\n');
    const auto second = details.find('\n', first + 1);
    ASSERT_NE(second, std::string::npos) << details;
    EXPECT_EQ(details.substr(0, first), "KelvorTrevix 1.2 (34)");
    // The expected line is made by the same functions on the same machine, because its value
    // differs from one computer to the next.
    EXPECT_EQ(details.substr(first + 1, second - first - 1), systemLine(kernelRelease(), readOSRelease()));
    // Takes all that is left, so anything after the git line would show up in the comparison with
    // "git: not found".
    const std::string git = details.substr(second + 1);
    // Both outcomes are right, depending on whether this computer has git, so the test asks the
    // same question before it chooses what to expect.
    if (TrevixKit::GitTool::findExecutable())
        EXPECT_TRUE(git.starts_with("git version ")) << git;
    else
        EXPECT_EQ(git, "git: not found");
}

// The bar is updated in place only while it holds the same menus and commands in the same
// places: a change of an item's own title or state keeps it, anything a menu itself shows
// (its title, an item more or less, a submenu's title or state) fills it again.
TEST(ShellTexts, MenusKeepTheirLayoutOverStateChangesOnly)
{
    MenuInputs base;
    base.termsAccepted = true;
    base.gitState = GitLink::State::ready;
    // Works on a copy of base, so one change never carries over into the next.
    const auto with = [&](const std::function<void(MenuInputs&)>& change) {
        MenuInputs in = base;
        change(in);
        return menuBar(in);
    };
    const auto before = menuBar(base);
    // change edits finished menus and not the inputs, which allows differences that no input would
    // produce, such as a renamed menu.
    struct Case {
        const char* name;
        std::function<void(std::vector<Menu>&)> change;
        bool same;
    };
    // Index 3 is the Git menu, after the application's own, File and Request. Its first item must
    // be a plain action, since the title or state of a submenu would count as layout and turn the
    // first two rows around. The swap needs two different commands in the first two places.
    const std::vector<Case> cases {
        {"an item enabled", [](auto& menus) { menus[3].items[0].enabled = !menus[3].items[0].enabled; }, true},
        {"an item renamed", [](auto& menus) { menus[3].items[0].title = "Commit All"; }, true},
        {"an item's key", [](auto& menus) { menus[3].items[0].shortcut = "Ctrl+K"; }, true},
        {"a menu renamed", [](auto& menus) { menus[3].title = "Versions"; }, false},
        {"an item more", [](auto& menus) { menus[3].items.push_back(menus[3].items[0]); }, false},
        {"an item fewer", [](auto& menus) { menus[3].items.pop_back(); }, false},
        {"two items swapped", [](auto& menus) { std::swap(menus[3].items[0], menus[3].items[1]); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto after = before;
        c.change(after);
        EXPECT_EQ(sameLayout(before, after), c.same);
    }
    // From the inputs: a git operation only changes states; the terms' acceptance adds an item.
    EXPECT_TRUE(sameLayout(before, with([](MenuInputs& in) { in.gitOperation = GitLink::Operation::pull; })));
    // The item for the terms window comes in before acceptance, so the two bars differ in their
    // commands and not just in states.
    EXPECT_FALSE(sameLayout(before, with([](MenuInputs& in) { in.termsAccepted = false; })));
    // A submenu's own title and state are the menu's, not an action's.
    const auto submenu = std::find_if(before.begin(), before.end(), [](const Menu& menu) {
        return std::ranges::any_of(menu.items, [](const MenuItem& item) { return !item.submenu.empty(); });
    });
    // The menu with a submenu is searched for instead of named by a number; without one, the
    // indexes below would point past the end.
    ASSERT_NE(submenu, before.end());
    // Positions are kept as indexes because the copies below have menus and items of their own,
    // which iterators into before can't reach.
    const auto menuIndex = std::size_t(submenu - before.begin());
    const auto itemIndex = std::size_t(std::ranges::find_if(submenu->items, [](const MenuItem& item) { return !item.submenu.empty(); })
                                       - submenu->items.begin());
    auto retitled = before;
    retitled[menuIndex].items[itemIndex].title += " more";
    EXPECT_FALSE(sameLayout(before, retitled));
    auto disabled = before;
    disabled[menuIndex].items[itemIndex].enabled = !disabled[menuIndex].items[itemIndex].enabled;
    EXPECT_FALSE(sameLayout(before, disabled));
    // An entry inside the submenu is an action again, so its new title can be set in place and the
    // layout stays the same.
    auto kindRenamed = before;
    kindRenamed[menuIndex].items[itemIndex].submenu[0].title += " more";
    EXPECT_TRUE(sameLayout(before, kindRenamed));
}
