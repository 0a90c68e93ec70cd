/*
 * Checks the script-side API by what a script can see: variables, request, response, cookies,
 * tests, console and the older global names. Most tests go through expectExpressions, which wraps
 * each expression in its own script, lets logs run it, and compares the single console line it
 * prints. Since each expression gets a new run on the same input, a change made by one row can't
 * affect the next. Tests that look at recorded results, error texts or console levels call
 * ScriptTest::run directly and read the ScriptOutput.
 */
#include "ScriptTestSupport.h"

#include <gtest/gtest.h>

using namespace TrevixKit;

namespace {

// Runs a script whose console lines are its answers.
std::vector<std::string> logs(const std::string& script, const ScriptInput& in)
{
    // The helper keeps the texts and drops the levels, so a test that cares about levels has to
    // read the output itself.
    const ScriptOutput out = ScriptTest::run(script, in);
    // EXPECT and not ASSERT, because ASSERT can't be used in a function that returns a value.
    // After an error the lines logged so far are still returned, and the size check in
    // expectExpressions catches the gap.
    EXPECT_FALSE(out.error) << *out.error;
    std::vector<std::string> messages;
    for (const ConsoleLine& line : out.logs)
        messages.push_back(line.message);
    return messages;
}

// Puts the same keys in several scopes with different values, so that the value a lookup returns
// reveals which scope won. host is in three scopes and user in two, while g and row each have a
// single home.
ScriptInput variablesInput()
{
    ScriptInput in = ScriptTest::input();
    in.variables.globals = {KeyValue("host", "global.test"), KeyValue("g", "1")};
    in.variables.collection = {KeyValue("host", "collection.test")};
    in.variables.environment = {KeyValue("host", "env.test"), KeyValue("user", "ann")};
    in.variables.data = {{"row", "3"}};
    // The local scope shadows the environment's user, so a result of ann would mean that the
    // environment was asked first.
    in.variables.local = {{"user", "local-ann"}};
    in.environmentName = "Staging";
    return in;
}

// The expression is a function body, so it may hold several statements and must return its answer
// itself. Without a return, the compared text would be "undefined".
struct ExpressionRow {
    const char* expression;   // evaluated in a fresh run; its text form is compared
    const char* expected;
};

// The answer goes through String before it is logged, so results are compared as text: a missing
// value reads "undefined" and a boolean "false". Rows that depend on the type ask for it with
// typeof.
void expectExpressions(const std::vector<ExpressionRow>& rows, const ScriptInput& in)
{
    for (const ExpressionRow& row : rows) {
        SCOPED_TRACE(row.expression);
        // For the environment name the script is console.log(String((function () { return
        // pm.environment.name })())); and its one line should be Staging.
        const auto messages = logs(std::string("console.log(String((function () { ") + row.expression + " })()));", in);
        // Exactly one line is expected, so a row must not log anything itself. A failure here ends
        // the helper and leaves the remaining rows unchecked.
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0], row.expected);
    }
}

} // namespace

// Shows that variables hold text: 5 comes back as the string "5", an object as its JSON, and null
// and undefined as those words. Names that JavaScript objects inherit are not taken for variables,
// so has('toString') is false and '__proto__' can be stored like any other key.
TEST(ScriptPrelude, Variables)
{
    // replaceIn works in one pass: {{a}} becomes {{user}} and stays so. Unknown names, and names
    // with spaces inside the braces, are left as they are. On collectionVariables it still looks
    // through all the scopes, giving env.test and not collection.test. pm.variables.set writes to
    // the local scope, so the environment keeps its own host, and toObject returns a copy whose
    // changes don't reach the variables.
    expectExpressions({
        {"pm.environment.set('n', 5); return typeof pm.environment.get('n') + ' ' + pm.environment.get('n')", "string 5"},
        {"pm.environment.set('o', {a: [1]}); return pm.environment.get('o')", "{\"a\":[1]}"},
        {"pm.globals.set('x', null); pm.globals.set('y', undefined); return pm.globals.get('x') + pm.globals.get('y')", "nullundefined"},
        {"return pm.environment.name", "Staging"},
        {"return pm.environment.get('missing')", "undefined"},
        {"return pm.environment.has('toString')", "false"},
        // lookup order: local, data, environment, collection, globals
        {"return pm.variables.get('user') + ' ' + pm.variables.get('host') + ' ' + pm.variables.get('row')", "local-ann env.test 3"},
        {"pm.variables.set('host', 'local.test'); return pm.variables.get('host') + ' ' + pm.environment.get('host')", "local.test env.test"},
        {"pm.variables.unset('host'); return pm.variables.get('host')", "env.test"},
        {"return pm.variables.toObject().user + ' ' + pm.variables.toObject().host + ' ' + pm.variables.toObject().g", "local-ann env.test 1"},
        {"return pm.variables.clear", "undefined"},
        {"return pm.collectionVariables.replaceIn('{{host}}/{{user}}/{{nope}}/{{ host }}')", "env.test/local-ann/{{nope}}/{{ host }}"},
        {"pm.variables.set('a', '{{user}}'); return pm.variables.replaceIn('{{a}}')", "{{user}}"},
        {"pm.environment.clear(); return JSON.stringify(pm.environment.toObject())", "{}"},
        {"var o = pm.globals.toObject(); o.g = 'changed'; return pm.globals.get('g')", "1"},
        {"pm.iterationData.set('row', 4); return pm.variables.get('row')", "4"},
        {"postman.setEnvironmentVariable('p', 1); return postman.getEnvironmentVariable('p')", "1"},
        {"postman.setGlobalVariable('q', 2); postman.clearGlobalVariable('q'); return postman.getGlobalVariable('q')", "undefined"},
        {"pm.environment.set('__proto__', 'x'); return pm.environment.get('__proto__')", "x"},
    }, variablesInput());
}

