// A test script with ten pm.test calls over a 100 KB JSON response: the whole runner
// (fresh context, state, prelude, scripts, read-back) against a bare context that
// evaluates the same script over the same body with the least `pm` it needs.
#include <TrevixKit/execution/ScriptRunner.h>
#include <bench/support/TimeRecorder.h>

#include <JavaScriptCore/JavaScript.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

using namespace TrevixKit;

namespace {

// Items are appended until the text reaches 100 * 1024 bytes, so it passes that size by less than
// one item plus the closing tail. An item takes about 90 bytes, which gives roughly a thousand of
// them, far more than the ten the script reads.
std::string responseBody()
{
    std::string body = "{\"items\":[";
    for (int i = 0; body.size() < 100 * 1024; ++i) {
        if (i)
            body += ',';
        body += "{\"id\":" + std::to_string(i) + ",\"name\":\"item number " + std::to_string(i) +
                "\",\"tags\":[\"alpha\",\"beta\"],\"price\":" + std::to_string(i * 3 + 0.5) + ",\"active\":true}";
    }
    body += "],\"total\":1}";
    return body;
}

// Built on the first call and kept, so both benchmarks read the same bytes.
const std::string& body()
{
    static const std::string text = responseBody();
    return text;
}

// Each test parses the whole body again, so one run of the script costs ten parses. The index
// doubles as the expected id because responseBody numbers its items from 0: items[7].id is 7.
std::string testScript()
{
    std::string script;
    for (int i = 0; i < 10; ++i) {
        script += "pm.test('item " + std::to_string(i) + "', function () {\n"
                  "    var data = pm.response.json();\n"
                  "    pm.expect(data.items[" + std::to_string(i) + "].id).to.equal(" + std::to_string(i) + ");\n"
                  "});\n";
    }
    return script;
}

const std::string& script()
{
    static const std::string text = testScript();
    return text;
}

// Just enough of `pm` for the script, over a body set as a global.
const char* bareStub = R"JS(
var pm = {
    response: { json: function () { return JSON.parse(__body); } },
    test: function (name, fn) { try { fn(); } catch (e) {} },
    expect: function (v) { return { to: { equal: function (x) { if (v !== x) throw new Error("no"); } } }; }
};
)JS";

// The caller owns the returned string and must release it with JSStringRelease. The text must hold
// no zero byte, since the copy ends at the first one.
JSStringRef makeString(const std::string& text)
{
    return JSStringCreateWithUTF8CString(text.c_str());
}

void runnerRun(benchmark::State& state)
{
    ScriptInput input;
    input.listen = Event::Listen::test();
    input.request = Request("GET", "https://api.test/items");
    HTTPResponse response;
    response.statusCode = 200;
    response.body.assign(body().begin(), body().end());
    response.headers = {{"Content-Type", "application/json"}};
    input.response = response;
    ScriptStop stop;
    for (auto _ : state) {
        ScriptOutput output = ScriptRunner::run({script()}, input, stop, 30);
        // A run that stopped early would look fast, so a missing test or an error marks the
        // benchmark as failed.
        if (output.tests.size() != 10 || output.error)
            state.SkipWithError("the runner did not record ten tests");
        benchmark::DoNotOptimize(output);
    }
}

void bareRun(benchmark::State& state)
{
    for (auto _ : state) {
        // A new group gives each iteration a heap of its own, so no garbage carries over from the
        // one before.
        JSContextGroupRef group = JSContextGroupCreate();
        JSGlobalContextRef context = JSGlobalContextCreateInGroup(group, nullptr);
        JSStringRef name = makeString("__body");
        JSStringRef value = makeString(body());
        JSObjectSetProperty(context, JSContextGetGlobalObject(context), name, JSValueMakeString(context, value),
                            kJSPropertyAttributeNone, nullptr);
        JSStringRef stub = makeString(bareStub);
        JSStringRef source = makeString(script());
        JSEvaluateScript(context, stub, nullptr, nullptr, 1, nullptr);
        // The stub has to run first: the script uses pm at once, and json() reads __body when a
        // test calls it.
        JSValueRef result = JSEvaluateScript(context, source, nullptr, nullptr, 1, nullptr);
        benchmark::DoNotOptimize(result);
        for (JSStringRef s : {name, value, stub, source})
            JSStringRelease(s);
        JSGlobalContextRelease(context);
        JSContextGroupRelease(group);
    }
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::RegisterBenchmark("ScriptRunner/tenTests100KB", runnerRun)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BareContext/tenTests100KB", bareRun)->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    KtBench::TimeRecorder recorder;
    benchmark::RunSpecifiedBenchmarks(&recorder);
    benchmark::Shutdown();
    // Needs the recorder filled by the run above. The two names are the parts before the slash in
    // the registered names, so they change together.
    recorder.printRatio("script_run_vs_bare_context", "ScriptRunner", "BareContext", "<= 2");
    return 0;
}
