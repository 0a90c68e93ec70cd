/*
 * Tests the C++ side of a run: what goes into the script, what is read back, and what ends a
 * script that doesn't end by itself. The input becomes a state object that scripts change, and the
 * runner then reads variables, request, tests and logs out of it into a ScriptOutput. Some scripts
 * write to __state and __results directly to reach shapes the pm functions wouldn't produce. The
 * later tests put time, memory, a stop from another thread and task cancellation against endless
 * scripts, so each depends on that one limit acting well before the others.
 */
#include "ScriptTestSupport.h"

#include <platform/ThreadExecutor.h>

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

using namespace TrevixKit;
using Clock = std::chrono::steady_clock;

// With nothing to run, the output must still carry the request and the variables over from the
// input, so a caller can use it like that of a real run.
TEST(ScriptRunner, EmptyListGivesTheDefaultOutput)
{
    ScriptInput in = ScriptTest::input();
    in.variables.environment = {KeyValue("a", "1")};
    ScriptStop stop;
    const ScriptOutput out = ScriptRunner::run({}, in, stop, 30);
    EXPECT_TRUE(out.tests.empty());
    EXPECT_TRUE(out.logs.empty());
    EXPECT_FALSE(out.error);
    EXPECT_FALSE(out.skipRequest);
    EXPECT_EQ(out.request, in.request);
    EXPECT_EQ(out.variables.environment, in.variables.environment);
}

// These names are built into the error texts that other tests compare in full, including the
// capital in "On message script".
TEST(ScriptRunner, ScriptNames)
{
    EXPECT_EQ(ScriptRunner::scriptName(Event::Listen::prerequest()), "pre-request script");
    EXPECT_EQ(ScriptRunner::scriptName(Event::Listen::test()), "post-response script");
    EXPECT_EQ(ScriptRunner::scriptName(Event::Listen::onIncomingMessage()), "On message script");
}

// Looks at the state before any script touches it, by calling stateJSON without a run.
TEST(ScriptRunner, StateCarriesTheInput)
{
    ScriptInput in = ScriptTest::input();
    KeyValue off("off", "x");
    off.isEnabled = false;
    // Only rows that are switched on and have a key go into the state, and the last of two equal
    // keys wins, which leaves just a with the value 2.
    in.variables.environment = {KeyValue("a", "1"), KeyValue("a", "2"), off, KeyValue("", "blank key")};
    in.response = ScriptTest::response(201, "body");
    in.response->duration = 0.0125;   // 12.5 ms rounds away from zero
    const JSONValue state = ScriptRunner::stateJSON(in);
    EXPECT_EQ(state.member("environment")->serialized(), R"({"a":"2"})");
    EXPECT_EQ(state.member("environmentName")->serialized(), R"("")");
    EXPECT_EQ(state.member("response")->member("responseTime")->serialized(), "13");
    EXPECT_EQ(state.member("response")->member("status")->serialized(), R"("Created")");
    EXPECT_EQ(state.member("response")->member("responseSize")->serialized(), "104");
    // An HTTP input must leave the member out altogether.
    EXPECT_FALSE(state.member("grpc"));
}

