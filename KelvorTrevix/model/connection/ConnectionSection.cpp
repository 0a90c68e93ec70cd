/*
 * Gives the editor's sections their text names, finds a section again from such a name, and picks
 * the sections shown for a kind of connection. The lookup searches with the same switch that
 * produces the names, so the two directions cannot disagree.
 */
#include <KelvorTrevix/model/connection/ConnectionSection.h>

namespace KelvorTrevix {

std::string_view rawValue(ConnectionSection section)
{
    switch (section) {
    case ConnectionSection::message: return "message";
    case ConnectionSection::events: return "events";
    case ConnectionSection::topics: return "topics";
    case ConnectionSection::params: return "params";
    case ConnectionSection::headers: return "headers";
    case ConnectionSection::auth: return "auth";
    case ConnectionSection::will: return "will";
    case ConnectionSection::definition: return "definition";
    case ConnectionSection::scripts: return "scripts";
    case ConnectionSection::settings: return "settings";
    }
    // Reached only by a value outside the enumeration, since the switch handles each enumerator.
    return "message";
}

std::optional<ConnectionSection> connectionSectionFrom(std::string_view text)
{
    // A section left out of allConnectionSections would have a name but never be found by it.
    for (auto section : allConnectionSections) {
        if (rawValue(section) == text)
            return section;
    }
    return std::nullopt;
}

std::span<const ConnectionSection> sections(TrevixKit::Connection::Kind kind)
{
    using enum ConnectionSection;
    // Static storage is needed here: the returned span only points at an array, which must outlive
    // the call.
    static constexpr std::array websocket {message, params, headers, auth, settings};
    static constexpr std::array socketio {message, events, params, headers, auth, settings};
    static constexpr std::array mqtt {message, topics, auth, will, settings};
    static constexpr std::array grpc {message, headers, auth, definition, scripts, settings};
    switch (kind) {
    case TrevixKit::Connection::Kind::websocket: return websocket;
    case TrevixKit::Connection::Kind::socketio: return socketio;
    case TrevixKit::Connection::Kind::mqtt: return mqtt;
    case TrevixKit::Connection::Kind::grpc: return grpc;
    }
    return websocket;
}

} // namespace KelvorTrevix
