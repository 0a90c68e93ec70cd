#pragma once
// The decisions and texts of a connection tab's message log: the header's count and which of
// its four looks fits, the rows' one-line, opened and copied texts, the chips, the banner, the
// empty state and the gRPC tests button. Qt-free, so each is tested as a table; the views
// only draw them.
#include <KelvorTrevix/model/grpc/GRPCTabState.h>
#include <TrevixKit/connections/GRPCCall.h>
#include <TrevixKit/connections/ConnectionLog.h>
#include <TrevixKit/connections/ConnectionSession.h>
#include <TrevixKit/execution/ScriptOutput.h>
#include <TrevixKit/model/Connection.h>
#include <design/Shade.h>

#include <array>
#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace KelvorTrevix {

// ---- Header ----
// "1 message", "3 messages" while every entry shows (events and errors not counted), else
// "1 of 4 shown" (everything counted).
std::string logCountText(std::size_t shown, std::size_t total, std::size_t messageCount);

// The header's looks, widest first: the first whose ideal width fits is shown.
enum class LogHeadFit { full, noCount, menuFilter, noTitle };
inline constexpr std::array allLogHeadFits {LogHeadFit::full, LogHeadFit::noCount, LogHeadFit::menuFilter, LogHeadFit::noTitle};

// What one look holds.
struct LogHeadLook {
    bool title = true;             // "Messages"
    bool count = true;
    bool filters = true;           // kind filter, topic filter, search (hidden while gRPC tests show)
    bool segmentedFilter = true;   // the kind filter as segments, else a pop-up menu
    bool compactTopic = false;     // MQTT's topic filter in its compact form
    bool topicFilter = false;      // MQTT tabs only
    bool testsButton = false;      // gRPC tabs only
    int searchMinimum = 80;
    int searchIdeal = 180;
    bool operator==(const LogHeadLook&) const = default;
};
LogHeadLook logHeadLook(LogHeadFit, TrevixKit::ConnectionKind, bool showsTests);

// The ideal widths of the header's items as the view measures them (pixels).
struct LogHeadWidths {
    int title = 0;
    int count = 0;
    int testsButton = 0;
    int segmentedFilter = 0;
    int menuFilter = 0;
    int topicRegular = 0;
    int topicCompact = 0;
    int clearButton = 0;
    int spacing = 12;   // between items
    int padding = 32;   // left and right together
};
int logHeadIdealWidth(LogHeadFit, TrevixKit::ConnectionKind, bool showsTests, const LogHeadWidths&);
// The first look whose ideal width fits `available`; noTitle when none does.
LogHeadFit logHeadFit(int available, TrevixKit::ConnectionKind, bool showsTests, const LogHeadWidths&);

// The kind filter's choices, in order, with their titles.
struct LogFilterOption {
    TrevixKit::LogFilter filter;
    std::string title;
    bool operator==(const LogFilterOption&) const = default;
};
std::vector<LogFilterOption> logFilterOptions();

// ---- Rows ----
// One line of at most the text's first 2,000 characters: line breaks of every kind split
// it, empty pieces go, each piece is trimmed of spaces and tabs, and one space joins them;
// its controls show as marks.
std::string logOneLineText(std::string_view text);
// What an opened message shows: JSON indented by 2 (the text unchanged when it does not
// parse, and for binary messages), at most 41 lines, at most 65,536 bytes with the cut mark,
// its controls as marks.
std::string logOpenedText(const TrevixKit::LogEntry&);
// What Copy puts on the clipboard: the whole text, JSON indented for a text message.
std::string logCopyText(const TrevixKit::LogEntry&);
// The detail lines and, for binary, "Binary, shown as hexadecimal", joined with " · "; empty
// when there is nothing.
std::string logDetailLine(const TrevixKit::LogEntry&);
// "14:03:07.045": 24-hour local time with milliseconds.
std::string logTimeText(std::chrono::system_clock::time_point);
// The size a message row shows ("15 B"); empty for events and errors.
std::string logSizeText(const TrevixKit::LogEntry&);

// The kind mark at the start of a row.
struct LogKindLook {
    std::string symbol;
    KelvorDesign::Shade colour;
    std::string tooltip;   // empty: none
    bool operator==(const LogKindLook&) const = default;
};
LogKindLook logKindLook(TrevixKit::LogEntryKind);
// The colour of a row's one-line text.
KelvorDesign::Shade logTextColour(TrevixKit::LogEntryKind);

// A small chip of a row: tests or label.
struct LogChip {
    std::string text;
    KelvorDesign::Shade colour;
    std::string tooltip;   // empty: none
    bool operator==(const LogChip&) const = default;
};
// "✓ 3" in green, or "✗ 2/3" in red with the failed tests' names; none for no tests.
std::optional<LogChip> logTestsChip(const std::vector<TrevixKit::TestResult>&);
// The label's title, its controls as marks; green for an acknowledgement.
LogChip logLabelChip(const TrevixKit::MessageLabel&);

// ---- Banner ----
struct LogBanner {
    std::string symbol;
    KelvorDesign::Shade colour;
    std::string title;
    std::optional<std::string> detail;
    std::optional<TrevixKit::HandshakeResponse> response;
    bool operator==(const LogBanner&) const = default;
};
// A reconnect in progress or why the connection ended; none while idle, connecting, open,
// closed by you or after a call that ended well.
std::optional<LogBanner> logBanner(const TrevixKit::ConnectionSession::State&,
                                   const std::optional<TrevixKit::HandshakeResponse>& refusal);
// A handshake body as shown: JSON indented by 2, else unchanged; its controls as marks.
std::string handshakeBodyText(const std::string& body);

// ---- Empty state ----
struct LogEmptyState {
    bool nothingMatches = false;   // entries exist but the filters hide them: "Nothing matches." + "Show All"
    std::string symbol;
    std::string title;
    std::string message;
    bool operator==(const LogEmptyState&) const = default;
};
// For gRPC the note names the button the address bar offers: "Start" for a streaming call
// kind, "Invoke" for a unary call or none yet.
LogEmptyState logEmptyState(TrevixKit::ConnectionKind, bool logIsEmpty,
                            std::optional<TrevixKit::GRPCCallKind> callKind = TrevixKit::GRPCCallKind::serverStreaming);

// ---- Footer ----
std::string logFooterText();
std::string logFooterHint();

// ---- gRPC tests ----
struct LogTestsButton {
    std::string title;
    std::string symbol;
    KelvorDesign::Shade colour;
    bool operator==(const LogTestsButton&) const = default;
};
// "Tests" or "Tests 2/3" with "checkmark.seal", red after a failure or an error;
// "Show Messages" with "list.bullet" while the tests show.
LogTestsButton logTestsButton(const GRPCScriptRun&, bool showsTests);
// What the tests pane says when there is no test.
std::string logTestsEmptyMessage();

} // namespace KelvorTrevix
