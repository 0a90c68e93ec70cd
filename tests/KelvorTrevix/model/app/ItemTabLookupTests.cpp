// Two copies of one collection file keep the same item ids under different collection ids: an
// item's tab is the tab of that collection's item, for opening, saving, renaming, reverting
// and the sidebar's live dot.
#include "../support/ModelFixtures.h"

#include <KelvorTrevix/model/connection/ConnectionTab.h>
#include <KelvorTrevix/model/shared/AuthChoice.h>
#include <KelvorTrevix/model/sidebar/SidebarLists.h>
#include <tests/KelvorTrevix/model/support/ConnectionTestTransport.h>

#include <gtest/gtest.h>

using namespace KelvorTrevix;
using namespace KelvorTrevix::Testing;
using TrevixKit::Collection;
using TrevixKit::Connection;
using TrevixKit::TransportEvent;
using Kind = TrevixKit::Connection::Kind;
using StateKind = TrevixKit::ConnectionSession::State::Kind;

namespace {

// One Collection v2.1 file whose request carries its id: both copies read it alike.
const char* const usersJSON = R"({"info": {"_postman_id": "users-id", "name": "Users",
 "schema": "https://schema.getpostman.com/json/collection/v2.1.0/collection.json"},
 "item": [{"id": "get-user", "name": "Get user", "request": {"method": "GET", "url": "https://example.test/users/1"}}]})";

// A team space in a repository whose chosen files are two copies of that file.
struct Copies {
    ModelHarness harness;
    std::string a, b;   // the collection ids of the two copies, in chosen order

    AppModel& start()
    {
        const auto top = harness.home.folder("shop");
        harness.home.write(top / "api/users.json", usersJSON);
        harness.home.write(top / "copy/users.json", usersJSON);
        harness.space = Space {"5b7c3f1e-0000-4000-8000-0000000000aa", top.string(),
                               std::vector<std::string> {"api/users.json", "copy/users.json"}};
        harness.store = std::make_shared<TrevixKit::WorkspaceFiles>(top, harness.space.dataFolder(), harness.secrets,
                                                                    harness.space.files);
        AppModel& model = harness.start();
        for (const auto& collection : model.collections.get())
            (a.empty() ? a : b) = collection.id;
        return model;
    }
    std::string itemID(const std::string& collectionID)
    {
        return harness.model().collection(collectionID)->items.front().id;
    }
    std::string storedURL(const std::string& collectionID)
    {
        return harness.model().collection(collectionID)->items.front().request->url.raw;
    }
};

} // namespace

TEST(ItemTabLookup, CopiesOfOneFileGetTabsOfTheirOwn)
{
    Copies copies;
    AppModel& model = copies.start();
    ASSERT_FALSE(copies.b.empty());
    ASSERT_NE(copies.a, copies.b);
    const std::string id = copies.itemID(copies.a);
    ASSERT_EQ(copies.itemID(copies.b), id) << "the copies share their item ids";
    EXPECT_EQ(collectionTooltip(model, copies.b), "copy/users.json") << "a collection row names its file";

    model.openItem(id, copies.a);
    ASSERT_TRUE(model.selectedTab());
    const auto tabA = model.selectedTab()->requestTab();
    model.openItem(id, copies.b);
    ASSERT_EQ(model.tabs->size(), 2u) << "B's row opens a second tab, not A's";
    const auto tabB = model.selectedTab()->requestTab();
    ASSERT_NE(tabA, tabB);
    EXPECT_EQ(tabB->collectionID().get(), copies.b);
    model.openItem(id, copies.a);
    EXPECT_EQ(model.selectedTab()->requestTab(), tabA) << "A's row still finds A's tab";

    // Save writes into B's file only.
    tabB->request.modify([](TrevixKit::Request& r) { r.url = TrevixKit::RequestURL("https://example.test/users/2"); });
    model.saveTab(tabB);
    EXPECT_EQ(copies.storedURL(copies.b), "https://example.test/users/2");
    EXPECT_EQ(copies.storedURL(copies.a), "https://example.test/users/1");
    copies.harness.advance(AppModel::saveDelay * 2);
    const auto top = std::filesystem::path(copies.harness.space.path);
    EXPECT_NE(copies.harness.home.read(top / "copy/users.json").find("users/2"), std::string::npos);
    EXPECT_EQ(copies.harness.home.read(top / "api/users.json").find("users/2"), std::string::npos);

    // Renaming A's row renames A's tab and leaves B's alone.
    model.applyRename(PendingEdit {KelvorPlatform::UUID::random(), PendingEdit::ItemTarget {copies.a, id}, "Get admin"});
    EXPECT_EQ(tabA->name().get(), "Get admin");
    EXPECT_EQ(tabB->name().get(), "Get user");
    EXPECT_FALSE(tabB->isDirty());

    // Reverting B's item (a discarded change of B's file) leaves A's unsaved edit alone.
    tabA->request.modify([](TrevixKit::Request& r) { r.method = "PUT"; });
    tabB->request.modify([](TrevixKit::Request& r) { r.method = "DELETE"; });
    model.revertOpenTab(id, copies.b);
    EXPECT_EQ(tabB->request->method, "GET");
    EXPECT_EQ(tabA->request->method, "PUT");
}

