// The sidebar's menus as the views build them: the outline rows' context menus, the space
// menu, and the environment and history rows' menus, with what their entries do.
#include "../support/ModelFixtures.h"

#include <KelvorTrevix/model/sidebar/SidebarLists.h>
#include <KelvorTrevix/model/sidebar/SidebarMenus.h>
#include <TrevixKit/storage/WorkspaceFiles.h>

#include <gtest/gtest.h>

using namespace KelvorTrevix;
using namespace KelvorTrevix::Testing;
using TrevixKit::Collection;
using TrevixKit::Item;
namespace fs = std::filesystem;

namespace {

// Has one row of each kind the menus tell apart, and the empty folder within a folder gives Move
// To a place two levels deep.
Collection menuShop()
{
    return Collection("Shop",
                      {requestItem("r-list", "List orders"),
                       folderItem("f-billing", "Billing", {requestItem("r-receipt", "Get receipt"), folderItem("f-old", "Old", {})}),
                       connectionItem("ws-feed", "Feed", TrevixKit::Connection(TrevixKit::Connection::Kind::websocket, "ws://127.0.0.1:9/"))},
                      "c-shop");
}

// The second collection is the place outside the shop that Move To can offer, and the one that
// takes the other file format in the test with chosen files.
Collection users()
{
    return Collection("Users", {requestItem("r-user", "Get user")}, "c-users");
}

// Stands in for a code repository. The ids passed in are reported as Collection v3, and an id that
// isn't among them as the older format.
class MenuRepository final : public RepositoryLayer {
public:
    explicit MenuRepository(std::set<std::string> v3) : m_v3(std::move(v3)) {}
    bool isRepository() const override { return true; }
    bool isV3(const std::string& id) const override { return m_v3.contains(id); }

private:
    std::set<std::string> m_v3;
};

// Titles, with "—" for a separator, "(off)" after a switched-off entry and "!" after a destructive one.
std::vector<std::string> titles(const std::vector<MenuEntry>& entries)
{
    // Separators are dealt with first because they carry no title of their own. The marks are
    // added in a fixed order, so an entry that is both off and destructive would read "(off) !".
    std::vector<std::string> out;
    for (const auto& entry : entries) {
        if (entry.kind == MenuEntry::Kind::separator) {
            out.push_back("—");
            continue;
        }
        out.push_back(entry.title + (entry.isEnabled ? "" : " (off)") + (entry.isDestructive ? " !" : "")
                      + (entry.isChecked ? " ✓" : ""));
    }
    return out;
}

// Looks only at the level it is given and returns the first match as a reference into that list.
// With a temporary list the reference ends with the full expression, so tests that keep such an
// entry store a copy.
const MenuEntry& entry(const std::vector<MenuEntry>& entries, const std::string& title)
{
    for (const auto& e : entries)
        if (e.title == title)
            return e;
    // A missing entry throws with its title, which GoogleTest reports as a failure of the test
    // that asked.
    throw std::runtime_error("no entry " + title);
}

OutlineNode& row(OutlineTree& tree, const std::string& collectionID, const std::string& rowID)
{
    // Items are found by their own id, collections by "collection:" plus the id, and broken files
    // by "broken:" plus the path. The lookup knows only the rows of the tree's last update.
    auto* node = tree.node(OutlineRowKey {collectionID, rowID});
    if (!node)
        throw std::runtime_error("no row " + rowID);
    return *node;
}

// The two services capture this and write to copied and shown, so an object of this type has to
// stay where it was made and must not be copied or moved.
struct Menus {
    ModelHarness harness;
    OutlineTree tree;
    std::vector<std::pair<std::string, std::string>> copied;
    std::vector<fs::path> shown;
    OutlineMenuServices services {[this](const std::string& item, const std::string& collection) { copied.emplace_back(item, collection); },
                                  [this](const fs::path& path) { shown.push_back(path); }};

