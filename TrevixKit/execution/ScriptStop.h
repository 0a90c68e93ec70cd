#pragma once
#include <mutex>

namespace TrevixKit {

// The stop flag of one script run, shared by the runner and its caller. It goes from not
// stopped to stopped once and never back. Any thread.
class ScriptStop {
public:
    void stop()
    {
        std::lock_guard lock(m_mutex);
        m_cancelled = true;
    }
    bool isStopped() const
    {
        std::lock_guard lock(m_mutex);
        return m_cancelled;
    }

private:
    mutable std::mutex m_mutex;
    bool m_cancelled = false;
};

} // namespace TrevixKit
