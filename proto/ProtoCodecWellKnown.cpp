/*
 * Converts the protobuf well-known types between wire bytes and their special JSON forms, and
 * builds example JSON for message types. Decoding starts in decodeWellKnown with wire fields
 * already split; Value, Struct and Any have their own functions, which call each other with a
 * growing depth. Encoding runs from encodeWellKnown through encodeValueMessage or encodeAny and
 * appends to the caller's buffer, with nested messages built in a separate buffer first because
 * their length precedes them. A decoder returns nullopt when the content has no such JSON form,
 * while an encoder throws ProtoCodecError with the JSON path. The example part walks the schema
 * instead of a message.
 */
#include <proto/ProtoCodec.h>

#include <proto/Texts.h>
#include <json/JSONUTF8.h>

#include <platform/Translate.h>

#include <charconv>
#include <cmath>
#include <cstring>

namespace TrevixProto {

using KelvorPlatform::tr;
using Kind = ProtoField::Kind;

namespace {

// Searches from the back because a singular protobuf field may occur more than once and the last
// one wins. An entry with the right number but another wire type is passed over. The result points
// into fields, so it holds only while that vector is alive and unchanged.
const WireField* lastField(const std::vector<WireField>& fields, int number, WireType type)
{
    for (auto it = fields.rbegin(); it != fields.rend(); ++it)
        if (it->number == number && it->type == type)
            return &*it;
    return nullptr;
}

// Wire bytes may be invalid UTF-8, and ProtoJSON::appendQuoted writes strings with repair switched
// off, so decoded text has to be repaired here.
std::string utf8Text(ByteSlice bytes) { return KelvorJSON::jsonutf8::repaired(bytes.data(), bytes.size()); }

// A wrapper message holds one field, number 1. Describing that field by hand lets wrappers go
// through singleValue, defaultValue and encodeValue like ordinary fields.
ProtoField wrapperField(Kind kind)
{
    ProtoField field;
    field.name = "value";
    field.jsonName = "value";
    field.number = 1;
    field.kind = kind;
    return field;
}

Kind wrapperKind(ProtoWellKnownType kind)
{
    switch (kind) {
    case ProtoWellKnownType::doubleValue: return Kind::double_;
    case ProtoWellKnownType::floatValue: return Kind::float_;
    case ProtoWellKnownType::int64Value: return Kind::int64;
    case ProtoWellKnownType::uint64Value: return Kind::uint64;
    case ProtoWellKnownType::int32Value: return Kind::int32;
    case ProtoWellKnownType::uint32Value: return Kind::uint32;
    case ProtoWellKnownType::boolValue: return Kind::bool_;
    case ProtoWellKnownType::stringValue: return Kind::string;
    case ProtoWellKnownType::bytesValue: return Kind::bytes;
    // Both callers handle the seven kinds that aren't wrappers before they get here. A new kind
    // without a case of its own in their switches would be treated as a double.
    default: return Kind::double_;
    }
}

// The last non-empty part of a type URL split at "/", one leading "." removed.
std::string typeNameOfURL(const std::string& url)
{
    std::string_view last;
    std::size_t start = 0;
    // Ends because start becomes size + 1 after the last part. For "a/b/" the parts are "a", "b"
    // and an empty one that is skipped, which leaves "b".
    while (start <= url.size()) {
        std::size_t slash = url.find('/', start);
        if (slash == std::string::npos)
            slash = url.size();
        if (slash > start)
            last = std::string_view(url).substr(start, slash - start);
        start = slash + 1;
    }
    // An empty URL or one made of slashes alone has no part to take, so the whole text serves as
    // the name and the schema lookup decides.
    std::string_view name = last.empty() ? std::string_view(url) : last;
    if (!name.empty() && name.front() == '.')
        name.remove_prefix(1);
    // The views point into url, so the name is copied before it leaves.
    return std::string(name);
}

// Writes key, length, then the bytes: field 2 with three bytes starts with 0x12 0x03. The data
// must not lie inside out, because out may reallocate while it grows.
void appendLengthDelimited(int number, const std::uint8_t* data, std::size_t size, Bytes& out)
{
    appendKey(number, WireType::lengthDelimited, out);
    appendVarint(size, out);
    out.insert(out.end(), data, data + size);
}

void appendLengthDelimited(int number, const Bytes& bytes, Bytes& out)
{
    appendLengthDelimited(number, bytes.data(), bytes.size(), out);
}

void appendLengthDelimited(int number, std::string_view text, Bytes& out)
{
    appendLengthDelimited(number, reinterpret_cast<const std::uint8_t*>(text.data()), text.size(), out);
}

// As this never returns, callers can use the checked value right after a failed test would have
// thrown, such as parsed->seconds, without an else.
[[noreturn]] void throwCodecError(const std::string& path, std::string reason) { throw ProtoCodecError(path, std::move(reason)); }

} // namespace

// MARK: - Bytes to JSON

std::optional<ProtoJSON> ProtoCodec::decodeWellKnown(ProtoWellKnownType kind, const std::vector<WireField>& fields,
                                                     const ProtoMessageType&, int depth) const
{
    // Content that can't be shown gives nullopt, for example a field mask path that jsonPath turns
    // down or an Any of an unknown type. Nesting beyond the limit throws instead.
    switch (kind) {
    case ProtoWellKnownType::timestamp:
    case ProtoWellKnownType::duration: {
        const WireField* s = lastField(fields, 1, WireType::varint);
        const WireField* n = lastField(fields, 2, WireType::varint);
        // A missing field counts as 0, so an empty Timestamp is the epoch and an empty Duration is
        // zero. The cast turns the 64 varint bits back into a signed number.
        const auto seconds = static_cast<std::int64_t>(s ? s->integer : 0);
        // A negative int32 travels sign-extended to 64 bits. Cutting it to the low 32 bits first
        // restores it: 0xFFFFFFFFFFFFFFFF becomes 0xFFFFFFFF, which is -1.
        const auto nanos = static_cast<std::int32_t>(static_cast<std::uint32_t>(n ? n->integer : 0));
        auto text = kind == ProtoWellKnownType::timestamp ? ProtoWellKnown::timestampText(seconds, nanos)
                                                          : ProtoWellKnown::durationText(seconds, nanos);
        if (!text)
            return std::nullopt;
        return ProtoJSON::string(std::move(*text));
    }
    case ProtoWellKnownType::fieldMask: {
        std::string joined;
        // Kept apart from joined.empty(), which would still be true after a first path that is
        // empty text and would then lose the comma.
        bool first = true;
        for (const WireField& f : fields) {
            if (f.number != 1 || f.type != WireType::lengthDelimited)
                continue;
            // One path without a JSON form refuses the whole mask, rather than leaving that path
            // out unnoticed.
            auto path = ProtoWellKnown::jsonPath(utf8Text(f.bytes));
            if (!path)
                return std::nullopt;
            if (!first)
                joined.push_back(',');
            joined += *path;
            first = false;
        }
        return ProtoJSON::string(std::move(joined));
    }
    case ProtoWellKnownType::value:
        return decodeValue(fields, depth);
    case ProtoWellKnownType::struct_:
        return decodeStruct(fields, depth);
    case ProtoWellKnownType::listValue: {
        ProtoJSON::Array elements;
        for (const WireField& f : fields)
            if (f.number == 1 && f.type == WireType::lengthDelimited)
                elements.push_back(decodeValue(readFields(f.bytes), depth + 1));
        return ProtoJSON::array(std::move(elements));
    }
    case ProtoWellKnownType::any:
        return decodeAny(fields, depth);
    default: {
        const ProtoField field = wrapperField(wrapperKind(kind));
        // Goes backwards so that the last usable occurrence of field 1 wins.
        for (auto it = fields.rbegin(); it != fields.rend(); ++it)
            if (it->number == 1 && accepts(field, it->type))
                return singleValue(*it, field, depth);
        // A field holding its default may be left off the wire, so an empty wrapper still stands
        // for a value: an empty Int32Value is 0, not a missing number.
        return defaultValue(field);
    }
    }
}

// A Value is a oneof with the numbers 1 null, 2 number, 3 string, 4 bool, 5 struct and 6 list. The
// scan runs from the back because the member set last is the one that counts; numbers outside 1 to
// 6 are unknown fields and skipped.
ProtoJSON ProtoCodec::decodeValue(const std::vector<WireField>& fields, int depth) const
{
    // Bounds the recursion on deeply nested input: depth 99 still passes and 100 throws.
    // decodeStruct makes the same test, since the two call each other.
    if (depth > 99)
        throw ProtoWireError::messagesNestedTooDeep();
    for (auto it = fields.rbegin(); it != fields.rend(); ++it) {
        const WireField& f = *it;
        if (f.number < 1 || f.number > 6)
            continue;
        switch (f.number) {
        case 1:
            return ProtoJSON::null();
        case 2:
            if (f.type == WireType::fixed64) {
                double d;
                // Copies the bit pattern, as a pointer cast from integer to double would break the
                // aliasing rules.
                std::memcpy(&d, &f.integer, sizeof d);
                return doubleValue(d);
            }
            return ProtoJSON::null();
        case 3:
            return f.type == WireType::lengthDelimited ? ProtoJSON::string(utf8Text(f.bytes)) : ProtoJSON::null();
        case 4:
            return f.type == WireType::varint ? ProtoJSON::boolean(f.integer != 0) : ProtoJSON::null();
        case 5:
            // An object costs two levels, one for the Struct here and one for each member's Value
            // in decodeStruct. encodeValueMessage adds the same two at once.
            return f.type == WireType::lengthDelimited ? decodeStruct(readFields(f.bytes), depth + 1) : ProtoJSON::null();
        case 6: {
            if (f.type != WireType::lengthDelimited)
                return ProtoJSON::null();
            ProtoJSON::Array elements;
            for (const WireField& element : readFields(f.bytes))
                if (element.number == 1 && element.type == WireType::lengthDelimited)
                    elements.push_back(decodeValue(readFields(element.bytes), depth + 1));
            return ProtoJSON::array(std::move(elements));
        }
        }
    }
    // A Value with no member set, such as one of zero bytes, becomes null.
    return ProtoJSON::null();
}

// A Struct is a map, sent as repeated field 1. Each entry is a small message with the key in field
// 1 and the Value in field 2.
ProtoJSON ProtoCodec::decodeStruct(const std::vector<WireField>& fields, int depth) const
{
    if (depth > 99)
        throw ProtoWireError::messagesNestedTooDeep();
    ProtoJSON::Object members;
    for (const WireField& f : fields) {
        if (f.number != 1 || f.type != WireType::lengthDelimited)
            continue;
        // Declared inside the loop so that each entry starts afresh: an entry without a key gets
        // "" and one without a value gets null.
        std::string key;
        Bytes value;
        bool hasValue = false;
        for (const WireField& inner : readFields(f.bytes)) {
            if (inner.type != WireType::lengthDelimited)
                continue;
            if (inner.number == 1) {
                key = utf8Text(inner.bytes);
            } else if (inner.number == 2) {
                // Protobuf merges repeated occurrences of a singular message field, and joining
                // their encoded bytes before parsing has the same effect.
                value.insert(value.end(), inner.bytes.begin(), inner.bytes.end());
                hasValue = true;
            }
        }
        members.push_back({std::move(key), hasValue ? decodeValue(readFields(value), depth + 1) : ProtoJSON::null()});
    }
    // A key can occur in several entries on the wire, so the list goes through uniqueMembers
    // before it becomes an object.
    return ProtoJSON::object(uniqueMembers(std::move(members)));
}

std::optional<ProtoJSON> ProtoCodec::decodeAny(const std::vector<WireField>& fields, int depth) const
{
    std::string url;
    Bytes payload;
    for (const WireField& f : fields) {
        if (f.type != WireType::lengthDelimited)
            continue;
        if (f.number == 1)
            url = utf8Text(f.bytes);
        else if (f.number == 2)
            payload.insert(payload.end(), f.bytes.begin(), f.bytes.end());
    }
    // No type and no payload is the default Any, written as {}, which encodeAny turns back into
    // zero bytes. A payload without a type can't be read.
    if (url.empty()) {
        if (payload.empty())
            return ProtoJSON::object();
        return std::nullopt;
    }
    const ProtoMessageType* type = m_schema->message(typeNameOfURL(url));
    if (!type)
        return std::nullopt;
    ProtoJSON decoded = decodeMessage(payload, *type, depth + 1);
    ProtoJSON::Object members;
    members.push_back({"@type", ProtoJSON::string(url)});
    // The JSON of a well-known type is often not an object, so it can't be spread out beside
    // "@type". A Duration, say, becomes {"@type": …, "value": "1.5s"}.
    if (wellKnownTypeFromName(type->fullName)) {
        members.push_back({"value", std::move(decoded)});
        return ProtoJSON::object(std::move(members));
    }
    if (decoded.kind() != ProtoJSON::Kind::object)
        return std::nullopt;
    // The members are moved out of decoded, which isn't used again; "@type" stays in front of
    // them.
    for (ProtoJSON::Member& m : decoded.objectValue())
        members.push_back(std::move(m));
    return ProtoJSON::object(std::move(members));
}

// MARK: - JSON to bytes

void ProtoCodec::encodeWellKnown(ProtoWellKnownType kind, const ProtoJSON& json, const std::string& path, int depth,
                                 Bytes& out) const
{
    // Every branch appends to out and clears nothing. Struct, list and field mask write piece by
    // piece, so a throw at a later element leaves the earlier ones in out.
    switch (kind) {
    case ProtoWellKnownType::any:
        encodeAny(json, path, depth, out);
        return;
    case ProtoWellKnownType::timestamp:
    case ProtoWellKnownType::duration: {
        const bool isTime = kind == ProtoWellKnownType::timestamp;
        // Stays empty for JSON that isn't a string as well as for text that doesn't parse, so both
        // end in the same error.
        std::optional<SecondsNanos> parsed;
        if (json.kind() == ProtoJSON::Kind::string)
            parsed = isTime ? ProtoWellKnown::parseTimestamp(json.stringValue())
                            : ProtoWellKnown::parseDuration(json.stringValue());
        if (!parsed)
            throwCodecError(path, isTime ? trFormat("expected a time such as “2026-11-24T10:44:02Z”, got %1", {describe(json)})
                              : trFormat("expected a duration such as “1.5s”, got %1", {describe(json)}));
        ProtoWellKnown::appendSecondsNanos(parsed->seconds, parsed->nanos, out);
        return;
    }
    case ProtoWellKnownType::struct_: {
        if (json.kind() != ProtoJSON::Kind::object)
            throwCodecError(path, trFormat("expected an object, got %1", {describe(json)}));
        Bytes entry;
        Bytes value;
        for (const ProtoJSON::Member& member : json.objectValue()) {
            // Both buffers are reused from member to member and must be emptied, or an entry would
            // carry the bytes of those before it.
            entry.clear();
            value.clear();
            appendLengthDelimited(1, member.key, entry);
            ProtoWellKnown::encodeValueMessage(member.value, memberPath(path, member.key), depth + 1, value);
            // The entry needs its length in front, so it is completed before it goes to out. {"a":
            // null} gives the entry 0A 01 61 12 02 08 00, written as 0A 07 and those seven bytes.
            appendLengthDelimited(2, value, entry);
            appendLengthDelimited(1, entry, out);
        }
        return;
    }
    case ProtoWellKnownType::value:
        ProtoWellKnown::encodeValueMessage(json, path, depth, out);
        return;
    case ProtoWellKnownType::listValue: {
        if (json.kind() != ProtoJSON::Kind::array)
            throwCodecError(path, trFormat("expected an array, got %1", {describe(json)}));
        Bytes element;
        const ProtoJSON::Array& elements = json.arrayValue();
        for (std::size_t i = 0; i < elements.size(); ++i) {
            element.clear();
            ProtoWellKnown::encodeValueMessage(elements[i], elementPath(path, i), depth + 1, element);
            appendLengthDelimited(1, element, out);
        }
        return;
    }
    case ProtoWellKnownType::fieldMask: {
        if (json.kind() != ProtoJSON::Kind::string)
            throwCodecError(path, trFormat("expected paths such as “name,address.city”, got %1", {describe(json)}));
        const std::string& text = json.stringValue();
        std::size_t start = 0;
        // Splits at commas and skips empty pieces: "a,,b" gives two paths, and "" gives an empty
        // mask with no bytes at all.
        while (start <= text.size()) {
            std::size_t comma = text.find(',', start);
            if (comma == std::string::npos)
                comma = text.size();
            const std::string_view piece = std::string_view(text).substr(start, comma - start);
            // Moves on before the continue below; otherwise an empty piece would be found again
            // without end.
            start = comma + 1;
            if (piece.empty())
                continue;
            auto converted = ProtoWellKnown::protoPath(piece);
            if (!converted)
                throwCodecError(path, trFormat("“%1” isn’t a path in lowerCamelCase", {piece}));
            appendLengthDelimited(1, *converted, out);
        }
        return;
    }
    default:
        // The body of a wrapper message is this one field, so encoding the field encodes the
        // message.
        encodeValue(json, wrapperField(wrapperKind(kind)), path, 0, false, out);
        return;
    }
}

void ProtoCodec::encodeAny(const ProtoJSON& json, const std::string& path, int depth, Bytes& out) const
{
    if (json.kind() != ProtoJSON::Kind::object)
        throwCodecError(path, trFormat("expected an object with “@type”, got %1", {describe(json)}));
    const ProtoJSON::Object& members = json.objectValue();
    // {} is the empty Any: what the decoder gives for one and what example messages hold.
    if (members.empty())
        return;
    // The index one past the end means that no "@type" was found.
    std::size_t typeIndex = members.size();
    for (std::size_t i = 0; i < members.size(); ++i)
        if (members[i].key == "@type") {
            // The first "@type" counts. A second one would stay in rest and be encoded as a member
            // of the message.
            typeIndex = i;
            break;
        }
    // The comparison with size() has to come first, as it keeps members[typeIndex] from reading
    // past the end.
    if (typeIndex == members.size() || members[typeIndex].value.kind() != ProtoJSON::Kind::string)
        throwCodecError(path, trFormat("“@type” is missing, such as “%1”", {"type.googleapis.com/lab.v1.Sample"}));
    const std::string& url = members[typeIndex].value.stringValue();
    ProtoJSON::Object rest;
    rest.reserve(members.size() - 1);
    for (std::size_t i = 0; i < members.size(); ++i)
        if (i != typeIndex)
            rest.push_back(members[i]);
    const std::string typeName = typeNameOfURL(url);
    const ProtoMessageType* type = m_schema->message(typeName);
    if (!type)
        throwCodecError(memberPath(path, "@type"), trFormat("the description of %1 is missing", {typeName}));
    // The body is encoded before out is touched, so a failure inside it leaves no half-written Any
    // behind.
    Bytes body;
    if (!wellKnownTypeFromName(type->fullName)) {
        // The message's fields stand beside "@type" in the same object, so their errors keep the
        // path of the Any itself.
        encodeMessage(ProtoJSON::object(std::move(rest)), *type, path, depth + 1, body);
    } else {
        // Exactly one other member is accepted, so stray members are reported and not dropped. The
        // size test also guards front().
        if (rest.size() != 1 || rest.front().key != "value")
            throwCodecError(path, trFormat("an Any of %1 holds its JSON in “value”", {typeName}));
        encodeMessage(rest.front().value, *type, memberPath(path, "value"), depth + 1, body);
    }
    // Writes the URL as it was given, not the shortened typeName, so that decoding yields the same
    // "@type".
    appendLengthDelimited(1, url, out);
    // An empty body can be left out because decodeAny reads a missing payload as zero bytes.
    if (!body.empty())
        appendLengthDelimited(2, body, out);
}

namespace ProtoWellKnown {

// Writes at least two bytes for any value, null included, since a Value with no member set is not
// the same message as an explicit null. The keys are number * 8 + wire type: 0x08 is field 1 as
// varint, 0x20 field 4 as varint, 0x11 field 2 as fixed64.
void encodeValueMessage(const ProtoJSON& value, const std::string& path, int depth, Bytes& out)
{
    if (depth > 99)
        throwCodecError(path, tr("nested too deep"));
    switch (value.kind()) {
    case ProtoJSON::Kind::null:
        out.push_back(0x08);
        out.push_back(0x00);
        return;
    case ProtoJSON::Kind::bool_:
        out.push_back(0x20);
        out.push_back(value.boolValue() ? 1 : 0);
        return;
    case ProtoJSON::Kind::number: {
        const std::string& text = value.numberText();
        double d = 0;
        // from_chars ignores the locale, so "." is the decimal point everywhere. The pointer test
        // after it makes sure that the whole text was used.
        const auto parsed = std::from_chars(text.data(), text.data() + text.size(), d);
        if (parsed.ec != std::errc() || parsed.ptr != text.data() + text.size() || !std::isfinite(d))
            throwCodecError(path, trFormat("%1 is too large", {text}));
        std::uint64_t bits;
        std::memcpy(&bits, &d, sizeof bits);
        out.push_back(0x11);
        appendFixed64(bits, out);
        return;
    }
    case ProtoJSON::Kind::string:
        appendLengthDelimited(3, value.stringValue(), out);
        return;
    case ProtoJSON::Kind::object: {
        Bytes structBytes;
        Bytes entry;
        Bytes inner;
        for (const ProtoJSON::Member& member : value.objectValue()) {
            entry.clear();
            inner.clear();
            appendLengthDelimited(1, member.key, entry);
            // Two levels, one for the Struct and one for the member's Value. Counting from 0, the
            // fiftieth nested object is at 98 and can only be empty, as its members would be at
            // 100.
            encodeValueMessage(member.value, ProtoCodec::memberPath(path, member.key), depth + 2, inner);
            appendLengthDelimited(2, inner, entry);
            appendLengthDelimited(1, entry, structBytes);
        }
        // Written even when there are no members: {} becomes 2A 00, which keeps it apart from
        // null. An empty array likewise becomes 32 00.
        appendLengthDelimited(5, structBytes, out);
        return;
    }
    case ProtoJSON::Kind::array: {
        Bytes list;
        Bytes inner;
        const ProtoJSON::Array& elements = value.arrayValue();
        for (std::size_t i = 0; i < elements.size(); ++i) {
            inner.clear();
            encodeValueMessage(elements[i], ProtoCodec::elementPath(path, i), depth + 2, inner);
            appendLengthDelimited(1, inner, list);
        }
        appendLengthDelimited(6, list, out);
        return;
    }
    }
}

} // namespace ProtoWellKnown

// MARK: - Example messages

ProtoJSON ProtoCodec::templateFor(std::string_view typeName) const
{
    const ProtoMessageType* type = m_schema->message(typeName);
    if (!type)
        return ProtoJSON::object();
    return messageTemplate(*type, {});
}

// visited holds the types on the way down to this one. It is taken by value, so each branch has
// its own set: a type used by two sibling fields is expanded in both, and only a type inside
// itself is cut short. A Node with a Node field child gives {"child": {}}.
ProtoJSON ProtoCodec::messageTemplate(const ProtoMessageType& type, std::set<std::string> visited) const
{
    if (auto kind = wellKnownTypeFromName(type.fullName))
        return wellKnownTemplate(*kind);
    // Besides recursion this limits depth: twelve nested types are expanded and the thirteenth
    // becomes {}.
    if (visited.count(type.fullName) || visited.size() > 11)
        return ProtoJSON::object();
    visited.insert(type.fullName);
    ProtoJSON::Object members;
    std::set<int> shownOneofs;
    for (const ProtoField& field : type.fields) {
        // insert reports false for a oneof already seen, so only its first field appears; a
        // message can't have two of them set.
        if (field.oneof && !shownOneofs.insert(*field.oneof).second)
            continue;
        ProtoJSON value;
        // Has to come before the isRepeated test, because a map field is itself a repeated field
        // of entry messages and would otherwise be shown as an array.
        if (const ProtoMessageType* entry = mapEntryType(field)) {
            const ProtoField* keyField = entry->field(1);
            const ProtoField* valueField = entry->field(2);
            if (!keyField || !valueField) {
                value = ProtoJSON::object();
            } else {
                // JSON keys are strings, so the sample key must be text that reads as the key's
                // kind: "true" for bool and "0" for the integers.
                const std::string key = keyField->kind == Kind::bool_ ? "true"
                    : keyField->kind == Kind::string                 ? "key"
                                                                     : "0";
                value = ProtoJSON::object({{key, fieldTemplate(*valueField, visited)}});
            }
        } else if (field.isRepeated) {
            value = ProtoJSON::array({fieldTemplate(field, visited)});
        } else {
            value = fieldTemplate(field, visited);
        }
        members.push_back({field.jsonName, std::move(value)});
    }
    return ProtoJSON::object(std::move(members));
}

ProtoJSON ProtoCodec::fieldTemplate(const ProtoField& field, const std::set<std::string>& visited) const
{
    switch (field.kind) {
    case Kind::bool_:
        return ProtoJSON::boolean(false);
    case Kind::string:
    case Kind::bytes:
        return ProtoJSON::string("");
    // Protobuf JSON writes 64-bit integers as strings, because many readers keep numbers as
    // doubles, which are exact only up to 2^53.
    case Kind::int64: case Kind::uint64: case Kind::fixed64: case Kind::sfixed64: case Kind::sint64:
        return ProtoJSON::string("0");
    case Kind::message:
    case Kind::group: {
        const ProtoMessageType* type = field.typeName ? m_schema->message(*field.typeName) : nullptr;
        if (!type)
            return ProtoJSON::object();
        return messageTemplate(*type, visited);
    }
    case Kind::enumeration: {
        // The JSON form of NullValue is null and not the name of its value, so it is tested before
        // the enum lookup.
        if (field.typeName && *field.typeName == "google.protobuf.NullValue")
            return ProtoJSON::null();
        const ProtoEnumType* e = field.typeName ? m_schema->enumType(*field.typeName) : nullptr;
        // The first declared value is the default of an enum. Without a known enum the number 0 is
        // used, since enums may be given as numbers too.
        if (e && !e->values.empty())
            return ProtoJSON::string(e->values.front().name);
        return ProtoJSON::number("0");
    }
    default:
        return ProtoJSON::number("0");
    }
}

ProtoJSON ProtoCodec::wellKnownTemplate(ProtoWellKnownType kind)
{
    // Lists each kind without a default, so a compiler that checks switches can point out a newly
    // added kind. The return at the end serves values outside the list.
    switch (kind) {
    case ProtoWellKnownType::any: return ProtoJSON::object();
    case ProtoWellKnownType::timestamp: return ProtoJSON::string("1970-01-01T00:00:00Z");
    case ProtoWellKnownType::duration: return ProtoJSON::string("0s");
    case ProtoWellKnownType::struct_: return ProtoJSON::object();
    case ProtoWellKnownType::value: return ProtoJSON::null();
    case ProtoWellKnownType::listValue: return ProtoJSON::array();
    case ProtoWellKnownType::fieldMask: return ProtoJSON::string("");
    case ProtoWellKnownType::doubleValue:
    case ProtoWellKnownType::floatValue:
    case ProtoWellKnownType::int32Value:
    case ProtoWellKnownType::uint32Value: return ProtoJSON::number("0");
    case ProtoWellKnownType::int64Value:
    case ProtoWellKnownType::uint64Value: return ProtoJSON::string("0");
    case ProtoWellKnownType::boolValue: return ProtoJSON::boolean(false);
    case ProtoWellKnownType::stringValue:
    case ProtoWellKnownType::bytesValue: return ProtoJSON::string("");
    }
    return ProtoJSON::object();
}

} // namespace TrevixProto
