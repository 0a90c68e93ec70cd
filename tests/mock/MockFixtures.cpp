/*
 * Holds the helpers the mock tests share: fixture paths, the parsed pets document, short forms for
 * requests and response text, and a temporary folder tied to an object's lifetime.
 */
#include "MockFixtures.h"

#include <climits>
#include <cstdlib>
#include <stdexcept>

namespace MockTest {

std::filesystem::path fixture(const std::string& name)
{
    return std::filesystem::path(KT_SOURCE_DIR) / "tests" / "fixtures" / "mock" / name;
}

Davazure::OpenAPIDocument petstore()
{
    return Davazure::OpenAPIDocument::read(fixture("petstore.yaml"));
}

TrevixMock::MockRequest request(std::string method, std::string target, std::vector<TrevixMock::MockHeader> headers, std::string body)
{
    return {std::move(method), std::move(target), std::move(headers), TrevixMock::bytesOf(body)};
}

std::string bodyText(const TrevixMock::MockResponse& response)
{
    return std::string(TrevixMock::textOf(response.body));
}

TempFolder::TempFolder()
{
    // An array rather than a pointer to a literal, because mkdtemp writes the chosen name into it.
    char pattern[] = "/tmp/kt-mock-XXXXXX";
    if (!::mkdtemp(pattern))
        throw std::runtime_error("mkdtemp failed");
    char resolved[PATH_MAX];
    // Links are resolved so that tests can compare this path with resolved ones.
    m_path = ::realpath(pattern, resolved) ? resolved : pattern;
}

TempFolder::~TempFolder()
{
    // With an error code the removal reports failure without throwing, which a destructor must not
    // do.
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

} // namespace MockTest
