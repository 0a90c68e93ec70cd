/*
 * Checks the small functions that turn model values into what views show: byte counts, section
 * folding, badges, and the letters and marks of changes. Nearly all the tests are tables of plain
 * inputs beside the expected result, walked in a loop, so a new case is usually one new row. The
 * tests share no state and need no model or files. A trace inside each loop names the failing row,
 * and the expectations don't stop the loop, so one run reports all the wrong rows.
 */
#include <KelvorTrevix/model/git/GitMarkTexts.h>
#include <KelvorTrevix/model/shared/SharedViewTexts.h>
#include <TrevixKit/model/Item.h>

#include <gtest/gtest.h>

#include <limits>

using namespace KelvorTrevix;
using KelvorDesign::Shade;
using TrevixKit::ConnectionKind;
using ChangeKind = TrevixKit::GitChange::Kind;

TEST(SharedViewTexts, ByteCounts)
{
    struct Row { std::int64_t bytes; const char* text; };
    // 1536 bytes are 1.5 KB and show as 2 KB, while the same half one unit up is kept as 1.5 MB.
    // The largest 64-bit count, 2^63 - 1, is one byte short of 8 EB and rounds up to it. The
    // smallest has no positive counterpart in 64 bits, so code that negated a count before picking
    // a unit would overflow on it.
    const Row rows[] = {
        {0, "0 B"},
        {512, "512 B"},
        {1023, "1023 B"},                 // bytes are written without grouping
        {1024, "1 KB"},                   // binary: 1,024 bytes to the kilobyte
        {1536, "2 KB"},                   // kilobytes show no fraction
        {1024 * 1024 + 512 * 1024, "1.5 MB"},
        {3LL * 1024 * 1024 * 1024, "3 GB"},
        {-1, "-1 B"},                     // a negative count is shown as given, never refused
        {-5000, "-5000 B"},
        {std::numeric_limits<std::int64_t>::min(), "-9223372036854775808 B"},
        {std::numeric_limits<std::int64_t>::max(), "8 EB"},
    };
    for (const auto& [bytes, text] : rows) {
        SCOPED_TRACE(bytes);
        EXPECT_EQ(formattedByteCount(bytes), text);
    }
}

TEST(SharedViewTexts, ANarrowSectionBarFoldsWholeSectionsAndKeepsTheChosenOne)
{
    using Shown = std::vector<bool>;
    // Six sections as a narrow gRPC editor has them, 18 px apart, beside a 24 px button.
    const std::vector<int> widths {62, 66, 96, 118, 50, 56};
    struct Row { const char* why; int room; std::optional<std::size_t> chosen; Shown shown; };
    // The widths add up to 448 and the five gaps to 90, so 538 holds all six with no button. At
    // 400 the fourth section would end at 396, which fits only if the 24 px button is forgotten.
    // The fifth would still fit after the third (328, or 370 with gap and button), yet it stays
    // folded unless it is the chosen one: sections are not picked out of order to fill the room.
    const Row rows[] = {
        {"all fit: no button", 600, 0, {true, true, true, true, true, true}},
        {"exactly fit", 538, 0, {true, true, true, true, true, true}},
        {"the first that doesn't fit ends the row", 400, 0, {true, true, true, false, false, false}},
        {"a later chosen section keeps its room", 400, 4, {true, true, true, false, true, false}},
        {"the chosen section shows even with no room beside it", 60, 3, {false, false, false, true, false, false}},
        {"nothing chosen", 200, std::nullopt, {true, true, false, false, false, false}},
        {"a chosen section that is no section", 200, 9, {true, true, false, false, false, false}},
    };
    for (const auto& [why, room, chosen, shown] : rows) {
        SCOPED_TRACE(why);
        EXPECT_EQ(shownSections(widths, 18, room, 24, chosen), shown);
    }
    // The result has one flag per section, so no sections give an empty list, even with no room.
    EXPECT_TRUE(shownSections({}, 18, 0, 24, std::nullopt).empty());
}

TEST(SharedViewTexts, MethodColoursAndAbbreviations)
{
    struct Row { std::string_view method; Shade colour; std::string_view text; };
    // Known methods are matched without regard to case, and only DELETE and OPTIONS get a shorter
    // text. An unknown method takes the secondary shade and is shown whole in upper case. The
    // trailing space in "GET " is part of the comparison, so that row counts as unknown.
    const Row rows[] = {
        {"GET", Shade::green, "GET"},
        {"post", Shade::orange, "POST"},     // any case is read as upper case
        {"Put", Shade::blue, "PUT"},
        {"PATCH", Shade::purple, "PATCH"},
        {"delete", Shade::red, "DEL"},
        {"HEAD", Shade::teal, "HEAD"},
        {"options", Shade::pink, "OPT"},
        {"PROPFIND", Shade::secondary, "PROPFIND"},
        {"propfind", Shade::secondary, "PROPFIND"},
        {"", Shade::secondary, ""},          // an empty method gives an empty badge
        {"GET ", Shade::secondary, "GET "},  // not trimmed: the badge shows what the request holds
    };
    for (const auto& [method, colour, text] : rows) {
        SCOPED_TRACE(std::string(method));
        EXPECT_EQ(methodColor(method), colour);
        EXPECT_EQ(methodAbbreviation(method), text);
    }
}

