/*
 * Checks how a request's method and path find an operation: paths and templates are cut into
 * segments, a server's base path may be taken off, and the best-ranked template wins. A match
 * gives a route, a refusal with the allowed methods, or nothing. describe flattens these three
 * outcomes into one line of text, so the tables can hold whole results. Each test keeps its
 * document in a variable that outlives the router made from it.
 */
#include <Davazure/OpenAPIRouter.h>

#include "SchemaFixtures.h"

#include <gtest/gtest.h>

using namespace Davazure;

namespace {

// Parameters are written in the order the route holds them, so an expected text pins that order as
// well as the values.
std::string describe(const OpenAPIRouter::Result& result)
{
    if (const auto* route = std::get_if<OpenAPIRouter::Route>(&result)) {
        std::string text = route->operation->method + " " + route->operation->path + " base=" + route->basePath;
        for (const auto& [name, value] : route->pathParameters)
            text += " " + name + "=" + value;
        return text;
    }
    if (const auto* refused = std::get_if<OpenAPIRouter::MethodNotAllowed>(&result)) {
        std::string text = "405";
        for (const auto& method : refused->allowed)
            text += " " + method;
        return text;
    }
    return "404";
}

OpenAPIDocument documentWith(std::string_view servers, std::string_view paths)
{
    // Both arguments are pasted in as raw JSON, so each must be a complete value, such as [] for
    // no servers.
    return OpenAPIDocument::read(R"({"openapi":"3.1.0","info":{"title":"t","version":"1"},"servers":)" + std::string(servers)
                                     + R"(,"paths":)" + std::string(paths) + "}",
                                 std::nullopt);
}

} // namespace

TEST(OpenAPIRouter, PathSegments)
{
    struct Row { std::string_view text; std::vector<std::string> segments; };
    // One leading and one trailing slash are dropped, and a further one leaves an empty segment:
    // "//pets" gives "" and "pets", but "//" loses both slashes and gives none.
    const Row rows[] = {
        {"/", {}}, {"", {}}, {"/pets", {"pets"}}, {"/pets/", {"pets"}}, {"pets", {"pets"}},
        {"//pets", {"", "pets"}}, {"/pets//", {"pets", ""}}, {"//", {}}, {"/a/b", {"a", "b"}},
    };
    for (const auto& [text, segments] : rows)
        EXPECT_EQ(OpenAPIRouter::pathSegments(text), segments) << text;
}

TEST(OpenAPIRouter, TemplateSegments)
{
    using Part = OpenAPIRouter::Part;
    const auto text = [](std::string value) { return Part{Part::Kind::text, std::move(value)}; };
    const auto variable = [](std::string value) { return Part{Part::Kind::variable, std::move(value)}; };
    EXPECT_EQ(OpenAPIRouter::segment("pets").kind, OpenAPIRouter::Segment::Kind::literal);
    struct Row { std::string_view segment; std::vector<Part> parts; };
    // An unclosed brace is plain text, while {} is a variable with an empty name. Neighbouring
    // variables get no text part between them.
    const Row rows[] = {
        {"{id}", {variable("id")}},
        {"{id}.json", {variable("id"), text(".json")}},
        {"v{major}.{minor}", {text("v"), variable("major"), text("."), variable("minor")}},
        {"{a}{b}", {variable("a"), variable("b")}},
        {"a{b", {text("a{b")}},
        {"{}", {variable("")}},
    };
    for (const auto& [segment, parts] : rows)
        EXPECT_EQ(OpenAPIRouter::segment(segment).parts, parts) << segment;
}

