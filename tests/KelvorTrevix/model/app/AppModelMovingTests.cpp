/*
 * Exercises moving items within one collection and between two, and checks what the model does to
 * ids, open tabs, expanded folders and dirty marks. The collections are seeded before the model
 * starts, then moveItem runs and the model's state is compared. In the personal space items keep
 * their ids. In a team space moved items get new ones, and a fake repository records the old and
 * new pairs. The last tests compare moveProblem with the error a move leaves behind, and check
 * which places moveTargets offers.
 */
#include "../support/SpacesFixtures.h"

#include <KelvorTrevix/model/request/RequestTab.h>

#include <gtest/gtest.h>

#include <regex>

using namespace KelvorTrevix;
using namespace KelvorTrevix::Testing;
using namespace std::chrono_literals;
using TrevixKit::Collection;
using TrevixKit::Item;

namespace {

// These texts are compared whole with what the model reports, so a new wording there, down to the
// curly apostrophes, must be made here too.
const std::string frozenText = "This collection has a file both you and the disk changed. Choose which to keep first.";
const std::string mixedText = "Requests can’t move between a Collection v2.1 file and a Collection v3 folder.";
const std::string connectionsText = "Collection v2.1 files in a code repository can’t hold connections. "
                                    "Add them to a Collection v3, in a team space or in Personal.";

Item movingConnectionItem(std::string id, std::string name)
{
    // Starts as a request item and then swaps the request for a connection, so the item holds just
    // one of the two.
    Item item = requestItem(std::move(id), std::move(name));
    item.request.reset();
    item.connection = TrevixKit::Connection(TrevixKit::Connection::Kind::websocket, "ws://127.0.0.1:9/chat");
    return item;
}

// Top level in order: r-1, f-admin, r-3. f-admin holds r-2 and the empty f-deep. The tests depend
// on these ids, their order and the depth of f-deep.
Collection movingOrders()
{
    return Collection("Orders",
                      {requestItem("r-1", "List orders"),
                       folderItem("f-admin", "Admin", {requestItem("r-2", "Delete order"), folderItem("f-deep", "Deep", {})}),
                       requestItem("r-3", "Get order")},
                      "c-orders");
}

Collection movingUsers()
{
    return Collection("Users", {requestItem("u-1", "Get user"), folderItem("f-team", "Team", {folderItem("f-sub", "Sub", {})})},
                      "c-users");
}

// A team space in a repository: the space has chosen files, the repository layer is the fake.
struct TeamHarness {
    ModelHarness harness;
    // Shared, so the model works on the same object whose `moves` and `v3` the test reads and
    // sets.
    std::shared_ptr<FakeRepository> repository = std::make_shared<FakeRepository>();

    // Call after seeding and in place of harness.start(). The space and the tweak have to be set
    // before the inner start, which is when the services are put together. The tweak captures
    // `this`, so a started TeamHarness must not be copied or moved.
    AppModel& start()
    {
        // Keeps the path of the harness's space. The file list is empty but present, and its
        // presence is what marks the space as one with chosen files.
        harness.space = Space {"5b7c3f1e-0000-4000-8000-000000000001", harness.space.path, std::vector<std::string> {}};
        harness.tweak = [this](AppModel::Services& services) {
            services.repository = [this](const Space&) { return repository; };
        };
        return harness.start();
    }
};

std::vector<std::string> topIDs(const Collection& collection)
{
    std::vector<std::string> ids;
    for (const auto& item : collection.items)
        ids.push_back(item.id);
    return ids;
}

// Accepts lower-case hex digits only, and the whole text must match, so an id with anything before
// or after it fails.
bool isLowerUUID(const std::string& text)
{
    static const std::regex pattern("[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}");
    return std::regex_match(text, pattern);
}

} // namespace

