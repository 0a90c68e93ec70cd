// Secret hiding of the AI link: the answer envelope, masking, and the secret values of a space.
#include <TrevixKit/ai/AISpace.h>
#include <TrevixKit/ai/AIText.h>
#include <TrevixKit/execution/SentCredentials.h>
#include <TrevixKit/execution/WrittenSecrets.h>
#include <TrevixKit/model/Auth.h>
#include <TrevixKit/model/Item.h>
#include <TrevixKit/model/RequestBody.h>
#include <platform/Base64.h>
#include <platform/Text.h>

#include <clocale>
#include <cstdlib>
#include <locale.h>

namespace TrevixKit {

namespace {

using AIText::trimmedHorizontal;

// Whether strtod in the C locale reads the whole text (decimal, exponent, hexadecimal,
// infinity and NaN forms).
bool isNumber(std::string_view text)
{
    // strtod skips leading white space by itself, so text starting with a space or control
    // character is turned down first. The unsigned cast keeps bytes of 0x80 and above from
    // comparing as negative.
    if (text.empty() || static_cast<unsigned char>(text.front()) <= ' ')
        return false;
    // Made once, at first use, and kept for the life of the process. It makes the decimal point
    // independent of the user's locale.
    static const locale_t cLocale = ::newlocale(LC_ALL_MASK, "C", nullptr);
    const std::string copy(text);
    char* end = nullptr;
    (void)::strtod_l(copy.c_str(), &end, cLocale);
    // The whole text must be consumed: "12345678" is a number, "12345678a" is not. A NUL inside
    // the text stops strtod early, so that isn't a number either.
    return end == copy.c_str() + copy.size() && end != copy.c_str();
}

// Collects the secrets of one space's collections with the variables of one collection.
struct Collector {
    // Both members are references, so the context and the list must outlive the collector. The
    // list can grow from const methods for the same reason.
    const VariableContext& context;
    std::vector<SecretMask::Secret>& secrets;

    // One text can give several secrets: each variable in it under its own name, then the whole
    // resolved text without a name if it has a literal part.
    void text(const std::string& text) const
    {
        for (const auto& reference : VariableContext::names(text)) {
            if (reference.name.starts_with('$'))
                continue;
            const std::string written = "{{" + reference.name + "}}";
            // A reference that can't be resolved comes back as it was written, so an equal result
            // means there is no value to hide.
            std::string value = context.resolve(written, 0);
            if (value != written && AISpace::looksLikeSecret(trimmedHorizontal(value)))
                secrets.push_back({reference.name, std::move(value)});
        }
        if (WrittenSecrets::hasLiteralValue(text)) {
            // The text joins literal parts with resolved values, so no single variable name could
            // stand for it.
            std::string whole = AISpace::dropAuthWord(context.resolve(text, 0));
            if (AISpace::looksLikeSecret(whole))
                secrets.push_back({std::nullopt, std::move(whole)});
        }
    }

    void auth(const std::optional<Auth>& auth) const
    {
        if (!auth)
            return;
        const auto& secretAttributes = WrittenSecrets::secretAttributes();
        // Every type with stored parameters is walked, and a type missing from the table of secret
        // attributes is skipped.
        for (const auto& [type, attributes] : auth->parameters) {
            const auto keys = secretAttributes.find(type);
            if (keys == secretAttributes.end())
                continue;
            for (const auto& attribute : attributes)
                if (keys->second.count(attribute.key))
                    text(attribute.value.text());
        }
        // A ready Basic credential is hidden too.
        if (const auto basic = auth->parameters.find("basic"); basic != auth->parameters.end()) {
            // The sent header holds username and password joined and encoded, so masking the
            // password alone wouldn't find it there. "usr" and "pw" give "dXNyOnB3": eight
            // characters, enough to be hidden, although "pw" itself is too short.
            std::string username;
            std::string password;
            bool haveUsername = false;
            for (const auto& attribute : basic->second) {
                // The first username counts even when it is empty, while the password is the first
                // one that isn't empty.
                if (attribute.key == "username" && !haveUsername) {
                    username = attribute.value.text();
                    haveUsername = true;
                }
                if (attribute.key == "password" && password.empty())
                    password = attribute.value.text();
            }
            if (!password.empty()) {
                std::string encoded = KelvorPlatform::base64Encoded(context.resolve(username, 0) + ":" + context.resolve(password, 0));
                if (AISpace::looksLikeSecret(encoded))
                    secrets.push_back({std::nullopt, std::move(encoded)});
            }
        }
    }

