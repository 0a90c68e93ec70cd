#pragma once
#include <TrevixKit/model/Connection.h>
#include <TrevixKit/connections/ConnectionPayload.h>
#include <TrevixKit/connections/ResolvedConnection.h>
#include <TrevixKit/execution/VariableContext.h>
#include <TrevixKit/model/Auth.h>

#include <optional>
#include <string_view>

namespace TrevixKit {

// Turns what the user stored and composed into what a transport takes. Every failure is a
// ConnectionError whose description the user reads. Pure; any thread.
namespace ConnectionBuilder {

// The connection checked against its kind and resolved with the authorization that applies
// to it and the variables. Changes nothing it is given.
ResolvedConnection resolve(const Connection&, const std::optional<Auth>&, const VariableContext&);

// The payload of a composed message, chosen by its form: an event makes a Socket.IO emit, a
// topic an MQTT publish, anything else text or bytes. Never a gRPC payload.
ConnectionPayload payload(const ConnectionMessage&, const VariableContext&);
// The Socket.IO emit of a message: its event name and arguments checked.
SocketIOEmit emit(const ConnectionMessage&, const VariableContext&);
// The bytes of a binary message's text, whitespace ignored.
KelvorPlatform::Bytes bytes(std::string_view text, ConnectionMessage::Encoding);

} // namespace ConnectionBuilder

// The payload of a connection's composed message; an MQTT 3.1.1 publish loses its MQTT 5
// properties.
ConnectionPayload composedPayload(const Connection&, const VariableContext&);

} // namespace TrevixKit