TEST(AppModelMoving, AReorderKeepsTheIDAndRenumbers)
{
    ModelHarness harness;
    harness.seed(movingOrders());
    AppModel& model = harness.start();

    // No folder means the top level, and the last argument names the item to land before. From
    // r-1, f-admin, r-3 this gives r-3, r-1, f-admin.
    model.moveItem("r-3", "c-orders", "c-orders", std::nullopt, "r-1");
    const auto moved = model.collection("c-orders");
    EXPECT_EQ(topIDs(*moved), (std::vector<std::string> {"r-3", "r-1", "f-admin"}));
    // `seq` is optional, so its presence is asserted before it is compared. The numbers must rise
    // in the new order.
    ASSERT_TRUE(moved->items[0].seq);
    EXPECT_LT(*moved->items[0].seq, *moved->items[1].seq);
    EXPECT_TRUE(model.dirtyCollections->contains("c-orders"));
    EXPECT_TRUE(model.expanded->contains("c-orders"));

    // Into a folder: the folder and its ancestors open.
    model.moveItem("r-1", "c-orders", "c-orders", "f-deep", std::nullopt);
    // Without an item to land before, the moved item goes to the end, which in the empty f-deep is
    // also the front.
    EXPECT_TRUE(model.collection("c-orders")->item("f-deep")->children->front().id == "r-1");
    EXPECT_TRUE(model.expanded->contains("f-deep"));
    EXPECT_TRUE(model.expanded->contains("f-admin"));
}

TEST(AppModelMoving, MovesThatChangeNothingMarkNothing)
{
    struct Case {
        const char* what;
        std::string item;
        std::optional<std::string> folder;
        std::optional<std::string> before;
    };
    // These moves are either impossible or lead back to the same order. For example, r-1 already
    // stands directly before f-admin, and r-3 is already last.
    const std::vector<Case> cases {
        {"a folder onto itself", "f-admin", "f-admin", std::nullopt},
        {"a folder into its own sub-folder", "f-admin", "f-deep", std::nullopt},
        {"an item before itself", "r-1", std::nullopt, "r-1"},
        {"onto its own place before its next sibling", "r-1", std::nullopt, "f-admin"},
        {"the last child to the end", "r-3", std::nullopt, std::nullopt},
        {"into a folder that isn't there", "r-1", "f-none", std::nullopt},
        {"before an item of another folder", "r-1", std::nullopt, "r-2"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.what);
        // A fresh model for each row, so that a mark left by one case cannot show up in the next.
        ModelHarness harness;
        harness.seed(movingOrders());
        AppModel& model = harness.start();
        // A copy, not a reference, since the comparison needs the state from before the move.
        const Collection before = *model.collection("c-orders");
        model.moveItem(row.item, "c-orders", "c-orders", row.folder, row.before);
        EXPECT_EQ(*model.collection("c-orders"), before);
        EXPECT_TRUE(model.dirtyCollections->empty());
        // No save may be waiting either, as there is nothing to write.
        EXPECT_FALSE(model.saveTask.get());
        EXPECT_TRUE(model.expanded->empty());
        EXPECT_FALSE(model.errorMessage.get());
    }
}

TEST(AppModelMoving, BetweenCollectionsOfThePersonalSpaceIDsStayAndTabsFollow)
{
    ModelHarness harness;
    harness.seed(movingOrders());
    harness.seed(movingUsers());
    AppModel& model = harness.start();
    model.openItem("r-2", "c-orders");
    // Taken before the move, so the checks below show that this very tab was carried over and not
    // replaced by another.
    const auto tab = model.tabs->front().itemTab();
    int told = 0;
    boost::signals2::scoped_connection counting = tab->itemID().changed.connect([&] { ++told; });

    // The tab shows r-2, which moves only because its folder does, so the tab has to be followed
    // through the moved subtree.
    model.moveItem("f-admin", "c-orders", "c-users", "f-team", std::nullopt);
    EXPECT_FALSE(model.collection("c-orders")->containsItem("f-admin"));
    const auto target = model.collection("c-users");
    ASSERT_TRUE(target->item("f-admin"));
    // The path of an item ends with the folder that holds it.
    EXPECT_EQ(target->path("f-admin").back().id, "f-team");
    EXPECT_TRUE(target->item("r-2"));
    EXPECT_EQ(tab->collectionID().get(), "c-users");
    EXPECT_EQ(tab->itemID().get(), "r-2");
    EXPECT_EQ(told, 0);   // the same id: no notification
    EXPECT_EQ(model.dirtyCollections.get(), (std::set<std::string> {"c-orders", "c-users"}));
    EXPECT_TRUE(model.expanded->contains("f-team"));

    // Lets the delayed save run, after which the moved request must be readable from its file.
    harness.advance(400ms);
    EXPECT_NE(harness.read(harness.pathOf("r-2")).find("Delete order"), std::string::npos);
}

