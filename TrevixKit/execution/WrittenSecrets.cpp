/*
 * Finds credentials written out in a collection instead of being given as {{name}} references.
 * Walk goes through the items depth first, a folder before its children, and hands the auth,
 * headers and handshake payload of wanted items to the place finders. Those match names against
 * the tables here and ask hasLiteralValue about the value. findings() runs a walk in one step,
 * while other callers can split it, with m_next keeping the position. stringPairs serves both
 * payloadFindings and replaceValue, so the two see the same pairs.
 */
#include <TrevixKit/execution/WrittenSecrets.h>
#include <TrevixKit/model/Auth.h>
#include <TrevixKit/model/Collection.h>
#include <TrevixKit/model/KeyValue.h>
#include <platform/Text.h>

#include <boost/regex.hpp>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <limits>

namespace TrevixKit {
namespace {

// Matches a reference with no brace inside it, the empty "{{}}" included. In "{{a{{b}}" it takes
// just "{{b}}".
const boost::regex& referencePattern()
{
    static const boost::regex pattern(R"re(\{\{[^{}]*\}\})re");
    return pattern;
}

// A backslash is consumed together with the character after it, so an escaped quote doesn't end a
// string. Both captures keep their escapes undecoded. A key followed by a number, object or list
// doesn't match.
const boost::regex& stringPairPattern()
{
    static const boost::regex pattern(R"re("(?<key>(?:[^"\\]|\\.)*)"\s*:\s*"(?<value>(?:[^"\\]|\\.)*)")re");
    return pattern;
}

std::string_view trimmedSpacesAndTabs(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

// Decodes a whole UTF-8 character, so that a no-break space counts too. Malformed bytes give a
// negative code point and the answer false.
bool beginsWithWhiteSpace(std::string_view text)
{
    if (text.empty())
        return false;
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    int32_t index = 0;
    UChar32 c;
    U8_NEXT(bytes, index, int32_t(text.size()), c);
    return c >= 0 && u_isUWhiteSpace(c);
}

// "access_token", "Access-Token" and "accessToken" all become "accesstoken", the spelling used in
// secretKeys.
std::string comparedKey(std::string_view key)
{
    std::string compared;
    for (char c : KelvorPlatform::asciiLowercased(key))
        if (c != '_' && c != '-')
            compared += c;
    return compared;
}

// The finders return places without an owner; the item's id is joined to them here. The item's own
// auth is read apart from its request's and connection's.
void addItemFindings(const Item& item, std::vector<WrittenSecrets::Finding>& findings)
{
    const auto add = [&](std::vector<WrittenSecrets::Finding::Place> places) {
        for (auto& place : places)
            findings.push_back({item.id, std::move(place)});
    };
    add(WrittenSecrets::authFindings(item.auth));
    if (item.request) {
        add(WrittenSecrets::authFindings(item.request->auth));
        add(WrittenSecrets::headerFindings(item.request->headers));
    }
    if (item.connection) {
        add(WrittenSecrets::authFindings(item.connection->auth));
        add(WrittenSecrets::headerFindings(item.connection->headers));
        // A payload stored on a connection of another kind is not reported.
        if (item.connection->kind() == ConnectionKind::socketio)
            add(WrittenSecrets::payloadFindings(item.connection->handshakePayload));
    }
}

} // namespace

std::vector<WrittenSecrets::Finding> WrittenSecrets::findings(const Collection& collection)
{
    Walk walk;
    walk.step(collection, std::numeric_limits<std::size_t>::max());
    return walk.takeFindings();
}

std::vector<WrittenSecrets::Finding> WrittenSecrets::findings(const Collection& collection, const std::function<bool(const std::string&)>& wanted)
{
    Walk walk(wanted);
    walk.step(collection, std::numeric_limits<std::size_t>::max());
    return walk.takeFindings();
}

WrittenSecrets::Walk::Walk(std::function<bool(const std::string&)> wanted)
    : m_wanted(std::move(wanted))
{
}

// Visits up to count items and returns how many it visited. m_next has one entry per open list,
// the index of the next item there: {2, 1} means that the second top-level item is an open folder
// whose first child has been visited. Pass the same collection to successive steps, since the
// positions mean nothing in another.
std::size_t WrittenSecrets::Walk::step(const Collection& collection, std::size_t count)
{
    if (m_done)
        return 0;
    if (!m_started) {
        m_started = true;
        // The collection's own auth is handled once, before the first item, and isn't counted in
        // the result. Its findings have no item ID.
        if (isWanted(collection.id)) {
            for (auto& place : authFindings(collection.auth))
                m_findings.push_back({std::nullopt, std::move(place)});
        }
        m_next.push_back(0);
    }
    // The lists open along the walk, found again from the positions: nothing of the collection
    // is held between steps.
    std::vector<const std::vector<Item>*> lists {&collection.items};
    for (std::size_t depth = 1; depth < m_next.size(); ++depth) {
        const auto& above = *lists.back();
        // At position 0 the subtraction wraps round; the condition below tests for that before
        // folder is used as an index.
        const std::size_t folder = m_next[depth - 1] - 1;   // visited last in the list above
        // Positions may no longer fit if the collection changed between steps. The walk then ends
        // instead of reading past a list, and the findings made so far are kept.
        if (m_next[depth - 1] == 0 || folder >= above.size() || !above[folder].children) {
            m_next.clear();
            m_done = true;
            return 0;
        }
        lists.push_back(&*above[folder].children);
    }
    std::size_t visited = 0;
    for (;;) {
        // Lists walked to their end are closed before anything else, so that done() holds as
        // soon as the last item is visited.
        while (!m_next.empty() && m_next.back() >= lists.back()->size()) {
            // Both stacks shrink together, because the back of m_next has to index the back of
            // lists.
            m_next.pop_back();
            lists.pop_back();
        }
        if (m_next.empty()) {
            m_done = true;
            return visited;
        }
        if (visited == count)
            return visited;
        // The position moves on before the children are opened, which is why a later step finds
        // the open folder at the position minus one.
        const Item& item = (*lists.back())[m_next.back()++];
        ++visited;
        // The filter decides what is reported, not where the walk goes: the children of an
        // unwanted folder are still visited.
        if (isWanted(item.id))
            addItemFindings(item, m_findings);
        // The children's list goes on top, so they come before the folder's next sibling. An empty
        // list is closed on the next round.
        if (item.children) {
            m_next.push_back(0);
            lists.push_back(&*item.children);
        }
    }
}

// Maps an auth kind to its secret attributes. Both are matched in exact case, unlike header names
// and payload keys. For "basic" a written password is reported and a user name is not.
const std::map<std::string, std::set<std::string>>& WrittenSecrets::secretAttributes()
{
    static const std::map<std::string, std::set<std::string>> table = {
        {"bearer", {"token"}},
        {"basic", {"password"}},
        {"apikey", {"value"}},
        {"oauth2", {"accessToken", "refreshToken", "clientSecret", "password"}},
        {"oauth1", {"consumerSecret", "token", "tokenSecret"}},
        {"awsv4", {"secretKey", "sessionToken"}},
        {"digest", {"password"}},
        {"ntlm", {"password"}},
        {"hawk", {"authKey"}},
        {"edgegrid", {"accessToken", "clientToken", "clientSecret"}},
        {"jwt", {"secret", "privateKey"}},
        {"asap", {"privateKey"}},
    };
    return table;
}

// Entries must be lower case, since names are lower-cased before they are looked up here.
const std::set<std::string>& WrittenSecrets::secretHeaders()
{
    static const std::set<std::string> table = {"authorization", "proxy-authorization", "x-api-key", "api-key",
                                                "x-auth-token"};
    return table;
}

// Entries must be lower case without "_" or "-", because comparedKey removes those from the key
// looked up. The whole key has to match: "mytoken" is not found.
const std::set<std::string>& WrittenSecrets::secretKeys()
{
    static const std::set<std::string> table = {"token",        "accesstoken", "authtoken", "idtoken",
                                                "refreshtoken", "sessiontoken", "apikey",   "password",
                                                "passwd",       "secret",       "clientsecret", "authorization",
                                                "jwt",          "bearer"};
    return table;
}

// Tells whether text remains once references and a leading auth word are taken away. "Bearer
// {{t}}" shrinks to "Bearer" and gives false; "Bearer abc" gives true, and so does "{{user}}x",
// because of the "x".
bool WrittenSecrets::hasLiteralValue(std::string_view value)
{
    const std::string withoutReferences = boost::regex_replace(std::string(value), referencePattern(), "");
    const std::string_view rest = trimmedSpacesAndTabs(withoutReferences);
    for (std::string_view word : {"bearer", "basic", "token"}) {
        if (rest.size() < word.size() || KelvorPlatform::asciiLowercased(rest.substr(0, word.size())) != word)
            continue;
        const std::string_view after = rest.substr(word.size());
        // The word counts as an auth word if it stands alone or white space follows. "tokenabc"
        // fails this test and is treated as a literal value.
        if (after.empty() || beginsWithWhiteSpace(after))
            return !trimmedSpacesAndTabs(after).empty();
    }
    return !rest.empty();
}

// The start and length are byte offsets of the undecoded value in this text, so they hold until
// the text is changed.
std::vector<WrittenSecrets::StringPair> WrittenSecrets::stringPairs(std::string_view text)
{
    std::vector<StringPair> pairs;
    try {
        // "." does not cross a line break, as in the platform's regular expressions.
        for (boost::cregex_iterator it(text.data(), text.data() + text.size(), stringPairPattern(),
                                       boost::match_not_dot_newline),
             end;
             it != end; ++it) {
            const auto& match = *it;
            pairs.push_back({match["key"].str(), match["value"].str(), std::size_t(match.position("value")),
                             std::size_t(match.length("value"))});
        }
    } catch (const std::runtime_error&) {
        // The matcher gives up on pathological input; what was found so far stands.
    }
    return pairs;
}

std::vector<WrittenSecrets::Finding::Place> WrittenSecrets::authFindings(const std::optional<TrevixKit::Auth>& auth)
{
    std::vector<Finding::Place> places;
    if (!auth)
        return places;
    // Every kind stored, not only the one in force: switching back would send it.
    for (const auto& [kind, attributes] : auth->parameters) {
        // A kind that isn't in the table yields no findings, whatever its attributes hold.
        const auto secret = secretAttributes().find(kind);
        if (secret == secretAttributes().end())
            continue;
        for (const auto& attribute : attributes)
            if (secret->second.count(attribute.key) && hasLiteralValue(attribute.value.text()))
                places.emplace_back(Finding::Auth {kind, attribute.key});
    }
    return places;
}

// Doesn't look at whether a row is switched on, so a disabled header with a written value is
// reported too. The finding keeps the name as the row spells it.
std::vector<WrittenSecrets::Finding::Place> WrittenSecrets::headerFindings(const std::vector<KeyValue>& rows)
{
    std::vector<Finding::Place> places;
    for (const auto& row : rows)
        if (secretHeaders().count(KelvorPlatform::asciiLowercased(row.key)) && hasLiteralValue(row.value))
            places.emplace_back(Finding::Header {row.key});
    return places;
}

// Pairs are found by pattern and not by parsing, so a key counts at whatever depth it is nested.
// The finding keeps the key's original spelling, which replaceValue needs for its exact
// comparison.
std::vector<WrittenSecrets::Finding::Place> WrittenSecrets::payloadFindings(std::string_view payload)
{
    std::vector<Finding::Place> places;
    for (const auto& pair : stringPairs(payload))
        if (secretKeys().count(comparedKey(pair.key)) && hasLiteralValue(pair.value))
            places.emplace_back(Finding::HandshakePayload {pair.key});
    return places;
}

// Replaces the first literal value under exactly this key and returns the old one, escapes
// included. With the replacement "{{t}}", the text {"token":"abc"} becomes {"token":"{{t}}"} and
// "abc" is returned. The replacement goes in unescaped, so it must already suit a JSON string.
std::optional<std::string> WrittenSecrets::replaceValue(std::string_view key, std::string& text,
                                                        std::string_view replacement)
{
    for (const auto& pair : stringPairs(text)) {
        if (pair.key == key && hasLiteralValue(pair.value)) {
            text.replace(pair.valueStart, pair.valueLength, replacement);
            // Stops after one replacement, because the offsets of the later pairs may no longer
            // fit the changed text.
            return pair.value;
        }
    }
    return std::nullopt;
}

} // namespace TrevixKit

std::size_t std::hash<TrevixKit::WrittenSecrets::Finding>::operator()(
    const TrevixKit::WrittenSecrets::Finding& finding) const noexcept
{
    using Finding = TrevixKit::WrittenSecrets::Finding;
    std::size_t seed = finding.itemID ? std::hash<std::string>()(*finding.itemID) : 0;
    const auto mix = [&seed](std::size_t value) { seed ^= value + 0x9e3779b97f4a7c15ull + (seed << 6) + (seed >> 2); };
    // Mixing in the alternative's index lets a header and a payload key with the same text hash
    // differently.
    mix(finding.place.index());
    std::visit(
        [&mix](const auto& place) {
            using T = std::decay_t<decltype(place)>;
            if constexpr (std::is_same_v<T, Finding::Auth>) {
                mix(std::hash<std::string>()(place.type));
                mix(std::hash<std::string>()(place.key));
            } else if constexpr (std::is_same_v<T, Finding::Header>) {
                mix(std::hash<std::string>()(place.name));
            } else {
                // Handles the remaining alternative, the handshake payload. A new kind of place
                // needs a key member to compile here, or a branch of its own.
                mix(std::hash<std::string>()(place.key));
            }
        },
        finding.place);
    return seed;
}
