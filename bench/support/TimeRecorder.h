#pragma once
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace KtBench {

// Shows the runs as the console reporter does and keeps the time per iteration of each
// benchmark (by its name up to the first "/"; the median of its repetitions when it has some),
// for the ratio lines a binary prints at the end.
class TimeRecorder : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const auto& run : runs) {
            const std::string name = run.run_name.str();
            if (run.error_occurred)
                continue;
            // With repetitions their median, reported after them, stands for the benchmark.
            if (run.run_type == Run::RT_Iteration || (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median"))
                m_times[name.substr(0, name.find('/'))] = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // The time per iteration of a benchmark, in its display unit; 0 when it did not run.
    double time(const std::string& name) const
    {
        const auto found = m_times.find(name);
        return found == m_times.end() ? 0.0 : found->second;
    }

    // "ratio: <name> = <ours / reference> (target <target>)" when both benchmarks ran.
    void printRatio(const char* name, const std::string& ours, const std::string& reference, const char* target) const
    {
        const double a = time(ours);
        const double b = time(reference);
        if (a > 0 && b > 0)
            std::printf("ratio: %s = %.3f (target %s)\n", name, a / b, target);
    }

private:
    std::map<std::string, double> m_times;
};

} // namespace KtBench
