#pragma once
#include <Davazure/OpenAPIDocument.h>
#include <mock/MockExchange.h>
#include <mock/MockLog.h>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

// The texts the user reads about a mock's answers and calls. Request texts hide credentials and
// secret-looking values behind the mask. Pure; any thread.
namespace TrevixMock::MockText {

inline constexpr std::string_view mask = "\u2022\u2022\u2022\u2022";

// "200 · built from the schema".
std::string answerLabel(const std::string& status, const MockAnswer::Body& body);
inline std::string label(const MockAnswer& answer) { return answerLabel(answer.status, answer.body); }
// "http://127.0.0.1:4010/api".
std::string address(int port, const Davazure::OpenAPIDocument* document);
std::string operationCount(std::int64_t count);
// "Swagger 2.0", "OpenAPI 3.1.0".
std::string version(const std::string& version);
std::string summary(const MockOutcome& outcome);
std::string explanation(const MockCall& call);
// "curl", "Firefox", "a browser"; none without a User-Agent.
std::optional<std::string> client(const MockRequest& request);
std::string requestText(const MockCall& call);
std::string responseText(const MockCall& call);
std::string target(std::string_view target);
std::string duration(std::chrono::steady_clock::duration duration);
bool isSecretName(std::string_view name);
std::string maskedHeaderValue(std::string_view name, std::string_view value);
std::string maskedQueryItem(std::string_view item);
std::string bodyPreview(const Bytes& stored, std::int64_t size);
std::string byteCount(std::int64_t count);

} // namespace TrevixMock::MockText
