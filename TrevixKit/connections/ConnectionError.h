#pragma once
#include <TrevixKit/model/Connection.h>
#include <platform/Error.h>

#include <string>

namespace TrevixKit {

// A connection that cannot be resolved, or a message that cannot be built. The description
// is the sentence the user reads, unchanged.
class ConnectionError final : public KelvorPlatform::Error {
public:
    enum class Kind { invalidURL, wrongScheme, invalidMessage };

    // An address that is empty, is no URL or has no host.
    static ConnectionError invalidURL(std::string address);
    // A scheme the kind does not accept.
    static ConnectionError wrongScheme(std::string scheme, Connection::Kind kind);
    // A whole sentence written by whoever throws it.
    static ConnectionError invalidMessage(std::string text);

    Kind kind() const { return m_kind; }
    // The address, the scheme or the sentence.
    const std::string& value() const { return m_value; }
    Connection::Kind connectionKind() const { return m_connectionKind; }

    std::string description() const override;

    bool operator==(const ConnectionError& other) const
    {
        return m_kind == other.m_kind && m_value == other.m_value
            && (m_kind != Kind::wrongScheme || m_connectionKind == other.m_connectionKind);
    }

private:
    ConnectionError(Kind kind, std::string value, Connection::Kind connectionKind = Connection::Kind::websocket)
        : m_kind(kind), m_value(std::move(value)), m_connectionKind(connectionKind) {}
    Kind m_kind;
    std::string m_value;
    Connection::Kind m_connectionKind;
};

} // namespace TrevixKit
