/*
 * Plays the transport and its server in one object, on the executor's delayed work. open starts a
 * fresh Stream around the attempt's sink and schedules the opened event; send and deliver go
 * through echo, which schedules the reply on that same Stream. Scheduled work holds the Stream
 * itself, so ending it through finishStream silences replies that are still waiting. Messages are
 * accepted from open until close, closeByServer or loseConnection.
 */
#include <TrevixKit/connections/EchoTransport.h>

#include <TrevixKit/connections/ConnectionError.h>
#include <TrevixKit/connections/MQTTBuilding.h>
#include <platform/Translate.h>

namespace TrevixKit {

using KelvorPlatform::tr;

EchoTransport::EchoTransport(KelvorPlatform::Executor& executor, KelvorPlatform::Duration delay)
    : m_executor(executor), m_delay(delay)
{
}

void EchoTransport::open(ResolvedConnection connection, TransportEventSink events)
{
    // A second open ends the earlier stream first, so events still waiting for the old sink are
    // dropped.
    finishStream();
    m_stream = std::make_shared<Stream>();
    m_stream->sink = std::move(events);
    m_subscriptions.reset();
    if (connection.mqtt)
        m_subscriptions = connection.mqtt->subscriptions;

    std::string topics;
    if (m_subscriptions)
        for (std::size_t i = 0; i < m_subscriptions->size(); ++i)
            topics += (i ? ", " : "") + (*m_subscriptions)[i].filter;
    // The lambda copies what it needs and leaves `this` out, so the topics it announces are those
    // given to open, even if updateSubscriptions runs during the delay.
    m_executor.postAfter(m_delay, [stream = m_stream, mqtt = m_subscriptions.has_value(), topics] {
        if (mqtt) {
            stream->yield(TransportEvent::opened({tr("Test connection: messages on the topics switched on come back")}));
            if (!topics.empty())
                stream->yield(TransportEvent::note(LogEntryKind::event, tr("Subscribed to ") + topics));
        } else {
            stream->yield(TransportEvent::opened({tr("Test connection: every message comes back")}));
        }
    });
}

void EchoTransport::echo(ConnectionPayload payload)
{
    if (payload.kind() == ConnectionPayload::Kind::publish) {
        const auto& publish = payload.publishValue();
        bool matched = false;
        // value_or gives a copy that lives as long as the loop. Without subscriptions the list is
        // empty, nothing matches and the publish is dropped.
        for (const auto& subscription : m_subscriptions.value_or(std::vector<MQTTSubscription> {}))
            if ((matched = MQTTTopic::matches(subscription.filter, publish.topic)))
                break;
        if (!matched)
            return;
        // Read before the lambda's capture moves the payload that `publish` was taken from.
        auto details = MQTT::logDetails(publish);
        m_executor.postAfter(m_delay / 2, [stream = m_stream, payload = std::move(payload), details]() mutable {
            stream->yield(TransportEvent::received(std::move(payload), details));
        });
        return;
    }
    m_executor.postAfter(m_delay / 2, [stream = m_stream, payload = std::move(payload)] {
        stream->yield(TransportEvent::received(payload));
        if (payload.kind() == ConnectionPayload::Kind::event && payload.emit().ackTimeout)
            stream->yield(TransportEvent::received(ConnectionPayload::text(SocketIO::argumentsText(payload.emit().arguments)),
                                                   {tr("Test connection: the Ack repeats the arguments")},
                                                   MessageLabel::ack(payload.emit().event)));
    });
}

KelvorPlatform::Task<void> EchoTransport::send(ConnectionPayload payload)
{
    if (!m_stream)
        throw ConnectionError::invalidMessage(tr("Not connected."));
    echo(std::move(payload));
    co_return;
}

KelvorPlatform::Task<std::vector<std::string>> EchoTransport::deliver(ConnectionPayload payload)
{
    co_await send(std::move(payload));
    co_return std::vector<std::string> {};
}

KelvorPlatform::Task<void> EchoTransport::updateSubscriptions(std::vector<MQTTSubscription> subscriptions)
{
    m_subscriptions = std::move(subscriptions);
    co_return;
}

KelvorPlatform::Task<void> EchoTransport::close()
{
    finishStream();
    co_return;
}

void EchoTransport::finishStream()
{
    // Delayed work has its own shared pointer, so dropping m_stream would not stop it; the flag
    // does. The reset then makes isOpen false.
    if (m_stream)
        m_stream->finished = true;
    m_stream.reset();
}

void EchoTransport::closeByServer(int code, std::string reason)
{
    if (!m_stream)
        return;
    // Yielded before finishStream, since a finished stream passes nothing on.
    m_stream->yield(TransportEvent::closed({code, std::move(reason), false, std::nullopt, {}}));
    finishStream();
}

void EchoTransport::loseConnection()
{
    if (!m_stream)
        return;
    m_stream->yield(TransportEvent::closed({1006, std::nullopt, true, std::nullopt, {}}));
    finishStream();
}

} // namespace TrevixKit
