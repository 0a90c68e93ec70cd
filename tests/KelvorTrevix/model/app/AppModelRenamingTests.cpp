/*
 * Checks the notes shown before a rename or delete, and what a delete does to the model's
 * collections, environments, mocks and open tabs. A fixture seeds one small collection and one
 * environment, puts a fake repository and a recording mock link in place of the real services, and
 * then starts the model. Tests wrap a target in a PendingEdit and hand it to renameNote,
 * deleteNote or applyDelete. They then compare the text, or the removed and dirty marks and the
 * ids of the tabs left. Fake data is filled in before the start.
 */
#include "../support/SpacesFixtures.h"

#include <KelvorTrevix/model/request/RequestTab.h>

#include <gtest/gtest.h>

using namespace KelvorTrevix;
using namespace KelvorTrevix::Testing;
using TrevixKit::Collection;
using TrevixKit::Item;
using TrevixKit::VariableEnvironment;

namespace {

// Starts as an ordinary request item, then loses its request and gains a kind and a reason. Delete
// notes still count such an item among the requests.
Item unavailableItem(std::string id, std::string name, std::string kind)
{
    Item item = requestItem(std::move(id), std::move(name));
    item.request.reset();
    item.unavailable = Item::Unavailable {std::move(kind), "Can’t be opened here."};
    return item;
}

// f-admin holds three requests on two levels: r-2 and k-1 directly, r-4 inside f-deep. f-empty
// holds a folder but no request at any depth. The counts and lists in the delete notes follow from
// this shape.
Collection renamingOrders()
{
    return Collection("Orders",
                      {requestItem("r-1", "List orders"),
                       folderItem("f-admin", "Admin",
                                  {requestItem("r-2", "Delete order"), folderItem("f-deep", "Deep", {requestItem("r-4", "Purge")}),
                                   unavailableItem("k-1", "Order events", "Kafka")}),
                       folderItem("f-empty", "Empty", {folderItem("f-inner", "Inner", {})})},
                      "c-orders");
}

// Answers file lookups from a map the test fills, and only records removals: the map stays as it
// was, so a test sees the call and not an effect.
class RecordingMocks final : public MockLink {
public:
    std::map<std::string, std::string> files;
    std::vector<std::string> removed;
    // An unknown id gives nullopt, which is how a mock without a known file is played.
    std::optional<std::string> file(const std::string& id) const override
    {
        const auto found = files.find(id);
        return found == files.end() ? std::nullopt : std::optional<std::string>(found->second);
    }
    void remove(const std::string& id) override { removed.push_back(id); }
};

// The repository and mocks are shared with the model, so a test can set their data before the
// start and read back what the model did to them. The callbacks in start() capture this, so the
// fixture must stay in place while the model is in use.
struct RenamingFixture {
    ModelHarness harness;
    std::shared_ptr<FakeRepository> repository = std::make_shared<FakeRepository>();
    std::shared_ptr<RecordingMocks> mocks = std::make_shared<RecordingMocks>();

    AppModel& start()
    {
        // Seeding and the tweak come before harness.start(), which builds the model from them.
        harness.seed(renamingOrders());
        harness.seedEnvironment(VariableEnvironment("Staging", {}, "e-staging", "environment"));
        harness.tweak = [this](AppModel::Services& services) {
            services.repository = [this](const Space&) { return repository; };
            services.mocks = mocks;
        };
        AppModel& model = harness.start();
        // The store keeps no mark of an item the space can't open; the reader sets it.
        model.collections.modify([](std::vector<Collection>& list) {
            // k-1 sits inside f-admin, so the update has to find it below the top level. The front
            // collection is the only one seeded.
            list.front().updateItem("k-1", [](Item& item) { item.unavailable = Item::Unavailable {"Kafka", "Can’t be opened here."}; });
        });
        return model;
    }
};

// Each edit gets its own random id. The name has a default because no text expected in these tests
// contains it.
PendingEdit edit(PendingEdit::Target target, std::string name = "New name")
{
    return PendingEdit {KelvorPlatform::UUID::random(), std::move(target), std::move(name)};
}

// Ids come in tab order, so comparing the lists checks both which tabs are left and their
// sequence.
std::vector<std::string> tabIDs(const AppModel& model)
{
    std::vector<std::string> ids;
    for (const auto& tab : model.tabs.get())
        ids.push_back(tab.id());
    return ids;
}

} // namespace

