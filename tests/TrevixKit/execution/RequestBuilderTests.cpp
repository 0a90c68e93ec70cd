/*
 * Checks how a request, its auth, a set of variables and a few settings turn into the request that
 * will be sent. Many tests run the whole build through a local helper with fixed settings and
 * compare the result; the others call a single RequestBuilder step, handing it the URL text or
 * header list that the step edits in place. Failures are caught as RequestError values and
 * compared whole. Tests that touch the disk share a fixture that makes a new folder for each test
 * and deletes it afterwards.
 */
#include <TrevixKit/execution/RequestBuilder.h>
#include <TrevixKit/execution/VariableContext.h>
#include <TrevixKit/model/Auth.h>
#include <TrevixKit/model/JSONValue.h>
#include <TrevixKit/model/ProtocolProfileBehavior.h>
#include <TrevixKit/model/Request.h>
#include <platform/Text.h>
#include <platform/UUID.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>

using namespace TrevixKit;
using testing::ElementsAre;
using Headers = std::vector<HTTPHeader>;

namespace {

// Rows of this kind serve as variables, headers, path variables and form fields alike. A row is
// enabled unless the test passes false.
KeyValue keyValue(std::string key, std::string value, bool enabled = true)
{
    return KeyValue(std::move(key), std::move(value), std::nullopt, enabled);
}

// The value stays empty because a file row points at its content through src. Without a src the
// row stands for a field with no file chosen.
KeyValue fileRow(std::string key, std::optional<std::string> src)
{
    return KeyValue(std::move(key), "", std::nullopt, true, "file", std::move(src));
}

// Files the attributes under the auth's own type: makeAuth("bearer", {{"token", "abc"}}) puts
// "token" under parameters["bearer"].
Auth makeAuth(std::string type, std::vector<std::pair<std::string, std::string>> attributes)
{
    // The type is not moved from, because the loop below still needs it as the key.
    Auth auth(type);
    // With an empty attribute list the loop adds nothing to parameters, which is the case of basic
    // auth without attributes.
    for (auto& [key, value] : attributes)
        auth.parameters[type].emplace_back(key, JSONValue(value), "string");
    return auth;
}

// The tests see these again in the result: 30 as the timeout, the two flags as followRedirects and
// verifyTLS, and the text as the default User-Agent.
const RequestSettings settings {30, true, true, "KelvorTrevix/1.0"};

// Here the context comes before the behavior, while RequestBuilder::build takes them the other way
// round. A test that needs other settings has to call RequestBuilder::build itself.
ResolvedRequest build(const Request& request, const std::optional<Auth>& auth = std::nullopt,
                      const VariableContext& context = {}, const ProtocolProfileBehavior& behavior = {})
{
    return RequestBuilder::build(request, auth, behavior, context, settings);
}

// Returns the error as a value so that a test can compare its kind and text in one step. Only
// RequestError is caught; any other exception leaves the helper and fails the test.
RequestError buildError(const Request& request, const std::optional<Auth>& auth = std::nullopt,
                        const VariableContext& context = {})
{
    try {
        (void)build(request, auth, context);
    } catch (const RequestError& error) {
        return error;
    }
    // ADD_FAILURE records the failure but does not leave the function, so a value must still be
    // returned. Its text differs from every error the tests expect.
    ADD_FAILURE() << "the build succeeded";
    return RequestError::invalidURL("no error");
}

// A readable file for form and file bodies, removed with the fixture.
class RequestBuilderFiles : public testing::Test {
protected:
    // The random UUID in the folder name keeps test processes that run at the same time out of
    // each other's files.
    void SetUp() override
    {
        m_folder = std::filesystem::temp_directory_path() / ("kt-builder-" + KelvorPlatform::UUID::random().string());
        std::filesystem::create_directories(m_folder);
        m_file = (m_folder / "photo.png").string();
        // The unnamed stream is closed at the end of this statement, so the bytes are on disk
        // before the test body starts. Three letters are not a real image, so a result of
        // image/png has to come from the file name.
        std::ofstream(m_file) << "PNG";
    }
    // Removes the whole folder, so files that a test adds to it need no clean-up of their own. It
    // also runs after a failed assertion.
    void TearDown() override { std::filesystem::remove_all(m_folder); }

