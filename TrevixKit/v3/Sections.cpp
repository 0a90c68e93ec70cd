#include <TrevixKit/v3/Writing.h>

#include <TrevixKit/v3/WriteError.h>

#include <TrevixKit/model/URLParts.h>
#include <TrevixKit/v3/Alignment.h>
#include <TrevixKit/v3/YAML.h>
#include <TrevixKit/v3/YAMLMapping.h>
#include <platform/Text.h>

#include <algorithm>
#include <cmath>
#include <set>

namespace TrevixKit::CollectionV3 {

namespace {

// The text of a scalar, none for a null scalar, an absent node or one that is not a scalar.
std::optional<std::string> scalarWord(const YAMLTree* node)
{
    if (!node || !node->isScalar() || node->isNull())
        return std::nullopt;
    return node->scalarValue();
}

// The text of a scalar with null (and anything but a scalar) read as the empty text.
std::string textOf(const YAMLTree* node)
{
    return scalarWord(node).value_or("");
}

std::optional<YAMLTree> copied(const YAMLTree* node)
{
    return node ? std::optional<YAMLTree>(*node) : std::nullopt;
}

const std::vector<std::string>& formRowOrder()
{
    static const std::vector<std::string> order {"type", "key", "value", "src", "contentType", "description", "disabled"};
    return order;
}

bool hasText(const std::optional<std::string>& text)
{
    return text && !text->empty();
}

} // namespace

// ---- Form-data rows

std::optional<KeyValue> formDataRow(const YAMLTree& item)
{
    if (!item.isMap())
        return std::nullopt;
    KeyValue row;
    row.key = textOf(item["key"]);
    row.value = textOf(item["value"]);
    if (auto description = scalarWord(item["description"]); hasText(description))
        row.description = std::move(description);
    row.isEnabled = !(item["disabled"] && item["disabled"]->boolValue() == true);
    const bool isFile = scalarWord(item["type"]) == std::optional<std::string>("file");
    row.type = isFile ? "file" : "text";
    if (isFile) {
        if (const YAMLTree* src = item["src"]) {
            if (src->isList()) {
                if (!src->items().empty())
                    row.src = scalarWord(&src->items().front());
            } else {
                row.src = scalarWord(src);
            }
        }
    }
    if (auto contentType = scalarWord(item["contentType"]); hasText(contentType))
        row.contentType = std::move(contentType);
    return row;
}

YAMLTree formDataRowTree(const KeyValue& row, const YAMLTree* old)
{
    const auto& order = formRowOrder();
    const std::optional<KeyValue> oldRow = old ? formDataRow(*old) : std::nullopt;
    YAMLTree item = oldRow ? *old : YAMLTree::map();
    if (!oldRow || oldRow->isFile() != row.isFile())
        item.set("type", YAMLTree::str(row.isFile() ? "file" : "text"), order);
    item.set("key", textNode(row.key, item["key"]), order);
    if (row.isFile() && row.value.empty())
        item.set("value", std::nullopt, order);
    else if (!oldRow || oldRow->value != row.value)
        item.set("value", textNode(row.value, item["value"]), order);
    if (row.isFile()) {
        // An empty source is written as an empty text (not left out, not null): it reads back
        // as the empty source it is.
        if (!row.src)
            item.set("src", std::nullopt, order);
        else if (!oldRow || oldRow->src != row.src)
            item.set("src", row.src->empty() ? YAMLTree::str("") : textNode(*row.src, item["src"]), order);
    } else {
        item.set("src", std::nullopt, order);
    }
    auto optionalText = [&](std::string_view key, const std::optional<std::string>& value, const std::optional<std::string>& read) {
        if (hasText(value)) {
            if (!oldRow || read != value)
                item.set(key, textNode(*value, item[key]), order);
        } else if (item[key]) {
            item.set(key, std::nullopt, order);
        }
    };
    optionalText("contentType", row.contentType, oldRow ? oldRow->contentType : std::nullopt);
    optionalText("description", row.description, oldRow ? oldRow->description : std::nullopt);
    const bool readsDisabled = oldRow && !oldRow->isEnabled;
    if (!row.isEnabled && !readsDisabled)
        item.set("disabled", YAMLTree::boolean(true), order);
    else if (row.isEnabled && readsDisabled)
        item.set("disabled", std::nullopt, order);
    return item;
}

namespace {

// The items of a list whose entries (the items `read` gives a value for) are aligned with new
// values; the other items stay at their places among the entries. `write` makes an entry
// from a value and the old entry (none for an inserted one).
template<class T, class Read, class Write>
std::vector<YAMLTree> alignedItems(const std::vector<T>& values, const std::vector<YAMLTree>& oldItems, Read read, Write write)
{
    std::vector<std::size_t> entryIndex;
    std::vector<T> oldValues;
    for (std::size_t i = 0; i < oldItems.size(); ++i) {
        if (auto value = read(oldItems[i])) {
            entryIndex.push_back(i);
            oldValues.push_back(std::move(*value));
        }
    }
    std::vector<YAMLTree> result;
    std::size_t position = 0;
    auto copyOthersUntil = [&](std::size_t limit) {
        for (; position < limit; ++position) {
            if (std::find(entryIndex.begin(), entryIndex.end(), position) == entryIndex.end())
                result.push_back(oldItems[position]);
        }
    };
    for (const auto& step : Alignment::steps(oldValues, values)) {
        switch (step.kind) {
        case Alignment::Step::Kind::same:
            copyOthersUntil(entryIndex[step.oldIndex]);
            result.push_back(oldItems[entryIndex[step.oldIndex]]);
            position = entryIndex[step.oldIndex] + 1;
            break;
        case Alignment::Step::Kind::changed:
            copyOthersUntil(entryIndex[step.oldIndex]);
            result.push_back(write(values[step.newIndex], &oldItems[entryIndex[step.oldIndex]]));
            position = entryIndex[step.oldIndex] + 1;
            break;
        case Alignment::Step::Kind::removed:
            copyOthersUntil(entryIndex[step.oldIndex]);
            position = entryIndex[step.oldIndex] + 1;
            break;
        case Alignment::Step::Kind::added:
            copyOthersUntil(step.before < entryIndex.size() ? entryIndex[step.before] : oldItems.size());
            result.push_back(write(values[step.newIndex], nullptr));
            break;
        }
    }
    copyOthersUntil(oldItems.size());
    return result;
}

// The node of a list under a key: a non-empty list is stored; an empty one removes a list
// that had entries and keeps anything else (none stays none).
std::optional<YAMLTree> listResult(std::vector<YAMLTree> items, const YAMLTree* old)
{
    if (!items.empty())
        return YAMLTree::list(std::move(items));
    if (old && old->isList() && !old->items().empty())
        return std::nullopt;
    return copied(old);
}

const std::vector<YAMLTree>& itemsOf(const YAMLTree* node)
{
    static const std::vector<YAMLTree> none;
    return node && node->isList() ? node->items() : none;
}

} // namespace

std::vector<YAMLTree> formRowsList(const std::vector<KeyValue>& rows, const std::vector<YAMLTree>& oldItems)
{
    return alignedItems(rows, oldItems, formDataRow, formDataRowTree);
}

// ---- Body

std::optional<YAMLTree> bodyTree(const RequestBody& body, const YAMLTree* old)
{
    static const std::vector<std::string> bodyOrder {"type", "content"};
    const YAMLTree* oldMap = old && old->isMap() ? old : nullptr;
    const std::optional<std::string> word = oldMap ? scalarWord((*oldMap)["type"]) : std::nullopt;
    const YAMLTree* oldContent = oldMap ? (*oldMap)["content"] : nullptr;
    auto wordIs = [&](std::string_view text) { return word && *word == text; };

    std::string type;
    std::optional<YAMLTree> content;
    switch (body.mode) {
    case RequestBody::Mode::none:
        if (!word || *word == "none")
            return copied(old);
        return std::nullopt;
    case RequestBody::Mode::formdata:
        type = "formdata";
        content = YAMLTree::list(formRowsList(body.formdata, wordIs("formdata") ? itemsOf(oldContent) : std::vector<YAMLTree>()));
        break;
    case RequestBody::Mode::urlencoded:
        type = "urlencoded";
        content = rowsTree(body.urlencoded, wordIs("urlencoded") ? oldContent : nullptr, true);
        if (!content)
            content = YAMLTree::list();
        break;
    case RequestBody::Mode::raw: {
        type = std::string(RequestBody::rawValue(body.language));
        static const std::set<std::string> reserved {"formdata", "urlencoded", "file", "graphql", "none"};
        if (word && !reserved.count(*word)) {
            const auto read = RequestBody::languageFrom(*word);
            const bool known = *word == "text" || *word == "javascript" || *word == "json" || *word == "html" || *word == "xml";
            if ((known && read ? *read : RequestBody::Language::text) == body.language)
                type = *word;
        }
        content = optionalStringScalar(body.raw, oldContent && oldContent->isScalar() ? oldContent : nullptr);
        break;
    }
    case RequestBody::Mode::file: {
        type = "file";
        YAMLTree map = wordIs("file") && oldContent && oldContent->isMap() ? *oldContent : YAMLTree::map();
        if (hasText(body.file) || scalarWord(map["src"]).value_or("") != "") {
            map.set("src", textNode(body.file.value_or(""), map["src"]), {"src"});
            content = std::move(map);
        } else {
            content = wordIs("file") ? copied(oldContent) : std::optional<YAMLTree>(YAMLTree::map());
        }
        break;
    }
    case RequestBody::Mode::graphql: {
        type = "graphql";
        static const std::vector<std::string> order {"query", "variables"};
        YAMLTree map = wordIs("graphql") && oldContent && oldContent->isMap() ? *oldContent : YAMLTree::map();
        map.set("query", textNode(body.graphQLQuery, map["query"]), order);
        auto variables = optionalStringScalar(body.graphQLVariables, map["variables"]);
        map.set("variables", std::move(variables), order);
        content = std::move(map);
        break;
    }
    }
    YAMLTree result = oldMap && word == type ? *oldMap : YAMLTree::map({{"type", YAMLTree::str(type)}});
    result.set("content", std::move(content), bodyOrder);
    return result;
}

// ---- Authorization

std::optional<YAMLTree> authTree(const std::optional<Auth>& auth, const YAMLTree* old, bool hadAuth)
{
    static const std::vector<std::string> order {"id", "name", "description", "type", "credentials"};
    static const std::vector<std::string> entryOrder {"key", "value"};
    if (!auth)
        return hadAuth ? std::nullopt : copied(old);
    const bool kept = old && old->isMap() && scalarWord((*old)["type"]) == auth->type;
    YAMLTree result = kept ? *old : YAMLTree::map({{"type", YAMLTree::str(auth->type)}});
    if (auth->type == "noauth") {
        result.set("credentials", std::nullopt, order);
        return result;
    }
    static const std::vector<Auth::Attribute> noAttributes;
    const auto found = auth->parameters.find(auth->type);
    const auto& attributes = found == auth->parameters.end() ? noAttributes : found->second;
    const std::optional<YAMLTree> credentials = kept ? copied(result["credentials"]) : std::nullopt;

    if (attributes.empty()) {
        const bool holdsEntries = credentials
            && ((credentials->isMap() && !credentials->pairs().empty()) || (credentials->isList() && !credentials->items().empty()));
        if (holdsEntries)
            result.set("credentials", std::nullopt, order);
        return result;
    }
    std::set<std::string> keys;
    bool distinct = true;
    for (const auto& attribute : attributes)
        distinct = keys.insert(attribute.key).second && distinct;
    if (distinct && (!credentials || credentials->isMap())) {
        std::vector<YAMLTree::Pair> pairs;
        for (const auto& attribute : attributes)
            pairs.push_back({attribute.key, yamlValue(attribute.value, credentials ? (*credentials)[attribute.key] : nullptr)});
        result.set("credentials", YAMLTree::map(std::move(pairs)), order);
        return result;
    }
    const std::vector<YAMLTree>& oldEntries = credentials && credentials->isList() ? credentials->items() : itemsOf(nullptr);
    std::vector<YAMLTree> entries;
    for (std::size_t i = 0; i < attributes.size(); ++i) {
        const auto& attribute = attributes[i];
        const YAMLTree* oldEntry = i < oldEntries.size() ? &oldEntries[i] : nullptr;
        YAMLTree entry = oldEntry && oldEntry->isMap() && textOf((*oldEntry)["key"]) == attribute.key ? *oldEntry : YAMLTree::map();
        entry.set("key", textNode(attribute.key, entry["key"]), entryOrder);
        entry.set("value", yamlValue(attribute.value, entry["value"]), entryOrder);
        entries.push_back(std::move(entry));
    }
    result.set("credentials", YAMLTree::list(std::move(entries)), order);
    return result;
}

// ---- Path variables

std::optional<YAMLTree> pathVariablesTree(std::string_view url, const std::vector<KeyValue>& newRows, const YAMLTree* old)
{
    std::set<std::string> names;
    const std::string path = URLParts(url).path;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        const std::string_view segment = std::string_view(path).substr(start, end - start);
        if (segment.size() > 1 && segment.front() == ':')
            names.insert(std::string(segment.substr(1)));
        start = end + 1;
    }
    std::vector<KeyValue> result;
    std::size_t next = 0;
    for (auto& row : rows(old)) {
        if (!names.count(row.key))
            result.push_back(std::move(row));
        else if (next < newRows.size())
            result.push_back(newRows[next++]);
    }
    for (; next < newRows.size(); ++next)
        result.push_back(newRows[next]);
    return rowsTree(result, old, true);
}

