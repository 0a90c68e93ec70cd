/*
 * Turns requests and live connections into JSON pieces for answers and finds the variable names
 * they refer to. Rows, headers, body and authorization each become an AIJSON value; literal
 * secrets in headers and authorization are replaced by the hidden marker on the way, while body
 * text and plain rows pass as written. The usedVariables overloads collect the texts of a request,
 * connection or message into a queue, which one shared walk scans for references, following them
 * through the values in the context. Nothing is kept between calls.
 */
#include <TrevixKit/ai/AISpace.h>
#include <TrevixKit/ai/AISummary.h>
#include <TrevixKit/execution/VariableContext.h>
#include <TrevixKit/execution/WrittenSecrets.h>
#include <TrevixKit/model/Collection.h>
#include <TrevixKit/model/Connection.h>
#include <TrevixKit/model/KeyValue.h>
#include <TrevixKit/model/Request.h>
#include <TrevixKit/model/RequestBody.h>
#include <platform/Text.h>
#include <platform/Translate.h>

#include <deque>
#include <set>

namespace TrevixKit {
namespace {

// Gives an empty array where rows gives none, so a form body always has its fields member, even
// with no row filled in.
AIJSON fieldsOrEmpty(const std::vector<KeyValue>& rows)
{
    if (auto summary = AISummary::rows(rows))
        return *summary;
    return AIJSON::array({});
}

} // namespace

void AISummary::quote(std::string_view text, std::string& into)
{
    static constexpr char hex[] = "0123456789abcdef";
    // Answers must be valid UTF-8 JSON whatever a file held.
    std::string repaired;
    // The repaired copy is declared outside this block because text becomes a view into it and is
    // read until the end of the function.
    if (!KelvorPlatform::isValidUTF8(text)) {
        repaired = KelvorPlatform::repairedUTF8(text);
        text = repaired;
    }
    into += '"';
    for (char c : text) {
        switch (c) {
        case '\t':
            into += "\\t";
            break;
        case '\n':
            into += "\\n";
            break;
        case '\r':
            into += "\\r";
            break;
        case '"':
            into += "\\\"";
            break;
        case '\\':
            into += "\\\\";
            break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                into += "\\u00";
                into += hex[(c >> 4) & 0xF];
                into += hex[c & 0xF];
            } else {
                into += c;
            }
        }
    }
    into += '"';
}

std::optional<AIJSON> AISummary::rows(const std::vector<KeyValue>& rows)
{
    AIJSON::Array objects;
    for (const auto& row : rows)
        if (!row.isBlank())
            objects.push_back(AISpace::rowObject(row));
    if (objects.empty())
        return std::nullopt;
    return AIJSON::array(std::move(objects));
}

std::optional<AIJSON> AISummary::headers(const std::vector<KeyValue>& rows)
{
    // Works on a copy, so the marker ends up in the answer and not in the caller's rows.
    std::vector<KeyValue> shown = rows;
    for (auto& row : shown)
        if (WrittenSecrets::secretHeaders().count(KelvorPlatform::asciiLowercased(row.key))
            && WrittenSecrets::hasLiteralValue(row.value))
            row.value = std::string(hidden);
    return AISummary::rows(shown);
}

std::optional<AIJSON> AISummary::body(const RequestBody& body)
{
    using Mode = RequestBody::Mode;
    // Builds the leading mode member that every body object shares; a body of mode none returns
    // before it is called.
    auto mode = [&body] { return std::pair<std::string, AIJSON>("mode", AIJSON::string(std::string(RequestBody::rawValue(body.mode)))); };
    switch (body.mode) {
    case Mode::none:
        return std::nullopt;
    case Mode::formdata:
        return AIJSON::object({mode(), {"fields", fieldsOrEmpty(body.formdata)}});
    case Mode::urlencoded:
        return AIJSON::object({mode(), {"fields", fieldsOrEmpty(body.urlencoded)}});
    case Mode::raw:
        return AIJSON::object({mode(),
                               {"language", AIJSON::string(std::string(RequestBody::rawValue(body.language)))},
                               {"text", AIJSON::string(body.raw)}});
    case Mode::file:
        // A file body without a chosen file gives an empty string rather than leaving the member
        // out.
        return AIJSON::object({mode(), {"file", AIJSON::string(body.file.value_or(""))}});
    case Mode::graphql:
        return AIJSON::object({mode(),
                               {"query", AIJSON::string(body.graphQLQuery)},
                               {"variables", AIJSON::string(body.graphQLVariables)}});
    }
    return std::nullopt;
}