    std::filesystem::path m_folder;
    // The path is kept as text because form rows and file bodies take it in that form.
    std::string m_file;
};

} // namespace

// Follows header rows through the build: which rows survive, in what order, and when the default
// headers are added.
TEST(RequestBuilder, HeaderRowsInOrderWithDefaultsLast)
{
    VariableContext context;
    // Variables are resolved in both halves of a header row, so "{{name}}: {{id}}" becomes
    // "X-Trace: 42". The disabled row and the row without a key disappear, while the repeated
    // X-One stays as two headers.
    context.environment = {keyValue("name", "X-Trace"), keyValue("id", "42")};
    Request request("get", "example.test/items",
                    {keyValue("X-One", "1"), keyValue("X-Off", "0", false), keyValue("", "no key"), keyValue("{{name}}", "{{id}}"),
                     keyValue("X-One", "again")});
    const auto resolved = build(request, std::nullopt, context);
    EXPECT_EQ(resolved.method, "GET");
    EXPECT_EQ(resolved.url, "http://example.test/items");
    EXPECT_EQ(resolved.headers, (Headers {{"X-One", "1"},
                                          {"X-Trace", "42"},
                                          {"X-One", "again"},
                                          {"User-Agent", "KelvorTrevix/1.0"},
                                          {"Accept", "*/*"}}));
    // Names in this set are in lower case, whatever the spelling in the header list. It holds only
    // the headers that the build added by itself.
    EXPECT_EQ(resolved.defaultHeaderNames, (std::set<std::string> {"user-agent", "accept"}));

    // A header of the user's suppresses the default of the same name in any letter case. With both
    // given, no default is left to add.
    request.headers = {keyValue("user-agent", "curl/8"), keyValue("ACCEPT", "text/html")};
    EXPECT_TRUE(build(request).defaultHeaderNames.empty());
    // The defaults are decided one by one: an own User-Agent leaves the default Accept in place.
    request.headers = {keyValue("User-Agent", "mine")};
    const auto ownAgent = build(request);
    EXPECT_EQ(ownAgent.defaultHeaderNames, std::set<std::string> {"accept"});
    EXPECT_EQ(ownAgent.headers, (Headers {{"User-Agent", "mine"}, {"Accept", "*/*"}}));
}

