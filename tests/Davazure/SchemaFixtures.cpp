/*
 * Builds small OpenAPI documents from JSON text, picks a named schema out of them and renders
 * violations as plain strings, so tests can state input and expected output as literals. A check
 * usually goes from schemaDocument through component to the validator, and its result through
 * violationTexts.
 */
#include "SchemaFixtures.h"

#include <Davazure/JSONReader.h>
#include <Davazure/JSONStrings.h>

namespace DavazureTest {

using namespace Davazure;

// Both JSON texts are spliced in as they are, without escaping, so each must be a complete JSON
// object.
OpenAPIDocument schemaDocument(std::string_view version, std::string_view schemasJSON, std::string_view pathsJSON)
{
    std::string text;
    if (version == "2.0")
        text = R"({"swagger":"2.0","info":{"title":"t","version":"1"},"paths":)" + std::string(pathsJSON)
            + R"(,"definitions":)" + std::string(schemasJSON) + "}";
    else
        text = R"({"openapi":")" + std::string(version) + R"(","info":{"title":"t","version":"1"},"paths":)" + std::string(pathsJSON)
            + R"(,"components":{"schemas":)" + std::string(schemasJSON) + "}}";
    return OpenAPIDocument::read(text, std::nullopt);
}

OpenAPISchema component(const OpenAPIDocument& document, std::string_view name)
{
    // The name is escaped as a JSON Pointer token, so a component called a/b is looked up as a~1b.
    const std::string pointer = (document.version == "2.0" ? "/definitions" : "/components/schemas") + std::string("/")
        + escapePointerToken(name);
    // A name that isn't found gives a default value instead of a failure, so a misspelt component
    // name isn't reported here.
    const auto* value = document.rootValue().valueAtPointer(pointer);
    return OpenAPISchema{value ? *value : OpenAPIValue(), OpenAPIPlace{0, pointer}};
}

OpenAPIValue json(std::string_view text)
{
    return JSONReader::parse(text);
}

std::vector<std::string> violationTexts(const std::vector<OpenAPIViolation>& violations)
{
    std::vector<std::string> texts;
    for (const auto& violation : violations) {
        std::string kind;
        switch (violation.kind.kind()) {
        case OpenAPIViolation::Kind::Case::missing: kind = "missing"; break;
        case OpenAPIViolation::Kind::Case::mediaType: kind = "mediaType"; break;
        case OpenAPIViolation::Kind::Case::syntax: kind = "syntax"; break;
        // Schema violations are told apart by their keyword, such as maxLength; the other kinds
        // have one fixed word.
        case OpenAPIViolation::Kind::Case::schema: kind = violation.kind.keyword(); break;
        }
        texts.push_back(violation.description() + " (" + kind + ")");
    }
    return texts;
}

} // namespace DavazureTest
