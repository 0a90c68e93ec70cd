/*
 * Reduces items, connections, bodies and collection definitions to a plain form in which details
 * such as ids, saved responses and the order of events no longer count, so that two values can be
 * compared by content. From there the code goes two ways: one set of functions lists the names of
 * the fields that differ, the other encodes a form as text that can be compared as a whole. The
 * functions that list names compare their arguments exactly as given, so a caller who wants the
 * plain form has to build it first. Nothing is shared between calls, and results depend on the
 * arguments alone.
 */
#include <TrevixKit/v3/Comparable.h>

#include <TrevixKit/model/CodingOptions.h>
#include <TrevixKit/model/JSONWriter.h>
#include <TrevixKit/model/SettledRows.h>
#include <TrevixKit/storage/SpaceLayout.h>
#include <TrevixKit/v3/CollectionV3.h>

#include <algorithm>

namespace TrevixKit::CollectionV3 {

namespace {

// Gives the position of the event's listen value in the table. A value that is not in the table
// gives 5, the table's length, and so sorts after every known one.
int eventRank(const Event& event)
{
    static const std::string_view order[] = {"prerequest", "test", "beforeInvoke", "onIncomingMessage", "afterResponse"};
    const auto found = std::find(std::begin(order), std::end(order), event.listen.rawValue);
    return int(found - std::begin(order));
}

// Adds prefix and name joined when the values are unequal: "request." and "url" give
// "request.url". `skipping` is matched against the bare name, without the prefix.
template<class T>
void compare(std::vector<std::string>& names, std::string_view prefix, std::string_view name, const T& a, const T& b,
             const std::vector<std::string_view>& skipping = {})
{
    if (std::find(skipping.begin(), skipping.end(), name) != skipping.end())
        return;
    if (!(a == b))
        names.push_back(std::string(prefix) + std::string(name));
}

// None means that encoding threw, which is different from an empty text; callers pass it on
// unchanged.
std::optional<std::string> encoded(const Item& item)
{
    try {
        return item.spaceFileData();
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::optional<std::string> encoded(const Collection& collection)
{
    try {
        return SpaceLayout::CollectionSettings {collection}.spaceFileData();
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

} // namespace

std::vector<KeyValue> comparableRows(const std::vector<KeyValue>& rows)
{
    return settledRows(rows);
}

// Missing auth and "inherit" both become none. "noauth" stays a value of its own without
// parameters, so switching auth off still differs from inheriting it. For other types, parameters
// kept under a different type's name are left behind.
std::optional<Auth> comparableAuth(const std::optional<Auth>& auth)
{
    if (!auth || auth->type == "inherit")
        return std::nullopt;
    Auth result(auth->type);
    if (auth->type == "noauth")
        return result;
    if (const auto found = auth->parameters.find(auth->type); found != auth->parameters.end()) {
        std::vector<Auth::Attribute> attributes;
        for (const auto& attribute : found->second) {
            const JSONValue& value = attribute.value;
            // The type label is worked out from the JSON value, not copied: an attribute labelled
            // "string" that holds true becomes "boolean". Two attributes with equal keys and
            // values therefore can't differ by label.
            const char* type = value.isBool() ? "boolean" : value.isNumber() ? "number" : value.isString() ? "string" : "any";
            attributes.emplace_back(attribute.key, value, std::string(type));
        }
        result.parameters.emplace(auth->type, std::move(attributes));
    }
    return result;
}

std::vector<Event> writtenEvents(const std::vector<Event>& events)
{
    std::vector<Event> result = events;
    // The sort must be stable: events of equal rank, among them all with unknown listen values,
    // keep their relative order. For example "test", "x", "prerequest" becomes "prerequest",
    // "test", "x".
    std::stable_sort(result.begin(), result.end(), [](const Event& a, const Event& b) { return eventRank(a) < eventRank(b); });
    return result;
}

// Starts from an empty body and takes over the fields of the active mode, so what was left behind
// by another mode doesn't count. The argument's texts and form rows are moved out; don't use it
// afterwards.
RequestBody comparableBody(RequestBody&& body)
{
    RequestBody result;
    result.mode = body.mode;
    switch (body.mode) {
    case RequestBody::Mode::none:
        return RequestBody();
    case RequestBody::Mode::formdata:
        for (KeyValue& row : body.formdata) {
            // An empty description or content type counts the same as a missing one.
            if (row.description && row.description->empty())
                row.description.reset();
            if (row.contentType && row.contentType->empty())
                row.contentType.reset();
            // The type is rewritten to one of two words from isFile(), and a text row loses its
            // src, so a source left on it makes no difference.
            row.type = row.isFile() ? "file" : "text";
            if (!row.isFile())
                row.src.reset();
            result.formdata.push_back(std::move(row));
        }
        break;
    case RequestBody::Mode::urlencoded:
        result.urlencoded = comparableRows(body.urlencoded);
        break;
    case RequestBody::Mode::raw:
        result.raw = std::move(body.raw);
        result.language = body.language;
        break;
    case RequestBody::Mode::file:
        // A file value that is present but empty ends up the same as no file.
        if (body.file && !body.file->empty())
            result.file = body.file;
        break;
    case RequestBody::Mode::graphql:
        result.graphQLQuery = std::move(body.graphQLQuery);
        result.graphQLVariables = std::move(body.graphQLVariables);
        break;
    }
    return result;
}

RequestBody comparableBody(const RequestBody& body)
{
    // The explicit copy is a temporary, which selects the moving overload and leaves the caller's
    // body intact.
    return comparableBody(RequestBody(body));
}

namespace {

RequestURL comparableURL(const RequestURL& url)
{
    RequestURL result = url;
    result.query = comparableRows(url.query);
    result.pathVariables = comparableRows(url.pathVariables);
    return result;
}

Connection comparableConnection(const Connection& connection)
{
    const auto kind = connection.kind();
    Connection result = connection;
    result.url = comparableURL(connection.url);
    result.headers = comparableRows(connection.headers);
    result.auth = comparableAuth(connection.auth);
    // Of a gRPC message the text alone survives, with the format set to json. The other kinds get
    // the message of a newly made connection, so theirs never counts.
    if (kind == Connection::Kind::grpc) {
        ConnectionMessage message;
        message.format = ConnectionMessage::Format::json;
        message.text = connection.message.text;
        result.message = std::move(message);
    } else {
        result.message = Connection(kind).message;
    }
    // Saved messages are dropped here; comparableData puts them back from the original item when
    // it needs them.
    result.messages.clear();
    // Takes the settings to file values and back, so both sides have been through the same unit
    // conversions and hold what a file can carry.
    result.settings = settings(kind, fileValues(kind, connection.settings));
    result.events.clear();
    for (const auto& event : connection.events) {
        if (!event.name.empty())
            result.events.push_back(event);
    }
    result.handshakePayload.clear();
    result.topics.clear();
    for (auto topic : connection.topics) {
        if (topic.filter.empty())
            continue;
        // Brings the value into 0 to 2: 7 becomes 2 and -1 becomes 0. Topics with an empty filter
        // have already been skipped.
        topic.qos = std::clamp(topic.qos, 0, 2);
        result.topics.push_back(std::move(topic));
    }
    result.will.qos = std::clamp(result.will.qos, 0, 2);
    result.protoFiles.clear();
    return result;
}

} // namespace

Item comparable(const Item& item)
{
    // The temporary copy picks the overload for rvalues below; passing `item` itself would call
    // this function again without end.
    return comparable(Item(item));
}

// Large texts (a raw body of megabytes) are moved, not copied.
Item comparable(Item&& item)
{
    Item result = std::move(item);
    result.id.clear();
    // The request's description replaces the item's own. An item without a request, a connection
    // or folder included, ends up with none.
    result.description = result.request ? result.request->description : std::nullopt;
    result.children.reset();
    result.auth = comparableAuth(result.auth);
    result.events = writtenEvents(result.events);
    result.responses.clear();
    result.seq.reset();
    if (result.request) {
        Request& request = *result.request;
        request.url = comparableURL(request.url);
        request.headers = comparableRows(request.headers);
        // The body is moved out and the finished result assigned back, so the request holds a
        // valid body again after this line.
        request.body = comparableBody(std::move(request.body));
        request.auth = comparableAuth(request.auth);
    }
    if (result.connection)
        result.connection = comparableConnection(*result.connection);
    return result;
}

// Name and description stay as they are; auth, events and variables get the same treatment as
// elsewhere.
YAMLMapping::Definition comparableDefinition(const YAMLMapping::Definition& definition)
{
    YAMLMapping::Definition result = definition;
    result.auth = comparableAuth(definition.auth);
    result.events = writtenEvents(definition.events);
    result.variables = comparableRows(definition.variables);
    return result;
}

// Names come in the fixed order of the calls below. Request, connection and children each count as
// one field here, however many differences they hold; changedFields breaks the first two down.
std::vector<std::string> fieldDifferences(const Item& a, const Item& b, std::string_view prefix,
                                          const std::vector<std::string_view>& skipping)
{
    std::vector<std::string> names;
    compare(names, prefix, "id", a.id, b.id, skipping);
    compare(names, prefix, "name", a.name, b.name, skipping);
    compare(names, prefix, "description", a.description, b.description, skipping);
    compare(names, prefix, "request", a.request, b.request, skipping);
    compare(names, prefix, "connection", a.connection, b.connection, skipping);
    compare(names, prefix, "children", a.children, b.children, skipping);
    compare(names, prefix, "auth", a.auth, b.auth, skipping);
    compare(names, prefix, "events", a.events, b.events, skipping);
    compare(names, prefix, "variables", a.variables, b.variables, skipping);
    compare(names, prefix, "behavior", a.behavior, b.behavior, skipping);
    compare(names, prefix, "responses", a.responses, b.responses, skipping);
    compare(names, prefix, "seq", a.seq, b.seq, skipping);
    compare(names, prefix, "unavailable", a.unavailable, b.unavailable, skipping);
    return names;
}

std::vector<std::string> fieldDifferences(const Request& a, const Request& b, std::string_view prefix)
{
    std::vector<std::string> names;
    compare(names, prefix, "method", a.method, b.method);
    compare(names, prefix, "url", a.url, b.url);
    compare(names, prefix, "headers", a.headers, b.headers);
    compare(names, prefix, "body", a.body, b.body);
    compare(names, prefix, "auth", a.auth, b.auth);
    compare(names, prefix, "description", a.description, b.description);
    return names;
}

// Containers are compared whole: one changed setting gives "settings", not the name of that
// setting.
std::vector<std::string> fieldDifferences(const Connection& a, const Connection& b, std::string_view prefix)
{
    std::vector<std::string> names;
    compare(names, prefix, "kind", a.kind(), b.kind());
    compare(names, prefix, "url", a.url, b.url);
    compare(names, prefix, "headers", a.headers, b.headers);
    compare(names, prefix, "auth", a.auth, b.auth);
    compare(names, prefix, "message", a.message, b.message);
    compare(names, prefix, "messages", a.messages, b.messages);
    compare(names, prefix, "settings", a.settings, b.settings);
    compare(names, prefix, "description", a.description, b.description);
    compare(names, prefix, "events", a.events, b.events);
    compare(names, prefix, "handshakePayload", a.handshakePayload, b.handshakePayload);
    compare(names, prefix, "topics", a.topics, b.topics);
    compare(names, prefix, "will", a.will, b.will);
    compare(names, prefix, "service", a.service, b.service);
    compare(names, prefix, "method", a.method, b.method);
    compare(names, prefix, "protoFiles", a.protoFiles, b.protoFiles);
    return names;
}

std::vector<std::string> fieldDifferences(const YAMLMapping::Definition& a, const YAMLMapping::Definition& b,
                                          std::string_view prefix)
{
    std::vector<std::string> names;
    compare(names, prefix, "name", a.name, b.name);
    compare(names, prefix, "description", a.description, b.description);
    compare(names, prefix, "auth", a.auth, b.auth);
    compare(names, prefix, "events", a.events, b.events);
    compare(names, prefix, "variables", a.variables, b.variables);
    return names;
}

std::vector<std::string> changedFields(const Item& a, const Item& b)
{
    // Request and connection are skipped here because they are handled below; otherwise a changed
    // URL would be listed as both "request" and "request.url".
    std::vector<std::string> names = fieldDifferences(a, b, "", {"request", "connection"});
    if (a.request && b.request) {
        for (auto& name : fieldDifferences(*a.request, *b.request, "request."))
            names.push_back(std::move(name));
    } else if (a.request.has_value() != b.request.has_value()) {
        // With a request on one side alone there are no fields to pair up, so the whole is named
        // once. With none on either side nothing is added.
        names.push_back("request");
    }
    if (a.connection && b.connection) {
        for (auto& name : fieldDifferences(*a.connection, *b.connection, "connection."))
            names.push_back(std::move(name));
    } else if (a.connection.has_value() != b.connection.has_value()) {
        names.push_back("connection");
    }
    return names;
}

std::optional<std::string> comparableData(const Item& item, std::string_view id)
{
    Item form;
    // An item with children is a folder and does not go through comparable(), so its description
    // and auth are encoded as they stand.
    if (item.children) {
        form = item;
        // An empty list, not none: the form keeps its children field and remains a folder, while
        // what lies inside it doesn't count.
        form.children = std::vector<Item>();
        form.seq.reset();
        form.variables.clear();
        form.events = writtenEvents(item.events);
    } else {
        form = comparable(item);
        // The request still carries the same description, set equal by comparable().
        if (form.request)
            form.description.reset();
        if (form.connection && item.connection) {
            // Restores the messages that comparable() cleared, then gives each the same ackTimeout
            // so that a difference there doesn't show.
            form.connection->messages = item.connection->messages;
            for (auto& message : form.connection->messages)
                message.ackTimeout = 5;
        }
    }
    // Must come after comparable(), which clears the id. Pass the same id for both sides of a
    // comparison.
    form.id = std::string(id);
    return encoded(form);
}

std::optional<std::string> comparableData(const Collection& collection, std::string_view id)
{
    Collection form = collection;
    form.id = std::string(id);
    form.items.clear();
    form.events = writtenEvents(collection.events);
    for (auto& row : form.variables) {
        if (row.description && row.description->empty())
            row.description.reset();
        if (row.contentType && row.contentType->empty())
            row.contentType.reset();
        // A secret row keeps its type but loses its value, so a new secret value doesn't show in
        // the text. Any other row keeps its value and loses its type.
        if (row.isSecret())
            row.value.clear();
        else
            row.type.reset();
    }
    return encoded(form);
}

// The name is used unless the file gives one. The fixed id keeps the id from making two texts
// differ, and the overload used here reads no saved messages for connections.
std::optional<std::string> comparableRequest(const YAML& root, std::string_view name)
{
    Item item = requestItem(root, name);
    item.id = "v3";
    if (item.request)
        item.description.reset();
    if (item.children)
        item.children = std::vector<Item>();
    return encoded(item);
}

std::optional<std::string> comparableFolder(const YAML& root, std::string_view name)
{
    const YAMLMapping::Definition definition = YAMLMapping::definition(root);
    // The file's name wins over the argument. The definition's variables are not carried over, in
    // line with comparableData, which clears them for folders.
    Item folder = Item::folder(definition.name.value_or(std::string(name)));
    folder.id = "v3";
    folder.description = definition.description;
    folder.auth = definition.auth;
    folder.events = definition.events;
    return encoded(folder);
}

std::optional<std::string> comparableCollection(const YAML& root)
{
    const YAMLMapping::Definition definition = YAMLMapping::definition(root);
    Collection collection;
    collection.id = "v3";
    // There is no name to fall back on here, so a definition without one gives an empty name.
    // Unlike a folder, a collection keeps its variables.
    collection.name = definition.name.value_or("");
    collection.description = definition.description;
    collection.auth = definition.auth;
    collection.events = definition.events;
    collection.variables = definition.variables;
    collection.items.clear();
    return encoded(collection);
}

} // namespace TrevixKit::CollectionV3
