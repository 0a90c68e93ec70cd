#pragma once
// The names of the connection editor's pane slots (Slots::addConnectionPane), which other
// parts of the window fill by connection kind.
namespace KelvorTrevix::ui::ConnectionPaneSlots {

inline constexpr const char* log = "log";                            // the message log, below the split
inline constexpr const char* response = "response";                  // gRPC: the unary call's response
inline constexpr const char* message = "message";                    // Socket.IO, MQTT, gRPC: the message editor
inline constexpr const char* events = "events";                      // Socket.IO
inline constexpr const char* topics = "topics";                      // MQTT
inline constexpr const char* auth = "auth";                          // MQTT
inline constexpr const char* will = "will";                          // MQTT
inline constexpr const char* handshakePayload = "handshakePayload";  // Socket.IO, under Authorization
inline constexpr const char* definition = "definition";              // gRPC
inline constexpr const char* scripts = "scripts";                    // gRPC
inline constexpr const char* settings = "settings";                  // MQTT, gRPC: the kind's own settings rows
inline constexpr const char* gitStrip = "gitStrip";                  // every kind, above the header
inline constexpr const char* logTopicFilter = "logTopicFilter";      // MQTT: the log header's topic filter

} // namespace KelvorTrevix::ui::ConnectionPaneSlots
