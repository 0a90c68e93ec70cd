#pragma once
// The end of a models' executor: what its models started on the worker pool comes back and
// ends on this thread before the executor goes. GUI thread.
#include <chrono>

namespace KelvorTrevix::ui {

// Runs Qt events and posted work until no worker job is in flight and nothing more is posted,
// or `limit` passes (then logs what is left and returns false). Call it after the models are
// gone (they cancel their long work when they close), before their executor is destroyed.
bool finishWork(std::chrono::milliseconds limit);

} // namespace KelvorTrevix::ui
