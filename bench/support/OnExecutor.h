#pragma once
#include <platform/Executor.h>

#include <future>

namespace KtBench {

// Runs `work` on `executor` and waits for it: for what must happen on a model's own thread
// (making it, ending it) while the benchmark's thread drives it from outside.
template<class F>
void onExecutor(KelvorPlatform::Executor& executor, F work)
{
    std::promise<void> done;
    executor.post([&] {
        work();
        done.set_value();
    });
    done.get_future().wait();
}

} // namespace KtBench
