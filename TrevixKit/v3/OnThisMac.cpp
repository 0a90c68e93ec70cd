/*
 * Splits off the parts of an item that are kept on this computer and puts them back later. `of`
 * collects them into a record, `encode` and `decode` carry the record through JSON, and `apply`
 * lays it over an item. A folder's record holds its variables; a connection's holds settings
 * outside `coveredSettings` plus a few parts that depend on its kind. `of` and `apply` must agree
 * on those rules for each kind, or a value would be saved and not restored.
 */
#include <TrevixKit/v3/OnThisMac.h>

#include <TrevixKit/v3/CollectionV3.h>
#include <TrevixKit/v3/Comparable.h>
#include <platform/OutsideMarks.h>
#include <platform/Error.h>
#include <platform/Translate.h>

#include <boost/container_hash/hash.hpp>

namespace TrevixKit::CollectionV3 {

namespace {

// Thrown by `decode` when the JSON has an unexpected shape; the key it carries ends up in the text
// shown to the user.
class RecordError final : public KelvorPlatform::Error {
public:
    explicit RecordError(std::string key) : m_key(std::move(key)) {}
    std::string description() const override
    {
        return KelvorPlatform::tr("The value kept on this computer under “%1” has the wrong type.", {KelvorPlatform::markedName(m_key)});
    }

private:
    std::string m_key;
};

// The member under `key`, none when missing or null; the wrong kind throws.
const JSONValue* member(const JSONObject& object, std::string_view key, bool (JSONValue::*isKind)() const)
{
    // The pointer returned points into `object`, so it is valid only as long as that object lives
    // unchanged.
    const JSONValue* value = object.find(key);
    if (!value || value->isNull())
        return nullptr;
    if (!(value->*isKind)())
        throw RecordError(std::string(key));
    return value;
}

} // namespace

std::optional<OnThisMac> OnThisMac::of(const Item& item)
{
    OnThisMac record;
    // Children are tested first, so an item that has them gives a record of variables alone. An
    // item with neither children nor a connection has no record.
    if (item.children) {
        record.variables = item.variables;
    } else if (!item.connection) {
        return std::nullopt;
    } else {
        const Connection& connection = *item.connection;
        const Connection::Kind kind = connection.kind();
        const auto covered = coveredSettings(kind);
        for (const auto& [name, value] : connection.settings)
            if (!covered.contains(name))
                record.settings.emplace(name, value);
        // The message counts only when it differs from that of a fresh connection of the same
        // kind, so an untouched one doesn't create a record.
        if (kind != Connection::Kind::grpc && !(connection.message == Connection(kind).message))
            record.message = connection.message;
        if (kind == Connection::Kind::socketio) {
            record.handshakePayload = connection.handshakePayload;
            // Five is the value treated as unset: a message with 5 adds no entry, one with 10
            // does. Entries are keyed by message name, so when names repeat the last differing
            // timeout stays.
            for (const auto& message : connection.messages)
                if (message.ackTimeout != 5)
                    record.ackTimeouts[message.name] = message.ackTimeout;
        }
        if (kind == Connection::Kind::grpc)
            record.protoFiles = connection.protoFiles;
    }
    // An empty record becomes none, so callers can tell "nothing to keep" from the optional alone.
    if (record.isEmpty())
        return std::nullopt;
    return record;
}

// Works on its own copy of the item. Variables, handshake payload and proto files are replaced
// even by empty values, while settings are merged in and the message changes only when the record
// has one.
Item OnThisMac::apply(Item item) const
{
    if (item.children) {
        item.variables = variables;
        return item;
    }
    if (!item.connection)
        return item;
    Connection& connection = *item.connection;
    const Connection::Kind kind = connection.kind();
    if (kind != Connection::Kind::grpc && message)
        connection.message = *message;
    const auto covered = coveredSettings(kind);
    // The check is repeated here because a record can hold a name that is covered by now; the
    // item's own value then wins.
    for (const auto& [name, value] : settings)
        if (!covered.contains(name))
            connection.settings[name] = value;
    if (kind == Connection::Kind::socketio) {
        connection.handshakePayload = handshakePayload;
        // A message whose name has no entry keeps the timeout it came with.
        for (auto& saved : connection.messages)
            if (const auto found = ackTimeouts.find(saved.name); found != ackTimeouts.end())
                saved.ackTimeout = found->second;
    }
    if (kind == Connection::Kind::grpc)
        connection.protoFiles = protoFiles;
    return item;
}

bool OnThisMac::keepsSetting(std::string_view name, Connection::Kind kind)
{
    return !coveredSettings(kind).contains(std::string(name));
}

// True only when the two records differ and nothing else compared here does. A record that appears
// or disappears counts as a difference; two missing or equal ones give false.
bool OnThisMac::matches(const Item& before, const Item& after)
{
    const auto a = of(before);
    const auto b = of(after);
    if (!a && !b)
        return false;
    if (a && b && *a == *b)
        return false;
    // Both items must have a connection or both lack one, since the next check reads
    // `after.connection` after testing only `before.connection`.
    if (before.connection.has_value() != after.connection.has_value())
        return false;
    if (before.connection && before.connection->messages != after.connection->messages)
        return false;
    return changedFields(comparable(before), comparable(after)).empty();
}

JSONValue OnThisMac::encode(const CodingOptions& options) const
{
    JSONObject object;
    JSONObject settingsObject;
    for (const auto& [name, value] : settings)
        settingsObject.set(name, value);
    object.set("settings", std::move(settingsObject));
    object.set("handshakePayload", handshakePayload);
    JSONArray files;
    for (const auto& file : protoFiles)
        files.emplace_back(file);
    object.set("protoFiles", std::move(files));
    JSONObject timeouts;
    for (const auto& [name, seconds] : ackTimeouts)
        timeouts.set(name, seconds);
    object.set("ackTimeouts", std::move(timeouts));
    // The only key that can be left out; the others are written even when empty. `decode` reads a
    // missing key as the field's default.
    if (message)
        object.set("message", message->encode(options));
    JSONArray rows;
    for (const auto& row : variables)
        rows.push_back(row.encode(options));
    object.set("variables", std::move(rows));
    return object;
}

// Missing and null members are skipped, so a partial object still loads. A member of the wrong
// kind throws, and no half-read record is returned.
OnThisMac OnThisMac::decode(const JSONValue& json, const CodingOptions& options)
{
    const JSONObject* object = json.asObject();
    if (!object)
        throw RecordError("");
    OnThisMac record;
    if (const JSONValue* value = member(*object, "settings", &JSONValue::isObject))
        for (const auto& [name, setting] : *value->asObject())
            record.settings[name] = setting;
    if (const JSONValue* value = member(*object, "handshakePayload", &JSONValue::isString))
        record.handshakePayload = *value->asString();
    if (const JSONValue* value = member(*object, "protoFiles", &JSONValue::isArray))
        for (const auto& file : *value->asArray()) {
            // Elements are stricter than members: a null inside the list throws, whereas a null
            // "protoFiles" is taken as missing.
            if (!file.isString())
                throw RecordError("protoFiles");
            record.protoFiles.push_back(*file.asString());
        }
    if (const JSONValue* value = member(*object, "ackTimeouts", &JSONValue::isObject))
        for (const auto& [name, seconds] : *value->asObject()) {
            if (!seconds.isNumber())
                throw RecordError("ackTimeouts");
            record.ackTimeouts[name] = *seconds.asNumber();
        }
    if (const JSONValue* value = member(*object, "message", &JSONValue::isObject))
        record.message = ConnectionMessage::decode(*value, options);
    if (const JSONValue* value = member(*object, "variables", &JSONValue::isArray))
        for (const auto& row : *value->asArray()) {
            if (!row.isObject())
                throw RecordError("variables");
            record.variables.push_back(KeyValue::decode(row, options));
        }
    return record;
}

// Compares the same six fields that the hash combines. A new field has to be added here, in
// `encode` and in `decode`, or a change to it would go unnoticed or be lost.
bool OnThisMac::operator==(const OnThisMac& other) const
{
    return settings == other.settings && handshakePayload == other.handshakePayload && protoFiles == other.protoFiles
        && ackTimeouts == other.ackTimeouts && message == other.message && variables == other.variables;
}

std::string savedOnThisComputerNotice()
{
    return KelvorPlatform::tr("Saved on this computer. These settings have no place in a Collection v3 file, so teammates don\u2019t get them.");
}

} // namespace TrevixKit::CollectionV3

std::size_t std::hash<TrevixKit::CollectionV3::OnThisMac>::operator()(const TrevixKit::CollectionV3::OnThisMac& record) const noexcept
{
    // `hash_combine` depends on order, so equal records must list their settings and timeouts in
    // the same order to hash alike.
    std::size_t seed = 0;
    for (const auto& [name, value] : record.settings) {
        boost::hash_combine(seed, name);
        boost::hash_combine(seed, value.hash());
    }
    boost::hash_combine(seed, record.handshakePayload);
    for (const auto& file : record.protoFiles)
        boost::hash_combine(seed, file);
    for (const auto& [name, seconds] : record.ackTimeouts) {
        boost::hash_combine(seed, name);
        boost::hash_combine(seed, seconds);
    }
    // No message still mixes in a 0, so this step takes place for every record.
    boost::hash_combine(seed, record.message ? std::hash<TrevixKit::ConnectionMessage>()(*record.message) : 0);
    for (const auto& row : record.variables)
        boost::hash_combine(seed, std::hash<TrevixKit::KeyValue>()(row));
    return seed;
}
