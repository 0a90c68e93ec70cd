#pragma once
#include <platform/Executor.h>

#include <atomic>
#include <functional>
#include <iterator>
#include <memory>
#include <mutex>
#include <type_traits>
#include <vector>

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

    // Events that arrive while earlier ones still wait for the executor join them, so that a
    // burst costs one post. Only for an owner that hears from the sender through the sink
    // alone: other work the sender posts to the executor meanwhile may run after the burst.
    // `burstEnd`, when given, runs on the executor after the last event of each burst (not
    // after a burst the handler cut short by closing the sink): an owner can tell observers
    // once per burst instead of once per event.
    static EventSink batched(Executor& executor, Handler handler, std::function<void()> burstEnd = nullptr)
    {
        EventSink sink(executor, std::move(handler));
        sink.m_state->batched = true;
        sink.m_state->burstEnd = std::move(burstEnd);
        return sink;
    }

    // Any thread. Dropped after close(), or when the executor is gone.
    void operator()(Event event) const
    {
        if (!m_state || m_state->closed.load())
            return;
        if (!m_state->batched) {
            // Boxed so that move-only events fit in a std::function.
            m_state->executor.post([state = m_state, boxed = std::make_shared<Event>(std::move(event))] {
                if (!state->closed.load())
                    state->handler(std::move(*boxed));
            });
            return;
        }
        bool first = false;
        {
            std::lock_guard lock(m_state->mutex);
            first = m_state->queue.empty();
            m_state->queue.push_back(std::move(event));
        }
        if (first)
            m_state->executor.post([state = m_state] { state->drain(); });
    }

    // Any thread: the events in order, handed over together (one post at most), as if each
    // were sent alone right after the one before.
    void operator()(std::vector<Event> events) const
        requires(!std::is_convertible_v<std::vector<Event>, Event>)
    {
        if (!m_state || m_state->closed.load() || events.empty())
            return;
        if (!m_state->batched) {
            m_state->executor.post([state = m_state, boxed = std::make_shared<std::vector<Event>>(std::move(events))] {
                for (auto& event : *boxed) {
                    if (state->closed.load())
                        return;
                    state->handler(std::move(event));
                }
            });
            return;
        }
        bool first = false;
        {
            std::lock_guard lock(m_state->mutex);
            first = m_state->queue.empty();
            if (first)
                m_state->queue.swap(events);
            else
                std::move(events.begin(), events.end(), std::back_inserter(m_state->queue));
        }
        if (first)
            m_state->executor.post([state = m_state] { state->drain(); });
    }

    // On the owner's executor: stops delivery and releases the handler.
    void close() const
    {
        if (!m_state)
            return;
        m_state->closed.store(true);
        m_state->handler = nullptr;
        m_state->burstEnd = nullptr;
        std::vector<Event> dropped;   // destroyed outside the lock
        std::lock_guard lock(m_state->mutex);
        dropped.swap(m_state->queue);
    }

    bool isOpen() const { return m_state && !m_state->closed.load(); }

private:
    struct State {
        State(ExecutorRef executor, Handler handler) : executor(std::move(executor)), handler(std::move(handler)) {}
        // On the executor: hands over every event queued so far, in order; a handler that
        // closes the sink drops the rest.
        void drain()
        {
            std::vector<Event> batch;
            {
                std::lock_guard lock(mutex);
                batch.swap(queue);
            }
            for (auto& event : batch) {
                if (closed.load())
                    return;
                handler(std::move(event));
            }
            if (burstEnd && !closed.load()) {
                const auto end = burstEnd;   // it may close the sink
                end();
            }
        }

        ExecutorRef executor;
        Handler handler;   // used and released only on the executor
        std::function<void()> burstEnd;   // likewise
        std::atomic<bool> closed{false};
        bool batched = false;
        std::mutex mutex;
        std::vector<Event> queue;   // batched: guarded by mutex; a drain is posted while it is not empty
    };
    std::shared_ptr<State> m_state;
};

// Runs plain callables on the executor, in order, until closed:
//   CallSink calls(executor);   ...   calls([weak] { if (auto self = weak.lock()) self->refresh(); });
using CallSink = EventSink<std::function<void()>>;

} // namespace KelvorPlatform
