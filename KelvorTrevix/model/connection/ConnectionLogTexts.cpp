/*
 * Prepares what the connection log displays, from its header down to the tests button, as plain
 * values for a view to draw. The header is fitted by trial: logHeadFit asks logHeadIdealWidth for
 * the width of each candidate, and that in turn takes the parts from logHeadLook, so the measured
 * and the drawn header agree. An entry has three texts: a one-line preview, a bounded opened form
 * and an unbounded copy. The two displayed forms pass through visibleText as their last step,
 * while the copy keeps the characters as they are.
 */
#include <KelvorTrevix/model/connection/ConnectionLogTexts.h>
#include <KelvorTrevix/model/shared/OutsideText.h>
#include <KelvorTrevix/model/shared/SharedViewTexts.h>
#include <json/JSONFormatter.h>
#include <platform/Text.h>
#include <platform/Translate.h>

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace KelvorTrevix {

using KelvorDesign::Shade;
using KelvorPlatform::tr;
using TrevixKit::ConnectionKind;
using TrevixKit::LogEntry;
using TrevixKit::LogEntryKind;
using State = TrevixKit::ConnectionSession::State;

namespace {

// These limits bound the work and the height of one row: the preview reads at most 2000
// characters, and an opened entry is cut by lines first and by bytes second.
constexpr std::size_t previewCharacters = 2000;
constexpr std::size_t openedLines = 41;
constexpr std::int64_t openedBytes = 65536;

// Line breaks are not trimmed here, because logOneLineText has already split the text at them.
std::string trimmedSpacesAndTabs(std::string_view text)
{
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(" \t");
    return std::string(text.substr(first, last - first + 1));
}

// The length of the line break starting at `at`, 0 when there is none: LF, VT, FF, CR, CR LF,
// NEL, LS and PS.
std::size_t lineBreakLength(std::string_view text, std::size_t at)
{
    // Plain char may be signed, in which case a byte such as 0xC2 would be negative and never
    // equal the constants below.
    const auto c = static_cast<unsigned char>(text[at]);
    // CR LF is taken as one break of two bytes, so the caller skips both.
    if (c == '\r')
        return at + 1 < text.size() && text[at + 1] == '\n' ? 2 : 1;
    if (c == '\n' || c == '\v' || c == '\f')
        return 1;
    // NEL is the UTF-8 pair C2 85. The bounds test comes first, so a sequence cut off at the end
    // of the text reads as no break.
    if (c == 0xC2 && at + 1 < text.size() && static_cast<unsigned char>(text[at + 1]) == 0x85)
        return 2;
    // LS and PS share their first two bytes, E2 80, and differ in the third, A8 or A9.
    if (c == 0xE2 && at + 2 < text.size() && static_cast<unsigned char>(text[at + 1]) == 0x80
        && (static_cast<unsigned char>(text[at + 2]) == 0xA8 || static_cast<unsigned char>(text[at + 2]) == 0xA9))
        return 3;
    return 0;
}

// Text that the formatter cannot handle comes back unchanged, so callers need not know whether a
// message is JSON.
std::string indentedOrSame(const std::string& text)
{
    if (auto formatted = KelvorJSON::JSONFormatter::format(text, 2))
        return std::move(formatted->text);
    return text;
}

} // namespace

// ---- Header ----

std::string logCountText(std::size_t shown, std::size_t total, std::size_t messageCount)
{
    // A difference means that a filter or search hides entries, and then the line counts entries.
    // Otherwise it counts messages, which can be fewer than the entries because events and errors
    // are logged too.
    if (shown != total)
        return tr("%1 of %2 shown", {std::to_string(shown), std::to_string(total)});
    if (messageCount == 1)
        return tr("1 message");
    return tr("%1 messages", {std::to_string(messageCount)});
}

// The one place that decides which parts a fit has. The count goes first, then the segmented
// filter becomes a menu and the topic filter compact, and the title goes last.
LogHeadLook logHeadLook(LogHeadFit fit, ConnectionKind kind, bool showsTests)
{
    LogHeadLook look;
    look.title = fit != LogHeadFit::noTitle;
    look.count = fit == LogHeadFit::full;
    look.testsButton = kind == ConnectionKind::grpc;
    // A gRPC tab showing its tests has no messages to filter, so both filters and the search field
    // leave the header.
    look.filters = !(kind == ConnectionKind::grpc && showsTests);
    look.segmentedFilter = fit == LogHeadFit::full || fit == LogHeadFit::noCount;
    look.topicFilter = kind == ConnectionKind::mqtt;
    // Set for every kind, but it matters only where topicFilter is on.
    look.compactTopic = !look.segmentedFilter;
    look.searchIdeal = kind == ConnectionKind::mqtt ? 130 : 180;
    // The search field holds its ideal width only in the full header of the kinds other than gRPC;
    // elsewhere it may shrink to 80.
    look.searchMinimum = fit == LogHeadFit::full && kind != ConnectionKind::grpc ? look.searchIdeal : 80;
    return look;
}

// Adds up the parts that logHeadLook grants, with the search field at its ideal width. A part
// added to the look must be added here too, or the chosen fit will be too wide.
int logHeadIdealWidth(LogHeadFit fit, ConnectionKind kind, bool showsTests, const LogHeadWidths& widths)
{
    const auto look = logHeadLook(fit, kind, showsTests);
    std::vector<int> items;
    if (look.title)
        items.push_back(widths.title);
    if (look.count)
        items.push_back(widths.count);
    // Adds no width of its own but counts as an item, so the spacing on both sides of it is
    // included.
    items.push_back(0);   // the flexible space
    if (look.testsButton)
        items.push_back(widths.testsButton);
    if (look.filters) {
        items.push_back(look.segmentedFilter ? widths.segmentedFilter : widths.menuFilter);
        if (look.topicFilter)
            items.push_back(look.compactTopic ? widths.topicCompact : widths.topicRegular);
        items.push_back(look.searchIdeal);
    }
    items.push_back(widths.clearButton);
    // The space and the clear button are always present, so there are at least two items. A full
    // gRPC header showing tests has five: title, count, space, tests button and clear button,
    // hence four spacings.
    int total = widths.padding + widths.spacing * static_cast<int>(items.size() - 1);
    for (int width : items)
        total += width;
    return total;
}

// Takes the first fit that is no wider than the room, so allLogHeadFits has to run from the
// richest to the barest.
LogHeadFit logHeadFit(int available, ConnectionKind kind, bool showsTests, const LogHeadWidths& widths)
{
    for (auto fit : allLogHeadFits)
        if (logHeadIdealWidth(fit, kind, showsTests, widths) <= available)
            return fit;
    // Even the barest header is too wide; it is used all the same.
    return LogHeadFit::noTitle;
}

std::vector<LogFilterOption> logFilterOptions()
{
    std::vector<LogFilterOption> options;
    for (auto filter : TrevixKit::allLogFilters)
        options.push_back({filter, TrevixKit::title(filter)});
    return options;
}

// ---- Rows ----

std::string logOneLineText(std::string_view text)
{
    // Cut before anything else, so that a message of many megabytes costs no more than its first
    // 2000 characters.
    const std::string head = KelvorPlatform::firstCharacters(text, previewCharacters);
    std::string line;
    bool first = true;
    std::size_t start = 0;
    // Appends the stretch from `start` to `end`, joined by one space. Empty stretches add nothing,
    // so "a", two line feeds and "  b" become "a b".
    const auto piece = [&](std::size_t end) {
        if (end > start) {
            if (!first)
                line += ' ';
            line += trimmedSpacesAndTabs(std::string_view(head).substr(start, end - start));
            first = false;
        }
    };
    // Steps by bytes. In valid UTF-8 the lead bytes C2 and E2 do not occur inside a character, so
    // no break is found in the middle of one.
    for (std::size_t at = 0; at < head.size();) {
        if (const auto length = lineBreakLength(head, at)) {
            piece(at);
            at += length;
            start = at;
        } else {
            ++at;
        }
    }
    // The text after the last break has no break to close it and is added here.
    piece(head.size());
    // A peer's message: its controls as marks, so that none reorders the row.
    return visibleText(line);
}

std::string logOpenedText(const LogEntry& entry)
{
    // Only text messages are indented; binary entries, events and errors are shown as logged.
    // Indenting comes before the cut, so the limit counts the lines the reader sees.
    const std::string source = entry.isMessage() && !entry.isBinary ? indentedOrSame(entry.text) : entry.text;
    // At most 41 lines; a CR LF pair is one character and does not break a line here.
    std::size_t lines = 1;
    std::size_t end = source.size();
    for (std::size_t at = 0; at < source.size(); ++at) {
        if (source[at] == '\n' && !(at > 0 && source[at - 1] == '\r')) {
            // Forty line feeds bring the count to 41, and the next one ends the text, itself left
            // out.
            if (lines == openedLines) {
                end = at;
                break;
            }
            ++lines;
        }
    }
    // A CR LF pair shows as the line break it is; every other control as a mark.
    std::string shown = TrevixKit::ConnectionLog::cutText(std::string_view(source).substr(0, end), openedBytes);
    // Dropping the CR leaves the LF at the same position, and the search goes on from there. This
    // must happen before visibleText, which would turn the CR into a mark.
    for (auto at = shown.find("\r\n"); at != std::string::npos; at = shown.find("\r\n", at))
        shown.erase(at, 1);
    return visibleText(shown);
}

// Indented like the opened form, but with neither its limits nor its marks, so the clipboard gets
// the whole content.
std::string logCopyText(const LogEntry& entry)
{
    return entry.isMessage() && !entry.isBinary ? indentedOrSame(entry.text) : entry.text;
}

std::string logDetailLine(const LogEntry& entry)
{
    // A copy, because the note about binary data is added for display only and must not end up in
    // the entry.
    std::vector<std::string> items = entry.details;
    if (entry.isBinary)
        items.push_back(tr("Binary, shown as hexadecimal"));
    // A detail may carry a server's text (a topic, a header): each is isolated from the others.
    std::string line;
    for (std::size_t i = 0; i < items.size(); ++i)
        line += (i ? " \u00B7 " : "") + isolated(items[i]);
    return line;
}

std::string logTimeText(std::chrono::system_clock::time_point date)
{
    using namespace std::chrono;
    const auto since = date.time_since_epoch();
    // The cast truncates toward zero, so a moment before 1970 leaves a negative rest: -0.25 s
    // gives 0 and -250 ms, which the borrowing turns into -1 s and 750 ms.
    auto whole = duration_cast<seconds>(since);
    auto millis = duration_cast<milliseconds>(since - whole).count();
    if (millis < 0) {   // before 1970: borrow a second
        whole -= seconds(1);
        millis += 1000;
    }
    const std::time_t time = whole.count();
    std::tm parts {};
    // Uses the time zone of the machine, and fills the caller's own struct instead of the buffer
    // that localtime shares.
    localtime_r(&time, &parts);
    // A time such as 09:05:03.042 takes 12 characters and the terminator, which fits in 16.
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d.%03d", parts.tm_hour, parts.tm_min, parts.tm_sec, static_cast<int>(millis));
    return text;
}

// Events and errors carry no payload, so their size column stays empty instead of showing 0 bytes.
std::string logSizeText(const LogEntry& entry)
{
    return entry.isMessage() ? formattedByteCount(entry.size) : std::string();
}

// Only the two arrows come with a word; events and errors leave it empty.
LogKindLook logKindLook(LogEntryKind kind)
{
    switch (kind) {
    case LogEntryKind::sent: return {"arrow.up", Shade::blue, tr("Sent")};
    case LogEntryKind::received: return {"arrow.down", Shade::green, tr("Received")};
    case LogEntryKind::event: return {"cable.connector", Shade::secondary, {}};
    case LogEntryKind::error: return {"exclamationmark.triangle.fill", Shade::red, {}};
    }
    return {};
}

// Sent and received text stays in the primary shade; direction is told by the colour of the arrow
// in logKindLook.
Shade logTextColour(LogEntryKind kind)
{
    switch (kind) {
    case LogEntryKind::event: return Shade::secondary;
    case LogEntryKind::error: return Shade::red;
    default: return Shade::primary;
    }
}

std::optional<LogChip> logTestsChip(const std::vector<TrevixKit::TestResult>& tests)
{
    if (tests.empty())
        return std::nullopt;
    std::string failedNames;
    std::size_t failed = 0;
    for (const auto& test : tests) {
        // Only a result equal to false is a failure; the chip's total still counts every test.
        if (test.passed == false) {
            failedNames += (failed ? ", " : "") + shownName(test.name);
            ++failed;
        }
    }
    if (failed == 0)
        return LogChip {"\u2713 " + std::to_string(tests.size()), Shade::green, tr("Its tests passed")};
    // Reads failures over total: one failure among three tests gives 1/3. The tests button in the
    // header counts passes instead.
    return LogChip {"\u2717 " + std::to_string(failed) + "/" + std::to_string(tests.size()), Shade::red,
                    tr("Failed: ") + failedNames};
}

LogChip logLabelChip(const TrevixKit::MessageLabel& label)
{
    // An event's or a topic's name, as the peer sent it.
    return {visibleText(label.title()), label.kind == TrevixKit::MessageLabel::Kind::ack ? Shade::green : Shade::primary, {}};
}

// ---- Banner ----

std::optional<LogBanner> logBanner(const State& state, const std::optional<TrevixKit::HandshakeResponse>& refusal)
{
    using Ending = TrevixKit::ConnectionEnding;
    // Comes before the test for closed, since a lost connection that is being retried has no final
    // ending to report.
    if (state.kind == State::Kind::reconnecting)
        return LogBanner {"arrow.clockwise", Shade::orange,
                          tr("Connection lost. Trying again, %1 of %2.", {std::to_string(state.attempt), std::to_string(state.tries)}),
                          tr("Settings \u203A Reconnect sets the tries."), std::nullopt};
    if (state.kind != State::Kind::closed || !state.ending)
        return std::nullopt;
    const auto& ending = *state.ending;
    switch (ending.kind()) {
    case Ending::Kind::byServer: {
        LogBanner banner {"cable.connector.slash", Shade::red, tr("Closed by the server"), std::nullopt, std::nullopt};
        // The close code is optional and joins the title when given, as in "Closed by the server ·
        // 1011".
        if (ending.code())
            banner.title += " \u00B7 " + std::to_string(*ending.code());
        if (ending.reason() && !ending.reason()->empty())
            banner.detail = tr("Reason from the server: \u201C%1\u201D", {shownName(*ending.reason())});
        return banner;
    }
    // A call that ended with status 0, which is OK in gRPC, or with no status needs no banner.
    // Other statuses are failures and share the banner below.
    case Ending::Kind::call:
        if (!ending.status() || ending.status()->code == 0)
            return std::nullopt;
        [[fallthrough]];
    case Ending::Kind::failed:
    case Ending::Kind::lost: {
        // The refused handshake travels with the banner, so that the view can show the server's
        // answer next to the failure.
        LogBanner banner {"exclamationmark.triangle.fill", Shade::red, ending.text(), std::nullopt, refusal};
        // 401 and 403 are the HTTP answers to missing or insufficient credentials, so only they
        // point to the authorization.
        if (refusal && (refusal->status == 401 || refusal->status == 403))
            banner.detail = tr("Check Authorization and the variables it uses.");
        return banner;
    }
    // The user ended it, so there is nothing to warn about.
    case Ending::Kind::byYou:
    case Ending::Kind::cancelled: return std::nullopt;
    }
    return std::nullopt;
}

// Indented first and marked second: marks put in before would change the text that the formatter
// has to parse.
std::string handshakeBodyText(const std::string& body)
{
    return visibleText(indentedOrSame(body));
}

// ---- Empty state ----

LogEmptyState logEmptyState(ConnectionKind kind, bool logIsEmpty, std::optional<TrevixKit::GRPCCallKind> callKind)
{
    // Entries exist but the view shows none, so the filter or search is the cause, and advice on
    // connecting would mislead.
    if (!logIsEmpty)
        return {true, {}, tr("Nothing matches."), {}};
    if (kind == ConnectionKind::grpc) {
        if (!callKind || *callKind == TrevixKit::GRPCCallKind::unary)
            return {false, "play.circle", tr("No call yet"),
                    tr("Click Invoke (Ctrl+Return). The messages of the call appear here, newest first.")};
        return {false, "play.circle", tr("No call yet"),
                tr("Click Start (Ctrl+Return). The messages of the stream appear here, newest first.")};
    }
    return {false, "cable.connector", tr("Not connected"),
            tr("Click Connect (Ctrl+Return). Messages and connection events appear here, newest first.")};
}

// ---- Footer ----

std::string logFooterText()
{
    return tr("Keeps the last 10,000 messages while the tab is open.");
}

std::string logFooterHint()
{
    return tr("Click a line to open it");
}

// ---- gRPC tests ----

LogTestsButton logTestsButton(const GRPCScriptRun& run, bool showsTests)
{
    // While the tests are shown the same button leads back to the messages, whatever the run's
    // result.
    if (showsTests)
        return {tr("Show Messages"), "list.bullet", Shade::primary};
    const bool anyFailed = std::any_of(run.tests.begin(), run.tests.end(), [](const auto& test) { return test.passed == false; });
    // The bare title is for a run with neither results nor errors. A script that failed before its
    // first test still gets the counted title, with a total of 0.
    std::string title = run.tests.empty() && run.errors.empty()
        ? tr("Tests")
        : tr("Tests %1/%2", {std::to_string(run.passedCount()), std::to_string(run.tests.size())});
    // A script error turns the button red even when every test that ran has passed.
    return {std::move(title), "checkmark.seal", anyFailed || !run.errors.empty() ? Shade::red : Shade::primary};
}

std::string logTestsEmptyMessage()
{
    return tr("Write tests with pm.test in the On message or After response script of the call.");
}

} // namespace KelvorTrevix
