/*
 * Tests how a request steers the mock's answer and how the chosen value is written out. The target
 * is split into path and query, MockPreferences combines the Prefer header with the control
 * parameters in that query, and MockAccept ranks the media types on offer. The encoding tests then
 * turn a value into body bytes or header text. Most cases are table rows, so a new rule usually
 * means a new row.
 */
#include <mock/MockPreferences.h>

#include "MockFixtures.h"

#include <gtest/gtest.h>

using namespace TrevixMock;
using Davazure::OpenAPIMediaType;
using Davazure::OpenAPIValue;
using MockTest::request;

namespace {

TEST(MockTarget, SplitsPathAndQuery)
{
    struct Row {
        const char* target;
        const char* path;
        std::vector<QueryItem> query;
    };
    // Scheme and host are cut off, and an empty path becomes "/". In the query, empty parts
    // between "&" are dropped, while a name without a value and a value without a name are both
    // kept. A plus sign reads as a space, so a real plus has to arrive as "%2B". Everything from
    // "#" on is ignored.
    const Row rows[] = {
        {"http://127.0.0.1:4010/pets?limit=2", "/pets", {{"limit", "2"}}},
        {"http://127.0.0.1:4010", "/", {}},
        {"?a=1", "/", {{"a", "1"}}},
        {"*", "*", {}},
        {"/q?a=1&&b&=x", "/q", {{"a", "1"}, {"b", ""}, {"", "x"}}},
        {"/q?a+b=%2B1", "/q", {{"a b", "+1"}}},
        {"/p?x=1#y", "/p", {{"x", "1"}}},
        {"/p%20q?bad=%zz", "/p%20q", {{"bad", "%zz"}}},   // the path stays encoded; a bad escape stays as sent
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.target);
        auto split = splitTarget(row.target);
        EXPECT_EQ(split.path, row.path);
        EXPECT_EQ(split.query, row.query);
    }
}

TEST(MockPreferences, PreferHeaderAndControlParameters)
{
    struct Row {
        std::vector<std::string> prefer;
        const char* target;
        std::optional<int> code;
        std::optional<std::string> example;
        std::optional<bool> dynamic;
    };
    // The last setting with a value wins, even when that value is unusable: "code=404, code=abc"
    // ends with no code. The query is applied after the header, so it can replace or clear what
    // the header set. Names are matched without regard to case, and for dynamic every value shown
    // other than "true" means false, not unset.
    const Row rows[] = {
        {{"code=404"}, "/", 404, std::nullopt, std::nullopt},
        {{"code=404; example=\"missing\""}, "/", 404, "missing", std::nullopt},
        {{"CODE = 201"}, "/", 201, std::nullopt, std::nullopt},
        {{"code=700"}, "/", std::nullopt, std::nullopt, std::nullopt},
        {{"code=404, code=abc"}, "/", std::nullopt, std::nullopt, std::nullopt},
        {{"code=404, code="}, "/", 404, std::nullopt, std::nullopt},      // nothing after "=": ignored
        {{"code=404"}, "/?__code=", std::nullopt, std::nullopt, std::nullopt},   // an empty query value clears it
        {{"code=404"}, "/?__code=201", 201, std::nullopt, std::nullopt},
        {{"code=404"}, "/?__code=abc", std::nullopt, std::nullopt, std::nullopt},
        {{"dynamic=TRUE"}, "/", std::nullopt, std::nullopt, true},
        {{"dynamic=yes"}, "/", std::nullopt, std::nullopt, false},
        {{"return=minimal, respond-async"}, "/", std::nullopt, std::nullopt, std::nullopt},
        {{"example=a", "example=b"}, "/?__example=", std::nullopt, std::nullopt, std::nullopt},
        {{"==code=250"}, "/", 250, std::nullopt, std::nullopt},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.target);
        std::vector<MockHeader> headers;
        for (const auto& value : row.prefer)
            headers.push_back({"Prefer", value});
        const auto incoming = request("GET", row.target, headers);
        // The query goes in already split and decoded, so the control parameters follow the same
        // rules as the table above.
        MockPreferences preferences(incoming, splitTarget(incoming.target).query);
        EXPECT_EQ(preferences.code, row.code);
        EXPECT_EQ(preferences.example, row.example);
        EXPECT_EQ(preferences.dynamic, row.dynamic);
    }
}

std::vector<OpenAPIMediaType> content(std::initializer_list<const char*> types)
{
    std::vector<OpenAPIMediaType> entries;
    // Only the type matters for choosing, so the other fields stay empty.
    for (const char* type : types)
        entries.push_back(OpenAPIMediaType{type, {}, {}, {}, {}, {}, {}});
    return entries;
}

