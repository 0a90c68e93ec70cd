/*
 * Works out what the section bars of the request editor and the response view show, and whether
 * Save is available, from the current state of a tab. Each call reads the tab afresh and changes
 * nothing, so the caller has to ask again after the tab changes. The request side leaves out a
 * count of zero, while the response side shows it, because there zero is a result.
 */
#include <KelvorTrevix/model/request/SectionLabel.h>

#include <TrevixKit/model/KeyValue.h>
#include <platform/Translate.h>

#include <algorithm>

using TrevixKit::Event;
using TrevixKit::KeyValue;
using TrevixKit::RequestBody;

namespace KelvorTrevix {

namespace {

// Only for the request sections. The response sections call `std::to_string` directly, so that a
// received response without cookies reads "0".
std::optional<std::string> countBadge(std::size_t count)
{
    if (count == 0)
        return std::nullopt;
    return std::to_string(count);
}

} // namespace

SectionLabel sectionLabel(const RequestTab& tab, RequestSection section)
{
    const auto& request = tab.request.get();
    // Starts with neither badge nor mark; each case sets at most one of the two, and `settings`
    // leaves the title alone.
    SectionLabel label {title(section), std::nullopt, false};
    switch (section) {
    case RequestSection::params:
        // Path variables are not counted.
        label.badge = countBadge(KeyValue::enabled(request.url.query).size());
        break;
    case RequestSection::headers:
        label.badge = countBadge(KeyValue::enabled(request.headers).size());
        break;
    case RequestSection::auth:
        // Without its own auth the request inherits, which is no mark of its own.
        label.marked = request.auth.has_value() && request.auth->type != "noauth";
        break;
    case RequestSection::body:
        label.marked = request.body.mode != RequestBody::Mode::none;
        break;
    case RequestSection::scripts:
        // One script that isn't empty is enough, and a script of spaces alone counts.
        label.marked = !Event::scriptFor(Event::Listen::prerequest(), tab.events.get()).empty()
            || !Event::scriptFor(Event::Listen::test(), tab.events.get()).empty();
        break;
    case RequestSection::settings:
        break;
    }
    return label;
}

SectionLabel sectionLabel(const RequestTab& tab, ResponseSection section)
{
    // Null while there is no response. Cookies and Headers then have no badge, which differs from
    // the "0" of a response that has none.
    const auto* response = tab.state->response();
    switch (section) {
    case ResponseSection::body:
        return {KelvorPlatform::tr("Body"), std::nullopt, false};
    case ResponseSection::cookies:
        return {KelvorPlatform::tr("Cookies"),
                response ? std::optional(std::to_string(response->cookies.size())) : std::nullopt, false};
    case ResponseSection::headers:
        return {KelvorPlatform::tr("Headers"),
                response ? std::optional(std::to_string(response->headers.size())) : std::nullopt, false};
    case ResponseSection::tests: {
        const auto& tests = tab.tests.get();
        std::optional<std::string> badge;
        // Script errors alone are enough for a badge: with no tests it reads "0/0".
        if (!tests.empty() || !tab.scriptErrors->empty()) {
            // Skipped tests have no `passed`, so they count among all but not among the passed.
            const auto passed = std::count_if(tests.begin(), tests.end(),
                                              [](const auto& test) { return test.passed == true; });
            // One passed, one failed and one skipped test give "1/3".
            badge = std::to_string(passed) + "/" + std::to_string(tests.size());
        }
        return {KelvorPlatform::tr("Test Results"), badge, false};
    }
    }
    return {};
}

bool isSaveEnabled(const RequestTab& tab)
{
    return tab.isDirty() || !tab.itemID().get().has_value();
}

} // namespace KelvorTrevix
