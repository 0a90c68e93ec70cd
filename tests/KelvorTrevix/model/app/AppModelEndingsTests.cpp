// Live connections end where the open space changes, where a quit goes on and where the
// application terminates: before the pending changes are written, and a quit is answered
// only once the transports of the ended connections have closed.
#include "../support/ModelFixtures.h"

#include <KelvorTrevix/model/connection/ConnectionTab.h>

#include <gtest/gtest.h>

using namespace KelvorTrevix;
using namespace KelvorTrevix::Testing;
using TrevixKit::Collection;
using TrevixKit::Connection;
using TrevixKit::TransportEvent;
using TrevixKit::WorkspaceFiles;
using Kind = TrevixKit::Connection::Kind;
using StateKind = TrevixKit::ConnectionSession::State::Kind;
namespace fs = std::filesystem;

namespace {

// A transport the test plays the server of; its closes wait until the test lets them end.
class HeldEndingTransport final : public TrevixKit::ConnectionTransport {
public:
    void open(TrevixKit::ResolvedConnection, TrevixKit::TransportEventSink events) override { sink = std::move(events); }
    KelvorPlatform::Task<void> send(TrevixKit::ConnectionPayload) override { co_return; }
    KelvorPlatform::Task<void> close() override
    {
        ++closes;
        co_await KelvorPlatform::fromCallback<void>([this](KelvorPlatform::Resolver<void> done) { waiting.push_back(std::move(done)); });
    }
    void finishCloses()
    {
        for (const auto& done : std::exchange(waiting, {}))
            done();
    }

    TrevixKit::TransportEventSink sink;
    int closes = 0;
    std::vector<KelvorPlatform::Resolver<void>> waiting;
};

Collection feeds()
{
    return Collection("Feeds",
                      {connectionItem("ws-1", "Prices", Connection(Kind::websocket, "ws://127.0.0.1:9/prices")),
                       connectionItem("ws-2", "Trades", Connection(Kind::websocket, "ws://127.0.0.1:9/trades"))},
                      "c-feeds");
}

// The personal space with Feeds; every space's store on the memory keyring; the sessions
// get held transports.
struct Live {
    ModelHarness harness;
    std::vector<std::shared_ptr<HeldEndingTransport>> transports;

    Live() { harness.seed(feeds()); }
    ~Live()
    {
        // Closes started or still waiting hold their tasks; let them end before the model goes.
        harness.executor.runUntilIdle();
        for (const auto& transport : transports)
            transport->finishCloses();
        harness.executor.runUntilIdle();
    }
    AppModel& start()
    {
        auto secrets = harness.secrets;
        harness.tweak = [secrets](AppModel::Services& services) {
            services.makeFiles = [secrets](const Space& space) {
                return std::make_shared<WorkspaceFiles>(space.path, space.dataFolder(), secrets, space.files);
            };
        };
        AppModel& model = harness.start();
        model.connectionTransport.set([this](Kind) {
            transports.push_back(std::make_shared<HeldEndingTransport>());
            return transports.back();
        });
        return model;
    }
    // Connects the tab and lets its server accept.
    void connect(const std::shared_ptr<ConnectionTab>& tab)
    {
        harness.model().connect(tab);
        harness.executor.runUntilIdle();
        transports.back()->sink(TransportEvent::opened({}));
        harness.executor.runUntilIdle();
        ASSERT_EQ(tab->session()->state().kind, StateKind::open);
    }
    std::shared_ptr<ConnectionTab> open(const std::string& itemID)
    {
        harness.model().openItem(itemID, "c-feeds");
        return harness.model().selectedTab()->connectionTab();
    }
    // What the personal space holds on disk.
    WorkspaceFiles::Loaded personalOnDisk()
    {
        const Space personal = Space::personal();
        WorkspaceFiles reader(personal.path, personal.dataFolder(), harness.secrets);
        return reader.load();
    }
};

} // namespace

TEST(AppModelEndings, ASwitchEndsEveryConnectionBeforeTheOldSpaceIsSaved)
{
    Live live;
    AppModel& model = live.start();
    const auto prices = live.open("ws-1");
    live.connect(prices);
    // An unsaved connection tab stays open across the switch, but its connection ends too.
    model.newConnectionTab(Kind::websocket);
    const auto draft = model.selectedTab()->connectionTab();
    draft->editConnection([](Connection& connection) { connection.url.setRaw("ws://127.0.0.1:9/draft"); });
    live.connect(draft);

    const fs::path folder = live.harness.home.folder("team");
    WorkspaceFiles::createSpace(folder);
    const Space team = Space::addTeamSpace(folder, std::nullopt, live.harness.home.defaults());
    model.switchSpace(team);
    live.harness.waitForSpace();
    ASSERT_EQ(model.space.get(), team);
    EXPECT_EQ(prices->session()->state().kind, StateKind::closed);
    EXPECT_EQ(draft->session()->state().kind, StateKind::closed);
    ASSERT_EQ(model.tabs->size(), 1u);
    EXPECT_EQ(model.tabs->front().connectionTab(), draft);
    // Both endings were recorded in the old space's history by the save before the switch.
    EXPECT_EQ(live.personalOnDisk().history.size(), 2u);
    EXPECT_TRUE(model.history->empty()) << "the new space has its own history";
}

TEST(AppModelEndings, AQuitWithLiveConnectionsIsAnsweredOnceTheirTransportsClosed)
{
    Live live;
    AppModel& model = live.start();
    EXPECT_FALSE(model.endConnectionsForQuit()) << "no connection: the quit is answered at once";
    const auto prices = live.open("ws-1");
    const auto trades = live.open("ws-2");
    EXPECT_FALSE(model.endConnectionsForQuit()) << "idle tabs hold nothing";
    live.connect(prices);
    live.connect(trades);
    ASSERT_TRUE(model.shouldQuit());

    auto closing = model.endConnectionsForQuit();
    ASSERT_TRUE(closing);
    EXPECT_EQ(prices->session()->state().kind, StateKind::closed);
    EXPECT_EQ(trades->session()->state().kind, StateKind::closed);
    EXPECT_EQ(model.history->size(), 2u);
    bool answered = false;
    KelvorPlatform::spawn(live.harness.executor, std::move(*closing), [&](KelvorPlatform::Outcome<void>) { answered = true; });
    live.harness.executor.runUntilIdle();
    EXPECT_FALSE(answered);
    live.transports[0]->finishCloses();
    live.harness.executor.runUntilIdle();
    EXPECT_FALSE(answered) << "one transport is still closing";
    live.transports[1]->finishCloses();
    live.harness.executor.runUntilIdle();
    EXPECT_TRUE(answered);
    EXPECT_GE(live.transports[0]->closes, 1);
    EXPECT_GE(live.transports[1]->closes, 1);
}

TEST(AppModelEndings, TerminatingEndsConnectionsThenWritesWhatIsPending)
{
    Live live;
    AppModel& model = live.start();
    const auto prices = live.open("ws-1");
    live.connect(prices);
    model.changeCollection("c-feeds", [](Collection& c) { c.name = "Market feeds"; });

    model.terminate();
    EXPECT_EQ(prices->session()->state().kind, StateKind::closed);
    EXPECT_TRUE(model.dirtyCollections->empty());
    const auto disk = live.personalOnDisk();
    ASSERT_EQ(disk.collections.size(), 1u);
    EXPECT_EQ(disk.collections.front().name, "Market feeds");
    ASSERT_EQ(disk.history.size(), 1u);
    EXPECT_EQ(disk.history.front().name, "Prices");
}
