#pragma once
#include <KelvorTrevix/model/request/RequestTab.h>
#include <TrevixKit/execution/CookieInfo.h>
#include <TrevixKit/execution/ScriptOutput.h>
#include <design/Shade.h>

#include <array>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace KelvorTrevix {

// An empty pane: a symbol, a title and an optional message.
struct EmptyNoteText {
    std::string symbol;
    std::string title;
    std::optional<std::string> message;
    bool operator==(const EmptyNoteText&) const = default;
};

// The decisions and texts of the response pane and its Headers, Cookies and Test Results
// sections.
namespace ResponsePaneText {

// The note of a state that shows no response: empty ("No response yet") and skipped.
std::optional<EmptyNoteText> stateNote(const ResponseState&);
// The failure view's heading: "Couldn’t send the request", or, when the request went out and
// only its response was refused for its size, "The response is too large".
std::string failureTitle(std::string_view failure);
// The retry without certificate checks is offered when the failure names "SSL" (in
// capitals) and the request does not already turn verification off.
bool offersSSLRetry(std::string_view failure, const TrevixKit::ProtocolProfileBehavior&);
// "Turn Off SSL Verification and Retry".
std::string sslRetryTitle();
// What the retry changes before it sends again: the request's own verification off.
void turnOffSSLVerification(TrevixKit::ProtocolProfileBehavior&);

// "Request headers as sent (N)": N counts the rows of the list as the client keeps it.
std::string sentHeadersTitle(const TrevixKit::HTTPResponse&);

// The cookies table: its note when there are none, its column titles and a row's cells.
EmptyNoteText noCookiesNote();
std::array<std::string, 7> cookieColumnTitles();   // Name … Secure
// "Session" for a cookie without an expiry; the date through `formatDate` otherwise (the
// user's locale is the view's).
std::array<std::string, 7> cookieCells(const TrevixKit::CookieInfo&,
                                       const std::function<std::string(std::chrono::system_clock::time_point)>& formatDate);

// Test results.
enum class TestFilter { all, passed, skipped, failed };
inline constexpr std::array allTestFilters {TestFilter::all, TestFilter::passed, TestFilter::skipped, TestFilter::failed};
std::string_view rawValue(TestFilter);
std::string title(TestFilter);
bool keeps(TestFilter, const TrevixKit::TestResult&);
// "PASS", "FAIL", "SKIP", in the language shown.
std::string badgeText(const TrevixKit::TestResult&);
// The badge's fill: green for a pass, red for a failure; none (grey) for a skipped test.
std::optional<KelvorDesign::Shade> badgeShade(const TrevixKit::TestResult&);
// "message 3".
std::optional<std::string> messageNumberText(const TrevixKit::TestResult&);
// The empty view, when there are neither tests nor errors.
EmptyNoteText noTestsNote(std::string emptyMessage);
// The response pane's message for its empty Test Results.
std::string requestTestsEmptyMessage();

// The list under the filter: flat, or one section per connection script kind (in that
// kind order, empty sections left out) when any result carries a kind.
struct TestSection {
    std::optional<TrevixKit::Event::Listen> listen;   // none for the flat list
    std::string title;                                // the kind's title; empty when flat
    std::vector<TrevixKit::TestResult> results;
};
std::vector<TestSection> testSections(const std::vector<TrevixKit::TestResult>&, TestFilter);

} // namespace ResponsePaneText

} // namespace KelvorTrevix
