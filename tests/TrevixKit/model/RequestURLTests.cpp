/*
 * Checks how address text is cut into parts, kept in step with editable query and path-variable
 * rows, and turned into JSON and back. The URLParts tests cover the cutting alone. The RequestURL
 * tests work both ways: setRaw lets the text drive the rows, and setQuery lets the rows drive the
 * text. Rows are compared as one flattened string, so a mismatch shows key, value, order and
 * switched-off state at once.
 */
#include "ModelTestSupport.h"

#include <TrevixKit/model/Coding.h>
#include <TrevixKit/model/RequestURL.h>
#include <TrevixKit/model/URLParts.h>

#include <gtest/gtest.h>

using namespace TrevixKit;
using namespace ModelTesting;

namespace {
using Opt = std::optional<std::string>;

// Ids aren't part of this text, so a test that needs a row to keep its identity has to compare ids
// itself.
std::string rowsText(const std::vector<KeyValue>& rows)
{
    std::string text;
    for (const auto& r : rows)
        text += r.key + "=" + r.value + (r.isEnabled ? "" : "(off)") + ";";
    return text;
}
} // namespace

TEST(URLParts, Splits)
{
    struct Case {
        const char* text;
        Opt scheme;
        std::string host;
        Opt port;
        std::string path;
        Opt query, fragment;
    };
    // The scheme may start with a digit ("1ab") but "a_b" doesn't qualify, so there the colon
    // stays in the host and "//x" becomes the path. A colon starts a port only before a number or
    // a placeholder, which is why "h:abc" and "h:" stay whole. A part that is absent is nullopt,
    // while a "?" with nothing after it gives an empty query.
    const Case cases[] = {
        {"{{base}}/users/:id?x=1#top", {}, "{{base}}", {}, "/users/:id", "x=1", "top"},
        {"ws://{{host}}:8443/a", "ws", "{{host}}", "8443", "/a", {}, {}},
        {"ws://me:secret@h:9/a", "ws", "me:secret@h", "9", "/a", {}, {}},   // user information stays in the host
        {"ws://[::1]:8080/", "ws", "[::1]", "8080", "/", {}, {}},
        {"ws://{{host}}:{{port}}/api", "ws", "{{host}}", "{{port}}", "/api", {}, {}},
        {"h:abc/x", {}, "h:abc", {}, "/x", {}, {}},
        {"h:/x", {}, "h:", {}, "/x", {}, {}},
        {"1ab://x", "1ab", "x", {}, "", {}, {}},
        {"a_b://x", {}, "a_b:", {}, "//x", {}, {}},
        {"://x", {}, ":", {}, "//x", {}, {}},
        {"a?b#c?d", {}, "a", {}, "", "b", "c?d"},
        {"a?x=/y", {}, "a", {}, "", "x=/y", {}},
        {"h/p?next=ws://x", {}, "h", {}, "/p", "next=ws://x", {}},
        {" \t http://h/x? \u00a0", "http", "h", {}, "/x", "", {}},   // spaces, tabs and no-break spaces trimmed
        {"", {}, "", {}, "", {}, {}},
        {"h:\u0663", {}, "h", "\u0663", "", {}, {}},   // any Unicode number character makes a port
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        URLParts parts(c.text);
        EXPECT_EQ(parts.scheme, c.scheme);
        EXPECT_EQ(parts.host, c.host);
        EXPECT_EQ(parts.port, c.port);
        EXPECT_EQ(parts.path, c.path);
        EXPECT_EQ(parts.queryString, c.query);
        EXPECT_EQ(parts.fragment, c.fragment);
    }
    // string() joins scheme, host, port and path again and leaves out the query and fragment.
    EXPECT_EQ(URLParts("ws://{{h}}:1/a?q#f").string(), "ws://{{h}}:1/a");
}

TEST(URLParts, QueryPairsAndPathVariables)
{
    // Empty pieces, as between "&&", are skipped, and a piece is cut at its first "=", so "z==2"
    // has the value "=2". Nothing is percent-decoded. The third field keeps the piece as written.
    auto query = URLParts("h?x=1&&y&z==2&p=%20").queryPairs();
    ASSERT_EQ(query.size(), 4u);
    EXPECT_EQ(query[0], (URLParts::QueryPair {"x", "1", "x=1"}));
    EXPECT_EQ(query[1], (URLParts::QueryPair {"y", "", "y"}));
    EXPECT_EQ(query[2], (URLParts::QueryPair {"z", "=2", "z==2"}));
    EXPECT_EQ(query[3], (URLParts::QueryPair {"p", "%20", "p=%20"}));
    EXPECT_TRUE(URLParts("h?").queryPairs().empty());
    // A repeated name is listed once, at its first place, and a lone ":" names nothing.
    EXPECT_EQ(URLParts("/a/:id/:id/:x.y/:/b").pathVariableNames(), (std::vector<std::string> {"id", "x.y"}));
}

