/*
 * Explains `{{name}}` references: what the hover card says about one, where they stand in a field,
 * and when the card opens or closes. `VariableCard::make` looks a name up once and stores the
 * outcome; the text methods only read that snapshot. The hover path goes from `spans` through `at`
 * to `hover`, which returns the step to take and runs no timer itself. The accessibility help
 * builds the same cards, so it hides secrets the same way.
 */
#include <KelvorTrevix/model/request/VariableCard.h>
#include <KelvorTrevix/model/shared/OutsideText.h>

#include <platform/Text.h>
#include <platform/Translate.h>

using KelvorPlatform::tr;
using TrevixKit::VariableContext;

namespace KelvorTrevix {

VariableCard VariableCard::make(std::string_view name, const VariableContext& variables,
                                const std::optional<std::string>& environmentName)
{
    VariableCard card;
    card.name = std::string(name);
    const auto found = variables.lookup(name);
    // The card keeps its default state, `missing`; a name that is found gets another state below.
    if (!found)
        return card;   // missing: no scope, no environment name
    card.scope = found->scope;
    card.environmentName = environmentName;
    // The order matters: dynamic is tested first, then secret, and only what is left has its value
    // copied. A secret's value thus never gets into the card, and no later text can show it.
    if (found->scope == VariableContext::Scope::dynamic)
        card.state = State::generated;
    else if (variables.isSecret(name))
        card.state = State::secret;
    else {
        card.state = State::value;
        card.value = found->value;
    }
    return card;
}

std::string VariableCard::stateText() const
{
    switch (state) {
    // A defined but empty value gets a word of its own, so it can't be mistaken for an undefined
    // name.
    case State::value: return value.empty() ? tr("Empty") : value;
    case State::secret: return tr("Secret value, hidden");
    case State::generated: return tr("Generated when the request is sent");
    case State::missing: return tr("Not defined");
    }
    return {};
}

std::optional<std::string> VariableCard::sourceText() const
{
    if (!scope)
        return std::nullopt;
    switch (*scope) {
    case VariableContext::Scope::local: return tr("Set by a script");
    case VariableContext::Scope::data: return tr("Data file");
    case VariableContext::Scope::environment:
        // `make` stores the environment name whatever the scope, so it is used only here, where
        // the value really comes from the environment.
        if (environmentName)
            return tr("Environment “%1”", {shownName(*environmentName)});
        return tr("Environment");
    case VariableContext::Scope::collection: return tr("Collection");
    case VariableContext::Scope::global: return tr("Globals");
    case VariableContext::Scope::dynamic: return tr("Dynamic");
    }
    return std::nullopt;
}

std::string VariableCard::detailText() const
{
    // Differs from `stateText` for secrets and undefined names only. The mask is a constant, so it
    // doesn't give away the length of the secret.
    switch (state) {
    case State::secret: return std::string(secretMask);
    case State::missing: return tr("Not defined. Add it to the collection, the environment or Globals.");
    case State::value:
    case State::generated: return stateText();
    }
    return {};
}

namespace VariableReferences {

std::vector<ReferenceSpan> spans(std::string_view text, const VariableContext& variables)
{
    const auto references = VariableContext::names(text);
    // Start and end of reference `i` sit at `2 * i` and `2 * i + 1`, and the converted offsets are
    // read back in the same places. In "é{{a}}" the bytes 2 to 7 become the UTF-16 units 1 to 6:
    // location 1, length 5.
    std::vector<std::size_t> offsets;
    offsets.reserve(references.size() * 2);
    for (const auto& reference : references) {
        offsets.push_back(reference.start);
        offsets.push_back(reference.end);
    }
    const auto units = KelvorPlatform::utf16OffsetsFromUTF8(text, offsets);
    std::vector<ReferenceSpan> result;
    result.reserve(references.size());
    for (std::size_t i = 0; i < references.size(); ++i) {
        const std::size_t start = units[2 * i];
        result.push_back({references[i].name, start, units[2 * i + 1] - start,
                          variables.lookup(references[i].name).has_value()});
    }
    return result;
}

// The result points into the vector passed in and is valid only as long as that vector is
// unchanged. Of two adjoining references, the index at the boundary belongs to the second.
const ReferenceSpan* at(const std::vector<ReferenceSpan>& spans, std::size_t utf16Index)
{
    for (const auto& span : spans) {
        if (span.location <= utf16Index && utf16Index < span.location + span.length)
            return &span;
    }
    return nullptr;
}

HoverStep hover(const std::vector<ReferenceSpan>& spans, std::optional<std::size_t> utf16Index,
                std::optional<std::size_t> shownLocation)
{
    const ReferenceSpan* span = utf16Index ? at(spans, *utf16Index) : nullptr;
    if (!span)
        return {HoverStep::Action::hide, std::chrono::milliseconds(0), std::nullopt};
    // References are told apart by location, not name, so moving to a second `{{a}}` counts as a
    // change. With no card on show the optional is empty and never equals a location.
    if (shownLocation == span->location)
        return {HoverStep::Action::keep, std::chrono::milliseconds(0), std::nullopt};
    // The span is copied into the step, so it stays usable after the vector is rebuilt during the
    // wait.
    return {HoverStep::Action::schedule, shownLocation ? std::chrono::milliseconds(0) : hoverDelay, *span};
}

std::optional<std::string> accessibilityHelp(std::string_view text, const VariableContext& variables,
                                             const std::optional<std::string>& environmentName)
{
    const auto references = VariableContext::names(text);
    if (references.empty())
        return std::nullopt;
    std::string help;
    for (const auto& reference : references) {
        const auto card = VariableCard::make(reference.name, variables, environmentName);
        if (!help.empty())
            help += '\n';
        // Gives lines such as "host: Empty (Collection)". An undefined name has no source, so its
        // line ends after the state.
        help += reference.name + ": " + card.stateText();
        if (auto source = card.sourceText())
            help += " (" + *source + ")";
    }
    return help;
}

} // namespace VariableReferences

} // namespace KelvorTrevix
