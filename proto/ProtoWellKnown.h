#pragma once
#include <proto/ProtoJSON.h>
#include <proto/Wire.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace TrevixProto {

// The sixteen message types with a JSON form of their own, in this fixed order.
enum class ProtoWellKnownType {
    any,
    timestamp,
    duration,
    struct_,
    value,
    listValue,
    fieldMask,
    doubleValue,
    floatValue,
    int64Value,
    uint64Value,
    int32Value,
    uint32Value,
    boolValue,
    stringValue,
    bytesValue,
};

// The case for a full message name without the leading "."; exact comparison.
std::optional<ProtoWellKnownType> wellKnownTypeFromName(std::string_view fullName);
// The full name ("google.protobuf.Timestamp").
std::string_view wellKnownTypeName(ProtoWellKnownType);

// A proleptic Gregorian date.
struct CivilDate {
    int year = 1970;
    int month = 1;
    int day = 1;
    bool operator==(const CivilDate&) const = default;
};
// The date of a day number counted from 1970-01-01 (day 0).
CivilDate civilDate(std::int64_t days);

struct SecondsNanos {
    std::int64_t seconds = 0;
    std::int32_t nanos = 0;
    bool operator==(const SecondsNanos&) const = default;
};

// Texts of Timestamp, Duration and FieldMask, and the Value encoder. Pure functions.
namespace ProtoWellKnown {

std::optional<std::string> timestampText(std::int64_t seconds, std::int32_t nanos);
std::optional<std::string> durationText(std::int64_t seconds, std::int32_t nanos);
std::optional<SecondsNanos> parseTimestamp(std::string_view text);
std::optional<SecondsNanos> parseDuration(std::string_view text);
std::string fractionText(std::int32_t nanos);
// snake_case to lowerCamelCase (bytes to JSON) and back.
std::optional<std::string> jsonPath(std::string_view path);
std::optional<std::string> protoPath(std::string_view path);
std::int64_t daysFromCivil(std::int64_t year, int month, int day);
// The value of two ASCII digits at a byte position, or none.
std::optional<int> twoDigits(std::string_view text, std::size_t at);

// Field 1 seconds and field 2 nanos, each only when not 0.
void appendSecondsNanos(std::int64_t seconds, std::int32_t nanos, Bytes& out);
// Appends the fields of a google.protobuf.Value for any JSON value. Throws ProtoCodecError.
void encodeValueMessage(const ProtoJSON& value, const std::string& path, int depth, Bytes& out);

} // namespace ProtoWellKnown
} // namespace TrevixProto
