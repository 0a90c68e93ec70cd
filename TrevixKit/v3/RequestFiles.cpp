/*
 * Turns an edited request, folder or collection into new text for its existing YAML file, setting
 * the keys whose values differ or are forced. The old model is read from the file's own bytes, and
 * both models are brought to a comparable form before they are compared. A FileEdit then carries
 * the YAML tree through the edit method for its kind, where new nodes are mostly built with the
 * old node at hand. Fields that a request kind cannot edit are refused with a WriteError before
 * the first edit. EditedFile opens the bytes at the start and makes the result from the edited
 * tree at the end.
 */
#include <TrevixKit/v3/FileEdit.h>

#include <TrevixKit/v3/CollectionV3.h>
#include <TrevixKit/v3/Comparable.h>
#include <TrevixKit/v3/EditedFile.h>
#include <TrevixKit/v3/WriteError.h>
#include <TrevixKit/v3/Writing.h>
#include <platform/Text.h>

#include <map>

namespace TrevixKit::CollectionV3 {

namespace {

constexpr std::string_view requestFileSuffix = ".request.yaml";

std::string scalarText(const YAMLTree* node)
{
    // A missing, null or non-scalar node reads as empty text, so callers can pass the result of a
    // lookup without testing it.
    return node && node->isScalar() && !node->isNull() ? node->scalarValue() : std::string();
}

std::optional<std::string> nonEmpty(const std::optional<std::string>& text)
{
    return text && !text->empty() ? text : std::nullopt;
}

// The raw URL the file's "url" and the given query rows read as.
std::string composedURL(const YAMLTree* url, const std::optional<YAMLTree>& queryParams)
{
    return YAMLMapping::urlText(scalarText(url), rows(queryParams ? &*queryParams : nullptr));
}

} // namespace

const std::vector<std::string>& keyOrder(std::string_view kind)
{
    // The lists live as long as the program, so callers may hold the returned reference.
    // "definition" is the kind that folder and collection definitions use; an unknown kind gets
    // the empty list.
    static const std::map<std::string, std::vector<std::string>, std::less<>> orders = {
        {"http-request", {"$kind", "id", "name", "description", "url", "method", "headers", "queryParams", "pathVariables", "body", "auth", "scripts", "settings", "examples", "order"}},
        {"graphql-request", {"$kind", "id", "name", "description", "url", "query", "variables", "headers", "auth", "scripts", "settings", "schema", "examples", "order"}},
        {"websocket-request", {"$kind", "id", "name", "description", "url", "headers", "queryParams", "auth", "settings", "messages", "order"}},
        {"socket.io-request", {"$kind", "id", "name", "description", "url", "headers", "queryParams", "auth", "settings", "events", "messages", "order"}},
        {"mqtt-request", {"$kind", "id", "name", "description", "url", "clientId", "version", "auth", "settings", "topics", "lastWill", "properties", "messages", "order"}},
        {"grpc-request", {"$kind", "id", "name", "description", "url", "methodPath", "methodDescriptor", "metadata", "message", "auth", "settings", "schema", "scripts", "examples", "order"}},
        {"definition", {"$kind", "name", "description", "auth", "scripts", "variables", "order"}},
    };
    static const std::vector<std::string> none;
    const auto found = orders.find(kind);
    return found == orders.end() ? none : found->second;
}

const std::set<std::string>& editableFields(std::string_view kind)
{
    // These are the field names changedFields reports, not YAML keys: "request.url" here, "url" in
    // the file. A name added here also needs code in the matching edit method, or its change would
    // pass the check in editRequest without being set.
    static const std::set<std::string> webSocket {"name", "connection.url", "connection.headers", "connection.auth", "connection.description", "connection.settings"};
    // Copies webSocket, which must therefore be declared first. The Socket.IO entry adds one name
    // to that copy, so a change to webSocket reaches both kinds.
    static const std::map<std::string, std::set<std::string>, std::less<>> fields = {
        {"http-request", {"name", "description", "events", "behavior", "request.method", "request.url", "request.headers", "request.body", "request.auth", "request.description"}},
        {"graphql-request", {"name", "description", "events", "request.url", "request.headers", "request.body", "request.auth", "request.description"}},
        {"websocket-request", webSocket},
        {"socket.io-request", [] { auto set = webSocket; set.insert("connection.events"); return set; }()},
        {"mqtt-request", {"name", "connection.url", "connection.auth", "connection.description", "connection.settings", "connection.topics", "connection.will"}},
        {"grpc-request", {"name", "events", "connection.url", "connection.service", "connection.method", "connection.message", "connection.headers", "connection.auth", "connection.description", "connection.settings"}},
    };
    static const std::set<std::string> none;
    const auto found = fields.find(kind);
    return found == fields.end() ? none : found->second;
}

// ---- FileEdit

bool FileEdit::isForced(std::string_view key) const
{
    // The entry "*" forces every key; any other entry forces just the key it spells exactly.
    return forced.count("*") || forced.count(std::string(key));
}

void FileEdit::set(std::string_view key, std::optional<YAMLTree> value)
{
    tree.set(key, std::move(value), keyOrder(kind));
}

void FileEdit::set(const std::vector<std::string>& path, std::optional<YAMLTree> value)
{
    // A path holds one or two keys: only path[1] is used below the parent, and an empty path must
    // not come in.
    if (path.size() == 1) {
        set(path.front(), std::move(value));
        return;
    }
    const std::string& parentKey = path.front();
    const YAMLTree* existing = tree[parentKey];
    // Removing from a node that is not a map changes nothing.
    if (!value && !(existing && existing->isMap()))
        return;
    // Works on a copy of the parent, so its other keys stay. A missing parent, or one that is not
    // a map, starts as an empty map and is replaced as a whole.
    YAMLTree parent = existing && existing->isMap() ? *existing : YAMLTree::map();
    const auto& orders = settingsKeyOrder();
    // The "properties" parent has a key order of its own; other parents take the order listed for
    // the request kind.
    const auto found = orders.find(parentKey == "properties" ? std::string("properties") : kind);
    static const std::vector<std::string> none;
    parent.set(path[1], std::move(value), found == orders.end() ? none : found->second);
    if (!existing && parent.pairs().empty())
        return;
    set(parentKey, std::move(parent));
}

void FileEdit::setName(const std::string& oldName, const std::string& newName, std::string_view fileName)
{
    if (oldName == newName && !isForced("name"))
        return;
    const YAMLTree* node = tree["name"];
    // Without a "name" key the file name serves as the name, so a request in "Get
    // user.request.yaml" that is now called "Get user" gets no key. This holds even when the name
    // is forced.
    if (!node && KelvorPlatform::textEqual(newName, fileName))
        return;
    set("name", textNode(newName, node));
}

void FileEdit::editScripts(const std::vector<Event>& oldEvents, const std::vector<Event>& newEvents)
{
    if (!isDue("scripts", oldEvents != newEvents))
        return;
    set("scripts", requestScriptsTree(newEvents, tree["scripts"], kind));
}

void FileEdit::editURL(const RequestURL& before, const RequestURL& after)
{
    // The query rows first: the URL text is kept when it reads, with them, as the new URL.
    std::optional<YAMLTree> queryParams = tree["queryParams"] ? std::optional<YAMLTree>(*tree["queryParams"]) : std::nullopt;
    // The rows the new URL text gives by itself are compared with the wanted ones. If they are
    // equal and the file has no "queryParams", none is added; an existing key is rebuilt either
    // way, with its old node as the model.
    if (isDue("queryParams", before.query != after.query)) {
        RequestURL derived;
        derived.setRaw(after.raw);
        if (queryParams || comparableRows(derived.query) != after.query)
            queryParams = rowsTree(after.query, queryParams ? &*queryParams : nullptr, true);
    }
    // This must come after the rows are settled, since it tests the file's URL text against the
    // new rows. If only a row changed from page=1 to page=2 and the text composed with page=2 is
    // already the new raw URL, "url" stays untouched.
    if (isDue("url", before.raw != after.raw) && composedURL(tree["url"], queryParams) != after.raw)
        set("url", optionalStringScalar(after.raw, tree["url"]));
    set("queryParams", std::move(queryParams));
}

void FileEdit::editHTTP(const Item& oldItem, const Item& newItem)
{
    // Both items must hold a request; editRequest checks this before it calls.
    const Request& before = *oldItem.request;
    const Request& after = *newItem.request;

    if (isDue("method", before.method != after.method)) {
        const YAMLTree* node = tree["method"];
        // The file's spelling is kept when it differs from the model only in case: "post" stays
        // while the model says "POST". A missing method is written.
        if (!(node && KelvorPlatform::uppercased(scalarText(node)) == after.method))
            set("method", YAMLTree::str(after.method));
    }
    editURL(before.url, after.url);
    if (isDue("pathVariables", before.url.pathVariables != after.url.pathVariables))
        set("pathVariables", pathVariablesTree(after.url.raw, after.url.pathVariables, tree["pathVariables"]));
    if (isDue("headers", before.headers != after.headers))
        set("headers", rowsTree(after.headers, tree["headers"], false));
    if (isDue("body", before.body != after.body))
        set("body", bodyTree(after.body, tree["body"]));
    if (isDue("auth", before.auth != after.auth))
        set("auth", authTree(after.auth, tree["auth"], before.auth.has_value()));
    editScripts(oldItem.events, newItem.events);
    if (isDue("description", before.description != after.description))
        set("description", descriptionScalar(after.description, tree["description"]));
    if (isDue("settings", oldItem.behavior.values != newItem.behavior.values))
        set("settings", behaviorSettingsTree(newItem.behavior.values, tree["settings"]));
}

void FileEdit::editGraphQL(const Item& oldItem, const Item& newItem)
{
    const Request& before = *oldItem.request;
    const Request& after = *newItem.request;
    // The field check in editRequest lets "request.body" through, so a change of body mode gets as
    // far as this test. It stands before the keys below so that none of them is set for a request
    // this kind cannot express.
    if (after.method != "POST" || after.body.mode != RequestBody::Mode::graphql)
        throw WriteError(WriteError::Reason::notWritten, "a GraphQL request stays a POST with a GraphQL body");

    // The raw URL goes in whole, query included, because the key order of this kind has no
    // "queryParams".
    if (isDue("url", before.url.raw != after.url.raw))
        set("url", optionalStringScalar(after.url.raw, tree["url"]));
    if (isDue("query", before.body.graphQLQuery != after.body.graphQLQuery))
        set("query", optionalStringScalar(after.body.graphQLQuery, tree["query"]));
    if (isDue("variables", before.body.graphQLVariables != after.body.graphQLVariables))
        set("variables", optionalStringScalar(after.body.graphQLVariables, tree["variables"]));
    if (isDue("headers", before.headers != after.headers))
        set("headers", rowsTree(after.headers, tree["headers"], false));
    if (isDue("auth", before.auth != after.auth))
        set("auth", authTree(after.auth, tree["auth"], before.auth.has_value()));
    editScripts(oldItem.events, newItem.events);
    if (isDue("description", before.description != after.description))
        set("description", descriptionScalar(after.description, tree["description"]));
}

void FileEdit::editWebSocket(const Connection& before, const Connection& after)
{
    // Serves both WebSocket and Socket.IO requests, which share these keys; only the events at the
    // end depend on the kind.
    editURL(before.url, after.url);
    if (isDue("headers", before.headers != after.headers))
        set("headers", rowsTree(after.headers, tree["headers"], false));
    if (isDue("auth", before.auth != after.auth))
        set("auth", authTree(after.auth, tree["auth"], before.auth.has_value()));
    if (isDue("description", before.description != after.description))
        set("description", descriptionScalar(after.description, tree["description"]));
    editConnectionSettings(after);
    if (after.kind() == Connection::Kind::socketio && isDue("events", before.events != after.events))
        set("events", socketIOEventsTree(after.events, tree["events"]));
}

void FileEdit::editMQTT(const Connection& before, const Connection& after)
{
    // As with GraphQL, the URL is one text without separate query rows, so editURL is not used.
    if (isDue("url", before.url.raw != after.url.raw))
        set("url", optionalStringScalar(after.url.raw, tree["url"]));
    if (isDue("auth", before.auth != after.auth))
        set("auth", authTree(after.auth, tree["auth"], before.auth.has_value()));
    if (isDue("description", before.description != after.description))
        set("description", descriptionScalar(after.description, tree["description"]));
    editConnectionSettings(after);
    if (isDue("topics", before.topics != after.topics))
        set("topics", mqttTopicsTree(after.topics, tree["topics"]));
    if (isDue("lastWill", before.will != after.will))
        set("lastWill", lastWillTree(after.will, tree["lastWill"]));
}

void FileEdit::editGRPC(const Item& oldItem, const Item& newItem)
{
    const Connection& before = *oldItem.connection;
    const Connection& after = *newItem.connection;
    if (isDue("url", before.url.raw != after.url.raw)) {
        // The lookup goes step by step because the file may have no settings, or settings without
        // this key. In both cases grpcURLScalar is told none rather than false.
        const YAMLTree* settings = tree["settings"];
        const YAMLTree* secure = settings ? (*settings)["secureConnection"] : nullptr;
        set("url", grpcURLScalar(after.url.raw, tree["url"], secure ? secure->boolValue() : std::nullopt));
    }
    // Service and method share one key, so a change to either rewrites the whole path from both
    // new values.
    if (isDue("methodPath", before.service != after.service || before.method != after.method))
        set("methodPath", methodPathScalar(after.service, after.method, tree["methodPath"]));
    if (isDue("metadata", before.headers != after.headers))
        set("metadata", rowsTree(after.headers, tree["metadata"], false));
    if (isDue("message", before.message.text != after.message.text)) {
        const YAMLTree* message = tree["message"];
        // Empty text adds no "message" to a file that has none, but it is written into an existing
        // one, so a message can be cleared.
        if (message || !after.message.text.empty()) {
            // Starting from a copy of the map keeps the keys beside "content". A message that is
            // not a map gives way to a new one.
            YAMLTree map = message && message->isMap() ? *message : YAMLTree::map();
            map.set("content", textNode(after.message.text, map["content"]), {"content"});
            set("message", std::move(map));
        }
    }
    if (isDue("auth", before.auth != after.auth))
        set("auth", authTree(after.auth, tree["auth"], before.auth.has_value()));
    editScripts(oldItem.events, newItem.events);
    if (isDue("description", before.description != after.description))
        set("description", descriptionScalar(after.description, tree["description"]));
    editConnectionSettings(after);
}

// Compares the file with the new settings directly, so it needs no earlier connection and does not
// ask isDue. It goes through the fields of settingFields only; a setting outside them is not
// written here.
void FileEdit::editConnectionSettings(const Connection& connection)
{
    const auto kind = connection.kind();
    const FileValues values = fileValues(kind, connection.settings);
    for (const auto& field : settingFields(kind)) {
        // The walk starts at the root for each field, because the set at the end of the loop can
        // change the tree that this pointer leads into. A missing key on the way leaves it null.
        const YAMLTree* node = &tree;
        for (const auto& key : field.path)
            node = node ? (*node)[key] : nullptr;
        const auto read = settings(kind, field.path, node);
        bool agree = true;
        // One field can cover several setting names, and all of them must match for the node to
        // stay. A name matches when both sides lack it or both hold equal values; present on one
        // side only is a difference.
        for (const auto& name : field.coveredNames()) {
            const auto inFile = read.find(name);
            const auto inModel = connection.settings.find(name);
            const bool fileHas = inFile != read.end();
            const bool modelHas = inModel != connection.settings.end();
            if (fileHas != modelHas || (fileHas && !(inFile->second == inModel->second)))
                agree = false;
        }
        if (agree)
            continue;
        // With no file value for this path, none is passed on to set. Otherwise the new node is
        // built with the old one, which is null when the file lacked the key.
        const auto value = values.find(field.path);
        set(field.path, value == values.end() ? std::nullopt : std::optional<YAMLTree>(yamlValue(value->second, node)));
    }
}

// ---- Requests

void editRequest(const Item& oldItem, const Item& newItem, std::string_view fileName, FileEdit& edit)
{
    // From here on only the comparable forms are used, for the comparison and for the values
    // written, so that the two always fit together.
    const Item before = comparable(oldItem);
    const Item after = comparable(newItem);
    const auto& editable = editableFields(edit.kind);
    std::vector<std::string> refused;
    // All refused names are gathered first, so the error reports them together. A changed
    // "connection.headers" on an "mqtt-request", for example, ends up here.
    for (auto& name : changedFields(before, after)) {
        if (!editable.count(name))
            refused.push_back(std::move(name));
    }
    if (!refused.empty())
        throw WriteError::notWrittenYet(refused);

    // The name is common to all kinds and is handled before the split. A kind that no branch below
    // names gets no further edits.
    edit.setName(before.name, after.name, fileName);
    const std::string& kind = edit.kind;
    if (kind == "http-request" && before.request && after.request)
        edit.editHTTP(before, after);
    else if (kind == "graphql-request" && before.request && after.request)
        edit.editGraphQL(before, after);
    else if ((kind == "websocket-request" || kind == "socket.io-request") && before.connection && after.connection)
        edit.editWebSocket(*before.connection, *after.connection);
    else if (kind == "mqtt-request" && before.connection && after.connection)
        edit.editMQTT(*before.connection, *after.connection);
    else if (kind == "grpc-request" && before.connection && after.connection)
        edit.editGRPC(before, after);
}

std::optional<std::string> editedRequestFile(const Item& item, std::string_view data, std::string_view fileName,
                                             const std::set<std::string>& forcing)
{
    // Without the suffix the stem is what a request without a "name" key is called:
    // "Get.request.yaml" gives "Get". A file name without the suffix is used as it is.
    std::string_view stem = fileName;
    if (stem.size() >= requestFileSuffix.size() && stem.substr(stem.size() - requestFileSuffix.size()) == requestFileSuffix)
        stem.remove_suffix(requestFileSuffix.size());

    const EditedFile file {std::string(data)};
    // The old state comes from the bytes passed in, not from an earlier model, so the differences
    // are measured against what the file holds.
    const Item old = requestItem(file.yaml, stem);
    // Either side being unavailable stops the edit; when both are, the file's own kind is the one
    // reported.
    if (const auto& unavailable = old.unavailable ? old.unavailable : item.unavailable)
        throw WriteError(WriteError::Reason::unavailable, unavailable->kind + " requests aren\u2019t edited");

    // A file without "$kind" is edited as an HTTP request, the same default that sameRequest uses.
    FileEdit edit {file.patch.tree(), file.yaml["$kind"].string().value_or("http-request"), forcing};
    editRequest(old, item, stem, edit);
    return file.finished(edit.tree, item, stem);
}

// ---- Definitions

YAMLMapping::Definition definitionOf(const Item& folder)
{
    // Values are given by position, so they must follow the order of Definition. An empty
    // description becomes none, and a folder's variables are left empty because they have no place
    // in the file.
    return {folder.name, nonEmpty(folder.description), folder.auth, folder.events, {}};
}

YAMLMapping::Definition definitionOf(const Collection& collection)
{
    return {collection.name, nonEmpty(collection.description), collection.auth, collection.events, collection.variables};
}

void editDefinition(const YAMLMapping::Definition& oldDefinition, const YAMLMapping::Definition& newDefinition,
                    std::string_view fileName, bool variables, FileEdit& edit)
{
    // Works like editRequest without the refusal step: a definition has one fixed set of keys, and
    // "variables" is the only optional part.
    const auto before = comparableDefinition(oldDefinition);
    const auto after = comparableDefinition(newDefinition);
    if (edit.isDue("scripts", before.events != after.events))
        edit.set("scripts", definitionScriptsTree(after.events, edit.tree["scripts"]));
    // A definition without a name stands for the file name on both sides, so a missing name and
    // one equal to the file name count as no change.
    edit.setName(before.name.value_or(std::string(fileName)), after.name.value_or(std::string(fileName)), fileName);
    if (edit.isDue("auth", before.auth != after.auth))
        edit.set("auth", authTree(after.auth, edit.tree["auth"], before.auth.has_value()));
    // With the flag off, variables that are already in the file stay as they are, even though the
    // new definition lists none.
    if (variables && edit.isDue("variables", before.variables != after.variables))
        edit.set("variables", rowsTree(after.variables, edit.tree["variables"], false));
    if (edit.isDue("description", before.description != after.description))
        edit.set("description", descriptionScalar(after.description, edit.tree["description"]));
}

std::vector<std::string> definitionDifferences(const YAML& root, std::string_view fileName,
                                               const YAMLMapping::Definition& expected, bool variables)
{
    YAMLMapping::Definition read = YAMLMapping::definition(root);
    YAMLMapping::Definition meant = expected;
    // Both sides get the same fallback, so leaving out a name that equals the file name is not
    // reported as a difference.
    if (!read.name)
        read.name = std::string(fileName);
    if (!meant.name)
        meant.name = std::string(fileName);
    // Variables are cleared on both sides when they were not to be written; otherwise those still
    // in the file would count against an expected empty list. An empty result means that the file
    // reads as meant.
    if (!variables) {
        read.variables.clear();
        meant.variables.clear();
    }
    return fieldDifferences(comparableDefinition(read), comparableDefinition(meant), "");
}

namespace {

std::optional<std::string> editedDefinition(const YAMLMapping::Definition& definition, std::string_view data,
                                            std::string_view fallbackName, bool variables)
{
    const EditedFile file {std::string(data)};
    YAMLMapping::Definition old = YAMLMapping::definition(file.yaml);
    // The fallback is filled in before the edit, so an unnamed definition is compared under the
    // name it is known by.
    if (!old.name)
        old.name = std::string(fallbackName);
    // The empty set means that nothing is forced: a definition key is edited only for a real
    // difference.
    FileEdit edit {file.patch.tree(), "definition", {}};
    editDefinition(old, definition, fallbackName, variables, edit);
    return file.finished(edit.tree, definition, fallbackName, variables);
}

} // namespace

std::optional<std::string> editedFolderDefinition(const Item& folder, std::string_view data, std::string_view fallbackName)
{
    // Passes false, so a folder's variables are neither written nor compared; for a collection the
    // flag is true.
    return editedDefinition(definitionOf(folder), data, fallbackName, false);
}

std::optional<std::string> editedCollectionDefinition(const Collection& collection, std::string_view data,
                                                      std::string_view fallbackName)
{
    return editedDefinition(definitionOf(collection), data, fallbackName, true);
}

} // namespace TrevixKit::CollectionV3
