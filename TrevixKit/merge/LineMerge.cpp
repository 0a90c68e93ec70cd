/*
 * Compares lists of text lines and merges two changed lists against their common base. Lines
 * become small integers, a shortest edit script over them is recorded as flags for removed and
 * inserted positions, and diff turns these flags into hunks. Display rows are built from the hunks
 * of one diff; the merge sorts the hunks of two diffs by their base positions and settles each
 * overlapping group on its own. A group changed differently by both sides becomes a conflict only
 * after joining the additions as JSON members has failed. Nothing is kept between calls, and the
 * search buffers belong to a single run.
 */
#include <TrevixKit/merge/LineMerge.h>

#include <platform/Text.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <unordered_map>

namespace TrevixKit {

DiffLine DiffLine::gap()
{
    return DiffLine{Kind::same, "\u2026", true};
}

std::string_view DiffLine::name(Kind kind)
{
    switch (kind) {
    case Kind::same:
        return "same";
    case Kind::added:
        return "added";
    case Kind::removed:
        return "removed";
    }
    return "same";
}

// Searches through name(), so both directions use the same words. A new kind must also be added to
// this list, or its name will not be recognised; unknown text gives none.
std::optional<DiffLine::Kind> DiffLine::kindNamed(std::string_view text)
{
    for (Kind kind : {Kind::same, Kind::added, Kind::removed})
        if (name(kind) == text)
            return kind;
    return std::nullopt;
}

namespace LineMerge {
namespace {

// Lines of both lists as small integers, one per class of canonically equal texts; each line is
// hashed once.
struct Numbered {
    std::vector<std::uint32_t> a;
    std::vector<std::uint32_t> b;
    std::size_t classes = 0;
};

Numbered numbered(const Lines& oldLines, const Lines& newLines)
{
    Numbered out;
    // The keys are views into the callers' lines, which outlive this local map.
    std::unordered_map<std::string_view, std::uint32_t, KelvorPlatform::TextHash, KelvorPlatform::TextEqualTo> ids;
    ids.reserve(oldLines.size() + newLines.size());
    auto number = [&](const std::string& line) {
        // The size before insertion is the next free number; a line already known keeps its first
        // one. Old lines x, y and new lines y, z give a = 0, 1 and b = 1, 2 with three classes.
        auto [at, added] = ids.try_emplace(line, static_cast<std::uint32_t>(ids.size()));
        return at->second;
    };
    out.a.reserve(oldLines.size());
    out.b.reserve(newLines.size());
    for (const auto& line : oldLines)
        out.a.push_back(number(line));
    for (const auto& line : newLines)
        out.b.push_back(number(line));
    out.classes = ids.size();
    return out;
}

// Myers' difference in linear space: find the middle of a shortest path from both ends, then
// solve the two halves. The recursion halves the number of edits each time, so its depth is
// logarithmic.
class Bisector {
public:
    Bisector(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b, std::vector<bool>& removed,
             std::vector<bool>& inserted)
        : m_a(a), m_b(b), m_removed(removed), m_inserted(inserted)
    {
        // Sized for the whole lists, which is enough for any smaller range. The recursion can
        // share both buffers because bisect has finished with them before compare calls itself.
        const std::size_t maxD = (a.size() + b.size() + 1) / 2;
        m_forward.assign(2 * maxD + 2, -1);
        m_reverse.assign(2 * maxD + 2, -1);
    }

    // Solves the half-open ranges by stripping equal lines from both ends, then splitting what is
    // left. Stripping first means that bisect gets two non-empty ranges whose first lines differ
    // and whose last lines differ.
    void compare(std::size_t aLo, std::size_t aHi, std::size_t bLo, std::size_t bHi)
    {
        while (aLo < aHi && bLo < bHi && m_a[aLo] == m_b[bLo]) {
            ++aLo;
            ++bLo;
        }
        while (aLo < aHi && bLo < bHi && m_a[aHi - 1] == m_b[bHi - 1]) {
            --aHi;
            --bHi;
        }
        // With one side used up, whatever remains on the other is purely removed or purely
        // inserted.
        if (aLo == aHi || bLo == bHi) {
            markAll(aLo, aHi, bLo, bHi);
            return;
        }
        auto split = bisect(aLo, aHi, bLo, bHi);
        // Without a split point the whole old range is replaced by the whole new range.
        if (!split) {
            markAll(aLo, aHi, bLo, bHi);
            return;
        }
        auto [x, y] = *split;
        // The split is relative to the range, so the lower bounds are added back; the two calls
        // cover the range without gap or overlap.
        compare(aLo, aLo + x, bLo, bLo + y);
        compare(aLo + x, aHi, bLo + y, bHi);
    }

private:
    void markAll(std::size_t aLo, std::size_t aHi, std::size_t bLo, std::size_t bHi)
    {
        for (std::size_t x = aLo; x < aHi; ++x)
            m_removed[x] = true;
        for (std::size_t y = bLo; y < bHi; ++y)
            m_inserted[y] = true;
    }

