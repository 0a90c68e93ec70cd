/*
 * Turns the seconds and nanos of Timestamp and Duration into JSON text and back, converts
 * FieldMask paths between their two spellings, and maps type names to enum cases. Timestamps go
 * through a day number: timestampText splits it off and hands it to civilDate, while
 * parseTimestamp checks each part of the text and rebuilds it with daysFromCivil. Input that has
 * no valid counterpart gives an empty optional rather than an exception. The functions keep no
 * state between calls, so they can be called in any order.
 */
#include <proto/ProtoWellKnown.h>

#include <array>
#include <cstdio>

namespace TrevixProto {

namespace {
// The order must match ProtoWellKnownType, because both lookups cast between the array index and
// the enum value.
constexpr std::array<std::string_view, 16> kNames = {
    "google.protobuf.Any",         "google.protobuf.Timestamp",   "google.protobuf.Duration",
    "google.protobuf.Struct",      "google.protobuf.Value",       "google.protobuf.ListValue",
    "google.protobuf.FieldMask",   "google.protobuf.DoubleValue", "google.protobuf.FloatValue",
    "google.protobuf.Int64Value",  "google.protobuf.UInt64Value", "google.protobuf.Int32Value",
    "google.protobuf.UInt32Value", "google.protobuf.BoolValue",   "google.protobuf.StringValue",
    "google.protobuf.BytesValue",
};

// 0001-01-01T00:00:00Z, the first second whose year the four-digit text can carry within the
// Timestamp range.
constexpr std::int64_t kMinTimestamp = -62135596800;
// 9999-12-31T23:59:59Z; one second more would need a five-digit year.
constexpr std::int64_t kMaxTimestamp = 253402300799;
// 10,000 years of 365.25 days, in seconds; the limit applies in both directions.
constexpr std::int64_t kMaxDuration = 315576000000;

// Rounds towards minus infinity, where C++ division truncates towards zero. Second -1 divided by
// 86400 must give day -1, not day 0, or times before 1970 would land on the wrong date.
std::int64_t floorDiv(std::int64_t a, std::int64_t b)
{
    std::int64_t q = a / b;
    // An exact quotient needs no correction: -86400 / 86400 stays -1.
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}
} // namespace

std::optional<ProtoWellKnownType> wellKnownTypeFromName(std::string_view fullName)
{
    // 19 is the length of the shortest name, "google.protobuf.Any"; the prefix test spares other
    // names the search.
    if (fullName.size() < 19 || fullName.substr(0, 16) != "google.protobuf.")
        return std::nullopt;
    for (std::size_t i = 0; i < kNames.size(); ++i)
        if (kNames[i] == fullName)
            return static_cast<ProtoWellKnownType>(i);
    return std::nullopt;
}

std::string_view wellKnownTypeName(ProtoWellKnownType type) { return kNames[static_cast<std::size_t>(type)]; }

// Counts in years that start on 1 March, so that the leap day comes last and month lengths follow
// one formula. Day 0 gives z 719468, era 4, doe 135080, yoe 369, doy 306 and mp 10, which is 1
// January 1970.
CivilDate civilDate(std::int64_t days)
{
    // Moves the origin from 1970-01-01 to 0000-03-01, the start of a 400-year era of 146097 days.
    const std::int64_t z = days + 719468;
    const std::int64_t era = floorDiv(z, 146097);
    const std::int64_t doe = z - era * 146097;
    // Takes the leap days out before dividing by 365, which keeps the result in 0 to 399. The last
    // term matters on the final day of an era: 146096 - 100 + 4 - 1 = 145999 gives 399, while
    // 146000 would give 400.
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // mp is 0 for March up to 11 for February.
    const std::int64_t mp = (5 * doy + 2) / 153;
    const std::int64_t day = doy - (153 * mp + 2) / 5 + 1;
    const std::int64_t month = mp < 10 ? mp + 3 : mp - 9;
    // January and February close the March-based year, so they belong to the next calendar year.
    const std::int64_t year = yoe + era * 400 + (month <= 2 ? 1 : 0);
    return {static_cast<int>(year), static_cast<int>(month), static_cast<int>(day)};
}

namespace ProtoWellKnown {

// Picks the shortest of 3, 6 or 9 digits that loses nothing: 500000000 gives ".500", 1000 gives
// ".000001", 1 gives ".000000001", and 0 gives no fraction. The argument must not be negative;
// durationText drops the sign first.
std::string fractionText(std::int32_t nanos)
{
    char buffer[16];
    if (nanos == 0)
        return {};
    if (nanos % 1000000 == 0)
        std::snprintf(buffer, sizeof buffer, ".%03d", nanos / 1000000);
    else if (nanos % 1000 == 0)
        std::snprintf(buffer, sizeof buffer, ".%06d", nanos / 1000);
    else
        std::snprintf(buffer, sizeof buffer, ".%09d", nanos);
    return buffer;
}

// Nanos count forwards even before 1970, so seconds -1 with nanos 500000000 is
// "1969-12-31T23:59:59.500Z".
std::optional<std::string> timestampText(std::int64_t seconds, std::int32_t nanos)
{
    if (seconds < kMinTimestamp || seconds > kMaxTimestamp || nanos < 0 || nanos > 999999999)
        return std::nullopt;
    const std::int64_t days = floorDiv(seconds, 86400);
    // The floored day keeps this in 0 to 86399, so the clock fields below are never negative.
    const std::int64_t r = seconds - days * 86400;
    const CivilDate date = civilDate(days);
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02dT%02d:%02d:%02d", date.year, date.month, date.day,
                  static_cast<int>(r / 3600), static_cast<int>((r % 3600) / 60), static_cast<int>(r % 60));
    return std::string(buffer) + fractionText(nanos) + "Z";
}

std::optional<std::string> durationText(std::int64_t seconds, std::int32_t nanos)
{
    if (seconds < -kMaxDuration || seconds > kMaxDuration || nanos < -999999999 || nanos > 999999999)
        return std::nullopt;
    // Parts of opposite sign can't share the single leading minus of the text.
    if ((seconds < 0 && nanos > 0) || (seconds > 0 && nanos < 0))
        return std::nullopt;
    std::string out;
    // Nanos are tested too: with seconds 0 and nanos -500000000 the sign lives there alone, and
    // the text is "-0.500s".
    if (seconds < 0 || nanos < 0)
        out.push_back('-');
    out += std::to_string(seconds < 0 ? -seconds : seconds);
    out += fractionText(nanos < 0 ? -nanos : nanos);
    out.push_back('s');
    return out;
}

std::optional<int> twoDigits(std::string_view text, std::size_t at)
{
    if (at + 2 > text.size())
        return std::nullopt;
    const char a = text[at];
    const char b = text[at + 1];
    if (a < '0' || a > '9' || b < '0' || b > '9')
        return std::nullopt;
    return (a - '0') * 10 + (b - '0');
}

// The inverse of civilDate, using the same March-based years. It checks no ranges; parseTimestamp
// does that before calling. 2000-03-01 gives era 5 and doe 0, hence day 730485 - 719468 = 11017.
std::int64_t daysFromCivil(std::int64_t year, int month, int day)
{
    year -= month <= 2 ? 1 : 0;
    const std::int64_t era = floorDiv(year, 400);
    const std::int64_t yoe = year - era * 400;
    const std::int64_t doy = (153 * (month <= 2 ? month + 9 : month - 3) + 2) / 5 + day - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

std::optional<SecondsNanos> parseTimestamp(std::string_view text)
{
    // The shortest form, "1970-01-01T00:00:00Z", has 20 characters. This check also makes the
    // fixed positions up to 19 valid to read without further tests.
    if (text.size() < 20)
        return std::nullopt;
    auto isDigit = [&](std::size_t i) { return i < text.size() && text[i] >= '0' && text[i] <= '9'; };
    for (std::size_t i = 0; i < 4; ++i)
        if (!isDigit(i))
            return std::nullopt;
    const int year = (text[0] - '0') * 1000 + (text[1] - '0') * 100 + (text[2] - '0') * 10 + (text[3] - '0');
    if (text[4] != '-' || text[7] != '-' || (text[10] != 'T' && text[10] != 't') || text[13] != ':' || text[16] != ':')
        return std::nullopt;
    const auto month = twoDigits(text, 5);
    const auto day = twoDigits(text, 8);
    const auto hour = twoDigits(text, 11);
    const auto minute = twoDigits(text, 14);
    const auto second = twoDigits(text, 17);
    if (!month || !day || !hour || !minute || !second)
        return std::nullopt;
    if (*month < 1 || *month > 12)
        return std::nullopt;
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    static const int lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const int monthLength = *month == 2 && leap ? 29 : lengths[*month - 1];
    // Second 60 is refused, so a leap second has no parsed form, and so is hour 24. The month was
    // checked earlier because it indexes lengths.
    if (*day < 1 || *day > monthLength || *hour > 23 || *minute > 59 || *second > 59)
        return std::nullopt;
    std::size_t pos = 19;
    std::int32_t nanos = 0;
    if (text[pos] == '.') {
        ++pos;
        int digits = 0;
        while (isDigit(pos)) {
            // A tenth digit is refused rather than rounded, which also keeps nanos within 32 bits.
            if (digits == 9)
                return std::nullopt;
            nanos = nanos * 10 + (text[pos] - '0');
            ++digits;
            ++pos;
        }
        if (digits == 0)
            return std::nullopt;
        // Scales to nine digits: ".5" reads as 5 and becomes 500000000.
        for (int k = digits; k < 9; ++k)
            nanos *= 10;
    }
    // The zone is mandatory. "1970-01-01T00:00:00.5" is long enough to pass the first check and
    // stops here.
    if (pos >= text.size())
        return std::nullopt;
    std::int64_t offset = 0;
    const char zone = text[pos];
    if (zone == 'Z' || zone == 'z') {
        if (pos + 1 != text.size())
            return std::nullopt;
    } else if (zone == '+' || zone == '-') {
        // A numeric zone is exactly six characters, as in "+02:00", and must end the text.
        if (text.size() != pos + 6 || text[pos + 3] != ':')
            return std::nullopt;
        const auto offHours = twoDigits(text, pos + 1);
        const auto offMinutes = twoDigits(text, pos + 4);
        if (!offHours || !offMinutes || *offHours >= 24 || *offMinutes >= 60)
            return std::nullopt;
        offset = (zone == '-' ? -1 : 1) * (*offHours * 3600 + *offMinutes * 60);
    } else {
        return std::nullopt;
    }
    // Local time minus its offset is UTC: "1970-01-01T02:00:00+02:00" gives second 0.
    const std::int64_t seconds =
        daysFromCivil(year, *month, *day) * 86400 + *hour * 3600 + *minute * 60 + *second - offset;
    // The range is tested after the offset is applied, since "0001-01-01T00:00:00+01:00" lies an
    // hour before the minimum. Year 0000 passes the checks above, and with zone Z it fails here.
    if (seconds < kMinTimestamp || seconds > kMaxTimestamp)
        return std::nullopt;
    return SecondsNanos{seconds, nanos};
}

// Reads the whole seconds and the fraction as unsigned digits and applies the sign to both at the
// end: "-1.5s" gives seconds -1 and nanos -500000000.
std::optional<SecondsNanos> parseDuration(std::string_view text)
{
    if (text.empty() || text.back() != 's')
        return std::nullopt;
    text.remove_suffix(1);
    bool negative = false;
    if (!text.empty() && text.front() == '-') {
        negative = true;
        text.remove_prefix(1);
    }
    const std::size_t dot = text.find('.');
    // Without a dot the position is npos, and substr then takes the entire rest.
    std::string_view whole = text.substr(0, dot);
    std::string_view fraction;
    if (dot != std::string_view::npos) {
        fraction = text.substr(dot + 1);
        if (fraction.find('.') != std::string_view::npos)
            return std::nullopt;
        if (fraction.empty() || fraction.size() > 9)
            return std::nullopt;
    }
    // Digits before the dot are required, so ".5s" and a bare "s" are refused.
    if (whole.empty())
        return std::nullopt;
    std::uint64_t seconds = 0;
    for (char c : whole) {
        if (c < '0' || c > '9')
            return std::nullopt;
        const auto digit = static_cast<std::uint64_t>(c - '0');
        // Tested before the multiplication, so a long run of digits can't wrap round to a small,
        // acceptable number.
        if (seconds > (static_cast<std::uint64_t>(INT64_MAX) - digit) / 10)
            return std::nullopt;
        seconds = seconds * 10 + digit;
    }
    std::int32_t nanos = 0;
    if (dot != std::string_view::npos) {
        for (char c : fraction) {
            if (c < '0' || c > '9')
                return std::nullopt;
            nanos = nanos * 10 + (c - '0');
        }
        for (std::size_t k = fraction.size(); k < 9; ++k)
            nanos *= 10;
    }
    if (seconds > static_cast<std::uint64_t>(kMaxDuration))
        return std::nullopt;
    auto s = static_cast<std::int64_t>(seconds);
    // Negating both parts keeps the sign of "-0.5s", whose seconds are 0.
    if (negative) {
        s = -s;
        nanos = -nanos;
    }
    return SecondsNanos{s, nanos};
}

// Accepts just the paths protoPath can restore: "user_name.id" becomes "userName.id". A capital
// letter, a trailing underscore, or an underscore before anything but a lowercase letter, as in
// "a_1" or "a__b", gives none.
std::optional<std::string> jsonPath(std::string_view path)
{
    std::string out;
    out.reserve(path.size());
    for (std::size_t i = 0; i < path.size(); ++i) {
        const char c = path[i];
        if (c >= 'A' && c <= 'Z')
            return std::nullopt;
        if (c == '_') {
            if (i + 1 >= path.size())
                return std::nullopt;
            const char next = path[i + 1];
            if (next < 'a' || next > 'z')
                return std::nullopt;
            out.push_back(static_cast<char>(next - 'a' + 'A'));
            // The letter after the underscore has been written already.
            ++i;
            continue;
        }
        out.push_back(c);
    }
    return out;
}

std::optional<std::string> protoPath(std::string_view path)
{
    std::string out;
    out.reserve(path.size() + 4);
    for (const char c : path) {
        // An underscore would be indistinguishable from one inserted for a capital letter.
        if (c == '_')
            return std::nullopt;
        if (c >= 'A' && c <= 'Z') {
            out.push_back('_');
            out.push_back(static_cast<char>(c - 'A' + 'a'));
        } else {
            out.push_back(c);
        }
    }
    return out;
}

void appendSecondsNanos(std::int64_t seconds, std::int32_t nanos, Bytes& out)
{
    if (seconds != 0) {
        // The key byte is the field number shifted left by three plus wire type 0: 0x08 for field
        // 1 and 0x10 for field 2.
        out.push_back(0x08);
        appendVarint(static_cast<std::uint64_t>(seconds), out);
    }
    if (nanos != 0) {
        out.push_back(0x10);
        // Widened with its sign first, as protobuf encodes a negative int32: -1 becomes 64 set
        // bits and takes ten bytes.
        appendVarint(static_cast<std::uint64_t>(static_cast<std::int64_t>(nanos)), out);
    }
}

} // namespace ProtoWellKnown
} // namespace TrevixProto
