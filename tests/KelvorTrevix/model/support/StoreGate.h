#pragma once
// The real file system (without the syncs) that stops the store's thread once a given folder
// is in place, until released: what the window's thread does meanwhile lands while a copy or
// an import has put its files on disk and not yet handed its result back.
#include <tests/support/UnsyncedOperations.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace KelvorTrevix::Testing {

class StoreGate final : public KtTest::UnsyncedOperations {
public:
    using Path = std::filesystem::path;
    explicit StoreGate(Path folder) : m_folder(std::move(folder)) {}

    // Whether the store's thread waits at the gate now.
    bool reached() const
    {
        const std::lock_guard lock(m_mutex);
        return m_reached && !m_released;
    }
    void release()
    {
        const std::lock_guard lock(m_mutex);
        m_released = true;
        m_changed.notify_all();
    }
    // Runs `turn` (the window's thread's work) until the store's thread is at the gate.
    template<typename Turn>
    bool runUntilReached(const Turn& turn, std::chrono::seconds limit = std::chrono::seconds(60))
    {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (!reached() && std::chrono::steady_clock::now() < deadline) {
            turn();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return reached();
    }

    Status status(const Path& path) override
    {
        const Status found = KtTest::UnsyncedOperations::status(path);
        if (path == m_folder && found.type == Status::Type::folder) {
            std::unique_lock lock(m_mutex);
            if (!m_reached) {
                m_reached = true;
                m_changed.wait(lock, [this] { return m_released; });
            }
        }
        return found;
    }

private:
    Path m_folder;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_reached = false, m_released = false;
};

} // namespace KelvorTrevix::Testing
