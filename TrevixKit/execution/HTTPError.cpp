/*
 * Turns a failed libcurl transfer into one of a small set of kinds, and a kind into a translated
 * sentence for the user. The mapping runs one way: fromCurl groups many result codes under one
 * kind and keeps the engine's text as the detail, then description picks its sentence by kind
 * alone. The detail reaches the user just for the kind that has no sentence of its own. The two
 * size-limit kinds never come from fromCurl.
 */
#include <TrevixKit/execution/HTTPError.h>

#include <platform/ByteCount.h>
#include <platform/Translate.h>

#include <curl/curl.h>

#include <cerrno>

namespace TrevixKit {

HTTPError HTTPError::fromCurl(int curlCode, std::string detail, long osErrno)
{
    // The detail must not stay empty, because description returns it as the whole message for
    // Kind::other.
    if (detail.empty())
        detail = curl_easy_strerror(static_cast<CURLcode>(curlCode));
    switch (static_cast<CURLcode>(curlCode)) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
        return HTTPError(Kind::cannotFindHost, std::move(detail));
    case CURLE_COULDNT_CONNECT:
        // A failed connect has one curl code for several causes, so the system error decides:
        // ENETUNREACH means there is no route to the network. With the default osErrno of 0 the
        // result is cannotConnectToHost.
        return HTTPError(osErrno == ENETUNREACH ? Kind::notConnectedToInternet : Kind::cannotConnectToHost,
                         std::move(detail));
    case CURLE_OPERATION_TIMEDOUT:
        return HTTPError(Kind::timedOut, std::move(detail));
    // These codes arise once a connection exists: a failed send or receive, an empty reply, a body
    // shorter than announced, or an HTTP/2 framing or stream error.
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE:
    case CURLE_HTTP2:
    case CURLE_HTTP2_STREAM:
        return HTTPError(Kind::networkConnectionLost, std::move(detail));
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
        return HTTPError(Kind::serverCertificateUntrusted, std::move(detail));
    case CURLE_URL_MALFORMAT:
    case CURLE_UNSUPPORTED_PROTOCOL:
        return HTTPError(Kind::badURL, std::move(detail));
    case CURLE_TOO_MANY_REDIRECTS:
        return HTTPError(Kind::tooManyRedirects, std::move(detail));
    // libcurl reports this code when one of the application's callbacks asks it to stop.
    case CURLE_ABORTED_BY_CALLBACK:
        return HTTPError(Kind::cancelled, std::move(detail));
    default:
        return HTTPError(Kind::other, std::move(detail));
    }
}

std::string HTTPError::description() const
{
    using KelvorPlatform::tr;
    switch (m_kind) {
    case Kind::cannotFindHost: return tr("Could not resolve the host. Check the URL and your connection.");
    case Kind::cannotConnectToHost: return tr("Could not connect to the server: the connection was refused.");
    case Kind::timedOut: return tr("The server didn’t answer in time.");
    case Kind::notConnectedToInternet: return tr("This computer isn’t connected to the internet.");
    case Kind::networkConnectionLost: return tr("The connection was lost while the request was running.");
    case Kind::serverCertificateUntrusted:
        return tr("The SSL certificate couldn’t be verified. You can turn off SSL verification in the request’s "
                  "Settings.");
    case Kind::badURL: return tr("The URL isn’t valid.");
    case Kind::tooManyRedirects: return tr("The server redirected the request too many times.");
    case Kind::cancelled: return tr("The request was cancelled.");
    case Kind::responseTooLarge:
    {
        auto text = tr("The response is larger than %1, the most a response may hold. The request was stopped.");
        // The size goes in after translation, so a translator may move the %1. A translation
        // without it is shown unchanged.
        if (const auto at = text.find("%1"); at != std::string::npos)
            text.replace(at, 2, KelvorPlatform::formatByteCount(maximumBodyBytes));
        return text;
    }
    case Kind::headerTooLarge:
    {
        auto text = tr("The server sent a response header longer than %1, more than KelvorTrevix accepts. The "
                       "request was stopped.");
        if (const auto at = text.find("%1"); at != std::string::npos)
            text.replace(at, 2, KelvorPlatform::formatByteCount(maximumHeaderBytes));
        return text;
    }
    case Kind::other: return m_detail;
    }
    // Reached just when m_kind holds a value outside the enumeration.
    return m_detail;
}

} // namespace TrevixKit