// For collections and items the note depends on the v3 format; for environments and globals it
// depends on the file. The environment rows run with no v3 collection at all and still get a note
// for a .yaml path, while env/staging.json gets none.
TEST(AppModelRenaming, RenameNotes)
{
    using CT = PendingEdit::CollectionTarget;
    using IT = PendingEdit::ItemTarget;
    using ET = PendingEdit::EnvironmentTarget;
    const std::string fileText = "Its file takes the new name. Characters a file name can’t have become “-”, and the full name is written inside.";
    struct Case {
        const char* what;
        bool v3;
        PendingEdit::Target target;
        std::optional<std::string> note;
    };
    const std::vector<Case> cases {
        {"a v3 collection with a known path", true, CT {"c-orders"},
         "The folder stays postman/collections/Orders: only the name in its file changes."},
        {"a v3 request", true, IT {"c-orders", "r-2"}, fileText},
        {"a v3 folder", true, IT {"c-orders", "f-admin"}, "The folder and its files move to the new name."},
        {"a v3 item that isn't there", true, IT {"c-orders", "gone"}, std::nullopt},
        {"a v2.1 request", false, IT {"c-orders", "r-2"}, std::nullopt},
        {"a v2.1 collection", false, CT {"c-orders"}, std::nullopt},
        {"a v3 environment file", false, ET {"e-staging"}, "The file stays postman/environments/Staging.environment.yaml: only the name in it changes."},
        {"a v3 globals file", false, ET {"globals"}, "The file stays postman/globals/workspace.globals.yaml: only the name in it changes."},
        {"a JSON environment file", false, ET {"e-json"}, std::nullopt},
        {"a mock", true, PendingEdit::MockTarget {"m-1"}, std::nullopt},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.what);
        // A new fixture for each row, since the format and paths have to be set before the model
        // starts.
        RenamingFixture fixture;
        if (row.v3)
            fixture.repository->v3 = {"c-orders"};
        // All rows share these paths. The v2.1 collection therefore has a known path and still
        // gets no note: a path alone is not enough.
        fixture.repository->paths = {{"c-orders", "postman/collections/Orders"},
                                     {"e-staging", "postman/environments/Staging.environment.yaml"},
                                     {"globals", "postman/globals/workspace.globals.yaml"},
                                     {"e-json", "env/staging.json"}};
        AppModel& model = fixture.start();
        EXPECT_EQ(model.renameNote(edit(row.target)), row.note);
    }
    // In the personal workspace nothing is said.
    ModelHarness personal;
    // The same collection is seeded, so the missing note can't be put down to a missing item.
    personal.seed(renamingOrders());
    EXPECT_FALSE(personal.start().renameNote(edit(IT {"c-orders", "r-2"})));
}

TEST(AppModelRenaming, DeleteNotes)
{
    using IT = PendingEdit::ItemTarget;
    RenamingFixture fixture;
    fixture.repository->v3 = {"c-orders"};
    // An absolute path is cut to its file name in the note, /srv/mocks/orders.yaml becoming
    // orders.yaml, while a relative one is shown whole.
    fixture.mocks->files = {{"m-abs", "/srv/mocks/orders.yaml"}, {"m-rel", "mocks/orders.yaml"}};
    AppModel& model = fixture.start();

    // The count takes in nested requests and leaves out the folders: r-2, then r-4 from f-deep,
    // then k-1, which makes 3, named in tree order.
    EXPECT_EQ(model.deleteNote(edit(IT {"c-orders", "f-admin"})),
              "It deletes 3 requests: “Delete order”, “Purge”, and “Order events”. "
              "One is Kafka, which KelvorTrevix can’t open: its file goes too. You can get them back from git until you commit.");
    EXPECT_EQ(model.deleteNote(edit(IT {"c-orders", "f-deep"})),
              "It deletes 1 request: “Purge”. You can get them back from git until you commit.");
    // f-inner lies inside, but there is no request to count, so the note speaks of the folder
    // alone.
    EXPECT_EQ(model.deleteNote(edit(IT {"c-orders", "f-empty"})),
              "Its folder goes away from the repository. You can get it back from git until you commit.");
    EXPECT_EQ(model.deleteNote(edit(IT {"c-orders", "r-1"})),
              "Its file goes away from the repository. You can get it back from git until you commit.");
    EXPECT_EQ(model.deleteNote(edit(PendingEdit::MockTarget {"m-abs"})),
              "Its file, orders.yaml, stays where it is: only the mock’s settings on this computer go.");
    EXPECT_EQ(model.deleteNote(edit(PendingEdit::MockTarget {"m-rel"})),
              "Its file, mocks/orders.yaml, stays where it is: only the mock’s settings on this computer go.");
    // An unknown mock, a collection and an environment get no note at all.
    EXPECT_FALSE(model.deleteNote(edit(PendingEdit::MockTarget {"m-gone"})));
    EXPECT_FALSE(model.deleteNote(edit(PendingEdit::CollectionTarget {"c-orders"})));
    EXPECT_FALSE(model.deleteNote(edit(PendingEdit::EnvironmentTarget {"e-staging"})));

    // Two unavailable items are counted.
    model.changeCollection("c-orders", [](Collection& c) { c.insert(unavailableItem("k-2", "MCP tool", "MCP"), std::string("f-admin")); });
    // k-2 joins at the end of f-admin, so the total goes from 3 to 4. With two unavailable items
    // the note gives their number in place of the kind.
    EXPECT_EQ(model.deleteNote(edit(IT {"c-orders", "f-admin"})),
              "It deletes 4 requests: “Delete order”, “Purge”, “Order events”, and “MCP tool”. "
              "2 are of kinds KelvorTrevix can’t open: their files go too. You can get them back from git until you commit.");
}

