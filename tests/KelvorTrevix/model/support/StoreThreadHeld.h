#pragma once
// Holds the model's store thread until released, so that what the window's thread does
// meanwhile lands while a reread or a save is under way there.
#include <KelvorTrevix/model/app/AppModel.h>
#include <platform/WorkerPool.h>

#include <condition_variable>
#include <memory>
#include <mutex>

namespace KelvorTrevix::Testing {

class StoreThreadHeld {
public:
    explicit StoreThreadHeld(AppModel& model)
    {
        model.storeThread().submit([state = m_state] {
            std::unique_lock lock(state->mutex);
            state->held = true;
            state->changed.notify_all();
            state->changed.wait(lock, [&] { return state->released; });
        });
        std::unique_lock lock(m_state->mutex);
        m_state->changed.wait(lock, [&] { return m_state->held; });
    }
    ~StoreThreadHeld() { release(); }
    StoreThreadHeld(const StoreThreadHeld&) = delete;
    StoreThreadHeld& operator=(const StoreThreadHeld&) = delete;
    void release()
    {
        const std::lock_guard lock(m_state->mutex);
        m_state->released = true;
        m_state->changed.notify_all();
    }

private:
    struct State {
        std::mutex mutex;
        std::condition_variable changed;
        bool held = false, released = false;
    };
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

} // namespace KelvorTrevix::Testing
