/*
 * Decides what the key/value, auth and variable fields show and store, in functions that keep no
 * state between calls. For auth, authChoice turns the stored value into a picker choice and
 * authChoosing applies a choice back to it. For variables, the text is split into references by
 * VariableContext::names and each name is looked up; the accessible help is built from the same
 * cards as the hover view, so both hide secrets in one place. The paste helpers work directly on
 * UTF-8 bytes.
 */
#include <KelvorTrevix/model/SharedEditors.h>

#include <TrevixKit/execution/WrittenSecrets.h>
#include <platform/Text.h>
#include <platform/Translate.h>

#include <algorithm>

namespace KelvorTrevix {

using TrevixKit::Auth;
using TrevixKit::KeyValue;
using TrevixKit::VariableContext;
using Scope = VariableContext::Scope;

bool writeKeyValueRow(std::vector<KeyValue>& rows, const KeyValue& row)
{
    const auto found = std::find_if(rows.begin(), rows.end(), [&](const KeyValue& each) { return each.id == row.id; });
    // A known row is overwritten even when the new content is blank, so clearing its fields
    // doesn't remove it from the list.
    if (found != rows.end()) {
        *found = row;
        return false;
    }
    if (row.isBlank() && !row.isFile())
        return false;
    rows.push_back(row);
    return true;
}

void deleteKeyValueRows(std::vector<KeyValue>& rows, const KelvorPlatform::UUID& id)
{
    std::erase_if(rows, [&](const KeyValue& row) { return row.id == id; });
}

AuthChoice authChoice(const std::optional<Auth>& auth, bool allowsInherit)
{
    if (!auth)
        return allowsInherit ? AuthChoice {AuthChoice::Inherit {}} : AuthChoice {Auth::Kind::noauth};
    if (const auto kind = auth->kind())
        return {*kind};
    // An unrecognized type keeps its raw string, so the picker can show it and authChoosing can
    // leave the auth as it is.
    return {AuthChoice::Other {auth->type}};
}

std::optional<Auth> authChoosing(const std::optional<Auth>& auth, const AuthChoice& choice)
{
    if (std::holds_alternative<AuthChoice::Other>(choice.value))
        return auth;
    if (std::holds_alternative<AuthChoice::Inherit>(choice.value))
        return std::nullopt;
    Auth chosen(std::string(Auth::rawValue(std::get<Auth::Kind>(choice.value))));
    // All parameters are carried over, whatever the new kind. Going from basic to bearer and back
    // therefore still finds the username and password.
    if (auth)
        chosen.parameters = auth->parameters;
    return chosen;
}

std::string authKindTitle(std::string_view type)
{
    const auto kind = Auth::kind(type);
    if (!kind)
        return std::string(type);
    // There is no default case, so a compiler can warn when a kind has no title. The return after
    // the switch covers values outside the listed ones.
    switch (*kind) {
    case Auth::Kind::noauth: return KelvorPlatform::tr("No Auth");
    case Auth::Kind::basic: return KelvorPlatform::tr("Basic Auth");
    case Auth::Kind::bearer: return KelvorPlatform::tr("Bearer Token");
    case Auth::Kind::apikey: return KelvorPlatform::tr("API Key");
    }
    return std::string(type);
}

std::string authChoiceHelp(const AuthChoice& choice)
{
    if (std::holds_alternative<AuthChoice::Inherit>(choice.value))
        return KelvorPlatform::tr("The request uses the auth of its folder or collection.");
    if (std::holds_alternative<AuthChoice::Other>(choice.value))
        return KelvorPlatform::tr("Kept from the import. KelvorTrevix doesn’t send this type yet.");
    switch (std::get<Auth::Kind>(choice.value)) {
    case Auth::Kind::noauth: return KelvorPlatform::tr("The request is sent without auth.");
    case Auth::Kind::basic: return KelvorPlatform::tr("Sends the username and password in the Authorization header.");
    case Auth::Kind::bearer: return KelvorPlatform::tr("Sends the token in the Authorization header.");
    case Auth::Kind::apikey: return KelvorPlatform::tr("Sends a key and value in a header or in the query.");
    }
    return {};
}

std::string inheritedAuthLine(const std::optional<Auth>& inherited, const std::optional<std::string>& source)
{
    // Both the auth and the name of its source are needed; if either is missing, the line says
    // that no parent sets auth.
    if (!inherited || !source)
        return KelvorPlatform::tr("No parent sets auth: the request is sent without it.");
    return KelvorPlatform::tr("This request uses %1 from “%2”.", {authKindTitle(inherited->type), *source});
}

std::vector<AuthField> authFields(Auth::Kind kind)
{
    switch (kind) {
    case Auth::Kind::noauth: return {};
    case Auth::Kind::basic:
        return {{KelvorPlatform::tr("Username"), "username", false}, {KelvorPlatform::tr("Password"), "password", true}};
    case Auth::Kind::bearer: return {{KelvorPlatform::tr("Token"), "token", false}};
    case Auth::Kind::apikey:
        return {{KelvorPlatform::tr("Key"), "key", false}, {KelvorPlatform::tr("Value"), "value", false}};
    }
    return {};
}

// Warns only when three things hold: there is an auth, its type lists `key` among the secret
// attributes, and the value counts as a literal.
bool showsWrittenSecretWarning(const std::optional<Auth>& auth, std::string_view key)
{
    if (!auth)
        return false;
    const auto& attributes = TrevixKit::WrittenSecrets::secretAttributes();
    const auto listed = attributes.find(auth->type);
    if (listed == attributes.end() || !listed->second.contains(std::string(key)))
        return false;
    return TrevixKit::WrittenSecrets::hasLiteralValue(auth->value(key));
}

std::string writtenSecretWarning()
{
    return KelvorPlatform::tr("Saved in the file as written. Use a secret variable, such as {{token}}.");
}

std::vector<ReferenceSpan> referenceSpans(std::string_view text, const VariableContext& variables)
{
    const auto references = VariableContext::names(text);
    // Start and end are stored in pairs, so reference i is found at 2i and 2i + 1 after the
    // conversion.
    std::vector<std::size_t> bytes;
    bytes.reserve(references.size() * 2);
    for (const auto& reference : references) {
        bytes.push_back(reference.start);
        bytes.push_back(reference.end);
    }
    // Converts all offsets in one call. In "é{{a}}" the reference covers bytes 2 to 7, because é
    // takes two bytes, but UTF-16 units 1 to 6, so its span starts at 1 with length 5.
    const auto units = KelvorPlatform::utf16OffsetsFromUTF8(text, bytes);
    std::vector<ReferenceSpan> spans;
    spans.reserve(references.size());
    for (std::size_t index = 0; index < references.size(); ++index) {
        const auto start = units[2 * index];
        const auto end = units[2 * index + 1];
        spans.push_back({references[index].name, start, end - start, variables.lookup(references[index].name).has_value()});
    }
    return spans;
}

VariableCard VariableCard::make(std::string name, const VariableContext& variables,
                                const std::optional<std::string>& environmentName)
{
    VariableCard card;
    const auto found = variables.lookup(name);
    if (found) {
        // Dynamic is tested before secret, so a dynamic name shows as generated. For a secret the
        // value is never copied into the card, which keeps it out of any text made from it.
        if (found->scope == Scope::dynamic)
            card.state = Generated {};
        else if (variables.isSecret(name))
            card.state = Secret {};
        else
            card.state = Value {found->value};
        card.scope = found->scope;
        // Set for every scope found, though sourceText() uses it only for the environment scope.
        card.environmentName = environmentName;
    }
    // Moved last, because the lookups above still read `name`.
    card.name = std::move(name);
    return card;
}

std::string VariableCard::stateText() const
{
    if (const auto* value = std::get_if<Value>(&state))
        return value->text.empty() ? KelvorPlatform::tr("Empty") : value->text;
    if (std::holds_alternative<Secret>(state))
        return KelvorPlatform::tr("Secret value, hidden");
    if (std::holds_alternative<Generated>(state))
        return KelvorPlatform::tr("Generated when the request is sent");
    return KelvorPlatform::tr("Not defined");
}

std::optional<std::string> VariableCard::sourceText() const
{
    if (!scope)
        return std::nullopt;
    switch (*scope) {
    case Scope::local: return KelvorPlatform::tr("Set by a script");
    case Scope::data: return KelvorPlatform::tr("Data file");
    case Scope::environment:
        if (environmentName)
            return KelvorPlatform::tr("Environment “%1”", {*environmentName});
        return KelvorPlatform::tr("Environment");
    case Scope::collection: return KelvorPlatform::tr("Collection");
    case Scope::global: return KelvorPlatform::tr("Globals");
    case Scope::dynamic: return KelvorPlatform::tr("Dynamic");
    }
    return std::nullopt;
}

std::string missingVariableHint()
{
    return KelvorPlatform::tr("Not defined. Add it to the collection, the environment or Globals.");
}

std::string secretMask()
{
    return "••••••••";
}

std::optional<std::string> variableAccessibilityHelp(std::string_view text, const VariableContext& variables,
                                                     const std::optional<std::string>& environmentName)
{
    std::string help;
    // A name used twice gives two lines. With host set to "local" in Globals and id undefined,
    // "{{host}}/{{id}}" gives "host: local (Globals)" and then "id: Not defined".
    for (const auto& reference : VariableContext::names(text)) {
        const auto card = VariableCard::make(reference.name, variables, environmentName);
        if (!help.empty())
            help += '\n';
        help += reference.name + ": " + card.stateText();
        if (const auto source = card.sourceText())
            help += " (" + *source + ")";
    }
    if (help.empty())
        return std::nullopt;
    return help;
}

namespace {

// The length of the line break starting at `at`, or 0.
std::size_t lineBreakLength(std::string_view text, std::size_t at)
{
    const auto byte = static_cast<unsigned char>(text[at]);
    if (byte >= 0x0A && byte <= 0x0D)
        return 1;
    // substr shortens the piece at the end of the text, so a cut-off sequence compares unequal
    // instead of reading past it. `at` itself must be inside the text.
    if (text.substr(at, 2) == "\xC2\x85")
        return 2;
    if (text.substr(at, 3) == "\xE2\x80\xA8" || text.substr(at, 3) == "\xE2\x80\xA9")
        return 3;
    return 0;
}

bool isBlankAt(std::string_view text, std::size_t at)
{
    return text[at] == ' ' || text[at] == '\t' || lineBreakLength(text, at) > 0;
}

} // namespace

std::string singleLinePaste(std::string_view pasted)
{
    std::string line;
    // The result never outgrows the input, since a break of one to three bytes becomes a single
    // space.
    line.reserve(pasted.size());
    for (std::size_t at = 0; at < pasted.size();) {
        if (const auto length = lineBreakLength(pasted, at)) {
            line += ' ';
            at += length;
        } else {
            line += pasted[at++];
        }
    }
    return line;
}

std::optional<std::string> pastedCurlCommand(std::string_view pasted)
{
    std::size_t begin = 0;
    // A space or tab has break length 0, so the step is at least 1; without that the loop would
    // never move on.
    while (begin < pasted.size() && isBlankAt(pasted, begin))
        begin += std::max<std::size_t>(1, lineBreakLength(pasted, begin));
    std::size_t end = pasted.size();
    // Trailing breaks: single bytes, or the last byte of a two- or three-byte break.
    while (end > begin) {
        // Multi-byte breaks are compared as whole sequences, not by their last byte: "Å" is C3 85
        // and also ends in 85, yet must be kept. The length checks stop a cut from going back past
        // `begin`.
        const auto last = static_cast<unsigned char>(pasted[end - 1]);
        if (last == ' ' || last == '\t' || (last >= 0x0A && last <= 0x0D)) {
            --end;
        } else if (end - begin >= 2 && pasted.substr(end - 2, 2) == "\xC2\x85") {
            end -= 2;
        } else if (end - begin >= 3 && (pasted.substr(end - 3, 3) == "\xE2\x80\xA8" || pasted.substr(end - 3, 3) == "\xE2\x80\xA9")) {
            end -= 3;
        } else {
            break;
        }
    }
    const auto trimmed = pasted.substr(begin, end - begin);
    // Case is ignored for the test but kept in the result: "  CURL -v x" returns "CURL -v x". A
    // lone "curl " gives none, because trimming leaves only four bytes.
    if (trimmed.size() < 5 || KelvorPlatform::asciiLowercased(trimmed.substr(0, 5)) != "curl ")
        return std::nullopt;
    return std::string(trimmed);
}

} // namespace KelvorTrevix
