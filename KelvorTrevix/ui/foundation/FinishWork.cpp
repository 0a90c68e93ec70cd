#include <KelvorTrevix/ui/foundation/FinishWork.h>

#include <KelvorTrevix/ui/foundation/QtExecutor.h>
#include <platform/Log.h>
#include <platform/WorkerJobs.h>

namespace KelvorTrevix::ui {

bool finishWork(std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        settle();
        // A job's result is posted before it counts as finished, so once none is left one more
        // round runs every resumption; a resumed task may hand out another job.
        if (KelvorPlatform::waitForWorkerJobs(std::chrono::milliseconds(20))) {
            settle();
            if (KelvorPlatform::workerJobsInFlight() == 0)
                return true;
        }
        if (std::chrono::steady_clock::now() >= deadline)
            break;
    }
    KelvorPlatform::log(KelvorPlatform::LogCategory::app, KelvorPlatform::LogLevel::error,
                        std::to_string(KelvorPlatform::workerJobsInFlight()) + " worker jobs still running at the end");
    return false;
}

} // namespace KelvorTrevix::ui
