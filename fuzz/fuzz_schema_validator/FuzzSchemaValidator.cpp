// Validates a value against the schemas of a document, both made from the input: the first line
// is the version, the second the components' schemas (a JSON object), the rest the value. Every
// component is checked in both directions, and the value is routed and checked as a request.
#include <Davazure/JSONReader.h>
#include <Davazure/OpenAPIDocument.h>
#include <Davazure/OpenAPIRouter.h>
#include <Davazure/RequestChecker.h>
#include <Davazure/SchemaValidator.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

using namespace Davazure;

// Splits the input at its first two line breaks and builds a document from the version and the
// schemas. The remaining value is validated against each component schema, then reused as path,
// query and body of a POST that goes through the router and the request checker. Input that
// doesn't parse is dropped early. Apart from crashes, the one promise checked is that a violation
// list keeps to its limit.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto firstBreak = bytes.find('\n');
    // Without the test, npos + 1 would wrap to 0 and search the input again from its start.
    const auto secondBreak = firstBreak == std::string_view::npos ? firstBreak : bytes.find('\n', firstBreak + 1);
    if (secondBreak == std::string_view::npos)
        return 0;
    const std::string version(bytes.substr(0, firstBreak));
    // For "3.1.0", "{}" and "5" on three lines the breaks are at 5 and 8, so this takes 8 - 5 - 1
    // = 2 characters from position 6.
    const std::string_view schemas = bytes.substr(firstBreak + 1, secondBreak - firstBreak - 1);
    const std::string_view valueText = bytes.substr(secondBreak + 1);
    // The version is pasted inside a JSON string, which a quote would end and a backslash would
    // alter.
    if (version.find_first_of("\"\\") != std::string::npos)
        return 0;
    // The references point at a component named S, so the input has to define S for them to
    // resolve. The path puts two parameters in one segment, split by a dot.
    const std::string text = R"({"openapi":")" + version + R"(","info":{"title":"f","version":"1"},"paths":{"/p/{a}.{b}":{"post":{
        "parameters":[{"name":"a","in":"path","required":true,"schema":{"$ref":"#/components/schemas/S"}},
                      {"name":"q","in":"query","schema":{"$ref":"#/components/schemas/S"}}],
        "requestBody":{"content":{"application/json":{"schema":{"$ref":"#/components/schemas/S"}}}}}}},
        "components":{"schemas":)" + std::string(schemas) + "}}";
    OpenAPIDocument document;
    OpenAPIValue value;
    try {
        document = OpenAPIDocument::read(text, std::nullopt);
        value = JSONReader::parse(valueText);
    } catch (const KelvorPlatform::Error&) {
        return 0;
    }
    const auto* components = document.rootValue().valueAtPointer("/components/schemas");
    if (!components || !components->isObject())
        return 0;
    for (const auto& entry : *components->objectValue()) {
        const OpenAPISchema schema{entry.value, OpenAPIPlace{0, "/components/schemas/" + entry.key}};
        for (const auto direction : {SchemaValidator::Direction::request, SchemaValidator::Direction::response}) {
            const auto list = SchemaValidator::validate(value, schema, "body", document, direction, OpenAPIViolation::Location::body, 20);
            if (list.size() > 20)
                std::abort();
        }
    }
    const OpenAPIRouter router(document);
    // Starts with the document's fixed "/p/" so that matching depends on the value: "1.2" gives
    // "/p/1.2", which has the shape of the template.
    const auto route = router.match("POST", "/p/" + std::string(valueText.substr(0, 64)));
    if (const auto* found = std::get_if<OpenAPIRouter::Route>(&route)) {
        OpenAPIRequest request;
        request.pathParameters = found->pathParameters;
        request.query = {{"q", std::string(valueText.substr(0, 32))}};
        request.headers = {{"Content-Type", "application/json"}};
        // The body is the raw text, not the parsed value, so the checker has to read it itself.
        request.body.assign(valueText.begin(), valueText.end());
        (void)RequestChecker::check(request, *found->operation, document, 50);
    }
    return 0;
}
