#pragma once
// Text that came from outside (servers, files, git, other programs, AI apps) as the window
// shows it: it can't reorder the window's own text around it, and where its exact characters
// matter, none of them is invisible. Qt-free; any thread.
#include <string>
#include <string_view>

namespace KelvorTrevix {

// The text as written, except that control characters other than tab and line feed, the bidi
// embedding, override, isolate and mark characters, and the zero-width and other invisible
// format characters show as "\u202E"-style escapes ("\u{E0041}" above U+FFFF). For values
// whose characters must be read exactly: URLs, header names and values, cookies, file and
// branch names, a mock's log. Invalid UTF-8 becomes U+FFFD.
std::string visibleText(std::string_view text);

// The text kept as written but wrapped in FIRST STRONG ISOLATE … POP DIRECTIONAL ISOLATE, so
// that whatever it holds (an override, an unmatched isolate) reorders only itself: each
// paragraph of it is wrapped on its own, with as many isolates as its own unmatched ones
// need. Text with nothing that can reorder (no right-to-left letter, no bidi control) is
// returned as it is. For names shown beside the window's own words: items, tabs, branches.
std::string isolated(std::string_view text);

} // namespace KelvorTrevix
