#pragma once
#include <Davazure/OpenAPIDocument.h>

#include <optional>
#include <string>
#include <vector>

namespace DavazureTest {

// The groups of tests/fixtures/openapi/schema-cases.json.
struct SchemaCaseGroup {
    std::string keyword;
    std::string dialect;                 // "3.1" or "3.0"
    Davazure::OpenAPIDocument document;  // the schema is the component S
    struct Row {
        Davazure::OpenAPIValue data;
        bool valid = true;
        std::vector<std::string> violations;
        std::optional<std::string> ajv;   // why ajv's verdict may differ
    };
    std::vector<Row> rows;
};

std::string schemaCasesPath();
std::vector<SchemaCaseGroup> schemaCases();

} // namespace DavazureTest