// ---- Behaviour settings

std::optional<YAMLTree> behaviorSettingsTree(const std::map<std::string, JSONValue>& values, const YAMLTree* old)
{
    YAMLTree result = old && old->isMap() ? *old : YAMLTree::map();
    auto& pairs = result.pairs();
    pairs.erase(std::remove_if(pairs.begin(), pairs.end(),
                               [&](const YAMLTree::Pair& pair) {
                                   const JSONValue json = jsonValue(pair.value);
                                   return (json.isBool() || json.isNumber()) && !values.count(pair.key);
                               }),
                pairs.end());
    for (const auto& [name, value] : values)   // a std::map walks the names in ascending order
        result.set(name, yamlValue(value, result[name]), {});
    if (values.empty() && !(old && old->isMap()))
        return copied(old);
    return result;
}

// ---- gRPC

std::optional<YAMLTree> grpcURLScalar(std::string_view raw, const YAMLTree* old, std::optional<bool> secure)
{
    const std::string fileText = textOf(old);
    if (YAMLMapping::grpcAddress(fileText, secure == true) == raw)
        return copied(old);
    const std::string_view scheme = secure == true ? "grpcs://" : "grpc://";
    if (fileText.find("://") == std::string::npos && raw.substr(0, scheme.size()) == scheme)
        return textNode(raw.substr(scheme.size()), old);
    return textNode(raw, old);
}

