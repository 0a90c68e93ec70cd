// Scripts that attack the runner itself: its read-back, its time limit and its memory budget.
#include "ScriptTestSupport.h"

#include <TrevixKit/execution/ScriptWorker.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>

#include <sys/resource.h>

using namespace TrevixKit;
using Clock = std::chrono::steady_clock;

namespace {

// A failing test, a console line and a variable change, recorded before the hostile part.
constexpr const char* recorded = R"(
pm.test("status", function () { pm.expect(1).to.equal(2); });
console.log("seen");
pm.environment.set("token", "abc");
)";

// A module whose exported "f" is (loop (br 0)).
constexpr const char* wasmLoop = R"(
var bytes = new Uint8Array([0, 97, 115, 109, 1, 0, 0, 0, 1, 4, 1, 96, 0, 0, 3, 2, 1, 0, 7, 5, 1, 1, 102, 0, 0,
                            10, 9, 1, 7, 0, 3, 64, 12, 0, 11, 11]);
new WebAssembly.Instance(new WebAssembly.Module(bytes)).exports.f();
)";

} // namespace

TEST(ScriptSandbox, HostileScriptsKeepEveryResult)
{
    struct Case {
        const char* name;
        const char* script;
    };
    const Case cases[] = {
        {"toJSON on objects", "Object.prototype.toJSON = function () { return 1; };"},
        {"toJSON on arrays", "Array.prototype.toJSON = function () { return []; };"},
        {"deep object in the state",
         "var d = {}; for (var i = 0; i < 1000; i++) d = {d: d}; __state.environment.deep = d; __state.local.deep = d;"},
        {"replaced read-back functions",
         "__readBack = __readResults = function () {"
         "  return JSON.stringify({state: {}, results: {tests: [{name: 'forged', passed: true}], logs: []}}); };"
         "__results = {tests: [{name: 'forged', passed: true}], logs: []}; __run = function () {};"},
        {"replaced array and descriptor helpers",
         "Array.prototype.push = function () {}; Array.prototype.join = function () { return 'x'; };"
         "Object.prototype.get = function () {}; Object.keys = function () { return []; };"
         "Function.prototype.call = function () { throw new Error('call'); };"},
        {"index setters on the prototypes",
         "Object.defineProperty(Array.prototype, '1', {set: function () {}, configurable: true});"
         "pm.test('second', function () {});"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptInput in = ScriptTest::input();
        in.variables.environment = {KeyValue("token", "old")};
        const ScriptOutput out = ScriptTest::run(std::string(recorded) + c.script, in);
        EXPECT_FALSE(out.error) << *out.error;
        ASSERT_GE(out.tests.size(), 1u);
        EXPECT_EQ(out.tests[0].name, "status");
        EXPECT_EQ(out.tests[0].passed, false);
        for (const TestResult& test : out.tests)
            EXPECT_NE(test.name, "forged");
        ASSERT_EQ(out.logs.size(), 1u);
        EXPECT_EQ(out.logs[0].message, "seen");
        EXPECT_EQ(KeyValue::valueOf("token", out.variables.environment), "abc");
    }
}

// Members a script adds to the prototypes are no tests: the read-back has exactly the tests
// the script recorded, with their own names, results and messages.
TEST(ScriptSandbox, PrototypesAddNoTestResults)
{
    const std::string recording = std::string(recorded) + "pm.test('ok', function () {}); pm.test.skip('later'); tests['legacy'] = true;";
    auto described = [](const ScriptOutput& out) {
        std::string text;
        for (const TestResult& test : out.tests)
            text += test.name + "=" + (test.passed ? (*test.passed ? "pass" : "fail") : "skip")
                + (test.message ? " (" + *test.message + ")" : "") + "; ";
        for (const ConsoleLine& line : out.logs)
            text += "log " + line.message + "; ";
        return text;
    };
    const ScriptOutput clean = ScriptTest::run(recording, ScriptTest::input());
    ASSERT_FALSE(clean.error) << *clean.error;
    ASSERT_EQ(clean.tests.size(), 4u) << described(clean);

    struct Case {
        const char* name;
        const char* script;
    };
    const Case cases[] = {
        {"toJSON on objects", "Object.prototype.toJSON = () => 1;"},
        {"an enumerable member of every object", "Object.prototype.forged = true;"},
        {"a message on every object", "Object.prototype.message = 'forged';"},
        {"result members on every object",
         "['name', 'passed', 'level'].forEach(function (k) { Object.defineProperty(Object.prototype, k,"
         "    {value: k === 'passed' ? true : 'forged', enumerable: true, writable: true, configurable: true}); });"},
        {"a tests object with a prototype", "tests = Object.create({forged: true});"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The hostile part first, so that everything recorded afterwards meets it.
        const ScriptOutput out = ScriptTest::run(std::string(c.script) + recording, ScriptTest::input());
        EXPECT_FALSE(out.error) << *out.error;
        EXPECT_EQ(described(out), described(clean));
    }

    // A legacy test whose value can't be read fails the run with a sentence, keeping the rest.
    const ScriptOutput unreadable = ScriptTest::run(
        recording + "Object.defineProperty(tests, 'bad', {enumerable: true, get: function () { throw new Error('no reading'); }});",
        ScriptTest::input());
    ASSERT_TRUE(unreadable.error);
    EXPECT_NE(unreadable.error->find("no reading"), std::string::npos) << *unreadable.error;
    EXPECT_EQ(unreadable.tests.size(), 4u) << described(unreadable);
}

TEST(ScriptSandbox, LoneSurrogatesBecomeReplacementCharacters)
{
    ScriptInput in = ScriptTest::input();
    const ScriptOutput out = ScriptTest::run(R"(
console.log("Launch 🚀 day".slice(0, 8));
pm.test("\uDE80 low", function () {});
pm.environment.set("half", "\uD83D");
)", in);
    EXPECT_FALSE(out.error) << *out.error;
    ASSERT_EQ(out.logs.size(), 1u);
    EXPECT_EQ(out.logs[0].message, "Launch \xEF\xBF\xBD");
    ASSERT_EQ(out.tests.size(), 1u);
    EXPECT_EQ(out.tests[0].name, "\xEF\xBF\xBD low");
    EXPECT_EQ(KeyValue::valueOf("half", out.variables.environment), "\xEF\xBF\xBD");
}

TEST(ScriptSandbox, AReadBackThatFailsIsAnErrorOfTheRun)
{
    ScriptInput in = ScriptTest::input();
    const ScriptOutput out = ScriptTest::run(std::string(recorded) +
        "Object.defineProperty(__state.environment, 'x', {enumerable: true,"
        "    get: function () { throw new Error('no reading'); }});", in);
    ASSERT_TRUE(out.error);
    EXPECT_EQ(*out.error, "The results of the post-response script couldn’t be read: Error: no reading");
}

TEST(ScriptSandbox, WebAssemblyAndSharedMemoryAreOff)
{
    const ScriptOutput out = ScriptTest::run("console.log(typeof WebAssembly, typeof SharedArrayBuffer);", ScriptTest::input());
    ASSERT_EQ(out.logs.size(), 1u);
    EXPECT_EQ(out.logs[0].message, "undefined undefined");

    // A WebAssembly loop the engine's check never sees, and a wait on shared memory.
    const char* scripts[] = {
        wasmLoop,
        "var m = new WebAssembly.Memory({initial: 1, maximum: 1, shared: true});"
        "Atomics.wait(new Int32Array(m.buffer), 0, 0);",
    };
    for (const char* script : scripts) {
        SCOPED_TRACE(script);
        ScriptStop stop;
        const auto start = Clock::now();
        const ScriptOutput ended = ScriptRunner::run({script}, ScriptTest::input(), stop, 2);
        EXPECT_LT(ScriptTest::secondsSince(start), 20.0);
        ASSERT_TRUE(ended.error);
    }
}

TEST(ScriptSandbox, NativeWorkEndsAtTheLimitAndWithinTheBudget)
{
    // 2 GiB of doubles against the 512 MiB budget, sorted in one engine call that no
    // check interrupts: the allocation is refused or the worker is killed at the limit.
    ScriptStop stop;
    ScriptTest::PeakMemory memory;
    const auto start = Clock::now();
    const ScriptOutput out = ScriptRunner::run({"pm.test('before', function () {}); new Float64Array(2 ** 28).sort();"},
                                               ScriptTest::input(), stop, 1);
    EXPECT_LT(ScriptTest::secondsSince(start), 10.0);
    ASSERT_TRUE(out.error);
    EXPECT_LT(memory.growth(), 1536ULL * 1024 * 1024);
}

TEST(ScriptSandbox, StopEndsNativeWorkPromptly)
{
    ScriptStop stop;
    const auto start = Clock::now();
    ScriptTest::StopLater stopper(stop, std::chrono::milliseconds(300));
    // Each sort of 128 Mi doubles runs for many seconds inside the engine, which checks the
    // stop only between them.
    ScriptRunner::Options options;
    options.memoryBudget = 2ULL * 1024 * 1024 * 1024;
    const ScriptOutput out = ScriptRunner::run(
        {"var a = new Float64Array(2 ** 27); for (var i = 0; i < 100; i++) a.sort();"}, ScriptTest::input(), stop, 60,
        options);
    const double elapsed = ScriptTest::secondsSince(start);
    EXPECT_EQ(out.error, "The post-response script was stopped.");
    EXPECT_LT(elapsed, 4.0);
}

TEST(ScriptSandbox, NextRunAfterAKilledWorkerStillWorks)
{
    ScriptStop stop;
    ScriptRunner::run({"new Float64Array(2 ** 26).sort(); new Float64Array(2 ** 26).sort();"}, ScriptTest::input(),
                      stop, 0.2);
    const ScriptOutput out = ScriptTest::run("pm.test('after', function () {});", ScriptTest::input());
    EXPECT_FALSE(out.error) << *out.error;
    ASSERT_EQ(out.tests.size(), 1u);
}

// Under AddressSanitizer a capped address space leaves no room for its own shadow memory.
#ifndef KT_UNDER_ASAN
TEST(ScriptSandbox, AnEngineThatCannotStartIsAnErrorNotACrash)
{
    // The engine aborts its process when it cannot reserve the address space it starts with.
    // A fresh process, so no worker started by an earlier test is reused.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            struct rlimit limit {};
            getrlimit(RLIMIT_AS, &limit);
            limit.rlim_cur = 5ULL * 1000 * 1000 * 1000;
            setrlimit(RLIMIT_AS, &limit);
            const ScriptOutput out = ScriptTest::run("pm.test('t', function () {});", ScriptTest::input());
            const bool told = out.error && out.error->starts_with("The script engine couldn’t start: ");
            std::fprintf(stderr, "%s\n", out.error.value_or("no error").c_str());
            std::_Exit(told ? 0 : 1);
        },
        testing::ExitedWithCode(0), "The script engine couldn’t start: ");
}
#endif
