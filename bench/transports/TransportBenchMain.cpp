// Runs the transport benchmarks, then the ratio lines each protocol registered.
#include "RatioReport.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace KtBench {

namespace {
// The list is built on first use, because static reports in other files register before main and
// the language leaves the order between files open.
std::vector<std::function<void()>>& printers()
{
    static std::vector<std::function<void()>> list;
    return list;
}
} // namespace

RatioReport::RatioReport(std::function<void()> print)
{
    printers().push_back(std::move(print));
}

void RatioReport::printAll()
{
    for (const auto& print : printers())
        print();
}

} // namespace KtBench

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The stored times that a printer takes medians of exist only after the run.
    KtBench::RatioReport::printAll();
    return 0;
}