TEST(AppModelRenaming, DeletingACollectionClosesItsTabsOnly)
{
    RenamingFixture fixture;
    AppModel& model = fixture.start();
    model.openItem("r-1", "c-orders");
    model.tabs->front().itemTab()->name().set("Edited");   // unsaved edits close all the same
    model.openTab(Tab::collection("c-orders"));
    model.openTab(Tab::folder("c-orders", "f-admin"));
    // None of these pages belongs to the collection, not even the history of r-1, one of its
    // requests. All five must survive, in this order.
    for (const Tab& page : {Tab::environment("e-staging"), Tab::history("r-1"), Tab::mock("m-1"), Tab::conflicts(), Tab::changes("x")})
        model.openTab(page);

    model.applyDelete(edit(PendingEdit::CollectionTarget {"c-orders"}));
    EXPECT_FALSE(model.collection("c-orders"));
    // The id is kept as removed, apart from the collection leaving the model, and a save is
    // pending afterwards.
    EXPECT_TRUE(model.removedCollections->contains("c-orders"));
    EXPECT_EQ(tabIDs(model), (std::vector<std::string> {"environment-e-staging", "history-r-1", "mock-m-1", "conflicts", "changes-x"}));
    EXPECT_TRUE(model.saveTask.get());
    // The tab with edits closed without a close question being left open.
    EXPECT_FALSE(model.closeTarget.get());

    // A collection no longer there is still marked removed.
    model.applyDelete(edit(PendingEdit::CollectionTarget {"c-gone"}));
    EXPECT_TRUE(model.removedCollections->contains("c-gone"));
}

TEST(AppModelRenaming, DeletingAFolderClosesTheTabsUnderIt)
{
    RenamingFixture fixture;
    AppModel& model = fixture.start();
    model.openItem("r-1", "c-orders");
    model.openItem("r-2", "c-orders");
    // r-4 lies two levels below f-admin, so closing tabs only for the folder's direct children
    // would leave this one open.
    model.openItem("r-4", "c-orders");
    model.openTab(Tab::folder("c-orders", "f-deep"));
    model.openTab(Tab::folder("c-orders", "f-empty"));
    // Taken before the delete, while r-1's tab is known to be the first. r-1 lies outside f-admin,
    // so its tab has to stay.
    const std::string kept = model.tabs->front().id();

    model.applyDelete(edit(PendingEdit::ItemTarget {"c-orders", "f-admin"}));
    EXPECT_FALSE(model.collection("c-orders")->containsItem("f-admin"));
    EXPECT_FALSE(model.collection("c-orders")->containsItem("r-4"));
    // Deleting an item changes its collection, which is marked dirty; the collection itself
    // remains.
    EXPECT_TRUE(model.dirtyCollections->contains("c-orders"));
    EXPECT_EQ(tabIDs(model), (std::vector<std::string> {kept, "folder-f-empty"}));
}

TEST(AppModelRenaming, DeletingTheActiveEnvironmentAndAMock)
{
    RenamingFixture fixture;
    AppModel& model = fixture.start();
    // The choice is also stored in the defaults, so the delete has to clear it in both places, or
    // the stored id would point at an environment that is gone.
    model.setActiveEnvironmentID("e-staging");
    model.openTab(Tab::environment("e-staging"));
    model.openTab(Tab::mock("m-1"));

    model.applyDelete(edit(PendingEdit::EnvironmentTarget {"e-staging"}));
    EXPECT_TRUE(model.environments->empty());
    EXPECT_TRUE(model.removedEnvironments->contains("e-staging"));
    EXPECT_FALSE(model.activeEnvironmentID());
    EXPECT_FALSE(fixture.harness.home.defaults().stringValue("activeEnvironmentID"));
    EXPECT_EQ(tabIDs(model), (std::vector<std::string> {"mock-m-1"}));

    // The mock's tab closes, and the removal goes out through the mock link, which gets the id
    // exactly once.
    model.applyDelete(edit(PendingEdit::MockTarget {"m-1"}));
    EXPECT_TRUE(model.tabs->empty());
    EXPECT_EQ(fixture.mocks->removed, (std::vector<std::string> {"m-1"}));
}
