#pragma once
// How much blocking work is still running: an owner that ends (a window's model, a test's
// stage) lets the work it cancelled come back on its executor before the executor goes, so no
// task is resumed or destroyed on a worker thread, and no process ends with a job running.
#include <chrono>
#include <cstddef>

namespace KelvorPlatform {

// Any thread. Jobs handed to a WorkerPool (any pool) and not finished yet, their captures'
// release included.
std::size_t workerJobsInFlight();
// Any thread. Waits until no job is in flight, or for `limit`; true when none is.
bool waitForWorkerJobs(std::chrono::milliseconds limit);

} // namespace KelvorPlatform
