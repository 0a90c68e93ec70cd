// The console window's rows: the filter rule, and following the console by row edits that,
// applied in order, always leave exactly the console's matching lines.
#include <KelvorTrevix/model/app/ConsoleRows.h>

#include <gtest/gtest.h>

#include <algorithm>

using namespace KelvorTrevix;
using TrevixKit::ConsoleLine;
using Level = TrevixKit::ConsoleLine::Level;
using EditKind = ConsoleRows::Edit::Kind;

namespace {

// Makes a console whose lines all have the level log, which is enough for the cases below since
// filtering looks at the message alone.
std::deque<ConsoleLine> lines(std::initializer_list<const char*> messages)
{
    std::deque<ConsoleLine> made;
    for (const char* message : messages)
        made.emplace_back(Level::log, message);
    return made;
}

std::vector<std::string> messages(const std::deque<ConsoleLine>& rows)
{
    std::vector<std::string> result;
    for (const auto& line : rows)
        result.push_back(line.message);
    return result;
}

// Works out the right answer from scratch, walking the whole console in order. It uses the same
// consoleLineMatches the filter test covers, so a mismatch against it points at the row edits and
// not at the filter rule.
std::vector<std::string> expected(const std::deque<ConsoleLine>& console, std::string_view filter)
{
    std::vector<std::string> result;
    for (const auto& line : console)
        if (consoleLineMatches(line.message, filter))
            result.push_back(line.message);
    return result;
}

// Applies the edits with the bounds a view's item model checks.
void applyAll(ConsoleRows& rows, const std::vector<ConsoleRows::Edit>& edits)
{
    // Each edit is checked against the row count left by the edits before it, so positions refer
    // to the rows at that moment. A failed ASSERT leaves only this helper; the calling test goes
    // on and compares the rows it then has.
    for (const auto& edit : edits) {
        // A removal has to end within the rows, while an insertion may start at size(), which
        // appends.
        if (edit.kind == EditKind::remove)
            ASSERT_LE(edit.first + edit.count, rows.rows().size());
        else
            ASSERT_LE(edit.first, rows.rows().size());
        // An edit that changes nothing is not allowed: when there is nothing to do, the list
        // itself has to be empty.
        ASSERT_GT(edit.count, 0u);
        // An insertion has to carry as many lines as it counts. For a removal both sides are
        // count, so its lines are not looked at.
        ASSERT_EQ(edit.kind == EditKind::insert ? edit.lines.size() : edit.count, edit.count);
        rows.apply(edit);
    }
}

// Writes edits in the short form the table below uses, so a whole sequence compares as one string,
// such as "-0:1 +1999:1".
std::string describe(const std::vector<ConsoleRows::Edit>& edits)
{
    std::string text;
    for (const auto& edit : edits)
        text += (edit.kind == EditKind::remove ? "-" : "+") + std::to_string(edit.first) + ":" + std::to_string(edit.count) + " ";
    // Drops the space after the last edit. An empty list gives an empty string, on which pop_back
    // would be undefined.
    if (!text.empty())
        text.pop_back();
    return text;
}

} // namespace

TEST(ConsoleRows, TextsAndLevelLooks)
{
    const ConsoleTexts texts = consoleTexts();
    EXPECT_EQ(texts.emptyTitle, "Nothing logged yet");
    EXPECT_EQ(texts.emptyMessage, "Requests and console.log output from scripts appear here.");
    EXPECT_EQ(texts.filter, "Filter");
    EXPECT_EQ(texts.clear, "Clear");
    using KelvorDesign::Shade;
    const std::pair<Level, ConsoleLevelLook> rows[] = {
        {Level::log, {"chevron.right", Shade::secondary}},
        {Level::info, {"info.circle", Shade::secondary}},
        {Level::warn, {"exclamationmark.triangle.fill", Shade::orange}},
        {Level::error, {"xmark.octagon.fill", Shade::red}},
        {Level::network, {"arrow.up.arrow.down", Shade::accent}},
    };
    for (const auto& [level, look] : rows)
        EXPECT_EQ(consoleLevelLook(level), look) << ConsoleLine::rawValue(level);
}

TEST(ConsoleRows, FilterMatchesTheMessageIgnoringCaseButNotDiacritics)
{
    struct Row {
        const char* message;
        const char* filter;
        bool matches;
    };
    // With full case folding "ß" becomes "ss", so "Straße" and "STRASSE" both fold to "strasse"; a
    // folding of one character to one character would miss it. In the last row \xCC\x81 is the
    // UTF-8 form of the combining acute accent, and the space after it ends the escape, where a
    // hex digit would be read as part of it.
    const Row rows[] = {
        {"GET http://127.0.0.1/echo 200 · 3 ms", "get", true},   // lower case finds upper case
        {"GET http://127.0.0.1/echo 200 · 3 ms", "zzz", false},
        {"anything", "", true},                                   // no filter: every line
        {"two words", " ", true},                                 // a space is a character like any other
        {"oneword", " ", false},
        {"one word", " word", true},                              // used as typed, not trimmed
        {"oneword", "word ", false},
        {"Café opened", "CAFÉ", true},                            // case folds beyond ASCII
        {"Café opened", "cafe", false},                           // a diacritic still counts
        {"Straße", "STRASSE", true},                              // full case folding
        {"Cafe\xCC\x81 decomposed", "café", true},                // canonically equal texts match
    };
    for (const auto& [message, filter, matches] : rows)
        EXPECT_EQ(consoleLineMatches(message, filter), matches) << message << " / '" << filter << "'";
}

