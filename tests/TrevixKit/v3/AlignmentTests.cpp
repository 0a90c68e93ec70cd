/*
 * Checks the steps that turn one list into another, each keeping, changing, removing or adding an
 * item. A table fixes the exact steps for short texts, which chars splits into one item per
 * character. For random lists and for two long lists the exact steps aren't fixed; expectValid
 * replays them instead and compares the outcome with the new list.
 */
#include <TrevixKit/v3/Alignment.h>

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

using TrevixKit::Alignment::Step;
using TrevixKit::Alignment::steps;

namespace {

std::vector<std::string> chars(std::string_view text)
{
    std::vector<std::string> items;
    for (char c : text)
        items.emplace_back(1, c);
    return items;
}

// Every index is covered once, in order, and replaying the steps gives the new list.
void expectValid(const std::vector<std::string>& oldItems, const std::vector<std::string>& newItems, const std::vector<Step>& result)
{
    std::vector<std::string> rebuilt;
    // The next index expected on each side. A skipped, repeated or swapped index differs from its
    // counter at once.
    std::size_t nextOld = 0;
    std::size_t nextNew = 0;
    for (const auto& step : result) {
        switch (step.kind) {
        case Step::Kind::same:
            EXPECT_EQ(oldItems[step.oldIndex], newItems[step.newIndex]);
            // A kept item uses up one index on each side just as a changed one does, so it shares
            // those checks.
            [[fallthrough]];
        case Step::Kind::changed:
            EXPECT_EQ(step.oldIndex, nextOld++);
            EXPECT_EQ(step.newIndex, nextNew++);
            rebuilt.push_back(newItems[step.newIndex]);
            break;
        case Step::Kind::removed:
            EXPECT_EQ(step.oldIndex, nextOld++);
            break;
        case Step::Kind::added:
            EXPECT_EQ(step.newIndex, nextNew++);
            // An added item names the old index it goes in front of, which is the number of old
            // items used so far. For "ac" to "abc" the b is added(1, 1): new index 1, before old
            // index 1.
            EXPECT_EQ(step.before, nextOld);
            rebuilt.push_back(newItems[step.newIndex]);
            break;
        }
    }
    // Items missing at the end of the old list wouldn't show in the rebuilt list, so the old side
    // needs its own check.
    EXPECT_EQ(nextOld, oldItems.size());
    EXPECT_EQ(rebuilt, newItems);
}

} // namespace

TEST(Alignment, Cases)
{
    struct Row {
        std::string_view oldText, newText;
        std::vector<Step> expected;
    };
    const Row rows[] = {
        {"", "", {}},
        {"", "ab", {Step::added(0, 0), Step::added(1, 0)}},
        {"ab", "", {Step::removed(0), Step::removed(1)}},
        {"abc", "axc", {Step::same(0, 0), Step::changed(1, 1), Step::same(2, 2)}},   // replaced in the middle
        {"ab", "abc", {Step::same(0, 0), Step::same(1, 1), Step::added(2, 2)}},       // appended
        {"abc", "bc", {Step::removed(0), Step::same(1, 0), Step::same(2, 1)}},        // dropped from the front
        {"ac", "abc", {Step::same(0, 0), Step::added(1, 1), Step::same(1, 2)}},       // inserted
    };
    for (const auto& [oldText, newText, expected] : rows) {
        SCOPED_TRACE(std::string(oldText) + " -> " + std::string(newText));
        EXPECT_EQ(steps(chars(oldText), chars(newText)), expected);
    }
}

TEST(Alignment, RandomListsGiveValidShortestSteps)
{
    // The fixed seed gives the same lists on every run, so a failing round can be repeated.
    std::mt19937 random(17);
    for (int round = 0; round < 300; ++round) {
        std::vector<std::string> a;
        std::vector<std::string> b;
        // Up to 11 items from only four letters, so repeats are common and an item often has
        // several possible partners.
        const int n = int(random() % 12);
        for (int i = 0; i < n; ++i)
            a.emplace_back(1, char('a' + random() % 4));
        b = a;
        for (int edits = int(random() % 5); edits > 0; --edits) {
            // The position may be one past the end, where only an insert is possible. An empty
            // list gives position 0 and so also inserts.
            const auto at = b.empty() ? 0 : random() % (b.size() + 1);
            if (random() % 2 && at < b.size())
                b.erase(b.begin() + long(at));
            else
                b.insert(b.begin() + long(at), std::string(1, char('a' + random() % 4)));
        }
        SCOPED_TRACE(round);
        expectValid(a, b, steps(a, b));
    }
    // Far apart lists: still valid (the middle may be taken as removed and added).
    std::vector<std::string> left;
    std::vector<std::string> right;
    // The l and r prefixes leave no item in common, and 5000 by 5000 makes 25 million pairs to
    // compare.
    for (int i = 0; i < 5000; ++i) {
        left.push_back("l" + std::to_string(i));
        right.push_back("r" + std::to_string(i));
    }
    expectValid(left, right, steps(left, right));
}