// Covers what a script may read and change on the request, including a header that is switched off
// and two headers whose names differ only in case.
TEST(ScriptPrelude, RequestAndHeaders)
{
    ScriptInput in = ScriptTest::input();
    KeyValue off("X-Off", "old");
    // Has to come before the list below is filled, since the braces copy the row as it is at that
    // moment.
    off.isEnabled = false;
    // Of the two enabled Accept rows, get returns the last, and upsert changes that one while
    // keeping its spelling. The switched-off row is hidden from get, has and count.
    in.request.headers = {KeyValue("Accept", "text/plain"), KeyValue("accept", "application/json"), off};
    in.request.body.mode = RequestBody::Mode::raw;
    in.request.body.raw = "{}";
    // Upserting x-off makes it visible, so the count goes from 2 to 3. remove('accept') takes away
    // both spellings. A header given as one string is split at the first colon and trimmed, so '
    // X-B :  b : c ' gives the value "b : c". Assigning a whole object to pm.request.body has no
    // effect, whereas assigning a string to url does and a method is turned to upper case.
    expectExpressions({
        {"return pm.request.headers.get('ACCEPT')", "application/json"},
        {"return pm.request.headers.get('x-off') + ' ' + pm.request.headers.has('X-Off')", "undefined false"},
        {"return pm.request.headers.count() + ' ' + JSON.stringify(pm.request.headers.toObject())",
         "2 {\"Accept\":\"text/plain\",\"accept\":\"application/json\"}"},
        {"var n = []; pm.request.headers.each(function (h) { n.push(h.key); }); return n.join()", "Accept,accept"},
        {"pm.request.headers.upsert('ACCEPT: text/html'); return JSON.stringify(pm.request.headers.all())",
         "[{\"key\":\"Accept\",\"value\":\"text/plain\"},{\"key\":\"accept\",\"value\":\"text/html\"}]"},
        {"pm.request.headers.upsert({key: 'x-off', value: 1}); return pm.request.headers.get('X-Off') + ' ' + pm.request.headers.count()", "1 3"},
        {"pm.request.headers.add('X-A', 7); pm.request.headers.add(' X-B :  b : c '); return pm.request.headers.get('x-a') + '|' + pm.request.headers.get('x-b')", "7|b : c"},
        {"pm.request.headers.remove('accept'); pm.request.headers.remove('x-off'); return pm.request.headers.count()", "0"},
        {"pm.request.method = 'post'; return pm.request.method", "POST"},
        {"pm.request.url = 'https://b.test/?q=1'; return pm.request.url.toString() + ' ' + pm.request.url.getRaw()", "https://b.test/?q=1 https://b.test/?q=1"},
        {"pm.request.body = {raw: 'no'}; return pm.request.body.raw + pm.request.body.mode", "{}raw"},
        {"return pm.request.name + ' ' + pm.request.id + ' ' + pm.info.eventName + ' ' + pm.info.iterationCount", "Get user req-1 test 1"},
        {"return pm.response", "undefined"},
        {"return typeof responseBody + ' ' + pm.message", "undefined undefined"},
    }, in);
}