TEST(ItemTabLookup, AChangeOnDiskReachesOnlyTheTabsOfItsOwnCopy)
{
    Copies copies;
    AppModel& model = copies.start();
    ASSERT_FALSE(copies.b.empty());
    const std::string id = copies.itemID(copies.a);
    model.openItem(id, copies.a);
    const auto tabA = model.selectedTab()->requestTab();
    model.openItem(id, copies.b);
    const auto tabB = model.selectedTab()->requestTab();

    // B's file changes outside the application: B's clean tab shows it, A's stays as it was.
    const auto top = std::filesystem::path(copies.harness.space.path);
    std::string text = copies.harness.home.read(top / "copy/users.json");
    text.replace(text.find("users/1"), 7, "users/9");
    copies.harness.home.write(top / "copy/users.json", text);
    model.reloadFromDisk(true);
    EXPECT_EQ(tabB->request->url.raw, "https://example.test/users/9");
    EXPECT_EQ(tabA->request->url.raw, "https://example.test/users/1");

    // With an unsaved edit in A's tab, a change of B's file asks nothing about A's tab.
    tabA->request.modify([](TrevixKit::Request& r) { r.method = "PUT"; });
    text.replace(text.find("users/9"), 7, "users/8");
    copies.harness.home.write(top / "copy/users.json", text);
    model.reloadFromDisk(true);
    EXPECT_FALSE(model.diskQuestion.get());
    EXPECT_EQ(tabA->request->method, "PUT");
    EXPECT_EQ(tabB->request->url.raw, "https://example.test/users/8");
}

