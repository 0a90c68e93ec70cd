#pragma once
#include <proto/Descriptor.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace TrevixProto {

struct ProtoField {
    // The standard's 18 field types, in its order.
    enum class Kind {
        double_, float_, int64, uint64, int32, fixed64, fixed32, bool_, string, group, message, bytes,
        uint32, enumeration, sfixed32, sfixed64, sint32, sint64,
    };

    std::string name;
    std::string jsonName;
    int number = 0;
    Kind kind = Kind::double_;
    bool isRepeated = false;
    bool isPacked = false;
    std::optional<std::string> typeName;   // full name without the leading "."
    std::optional<int> oneof;              // index into the message's oneofs; none for synthetic ones
    bool hasPresence = false;
    bool isRequired = false;

    bool operator==(const ProtoField&) const = default;
};

struct ProtoMessageType {
    std::string fullName;
    std::vector<ProtoField> fields;   // by number, ascending
    std::vector<std::string> oneofs;
    bool isMapEntry = false;

    const ProtoField* field(int number) const;
    // The field a JSON member key names: by jsonName, then name, then the key's JSON name.
    const ProtoField* field(std::string_view jsonKey) const;
};

struct ProtoEnumType {
    struct Value {
        std::string name;
        std::int32_t number = 0;
    };
    std::string fullName;
    std::vector<Value> values;
    bool isClosed = false;

    std::optional<std::string> name(std::int32_t number) const;
    std::optional<std::int32_t> number(std::string_view name) const;
};

struct ProtoMethod {
    enum class CallKind { unary, serverStreaming, clientStreaming, bidirectional };

    std::string name;
    std::string service;
    std::string input;
    std::string output;
    bool clientStreaming = false;
    bool serverStreaming = false;

    CallKind callKind() const;
    std::string path() const;   // "/" + service + "/" + name
    bool operator==(const ProtoMethod&) const = default;
};

std::string_view callKindName(ProtoMethod::CallKind);
std::optional<ProtoMethod::CallKind> callKindFromName(std::string_view);

struct ProtoService {
    std::string fullName;
    std::vector<ProtoMethod> methods;
    bool operator==(const ProtoService&) const = default;
};

// The messages, enums and services of a compiled descriptor set. Built once, then only read.
class ProtoSchema {
public:
    std::unordered_map<std::string, ProtoMessageType> messages;
    std::unordered_map<std::string, ProtoEnumType> enums;
    std::vector<ProtoService> services;
    std::vector<FileDescriptorProto> files;
    std::vector<std::string> unresolved;

    ProtoSchema() = default;
    // A serialized FileDescriptorSet; throws the decoder's ProtoWireError unchanged.
    static ProtoSchema fromDescriptorSet(ByteSlice descriptorSetData);
    // Never fails: names that do not resolve are listed in `unresolved`.
    static ProtoSchema fromFiles(std::vector<FileDescriptorProto> files);

    const ProtoMessageType* message(std::string_view name) const;
    const ProtoEnumType* enumType(std::string_view name) const;
    const ProtoService* service(std::string_view name) const;
    const ProtoMethod* method(std::string_view service, std::string_view name) const;

    static std::string jsonName(std::string_view fieldName);
    static std::string simpleName(std::string_view dottedName);

private:
    void addFile(const FileDescriptorProto& file);
};

} // namespace TrevixProto

template<> struct std::hash<TrevixProto::ProtoField> {
    std::size_t operator()(const TrevixProto::ProtoField&) const noexcept;
};
template<> struct std::hash<TrevixProto::ProtoMethod> {
    std::size_t operator()(const TrevixProto::ProtoMethod&) const noexcept;
};
template<> struct std::hash<TrevixProto::ProtoService> {
    std::size_t operator()(const TrevixProto::ProtoService&) const noexcept;
};
