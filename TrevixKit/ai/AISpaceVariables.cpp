// list_variables: the variables in effect, where each comes from, and which a request uses.
#include <TrevixKit/ai/AISpace.h>
#include <TrevixKit/ai/AISummary.h>
#include <TrevixKit/execution/DynamicVariable.h>

#include <algorithm>
#include <set>

namespace TrevixKit {

namespace {

// The last switched-on row with the key.
const KeyValue* lastEnabled(const std::vector<KeyValue>& rows, std::string_view key)
{
    // Searching from the end makes the later of two switched-on rows with one key win: given A=1,
    // A=2 and a switched-off A=3, the row A=2 is returned. The pointer refers into the caller's
    // vector and is valid only as long as that vector is unchanged.
    for (auto row = rows.rbegin(); row != rows.rend(); ++row)
        if (row->isEnabled && row->key == key)
            return &*row;
    return nullptr;
}

} // namespace

// Without a request no name counts as used and the collection scope is empty, so just the
// environment and the globals are listed. With one, its collection joins in, and a failed lookup
// returns its refusal before anything else is gathered.
AISpace::Answer AISpace::listVariables(const std::optional<std::string>& request) const
{
    AIJSON::Object fields;
    VariableContext context = variableContext(std::nullopt);
    std::vector<std::string> used;
    const Rows* collectionRows = nullptr;
    static const Rows noRows;
    if (request) {
        const auto lookup = findRequest(*request);
        if (const auto* refusal = std::get_if<Refusal>(&lookup))
            return refusal->answer;
        const auto& found = std::get<Found>(lookup);
        fields.emplace_back("request", AIJSON::string(found.item->name));
        // The context must be rebuilt for the request's collection before the used names are
        // worked out, because references are followed through the values it holds.
        context = variableContext(found.collection->id);
        used = AISummary::usedVariables(*found.item, *found.collection, context);
        if (const auto entry = collectionVariables.find(found.collection->id); entry != collectionVariables.end())
            collectionRows = &entry->second;
    }
    // A collection without stored variables falls back to the empty static rows, so the pointer
    // can be dereferenced freely from here on.
    if (!collectionRows)
        collectionRows = &noRows;

    // Defined names: environment, then collection, then globals, each once.
    std::vector<std::string> defined;
    // Kept beyond this loop: a used name found in here is defined and must not be reported as
    // missing further down.
    std::set<std::string> seen;
    for (const auto* rows : {&environment.current, &collectionRows->current, &globals.current})
        for (const auto& row : *rows)
            if (row.isEnabled && !row.key.empty() && seen.insert(row.key).second)
                defined.push_back(row.key);
    const std::set<std::string> usedSet(used.begin(), used.end());
    // Used names move to the front and both groups keep their scope order: a, b, c with only c
    // used becomes c, a, b.
    std::stable_partition(defined.begin(), defined.end(), [&usedSet](const std::string& name) { return usedSet.count(name) > 0; });

    const auto spaceMask = secretMask();
    const SecretMask& mask = *spaceMask;
    AIJSON::Array variables;
    for (const auto& name : defined) {
        struct Scope {
            const char* label;
            const Rows* rows;
        };
        // The scopes stand in the same order as in the collecting loop above; the first one with a
        // switched-on row supplies the value and the label.
        const Scope scopes[] = {{"environment", &environment}, {"collection", collectionRows}, {"globals", &globals}};
        const Scope* scope = nullptr;
        const KeyValue* row = nullptr;
        // A name that local or data also holds gets no scope and is dropped from the list, since
        // none of these rows then supplies its value.
        if (!context.local.count(name) && !context.data.count(name))
            for (const auto& candidate : scopes)
                if ((row = lastEnabled(candidate.rows->current, name))) {
                    scope = &candidate;
                    break;
                }
        if (!scope)
            continue;
        const std::string& value = row->value;
        // One sign is enough to make it secret. The last test catches a value that the mask
        // replaces entirely by this variable's own placeholder.
        const bool secret = context.isSecret(name) || isSecretName(name) || mask.mask(value).text == "{{" + name + "}}";
        AIJSON::Object entry {{"name", AIJSON::string(name)}};
        if (secret) {
            entry.emplace_back("secret", AIJSON::boolean(true));
            // For a secret the answer tells only whether a value exists, not what it is.
            entry.emplace_back("set", AIJSON::boolean(!value.empty()));
        } else {
            entry.emplace_back("value", AIJSON::string(value));
        }
        entry.emplace_back("from", AIJSON::string(scope->label));
        if (!secret) {
            // True when no switched-on shared row has the name or its value differs: current b
            // against shared a gives true, a against a gives false.
            const KeyValue* shared = lastEnabled(scope->rows->shared, name);
            entry.emplace_back("onThisMac", AIJSON::boolean(!shared || shared->value != value));
        }
        entry.emplace_back("used", AIJSON::boolean(usedSet.count(name) > 0));
        variables.push_back(AIJSON::object(std::move(entry)));
    }
    fields.emplace_back("variables", AIJSON::array(std::move(variables)));

    AIJSON::Array missing;
    AIJSON::Array generated;
    for (const auto& name : used) {
        if (seen.count(name) || context.local.count(name) || context.data.count(name))
            continue;
        // A used name without a definition is missing only if it isn't a dynamic variable either.
        if (DynamicVariable::fromName(name))
            generated.push_back(AIJSON::string(name));
        else
            missing.push_back(AIJSON::string(name));
    }
    if (!missing.empty())
        fields.emplace_back("missing", AIJSON::array(std::move(missing)));
    if (!generated.empty())
        fields.emplace_back("generated", AIJSON::array(std::move(generated)));
    if (!environmentName)
        fields.emplace_back("note", AIJSON::string("No environment is chosen in KelvorTrevix: the user picks one in its window."));
    return answerText(std::move(fields), mask, textLimit, true);
}

} // namespace TrevixKit