std::optional<YAMLTree> methodPathScalar(std::string_view service, std::string_view method, const YAMLTree* old)
{
    const std::string fileText = textOf(old);
    if (service.empty() && method.empty()) {
        if (fileText.empty())
            return copied(old);
        return YAMLTree::str("");
    }
    std::string path;
    if (fileText.empty() || fileText.find('/') != std::string::npos) {
        path = "/" + std::string(service) + "/" + std::string(method);
        if (!fileText.empty() && fileText.front() != '/')
            path.erase(0, 1);
    } else {
        path = std::string(service) + "." + std::string(method);
    }
    return textNode(path, old);
}

// ---- MQTT

int qos(const YAMLTree* node)
{
    const auto text = scalarWord(node);
    if (!text)
        return 0;
    const auto number = YAML::numberFromText(*text);
    if (!number || std::isnan(*number) || *number < 0)
        return 0;
    return *number >= 2 ? 2 : int(std::trunc(*number));
}

MQTTWill lastWill(const YAMLTree& node)
{
    return MQTTWill(textOf(node["topic"]), textOf(node["payload"]), qos(node["qos"]), node["retain"] && node["retain"]->boolValue() == true);
}

std::optional<YAMLTree> lastWillTree(const MQTTWill& will, const YAMLTree* old)
{
    static const std::vector<std::string> order {"payload", "topic", "qos", "retain", "type", "properties"};
    const bool isMap = old && old->isMap();
    if (!isMap && will.isEmpty())
        return copied(old);
    const MQTTWill read = isMap ? lastWill(*old) : MQTTWill();
    if (isMap && read == will)
        return *old;
    if (will.isEmpty())
        return std::nullopt;
    YAMLTree result = isMap ? *old : YAMLTree::map();
    const bool fresh = result.pairs().empty();
    auto due = [&](std::string_view key, bool differs) { return differs || (fresh && !result[key]); };
    if (due("payload", read.text != will.text))
        result.set("payload", textNode(will.text, result["payload"]), order);
    if (due("topic", read.topic != will.topic))
        result.set("topic", textNode(will.topic, result["topic"]), order);
    if (due("qos", read.qos != will.qos))
        result.set("qos", YAMLTree::scalar(std::to_string(will.qos), YAMLTree::intTag), order);
    if (due("retain", read.retain != will.retain))
        result.set("retain", YAMLTree::boolean(will.retain), order);
    return result;
}