    // A point on a shortest path through a[aLo, aHi) and b[bLo, bHi), relative to (aLo, bLo);
    // none when the lists have nothing in common.
    std::optional<std::pair<std::size_t, std::size_t>> bisect(std::size_t aLo, std::size_t aHi, std::size_t bLo,
                                                              std::size_t bHi)
    {
        using Index = std::ptrdiff_t;
        // Signed, as the diagonals k = x - y run from -d to d and -1 marks a diagonal not reached
        // yet.
        const Index n = static_cast<Index>(aHi - aLo);
        const Index m = static_cast<Index>(bHi - bLo);
        // Each of the two searches needs at most half of the n + m possible edits, rounded up: n =
        // 3 and m = 2 give 3.
        const Index maxD = (n + m + 1) / 2;
        const Index offset = maxD;
        const Index length = 2 * maxD;
        // Clears what an earlier range left behind, and only as much as this range uses, so small
        // ranges stay cheap.
        std::fill(m_forward.begin(), m_forward.begin() + length + 2, -1);
        std::fill(m_reverse.begin(), m_reverse.begin() + length + 2, -1);
        Index* v1 = m_forward.data();
        Index* v2 = m_reverse.data();
        // A seed for d = 0: the first step reads the entry of diagonal 1 and so starts at x = 0 on
        // diagonal 0.
        v1[offset + 1] = 0;
        v2[offset + 1] = 0;
        const Index delta = n - m;
        // The parity of delta decides which search can notice the meeting: the forward one when it
        // is odd, the reverse one when it is even.
        const bool front = (delta % 2) != 0;
        // These grow by two when a path leaves the grid, so that later rounds skip the diagonals
        // beyond that edge.
        Index k1start = 0, k1end = 0, k2start = 0, k2end = 0;
        const std::uint32_t* a = m_a.data() + aLo;
        const std::uint32_t* b = m_b.data() + bLo;
        auto found = [&](Index x, Index y) -> std::optional<std::pair<std::size_t, std::size_t>> {
            // A split at either corner would not make the problem smaller.
            if ((x == 0 && y == 0) || (x == n && y == m))
                return std::nullopt;
            return std::pair<std::size_t, std::size_t>(static_cast<std::size_t>(x), static_cast<std::size_t>(y));
        };
        for (Index d = 0; d < maxD; ++d) {
            for (Index k1 = -d + k1start; k1 <= d - k1end; k1 += 2) {
                const Index k1Offset = offset + k1;
                Index x1;
                // Reaches diagonal k1 from whichever neighbour got further: from k1 + 1 by
                // inserting a line, which keeps x, or from k1 - 1 by removing one, which adds 1 to
                // x.
                if (k1 == -d || (k1 != d && v1[k1Offset - 1] < v1[k1Offset + 1]))
                    x1 = v1[k1Offset + 1];
                else
                    x1 = v1[k1Offset - 1] + 1;
                Index y1 = x1 - k1;
                // Equal lines cost no edit, so the path runs along them as far as it can.
                while (x1 < n && y1 < m && a[x1] == b[y1]) {
                    ++x1;
                    ++y1;
                }
                v1[k1Offset] = x1;
                if (x1 > n) {
                    k1end += 2;
                } else if (y1 > m) {
                    k1start += 2;
                } else if (front) {
                    // The reverse search counts from the far corner, so its diagonal for k1 is
                    // delta - k1. With n = 3 and m = 2, forward diagonal 0 is reverse diagonal 1.
                    const Index k2Offset = offset + delta - k1;
                    if (k2Offset >= 0 && k2Offset < length && v2[k2Offset] != -1) {
                        // Turns the distance from the end into a forward position; the paths have
                        // met once x1 is at or past it.
                        const Index x2 = n - v2[k2Offset];
                        if (x1 >= x2)
                            return found(x1, y1);
                    }
                }
            }
            for (Index k2 = -d + k2start; k2 <= d - k2end; k2 += 2) {
                const Index k2Offset = offset + k2;
                Index x2;
                if (k2 == -d || (k2 != d && v2[k2Offset - 1] < v2[k2Offset + 1]))
                    x2 = v2[k2Offset + 1];
                else
                    x2 = v2[k2Offset - 1] + 1;
                Index y2 = x2 - k2;
                while (x2 < n && y2 < m && a[n - x2 - 1] == b[m - y2 - 1]) {
                    ++x2;
                    ++y2;
                }
                v2[k2Offset] = x2;
                if (x2 > n) {
                    k2end += 2;
                } else if (y2 > m) {
                    k2start += 2;
                } else if (!front) {
                    // The same test seen from the reverse search. The split returned is still the
                    // end of the forward path, in forward coordinates.
                    const Index k1Offset = offset + delta - k2;
                    if (k1Offset >= 0 && k1Offset < length && v1[k1Offset] != -1) {
                        const Index x1 = v1[k1Offset];
                        const Index y1 = offset + x1 - k1Offset;
                        if (x1 >= n - x2)
                            return found(x1, y1);
                    }
                }
            }
        }
        return std::nullopt;
    }

