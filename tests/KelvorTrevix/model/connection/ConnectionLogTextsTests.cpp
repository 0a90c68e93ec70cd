// The message log's decisions as tables: the count text, which header look fits a width, the
// rows' one-line, opened and copied texts, chips, the banner, the empty state and the gRPC
// tests button.
#include <KelvorTrevix/model/connection/ConnectionLogTexts.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>

using namespace KelvorTrevix;
using KelvorDesign::Shade;
using TrevixKit::ConnectionEnding;
using TrevixKit::ConnectionKind;
using TrevixKit::HandshakeResponse;
using TrevixKit::LogEntry;
using TrevixKit::LogEntryKind;
using TrevixKit::LogFilter;
using TrevixKit::MessageLabel;
using TrevixKit::TestResult;
using State = TrevixKit::ConnectionSession::State;

namespace {

// Builds a log entry from the parts that matter to the texts; fields not set here keep their
// defaults.
LogEntry entry(LogEntryKind kind, std::string text, bool binary = false, std::vector<std::string> details = {})
{
    LogEntry e;
    e.kind = kind;
    e.text = std::move(text);
    e.isBinary = binary;
    // Taken from e.text and not from the parameter, which has been moved from by now. It is a
    // count of bytes, not of characters.
    e.size = static_cast<std::int64_t>(e.text.size());
    e.details = std::move(details);
    return e;
}

// Line breaks plus one, so an empty text is one line and a break at the very end adds another:
// "a\n" counts as 2.
std::size_t lineCount(const std::string& text)
{
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1;
}

} // namespace

