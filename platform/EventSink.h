#pragma once
#include <platform/Executor.h>

#include <atomic>
#include <functional>
#include <memory>
#include <type_traits>

namespace KelvorPlatform {

// Delivers events from any thread (an io strand, a gRPC thread) to a handler that runs on
// its owner's executor, in the order they were sent. Copies share one sink.
//
//   m_sink = EventSink<TransportEvent>(executor, [this](TransportEvent event) { handle(event); });
//   ... on the strand: sink(TransportEvent::received(text));
//   ... in the owner's destructor (on its executor): m_sink.close();
//
// close() guarantees the handler never runs again, not even for events already posted, so
// the handler may capture `this` of an owner that closes the sink before it goes away.
template<class Event>
class EventSink {
public:
    using Handler = std::function<void(Event)>;

    EventSink() = default;
    EventSink(Executor& executor, Handler handler) : m_state(std::make_shared<State>(executor.ref(), std::move(handler)))
    {
    }
    // For a CallSink: each event is a callable, run on the executor.
    explicit EventSink(Executor& executor)
        requires std::is_same_v<Event, std::function<void()>>
        : EventSink(executor, [](Event call) { call(); })
    {
    }

    // Any thread. Dropped after close(), or when the executor is gone.
    void operator()(Event event) const
    {
        if (!m_state || m_state->closed.load())
            return;
        // Boxed so that move-only events fit in a std::function.
        m_state->executor.post([state = m_state, boxed = std::make_shared<Event>(std::move(event))] {
            if (!state->closed.load())
                state->handler(std::move(*boxed));
        });
    }

    // On the owner's executor: stops delivery and releases the handler.
    void close() const
    {
        if (!m_state)
            return;
        m_state->closed.store(true);
        m_state->handler = nullptr;
    }

    bool isOpen() const { return m_state && !m_state->closed.load(); }

private:
    struct State {
        State(ExecutorRef executor, Handler handler) : executor(std::move(executor)), handler(std::move(handler)) {}
        ExecutorRef executor;
        Handler handler;   // used and released only on the executor
        std::atomic<bool> closed{false};
    };
    std::shared_ptr<State> m_state;
};

// Runs plain callables on the executor, in order, until closed:
//   CallSink calls(executor);   ...   calls([weak] { if (auto self = weak.lock()) self->refresh(); });
using CallSink = EventSink<std::function<void()>>;

} // namespace KelvorPlatform