    // References to the caller's lists, which must outlive this object; results are written
    // straight into the two flag lists.
    const std::vector<std::uint32_t>& m_a;
    const std::vector<std::uint32_t>& m_b;
    std::vector<bool>& m_removed;
    std::vector<bool>& m_inserted;
    std::vector<std::ptrdiff_t> m_forward;
    std::vector<std::ptrdiff_t> m_reverse;
};

// Marks the removed old positions and inserted new positions of a shortest edit script.
void editScript(const Lines& oldLines, const Lines& newLines, std::vector<bool>& removed, std::vector<bool>& inserted)
{
    removed.assign(oldLines.size(), false);
    inserted.assign(newLines.size(), false);
    Numbered lines = numbered(oldLines, newLines);

    // A line found on one side only is in no common subsequence: set it aside before the search,
    // which keeps the script shortest and the search small when most changed lines are new text.
    std::vector<std::uint32_t> inOld(lines.classes, 0), inNew(lines.classes, 0);
    for (auto id : lines.a)
        inOld[id] = 1;
    for (auto id : lines.b)
        inNew[id] = 1;
    std::vector<std::uint32_t> a, b;
    std::vector<std::size_t> aIndex, bIndex;
    a.reserve(lines.a.size());
    b.reserve(lines.b.size());
    for (std::size_t x = 0; x < lines.a.size(); ++x) {
        // Kept lines remember their original position. For old A B C and new A X C, B is marked
        // removed and X inserted right here, and the search only sees A C against A C.
        if (inNew[lines.a[x]]) {
            a.push_back(lines.a[x]);
            aIndex.push_back(x);
        } else {
            removed[x] = true;
        }
    }
    for (std::size_t y = 0; y < lines.b.size(); ++y) {
        if (inOld[lines.b[y]]) {
            b.push_back(lines.b[y]);
            bIndex.push_back(y);
        } else {
            inserted[y] = true;
        }
    }
    // Frees the numbering before the search, which needs only the filtered copies.
    lines = {};
    std::vector<bool> removedKept(a.size(), false), insertedKept(b.size(), false);
    Bisector(a, b, removedKept, insertedKept).compare(0, a.size(), 0, b.size());
    // The search's flags refer to the filtered lists; the index lists bring them back to original
    // positions.
    for (std::size_t i = 0; i < a.size(); ++i)
        if (removedKept[i])
            removed[aIndex[i]] = true;
    for (std::size_t i = 0; i < b.size(); ++i)
        if (insertedKept[i])
            inserted[bIndex[i]] = true;
}

Lines slice(const Lines& lines, std::size_t from, std::size_t to)
{
    return Lines(lines.begin() + static_cast<std::ptrdiff_t>(from), lines.begin() + static_cast<std::ptrdiff_t>(to));
}

bool linesEqual(const Lines& a, const Lines& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](const std::string& x, const std::string& y) {
               return KelvorPlatform::textEqual(x, y);
           });
}

// The line as joining compares it: no trailing blanks, then no one trailing comma.
std::string comparable(std::string_view line)
{
    std::string text = trimmingLineEnd(line);
    if (!text.empty() && text.back() == ',')
        text.pop_back();
    return text;
}

bool hasPrefix(const Lines& lines, const Lines& prefix)
{
    // The size test has to come first, since std::equal reads as many elements of the second list
    // as the first one has.
    return prefix.size() <= lines.size() && std::equal(prefix.begin(), prefix.end(), lines.begin(), [](const std::string& x, const std::string& y) {
               return KelvorPlatform::textEqual(x, y);
           });
}

bool hasSuffix(const Lines& lines, const Lines& suffix)
{
    return suffix.size() <= lines.size() &&
           std::equal(suffix.begin(), suffix.end(), lines.end() - static_cast<std::ptrdiff_t>(suffix.size()),
                      [](const std::string& x, const std::string& y) { return KelvorPlatform::textEqual(x, y); });
}

bool shareKey(const std::set<std::string>& a, const std::set<std::string>& b)
{
    for (const auto& key : a)
        if (b.count(key))
            return true;
    return false;
}

} // namespace

