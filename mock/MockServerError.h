/*
 * Holds one failure as a kind plus the detail that belongs to it; as the constructor is private,
 * the static factories decide which detail goes with which kind.
 */
#pragma once
#include <Davazure/OpenAPIError.h>
#include <platform/Error.h>

#include <optional>
#include <string>

namespace TrevixMock {

// Why a mock can't start. description() is the sentence the user reads.
class MockServerError final : public KelvorPlatform::Error {
public:
    enum class Kind { portInUse, invalidPort, file, cannotListen };

    static MockServerError portInUse(std::int64_t port);
    static MockServerError invalidPort(std::int64_t port);
    static MockServerError file(Davazure::OpenAPIError error);
    static MockServerError cannotListen(std::string reason);

    Kind kind() const { return m_kind; }
    // Zero unless the kind is portInUse or invalidPort.
    std::int64_t port() const { return m_port; }
    const std::optional<Davazure::OpenAPIError>& fileError() const { return m_file; }
    const std::string& reason() const { return m_reason; }
    std::string description() const override;

private:
    // Leaves the detail fields at their defaults; the calling factory sets the one its kind uses.
    explicit MockServerError(Kind kind) : m_kind(kind) {}
    Kind m_kind;
    std::int64_t m_port = 0;
    std::optional<Davazure::OpenAPIError> m_file;
    std::string m_reason;
};

} // namespace TrevixMock
