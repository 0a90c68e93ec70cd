// The schema cases of the fixture: every row's verdict and violations.
#include <Davazure/SchemaValidator.h>

#include "SchemaCases.h"
#include "SchemaFixtures.h"

#include <gtest/gtest.h>

using namespace Davazure;

TEST(SchemaCases, VerdictsAndViolations)
{
    const auto groups = DavazureTest::schemaCases();
    // An empty fixture would let the loops below pass without checking anything.
    ASSERT_FALSE(groups.empty());
    for (const auto& group : groups) {
        for (const auto& row : group.rows) {
            SCOPED_TRACE(group.keyword + " " + row.data.jsonText(false));
            const auto violations = DavazureTest::violationTexts(
                SchemaValidator::validate(row.data, DavazureTest::component(group.document, "S"), "body", group.document,
                                          SchemaValidator::Direction::request, OpenAPIViolation::Location::body, 50));
            // Together the two checks also bind the fixture: a row marked invalid must list its
            // violation texts, in the order they are reported, and a valid row must list none.
            EXPECT_EQ(violations.empty(), row.valid);
            EXPECT_EQ(violations, row.violations);
        }
    }
}
