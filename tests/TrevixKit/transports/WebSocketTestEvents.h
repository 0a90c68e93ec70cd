#pragma once
// What a transport reported, collected on an executor thread for a test to wait on.
#include <TrevixKit/connections/ConnectionTransport.h>
#include <platform/ThreadExecutor.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace KtTest {

class TransportEvents {
public:
    explicit TransportEvents(KelvorPlatform::ThreadExecutor& executor)
        : sink(executor, [this](TrevixKit::TransportEvent event) {
              std::lock_guard lock(m_mutex);
              m_events.push_back(std::move(event));
              m_changed.notify_all();
          })
    {
    }
    ~TransportEvents() { sink.close(); }

    // Waits until `count` events arrived (false when the time ran out).
    bool waitFor(std::size_t count, std::chrono::milliseconds limit = std::chrono::seconds(10))
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, limit, [&] { return m_events.size() >= count; });
    }
    std::vector<TrevixKit::TransportEvent> events() const
    {
        std::lock_guard lock(m_mutex);
        return m_events;
    }
    std::size_t count() const
    {
        std::lock_guard lock(m_mutex);
        return m_events.size();
    }
    // The event at `index` of kind T, or none.
    template<class T>
    std::optional<T> at(std::size_t index) const
    {
        std::lock_guard lock(m_mutex);
        if (index >= m_events.size())
            return std::nullopt;
        if (const auto* value = std::get_if<T>(&m_events[index].value))
            return *value;
        return std::nullopt;
    }

    TrevixKit::TransportEventSink sink;

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<TrevixKit::TransportEvent> m_events;
};

} // namespace KtTest
