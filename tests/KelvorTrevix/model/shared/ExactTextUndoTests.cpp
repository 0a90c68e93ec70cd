// The undo history of a one-line field over outside text: exact texts in, exact texts out.
#include <KelvorTrevix/model/shared/MarkedHistory.h>

#include <gtest/gtest.h>

using KelvorTrevix::MarkedHistory;

namespace {

// The field's text after `history` undoes (or redoes) `current`; none when it has nothing to.
std::optional<std::string> undone(MarkedHistory& history, const std::string& current, bool redo = false)
{
    const auto step = redo ? history.redo(current) : history.undo(current);
    return step ? std::optional(step->exact) : std::nullopt;
}

TEST(ExactTextUndoHistory, UndoAndRedoBringBackTheExactTexts)
{
    MarkedHistory history;
    const std::string exact = "q=\u202Ex";
    // Cut all, then undo and redo: the override comes back as itself.
    history.edited(exact, "", 0);
    EXPECT_EQ(undone(history, ""), exact);
    EXPECT_EQ(undone(history, exact, true), "");
    EXPECT_EQ(undone(history, ""), exact);
    EXPECT_FALSE(history.canUndo(exact));
    EXPECT_TRUE(history.canRedo(exact));
    // A new edit drops what could be redone.
    history.edited(exact, exact + "\u2066", exact.size() + 3);
    EXPECT_FALSE(history.canRedo(exact + "\u2066"));
    EXPECT_EQ(undone(history, exact + "\u2066"), exact);
}

TEST(ExactTextUndoHistory, TypedKeysAndDeletedCharactersMakeOneStep)
{
    MarkedHistory history;
    std::string text = "\u202E";
    for (const char* key : {"a", "b", "\u00e9"}) {
        const std::string before = text;
        text += key;
        history.edited(before, text, text.size());
    }
    // Backspaces, one character each, the last one the override.
    std::string deleted = text;
    for (int i = 0; i < 4; ++i) {
        const std::string before = deleted;
        std::size_t cut = deleted.size() - 1;
        while (cut > 0 && (static_cast<unsigned char>(deleted[cut]) & 0xC0) == 0x80)
            --cut;
        deleted.erase(cut);
        history.edited(before, deleted, cut);
    }
    ASSERT_EQ(deleted, "");
    EXPECT_EQ(undone(history, deleted), text);
    EXPECT_EQ(undone(history, text), "\u202E");
    EXPECT_FALSE(history.canUndo("\u202E"));
}

TEST(ExactTextUndoHistory, AMoveIsOneStepAndTheCaretEndsAfterTheChange)
{
    MarkedHistory history;
    // The override moved to the end: the cut, then the drop joined to it.
    history.edited("a\u202Eb", "ab", 1);
    history.edited("ab", "ab\u202E", 5, true);
    const auto step = history.undo("ab\u202E");
    ASSERT_TRUE(step);
    EXPECT_EQ(step->exact, "a\u202Eb");
    EXPECT_EQ(step->cursor, step->exact.size());   // after the part that changed back
}

TEST(ExactTextUndoHistory, AHistoryOfAnotherTextIsDropped)
{
    MarkedHistory history;
    history.edited("abc", "ab", 2);
    // The owner set another text meanwhile: nothing of the old one comes back into it.
    EXPECT_FALSE(history.canUndo("xyz"));
    EXPECT_FALSE(undone(history, "xyz"));
    history.edited("xyz", "xy", 2);
    EXPECT_EQ(undone(history, "xy"), "xyz");
    EXPECT_FALSE(history.canUndo("xyz"));
}

} // namespace
