/*
 * Reads serialized protobuf descriptors into plain structs. The decoders call one another down the
 * message tree, and each passes its bytes to forEachField, which drives the wire reader and
 * enforces the nesting limit, so every descent has to hand on depth + 1. A field with an unlisted
 * number or an unexpected wire type is dropped without an error, and a singular value that occurs
 * twice keeps the last one accepted. Malformed wire data leaves as an exception, so a caller gets
 * a whole result or none.
 */
#include <proto/Descriptor.h>

namespace TrevixProto {

FeatureSetProto FeatureSetProto::overriddenBy(const FeatureSetProto& other) const
{
    // Starts from our values, so a feature that other leaves unset is inherited. A feature set to
    // 0 counts as set and does replace ours.
    FeatureSetProto out = *this;
    if (other.fieldPresence)
        out.fieldPresence = other.fieldPresence;
    if (other.enumType)
        out.enumType = other.enumType;
    if (other.repeatedFieldEncoding)
        out.repeatedFieldEncoding = other.repeatedFieldEncoding;
    if (other.messageEncoding)
        out.messageEncoding = other.messageEncoding;
    return out;
}

namespace {

// Walks the fields of one message; repeated occurrences of a singular message field
// merge into the same value, as protobuf parsing does.
template<typename Handler>
void forEachField(ByteSlice bytes, int depth, Handler&& handle)
{
    // The outermost message has depth 0, so depths 0 to 99 give the limit of 100 levels. This
    // check also bounds the recursion of decodeMessage on hostile nesting.
    if (depth > 99)
        throw ProtoWireError::messagesNestedTooDeep();
    WireReader reader(bytes);
    while (!reader.atEnd()) {
        const WireField field = reader.readField(0);
        // An end marker met at this level has no start within this message.
        if (field.type == WireType::endGroup)
            throw ProtoWireError::groupEndsNeverStarted();
        handle(field);
    }
}

bool isLength(const WireField& f) { return f.type == WireType::lengthDelimited; }
bool isVarint(const WireField& f) { return f.type == WireType::varint; }
std::string text(const WireField& f) { return std::string(f.bytes.begin(), f.bytes.end()); }
// Keeps the low 32 bits: a negative int32 travels as a sign-extended 64-bit varint, so -1 arrives
// as 64 one bits and comes out as -1 again.
std::int32_t int32(const WireField& f) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(f.integer)); }

// A closed enum value in range, else none (an unknown value is an unknown field).
std::optional<int> enumIn(const WireField& f, int low, int high)
{
    const std::int32_t v = int32(f);
    if (v < low || v > high)
        return std::nullopt;
    return v;
}

// Sets just the features that occur with a value in range. An out-of-range value leaves whatever
// an earlier occurrence stored, which is why out is updated in place and not reset first. The
// lower bound 0 lets an explicit "unknown" through as a set value.
void decodeFeatures(ByteSlice bytes, FeatureSetProto& out, int depth)
{
    forEachField(bytes, depth, [&](const WireField& f) {
        if (!isVarint(f))
            return;
        switch (f.number) {
        case 1:
            if (auto v = enumIn(f, 0, 3))
                out.fieldPresence = v;
            break;
        case 2:
            if (auto v = enumIn(f, 0, 2))
                out.enumType = v;
            break;
        case 3:
            if (auto v = enumIn(f, 0, 2))
                out.repeatedFieldEncoding = v;
            break;
        case 5:
            if (auto v = enumIn(f, 0, 2))
                out.messageEncoding = v;
            break;
        default:
            break;
        }
    });
}

// Options messages: only `features` (at the given field number) and the few flags read.
void decodeOptionsFeatures(ByteSlice bytes, int featuresNumber, FeatureSetProto& features, int depth,
                           int flagNumber = 0, std::optional<bool>* flag = nullptr)
{
    // Both results build on what the caller passes in: a second options occurrence adds to the
    // features of the first, and the flag stays untouched when it doesn't occur. The number of
    // `features` differs per options message (21 for fields, 7 for enums, 12 for messages, 50 for
    // files), so the caller supplies it.
    forEachField(bytes, depth, [&](const WireField& f) {
        if (f.number == featuresNumber && isLength(f))
            decodeFeatures(f.bytes, features, depth + 1);
        else if (flag && f.number == flagNumber && isVarint(f))
            *flag = f.integer != 0;
    });
}

void decodeField(ByteSlice bytes, FieldDescriptorProto& out, int depth)
{
    forEachField(bytes, depth, [&](const WireField& f) {
        switch (f.number) {
        case 1: if (isLength(f)) out.name = text(f); break;
        case 2: if (isLength(f)) out.extendee = text(f); break;
        case 3: if (isVarint(f)) out.number = int32(f); break;
        // Labels and types have no zero value, so the range starts at 1; a 0 or a 19 in the type
        // leaves the optional empty.
        case 4: if (isVarint(f)) if (auto v = enumIn(f, 1, 3)) out.label = v; break;
        case 5: if (isVarint(f)) if (auto v = enumIn(f, 1, 18)) out.type = v; break;
        case 6: if (isLength(f)) out.typeName = text(f); break;
        case 7: if (isLength(f)) out.defaultValue = text(f); break;
        // Field 2 of the options is the packed flag. It stays an optional so that an explicit
        // false differs from no statement at all.
        case 8: if (isLength(f)) decodeOptionsFeatures(f.bytes, 21, out.features, depth + 1, 2, &out.packed); break;
        case 9: if (isVarint(f)) out.oneofIndex = int32(f); break;
        case 10: if (isLength(f)) out.jsonName = text(f); break;
        case 17: if (isVarint(f)) out.proto3Optional = f.integer != 0; break;
        default: break;
        }
    });
}

