#pragma once
#include <TrevixKit/execution/VariableContext.h>

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace KelvorTrevix {

// What the hover card of a {{name}} reference tells: where the name's value comes from and
// the value, except that a secret is never held, a dynamic name is explained and an
// undefined one flagged. A snapshot made when the card opens.
struct VariableCard {
    enum class State { value, secret, generated, missing };

    std::string name;                   // as written between the braces
    State state = State::missing;
    std::string value;                  // only for State::value; never a secret's
    std::optional<TrevixKit::VariableContext::Scope> scope;
    std::optional<std::string> environmentName;

    bool operator==(const VariableCard&) const = default;

    static VariableCard make(std::string_view name, const TrevixKit::VariableContext&,
                             const std::optional<std::string>& environmentName);

    // The value, "Empty", "Secret value, hidden", "Generated when the request is sent" or
    // "Not defined".
    std::string stateText() const;
    // Where the value comes from: "Environment “Staging”", "Collection", "Globals"…; none
    // for an undefined name.
    std::optional<std::string> sourceText() const;
    // The card's detail line: for a secret the mask of eight bullets (whatever the length),
    // for an undefined name the hint, otherwise the state text.
    std::string detailText() const;

    static constexpr std::string_view secretMask = "••••••••";
};

// One {{name}} reference of a one-line field's text, in UTF-16 units for the text view.
struct ReferenceSpan {
    std::string name;
    std::size_t location = 0;   // UTF-16 units
    std::size_t length = 0;     // UTF-16 units, braces included
    bool isDefined = false;     // dynamic names, secrets and empty values count as defined

    bool operator==(const ReferenceSpan&) const = default;
};

namespace VariableReferences {

// The references of a text in order, their byte ranges converted in one walk over the text.
std::vector<ReferenceSpan> spans(std::string_view text, const TrevixKit::VariableContext&);
// The reference holding the UTF-16 index (location <= index < location + length).
const ReferenceSpan* at(const std::vector<ReferenceSpan>&, std::size_t utf16Index);
// What a pointer movement over the field does to the hover card.
struct HoverStep {
    enum class Action {
        keep,       // the pointer stays on the reference whose card is shown
        hide,       // plain text, past the text's end: close the card and stop any wait
        schedule,   // (re)start the wait, then show the card of `span`
    };
    Action action = Action::hide;
    std::chrono::milliseconds wait {0};
    std::optional<ReferenceSpan> span;
};
inline constexpr std::chrono::milliseconds hoverDelay {350};
// `utf16Index`: the character under the pointer, if any. `shownLocation`: the location of the
// reference whose card is on show. While no card is on show every movement over a reference
// restarts the 350 ms wait; with a card on show another reference replaces it at once.
HoverStep hover(const std::vector<ReferenceSpan>&, std::optional<std::size_t> utf16Index,
                std::optional<std::size_t> shownLocation);

// The field's accessibility help: per reference "name: state (source)", one per line; none
// without references. A secret's value never appears.
std::optional<std::string> accessibilityHelp(std::string_view text, const TrevixKit::VariableContext&,
                                             const std::optional<std::string>& environmentName);

} // namespace VariableReferences

} // namespace KelvorTrevix
