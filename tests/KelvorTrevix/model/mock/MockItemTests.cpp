/*
 * Feeds a mock server's item with hand-made events and file statuses and checks what its
 * observable fields hold afterwards. Batches of calls go straight to handle(), which merges them
 * into a log sorted by id and limited in length, while the counts per operation keep running.
 * Events from a server on another thread reach the fields only when the manual executor runs, so a
 * test decides when that happens. Forced answers are held by the item and handed to its server,
 * whichever of the two comes first.
 */
#include <KelvorTrevix/model/mock/MockItem.h>
#include <platform/ManualExecutor.h>

#include <gtest/gtest.h>

#include <algorithm>

using namespace KelvorTrevix;
using TrevixMock::MockCall;
using TrevixMock::MockEvent;

namespace {

class MockItemTest : public ::testing::Test {
protected:
    // The file doesn't exist, which is enough for tests that bring their own events. The server is
    // made, but not started, so settings can be read from it.
    std::shared_ptr<MockItem> makeItem()
    {
        auto item = std::make_shared<MockItem>(MockRecord {"m", "Pets", "missing.yaml", 4010, 0, false, true},
                                               "/nonexistent/missing.yaml", std::nullopt, executor, runtime);
        item->makeServer();
        return item;
    }
    // One event with one call in it. A call without an operation is one that matched nothing: it
    // goes into the log but adds no count.
    static MockEvent call(std::int64_t id, std::optional<std::string> operation = "GET /pets")
    {
        MockEvent::Calls batch;
        // The count has to be taken before the operation is moved into the call below.
        if (operation)
            batch.counts[*operation] = 1;
        MockCall value;
        value.id = id;
        value.operation = std::move(operation);
        batch.calls.push_back(std::move(value));
        return MockEvent {std::move(batch)};
    }
    static std::vector<std::int64_t> ids(const MockItem& item)
    {
        std::vector<std::int64_t> result;
        for (const auto& each : *item.calls)
            result.push_back(each.id);
        return result;
    }

    // Both are handed to every item; as members of the fixture they outlive the items, which are
    // locals of the tests.
    KelvorPlatform::ManualExecutor executor;
    std::shared_ptr<KelvorPlatform::IoRuntime> runtime = std::make_shared<KelvorPlatform::IoRuntime>(1);
};

} // namespace