TEST(ItemTabLookup, TheLiveDotIsTheStateOfTheRowsOwnCollection)
{
    ModelHarness harness;
    const Collection feeds("Feeds", {connectionItem("ws-feed", "Feed", Connection(Kind::websocket, "ws://127.0.0.1:9/feed"))}, "c-a");
    harness.seed(feeds);
    std::vector<std::shared_ptr<KtTest::ScriptedTransport>> transports;
    AppModel& model = harness.start();
    // A second copy with the same item id, as copies of one file in a repository have.
    Collection copy = feeds;
    copy.id = "c-b";
    copy.name = "Feeds copy";
    model.collections.modify([&](std::vector<Collection>& list) { list.push_back(copy); });
    model.connectionTransport.set([&](Kind) {
        transports.push_back(std::make_shared<KtTest::ScriptedTransport>());
        return transports.back();
    });

    model.openItem("ws-feed", "c-a");
    ASSERT_TRUE(model.selectedTab());
    const auto feedA = model.selectedTab()->connectionTab();
    ASSERT_TRUE(feedA);
    model.connect(feedA);
    harness.executor.runUntilIdle();
    ASSERT_EQ(transports.size(), 1u);
    transports.back()->sink(TransportEvent::opened({}));
    harness.executor.runUntilIdle();

    ASSERT_TRUE(model.connectionState("c-a", "ws-feed"));
    EXPECT_EQ(model.connectionState("c-a", "ws-feed")->kind, StateKind::open);
    EXPECT_FALSE(model.connectionState("c-b", "ws-feed")) << "B's dot doesn't show A's connection";

    EXPECT_EQ(liveDot(model, "c-a", "ws-feed"), (LiveDot {LiveDot::Colour::green, "Connected"}));
    EXPECT_FALSE(liveDot(model, "c-b", "ws-feed"));

    model.openItem("ws-feed", "c-b");
    ASSERT_EQ(model.tabs->size(), 2u);
    EXPECT_FALSE(model.connectionState("c-b", "ws-feed")) << "B's own tab is idle";

    // The connection drops: A's dot turns orange while it tries again.
    TrevixKit::TransportClosure lost;
    lost.lost = true;
    lost.code = 1006;
    transports.back()->sink(TransportEvent::closed(lost));
    harness.executor.runUntilIdle();
    EXPECT_EQ(liveDot(model, "c-a", "ws-feed"), (LiveDot {LiveDot::Colour::orange, "Trying to connect again"}));
    EXPECT_FALSE(liveDot(model, "c-b", "ws-feed"));
    model.endAllConnections();
    harness.executor.runUntilIdle();
}

namespace {

// A personal space holding "Users" twice, as copies of one file are: A ("c-a") and B ("c-b")
// both hold request "r" (with a written bearer token) in folder "f"; "c-c" is empty.
struct TwinCollections {
    ModelHarness harness;

    AppModel& start()
    {
        const auto withToken = [] {
            TrevixKit::Item item = requestItem("r", "Get user", "https://example.test/users/1");
            TrevixKit::Auth auth("bearer");
            auth.setValue("abc-token-123", "token");
            item.request->auth = auth;
            return item;
        };
        harness.seed(Collection("Users", {folderItem("f", "Accounts", {withToken()})}, "c-a"));
        harness.seed(Collection("Empty", {}, "c-c"));
        AppModel& model = harness.start();
        Collection copy = *model.collection(std::string("c-a"));
        copy.id = "c-b";
        copy.name = "Users copy";
        model.collections.modify([&](std::vector<Collection>& list) { list.push_back(copy); });
        return model;
    }
    std::shared_ptr<RequestTab> open(const std::string& collectionID)
    {
        harness.model().openItem("r", collectionID);
        return harness.model().selectedTab()->requestTab();
    }
    bool isOpen(const std::shared_ptr<RequestTab>& tab)
    {
        return std::ranges::any_of(harness.model().tabs.get(), [&](const Tab& open) { return open.requestTab() == tab; });
    }
};

} // namespace

TEST(ItemTabLookup, MovingAnItemMovesOnlyItsOwnCollectionsTab)
{
    TwinCollections twins;
    AppModel& model = twins.start();
    const auto tabB = twins.open("c-b");
    const auto tabA = twins.open("c-a");
    model.moveItem("r", "c-a", "c-c", std::nullopt, std::nullopt);
    ASSERT_TRUE(model.collection(std::string("c-c"))->containsItem("r"));
    EXPECT_EQ(tabA->collectionID().get(), std::optional<std::string>("c-c"));
    EXPECT_EQ(tabB->collectionID().get(), std::optional<std::string>("c-b")) << "B's item stayed where it was";
}

TEST(ItemTabLookup, DeletingAnItemClosesOnlyItsOwnCollectionsTabs)
{
    TwinCollections twins;
    AppModel& model = twins.start();
    const auto tabA = twins.open("c-a");
    const auto tabB = twins.open("c-b");
    model.openTab(Tab::folder("c-b", "f"));
    const std::string folderB = Tab::folder("c-b", "f").id();

    // Deleting A's folder takes A's request with it; B's copies stay open.
    model.applyDelete(PendingEdit {KelvorPlatform::UUID::random(), PendingEdit::ItemTarget {"c-a", "f"}, ""});
    EXPECT_FALSE(twins.isOpen(tabA));
    EXPECT_TRUE(twins.isOpen(tabB));
    EXPECT_TRUE(std::ranges::any_of(model.tabs.get(), [&](const Tab& tab) { return tab.id() == folderB; }));
    EXPECT_TRUE(model.collection(std::string("c-b"))->containsItem("r"));
}

