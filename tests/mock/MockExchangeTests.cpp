/*
 * Tests the values that pass through the mock server: requests and their headers, configured
 * answers and their JSON form, outcomes, the call log and the inbox that feeds it. Serving threads
 * push calls into MockCallInbox, a reader takes them as a batch, and MockLog appends that batch.
 * Both trim to a capacity but count what they drop, so kept calls and counts are checked
 * separately. Calls are ordered by id, not by arrival, which is why several tests deliver ids out
 * of order.
 */
#include <Davazure/JSONReader.h>
#include <mock/MockExchange.h>
#include <mock/MockLog.h>
#include <mock/MockServerError.h>

#include "MockFixtures.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <unordered_set>

using namespace TrevixMock;
using Davazure::JSONReader;

namespace {

TEST(MockExchange, HeaderLookupIgnoresCase)
{
    // Two spellings of one name are one header with two values: headerValues gives both in the
    // order sent, header gives the first.
    const auto request = MockTest::request("GET", "/", {{"accept", "a"}, {"Accept", "b"}, {"X", ""}});
    EXPECT_EQ(request.headerValues("ACCEPT"), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(request.header("Accept"), "a");
    EXPECT_EQ(request.header("x"), "");   // an empty value is present
    // A missing header is nullopt, which callers can tell from the empty string of a header sent
    // without a value.
    EXPECT_EQ(request.header("Accept-Language"), std::nullopt);
    EXPECT_TRUE(request.headerValues("Missing").empty());
}

TEST(MockExchange, AnswerJSONRoundTrips)
{
    const MockAnswer answers[] = {
        {"200", MockAnswer::Body::example("pets")},
        {"2XX", MockAnswer::Body::example()},
        {"default", MockAnswer::Body::schema()},
        {"404", MockAnswer::Body::none()},
    };
    for (const auto& answer : answers) {
        // The compact form doubles as the trace text, so a failure shows the JSON that didn't
        // survive the trip.
        const auto text = answer.encode().jsonText(false);
        SCOPED_TRACE(text);
        EXPECT_EQ(MockAnswer::decode(JSONReader::parse(text)), answer);
    }
    // The example's name sits under "_0". Without a name the "example" object is still written,
    // but empty, which keeps it distinct from the other body kinds.
    EXPECT_EQ((MockAnswer{"200", MockAnswer::Body::example("pets")}).encode().jsonText(false),
              R"({"status":"200","body":{"example":{"_0":"pets"}}})");
    EXPECT_EQ((MockAnswer{"200", MockAnswer::Body::example()}).encode().jsonText(false), R"({"status":"200","body":{"example":{}}})");
    // Any member order, unknown members ignored, a null name is no name.
    EXPECT_EQ(MockAnswer::decode(JSONReader::parse(R"({"x":1,"body":{"example":{"_0":null},"y":2},"status":"201"})")),
              (MockAnswer{"201", MockAnswer::Body::example()}));
    // Only known body keys are counted, so "schema" next to "other" is still one key. In the
    // failing rows of the next test, "other" alone counts as zero and "schema" with "none" as two.
    EXPECT_EQ(MockAnswer::decode(JSONReader::parse(R"({"status":"201","body":{"schema":{},"other":{}}})")),
              (MockAnswer{"201", MockAnswer::Body::schema()}));
}

TEST(MockExchange, MalformedAnswerJSONFails)
{
    struct Row {
        const char* json;
        const char* message;   // nullptr: any message
    };
    // The first three rows have zero or two known body keys and must give the exact message. The
    // rest lack a member or have one of the wrong type, and there the error type alone matters.
    const Row rows[] = {
        {R"({"status":"200","body":{"schema":{},"none":{}}})", "Invalid number of keys found, expected one."},
        {R"({"status":"200","body":{}})", "Invalid number of keys found, expected one."},
        {R"({"status":"200","body":{"other":{}}})", "Invalid number of keys found, expected one."},
        {R"({"body":{"none":{}}})", nullptr},
        {R"({"status":200,"body":{"none":{}}})", nullptr},
        {R"({"status":"200"})", nullptr},
        {R"({"status":"200","body":{"schema":1}})", nullptr},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.json);
        try {
            MockAnswer::decode(JSONReader::parse(row.json));
            // Reached only when decode returns. An exception of another type isn't caught here, so
            // it fails the test as well.
            ADD_FAILURE() << "read";
        } catch (const MockAnswerCodingError& error) {
            if (row.message)
                EXPECT_EQ(error.description(), row.message);
        }
    }
}

TEST(MockExchange, EqualityAndHashing)
{
    EXPECT_NE((MockAnswer{"200", MockAnswer::Body::example()}), (MockAnswer{"200", MockAnswer::Body::example("a")}));
    // Two of the three entries are equal, so the set ends with two. That needs the hash to agree
    // with equality: equal answers must hash alike, and the example's name must take part in the
    // comparison.
    std::unordered_set<MockAnswer> set{{"200", MockAnswer::Body::example()}, {"200", MockAnswer::Body::example()},
                                       {"200", MockAnswer::Body::example("a")}};
    EXPECT_EQ(set.size(), 2u);
    EXPECT_NE(MockOutcome{MockOutcome::NoOperation{}}, MockOutcome{MockOutcome::Preflight{}});
    Davazure::OpenAPIViolation a{Davazure::OpenAPIViolation::Location::query, "limit", "is too big", Davazure::OpenAPIViolation::Kind::schema("maximum")};
    // Differs from the original in the message alone, to show that comparing outcomes reaches into
    // each violation.
    auto b = a;
    b.message = "other";
    EXPECT_EQ((MockOutcome{MockOutcome::InvalidRequest{"GET /p", {a}}}), (MockOutcome{MockOutcome::InvalidRequest{"GET /p", {a}}}));
    EXPECT_NE((MockOutcome{MockOutcome::InvalidRequest{"GET /p", {a}}}), (MockOutcome{MockOutcome::InvalidRequest{"GET /p", {b}}}));
}

TEST(MockLog, KeepsTheNewestCallsAndCountsEveryOne)
{
    MockLog log;
    for (int index = 0; index < 600; ++index) {
        MockCall call;
        // The log's own counter hands out the ids here, so the calls are numbered 1 to 600.
        call.id = ++log.lastID;
        if (index % 2 == 0)
            call.operation = "GET /pets";
        log.append(std::move(call));
    }
    EXPECT_EQ(log.calls.size(), 500u);
    // 600 calls less the 500 kept drops ids 1 to 100. The count below stays at 300, one for every
    // even index, though only 250 of those calls are still in the log.
    EXPECT_EQ(log.calls.front().id, 101);
    EXPECT_EQ(log.counts.at("GET /pets"), 300);
    log.clear();
    EXPECT_TRUE(log.calls.empty());
    EXPECT_TRUE(log.counts.empty());
    // Clearing drops calls and counts but not the last id, so numbering goes on from 600 and no id
    // is given out twice.
    EXPECT_EQ(log.lastID, 600);
}

TEST(MockLog, ABatchCountsEveryCallAndALateCallGoesInItsPlace)
{
    MockLog log;
    log.capacity = 5;
    std::vector<MockCall> batch;
    for (std::int64_t id = 1; id <= 8; ++id) {
        MockCall call;
        call.id = id;
        // Odd ids carry an operation, so 1, 3, 5 and 7 are the four calls counted under "GET /a".
        call.operation = id % 2 ? std::optional<std::string>("GET /a") : std::nullopt;
        batch.push_back(std::move(call));
    }
    batch.erase(batch.begin() + 6);   // id 7 comes late
    // Seven calls meet a capacity of five, leaving 3, 4, 5, 6 and 8. When 7 arrives it goes
    // between 6 and 8 and pushes out 3.
    log.append(batch);
    MockCall late;
    late.id = 7;
    late.operation = "GET /a";
    log.append(late);
    std::vector<std::int64_t> ids;
    for (const auto& call : log.calls)
        ids.push_back(call.id);
    EXPECT_EQ(ids, (std::vector<std::int64_t>{4, 5, 6, 7, 8}));
    // Ids 1, 3 and 5 come from the batch and 7 from the late call. Id 1 counts although it was
    // dropped in the same append.
    EXPECT_EQ(log.counts.at("GET /a"), 4);
    // The late call must not pull the last id back from 8 to 7.
    EXPECT_EQ(log.lastID, 8);
}

// A burst between two takes keeps only what a log shows: the newest calls, and the count of all.
// The log then counts the dropped calls from the batch's counts, not from the calls it got.
TEST(MockCallInbox, KeepsTheNewestCallsAndCountsEveryOneForTheLog)
{
    MockCallInbox inbox(3);
    // Taking from an empty inbox gives an empty batch, and the first push after it must still ask
    // for a take.
    EXPECT_TRUE(inbox.take().calls.empty());
    for (std::int64_t id = 1; id <= 7; ++id) {
        MockCall call;
        call.id = id == 6 ? 7 : id == 7 ? 6 : id;   // two threads crossed
        // The test goes by the loop's number, not the swapped id: 1, 3, 5 and 7 give four "GET
        // /a", 2 and 6 give two "POST /b", and 4 has no operation and so no count.
        if (id != 4)
            call.operation = id % 2 ? "GET /a" : "POST /b";
        // Only the push that finds nothing pending returns true; later ones ride along with the
        // take already asked for.
        EXPECT_EQ(inbox.push(std::move(call)), id == 1);
    }
    // Peeking leaves the calls in place, so the take right after it must give the same calls and
    // counts.
    const auto seen = inbox.peek();
    const auto batch = inbox.take();
    for (const auto* each : {&seen, &batch}) {
        std::vector<std::int64_t> ids;
        for (const auto& call : each->calls)
            ids.push_back(call.id);
        EXPECT_EQ(ids, (std::vector<std::int64_t>{5, 6, 7}));
        EXPECT_EQ(each->counts, (std::map<std::string, std::int64_t>{{"GET /a", 4}, {"POST /b", 2}}));
    }
    EXPECT_TRUE(inbox.take().counts.empty());

    MockLog log;
    log.capacity = 2;
    log.append(batch);
    log.append(batch);
    ASSERT_EQ(log.calls.size(), 2u);
    // The first append leaves 6 and 7. The second brings 5, 6 and 7 again, and since equal ids
    // aren't merged, the two newest entries are both 7.
    EXPECT_EQ(log.calls.front().id, 7);
    EXPECT_EQ(log.lastID, 7);
    // Each append adds the batch's counts, 4 and 2, so two appends give 8 and 4 although the log
    // holds just two calls.
    EXPECT_EQ(log.counts, (std::map<std::string, std::int64_t>{{"GET /a", 8}, {"POST /b", 4}}));
}

// Serving threads push bursts while one reader takes whenever a push asks for it, as the server
// does. After each burst everything pushed must be taken: a call left without an ask would wait
// for the next burst, and here the next burst waits for it. None may come twice, and each
// thread's calls keep their order.
TEST(MockCallInbox, ConcurrentPushesAreAllTakenOnceInOrder)
{
    constexpr int threads = 4;
    constexpr int bursts = 400;
    constexpr int perBurst = 40;
    MockCallInbox inbox;
    std::atomic<std::int64_t> nextID {0};
    // Guards asks, done, takes and all. The inbox is called without it, so its own locking is what
    // the test puts under load.
    std::mutex mutex;
    std::condition_variable changed;
    int asks = 0;
    bool done = false;
    std::size_t takes = 0;
    std::vector<std::int64_t> all;
    std::thread reader([&] {
        for (;;) {
            std::unique_lock lock(mutex);
            changed.wait(lock, [&] { return asks > 0 || done; });
            // Leaves only when no ask is pending, so calls asked for just before the end are still
            // taken.
            if (asks == 0 && done)
                return;
            // Cleared before the take. Clearing it afterwards would wipe out an ask raised in
            // between, and that ask's calls would stay in the inbox.
            asks = 0;
            lock.unlock();
            auto batch = inbox.take().calls;
            lock.lock();
            ++takes;
            EXPECT_TRUE(std::is_sorted(batch.begin(), batch.end(), [](const MockCall& a, const MockCall& b) { return a.id < b.id; }));
            for (const auto& call : batch)
                all.push_back(call.id);
            // Wakes the main thread, which waits on the same condition for the burst to be
            // complete.
            changed.notify_all();
        }
    });
    std::vector<std::vector<std::int64_t>> pushed(threads);
    for (int burst = 0; burst < bursts; ++burst) {
        std::vector<std::thread> pushers;
        for (int thread = 0; thread < threads; ++thread)
            pushers.emplace_back([&, thread] {
                for (int index = 0; index < perBurst; ++index) {
                    MockCall call;
                    call.id = nextID.fetch_add(1) + 1;
                    // Each thread writes only its own list, so no lock is needed, and the lists
                    // are read after the threads are joined. The id is drawn before the push, so
                    // calls of different threads can reach the inbox out of id order.
                    pushed[thread].push_back(call.id);
                    if (inbox.push(std::move(call))) {
                        std::lock_guard lock(mutex);
                        ++asks;
                        changed.notify_all();
                    }
                }
            });
        for (auto& pusher : pushers)
            pusher.join();
        std::unique_lock lock(mutex);
        // A running total: 160 after the first burst, 320 after the second, 64,000 after the last.
        const auto expected = static_cast<std::size_t>((burst + 1) * threads * perBurst);
        // The pushers have ended by now, so nobody can raise another ask. If calls are left
        // behind, the wait runs out and the loop stops instead of hanging.
        if (!changed.wait_for(lock, std::chrono::seconds(10), [&] { return all.size() >= expected; })) {
            ADD_FAILURE() << "calls of burst " << burst << " were left without an ask";
            break;
        }
    }
    {
        std::lock_guard lock(mutex);
        done = true;
        changed.notify_all();
    }
    // After the join the reader is gone, so the lists below can be read without the mutex.
    reader.join();

    ASSERT_EQ(all.size(), static_cast<std::size_t>(bursts * threads * perBurst));
    std::unordered_map<std::int64_t, std::size_t> position;
    for (std::size_t index = 0; index < all.size(); ++index)
        ASSERT_TRUE(position.emplace(all[index], index).second) << "id " << all[index] << " came twice";
    // Order is promised within a thread only, so neighbours in each thread's list are compared by
    // their place in the overall sequence.
    for (const auto& ids : pushed)
        for (std::size_t index = 1; index < ids.size(); ++index)
            ASSERT_LT(position.at(ids[index - 1]), position.at(ids[index]));
    EXPECT_LT(takes, all.size()) << "pushes were batched";
}

TEST(MockLog, BodiesAreCutAtSixtyFourKiB)
{
    MockListenerExchange exchange;
    exchange.request.body = Bytes(100000, 'q');
    exchange.requestBodySize = 100000;
    // One byte over the limit, so the kept body loses exactly that byte while the recorded size
    // stays 65537.
    exchange.body = Bytes(65537, 'r');
    MockCall call(exchange, 7);
    EXPECT_EQ(call.id, 7);
    EXPECT_EQ(call.request.body.size(), 65536u);
    EXPECT_EQ(call.requestBodySize, 100000);
    EXPECT_EQ(call.responseBody.size(), 65536u);
    EXPECT_EQ(call.responseBodySize, 65537);
    // A body of exactly the limit is kept whole.
    EXPECT_EQ(MockCall::keptBody(Bytes(65536, 'x')).size(), 65536u);
}

TEST(MockServerError, Descriptions)
{
    EXPECT_EQ(MockServerError::portInUse(4010).description(), "Port 4010 is in use by another app.");
    // The rejected number appears as given, without digit grouping, so the text names what was
    // asked for even when it is no port.
    EXPECT_EQ(MockServerError::invalidPort(70000).description(), "70000 isn\u2019t a port: use 1 to 65535.");
    EXPECT_EQ(MockServerError::cannotListen("no address").description(), "The mock can\u2019t listen: no address");
}

} // namespace
