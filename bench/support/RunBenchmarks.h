#pragma once
#include <bench/support/TimeRecorder.h>

#include <benchmark/benchmark.h>

#include <functional>
#include <string>
#include <vector>

namespace KtBench {

// Runs the benchmarks named on the command line (all of them by default), then `printRatios`
// with their times, then shuts Google Benchmark down; returns main's exit code. The machine is
// shared: each benchmark runs `repetitions` times, the repetitions of all of them in a random
// interleaved order, and only their aggregates are shown, so that a busy spell weighs on ours
// and the references alike and each ratio compares medians. Flags given on the command line win.
inline int runBenchmarks(int argc, char** argv, int repetitions, const std::function<void(const TimeRecorder&)>& printRatios)
{
    std::string repeated = "--benchmark_repetitions=" + std::to_string(repetitions);
    std::string interleaving = "--benchmark_enable_random_interleaving=true";
    std::string aggregates = "--benchmark_display_aggregates_only=true";
    std::vector<char*> args(argv, argv + argc);
    args.insert(args.begin() + 1, {repeated.data(), interleaving.data(), aggregates.data()});
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    TimeRecorder recorder;
    benchmark::RunSpecifiedBenchmarks(&recorder);
    printRatios(recorder);
    benchmark::Shutdown();
    return 0;
}

} // namespace KtBench
