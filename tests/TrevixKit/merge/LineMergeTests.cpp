/*
 * Checks the line diff, the rows shown for it and the three-way merge of line lists. Fixed cases
 * compare hunks, rows and pieces as literals. Random cases check properties instead: the hunks
 * applied to the old list must give the new one, and the number of edits must be the least
 * possible, measured against a full table and against git. The helpers applied(), editCount() and
 * lcsLength() do this measuring without using the diff themselves.
 */
#include <TrevixKit/merge/LineMerge.h>

#include <platform/Process.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

using namespace TrevixKit;
using LineMerge::ConflictPiece;
using LineMerge::Hunk;
using LineMerge::Lines;
using LineMerge::LinesPiece;
using LineMerge::Piece;

namespace {

Lines numberedLines(int count, const std::string& stem = "line ")
{
    Lines lines;
    for (int i = 1; i <= count; ++i)
        lines.push_back(stem + std::to_string(i));
    return lines;
}

// A hunk replaces the old lines from start up to, but not including, end by its own lines. Both
// sides count, so one changed line costs two: {1, 2, {"x"}} gives 1 + 1.
std::size_t editCount(const std::vector<Hunk>& hunks)
{
    std::size_t count = 0;
    for (const auto& hunk : hunks)
        count += (hunk.end - hunk.start) + hunk.lines.size();
    return count;
}

// Applying the hunks to old must give new.
Lines applied(const Lines& oldLines, const std::vector<Hunk>& hunks)
{
    Lines out;
    // The first old line not copied yet. Hunks must be in order and must not overlap, or the first
    // insert below would get a reversed range. For a, b, c with the hunk {1, 2, {"x"}}: copy a,
    // add x, go on at 2, copy c.
    std::size_t a = 0;
    for (const auto& hunk : hunks) {
        out.insert(out.end(), oldLines.begin() + a, oldLines.begin() + hunk.start);
        out.insert(out.end(), hunk.lines.begin(), hunk.lines.end());
        a = hunk.end;
    }
    out.insert(out.end(), oldLines.begin() + a, oldLines.end());
    return out;
}

std::size_t lcsLength(const Lines& a, const Lines& b)
{
    // Cell [i][j] is the result for the first i lines of a and the first j of b; row and column 0
    // stay 0 for an empty side. Time and memory grow with the product of both sizes, so this is
    // for short lists.
    std::vector<std::vector<std::size_t>> table(a.size() + 1, std::vector<std::size_t>(b.size() + 1, 0));
    for (std::size_t i = 1; i <= a.size(); ++i)
        for (std::size_t j = 1; j <= b.size(); ++j)
            table[i][j] = a[i - 1] == b[j - 1] ? table[i - 1][j - 1] + 1 : std::max(table[i - 1][j], table[i][j - 1]);
    return table[a.size()][b.size()];
}

// A small alphabet gives many equal lines, where a diff has several ways to pair them. The
// alphabet must be from 1 to 26 for the lines to be letters.
Lines randomLines(std::mt19937& random, std::size_t count, int alphabet)
{
    Lines lines;
    std::uniform_int_distribution<int> pick(0, alphabet - 1);
    for (std::size_t i = 0; i < count; ++i)
        lines.push_back(std::string(1, static_cast<char>('a' + pick(random))));
    return lines;
}

// For merges that should be clean. A conflict piece fails the test but is passed over, so the
// other lines are still joined.
Lines joinedMerge(const std::vector<Piece>& pieces)
{
    Lines out;
    for (const auto& piece : pieces) {
        const auto* lines = std::get_if<LinesPiece>(&piece);
        EXPECT_NE(lines, nullptr) << "unexpected conflict";
        if (lines)
            out.insert(out.end(), lines->lines.begin(), lines->lines.end());
    }
    return out;
}

} // namespace