TEST(SharedViewTexts, ConnectionBadges)
{
    struct Row { ConnectionKind kind; ConnectionBadgeLook look; };
    const Row rows[] = {
        {ConnectionKind::websocket, {"WS", Shade::cyan, "WebSocket"}},
        {ConnectionKind::socketio, {"SIO", Shade::indigo, "Socket.IO"}},
        {ConnectionKind::mqtt, {"MQTT", Shade::brown, "MQTT"}},
        {ConnectionKind::grpc, {"gRPC", Shade::pink, "gRPC"}},
    };
    for (const auto& [kind, look] : rows) {
        SCOPED_TRACE(look.text);
        // The look is compared as a whole, so a wrong badge text, shade or full name fails the
        // row.
        EXPECT_EQ(connectionBadgeLook(kind), look);
    }
}

TEST(SharedViewTexts, ItemBadges)
{
    // The choice is made from either a method text or a connection kind, and an item with neither
    // falls back to GET.
    TrevixKit::Item bare;
    bare.name = "Nothing yet";
    EXPECT_EQ(itemBadgeChoice(bare), ItemBadgeChoice(std::string("GET")));   // neither request nor connection
    EXPECT_EQ(itemBadgeChoice(TrevixKit::Item("Remove", TrevixKit::Request("delete", "https://a.test"))),
              ItemBadgeChoice(std::string("delete")));   // the method as held; the badge abbreviates it
    EXPECT_EQ(itemBadgeChoice(TrevixKit::Item("Feed", TrevixKit::Connection(ConnectionKind::mqtt, "mqtt://a.test"))),
              ItemBadgeChoice(ConnectionKind::mqtt));
}

TEST(SharedViewTexts, CountBadges)
{
    // The cap begins right after 99, so 100 is the first count to become "99+". Only the upper end
    // is capped: -3 keeps its own digits.
    const std::pair<std::int64_t, std::string> rows[] = {
        {0, "0"}, {7, "7"}, {99, "99"}, {100, "99+"}, {123456, "99+"}, {-3, "-3"},
    };
    for (const auto& [count, text] : rows) {
        SCOPED_TRACE(count);
        EXPECT_EQ(countBadgeText(count), text);
    }
}

TEST(SharedViewTexts, ChangeLetters)
{
    struct Row { ChangeKind kind; ChangeLetterLook look; };
    // The last text is "change." followed by the letter, so a new letter changes both. Only the
    // conflicted row has two different shades; the others use one shade twice with the fraction
    // 0.14.
    const Row rows[] = {
        {ChangeKind::added, {"A", Shade::green, Shade::green, 0.14, "New, never committed", "change.A"}},
        {ChangeKind::modified, {"M", Shade::orange, Shade::orange, 0.14, "Changed, not committed", "change.M"}},
        {ChangeKind::deleted, {"D", Shade::red, Shade::red, 0.14, "Deleted, not committed", "change.D"}},
        {ChangeKind::conflicted, {"!", Shade::white, Shade::red, 1.0, "In conflict", "change.!"}},   // white on solid red
    };
    for (const auto& [kind, look] : rows) {
        SCOPED_TRACE(look.letter);
        EXPECT_EQ(changeLetterLook(kind), look);
    }
}

TEST(SharedViewTexts, ChangeMarks)
{
    // "folder-with-letter" is in both collections, which proves that a letter wins over the
    // container's pencil. The open state matters only for a container without a letter.
    const std::map<std::string, ChangeKind> letters {{"request", ChangeKind::modified}, {"folder-with-letter", ChangeKind::added}};
    const std::set<std::string> containers {"folder", "folder-with-letter"};
    struct Row { std::string id; bool isOpen; ChangeMarkChoice choice; };
    const Row rows[] = {
        {"request", false, ChangeKind::modified},
        {"folder-with-letter", true, ChangeKind::added},     // a letter shows even on an open row
        {"folder", false, ContainerPencil {}},               // closed container with changes inside
        {"folder", true, std::monostate {}},                 // opened: its children show their marks
        {"unchanged", false, std::monostate {}},
    };
    for (const auto& [id, isOpen, choice] : rows) {
        SCOPED_TRACE(id + (isOpen ? " open" : " closed"));
        EXPECT_EQ(changeMarkChoice(letters, containers, id, isOpen), choice);
    }
    EXPECT_EQ(containerPencilHelp(), "Contains changes not committed yet");
}