// Follows changes in each scope back into the output rows. The script sees a plain map of names
// and values, so the runner has to match the result with the original rows to keep order,
// descriptions and switched-off rows.
TEST(ScriptRunner, VariableChangesComeBack)
{
    ScriptInput in = ScriptTest::input(Event::Listen::prerequest());
    KeyValue offA("a", "old");
    offA.isEnabled = false;
    KeyValue offB("b", "hidden");
    offB.isEnabled = false;
    KeyValue kept("c", "3", "described");
    // a exists only as a switched-off row, b has both an enabled and a switched-off row, and c is
    // left alone by the script, so each takes a different path on the way back.
    in.variables.environment = {offA, KeyValue("b", "2"), offB, kept};
    in.variables.globals = {KeyValue("g", "1")};
    in.variables.collection = {KeyValue("k", "1")};
    in.variables.data = {{"row", "1"}};
    in.variables.local = {{"l1", "x"}};
    const ScriptOutput out = ScriptTest::run(R"(
pm.environment.set("a", "new");
pm.environment.unset("b");
pm.environment.set("d", 4);
pm.globals.set("g", "2");
__state.globals = "not a map";   // a broken scope changes nothing rather than emptying it
pm.collectionVariables.clear();
pm.variables.set("l2", "y");
pm.iterationData.set("row", "2");
pm.execution.skipRequest();
)", in);
    ASSERT_FALSE(out.error) << *out.error;
    const std::vector<KeyValue>& env = out.variables.environment;
    // The rows left are a, c and d. Unsetting b removed its switched-off row as well, so the
    // hidden value doesn't remain behind.
    ASSERT_EQ(env.size(), 3u);
    EXPECT_EQ(env[0].key, "a");   // the switched-off row takes the value and is switched on
    EXPECT_EQ(env[0].value, "new");
    EXPECT_TRUE(env[0].isEnabled);
    EXPECT_EQ(env[1], kept);      // untouched rows keep every field
    EXPECT_EQ(env[2].key, "d");
    EXPECT_EQ(env[2].value, "4");
    EXPECT_EQ(out.variables.globals, in.variables.globals);
    // An empty map counts as a real change and empties the scope, unlike the broken globals above.
    EXPECT_TRUE(out.variables.collection.empty());
    EXPECT_EQ(out.variables.local, (std::map<std::string, std::string> {{"l1", "x"}, {"l2", "y"}}));
    EXPECT_EQ(out.variables.data, in.variables.data);   // iteration data never comes back
    EXPECT_TRUE(out.skipRequest);
}

// Mixes changes made through pm.request with changes written straight into __state, to show what
// the runner accepts by itself.
TEST(ScriptRunner, RequestChangesComeBack)
{
    ScriptInput in = ScriptTest::input(Event::Listen::prerequest());
    in.request.headers = {KeyValue("Accept", "*/*", "with a description")};
    in.request.body.mode = RequestBody::Mode::raw;
    in.request.body.raw = "old";
    const ScriptOutput out = ScriptTest::run(R"(
pm.request.url = "https://api.test/search?q=cats&page=2";
__state.request.method = "patch";
pm.request.body.raw = "new";
pm.request.body.mode = "urlencoded";
__state.request.headers.push({key: "X-Off", value: 1, disabled: true});
)", in);
    ASSERT_FALSE(out.error) << *out.error;
    EXPECT_EQ(out.request.url.raw, "https://api.test/search?q=cats&page=2");
    // Assigning the raw address is enough: q and page are parsed out of it again for the query
    // rows.
    ASSERT_EQ(out.request.url.query.size(), 2u);
    EXPECT_EQ(out.request.url.query[1].key, "page");
    EXPECT_EQ(out.request.method, "patch");   // the runner keeps the case it reads
    EXPECT_EQ(out.request.body.raw, "new");
    EXPECT_EQ(out.request.body.mode, RequestBody::Mode::raw);   // the mode never comes back
    // The list is rebuilt from the state, so the untouched Accept row comes back too, but as a new
    // row. The pushed one turns disabled: true into a switched-off row and the number 1 into text.
    ASSERT_EQ(out.request.headers.size(), 2u);
    EXPECT_FALSE(out.request.headers[0].description);   // read-back rows carry no description
    EXPECT_EQ(out.request.headers[1].key, "X-Off");
    EXPECT_FALSE(out.request.headers[1].isEnabled);
    EXPECT_EQ(out.request.headers[1].value, "1");
}

// The scripts of one run share their globals, so the second finds the value the first left before
// throwing.
TEST(ScriptRunner, LaterScriptsRunAfterAnErrorAndTheFirstErrorWins)
{
    ScriptStop stop;
    const ScriptOutput out = ScriptRunner::run(
        {"shared = 1; throw new TypeError('first');", "pm.test('second ran', function () { pm.expect(shared).to.equal(1); }); throw 'second';"},
        ScriptTest::input(), stop, 30);
    // The second script throws too, but its error is dropped. Its test, recorded before the throw,
    // is kept.
    EXPECT_EQ(out.error, "There was an error in the post-response script: TypeError: first");
    ASSERT_EQ(out.tests.size(), 1u);
    EXPECT_EQ(out.tests[0].passed, true);
}