// Each inner list is one handle() call, so the cases cover sorting within a batch as well as a
// later batch that belongs before calls already logged. The count has to add up over the batches.
TEST_F(MockItemTest, CallsArriveInIdOrderWhateverOrderTheyCome)
{
    struct Case {
        const char* name;
        std::vector<std::vector<std::int64_t>> bursts;
        std::vector<std::int64_t> expected;
    } cases[] = {
        {"in order", {{1, 2, 3}}, {1, 2, 3}},
        {"late one in the middle", {{1, 3}, {2}}, {1, 2, 3}},
        {"lowest of all first", {{5, 6}, {4}}, {4, 5, 6}},
        {"one burst out of order", {{3, 1, 2}}, {1, 2, 3}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        auto item = makeItem();
        for (const auto& burst : test.bursts) {
            std::vector<MockEvent> events;
            for (auto id : burst)
                events.push_back(call(id));
            item->handle(events);
        }
        EXPECT_EQ(ids(*item), test.expected);
        EXPECT_EQ(item->counts->at("GET /pets"), static_cast<std::int64_t>(test.expected.size()));
    }
}

TEST_F(MockItemTest, KeepsTheNewestCallsAndCountsOnlyMatchedOnes)
{
    // The log is full after 500 calls. Call 501 pushes out call 1, so the front is 2, yet the
    // count stays at 500: it covers calls that have left the log, and 501 matched no operation.
    auto item = makeItem();
    std::vector<MockEvent> events;
    for (std::int64_t id = 1; id <= 500; ++id)
        events.push_back(call(id));
    item->handle(events);
    item->handle({call(501, std::nullopt)});
    ASSERT_EQ(item->calls->size(), 500u);
    EXPECT_EQ(item->calls->front().id, 2);
    EXPECT_EQ(item->counts->size(), 1u) << "a call that matched nothing counts nowhere";
    EXPECT_EQ(item->counts->at("GET /pets"), 500);

    item->selectedCall.set(7);
    item->setForced("GET /pets", TrevixMock::MockAnswer {"404", TrevixMock::MockAnswer::Body::none()});
    item->clearLog();
    EXPECT_TRUE(item->calls->empty());
    EXPECT_TRUE(item->counts->empty());
    EXPECT_FALSE(item->selectedCall->has_value());
    EXPECT_EQ(item->forced->size(), 1u) << "forced answers outlive the log";
    // The server's own settings must keep the forced answer too, or it would stop giving it after
    // the log is cleared.
    EXPECT_EQ(item->server()->settings().forced.size(), 1u);
}

TEST_F(MockItemTest, ABatchLargerThanTheLogKeepsItsNewestCallsInOrderAndCountsAll)
{
    // Two calls plus a batch of 1198 make 1200. With room for 500, ids 701 to 1200 stay, and the
    // two logged earlier go as well.
    auto item = makeItem();
    item->handle({call(1), call(2)});
    std::vector<MockEvent> events;
    for (std::int64_t id = 1200; id >= 3; --id)   // out of order, as threads may deliver them
        events.push_back(call(id));
    item->handle(std::move(events));
    ASSERT_EQ(item->calls->size(), MockItem::callLimit);
    EXPECT_EQ(item->calls->front().id, 701);
    EXPECT_EQ(item->calls->back().id, 1200);
    EXPECT_TRUE(std::is_sorted(item->calls->begin(), item->calls->end(), [](const auto& a, const auto& b) { return a.id < b.id; }));
    EXPECT_EQ(item->counts->at("GET /pets"), 1200);
}

TEST_F(MockItemTest, EventsFromOtherThreadsWaitForTheExecutor)
{
    auto item = std::make_shared<MockItem>(MockRecord {"m", "Pets", "missing.yaml", 4010, 0, false, true},
                                           "/nonexistent/missing.yaml", std::nullopt, executor, runtime);
    auto server = item->makeServer();
    // A start on an unreadable file sends a file event from the worker thread.
    std::thread([server] {
        // An exception that leaves a thread's function ends the whole program, so it is caught
        // here; the test only looks at the event. The join below makes sure that prepare() has
        // returned before the first check.
        try {
            server->prepare();
        } catch (...) {
        }
    }).join();
    EXPECT_FALSE(item->fileStatus->problem.has_value()) << "nothing touched off the executor";
    executor.runUntilIdle();
    EXPECT_TRUE(item->fileStatus->problem.has_value());
}

TEST_F(MockItemTest, AFileStatusWithTheSameReadTimeKeepsTheRows)
{
    auto item = makeItem();
    TrevixMock::MockFileStatus status;
    // A real document is needed here so that there are operation rows to keep.
    status.document = std::make_shared<Davazure::OpenAPIDocument>(
        Davazure::OpenAPIDocument::read(std::filesystem::path(KT_SOURCE_DIR) / "tests/fixtures/mock/petstore.yaml"));
    status.readAt = std::chrono::system_clock::now();
    item->apply(status);
    ASSERT_FALSE(item->operations->empty());
    const auto writes = item->operations.writes();
    // Only the problem changes, readAt stays. The rows must not be written again, as observers
    // would be told of a change that isn't one, but the problem still has to come through.
    status.problem = Davazure::OpenAPIError(Davazure::OpenAPIError::Kind::syntax, std::nullopt, 3, std::nullopt, "bad");
    item->apply(status);
    EXPECT_EQ(item->operations.writes(), writes);
    EXPECT_TRUE(item->fileStatus->problem.has_value());
    // The id has the same form, "GET /pets", as the keys of the counts and forced answers.
    for (const auto& row : *item->operations)
        EXPECT_EQ(row.id, row.method + " " + row.path);
}

TEST_F(MockItemTest, StoppingOrClearingMakesNoServer)
{
    // Built by hand because makeItem() would already make the server.
    auto item = std::make_shared<MockItem>(MockRecord {"m", "Pets", "x.yaml", 4010, 0, false, true}, "/x.yaml", std::nullopt,
                                           executor, runtime);
    KelvorPlatform::runToCompletion(executor, item->stop());
    item->clearLog();
    item->setForced("GET /a", TrevixMock::MockAnswer {"200", TrevixMock::MockAnswer::Body::none()});
    EXPECT_EQ(item->server(), nullptr);
    item->makeServer();
    EXPECT_EQ(item->server()->settings().forced.size(), 1u) << "handed over when the server is made";
}