TEST(OpenAPIRouter, Matching)
{
    const auto document = documentWith(R"([{"url":"https://api.example.com/api"}])", R"({
        "/pets": {"get": {}, "post": {}},
        "/pets/": {"put": {}},
        "/pets/{id}": {"get": {}},
        "/pets/mine": {"get": {}},
        "/files/{name}": {"get": {}},
        "/files/{name}.json": {"get": {}},
        "/a/{x}": {"get": {}},
        "/{y}/b": {"get": {}},
        "/{id}/x/{id}": {"get": {}},
        "/v/{a}.{b}": {"get": {}},
        "/dots/{a}.{b}.{c}.json": {"get": {}}
    })");
    // The server URL gives the base /api. A path that starts with it matches with base=/api, and
    // the bare path also matches, with an empty base.
    const OpenAPIRouter router(document);
    struct Row { std::string_view method; std::string_view path; std::string_view result; };
    // A literal beats a variable (/pets/mine), and a variable with text around it beats a bare one
    // (a.json). Methods compare by case, so "get" is refused, with the methods of /pets and /pets/
    // listed together. Escapes are decoded after the split, so a%2Fb stays one segment; the
    // malformed %zz and the + are kept. x.y.z splits at its first dot, and a repeated {id} keeps
    // the later value, 2.
    const Row rows[] = {
        {"GET", "/api/pets", "GET /pets base=/api"},
        {"GET", "/pets", "GET /pets base="},
        {"GET", "/pets/", "GET /pets base="},
        {"PUT", "/pets", "PUT /pets/ base="},          // a template with a trailing slash routes like /pets
        {"get", "/pets", "405 GET POST PUT"},
        {"GET", "/pets//1", "404"},
        {"GET", "/pets/mine", "GET /pets/mine base="},
        {"GET", "/pets/7", "GET /pets/{id} base= id=7"},
        {"GET", "/files/a.json", "GET /files/{name}.json base= name=a"},
        {"GET", "/files/.json", "GET /files/{name} base= name=.json"},   // a variable never matches empty text
        {"GET", "/files/a%2Fb", "GET /files/{name} base= name=a/b"},
        {"GET", "/files/100%zz", "GET /files/{name} base= name=100%zz"},
        {"GET", "/files/a+b", "GET /files/{name} base= name=a+b"},
        {"GET", "/a/b", "GET /a/{x} base= x=b"},
        {"GET", "/1/x/2", "GET /{id}/x/{id} base= id=2"},
        {"GET", "/v/x.y.z", "GET /v/{a}.{b} base= a=x b=y.z"},
        {"GET", "/nothing/here/at/all", "404"},
    };
    for (const auto& [method, path, result] : rows)
        EXPECT_EQ(describe(router.match(method, path)), result) << method << " " << path;
}

TEST(OpenAPIRouter, MethodNotAllowedWithBaseIsFinal)
{
    // With /api taken off, the path fits /items, which has only post. That refusal stands,
    // although the whole path has a get of its own.
    const auto document = documentWith(R"([{"url":"/api"}])", R"({"/items": {"post": {}}, "/api/items": {"get": {}}})");
    const OpenAPIRouter router(document);
    EXPECT_EQ(describe(router.match("GET", "/api/items")), "405 POST");
}

TEST(OpenAPIRouter, FirstOperationWinsOnEqualRanks)
{
    // Both templates fit /p/1 equally well, so the document's order decides; the parameter name a
    // shows which one was taken.
    const auto document = documentWith("[]", R"({"/p/{a}": {"get": {"operationId": "first"}}, "/p/{b}": {"get": {}}})");
    const OpenAPIRouter router(document);
    EXPECT_EQ(describe(router.match("GET", "/p/1")), "GET /p/{a} base= a=1");
}

TEST(OpenAPIRouter, ManyVariablesAgainstALongRunOfDots)
{
    const auto document = documentWith("[]", R"({"/d/{a}.{b}.{c}.json": {"get": {}}})");
    const OpenAPIRouter router(document);
    // Trying each pair of dots as separators would take about 50 million splits here. In the
    // second match a and b take one dot each and two more dots separate them, so c starts at the
    // fifth dot.
    const std::string dots(10000, '.');
    EXPECT_EQ(describe(router.match("GET", "/d/" + dots)), "404");
    EXPECT_EQ(describe(router.match("GET", "/d/" + dots + "x.json")), "GET /d/{a}.{b}.{c}.json base= a=. b=. c=" + dots.substr(4) + "x");
}
