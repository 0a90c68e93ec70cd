/*
 * Turns random numbers into single tree edits. editTree lists the nodes, draws one of them, an
 * action and a choice, and lets sampleValue and sampleScalar derive new content from that choice,
 * so the same numbers on the same tree give the same edit. The root node itself is never replaced,
 * though a root map or list can change inside.
 */
#pragma once
// Random edits of a YAML tree for the patch's property test and fuzz target: each edit picks
// one node (in pre-order) and changes, removes, inserts or reorders something there.
#include <TrevixKit/v3/YAMLTree.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace KtTest {

inline void collectNodes(TrevixKit::YAMLTree& tree, std::vector<TrevixKit::YAMLTree*>& nodes, std::size_t depth = 0)
{
    // The root has depth 0, so it is always listed; nodes deeper than 64 are not, which bounds the
    // recursion.
    if (depth > 64)
        return;
    nodes.push_back(&tree);
    if (tree.isMap()) {
        for (auto& pair : tree.pairs())
            collectNodes(pair.value, nodes, depth + 1);
    } else if (tree.isList()) {
        for (auto& item : tree.items())
            collectNodes(item, nodes, depth + 1);
    }
}

// Scalars an edit writes: texts that need every quoting style and block form.
inline TrevixKit::YAMLTree sampleScalar(std::uint32_t choice)
{
    using TrevixKit::YAMLTree;
    static const char* const texts[] = {
        "plain", "", "yes", "123", "a: b", "x #y", "-lead", " padded ", "tab\there", "two\nlines", "end\n",
        "keep\n\n", "\u00e9t\u00e9", "it's", "\"q\"", "{{var}}", "null", "~", "ctl\x01", "\nlead", "*/*", "| pipe",
    };
    const std::size_t count = sizeof texts / sizeof texts[0];
    switch (choice % 5) {
    case 0: return YAMLTree::scalar(std::to_string(choice % 1000), YAMLTree::intTag);
    case 1: return YAMLTree::boolean(choice % 2 == 0);
    case 2: return YAMLTree::scalar("", YAMLTree::nullTag);
    // Remainders 3 and 4 land here: choice 14 gives 14 % 5 = 4 and 14 / 5 = 2, the string "yes"
    // and not a boolean.
    default: return YAMLTree::str(texts[(choice / 5) % count]);
    }
}

inline TrevixKit::YAMLTree sampleValue(std::uint32_t choice)
{
    using TrevixKit::YAMLTree;
    // Choice 8 gives 8 % 7 = 1: a list of sampleScalar(1), which is false, and a map whose k is
    // sampleScalar(0), the integer 0.
    switch (choice % 7) {
    case 0: return YAMLTree::map({{"key", sampleScalar(choice / 7)}, {"value", sampleScalar(choice / 11)}});
    case 1: return YAMLTree::list({sampleScalar(choice / 7), YAMLTree::map({{"k", sampleScalar(choice / 13)}})});
    case 2: return YAMLTree::map();
    case 3: return YAMLTree::list();
    default: return sampleScalar(choice / 7);
    }
}

// One edit somewhere in the tree; `next` gives random numbers.
inline void editTree(TrevixKit::YAMLTree& root, const std::function<std::uint32_t()>& next)
{
    using TrevixKit::YAMLTree;
    // These pointers lead into the tree's own containers, and inserting or erasing can invalidate
    // them, so the list serves one edit only.
    std::vector<YAMLTree*> nodes;
    collectNodes(root, nodes);
    YAMLTree& node = *nodes[next() % nodes.size()];
    const std::uint32_t action = next();
    const std::uint32_t choice = next();
    if (node.isMap()) {
        auto& pairs = node.pairs();
        switch (action % 4) {
        case 0:
            // A root map keeps its pairs, and an empty map has none to remove; both go on to the
            // added key instead.
            if (!pairs.empty() && &node != &root) {
                pairs.erase(pairs.begin() + long(choice % pairs.size()));
                return;
            }
            [[fallthrough]];
        case 1: {
            const std::string key = "added" + std::to_string(choice % 50);
            for (const auto& pair : pairs) {
                if (pair.key == key)
                    return;
            }
            // The modulus is size + 1 so the new pair can also go last: with 3 pairs, choice 7
            // inserts added7 at 7 % 4 = 3.
            pairs.insert(pairs.begin() + long(pairs.empty() ? 0 : choice % (pairs.size() + 1)), {key, sampleValue(choice)});
            return;
        }
        case 2:
            if (!pairs.empty())
                pairs[choice % pairs.size()].value = sampleValue(choice / 3);
            return;
        default:
            if (pairs.size() > 1 && &node != &root)
                std::swap(pairs.front(), pairs.back());
            return;
        }
    }
    if (node.isList()) {
        auto& items = node.items();
        switch (action % 3) {
        case 0:
            if (!items.empty()) {
                items.erase(items.begin() + long(choice % items.size()));
                return;
            }
            [[fallthrough]];
        case 1:
            items.insert(items.begin() + long(choice % (items.size() + 1)), sampleValue(choice / 3));
            return;
        default:
            if (!items.empty())
                items[choice % items.size()] = sampleValue(choice / 3);
            return;
        }
    }
    // A scalar root stays as it is. Elsewhere one action in four may put a map or list in a
    // scalar's place, so trees can grow deeper.
    if (&node != &root)
        node = action % 4 == 0 ? sampleValue(choice) : sampleScalar(choice);
}

} // namespace KtTest