// Feeds malformed entries to the code that reads the results, which has to accept what a script
// may have put there.
TEST(ScriptRunner, ConsoleLevelsFromTheResults)
{
    const ScriptOutput out = ScriptTest::run(R"(
__results.logs.push({level: "debug", message: "a"});
__results.logs.push({message: 5});
__results.logs.push({level: "warn", message: "b"});
__results.tests.push({name: 7, passed: "yes", message: 1});
)", ScriptTest::input());
    // No entry is thrown away. An unknown or missing level becomes log, and a message that isn't
    // text becomes empty.
    ASSERT_EQ(out.logs.size(), 3u);
    EXPECT_EQ(out.logs[0].level, ConsoleLine::Level::log);
    EXPECT_EQ(out.logs[1].level, ConsoleLine::Level::log);
    EXPECT_EQ(out.logs[1].message, "");
    EXPECT_EQ(out.logs[2].level, ConsoleLine::Level::warn);
    ASSERT_EQ(out.tests.size(), 1u);
    EXPECT_EQ(out.tests[0].name, "");
    // This asks whether the optional is empty, not whether it holds false: "yes" is not a boolean,
    // so the test counts as having no outcome.
    EXPECT_FALSE(out.tests[0].passed);
    EXPECT_FALSE(out.tests[0].message);
}

// What was recorded before the limit struck must survive, and the scripts that follow in the list
// must not start.
TEST(ScriptRunner, TimeLimitEndsAnEndlessLoopAndKeepsEarlierTests)
{
    ScriptStop stop;
    const auto start = Clock::now();
    // The second script would add a test named never, so the single test counted below proves that
    // it was skipped.
    const ScriptOutput out = ScriptRunner::run(
        {"pm.test('before', function () {}); console.log('looping'); while (true) {}", "pm.test('never', function () {});"},
        ScriptTest::input(Event::Listen::prerequest()), stop, 1.5);
    const double elapsed = ScriptTest::secondsSince(start);
    // The limit is 1.5 s, but the text gives whole seconds with the fraction cut off, hence 1.
    EXPECT_EQ(out.error, "The pre-request script ran for more than 1 s and was stopped.");
    EXPECT_GE(elapsed, 1.5);
    EXPECT_LT(elapsed, 10.0);   // the worker's start and the engine's checks lag on a busy machine
    ASSERT_EQ(out.tests.size(), 1u);
    EXPECT_EQ(out.tests[0].name, "before");
    ASSERT_EQ(out.logs.size(), 1u);
}

// The script itself ends at once. The loop sits in a getter that runs when the runner reads the
// environment back, so the limit has to cover that step as well.
TEST(ScriptRunner, AReadBackThatNeverEndsIsStoppedToo)
{
    ScriptInput in = ScriptTest::input();
    in.variables.environment = {KeyValue("a", "1")};
    ScriptStop stop;
    const auto start = Clock::now();
    const ScriptOutput out = ScriptRunner::run(
        {"pm.environment.set('a', '2');"
         "Object.defineProperty(__state.environment, 'x', {enumerable: true, get: function () { while (true) {} }});"},
        in, stop, 1);
    EXPECT_LT(ScriptTest::secondsSince(start), 10.0);
    EXPECT_EQ(out.error, "The post-response script ran for more than 1 s and was stopped.");
    // The script had already set a to 2, yet the input's variables come back unchanged: a
    // read-back that is cut short isn't applied in part.
    EXPECT_EQ(out.variables.environment, in.variables.environment);
}

