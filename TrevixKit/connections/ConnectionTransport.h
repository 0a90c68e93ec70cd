#pragma once
#include <TrevixKit/connections/ConnectionPayload.h>
#include <TrevixKit/connections/ResolvedConnection.h>
#include <TrevixKit/connections/TransportEvent.h>
#include <TrevixKit/protocols/MQTTValues.h>
#include <platform/EventSink.h>
#include <platform/Task.h>

#include <cstdint>
#include <string>
#include <vector>

namespace TrevixKit {

// Where a transport puts its events: they reach the session on its executor, in the order
// they were put in. Each attempt has its own sink, so events of an abandoned attempt are
// dropped there.
using TransportEventSink = KelvorPlatform::EventSink<TransportEvent>;

// The one interface of every live-connection transport. A transport serves one attempt. It
// keeps its own state safe (its strand or a lock): the session calls these operations from
// tasks on its executor, interleaved, and may have several deliveries in flight.
class ConnectionTransport {
public:
    virtual ~ConnectionTransport() = default;

    // Called once, on the session's executor; returns at once. The outcome of the attempt
    // (opened or failed) and everything after it go to `events`; after a closed or failed
    // event nothing more is read. Opening itself never fails.
    virtual void open(ResolvedConnection connection, TransportEventSink events) = 0;
    // Sends one payload; fails (with the user's sentence as the error's description) when it
    // cannot: not connected, a payload this transport does not carry, a write error.
    virtual KelvorPlatform::Task<void> send(ConnectionPayload payload) = 0;
    // Sends one payload and waits for what the protocol reports about it; gives detail lines
    // for the sent message's log entry. Default: send, then no lines.
    virtual KelvorPlatform::Task<std::vector<std::string>> deliver(ConnectionPayload payload);
    // Whether queue() works here. A transport with a write queue of its own takes payloads
    // without a task each; the others go through deliver().
    virtual bool queuesSends() const { return false; }
    // Any thread, when queuesSends(): hands one payload to the transport's write queue, in
    // the order of the calls. What deliver() would give or throw comes back later on the
    // attempt's event sink as a TransportEvent::Sent with this ticket, when there are detail
    // lines or an error (a payload sent without either is not reported).
    virtual void queue(ConnectionPayload payload, std::uint64_t ticket);
    // The new MQTT subscriptions of an open connection. Default: nothing.
    virtual KelvorPlatform::Task<void> updateSubscriptions(std::vector<MQTTSubscription> subscriptions);
    // Ends the outgoing message stream of a gRPC call. Default: nothing.
    virtual KelvorPlatform::Task<void> endStream();
    // Closes the connection when the session abandons the attempt. Safe to call more than
    // once, and before or after the transport closed by itself.
    virtual KelvorPlatform::Task<void> close() = 0;
};

} // namespace TrevixKit