void decodeEnumValue(ByteSlice bytes, EnumValueDescriptorProto& out, int depth)
{
    forEachField(bytes, depth, [&](const WireField& f) {
        if (f.number == 1 && isLength(f))
            out.name = text(f);
        else if (f.number == 2 && isVarint(f))
            out.number = int32(f);
    });
}

void decodeEnum(ByteSlice bytes, EnumDescriptorProto& out, int depth)
{
    forEachField(bytes, depth, [&](const WireField& f) {
        if (!isLength(f))
            return;
        if (f.number == 1)
            out.name = text(f);
        else if (f.number == 2)
            decodeEnumValue(f.bytes, out.value.emplace_back(), depth + 1);
        else if (f.number == 3)
            decodeOptionsFeatures(f.bytes, 7, out.features, depth + 1);
    });
}

void decodeMessage(ByteSlice bytes, DescriptorProto& out, int depth)
{
    forEachField(bytes, depth, [&](const WireField& f) {
        if (!isLength(f))
            return;
        switch (f.number) {
        case 1: out.name = text(f); break;
        case 2: decodeField(f.bytes, out.field.emplace_back(), depth + 1); break;
        // The reference from emplace_back stays valid during the recursive call, since that call
        // grows the vectors of the new child and not this one.
        case 3: decodeMessage(f.bytes, out.nestedType.emplace_back(), depth + 1); break;
        case 4: decodeEnum(f.bytes, out.enumType.emplace_back(), depth + 1); break;
        case 7: {
            // A local optional tells an absent flag from false: options split over two
            // occurrences, the first with the flag true and the second without it, keep mapEntry
            // true.
            std::optional<bool> mapEntry;
            decodeOptionsFeatures(f.bytes, 12, out.features, depth + 1, 7, &mapEntry);
            if (mapEntry)
                out.mapEntry = *mapEntry;
            break;
        }
        case 8: {
            // Fields refer to a oneof by its position in this list, so each occurrence takes a
            // slot even when it carries no name.
            OneofDescriptorProto& oneof = out.oneofDecl.emplace_back();
            forEachField(f.bytes, depth + 1, [&](const WireField& g) {
                if (g.number == 1 && isLength(g))
                    oneof.name = text(g);
            });
            break;
        }
        default: break;
        }
    });
}

void decodeMethod(ByteSlice bytes, MethodDescriptorProto& out, int depth)
{
    forEachField(bytes, depth, [&](const WireField& f) {
        switch (f.number) {
        case 1: if (isLength(f)) out.name = text(f); break;
        case 2: if (isLength(f)) out.inputType = text(f); break;
        case 3: if (isLength(f)) out.outputType = text(f); break;
        case 5: if (isVarint(f)) out.clientStreaming = f.integer != 0; break;
        case 6: if (isVarint(f)) out.serverStreaming = f.integer != 0; break;
        default: break;
        }
    });
}

// Methods keep their order of declaration, as each occurrence of field 2 appends one.
void decodeService(ByteSlice bytes, ServiceDescriptorProto& out, int depth)
{
    forEachField(bytes, depth, [&](const WireField& f) {
        if (f.number == 1 && isLength(f))
            out.name = text(f);
        else if (f.number == 2 && isLength(f))
            decodeMethod(f.bytes, out.method.emplace_back(), depth + 1);
    });
}

// Takes the depth from its caller because a file can be the outermost message or an element of a
// set.
void decodeFile(ByteSlice bytes, FileDescriptorProto& out, int depth)
{
    forEachField(bytes, depth, [&](const WireField& f) {
        if (!isLength(f))
            return;
        switch (f.number) {
        case 1: out.name = text(f); break;
        case 2: out.package = text(f); break;
        case 3: out.dependency.push_back(text(f)); break;
        case 4: decodeMessage(f.bytes, out.messageType.emplace_back(), depth + 1); break;
        case 5: decodeEnum(f.bytes, out.enumType.emplace_back(), depth + 1); break;
        case 6: decodeService(f.bytes, out.service.emplace_back(), depth + 1); break;
        // File options have no flag to read, so the flag arguments keep their defaults and just
        // the features are taken.
        case 8: decodeOptionsFeatures(f.bytes, 50, out.features, depth + 1); break;
        case 12: out.syntax = text(f); break;
        default: break;
        }
    });
}

} // namespace

FileDescriptorProto FileDescriptorProto::decode(ByteSlice bytes)
{
    FileDescriptorProto file;
    decodeFile(bytes, file, 0);
    return file;
}

FileDescriptorSet FileDescriptorSet::decode(ByteSlice bytes)
{
    FileDescriptorSet set;
    forEachField(bytes, 0, [&](const WireField& f) {
        // The set itself occupies depth 0, so its files start at 1 and have one level less to nest
        // than a file decoded alone.
        if (f.number == 1 && isLength(f))
            decodeFile(f.bytes, set.file.emplace_back(), 1);
    });
    return set;
}

} // namespace TrevixProto
