#pragma once
#include <platform/IoRuntime.h>

#include <cstddef>
#include <cstdlib>

namespace KtBench {

// The thread count of a benchmark's io runtime: the runtime's default, or KT_BENCH_IO_THREADS
// when set, to compare counts on one machine without a rebuild. Benchmarks print the count.
inline std::size_t ioThreads()
{
    if (const char* text = std::getenv("KT_BENCH_IO_THREADS"); text && std::atoi(text) > 0)
        return static_cast<std::size_t>(std::atoi(text));
    return KelvorPlatform::IoRuntime::defaultThreadCount;
}

} // namespace KtBench
