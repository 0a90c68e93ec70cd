#pragma once
#include <proto/Wire.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace TrevixProto {

// The descriptor messages of the protobuf standard, as far as the schema reads them.
// Decoded with our own wire reader so the runtime needs no protobuf library;
// fields not listed here are skipped.

// The four features of FeatureSet the schema reads; each either set or not.
struct FeatureSetProto {
    enum FieldPresence { fieldPresenceUnknown = 0, explicit_ = 1, implicit = 2, legacyRequired = 3 };
    enum EnumType { enumTypeUnknown = 0, open = 1, closed = 2 };
    enum RepeatedFieldEncoding { repeatedFieldEncodingUnknown = 0, packed = 1, expanded = 2 };
    enum MessageEncoding { messageEncodingUnknown = 0, lengthPrefixed = 1, delimited = 2 };
    std::optional<int> fieldPresence;
    std::optional<int> enumType;
    std::optional<int> repeatedFieldEncoding;
    std::optional<int> messageEncoding;
    // Those of other that are set replace ours.
    FeatureSetProto overriddenBy(const FeatureSetProto& other) const;
};

struct FieldDescriptorProto {
    enum Label { labelOptional = 1, labelRequired = 2, labelRepeated = 3 };
    // The standard's type numbers 1 to 18.
    enum Type {
        typeDouble = 1, typeFloat, typeInt64, typeUint64, typeInt32, typeFixed64, typeFixed32, typeBool,
        typeString, typeGroup, typeMessage, typeBytes, typeUint32, typeEnum, typeSfixed32, typeSfixed64,
        typeSint32, typeSint64,
    };
    std::optional<std::string> name;
    std::optional<std::int32_t> number;
    std::optional<int> label;
    std::optional<int> type;
    std::optional<std::string> typeName;
    std::optional<std::string> extendee;
    std::optional<std::string> defaultValue;
    std::optional<std::int32_t> oneofIndex;
    std::optional<std::string> jsonName;
    bool proto3Optional = false;
    // FieldOptions
    std::optional<bool> packed;
    FeatureSetProto features;
};

struct OneofDescriptorProto {
    std::optional<std::string> name;
};

struct EnumValueDescriptorProto {
    std::optional<std::string> name;
    std::optional<std::int32_t> number;
};

struct EnumDescriptorProto {
    std::optional<std::string> name;
    std::vector<EnumValueDescriptorProto> value;
    FeatureSetProto features;   // EnumOptions.features
};

struct DescriptorProto {
    std::optional<std::string> name;
    std::vector<FieldDescriptorProto> field;
    std::vector<DescriptorProto> nestedType;
    std::vector<EnumDescriptorProto> enumType;
    std::vector<OneofDescriptorProto> oneofDecl;
    // MessageOptions
    bool mapEntry = false;
    FeatureSetProto features;
};

struct MethodDescriptorProto {
    std::optional<std::string> name;
    std::optional<std::string> inputType;
    std::optional<std::string> outputType;
    bool clientStreaming = false;
    bool serverStreaming = false;
};

struct ServiceDescriptorProto {
    std::optional<std::string> name;
    std::vector<MethodDescriptorProto> method;
};

struct FileDescriptorProto {
    std::optional<std::string> name;
    std::optional<std::string> package;
    std::vector<std::string> dependency;
    std::vector<DescriptorProto> messageType;
    std::vector<EnumDescriptorProto> enumType;
    std::vector<ServiceDescriptorProto> service;
    std::optional<std::string> syntax;
    FeatureSetProto features;   // FileOptions.features

    // One serialized FileDescriptorProto (message nesting limit 100). Throws ProtoWireError.
    static FileDescriptorProto decode(ByteSlice bytes);
};

struct FileDescriptorSet {
    std::vector<FileDescriptorProto> file;
    // A serialized FileDescriptorSet (message nesting limit 100). Throws ProtoWireError.
    static FileDescriptorSet decode(ByteSlice bytes);
};

} // namespace TrevixProto