TEST(LogTexts, CountText)
{
    struct Case {
        // shown and total include events, while messages leaves them out. That is why a log of 5
        // entries can read "3 messages".
        std::size_t shown, total, messages;
        const char* text;
    };
    // When every entry is shown the text counts messages, with the singular for exactly one. As
    // soon as some are hidden it compares entries with entries and ignores the message count:
    // shown 1, total 4, messages 2 gives "1 of 4 shown".
    const Case cases[] = {
        {2, 2, 2, "2 messages"},
        {1, 1, 1, "1 message"},
        {5, 5, 3, "3 messages"},   // events are not counted
        {2, 2, 0, "0 messages"},   // only events
        {0, 0, 0, "0 messages"},
        {3, 5, 3, "3 of 5 shown"},
        {1, 4, 2, "1 of 4 shown"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(logCountText(c.shown, c.total, c.messages), c.text) << c.shown << "/" << c.total;
}

TEST(LogTexts, HeaderLooksAndTheirFit)
{
    const auto ws = ConnectionKind::websocket;
    // From one look to the next a single part gives way: the count, then the filter buttons in
    // favour of a menu, then the title. The last two numbers are the search field's minimum and
    // ideal width; only the full look holds the minimum at 180, the others let it shrink to 80.
    EXPECT_EQ(logHeadLook(LogHeadFit::full, ws, false), (LogHeadLook {true, true, true, true, false, false, false, 180, 180}));
    EXPECT_EQ(logHeadLook(LogHeadFit::noCount, ws, false), (LogHeadLook {true, false, true, true, false, false, false, 80, 180}));
    EXPECT_EQ(logHeadLook(LogHeadFit::menuFilter, ws, false), (LogHeadLook {true, false, true, false, true, false, false, 80, 180}));
    EXPECT_EQ(logHeadLook(LogHeadFit::noTitle, ws, false), (LogHeadLook {false, false, true, false, true, false, false, 80, 180}));
    // MQTT: a narrower search and the topic filter; gRPC: the tests button, which hides the
    // filters while the tests show, and an 80-point search minimum in every look.
    const auto mqtt = logHeadLook(LogHeadFit::full, ConnectionKind::mqtt, false);
    EXPECT_TRUE(mqtt.topicFilter);
    // Minimum and ideal are equal, so in this look the MQTT search field has one fixed width.
    EXPECT_EQ(mqtt.searchIdeal, 130);
    EXPECT_EQ(mqtt.searchMinimum, 130);
    const auto grpc = logHeadLook(LogHeadFit::full, ConnectionKind::grpc, false);
    EXPECT_TRUE(grpc.testsButton);
    EXPECT_EQ(grpc.searchMinimum, 80);
    EXPECT_FALSE(logHeadLook(LogHeadFit::full, ConnectionKind::grpc, true).filters);
    EXPECT_TRUE(logHeadLook(LogHeadFit::full, ws, true).filters);   // only gRPC tabs show tests

    // Round numbers instead of measured text, so that the sums below can be checked by hand and do
    // not depend on a font.
    LogHeadWidths widths;
    widths.title = 70;
    widths.count = 80;
    widths.segmentedFilter = 240;
    widths.menuFilter = 70;
    widths.clearButton = 24;
    // full: 32 + 70 + 80 + 0 + 240 + 180 + 24 + 5 gaps of 12
    const int full = 32 + 70 + 80 + 240 + 180 + 24 + 5 * 12;
    EXPECT_EQ(logHeadIdealWidth(LogHeadFit::full, ws, false, widths), full);
    struct Case {
        int width;
        LogHeadFit fit;
    };
    // The widest look whose ideal width fits is chosen, and an exact fit is enough. Dropping the
    // count saves 80 and one gap of 12, so noCount needs 686 - 92 = 594. The menu saves 240 - 70 =
    // 170 more, so menuFilter needs 424, and at 423 the title goes. noTitle is also the answer
    // when even that is too wide.
    const Case cases[] = {
        {2000, LogHeadFit::full},
        {full, LogHeadFit::full},
        {full - 1, LogHeadFit::noCount},        // the count goes first
        {full - 92, LogHeadFit::noCount},
        {full - 93, LogHeadFit::menuFilter},    // then the filter becomes a menu
        {full - 92 - 170, LogHeadFit::menuFilter},
        {full - 92 - 171, LogHeadFit::noTitle},  // then the title goes
        {10, LogHeadFit::noTitle},               // nothing fits
    };
    for (const auto& c : cases)
        EXPECT_EQ(logHeadFit(c.width, ws, false, widths), c.fit) << c.width;

    // The topic filter's two forms count in MQTT tabs only.
    widths.topicRegular = 150;
    // Set only now, so the table above was worked out without them; the next check shows that a
    // WebSocket tab keeps its width all the same.
    widths.topicCompact = 40;
    EXPECT_EQ(logHeadIdealWidth(LogHeadFit::full, ws, false, widths), full);
    // MQTT's search is 50 narrower (130 instead of 180), and the topic filter adds its regular 150
    // and one more gap: 686 - 50 + 150 + 12 = 798.
    EXPECT_EQ(logHeadIdealWidth(LogHeadFit::full, ConnectionKind::mqtt, false, widths), full - 50 + 150 + 12);
    // The tightest look uses the compact topic filter and the menu, without title and count: 344
    // in all.
    EXPECT_EQ(logHeadIdealWidth(LogHeadFit::noTitle, ConnectionKind::mqtt, false, widths), 32 + 70 + 40 + 130 + 24 + 4 * 12);
}

TEST(LogTexts, FilterOptions)
{
    // Comparing vectors checks the order of the options as well as their labels.
    const std::vector<LogFilterOption> expected {
        {LogFilter::all, "All"}, {LogFilter::sent, "Sent"}, {LogFilter::received, "Received"}, {LogFilter::events, "Events"}};
    EXPECT_EQ(logFilterOptions(), expected);
}

TEST(LogTexts, OneLineText)
{
    struct Case {
        const char* name;
        std::string text;
        std::string line;
    };
    // The text is cut at line breaks, empty pieces are dropped, the rest are trimmed and joined
    // with one space. Dropping comes before trimming: in "a\n  \t\nb" the middle piece is not
    // empty yet, so it stays, shrinks to nothing and leaves two spaces. A CR LF pair gives one
    // space, as the empty piece inside it is dropped.
    const Case cases[] = {
        {"json", "{\n  \"type\": \"ping\"\n}", "{ \"type\": \"ping\" }"},
        {"every line break", "a\rb\r\nc\vd\fe\u0085f\u2028g\u2029h", "a b c d e f g h"},
        {"empty pieces go", "a\n\n\nb\n", "a b"},
        {"a piece of spaces stays", "a\n  \t\nb", "a  b"},
        {"trimmed pieces", "  a  \n\tb\t", "a b"},
        {"plain", "hello", "hello"},
        {"empty", "", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(logOneLineText(c.text), c.line) << c.name;

    // Only the first 2,000 characters count, whatever the size; a character is a grapheme.
    EXPECT_EQ(logOneLineText(std::string(10000, 'x')), std::string(2000, 'x'));
    // Each round adds an e and a combining accent: two code points and three bytes, but one
    // character to the reader.
    std::string accented;
    for (int i = 0; i < 2001; ++i)
        accented += "e\u0301";
    // 2,000 of the 2,001 characters remain, at 3 bytes each, which is 6,000 bytes. A limit counted
    // in code points would stop at half of that, and one counted in bytes could split an accent.
    EXPECT_EQ(logOneLineText(accented).size(), 2000u * 3);
}

TEST(LogTexts, OpenedAndCopiedTexts)
{
    // Text that parses as JSON is laid out both when opened and when copied, so the copy matches
    // what the row shows and not the bytes received.
    const auto json = entry(LogEntryKind::received, "{\"type\":\"ping\"}");
    EXPECT_EQ(logOpenedText(json), "{\n  \"type\": \"ping\"\n}");
    EXPECT_EQ(logCopyText(json), "{\n  \"type\": \"ping\"\n}");

    // Text that does not parse passes through unchanged in both.
    const auto plain = entry(LogEntryKind::sent, "not {json");
    EXPECT_EQ(logOpenedText(plain), "not {json");
    EXPECT_EQ(logCopyText(plain), "not {json");

    // Binary text is never run through the formatter, even when it looks like JSON.
    const auto binary = entry(LogEntryKind::received, "00 ab 10", true);
    EXPECT_EQ(logOpenedText(binary), "00 ab 10");
    EXPECT_EQ(logCopyText(binary), "00 ab 10");
    // "[1]" is valid JSON and would spread over three lines as text; the binary flag alone keeps
    // it as it is.
    const auto bracket = entry(LogEntryKind::received, "[1]", true);
    EXPECT_EQ(logCopyText(bracket), "[1]");
    // Events copy their text unchanged.
    EXPECT_EQ(logCopyText(entry(LogEntryKind::event, "[1, 2]")), "[1, 2]");

    // 100 lines open as 41 (the box shows 40); copying keeps them all.
    std::string hundred;
    // The last line gets no break, so there are exactly 100 lines, numbered 0 to 99.
    for (int i = 0; i < 100; ++i)
        hundred += "line " + std::to_string(i) + (i < 99 ? "\n" : "");
    const auto long_ = entry(LogEntryKind::received, hundred);
    EXPECT_EQ(lineCount(logOpenedText(long_)), 41u);
    EXPECT_EQ(logOpenedText(long_).substr(logOpenedText(long_).rfind('\n') + 1), "line 40");
    EXPECT_EQ(logCopyText(long_), hundred);
    // A CR LF pair does not count as a line here, and shows as one line break; a CR alone,
    // like every other control a peer sends, as a mark.
    std::string crlf, lf;
    // With 50 lines this is past the 41 that plain line breaks are cut to, yet all of them must
    // come back, with each pair turned into a single line break.
    for (int i = 0; i < 50; ++i) {
        crlf += "x\r\n";
        lf += "x\n";
    }
    EXPECT_EQ(logOpenedText(entry(LogEntryKind::received, crlf)), lf);
    // U+202E reverses the direction of the text after it. Written out as a mark it stays visible
    // and cannot reorder the row. The opened text marks a lone CR too, while the one-line text
    // treats it as a line break.
    EXPECT_EQ(logOpenedText(entry(LogEntryKind::received, "a\rb\u202Ec")), "a\\u000Db\\u202Ec");
    EXPECT_EQ(logOneLineText("x\u202Egnp.exe"), "x\\u202Egnp.exe");

    // At most 65,536 bytes, with the cut mark.
    const auto big = entry(LogEntryKind::received, std::string(70000, 'a'));
    const auto opened = logOpenedText(big);
    // The first 65,536 bytes stay untouched and the mark follows them, so the opened text may be
    // longer than the limit. Only the ellipsis and the closing "more" are checked, not the words
    // between them.
    EXPECT_EQ(opened.substr(0, 65536), std::string(65536, 'a'));
    EXPECT_NE(opened.find(" \u2026 "), std::string::npos);
    EXPECT_EQ(opened.substr(opened.size() - 5), " more");
}

TEST(LogTexts, RowParts)
{
    // Details are joined with a middle dot. Binary entries get their note after the details, or
    // alone if there are none, and an entry with neither gives an empty line.
    EXPECT_EQ(logDetailLine(entry(LogEntryKind::received, "x", false, {"QoS 1", "retained"})), "QoS 1 \u00B7 retained");
    EXPECT_EQ(logDetailLine(entry(LogEntryKind::received, "00 ab 10", true)), "Binary, shown as hexadecimal");
    EXPECT_EQ(logDetailLine(entry(LogEntryKind::received, "00", true, {"Opcode 2"})), "Opcode 2 \u00B7 Binary, shown as hexadecimal");
    EXPECT_EQ(logDetailLine(entry(LogEntryKind::received, "x")), "");

    // Relies on the size that entry() fills in. The event has a size of 9 as well but shows none,
    // so the kind decides and not the number.
    EXPECT_EQ(logSizeText(entry(LogEntryKind::sent, "{\"type\":\"ping\"}")), "15 B");
    EXPECT_EQ(logSizeText(entry(LogEntryKind::event, "Connected")), "");

    EXPECT_EQ(logKindLook(LogEntryKind::sent), (LogKindLook {"arrow.up", Shade::blue, "Sent"}));
    EXPECT_EQ(logKindLook(LogEntryKind::received), (LogKindLook {"arrow.down", Shade::green, "Received"}));
    EXPECT_EQ(logKindLook(LogEntryKind::event), (LogKindLook {"cable.connector", Shade::secondary, ""}));
    EXPECT_EQ(logKindLook(LogEntryKind::error), (LogKindLook {"exclamationmark.triangle.fill", Shade::red, ""}));
    // The text colour does not follow the icon colour for received messages: their icon is green
    // but their text is primary. Errors and events use one colour for both.
    EXPECT_EQ(logTextColour(LogEntryKind::error), Shade::red);
    EXPECT_EQ(logTextColour(LogEntryKind::event), Shade::secondary);
    EXPECT_EQ(logTextColour(LogEntryKind::received), Shade::primary);
}

TEST(LogTexts, TimeIsLocalWithMilliseconds)
{
    const char* saved = std::getenv("TZ");
    // Copied before the variable is changed, because setenv may invalidate the text that getenv
    // pointed to. After that, saved is only tested for null.
    const std::string restore = saved ? saved : "";
    setenv("TZ", "Europe/Rome", 1);
    // The C library keeps its own time zone data; this makes it read the new value of TZ.
    tzset();
    std::tm parts {};
    parts.tm_year = 2026 - 1900;
    // Months count from 0, so 6 is July.
    parts.tm_mon = 6;
    parts.tm_mday = 1;
    parts.tm_hour = 14;
    parts.tm_min = 3;
    parts.tm_sec = 7;
    // A negative value lets mktime work out whether summer time applies, instead of forcing an
    // answer that could shift the hour.
    parts.tm_isdst = -1;
    // mktime reads the parts as local time in the zone just set, and only to whole seconds, so the
    // milliseconds are added after it. 45 must print as ".045", padded to three digits.
    const auto date = std::chrono::system_clock::from_time_t(std::mktime(&parts)) + std::chrono::milliseconds(45);
    EXPECT_EQ(logTimeText(date), "14:03:07.045");
    EXPECT_EQ(logTimeText(date + std::chrono::hours(10)), "00:03:07.045");   // a 24-hour clock
    // TZ belongs to the whole process, so it is put back for the tests that follow. A variable
    // that was not set is removed rather than set to an empty text. The checks above do not end
    // the test when they fail, so this part still runs.
    if (saved)
        setenv("TZ", restore.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

TEST(LogTexts, Chips)
{
    // A message without test results gets no chip, not one that says 0.
    EXPECT_EQ(logTestsChip({}), std::nullopt);
    // The third test has no result and counts in the 3 without spoiling the green.
    EXPECT_EQ(logTestsChip({TestResult("a", true), TestResult("b", true), TestResult("c", std::nullopt)}),
              (LogChip {"\u2713 3", Shade::green, "Its tests passed"}));
    // The fraction is failed over total, 2 of 3, and the tooltip names the failed ones in order.
    // The tests button further down counts the other way, passed over total.
    EXPECT_EQ(logTestsChip({TestResult("a", true), TestResult("b", false), TestResult("c", false)}),
              (LogChip {"\u2717 2/3", Shade::red, "Failed: b, c"}));
    // An acknowledgement gets a prefix and green; topics and events show only their own name.
    EXPECT_EQ(logLabelChip(MessageLabel::ack("7")), (LogChip {"Ack \u00B7 7", Shade::green, ""}));
    EXPECT_EQ(logLabelChip(MessageLabel::topic("plant/a")), (LogChip {"plant/a", Shade::primary, ""}));
    EXPECT_EQ(logLabelChip(MessageLabel::event("echo")), (LogChip {"echo", Shade::primary, ""}));
}

TEST(LogTexts, Banner)
{
    // Status, headers and body of a refused handshake. The banner has to hand the whole response
    // on, so this one has a header and a body to compare, and the next has neither.
    HandshakeResponse refused403 {403, {{"X-Zeta", "last"}}, std::string("<h1>no</h1>")};
    HandshakeResponse refused500 {500, {}, std::nullopt};
    TrevixKit::GRPCStatus unavailable;
    unavailable.code = 14;
    unavailable.message = "down";
    // Left at its defaults, which the "good call" row expects to need no banner.
    TrevixKit::GRPCStatus ok;

    struct Case {
        const char* name;
        State state;
        std::optional<HandshakeResponse> refusal;
        // Empty means that no banner is shown.
        std::optional<LogBanner> banner;
    };
    // The close code goes into the title and the reason into the second line; an empty reason is
    // treated like none. A refused handshake brings its response along, with a hint for 403 but
    // none for 500. The "connecting" row passes a refusal on purpose: it must be ignored while a
    // new try is running. Endings the user chose, and calls that went well, show nothing.
    const Case cases[] = {
        {"reconnecting", State::reconnecting(1, 5, std::nullopt), std::nullopt,
         LogBanner {"arrow.clockwise", Shade::orange, "Connection lost. Trying again, 1 of 5.", "Settings \u203A Reconnect sets the tries.", std::nullopt}},
        {"closed with a reason", State::closed(ConnectionEnding::byServer(1000, "bye")), std::nullopt,
         LogBanner {"cable.connector.slash", Shade::red, "Closed by the server \u00B7 1000", "Reason from the server: \u201Cbye\u201D", std::nullopt}},
        {"closed, empty reason", State::closed(ConnectionEnding::byServer(1000, "")), std::nullopt,
         LogBanner {"cable.connector.slash", Shade::red, "Closed by the server \u00B7 1000", std::nullopt, std::nullopt}},
        {"closed without a code", State::closed(ConnectionEnding::byServer(std::nullopt, std::nullopt)), std::nullopt,
         LogBanner {"cable.connector.slash", Shade::red, "Closed by the server", std::nullopt, std::nullopt}},
        {"refused 403", State::closed(ConnectionEnding::failed("The server refused the connection: 403 Forbidden")), refused403,
         LogBanner {"exclamationmark.triangle.fill", Shade::red, "The server refused the connection: 403 Forbidden",
                    "Check Authorization and the variables it uses.", refused403}},
        {"refused 500", State::closed(ConnectionEnding::failed("refused")), refused500,
         LogBanner {"exclamationmark.triangle.fill", Shade::red, "refused", std::nullopt, refused500}},
        {"lost", State::closed(ConnectionEnding::lost()), std::nullopt,
         LogBanner {"exclamationmark.triangle.fill", Shade::red, "Connection lost", std::nullopt, std::nullopt}},
        {"failed call", State::closed(ConnectionEnding::call(unavailable)), std::nullopt,
         LogBanner {"exclamationmark.triangle.fill", Shade::red, ConnectionEnding::call(unavailable).text(), std::nullopt, std::nullopt}},
        {"good call", State::closed(ConnectionEnding::call(ok)), std::nullopt, std::nullopt},
        {"by you", State::closed(ConnectionEnding::byYou()), std::nullopt, std::nullopt},
        {"cancelled", State::closed(ConnectionEnding::cancelled()), std::nullopt, std::nullopt},
        {"idle", State::idle(), std::nullopt, std::nullopt},
        {"connecting", State::connecting(), refused403, std::nullopt},
        {"open", State::open(), std::nullopt, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(logBanner(c.state, c.refusal), c.banner) << c.name;

    // A JSON body is laid out, and any other body, an empty one included, comes back as it is.
    EXPECT_EQ(handshakeBodyText("{\"a\":1}"), "{\n  \"a\": 1\n}");
    EXPECT_EQ(handshakeBodyText("<h1>no</h1>"), "<h1>no</h1>");
    EXPECT_EQ(handshakeBodyText(""), "");
}

TEST(LogTexts, EmptyStateFooterAndTestsButton)
{
    // The second argument separates a log with no entries from one whose entries are all filtered
    // out; with false the text becomes "Nothing matches.", as checked below.
    EXPECT_EQ(logEmptyState(ConnectionKind::websocket, true),
              (LogEmptyState {false, "cable.connector", "Not connected",
                              "Click Connect (Ctrl+Return). Messages and connection events appear here, newest first."}));
    EXPECT_EQ(logEmptyState(ConnectionKind::mqtt, true).title, "Not connected");
    // The call kind is left out here, and the text then names Start, as for a stream.
    EXPECT_EQ(logEmptyState(ConnectionKind::grpc, true),
              (LogEmptyState {false, "play.circle", "No call yet",
                              "Click Start (Ctrl+Return). The messages of the stream appear here, newest first."}));
    // The note names the button the address bar offers for the call kind.
    for (const auto kind : {TrevixKit::GRPCCallKind::clientStreaming, TrevixKit::GRPCCallKind::bidirectional})
        EXPECT_EQ(logEmptyState(ConnectionKind::grpc, true, kind).message,
                  "Click Start (Ctrl+Return). The messages of the stream appear here, newest first.");
    // An empty call kind passed explicitly reads like a unary call and names Invoke. That differs
    // from leaving the argument out, so a caller that does not know the kind yet has to pass the
    // empty value.
    for (const auto kind : {std::optional<TrevixKit::GRPCCallKind>(), std::optional(TrevixKit::GRPCCallKind::unary)})
        EXPECT_EQ(logEmptyState(ConnectionKind::grpc, true, kind),
                  (LogEmptyState {false, "play.circle", "No call yet",
                                  "Click Invoke (Ctrl+Return). The messages of the call appear here, newest first."}));
    EXPECT_EQ(logEmptyState(ConnectionKind::grpc, false), (LogEmptyState {true, "", "Nothing matches.", ""}));
    EXPECT_EQ(logFooterText(), "Keeps the last 10,000 messages while the tab is open.");
    EXPECT_EQ(logFooterHint(), "Click a line to open it");

    // One run is changed step by step below, so the order of the checks matters. Before any result
    // or error the label is just "Tests".
    GRPCScriptRun run;
    EXPECT_EQ(logTestsButton(run, false), (LogTestsButton {"Tests", "checkmark.seal", Shade::primary}));
    // While the tests are showing, the button offers the way back to the messages.
    EXPECT_EQ(logTestsButton(run, true), (LogTestsButton {"Show Messages", "list.bullet", Shade::primary}));
    run.tests = {TestResult("a", true), TestResult("b", true), TestResult("c", true)};
    EXPECT_EQ(logTestsButton(run, false), (LogTestsButton {"Tests 3/3", "checkmark.seal", Shade::primary}));
    run.tests.push_back(TestResult("d", std::nullopt));   // skipped: counted, not passed, not failed
    EXPECT_EQ(logTestsButton(run, false), (LogTestsButton {"Tests 3/4", "checkmark.seal", Shade::primary}));
    run.tests.push_back(TestResult("e", false));
    // One failed test turns the button red, where the skipped one before it did not.
    EXPECT_EQ(logTestsButton(run, false).colour, Shade::red);
    run.tests.clear();
    // Errors count without any results: the label shows "0/0" instead of the bare "Tests", and it
    // is red, so a script that broke before its first test does not look like one that never ran.
    run.errors = {"ReferenceError: x is not defined"};
    EXPECT_EQ(logTestsButton(run, false), (LogTestsButton {"Tests 0/0", "checkmark.seal", Shade::red}));
    EXPECT_EQ(logTestsEmptyMessage(), "Write tests with pm.test in the On message or After response script of the call.");
}
