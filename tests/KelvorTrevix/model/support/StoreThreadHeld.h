#pragma once
// Holds the model's store thread until released, so that what the window's thread does
// meanwhile lands while a reread or a save is under way there. Made queued, it holds the thread
// once the jobs handed to it before are done: the job queued after them waits.
#include <KelvorTrevix/model/app/AppModel.h>
#include <platform/WorkerPool.h>

#include <condition_variable>
#include <memory>
#include <mutex>

namespace KelvorTrevix::Testing {

class StoreThreadHeld {
public:
    enum class Start { now, queued };
    explicit StoreThreadHeld(AppModel& model, Start start = Start::now)
    {
        model.storeThread().submit([state = m_state] {
            std::unique_lock lock(state->mutex);
            state->held = true;
            state->changed.notify_all();
            state->changed.wait(lock, [&] { return state->released; });
        });
        if (start == Start::queued)
            return;
        std::unique_lock lock(m_state->mutex);
        m_state->changed.wait(lock, [&] { return m_state->held; });
    }
    // Whether the store's thread waits here now.
    bool held() const
    {
        const std::lock_guard lock(m_state->mutex);
        return m_state->held && !m_state->released;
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
