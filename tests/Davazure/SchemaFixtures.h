#pragma once
#include <Davazure/OpenAPIDocument.h>
#include <Davazure/OpenAPIValue.h>
#include <Davazure/OpenAPIViolation.h>

#include <string>
#include <string_view>
#include <vector>

namespace DavazureTest {

// A document of that version ("2.0", "3.0.3", "3.1.0") whose components (definitions in 2.0) hold
// the named schemas of the JSON object text; paths may be given as a JSON object text too.
Davazure::OpenAPIDocument schemaDocument(std::string_view version, std::string_view schemasJSON, std::string_view pathsJSON = "{}");
// The schema of that component, with its place.
Davazure::OpenAPISchema component(const Davazure::OpenAPIDocument& document, std::string_view name);
Davazure::OpenAPIValue json(std::string_view text);

// "at message (keyword)" for schema violations, "at message (missing)" and so on.
std::vector<std::string> violationTexts(const std::vector<Davazure::OpenAPIViolation>& violations);

} // namespace DavazureTest
