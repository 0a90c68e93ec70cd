/*
 * Converts scripts and the moment they run between JSON and Event, and looks them up or edits them
 * in an event list. A script is one text in memory and a list of lines in JSON: decode joins the
 * lines and encode splits them again. scriptFor and setScript both take the first match in list
 * order, but scriptFor passes over disabled events while setScript does not. Comparison and
 * hashing both go through the platform's text functions and have to stay in step.
 */
#include <TrevixKit/model/Event.h>

#include <TrevixKit/model/Coding.h>
#include <TrevixKit/model/Hashing.h>
#include <TrevixKit/model/TextScan.h>
#include <TrevixKit/model/Lossy.h>
#include <platform/Text.h>
#include <platform/Translate.h>

#include <algorithm>

namespace TrevixKit {

std::vector<Event::Listen> Event::Listen::connectionCases()
{
    return {beforeInvoke(), onIncomingMessage(), afterResponse()};
}

// Kinds are matched exactly here, without textEqual, so "Test" is not a known kind and comes back
// as "Test".
std::string Event::Listen::title() const
{
    if (rawValue == "prerequest")
        return KelvorPlatform::tr("Pre-request");
    if (rawValue == "test")
        return KelvorPlatform::tr("Post-response");
    if (rawValue == "afterResponse")
        return KelvorPlatform::tr("After response");
    if (rawValue == "beforeInvoke")
        return KelvorPlatform::tr("Before invoke");
    if (rawValue == "onIncomingMessage")
        return KelvorPlatform::tr("On message");
    return rawValue;
}

bool Event::Listen::operator==(const Listen& other) const
{
    return KelvorPlatform::textEqual(rawValue, other.rawValue);
}

bool Event::operator==(const Event& other) const
{
    return listen == other.listen && KelvorPlatform::textEqual(script, other.script) && isDisabled == other.isDisabled;
}

// Only "listen" is required; problems in "disabled" or "script" fall back to enabled and to an
// empty script instead of throwing.
Event Event::decode(const JSONValue& json, const CodingOptions&)
{
    Coding::requireObject(json);
    const JSONValue* listen = Coding::member(json, "listen");
    if (!listen)
        throw DecodingError::keyNotFound("listen");
    auto kind = Coding::string(listen);
    if (!kind)
        throw DecodingError::typeMismatch("a text").under("listen");
    Event event(Listen {*kind}, "");
    event.isDisabled = Coding::boolean(Coding::member(json, "disabled")).value_or(false);
    if (const JSONValue* script = Coding::member(json, "script"); Coding::isObject(script)) {
        const JSONValue* exec = Coding::member(*script, "exec");
        // "exec" may be a list of lines or a single text. The list counts only as a whole: ["a",
        // "b"] gives "a\nb", but ["a", 1] leaves the script empty, since a script with a line
        // missing could behave differently.
        if (auto lines = Coding::array(exec)) {
            std::vector<std::string> texts;
            bool allTexts = true;
            for (const auto& line : *lines) {
                auto text = Coding::string(&line);
                allTexts = allTexts && text;
                if (text)
                    texts.push_back(*text);
            }
            if (allTexts)
                event.script = TextScan::join(texts, "\n");
        } else if (auto text = Coding::string(exec)) {
            event.script = *text;
        }
    }
    return event;
}

JSONValue Event::encode(const CodingOptions&) const
{
    std::vector<JSONValue> lines;
    for (auto& line : TextScan::split(script, "\n"))
        lines.push_back(Coding::string(std::move(line)));
    JSONObject members;
    members.set("listen", Coding::string(listen.rawValue));
    members.set("script", Coding::object({{"exec", Coding::array(std::move(lines))},
                                              {"type", Coding::string("text/javascript")}}));
    // Written only when true, as decode reads a missing member as false.
    if (isDisabled)
        members.set("disabled", Coding::boolean(true));
    return Coding::object(std::move(members));
}

std::vector<Event> decodeEventsLossy(const JSONValue* value, const CodingOptions& options)
{
    return decodeLossyList<Event>(value, options);
}

std::string Event::scriptFor(const Listen& listen, const std::vector<Event>& events)
{
    for (const auto& event : events) {
        // A disabled event does not end the search; a later enabled one of the same kind still
        // supplies the script.
        if (event.listen == listen && !event.isDisabled)
            return event.script;
    }
    return {};
}

// A replaced event keeps its position and its isDisabled flag. Later events of the same kind stay
// untouched, so removing the first of two makes the second one the match. An empty script with no
// match changes nothing.
void Event::setScript(std::string script, const Listen& listen, std::vector<Event>& events)
{
    auto found = std::find_if(events.begin(), events.end(), [&](const Event& event) { return event.listen == listen; });
    if (found != events.end()) {
        if (script.empty())
            events.erase(found);
        else
            found->script = std::move(script);
    } else if (!script.empty()) {
        events.emplace_back(listen, std::move(script));
    }
}

} // namespace TrevixKit

// Uses Hashing::text rather than std::hash for the texts, because operator== compares them with
// textEqual and equal events must hash alike.
std::size_t std::hash<TrevixKit::Event>::operator()(const TrevixKit::Event& event) const noexcept
{
    std::size_t seed = 0;
    TrevixKit::Hashing::text(seed, event.listen.rawValue);
    TrevixKit::Hashing::text(seed, event.script);
    TrevixKit::Hashing::combine(seed, event.isDisabled);
    return seed;
}
