#pragma once
#include <functional>

namespace KtBench {

// A printer of ratio lines ("ratio: <name> = <value> (target <op> <value>)"), run by the
// binary's main after the benchmarks. Register one per file as a static object.
class RatioReport {
public:
    explicit RatioReport(std::function<void()> print);
    // Runs every registered printer in registration order.
    static void printAll();
};

} // namespace KtBench