    // A header counts if its lowercased name is in the fixed table or if it passes the general
    // name test. Disabled rows are read as well.
    void headers(const std::vector<KeyValue>& rows) const
    {
        for (const auto& row : rows)
            if (WrittenSecrets::secretHeaders().count(KelvorPlatform::asciiLowercased(row.key)) || AISpace::isSecretName(row.key))
                text(row.value);
    }

    void rows(const std::vector<KeyValue>& list) const
    {
        // File rows are skipped: they carry a path in src instead of a value.
        for (const auto& row : list)
            if (!row.isFile() && AISpace::isSecretName(row.key))
                text(row.value);
    }

    void json(const std::string& source) const
    {
        for (const auto& pair : WrittenSecrets::stringPairs(source))
            if (AISpace::isSecretName(pair.key))
                text(pair.value);
    }

    // Walks folders depth first through children. Each body form is read whatever mode is
    // selected, so a secret left in an unused form is hidden too.
    void items(const std::vector<Item>& list) const
    {
        for (const auto& item : list) {
            auth(item.auth);
            if (item.request) {
                const auto& request = *item.request;
                auth(request.auth);
                headers(request.headers);
                rows(request.url.query);
                rows(request.url.pathVariables);
                rows(request.body.urlencoded);
                rows(request.body.formdata);
                json(request.body.raw);
                json(request.body.graphQLVariables);
            } else if (item.connection) {
                const auto& connection = *item.connection;
                auth(connection.auth);
                headers(connection.headers);
                rows(connection.url.query);
                rows(connection.url.pathVariables);
                json(connection.handshakePayload);
            }
            if (item.children)
                items(*item.children);
        }
    }
};

// A row marked secret is taken whatever its length, so "1234" is hidden. An unmarked row needs
// both a secret name and a value that looks like one, and "1234" fails that. Values are stored as
// written, without resolving variables.
void secretRows(const std::vector<KeyValue>& rows, std::vector<SecretMask::Secret>& secrets)
{
    for (const auto& row : rows) {
        if (row.key.empty() || !WrittenSecrets::hasLiteralValue(row.value))
            continue;
        if (row.isSecret() || (AISpace::isSecretName(row.key) && AISpace::looksLikeSecret(row.value)))
            secrets.push_back({row.key, row.value});
    }
}

} // namespace

// The enabled member appears only when it is false, so a row without it is enabled. Values are put
// in unmasked.
AIJSON AISpace::rowObject(const KeyValue& row)
{
    AIJSON::Object members;
    members.emplace_back("key", AIJSON::string(row.key));
    if (row.isFile())
        members.emplace_back("file", AIJSON::string(row.src.value_or("")));
    else
        members.emplace_back("value", AIJSON::string(row.value));
    if (!row.isEnabled)
        members.emplace_back("enabled", AIJSON::boolean(false));
    return AIJSON::object(std::move(members));
}

bool AISpace::isSecretName(std::string_view name)
{
    return SentCredentials::isSecretName(name);
}

// Needs eight characters after trimming and must not be a number. Shorter or numeric values would
// also match ordinary text, such as counts and ids. "abc12345" passes; "12345678" and even
// "infinity" don't, as strtod reads both whole.
bool AISpace::looksLikeSecret(std::string_view value)
{
    const auto trimmed = trimmedHorizontal(value);
    return KelvorPlatform::characterCount(trimmed, 8) >= 8 && !isNumber(trimmed);
}

std::string AISpace::dropAuthWord(std::string_view text)
{
    return SentCredentials::withoutAuthWord(text);
}

// Rebuilds the value recursively with the texts masked and adds each name it hid to the caller's
// set. Member names and order stay, and numbers, booleans and null come back unchanged.
AIJSON AISpace::masked(const AIJSON& value, const SecretMask& mask, std::set<std::string>& hidden, std::size_t limit, bool whole)
{
    if (const auto* text = value.asString()) {
        auto result = mask.mask(*text);
        hidden.insert(result.hidden.begin(), result.hidden.end());
        if (!whole) {
            // Counted after masking, so no secret is split by the cut. With a limit of 100, a
            // masked text of 130 characters keeps 100 and says that 30 more are not shown.
            const std::size_t count = KelvorPlatform::characterCount(result.text);
            if (count > limit)
                return AIJSON::string(KelvorPlatform::firstCharacters(result.text, limit) + "\n\u2026 " + std::to_string(count - limit) +
                                      " more characters not shown.");
        }
        return AIJSON::string(std::move(result.text));
    }
    if (const auto* array = value.asArray()) {
        AIJSON::Array elements;
        elements.reserve(array->size());
        for (const auto& element : *array)
            elements.push_back(masked(element, mask, hidden, limit, whole));
        return AIJSON::array(std::move(elements));
    }
    if (const auto* object = value.asObject()) {
        AIJSON::Object members;
        members.reserve(object->size());
        for (const auto& [key, member] : *object)
            members.emplace_back(key, masked(member, mask, hidden, limit, whole));
        return AIJSON::object(std::move(members));
    }
    return value;
}

// Puts the space and environment first, then the fields in their given order. A caller with a
// wider mask passes it; otherwise the space's own mask is used.
AISpace::Answer AISpace::answerText(AIJSON::Object fields, const std::optional<SecretMask>& mask, std::size_t limit, bool whole,
                                    std::set<std::string> hidden) const
{
    // This pointer keeps the space's mask alive while the reference below is in use. With a mask
    // given it stays null and is never followed.
    const std::shared_ptr<const SecretMask> spaceMask = mask ? nullptr : secretMask();
    const SecretMask& own = mask ? *mask : *spaceMask;
    AIJSON::Object members;
    // The four extra places are for the space, the environment and the two members about hidden
    // secrets.
    members.reserve(fields.size() + 4);
    members.emplace_back("space", masked(AIJSON::string(spaceName), own, hidden, limit, whole));
    members.emplace_back("environment", environmentName ? masked(AIJSON::string(*environmentName), own, hidden, limit, whole) : AIJSON());
    for (auto& [key, value] : fields)
        members.emplace_back(std::move(key), masked(value, own, hidden, limit, whole));
    // Must come after all masking, because the calls above fill the set. Names already there from
    // the caller are listed too.
    if (!hidden.empty()) {
        AIJSON::Array names;
        for (const auto& name : hidden)   // a std::set: ascending text order
            names.push_back(AIJSON::string(name == "[hidden]" ? name : "{{" + name + "}}"));
        members.emplace_back("hiddenSecrets", AIJSON::array(std::move(names)));
        members.emplace_back("hiddenNote", AIJSON::string("These secrets have values, and KelvorTrevix sends the real ones. Only its "
                                                          "answers to you show them as {{name}} or [hidden]."));
    }
    return Answer {AIJSON::object(std::move(members)).text(), false};
}

// Gathers row values first, then what the collections' requests hold. Other environments are
// included, so their secrets stay hidden while they aren't selected.
SecretMask AISpace::secretValues() const
{
    std::vector<SecretMask::Secret> secrets;
    secretRows(environment.current, secrets);
    secretRows(environment.shared, secrets);
    secretRows(globals.current, secrets);
    secretRows(globals.shared, secrets);
    for (const auto& rows : otherEnvironments)
        secretRows(rows, secrets);
    for (const auto& [id, rows] : collectionVariables) {
        secretRows(rows.current, secrets);
        secretRows(rows.shared, secrets);
    }
    for (const auto& collection : spaceCollections()) {
        // Each collection gets its own context, since the same {{name}} can have a different value
        // in another collection.
        const VariableContext context = variableContext(collection.id);
        const Collector collector {context, secrets};
        collector.auth(collection.auth);
        collector.items(collection.items);
    }
    return SecretMask(std::move(secrets));
}

// Without a stored mask, each call walks the whole space again and keeps nothing. Callers should
// hold the pointer when they need the mask more than once.
std::shared_ptr<const SecretMask> AISpace::secretMask() const
{
    return knownSecrets ? knownSecrets : std::make_shared<const SecretMask>(secretValues());
}

// Only current values are used, not the shared ones. An unknown collection id leaves the context
// with globals and environment alone.
VariableContext AISpace::variableContext(const std::optional<std::string>& collectionID) const
{
    VariableContext context;
    context.globals = globals.current;
    context.environment = environment.current;
    if (collectionID)
        if (const auto found = collectionVariables.find(*collectionID); found != collectionVariables.end())
            context.collection = found->second.current;
    return context;
}

} // namespace TrevixKit
