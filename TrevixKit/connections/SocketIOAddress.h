#pragma once
#include <string>
#include <string_view>

namespace TrevixKit {

// A user's Socket.IO address split into the Engine.IO WebSocket and polling URLs, the
// namespace and the normalised handshake path. Any thread.
struct SocketIOAddress {
    std::string engineURL;
    std::string pollingURL;
    std::string nameSpace;   // "namespace" in the protocol
    std::string path;

    // Throws ConnectionError (invalid address, carrying the address) when the address does
    // not parse or has no scheme or host.
    SocketIOAddress(std::string_view url, std::string_view handshakePath);

    // The handshake path trimmed, with one leading and one trailing "/" ("/socket.io/" when empty).
    static std::string normalisedPath(std::string_view handshakePath);

    bool operator==(const SocketIOAddress&) const = default;
};

} // namespace TrevixKit

template<>
struct std::hash<TrevixKit::SocketIOAddress> { std::size_t operator()(const TrevixKit::SocketIOAddress&) const noexcept; };
