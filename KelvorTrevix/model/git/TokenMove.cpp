/*
 * Replaces literal secrets in a collection's headers, handshake payload and auth blocks with
 * "{{name}}" references, and writes secret rows to hold the values taken out. replaceWrittenValues
 * edits the collection in place and returns the old values, one slot per finding in the same
 * order. Each slot has the optional type that setSecretVariable takes, so a value that was not
 * found can still be passed on. baseName and snakeCaseName only compute suggested names and change
 * nothing. No state is kept between calls.
 */
#include <KelvorTrevix/model/git/TokenMove.h>

#include <cctype>

namespace KelvorTrevix::TokenMove {

using TrevixKit::Auth;
using TrevixKit::Item;
using TrevixKit::KeyValue;
using TrevixKit::WrittenSecrets;
using Finding = TrevixKit::WrittenSecrets::Finding;

namespace {

// The cast to unsigned char is needed because std::tolower is undefined for negative char values,
// which bytes of non-ASCII text can be.
std::string lowered(std::string_view text)
{
    std::string result(text);
    for (auto& c : result)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return result;
}

// The first header row of that name with a written value: a scheme word keeps its place before
// the reference, anything else is replaced whole.
std::optional<std::string> replaceHeader(std::vector<KeyValue>& rows, const std::string& name, const std::string& reference)
{
    // The name is compared exactly, case included. Rows whose value has nothing literal are passed
    // over, so a later row of the same name can still be the one replaced.
    for (auto& row : rows) {
        if (row.key != name || !WrittenSecrets::hasLiteralValue(row.value))
            continue;
        std::vector<std::string> pieces;
        const auto space = row.value.find(' ');
        if (space == std::string::npos) {
            pieces.push_back(row.value);
        } else {
            pieces.push_back(row.value.substr(0, space));
            pieces.push_back(row.value.substr(space + 1));
        }
        // Drops the empty piece a leading or trailing space leaves, so "abc " counts as one piece
        // and is replaced whole.
        std::erase_if(pieces, [](const std::string& piece) { return piece.empty(); });
        if (pieces.size() == 2) {
            const auto word = lowered(pieces[0]);
            // "Bearer abc" becomes "Bearer {{name}}" and gives back "abc". "Custom abc" has no
            // known scheme word, so the whole value becomes "{{name}}" and "Custom abc" is given
            // back.
            if (word == "bearer" || word == "basic" || word == "token") {
                row.value = pieces[0] + " " + reference;
                return pieces[1];
            }
        }
        auto old = std::move(row.value);
        row.value = reference;
        return old;
    }
    return std::nullopt;
}

// Looks only at the parameters stored under the given auth type. The first attribute with the key
// decides: if its value is not literal the search ends with none and nothing is changed.
std::optional<std::string> replaceAuth(std::optional<Auth>& auth, const std::string& type, const std::string& key,
                                       const std::string& reference)
{
    if (!auth)
        return std::nullopt;
    const auto rows = auth->parameters.find(type);
    if (rows == auth->parameters.end())
        return std::nullopt;
    for (auto& attribute : rows->second) {
        if (attribute.key != key)
            continue;
        // The text is copied before the attribute is overwritten, since it is the value handed
        // back.
        auto text = attribute.value.text();
        if (!WrittenSecrets::hasLiteralValue(text))
            return std::nullopt;
        attribute.value = TrevixKit::JSONValue(reference);
        return text;
    }
    return std::nullopt;
}

} // namespace

// A header or handshake finding is looked up in the item given by itemID, an auth finding in the
// item the finding itself names, or in the collection's own auth when it names none.
std::vector<std::optional<std::string>> replaceWrittenValues(const std::vector<Finding>& findings, const std::vector<std::string>& names,
                                                             const std::string& itemID, TrevixKit::Collection& collection)
{
    std::vector<std::optional<std::string>> old;
    for (std::size_t index = 0; index < findings.size(); ++index) {
        const auto& finding = findings[index];
        // The bounds check keeps a names list shorter than the findings from being read past its
        // end.
        const std::string reference = "{{" + (index < names.size() ? names[index] : std::string()) + "}}";
        std::optional<std::string> replaced;
        if (const auto* header = std::get_if<Finding::Header>(&finding.place)) {
            collection.updateItem(itemID, [&](Item& item) {
                if (item.request)
                    replaced = replaceHeader(item.request->headers, header->name, reference);
                // The request is tried first and the connection only when nothing was replaced
                // there, so one finding changes at most one row.
                if (!replaced && item.connection)
                    replaced = replaceHeader(item.connection->headers, header->name, reference);
            });
        } else if (const auto* payload = std::get_if<Finding::HandshakePayload>(&finding.place)) {
            collection.updateItem(itemID, [&](Item& item) {
                if (item.connection)
                    replaced = WrittenSecrets::replaceValue(payload->key, item.connection->handshakePayload, reference);
            });
        } else if (const auto* auth = std::get_if<Finding::Auth>(&finding.place)) {
            if (finding.itemID) {
                collection.updateItem(*finding.itemID, [&](Item& item) {
                    if (item.request)
                        replaced = replaceAuth(item.request->auth, auth->type, auth->key, reference);
                    if (!replaced && item.connection)
                        replaced = replaceAuth(item.connection->auth, auth->type, auth->key, reference);
                    // The item's own auth comes last, after the request's and the connection's.
                    if (!replaced)
                        replaced = replaceAuth(item.auth, auth->type, auth->key, reference);
                });
            } else {
                replaced = replaceAuth(collection.auth, auth->type, auth->key, reference);
            }
        }
        // Pushed even when nothing was replaced, so that old[i] keeps belonging to findings[i].
        old.push_back(std::move(replaced));
    }
    return old;
}

// A "_" goes before a capital only after a lower-case letter or a digit, so "key2Value" gives
// "key2_value" while "APIKey" gives "apikey". A run of other characters becomes one "_", and text
// without letters or digits gives an empty name.
std::string snakeCaseName(std::string_view text)
{
    std::string result;
    char previous = 0;
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (std::isupper(u) && previous && (std::islower(static_cast<unsigned char>(previous)) || std::isdigit(static_cast<unsigned char>(previous))))
            result += '_';
        if (std::isalnum(u))
            result += static_cast<char>(std::tolower(u));
        else if (!result.ends_with('_'))
            result += '_';
        previous = c;
    }
    const auto start = result.find_first_not_of('_');
    if (start == std::string::npos)
        return {};
    const auto end = result.find_last_not_of('_');
    return result.substr(start, end - start + 1);
}