// Walks both lists together. Unmarked lines pair up one to one, so x and y step in unison over
// them, and each run of marked lines in between becomes one hunk.
std::vector<Hunk> diff(const Lines& oldLines, const Lines& newLines)
{
    std::vector<bool> removed, inserted;
    editScript(oldLines, newLines, removed, inserted);
    std::vector<Hunk> hunks;
    std::size_t x = 0, y = 0;
    const std::size_t n = oldLines.size(), m = newLines.size();
    for (;;) {
        while (x < n && y < m && !removed[x] && !inserted[y]) {
            ++x;
            ++y;
        }
        if (x == n && y == m)
            break;
        // Old A B C and new A X C give the hunk [1, 2) with X. A pure insertion has start equal to
        // end: old A C gives [1, 1) with X.
        Hunk hunk{x, x, {}};
        // Takes removed and inserted lines in any mixture until a common line stops both, which is
        // why two hunks never touch.
        for (;;) {
            bool advanced = false;
            if (x < n && removed[x]) {
                ++x;
                advanced = true;
            }
            if (y < m && inserted[y]) {
                hunk.lines.push_back(newLines[y]);
                ++y;
                advanced = true;
            }
            if (!advanced)
                break;
        }
        // Nothing was consumed, so going round again would loop forever.
        if (x == hunk.start && hunk.lines.empty())
            break;
        hunk.end = x;
        hunks.push_back(std::move(hunk));
    }
    return hunks;
}

// First lays out the full list of rows, removed lines before added ones in each hunk, and then
// keeps only those near a change.
std::vector<DiffLine> diffLines(const Lines& oldLines, const Lines& newLines, std::size_t context)
{
    std::vector<DiffLine> rows;
    std::size_t a = 0;
    for (auto& hunk : diff(oldLines, newLines)) {
        for (; a < hunk.start; ++a)
            rows.push_back({DiffLine::Kind::same, oldLines[a], false});
        for (std::size_t x = hunk.start; x < hunk.end; ++x)
            rows.push_back({DiffLine::Kind::removed, oldLines[x], false});
        for (auto& line : hunk.lines)
            rows.push_back({DiffLine::Kind::added, std::move(line), false});
        a = hunk.end;
    }
    for (; a < oldLines.size(); ++a)
        rows.push_back({DiffLine::Kind::same, oldLines[a], false});

    std::vector<bool> kept(rows.size(), false);
    bool changed = false;
    for (std::size_t c = 0; c < rows.size(); ++c) {
        if (rows[c].kind == DiffLine::Kind::same)
            continue;
        changed = true;
        // Positions are unsigned, so subtracting beyond the first row would wrap around.
        const std::size_t from = c > context ? c - context : 0;
        const std::size_t to = std::min(c + context, rows.size() - 1);
        for (std::size_t k = from; k <= to; ++k)
            kept[k] = true;
    }
    if (!changed)
        return {};
    std::vector<DiffLine> out;
    std::optional<std::size_t> last;
    for (std::size_t g = 0; g < rows.size(); ++g) {
        if (!kept[g])
            continue;
        // A gap row only goes between two kept runs, not before the first or after the last.
        // Changes at rows 2 and 6 with a context of 1 keep 1 to 3 and 5 to 7, with a gap in place
        // of row 4.
        if (last && g > *last + 1)
            out.push_back(DiffLine::gap());
        out.push_back(std::move(rows[g]));
        last = g;
    }
    return out;
}

