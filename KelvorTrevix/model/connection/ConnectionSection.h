#pragma once
#include <TrevixKit/connections/Connection.h>

#include <array>
#include <optional>
#include <span>
#include <string_view>

namespace KelvorTrevix {

// The sections of the connection editor, in the order the editor lists them.
enum class ConnectionSection { message, events, topics, params, headers, auth, will, definition, scripts, settings };

inline constexpr std::array allConnectionSections {
    ConnectionSection::message, ConnectionSection::events,     ConnectionSection::topics,
    ConnectionSection::params,  ConnectionSection::headers,    ConnectionSection::auth,
    ConnectionSection::will,    ConnectionSection::definition, ConnectionSection::scripts,
    ConnectionSection::settings,
};

// "message", "events", … "settings".
std::string_view rawValue(ConnectionSection);
// The section whose raw value is exactly the text (case-sensitive), else none.
std::optional<ConnectionSection> connectionSectionFrom(std::string_view rawValue);
// The sections the editor offers for a kind of connection, in display order.
std::span<const ConnectionSection> sections(TrevixKit::Connection::Kind);

} // namespace KelvorTrevix