// Raises the stop while the script is spinning, and expects a text of its own that differs from
// the one for the time limit.
TEST(ScriptRunner, StopFromAnotherThreadEndsTheRun)
{
    // The same stop object is used again further down, while it is still set.
    ScriptStop stop;
    const auto start = Clock::now();
    ScriptOutput out;
    {
        // The block ends the stopper's life right after the run, and out is declared outside so
        // that its result outlasts it.
        ScriptTest::StopLater stopper(stop, std::chrono::milliseconds(300));
        // The limit of 30 s is far above the 5 s allowed below, so if the time limit had to end
        // this script the test would fail.
        out = ScriptRunner::run({"var i = 0; while (true) { i++; }"}, ScriptTest::input(), stop, 30);
    }
    const double elapsed = ScriptTest::secondsSince(start);
    EXPECT_EQ(out.error, "The post-response script was stopped.");
    EXPECT_LT(elapsed, 5.0);

#ifndef KT_UNDER_ASAN
    // A stop already set does not touch a script that ends before the engine's first check
    // (50 ms of the script's time, which a sanitized engine can spend on its start alone).
    const ScriptOutput quick = ScriptRunner::run({"pm.test('t', function () {});"}, ScriptTest::input(), stop, 30);
    EXPECT_FALSE(quick.error);
    EXPECT_EQ(quick.tests.size(), 1u);
#endif
}

// Without the engine functions that enforce the time limit, an endless script could never be
// ended, so the runner must refuse to run anything at all.
TEST(ScriptRunner, MissingTimeLimitFunctionsRunNothing)
{
    EXPECT_TRUE(ScriptWatchdog::engineFunctions().has_value());
    // This library exists but lacks the functions, while the next one can't be loaded. Both cases
    // must give an empty result.
    EXPECT_FALSE(ScriptWatchdog::loadEngineFunctions("libc.so.6").has_value());
    EXPECT_FALSE(ScriptWatchdog::loadEngineFunctions("libno-such-library.so").has_value());

    ScriptInput in = ScriptTest::input();
    ScriptStop stop;
    ScriptRunner::Options options;
    // Stands for a system where the functions weren't found, without needing one.
    options.engine = std::nullopt;
    // If the script did run, the loop would hang the test, and the variable set before it would
    // show up in the output.
    const ScriptOutput out = ScriptRunner::run({"pm.environment.set('a', '1'); while (true) {}"}, in, stop, 30, options);
    EXPECT_EQ(out.error, ScriptWatchdog::missingFunctionsText());
    EXPECT_TRUE(out.variables.environment.empty());
}

// Keeps every array reachable through keep, so garbage collection can't free them and the heap has
// to grow until the budget is hit.
TEST(ScriptRunner, MemoryBudgetStopsAnAllocationLoop)
{
    // Created before the run, so that the growth is measured from the level at this point.
    ScriptTest::PeakMemory memory;
    ScriptStop stop;
    // The 60 s limit leaves the memory budget time to act first, and the error text tells which of
    // the two ended the script.
    const ScriptOutput out = ScriptRunner::run(
        {"pm.test('before', function () {}); var keep = []; while (true) keep.push(new Array(4096).fill(keep.length));"},
        ScriptTest::input(), stop, 60);
    // Read right after the run, before the checks below do work of their own.
    const std::size_t growth = memory.growth();
    EXPECT_EQ(out.error, "The post-response script used too much memory and was stopped.");
    ASSERT_EQ(out.tests.size(), 1u);
    EXPECT_EQ(out.tests[0].name, "before");
    // The budget is 512 MiB of heap; allow for the engine's overhead and one check interval.
    EXPECT_LT(growth, 1536ULL * 1024 * 1024) << growth / (1024 * 1024) << " MiB";
    std::printf("peak growth %zu MiB\n", growth / (1024 * 1024));
}