// Runs applyAuth on its own for each kind of auth, then once through the whole build to check
// where the header ends up.
TEST(RequestBuilder, Authorization)
{
    VariableContext context;
    context.environment = {keyValue("user", "ana"), keyValue("pass", "s\u00e9cret"), keyValue("empty", "")};
    const Request withUserHeader("GET", "http://h/",
                                 {keyValue("authorization", "mine"), keyValue("X-After", "1")});
    // The default url is the one applyAuth starts from, so a case names a URL only when the auth
    // is expected to change it.
    struct Case {
        std::string name;
        std::optional<Auth> auth;
        Headers expected;
        std::string url = "http://h/";
    };
    // The user's own header is removed only when a new Authorization header takes its place, so an
    // empty bearer token or an API key leaves it alone. Basic auth without attributes still
    // encodes the bare ":", which is "Og==". In the query, "&", "=" and "+" of the API key are
    // escaped, or "a&b=c+d" would read as two items.
    const Case cases[] = {
        {"basic replaces any authorization header and goes last",
         makeAuth("basic", {{"username", "{{user}}"}, {"password", "{{pass}}"}}),
         {{"X-After", "1"}, {"Authorization", "Basic YW5hOnPDqWNyZXQ="}}},
        {"basic without attributes still sends the colon",
         makeAuth("basic", {}),
         {{"X-After", "1"}, {"Authorization", "Basic Og=="}}},
        {"bearer", makeAuth("bearer", {{"token", "abc"}}), {{"X-After", "1"}, {"Authorization", "Bearer abc"}}},
        {"bearer with an empty token keeps the user's header",
         makeAuth("bearer", {{"token", "{{empty}}"}}),
         {{"authorization", "mine"}, {"X-After", "1"}}},
        {"api key in a header by default",
         makeAuth("apikey", {{"key", "X-Key"}, {"value", "k1"}}),
         {{"authorization", "mine"}, {"X-After", "1"}, {"X-Key", "k1"}}},
        {"api key without a key does nothing",
         makeAuth("apikey", {{"key", ""}, {"value", "k1"}, {"in", "query"}}),
         {{"authorization", "mine"}, {"X-After", "1"}}},
        {"api key in the query",
         makeAuth("apikey", {{"key", "api key"}, {"value", "a&b=c+d"}, {"in", "query"}}),
         {{"authorization", "mine"}, {"X-After", "1"}},
         "http://h/?api%20key=a%26b%3Dc%2Bd"},
        {"kinds that can't be sent change nothing", makeAuth("oauth2", {{"accessToken", "t"}}),
         {{"authorization", "mine"}, {"X-After", "1"}}},
        {"noauth", Auth::none(), {{"authorization", "mine"}, {"X-After", "1"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // applyAuth changes both the URL and the headers in place, so each case needs its own
        // copies.
        std::string url = "http://h/";
        Headers headers = {{"authorization", "mine"}, {"X-After", "1"}};
        RequestBuilder::applyAuth(c.auth, context, url, headers);
        EXPECT_EQ(headers, c.expected);
        EXPECT_EQ(url, c.url);
    }
    // Through the whole build: the basic header stays after the user's, before the defaults.
    const auto resolved = build(withUserHeader, makeAuth("basic", {{"username", "a"}, {"password", "b"}}));
    // The user's "authorization" row was first and has been removed, which moves X-After to index
    // 0 and the new header to index 1. "YTpi" is the Base64 form of "a:b".
    EXPECT_EQ(resolved.headers[1], (HTTPHeader {"Authorization", "Basic YTpi"}));
}

// Checks where a new query item is inserted and how its key and value are escaped.
TEST(RequestBuilder, QueryItemsGoBeforeTheFragment)
{
    struct Row {
        std::string url;
        std::string expected;
    };
    const Row rows[] = {
        {"http://h/p?a=1#frag", "http://h/p?a=1&k=v#frag"},
        {"http://h/p#frag?x", "http://h/p?k=v#frag?x"},   // the only "?" is inside the fragment
        {"http://h/p", "http://h/p?k=v"},
        {"http://h/p?", "http://h/p?&k=v"},
    };
    for (const auto& [url, expected] : rows) {
        SCOPED_TRACE(url);
        // addQueryItem edits the string it is given, and the rows are const, so it works on a
        // copy.
        std::string text = url;
        RequestBuilder::addQueryItem("k", "v", text);
        EXPECT_EQ(text, expected);
    }
    std::string text = "http://h/";
    // "?" and "#" in the key must be escaped, or they would end the path or start a fragment. In
    // the value the lone "%" after 50 becomes "%25", while the "%25" after 100 is already an
    // escape and is not encoded again. "+" becomes "%2B", so that it can't be read as a space.
    RequestBuilder::addQueryItem("q?#", "50%+100%25 \u00e9", text);
    EXPECT_EQ(text, "http://h/?q%3F%23=50%25%2B100%25%20%C3%A9");
}

// Checks which characters of a whole URL are escaped and which pass through.
TEST(RequestBuilder, EncodeURL)
{
    struct Row {
        std::string text;
        std::string encoded;
    };
    // "%" counts as an escape only with two hex digits after it, so "%zz" and the cut-off "%4" get
    // their "%" encoded. The last row shows that delimiters stay: here "?", "&", "+" and "#" are
    // the structure of the URL, whereas addQueryItem escapes "?", "#" and "+" as data.
    const Row rows[] = {
        {"%41%zz%", "%41%25zz%25"},   // a valid escape stays, each lone "%" is encoded
        {"a%4", "a%254"},
        {"a b", "a%20b"},
        {"{{x}}", "%7B%7Bx%7D%7D"},
        {"caf\u00e9", "caf%C3%A9"},
        {"\"<>\\^`|", "%22%3C%3E%5C%5E%60%7C"},
        {"http://u:p@h:8/a;b?c=d&e=f+g#h!$'()*,[]", "http://u:p@h:8/a;b?c=d&e=f+g#h!$'()*,[]"},
    };
    for (const auto& [text, encoded] : rows) {
        SCOPED_TRACE(text);
        EXPECT_EQ(RequestBuilder::encodeURL(text), encoded);
    }
}

// Checks path variables, trimming and the default scheme, all handled by resolvedURL.
TEST(RequestBuilder, PathVariablesAndScheme)
{
    VariableContext context;
    context.environment = {keyValue("uid", "7"), keyValue("host", "example.test")};
    // White space around the URL is trimmed before the scheme is added. Only the ":id" in the path
    // is replaced; the ones after "?" and "#" stay as they are.
    RequestURL url(" \t{{host}}/users/:id/:empty/:other?x=:id#:id\n");
    // ":empty" stays in the URL because its value is empty, and ":other" because no row names it.
    // The value "{{uid}}" is itself resolved, to 7.
    url.pathVariables = {keyValue("id", "{{uid}}", false), keyValue("empty", ""), keyValue("id", "{{uid}}")};
    EXPECT_EQ(RequestBuilder::resolvedURL(url, context, "http"), "http://example.test/users/7/:empty/:other?x=:id#:id");

    url = RequestURL("https://h/:a/:a");
    url.pathVariables = {keyValue("a", "1"), keyValue("a", "2")};   // the later row wins
    EXPECT_EQ(RequestBuilder::resolvedURL(url, context, "http"), "https://h/2/2");

    // The "h:" in front of a port must not be taken for a scheme. The last argument of resolvedURL
    // is the scheme put in front of a URL that has none, here "ws".
    url = RequestURL("h:8080/x");
    EXPECT_EQ(RequestBuilder::resolvedURL(url, context, "ws"), "ws://h:8080/x");

    EXPECT_EQ(RequestBuilder::resolvedURL(RequestURL(" \n\t"), context, "http"), "");
}

// Emptiness is judged after the variables are resolved: "{{blank}}" is not empty as written, but
// becomes three spaces and fails like the others. The error carries an empty text in each case,
// and that selects the request to enter a URL as its description.
TEST(RequestBuilder, EmptyURLStopsTheBuild)
{
    VariableContext context;
    context.environment = {keyValue("blank", "   ")};
    for (const char* url : {"", "  ", "{{blank}}"}) {
        SCOPED_TRACE(url);
        const auto error = buildError(Request("GET", url), std::nullopt, context);
        EXPECT_EQ(error, RequestError::invalidURL(""));
        EXPECT_EQ(error.description(), "Enter a URL to send the request.");
    }
}

// The same raw body is kept throughout while only the method changes, so the method alone decides
// whether the body is sent.
TEST(RequestBuilder, MethodsWithoutBody)
{
    Request request("get", "http://h/");
    request.body.mode = RequestBody::Mode::raw;
    request.body.raw = R"({"a":1})";
    // The spelling doesn't matter: "get" and "GET" both drop the body. A dropped body must not
    // leave a Content-Type behind either.
    for (const char* method : {"get", "GET", "head", "COPY", "purge", "Unlock"}) {
        SCOPED_TRACE(method);
        request.method = method;
        const auto resolved = build(request);
        EXPECT_EQ(resolved.body, ResolvedBody::none());
        EXPECT_FALSE(RequestBuilder::hasHeader("content-type", resolved.headers));
        EXPECT_EQ(resolved.method, KelvorPlatform::asciiUppercased(method));
    }
    // DELETE and OPTIONS do keep a body. LOCK sends one although UNLOCK above does not, so the two
    // can't be treated as a pair.
    for (const char* method : {"DELETE", "options", "POST", "LOCK"}) {
        SCOPED_TRACE(method);
        request.method = method;
        const auto resolved = build(request);
        EXPECT_EQ(resolved.body, ResolvedBody::text(R"({"a":1})"));
        EXPECT_TRUE(RequestBuilder::hasHeader("Content-Type", resolved.headers));
    }
}

// Calls RequestBuilder::body directly. It returns the body and adds the matching Content-Type to
// the header list passed in.
TEST(RequestBuilder, RawAndUrlencodedBodies)
{
    VariableContext context;
    context.environment = {keyValue("v", "1")};
    struct Row {
        RequestBody::Language language;
        std::string contentType;
    };
    const Row rows[] = {
        {RequestBody::Language::text, "text/plain"},
        {RequestBody::Language::javascript, "application/javascript"},
        {RequestBody::Language::json, "application/json"},
        {RequestBody::Language::html, "text/html"},
        {RequestBody::Language::xml, "application/xml"},
    };
    for (const auto& [language, contentType] : rows) {
        SCOPED_TRACE(contentType);
        RequestBody body;
        body.mode = RequestBody::Mode::raw;
        body.language = language;
        // Variables are resolved inside the raw text, whatever its language.
        body.raw = "v={{v}}";
        Headers headers;
        EXPECT_EQ(RequestBuilder::body(body, context, headers), ResolvedBody::text("v=1"));
        EXPECT_EQ(headers, (Headers {{"Content-Type", contentType}}));
        // A Content-Type of the user's own, in any letter case, stays alone.
        headers = {{"content-type", "text/x-mine"}};
        (void)RequestBuilder::body(body, context, headers);
        EXPECT_EQ(headers, (Headers {{"content-type", "text/x-mine"}}));
    }

    // The disabled row and the row without a key are dropped, while both rows named "a" stay, in
    // their order. The list appends a repeated name instead of overwriting it.
    RequestBody form;
    form.mode = RequestBody::Mode::urlencoded;
    form.urlencoded = {keyValue("a", "{{v}}"), keyValue("off", "x", false), keyValue("", "no key"), keyValue("a", "2")};
    Headers headers;
    EXPECT_EQ(RequestBuilder::body(form, context, headers),
              ResolvedBody::urlencoded({{"a", "1"}, {"a", "2"}}));
    EXPECT_EQ(headers, (Headers {{"Content-Type", "application/x-www-form-urlencoded"}}));
}

// Checks the JSON object built from a GraphQL query and its variables text.
TEST(RequestBuilder, GraphQLBody)
{
    VariableContext context;
    context.environment = {keyValue("id", "7"), keyValue("path", "a/b")};
    struct Row {
        std::string variables;
        std::optional<JSONValue> expected;   // the "variables" member, none when left out
    };
    // Variables are put into the text before it is parsed. That is why the unquoted {{id}} works:
    // it becomes the number 7, where the raw text would not be valid JSON. The white space around
    // the first text does no harm.
    const Row rows[] = {
        {R"( {"id": {{id}}, "p": "{{path}}"} )", JSONValue(JSONObject {{"id", 7}, {"p", "a/b"}})},
        {"[1, 2]", JSONValue(JSONArray {1, 2})},
        {"5", std::nullopt},            // not an object or array
        {"{not json", std::nullopt},    // dropped without an error
        {"  \n ", std::nullopt},
    };
    for (const auto& [variables, expected] : rows) {
        SCOPED_TRACE(variables);
        RequestBody body;
        body.mode = RequestBody::Mode::graphql;
        body.graphQLQuery = "query { user(path: \"{{path}}\") }";
        body.graphQLVariables = variables;
        Headers headers;
        const auto resolved = RequestBuilder::body(body, context, headers);
        // ASSERT ends the test here, since std::get on another kind of body would throw.
        ASSERT_EQ(resolved.kind(), ResolvedBody::Kind::text);
        const std::string& text = std::get<ResolvedBody::Text>(resolved.value).text;
        EXPECT_EQ(text.find("\\/"), std::string::npos);   // "/" is not escaped
        // The sent text is parsed again and compared by member, so the test doesn't depend on
        // spacing or the order of the members.
        const JSONValue sent = JSONValue::parse(text);
        EXPECT_EQ(*sent.member("query"), JSONValue("query { user(path: \"a/b\") }"));
        // Left-out variables mean that the member is absent, not that it is null or an empty
        // object.
        if (expected)
            EXPECT_EQ(*sent.member("variables"), *expected);
        else
            EXPECT_EQ(sent.member("variables"), nullptr);
        EXPECT_EQ(headers, (Headers {{"Content-Type", "application/json"}}));
    }
}

// Builds a form with text and file rows, then an empty one, and checks the parts, the boundary and
// the Content-Type.
TEST_F(RequestBuilderFiles, MultipartBody)
{
    VariableContext context;
    context.environment = {keyValue("field", "name"), keyValue("v", "Ana")};
    RequestBody body;
    body.mode = RequestBody::Mode::formdata;
    KeyValue typed = keyValue("meta", "{}");
    typed.contentType = "application/json";
    KeyValue typedFile = fileRow("doc", m_file);
    typedFile.contentType = "image/x-mine";
    // A text part gets a content type only if its row has one. A file part without one gets it
    // from the file name, here image/png, and a type set on the row takes precedence. The disabled
    // row yields no part.
    body.formdata = {keyValue("{{field}}", "{{v}}"), typed, fileRow("{{field}}-photo", m_file), typedFile,
                     keyValue("off", "x", false)};
    Headers headers = {{"CONTENT-TYPE", "application/json"}, {"X-Other", "1"}};
    const auto resolved = RequestBuilder::body(body, context, headers);
    ASSERT_EQ(resolved.kind(), ResolvedBody::Kind::multipart);
    const auto& multipart = std::get<ResolvedBody::Multipart>(resolved.value);
    // The boundary is a fixed prefix followed by 32 upper-case hex digits.
    EXPECT_TRUE(std::regex_match(multipart.boundary, std::regex("----KelvorTrevixBoundary[0-9A-F]{32}")));
    EXPECT_THAT(multipart.parts, ElementsAre(FormPart {"name", "Ana", std::nullopt, std::nullopt},
                                             FormPart {"meta", "{}", std::nullopt, "application/json"},
                                             FormPart {"name-photo", "", m_file, "image/png"},
                                             FormPart {"doc", "", m_file, "image/x-mine"}));
    // The user's Content-Type can't carry this boundary, so it goes.
    EXPECT_EQ(headers, (Headers {{"X-Other", "1"}, {"Content-Type", "multipart/form-data; boundary=" + multipart.boundary}}));

    // The same body is built again without rows. A second call draws a new boundary instead of
    // reusing the first.
    body.formdata.clear();
    const auto empty = RequestBuilder::body(body, context, headers);
    const auto& emptyBoundary = std::get<ResolvedBody::Multipart>(empty.value).boundary;
    EXPECT_NE(emptyBoundary, multipart.boundary);
    const auto bytes = empty.data();
    // data() returns an optional, which is dereferenced on the next line, so the test has to stop
    // here if it is empty.
    ASSERT_TRUE(bytes);
    EXPECT_EQ(std::string(bytes->begin(), bytes->end()), "--" + emptyBoundary + "--\r\n");
}

// A file body carries just the path, and its Content-Type comes from the ".png" ending.
TEST_F(RequestBuilderFiles, FileBody)
{
    RequestBody body;
    body.mode = RequestBody::Mode::file;
    body.file = m_file;
    Headers headers;
    EXPECT_EQ(RequestBuilder::body(body, {}, headers), ResolvedBody::file(m_file));
    EXPECT_EQ(headers, (Headers {{"Content-Type", "image/png"}}));
}

// The build itself refuses a missing or unsuitable file, so the error appears before anything is
// sent.
TEST_F(RequestBuilderFiles, FilesThatCantBeReadStopTheBuild)
{
    const std::string absent = (m_folder / "gone.txt").string();
    const std::string folder = m_folder.string();
    struct Row {
        std::string name;
        RequestBody body;
        RequestError error;
    };
    // The text row comes first, so the file row has index 1, which the copy below relies on when
    // it sets src.
    RequestBody noSource;
    noSource.mode = RequestBody::Mode::formdata;
    noSource.formdata = {keyValue("ok", "1"), fileRow("upload", std::nullopt)};
    RequestBody missingSource = noSource;
    missingSource.formdata[1].src = absent;
    RequestBody noFile;
    noFile.mode = RequestBody::Mode::file;
    RequestBody missingFile = noFile;
    missingFile.file = absent;
    RequestBody folderFile = noFile;
    folderFile.file = folder;
    RequestBody deviceFile = noFile;
    deviceFile.file = "/dev/null";
    // The error names the path when there is one. Without a path it names the form field,
    // "upload", and for a file body with nothing chosen the text is empty. A folder and a device
    // exist on disk but are still refused, as neither is a regular file.
    const Row rows[] = {
        {"form file without a path", noSource, RequestError::missingFile("upload")},
        {"form file that is gone", missingSource, RequestError::missingFile(absent)},
        {"no body file chosen", noFile, RequestError::missingFile("")},
        {"body file that is gone", missingFile, RequestError::missingFile(absent)},
        {"a folder is not a file", folderFile, RequestError::missingFile(folder)},
        {"nor is a device", deviceFile, RequestError::missingFile("/dev/null")},
    };
    for (const auto& [name, body, error] : rows) {
        SCOPED_TRACE(name);
        // The method has to be one that sends a body, since a GET would drop it.
        Request request("POST", "http://h/");
        request.body = body;
        EXPECT_EQ(buildError(request), error);
    }
    // The message shows only the last part of the path, while the error value keeps all of it.
    EXPECT_EQ(RequestError::missingFile(absent).description(), "The file “gone.txt” can’t be read. Choose it again.");
}

// Each row puts a character into one field that would change the request if it were written out,
// and the build must stop with an error naming that field.
TEST(RequestBuilder, FieldsThatWouldBreakTheRequestAreRefused)
{
    VariableContext context;
    // The length 3 is needed because the literal would otherwise end at its NUL, leaving just "a".
    context.environment = {keyValue("crlf", "a\r\nInjected: yes"), keyValue("spaced", "X Bad"), keyValue("nul", std::string("a\0b", 3))};
    struct Row {
        std::string name;
        Request request;
        std::optional<Auth> auth;
        RequestError error;
    };
    // A valid part comes before the tested one, so the check has to look past the first part and
    // name "meta".
    const auto formRequest = [](std::string contentType) {
        Request request("POST", "http://h/");
        request.body.mode = RequestBody::Mode::formdata;
        KeyValue part = keyValue("meta", "{}");
        part.contentType = std::move(contentType);
        request.body.formdata = {keyValue("ok", "1"), part};
        return request;
    };
    // The checks see resolved text: "{{spaced}}" is reported as "X Bad". A bad value is reported
    // by its header's name, not by its content. Headers that come from auth go through the same
    // checks, so a bearer token with a line break is reported under Authorization.
    const Row rows[] = {
        {"value with a line break", Request("GET", "http://h/", {keyValue("X-A", "{{crlf}}")}), std::nullopt,
         RequestError::invalidHeaderValue("X-A")},
        {"form part content type with a line break", formRequest("application/json\r\nX-Evil: 1"), std::nullopt,
         RequestError::invalidPartContentType("meta")},
        {"form part content type with NUL", formRequest(std::string("text/plain\0x", 12)), std::nullopt,
         RequestError::invalidPartContentType("meta")},
        {"value with NUL", Request("GET", "http://h/", {keyValue("X-A", "{{nul}}")}), std::nullopt,
         RequestError::invalidHeaderValue("X-A")},
        {"name that is not a token", Request("GET", "http://h/", {keyValue("{{spaced}}", "1")}), std::nullopt,
         RequestError::invalidHeaderName("X Bad")},
        {"api key header name", Request("GET", "http://h/"),
         makeAuth("apikey", {{"key", "X: y"}, {"value", "1"}}), RequestError::invalidHeaderName("X: y")},
        {"bearer token with a line break", Request("GET", "http://h/"), makeAuth("bearer", {{"token", "{{crlf}}"}}),
         RequestError::invalidHeaderValue("Authorization")},
        {"method that is not a token", Request("GE T", "http://h/"), std::nullopt, RequestError::invalidMethod("GE T")},
        {"empty method", Request("", "http://h/"), std::nullopt, RequestError::invalidMethod("")},
    };
    for (const auto& [name, request, auth, error] : rows) {
        SCOPED_TRACE(name);
        EXPECT_EQ(buildError(request, auth, context), error);
    }
}

// Checks which source wins when both the settings and the request's own behavior values speak
// about redirects and certificates.
TEST(RequestBuilder, RedirectsCertificatesAndTimeout)
{
    const Request request("GET", "https://h/");
    auto resolved = build(request);
    EXPECT_TRUE(resolved.followRedirects);
    EXPECT_TRUE(resolved.verifyTLS);
    EXPECT_EQ(resolved.timeout, 30);

    ProtocolProfileBehavior behavior;
    // Behavior values override the settings, which are both true here. The text "false" is
    // accepted as well as the JSON value false.
    behavior.values["followRedirects"] = JSONValue(false);
    behavior.values["strictSSL"] = JSONValue("false");
    resolved = build(request, std::nullopt, {}, behavior);
    EXPECT_FALSE(resolved.followRedirects);
    EXPECT_FALSE(resolved.verifyTLS);

    behavior.values["followRedirects"] = JSONValue(true);
    behavior.values["strictSSL"] = JSONValue(1);   // not a truth value: the setting applies
    // Both flags are false here, which tells the sources apart: redirects are followed only
    // because the behavior says so, and verifyTLS is false because the number 1 is ignored. The
    // timeout of 0 is passed on unchanged.
    const RequestSettings strict {0, false, false, "UA"};
    resolved = RequestBuilder::build(request, std::nullopt, behavior, {}, strict);
    EXPECT_TRUE(resolved.followRedirects);
    EXPECT_FALSE(resolved.verifyTLS);
    EXPECT_EQ(resolved.timeout, 0);
}

// A variable without a value does not fail the build. Its reference stays as text, and the braces
// are escaped like any other character a URL can't hold.
TEST(RequestBuilder, UnknownReferencesReachTheServerEncoded)
{
    const auto resolved = build(Request("GET", "http://h/{{missing}}/a b"));
    EXPECT_EQ(resolved.url, "http://h/%7B%7Bmissing%7D%7D/a%20b");
}

// Checks that quotes and line breaks in field and file names can't end the header line of a part.
TEST_F(RequestBuilderFiles, MultipartNamesCannotBreakTheBody)
{
    // The file really exists under this name, with a quote and a line break in it, because its
    // content is read further down.
    const std::string oddFile = (m_folder / "we\"ird\nname.txt").string();
    std::ofstream(oddFile) << "data";
    VariableContext context;
    context.environment = {keyValue("field", "a\"b\r\nX-Injected: yes")};
    RequestBody body;
    body.mode = RequestBody::Mode::formdata;
    body.formdata = {keyValue("{{field}}", "v"), fileRow("f\"", oddFile)};
    Headers headers;
    const auto resolved = RequestBuilder::body(body, context, headers);
    const auto& multipart = std::get<ResolvedBody::Multipart>(resolved.value);
    EXPECT_EQ(multipart.parts[0].name, "a\"b\r\nX-Injected: yes");   // kept as resolved
    const auto bytes = resolved.data();
    ASSERT_TRUE(bytes);
    const std::string b = multipart.boundary;
    // Names are escaped only when the bytes are made: a quote becomes %22, CR %0D and LF %0A. The
    // would-be header therefore stays inside the quoted name. The ".txt" ending gives text/plain.
    EXPECT_EQ(std::string(bytes->begin(), bytes->end()),
              "--" + b + "\r\nContent-Disposition: form-data; name=\"a%22b%0D%0AX-Injected: yes\"\r\n\r\nv\r\n"
              "--" + b + "\r\nContent-Disposition: form-data; name=\"f%22\"; filename=\"we%22ird%0Aname.txt\"\r\n"
              "Content-Type: text/plain\r\n\r\ndata\r\n--" + b + "--\r\n");
}
