/*
 * Runs one gRPC call for a session and reports its course as transport events. open checks the
 * connection, announces it as opened and leaves the rest to a worker, which picks the form of the
 * call: a unary or server-streaming call whose request is known goes out in one batch, the others
 * run as a RawCall that takes further messages. Until that RawCall exists, messages wait in a
 * queue that the worker empties in order. Caller, worker and grpc's handlers share one State by
 * shared_ptr, so it stays valid after the transport is gone.
 */
#include <grpc/GRPCTransport.h>

#include <grpc/GRPCChannel.h>
#include <grpc/GRPCFailure.h>
#include <grpc/RawCall.h>
#include <grpc/RawMessages.h>

#include <TrevixKit/connections/ConnectionError.h>
#include <platform/Base64.h>
#include <platform/Translate.h>
#include <platform/WorkerPool.h>

#include <grpcpp/channel.h>

#include <atomic>
#include <deque>
#include <mutex>

namespace TrevixGRPC {

using KelvorPlatform::tr;
using TrevixKit::ConnectionError;
using TrevixKit::TransportEvent;

// Shared by the transport and the call's handlers on grpc's threads; everything under mutex.
struct GRPCTransport::State {
    std::mutex mutex;
    bool running = false;        // a call was opened and close has not come
    // Set from the start for a kind that sends no stream, so write refuses every message of such a
    // call.
    bool outgoingEnded = false;  // the client's stream is over (by kind or by the user)
    std::atomic<bool> closedByCaller {false};   // read by the handlers without the lock
    std::deque<KelvorPlatform::Bytes> pending;   // sent before the call exists
    std::shared_ptr<RawCall> call;
    std::shared_ptr<RawUnaryCall> unaryCall;   // a unary call with its request runs as one
    std::shared_ptr<RawServerStreamCall> streamCall;   // so does a server stream's start
    TrevixKit::TransportEventSink events;

