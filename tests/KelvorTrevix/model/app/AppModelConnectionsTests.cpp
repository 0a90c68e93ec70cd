// The application model's live connections: new tabs and items, the refusal in a code
// repository, connect and send against a scripted transport, ending every connection, the
// sidebar state, the breadcrumb, saving a connection tab and the client certificate choice.
#include "../support/ModelFixtures.h"

#include <KelvorTrevix/model/connection/ConnectionTab.h>
#include <TrevixKit/importing/ConnectionCodeGenerator.h>
#include <TrevixKit/v3/OnThisMac.h>
#include <platform/UserDefaults.h>
#include <platform/WorkerJobs.h>
#include <tests/KelvorTrevix/model/support/ConnectionTestTransport.h>

#include <gtest/gtest.h>

using namespace KelvorTrevix;
using namespace KelvorTrevix::Testing;
using TrevixKit::Collection;
using TrevixKit::Connection;
using TrevixKit::Item;
using TrevixKit::TransportEvent;
using Kind = TrevixKit::Connection::Kind;
using StateKind = TrevixKit::ConnectionSession::State::Kind;

namespace {

// The tests compare the whole text with the model's error message, so a change of wording in the
// model has to be made here too.
const std::string refusal = "Collection v2.1 files in a code repository can’t hold connections. Add them to a Collection v3, "
                            "in a team space or in Personal.";

// A code repository whose Collection v3 folders are the listed ids; what stays on this
// computer is decided by the real Collection v3 rule.
class Repository final : public RepositoryLayer {
public:
    explicit Repository(std::set<std::string> v3) : m_v3(std::move(v3)) {}
    bool isRepository() const override { return true; }
    // Membership in the set is the whole test, so a case turns a seeded collection into a
    // Collection v3 just by listing its id, such as c-1.
    bool isV3(const std::string& id) const override { return m_v3.contains(id); }
    bool changedOnlyOnThisComputer(const Item& before, const Item& after) const override
    {
        return TrevixKit::CollectionV3::OnThisMac::matches(before, after);
    }

private:
    std::set<std::string> m_v3;
};

// Each call builds a fresh collection, so a test may change its copy before seeding. The ids are
// what the tests refer to: c-1 holds ws-1 at its top level, and r-1 lies two folders deep, in f-2
// inside f-1.
Collection orders()
{
    return Collection("Orders",
                      {connectionItem("ws-1", "Feed", Connection(Kind::websocket, "ws://127.0.0.1:9/feed")),
                       folderItem("f-1", "Outer", {folderItem("f-2", "Inner", {requestItem("r-1", "Deep")})})},
                      "c-1");
}

// A model whose sessions get scripted transports; the test plays the server.
struct Scripted {
    ModelHarness harness;
    // One entry is added each time the model asks for a transport, so the size counts connection
    // attempts and the last entry belongs to the newest one.
    std::vector<std::shared_ptr<KtTest::ScriptedTransport>> transports;

    AppModel& start()
    {
        AppModel& model = harness.start();
        // The factory keeps a pointer to this object, so a Scripted must stay where it is for as
        // long as its model can connect. The factory replaces the one the model started with,
        // which is why it is set before any tab connects.
        model.connectionTransport.set([this](Kind) {
            transports.push_back(std::make_shared<KtTest::ScriptedTransport>());
            return transports.back();
        });
        return model;
    }
    // Starts with Orders and opens its stored WebSocket item "Feed".
    std::shared_ptr<ConnectionTab> feed()
    {
        // Seeding comes before the start, so that the model finds the collection when it opens the
        // item.
        harness.seed(orders());
        AppModel& model = start();
        model.openItem("ws-1", "c-1");
        return model.selectedTab()->connectionTab();
    }
    AppModel& model() { return harness.model(); }
    void open()
    {
        // A connect must already have been asked for. This first run lets it reach the factory,
        // without which there would be no last transport to use; the second run lets the model
        // take in the opened event.
        harness.executor.runUntilIdle();
        transports.back()->sink(TransportEvent::opened({}));
        harness.executor.runUntilIdle();
    }
};

// Null stands both for no selected tab and for a selected tab of another sort, such as a request,
// so callers check the result where either could happen.
std::shared_ptr<ConnectionTab> selectedConnection(AppModel& model)
{
    const auto tab = model.selectedTab();
    return tab ? tab->connectionTab() : nullptr;
}

} // namespace

