/*
 * Chooses the wording, badges and grouping of the response pane from the state, failure text,
 * cookies and test results it is handed. The SSL functions belong to one flow: offersSSLRetry
 * decides whether the button appears, sslRetryTitle names it, and turnOffSSLVerification edits the
 * request's behavior before the resend. For tests, keeps is the single filter rule, and
 * testSections applies it to both the flat and the grouped list.
 */
#include <KelvorTrevix/model/request/ResponsePaneText.h>

#include <TrevixKit/execution/HTTPError.h>
#include <platform/Translate.h>

#include <algorithm>

using KelvorPlatform::tr;
using TrevixKit::Event;
using TrevixKit::TestResult;

namespace KelvorTrevix::ResponsePaneText {

std::optional<EmptyNoteText> stateNote(const ResponseState& state)
{
    if (state.isEmpty())
        return EmptyNoteText {"paperplane", tr("No response yet"), tr("Enter a URL and click Send to see the response here.")};
    if (state.isSkipped())
        return EmptyNoteText {"forward", tr("Request skipped"), tr("A pre-request script called pm.execution.skipRequest().")};
    // For any other state there is no note, and the caller has something else to show.
    return std::nullopt;
}

std::string failureTitle(std::string_view failure)
{
    // The failure arrives as plain text, so its kind is recognised by comparing it with the
    // description of a freshly built error. The match is exact: a failure stored with a prefix or
    // other added words gets the general title.
    if (failure == TrevixKit::HTTPError(TrevixKit::HTTPError::Kind::responseTooLarge).description())
        return tr("The response is too large");
    return tr("Couldn’t send the request");
}

bool offersSSLRetry(std::string_view failure, const TrevixKit::ProtocolProfileBehavior& behavior)
{
    // The search is case-sensitive, so "ssl" in lower case brings no offer.
    return failure.find("SSL") != std::string_view::npos && behavior.strictSSL() != false;
}

std::string sslRetryTitle()
{
    return tr("Turn Off SSL Verification and Retry");
}

void turnOffSSLVerification(TrevixKit::ProtocolProfileBehavior& behavior)
{
    behavior.setStrictSSL(false);
}

std::string sentHeadersTitle(const TrevixKit::HTTPResponse& response)
{
    return tr("Request headers as sent (%1)", {std::to_string(response.sentHeaders.size())});
}

EmptyNoteText noCookiesNote()
{
    return {"list.bullet.rectangle", tr("No cookies"), tr("The response didn’t set any cookies.")};
}

std::array<std::string, 7> cookieColumnTitles()
{
    return {tr("Name"), tr("Value"), tr("Domain"), tr("Path"), tr("Expires"), tr("HttpOnly"), tr("Secure")};
}

// The cells follow the order of cookieColumnTitles; a column added or moved in one array has to
// change in the other too. formatDate is called just for a cookie with an expiry, and must then
// hold a callable.
std::array<std::string, 7> cookieCells(const TrevixKit::CookieInfo& cookie,
                                       const std::function<std::string(std::chrono::system_clock::time_point)>& formatDate)
{
    const auto flag = [](bool set) { return set ? tr("true") : tr("false"); };
    return {cookie.name,
            cookie.value,
            cookie.domain,
            cookie.path,
            cookie.expires ? formatDate(*cookie.expires) : tr("Session"),
            flag(cookie.isHTTPOnly),
            flag(cookie.isSecure)};
}

std::string_view rawValue(TestFilter filter)
{
    switch (filter) {
    case TestFilter::all: return "all";
    case TestFilter::passed: return "passed";
    case TestFilter::skipped: return "skipped";
    case TestFilter::failed: return "failed";
    }
    // Reached just for a value outside the enumerators. With no default label in the switch,
    // compilers can warn when a new filter has no case.
    return "all";
}

std::string title(TestFilter filter)
{
    switch (filter) {
    case TestFilter::all: return tr("All");
    case TestFilter::passed: return tr("Passed");
    case TestFilter::skipped: return tr("Skipped");
    case TestFilter::failed: return tr("Failed");
    }
    return {};
}

// passed has three states: true, false and absent for a skipped test. An absent value equals
// neither true nor false, so a skipped test passes neither the passed nor the failed filter.
bool keeps(TestFilter filter, const TestResult& result)
{
    switch (filter) {
    case TestFilter::all: return true;
    case TestFilter::passed: return result.passed == true;
    case TestFilter::skipped: return !result.passed.has_value();
    case TestFilter::failed: return result.passed == false;
    }
    return true;
}

std::string badgeText(const TestResult& result)
{
    // This tests for a missing outcome, not for a failure; the value is read after it, once it is
    // known to exist.
    if (!result.passed)
        return tr("SKIP");
    return *result.passed ? tr("PASS") : tr("FAIL");
}

std::optional<KelvorDesign::Shade> badgeShade(const TestResult& result)
{
    if (!result.passed)
        return std::nullopt;
    return *result.passed ? KelvorDesign::Shade::green : KelvorDesign::Shade::red;
}

std::optional<std::string> messageNumberText(const TestResult& result)
{
    if (!result.messageNumber)
        return std::nullopt;
    return tr("message %1", {std::to_string(*result.messageNumber)});
}

EmptyNoteText noTestsNote(std::string emptyMessage)
{
    return {"checkmark.seal", tr("No tests"), std::move(emptyMessage)};
}

std::string requestTestsEmptyMessage()
{
    return tr("Write tests with pm.test in the Post-response script of the request.");
}

std::vector<TestSection> testSections(const std::vector<TestResult>& tests, TestFilter filter)
{
    // Decided from the whole list before filtering, so switching the filter can't flip the layout
    // between flat and grouped.
    const bool grouped = std::any_of(tests.begin(), tests.end(), [](const auto& test) { return test.listen.has_value(); });
    std::vector<TestSection> sections;
    if (!grouped) {
        TestSection flat;
        for (const auto& test : tests) {
            if (keeps(filter, test))
                flat.results.push_back(test);
        }
        // Added even when the filter kept nothing: the flat layout returns exactly one section,
        // while the grouped one can return an empty vector. An empty vector is therefore no
        // general test for "no matches".
        sections.push_back(std::move(flat));
        return sections;
    }
    // Results without a kind, or of a kind outside the connection kinds, don't show here.
    for (const auto& listen : Event::Listen::connectionCases()) {
        TestSection section {listen, listen.title(), {}};
        for (const auto& test : tests) {
            // A result without a kind equals no listen value, so it drops out as soon as one other
            // result has a kind. Matches keep their order from the input.
            if (test.listen == listen && keeps(filter, test))
                section.results.push_back(test);
        }
        if (!section.results.empty())
            sections.push_back(std::move(section));
    }
    return sections;
}

} // namespace KelvorTrevix::ResponsePaneText
