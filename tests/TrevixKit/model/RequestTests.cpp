/*
 * Checks how the parts of a saved request are read from JSON and written back: body, auth,
 * request, scripts and protocol behavior. Reading is forgiving inside an object, where a malformed
 * member usually falls back to its default, but a value of the wrong overall kind throws. Writing
 * leaves out what is empty unless the chosen mode or type needs it. Most cases are tables that go
 * through decode, encode or both, compared as parsed JSON and not as text.
 */
#include "ModelTestSupport.h"

#include <TrevixKit/model/Auth.h>
#include <TrevixKit/model/Coding.h>
#include <TrevixKit/model/Event.h>
#include <TrevixKit/model/ProtocolProfileBehavior.h>
#include <TrevixKit/model/Request.h>
#include <TrevixKit/model/RequestBody.h>

#include <gtest/gtest.h>

using namespace TrevixKit;
using namespace ModelTesting;

namespace {
} // namespace

// Each case gives the fields most likely to change, so a member that leaks into another field
// shows up as well.
TEST(RequestBody, Reads)
{
    using Mode = RequestBody::Mode;
    using Language = RequestBody::Language;
    struct Case {
        const char* name;
        const char* json;
        Mode mode;
        std::string raw;
        Language language;
        std::size_t urlencoded;
        std::optional<std::string> file;
        std::string query, variables;
    };
    // The default language depends on the mode: raw without a known language reads as text, and
    // the other modes keep json. Mode and language names are matched exactly, so capitals fall
    // back. Lines are joined with a line break, a number becomes its text, and null becomes empty.
    // The rows of a list stand or fall together: one bad urlencoded row leaves none. Variables
    // given as an object are turned into JSON text.
    const Case cases[] = {
        {"raw alone: language text", R"({"mode":"raw"})", Mode::raw, "", Language::text, 0, {}, "", ""},
        {"raw with language", R"({"mode":"raw","options":{"raw":{"language":"json"}}})", Mode::raw, "", Language::json, 0, {}, "", ""},
        {"language in capitals", R"({"mode":"raw","options":{"raw":{"language":"JSON"}}})", Mode::raw, "", Language::text, 0, {}, "", ""},
        {"formdata without options", R"({"mode":"formdata"})", Mode::formdata, "", Language::json, 0, {}, "", ""},
        {"mode in capitals", R"({"mode":"RAW","raw":"x"})", Mode::none, "x", Language::json, 0, {}, "", ""},
        {"mode a number", R"({"mode":3,"urlencoded":[{"key":"a"}]})", Mode::none, "", Language::json, 1, {}, "", ""},
        {"raw as lines", R"({"mode":"raw","raw":["a","b"]})", Mode::raw, "a\nb", Language::text, 0, {}, "", ""},
        {"raw a number", R"({"raw":5})", Mode::none, "5", Language::json, 0, {}, "", ""},
        {"raw null", R"({"raw":null})", Mode::none, "", Language::json, 0, {}, "", ""},
        {"one bad urlencoded row drops all", R"({"urlencoded":[{"key":"a"},"b"]})", Mode::none, "", Language::json, 0, {}, "", ""},
        {"file as bare text", R"({"mode":"file","file":"/x"})", Mode::file, "", Language::json, 0, {}, "", ""},
        {"file without src", R"({"mode":"file","file":{}})", Mode::file, "", Language::json, 0, {}, "", ""},
        {"file with src", R"({"mode":"file","file":{"src":"/x"}})", Mode::file, "", Language::json, 0, "/x", "", ""},
        {"graphql variables object", R"({"mode":"graphql","graphql":{"query":"q","variables":{"a":1}}})", Mode::graphql, "", Language::json, 0, {}, "q", R"({"a":1})"},
        {"graphql null variables", R"({"graphql":{"query":["a","b"],"variables":null}})", Mode::none, "", Language::json, 0, {}, "a\nb", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto body = RequestBody::decode(json(c.json), plain);
        EXPECT_EQ(body.mode, c.mode);
        EXPECT_EQ(body.raw, c.raw);
        EXPECT_EQ(body.language, c.language);
        EXPECT_EQ(body.urlencoded.size(), c.urlencoded);
        EXPECT_EQ(body.file, c.file);
        EXPECT_EQ(body.graphQLQuery, c.query);
        EXPECT_EQ(body.graphQLVariables, c.variables);
    }
    // A bare string is no body, even when it spells a mode name.
    EXPECT_THROW(RequestBody::decode(json(R"("raw")"), plain), DecodingError);
    EXPECT_EQ(RequestBody().language, RequestBody::Language::json);
}

// The member of the chosen mode is written even when empty; the others only when they hold
// something.
TEST(RequestBody, Writes)
{
    struct Case {
        const char* name;
        RequestBody body;
        const CodingOptions* options;
        const char* json;
    };
    // Raw mode with empty text still writes its language. Without it, this json body would be read
    // back as text.
    RequestBody rawEmpty;
    rawEmpty.mode = RequestBody::Mode::raw;
    RequestBody urlencodedWithRaw;
    urlencodedWithRaw.mode = RequestBody::Mode::urlencoded;
    // Text left from another mode is kept, so switching modes does not lose it.
    urlencodedWithRaw.raw = "r";
    RequestBody fileNoPath;
    fileNoPath.mode = RequestBody::Mode::file;
    RequestBody graphqlEmpty;
    graphqlEmpty.mode = RequestBody::Mode::graphql;
    RequestBody lines;
    lines.mode = RequestBody::Mode::raw;
    lines.raw = "a\nb";
    lines.language = RequestBody::Language::xml;
    // The same body without a line break, to show that a space file uses a list only when there is
    // more than one line.
    RequestBody noBreak = lines;
    noBreak.raw = "ab";
    RequestBody graphLines;
    // The final break matters: it splits into "q" and an empty last line, and joining them gives
    // "q\n" again.
    graphLines.graphQLQuery = "q\n";
    const Case cases[] = {
        {"default: mode only", RequestBody(), &plain, R"({"mode":"none"})"},
        {"raw mode with empty text", rawEmpty, &plain, R"({"mode":"raw","raw":"","options":{"raw":{"language":"json"}}})"},
        {"other mode keeps raw", urlencodedWithRaw, &plain, R"({"mode":"urlencoded","raw":"r","urlencoded":[],"options":{"raw":{"language":"json"}}})"},
        {"file mode without path", fileNoPath, &plain, R"({"mode":"file","file":{}})"},
        {"graphql mode, empty texts", graphqlEmpty, &plain, R"({"mode":"graphql","graphql":{"query":"","variables":""}})"},
        {"space file splits lines", lines, &spaceFile, R"({"mode":"raw","raw":["a","b"],"options":{"raw":{"language":"xml"}}})"},
        {"export keeps one string", lines, &plain, R"({"mode":"raw","raw":"a\nb","options":{"raw":{"language":"xml"}}})"},
        {"space file, one line", noBreak, &spaceFile, R"({"mode":"raw","raw":"ab","options":{"raw":{"language":"xml"}}})"},
        {"graphql lines in space file", graphLines, &spaceFile, R"({"mode":"none","graphql":{"query":["q",""],"variables":""}})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.body.encode(*c.options), json(c.json));
        // Reading uses the plain options even for text written for a space file, since the reader
        // takes both a string and a list of lines.
        EXPECT_EQ(RequestBody::decode(c.body.encode(*c.options), plain), c.body);
    }
}

// The type of a file follows from its extension; a missing or unknown one gives the general binary
// type. The type of a raw body follows from its language instead.
TEST(RequestBody, MimeType)
{
    EXPECT_EQ(RequestBody::mimeType("/tmp/data.json"), "application/json");
    EXPECT_EQ(RequestBody::mimeType("/tmp/README"), "application/octet-stream");
    EXPECT_EQ(RequestBody::mimeType("/tmp/x.nosuchextension"), "application/octet-stream");
    EXPECT_EQ(RequestBody::contentType(RequestBody::Language::xml), "application/xml");
}

TEST(Auth, ReadsAndWrites)
{
    struct Case {
        const char* name;
        const char* in;
        const char* out;
        bool v20;
    };
    // Lists in the array form keep their order and gain no type, while the object form is sorted
    // by key and its rows are marked as strings. If one element is malformed, the whole list of
    // that kind is dropped. Lists of other kinds stay beside the type in force, so changing the
    // type does not discard them.
    const Case cases[] = {
        {"no type: noauth, members kept", R"({"basic":[{"key":"u","value":"x"}]})", R"({"type":"noauth","basic":[{"key":"u","value":"x"}]})", false},
        {"bearer round trip", R"({"type":"bearer","bearer":[{"key":"token","value":"t","type":"string"}]})",
         R"({"type":"bearer","bearer":[{"key":"token","value":"t","type":"string"}]})", false},
        {"v2.0 object sorted into rows", R"({"type":"basic","basic":{"username":"u","password":"p"}})",
         R"({"type":"basic","basic":[{"key":"password","value":"p","type":"string"},{"key":"username","value":"u","type":"string"}]})", false},
        {"v2.0 writing: later row wins", R"({"type":"bearer","bearer":[{"key":"token","value":"1"},{"key":"token","value":"2"}]})",
         R"({"type":"bearer","bearer":{"token":"2"}})", true},
        {"element without key: object form fails too, dropped", R"({"type":"basic","basic":[{"value":"x"}]})", R"({"type":"basic"})", false},
        {"attribute type a number", R"({"type":"basic","basic":[{"key":"u","value":"x","type":1}]})", R"({"type":"basic"})", false},
        {"empty list not written; other kinds kept", R"({"type":"bearer","bearer":[],"basic":[{"key":"u","value":1}]})",
         R"({"type":"bearer","basic":[{"key":"u","value":1}]})", false},
        {"null and string members dropped", R"({"type":"apikey","apikey":null,"basic":"x"})", R"({"type":"apikey"})", false},
        {"unknown type kept", R"({"type":"oauth2","oauth2":[{"key":"a","value":{"n":[1]}}]})",
         R"({"type":"oauth2","oauth2":[{"key":"a","value":{"n":[1]}}]})", false},
        {"type not a string", R"({"type":3})", R"({"type":"noauth"})", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CodingOptions options;
        // The flag changes only the writing here. An object holds a key once, so of two token rows
        // the later value, 2, remains.
        options.collectionV20 = c.v20;
        EXPECT_EQ(Auth::decode(json(c.in), plain).encode(options), json(c.out));
    }
    EXPECT_THROW(Auth::decode(json("[]"), plain), DecodingError);
    // An unknown type has no kind, although its name is kept and written back.
    EXPECT_EQ(Auth::decode(json(R"({"type":"oauth2"})"), plain).kind(), std::nullopt);
    EXPECT_EQ(Auth::decode(json(R"({"type":"basic"})"), plain).kind(), Auth::Kind::basic);
}

TEST(Auth, ValuesOfTheTypeInForce)
{
    // The name n appears twice and token belongs to another type, so the lookups below show which
    // row and which list are used.
    auto auth = Auth::decode(json(R"({"type":"basic","basic":[{"key":"n","value":3},{"key":"z","value":null},{"key":"n","value":"second"}],
                                      "bearer":[{"key":"token","value":"t"}]})"), plain);
    // The first row of the name wins, and its number is given as text.
    EXPECT_EQ(auth.value("n"), "3");
    EXPECT_EQ(auth.value("z"), "");
    EXPECT_EQ(auth.value("token"), "");   // only the list of the type in force counts
    // The value comes first and the name second. Only the first n changes; the later duplicate
    // keeps its value.
    auth.setValue("new", "n");
    EXPECT_EQ(auth.parameters["basic"][0].value, JSONValue("new"));
    EXPECT_EQ(auth.parameters["basic"][2].value, JSONValue("second"));

    Auth apikey("apikey");
    // With no row of that name yet, one is added and typed as a string.
    apikey.setValue("v", "key");
    ASSERT_EQ(apikey.parameters["apikey"].size(), 1u);
    EXPECT_EQ(apikey.parameters["apikey"][0].type, "string");
    EXPECT_EQ(Auth::none().type, "noauth");
}

TEST(Request, Reads)
{
    // A bare string is taken as the URL of a GET request. It is split on reading, and the variable
    // {{base}} stays unresolved as the host.
    auto fromString = Request::decode(json(R"("{{base}}/a?x=1")"), plain);
    EXPECT_EQ(fromString.method, "GET");
    ASSERT_EQ(fromString.url.query.size(), 1u);
    EXPECT_EQ(fromString.url.query[0].key, "x");
    EXPECT_EQ(fromString.encode(plain),
              json(R"({"method":"GET","header":[],"url":{"raw":"{{base}}/a?x=1","host":["{{base}}"],"path":["a"],"query":[{"key":"x","value":"1"}]}})"));

    struct Case {
        const char* name;
        const char* json;
        std::string method;
        std::size_t headers;
    };
    // The method is put in capitals, and GET stands in when it is missing or not text, but an
    // empty text stays empty. One bad element empties a header list, whereas in header text only
    // the unusable lines are skipped.
    const Case cases[] = {
        {"lower-case method", R"({"method":"post"})", "POST", 0},
        {"missing method", R"({})", "GET", 0},
        {"number method", R"({"method":5})", "GET", 0},
        {"empty method", R"({"method":""})", "", 0},
        {"header array with a number", R"({"header":[{"key":"a"},5]})", "GET", 0},
        {"header text", "{\"header\":\"Accept: */*\\r\\n\\nX-A:  b : c \\nnovalue\"}", "GET", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto request = Request::decode(json(c.json), plain);
        EXPECT_EQ(request.method, c.method);
        EXPECT_EQ(request.headers.size(), c.headers);
    }
    // The line separator U+2028 also ends a line. So "novalue" has no colon and is skipped, and
    // ":v" becomes a third header with an empty name.
    auto parsed = Request::parseHeaders("Accept: */*\r\n\nX-A:  b : c \nnovalue\u2028:v");
    // Stops the test here on a wrong count, because the lines below index into the list.
    ASSERT_EQ(parsed.size(), 3u);
    EXPECT_EQ(parsed[0].key, "Accept");
    EXPECT_EQ(parsed[0].value, "*/*");
    EXPECT_EQ(parsed[1].key, "X-A");
    // Only the first colon divides name and value; later ones belong to the value, and the spaces
    // around it are trimmed.
    EXPECT_EQ(parsed[1].value, "b : c");
    EXPECT_EQ(parsed[2].key, "");
    EXPECT_EQ(Request::parseHeaderLine(""), std::nullopt);

    // Each broken member falls back on its own, so the readable description still arrives, here
    // from the object form.
    auto broken = Request::decode(json(R"({"url":5,"body":"x","auth":[],"description":{"content":"d"}})"), plain);
    EXPECT_EQ(broken.url.raw, "");
    EXPECT_TRUE(broken.body.isDefault());
    EXPECT_FALSE(broken.auth);
    EXPECT_EQ(broken.description, "d");
    EXPECT_THROW(Request::decode(json("true"), plain), DecodingError);
}

TEST(Request, WritesMinimally)
{
    Request request("GET", "h");
    // Empty path, query, body, auth and description are left out, but the header list is written
    // even when empty.
    EXPECT_EQ(request.encode(plain), json(R"({"method":"GET","header":[],"url":{"raw":"h","host":["h"]}})"));
    request.body.raw = "x";   // mode none that still holds text is written
    request.description = "";
    // Capitals are applied when reading, not when assigning or writing.
    request.method = "get";   // written as held
    auto written = request.encode(plain);
    EXPECT_TRUE(written.member("body"));
    EXPECT_FALSE(written.member("description"));
    EXPECT_FALSE(written.member("auth"));
    EXPECT_EQ(*written.member("method"), JSONValue("get"));
    request.auth = Auth("bearer");
    // Only the auth is compared, since the method comes back as "GET". An auth with a type and no
    // parameters must survive.
    EXPECT_EQ(Request::decode(request.encode(plain), plain).auth, request.auth);
}

TEST(Event, ReadsAndWrites)
{
    struct Case {
        const char* name;
        const char* in;
        std::string script;
        bool disabled;
        const char* out;
    };
    // Lines are joined for editing and split again for writing, so "x\n" gives back "x" and an
    // empty line, and an empty script still writes one empty line. The script id is not kept. Only
    // a real true disables; the text "true" does not. A case without expected output checks the
    // reading alone.
    const Case cases[] = {
        {"exec lines", R"({"listen":"test","script":{"exec":["a","b"],"id":"x"}})", "a\nb", false,
         R"({"listen":"test","script":{"exec":["a","b"],"type":"text/javascript"}})"},
        {"exec text", R"({"listen":"test","script":{"exec":"a"}})", "a", false, nullptr},
        {"script a text", R"({"listen":"test","script":"a"})", "", false, nullptr},
        {"disabled string", R"({"listen":"test","disabled":"true"})", "", false, nullptr},
        {"disabled, trailing newline", R"({"listen":"beforeQuery","disabled":true,"script":{"exec":["x",""]}})", "x\n", true,
         R"({"listen":"beforeQuery","disabled":true,"script":{"exec":["x",""],"type":"text/javascript"}})"},
        {"empty script", R"({"listen":"prerequest"})", "", false, R"({"listen":"prerequest","script":{"exec":[""],"type":"text/javascript"}})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto event = Event::decode(json(c.in), plain);
        EXPECT_EQ(event.script, c.script);
        EXPECT_EQ(event.isDisabled, c.disabled);
        if (c.out)
            EXPECT_EQ(event.encode(plain), json(c.out));
    }
    // Without a text saying what it listens to, an event cannot be placed, so this throws where a
    // bad script does not.
    EXPECT_THROW(Event::decode(json(R"({"script":{}})"), plain), DecodingError);
    EXPECT_THROW(Event::decode(json(R"({"listen":1})"), plain), DecodingError);
    // A name without a title of its own is shown as it stands.
    EXPECT_EQ(Event::Listen {"beforeQuery"}.title(), "beforeQuery");
    EXPECT_EQ(Event::Listen::test().title(), "Post-response");
    auto list = json(R"([null,3,{"listen":"test"}])");
    // The lossy reader skips the elements that fail, null and 3, and keeps the one good event.
    auto lossy = decodeEventsLossy(&list, plain);
    EXPECT_EQ(lossy.size(), 1u);
}

TEST(Event, ScriptOfAKind)
{
    Event first(Event::Listen::prerequest(), "A");
    // A disabled event comes first, because reading and writing treat it differently.
    first.isDisabled = true;
    std::vector<Event> events {first, Event(Event::Listen::prerequest(), "B"), Event(Event::Listen::test(), "T")};
    // Reading passes over the disabled A and takes B.
    EXPECT_EQ(Event::scriptFor(Event::Listen::prerequest(), events), "B");
    // Writing changes the first event of the kind even though it is disabled, and leaves it
    // disabled. The script read afterwards is therefore still B.
    Event::setScript("C", Event::Listen::prerequest(), events);
    EXPECT_EQ(events[0].script, "C");
    EXPECT_TRUE(events[0].isDisabled);
    // An empty script removes that first event, so B moves to the front and T stays.
    Event::setScript("", Event::Listen::prerequest(), events);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].script, "B");
    // With no event of the kind, an empty script adds nothing; only a text with content appends
    // one.
    Event::setScript("", Event::Listen::afterResponse(), events);
    EXPECT_EQ(events.size(), 2u);
    Event::setScript("n", Event::Listen::afterResponse(), events);
    EXPECT_EQ(events.back().listen, Event::Listen::afterResponse());
    EXPECT_EQ(Event::scriptFor(Event::Listen::beforeInvoke(), events), "");
}

TEST(ProtocolProfileBehavior, ReadsTruthValues)
{
    ProtocolProfileBehavior behavior;
    struct Case {
        JSONValue value;
        std::optional<bool> expected;
    };
    // Besides real truth values only the exact texts "true" and "false" count. Other capitals,
    // numbers and null give no value, the same as a missing setting.
    const Case cases[] = {{true, true}, {"true", true}, {"false", false}, {"TRUE", std::nullopt}, {1, std::nullopt}, {JSONValue(), std::nullopt}};
    for (const auto& c : cases) {
        behavior.values["followRedirects"] = c.value;
        EXPECT_EQ(behavior.followRedirects(), c.expected);
    }
    behavior.values.erase("followRedirects");
    EXPECT_EQ(behavior.followRedirects(), std::nullopt);
    behavior.values = {{"strictSSL", "true"}, {"other", 1}};
    // Setting replaces the text form with a real truth value.
    behavior.setStrictSSL(false);
    EXPECT_EQ(behavior.values["strictSSL"], JSONValue(false));
    // No value removes the entry instead of storing null, and settings unknown to the model stay
    // untouched.
    behavior.setStrictSSL(std::nullopt);
    EXPECT_EQ(behavior.values.size(), 1u);
    EXPECT_TRUE(behavior.values.contains("other"));
}
