/*
 * Holds the address and title rules of the connection kinds, so that a new kind gets its cases
 * here, and joins alternatives into the phrase that the wrong-scheme error shows.
 */
#include <TrevixKit/connections/ConnectionKindRules.h>

#include <platform/Translate.h>

namespace TrevixKit {

std::string_view ConnectionKindRules::defaultScheme(Connection::Kind kind)
{
    switch (kind) {
    case Connection::Kind::websocket: return "ws";
    case Connection::Kind::socketio: return "http";
    case Connection::Kind::mqtt: return "mqtt";
    case Connection::Kind::grpc: return "grpc";
    }
    return "ws";
}

// The names come bare, because the wrong-scheme error adds "://" itself. Each kind's list begins
// with what defaultScheme returns for it, so an address completed with the default scheme stays
// within the list.
std::vector<std::string_view> ConnectionKindRules::schemes(Connection::Kind kind)
{
    switch (kind) {
    case Connection::Kind::websocket: return {"ws", "wss"};
    case Connection::Kind::socketio: return {"http", "https", "ws", "wss"};
    case Connection::Kind::mqtt: return {"mqtt", "mqtts", "ws", "wss"};
    case Connection::Kind::grpc: return {"grpc", "grpcs", "http", "https"};
    }
    return {};
}

std::string_view ConnectionKindRules::addressPlaceholder(Connection::Kind kind)
{
    switch (kind) {
    case Connection::Kind::websocket: return "wss://echo.example.com/socket";
    case Connection::Kind::socketio: return "https://chat.example.com/namespace";
    case Connection::Kind::mqtt: return "mqtt://broker.example.com:1883";
    case Connection::Kind::grpc: return "grpcs://api.example.com:443";
    }
    return {};
}

std::string ConnectionKindRules::headersTitle(Connection::Kind kind)
{
    return kind == Connection::Kind::grpc ? KelvorPlatform::tr("Metadata") : KelvorPlatform::tr("Headers");
}

std::string alternativesList(const std::vector<std::string>& items)
{
    const std::string orWord = KelvorPlatform::tr("or");
    if (items.empty())
        return {};
    if (items.size() == 1)
        return items[0];
    if (items.size() == 2)
        return items[0] + " " + orWord + " " + items[1];
    // From three items on, a comma follows each item but the last: for a, b and c the loop builds
    // "a, b, " and the return adds "or c".
    std::string text;
    for (std::size_t i = 0; i + 1 < items.size(); ++i)
        text += items[i] + ", ";
    return text + orWord + " " + items.back();
}

} // namespace TrevixKit
