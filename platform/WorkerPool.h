#pragma once
#include <cstddef>
#include <functional>
#include <memory>

namespace KelvorPlatform {

// A small pool of threads for blocking work (file reads and writes, script runs, git and
// protoc runs). Tasks reach it through onWorker() (platform/Task.h) rather than directly.
class WorkerPool {
public:
    explicit WorkerPool(std::size_t threadCount);
    // Waits for all submitted work, queued or running, to finish. Cancel long work first.
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // Any thread. Runs `work` on one of the pool's threads; work must not throw.
    void submit(std::function<void()> work);

    // The process-wide pool that onWorker() uses unless given another.
    static WorkerPool& shared();

    // From now on, the threads of each pool made run below the process's own priority: while
    // big work keeps every core busy, the window's thread and the display server still get
    // the processor at once. Call it at the start of main, before any pool is made.
    static void yieldToTheWindow();

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

// Frees a large value on the shared pool, so that the thread that lets it go goes on at once.
template<class T>
void dropOnWorker(T value)
{
    WorkerPool::shared().submit([held = std::make_shared<T>(std::move(value))]() mutable { held.reset(); });
}

} // namespace KelvorPlatform