    // The caller is done with the transport: nothing more goes out, and the running call is
    // cancelled outside the lock, since its handlers take the lock.
    void stop()
    {
        std::shared_ptr<RawCall> running;
        std::shared_ptr<RawUnaryCall> unary;
        std::shared_ptr<RawServerStreamCall> stream;
        {
            std::lock_guard lock(mutex);
            this->running = false;
            // Set under the lock: a worker about to store its call either sees the flag and
            // cancels the call itself, or has stored it already, and then it is moved out below.
            closedByCaller = true;
            pending.clear();
            // Moving empties the slots, so a second stop, as when the destructor follows close,
            // finds nothing to cancel.
            running = std::move(call);
            unary = std::move(unaryCall);
            stream = std::move(streamCall);
        }
        if (running)
            running->cancel();
        if (unary)
            unary->cancel();
        if (stream)
            stream->cancel();
    }
};

namespace {

TransportEvent finalFailure(std::string text)
{
    return TransportEvent::failed(std::move(text), {}, std::nullopt, true);
}

// "/shop.Cart/Add", "shop.Cart/Add" and "//shop.Cart//Add/" name the same method.
std::optional<std::string> methodPath(std::string_view path)
{
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    // The bound includes size() so that a last piece without a slash is taken. For
    // "/shop.Cart/Add" (14 characters) the slash at 0 gives an empty piece, which is skipped, the
    // one at 10 gives "shop.Cart", and then the missing slash is clamped to 14, which gives "Add"
    // and ends the loop with start at 15.
    while (start <= path.size()) {
        const std::size_t slash = std::min(path.find('/', start), path.size());
        if (slash > start)
            pieces.push_back(path.substr(start, slash - start));
        start = slash + 1;
    }
    // "Add" alone gives one piece, "a/b/c" three and an empty path none: all are refused.
    if (pieces.size() != 2)
        return std::nullopt;
    return "/" + std::string(pieces[0]) + "/" + std::string(pieces[1]);
}

// A message that can't be read as JSON is still delivered: the event keeps its raw bytes, and a
// JSON string of their Base64 takes the place of the text, with the reason as a note. The bytes 08
// 01 become "CAE=". Base64 has no character that needs escaping between the quotes.
TransportEvent receivedEvent(const KelvorPlatform::Bytes& bytes, const TrevixKit::GRPCCall& call)
{
    try {
        std::string json = call.responses.read(bytes);
        return TransportEvent::received(TrevixKit::ConnectionPayload::grpc({bytes, std::move(json)}));
    } catch (const KelvorPlatform::Error& error) {
        const std::string base64 = KelvorPlatform::base64Encoded(bytes);
        return TransportEvent::received(TrevixKit::ConnectionPayload::grpc({bytes, "\"" + base64 + "\""}),
                                        {tr("Shown as Base64: ") + error.description()});
    } catch (const std::exception& error) {
        const std::string base64 = KelvorPlatform::base64Encoded(bytes);
        return TransportEvent::received(TrevixKit::ConnectionPayload::grpc({bytes, "\"" + base64 + "\""}),
                                        {tr("Shown as Base64: ") + error.what()});
    }
}

} // namespace

GRPCTransport::GRPCTransport() : m_state(std::make_shared<State>()) {}

GRPCTransport::~GRPCTransport() { m_state->stop(); }

// Problems found here reach the caller as a failed event, without an opened one before it; those
// the worker finds come after opened.
void GRPCTransport::open(TrevixKit::ResolvedConnection connection, TrevixKit::TransportEventSink events)
{
    if (!connection.grpc) {
        events(finalFailure(tr("Choose a method first.")));
        return;
    }
    const TrevixKit::GRPCCall call = *connection.grpc;
    GRPCChannel channel;
    GRPCMetadata metadata;
    try {
        channel = GRPCChannel::make(connection.url, connection.settings.verifyTLS, call.serverName, call.identity,
                                    call.maxMessageBytes);
        metadata = GRPCChannel::metadata(connection.headers);
    } catch (const KelvorPlatform::Error& error) {
        events(finalFailure(error.description()));
        return;
    }

    const auto state = m_state;
    {
        std::lock_guard lock(state->mutex);
        state->running = true;
        state->closedByCaller = false;
        state->outgoingEnded = !TrevixKit::sendsStream(call.kind);
        state->pending.clear();
        // The request is first in the queue, ahead of whatever write adds before the call exists.
        if (call.request)
            state->pending.push_back(call.request->bytes);
        state->events = events;
    }
    // Sent with the lock released: a sink that answers by calling write or queue needs the same
    // mutex, which isn't recursive.
    events(TransportEvent::opened({}));

    // Off the session's thread: the client identity comes from the keyring.
    KelvorPlatform::WorkerPool::shared().submit([state, call, channel, metadata, events] {
        const auto method = methodPath(call.path);
        if (!method) {
            events(finalFailure(tr("“%1” isn’t a method.", {call.path})));
            return;
        }
        std::shared_ptr<grpc::Channel> transport;
        try {
            transport = channel.makeTransport();
        } catch (const KelvorPlatform::Error& error) {
            events(finalFailure(error.description()));
            return;
        }
        // A close during the keyring's work ends here, before a call is started. One that comes
        // later is noticed under the lock, once there is a call to cancel.
        if (state->closedByCaller.load())
            return;
        RawCall::Handlers handlers;
        handlers.metadata = [events](std::vector<TrevixKit::HTTPHeader> headers) {
            events(TransportEvent::metadata(std::move(headers)));
        };
        handlers.message = [events, call](KelvorPlatform::Bytes bytes) { events(receivedEvent(bytes, call)); };
        handlers.done = [events, state, channel, deadline = call.deadline](const grpc::Status& status,
                                                                          std::vector<TrevixKit::HTTPHeader> trailers) {
            // No lock here: grpc may finish the call inside a write made under it.
            const bool cancelled = state->closedByCaller.load();
            if (status.ok()) {
                if (!cancelled)
                    events(TransportEvent::closed({std::nullopt, std::nullopt, false, TrevixKit::GRPCStatus {0, std::nullopt},
                                                   std::move(trailers)}));
                return;
            }
            // Only a failure with a text becomes a failed event. One with a status closes the call
            // with its code, message and trailers, and a cancellation is not reported.
            const auto failure = GRPCFailure::classify(status.error_code(), status.error_message(), std::move(trailers),
                                                       channel, deadline, cancelled);
            switch (failure.kind) {
            case GRPCFailure::Kind::text: events(finalFailure(failure.text)); break;
            case GRPCFailure::Kind::status:
                events(TransportEvent::closed({std::nullopt, std::nullopt, false,
                                               TrevixKit::GRPCStatus {failure.code, failure.message}, failure.trailers}));
                break;
            case GRPCFailure::Kind::cancelled: break;
            }
        };
        // A unary call or a server stream with its request: one batch out, kept for closing.
        const auto keep = [&](auto started, auto& slot) {
            std::lock_guard lock(state->mutex);
            // The request went out with the start of the call, so its queued copy is dropped.
            state->pending.clear();
            if (state->closedByCaller)
                started->cancel();
            else
                slot = std::move(started);
        };
        // Without a request, a call of either kind goes on to the RawCall below.
        if (call.kind == TrevixKit::GRPCCallKind::unary && call.request)
            return keep(RawUnaryCall::start(std::move(transport), *method, metadata, call.deadline, call.request->bytes,
                                            std::move(handlers)),
                        state->unaryCall);
        if (call.kind == TrevixKit::GRPCCallKind::serverStreaming && call.request)
            return keep(RawServerStreamCall::start(std::move(transport), *method, metadata, call.deadline,
                                                   call.request->bytes, std::move(handlers)),
                        state->streamCall);
        const auto started = RawCall::start(std::move(transport), *method, metadata, call.deadline, std::move(handlers));

        std::lock_guard lock(state->mutex);
        if (state->closedByCaller) {
            started->cancel();
            return;
        }
        state->call = started;
        // The lock is held for the whole loop, so a write arriving meanwhile waits and can't
        // overtake: with two messages queued and a third just coming, the third goes last.
        while (!state->pending.empty()) {
            started->write(state->pending.front());
            state->pending.pop_front();
        }
        // Must follow the loop, since nothing can be sent after the half-close. This also carries
        // out an endStream that came before the call existed.
        if (state->outgoingEnded)
            started->endWrites();
    });
}

// Gives the reason for a refusal, or nothing when the message was accepted, which means handed to
// the call or queued, not delivered. send throws the reason, queue reports it as an event.
std::optional<std::string> GRPCTransport::write(const TrevixKit::ConnectionPayload& payload)
{
    auto& state = *m_state;
    if (payload.kind() != TrevixKit::ConnectionPayload::Kind::grpc)
        return tr("A gRPC call sends protobuf messages.");
    std::lock_guard lock(state.mutex);
    if (!state.running)
        return tr("The call isn’t running.");
    if (state.outgoingEnded)
        return tr("The stream has ended: start the call again to send more messages.");
    if (state.call)
        state.call->write(payload.grpcValue().bytes);   // a call that is over drops it
    else
        state.pending.push_back(payload.grpcValue().bytes);
    return std::nullopt;
}

KelvorPlatform::Task<void> GRPCTransport::send(TrevixKit::ConnectionPayload payload)
{
    if (const auto refusal = write(payload))
        throw ConnectionError::invalidMessage(*refusal);
    co_return;
}

// The caller gets no result, so a refusal comes back as a sent event with its ticket. An accepted
// message causes no event here.
void GRPCTransport::queue(TrevixKit::ConnectionPayload payload, std::uint64_t ticket)
{
    const auto refusal = write(payload);
    if (!refusal)
        return;
    // Copied under the lock and called after it, for the same reason as in open.
    TrevixKit::TransportEventSink events;
    {
        std::lock_guard lock(m_state->mutex);
        events = m_state->events;
    }
    events(TransportEvent::sent({TransportEvent::Sent::Outcome {ticket, {}, ConnectionError::invalidMessage(*refusal).description()}}));
}

KelvorPlatform::Task<void> GRPCTransport::endStream()
{
    {
        std::lock_guard lock(m_state->mutex);
        // A repeated call, or one after close, does nothing. Without a RawCall yet, only the flag
        // is set, and the worker ends the stream after the queued messages.
        if (m_state->running && !m_state->outgoingEnded) {
            m_state->outgoingEnded = true;
            if (m_state->call)
                m_state->call->endWrites();
        }
    }
    co_return;
}

KelvorPlatform::Task<void> GRPCTransport::close()
{
    // Doesn't wait here for the call's done handler, which may still run afterwards and then finds
    // closedByCaller set.
    m_state->stop();
    co_return;
}

} // namespace TrevixGRPC