TEST(ItemTabLookup, SavingTheOpenTabsOfItemsSavesOnlyTheNamedCollectionsTab)
{
    TwinCollections twins;
    AppModel& model = twins.start();
    const auto tabA = twins.open("c-a");
    const auto tabB = twins.open("c-b");
    tabA->name().set("A edited");
    tabB->name().set("B edited");
    EXPECT_EQ(model.saveOpenTabs({{"c-b", "r"}}), std::vector<std::string> {"B edited"});
    EXPECT_TRUE(tabA->isDirty());
    EXPECT_FALSE(tabB->isDirty());
    EXPECT_EQ(model.collection(std::string("c-a"))->item("r")->name, "Get user");
    EXPECT_EQ(model.collection(std::string("c-b"))->item("r")->name, "B edited");
}

TEST(ItemTabLookup, AMovedTokenShowsInTheTabOfTheCollectionItWasMovedFrom)
{
    TwinCollections twins;
    AppModel& model = twins.start();
    const auto tabB = twins.open("c-b");   // first in the strip
    const auto tabA = twins.open("c-a");
    model.moveTokens("r", {"auth_token"}, std::nullopt);
    ASSERT_EQ(model.collection(std::string("c-a"))->item("r")->request->auth->value("token"), "{{auth_token}}");
    EXPECT_EQ(tabA->request->auth->value("token"), "{{auth_token}}");
    EXPECT_EQ(model.collection(std::string("c-b"))->item("r")->request->auth->value("token"), "abc-token-123");
    EXPECT_EQ(tabB->request->auth->value("token"), "abc-token-123") << "B's tab still shows B's stored item";
}

// A tab with unsaved edits keeps them, but not the token that moved: it shows the reference, so
// its auth no longer warns and its next save can't write the token back. A token typed anew
// since is the user's and stays.
TEST(ItemTabLookup, AMovedTokenLeavesTheEditsOfAnOpenTabButNotTheToken)
{
    {
        TwinCollections twins;
        AppModel& model = twins.start();
        const auto tab = twins.open("c-a");
        tab->request.modify([](TrevixKit::Request& request) { request.url = TrevixKit::RequestURL("https://example.test/users/2"); });
        ASSERT_TRUE(tab->isDirty());
        ASSERT_TRUE(AuthEditorText::showsWrittenSecretNote(tab->request->auth, "token"));
        model.moveTokens("r", {"auth_token"}, std::nullopt);
        EXPECT_EQ(tab->request->auth->value("token"), "{{auth_token}}");
        EXPECT_FALSE(AuthEditorText::showsWrittenSecretNote(tab->request->auth, "token"));
        EXPECT_EQ(tab->request->url.raw, "https://example.test/users/2") << "the edit stays";
        EXPECT_TRUE(tab->isDirty()) << "and is still unsaved";
        EXPECT_EQ(model.saveOpenTabs({{"c-a", "r"}}), std::vector<std::string> {"Get user"});
        const auto saved = *model.collection(std::string("c-a"))->item("r");
        EXPECT_EQ(saved.request->auth->value("token"), "{{auth_token}}");
        EXPECT_EQ(saved.request->url.raw, "https://example.test/users/2");
    }
    {
        TwinCollections twins;
        AppModel& model = twins.start();
        const auto tab = twins.open("c-a");
        tab->request.modify([](TrevixKit::Request& request) { request.auth->setValue("typed-anew", "token"); });
        model.moveTokens("r", {"auth_token"}, std::nullopt);
        EXPECT_EQ(model.collection(std::string("c-a"))->item("r")->request->auth->value("token"), "{{auth_token}}");
        EXPECT_EQ(tab->request->auth->value("token"), "typed-anew");
        EXPECT_TRUE(tab->isDirty());
    }
}
