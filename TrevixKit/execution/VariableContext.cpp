/*
 * Finds variables in a fixed order of sources and expands {{name}} references by recursion through
 * the values found. resolve opens one budget and hands it to resolveInto, which scans the text,
 * asks lookup for the names and calls itself on the values. The depth limit ends reference cycles,
 * while the shared budget bounds how far values can multiply. names() scans in a similar way but
 * reports positions without looking anything up.
 */
#include <TrevixKit/execution/VariableContext.h>
#include <TrevixKit/execution/DynamicVariable.h>
#include <platform/Text.h>

namespace TrevixKit {
namespace {

// The top text has depth 0 and values have depths 1 to 9; at depth 10 text is copied unread. A
// variable a with the value "{{a}}" therefore ends as "{{a}}" after ten substitutions.
constexpr int maxDepth = 9;

const std::string* mapEntry(const std::map<std::string, std::string>& map, std::string_view key)
{
    if (auto it = map.find(std::string(key)); it != map.end())
        return &it->second;
    // Canonically equivalent keys are the same key.
    if (!KelvorPlatform::isASCII(key))
        for (const auto& [entryKey, value] : map)
            if (KelvorPlatform::textEqual(entryKey, key))
                return &value;
    return nullptr;
}

// Searches from the back, so the first hit is the last enabled row. A switched-off row is passed
// over and lets an earlier one with the same key win.
const KeyValue* winningRow(const std::vector<KeyValue>& rows, std::string_view name)
{
    for (auto it = rows.rbegin(); it != rows.rend(); ++it)
        if (it->isEnabled && KelvorPlatform::textEqual(it->key, name))
            return &*it;
    return nullptr;
}

} // namespace

std::string_view VariableContext::rawValue(Scope scope)
{
    switch (scope) {
    case Scope::local:
        return "local";
    case Scope::data:
        return "data";
    case Scope::environment:
        return "environment";
    case Scope::collection:
        return "collection";
    case Scope::global:
        return "global";
    case Scope::dynamic:
        return "dynamic";
    }
    return {};
}

// Asks rawValue for the spellings, so they are written down once. A new scope has to be added to
// this list as well.
std::optional<VariableContext::Scope> VariableContext::scope(std::string_view rawValue)
{
    for (Scope scope : {Scope::local, Scope::data, Scope::environment, Scope::collection, Scope::global, Scope::dynamic})
        if (VariableContext::rawValue(scope) == rawValue)
            return scope;
    return std::nullopt;
}

// The first source that has the name ends the search, even with an empty value: an empty local
// "host" hides a filled one in environment.
std::optional<VariableContext::Found> VariableContext::lookup(std::string_view name) const
{
    if (const auto* value = mapEntry(local, name))
        return Found {*value, Scope::local};
    if (const auto* value = mapEntry(data, name))
        return Found {*value, Scope::data};
    if (const auto* row = winningRow(environment, name))
        return Found {row->value, Scope::environment};
    if (const auto* row = winningRow(collection, name))
        return Found {row->value, Scope::collection};
    if (const auto* row = winningRow(globals, name))
        return Found {row->value, Scope::global};
    // The value isn't made here. resolveInto makes it at the reference, so two references to one
    // dynamic name call makeValue twice.
    if (DynamicVariable::fromName(name))
        return Found {std::string(), Scope::dynamic};
    return std::nullopt;
}

bool VariableContext::isSecret(std::string_view name) const
{
    // The winning scope is settled first: a local value with the same name as a secret environment
    // row makes the answer false.
    const auto found = lookup(name);
    if (!found)
        return false;
    const KeyValue* row = nullptr;
    switch (found->scope) {
    case Scope::environment:
        row = winningRow(environment, name);
        break;
    case Scope::collection:
        row = winningRow(collection, name);
        break;
    case Scope::global:
        row = winningRow(globals, name);
        break;
    case Scope::local:
    case Scope::data:
    case Scope::dynamic:
        return false;
    }
    return row && row->isSecret();
}

std::string VariableContext::resolve(std::string_view text, int depth) const
{
    if (depth > maxDepth || text.find("{{") == std::string_view::npos)
        return std::string(text);
    std::string out;
    out.reserve(text.size());
    Budget budget;
    resolveInto(out, text, depth, budget);
    return out;
}

void VariableContext::resolveInto(std::string& out, std::string_view text, int depth, Budget& budget) const
{
    if (depth > maxDepth || text.find("{{") == std::string_view::npos) {
        out.append(text);
        return;
    }
    std::size_t position = 0;
    for (;;) {
        const std::size_t open = text.find("{{", position);
        if (open == std::string_view::npos) {
            out.append(text.substr(position));
            return;
        }
        out.append(text.substr(position, open - position));
        const std::size_t close = text.find("}}", open + 2);
        if (close == std::string_view::npos) {
            out.append(text.substr(open));
            return;
        }
        const std::string_view name = text.substr(open + 2, close - open - 2);
        // For "{{a{{b}}" the first name read is "a{{b". One brace is written, the scan resumes at
        // byte 1 and finds the pair at byte 3, so the result is "{{a" followed by b's value.
        if (name.find('{') != std::string_view::npos) {
            // In {{a{{b}} the inner pair is the reference: keep one brace and look again.
            out += '{';
            position = open + 1;
            continue;
        }
        // With no substitutions left the lookup is skipped, and the reference falls through to the
        // branch that copies it as written.
        const auto found = budget.substitutions > 0 ? lookup(name) : std::nullopt;
        if (found && found->scope == Scope::dynamic) {
            --budget.substitutions;
            out += DynamicVariable::fromName(name)->makeValue();
        } else if (found && found->value.size() <= budget.bytes) {
            // Charged before the recursion and by the value's unexpanded size. A value too big for
            // the remaining bytes leaves its reference in place, but a smaller one later on can
            // still fit.
            --budget.substitutions;
            budget.bytes -= found->value.size();
            resolveInto(out, found->value, depth + 1, budget);
        } else {
            out.append(text.substr(open, close + 2 - open));
        }
        // Continues in the source text, not in what was just written, so braces from a value can't
        // join with braces around the reference.
        position = close + 2;
    }
}

std::vector<VariableContext::Reference> VariableContext::names(std::string_view text)
{
    std::vector<Reference> references;
    std::size_t position = 0;
    for (;;) {
        const std::size_t open = text.find("{{", position);
        if (open == std::string_view::npos)
            break;
        const std::size_t close = text.find("}}", open + 2);
        if (close == std::string_view::npos)
            break;
        const std::string_view name = text.substr(open + 2, close - open - 2);
        // Moving one byte on, not past the "}}", lets an inner pair be found: "{{a{{b}}" lists b
        // with start 3 and end 8.
        if (name.empty() || name.find('{') != std::string_view::npos) {
            position = open + 1;
            continue;
        }
        references.push_back({std::string(name), open, close + 2});
        position = close + 2;
    }
    return references;
}

} // namespace TrevixKit