// ---- Listened events and topics

std::optional<ListenedEvent> socketIOEvent(const YAMLTree& item)
{
    const auto name = item.isMap() ? scalarWord(item["name"]) : std::nullopt;
    if (!hasText(name))
        return std::nullopt;
    const YAMLTree* subscribe = item["subscribeOnConnect"];
    return ListenedEvent {*name, !(subscribe && subscribe->boolValue() == false)};
}

YAMLTree socketIOEventTree(const ListenedEvent& event, const YAMLTree* old)
{
    static const std::vector<std::string> order {"name", "description", "subscribeOnConnect"};
    const auto read = old ? socketIOEvent(*old) : std::nullopt;
    YAMLTree result = old && old->isMap() ? *old : YAMLTree::map();
    result.set("name", textNode(event.name, result["name"]), order);
    if (!read || read->isEnabled != event.isEnabled)
        result.set("subscribeOnConnect", YAMLTree::boolean(event.isEnabled), order);
    return result;
}

std::optional<YAMLTree> socketIOEventsTree(const std::vector<ListenedEvent>& events, const YAMLTree* old)
{
    return listResult(alignedItems(events, itemsOf(old), socketIOEvent, socketIOEventTree), old);
}

std::optional<MQTTTopic> mqttTopic(const YAMLTree& item)
{
    const auto name = item.isMap() ? scalarWord(item["name"]) : std::nullopt;
    if (!hasText(name))
        return std::nullopt;
    const YAMLTree* subscribe = item["subscribe"];
    return MQTTTopic {*name, qos(item["qos"]), !(subscribe && subscribe->boolValue() == false)};
}