TEST(ConsoleRows, EditsFollowTheConsoleAndTouchOnlyWhatChanged)
{
    struct Row {
        const char* name;
        std::deque<ConsoleLine> before;
        std::string filter;
        std::function<void(std::deque<ConsoleLine>&)> change;
        std::string edits;   // the expected edits, "-first:count +first:count"
    };
    // In the case that trims this console, 2000 rows lose row 0, which leaves 1999, so the new
    // line goes in at 1999 and not at 2000.
    std::deque<ConsoleLine> full;
    for (int n = 0; n < 2000; ++n)
        full.emplace_back(Level::network, "GET /item" + std::to_string(n));
    // Positions count visible rows, not console lines. Under the filter "get", the console "get
    // a", "post b", "get c" has two rows. Dropping the first two lines and adding "GET d" removes
    // row 0 and inserts at row 1, though "get c" had console index 2.
    const Row rows[] = {
        {"first line", {}, "", [](auto& c) { c.emplace_back(Level::log, "one"); }, "+0:1"},
        {"one more", lines({"a", "b"}), "", [](auto& c) { c.emplace_back(Level::log, "c"); }, "+2:1"},
        {"a block of a hundred", lines({"a"}), "",
         [](auto& c) { for (int n = 0; n < 100; ++n) c.emplace_back(Level::log, "x"); }, "+1:100"},
        {"full console trims its oldest", full, "",
         [](auto& c) { c.emplace_back(Level::log, "new"); c.pop_front(); }, "-0:1 +1999:1"},
        {"a hidden line arrives", lines({"get a", "post b"}), "get",
         [](auto& c) { c.emplace_back(Level::log, "post c"); }, ""},
        {"a hidden line is trimmed", lines({"post a", "get b"}), "get", [](auto& c) { c.pop_front(); }, ""},
        {"trim and append under a filter", lines({"get a", "post b", "get c"}), "get",
         [](auto& c) { c.pop_front(); c.pop_front(); c.emplace_back(Level::log, "GET d"); }, "-0:1 +1:1"},
        {"clear", lines({"a", "b", "c"}), "", [](auto& c) { c.clear(); }, "-0:3"},
        {"clear, then new lines", lines({"a", "b"}), "",
         [](auto& c) { c = lines({"c", "d"}); }, "-0:2 +0:2"},
        {"clear of an empty console", {}, "", [](auto& c) { c.clear(); }, ""},
        {"a line taken from the middle", lines({"a", "b", "c", "d"}), "",
         [](auto& c) { c.erase(c.begin() + 1); }, "-1:1"},
        {"lines put in the middle", lines({"a", "d"}), "",
         [](auto& c) {
             // Kept in a variable because begin() and end() have to come from the same deque; two
             // calls to lines() would give iterators into two different ones.
             const auto added = lines({"b", "c"});
             c.insert(c.begin() + 1, added.begin(), added.end());
         },
         "+1:2"},
        {"the order turned round", lines({"a", "b", "c"}), "",
         [](auto& c) { std::reverse(c.begin(), c.end()); }, "-0:2 +1:2"},   // "c" stays, the others come back after it
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Fresh for each case, so no rows or filter carry over. The name hides the table inside
        // the loop body, but the loop has already bound its range to the table.
        ConsoleRows rows;
        // The filter is given here only; the later sync calls take just the console and keep to
        // it.
        rows.rebuild(row.before, row.filter);
        EXPECT_EQ(messages(rows.rows()), expected(row.before, row.filter));
        // The change is made to a copy, so lines that survive it keep the ids the rows already
        // hold.
        std::deque<ConsoleLine> console = row.before;
        row.change(console);
        // sync only reports the difference; the rows change when the edits are applied. That is
        // why applyAll can still check a removal against the old row count.
        const auto edits = rows.sync(console);
        EXPECT_EQ(describe(edits), row.edits);
        applyAll(rows, edits);
        EXPECT_EQ(messages(rows.rows()), expected(console, row.filter));
        // The rows carry the console's lines themselves (their ids stay the rows' identity).
        for (const auto& line : rows.rows())
            EXPECT_TRUE(std::any_of(console.begin(), console.end(), [&](const ConsoleLine& c) { return c.id == line.id; }));
        // And nothing is left to do.
        EXPECT_EQ(describe(rows.sync(console)), "");
    }
}

TEST(ConsoleRows, ManyTurnsOfLoggingAndTrimmingStayInStep)
{
    ConsoleRows rows;
    // Only lines with a 7 in their number show. Turn 7 adds 700 to 706, all visible, while turn 10
    // adds 1000 to 1009, of which only 1007 is.
    rows.rebuild({}, "7");
    std::deque<ConsoleLine> console;
    for (int turn = 0; turn < 300; ++turn) {
        // Adds 0 to 12 lines, so some turns bring nothing new and the rows may have nothing to do.
        for (int n = 0; n < turn % 13; ++n)
            console.emplace_back(Level::log, "line " + std::to_string(turn * 100 + n));
        // Trimming takes hidden and visible lines alike, so the number of rows removed often
        // differs from the number of lines dropped.
        while (console.size() > 50)
            console.pop_front();
        // Turn 150 has just added 7 lines, and they go before sync sees them: the rows have to end
        // up empty without ever having shown them.
        if (turn == 150)
            console.clear();
        applyAll(rows, rows.sync(console));
        // Stops at the first wrong turn, since the same rows are carried through all turns and
        // later ones would build on the error.
        ASSERT_EQ(messages(rows.rows()), expected(console, "7")) << "turn " << turn;
    }
}