// Looks from the inside out: the item's own request or connection, then its folders, then the
// collection. The authorization is returned as a copy, with a label that auth shows as its origin.
std::optional<AISummary::AuthOrigin> AISummary::authOrigin(const Item& item, const Collection& collection)
{
    // Any authorization present ends the search, also one of type noauth.
    if (item.request && item.request->auth)
        return AuthOrigin {*item.request->auth, "request"};
    if (item.connection && item.connection->auth)
        return AuthOrigin {*item.connection->auth, "request"};
    const auto folders = collection.path(item.id);
    // The path is read from its end, so if two folders on it carry authorization, the later one in
    // the path wins.
    for (auto folder = folders.rbegin(); folder != folders.rend(); ++folder)
        if (folder->auth)
            return AuthOrigin {*folder->auth, "folder \u201C" + folder->name + "\u201D"};
    if (collection.auth)
        return AuthOrigin {*collection.auth, "collection \u201C" + collection.name + "\u201D"};
    return std::nullopt;
}

// Both no authorization and noauth are reported as type none, but noauth keeps its origin, which
// tells the reader where inheritance was stopped.
AIJSON AISummary::auth(const std::optional<AuthOrigin>& given)
{
    if (!given)
        return AIJSON::object({{"type", AIJSON::string("none")}});
    const auto& [auth, origin] = *given;
    if (auth.type == "noauth")
        return AIJSON::object({{"type", AIJSON::string("none")}, {"from", AIJSON::string(origin)}});

    AIJSON::Object members {{"type", AIJSON::string(auth.type)}, {"from", AIJSON::string(origin)}};
    // May find nothing for a type without secret attributes; the test for the end below must come
    // before the entry is read.
    const auto secretKinds = WrittenSecrets::secretAttributes().find(auth.type);
    // Parameters are stored by type. Only those of the type in force are shown, so values left
    // under another type stay out of the answer.
    if (const auto attributes = auth.parameters.find(auth.type); attributes != auth.parameters.end()) {
        for (const auto& attribute : attributes->second) {
            if (attribute.key.empty())
                continue;
            std::string text = attribute.value.text();
            if (text.empty())
                continue;
            const bool secret = secretKinds != WrittenSecrets::secretAttributes().end()
                && secretKinds->second.count(attribute.key);
            // Only a literal secret is replaced. A secret attribute that hasLiteralValue turns
            // down is shown as written.
            if (secret && WrittenSecrets::hasLiteralValue(text))
                text = std::string(hidden);
            members.emplace_back(attribute.key, AIJSON::string(std::move(text)));
        }
    }
    if (!Auth::kind(auth.type))
        members.emplace_back(
            "note", AIJSON::string(KelvorPlatform::tr(
                        "KelvorTrevix can’t send this kind of authorization yet: the request goes without it.")));
    return AIJSON::object(std::move(members));
}

} // namespace TrevixKit