// Reads one response both through pm.response and through the older globals such as responseBody
// and responseCode, which must agree.
TEST(ScriptPrelude, ResponseCookiesAndLegacyGlobals)
{
    ScriptInput in = ScriptTest::input();
    // The body is 12 characters long and the expected responseSize is 112. The 4-character body in
    // ScriptRunnerTests gives 104 in the same way.
    in.response = ScriptTest::response(404, R"({"ok":false})", {{"Content-Type", "application/json"}, {"X-A", "1"}});
    // With two cookies of the same name the last one is returned, so sid reads 2.
    in.response->cookies = {CookieInfo {"sid", "1"}, CookieInfo {"sid", "2"}, CookieInfo {"theme", "dark"}};
    expectExpressions({
        {"return pm.response.code + ' ' + pm.response.status + ' ' + pm.response.responseTime + ' ' + pm.response.responseSize",
         "404 Not Found 123 112"},
        {"return pm.response.json().ok + ' ' + pm.response.text()", "false {\"ok\":false}"},
        {"return pm.response.headers.get('x-a')", "1"},
        {"return pm.cookies.get('sid') + ' ' + pm.cookies.has('theme') + ' ' + pm.cookies.has('toString') + ' ' + pm.cookies.get('x')",
         "2 true false undefined"},
        {"return responseBody + ' ' + responseCode.code + ' ' + responseCode.name + ' ' + responseTime + ' ' + responseHeaders['X-A']",
         "{\"ok\":false} 404 Not Found 123 1"},
    }, in);

    // A text that doesn't parse must fail inside the test that calls json(), and not when the
    // response is handed to the script.
    in.response = ScriptTest::response(200, "not json");
    const ScriptOutput out = ScriptTest::run("pm.test('json', function () { pm.response.json(); });", in);
    ASSERT_EQ(out.tests.size(), 1u);
    EXPECT_EQ(out.tests[0].passed, false);
    // rfind with position 0 tests for a prefix. The rest of the message is left open, because its
    // wording belongs to the engine's parser.
    EXPECT_EQ(out.tests[0].message->rfind("SyntaxError: ", 0), 0u) << *out.tests[0].message;
}

// Puts every kind of test outcome into one script, which also shows that a failed test doesn't
// stop the ones after it.
TEST(ScriptPrelude, TestsAndErrors)
{
    // A test without a function and a skipped one are both recorded without an outcome, and the
    // name 42 becomes text. An entry set through tests[...] is judged by truthiness, so 1 passes
    // and 0 fails.
    const ScriptOutput out = ScriptTest::run(R"(
pm.test("passes", function () {});
pm.test("no function");
pm.test.skip(42);
pm.test("base error", function () { throw new Error("boom"); });
pm.test("type error", function () { null.x; });
pm.test("thrown text", function () { throw "plain"; });
pm.test("outer", function () { pm.test("inner", function () {}); });
tests["legacy"] = 1;
tests["legacy falsy"] = 0;
)", ScriptTest::input());
    ASSERT_FALSE(out.error) << *out.error;
    // passed has three states: true, false, and empty for a test that never ran.
    struct Expected { const char* name; std::optional<bool> passed; std::optional<std::string> message; };
    // A plain Error gives just its message, "boom", while other error types are prefixed with
    // their name. A thrown string is used as it is.
    const std::vector<Expected> expected = {
        {"passes", true, std::nullopt},
        {"no function", std::nullopt, std::nullopt},
        {"42", std::nullopt, std::nullopt},
        {"base error", false, "boom"},
        {"type error", false, "TypeError: null is not an object (evaluating 'null.x')"},
        {"thrown text", false, "plain"},
        {"inner", true, std::nullopt},   // recorded when it finishes, before the outer one
        {"outer", true, std::nullopt},
        {"legacy", true, std::nullopt},
        {"legacy falsy", false, std::nullopt},
    };
    ASSERT_EQ(out.tests.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(out.tests[i].name, expected[i].name);
        // Both sides are optionals, so an empty one equals only another empty one, and a skipped
        // test can't be mistaken for a failed one.
        EXPECT_EQ(out.tests[i].passed, expected[i].passed);
        EXPECT_EQ(out.tests[i].message, expected[i].message);
        EXPECT_FALSE(out.tests[i].listen);   // HTTP runs carry no kind
    }
}

// Covers errors that leave the script, as opposed to those pm.test catches. Here a plain Error
// keeps its name, "Error: x", where inside a test just the message remains.
TEST(ScriptPrelude, ErrorTexts)
{
    // Hides the struct of the same name above within this function. A null error means that the
    // script must end without one.
    struct ExpressionRow { const char* script; const char* error; };
    // The TypeError and SyntaxError texts are worded by the engine, so a change of engine can
    // break these rows without any change to the prelude.
    const ExpressionRow rows[] = {
        {"throw new Error('x')", "There was an error in the post-response script: Error: x"},
        {"throw 'just text'", "There was an error in the post-response script: just text"},
        {"pm.expect(1).to.equal(2)", "There was an error in the post-response script: AssertionError: expected 1 to equal 2"},
        {"pm.sendRequest('https://a.test', function () {})",
         "There was an error in the post-response script: Error: pm.sendRequest is not supported yet"},
        {"pm.response.code", "There was an error in the post-response script: TypeError: undefined is not an object (evaluating 'pm.response.code')"},
        {"return; throw 1", nullptr},   // a script is a function body: return is allowed
        {"var = ;", "There was an error in the post-response script: SyntaxError: Unexpected token '='. Expected a parameter pattern or a ')' in parameter list."},
    };
    // Each script needs a run of its own, since an uncaught error is reported once per run.
    for (const auto& [script, error] : rows) {
        SCOPED_TRACE(script);
        const ScriptOutput out = ScriptTest::run(script, ScriptTest::input());
        if (error)
            EXPECT_EQ(out.error.value_or("<none>"), error);
        else
            EXPECT_FALSE(out.error);
    }
}