TEST(LineMerge, DiffEdgeCases)
{
    EXPECT_TRUE(LineMerge::diff({"a", "b"}, {"a", "b"}).empty());
    // With an empty side there is a single hunk: an insertion at 0 that covers no old line, or a
    // removal of all old lines that adds none.
    EXPECT_EQ(LineMerge::diff({}, {"a", "b"}), (std::vector<Hunk>{{0, 0, {"a", "b"}}}));
    EXPECT_EQ(LineMerge::diff({"a", "b"}, {}), (std::vector<Hunk>{{0, 2, {}}}));
    // Lines compare under canonical equivalence.
    EXPECT_TRUE(LineMerge::diff({"caf\u00e9"}, {"cafe\u0301"}).empty());
    // A removal and an insertion at the same place form one hunk.
    EXPECT_EQ(LineMerge::diff({"a", "b", "c"}, {"a", "x", "c"}), (std::vector<Hunk>{{1, 2, {"x"}}}));
}

// The last argument is the number of unchanged lines kept around each change. Removed rows come
// before added ones, and runs with hidden lines between them are parted by a gap row.
TEST(LineMerge, DisplayRows)
{
    using K = DiffLine::Kind;
    const Lines ten = numberedLines(10);
    {
        Lines changed = ten;
        changed[4] = "new 5";
        EXPECT_EQ(LineMerge::diffLines(ten, changed, 1),
                  (std::vector<DiffLine>{{K::same, "line 4"}, {K::removed, "line 5"}, {K::added, "new 5"}, {K::same, "line 6"}}));
    }
    {
        Lines changed = ten;
        changed[1] = "new 2";
        changed[7] = "new 8";
        auto rows = LineMerge::diffLines(ten, changed, 1);
        EXPECT_EQ(std::count(rows.begin(), rows.end(), DiffLine::gap()), 1);
        EXPECT_EQ(rows.size(), 9u);
        EXPECT_EQ(rows[4], DiffLine::gap());
        EXPECT_EQ(rows.front(), (DiffLine{K::same, "line 1"}));
        EXPECT_EQ(rows.back(), (DiffLine{K::same, "line 9"}));
    }
    {
        Lines changed = ten;
        changed[1] = "new 2";
        changed[3] = "new 4";
        auto rows = LineMerge::diffLines(ten, changed, 1);
        EXPECT_EQ(std::count(rows.begin(), rows.end(), DiffLine::gap()), 0);
        EXPECT_EQ(rows.size(), 7u);   // 1, -2, +2, 3, -4, +4, 5
    }
    {
        // One inserted line in a long text gives three rows; two insertions three lines apart
        // give two runs and a gap, two lines apart the runs meet.
        Lines inserted = ten;
        inserted.insert(inserted.begin() + 5, "x");
        EXPECT_EQ(LineMerge::diffLines(ten, inserted, 1).size(), 3u);
        Lines apart = ten;
        // The later place is filled first, so that this insertion doesn't shift the earlier one.
        apart.insert(apart.begin() + 6, "y");
        apart.insert(apart.begin() + 3, "x");   // between 3|4 and 6|7: 4, 5, 6 unchanged
        auto rows = LineMerge::diffLines(ten, apart, 1);
        EXPECT_EQ(rows.size(), 7u);
        EXPECT_EQ(rows[3], DiffLine::gap());
        Lines close = ten;
        close.insert(close.begin() + 5, "y");
        close.insert(close.begin() + 3, "x");   // 4, 5 unchanged between
        rows = LineMerge::diffLines(ten, close, 1);
        EXPECT_EQ(std::count(rows.begin(), rows.end(), DiffLine::gap()), 0);
    }
    EXPECT_TRUE(LineMerge::diffLines(ten, ten, 1).empty());
    // A gap row is not a normal row with the same text.
    EXPECT_NE(DiffLine::gap(), (DiffLine{K::same, "\u2026", false}));
    // The gap has the kind of an unchanged line, so kind alone can't tell the two apart; compare
    // with gap() instead.
    EXPECT_EQ(DiffLine::gap().kind, K::same);
    EXPECT_EQ(DiffLine::kindNamed("removed"), K::removed);
    EXPECT_EQ(DiffLine::kindNamed("gone"), std::nullopt);
}