namespace TrevixKit {

// Resolves inheritance first, so variables used only in a folder's or the collection's
// authorization count for the request too. An item without a request, such as a live connection,
// gives an empty list.
std::vector<std::string> AISummary::usedVariables(const Item& item, const Collection& collection,
                                                  const VariableContext& context)
{
    if (!item.request)
        return {};
    const auto origin = authOrigin(item, collection);
    return usedVariables(*item.request, origin ? std::optional<Auth>(origin->first) : std::nullopt, context);
}

namespace {

// Queues the values stored under the authorization's own type; noauth, or a type without stored
// parameters, adds nothing.
void addAuth(std::deque<std::string>& work, const std::optional<Auth>& auth)
{
    if (auth && auth->type != "noauth")
        if (const auto attributes = auth->parameters.find(auth->type); attributes != auth->parameters.end())
            for (const auto& attribute : attributes->second)
                work.push_back(attribute.value.text());
}

// Keys are queued as well as values, as a reference may stand in either. Switched-off rows are
// skipped, so a variable used only there doesn't count as used.
void addRows(std::deque<std::string>& work, const std::vector<KeyValue>& rows)
{
    for (const auto& row : rows) {
        if (!row.isEnabled)
            continue;
        work.push_back(row.key);
        work.push_back(row.value);
    }
}

// Descends through arrays and objects to the strings inside. Member names, numbers, booleans and
// nulls are not scanned.
void addStrings(std::deque<std::string>& work, const JSONValue& value)
{
    if (const auto* text = value.asString())
        work.push_back(*text);
    else if (const auto* array = value.asArray())
        for (const auto& element : *array)
            addStrings(work, element);
    else if (const auto* object = value.asObject())
        for (const auto& member : *object)
            addStrings(work, member.second);
}

// Works through the queue first in, first out, so names in the given texts come before those found
// inside values. For the text {{a}}/{{b}} with a set to {{c}}, a and b are noted and the value of
// a is queued; scanning it then gives the order a, b, c.
std::vector<std::string> namesUsedBy(std::deque<std::string> work, const VariableContext& context)
{
    // Each name is looked up, and its value scanned, once: values that refer to each other
    // in a circle end the walk.
    std::vector<std::string> names;
    std::set<std::string> seen;
    while (!work.empty()) {
        // The text must be moved out before the pop, which destroys the queue's front element.
        const std::string text = std::move(work.front());
        work.pop_front();
        for (auto& reference : VariableContext::names(text)) {
            // With a set to {{b}} and b set to {{a}}, the second meeting with a stops here and the
            // queue runs empty.
            if (!seen.insert(reference.name).second)
                continue;
            // Only values that can hold a reference are queued. The lookup has to come before the
            // name is moved into the result below. A name that isn't found is still listed, which
            // lets listVariables report it as missing.
            if (const auto found = context.lookup(reference.name); found && found->value.find("{{") != std::string::npos)
                work.push_back(found->value);
            names.push_back(std::move(reference.name));
        }
    }
    return names;
}

} // namespace

// The queueing order sets the order of the result: address, path values, headers, body, then
// authorization. The authorization is taken as given; finding an inherited one is up to the
// caller.
std::vector<std::string> AISummary::usedVariables(const Request& request, const std::optional<Auth>& auth,
                                                  const VariableContext& context)
{
    std::deque<std::string> work;
    work.push_back(request.url.raw);
    for (const auto& row : request.url.pathVariables)
        work.push_back(row.value);
    addRows(work, request.headers);
    // Only the part of the selected mode is scanned; text left over in another mode's fields
    // doesn't make a variable used.
    switch (request.body.mode) {
    case RequestBody::Mode::raw:
        work.push_back(request.body.raw);
        break;
    case RequestBody::Mode::formdata:
        addRows(work, request.body.formdata);
        break;
    case RequestBody::Mode::urlencoded:
        addRows(work, request.body.urlencoded);
        break;
    case RequestBody::Mode::graphql:
        work.push_back(request.body.graphQLQuery);
        work.push_back(request.body.graphQLVariables);
        break;
    case RequestBody::Mode::file:
    case RequestBody::Mode::none:
        break;
    }
    addAuth(work, auth);
    return namesUsedBy(std::move(work), context);
}

// Settings are searched at any depth because their values are JSON. The will's topic and text are
// queued unconditionally, while topics count only when switched on.
std::vector<std::string> AISummary::usedVariables(const Connection& connection, const std::optional<Auth>& auth,
                                                  const VariableContext& context)
{
    std::deque<std::string> work;
    work.push_back(connection.url.raw);
    for (const auto& row : connection.url.pathVariables)
        work.push_back(row.value);
    addRows(work, connection.headers);
    addAuth(work, auth);
    for (const auto& setting : connection.settings)
        addStrings(work, setting.second);
    work.push_back(connection.handshakePayload);
    for (const auto& topic : connection.topics)
        if (topic.isEnabled)
            work.push_back(topic.filter);
    work.push_back(connection.will.topic);
    work.push_back(connection.will.text);
    return namesUsedBy(std::move(work), context);
}

// Text, arguments, event and topic are all scanned, whichever of them the message's kind goes on
// to send.
std::vector<std::string> AISummary::usedVariables(const ConnectionMessage& message, const VariableContext& context)
{
    std::deque<std::string> work;
    work.push_back(message.text);
    for (const auto& argument : message.args)
        work.push_back(argument.text);
    if (message.event)
        work.push_back(*message.event);
    if (message.topic)
        work.push_back(*message.topic);
    return namesUsedBy(std::move(work), context);
}

} // namespace TrevixKit