// A lone place is named "auth_token" whatever it is, except a password, which has returned before
// that rule. With several places a header "X-Api-Key" gives "x_api_key", and a name that comes out
// empty falls back to "secret".
std::string baseName(const Finding::Place& place, std::size_t places)
{
    std::string base;
    if (const auto* auth = std::get_if<Finding::Auth>(&place)) {
        // A Basic-auth password is named as one, alone or beside other values.
        if (auth->key == "password")
            return "auth_password";
        base = auth->type == "bearer" ? "auth_token" : auth->type == "apikey" ? "api_key" : snakeCaseName(auth->key);
    } else if (const auto* header = std::get_if<Finding::Header>(&place)) {
        base = lowered(header->name) == "authorization" ? "auth_token" : snakeCaseName(header->name);
    } else if (const auto* payload = std::get_if<Finding::HandshakePayload>(&place)) {
        base = snakeCaseName(payload->key);
    }
    if (places == 1)
        base = "auth_token";
    return base.empty() ? "secret" : base;
}

// Only the first row of the name is changed. Without a value that row turns secret but keeps the
// value it had, while a newly appended row starts empty.
void setSecretVariable(const std::string& name, const std::optional<std::string>& value, std::vector<KeyValue>& rows)
{
    for (auto& row : rows) {
        if (row.key != name)
            continue;
        row.type = "secret";
        if (value)
            row.value = *value;
        return;
    }
    rows.emplace_back(name, value.value_or(""), std::nullopt, true, "secret");
}

} // namespace KelvorTrevix::TokenMove
