#pragma once
#include <platform/Error.h>

#include <string>

namespace TrevixKit {

// Why a cURL command line could not be imported. The description is the sentence the user reads.
class CurlError final : public KelvorPlatform::Error {
public:
    enum class Kind { notCurl, missingURL, unterminatedQuote };

    static CurlError notCurl() { return CurlError(Kind::notCurl); }
    static CurlError missingURL() { return CurlError(Kind::missingURL); }
    static CurlError unterminatedQuote() { return CurlError(Kind::unterminatedQuote); }

    Kind kind() const { return m_kind; }
    std::string description() const override;
    bool operator==(const CurlError& other) const { return m_kind == other.m_kind; }

private:
    explicit CurlError(Kind kind) : m_kind(kind) {}
    Kind m_kind;
};

} // namespace TrevixKit