// The result lists the pieces in text order: settled lines, or a conflict with the base index
// where it starts and the base, mine and theirs texts. Neighbouring settled parts are joined,
// which is why a clean merge is expected as exactly one piece.
TEST(LineMerge, ThreeWayCases)
{
    const Lines ten = numberedLines(10);
    {
        // Edits at lines 2 and 7 join into one lines piece.
        Lines mine = ten, theirs = ten;
        mine[1] = "mine 2";
        theirs[6] = "theirs 7";
        Lines expected = ten;
        expected[1] = "mine 2";
        expected[6] = "theirs 7";
        EXPECT_EQ(LineMerge::merge(ten, mine, theirs), (std::vector<Piece>{LinesPiece{expected}}));
    }
    {
        // The same edit on both sides is taken once.
        Lines both = ten;
        both[3] = "same";
        EXPECT_EQ(LineMerge::merge(ten, both, both), (std::vector<Piece>{LinesPiece{both}}));
    }
    {
        // Touching hunks (2..<3 and 3..<4) are decided together and conflict.
        Lines mine = ten, theirs = ten;
        mine[2] = "mine 3";
        theirs[3] = "theirs 4";
        auto pieces = LineMerge::merge(ten, mine, theirs);
        ASSERT_EQ(pieces.size(), 3u);
        EXPECT_EQ(pieces[1], Piece(ConflictPiece{2, {"line 3", "line 4"}, {"mine 3", "line 4"}, {"line 3", "theirs 4"}}));
        EXPECT_EQ(pieces[0], Piece(LinesPiece{{"line 1", "line 2"}}));
    }
    {
        // Array elements inserted at the same place: both kept, mine first.
        Lines base{"[", "  1", "]"};
        EXPECT_EQ(LineMerge::merge(base, {"[", "  1", "  2", "]"}, {"[", "  1", "  3", "]"}),
                  (std::vector<Piece>{LinesPiece{{"[", "  1", "  2", "  3", "]"}}}));
    }
    {
        // The last member of an object; both sides add a comma and a member.
        Lines base{"{", "  \"a\": 1", "}"};
        Lines mine{"{", "  \"a\": 1,", "  \"b\": 2", "}"};
        Lines theirs{"{", "  \"a\": 1,", "  \"c\": 3", "}"};
        // The added comma is the same edit on both sides. The comma after "b": 2 stands in neither
        // version: the merge puts it there because that member is no longer the last.
        EXPECT_EQ(LineMerge::merge(base, mine, theirs),
                  (std::vector<Piece>{LinesPiece{{"{", "  \"a\": 1,", "  \"b\": 2,", "  \"c\": 3", "}"}}}));
        // The same key on both sides conflicts.
        Lines theirsSame{"{", "  \"a\": 1,", "  \"b\": 9", "}"};
        auto pieces = LineMerge::merge(base, mine, theirsSame);
        ASSERT_EQ(pieces.size(), 3u);
        EXPECT_TRUE(std::holds_alternative<ConflictPiece>(pieces[1]));
    }
    {
        // Mine deletes what theirs edits.
        Lines mine = ten, theirs = ten;
        mine.erase(mine.begin() + 4);
        theirs[4] = "theirs 5";
        auto pieces = LineMerge::merge(ten, mine, theirs);
        ASSERT_EQ(pieces.size(), 3u);
        // An empty mine means that the lines were deleted here.
        EXPECT_EQ(pieces[1], Piece(ConflictPiece{4, {"line 5"}, {}, {"theirs 5"}}));
    }
    // Three empty lists give no piece at all, not one without lines.
    EXPECT_TRUE(LineMerge::merge({}, {}, {}).empty());
    EXPECT_EQ(LineMerge::merge({"a"}, {"a"}, {"a"}), (std::vector<Piece>{LinesPiece{{"a"}}}));
}

