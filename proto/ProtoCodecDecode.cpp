/*
 * Turns protobuf bytes into JSON with the schema as the only guide. A message is first split into
 * its wire fields; a well-known type may then claim its special JSON form, and otherwise
 * messageObject walks the schema's fields and collects the occurrences that belong to each.
 * fieldValue decides between map, list, merged message and single value, and sends nested messages
 * back through decodeMessage one level deeper. Output follows the order of fields in the schema,
 * not on the wire, and wire fields that the schema doesn't know or whose wire type doesn't fit are
 * left out. An empty optional from fieldValue means that the member is omitted.
 */
#include <proto/ProtoCodec.h>

#include <proto/Texts.h>
#include <json/JSONUTF8.h>
#include <platform/Base64.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <unordered_set>

namespace TrevixProto {

using Kind = ProtoField::Kind;

std::string ProtoCodecError::description() const
{
    if (path.empty())
        return reason;
    return path + ": " + reason;
}

ProtoJSON ProtoCodec::decode(ByteSlice bytes, std::string_view typeName) const
{
    const ProtoMessageType* type = m_schema->message(typeName);
    if (!type)
        throw ProtoCodecError("", trFormat("The description of %1 is missing.", {typeName}));
    return decodeMessage(bytes, *type, 0);
}

// Splits one level only: the payloads of nested messages stay undecoded until the schema tells
// what they are.
std::vector<WireField> ProtoCodec::readFields(ByteSlice bytes)
{
    std::vector<WireField> fields;
    // Most messages hold a handful of fields: room for them at once instead of growing from one.
    fields.reserve(std::min<std::size_t>(bytes.size() / 2, 8));
    WireReader reader(bytes);
    while (!reader.atEnd()) {
        WireField field = reader.readField(0);
        if (field.type == WireType::endGroup)
            throw ProtoWireError::groupEndsNeverStarted();
        fields.push_back(field);
    }
    return fields;
}

ProtoJSON ProtoCodec::decodeMessage(ByteSlice bytes, const ProtoMessageType& type, int depth) const
{
    // Depth 0 is the outermost message, which allows 100 levels. Each nested call must pass depth
    // + 1, or deep input could exhaust the stack.
    if (depth > 99)
        throw ProtoWireError::messagesNestedTooDeep();
    const std::vector<WireField> fields = readFields(bytes);
    // decodeWellKnown may decline by returning nothing; the message is then shown as an ordinary
    // object from the same fields.
    if (auto kind = wellKnownTypeFromName(type.fullName))
        if (auto json = decodeWellKnown(*kind, fields, type, depth))
            return std::move(*json);
    return messageObject(fields, type, depth);
}

// Tells whether an occurrence can hold a value of the field. Callers drop the ones that can't
// instead of misreading their bits.
bool ProtoCodec::accepts(const ProtoField& field, WireType wireType)
{
    WireType fits = WireType::varint;
    switch (field.kind) {
    case Kind::double_: case Kind::fixed64: case Kind::sfixed64: fits = WireType::fixed64; break;
    case Kind::float_: case Kind::fixed32: case Kind::sfixed32: fits = WireType::fixed32; break;
    case Kind::string: case Kind::message: case Kind::bytes: fits = WireType::lengthDelimited; break;
    case Kind::group: fits = WireType::startGroup; break;
    default: fits = WireType::varint; break;
    }
    if (wireType == fits)
        return true;
    // A repeated numeric field takes packed and unpacked data, whatever the schema declares:
    // repeated int32 accepts a varint as well as a length-delimited run. Strings, bytes, messages
    // and groups have no packed form.
    return field.isRepeated && wireType == WireType::lengthDelimited && fits != WireType::lengthDelimited
        && field.kind != Kind::group;
}

// A map is a repeated field whose message type is marked as a map entry. Null means "not a map",
// and also covers a type the schema doesn't have.
const ProtoMessageType* ProtoCodec::mapEntryType(const ProtoField& field) const
{
    if (!field.isRepeated || !field.typeName)
        return nullptr;
    const ProtoMessageType* entry = m_schema->message(*field.typeName);
    return entry && entry->isMapEntry ? entry : nullptr;
}

ProtoJSON ProtoCodec::messageObject(const std::vector<WireField>& fields, const ProtoMessageType& type, int depth) const
{
    // Wire positions grouped by field number, each group in wire order.
    std::vector<std::uint32_t> order(fields.size());
    for (std::uint32_t i = 0; i < order.size(); ++i)
        order[i] = i;
    // Encoders write fields in number order, so the sort is mostly a check.
    const auto byNumber = [&](std::uint32_t a, std::uint32_t b) { return fields[a].number < fields[b].number; };
    // The sort must be stable, as later steps take the last index of a group as the last
    // occurrence on the wire. Field numbers 3, 1, 3 give the order 1, 0, 2.
    if (!std::is_sorted(order.begin(), order.end(), byNumber))
        std::stable_sort(order.begin(), order.end(), byNumber);
    auto range = [&](int number) {
        return std::equal_range(order.begin(), order.end(), number, [&](const auto& a, const auto& b) {
            // equal_range calls the comparator with the number on either side. Indexes are
            // uint32_t and the number is int, so the argument type tells which is which.
            if constexpr (std::is_same_v<std::decay_t<decltype(a)>, int>)
                return a < fields[b].number;
            else
                return fields[a].number < b;
        });
    };

    // Of several members of one oneof, the one whose last occurrence comes last wins.
    std::vector<std::pair<const ProtoField*, std::int64_t>> choice(type.oneofs.size(), {nullptr, -1});
    for (const ProtoField& field : type.fields) {
        if (!field.oneof || *field.oneof < 0 || static_cast<std::size_t>(*field.oneof) >= choice.size())
            continue;
        auto [first, last] = range(field.number);
        if (first == last)
            continue;
        // Indexes ascend within a group, so the last one is the field's latest position on the
        // wire.
        const std::uint32_t lastIndex = *(last - 1);
        if (!accepts(field, fields[lastIndex].type))
            continue;
        auto& current = choice[static_cast<std::size_t>(*field.oneof)];
        if (static_cast<std::int64_t>(lastIndex) > current.second)
            current = {&field, lastIndex};
    }

    ProtoJSON::Object members;
    members.reserve(std::min(type.fields.size(), fields.size()));
    std::vector<const WireField*> gathered;
    for (const ProtoField& field : type.fields) {
        if (field.oneof) {
            const auto index = static_cast<std::size_t>(*field.oneof);
            // Passes over oneof members that lost, and those whose oneof index is out of range.
            // The index is compared as signed first, since a negative one would turn into a huge
            // size_t.
            if (*field.oneof < 0 || index >= choice.size() || choice[index].first != &field)
                continue;
        }
        auto [first, last] = range(field.number);
        // One vector serves all the fields, so it has to be emptied for each; clearing keeps its
        // capacity.
        gathered.clear();
        for (auto it = first; it != last; ++it)
            if (accepts(field, fields[*it].type))
                gathered.push_back(&fields[*it]);
        // fieldValue reads wires.back() for singular fields, so it must not be called with an
        // empty list.
        if (gathered.empty())
            continue;
        if (auto value = fieldValue(field, gathered, depth))
            members.push_back({field.jsonName, std::move(*value)});
    }
    return ProtoJSON::object(std::move(members));
}

namespace {

// Concatenating serialized messages merges them by the rules of protobuf: when the result is
// parsed, later singular values replace earlier ones and repeated fields append.
Bytes joinPayloads(const std::vector<const WireField*>& wires)
{
    std::size_t total = 0;
    for (const WireField* w : wires)
        total += w->bytes.size();
    Bytes joined;
    joined.reserve(total);
    for (const WireField* w : wires)
        joined.insert(joined.end(), w->bytes.begin(), w->bytes.end());
    return joined;
}

// Kinds whose payload is in WireField::bytes for each single value, so a length-delimited
// occurrence of them is one value and not a packed run. Groups belong here too, although their
// wire type differs.
bool isLengthKind(Kind kind)
{
    return kind == Kind::string || kind == Kind::group || kind == Kind::message || kind == Kind::bytes;
}

// Zero means that the kind is not of fixed width, which for a packed run means varints.
int fixedWidth(Kind kind)
{
    switch (kind) {
    case Kind::float_: case Kind::fixed32: case Kind::sfixed32: return 4;
    case Kind::double_: case Kind::fixed64: case Kind::sfixed64: return 8;
    default: return 0;
    }
}

// The number of values a repeated field's occurrences hold: one each, or for a packed run its
// fixed-width slots or the varints it ends (bytes without the continuation bit).
std::size_t repeatedCount(Kind kind, const std::vector<const WireField*>& wires)
{
    std::size_t count = 0;
    for (const WireField* w : wires) {
        if (isLengthKind(kind) || w->type != WireType::lengthDelimited) {
            ++count;
        } else if (const int width = fixedWidth(kind)) {
            count += w->bytes.size() / static_cast<std::size_t>(width);
        } else {
            // The bytes 01 96 01 hold two varints, 1 and 150: the first and third byte lack the
            // high bit. The count serves only to reserve space.
            for (const auto byte : w->bytes)
                count += (static_cast<std::uint8_t>(byte) & 0x80) == 0 ? 1 : 0;
        }
    }
    return count;
}

std::string numberString(std::int64_t v) { return std::to_string(v); }
std::string numberString(std::uint64_t v) { return std::to_string(v); }

} // namespace

std::optional<ProtoJSON> ProtoCodec::fieldValue(const ProtoField& field, const std::vector<const WireField*>& wires,
                                                int depth) const
{
    // Maps have to be tested before the repeated case, since a map field is repeated as well and
    // would come out as a list of entry objects.
    if (const ProtoMessageType* entryType = mapEntryType(field)) {
        ProtoJSON::Object members;
        members.reserve(wires.size());
        for (const WireField* w : wires) {
            // The entry isn't counted as a level of its own: it gets this depth, and a message
            // value inside it is decoded at depth + 1.
            auto [key, value] = mapEntry(*entryType, w->bytes, depth);
            members.push_back({std::move(key), std::move(value)});
        }
        if (members.empty())
            return std::nullopt;
        return ProtoJSON::object(uniqueMembers(std::move(members)));
    }
    if (field.isRepeated) {
        ProtoJSON::Array elements;
        elements.reserve(repeatedCount(field.kind, wires));
        if (field.kind == Kind::message || field.kind == Kind::group) {
            // The element type is looked up once for all of them.
            const ProtoMessageType* type = field.typeName ? m_schema->message(*field.typeName) : nullptr;
            // Without a known type the payload can't be interpreted, so it is shown as base64
            // instead of being lost.
            for (const WireField* w : wires)
                elements.push_back(type ? decodeMessage(w->bytes, *type, depth + 1) : ProtoJSON::string(KelvorPlatform::base64Encoded(w->bytes)));
            if (elements.empty())
                return std::nullopt;
            return ProtoJSON::array(std::move(elements));
        }
        // Packed and unpacked occurrences may be mixed; their values are appended in wire order.
        for (const WireField* w : wires) {
            if (isLengthKind(field.kind) || w->type != WireType::lengthDelimited) {
                elements.push_back(singleValue(*w, field, depth));
                continue;
            }
            // A packed run.
            const int width = fixedWidth(field.kind);
            WireReader run(w->bytes);
            while (!run.atEnd()) {
                std::uint64_t bits;
                // The width comes from the kind, since a packed run holds bare values without
                // keys.
                if (width == 4)
                    bits = loadFixed32(run.readBytes(4).data());
                else if (width == 8)
                    bits = loadFixed64(run.readBytes(8).data());
                else
                    bits = run.readVarint();
                elements.push_back(scalarValue(field, bits));
            }
        }
        if (elements.empty())
            return std::nullopt;
        return ProtoJSON::array(std::move(elements));
    }
    if (field.kind == Kind::message || field.kind == Kind::group) {
        const ProtoMessageType* type = field.typeName ? m_schema->message(*field.typeName) : nullptr;
        if (!type)
            return ProtoJSON::string(KelvorPlatform::base64Encoded(wires.back()->bytes));
        // The usual single occurrence is decoded from its own bytes, which saves the copy that
        // joining needs.
        if (wires.size() == 1)
            return decodeMessage(wires.front()->bytes, *type, depth + 1);
        // A singular message sent in pieces is one message. The joined bytes are kept in a local
        // so that they outlive the decoding that reads them.
        const Bytes joined = joinPayloads(wires);
        return decodeMessage(joined, *type, depth + 1);
    }
    // For a singular scalar, string or bytes field the last occurrence wins.
    const WireField& last = *wires.back();
    // Without presence a default value can't be told from an absent one, so it is omitted.
    // Floating values are compared by their bits, not numerically: -0.0 as a float is 0x80000000,
    // which is not zero, so it is kept and printed as -0.
    if (!field.hasPresence) {
        const bool isDefault = (field.kind == Kind::string || field.kind == Kind::bytes) ? last.bytes.empty()
            : field.kind == Kind::float_ ? static_cast<std::uint32_t>(last.integer) == 0
                                         : last.integer == 0;
        if (isDefault)
            return std::nullopt;
    }
    return singleValue(last, field, depth);
}

// Converts one unpacked occurrence. Kinds with a payload read wire.bytes; the rest read
// wire.integer, which holds varints and fixed-width bits alike.
ProtoJSON ProtoCodec::singleValue(const WireField& wire, const ProtoField& field, int depth) const
{
    switch (field.kind) {
    case Kind::message:
    case Kind::group: {
        const ProtoMessageType* type = field.typeName ? m_schema->message(*field.typeName) : nullptr;
        if (!type)
            return ProtoJSON::string(KelvorPlatform::base64Encoded(wire.bytes));
        return decodeMessage(wire.bytes, *type, depth + 1);
    }
    case Kind::bytes:
        return ProtoJSON::string(KelvorPlatform::base64Encoded(wire.bytes));
    case Kind::string:
        // Bytes on the wire needn't be valid UTF-8, but JSON text must be, so the string is passed
        // through repaired first.
        return ProtoJSON::string(KelvorJSON::jsonutf8::repaired(wire.bytes.data(), wire.bytes.size()));
    default:
        return scalarValue(field, wire.integer);
    }
}

ProtoJSON ProtoCodec::scalarValue(const ProtoField& field, std::uint64_t bits) const
{
    // The 32-bit kinds use just the low half. A negative int32 is sent as a 64-bit varint, and
    // cutting it gives the right value back.
    const auto low = static_cast<std::uint32_t>(bits);
    switch (field.kind) {
    case Kind::double_: {
        double d;
        std::memcpy(&d, &bits, sizeof d);
        return doubleValue(d);
    }
    case Kind::float_: {
        float f;
        std::memcpy(&f, &low, sizeof f);
        return floatValue(f);
    }
    case Kind::int64:
    case Kind::sfixed64:
        // 64-bit integers become JSON strings, as the protobuf JSON mapping has it: readers that
        // hold numbers as doubles would lose digits above 2^53.
        return ProtoJSON::string(numberString(static_cast<std::int64_t>(bits)));
    case Kind::sint64:
        // Undoes zigzag: the low bit is the sign, and ~(bits & 1) + 1 is all ones when it is set.
        // So 3 gives 1 ^ all ones = -2, and 4 gives 2 ^ 0 = 2. The arithmetic stays unsigned to
        // avoid signed overflow.
        return ProtoJSON::string(numberString(static_cast<std::int64_t>((bits >> 1) ^ (~(bits & 1) + 1))));
    case Kind::uint64:
    case Kind::fixed64:
        return ProtoJSON::string(numberString(bits));
    case Kind::int32:
    case Kind::sfixed32:
        return ProtoJSON::number(std::to_string(static_cast<std::int32_t>(low)));
    case Kind::sint32:
        return ProtoJSON::number(std::to_string(static_cast<std::int32_t>((low >> 1) ^ (~(low & 1) + 1))));
    case Kind::uint32:
    case Kind::fixed32:
        return ProtoJSON::number(std::to_string(low));
    case Kind::bool_:
        return ProtoJSON::boolean(bits != 0);
    case Kind::enumeration:
        return enumValue(field, static_cast<std::int32_t>(low));
    // singleValue and fieldValue handle these kinds before they get here, as their content isn't
    // in the bits.
    case Kind::string:
    case Kind::group:
    case Kind::message:
    case Kind::bytes:
        break;
    }
    return ProtoJSON::null();
}

namespace {
template<typename Float> ProtoJSON floatingValue(Float value, double integerBound)
{
    // JSON has no number for NaN or the infinities, so they are written as the strings the
    // protobuf JSON mapping uses.
    if (std::isnan(value))
        return ProtoJSON::string("NaN");
    if (std::isinf(value))
        return ProtoJSON::string(value > 0 ? "Infinity" : "-Infinity");
    // Whole numbers below the bound are written without exponent: 3.0 gives 3. The bound also
    // keeps the cast to int64 in range. From the bound on, to_chars picks the shorter form, so the
    // double 1e15 gives 1e+15.
    if (std::trunc(value) == value && std::fabs(static_cast<double>(value)) < integerBound) {
        // The integer conversion would drop the sign of negative zero.
        if (value == 0 && std::signbit(value))
            return ProtoJSON::number("-0");
        return ProtoJSON::number(std::to_string(static_cast<std::int64_t>(value)));
    }
    char buffer[64];
    // Gives the shortest text that reads back as the same value. It must get the value in its own
    // type: 0.1f gives 0.1, while widened to double it would give 0.10000000149011612.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return ProtoJSON::number(std::string(buffer, result.ptr));
}
} // namespace

ProtoJSON ProtoCodec::doubleValue(double value) { return floatingValue(value, 1e15); }
ProtoJSON ProtoCodec::floatValue(float value) { return floatingValue(value, 1e7); }

ProtoJSON ProtoCodec::enumValue(const ProtoField& field, std::int32_t number) const
{
    // NullValue stands for JSON null, whatever number was sent.
    if (field.typeName && *field.typeName == "google.protobuf.NullValue")
        return ProtoJSON::null();
    if (field.typeName)
        if (const ProtoEnumType* e = m_schema->enumType(*field.typeName))
            if (auto name = e->name(number))
                return ProtoJSON::string(std::move(*name));
    // A number without a name, or an enum the schema lacks, is kept as a plain number so that the
    // value isn't lost.
    return ProtoJSON::number(std::to_string(number));
}

// The JSON for a map key or value absent from its entry. The forms have to match those of
// scalarValue, which is why the 64-bit kinds give the string "0" and not a number.
ProtoJSON ProtoCodec::defaultValue(const ProtoField& field)
{
    switch (field.kind) {
    case Kind::int64: case Kind::uint64: case Kind::fixed64: case Kind::sfixed64: case Kind::sint64:
        return ProtoJSON::string("0");
    case Kind::bool_:
        return ProtoJSON::boolean(false);
    case Kind::string: case Kind::bytes:
        return ProtoJSON::string("");
    case Kind::message: case Kind::group:
        return ProtoJSON::object();
    default:
        return ProtoJSON::number("0");
    }
}

std::pair<std::string, ProtoJSON> ProtoCodec::mapEntry(const ProtoMessageType& entryType, ByteSlice entry,
                                                       int depth) const
{
    const ProtoField* keyField = entryType.field(1);
    const ProtoField* valueField = entryType.field(2);
    const std::vector<WireField> fields = readFields(entry);
    const WireField* keyWire = nullptr;
    std::vector<const WireField*> values;
    for (const WireField& f : fields) {
        // Of repeated keys the last counts, while all the values are collected, because a message
        // value in pieces has to be merged.
        if (f.number == 1 && keyField && accepts(*keyField, f.type))
            keyWire = &f;
        else if (f.number == 2 && valueField && accepts(*valueField, f.type))
            values.push_back(&f);
    }
    std::string key;
    if (keyField) {
        const ProtoJSON keyJSON = keyWire ? singleValue(*keyWire, *keyField, depth) : defaultValue(*keyField);
        // JSON member names are strings, so the key is turned into text: the bool key true becomes
        // "true" and the int32 key 5 becomes "5". An absent key gives the default, such as "0" or
        // "false".
        switch (keyJSON.kind()) {
        case ProtoJSON::Kind::bool_: key = keyJSON.boolValue() ? "true" : "false"; break;
        case ProtoJSON::Kind::number: key = keyJSON.numberText(); break;
        case ProtoJSON::Kind::string: key = keyJSON.stringValue(); break;
        default: break;
        }
    }
    if (!valueField)
        return {std::move(key), ProtoJSON::null()};
    if (valueField->kind == Kind::message || valueField->kind == Kind::group) {
        const ProtoMessageType* type = valueField->typeName ? m_schema->message(*valueField->typeName) : nullptr;
        if (!type)
            return {std::move(key), ProtoJSON::object()};
        if (values.size() == 1)
            return {std::move(key), decodeMessage(values.front()->bytes, *type, depth + 1)};
        // With no value at all the joined bytes are empty, and decoding them gives an empty
        // message in the form its type calls for, which for a well-known type may not be an
        // object.
        const Bytes joined = joinPayloads(values);
        return {std::move(key), decodeMessage(joined, *type, depth + 1)};
    }
    if (values.empty())
        return {std::move(key), defaultValue(*valueField)};
    return {std::move(key), singleValue(*values.back(), *valueField, depth)};
}

// Of members with equal keys keeps the last, at its own place: a, b, a becomes b, a with the value
// of the second a. This matches protobuf maps, where a later entry replaces an earlier one.
ProtoJSON::Object ProtoCodec::uniqueMembers(ProtoJSON::Object members)
{
    std::unordered_set<std::string_view> seen;
    bool repeats = false;
    // The common case without repeats ends after this scan and returns the members as they came.
    for (const auto& m : members)
        if (!seen.insert(m.key).second) {
            repeats = true;
            break;
        }
    if (!repeats)
        return members;
    seen.clear();
    std::vector<bool> keep(members.size(), false);
    // Going backwards makes the last occurrence the first one seen. The set holds views of the
    // keys, so no member may be moved before this loop is done.
    for (std::size_t i = members.size(); i-- > 0;)
        keep[i] = seen.insert(members[i].key).second;
    ProtoJSON::Object out;
    for (std::size_t i = 0; i < members.size(); ++i)
        if (keep[i])
            out.push_back(std::move(members[i]));
    return out;
}

} // namespace TrevixProto