TEST(MockAccept, ChoosesByQualitySpecificityAndPreference)
{
    struct Row {
        std::vector<std::string> accept;
        std::vector<OpenAPIMediaType> entries;
        const char* chosen;   // nullptr: nothing
    };
    const Row rows[] = {
        {{"text/html, application/json;q=0.9"}, content({"application/json", "text/html"}), "text/html"},
        {{"*/*"}, content({"application/xml", "application/json"}), "application/json"},
        {{}, content({"application/xml", "application/json"}), "application/json"},
        {{}, content({"image/png", "text/csv"}), "text/csv"},
        {{"application/json;q=0, */*"}, content({"application/json"}), nullptr},
        {{"application/json;q=0, */*"}, content({"application/json", "image/png"}), "image/png"},
        {{"text/*"}, content({"text/plain"}), "text/plain"},
        {{"image/png"}, content({"*/*"}), "*/*"},
        {{";;", "*"}, content({"application/json"}), "application/json"},   // no usable range: the preferred entry
        {{"image/png;Q=0.5, text/plain;q=abc"}, content({"image/png", "text/plain"}), "text/plain"},
    };
    for (const auto& row : rows) {
        std::vector<MockHeader> headers;
        for (const auto& value : row.accept)
            headers.push_back({"Accept", value});
        const auto incoming = request("GET", "/", headers);
        const auto* chosen = chooseMediaType(row.entries, MockAccept::read(incoming));
        SCOPED_TRACE(row.accept.empty() ? "(none)" : row.accept.front());
        // Must stop the test on null, because the type is read through this pointer further down.
        if (row.chosen)
            ASSERT_TRUE(chosen) << row.chosen;
        if (!row.chosen)
            EXPECT_FALSE(chosen);
        else
            EXPECT_EQ(chosen->type, row.chosen);
    }
    // With no usable range the result is empty, the same as having no Accept header, so the choice
    // falls back to the preferred entry instead of refusing everything.
    EXPECT_FALSE(MockAccept::read(request("GET", "/", {{"Accept", ";"}, {"Accept", "*"}})));
    EXPECT_DOUBLE_EQ(MockAccept::read(request("GET", "/", {{"Accept", "image/png;Q=0.5"}}))->quality("image/png"), 0.5);
}

TEST(MockMediaTypes, EncodesBodiesAndHeaderValues)
{
    const auto hello = OpenAPIValue::string("hello");
    Davazure::OrderedObject object;
    // setValue takes the value first and the name second. The members are written in the order
    // they are set.
    object.setValue(OpenAPIValue::number("1"), "a");
    object.setValue(OpenAPIValue::null(), "b");
    const auto members = OpenAPIValue::object(object);

    struct Row {
        OpenAPIValue value;
        const char* type;
        std::optional<std::string> bytes;
        std::optional<std::string> contentType;
    };
    const Row rows[] = {
        {hello, "application/json", "\"hello\"", "application/json"},
        {hello, "text/plain", "hello", "text/plain"},
        {hello, "image/png", "hello", "image/png"},
        {members, "image/png", std::nullopt, std::nullopt},
        {members, "*/*", "{\n  \"a\": 1,\n  \"b\": null\n}", "application/json"},
        {members, "text/*", "{\n  \"a\": 1,\n  \"b\": null\n}", "text/plain"},
        {hello, "application/vnd.x+json; charset=utf-8", "\"hello\"", "application/vnd.x+json; charset=utf-8"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.type);
        auto encoded = encodeBody(row.value, row.type);
        // Both must be present or both absent, so the expected values can be read safely inside
        // the branch.
        ASSERT_EQ(encoded.has_value(), row.bytes.has_value());
        if (encoded) {
            EXPECT_EQ(textOf(encoded->data), *row.bytes);
            EXPECT_EQ(encoded->contentType, *row.contentType);
        }
    }
    // A null inside an array is left out along with its comma.
    EXPECT_EQ(headerText(OpenAPIValue::array({OpenAPIValue::number("1"), OpenAPIValue::null(), OpenAPIValue::string("a")})), "1,a");
    // In an object, names and values alternate. The null leaves an empty place after its name,
    // hence the comma at the end.
    EXPECT_EQ(headerText(members), "a,1,b,");
    // A null on its own gives no text at all, which differs from an empty header value.
    EXPECT_EQ(headerText(OpenAPIValue::null()), std::nullopt);
    EXPECT_EQ(headerText(OpenAPIValue::boolean(false)), "false");
}

} // namespace
