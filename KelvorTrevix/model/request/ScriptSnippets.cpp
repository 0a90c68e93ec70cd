/*
 * Turns a script kind (`Event::Listen`) into what the scripts editor shows for it, and writes
 * chosen snippets back into the events. Both the snippet menu and the explanatory texts first map
 * the kind through `kindOf`, so a kind unknown here gets the same fallback in both places.
 * Inserting reads the kind's current script, joins the snippet to its end and stores the whole
 * script again. No state is kept between calls: the events passed in are the only data changed,
 * and only `insert` changes them.
 */
#include <KelvorTrevix/model/request/ScriptSnippets.h>

#include <platform/Translate.h>

using KelvorPlatform::tr;
using TrevixKit::Event;

namespace KelvorTrevix::ScriptSnippets {

namespace {

// A closed set of kinds, so that the menu and the texts can each use a `switch`. `Event::Listen`
// values are compared with `==` in `kindOf` and nowhere else in this namespace.
enum class Kind { prerequest, beforeInvoke, onIncomingMessage, afterResponse, test };

// Tests the four special kinds one after another and lets everything else fall through to `test`.
// A new kind therefore shows the post-response menu and texts until it gets an enumerator, a
// comparison here and a case in both switches.
Kind kindOf(const Event::Listen& listen)
{
    if (listen == Event::Listen::prerequest())
        return Kind::prerequest;
    if (listen == Event::Listen::beforeInvoke())
        return Kind::beforeInvoke;
    if (listen == Event::Listen::onIncomingMessage())
        return Kind::onIncomingMessage;
    if (listen == Event::Listen::afterResponse())
        return Kind::afterResponse;
    return Kind::test;   // and any kind this editor doesn't know
}

} // namespace

std::vector<Snippet> snippets(const Event::Listen& listen)
{
    // The shared entries come first, so they keep the same places in the menu whichever kind is
    // chosen. Only the titles go through `tr`; the code is script text and must read the same in
    // every language.
    std::vector<Snippet> menu {
        {tr("Get an environment variable"), R"(pm.environment.get("variable_key");)"},
        {tr("Set an environment variable"), R"(pm.environment.set("variable_key", "variable_value");)"},
        {tr("Set a global variable"), R"(pm.globals.set("variable_key", "variable_value");)"},
        {tr("Set a collection variable"), R"(pm.collectionVariables.set("variable_key", "variable_value");)"},
        {tr("Log to the console"), R"(console.log(pm.variables.get("variable_key"));)"},
    };
    // Filled by exactly one case below and then appended, so the shared entries need no repeating
    // per kind.
    std::vector<Snippet> own;
    switch (kindOf(listen)) {
    case Kind::prerequest:
        // The `{{$guid}}` reference is part of the inserted script text; nothing here replaces it
        // with a value.
        own = {{tr("Add a header"), R"(pm.request.headers.upsert({ key: "X-Request-Id", value: "{{$guid}}" });)"}};
        break;
    case Kind::beforeInvoke:
        own = {
            {tr("Set a variable for this call"), R"(pm.variables.set("variable_key", "variable_value");)"},
            {tr("Log the message"), R"(console.log(pm.request.messages.idx(0).data);)"},
        };
        break;
    case Kind::onIncomingMessage:
        // Snippets of several lines are ordinary literals with `\n` and escaped quotes, while
        // one-line snippets are raw strings. None begins or ends with a line break, because
        // `inserted` adds the separating one itself.
        own = {
            {tr("Message has a field"),
             "pm.test(\"Message has the field\", () => {\n    pm.expect(pm.message.data).to.have.property(\"field_name\");\n});"},
            {tr("Message field has a value"),
             "pm.test(\"Field has the right value\", () => {\n    pm.expect(pm.message.data.field_name).to.equal(\"value\");\n});"},
            {tr("Log each message"), R"(console.log(pm.message.data);)"},
            {tr("Save a value from the message"), R"(pm.environment.set("variable_key", pm.message.data.field_name);)"},
        };
        break;
    case Kind::afterResponse:
        // These snippets follow gRPC, where status code 0 means OK and an answer can carry
        // metadata, trailers and several messages. The `test` case below uses the HTTP
        // counterparts: status 200, headers and one JSON body.
        own = {
            {tr("Status code is 0 (OK)"), "pm.test(\"Status is OK\", () => {\n    pm.response.to.have.statusCode(0);\n});"},
            {tr("Response time is below 500 ms"),
             "pm.test(\"Answer within 500 ms\", () => {\n    pm.response.to.have.responseTime.below(500);\n});"},
            {tr("Response has metadata"),
             "pm.test(\"Has content-type\", () => {\n    pm.response.to.have.metadata(\"content-type\", \"application/grpc\");\n});"},
            {tr("Response has a trailer"),
             "pm.test(\"Has the trailer\", () => {\n    pm.response.to.have.trailer(\"trailer_name\");\n});"},
            {tr("A message has a field"),
             "pm.test(\"A message has the field\", () => {\n    pm.response.messages.to.have.property(\"field_name\");\n});"},
            {tr("Messages match a JSON schema"),
             "const schema = {\n    type: \"object\",\n    required: [\"field_name\"]\n};\n"
             "pm.test(\"Messages match the schema\", () => {\n    pm.response.messages.to.have.jsonSchema(schema);\n});"},
            {tr("Save a value from the response"),
             R"(pm.environment.set("variable_key", pm.response.messages.idx(0).data.field_name);)"},
        };
        break;
    case Kind::test:
        // Also the menu for kinds that `kindOf` doesn't recognise, so a change here reaches those
        // too.
        own = {
            {tr("Status code is 200"),
             "pm.test(\"Status code is 200\", function () {\n    pm.response.to.have.status(200);\n});"},
            {tr("Response time is below 200 ms"),
             "pm.test(\"Response time is less than 200ms\", function () {\n    pm.expect(pm.response.responseTime).to.be.below(200);\n});"},
            {tr("JSON value check"),
             "pm.test(\"Your test name\", function () {\n    var jsonData = pm.response.json();\n    pm.expect(jsonData.value).to.eql(100);\n});"},
            {tr("Content-Type header is present"),
             "pm.test(\"Content-Type is present\", function () {\n    pm.response.to.have.header(\"Content-Type\");\n});"},
            {tr("Save a value from the response"),
             "var jsonData = pm.response.json();\npm.environment.set(\"token\", jsonData.token);"},
        };
        break;
    }
    // Appends after the shared five: a `prerequest` menu ends up with 5 + 1 = 6 entries, a `test`
    // menu with 5 + 5 = 10.
    menu.insert(menu.end(), own.begin(), own.end());
    return menu;
}

// The values are given in the order of the fields of `ScriptKindTexts`: explanation, placeholder,
// icon. The placeholder is code and stays untranslated, like the code of a snippet.
ScriptKindTexts texts(const Event::Listen& listen)
{
    switch (kindOf(listen)) {
    case Kind::prerequest:
        return {tr("Runs before the request is sent."), R"(pm.environment.set("token", "…");)", "arrow.up.forward.circle"};
    case Kind::beforeInvoke:
        return {tr("Runs before the call starts. It reads the call and can set variables; it can’t change the message."),
                R"(pm.variables.set("request_id", "…");)", "arrow.up.forward.circle"};
    case Kind::onIncomingMessage:
        return {tr("Runs for each message from the server, in order: pm.message."), "console.log(pm.message.data);",
                "arrow.down.circle"};
    case Kind::afterResponse:
        return {tr("Runs when the call ends: write tests with pm.test and pm.response."),
                R"(pm.test("Status is OK", () => pm.response.to.have.statusCode(0));)", "arrow.down.backward.circle"};
    case Kind::test:
        return {tr("Runs after the response arrives: write tests with pm.test."),
                R"(pm.test("Status code is 200", () => pm.response.to.have.status(200));)", "arrow.down.backward.circle"};
    }
    // Each of the five enumerators returns above, so this only gives the function an end with
    // empty texts.
    return {};
}

std::string inserted(const std::string& script, const std::string& code)
{
    // Without this case the first snippet would be preceded by an empty line.
    if (script.empty())
        return code;
    // Both "a;" and "a;" with a line break at its end, joined with "b;", give "a;", one line
    // break, "b;". The result ends as the snippet does, so the next insertion adds the break it
    // needs.
    return script + (script.ends_with('\n') ? "" : "\n") + code;
}

void insert(const Snippet& snippet, const Event::Listen& listen, std::vector<Event>& events)
{
    // The script is read and joined in full before `setScript` is called, so the old text is
    // complete when it is replaced.
    Event::setScript(inserted(Event::scriptFor(listen, events), snippet.code), listen, events);
}

bool hasScript(const Event::Listen& listen, const std::vector<Event>& events)
{
    return !Event::scriptFor(listen, events).empty();
}

int kindListWidth(std::size_t kindCount)
{
    return kindCount < 3 ? 170 : 200;
}

} // namespace KelvorTrevix::ScriptSnippets
