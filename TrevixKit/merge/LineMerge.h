#pragma once
#include <cstddef>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace TrevixKit {

// One row of a line diff as the change pages show it.
struct DiffLine {
    enum class Kind { same, added, removed };

    Kind kind = Kind::same;
    std::string text;
    bool isGap = false;

    // A run of unchanged rows left out: kind same, the text "…".
    static DiffLine gap();
    static std::string_view name(Kind);
    static std::optional<Kind> kindNamed(std::string_view);

    bool operator==(const DiffLine&) const = default;
};

// Operations on lists of text lines: the difference of two lists, its display rows, and the
// three-way merge of a multi-line field. Lines compare under canonical equivalence; callers split
// and join texts themselves. Pure functions; any thread.
namespace LineMerge {

using Lines = std::vector<std::string>;

// The old lines [start, end) replaced by `lines`.
struct Hunk {
    std::size_t start = 0;
    std::size_t end = 0;
    Lines lines;
    bool operator==(const Hunk&) const = default;
};

struct LinesPiece {
    Lines lines;
    bool operator==(const LinesPiece&) const = default;
};
struct ConflictPiece {
    std::size_t start = 0;   // the position of the span's first base line
    Lines base;
    Lines mine;
    Lines theirs;
    bool operator==(const ConflictPiece&) const = default;
};
using Piece = std::variant<LinesPiece, ConflictPiece>;

// A shortest edit script turning `old` into `new`, as hunks in increasing position; two hunks are
// always separated by at least one common line. Memory stays linear in the number of lines.
std::vector<Hunk> diff(const Lines& oldLines, const Lines& newLines);
// Display rows keeping `context` unchanged rows around each change, with gap rows between runs;
// no rows for equal lists.
std::vector<DiffLine> diffLines(const Lines& oldLines, const Lines& newLines, std::size_t context);
std::vector<Piece> merge(const Lines& base, const Lines& mine, const Lines& theirs);
// Both sides' additions to one conflicting span of JSON text, when they can both be kept.
std::optional<Lines> joinAdditions(const Lines& base, const Lines& mine, const Lines& theirs);
// The key of a line that opens a JSON object member ("name": ...).
std::optional<std::string> memberKey(std::string_view line);
std::set<std::string> memberKeys(const Lines& lines);
std::string trimmingLineEnd(std::string_view line);
void appendLines(const Lines& lines, std::vector<Piece>& pieces);

} // namespace LineMerge
} // namespace TrevixKit

template<>
struct std::hash<TrevixKit::DiffLine> {
    std::size_t operator()(const TrevixKit::DiffLine&) const noexcept;
};
