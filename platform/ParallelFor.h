#pragma once
#include <cstddef>
#include <functional>

namespace KelvorPlatform {

// Calls work(index) once for every index below count, shared between the calling thread and a
// few helper threads kept for this, and returns when every call has returned. Counts below twice
// minimumPerThread run on the calling thread alone. For CPU-bound work that a synchronous caller
// wants done sooner: work must not throw, and calls for different indices must not touch the
// same data. Any thread; runs from several threads at once share the helpers.
void forEachIndex(std::size_t count, const std::function<void(std::size_t)>& work, std::size_t minimumPerThread = 16);

} // namespace KelvorPlatform
