#include <TrevixKit/connections/ConnectionError.h>
#include <TrevixKit/connections/ConnectionKindRules.h>

#include <platform/Translate.h>

#include <algorithm>

namespace TrevixKit {

ConnectionError ConnectionError::invalidURL(std::string address)
{
    return ConnectionError(Kind::invalidURL, std::move(address));
}

ConnectionError ConnectionError::wrongScheme(std::string scheme, Connection::Kind kind)
{
    return ConnectionError(Kind::wrongScheme, std::move(scheme), kind);
}

ConnectionError ConnectionError::invalidMessage(std::string text)
{
    return ConnectionError(Kind::invalidMessage, std::move(text));
}

std::string ConnectionError::description() const
{
    using KelvorPlatform::tr;
    switch (m_kind) {
    case Kind::invalidURL:
        if (m_value.empty())
            return tr("Enter an address to connect to.");
        return "\u201C" + m_value + tr("\u201D is not a valid address.");
    case Kind::wrongScheme: {
        std::vector<std::string> schemes;
        for (auto scheme : ConnectionKindRules::schemes(m_connectionKind))
            schemes.push_back(std::string(scheme) + "://");
        std::sort(schemes.begin(), schemes.end());
        return std::string(Connection::title(m_connectionKind)) + tr(" can\u2019t use \u201C") + m_value
            + tr("://\u201D. Use ") + alternativesList(schemes) + ".";
    }
    case Kind::invalidMessage:
        return m_value;
    }
    return m_value;
}

} // namespace TrevixKit
