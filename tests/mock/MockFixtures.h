#pragma once
#include <Davazure/OpenAPIDocument.h>
#include <mock/MockExchange.h>

#include <filesystem>
#include <string>
#include <vector>

namespace MockTest {

// tests/fixtures/mock/<name>.
std::filesystem::path fixture(const std::string& name);
// The pets document every mock test answers from.
Davazure::OpenAPIDocument petstore();

TrevixMock::MockRequest request(std::string method, std::string target, std::vector<TrevixMock::MockHeader> headers = {},
                                std::string body = {});
std::string bodyText(const TrevixMock::MockResponse& response);

// A fresh folder under /tmp, removed with the object.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

} // namespace MockTest
