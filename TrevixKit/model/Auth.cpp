/*
 * Holds an authentication setting as a type name plus lists of attributes kept per type, and
 * converts it from and to JSON. Reading accepts both the array form and the older object form and
 * stores them alike; the coding options choose which one is written. Lookups and changes touch
 * only the list of the current type, so the lists of other types stay in place when the type
 * changes. Equality and the hashes at the end cover the same members and must change together.
 */
#include <TrevixKit/model/Auth.h>

#include <TrevixKit/model/Coding.h>
#include <TrevixKit/model/Hashing.h>
#include <platform/Text.h>

#include <algorithm>

namespace TrevixKit {

using KelvorPlatform::textEqual;

std::string_view Auth::rawValue(Kind kind)
{
    switch (kind) {
    case Kind::noauth: return "noauth";
    case Kind::basic: return "basic";
    case Kind::bearer: return "bearer";
    case Kind::apikey: return "apikey";
    }
    return "noauth";
}

std::optional<Auth::Kind> Auth::kind(std::string_view text)
{
    for (auto candidate : allKinds) {
        if (rawValue(candidate) == text)
            return candidate;
    }
    return std::nullopt;
}

// The parameters hide the members of the same name, so code added to the body would see the
// moved-from arguments.
Auth::Attribute::Attribute(std::string key, JSONValue value, std::optional<std::string> type)
    : key(std::move(key))
    , value(std::move(value))
    , type(std::move(type))
{
}

bool Auth::Attribute::operator==(const Attribute& other) const
{
    // Presence is compared first, so the other type is read only when both exist. An absent type
    // differs from every present one, even "string".
    return textEqual(key, other.key) && value == other.value && type.has_value() == other.type.has_value()
        && (!type || textEqual(*type, *other.type));
}

bool Auth::operator==(const Auth& other) const
{
    return textEqual(type, other.type) && parameters == other.parameters;
}

// Gives empty text both when the current type has no list and when the key isn't in it, so a
// caller can't tell these from an empty value.
std::string Auth::value(std::string_view key) const
{
    auto list = parameters.find(type);
    if (list == parameters.end())
        return {};
    for (const auto& attribute : list->second) {
        if (textEqual(attribute.key, key))
            return Coding::text(attribute.value);
    }
    return {};
}

void Auth::setValue(std::string value, std::string_view key)
{
    // Creates the list when the current type has none yet.
    auto& list = parameters[type];
    for (auto& attribute : list) {
        if (textEqual(attribute.key, key)) {
            // Only the first match changes, the same one value() reads, and its type is kept: a
            // value 5 of type "any" set to "x" becomes the string "x", still of type "any".
            attribute.value = Coding::string(std::move(value));
            return;
        }
    }
    list.emplace_back(std::string(key), Coding::string(std::move(value)), "string");
}

// The v2.1 form: an array of {key, value, type?} objects; one bad element fails it.
static std::optional<std::vector<Auth::Attribute>> attributeArray(const JSONValue& json)
{
    auto elements = Coding::array(&json);
    if (!elements)
        return std::nullopt;
    std::vector<Auth::Attribute> list;
    for (const auto& element : *elements) {
        if (!Coding::isObject(&element))
            return std::nullopt;
        auto key = Coding::string(Coding::member(element, "key"));
        const JSONValue* value = Coding::member(element, "value");
        // The value may be of another JSON type, but the key must be a string.
        if (!key || !value)
            return std::nullopt;
        std::optional<std::string> type;
        // A missing type is fine and stays absent; one that isn't a string fails the whole list.
        if (const JSONValue* typeValue = Coding::member(element, "type")) {
            auto text = Coding::string(typeValue);
            if (!text)
                return std::nullopt;
            type = *text;
        }
        list.emplace_back(*key, *value, type);
    }
    return list;
}

Auth Auth::decode(const JSONValue& json, const CodingOptions&)
{
    Coding::requireObject(json);
    Auth auth;
    auth.type = Coding::string(Coding::member(json, "type")) ? *Coding::string(Coding::member(json, "type")) : "noauth";
    Coding::forEachMember(json, [&](const std::string& name, const JSONValue& value) {
        if (name == "type")
            return;
        // The array form is tried first. An empty array succeeds with an empty list, while an
        // array with a bad element fails here, is no object either, and is dropped along with
        // plain values.
        if (auto list = attributeArray(value)) {
            auth.parameters[name] = std::move(*list);
            return;
        }
        if (Coding::isObject(&value)) {
            // The Collection v2.0 form: an object of names to values, taken in name order.
            std::vector<std::pair<std::string, JSONValue>> members;
            Coding::forEachMember(value, [&](const std::string& key, const JSONValue& member) { members.emplace_back(key, member); });
            // Lists compare in order, so sorting makes two objects with the same members in
            // different order equal. {"username": "u", "password": "p"} becomes password, then
            // username, each of type "string".
            std::sort(members.begin(), members.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
            std::vector<Attribute> list;
            for (auto& [key, member] : members)
                list.emplace_back(key, member, "string");
            auth.parameters[name] = std::move(list);
        }
    });
    return auth;
}

JSONValue Auth::encode(const CodingOptions& options) const
{
    JSONObject members;
    members.set("type", Coding::string(type));
    for (const auto& [name, list] : parameters) {
        // An empty list is not written, so its entry is gone after a round trip. A list named
        // "type" would clash with the member set above.
        if (list.empty() || name == "type")
            continue;
        if (options.collectionV20) {
            JSONObject object;
            // The object form has no room for attribute types: token "t" of type "any" is written
            // as {"token": "t"} and reads back as type "string".
            for (const auto& attribute : list)
                object.set(attribute.key, attribute.value);
            members.set(name, Coding::object(std::move(object)));
        } else {
            members.set(name, Coding::encodeList(list, [](const Attribute& attribute) {
                JSONObject row {{"key", Coding::string(attribute.key)}, {"value", attribute.value}};
                // An absent type is left out, so it reads back as absent.
                if (attribute.type)
                    row.set("type", Coding::string(*attribute.type));
                return Coding::object(std::move(row));
            }));
        }
    }
    return Coding::object(std::move(members));
}

} // namespace TrevixKit

std::size_t std::hash<TrevixKit::Auth::Attribute>::operator()(const TrevixKit::Auth::Attribute& attribute) const noexcept
{
    // Equal attributes must hash alike, so each part hashed here has to be one that operator==
    // compares, under the same notion of equal text.
    std::size_t seed = 0;
    TrevixKit::Hashing::text(seed, attribute.key);
    TrevixKit::Hashing::value(seed, attribute.value);
    TrevixKit::Hashing::text(seed, attribute.type);
    return seed;
}

std::size_t std::hash<TrevixKit::Auth>::operator()(const TrevixKit::Auth& auth) const noexcept
{
    std::size_t seed = 0;
    TrevixKit::Hashing::text(seed, auth.type);
    // Entries are combined without regard to their order, but attributes within a list go in
    // sequence, as their order counts for equality.
    TrevixKit::Hashing::unordered(seed, auth.parameters, [](std::size_t& entry, const auto& name, const auto& list) {
        TrevixKit::Hashing::text(entry, name);
        TrevixKit::Hashing::list(entry, list);
    });
    return seed;
}
