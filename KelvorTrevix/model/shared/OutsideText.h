#pragma once
// Text that came from outside (servers, files, git, other programs, AI apps) as the window
// shows it: it can't reorder the window's own text around it, and where its exact characters
// matter, none of them is invisible. Qt-free; any thread. The marks and the isolation are the
// platform's (OutsideMarks, BidiIsolation), which the protocol libraries and the mock use too.
#include <optional>
#include <string>
#include <string_view>

namespace KelvorTrevix {

// The text as written, except that control characters other than tab and line feed, the bidi
// embedding, override, isolate and mark characters, and the zero-width and other invisible
// format characters show as "\u202E"-style escapes ("\u{E0041}" above U+FFFF). For values
// whose characters must be read exactly: URLs, header names and values, cookies, file and
// branch names, a mock's log. Invalid UTF-8 becomes U+FFFD.
std::string visibleText(std::string_view text);

// Whether visibleText changes anything of the text (an invisible character or invalid UTF-8),
// without making it.
bool showsMarks(std::string_view text);

// The text kept as written but wrapped in FIRST STRONG ISOLATE … POP DIRECTIONAL ISOLATE, so
// that whatever it holds (an override, an unmatched isolate) reorders only itself: each
// paragraph of it is wrapped on its own, with as many isolates as its own unmatched ones
// need. Text with nothing that can reorder (no right-to-left letter, no bidi control) is
// returned as it is. For names shown beside the window's own words: items, tabs, branches.
std::string isolated(std::string_view text);

// A name from outside as the window shows it, in a list, a tab, a title or one of its own
// sentences: every invisible and bidi character as a mark (visibleText), then isolated, so
// neither the name nor the words around it can read as something else.
std::string shownName(std::string_view text);

// Outside text in a field the user edits: the field shows visibleText(exact), and what the
// user does to that shown text is mapped back onto the exact text, so that every character
// the user didn't touch, the invisible ones included, is kept. Offsets are UTF-8 byte offsets.
namespace MarkedText {

struct Edit {
    std::string exact;
    std::size_t cursor = 0;   // in the exact text: just after what the user inserted
    bool operator==(const Edit&) const = default;
};

// The part of the shown text the user's edit replaced, when the field knows it: the selection
// (or, without one, the caret) just before a text was typed or pasted.
struct Replaced {
    std::size_t begin = 0;
    std::size_t end = 0;
};

// The exact text after the user turned visibleText(exact) into `shown`, the caret ending at
// `cursor` (in `shown`). Characters typed or pasted are taken as written, a mark's letters
// among them; a mark the edit cuts into stands for its one character, which the edit removes
// (typing inside a mark, with nothing removed, keeps it and puts the typed text after it).
// Without `replaced`, what was typed is told from what changed, which can't tell a mark's
// letters typed over the mark from the mark left as it was.
Edit edited(std::string_view exact, std::string_view shown, std::size_t cursor, std::optional<Replaced> replaced = std::nullopt);

// Where an offset of the exact text falls in its shown text.
std::size_t shownOffset(std::string_view exact, std::size_t exactOffset);

// The exact characters behind a part of the shown text (for copying); a mark the part cuts
// into counts whole.
std::string exactPart(std::string_view exact, std::size_t shownBegin, std::size_t shownEnd);

} // namespace MarkedText

} // namespace KelvorTrevix
