#pragma once
#include <TrevixKit/model/Forward.h>

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace TrevixKit {

// One script of a collection, folder, request or connection, and when it runs.
struct Event {
    // Open: any text is a kind; the known ones are constants.
    struct Listen {
        std::string rawValue;

        static Listen prerequest() { return {"prerequest"}; }
        static Listen test() { return {"test"}; }
        static Listen afterResponse() { return {"afterResponse"}; }
        static Listen beforeInvoke() { return {"beforeInvoke"}; }
        static Listen onIncomingMessage() { return {"onIncomingMessage"}; }
        static std::vector<Listen> connectionCases();

        std::string title() const;   // localised for the known kinds, the raw text otherwise
        bool operator==(const Listen&) const;
    };

    Listen listen;
    std::string script;   // lines joined with "\n"
    bool isDisabled = false;

    Event(Listen listen, std::string script) : listen(std::move(listen)), script(std::move(script)) {}

    // Fails when not an object or "listen" is not a text.
    static Event decode(const JSONValue&, const CodingOptions&);
    JSONValue encode(const CodingOptions&) const;

    // The script of the first switched-on event of the kind; empty when none.
    static std::string scriptFor(const Listen& listen, const std::vector<Event>& events);
    // Replaces, removes (empty script) or appends the first event of the kind.
    static void setScript(std::string script, const Listen& listen, std::vector<Event>& events);

    bool operator==(const Event&) const;
};

// Reads an event list entry by entry, dropping entries that cannot be read; a value that
// is not a list gives no events.
std::vector<Event> decodeEventsLossy(const JSONValue* value, const CodingOptions&);

} // namespace TrevixKit

template<>
struct std::hash<TrevixKit::Event> {
    std::size_t operator()(const TrevixKit::Event&) const noexcept;
};
