/*
 * Brings the saved messages of a WebSocket, Socket.IO or MQTT request in line with its connection.
 * write looks at the request's "messages" key and either edits the list written there or works on
 * a folder with one file per message. Both ways pair the stored messages with the wanted ones
 * through Alignment, so an unchanged message in a list keeps its node and a changed one is edited
 * within its old tree by messageTree. Messages are compared in normalized form on both sides. What
 * was written is read back and compared, and a difference in message files throws.
 */
#include <TrevixKit/v3/MessagesWriter.h>

#include <TrevixKit/storage/SpaceLayout.h>
#include <TrevixKit/v3/Alignment.h>
#include <TrevixKit/v3/EditedFile.h>
#include <TrevixKit/v3/FileEdit.h>
#include <TrevixKit/v3/WriteError.h>
#include <TrevixKit/v3/Writing.h>
#include <TrevixKit/v3/YAMLMapping.h>
#include <platform/Text.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>

namespace TrevixKit {

using CollectionV3::WriteError;

namespace {

constexpr std::string_view messageSuffix = ".message.yaml";
constexpr std::string_view requestSuffix = ".request.yaml";
constexpr double infinity = std::numeric_limits<double>::infinity();
constexpr double largestExpiry = 4294967295.0;

const std::vector<std::string>& messageKeyOrder()
{
    static const std::vector<std::string> order {"$kind", "id", "name", "description", "eventName", "acknowledgement", "args",
                                                 "topic", "qos", "retain", "content", "contentType", "properties", "order"};
    return order;
}

const std::vector<std::string>& propertiesKeyOrder()
{
    static const std::vector<std::string> order {"payloadFormatIndicator", "messageExpiryInterval", "topicAlias", "responseTopic",
                                                 "correlationData", "subscriptionIdentifier", "contentType", "userProperties"};
    return order;
}

// For messages inside a list, where "name" is always written and goes right after "$kind" and
// "id".
const std::vector<std::string>& inlineNameOrder()
{
    static const std::vector<std::string> order {"$kind", "id", "name"};
    return order;
}

std::string_view messageKind(Connection::Kind kind)
{
    switch (kind) {
    case Connection::Kind::websocket: return "websocket-message";
    case Connection::Kind::socketio: return "socket.io-message";
    case Connection::Kind::mqtt: return "mqtt-message";
    case Connection::Kind::grpc: break;
    }
    return "grpc-message";
}

std::string_view requestKind(Connection::Kind kind)
{
    switch (kind) {
    case Connection::Kind::websocket: return "websocket-request";
    case Connection::Kind::socketio: return "socket.io-request";
    case Connection::Kind::mqtt: return "mqtt-request";
    case Connection::Kind::grpc: break;
    }
    return "grpc-request";
}

bool endsWith(std::string_view text, std::string_view suffix)
{
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

std::string withoutSuffix(std::string_view text, std::string_view suffix)
{
    return std::string(endsWith(text, suffix) ? text.substr(0, text.size() - suffix.size()) : text);
}

// A missing key, a null, a map and a list all read as the empty text, so none of them differs from
// an empty field.
std::string scalarText(const YAMLTree* node)
{
    return node && node->isScalar() && !node->isNull() ? node->scalarValue() : std::string();
}

// A scalar's text trimmed and read whole as a number; none for a null scalar or anything else.
std::optional<double> numberOf(const YAMLTree* node)
{
    if (!node || !node->isScalar() || node->isNull())
        return std::nullopt;
    return YAML::numberFromText(node->scalarValue());
}

YAMLTree integerScalar(std::int64_t value)
{
    return YAMLTree::scalar(std::to_string(value), YAMLTree::intTag);
}

// The messages of an inline list, in their stored form.
std::vector<ConnectionMessage> listMessages(const YAML& list, Connection::Kind kind)
{
    std::vector<ConnectionMessage> result;
    for (const YAML& item : list.items()) {
        // An item that isn't a mapping still yields a message, with an empty name. The result has
        // to match the list index by index, as writeList uses one index for both.
        const std::string name = item.isMapping() ? item["name"].string().value_or("") : std::string();
        result.push_back(YAMLMapping::message(SavedMessage {item, name}, kind).normalized(kind));
    }
    return result;
}

} // namespace

// ---- Order keys

std::vector<double> CollectionV3::fillOrders(const std::vector<std::optional<double>>& orders, bool allowingEqual)
{
    // Keeps the given orders and fits the missing ones between them; when that can't be done,
    // everything is renumbered 1000, 2000, 3000 and so on.
    std::vector<double> result(orders.size(), 0);
    auto renumbered = [&] {
        for (std::size_t i = 0; i < orders.size(); ++i)
            result[i] = 1000.0 * double(i + 1);
        return result;
    };
    std::optional<double> previous;
    for (const auto& order : orders) {
        if (!order)
            continue;
        // Given orders have to be finite and rising. A message file without "order" comes in as
        // infinity, so a single one of them renumbers the whole list.
        if (!std::isfinite(*order) || (previous && (allowingEqual ? *order < *previous : *order <= *previous)))
            return renumbered();
        previous = order;
    }
    std::size_t i = 0;
    while (i < orders.size()) {
        if (orders[i]) {
            result[i] = *orders[i];
            ++i;
            continue;
        }
        // Runs from left to right, so the value before a gap is already settled; a gap at the
        // start counts from 0.
        const double before = i == 0 ? 0 : result[i - 1];
        std::size_t end = i;
        while (end < orders.size() && !orders[end])
            ++end;
        const std::size_t count = end - i;
        if (end == orders.size()) {
            // After the last given order the values go up by 1000: 1500, none, none becomes 1500,
            // 2500, 3500.
            for (std::size_t n = 0; n < count; ++n)
                result[i + n] = before + 1000.0 * double(n + 1);
        } else {
            // Even whole steps inside a gap: 1000, none, 2000 has step floor(1000 / 2) = 500 and
            // gives 1500. Between 1000 and 1001 the step is 0, which leaves no room, so all are
            // renumbered. The same happens when a gap at the start is followed by an order of 0 or
            // less.
            const double step = std::floor((*orders[end] - before) / double(count + 1));
            if (step < 1)
                return renumbered();
            for (std::size_t n = 0; n < count; ++n)
                result[i + n] = before + step * double(n + 1);
        }
        i = end;
    }
    return result;
}

// ---- Socket.IO arguments

std::vector<YAMLTree> CollectionV3::argumentsNode(const std::vector<MessageArgument>& arguments, const std::vector<YAMLTree>& oldItems)
{
    static const std::vector<std::string> order {"content", "contentType"};
    // The old nodes read as arguments, one for each item and in the same order, so that a step's
    // oldIndex fits both lists.
    std::vector<MessageArgument> oldArguments;
    for (const auto& item : oldItems) {
        MessageArgument argument;
        const YAMLTree* contentType = item.isMap() ? item["contentType"] : nullptr;
        std::tie(argument.format, argument.encoding) = YAMLMapping::messageFormat(contentType && contentType->isScalar() && !contentType->isNull()
                                                                                      ? std::optional<std::string>(contentType->scalarValue())
                                                                                      : std::nullopt);
        argument.text = scalarText(item.isMap() ? item["content"] : nullptr);
        oldArguments.push_back(std::move(argument));
    }
    auto entry = [&](const MessageArgument& argument, const YAMLTree* old) {
        // Starts from a copy of the old map, so keys other than the two set here survive the edit.
        YAMLTree result = old && old->isMap() ? *old : YAMLTree::map();
        result.set("content", textNode(argument.text, result["content"]), order);
        result.set("contentType", MessagesWriter::contentTypeNode(argument.format, argument.encoding, result["contentType"]), order);
        return result;
    };
    std::vector<YAMLTree> result;
    for (const auto& step : Alignment::steps(oldArguments, arguments)) {
        switch (step.kind) {
        case Alignment::Step::Kind::same:
            // An argument that reads the same keeps its node untouched, whatever its spelling or
            // extra keys.
            result.push_back(oldItems[step.oldIndex]);
            break;
        case Alignment::Step::Kind::changed:
            result.push_back(entry(arguments[step.newIndex], &oldItems[step.oldIndex]));
            break;
        case Alignment::Step::Kind::added:
            result.push_back(entry(arguments[step.newIndex], nullptr));
            break;
        case Alignment::Step::Kind::removed:
            break;
        }
    }
    return result;
}

// ---- Nodes of one message

YAMLTree MessagesWriter::contentTypeNode(ConnectionMessage::Format format, ConnectionMessage::Encoding encoding, const YAMLTree* old)
{
    using Format = ConnectionMessage::Format;
    // A node that already reads as the wanted format stays as it is, even if spelled differently
    // from the words below. The encoding counts only for binary, as the other formats don't write
    // it.
    if (old) {
        const bool readable = old->isScalar() && !old->isNull();
        const auto [oldFormat, oldEncoding] = readable ? YAMLMapping::messageFormat(old->scalarValue())
                                                       : std::pair(Format::text, ConnectionMessage::Encoding::hex);
        if (oldFormat == format && (format != Format::binary || oldEncoding == encoding))
            return *old;
    }
    switch (format) {
    case Format::text: return YAMLTree::str("text");
    case Format::json: return YAMLTree::str("json");
    case Format::xml: return YAMLTree::str("xml");
    case Format::binary: break;
    }
    return YAMLTree::str(encoding == ConnectionMessage::Encoding::base64 ? "base64" : "hex");
}

std::optional<YAMLTree> MessagesWriter::propertiesNode(const MQTTMessageProperties& properties, const YAMLTree* old)
{
    const auto& order = propertiesKeyOrder();
    YAMLTree result = old && old->isMap() ? *old : YAMLTree::map();
    // Writes a key only if its text differs; an empty value removes the key, and a key that is
    // missing already reads as empty.
    auto text = [&](std::string_view key, const std::string& value) {
        if (scalarText(result[key]) == value)
            return;
        result.set(key, value.empty() ? std::nullopt : std::optional<YAMLTree>(CollectionV3::textNode(value, result[key])), order);
    };
    text("contentType", properties.contentType);
    text("responseTopic", properties.responseTopic);
    text("correlationData", properties.correlationData);

    std::optional<double> oldExpiry = numberOf(result["messageExpiryInterval"]);
    // NaN has to go before the clamp below, which has no meaningful result for it.
    if (oldExpiry && std::isnan(*oldExpiry))
        oldExpiry.reset();
    // Brings the file's number to the range and whole value that it is compared in: 90.7 counts as
    // 90 and -5 as 0, so a file saying 90.7 isn't rewritten when 90 is wanted.
    if (oldExpiry)
        oldExpiry = std::trunc(std::clamp(*oldExpiry, 0.0, largestExpiry));
    if (!(oldExpiry && properties.messageExpiry && *oldExpiry == double(*properties.messageExpiry))) {
        if (!properties.messageExpiry) {
            // Text that isn't a number already counts as no expiry, so it is left in the file
            // rather than removed.
            if (oldExpiry)
                result.set("messageExpiryInterval", std::nullopt, order);
        } else {
            result.set("messageExpiryInterval", integerScalar(*properties.messageExpiry), order);
        }
    }
    if (CollectionV3::rows(result["userProperties"]) != properties.userProperties)
        result.set("userProperties", CollectionV3::rowsTree(properties.userProperties, result["userProperties"], true), order);

    // An existing node is returned even when it has become empty; only a message that had no
    // "properties" and needs none gets no key.
    if (old || !result.pairs().empty())
        return result;
    return std::nullopt;
}

YAMLTree MessagesWriter::messageTree(const ConnectionMessage& message, const YAMLTree* old, const ConnectionMessage* oldMessage,
                                     std::string_view stem, double order) const
{
    // With neither old tree nor old message every field is written. With both, a field is touched
    // only where it differs from the old message or tree, which keeps the rest of the file's text.
    const auto& keys = messageKeyOrder();
    YAMLTree result = old ? *old : YAMLTree::map({{"$kind", YAMLTree::str(std::string(messageKind(connection.kind())))}});
    if (!result.isMap())
        result = YAMLTree::map();
    // A file without "name" reads as named by its stem, so "Ping" in "Ping.message.yaml" needs no
    // key. One is written when the stem had to differ from the name, and an existing key is kept
    // up to date.
    if (result["name"] || message.name != stem)
        result.set("name", CollectionV3::textNode(message.name, result["name"]), keys);

    // A file's own message keeps missing the keys that read as their default (no "content" for
    // the empty text, no "contentType" for text), so an unrelated change adds nothing to it.
    auto setText = [&](std::string_view key, const std::string& text) {
        if (old && !result[key] && text.empty())
            return;
        result.set(key, CollectionV3::textNode(text, result[key]), keys);
    };
    auto contentAndType = [&] {
        setText("content", message.text);
        if (old && !result["contentType"] && message.format == ConnectionMessage::Format::text)
            return;
        result.set("contentType", contentTypeNode(message.format, message.encoding, result["contentType"]), keys);
    };
    switch (connection.kind()) {
    case Connection::Kind::mqtt:
        setText("topic", message.topic.value_or(""));
        if (!oldMessage || oldMessage->qos != message.qos)
            result.set("qos", integerScalar(message.qos), keys);
        if (!oldMessage || oldMessage->retain != message.retain)
            result.set("retain", YAMLTree::boolean(message.retain), keys);
        contentAndType();
        // propertiesNode may give none here, in which case no "properties" key is written.
        if (!oldMessage || !(oldMessage->properties == message.properties))
            result.set("properties", propertiesNode(message.properties, result["properties"]), keys);
        break;
    case Connection::Kind::socketio: {
        setText("eventName", message.event.value_or(""));
        if (!oldMessage || oldMessage->ack != message.ack)
            result.set("acknowledgement", YAMLTree::boolean(message.ack), keys);
        if (!oldMessage || oldMessage->args != message.args) {
            const YAMLTree* args = result["args"];
            // Copied out first, since args points into the map that the set below changes.
            const std::vector<YAMLTree> oldItems = args && args->isList() ? args->items() : std::vector<YAMLTree>();
            result.set("args", YAMLTree::list(CollectionV3::argumentsNode(message.args, oldItems)), keys);
        }
        break;
    }
    case Connection::Kind::websocket:
    case Connection::Kind::grpc:
        contentAndType();
        break;
    }
    // Compared as numbers, so an order spelled 1000.0 isn't rewritten to 1000.
    if (numberOf(result["order"]) != std::optional<double>(order))
        result.set("order", CollectionV3::yamlValue(JSONValue(order), result["order"]), keys);
    return result;
}

// ---- Reading the folder

std::vector<MessagesWriter::Saved> MessagesWriter::saved(std::string_view folder, const CollectionV3::FolderFiles& files,
                                                         Connection::Kind kind)
{
    // Reads the message files lying directly in the folder, sorted as they are shown. The map is
    // ordered by path, so all paths with this prefix are neighbours and the loop can stop at the
    // first without it.
    const std::string prefix = folder.empty() ? std::string() : std::string(folder) + "/";
    std::vector<Saved> result;
    std::vector<std::string> names;
    for (auto file = files.lower_bound(prefix); file != files.end() && file->first.starts_with(prefix); ++file) {
        const std::string_view rest = std::string_view(file->first).substr(prefix.size());
        if (!endsWith(rest, messageSuffix) || rest.find('/') != std::string_view::npos)
            continue;
        auto parsed = YAML::parse(file->second);
        // A broken file gives no message and is never changed here, but writeFiles still treats
        // its name as taken.
        if (!parsed || !parsed.yaml->isMapping())
            continue;
        const YAML& root = *parsed.yaml;
        Saved saved;
        saved.fileName = std::string(rest);
        saved.data = file->second;
        const std::string name = root["name"].string().value_or(withoutSuffix(rest, messageSuffix));
        saved.message = YAMLMapping::message(SavedMessage {root, name}, kind).normalized(kind);
        try {
            saved.tree = YAMLPatch(file->second).tree();
        } catch (const KelvorPlatform::Error&) {
            // The message can be read though its YAML can't be edited. It is kept without a tree,
            // and writeFiles refuses only if the file would have to stay in a list being written.
            saved.tree.reset();
        }
        const auto order = root["order"].doubleValue();
        // The same rule as for requests and folders: without a usable order the message goes last,
        // by name.
        saved.order = order && !std::isnan(*order) ? *order : infinity;
        result.push_back(std::move(saved));
    }
    std::stable_sort(result.begin(), result.end(), [](const Saved& a, const Saved& b) {
        if (a.order != b.order)
            return a.order < b.order;
        return KelvorPlatform::fileBrowserLess(a.message.name, b.message.name);
    });
    return result;
}

// ---- Writing

std::vector<ConnectionMessage> MessagesWriter::storedMessages() const
{
    // Normalized like the messages read from files; otherwise equal messages could compare as
    // different and be written for nothing.
    std::vector<ConnectionMessage> result;
    for (const auto& message : connection.messages)
        result.push_back(message.normalized(connection.kind()));
    return result;
}

void MessagesWriter::write(std::string& requestData, CollectionV3::ChangeMap& changes) const
{
    const auto messages = storedMessages();
    const EditedFile file {requestData};
    const YAML node = file.yaml["messages"];
    // The form the file already has decides: a list stays a list, and anything else means a folder
    // of message files.
    if (node.isSequence()) {
        writeList(messages, file, requestData);
        return;
    }
    const std::string fileName = SpaceLayout::lastComponent(path);
    const std::string stem = withoutSuffix(fileName, requestSuffix);
    const std::string defaultFolder = ".resources/" + stem + ".resources/messages";
    const auto slash = path.rfind('/');
    const std::string requestFolder = slash == std::string::npos ? std::string() : path.substr(0, slash);
    const auto text = node.string();
    const bool isPath = text && !text->empty();
    // A missing, empty or non-text "messages" stands for the default folder, the one the folder
    // reader assumes too.
    const std::string folderText = isPath ? *text : defaultFolder;
    // The path is relative to the request's own folder: "chat/Echo.request.yaml" without a key
    // gives "chat/.resources/Echo.resources/messages".
    const std::string folder = CollectionV3::normalizedPath(requestFolder.empty() ? folderText : requestFolder + "/" + folderText);
    // A path that climbs out of the collection is refused before any change is recorded.
    if (folder == ".." || folder.starts_with("../"))
        throw WriteError(WriteError::Reason::unreadable, "the messages folder lies outside the collection");

    const auto existing = saved(folder, files, connection.kind());
    std::vector<ConnectionMessage> existingMessages;
    for (const auto& entry : existing)
        existingMessages.push_back(entry.message);
    // Equal messages touch nothing: missing orders aren't filled in and the key isn't added or
    // removed.
    if (existingMessages == messages)
        return;
    writeFiles(messages, existing, folder, changes);

    // The outer optional says whether to touch the key at all, the inner one whether it gets a
    // value or goes.
    std::optional<std::optional<YAMLTree>> key;   // set to (none: removed)
    if (isPath && messages.empty())
        key.emplace(std::nullopt);
    else if (!isPath && !messages.empty())
        key.emplace(YAMLTree::str(connection.kind() == Connection::Kind::websocket ? "./" + defaultFolder : defaultFolder));
    if (!key)
        return;
    YAMLTree tree = file.patch.tree();
    tree.set("messages", std::move(*key), CollectionV3::keyOrder(requestKind(connection.kind())));
    // Read from the bytes before this edit, so the check holds the new text to the same request,
    // with only the "messages" key differing.
    const Item expected = CollectionV3::requestItem(file.yaml, stem);
    if (auto written = file.finished(tree, expected, stem))
        requestData = std::move(*written);
}

void MessagesWriter::writeFiles(const std::vector<ConnectionMessage>& messages, const std::vector<Saved>& existing,
                                std::string_view folder, CollectionV3::ChangeMap& changes) const
{
    using Kind = Alignment::Step::Kind;
    const std::string prefix = folder.empty() ? std::string() : std::string(folder) + "/";
    // The files as they will be once the changes are applied, needed for the read-back at the end.
    CollectionV3::FolderFiles projected = files;

    std::vector<ConnectionMessage> existingMessages;
    for (const auto& entry : existing)
        existingMessages.push_back(entry.message);
    // For each wanted message the file it continues, or null for a new one. The pointers lead into
    // `existing`, which has to stay unchanged throughout.
    std::vector<const Saved*> slots(messages.size(), nullptr);
    std::vector<const Saved*> dropped;
    for (const auto& step : Alignment::steps(existingMessages, messages)) {
        if (step.kind == Kind::same || step.kind == Kind::changed)
            slots[step.newIndex] = &existing[step.oldIndex];
        else if (step.kind == Kind::removed)
            dropped.push_back(&existing[step.oldIndex]);
    }
    std::vector<std::optional<double>> slotOrders;
    for (const Saved* slot : slots)
        slotOrders.push_back(slot ? std::optional<double>(slot->order) : std::nullopt);
    // Equal orders aren't allowed, because the reader would settle a tie by name and could return
    // the messages in another sequence.
    const std::vector<double> orders = CollectionV3::fillOrders(slotOrders, false);

    std::map<std::string, std::string> spellings;   // lower-cased file name to the name as written
    // Names are compared in lower case, so that "Ping" and "ping" never become two files, which a
    // file system that ignores case would merge into one.
    std::set<std::string> taken;
    for (auto file = files.lower_bound(prefix); file != files.end() && file->first.starts_with(prefix); ++file) {
        const std::string_view rest = std::string_view(file->first).substr(prefix.size());
        if (!endsWith(rest, messageSuffix) || rest.find('/') != std::string_view::npos)
            continue;
        const std::string lower = KelvorPlatform::lowercased(rest);
        spellings.try_emplace(lower, std::string(rest));
        taken.insert(withoutSuffix(lower, messageSuffix));
    }
    // A removed message frees its file name for a new or renamed one.
    for (const Saved* entry : dropped)
        taken.erase(withoutSuffix(KelvorPlatform::lowercased(entry->fileName), messageSuffix));

    std::vector<std::optional<std::string>> stems(messages.size());
    for (std::size_t k = 0; k < messages.size(); ++k) {
        // A message whose name didn't change keeps its file, whatever the file is called. Renamed
        // ones give up their names here, before any new name is picked below, so that a message
        // can take the name another one has just left.
        if (slots[k] && slots[k]->message.name == messages[k].name)
            stems[k] = withoutSuffix(slots[k]->fileName, messageSuffix);
        else if (slots[k])
            taken.erase(withoutSuffix(KelvorPlatform::lowercased(slots[k]->fileName), messageSuffix));
    }
    for (std::size_t k = 0; k < messages.size(); ++k) {
        if (stems[k])
            continue;
        std::string stem = CollectionV3::safeName(messages[k].name, taken);
        const std::string lower = KelvorPlatform::lowercased(stem);
        taken.insert(lower);
        // When the name matches an existing file but for case, that file's spelling is used.
        // Otherwise one file would be entered as both written and deleted, under two spellings.
        if (const auto spelling = spellings.find(lower + std::string(messageSuffix)); spelling != spellings.end())
            stem = withoutSuffix(spelling->second, messageSuffix);
        stems[k] = std::move(stem);
    }

    std::set<std::string> written;
    for (std::size_t k = 0; k < messages.size(); ++k) {
        const Saved* slot = slots[k];
        const std::string fileName = *stems[k] + std::string(messageSuffix);
        std::string bytes;
        if (slot) {
            // Checked even for a message that didn't change, as its order may have to be
            // rewritten. A removed message needs no tree.
            if (!slot->tree)
                throw WriteError(WriteError::Reason::unreadable, slot->fileName + " uses YAML the app doesn\u2019t edit");
            const YAMLTree tree = messageTree(messages[k], &*slot->tree, &slot->message, *stems[k], orders[k]);
            const EditedFile file {slot->data};
            bytes = file.finished(tree).value_or(slot->data);
        } else {
            bytes = messageTree(messages[k], nullptr, nullptr, *stems[k], orders[k]).text();
        }
        written.insert(KelvorPlatform::lowercased(fileName));
        // Nothing to record for a file with the same name and bytes; a renamed one is recorded
        // even with equal bytes, as its path is new.
        if (slot && slot->fileName == fileName && slot->data == bytes)
            continue;
        changes[prefix + fileName] = bytes;
        projected[prefix + fileName] = std::move(bytes);
    }
    // Deletes an old file unless a message was written under its name, compared without case. Runs
    // after the loop above, when `written` is complete; run earlier, it could delete a file that
    // is about to be replaced.
    auto deleteUnwritten = [&](const Saved* entry) {
        if (written.count(KelvorPlatform::lowercased(entry->fileName)))
            return;
        changes[prefix + entry->fileName] = std::nullopt;
        projected.erase(prefix + entry->fileName);
    };
    for (const Saved* entry : dropped)
        deleteUnwritten(entry);
    for (const Saved* slot : slots) {
        if (slot)
            deleteUnwritten(slot);
    }

    std::vector<ConnectionMessage> readBack;
    for (const auto& entry : saved(folder, projected, connection.kind()))
        readBack.push_back(entry.message);
    // Catches anything the files can't express, in content or in sequence. `changes` is already
    // filled by now, so a caller that catches this has to discard it.
    if (readBack != messages)
        throw WriteError(WriteError::Reason::readsBackDifferent, "the saved messages read back different");
}

// The check handed to EditedFile::finished: no fields when the list reads back as wanted,
// otherwise the one field that doesn't.
std::vector<std::string> MessagesWriter::listDifferences(const YAML& root, const std::vector<ConnectionMessage>& expected) const
{
    if (listMessages(root["messages"], connection.kind()) == expected)
        return {};
    return {"messages"};
}

void MessagesWriter::writeList(const std::vector<ConnectionMessage>& messages, const EditedFile& file, std::string& requestData) const
{
    const YAMLTree* list = file.patch.tree()["messages"];
    const std::vector<YAMLTree> oldItems = list && list->isList() ? list->items() : std::vector<YAMLTree>();
    // Read from the same list as oldItems, index by index, so each step's oldIndex finds both the
    // node and its message.
    const std::vector<ConnectionMessage> oldMessages = listMessages(file.yaml["messages"], connection.kind());
    if (oldMessages == messages)
        return;

    std::vector<YAMLTree> items;
    for (const auto& step : Alignment::steps(oldMessages, messages)) {
        switch (step.kind) {
        case Alignment::Step::Kind::same:
            items.push_back(oldItems[step.oldIndex]);
            break;
        case Alignment::Step::Kind::removed:
            break;
        case Alignment::Step::Kind::added: {
            const auto& message = messages[step.newIndex];
            // A list has no file names and its sequence is the order, so the stem and order passed
            // here are only fillers. The order is taken out again, and the name is set even when
            // empty, which messageTree would skip.
            YAMLTree item = messageTree(message, nullptr, nullptr, "", 0);
            item.set("order", std::nullopt, messageKeyOrder());
            item.set("name", YAMLTree::str(message.name), inlineNameOrder());
            items.push_back(std::move(item));
            break;
        }
        case Alignment::Step::Kind::changed: {
            const auto& message = messages[step.newIndex];
            const YAMLTree& old = oldItems[step.oldIndex];
            YAMLTree item = messageTree(message, &old, &oldMessages[step.oldIndex], "", 0);
            // messageTree has put 0 into "order"; the item gets its own old node back, or loses
            // the key if it had none.
            const YAMLTree* oldOrder = old.isMap() ? old["order"] : nullptr;
            item.set("order", oldOrder ? std::optional<YAMLTree>(*oldOrder) : std::nullopt, messageKeyOrder());
            item.set("name", CollectionV3::textNode(message.name, old.isMap() ? old["name"] : nullptr), inlineNameOrder());
            items.push_back(std::move(item));
            break;
        }
        }
    }
    YAMLTree tree = file.patch.tree();
    // The whole list is set anew, built from old nodes wherever a message is unchanged.
    tree.set("messages", YAMLTree::list(std::move(items)), CollectionV3::keyOrder(requestKind(connection.kind())));
    // None means there is nothing new to store, so the request's text stays as it came in.
    if (auto written = file.finished(tree, [&](const YAML& root) { return listDifferences(root, messages); }))
        requestData = std::move(*written);
}

} // namespace TrevixKit
