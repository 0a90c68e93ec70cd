#pragma once
#include <Davazure/OpenAPIValue.h>
#include <mock/MockExchange.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

// The wire formats any answer of the mock may carry: reason phrases, problem documents
// (application/problem+json) and CORS headers. Pure functions; any thread.
namespace TrevixMock {

inline constexpr const char* problemContentType = "application/problem+json";

// "Not Found" for 404, "Status 299" for other codes of 100…599, "Unknown" outside.
std::string reasonPhrase(int status);

// {"type": "about:blank", "title", "status", "detail"?, members…} as pretty JSON. An absent
// title is the status's reason phrase; a member with a key already there replaces its value.
Bytes problemDocument(int status, const std::optional<std::string>& title, const std::optional<std::string>& detail,
                      const std::vector<std::pair<std::string, Davazure::OpenAPIValue>>& members = {});

// The headers of the answer to a CORS preflight.
std::vector<MockHeader> preflightHeaders(const MockRequest& request, const std::string& origin);
// The CORS headers appended after an answer's own headers.
std::vector<MockHeader> corsHeaders(const std::string& origin, const std::vector<MockHeader>& responseHeaders);

} // namespace TrevixMock
