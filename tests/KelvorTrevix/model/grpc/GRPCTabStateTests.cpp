// The script run of a gRPC call: its bounds, its tests, and the script tasks of a tab that
// run one at a time and leave a newer run alone.
#include <KelvorTrevix/model/connection/ConnectionTab.h>
#include <KelvorTrevix/model/grpc/GRPCTabState.h>

#include <TrevixKit/connections/ConnectionTransport.h>
#include <platform/ManualExecutor.h>

#include <gtest/gtest.h>

using namespace KelvorTrevix;
using namespace std::chrono_literals;
using TrevixKit::ScriptMessage;
using TrevixKit::TestResult;

namespace {

ScriptMessage message(int n) { return {"{\"n\":" + std::to_string(n) + "}", std::chrono::system_clock::now()}; }

} // namespace

TEST(GRPCScriptRun, KeepsAtMostTenThousandMessagesAndCountsTheRest)
{
    GRPCScriptRun run;
    for (int n = 1; n <= 10'003; ++n)
        EXPECT_FALSE(run.receive(message(n), true, false));
    EXPECT_EQ(run.count, 10'003);
    EXPECT_EQ(run.received.size(), 10'000u);
    EXPECT_EQ(run.notKept, 3) << "the 10,001st is only counted";
    EXPECT_EQ(run.received.back().json, "{\"n\":10000}");

    // Without an after-response script nothing is kept, and nothing counts as not kept.
    GRPCScriptRun bare;
    bare.receive(message(1), false, false);
    EXPECT_EQ(bare.count, 1);
    EXPECT_TRUE(bare.received.empty());
    EXPECT_EQ(bare.notKept, 0);
}

TEST(GRPCScriptRun, AdmitsAThousandWaitingScriptsAndSkipsBeyond)
{
    GRPCScriptRun run;
    for (int n = 1; n <= 1'000; ++n)
        ASSERT_TRUE(run.receive(message(n), false, true)) << n;
    EXPECT_EQ(run.pending, 1'000);
    EXPECT_FALSE(run.receive(message(1'001), false, true)) << "no script is queued";
    EXPECT_EQ(run.pending, 1'000);
    EXPECT_EQ(run.skipped, 1);

    // One finishes: there is room again; its tests go under its log entry, a script without
    // tests leaves no entry.
    run.messageScriptFinished(41, {TestResult("ok", true)});
    run.messageScriptFinished(42, {});
    EXPECT_EQ(run.pending, 998);
    EXPECT_EQ(run.lineTests.size(), 1u);
    ASSERT_TRUE(run.lineTests.contains(41));
    EXPECT_EQ(run.lineTests[41][0].name, "ok");
    EXPECT_TRUE(run.receive(message(1'002), false, true));
    EXPECT_EQ(run.count, 1'002);
}

TEST(GRPCScriptRun, PassedCountLeavesOutFailuresAndTestsWithoutAVerdict)
{
    GRPCScriptRun run;
    run.tests = {TestResult("passed", true), TestResult("failed", false, "expected 1"), TestResult("skipped", std::nullopt)};
    EXPECT_EQ(run.passedCount(), 1);
}

TEST(GRPCResponsePart, RawValues)
{
    for (auto part : allGRPCResponseParts)
        EXPECT_EQ(grpcResponsePartFrom(rawValue(part)), part);
    EXPECT_EQ(rawValue(GRPCResponsePart::trailers), "trailers");
    EXPECT_EQ(grpcResponsePartFrom("Trailers"), std::nullopt);
}

namespace {

struct Journal {
    std::vector<std::string> finished;
};

// An on-message script that takes `work` of (virtual) time, then reports to its run.
KelvorPlatform::Task<void> messageScript(std::weak_ptr<ConnectionTab> weak, KelvorPlatform::UUID runID, std::int64_t entryID,
                                         KelvorPlatform::Duration work, std::shared_ptr<Journal> journal)
{
    co_await KelvorPlatform::sleepFor(work);
    journal->finished.push_back(std::to_string(entryID));
    if (auto tab = weak.lock()) {
        tab->editScripts(runID, [&](GRPCScriptRun& run) {
            run.messageScriptFinished(entryID, {TestResult("entry " + std::to_string(entryID), true)});
        });
    }
}

struct TabFixture {
    KelvorPlatform::ManualExecutor executor;
    std::shared_ptr<ConnectionTab> tab = ConnectionTab::make(executor, "Call", TrevixKit::Connection(TrevixKit::Connection::Kind::grpc),
                                                             {}, [](TrevixKit::Connection::Kind) { return nullptr; });
    std::shared_ptr<Journal> journal = std::make_shared<Journal>();

    // Admits a message into the current run and queues its script.
    void receive(std::int64_t entryID, KelvorPlatform::Duration work)
    {
        bool queue = false;
        tab->scripts.modify([&](GRPCScriptRun& run) { queue = run.receive(message(static_cast<int>(entryID)), false, true); });
        ASSERT_TRUE(queue);
        tab->queueScript(messageScript(tab, tab->scripts->id, entryID, work, journal));
    }
};

} // namespace

TEST(ConnectionTabScripts, RunOneAtATimeInTheOrderQueued)
{
    TabFixture f;
    // The first script is the slowest: a later one must still wait for it.
    f.receive(1, 30ms);
    f.receive(2, 10ms);
    f.receive(3, 5ms);
    f.executor.runUntilIdle();
    EXPECT_TRUE(f.tab->hasQueuedScripts());
    f.executor.advance(30ms);
    EXPECT_EQ(f.journal->finished, (std::vector<std::string> {"1"}));
    f.executor.advance(15ms);
    EXPECT_EQ(f.journal->finished, (std::vector<std::string> {"1", "2", "3"}));
    EXPECT_FALSE(f.tab->hasQueuedScripts());
    EXPECT_EQ(f.tab->scripts->pending, 0);
    EXPECT_EQ(f.tab->scripts->lineTests.size(), 3u);
}

TEST(ConnectionTabScripts, ATaskOfAnOlderRunLeavesTheNewRunAlone)
{
    // Replaced without cancelling: the task runs to its end and finds another run id.
    TabFixture f;
    f.receive(7, 10ms);
    f.executor.runUntilIdle();
    f.tab->scripts.set(GRPCScriptRun());
    f.executor.advance(10ms);
    EXPECT_EQ(f.journal->finished, (std::vector<std::string> {"7"}));
    EXPECT_EQ(f.tab->scripts->pending, 0);
    EXPECT_TRUE(f.tab->scripts->lineTests.empty());

    // A new call cancels what waits: neither the running nor the waiting task finishes, and
    // a script of the new run queued right after runs once the cancelled one has ended.
    TabFixture g;
    g.receive(1, 10ms);
    g.receive(2, 10ms);
    g.executor.runUntilIdle();
    g.tab->cancelScripts();
    g.tab->scripts.set(GRPCScriptRun());
    g.receive(3, 10ms);
    g.executor.advance(50ms);
    EXPECT_EQ(g.journal->finished, (std::vector<std::string> {"3"}));
    EXPECT_EQ(g.tab->scripts->pending, 0);
    EXPECT_EQ(g.tab->scripts->lineTests.size(), 1u);
}

TEST(ConnectionTabScripts, AClosedTabCancelsItsScripts)
{
    TabFixture f;
    f.receive(1, 10ms);
    f.receive(2, 10ms);
    f.executor.runUntilIdle();
    f.tab.reset();
    f.executor.advance(50ms);
    EXPECT_TRUE(f.journal->finished.empty());
}
