#pragma once
// Text made fit for a text view that lays out each line whole, so a large response shows
// without a long wait: JSON re-indented in one pass, and lines too long to lay out quickly
// broken for display. Copy and save take the body's own bytes, never this text. Pure; any
// thread.
#include <json/JSONFormatter.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace KelvorTrevix::ShownBodyText {

// A shown line is at most this many bytes; a longer one is broken.
inline constexpr std::size_t lineLimit = 16 * 1024;

// JSON laid out as the JSON formatter lays it out (one member or element per line,
// `indentWidth` spaces a level, ": " after a key, empty containers kept on their line), in one
// pass that checks the syntax without building a tree; strings, numbers and literals are kept
// as written. None when the text, trimmed of white space, is not a JSON object or array. With
// `cutShort`, the text may end anywhere inside one (a body shown only in part).
[[nodiscard]] std::optional<std::string> reindentedJSON(std::string_view text, std::size_t indentWidth, bool cutShort = false);

// Whether some line of `text` is longer than `limit` bytes.
bool hasLongLine(std::string_view text, std::size_t limit = lineLimit);

// `text` with each line longer than `limit` bytes broken into lines of at most `limit` bytes,
// on character boundaries, after the last "," or space of a piece's final quarter when it has
// one. Shorter lines stay as they are. `tokens` (UTF-16 ranges of `text`) move with the text;
// a range that a break splits takes the break in.
void breakLongLines(std::string& text, std::vector<KelvorJSON::JSONFormatter::TokenRange>* tokens = nullptr,
                    std::size_t limit = lineLimit);

} // namespace KelvorTrevix::ShownBodyText
