/*
 * Reads and writes environments as JSON and hashes them. Decoding takes the members one at a time
 * and puts defaults where optional ones are missing; encoding writes the same members back, with
 * export details on request. The coding options decide how a missing id is treated and whether the
 * export stamp appears.
 */
#include <TrevixKit/model/VariableEnvironment.h>

#include <TrevixKit/model/Coding.h>
#include <TrevixKit/model/Hashing.h>
#include <TrevixKit/model/Item.h>
#include <TrevixKit/model/JSONWriter.h>

#include <chrono>
#include <ctime>

namespace TrevixKit {

VariableEnvironment VariableEnvironment::globals(std::vector<KeyValue> values)
{
    return VariableEnvironment("Globals", std::move(values), "globals", "globals");
}

VariableEnvironment VariableEnvironment::decode(const JSONValue& json, const CodingOptions& options)
{
    Coding::requireObject(json);
    VariableEnvironment environment;
    // An id that is missing or not a string stays empty for a space file, so reading the same file
    // twice gives equal results; elsewhere a new id is made.
    if (const std::string* id = Coding::string(json.member("id")))
        environment.id = *id;
    else
        environment.id = options.isSpaceFile ? std::string() : newID();
    environment.name = Coding::decodeText(json, "name").value_or("Untitled Environment");
    const JSONValue* values = json.member("values");
    if (!values)
        throw DecodingError::keyNotFound("values");
    environment.values = Coding::decodeMember(*values, "values", [&](const JSONValue& list) { return decodeRows(list, options); });
    // Without a scope string the struct's default, "environment", stays.
    if (const std::string* scope = Coding::string(json.member("_postman_variable_scope")))
        environment.scope = *scope;
    return environment;
}

std::string VariableEnvironment::spaceFileData() const
{
    return JSONWriter::spaceFileData(encode(CodingOptions::spaceFile()));
}

JSONValue VariableEnvironment::encode(const CodingOptions& options) const
{
    JSONObject members;
    members.set("id", id);
    members.set("name", name);
    // A row is written with these four members only, and one without a type is written as
    // "default".
    members.set("values", Coding::encodeList(values, [](const KeyValue& row) {
        return JSONObject {{"key", row.key}, {"value", row.value}, {"type", row.type.value_or("default")}, {"enabled", row.isEnabled}};
    }));
    members.set("_postman_variable_scope", scope);
    if (options.isExport) {
        std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
        // The "Z" in the stamp means UTC, hence gmtime_r and not local time. The text takes 20
        // characters and a terminator, well within the buffer.
        std::tm utc {};
        gmtime_r(&now, &utc);
        char stamp[32];
        std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &utc);
        members.set("_postman_exported_at", std::string(stamp));
        members.set("_postman_exported_using", "KelvorTrevix");
    }
    return members;
}

} // namespace TrevixKit

// Covers the four members that equality compares. A hash may leave out a compared member, but must
// not add anything equality ignores.
std::size_t std::hash<TrevixKit::VariableEnvironment>::operator()(const TrevixKit::VariableEnvironment& environment) const noexcept
{
    std::size_t seed = 0;
    TrevixKit::Hashing::text(seed, environment.id);
    TrevixKit::Hashing::text(seed, environment.name);
    TrevixKit::Hashing::list(seed, environment.values);
    TrevixKit::Hashing::text(seed, environment.scope);
    return seed;
}
