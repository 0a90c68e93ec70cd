#pragma once
// The undo history of a one-line field over outside text, kept in exact texts. The field shows
// its text with marks (visibleText) and its own history would hold the marks, which an undo
// would bring back as the letters of an escape; this one brings back the characters they
// stand for. Qt-free; main thread; offsets are UTF-8 byte offsets of the exact text.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace KelvorTrevix {

class MarkedHistory {
public:
    struct Step {
        std::string exact;
        std::size_t cursor = 0;   // the caret: just after the part the step changed
        bool operator==(const Step&) const = default;
    };

    // The user's edit turned `before` into `after`, the caret ending at `cursor` in `after`.
    // Keys typed one after another, and characters deleted one after another, make one step.
    // With `joined` the edit belongs to the step before it (a move: the cut, then the drop). A
    // history that doesn't end at `before` (the owner set another text since) starts again.
    void edited(const std::string& before, const std::string& after, std::size_t cursor, bool joined = false);

    // The text an undo (or a redo) of `current` brings back; none when there is none. A history
    // that doesn't end at `current` is dropped: it belongs to a text the field no longer holds.
    std::optional<Step> undo(const std::string& current);
    std::optional<Step> redo(const std::string& current);
    bool canUndo(const std::string& current) const;
    bool canRedo(const std::string& current) const;

private:
    // Enough to undo a long way in a line; each is a whole (short) text.
    static constexpr std::size_t keptSteps = 100;

    enum class Run { none, typing, deleting };

    bool follows(const std::string& current) const { return m_known && current == m_current; }
    void restart(const std::string& current);
    // An undo (from the undo steps to the redo steps) or a redo (the other way).
    std::optional<Step> stepOver(const std::string& current, std::vector<std::string>& from, std::vector<std::string>& to);

    std::vector<std::string> m_undo;
    std::vector<std::string> m_redo;
    std::string m_current;   // the text the history ends at
    bool m_known = false;
    Run m_run = Run::none;   // what the last step was, while later keys may join it
    std::size_t m_runEnd = 0;   // where that run's caret is
};

} // namespace KelvorTrevix
