/*
 * Matches header names, and turns answers into OpenAPIValue trees and back. Encoding and decoding
 * are nested: MockAnswer handles the status and the outer object, and leaves the inner "body"
 * value to Body. Decoding checks each level before reading from it and throws at the first
 * mismatch. The hashes cover the same fields that the defaulted equality compares, so equal values
 * hash alike.
 */
#include <mock/MockExchange.h>

#include <boost/container_hash/hash.hpp>

namespace TrevixMock {

using Davazure::OpenAPIValue;
using Davazure::OrderedObject;

namespace {

// Unlike std::tolower, this ignores the locale and accepts negative char values; bytes outside A
// to Z pass unchanged.
char lowerASCII(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}


} // namespace

bool sameHeaderName(std::string_view a, std::string_view b)
{
    // Equal lengths also make it valid to index b with a's positions below.
    if (a.size() != b.size())
        return false;
    for (std::size_t index = 0; index < a.size(); ++index)
        if (lowerASCII(a[index]) != lowerASCII(b[index]))
            return false;
    return true;
}

std::optional<std::string> firstHeaderValue(const std::vector<MockHeader>& headers, std::string_view name)
{
    for (const auto& header : headers)
        if (sameHeaderName(header.name, name))
            return header.value;
    // An absent header gives nullopt, which stays distinct from a header whose value is empty.
    return std::nullopt;
}

std::vector<std::string> allHeaderValues(const std::vector<MockHeader>& headers, std::string_view name)
{
    std::vector<std::string> values;
    for (const auto& header : headers)
        if (sameHeaderName(header.name, name))
            values.push_back(header.value);
    return values;
}

std::size_t MockAnswer::Body::hash() const
{
    std::size_t seed = static_cast<std::size_t>(m_kind);
    // Mixes in whether there is a name before the name itself, because example() and example("")
    // are unequal and should not feed the hash the same input.
    boost::hash_combine(seed, m_name.has_value());
    if (m_name)
        boost::hash_combine(seed, *m_name);
    return seed;
}

OpenAPIValue MockAnswer::Body::encode() const
{
    OrderedObject payload;
    const char* key = "none";
    switch (m_kind) {
    case Kind::example:
        key = "example";
        // Without a name the payload stays an empty object, which decode reads back as the
        // nameless example.
        if (m_name)
            payload.setValue(OpenAPIValue::string(*m_name), "_0");
        break;
    case Kind::schema:
        key = "schema";
        break;
    case Kind::none:
        key = "none";
        break;
    }
    OrderedObject body;
    body.setValue(OpenAPIValue::object(std::move(payload)), key);
    return OpenAPIValue::object(std::move(body));
}

MockAnswer::Body MockAnswer::Body::decode(const OpenAPIValue& value)
{
    const auto* object = value.objectValue();
    if (!object)
        throw MockAnswerCodingError("Expected to decode MockAnswer.Body but found another kind of value instead.");
    // Counts only the known kinds: {"schema": {}, "x": 1} counts one and passes, while {} counts
    // none and {"schema": {}, "none": {}} counts two, and both throw.
    int known = 0;
    for (const auto* key : {"example", "schema", "none"})
        if (object->value(key))
            ++known;
    if (known != 1)
        throw MockAnswerCodingError("Invalid number of keys found, expected one.");
    // Gives null for an absent key and throws for a payload that isn't an object, so one call both
    // picks the kind and checks its shape.
    auto payloadOf = [&](const char* key) -> const OpenAPIValue* {
        const auto* payload = object->value(key);
        if (payload && !payload->isObject())
            throw MockAnswerCodingError(std::string("Expected an object under \"") + key + "\".");
        return payload;
    };
    if (const auto* payload = payloadOf("example")) {
        const auto* name = payload->value("_0");
        if (!name || name->isNull())
            return example();
        if (!name->isString())
            throw MockAnswerCodingError("Expected to decode String but found another kind of value instead.");
        return example(*name->stringValue());
    }
    if (payloadOf("schema"))
        return schema();
    // Only "none" can be left after the count above; the call is made for its shape check and the
    // result is dropped.
    payloadOf("none");
    return none();
}

std::size_t MockAnswer::hash() const
{
    std::size_t seed = std::hash<std::string>()(status);
    boost::hash_combine(seed, body.hash());
    return seed;
}

OpenAPIValue MockAnswer::encode() const
{
    OrderedObject object;
    object.setValue(OpenAPIValue::string(status), "status");
    object.setValue(body.encode(), "body");
    return OpenAPIValue::object(std::move(object));
}

MockAnswer MockAnswer::decode(const OpenAPIValue& value)
{
    if (!value.isObject())
        throw MockAnswerCodingError("Expected to decode MockAnswer but found another kind of value instead.");
    const auto* status = value.value("status");
    if (!status)
        throw MockAnswerCodingError("No value associated with key \"status\".");
    // The status must be text: "200" is accepted, the number 200 is refused.
    if (!status->isString())
        throw MockAnswerCodingError("Expected to decode String but found another kind of value instead.");
    const auto* body = value.value("body");
    if (!body)
        throw MockAnswerCodingError("No value associated with key \"body\".");
    return MockAnswer{*status->stringValue(), Body::decode(*body)};
}

} // namespace TrevixMock

std::size_t std::hash<TrevixMock::MockHeader>::operator()(const TrevixMock::MockHeader& header) const noexcept
{
    // Hashes the name with its letter case, in line with MockHeader's equality and unlike
    // sameHeaderName: "Accept" and "accept" are different keys.
    std::size_t seed = std::hash<std::string>()(header.name);
    boost::hash_combine(seed, header.value);
    return seed;
}
