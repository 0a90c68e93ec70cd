#pragma once
#include <proto/ProtoJSON.h>
#include <proto/ProtoSchema.h>
#include <proto/ProtoWellKnown.h>
#include <proto/Wire.h>

#include <platform/Error.h>

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace TrevixProto {

// A problem in a JSON message, at a JSON path ("items[2].name"; empty for the whole message).
class ProtoCodecError final : public KelvorPlatform::Error {
public:
    ProtoCodecError(std::string path, std::string reason) : path(std::move(path)), reason(std::move(reason)) {}
    std::string path;
    std::string reason;
    // The path, ": " and the reason; the reason alone when the path is empty.
    std::string description() const override;
    bool operator==(const ProtoCodecError& other) const { return path == other.path && reason == other.reason; }
};

// Converts between protobuf bytes and JSON with a schema alone, without generated code.
// A light view over the schema: the schema must outlive the codec. Any thread.
class ProtoCodec {
public:
    explicit ProtoCodec(const ProtoSchema& schema) : m_schema(&schema) {}
    const ProtoSchema& schema() const { return *m_schema; }

    // Bytes to JSON. Throws ProtoCodecError (a missing top type) or ProtoWireError.
    ProtoJSON decode(ByteSlice bytes, std::string_view typeName) const;
    // JSON text to bytes. Throws ProtoJSONSyntaxError or ProtoCodecError.
    Bytes encode(std::string_view jsonText, std::string_view typeName) const;
    Bytes encode(const ProtoJSON& value, std::string_view typeName) const;
    // An example message naming every field with a placeholder of its kind. Never fails.
    ProtoJSON templateFor(std::string_view typeName) const;

    // The pieces below are shared by the well-known types and the tests.
    ProtoJSON decodeMessage(ByteSlice bytes, const ProtoMessageType& type, int depth) const;
    static std::vector<WireField> readFields(ByteSlice bytes);
    static bool accepts(const ProtoField& field, WireType wireType);
    ProtoJSON singleValue(const WireField& wire, const ProtoField& field, int depth) const;
    ProtoJSON scalarValue(const ProtoField& field, std::uint64_t bits) const;
    static ProtoJSON doubleValue(double value);
    static ProtoJSON floatValue(float value);
    ProtoJSON enumValue(const ProtoField& field, std::int32_t number) const;
    static ProtoJSON defaultValue(const ProtoField& field);
    static ProtoJSON::Object uniqueMembers(ProtoJSON::Object members);

    void encodeMessage(const ProtoJSON& value, const ProtoMessageType& type, const std::string& path, int depth,
                       Bytes& out) const;
    void encodeValue(const ProtoJSON& value, const ProtoField& field, const std::string& path, int depth, bool always,
                     Bytes& out) const;
    // Appends the wire bytes of a scalar without key; returns whether the value is the default.
    bool encodeScalar(const ProtoJSON& value, const ProtoField& field, const std::string& path, Bytes& out) const;
    static std::string describe(const ProtoJSON& value);
    static std::int64_t integer(const ProtoJSON& value, const std::string& path, std::int64_t min, std::int64_t max);
    static std::uint64_t unsignedInteger(const ProtoJSON& value, const std::string& path, std::uint64_t max);
    static double doubleNumber(const ProtoJSON& value, const std::string& path);
    std::int32_t enumNumber(const ProtoJSON& value, const ProtoField& field, const std::string& path) const;
    static std::optional<Bytes> base64Bytes(std::string_view text);
    static std::string noFieldReason(std::string_view key, const ProtoMessageType& type);
    static std::size_t editDistance(std::string_view a, std::string_view b);

    // Well-known types.
    std::optional<ProtoJSON> decodeWellKnown(ProtoWellKnownType kind, const std::vector<WireField>& fields,
                                             const ProtoMessageType& type, int depth) const;
    void encodeWellKnown(ProtoWellKnownType kind, const ProtoJSON& json, const std::string& path, int depth,
                         Bytes& out) const;

    static std::string memberPath(const std::string& path, std::string_view key);
    static std::string elementPath(const std::string& path, std::size_t index);
    static std::string entryPath(const std::string& path, std::string_view key);

private:
    const ProtoSchema* m_schema;

    ProtoJSON messageObject(const std::vector<WireField>& fields, const ProtoMessageType& type, int depth) const;
    std::optional<ProtoJSON> fieldValue(const ProtoField& field, const std::vector<const WireField*>& wires,
                                        int depth) const;
    std::pair<std::string, ProtoJSON> mapEntry(const ProtoMessageType& entryType, ByteSlice entry, int depth) const;
    const ProtoMessageType* mapEntryType(const ProtoField& field) const;

    ProtoJSON decodeValue(const std::vector<WireField>& fields, int depth) const;
    ProtoJSON decodeStruct(const std::vector<WireField>& fields, int depth) const;
    std::optional<ProtoJSON> decodeAny(const std::vector<WireField>& fields, int depth) const;

    void encodeField(const ProtoField& field, const ProtoJSON& value, const std::string& path, int depth,
                     Bytes& out) const;
    void encodeMap(const ProtoJSON& value, const ProtoField& field, const ProtoMessageType& entryType,
                   const std::string& path, int depth, Bytes& out) const;
    void encodeAny(const ProtoJSON& json, const std::string& path, int depth, Bytes& out) const;

    ProtoJSON messageTemplate(const ProtoMessageType& type, std::set<std::string> visited) const;
    ProtoJSON fieldTemplate(const ProtoField& field, const std::set<std::string>& visited) const;
    static ProtoJSON wellKnownTemplate(ProtoWellKnownType kind);
};

} // namespace TrevixProto
