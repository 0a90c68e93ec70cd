/*
 * Turns the address and handshake path a user typed into the two URLs and the namespace needed to
 * connect. The handshake path is normalised first, because the namespace is found by comparing the
 * address's own path with it. The address is then put together twice from the same authority, path
 * and kept query items, so the two URLs differ only in scheme and transport. A failed parse, of
 * the address or of a built URL, throws the same error.
 */
#include <TrevixKit/connections/SocketIOAddress.h>

#include <TrevixKit/connections/ConnectionError.h>
#include <TrevixKit/connections/ConnectionText.h>
#include <TrevixKit/protocols/SocketIO.h>
#include <TrevixKit/execution/CurlURL.h>
#include <platform/PercentEncoding.h>
#include <platform/Text.h>

#include <curl/curl.h>

#include <memory>
#include <optional>
#include <vector>

namespace TrevixKit {
namespace {

// Escapes what a URL path cannot hold as it is; "%" escapes already there stay.
std::string pathEncoded(std::string_view path)
{
    // "?" and "#" are not in this list, so in a handshake path they are escaped instead of
    // starting a query or a fragment: "/a?b/" becomes "/a%3Fb/".
    static constexpr std::string_view allowed = "!$&'()*+,;=:@/%";
    return KelvorPlatform::percentEncoded(path, [](unsigned char byte) {
        return KelvorPlatform::isUnreservedURLByte(byte) || allowed.find(static_cast<char>(byte)) != std::string_view::npos;
    });
}

} // namespace

std::string SocketIOAddress::normalisedPath(std::string_view handshakePath)
{
    std::string path = trimSpaceSeparators(handshakePath);
    if (path.empty())
        return std::string(SocketIO::defaultPath);
    if (path[0] != '/')
        path.insert(path.begin(), '/');
    // Every trailing slash goes before one is put back, so "io", "/io" and "/io//" all give
    // "/io/". The size check spares the first slash, so "//" ends as "/" and gets no second one.
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    if (path != "/")
        path += '/';
    return path;
}

SocketIOAddress::SocketIOAddress(std::string_view url, std::string_view handshakePath)
{
    // Carries the address as it was given, even when it is a built URL that fails to parse.
    const auto invalid = [&] { return ConnectionError::invalidURL(std::string(url)); };

    // 1. Parse; a scheme and a host are needed.
    const auto parsed = CurlURL::parse(url, CURLU_NON_SUPPORT_SCHEME | CURLU_PATH_AS_IS);
    if (!parsed)
        throw invalid();
    const auto scheme = parsed->part(CURLUPART_SCHEME);
    const auto host = parsed->part(CURLUPART_HOST);
    if (!scheme || scheme->empty() || !host || host->empty())
        throw invalid();

    // 2. The handshake path.
    path = normalisedPath(handshakePath);

    // 3. The namespace, from the path as written.
    std::string addressPath = parsed->part(CURLUPART_PATH).value_or("/");
    // An address that only repeats the handshake path names no namespace: with "/socket.io/" as
    // the path, both "/socket.io" and "/socket.io/" give "/".
    if (addressPath == path || path == addressPath + "/") {
        nameSpace = "/";
    } else {
        while (addressPath.size() >= 2 && addressPath.back() == '/')
            addressPath.pop_back();
        if (addressPath.empty())
            addressPath = "/";
        // "/chat/" has become "/chat" by now. Escapes are decoded, so "/my%20room" gives "/my
        // room"; text that can't be decoded stays as written.
        nameSpace = KelvorPlatform::percentDecoded(addressPath).value_or(addressPath);
    }

    // 4. The query items the address keeps; Engine.IO's own ones are written afresh.
    std::vector<std::string> kept;
    if (auto query = parsed->part(CURLUPART_QUERY)) {
        std::size_t start = 0;
        // The "<=" also takes the piece after the last "&"; start then becomes size + 1, which
        // ends the loop.
        while (start <= query->size()) {
            std::size_t end = query->find('&', start);
            if (end == std::string::npos)
                end = query->size();
            const std::string piece = query->substr(start, end - start);
            const std::string rawName = piece.substr(0, piece.find('='));
            // Names are compared decoded, so "%45IO=3" is dropped like "EIO=3", but a kept piece
            // stays in its written form.
            const std::string name = KelvorPlatform::percentDecoded(rawName).value_or(rawName);
            if (name != "EIO" && name != "transport" && name != "sid" && name != "t")
                kept.push_back(piece);
            start = end + 1;
        }
    }

    // 5. Both URLs keep the user information, host and port, take the handshake path and
    // drop the fragment.
    std::string authority;
    if (auto user = parsed->part(CURLUPART_USER)) {
        authority += *user;
        if (auto password = parsed->part(CURLUPART_PASSWORD))
            authority += ":" + *password;
        authority += "@";
    }
    authority += *host;
    if (auto port = parsed->part(CURLUPART_PORT))
        authority += ":" + *port;
    std::string query;
    // Each kept piece brings its own "&", so the fixed items can follow directly: "a=1&EIO=3" ends
    // as "?a=1&EIO=4&transport=websocket".
    for (const auto& piece : kept)
        query += piece + "&";
    const std::string lowered = KelvorPlatform::asciiLowercased(*scheme);
    // Any scheme other than these two, whatever its letter case, gives ws and http.
    const bool secure = lowered == "https" || lowered == "wss";
    const std::string encodedPath = pathEncoded(path);
    engineURL = std::string(secure ? "wss" : "ws") + "://" + authority + encodedPath + "?" + query
        + "EIO=4&transport=websocket";
    pollingURL = std::string(secure ? "https" : "http") + "://" + authority + encodedPath + "?" + query
        + "EIO=4&transport=polling";

    // 6. The URLs must read back as URLs.
    for (const auto& built : {engineURL, pollingURL}) {
        if (!CurlURL::parse(built))
            throw invalid();
    }
}

} // namespace TrevixKit

std::size_t std::hash<TrevixKit::SocketIOAddress>::operator()(const TrevixKit::SocketIOAddress& address) const noexcept
{
    std::size_t seed = std::hash<std::string>()(address.engineURL);
    // Covers the same fields as the equality operator, so equal addresses hash alike. The shifts
    // of the seed make the order of the texts count.
    for (const auto* text : {&address.pollingURL, &address.nameSpace, &address.path})
        seed ^= std::hash<std::string>()(*text) + 0x9e3779b97f4a7c15ull + (seed << 6) + (seed >> 2);
    return seed;
}
