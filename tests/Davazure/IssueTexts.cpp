/*
 * Collects what description() gives for each issue, so tests can compare a whole list with one
 * EXPECT_EQ.
 */
#include <tests/Davazure/IssueTexts.h>

namespace DavazureTest {

std::vector<std::string> issueTexts(const Davazure::OpenAPIDocument& document)
{
    std::vector<std::string> texts;
    for (const auto& issue : document.issues)
        texts.push_back(issue.description());
    return texts;
}

} // namespace DavazureTest