TEST(AppModelMoving, BetweenCollectionsOfATeamSpaceEveryMovedItemGetsANewID)
{
    TeamHarness team;
    team.harness.seed(movingOrders());
    team.harness.seed(movingUsers());
    AppModel& model = team.start();
    // The order gives the tabs their index: r-2 is 0, f-deep is 1 and f-admin is 2. The last one
    // opened is the selected one.
    model.openItem("r-2", "c-orders");
    model.openTab(Tab::folder("c-orders", "f-deep"));
    model.openTab(Tab::folder("c-orders", "f-admin"));
    model.expanded.set({"f-admin", "f-deep", "c-orders"});
    const auto tab = model.tabs->front().itemTab();

    model.moveItem("f-admin", "c-orders", "c-users", std::nullopt, "u-1");
    ASSERT_EQ(team.repository->moves.size(), 1u);
    const auto& move = team.repository->moves.front();
    EXPECT_EQ(move.itemID, "f-admin");
    EXPECT_EQ(move.from, "c-orders");
    EXPECT_EQ(move.to, "c-users");
    // The folder itself and everything under it get a pair: f-admin, r-2 and f-deep.
    ASSERT_EQ(move.ids.size(), 3u);
    for (const auto& [oldID, newID] : move.ids)
        EXPECT_TRUE(isLowerUUID(newID)) << oldID << " -> " << newID;

    const auto target = model.collection("c-users");
    const std::string folderID = move.ids.at("f-admin");
    EXPECT_EQ(target->items.front().id, folderID);
    EXPECT_FALSE(target->items.front().seq == std::nullopt);
    EXPECT_TRUE(target->item(move.ids.at("r-2")));
    EXPECT_EQ(tab->collectionID().get(), "c-users");
    EXPECT_EQ(tab->itemID().get(), move.ids.at("r-2"));
    // The id of a folder tab is built from the folder's id, so the selection has to be rewritten
    // along with the tab or it would point at no tab.
    EXPECT_EQ(model.selectedTabID.get(), "folder-" + folderID);
    EXPECT_EQ(model.tabs.get()[1].id(), "folder-" + move.ids.at("f-deep"));
    EXPECT_EQ(model.tabs.get()[1].collectionID(), "c-users");
    EXPECT_EQ(model.tabs.get()[2].collectionID(), "c-users");
    // The folders stay expanded under their new ids with no old id left behind; c-orders stays
    // open and the target collection opens.
    EXPECT_EQ(model.expanded.get(), (std::set<std::string> {"c-orders", "c-users", folderID, move.ids.at("f-deep")}));
}

