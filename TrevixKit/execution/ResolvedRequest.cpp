/*
 * Checks a resolved request and converts it into the URLRequest handed to the client. urlRequest()
 * is the path through the code: it tests the URL, then the method, headers and part content types
 * through checkWritable, and only then copies the fields, merges headers and lays out the body.
 * The first check that fails throws a RequestError, so no partly built request gets out.
 */
#include <TrevixKit/execution/ResolvedRequest.h>

#include <TrevixKit/execution/BodyReader.h>
#include <TrevixKit/execution/RequestError.h>
#include <TrevixKit/execution/CurlURL.h>

#include <platform/Text.h>

#include <curl/curl.h>

#include <algorithm>

#include <memory>

namespace TrevixKit {

namespace {

// The URL must parse, name a host, and use one of the two schemes the client speaks.
bool isSendableURL(const std::string& url)
{
    // libcurl takes URLs as NUL-terminated text, so a NUL inside would leave everything after it
    // unparsed.
    if (url.empty() || url.find('\0') != std::string::npos)
        return false;
    const auto parsed = CurlURL::parse(url);
    if (!parsed)
        return false;
    const std::string scheme = parsed->text(CURLUPART_SCHEME);
    if (scheme != "http" && scheme != "https")
        return false;
    return !parsed->text(CURLUPART_HOST).empty();
}

std::size_t mixedHash(std::size_t seed, std::size_t value)
{
    return seed ^ (value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2));
}

} // namespace

bool isHTTPToken(std::string_view text)
{
    if (text.empty())
        return false;
    for (const char ch : text) {
        // Compared as explicit ASCII ranges, independent of the locale, so bytes above 127 are
        // refused. "X-Id" passes, while "X Id" fails at the space.
        const auto c = static_cast<unsigned char>(ch);
        const bool alnum = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!alnum && std::string_view("!#$%&'*+-.^_`|~").find(ch) == std::string_view::npos)
            return false;
    }
    return true;
}

void checkWritable(const std::string& method, const std::vector<HTTPHeader>& headers, const ResolvedBody& body)
{
    const auto breaksLine = [](std::string_view text) {
        // The length of 3 is needed: built from the literal alone, the view would end before the
        // NUL and only CR and LF would be searched for.
        return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
    };
    if (!isHTTPToken(method))
        throw RequestError::invalidMethod(method);
    for (const auto& header : headers) {
        // The name is checked before the value, so the error for a bad value carries a name that
        // is a valid token.
        if (!isHTTPToken(header.name))
            throw RequestError::invalidHeaderName(header.name);
        if (breaksLine(header.value))
            throw RequestError::invalidHeaderValue(header.name);
    }
    // A part's content type goes into the part's own header lines.
    if (const auto* multipart = std::get_if<ResolvedBody::Multipart>(&body.value)) {
        for (const auto& part : multipart->parts) {
            if (part.contentType && breaksLine(*part.contentType))
                throw RequestError::invalidPartContentType(part.name);
        }
    }
}

URLRequest ResolvedRequest::urlRequest() const
{
    // The URL comes first, so an empty request is reported as lacking a URL before its other
    // fields are looked at.
    if (!isSendableURL(url))
        throw RequestError::invalidURL(url);
    checkWritable(method, headers, body);

    URLRequest request;
    request.method = method;
    request.url = url;
    // A second field of a name already present joins the first, comma-separated.
    for (const auto& header : headers) {
        // Names match in any letter case, and the first one's spelling and position are kept:
        // "Accept: a" followed by "accept: b" becomes "Accept: a, b".
        const auto same = std::find_if(request.headers.begin(), request.headers.end(), [&](const HTTPHeader& h) {
            return KelvorPlatform::asciiEqualIgnoringCase(h.name, header.name);
        });
        if (same == request.headers.end())
            request.headers.push_back(header);
        else
            same->value += ", " + header.value;
    }
    // Zero or a negative timeout means no limit and is replaced by the constant for that.
    request.timeout = timeout > 0 ? timeout : noTimeoutSeconds;
    request.followRedirects = followRedirects;
    request.verifyTLS = verifyTLS;
    // Files are only named here. The loop below tests each of them, so one that can't be sent is
    // reported now and not in the middle of sending.
    request.body = body.pieces();
    if (request.body)
        for (const auto& piece : *request.body)
            if (piece.filePath && !isSendableBodyFile(*piece.filePath))
                throw RequestError::missingFile(*piece.filePath);
    request.credentialHeaderNames = credentialHeaderNames;
    request.credentialQueryKeys = credentialQueryKeys;
    return request;
}

} // namespace TrevixKit

// Mixes in order, so the same headers in another order normally give another hash. The name lists
// at the end run on without a separator, so moving a name from the end of one to the start of the
// next leaves the hash unchanged.
std::size_t std::hash<TrevixKit::ResolvedRequest>::operator()(const TrevixKit::ResolvedRequest& request) const noexcept
{
    using TrevixKit::mixedHash;
    std::size_t seed = std::hash<std::string>{}(request.method);
    seed = mixedHash(seed, std::hash<std::string>{}(request.url));
    for (const auto& header : request.headers)
        seed = mixedHash(seed, std::hash<TrevixKit::HTTPHeader>{}(header));
    seed = mixedHash(seed, std::hash<TrevixKit::ResolvedBody>{}(request.body));
    seed = mixedHash(seed, std::hash<bool>{}(request.followRedirects));
    seed = mixedHash(seed, std::hash<bool>{}(request.verifyTLS));
    seed = mixedHash(seed, std::hash<double>{}(request.timeout));
    for (const auto& name : request.defaultHeaderNames)
        seed = mixedHash(seed, std::hash<std::string>{}(name));
    for (const auto& name : request.credentialHeaderNames)
        seed = mixedHash(seed, std::hash<std::string>{}(name));
    for (const auto& key : request.credentialQueryKeys)
        seed = mixedHash(seed, std::hash<std::string>{}(key));
    return seed;
}
