/*
 * Pins down the exact bytes YAMLPatch gives for small edits and the exact message when it refuses.
 * An edit case opens a patch on the old text, changes a copy of its tree and applies that copy, so
 * the compared text also shows what happened to the comments, quotes and spacing around the edit.
 * Refusals come at two moments: from the constructor, when the file can't be opened for editing,
 * and from apply, when the edit can't be written.
 */
#include <TrevixKit/v3/YAMLPatch.h>

#include "V3Support.h"

#include <functional>
#include <string>

using TrevixKit::YAMLPatch;
using TrevixKit::YAMLTree;

namespace {

YAMLTree str(std::string text)
{
    return YAMLTree::str(std::move(text));
}

// The tree of the file with one edit made to it.
using TreeEdit = std::function<void(YAMLTree&)>;

std::string patched(const std::string& before, const TreeEdit& edit)
{
    const YAMLPatch patch(before);
    // This is a copy, so the patch still holds the old tree to compare with when apply gets the
    // edited one.
    YAMLTree tree = patch.tree();
    edit(tree);
    return patch.apply(tree);
}

// Searches from the back, so of a repeated key the last one is found: in a: 1, a: 2 it gives the
// 2. A missing key throws instead of being added, which keeps a mistyped key in a test row from
// passing unnoticed. The reference is good only until the pairs are inserted into or erased from.
YAMLTree& at(YAMLTree& tree, std::string_view key)
{
    for (auto pair = tree.pairs().rbegin(); pair != tree.pairs().rend(); ++pair) {
        if (pair->key == key)
            return pair->value;
    }
    throw std::runtime_error("no key " + std::string(key));
}

// Gives a fixed text when the edit succeeds, so a comparison with the expected message fails
// readably. Failures of opening the file are caught as well, since patched does both steps.
std::string failureOf(const std::string& before, const TreeEdit& edit)
{
    try {
        (void)patched(before, edit);
    } catch (const YAMLPatch::Failure& failure) {
        return failure.description();
    }
    return "no failure";
}

} // namespace

TEST(YAMLPatch, OpeningRefusals)
{
    struct Row {
        std::string bytes;
        std::string message;
    };
    // Byte positions count from zero: in a: &x 1 the anchor is the fourth character, so it is at
    // byte 3. A file that also uses the alias gets the general parse message instead, without a
    // position.
    const Row rows[] = {
        {"a: \xff\n", "the file isn\u2019t UTF-8 text"},
        {"a: [1\n", "the file isn\u2019t valid YAML"},
        {"a: &x 1\nb: *x\n", "the file isn\u2019t valid YAML"},
        {"a: 1\n---\nb: 1\n", "the file isn\u2019t valid YAML"},
        {"", "the file isn\u2019t a YAML map"},
        {"- a\n", "the file isn\u2019t a YAML map"},
        {"plain\n", "the file isn\u2019t a YAML map"},
        {"a: &x 1\n", "the file uses YAML the app doesn\u2019t edit: anchor, alias or tag at byte 3"},
        {"a: !!str 1\n", "the file uses YAML the app doesn\u2019t edit: anchor, alias or tag at byte 3"},
        {"{a: 1}\n", "the file isn\u2019t a YAML map in block style"},
    };
    for (const auto& [bytes, message] : rows) {
        SCOPED_TRACE(bytes);
        try {
            YAMLPatch patch(bytes);
            ADD_FAILURE() << "opened";
        } catch (const YAMLPatch::Failure& failure) {
            EXPECT_EQ(failure.description(), message);
        }
    }
}

TEST(YAMLPatch, UnchangedTreeGivesTheOldBytes)
{
    // Has what writing the tree anew would lose: a comment, extra spaces, quotes that aren't
    // needed, a blank line and a missing final line feed.
    const std::string file = "# heading\n$kind: http-request\nname:   \"Odd\"   # why\n\nurl: x\nno_final: 1";
    const YAMLPatch patch(file);
    EXPECT_EQ(patch.apply(patch.tree()), file);
}