// Extends a preceding piece of plain lines rather than starting another, so settled text between
// two conflicts stays one piece. An empty list adds no piece.
void appendLines(const Lines& lines, std::vector<Piece>& pieces)
{
    if (lines.empty())
        return;
    if (!pieces.empty())
        if (auto* last = std::get_if<LinesPiece>(&pieces.back())) {
            last->lines.insert(last->lines.end(), lines.begin(), lines.end());
            return;
        }
    pieces.push_back(LinesPiece{lines});
}

// Both diffs are taken against the same base, so their hunks share one coordinate system and can
// be sorted together. The stretches between groups are copied from the base; the groups are
// settled one by one.
std::vector<Piece> merge(const Lines& base, const Lines& mine, const Lines& theirs)
{
    struct Sided {
        Hunk hunk;
        bool isMine;
    };
    std::vector<Sided> hunks;
    for (auto& hunk : diff(base, mine))
        hunks.push_back({std::move(hunk), true});
    for (auto& hunk : diff(base, theirs))
        hunks.push_back({std::move(hunk), false});
    std::stable_sort(hunks.begin(), hunks.end(), [](const Sided& x, const Sided& y) {
        if (x.hunk.start != y.hunk.start)
            return x.hunk.start < y.hunk.start;
        return x.isMine && !y.isMine;
    });

    std::vector<Piece> pieces;
    std::size_t pos = 0;
    std::size_t i = 0;
    while (i < hunks.size()) {
        const std::size_t lo = hunks[i].hunk.start;
        std::size_t end = hunks[i].hunk.end;
        std::size_t j = i + 1;
        // Hunks that merely touch are grouped too, as are insertions at the same position. The end
        // grows with each hunk taken in, so one long hunk can tie several of the other side
        // together.
        while (j < hunks.size() && hunks[j].hunk.start <= end) {
            end = std::max(end, hunks[j].hunk.end);
            ++j;
        }
        appendLines(slice(base, pos, lo), pieces);

        bool hasMine = false, hasTheirs = false;
        // Rebuilds one side's text for the whole span [lo, end): its own replacements, with base
        // lines wherever only the other side changed something. Base A B C D, with mine turning B
        // into X and theirs C into Y, has the span B C; mine reads X C and theirs B Y, which ends
        // as a conflict at 1.
        auto version = [&](bool side, bool& has) {
            Lines out;
            std::size_t c = lo;
            for (std::size_t h = i; h < j; ++h) {
                if (hunks[h].isMine != side)
                    continue;
                has = true;
                const Hunk& hunk = hunks[h].hunk;
                out.insert(out.end(), base.begin() + static_cast<std::ptrdiff_t>(c),
                           base.begin() + static_cast<std::ptrdiff_t>(hunk.start));
                out.insert(out.end(), hunk.lines.begin(), hunk.lines.end());
                // One side's hunks are in increasing order and apart from each other, so c never
                // passes the start of the next one.
                c = hunk.end;
            }
            out.insert(out.end(), base.begin() + static_cast<std::ptrdiff_t>(c),
                       base.begin() + static_cast<std::ptrdiff_t>(end));
            return out;
        };
        Lines mineVersion = version(true, hasMine);
        Lines theirsVersion = version(false, hasTheirs);
        // An identical change on both sides is taken once. Where the lines are only canonically
        // equal, mine's spelling wins.
        if (!hasTheirs || linesEqual(mineVersion, theirsVersion)) {
            appendLines(mineVersion, pieces);
        } else if (!hasMine) {
            appendLines(theirsVersion, pieces);
        } else {
            Lines span = slice(base, lo, end);
            if (auto joined = joinAdditions(span, mineVersion, theirsVersion))
                appendLines(*joined, pieces);
            else
                pieces.push_back(ConflictPiece{lo, std::move(span), std::move(mineVersion), std::move(theirsVersion)});
        }
        pos = end;
        i = j;
    }
    appendLines(slice(base, pos, base.size()), pieces);
    return pieces;
}

