#pragma once
#include <algorithm>
#include <cstddef>
#include <functional>
#include <vector>

// Aligns an old and a new list into the steps that turn one into the other with the fewest
// removals and insertions, so that writers edit a list item by item instead of rewriting it.
// Any thread.
namespace TrevixKit::Alignment {

struct Step {
    enum class Kind { same, changed, removed, added };
    Kind kind = Kind::same;
    std::size_t oldIndex = 0;   // same, changed, removed
    std::size_t newIndex = 0;   // same, changed, added
    std::size_t before = 0;     // added: the old index it goes before (the old count: at the end)

    static Step same(std::size_t oldIndex, std::size_t newIndex) { return {Kind::same, oldIndex, newIndex, 0}; }
    static Step changed(std::size_t oldIndex, std::size_t newIndex) { return {Kind::changed, oldIndex, newIndex, 0}; }
    static Step removed(std::size_t oldIndex) { return {Kind::removed, oldIndex, 0, 0}; }
    static Step added(std::size_t newIndex, std::size_t before) { return {Kind::added, 0, newIndex, before}; }
    bool operator==(const Step&) const = default;
};

namespace Detail {

// Past this many differences the middle of the lists is taken as all removed and all added,
// so that the trace of the search stays within a few megabytes.
inline constexpr std::size_t maxDifferences = 1000;

// Marks the old offsets a shortest edit script removes and the new offsets it inserts
// (Myers' difference), on the lists between their common prefix and suffix.
template<class T, class Equal>
void shortestEdit(const std::vector<T>& oldItems, const std::vector<T>& newItems, Equal equal,
                  std::vector<bool>& removed, std::vector<bool>& inserted)
{
    std::size_t prefix = 0;
    while (prefix < oldItems.size() && prefix < newItems.size() && equal(oldItems[prefix], newItems[prefix]))
        ++prefix;
    std::size_t suffix = 0;
    while (suffix < oldItems.size() - prefix && suffix < newItems.size() - prefix
           && equal(oldItems[oldItems.size() - 1 - suffix], newItems[newItems.size() - 1 - suffix]))
        ++suffix;
    const long n = long(oldItems.size() - prefix - suffix);
    const long m = long(newItems.size() - prefix - suffix);
    auto a = [&](long x) -> const T& { return oldItems[prefix + std::size_t(x)]; };
    auto b = [&](long y) -> const T& { return newItems[prefix + std::size_t(y)]; };
    const long limit = std::min(n + m, long(maxDifferences));
    std::vector<long> v(std::size_t(2 * (n + m) + 3), 0);
    const long offset = n + m + 1;
    std::vector<std::vector<long>> trace;   // v over [-d, d] before round d
    long found = -1;
    for (long d = 0; d <= limit && found < 0; ++d) {
        trace.emplace_back(v.begin() + (offset - d), v.begin() + (offset + d + 1));
        for (long k = -d; k <= d; k += 2) {
            long x = (k == -d || (k != d && v[std::size_t(offset + k - 1)] < v[std::size_t(offset + k + 1)]))
                         ? v[std::size_t(offset + k + 1)]
                         : v[std::size_t(offset + k - 1)] + 1;
            long y = x - k;
            while (x < n && y < m && equal(a(x), b(y))) {
                ++x;
                ++y;
            }
            v[std::size_t(offset + k)] = x;
            if (x >= n && y >= m) {
                found = d;
                break;
            }
        }
    }
    if (found < 0) {
        for (long x = 0; x < n; ++x)
            removed[prefix + std::size_t(x)] = true;
        for (long y = 0; y < m; ++y)
            inserted[prefix + std::size_t(y)] = true;
        return;
    }
    long x = n;
    long y = m;
    for (long d = found; d > 0; --d) {
        const auto& saved = trace[std::size_t(d)];
        auto at = [&](long k) { return saved[std::size_t(k + d)]; };
        const long k = x - y;
        const long previousK = (k == -d || (k != d && at(k - 1) < at(k + 1))) ? k + 1 : k - 1;
        const long previousX = at(previousK);
        const long previousY = previousX - previousK;
        while (x > previousX && y > previousY) {
            --x;
            --y;
        }
        if (previousK == k + 1)
            inserted[prefix + std::size_t(previousY)] = true;
        else
            removed[prefix + std::size_t(previousX)] = true;
        x = previousX;
        y = previousY;
    }
}

} // namespace Detail

// The steps in the order of both lists: every old index in one same, changed or removed step,
// every new index in one same, changed or added step.
template<class T, class Equal = std::equal_to<>>
std::vector<Step> steps(const std::vector<T>& oldItems, const std::vector<T>& newItems, Equal equal = {})
{
    std::vector<bool> removed(oldItems.size(), false);
    std::vector<bool> inserted(newItems.size(), false);
    Detail::shortestEdit(oldItems, newItems, equal, removed, inserted);
    std::vector<Step> result;
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < newItems.size() || j < oldItems.size()) {
        const bool r = j < oldItems.size() && removed[j];
        const bool a = i < newItems.size() && inserted[i];
        if (r && a) {
            result.push_back(Step::changed(j++, i++));
        } else if (r) {
            result.push_back(Step::removed(j++));
        } else if (a) {
            result.push_back(Step::added(i, j));
            ++i;
        } else if (j < oldItems.size() && i < newItems.size()) {
            result.push_back(Step::same(j++, i++));
        } else if (j < oldItems.size()) {
            result.push_back(Step::removed(j++));   // unreachable with a complete script
        } else {
            result.push_back(Step::added(i, j));
            ++i;
        }
    }
    return result;
}

} // namespace TrevixKit::Alignment