TEST(RequestURL, SetRawFollowsTheText)
{
    RequestURL url;
    url.query = {row("a", "1"), row("b", "2", false), row("c", "3")};
    auto idA = url.query[0].id, idC = url.query[2].id;
    // Switched-on rows take the new pairs by position: "a" becomes "p" and "c" becomes "q", each
    // with its old id. The switched-off "b" isn't in the text, so it uses up no pair and keeps its
    // place; "r" is appended.
    url.setRaw("?p=1&q=2&r=3");
    EXPECT_EQ(rowsText(url.query), "p=1;b=2(off);q=2;r=3;");
    EXPECT_EQ(url.query[0].id, idA);
    EXPECT_EQ(url.query[2].id, idC);
    url.setRaw("?p=1");
    EXPECT_EQ(rowsText(url.query), "p=1;b=2(off);");

    RequestURL path("/a/:id/:id/:x");
    EXPECT_EQ(rowsText(path.pathVariables), "id=;x=;");
    path.pathVariables[0].value = "7";
    // Path variables are matched by name, not position, so "id" keeps the value 7 while "x" goes
    // away.
    path.setRaw("/b/:id");
    EXPECT_EQ(rowsText(path.pathVariables), "id=7;");
    path.setRaw("/b");
    EXPECT_TRUE(path.pathVariables.empty());
    EXPECT_EQ(RequestURL(" h ").raw, " h ");   // raw is kept untrimmed
}

TEST(RequestURL, SetQueryRewritesTheQueryPart)
{
    RequestURL url("h/p?a=&b=2#f");
    url.setQuery({row("a", ""), row("b", "3")});
    EXPECT_EQ(url.raw, "h/p?a=&b=3#f");   // the piece "a=" keeps its "="
    // With no row switched on, the "?" goes as well, but the fragment stays.
    url.setQuery({row("a", "", false), row("b", "3", false)});
    EXPECT_EQ(url.raw, "h/p#f");
    RequestURL spaced("  ws://h:1/x?old ");
    // The row with neither key nor value writes nothing, and a new row with an empty value is
    // written without "=". Rewriting also trims the outer spaces that the constructor had kept.
    spaced.setQuery({row("", ""), row("n", "")});
    EXPECT_EQ(spaced.raw, "ws://h:1/x?n");
}

TEST(RequestURL, WritesItsParts)
{
    struct Case {
        const char* raw;
        const char* object;
    };
    // The path is cut at slashes after the leading one, so a trailing slash survives as an empty
    // last piece: "/x/" gives "x" and "". A part the address lacks gets no member at all.
    const Case cases[] = {
        {"ws://10.0.0.1:81/x/", R"({"raw":"ws://10.0.0.1:81/x/","protocol":"ws","host":["10","0","0","1"],"port":"81","path":["x",""]})"},
        {"h", R"({"raw":"h","host":["h"]})"},
        {"{{base}}/a", R"({"raw":"{{base}}/a","host":["{{base}}"],"path":["a"]})"},
        {"h/", R"({"raw":"h/","host":["h"],"path":[""]})"},
        {"h/:id?q=1#frag", R"({"raw":"h/:id?q=1#frag","host":["h"],"path":[":id"],"query":[{"key":"q","value":"1"}],
                               "variable":[{"key":"id","value":""}],"hash":"frag"})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.raw);
        EXPECT_EQ(RequestURL(c.raw).encode(plain), json(c.object));
    }
}

TEST(RequestURL, Reads)
{
    struct Case {
        const char* name;
        const char* json;
        std::string raw;
        std::string query;
        std::string variables;
    };
    // When raw is present it decides which switched-on keys are valid. If the stored ones match,
    // the stored rows win, so "a" reads 5 although raw says 1.
    const Case cases[] = {
        {"a string", R"("h/:id?a=1")", "h/:id?a=1", "a=1;", "id=;"},
        {"stored rows whose keys match are taken whole",
         R"({"raw":"h?a=1","query":[{"key":"a","value":"5"},{"key":"z","value":"0","disabled":true}]})", "h?a=1", "a=5;z=0(off);", ""},
        {"keys differ: derived rows then stored switched-off rows",
         R"({"raw":"h?a=1","query":[{"key":"b","value":"2"},{"key":"z","value":"0","disabled":true}]})", "h?a=1", "a=1;z=0(off);", ""},
        {"raw rebuilt from parts",
         R"({"protocol":"ws","host":["10","0","0","1"],"port":8080,"path":["api","users"],"query":[{"key":"q","value":"1"}]})",
         "ws://10.0.0.1:8080/api/users?q=1", "q=1;", ""},
        {"path as text", R"({"protocol":"ws","host":"10.0.0.1","port":"8080","path":"api/users","query":[{"key":"q","value":"1"}]})",
         "ws://10.0.0.1:8080/api/users?q=1", "q=1;", ""},
        {"stored variables keep values, unknown ones dropped",
         R"({"raw":"h/:id/:b","variable":[{"key":"x","value":"1"},{"key":"b","value":"2","description":"d"}]})", "h/:id/:b", "", "id=;b=2;"},
        {"unreadable members take defaults", R"({"raw":7,"query":"x","variable":3})", "", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto url = RequestURL::decode(json(c.json), plain);
        EXPECT_EQ(url.raw, c.raw);
        EXPECT_EQ(rowsText(url.query), c.query);
        EXPECT_EQ(rowsText(url.pathVariables), c.variables);
    }
    // A bad member only falls back to its default, but a value that is neither text nor an object
    // is refused outright.
    EXPECT_THROW(RequestURL::decode(json("5"), plain), DecodingError);
    EXPECT_THROW(RequestURL::decode(json("[]"), plain), DecodingError);
}
