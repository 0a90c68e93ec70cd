/*
 * Plays the WebSocket's part for the transport under test and collects what that transport
 * reports. The carrier keeps the sink it was opened with; push() feeds scripted events through it,
 * while send() and close() record the transport's calls. Its state is guarded by one mutex, and
 * changes a test can wait for signal one condition variable. The recorder queues events as they
 * arrive on its own executor, and the test thread takes them out in order.
 */
#include "SocketIOTransportSupport.h"

#include <TrevixKit/connections/ConnectionError.h>
#include <platform/Error.h>

namespace SocketIOTesting {

using namespace TrevixKit;

void ScriptedCarrier::open(ResolvedConnection connection, TransportEventSink events)
{
    std::lock_guard lock(m_mutex);
    // Connection and sink are set under one lock, so a test that sees the connection can push at
    // once.
    m_connection = std::move(connection);
    m_sink = std::move(events);
    m_changed.notify_all();
}

KelvorPlatform::Task<void> ScriptedCarrier::send(ConnectionPayload payload)
{
    std::chrono::milliseconds delay {0};
    bool fail = false;
    {
        std::lock_guard lock(m_mutex);
        // The delay is used up by this one send. The failure switch is read now too, so changing
        // it during the delay affects later sends only.
        delay = std::exchange(m_nextDelay, std::chrono::milliseconds(0));
        fail = m_failSends;
        ++m_sendCalls;
        m_changed.notify_all();
    }
    // No lock may be held here: the coroutine can resume on another thread, and a mutex must be
    // unlocked by the thread that locked it.
    if (delay.count() > 0)
        co_await KelvorPlatform::sleepFor(delay);
    // A failed send counts as a call but never appears among the sent payloads.
    if (fail)
        throw ConnectionError::invalidMessage("The WebSocket is gone.");
    std::lock_guard lock(m_mutex);
    m_sent.push_back(std::move(payload));
    m_changed.notify_all();
}

KelvorPlatform::Task<void> ScriptedCarrier::close()
{
    std::lock_guard lock(m_mutex);
    ++m_closes;
    m_changed.notify_all();
    co_return;
}

bool ScriptedCarrier::waitOpened(std::chrono::milliseconds limit)
{
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, limit, [this] { return m_connection.has_value(); });
}

ResolvedConnection ScriptedCarrier::connection()
{
    std::lock_guard lock(m_mutex);
    return m_connection.value();
}

bool ScriptedCarrier::wasOpened()
{
    std::lock_guard lock(m_mutex);
    return m_connection.has_value();
}

void ScriptedCarrier::push(TransportEvent event)
{
    TransportEventSink sink;
    {
        std::lock_guard lock(m_mutex);
        sink = m_sink;
    }
    // Called without the lock, since the receiver may call send() or close(), which take the same
    // mutex.
    sink(std::move(event));
}

std::vector<ConnectionPayload> ScriptedCarrier::waitForSent(std::size_t count, std::chrono::milliseconds limit)
{
    std::unique_lock lock(m_mutex);
    // The result of the wait is ignored: after a timeout the list can be shorter than asked for,
    // so callers check its size.
    m_changed.wait_for(lock, limit, [&] { return m_sent.size() >= count; });
    return m_sent;
}

std::vector<std::string> ScriptedCarrier::sentTexts()
{
    std::lock_guard lock(m_mutex);
    std::vector<std::string> texts;
    for (const auto& payload : m_sent)
        if (payload.kind() == ConnectionPayload::Kind::text)
            texts.push_back(payload.textValue());
    return texts;
}

bool ScriptedCarrier::waitForCloses(int count, std::chrono::milliseconds limit)
{
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, limit, [&] { return m_closes >= count; });
}

bool ScriptedCarrier::waitForSendCalls(int count, std::chrono::milliseconds limit)
{
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, limit, [&] { return m_sendCalls >= count; });
}

int ScriptedCarrier::closes()
{
    std::lock_guard lock(m_mutex);
    return m_closes;
}

void ScriptedCarrier::failSends(bool fail)
{
    std::lock_guard lock(m_mutex);
    m_failSends = fail;
}

void ScriptedCarrier::delayNextSend(std::chrono::milliseconds delay)
{
    std::lock_guard lock(m_mutex);
    m_nextDelay = delay;
}

EventRecorder::EventRecorder()
    : m_sink(m_executor, [this](TransportEvent event) {
        std::lock_guard lock(m_mutex);
        m_events.push_back(std::move(event));
        m_changed.notify_all();
    })
{
}

EventRecorder::~EventRecorder()
{
    std::promise<void> closed;
    // Closes the sink on the executor that delivers events and waits for that, so the captured
    // references stay valid until the step has run.
    m_executor.post([this, &closed] {
        m_sink.close();
        closed.set_value();
    });
    closed.get_future().wait();
}

std::optional<TransportEvent> EventRecorder::next(std::chrono::milliseconds limit)
{
    std::unique_lock lock(m_mutex);
    if (!m_changed.wait_for(lock, limit, [this] { return !m_events.empty(); }))
        return std::nullopt;
    TransportEvent event = std::move(m_events.front());
    m_events.pop_front();
    return event;
}

std::optional<std::string> TaskRunner::failure(KelvorPlatform::Task<void> task)
{
    try {
        run(std::move(task));
        return std::nullopt;
    } catch (const KelvorPlatform::Error& error) {
        return error.description();
    } catch (const std::exception& error) {
        return std::string(error.what());
    }
}

} // namespace SocketIOTesting