YAMLTree mqttTopicTree(const MQTTTopic& topic, const YAMLTree* old)
{
    static const std::vector<std::string> order {"name", "qos", "subscribe", "description", "settings", "userProperties"};
    const auto read = old ? mqttTopic(*old) : std::nullopt;
    YAMLTree result = old && old->isMap() ? *old : YAMLTree::map();
    result.set("name", textNode(topic.filter, result["name"]), order);
    if (!read || read->qos != topic.qos)
        result.set("qos", YAMLTree::scalar(std::to_string(topic.qos), YAMLTree::intTag), order);
    if (!read || read->isEnabled != topic.isEnabled)
        result.set("subscribe", YAMLTree::boolean(topic.isEnabled), order);
    return result;
}

std::optional<YAMLTree> mqttTopicsTree(const std::vector<MQTTTopic>& topics, const YAMLTree* old)
{
    return listResult(alignedItems(topics, itemsOf(old), mqttTopic, mqttTopicTree), old);
}

// ---- Scripts

namespace {

const std::vector<std::string>& scriptOrder()
{
    static const std::vector<std::string> order {"type", "code", "language"};
    return order;
}

bool isBlank(std::string_view code)
{
    return std::all_of(code.begin(), code.end(), [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; });
}

// The code of a script entry, none when the entry has no code with text in it.
std::optional<std::string> scriptCode(const YAMLTree& item)
{
    auto code = item.isMap() ? scalarWord(item["code"]) : std::nullopt;
    if (!code || isBlank(*code))
        return std::nullopt;
    return code;
}

// The listen kind a request file's script entry stands for, none for a foreign entry.
std::optional<std::string> requestScriptKind(const YAMLTree& item, std::string_view kind)
{
    if (!scriptCode(item))
        return std::nullopt;
    const auto word = scalarWord(item["type"]);
    if (!word)
        return std::nullopt;
    if (kind == "grpc-request") {
        if (*word == "beforeInvoke" || *word == "onIncomingMessage" || *word == "afterResponse")
            return *word;
        return std::nullopt;
    }
    if (*word == "beforeRequest" || *word == "beforeQuery")
        return "prerequest";
    if (*word == "afterResponse")
        return "test";
    return std::nullopt;
}

// The word a request file of `kind` writes for a listen kind, none when it has no place for it.
std::optional<std::string> requestScriptWord(std::string_view listen, std::string_view kind)
{
    if (kind == "grpc-request") {
        if (listen == "beforeInvoke" || listen == "onIncomingMessage" || listen == "afterResponse")
            return std::string(listen);
        return std::nullopt;
    }
    if (listen == "prerequest")
        return kind == "graphql-request" ? "beforeQuery" : "beforeRequest";
    if (listen == "test")
        return "afterResponse";
    return std::nullopt;
}

YAMLTree newScriptEntry(std::string word, const std::string& code)
{
    return YAMLTree::map({{"type", YAMLTree::str(std::move(word))},
                          {"code", YAMLTree::str(code)},
                          {"language", YAMLTree::str("text/javascript")}});
}

struct DefinitionScript {
    std::string listen;
    bool isGraphQL = false;
};

std::optional<DefinitionScript> definitionScript(const YAMLTree& item)
{
    if (!scriptCode(item))
        return std::nullopt;
    const auto word = scalarWord(item["type"]);
    const auto colon = word ? word->find(':') : std::string::npos;
    if (colon == std::string::npos)
        return std::nullopt;
    const std::string prefix = word->substr(0, colon);
    const std::string name = word->substr(colon + 1);
    if (prefix == "grpc" && (name == "beforeInvoke" || name == "onIncomingMessage" || name == "afterResponse"))
        return DefinitionScript {name, false};
    if (prefix == "http" && (name == "beforeRequest" || name == "beforeQuery"))
        return DefinitionScript {"prerequest", false};
    if (prefix == "http" && name == "afterResponse")
        return DefinitionScript {"test", false};
    if (prefix == "graphql" && name == "beforeQuery")
        return DefinitionScript {"prerequest", true};
    if (prefix == "graphql" && name == "afterResponse")
        return DefinitionScript {"test", true};
    return std::nullopt;
}

} // namespace

