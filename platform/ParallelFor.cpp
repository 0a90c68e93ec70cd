#include <platform/ParallelFor.h>

#include <platform/WorkerPool.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace KelvorPlatform {

namespace {

// A few helpers at most: the machine is shared with the interface and other work.
constexpr std::size_t maximumHelpers = 3;

std::size_t helperCount()
{
    static const std::size_t count = std::min<std::size_t>(maximumHelpers, std::max(2u, std::thread::hardware_concurrency()) - 1);
    return count;
}

// Helpers of their own, started once and kept: starting a thread costs more than a small run.
// They never run blocking work, so a run never waits behind a file or a child process.
WorkerPool& helpers()
{
    static WorkerPool pool(helperCount());
    return pool;
}

// One run, shared with the helpers. A helper that starts after every index was taken leaves
// without touching `work`, which lives only as long as the caller waits.
struct Run {
    std::size_t count = 0;
    std::size_t batch = 1;
    const std::function<void(std::size_t)>* work = nullptr;
    std::atomic<std::size_t> next {0};
    std::size_t finished = 0;   // under mutex
    std::mutex mutex;
    std::condition_variable allFinished;

    void take()
    {
        for (;;) {
            const std::size_t first = next.fetch_add(batch, std::memory_order_relaxed);
            if (first >= count)
                return;
            const std::size_t last = std::min(count, first + batch);
            for (std::size_t index = first; index < last; ++index)
                (*work)(index);
            std::lock_guard lock(mutex);
            finished += last - first;
            if (finished == count)
                allFinished.notify_all();
        }
    }
};

} // namespace

void forEachIndex(std::size_t count, const std::function<void(std::size_t)>& work, std::size_t minimumPerThread)
{
    const std::size_t threads = std::min(helperCount() + 1, count / std::max<std::size_t>(minimumPerThread, 1));
    if (threads <= 1) {
        for (std::size_t index = 0; index < count; ++index)
            work(index);
        return;
    }
    auto run = std::make_shared<Run>();
    run->count = count;
    // Small batches taken in turn keep everyone busy to the end when items differ in cost.
    run->batch = std::clamp<std::size_t>(count / (threads * 8), 1, 64);
    run->work = &work;
    for (std::size_t helper = 1; helper < threads; ++helper)
        helpers().submit([run] { run->take(); });
    run->take();
    std::unique_lock lock(run->mutex);
    run->allFinished.wait(lock, [&] { return run->finished == count; });
}

} // namespace KelvorPlatform