TEST(AppModelConnections, NewTabsAreUnsavedAndNamedAfterTheirKind)
{
    // The tabs pile up in one model, so the four rows also give the count of four checked after
    // the loop.
    const std::pair<Kind, std::string> rows[] {{Kind::websocket, "Untitled WebSocket"},
                                               {Kind::socketio, "Untitled Socket.IO"},
                                               {Kind::mqtt, "Untitled MQTT"},
                                               {Kind::grpc, "Untitled gRPC"}};
    ModelHarness harness;
    AppModel& model = harness.start();
    for (const auto& [kind, name] : rows) {
        model.newConnectionTab(kind);
        const auto tab = selectedConnection(model);
        ASSERT_TRUE(tab) << name;
        EXPECT_EQ(tab->name().get(), name);
        EXPECT_EQ(tab->connection()->kind(), kind);
        EXPECT_FALSE(tab->collectionID().get());
        EXPECT_FALSE(tab->itemID().get());
        // Having no collection and no item makes a tab unsaved, yet it is not dirty: nothing has
        // been edited so far.
        EXPECT_FALSE(tab->isDirty());
    }
    EXPECT_EQ(model.tabs->size(), 4u);
    EXPECT_FALSE(model.errorMessage.get());
}

TEST(AppModelConnections, ARepositorySpaceHoldsConnectionsOnlyInCollectionV3)
{
    struct Row {
        const char* what;
        std::set<std::string> v3;
        // The two outcomes are kept apart because they follow different rules: a new tab belongs
        // to no collection, while an added item has a definite target.
        bool newTabOpens;
        bool addsToOrders;
    };
    // The last row separates the rules. With only c-2 as a Collection v3 a new tab opens, since
    // there is somewhere it could be saved, but adding to c-1 is refused because the target itself
    // does not qualify.
    const Row rows[] {{"no Collection v3 at all", {}, false, false}, {"Orders is a Collection v3", {"c-1"}, true, true},
                      {"another collection is a Collection v3", {"c-2"}, true, false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        ModelHarness harness;
        harness.seed(orders());
        harness.seed(Collection("Other", {}, "c-2"));
        harness.space.files = std::vector<std::string> {"orders.json"};
        // The tweak has to be in place before the harness starts, as it changes the services the
        // model is built with. The inner factory holds its own copy of the ids and does not depend
        // on the row.
        harness.tweak = [&](AppModel::Services& services) {
            services.repository = [v3 = row.v3](const Space&) { return std::make_shared<Repository>(v3); };
        };
        AppModel& model = harness.start();

        model.newConnectionTab(Kind::mqtt);
        EXPECT_EQ(model.tabs->size(), row.newTabOpens ? 1u : 0u);
        EXPECT_EQ(model.errorMessage.get(), row.newTabOpens ? std::nullopt : std::optional(refusal));
        // Clearing the message keeps a refusal of the new tab from passing as the refusal of the
        // added item.
        model.errorMessage.set(std::nullopt);

        const auto before = model.collection("c-1")->items.size();
        model.addConnection(Kind::websocket, "c-1", std::nullopt);
        EXPECT_EQ(model.collection("c-1")->items.size(), before + (row.addsToOrders ? 1 : 0));
        EXPECT_EQ(model.errorMessage.get(), row.addsToOrders ? std::nullopt : std::optional(refusal));
        // A refused addition must leave no trace: neither an item nor a collection waiting to be
        // saved.
        EXPECT_EQ(model.dirtyCollections->contains("c-1"), row.addsToOrders);
    }
}

TEST(AppModelConnections, AddingIntoAFolderExpandsItAndOpensTheNewItem)
{
    ModelHarness harness;
    harness.seed(orders());
    AppModel& model = harness.start();
    model.addConnection(Kind::mqtt, "c-1", "f-2");

    const auto tab = selectedConnection(model);
    ASSERT_TRUE(tab);
    EXPECT_EQ(tab->name().get(), "New MQTT");
    EXPECT_EQ(tab->collectionID().get(), "c-1");
    ASSERT_TRUE(tab->itemID().get());
    // This is a copy of the collection, so the lookups below all see the same state.
    const Collection stored = *model.collection("c-1");
    // The path lists the enclosing folders from the outside in and leaves out the item: f-1, then
    // f-2, hence a size of two.
    const auto path = stored.path(*tab->itemID().get());
    ASSERT_EQ(path.size(), 2u);
    EXPECT_EQ(path.back().id, "f-2");
    EXPECT_TRUE(stored.item(*tab->itemID().get())->seq) << "a new item gets its order number";
    EXPECT_TRUE(model.expanded->contains("c-1"));
    EXPECT_TRUE(model.expanded->contains("f-2"));
    EXPECT_EQ(model.breadcrumb(*tab), (std::vector<std::string> {"Orders", "Outer", "Inner"}));
    EXPECT_FALSE(tab->isDirty());
}

TEST(AppModelConnections, Breadcrumbs)
{
    ModelHarness harness;
    harness.seed(orders());
    AppModel& model = harness.start();
    model.openItem("ws-1", "c-1");
    // The item's own name is not part of the trail, so an item at the top level shows just its
    // collection.
    EXPECT_EQ(model.breadcrumb(*selectedConnection(model)), std::vector<std::string> {"Orders"});
    model.openItem("r-1", "c-1");
    EXPECT_EQ(model.breadcrumb(*model.selectedTab()->itemTab()), (std::vector<std::string> {"Orders", "Outer", "Inner"}));
    model.newConnectionTab(Kind::websocket);
    // An unsaved tab has no place in a collection, so its trail is empty.
    EXPECT_TRUE(model.breadcrumb(*selectedConnection(model)).empty());
}

TEST(AppModelConnections, ConnectResolvesOnceAndRefusesWhileActive)
{
    Scripted scripted;
    const auto tab = scripted.feed();
    AppModel& model = scripted.model();

    model.connect(tab);
    // The state changes within the call, before the executor runs, and that is what lets the next
    // two calls see an attempt under way.
    ASSERT_EQ(tab->session()->state().kind, StateKind::connecting);
    // The tab records the connection it connected with, which at this moment equals the one being
    // edited.
    EXPECT_EQ(tab->connectedWith.get(), tab->connection().get());
    model.connect(tab);
    model.connectOrSend(tab);
    // Any attempt the extra calls had queued would run here and ask for a second transport, so the
    // count is taken afterwards.
    scripted.harness.executor.runUntilIdle();
    EXPECT_EQ(scripted.transports.size(), 1u) << "connecting: neither connect nor Ctrl+Return starts another attempt";
    scripted.open();
    // The lookup goes by collection id and item id, not by tab, and has a value now that the
    // session is open.
    EXPECT_EQ(model.connectionState("c-1", "ws-1")->kind, StateKind::open);
    EXPECT_TRUE(model.hasActiveConnections());
    ASSERT_EQ(model.console->size(), 1u);
    EXPECT_EQ(model.console->back().message, "WebSocket “Feed” connected to ws://127.0.0.1:9/feed");
}

TEST(AppModelConnections, AnAddressThatDoesNotResolveIsLoggedAndStartsNothing)
{
    Scripted scripted;
    AppModel& model = scripted.start();
    // A new tab has an empty address, so resolving fails before a transport is asked for. The
    // reason goes into the session's log, while the state stays idle and no connection is recorded
    // as used.
    model.newConnectionTab(Kind::websocket);
    const auto tab = selectedConnection(model);
    model.connect(tab);
    scripted.harness.executor.runUntilIdle();
    EXPECT_TRUE(scripted.transports.empty());
    EXPECT_EQ(tab->session()->state().kind, StateKind::idle);
    EXPECT_FALSE(tab->connectedWith.get());
    ASSERT_FALSE(tab->session()->log().entries.empty());
    EXPECT_EQ(tab->session()->log().entries.back().kind, TrevixKit::LogEntry::Kind::error);
    EXPECT_EQ(tab->session()->log().entries.back().text, "Enter an address to connect to.");
}

TEST(AppModelConnections, SendingTheComposedMessage)
{
    Scripted scripted;
    const auto tab = scripted.feed();
    AppModel& model = scripted.model();
    tab->editConnection([](Connection& c) {
        // In the binary format the text is read as hexadecimal digits, so "zz" cannot be turned
        // into bytes.
        c.message.format = TrevixKit::ConnectionMessage::Format::binary;
        c.message.text = "zz";   // no hexadecimal text
    });

    // The session's state is checked before the text, so even an invalid message reports no
    // problem yet.
    model.sendConnectionMessage(tab);
    EXPECT_FALSE(tab->messageProblem.get()) << "nothing happens while the session is not open";

    model.connect(tab);
    scripted.open();
    // With the session open the text is read and refused: the problem is set on the tab and the
    // sent count stays at 0.
    model.sendConnectionMessage(tab);
    EXPECT_TRUE(tab->messageProblem.get());
    EXPECT_EQ(tab->session()->sent(), 0);

    // "0a ff" reads as two bytes, with the space between them allowed. Sending it clears the
    // earlier problem and counts as one message.
    tab->editConnection([](Connection& c) { c.message.text = "0a ff"; });
    model.connectOrSend(tab);
    EXPECT_FALSE(tab->messageProblem.get());
    EXPECT_EQ(tab->session()->sent(), 1);
}

TEST(AppModelConnections, CtrlReturnOnAGRPCTabSendsOnlyOnAClientStream)
{
    Scripted scripted;
    AppModel& model = scripted.start();
    model.newConnectionTab(Kind::grpc);
    const auto tab = selectedConnection(model);
    tab->setConnection(Connection(Kind::grpc, "http://127.0.0.1:9"));
    // The session runs a call without a definition loaded: the call kind comes from the call.
    for (const auto kind : {TrevixKit::GRPCCallKind::unary, TrevixKit::GRPCCallKind::serverStreaming}) {
        // The call is put together by hand and given straight to the session, going round the
        // model's own resolving, which would need a loaded definition to learn the call kind.
        auto resolved = TrevixKit::ResolvedConnection(Kind::grpc, "http://127.0.0.1:9", {}, {});
        TrevixKit::GRPCCall call;
        call.path = "/peer.Echo/Say";
        call.kind = kind;
        resolved.grpc = call;
        tab->session()->connect(resolved);
        scripted.open();
        // The count is taken after the opening, so whatever the opening itself counted as sent
        // does not affect the comparison.
        const int before = tab->session()->sent();
        model.connectOrSend(tab);
        EXPECT_EQ(tab->session()->sent(), before);
        // The key press must not end or restart the call either, so the session has to be still
        // open.
        EXPECT_EQ(tab->session()->state().kind, StateKind::open);
        // Both kinds run on the same session, so the first call is ended and its work finished
        // before the next one connects.
        tab->session()->disconnect();
        scripted.harness.executor.runUntilIdle();
    }
}

TEST(AppModelConnections, EndingEveryConnection)
{
    Scripted scripted;
    scripted.harness.seed(orders());
    AppModel& model = scripted.start();
    model.newConnectionTab(Kind::websocket);
    // The only tab has never connected, so there is nothing to end and nothing to report.
    model.endAllConnections();
    EXPECT_TRUE(model.console->empty()) << "idle tabs log nothing";
    EXPECT_TRUE(model.prepareConnectionsForQuit().empty());
    EXPECT_FALSE(model.hasActiveConnections());

    model.openItem("ws-1", "c-1");
    const auto tab = selectedConnection(model);
    model.connect(tab);
    // The state by item stays empty during an attempt; it has a value once the session opens and
    // loses it again after the end.
    EXPECT_FALSE(model.connectionState("c-1", "ws-1")) << "still connecting";
    scripted.open();
    // Ending for a quit hands back the transports of the live sessions, here the very object the
    // factory made. The session itself turns to closed only when the executor runs.
    const auto transports = model.prepareConnectionsForQuit();
    ASSERT_EQ(transports.size(), 1u);
    EXPECT_EQ(transports[0], scripted.transports.back());
    scripted.harness.executor.runUntilIdle();
    EXPECT_EQ(tab->session()->state().kind, StateKind::closed);
    EXPECT_FALSE(model.hasActiveConnections());
    EXPECT_FALSE(model.connectionState("c-1", "ws-1"));
    ASSERT_EQ(model.history->size(), 1u) << "one history entry per connection";
    EXPECT_EQ(model.history->front().name, "Feed");
}

TEST(AppModelConnections, AReplacedTransportFactoryReachesOpenTabs)
{
    Scripted scripted;
    const auto tab = scripted.feed();
    AppModel& model = scripted.model();
    // The tab was opened while the earlier factory was set. One request here and none there show
    // that the factory is looked up at connect time, not kept from the tab's creation.
    int asked = 0;
    model.connectionTransport.set([&](Kind) {
        ++asked;
        return std::make_shared<KtTest::ScriptedTransport>();
    });
    model.connect(tab);
    scripted.harness.executor.runUntilIdle();
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(scripted.transports.empty());
}

TEST(AppModelConnections, SavingAConnectionOfACollectionV3Folder)
{
    struct Row {
        const char* what;
        bool v3;
        std::function<void(Connection&)> edit;
        // True where the user is to be told that the saved change stays on this computer.
        bool notice;
    };
    // The notice needs both a Collection v3 and a change made up of nothing but settings its file
    // cannot hold. With the address changed as well, part of the edit does go into the file, so
    // the second row expects none.
    const Row rows[] {
        {"only the .proto files", true, [](Connection& c) { c.protoFiles = {"a.proto"}; }, true},
        {"the .proto files and the address", true,
         [](Connection& c) { c.protoFiles = {"a.proto"}, c.url = TrevixKit::RequestURL("http://127.0.0.1:8"); }, false},
        {"nothing", true, [](Connection&) {}, false},
        {"only the .proto files, personal workspace", false, [](Connection& c) { c.protoFiles = {"a.proto"}; }, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        ModelHarness harness;
        Collection collection = orders();
        collection.items.push_back(connectionItem("g-1", "Orders gRPC", Connection(Kind::grpc, "http://127.0.0.1:9")));
        harness.seed(collection);
        // Without the tweak the model keeps the harness's default repository service, which is how
        // the last row gets its personal workspace.
        if (row.v3) {
            harness.tweak = [](AppModel::Services& services) {
                services.repository = [](const Space&) { return std::make_shared<Repository>(std::set<std::string> {"c-1"}); };
            };
        }
        AppModel& model = harness.start();
        model.openItem("g-1", "c-1");
        const auto tab = selectedConnection(model);
        tab->editConnection(row.edit);
        model.saveTab(tab);
        EXPECT_FALSE(tab->isDirty());
        EXPECT_FALSE(model.saveTarget.get());
        // The stored item takes the whole connection in every row, including the .proto files that
        // a Collection v3 file has no place for.
        EXPECT_EQ(model.collection("c-1")->item("g-1")->connection, tab->connection().get());
        ASSERT_EQ(harness.git->notices.size(), row.notice ? 1u : 0u);
        if (row.notice)
            EXPECT_EQ(harness.git->notices[0], "Saved on this computer. These settings have no place in a Collection v3 file, "
                                               "so teammates don’t get them.");
    }
}

// The composed message of a Collection v3 item is written into the stored item without the tab
// counting it as unsaved; another item's message stays as it was. A key copies nothing: the
// text goes in once typing pauses, when the save pass would have run, or at once when
// something else needs the stored item.
namespace {

struct TypedMessage {
    // Declared first and so destroyed last: the tab is released while the harness that owns the
    // model still exists.
    ModelHarness harness;
    AppModel* model = nullptr;
    std::shared_ptr<ConnectionTab> tab;

    TypedMessage()
    {
        Collection collection = orders();
        collection.items.push_back(connectionItem("w-1", "Chat", Connection(Kind::websocket, "ws://127.0.0.1:9")));
        // A second item with the same address but another id, to show that a typed message reaches
        // only the item of its own tab.
        collection.items.push_back(connectionItem("w-2", "Other", Connection(Kind::websocket, "ws://127.0.0.1:9")));
        harness.seed(collection);
        harness.tweak = [](AppModel::Services& services) {
            services.repository = [](const Space&) { return std::make_shared<Repository>(std::set<std::string> {"c-1"}); };
        };
        model = &harness.start();
        model->openItem("w-1", "c-1");
        tab = selectedConnection(*model);
    }
    // Reads the model's collection in memory, which can be ahead of the file; onDisk looks at the
    // file itself.
    std::string stored(const std::string& itemID = "w-1") const
    {
        return model->collection("c-1")->item(itemID)->connection->message.text;
    }
    // The item's own file in the space.
    bool onDisk(const std::string& text) const { return harness.read(harness.pathOf("w-1")).find(text) != std::string::npos; }
};

} // namespace

TEST(AppModelConnections, TheComposedMessageOfACollectionV3ItemGoesInOnceTypingPauses)
{
    using namespace std::chrono_literals;
    TypedMessage typed;
    // The rest of the test depends on this: the tab must be one whose message is written without
    // counting as an unsaved change.
    ASSERT_TRUE(typed.tab->savesMessageAtOnce());
    // The keys fall at 0, 100, 200 and 300 ms, and the clock stands at 400 ms after the loop. Each
    // key moves the pass, so it is due at 700 ms: nothing is on disk at 699 ms, and the text is
    // there one millisecond later. If only the first key set the time, the file would be written
    // at 400 ms already.
    for (const std::string text : {"h", "he", "hx", "hxy"}) {
        typed.tab->setMessageText(text);
        EXPECT_FALSE(typed.tab->isDirty());
        typed.harness.advance(100ms);
    }
    // The last key was 100 ms ago: the pass is due 400 ms after it, as a save of each key was.
    EXPECT_FALSE(typed.onDisk("hxy"));
    typed.harness.advance(299ms);
    EXPECT_FALSE(typed.onDisk("hxy"));
    typed.harness.advance(1ms);
    EXPECT_EQ(typed.stored(), "hxy");
    EXPECT_TRUE(typed.onDisk("hxy"));
    EXPECT_FALSE(typed.model->dirtyCollections->contains("c-1"));
    EXPECT_FALSE(typed.tab->isDirty());
    // The other item was never typed into, so its message is still empty.
    EXPECT_EQ(typed.stored("w-2"), "");
}

// Whatever needs the stored item right after a key takes the key in first, and the file ends
// with it: nothing typed is lost to a close, a quit, a send or another edit.
TEST(AppModelConnections, AKeyJustBeforeAnotherStepIsKept)
{
    using namespace std::chrono_literals;
    // Each step needs the stored item for a different reason, and each must first move the pending
    // text into it.
    const std::pair<const char*, std::function<void(TypedMessage&)>> steps[] = {
        {"close", [](TypedMessage& t) { t.model->closeTab(*t.model->selectedTabID.get(), false); }},
        {"quit", [](TypedMessage& t) { t.model->terminate(); }},
        {"send", [](TypedMessage& t) { t.model->sendConnectionMessage(t.tab); }},
        {"another edit", [](TypedMessage& t) { t.model->changeCollection("c-1", [](Collection& c) { c.name = "Renamed"; }); }},
        {"another item", [](TypedMessage& t) { t.model->openItem("w-2", "c-1"); }},
        {"save pass", [](TypedMessage& t) { t.model->saveWorkspace(true); }},
    };
    for (const auto& [what, step] : steps) {
        SCOPED_TRACE(what);
        TypedMessage typed;
        typed.tab->setMessageText("typed");
        // No time passes between the key and the step, so the delayed pass cannot have stored the
        // text; only the step can.
        step(typed);
        EXPECT_EQ(typed.stored(), "typed");
        if (std::string_view(what) == "quit" || std::string_view(what) == "save pass")
            EXPECT_TRUE(typed.onDisk("typed"));   // no time passes after these
        // The steps that do not write at once leave the file to the delayed pass, so one full
        // delay is allowed before the file is read.
        typed.harness.advance(AppModel::saveDelay);
        EXPECT_TRUE(typed.onDisk("typed"));
    }
}

// A large message is rendered on a worker once typing pauses. Whatever happens while the worker
// renders it (a key, another edit, a quit), the file ends with the latest text and every edit.
TEST(AppModelConnections, ALargeMessageRenderedOffTheWindowThreadLosesNoLaterEdit)
{
    // 300 × 1024 characters, meant to be large enough for the rendering to go to a worker and
    // leave a gap for the step below.
    const std::string large(300 * 1024, 'a');
    const std::pair<const char*, std::function<void(TypedMessage&)>> steps[] = {
        {"nothing", [](TypedMessage&) {}},
        {"a key", [&](TypedMessage& t) { t.tab->setMessageText(large + "later"); }},
        {"another edit", [](TypedMessage& t) { t.model->changeCollection("c-1", [](Collection& c) { c.name = "Renamed"; }); }},
        {"quit", [](TypedMessage& t) { t.model->terminate(); }},
    };
    for (const auto& [what, step] : steps) {
        SCOPED_TRACE(what);
        TypedMessage typed;
        typed.tab->setMessageText(large);
        // The pass starts and waits on the worker; the step comes meanwhile.
        typed.harness.executor.advance(AppModel::saveDelay);
        step(typed);
        // A change made during the rendering can leave the collection dirty when that pass ends,
        // so another pass is needed. Three rounds are the limit, and the loop ends as soon as
        // nothing is dirty.
        for (int round = 0; round < 3 && !typed.model->dirtyCollections->empty(); ++round) {
            typed.harness.advance(AppModel::saveDelay);
            // The worker runs outside the harness's clock, so moving time forward is not enough.
            // This waits up to 10 seconds for no job to be in flight and nothing to be dirty.
            typed.harness.executor.runUntil([&] {
                return KelvorPlatform::workerJobsInFlight() == 0 && typed.model->dirtyCollections->empty();
            }, std::chrono::seconds(10));
        }
        EXPECT_TRUE(typed.model->dirtyCollections->empty());
        const std::string file = typed.harness.read(typed.harness.pathOf("w-1"));
        EXPECT_NE(file.find(large), std::string::npos);
        // Both sides are compared as truth values: the addition must be in the file for the key
        // row and absent in the others.
        EXPECT_EQ(file.find("later") != std::string::npos, std::string_view(what) == "a key");
        if (std::string_view(what) == "another edit")
            EXPECT_NE(typed.harness.read(typed.harness.pathOf("c-1") + "/_collection.json").find("Renamed"), std::string::npos);
    }
}

TEST(AppModelConnections, SavingATabWithoutItsItemAsksWhereToSave)
{
    ModelHarness harness;
    harness.seed(orders());
    AppModel& model = harness.start();
    model.newConnectionTab(Kind::websocket);
    const auto fresh = selectedConnection(model);
    // The tab never had an item, so the save stores nothing and names the tab as the one that
    // needs a place.
    model.saveTab(fresh);
    ASSERT_TRUE(model.saveTarget.get());
    EXPECT_EQ(model.saveTarget->value().id, fresh->id());

    model.openItem("ws-1", "c-1");
    const auto stored = selectedConnection(model);
    // The item goes while its tab stays open. The tab still carries the old ids, so saving has to
    // notice that they lead nowhere and ask as for a new tab.
    model.changeCollection("c-1", [](Collection& c) { c.remove("ws-1"); });
    // Without this the check below could pass on the target left by the first save.
    model.saveTarget.set(std::nullopt);
    model.saveTab(stored);
    ASSERT_TRUE(model.saveTarget.get());
    EXPECT_EQ(model.saveTarget->value().id, stored->id());
}

TEST(AppModelConnections, TheClientCertificateIsChosenOnThisComputer)
{
    ModelHarness harness;
    harness.seed(orders());
    AppModel& model = harness.start();
    model.newConnectionTab(Kind::grpc);
    const auto tab = selectedConnection(model);
    // Until the tab is saved, its choice is kept under the tab's own id, in the form upperID gives
    // it.
    const std::string tabKey = "grpcClientIdentity." + Tab::upperID(tab->id());

    // The choice goes to two places, the tab and this computer's defaults, and both are checked.
    model.setGRPCClientIdentity("ref-1", *tab);
    EXPECT_EQ(tab->clientIdentity.get(), "ref-1");
    EXPECT_EQ(harness.home.defaults().stringValue(tabKey), "ref-1");
    EXPECT_EQ(model.grpcClientIdentity(*tab), "ref-1");

    // Saved as an item, the first read moves the choice under the item's id.
    model.saveTab(tab, "Stored gRPC", "c-1", std::nullopt);
    // Once there is an item, its id takes the place of the tab's in the key, so the choice no
    // longer depends on the tab.
    const std::string itemKey = "grpcClientIdentity." + *tab->itemID().get();
    // This read does the moving, so it has to come before the two checks on the stored keys.
    EXPECT_EQ(model.grpcClientIdentity(*tab), "ref-1");
    EXPECT_EQ(harness.home.defaults().stringValue(itemKey), "ref-1");
    EXPECT_FALSE(harness.home.defaults().contains(tabKey));
    EXPECT_EQ(model.collection("c-1")->item(*tab->itemID().get())->connection, tab->connection().get());

    // Another connection keeps its own choice; None removes the key.
    model.openItem("ws-1", "c-1");
    const auto other = selectedConnection(model);
    EXPECT_FALSE(model.grpcClientIdentity(*other));
    model.setGRPCClientIdentity("ref-2", *other);
    EXPECT_EQ(model.grpcClientIdentity(*tab), "ref-1");
    // Clearing goes by the item's key, so the choice of ws-1, still ref-2, is not touched.
    model.setGRPCClientIdentity(std::nullopt, *tab);
    EXPECT_FALSE(model.grpcClientIdentity(*tab));
    EXPECT_FALSE(harness.home.defaults().contains(itemKey));
    EXPECT_EQ(model.grpcClientIdentity(*other), "ref-2");

    // Something other than text under the key reads as no certificate.
    harness.home.defaults().setBool("grpcClientIdentity.ws-1", true);
    EXPECT_FALSE(model.grpcClientIdentity(*other));
}

TEST(AppModelConnections, CodeOfATabTakesItsVariablesProtoFolderAndCertificateChoice)
{
    using Target = TrevixKit::ConnectionCodeGenerator;
    ModelHarness harness;
    Collection stored = orders();
    // The variable turns {{host}}:8443 into api.example.com:8443, the address expected in the
    // generated command.
    stored.variables = {TrevixKit::KeyValue("host", "api.example.com")};
    Connection grpc(Kind::grpc, "grpcs://{{host}}:8443");
    grpc.service = "shop.Orders";
    grpc.method = "List";
    grpc.protoFiles = {"shop/orders.proto"};
    stored.items.push_back(connectionItem("g-1", "List orders", grpc));
    harness.seed(stored);
    AppModel& model = harness.start();

    model.openItem("g-1", "c-1");
    const auto tab = selectedConnection(model);
    ASSERT_TRUE(tab);
    // The import path is the proto folder inside the space's own folder, so it is taken from the
    // model and not written out.
    const std::string proto = (std::filesystem::path(model.space->path) / "proto").string();
    const std::string certificateNote = "The client certificate is in the keyring";
    std::string code = model.connectionCode(*tab, Target::grpcurl);
    EXPECT_NE(code.find("-import-path '" + proto + "'"), std::string::npos) << code;
    EXPECT_NE(code.find("'api.example.com:8443' 'shop.Orders/List'"), std::string::npos) << code;
    // Without a chosen certificate the code carries no note; the same call gains it once a choice
    // is set below.
    EXPECT_EQ(code.find(certificateNote), std::string::npos) << code;

    model.setGRPCClientIdentity("ref-1", *tab);
    EXPECT_NE(model.connectionCode(*tab, Target::grpcurl).find(certificateNote), std::string::npos);

    // A WebSocket tab: its own address, and nothing for a target of another kind.
    model.openItem("ws-1", "c-1");
    const auto feed = selectedConnection(model);
    EXPECT_NE(model.connectionCode(*feed, Target::websocat).find("ws://127.0.0.1:9/feed"), std::string::npos);
    // A generator that does not fit the tab's kind gives an empty string, not an error.
    EXPECT_EQ(model.connectionCode(*feed, Target::grpcurl), "");
}
