/*
 * Turns the owner and name maps into one JSON text and back. Decoding checks the shape level by
 * level and throws at the first mismatch, so a caller gets the complete map or an exception, not
 * half a map.
 */
#include <TrevixKit/execution/SecretValuesCoding.h>
#include <TrevixKit/model/JSONWriter.h>
#include <platform/Translate.h>

namespace TrevixKit {

std::string encodeSecretValues(const SecretValues& secrets)
{
    JSONObject owners;
    for (const auto& [owner, values] : secrets) {
        JSONObject names;
        for (const auto& [name, value] : values)
            names.set(name, JSONValue(value));
        owners.set(owner, JSONValue(std::move(names)));
    }
    JSONWriter::Options options;
    options.sortedKeys = true;
    return JSONWriter::write(JSONValue(std::move(owners)), options);
}

SecretValues decodeSecretValues(std::string_view json)
{
    const JSONValue root = JSONValue::parse(json);
    // Builds the error without throwing it, so the root, owner and value checks can share one
    // message.
    const auto notAMap = [] {
        return KelvorPlatform::MessageError(
            KelvorPlatform::tr("The secret values in the keyring can’t be read: they are not a map of texts."));
    };
    const JSONObject* owners = root.asObject();
    if (!owners)
        throw notAMap();
    SecretValues secrets;
    for (const auto& [owner, namesValue] : *owners) {
        const JSONObject* names = namesValue.asObject();
        if (!names)
            throw notAMap();
        // Creates the owner's entry before its names are read, so an owner with an empty object
        // comes back as an empty map.
        auto& values = secrets[owner];
        for (const auto& [name, value] : *names) {
            const std::string* text = value.asString();
            if (!text)
                throw notAMap();
            values[name] = *text;
        }
    }
    return secrets;
}

} // namespace TrevixKit