TEST(YAMLPatch, EditsTouchOnlyTheirBytes)
{
    struct Row {
        const char* name;
        std::string before;
        TreeEdit edit;
        std::string after;
    };
    // Quotes that the old text didn't need are kept, so 'x' becomes 'y'; quotes it did need go
    // once the new text can stand plain, so 'yes' becomes sure. The rows also show where old bytes
    // are given up: a nested map with reordered keys loses its inner comment, and a changed last
    // value gains a final line feed, while removing the last key adds none.
    const Row rows[] = {
        {"plain scalar", "# top\na: 1  # keep\nb: x\n", [](YAMLTree& t) { at(t, "b") = str("w"); },
         "# top\na: 1  # keep\nb: w\n"},
        {"single kept when the old text was plain-safe", "a: 'x'\n", [](YAMLTree& t) { at(t, "a") = str("y"); },
         "a: 'y'\n"},
        {"double kept", "a: \"x\"\n", [](YAMLTree& t) { at(t, "a") = str("y"); }, "a: \"y\"\n"},
        {"quotes that were needed go", "a: 'yes'\n", [](YAMLTree& t) { at(t, "a") = str("sure"); }, "a: sure\n"},
        {"quotes that are still needed stay", "a: \"*/*\"\n", [](YAMLTree& t) { at(t, "a") = str("-x"); },
         "a: \"-x\"\n"},
        {"plain to single", "a: x\n", [](YAMLTree& t) { at(t, "a") = str("a: b"); }, "a: 'a: b'\n"},
        {"plain to double for a tab", "a: x\n", [](YAMLTree& t) { at(t, "a") = str("a\tb"); }, "a: \"a\\tb\"\n"},
        {"empty value gets a space", "a:\nb: 1\n", [](YAMLTree& t) { at(t, "a") = str("v"); }, "a: v\nb: 1\n"},
        {"literal keeps its indentation", "a:\n  body: |\n      one\n      two\nb: 1\n",
         [](YAMLTree& t) { at(at(t, "a"), "body") = str("one\nthree\n"); }, "a:\n  body: |\n      one\n      three\nb: 1\n"},
        {"new key after its predecessor's whole value", "a:\n  x: 1\n# c\nb: 2\n",
         [](YAMLTree& t) { t.pairs().insert(t.pairs().begin() + 1, {"new", str("v")}); },
         "a:\n  x: 1\nnew: v\n# c\nb: 2\n"},
        {"new first key", "  # indented comment\na: 1\n", [](YAMLTree& t) { t.pairs().insert(t.pairs().begin(), {"new", str("v")}); },
         "  # indented comment\nnew: v\na: 1\n"},
        {"two new keys after one key", "a: 1\nb: 2\n",
         [](YAMLTree& t) {
             // Both go in at index 1, so x, inserted second, ends up before w. Their values are
             // text, hence the quotes that keep 1 and 2 from reading as numbers.
             t.pairs().insert(t.pairs().begin() + 1, {"w", str("2")});
             t.pairs().insert(t.pairs().begin() + 1, {"x", str("1")});
         },
         "a: 1\nx: '1'\nw: '2'\nb: 2\n"},
        {"removing a key and its nested lines; a comment after them stays", "a: 1\nb:\n  c: 2\n  # inner\n# between\nd: 3\n",
         [](YAMLTree& t) { t.pairs().erase(t.pairs().begin() + 1); }, "a: 1\n  # inner\n# between\nd: 3\n"},
        {"removing the last key without a final line feed", "a: 1\nb: 2", [](YAMLTree& t) { t.pairs().pop_back(); },
         "a: 1"},
        {"removing the first key on a dash line", "l:\n  - a: 1\n    b: 2\n",
         [](YAMLTree& t) { at(t, "l").items()[0].pairs().erase(at(t, "l").items()[0].pairs().begin()); },
         "l:\n  - b: 2\n"},
        {"removing the only key on a dash line replaces the item", "l:\n  - a: 1\n  - z\n",
         [](YAMLTree& t) { at(t, "l").items()[0] = YAMLTree::map({{"b", str("2")}}); }, "l:\n  - b: '2'\n  - z\n"},
        {"appended item", "l:\n  - a\n  - b\n# end\n", [](YAMLTree& t) { at(t, "l").items().push_back(str("c")); },
         "l:\n  - a\n  - b\n  - c\n# end\n"},
        {"item before an existing one", "l:\n  - a\n  - b\n", [](YAMLTree& t) {
             auto& items = at(t, "l").items();
             items.insert(items.begin() + 1, str("x"));
         },
         "l:\n  - a\n  - x\n  - b\n"},
        {"list at its key's level keeps it", "l:\n- a\nm: 1\n", [](YAMLTree& t) { at(t, "l").items().push_back(str("b")); },
         "l:\n- a\n- b\nm: 1\n"},
        {"removed item", "l:\n  - a\n  - b\n  - c\n", [](YAMLTree& t) {
             auto& items = at(t, "l").items();
             items.erase(items.begin() + 1);
         },
         "l:\n  - a\n  - c\n"},
        {"flow collection rewritten in block style", "a: [1, 2]\nb: x\n",
         [](YAMLTree& t) { at(t, "a") = YAMLTree::list({str("1"), str("3")}); }, "a:\n  - '1'\n  - '3'\nb: x\n"},
        {"nested keys reordered: the nested map is rewritten", "m:\n  a: 1 # c\n  b: 2\nz: 1\n",
         [](YAMLTree& t) { std::swap(at(t, "m").pairs()[0], at(t, "m").pairs()[1]); }, "m:\n  b: 2\n  a: 1\nz: 1\n"},
        {"last value of a file without a final line feed", "a: 1\nb: x", [](YAMLTree& t) { at(t, "b") = str("w"); },
         "a: 1\nb: w\n"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(patched(row.before, row.edit), row.after);
    }
}

TEST(YAMLPatch, Failures)
{
    // Root keys reordered: both passes fail at the root.
    EXPECT_EQ(failureOf("a: 1\nb: 2\n", [](YAMLTree& t) { std::swap(t.pairs()[0], t.pairs()[1]); }),
              "keys in another order at []; keys in another order at []");
    // A root map that shares no key with the old one counts as replacing the file, not as one
    // removal and one insertion.
    EXPECT_EQ(failureOf("a: 1\n", [](YAMLTree& t) { t = YAMLTree::map({{"z", str("1")}}); }),
              "replacing the whole file; replacing the whole file");
    // The edit only adds b, but with a twice in the root map it is refused even though neither a
    // is touched.
    EXPECT_EQ(failureOf("a: 1\na: 2\n", [](YAMLTree& t) { t.pairs().push_back({"b", str("1")}); }),
              "repeated keys at []; repeated keys at []");
}
