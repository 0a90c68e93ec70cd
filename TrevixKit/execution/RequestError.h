#pragma once
#include <platform/Error.h>

#include <string>

namespace TrevixKit {

// Failures of building a request and of turning a resolved request into what is sent.
class RequestError final : public KelvorPlatform::Error {
public:
    enum class Kind {
        invalidURL,          // the URL text (empty when nothing was entered)
        missingFile,         // the path of a file that can't be read
        invalidMethod,       // a method that is not an HTTP token
        invalidHeaderName,   // a header name that is not an HTTP token
        invalidHeaderValue,  // the name of a header whose value holds CR, LF or NUL
        invalidPartContentType,   // the name of a form field whose content type holds CR, LF or NUL
    };

    static RequestError invalidURL(std::string url);
    static RequestError missingFile(std::string path);
    static RequestError invalidMethod(std::string method);
    static RequestError invalidHeaderName(std::string name);
    static RequestError invalidHeaderValue(std::string name);
    static RequestError invalidPartContentType(std::string fieldName);

    Kind kind() const { return m_kind; }
    // The URL text, file path, method, header name or form field name the error is about.
    const std::string& text() const { return m_text; }
    std::string description() const override;

    bool operator==(const RequestError& other) const { return m_kind == other.m_kind && m_text == other.m_text; }

private:
    RequestError(Kind kind, std::string text) : m_kind(kind), m_text(std::move(text)) {}
    Kind m_kind;
    std::string m_text;
};

} // namespace TrevixKit