bool isBlankScript(std::string_view code)
{
    return isBlank(code);
}

std::optional<YAMLTree> requestScriptsTree(const std::vector<Event>& events, const YAMLTree* old, std::string_view kind)
{
    for (const auto& event : events) {
        if (!requestScriptWord(event.listen.rawValue, kind))
            throw WriteError(WriteError::Reason::notWritten, "a script the file has no place for: " + event.listen.rawValue);
    }
    auto firstOf = [&](const std::string& listen) -> const Event* {
        for (const auto& event : events) {
            if (event.listen.rawValue == listen)
                return &event;
        }
        return nullptr;
    };
    std::set<std::string> handled;
    std::vector<YAMLTree> items;
    for (const auto& item : itemsOf(old)) {
        const auto listen = requestScriptKind(item, kind);
        if (!listen || handled.count(*listen)) {
            items.push_back(item);
            continue;
        }
        handled.insert(*listen);
        if (const Event* event = firstOf(*listen)) {
            YAMLTree entry = item;
            entry.set("code", textNode(event->script, entry["code"]), scriptOrder());
            items.push_back(std::move(entry));
        }
    }
    for (const auto& event : events) {
        if (!handled.count(event.listen.rawValue))
            items.push_back(newScriptEntry(*requestScriptWord(event.listen.rawValue, kind), event.script));
    }
    return listResult(std::move(items), old);
}

