/*
 * Builds connection errors that hold only the offending text and its kind, and composes the
 * translated sentence anew each time description() is called.
 */
#include <TrevixKit/connections/ConnectionError.h>
#include <TrevixKit/connections/ConnectionKindRules.h>

#include <platform/OutsideMarks.h>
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
        // An empty address gets its own sentence, since quoting it would show an empty pair of
        // quotation marks.
        if (m_value.empty())
            return tr("Enter an address to connect to.");
        return tr("\u201C%1\u201D is not a valid address.", {KelvorPlatform::markedName(m_value)});
    case Kind::wrongScheme: {
        std::vector<std::string> schemes;
        for (auto scheme : ConnectionKindRules::schemes(m_connectionKind))
            schemes.push_back(std::string(scheme) + "://");
        std::sort(schemes.begin(), schemes.end());
        return tr("%1 can\u2019t use \u201C%2://\u201D. Use %3.", {Connection::title(m_connectionKind), KelvorPlatform::markedName(m_value), alternativesList(schemes)});
    }
    // The text is already a whole sentence, so it goes out without translation or marks.
    case Kind::invalidMessage:
        return m_value;
    }
    return m_value;
}

} // namespace TrevixKit