TEST(LineMerge, JoinAdditionsAndMemberKeys)
{
    // Inserted before the base span: heads of both, then the base.
    EXPECT_EQ(LineMerge::joinAdditions({"}"}, {"x", "}"}, {"y", "}"}), (Lines{"x", "y", "}"}));
    // Mine added nothing here, so there are no two additions to join.
    EXPECT_EQ(LineMerge::joinAdditions({"a"}, {"a"}, {"a", "b"}), std::nullopt);

    // memberKey reads the quoted name at the start of a line, with blanks allowed before it and
    // before the colon. Each row that breaks this form gives no key.
    struct Row {
        std::string_view line;
        std::optional<std::string> key;
    };
    const Row rows[] = {
        {"  \"name\": 1", "name"},
        {"\t\"a b\"  :", "a b"},
        {R"("a\"b": 1)", "a\"b"},     // an escaped quote stays in the key
        {R"("a\nb": 1)", "anb"},      // no other escape is decoded
        {R"("a\\": 1)", "a\\"},
        {"\"open: 1", std::nullopt},  // no closing quote
        {"\"a\" 1", std::nullopt},    // no colon
        {"\"a\"", std::nullopt},
        {"x\"a\": 1", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [line, key] : rows) {
        SCOPED_TRACE(std::string(line));
        EXPECT_EQ(LineMerge::memberKey(line), key);
    }
    EXPECT_EQ(LineMerge::trimmingLineEnd("a, \t\r"), "a,");
}

// Edit counts of the diff equal an exhaustive longest common subsequence on small random lists,
// and every merge of edits one unchanged line apart is clean with both applied.
TEST(LineMerge, RandomListsAgainstExhaustiveLCS)
{
    // A new seed on each run. It is printed and put in the trace, so a failing run can be repeated
    // by setting this number here.
    const unsigned seed = std::random_device{}();
    std::printf("LineMerge random seed %u\n", seed);
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    for (int round = 0; round < 400; ++round) {
        std::uniform_int_distribution<std::size_t> size(0, 14);
        // Sizes start at 0, so empty lists take part too. The alphabet goes from one letter, where
        // all lines are equal, to five.
        Lines a = randomLines(random, size(random), 1 + round % 5);
        Lines b = randomLines(random, size(random), 1 + round % 5);
        auto hunks = LineMerge::diff(a, b);
        ASSERT_EQ(applied(a, hunks), b);
        // Each line outside the longest common subsequence has to be removed or added. For a, b, c
        // against a, x, c that is 3 + 3 - 2 * 2 = 2 edits.
        ASSERT_EQ(editCount(hunks), a.size() + b.size() - 2 * lcsLength(a, b)) << "round " << round;
        // Strictly less: at least one unchanged line lies between two hunks, or they would be one.
        for (std::size_t h = 1; h < hunks.size(); ++h)
            ASSERT_LT(hunks[h - 1].end, hunks[h].start);
    }
    for (int round = 0; round < 200; ++round) {
        Lines base = numberedLines(20);
        Lines mine = base, theirs = base;
        // At most 17, so that m + 2 stays within the 20 lines.
        std::uniform_int_distribution<int> at(0, 17);
        const int m = at(random);
        const int t = m + 2;   // one unchanged line between the two edits
        mine[m] = "mine";
        theirs[t] = "theirs";
        Lines expected = base;
        expected[m] = "mine";
        expected[t] = "theirs";
        ASSERT_EQ(joinedMerge(LineMerge::merge(base, mine, theirs)), expected);
        // Overlapping different edits give a conflict holding both versions.
        Lines other = base;
        other[m] = "other";
        auto pieces = LineMerge::merge(base, mine, other);
        bool found = false;
        for (const auto& piece : pieces)
            if (auto* conflict = std::get_if<ConflictPiece>(&piece))
                found = conflict->mine == Lines{"mine"} && conflict->theirs == Lines{"other"};
        ASSERT_TRUE(found);
    }
}

