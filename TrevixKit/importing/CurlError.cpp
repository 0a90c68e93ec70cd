/*
 * Turns the kind held by a CurlError into one translated sentence, looked up at the moment of the
 * call.
 */
#include <TrevixKit/importing/CurlError.h>

#include <platform/Translate.h>

namespace TrevixKit {

std::string CurlError::description() const
{
    using KelvorPlatform::tr;
    switch (m_kind) {
    case Kind::notCurl:
        return tr("The text doesn\u2019t start with \u201C" "curl\u201D.");
    case Kind::missingURL:
        return tr("The cURL command has no URL.");
    case Kind::unterminatedQuote:
        return tr("A quote in the cURL command isn\u2019t closed.");
    }
    // Reached when m_kind matches no enumerator; without it control would run off the end of a
    // function that must return a string.
    return {};
}

} // namespace TrevixKit