TEST(AppModelMoving, Refusals)
{
    // `v3` names the collections stored as Collection v3, and the others count as v2.1. An empty
    // `problem` means the move is not refused.
    struct Case {
        const char* what;
        bool team;
        std::set<std::string> v3;
        std::set<std::string> frozen;
        std::string item;
        std::string from;
        std::string to;
        std::optional<std::string> problem;
    };
    // Formats matter only in a team space: r-1 from v2.1 to v3 is refused there and allowed in
    // Personal. The last row has mixed formats and a frozen source, yet reports nothing, so a
    // missing item is settled before those rules.
    const std::vector<Case> cases {
        {"v2.1 to v3 in a team space", true, {"c-users"}, {}, "r-1", "c-orders", "c-users", mixedText},
        {"v3 to v2.1 in a team space", true, {"c-orders"}, {}, "r-1", "c-orders", "c-users", mixedText},
        {"v3 to v3 in a team space", true, {"c-orders", "c-users"}, {}, "f-live", "c-orders", "c-users", std::nullopt},
        {"the same move in Personal", false, {"c-users"}, {}, "r-1", "c-orders", "c-users", std::nullopt},
        {"a folder holding a connection into v2.1", true, {}, {}, "f-live", "c-orders", "c-users", connectionsText},
        {"a connection in Personal", false, {}, {}, "f-live", "c-orders", "c-users", std::nullopt},
        {"out of a frozen collection, inside it", false, {}, {"c-orders"}, "r-1", "c-orders", "c-orders", frozenText},
        {"into a frozen collection", false, {}, {"c-users"}, "r-1", "c-orders", "c-users", frozenText},
        {"an unavailable item", false, {}, {}, "k-1", "c-orders", "c-users", "Kafka requests can’t be opened here."},
        {"an item that isn't there", true, {"c-users"}, {"c-orders"}, "gone", "c-orders", "c-users", std::nullopt},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.what);
        TeamHarness team;
        Collection source = movingOrders();
        source.items.push_back(folderItem("f-live", "Live", {movingConnectionItem("w-1", "Chat")}));
        source.items.push_back(requestItem("k-1", "Kafka topic"));
        team.harness.seed(source);
        team.harness.seed(movingUsers());
        team.repository->v3 = row.v3;
        // Personal rows start the inner harness directly, so the fake repository is never wired in
        // and its `v3` set has no effect on them.
        AppModel& model = row.team ? team.start() : team.harness.start();
        model.frozen.set(row.frozen);
        // The store keeps no mark of an item the space can't open; the reader sets it.
        model.collections.modify([](std::vector<Collection>& list) {
            // front() is c-orders because it was seeded first.
            list.front().updateItem("k-1", [](Item& item) { item.unavailable = Item::Unavailable {"Kafka", "Kafka requests can’t be opened here."}; });
        });

        // The question asked beforehand and the error after the real move must give the same text,
        // so a menu and the move cannot disagree.
        EXPECT_EQ(model.moveProblem(row.item, row.from, row.to), row.problem);
        const Collection before = *model.collection(row.from);
        model.moveItem(row.item, row.from, row.to, std::nullopt, std::nullopt);
        EXPECT_EQ(model.errorMessage.get(), row.problem);
        // For allowed rows only the absence of an error is checked; a refused one must also leave
        // the source unchanged and unmarked.
        if (row.problem) {
            EXPECT_EQ(*model.collection(row.from), before);
            EXPECT_TRUE(model.dirtyCollections->empty());
        }
    }
}

TEST(AppModelMoving, ThePlacesOfTheMoveToMenu)
{
    ModelHarness harness;
    harness.seed(movingOrders());
    harness.seed(movingUsers());
    AppModel& model = harness.start();
    using T = AppModel::MoveTarget;

    // A request in a folder: its folder is where it is now.
    const std::vector<T> forRequest {
        {"c-orders", std::nullopt, "Orders", 0, true}, {"c-orders", "f-admin", "Admin", 1, false},
        {"c-orders", "f-deep", "Deep", 2, true},       {"c-users", std::nullopt, "Users", 0, true},
        {"c-users", "f-team", "Team", 1, true},        {"c-users", "f-sub", "Sub", 2, true},
    };
    // The places come in tree order with their depth, 0 being the collection itself. The last
    // field says whether the place can be chosen, which is false only for Admin, where r-2 already
    // is.
    EXPECT_EQ(model.moveTargets("r-2", "c-orders"), forRequest);
    EXPECT_EQ(forRequest[1].id(), "c-orders/f-admin");
    // The top level has no folder id, but the slash stays, so its id differs from the bare
    // collection id.
    EXPECT_EQ(forRequest[0].id(), "c-orders/");

    // A folder is never offered itself or anything under it; its own top level is closed.
    const auto forFolder = model.moveTargets("f-admin", "c-orders");
    // Of the six places above, Admin and Deep fall away, which leaves four.
    ASSERT_EQ(forFolder.size(), 4u);
    EXPECT_EQ(forFolder[0], (T {"c-orders", std::nullopt, "Orders", 0, false}));
    EXPECT_EQ(forFolder[1].collectionID, "c-users");

    // A frozen collection is no place; when the item's own is frozen there is none.
    model.frozen.set({"c-users"});
    // Without the three places of c-users, the three of c-orders remain.
    EXPECT_EQ(model.moveTargets("r-2", "c-orders").size(), 3u);
    // This replaces the set, so c-users is free again and the empty answer comes from the item's
    // own collection alone.
    model.frozen.set({"c-orders"});
    EXPECT_TRUE(model.moveTargets("r-2", "c-orders").empty());
    // Cleared so that the empty list below is due to the unknown item and not to a frozen
    // collection.
    model.frozen.set({});
    EXPECT_TRUE(model.moveTargets("missing", "c-orders").empty());
}