    AppModel& start(bool chosenFiles = false, std::set<std::string> v3 = {})
    {
        harness.seed(menuShop());
        harness.seed(users());
        // The space and the tweak are set before harness.start(), because the model takes its
        // services from there. The empty list is what makes this a space with chosen files.
        if (chosenFiles) {
            harness.space = Space {"5b7c3f1e-0000-4000-8000-0000000000cc", harness.space.path, std::vector<std::string> {}};
            auto repository = std::make_shared<MenuRepository>(std::move(v3));
            harness.tweak = [repository](AppModel::Services& services) {
                services.repository = [repository](const Space&) { return repository; };
            };
        }
        AppModel& model = harness.start();
        // The tree is not refreshed by itself: a test that changes the model calls update again
        // before it asks for a menu.
        tree.update(model, "");
        return model;
    }
    // The menu is built anew on each call, so its entries show the model as it is now, though the
    // row still comes from the last tree update.
    std::vector<MenuEntry> menu(const std::string& collectionID, const std::string& rowID)
    {
        return outlineMenu(harness.model(), row(tree, collectionID, rowID), services);
    }
};

} // namespace

TEST(OutlineMenus, EntriesByRowKind)
{
    Menus menus;
    AppModel& model = menus.start();
    EXPECT_EQ(collectionTooltip(model, "c-shop"), "") << "no repository path outside a code repository";
    const std::vector<std::string> connectionKinds {"WebSocket", "Socket.IO", "MQTT", "gRPC"};
    // Titles are compared as whole lists, so the place of a separator counts too. Only the
    // collection's "Delete…" is marked destructive; the one for items and folders is not.
    struct Case {
        const char* what;
        std::string rowID;
        std::vector<std::string> titles;
    };
    const Case cases[] = {
        {"a request", "r-list", {"Open in Tab", "Copy as cURL", "—", "Rename…", "Duplicate", "Move To", "—", "Delete…"}},
        {"a connection: no cURL, the separator stays", "ws-feed", {"Open in Tab", "—", "Rename…", "Duplicate", "Move To", "—", "Delete…"}},
        {"a folder", "f-billing",
         {"Add Request", "Add Connection", "Add Folder", "—", "Edit Folder", "Rename…", "Duplicate", "Move To", "—", "Delete…"}},
        {"a collection of a space without chosen files", "collection:c-shop",
         {"Add Request", "Add Connection", "Add Folder", "—", "Edit Collection", "Rename…", "Duplicate", "Export…",
          "Export as Collection v3 Folder…", "—", "Delete… !"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto entries = menus.menu("c-shop", c.rowID);
        EXPECT_EQ(titles(entries), c.titles);
        // Only collections and folders can hold new items, so only their menus have "Add
        // Connection". For other rows the lookup would throw.
        if (c.rowID.starts_with("collection:") || c.rowID == "f-billing")
            EXPECT_EQ(titles(entry(entries, "Add Connection").entries), connectionKinds) << "every kind enabled, no note";
    }
}

TEST(OutlineMenus, EntriesAskTheModel)
{
    Menus menus;
    AppModel& model = menus.start();
    // One list serves several runs: running an entry changes the model but leaves the list usable.
    auto entries = menus.menu("c-shop", "r-list");
    entry(entries, "Copy as cURL").run();
    EXPECT_EQ(menus.copied, (std::vector<std::pair<std::string, std::string>> {{"r-list", "c-shop"}}));
    // Renaming only sets a target for the view to ask about; the item keeps its name until that is
    // answered.
    entry(entries, "Rename…").run();
    ASSERT_TRUE(model.renameTarget.get());
    EXPECT_EQ(model.renameTarget.get()->name, "List orders");
    // get_if gives null when the target is of another kind, so the check has to come before the
    // fields are read.
    const auto* target = std::get_if<PendingEdit::ItemTarget>(&model.renameTarget.get()->target);
    ASSERT_TRUE(target);
    EXPECT_EQ(target->collectionID, "c-shop");
    EXPECT_EQ(target->item, "r-list");
    entry(entries, "Delete…").run();
    ASSERT_TRUE(model.deleteTarget.get());
    // The two requests to the user carry different ids, although they concern the same item.
    EXPECT_NE(model.deleteTarget.get()->id, model.renameTarget.get()->id);
    entry(entries, "Open in Tab").run();
    EXPECT_EQ(model.selectedTab()->itemTab()->itemID().get(), "r-list");

    entries = menus.menu("c-shop", "collection:c-shop");
    entry(entries, "Edit Collection").run();
    EXPECT_EQ(model.selectedTabID.get(), Tab::collection("c-shop").id());
    entry(entries, "Duplicate").run();
    // Two collections were seeded, and the copy is added at the end as the third.
    EXPECT_EQ(model.collections->size(), 3u);
    EXPECT_EQ(model.collections->back().name, "Shop Copy");

    // A menu whose collection went away meanwhile is empty.
    OutlineTree stale;
    // This tree still holds the row of the collection that is erased next, as a menu opened just
    // before the removal would.
    stale.update(model, "");
    // The shop was seeded first, so it is the one at the front.
    model.collections.modify([](std::vector<Collection>& list) { list.erase(list.begin()); });
    EXPECT_TRUE(outlineMenu(model, row(stale, "c-shop", "collection:c-shop"), menus.services).empty());
}

TEST(OutlineMenus, MoveToListsThePlacesApart)
{
    Menus menus;
    AppModel& model = menus.start();
    // Stored as a copy because the list it comes from ends with this line.
    const MenuEntry moveTo = entry(menus.menu("c-shop", "r-list"), "Move To");
    EXPECT_TRUE(moveTo.isEnabled);
    // One em space stands for one level below the collection, and a separator divides the
    // collections. "Shop" is off because the request already lies directly in it.
    EXPECT_EQ(titles(moveTo.entries), (std::vector<std::string> {"Shop (off)", "\u2003Billing", "\u2003\u2003Old", "—", "Users"}));
    entry(moveTo.entries, "\u2003\u2003Old").run();
    // The folder was empty, so the moved request is now its first child.
    EXPECT_EQ(model.collection("c-shop")->item("f-old")->children->front().id, "r-list");

    // The item's own subtree is never listed; its parent is off.
    menus.tree.update(model, "");
    // The request moved, so the tree was updated before this lookup. "Old" lies in Billing, which
    // is therefore off, while "Shop" is now a possible place.
    const MenuEntry folder = entry(menus.menu("c-shop", "f-old"), "Move To");
    EXPECT_EQ(titles(folder.entries), (std::vector<std::string> {"Shop", "\u2003Billing (off)", "—", "Users"}));
}

TEST(OutlineMenus, UnavailableAndBrokenRows)
{
    Menus menus;
    AppModel& model = menus.start();
    model.changeCollection("c-shop", [](Collection& c) {
        // Takes the request out and gives a reason instead; the menu then shows that reason as its
        // last, switched-off entry.
        c.updateItem("r-list", [](Item& item) {
            item.request.reset();
            item.unavailable = Item::Unavailable {"kafka", "Kafka requests can’t be opened here."};
        });
        // An item without any reason text. Its menu keeps the same shape and ends in an entry with
        // an empty title, which reads " (off)" here.
        Item bare = requestItem("u-bare", "Bare");
        bare.request.reset();
        bare.unavailable = Item::Unavailable {};
        c.items.push_back(bare);
    });
    TrevixKit::BrokenFile broken;
    broken.path = "Shop/Broken.json";
    broken.name = "Broken";
    broken.kind = TrevixKit::BrokenFile::Kind::request;
    // The parent id places the broken file among the shop's rows, so it can be looked up under
    // "c-shop" below.
    broken.parentID = "c-shop";
    broken.hasConflictMarkers = true;
    model.broken.set({broken});
    menus.tree.update(model, "");

    EXPECT_EQ(titles(menus.menu("c-shop", "r-list")),
              (std::vector<std::string> {"Rename… (off)", "Delete… (off)", "—", "Kafka requests can’t be opened here. (off)"}));
    EXPECT_EQ(titles(menus.menu("c-shop", "u-bare")), (std::vector<std::string> {"Rename… (off)", "Delete… (off)", "—", " (off)"}));

    const auto entries = menus.menu("c-shop", "broken:Shop/Broken.json");
    // A file that can't be read offers nothing that would change it, not even when it has conflict
    // markers.
    EXPECT_EQ(titles(entries), std::vector<std::string> {"Show in File Manager"});
    entries.front().run();
    // A broken file's path is relative to the space's folder, so the two are joined before the
    // file is shown.
    EXPECT_EQ(menus.shown, std::vector<fs::path> {fs::path(menus.harness.space.path) / "Shop/Broken.json"});
}

TEST(OutlineMenus, CollectionsOfARepositoryWithChosenFiles)
{
    Menus menus;
    // Only "c-users" is Collection v3. The shop is left in the older format, which can't hold
    // connections.
    AppModel& model = menus.start(true, {"c-users"});
    EXPECT_EQ(collectionTooltip(model, "c-gone"), "") << "no tooltip while the path isn't known";
    const auto v21 = menus.menu("c-shop", "collection:c-shop");
    // Where files are chosen for a space, the last entry takes the collection out of the space
    // instead of offering "Delete…".
    EXPECT_EQ(titles(v21).back(), "Remove from Space… !");
    // Searched by hand rather than with entry(), so that a missing entry gives a failed check with
    // its own message and not an exception.
    const auto show = std::find_if(v21.begin(), v21.end(), [](const MenuEntry& e) { return e.title == "Show in File Manager"; });
    ASSERT_NE(show, v21.end()) << "the collection's file is known";
    show->run();
    EXPECT_EQ(menus.shown, std::vector<fs::path> {*model.files.get()->fileURL("c-shop")});
    // A reference is enough here because v21 is a local that outlives it.
    const MenuEntry& addV21 = entry(v21, "Add Connection");
    EXPECT_TRUE(addV21.isEnabled) << "always open, so the note can be read";
    // The kinds are still listed but switched off, and the reason follows as an entry that can't
    // be used either.
    EXPECT_EQ(titles(addV21.entries), (std::vector<std::string> {"WebSocket (off)", "Socket.IO (off)", "MQTT (off)", "gRPC (off)", "—",
                                                                 "A Collection v2.1 file can’t hold connections. (off)"}));
    EXPECT_EQ(titles(entry(menus.menu("c-users", "collection:c-users"), "Add Connection").entries),
              (std::vector<std::string> {"WebSocket", "Socket.IO", "MQTT", "gRPC"}));

    // Move To leaves out the collection of the other format.
    EXPECT_EQ(titles(entry(menus.menu("c-users", "r-user"), "Move To").entries), std::vector<std::string> {"Users (off)"});
    // The only place left is the collection the request already lies in. With nowhere to go, the
    // entry itself is switched off, not just its one line.
    EXPECT_FALSE(entry(menus.menu("c-users", "r-user"), "Move To").isEnabled);
}

// ---- Space menu -------------------------------------------------------------------------------

TEST(OutlineMenus, SpaceMenuWithAMissingFolder)
{
    ModelHarness harness;
    AppModel& model = harness.start();
    // Without team spaces there is nothing to locate or remove, so those entries are absent rather
    // than switched off.
    EXPECT_EQ(titles(spaceMenu(model)), (std::vector<std::string> {"Personal ✓", "—", "Import Collection v3 Folder…", "Add Team Space…"}));
    const auto label = spaceMenuLabel(model);
    EXPECT_EQ(label.symbol, "person.crop.circle");
    EXPECT_EQ(label.name, "Personal");
    EXPECT_EQ(label.location, "Only on this computer");
    EXPECT_EQ(label.help, "Switch space or add a team space");

    // Both folders end in "api" on purpose: equal names are what makes the menu add the path.
    const auto shopAPI = harness.home.folder("shop/api");
    const auto oldAPI = harness.home.folder("old/api");
    TrevixKit::WorkspaceFiles::createSpace(shopAPI);
    TrevixKit::WorkspaceFiles::createSpace(oldAPI);
    Space::addTeamSpace(shopAPI, std::nullopt, harness.home.defaults());
    Space::addTeamSpace(oldAPI, std::nullopt, harness.home.defaults());
    // The folder is deleted only after its space was added, so the list still names a place that
    // no longer exists.
    fs::remove_all(harness.home.path() / "old");
    // The spaces were added to the stored list behind the model's back, so the model has to be
    // given the new list.
    model.teamSpaces.set(Space::teamSpaces(harness.home.defaults()));

    const auto entries = spaceMenu(model);
    // The missing space stays in the list and gets a "Locate" entry; the one whose folder exists
    // gets none.
    EXPECT_EQ(titles(entries), (std::vector<std::string> {"Personal ✓", "api — ~/shop/api", "api — ~/old/api", "—",
                                                          "Locate “api — ~/old/api”…", "—", "Import Collection v3 Folder…",
                                                          "Add Team Space…", "Remove from List"}));
    EXPECT_EQ(entries[1].symbol, "person.2");
    EXPECT_EQ(titles(entry(entries, "Remove from List").entries), (std::vector<std::string> {"api — ~/shop/api", "api — ~/old/api"}));

    entry(entries, "Add Team Space…").run();
    EXPECT_TRUE(model.showsAddSpace.get());
    entry(entry(entries, "Remove from List").entries, "api — ~/old/api").run();
    ASSERT_EQ(model.teamSpaces->size(), 1u);
    // Removing has to reach both the model's list and the stored one, or the space would be back
    // when the stored list is next read.
    EXPECT_EQ(Space::teamSpaces(harness.home.defaults()).size(), 1u);
    // With one "api" left the name is clear by itself, so the path is gone again, and so is the
    // "Locate" entry.
    EXPECT_EQ(titles(spaceMenu(model)), (std::vector<std::string> {"Personal ✓", "api", "—", "Import Collection v3 Folder…",
                                                                   "Add Team Space…", "Remove from List"}));
}

// ---- Environments and history -----------------------------------------------------------------

TEST(OutlineMenus, EnvironmentAndHistoryRows)
{
    ModelHarness harness;
    harness.seedEnvironment(TrevixKit::VariableEnvironment("Staging", {}, "e-staging", "environment"));
    AppModel& model = harness.start();
    auto entries = environmentMenu(model, "e-staging");
    EXPECT_EQ(titles(entries), (std::vector<std::string> {"Set Active", "—", "Rename…", "Duplicate", "Export…", "—", "Delete… !"}));
    entry(entries, "Set Active").run();
    EXPECT_EQ(model.activeEnvironmentID(), "e-staging");
    entries = environmentMenu(model, "e-staging");
    // The first entry is a switch: it reads "Set Active" or "Deactivate" depending on the state
    // when the menu was built, which is why the menu is asked for again after the first run.
    EXPECT_EQ(entries.front().title, "Deactivate");
    entries.front().run();
    EXPECT_FALSE(model.activeEnvironmentID());
    entry(entries, "Rename…").run();
    EXPECT_EQ(model.renameTarget.get()->name, "Staging");
    // Environments use the same rename target as items, told apart only by the kind held in the
    // variant.
    EXPECT_TRUE(std::holds_alternative<PendingEdit::EnvironmentTarget>(model.renameTarget.get()->target));
    // An id that no longer exists gives an empty menu, as for a collection that went away.
    EXPECT_TRUE(environmentMenu(model, "gone").empty());

    TrevixKit::HistoryEntry sent("List", TrevixKit::Request("GET", "https://shop.test/orders"), 200, 0.1, std::chrono::system_clock::now());
    model.addHistoryEntry(sent);
    const auto history = historyMenu(model, sent);
    EXPECT_EQ(titles(history), (std::vector<std::string> {"Open in Tab", "—", "Delete !"}));
    history.front().run();
    history.front().run();
    ASSERT_EQ(model.tabs->size(), 2u) << "each use opens another tab";
    // A request opened from the history belongs to no collection, even if one holds a request with
    // the same name.
    for (const auto& tab : model.tabs.get())
        EXPECT_FALSE(tab.itemTab()->collectionID().get());
    EXPECT_EQ(model.selectedTab()->requestTab()->request->url.raw, "https://shop.test/orders");
    // "Delete" has no dots: it removes the entry at once, without asking through deleteTarget
    // first.
    history.back().run();
    EXPECT_TRUE(model.history->empty());
}