// Checks how console arguments are joined, which levels are kept, and how btoa and atob treat
// padding, white space, bad input and all 256 byte values.
TEST(ScriptPrelude, ConsoleAndBase64)
{
    // This is a raw string, so the \n in the atob call reaches JavaScript as an escape and becomes
    // a newline there. The string built in the loop holds every code from 0 to 255, which proves
    // the round trip for bytes outside ASCII too.
    const ScriptOutput out = ScriptTest::run(R"(
console.log("text", 5, {a: [1]}, null, undefined);
console.info("i"); console.warn("w"); console.error("e"); console.debug("d");
var all = ""; for (var c = 0; c < 256; c++) all += String.fromCharCode(c);
console.log(btoa(""), btoa("f"), btoa("fo"), btoa("foo"), btoa("foob"));
console.log(atob("Zm9v YmE=\n"), atob(btoa(all)) === all, atob("Zg"), atob("!!!"));
)", ScriptTest::input());
    ASSERT_FALSE(out.error) << *out.error;
    using L = ConsoleLine::Level;
    // Empty results leave their mark as spaces: btoa("") makes the fourth text start with one, and
    // atob("!!!") makes the last text end with one. debug is recorded at the log level.
    const std::vector<std::pair<L, std::string>> expected = {
        {L::log, "text 5 {\"a\":[1]} null undefined"},
        {L::info, "i"}, {L::warn, "w"}, {L::error, "e"}, {L::log, "d"},
        {L::log, " Zg== Zm8= Zm9v Zm9vYg=="},
        {L::log, "fooba true f "},
    };
    ASSERT_EQ(out.logs.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(out.logs[i].level, expected[i].first);
        EXPECT_EQ(out.logs[i].message, expected[i].second);
    }
}

// Looks at a streaming call from within the script that runs on each incoming message, so
// pm.message is set and pm.response is not.
TEST(ScriptPrelude, GRPCCall)
{
    using namespace std::chrono;
    ScriptInput in = ScriptTest::input(Event::Listen::onIncomingMessage());
    in.request = Request();
    GRPCScriptCall call;
    call.url = "127.0.0.1:50051";
    call.methodPath = "shop.Store/Watch";
    call.metadata = {KeyValue("x-key", "v")};
    // 1500 ms after the epoch reads back as 1500 from getTime and as 00:00:01.500Z in JSON.
    call.messages = {{R"({"want":1})", system_clock::time_point(milliseconds(1500))}};
    // 2000500 microseconds are 2000.5 ms, and the script sees 2000: the fraction is dropped, not
    // rounded up.
    call.message = ScriptMessage {R"({"id":9,"kind":"a"})", system_clock::time_point(microseconds(2000500))};
    in.grpc = call;
    // The metadata can be read but not changed, and trying to change it throws an explanation the
    // script can catch. pm.message is a single message and not a list, so it has no count.
    expectExpressions({
        {"return pm.request.url + ' ' + pm.request.methodPath + ' ' + pm.request.auth.type + ' ' + pm.request.metadata.get('X-KEY')",
         "127.0.0.1:50051 shop.Store/Watch noauth v"},
        {"try { pm.request.metadata.add('a', 'b'); } catch (e) { return e.message; }",
         "A gRPC call can\u2019t be changed in a script: set a variable and use it in the message or the metadata."},
        {"return pm.request.messages.count() + ' ' + pm.request.messages.idx(0).data.want + ' ' + pm.request.messages.all().length + ' ' + pm.request.messages.idx(0).timestamp.getTime()",
         "1 1 1 1500"},
        {"return pm.message.data.id + ' ' + pm.message.timestamp.getTime() + ' ' + (pm.message.count === undefined)", "9 2000 true"},
        {"return JSON.stringify(pm.request.messages)", "[{\"data\":{\"want\":1},\"timestamp\":\"1970-01-01T00:00:01.500Z\"}]"},
        {"return pm.response", "undefined"},
    }, in);

    const ScriptOutput out = ScriptTest::run("pm.test('t', function () {});", in);
    ASSERT_EQ(out.tests.size(), 1u);
    // A gRPC run marks each test with the kind of script it came from, while HTTP runs leave this
    // empty.
    EXPECT_EQ(out.tests[0].listen, Event::Listen::onIncomingMessage());
}
