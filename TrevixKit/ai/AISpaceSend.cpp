// send_request's preparation: the AI app's arguments checked and applied to a copy of the saved
// request, every refusal a sentence the AI app can act on.
#include <TrevixKit/ai/AISpace.h>
#include <TrevixKit/ai/AIText.h>
#include <TrevixKit/model/Item.h>
#include <TrevixKit/model/JSONReader.h>
#include <platform/Translate.h>

#include <algorithm>

namespace TrevixKit {

namespace {

using AIText::formDecoded;
using AIText::quotedName;
using AIText::trimmed;
using Pairs = std::vector<std::pair<std::string, std::string>>;

// Must equal the marker that the answers show for a nameless secret, since prepareSend looks for
// it in what comes back.
constexpr std::string_view hiddenMarker = "[hidden]";

} // namespace

// kindFrom compares against these same texts, so a changed word changes both directions. The last
// return serves a value outside the enumeration.
std::string_view AISpace::Change::rawValue(Kind kind)
{
    switch (kind) {
    case Kind::query:
        return "query";
    case Kind::variable:
        return "variable";
    case Kind::body:
        return "body";
    }
    return "query";
}

// Tries each kind in turn, and the match is case-sensitive. A new kind has to be added to this
// list as well, or its text won't be recognised.
std::optional<AISpace::Change::Kind> AISpace::Change::kindFrom(std::string_view rawValue)
{
    for (Kind kind : {Kind::query, Kind::variable, Kind::body})
        if (Change::rawValue(kind) == rawValue)
            return kind;
    return std::nullopt;
}

// Gives "page: 1 → 2" when there was an old value and "page: 2" when there was none. A body shows
// no content at all.
std::string AISpace::Change::summary() const
{
    if (kind == Kind::body)
        return KelvorPlatform::tr("body replaced");
    if (old)
        return name + ": " + *old + " \u2192 " + newValue;
    return name + ": " + newValue;
}

// Returns either the pairs or a refusal text. Missing and null both mean no changes. The object
// {"b": 2, "a": true} gives a = "true", then b = "2"; a nested object, an array or null as a
// member is refused.
std::variant<Pairs, std::string> AISpace::pairs(const JSONValue* value, std::string_view argument)
{
    Pairs result;
    if (!value || value->isNull())
        return result;
    const auto* object = value->asObject();
    if (!object)
        return std::string(argument) + " must be an object of names and values.";
    for (const auto& [name, member] : *object) {
        if (const auto* text = member.asString())
            result.emplace_back(name, *text);
        else if (const auto flag = member.asBool(); flag && member.isBool())
            result.emplace_back(name, *flag ? "true" : "false");
        else if (member.isNumber())
            result.emplace_back(name, member.text());
        else
            return "The value of " + quotedName(name) + " in " + std::string(argument) + " must be text.";
    }
    // Sorting makes the order of the changes independent of the order in which the arguments were
    // written.
    std::sort(result.begin(), result.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    // Two equal names cannot come from one JSON object here: the reader keeps the last.
    return result;
}

// Accepts a JSON object or form text. Anything that isn't an object of simple values, including an
// object with nested members, falls through to the form reading.
std::vector<KeyValue> AISpace::urlencodedRows(std::string_view text)
{
    std::vector<KeyValue> rows;
    try {
        const auto value = KelvorJSON::JSONReader::read(text);
        if (value.isObject()) {
            auto read = pairs(&value, "body");
            if (const auto* list = std::get_if<Pairs>(&read)) {
                for (const auto& [name, item] : *list)
                    rows.emplace_back(name, item);
                return rows;
            }
        }
    } catch (const KelvorPlatform::Error&) {
    }
    std::size_t start = 0;
    while (start <= text.size()) {
        auto end = text.find('&', start);
        if (end == std::string_view::npos)
            end = text.size();
        const auto piece = text.substr(start, end - start);
        // Decoding happens after the split, so an encoded "&" or "=" stays inside its name or
        // value. "a=1&&b" gives a = "1" and b with an empty value.
        if (!piece.empty()) {
            const auto equals = piece.find('=');
            if (equals == std::string_view::npos)
                rows.emplace_back(formDecoded(piece), "");
            else
                rows.emplace_back(formDecoded(piece.substr(0, equals)), formDecoded(piece.substr(equals + 1)));
        }
        start = end + 1;
    }
    return rows;
}

// Works on copies and sends nothing: the result is a prepared send or a refusal text. Arguments
// are checked before any of them is applied. The same-server rule isn't judged here; that is
// checkServer's part.
AISpace::Prepared AISpace::prepareSend(std::string_view arguments) const
{
    // Declared outside the try block because the member pointers taken below point into it.
    std::optional<JSONValue> object;
    try {
        auto value = KelvorJSON::JSONReader::read(arguments);
        if (value.isObject())
            object = std::move(value);
    } catch (const KelvorPlatform::Error&) {
    }
    if (!object)
        return std::string("The arguments must be a JSON object.");

    const auto* requestMember = object->member("request");
    const std::string id = requestMember && requestMember->asString() ? std::string(trimmed(*requestMember->asString())) : std::string();
    if (id.empty())
        return std::string("Say which request: its id from list_requests.");
    const auto lookup = findRequest(id);
    if (const auto* refusal = std::get_if<Refusal>(&lookup))
        return refusal->answer.text;
    const auto& found = std::get<Found>(lookup);
    const Collection& collection = *found.collection;
    const Item& item = *found.item;

    // Keeps the mask alive for the reference and for the hide function, and avoids building it
    // again for each value.
    const auto spaceMask = secretMask();
    const SecretMask& mask = *spaceMask;
    const VariableContext context = variableContext(collection.id);
    auto hide = [&mask](std::string_view text) { return mask.mask(text).text; };

    auto queryRead = pairs(object->member("query"), "query");
    if (const auto* refusal = std::get_if<std::string>(&queryRead))
        return *refusal;
    auto variablesRead = pairs(object->member("variables"), "variables");
    if (const auto* refusal = std::get_if<std::string>(&variablesRead))
        return *refusal;
    const Pairs& query = std::get<Pairs>(queryRead);
    const Pairs& variables = std::get<Pairs>(variablesRead);

    // Missing or null leaves the saved body in place, but an empty text is a real change: it sends
    // an empty body.
    std::optional<std::string> body;
    if (const auto* member = object->member("body"); member && !member->isNull()) {
        if (!member->asString())
            return std::string("body must be text: the whole body to send, such as a JSON document.");
        body = *member->asString();
    }

    // The marker copied from an earlier answer would otherwise be sent literally in place of the
    // real value. Names are searched as well as values.
    for (const auto* list : {&query, &variables})
        for (const auto& [name, value] : *list)
            if (name.find(hiddenMarker) != std::string::npos || value.find(hiddenMarker) != std::string::npos)
                return quotedName(name) + " has [hidden] in it, which stands for a value you can\u2019t see. Leave that one out, and "
                                          "KelvorTrevix sends the saved value.";
    if (body && body->find(hiddenMarker) != std::string::npos)
        return std::string("The body has [hidden] in it, which stands for a value you can\u2019t see. Write {{name}} for a variable, or "
                           "leave the body out to send the saved one.");

    Send send;
    send.collectionID = collection.id;
    send.itemID = item.id;
    send.name = item.name;
    // Two copies: this one stays as saved, while the other takes the changes.
    send.saved = *found.request;
    send.request = *found.request;
    send.events = item.events;
    send.behavior = item.behavior;

    std::vector<Change> queryChanges;
    if (!query.empty()) {
        std::vector<KeyValue> rows = send.request.url.query;
        for (const auto& [name, value] : query) {
            if (name.empty())
                return std::string("A query parameter needs a name.");
            Change change {Change::Kind::query, name, std::nullopt, value};
            // Searches from the end, so with page=1 and page=2 saved, setting page to 9 gives
            // page=1 and page=9. A name not found becomes a new row.
            auto row = std::find_if(rows.rbegin(), rows.rend(), [&name](const KeyValue& row) { return row.key == name; });
            if (row != rows.rend()) {
                // A disabled row wasn't being sent, so it reports no old value. It is switched on
                // below, or the new value would not go out.
                if (row->isEnabled)
                    change.old = hide(row->value);
                row->value = value;
                row->isEnabled = true;
            } else {
                rows.emplace_back(name, value);
            }
            queryChanges.push_back(std::move(change));
        }
        send.request.url.setQuery(std::move(rows));
    }

    const std::string secretRefusal = "\u201D is a secret variable: AI apps can\u2019t change it. The user can, in KelvorTrevix.";
    std::vector<Change> variableChanges;
    for (const auto& [name, value] : variables) {
        if (name.empty() || name.find_first_of("{}") != std::string::npos)
            return quotedName(name) + " isn\u2019t a variable name.";
        // Tested before the lookup, so a secret-sounding name is refused even when no such
        // variable exists.
        if (context.isSecret(name) || isSecretName(name))
            return "\u201C" + name + secretRefusal;
        Change change {Change::Kind::variable, name, std::nullopt, value};
        if (const auto current = context.lookup(name)) {
            const std::string shown = hide(current->value);
            // Catches a secret that isn't marked as one. If variable "session" is used in a
            // password field, Collector stores its value under that name, so masking turns it into
            // exactly "{{session}}" and the change is refused.
            if (shown == "{{" + name + "}}")
                return "\u201C" + name + secretRefusal;
            if (current->scope == VariableContext::Scope::dynamic)
                return quotedName(name) + " is made fresh at each send: it can\u2019t be set.";
            change.old = shown;
        }
        // The new value belongs to this send alone; the space's own variables stay as they are.
        send.variables[name] = value;
        variableChanges.push_back(std::move(change));
    }

    std::vector<Change> bodyChanges;
    if (body) {
        auto& requestBody = send.request.body;
        auto cannot = [&item](std::string_view what) {
            return quotedName(item.name) + " sends " + std::string(what) +
                   " as its body, which AI apps can\u2019t change yet. Leave the body out to send the saved one.";
        };
        switch (requestBody.mode) {
        case RequestBody::Mode::none: {
            bool isJSON = false;
            // The parse only picks the language, and its result is dropped: {"a": 1} becomes JSON,
            // while hello becomes text.
            try {
                (void)KelvorJSON::JSONReader::read(*body);
                isJSON = true;
            } catch (const KelvorPlatform::Error&) {
            }
            requestBody.mode = RequestBody::Mode::raw;
            requestBody.raw = *body;
            requestBody.language = isJSON ? RequestBody::Language::json : RequestBody::Language::text;
            // Clears what the other body forms may still hold, so the request carries only the new
            // text.
            requestBody.urlencoded.clear();
            requestBody.formdata.clear();
            requestBody.file.reset();
            requestBody.graphQLQuery.clear();
            requestBody.graphQLVariables.clear();
            break;
        }
        // A raw body keeps its saved language; only the text is replaced.
        case RequestBody::Mode::raw:
            requestBody.raw = *body;
            break;
        case RequestBody::Mode::urlencoded:
            requestBody.urlencoded = urlencodedRows(*body);
            break;
        case RequestBody::Mode::formdata:
            return cannot("form-data");
        case RequestBody::Mode::file:
            return cannot("a file");
        case RequestBody::Mode::graphql:
            return cannot("GraphQL");
        }
        // No old value is given, and the summary says only that the body was replaced.
        bodyChanges.push_back(Change {Change::Kind::body, "body", std::nullopt, *body});
    }

    std::string place = collection.name;
    for (const auto& folder : collection.path(item.id))   // the enclosing folders
        place += " \u203A " + folder.name;
    send.place = std::move(place);

    for (auto* list : {&queryChanges, &variableChanges, &bodyChanges})
        for (auto& change : *list) {
            // Masks just the text shown for the change. The request and variables filled above
            // keep the real values, which the send needs.
            change.newValue = hide(change.newValue);
            send.changes.push_back(std::move(change));
        }
    return send;
}

} // namespace TrevixKit
