/*
 * Checks that the parallel loop visits each index once and returns only after all calls are done.
 */
#include <platform/ParallelFor.h>

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

using namespace KelvorPlatform;

TEST(ParallelFor, CallsEveryIndexExactlyOnce)
{
    for (const std::size_t count : {0, 1, 15, 16, 17, 100, 1001, 20000}) {
        // The counters are atomic so that an index handed to two threads at once shows up as 2
        // instead of a lost update.
        std::vector<std::atomic<int>> calls(count);
        forEachIndex(count, [&](std::size_t index) { calls[index].fetch_add(1); });
        for (std::size_t index = 0; index < count; ++index)
            ASSERT_EQ(calls[index].load(), 1) << "index " << index << " of " << count;
    }
}

TEST(ParallelFor, ReturnsOnlyWhenEveryCallHasFinished)
{
    std::vector<int> results(5000, 0);
    // The work varies with the index, so calls finish unevenly. Index 100 gives 100 % 97 = 3,
    // hence 0+1+2+3 = 6 and a result of 7; a slot still at 0 was never finished.
    forEachIndex(results.size(), [&](std::size_t index) {
        int sum = 0;
        for (std::size_t step = 0; step <= index % 97; ++step)
            sum += static_cast<int>(step);
        results[index] = sum + 1;
    }, 1);
    for (std::size_t index = 0; index < results.size(); ++index) {
        const int n = static_cast<int>(index % 97);
        ASSERT_EQ(results[index], n * (n + 1) / 2 + 1);
    }
}
