#pragma once
#include <platform/Error.h>

#include <cstdint>
#include <string>

namespace TrevixKit {

// A transfer that failed after the request was handed to the transfer engine.
class HTTPError final : public KelvorPlatform::Error {
public:
    enum class Kind {
        cannotFindHost,
        cannotConnectToHost,
        timedOut,
        notConnectedToInternet,
        networkConnectionLost,
        serverCertificateUntrusted,
        badURL,
        tooManyRedirects,
        cancelled,
        responseTooLarge,   // the body passed what one response may hold in memory
        headerTooLarge,     // a header line of the response passed maximumHeaderBytes
        other,   // the engine's own text
    };

    explicit HTTPError(Kind kind, std::string detail = {}) : m_kind(kind), m_detail(std::move(detail)) {}
    // The most body bytes one response may hold, after decoding its content coding.
    static constexpr std::int64_t maximumBodyBytes = std::int64_t(1) << 30;
    // The longest header line of a response the transfer engine takes (libcurl's limit).
    static constexpr std::int64_t maximumHeaderBytes = 100 * 1024;
    // From a libcurl result; `detail` is the engine's error text, `osErrno` the system error
    // of a failed connect.
    static HTTPError fromCurl(int curlCode, std::string detail, long osErrno = 0);

    Kind kind() const { return m_kind; }
    const std::string& detail() const { return m_detail; }
    std::string description() const override;

private:
    Kind m_kind;
    std::string m_detail;
};

} // namespace TrevixKit