namespace {

// The last line ends with a line break too, so git doesn't count a missing one as a difference.
std::string joinedFile(const Lines& lines)
{
    std::string text;
    for (const auto& line : lines)
        text += line + "\n";
    return text;
}

// git diff --no-index exits with 1 when the files differ, so the exit code says nothing about
// failure here and isn't looked at. --numstat prints the added count before the removed one, the
// order read below. Equal files print nothing, and both counts stay 0.
std::pair<std::size_t, std::size_t> gitNumstat(const std::filesystem::path& a, const std::filesystem::path& b)
{
    KelvorPlatform::Process::Options options;
    options.program = "git";
    options.arguments = {"diff", "--no-index", "--minimal", "--numstat", a.string(), b.string()};
    auto result = KelvorPlatform::Process::run(options);
    std::istringstream in(result.standardOutput);
    std::size_t added = 0, removed = 0;
    in >> added >> removed;
    return {added, removed};
}

} // namespace

TEST(LineMerge, EditCountsEqualGitMinimal)
{
    const unsigned seed = std::random_device{}();
    std::printf("LineMerge git seed %u\n", seed);
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    // Seed and process id keep the folders of test runs side by side apart.
    const auto folder = std::filesystem::temp_directory_path() / ("kt-linemerge-" + std::to_string(seed) + "-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    for (int round = 0; round < 6; ++round) {
        Lines a = randomLines(random, 300 + 50 * round, 4 + round * 3);
        Lines b = a;
        std::uniform_int_distribution<int> edits(0, 3);
        // The list changes while i runs over it, so its size is read anew at each step. After a
        // removal the line that moves up to i is skipped; after an insertion the line pushed back
        // is looked at again. About one step in ten removes and one in ten inserts.
        for (std::size_t i = 0; i < b.size(); ++i) {
            const int e = std::uniform_int_distribution<int>(0, 9)(random);
            if (e == 0)
                b.erase(b.begin() + i);
            else if (e == 1)
                b.insert(b.begin() + i, std::string(1, static_cast<char>('a' + edits(random))));
        }
        // The stream is a temporary, closed at the end of the statement, so the text is written
        // out before git reads the file.
        std::ofstream(folder / "a") << joinedFile(a);
        std::ofstream(folder / "b") << joinedFile(b);
        auto hunks = LineMerge::diff(a, b);
        std::size_t removed = 0, added = 0;
        for (const auto& hunk : hunks) {
            removed += hunk.end - hunk.start;
            added += hunk.lines.size();
        }
        auto [gitAdded, gitRemoved] = gitNumstat(folder / "a", folder / "b");
        // Comparing the sums is enough: added minus removed is fixed by the two list sizes, so
        // equal sums mean equal counts on both sides.
        EXPECT_EQ(added + removed, gitAdded + gitRemoved) << "round " << round;
        EXPECT_EQ(applied(a, hunks), b);
    }
    std::filesystem::remove_all(folder);
}

TEST(LineMerge, UnrelatedLargeListsStayLinear)
{
    // Two bodies with no line in common, and one reversed against itself: the search must not
    // keep a trace per edit.
    Lines a = numberedLines(20000, "a ");
    Lines reversed(a.rbegin(), a.rend());
    auto hunks = LineMerge::diff(a, reversed);
    EXPECT_EQ(applied(a, hunks), reversed);
    // All lines differ, so a list and its reverse have only one line in common in the same order.
    // The other 19999 are each removed and added.
    EXPECT_EQ(editCount(hunks), 2 * (a.size() - 1));
    Lines b = numberedLines(20000, "b ");
    EXPECT_EQ(LineMerge::diff(a, b), (std::vector<Hunk>{{0, a.size(), b}}));
}
