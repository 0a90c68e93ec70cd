#pragma once
// Outside text in a multi-line editor the user edits. The editor shows visibleText(exact) and
// hands every change of what it shows here, its own undo and redo included; it gets back the
// exact text and what it must show instead when the change cut into a mark or brought in a
// control. Qt-free; offsets are UTF-8 byte offsets.
#include <KelvorTrevix/model/shared/OutsideText.h>

#include <cstddef>
#include <map>
#include <string>
#include <string_view>

namespace KelvorTrevix {

class MarkedDocument {
public:
    // Whether the editor must show `text` with marks: it holds a character visibleText changes,
    // other than the carriage return of a CRLF line break (which an editor shows and keeps as
    // one line break).
    static bool needed(std::string_view text);

    // A text from the owner, the editor's undo history starting again at `step`.
    void reset(std::string exact, std::size_t step = 0);

    const std::string& exact() const { return m_exact; }
    // visibleText(exact()): what the editor must show.
    const std::string& shown() const { return m_shown; }

    // The user turned shown() into `now`, the caret at `cursor` in `now`, replacing the part
    // `replaced` of shown() when the editor knows it (see MarkedText::edited). Returns where the
    // caret goes in the new shown(), which differs from `now` when a mark was cut into or a
    // control typed or pasted.
    std::size_t edited(std::string_view now, std::size_t cursor, std::optional<MarkedText::Replaced> replaced = std::nullopt);

    // Whether the user's text put over the part `part` of shown() changes the exact text when it
    // is the very characters the part shows (typed or pasted over a selection of the same
    // text, or the shown text pasted over itself), which the editor tells of as no change of
    // its text: it does where the part holds or cuts into a mark, whose letters then stand as
    // written.
    bool changedByItsOwnLetters(MarkedText::Replaced part) const;

    // An undo or redo turned shown() into `now`, the editor's undo history now at `step`: the
    // exact text the editor had there comes back, with the controls its marks stand for. A step
    // not remembered is taken as an edit.
    void restored(std::string_view now, std::size_t step, std::size_t cursor);

    // The editor shows shown() with its undo history at `step`: an undo or redo that comes back
    // here restores exact(). Steps after it are gone (an edit drops what could be redone).
    void remember(std::size_t step);

    // The exact characters behind a part of shown(); a mark cut into counts whole.
    std::string exactPart(std::size_t shownBegin, std::size_t shownEnd) const;

private:
    // Enough to undo a long way; each is a whole text, and a step further back is mapped as an edit.
    static constexpr std::size_t rememberedSteps = 100;

    std::string m_exact;
    std::string m_shown;
    std::map<std::size_t, std::string> m_steps;
};

} // namespace KelvorTrevix