// Joins only when both sides kept the span whole and added lines on the same end of it. If either
// side is not longer than the span, something was replaced or removed, and the conflict is left to
// stand.
std::optional<Lines> joinAdditions(const Lines& base, const Lines& mine, const Lines& theirs)
{
    const std::size_t n = base.size();
    if (!(n < mine.size() && n < theirs.size()))
        return std::nullopt;
    // The normalised copies serve only for comparing, so that a comma added after the last base
    // line does not count as a change; the result is built from the original lines.
    auto normalised = [](const Lines& lines) {
        Lines out;
        out.reserve(lines.size());
        for (const auto& line : lines)
            out.push_back(comparable(line));
        return out;
    };
    const Lines normalBase = normalised(base), normalMine = normalised(mine), normalTheirs = normalised(theirs);

    // Additions after the span, mine first. An empty span also matches here, so two insertions at
    // one place are joined unless they share a key.
    if (hasPrefix(normalMine, normalBase) && hasPrefix(normalTheirs, normalBase)) {
        Lines mineTail = slice(mine, n, mine.size());
        Lines theirsTail = slice(theirs, n, theirs.size());
        // Keeping both would repeat a member of the same name, so the choice is left to the user.
        if (shareKey(memberKeys(mineTail), memberKeys(theirsTail)))
            return std::nullopt;
        Lines out = slice(mine, 0, n);
        const bool rawSame = hasPrefix(mine, base) && hasPrefix(theirs, base);
        // Base "a": 1 with mine "a": 1, then "b": 2 and theirs "a": 1, then "c": 3 differs by the
        // comma. Mine's "b": 2 gets one as well, and the result is "a": 1, then "b": 2, then "c":
        // 3.
        if (!rawSame) {
            // A side put a comma after the last base line: mine's additions then need one too
            // before theirs follow.
            std::string& last = mineTail.back();
            const std::string trimmed = trimmingLineEnd(last);
            // A line that already ends in a comma, blanks aside, gets no second one. The tail has
            // at least one line because mine is longer than the span.
            if (trimmed.empty() || trimmed.back() != ',')
                last += ",";
        }
        out.insert(out.end(), mineTail.begin(), mineTail.end());
        out.insert(out.end(), theirsTail.begin(), theirsTail.end());
        return out;
    }
    // Additions before the span: mine's, then theirs, then the span as mine writes it.
    if (hasSuffix(normalMine, normalBase) && hasSuffix(normalTheirs, normalBase)) {
        Lines mineHead = slice(mine, 0, mine.size() - n);
        Lines theirsHead = slice(theirs, 0, theirs.size() - n);
        if (shareKey(memberKeys(mineHead), memberKeys(theirsHead)))
            return std::nullopt;
        Lines out = std::move(mineHead);
        out.insert(out.end(), theirsHead.begin(), theirsHead.end());
        out.insert(out.end(), mine.end() - static_cast<std::ptrdiff_t>(n), mine.end());
        return out;
    }
    return std::nullopt;
}

std::optional<std::string> memberKey(std::string_view line)
{
    std::size_t i = 0;
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
        ++i;
    if (i >= line.size() || line[i] != '"')
        return std::nullopt;
    ++i;
    std::string key;
    bool closed = false;
    while (i < line.size()) {
        const char c = line[i];
        // The character after a backslash is taken as it is, so an escaped quote does not end the
        // key; a backslash at the end of the line means there is no complete key.
        if (c == '\\') {
            if (i + 1 >= line.size())
                return std::nullopt;
            key += line[i + 1];
            i += 2;
            continue;
        }
        if (c == '"') {
            closed = true;
            ++i;
            break;
        }
        key += c;
        ++i;
    }
    if (!closed)
        return std::nullopt;
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
        ++i;
    // The colon tells a member from a plain string, such as an array element.
    if (i >= line.size() || line[i] != ':')
        return std::nullopt;
    return key;
}

// Goes by the text of each line, not by nesting, so the keys of inner objects count as well. Two
// added members that both contain an "id" line therefore share a key and are not joined.
std::set<std::string> memberKeys(const Lines& lines)
{
    std::set<std::string> keys;
    for (const auto& line : lines)
        if (auto key = memberKey(line))
            keys.insert(std::move(*key));
    return keys;
}

// Carriage returns count as blanks, so lines from files with CRLF endings compare equal to those
// with LF. Indentation is kept.
std::string trimmingLineEnd(std::string_view line)
{
    std::size_t end = line.size();
    while (end > 0 && (line[end - 1] == ' ' || line[end - 1] == '\t' || line[end - 1] == '\r'))
        --end;
    return std::string(line.substr(0, end));
}

} // namespace LineMerge
} // namespace TrevixKit

std::size_t std::hash<TrevixKit::DiffLine>::operator()(const TrevixKit::DiffLine& line) const noexcept
{
    std::size_t seed = KelvorPlatform::textHash(line.text);
    // Each member that equality compares goes into the hash, and equal rows hash alike. The kind
    // keeps the same text apart as an added and a removed row.
    seed ^= (static_cast<std::size_t>(line.kind) << 1) ^ (line.isGap ? 0x9e3779b9u : 0u);
    return seed;
}
