/*
 * Translates connection settings between the names and units used in memory and the raw values in
 * a collection's files, in both directions. A table per connection kind holds rows with a
 * setting's name, its path in the file and its conversion. On reading, settings() asks a lookup
 * for each row's raw value and store() converts it; on writing, fileValues() walks the same rows
 * and forces numbers into range. A value that doesn't fit its conversion is left out instead of
 * raising an error. The two directions mirror each other, so a new conversion needs a branch in
 * both.
 */
#include <TrevixKit/v3/CollectionV3.h>
#include <TrevixKit/v3/YAMLTree.h>

#include <cmath>

namespace TrevixKit::CollectionV3 {

namespace {

using C = SettingConversion;

// 2^32 - 1, the largest unsigned 32-bit number, which a double holds exactly. It caps C::integer
// values when they are written.
constexpr double largestInteger = 4294967295.0;
// Files count bytes and settings count MiB: 10485760 in a file reads as 10, and 10 is written back
// as 10485760.
constexpr double bytesPerMiB = 1048576.0;

std::optional<JSONValue> fromFile(C conversion, const JSONValue& value)
{
    switch (conversion) {
    case C::boolean:
        if (value.isBool())
            return value;
        return std::nullopt;
    case C::string:
        // Empty text counts as not set; fileValues() skips it in the same way.
        if (const std::string* text = value.asString(); text && !text->empty())
            return value;
        return std::nullopt;
    case C::duration:
        // Milliseconds become seconds, so 1500 reads as 1.5.
        if (auto number = value.asNumber())
            return JSONValue(*number / 1000);
        return std::nullopt;
    case C::integer:
        if (auto number = value.asNumber())
            return JSONValue(*number);
        return std::nullopt;
    case C::size:
        // Zero and negative sizes are dropped, whereas a duration or an integer of zero passes.
        if (auto number = value.asNumber(); number && *number > 0)
            return JSONValue(*number / bytesPerMiB);
        return std::nullopt;
    case C::mqttVersion:
        // Only 4 and 5 have a text. Another number gives nullopt, and the version stays unset.
        if (auto number = value.asNumber()) {
            if (*number == 4)
                return JSONValue("3.1.1");
            if (*number == 5)
                return JSONValue("5");
        }
        return std::nullopt;
    // store() settles this conversion before it calls here, so a number just passes through
    // unchanged.
    case C::tries:
        return value.asNumber() ? std::optional<JSONValue>(value) : std::nullopt;
    }
    return std::nullopt;
}

void store(std::map<std::string, JSONValue>& result, const SettingField& field, const std::optional<JSONValue>& fileValue)
{
    if (!fileValue)
        return;
    // One file number feeds two settings: a retryCount of 0 stores reconnect = false and no count,
    // while 5 stores reconnectTries = 5 and leaves reconnect untouched.
    if (field.conversion == C::tries) {
        const auto number = fileValue->asNumber();
        if (!number)
            return;
        if (*number <= 0)
            result["reconnect"] = false;
        else
            result[field.setting] = *number;
        return;
    }
    if (auto converted = fromFile(field.conversion, *fileValue))
        result[field.setting] = std::move(*converted);
}

double roundedHalfAway(double value)
{
    return std::round(value);   // halves away from zero
}

} // namespace

// Names the settings this row can write. It must keep step with store(), which sets "reconnect"
// from a C::tries row, because coveredSettings() is built from this list.
std::vector<std::string> SettingField::coveredNames() const
{
    if (conversion == C::tries)
        return {setting, "reconnect"};
    return {setting};
}

// The tables are built on first use and live until the program ends, so the returned reference
// stays valid.
const std::vector<SettingField>& settingFields(Connection::Kind kind)
{
    static const std::vector<SettingField> webSocket = {
        {"handshakeTimeout", {"settings", "handshakeTimeout"}, C::duration},
        {"reconnectTries", {"settings", "retryCount"}, C::tries},
        {"maxMessageSize", {"settings", "maxPayload"}, C::size},
        {"reconnectDelay", {"settings", "retryDelay"}, C::duration},
        {"verifyTLS", {"settings", "strictSSL"}, C::boolean},
    };
    static const std::vector<SettingField> socketIO = {
        {"handshakePath", {"settings", "path"}, C::string},
        {"handshakeTimeout", {"settings", "handshakeTimeout"}, C::duration},
        {"reconnectTries", {"settings", "retryCount"}, C::tries},
        {"reconnectDelay", {"settings", "retryDelay"}, C::duration},
        {"verifyTLS", {"settings", "strictSSL"}, C::boolean},
    };
    // Here reconnect is a boolean row of its own. There is no C::tries row beside it, so two rows
    // never compete for that name.
    static const std::vector<SettingField> mqtt = {
        {"clientId", {"clientId"}, C::string},
        {"version", {"version"}, C::mqttVersion},
        {"cleanStart", {"settings", "cleanSession"}, C::boolean},
        {"keepAlive", {"settings", "keepAlive"}, C::integer},
        {"reconnect", {"settings", "autoReconnect"}, C::boolean},
        {"handshakeTimeout", {"settings", "connectionTimeout"}, C::duration},
        {"verifyTLS", {"settings", "strictSSL"}, C::boolean},
        {"sessionExpiry", {"properties", "sessionExpiryInterval"}, C::integer},
    };
    static const std::vector<SettingField> grpc = {
        {"verifyTLS", {"settings", "strictSSL"}, C::boolean},
        {"serverName", {"settings", "serverNameOverride"}, C::string},
        {"maxMessageSize", {"settings", "maxResponseMessageSize"}, C::size},
    };
    switch (kind) {
    case Connection::Kind::websocket: return webSocket;
    case Connection::Kind::socketio: return socketIO;
    case Connection::Kind::mqtt: return mqtt;
    case Connection::Kind::grpc: return grpc;
    }
    return webSocket;
}

std::set<std::string> coveredSettings(Connection::Kind kind)
{
    std::set<std::string> result;
    for (const auto& field : settingFields(kind)) {
        for (auto& name : field.coveredNames())
            result.insert(std::move(name));
    }
    return result;
}

// The lookup returns the value in the file's own unit, because store() does the conversion: a
// lookup that converted too would divide a duration by 1000 twice.
std::map<std::string, JSONValue> settings(Connection::Kind kind, const SettingLookup& lookup)
{
    std::map<std::string, JSONValue> result;
    for (const auto& field : settingFields(kind))
        store(result, field, lookup(field.path, field.conversion));
    return result;
}

std::map<std::string, JSONValue> settings(Connection::Kind kind, const FileValues& fileValues)
{
    return settings(kind, [&](const std::vector<std::string>& path, SettingConversion conversion) -> std::optional<JSONValue> {
        const auto found = fileValues.find(path);
        if (found == fileValues.end())
            return std::nullopt;
        const JSONValue& value = found->second;
        // Conversions other than boolean and string need a number, C::mqttVersion included. A
        // value of the wrong type is treated like a missing one.
        const bool fits = conversion == C::boolean ? value.isBool() : conversion == C::string ? value.isString() : value.isNumber();
        return fits ? std::optional<JSONValue>(value) : std::nullopt;
    });
}

// Reads a single changed value: only the row at `path` gets an answer, so the result holds at most
// one setting. A null `value` or a path outside the table gives an empty map.
std::map<std::string, JSONValue> settings(Connection::Kind kind, const std::vector<std::string>& path, const YAMLTree* value)
{
    return settings(kind, [&](const std::vector<std::string>& rowPath, SettingConversion conversion) -> std::optional<JSONValue> {
        if (rowPath != path || !value)
            return std::nullopt;
        if (conversion == C::boolean) {
            if (auto flag = value->boolValue())
                return JSONValue(*flag);
            return std::nullopt;
        }
        // A null must stop here, or a string row would take its text as the setting.
        if (!value->isScalar() || value->isNull())
            return std::nullopt;
        if (conversion == C::string)
            return JSONValue(value->scalarValue());
        if (auto number = YAML::numberFromText(value->scalarValue()))
            return JSONValue(*number);
        return std::nullopt;
    });
}

// Returns the raw value at `path`, still in the file's unit. The conversion only picks the type to
// ask for: boolean, text, or a number for the rest.
std::optional<JSONValue> settingValue(const YAML& root, const std::vector<std::string>& path, SettingConversion conversion)
{
    YAML value = root;
    for (const auto& key : path)
        value = value[key];
    switch (conversion) {
    case C::boolean:
        if (auto flag = value.boolValue())
            return JSONValue(*flag);
        return std::nullopt;
    case C::string:
        if (auto text = value.string())
            return JSONValue(std::move(*text));
        return std::nullopt;
    default:
        if (auto number = value.doubleValue())
            return JSONValue(*number);
        return std::nullopt;
    }
}

FileValues fileValues(Connection::Kind kind, const std::map<std::string, JSONValue>& settings)
{
    FileValues result;
    auto setting = [&](const std::string& name) -> const JSONValue* {
        const auto found = settings.find(name);
        return found == settings.end() ? nullptr : &found->second;
    };
    for (const auto& field : settingFields(kind)) {
        const JSONValue* value = setting(field.setting);
        const auto number = value ? value->asNumber() : std::nullopt;
        switch (field.conversion) {
        case C::boolean:
            if (value && value->isBool())
                result[field.path] = *value;
            break;
        case C::string:
            if (const std::string* text = value ? value->asString() : nullptr; text && !text->empty())
                result[field.path] = *value;
            break;
        case C::duration:
            if (number) {
                const double s = *number;
                double ms = 0;
                // NaN and negatives become 0. A positive time never rounds down to 0: 0.0002 s is
                // 0.2 ms and is written as 1. Times above 31536000 s are capped there.
                if (std::isnan(s) || s <= 0)
                    ms = 0;
                else if (s > 31536000)
                    ms = 31536000000.0;
                else
                    ms = std::max(1.0, roundedHalfAway(s * 1000));
                result[field.path] = ms;
            }
            break;
        case C::integer:
            // NaN fails the comparison and is written as 0, like a negative number.
            if (number)
                result[field.path] = (*number > 0) ? roundedHalfAway(std::min(*number, largestInteger)) : 0.0;
            break;
        case C::size:
            if (number && *number > 0)
                result[field.path] = roundedHalfAway(std::min(*number, 4096.0) * bytesPerMiB);
            break;
        case C::mqttVersion:
            if (const std::string* text = value ? value->asString() : nullptr) {
                if (*text == "3.1.1")
                    result[field.path] = 4.0;
                else if (*text == "5")
                    result[field.path] = 5.0;
            }
            break;
        case C::tries: {
            const JSONValue* reconnect = setting("reconnect");
            // A reconnect of false wins over a count that is also set, since 0 is how the file
            // says both at once.
            if (reconnect && reconnect->asBool() == std::optional<bool>(false)) {
                result[field.path] = 0.0;
            } else if (number) {
                const double v = *number;
                // The count stays between 1 and 10000, so 0 is written as 1: a 0 would read back
                // as reconnect switched off. 2.5 becomes 3.
                result[field.path] = (std::isnan(v) || v <= 1) ? 1.0 : v > 10000 ? 10000.0 : roundedHalfAway(v);
            }
            break;
        }
        }
    }
    return result;
}

// Some keys listed here, such as secureConnection and userProperties, have no row in
// settingFields(); the lists cover key order, not conversion.
const std::map<std::string, std::vector<std::string>>& settingsKeyOrder()
{
    static const std::map<std::string, std::vector<std::string>> order = {
        {"websocket-request", {"handshakeTimeout", "retryCount", "maxPayload", "retryDelay", "strictSSL"}},
        {"socket.io-request", {"version", "path", "handshakeTimeout", "retryCount", "retryDelay", "strictSSL"}},
        {"mqtt-request", {"cleanSession", "keepAlive", "autoReconnect", "connectionTimeout", "strictSSL"}},
        {"grpc-request", {"secureConnection", "strictSSL", "serverNameOverride", "maxResponseMessageSize", "includeDefaultFields", "connectionTimeout"}},
        {"properties", {"sessionExpiryInterval", "receiveMaximum", "maximumPacketSize", "requestResponseInformation", "userProperties"}},
    };
    return order;
}

} // namespace TrevixKit::CollectionV3
