/*
 * Loads the JSON fixture of schema cases into groups a test can loop over. For each group it
 * collects the schema under the name S together with its helper schemas, builds a small OpenAPI
 * document around them, and then copies the rows of values and expected results. The required
 * members of the fixture are dereferenced without a check, so a new group has to carry them with
 * the right types.
 */
#include "SchemaCases.h"

#include "SchemaFixtures.h"

#include <Davazure/JSONReader.h>

#include <fstream>
#include <sstream>

namespace DavazureTest {

using namespace Davazure;

std::string schemaCasesPath()
{
    return std::string(KT_SOURCE_DIR) + "/tests/fixtures/openapi/schema-cases.json";
}

std::vector<SchemaCaseGroup> schemaCases()
{
    std::ifstream file(schemaCasesPath());
    std::stringstream text;
    text << file.rdbuf();
    const auto root = JSONReader::parse(text.str());
    std::vector<SchemaCaseGroup> groups;
    for (const auto& entry : *root.value("groups")->arrayValue()) {
        SchemaCaseGroup group;
        group.keyword = *entry.value("keyword")->stringValue();
        group.dialect = *entry.value("dialect")->stringValue();
        OrderedObject schemas;
        schemas.setValue(*entry.value("schema"), "S");
        // Helper schemas join S under their own names, so S can reach them with a $ref into the
        // components.
        if (const auto* others = entry.value("schemas")) {
            for (const auto& other : *others->objectValue())
                schemas.setValue(other.value, other.key);
        }
        // Only the exact text "3.0" selects 3.0.3; any other dialect is read as 3.1.0.
        group.document = schemaDocument(group.dialect == "3.0" ? "3.0.3" : "3.1.0", OpenAPIValue::object(schemas).jsonText(false));
        for (const auto& row : *entry.value("rows")->arrayValue()) {
            SchemaCaseGroup::Row item;
            item.data = *row.value("data");
            item.valid = *row.value("valid")->boolValue();
            if (const auto* violations = row.value("violations")) {
                for (const auto& text : *violations->arrayValue())
                    item.violations.push_back(*text.stringValue());
            }
            if (const auto* ajv = row.value("ajv"))
                item.ajv = *ajv->stringValue();
            group.rows.push_back(std::move(item));
        }
        groups.push_back(std::move(group));
    }
    return groups;
}

} // namespace DavazureTest
