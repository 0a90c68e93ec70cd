#pragma once
// Test support for the Socket.IO transport: a carrier the test plays the server through, a
// recorder of the transport's events, and a way to run its tasks to the end.
#include <TrevixKit/connections/ConnectionTransport.h>
#include <TrevixKit/transports/SocketIOTransport.h>
#include <platform/ThreadExecutor.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <future>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace SocketIOTesting {

using namespace std::chrono_literals;

using Failed = TrevixKit::TransportEvent::Failed;
using Opened = TrevixKit::TransportEvent::Opened;
using Received = TrevixKit::TransportEvent::Received;
using Closed = TrevixKit::TransportEvent::Closed;
using Note = TrevixKit::TransportEvent::Note;

// The event as that kind, or none when it is another kind or there is no event.
template<class T>
std::optional<T> as(const std::optional<TrevixKit::TransportEvent>& event)
{
    if (!event)
        return std::nullopt;
    if (auto* value = std::get_if<T>(&event->value))
        return *value;
    return std::nullopt;
}

// Stands in for the WebSocket: records what the transport opens and sends, and hands the
// test's frames and endings to the transport through the sink it was opened with.
class ScriptedCarrier final : public TrevixKit::ConnectionTransport {
public:
    void open(TrevixKit::ResolvedConnection connection, TrevixKit::TransportEventSink events) override;
    KelvorPlatform::Task<void> send(TrevixKit::ConnectionPayload payload) override;
    KelvorPlatform::Task<void> close() override;

    // ---- The test's side (any thread) ----
    bool waitOpened(std::chrono::milliseconds limit = 5s);
    TrevixKit::ResolvedConnection connection();
    void push(TrevixKit::TransportEvent event);
    void pushText(std::string text) { push(TrevixKit::TransportEvent::received(TrevixKit::ConnectionPayload::text(std::move(text)))); }
    void pushBinary(KelvorPlatform::Bytes bytes)
    {
        push(TrevixKit::TransportEvent::received(TrevixKit::ConnectionPayload::binary(std::move(bytes))));
    }
    // Waits until at least `count` frames were sent; returns every frame sent so far.
    std::vector<TrevixKit::ConnectionPayload> waitForSent(std::size_t count, std::chrono::milliseconds limit = 5s);
    // The text frames sent so far.
    std::vector<std::string> sentTexts();
    // Waits until close() was called at least `count` times.
    bool waitForCloses(int count, std::chrono::milliseconds limit = 5s);
    int closes();
    bool wasOpened();

    // Waits until send() was called at least `count` times (finished or not).
    bool waitForSendCalls(int count, std::chrono::milliseconds limit = 5s);
    // Every send fails from now on (or succeeds again).
    void failSends(bool fail);
    // The next send waits this long before it counts as sent.
    void delayNextSend(std::chrono::milliseconds delay);

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::optional<TrevixKit::ResolvedConnection> m_connection;
    TrevixKit::TransportEventSink m_sink;
    std::vector<TrevixKit::ConnectionPayload> m_sent;
    int m_closes = 0;
    int m_sendCalls = 0;
    bool m_failSends = false;
    std::chrono::milliseconds m_nextDelay {0};
};

// Collects the events of a transport on an executor of its own.
class EventRecorder {
public:
    EventRecorder();
    ~EventRecorder();
    TrevixKit::TransportEventSink sink() const { return m_sink; }
    // The next event; none when none came within the limit.
    std::optional<TrevixKit::TransportEvent> next(std::chrono::milliseconds limit = 5s);
    // True when no event comes within the time given.
    bool staysQuiet(std::chrono::milliseconds time) { return !next(time).has_value(); }

private:
    KelvorPlatform::ThreadExecutor m_executor;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<TrevixKit::TransportEvent> m_events;
    TrevixKit::TransportEventSink m_sink;
};

// Runs tasks on an executor of its own and waits for them.
class TaskRunner {
public:
    template<class T>
    T run(KelvorPlatform::Task<T> task)
    {
        std::promise<T> promise;
        auto future = promise.get_future();
        KelvorPlatform::spawn(m_executor, std::move(task), [&promise](KelvorPlatform::Outcome<T> outcome) {
            try {
                if constexpr (std::is_void_v<T>) {
                    outcome.get();
                    promise.set_value();
                } else {
                    promise.set_value(outcome.get());
                }
            } catch (...) {
                promise.set_exception(std::current_exception());
            }
        });
        return future.get();
    }
    // The description of the error the task ended with; none when it succeeded.
    std::optional<std::string> failure(KelvorPlatform::Task<void> task);

private:
    KelvorPlatform::ThreadExecutor m_executor;
};

} // namespace SocketIOTesting