std::optional<YAMLTree> definitionScriptsTree(const std::vector<Event>& events, const YAMLTree* old)
{
    const std::vector<YAMLTree>& oldItems = itemsOf(old);
    // The entries that stand for each listen kind, in file order.
    std::map<std::string, std::vector<std::size_t>> entries;
    std::map<std::string, std::size_t> firstGraphQL;
    for (std::size_t i = 0; i < oldItems.size(); ++i) {
        const auto script = definitionScript(oldItems[i]);
        if (!script)
            continue;
        if (!script->isGraphQL)
            entries[script->listen].push_back(i);
        else
            firstGraphQL.try_emplace(script->listen, i);
    }
    for (const auto& [listen, index] : firstGraphQL) {
        if (!entries.count(listen))
            entries[listen].push_back(index);
    }
    std::map<std::string, std::vector<const Event*>> byKind;
    for (const auto& event : events)
        byKind[event.listen.rawValue].push_back(&event);

    std::vector<std::optional<YAMLTree>> kept(oldItems.begin(), oldItems.end());
    for (const auto& [listen, indexes] : entries) {
        const auto& kindEvents = byKind[listen];
        for (std::size_t n = 0; n < indexes.size(); ++n) {
            auto& entry = kept[indexes[n]];
            if (n < kindEvents.size())
                entry->set("code", textNode(kindEvents[n]->script, (*entry)["code"]), scriptOrder());
            else
                entry.reset();
        }
    }
    std::vector<YAMLTree> items;
    for (auto& entry : kept) {
        if (entry)
            items.push_back(std::move(*entry));
    }
    std::map<std::string, std::size_t> counted;
    for (const auto& event : events) {
        const std::string& listen = event.listen.rawValue;
        const std::size_t n = counted[listen]++;
        const auto found = entries.find(listen);
        if (found != entries.end() && n < found->second.size())
            continue;
        std::string word;
        if (listen == "prerequest")
            word = "http:beforeRequest";
        else if (listen == "test")
            word = "http:afterResponse";
        else if (listen == "beforeInvoke" || listen == "onIncomingMessage" || listen == "afterResponse")
            word = "grpc:" + listen;
        else
            throw WriteError(WriteError::Reason::notWritten, "a script the v3 format has no place for: " + listen);
        items.push_back(newScriptEntry(std::move(word), event.script));
    }
    return listResult(std::move(items), old);
}

} // namespace TrevixKit::CollectionV3