// Looks at isolation twice: between runs that follow each other and between runs at the same time.
TEST(ScriptRunner, RunsAreIsolated)
{
    // Assigning without var creates a global, and the other two statements damage built-in
    // objects, so all three would show in a later run that reused this context.
    const ScriptOutput first = ScriptTest::run("leaked = 1; Object.prototype.polluted = 2; JSON.parse = null;", ScriptTest::input());
    ASSERT_FALSE(first.error) << *first.error;
    const ScriptOutput second =
        ScriptTest::run("console.log(typeof leaked, typeof ({}).polluted, typeof JSON.parse);", ScriptTest::input());
    ASSERT_EQ(second.logs.size(), 1u);
    EXPECT_EQ(second.logs[0].message, "undefined undefined function");

    // Parallel runs each see only their own globals and state.
    constexpr int runs = 4;
    // Sized before the threads start, so each writes to its own element and the vector never
    // reallocates. No lock is needed.
    std::vector<ScriptOutput> outputs(runs);
    std::vector<std::thread> threads;
    for (int i = 0; i < runs; ++i) {
        // i is captured by value because the loop goes on changing it. outputs can be captured by
        // reference because the threads are joined before it goes away.
        threads.emplace_back([i, &outputs] {
            ScriptInput in = ScriptTest::input();
            in.variables.environment = {KeyValue("n", std::to_string(i))};
            // mine is deliberately a global. The 300 ms of waiting makes the four runs overlap, so
            // with shared globals a run would log another one's number.
            outputs[i] = ScriptTest::run(R"(
mine = pm.environment.get("n");
var t = Date.now(); while (Date.now() - t < 300) {}
pm.environment.set("seen", mine);
console.log(mine);
)", in);
        });
    }
    for (auto& thread : threads)
        thread.join();
    for (int i = 0; i < runs; ++i) {
        SCOPED_TRACE(i);
        ASSERT_FALSE(outputs[i].error) << *outputs[i].error;
        ASSERT_EQ(outputs[i].logs.size(), 1u);
        EXPECT_EQ(outputs[i].logs[0].message, std::to_string(i));
        // seen is set after the wait, so it also shows that each run's variables come back to the
        // right output.
        EXPECT_EQ(KeyValue::valueOf("seen", outputs[i].variables.environment), std::to_string(i));
    }
}

// Shows that one endless script can't hold up others started through runOffThread, and that
// cancelling its task frees the thread.
TEST(ScriptRunner, RunsOffTheExecutorGoOnWhileTheKeptThreadIsBusy)
{
    KelvorPlatform::ThreadExecutor executor;
    // An endless script holds the thread kept for scripts until its task is cancelled.
    std::promise<KelvorPlatform::Outcome<ScriptOutput>> endless;
    // Taken before the task starts, so the result can be awaited wherever the callback runs.
    auto ended = endless.get_future();
    KelvorPlatform::TaskHandle handle = KelvorPlatform::spawn(
        executor, ScriptRunner::runOffThread({"while (true) {}"}, ScriptTest::input(), 60),
        [&endless](KelvorPlatform::Outcome<ScriptOutput> outcome) { endless.set_value(std::move(outcome)); });

    // A run that comes meanwhile is not queued behind it.
    const ScriptOutput quick = KelvorPlatform::blockOn(
        executor, ScriptRunner::runOffThread({"pm.test('t', function () {});"}, ScriptTest::input(), 30));
    EXPECT_EQ(quick.tests.size(), 1u);
    // A wait of zero seconds just polls: timeout means that the endless script was still running
    // when the quick one had finished, so the two did overlap.
    EXPECT_EQ(ended.wait_for(std::chrono::seconds(0)), std::future_status::timeout);

    // Cancelling the task stops the script and frees the kept thread for the next run.
    handle.cancel();
    // The wait is shorter than the script's own 60 s limit, so the task is expected to end through
    // the cancellation.
    ASSERT_EQ(ended.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    // The first get takes the outcome from the future. The second opens the outcome and throws
    // what it holds, which must be the cancellation and not an ordinary output.
    EXPECT_THROW(ended.get().get(), KelvorPlatform::CancellationError);
    const ScriptOutput next = KelvorPlatform::blockOn(
        executor, ScriptRunner::runOffThread({"pm.test('u', function () {});"}, ScriptTest::input(), 30));
    EXPECT_EQ(next.tests.size(), 1u);
}
