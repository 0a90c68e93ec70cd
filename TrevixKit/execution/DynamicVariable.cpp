/*
 * Turns names such as "$guid" into cases and makes a new string for a case on each call. The
 * switch in name() is the single table of spellings, and fromName() searches through it, so the
 * two directions cannot disagree. makeValue() keeps no state between calls.
 */
#include <TrevixKit/execution/DynamicVariable.h>
#include <platform/Crypto.h>
#include <platform/UUID.h>

#include <chrono>
#include <cstdint>
#include <ctime>

namespace TrevixKit {
namespace {

// A uniform draw from [0, bound): draws in the uneven top of the 32-bit range are
// repeated so small values are not favoured.
std::uint32_t uniformBelow(std::uint32_t bound)
{
    const std::uint64_t range = std::uint64_t(1) << 32;
    // The largest multiple of bound within the range, so each remainder is equally likely. For
    // 1001 it is 4294966676, and the top 620 draws are repeated. For 2 it is 2^32 itself, which
    // needs the 64-bit type. A bound of zero would divide by zero.
    const std::uint64_t limit = range - range % bound;
    for (;;) {
        std::uint32_t draw = 0;
        KelvorPlatform::fillSecureRandom(reinterpret_cast<std::uint8_t*>(&draw), sizeof draw);
        if (draw < limit)
            return draw % bound;
    }
}

std::string isoTimestamp(std::chrono::system_clock::time_point now)
{
    using namespace std::chrono;
    const auto milliseconds = floor<std::chrono::milliseconds>(now.time_since_epoch()).count();
    std::time_t seconds = std::time_t(milliseconds / 1000);
    long fraction = long(milliseconds % 1000);
    // Division truncates toward zero, so times before 1970 need a borrow: -1 ms gives second 0 and
    // fraction -1, which become second -1 and 999.
    if (fraction < 0) {
        fraction += 1000;
        --seconds;
    }
    std::tm utc {};
    gmtime_r(&seconds, &utc);
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03ldZ", utc.tm_year + 1900, utc.tm_mon + 1,
                  utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, fraction);
    return text;
}

} // namespace

std::optional<DynamicVariable> DynamicVariable::fromName(std::string_view name)
{
    // The match is exact, with case and the leading "$" included; a case left out of allCases
    // would never be found.
    for (Case c : allCases)
        if (DynamicVariable {c}.name() == name)
            return DynamicVariable {c};
    return std::nullopt;
}

std::string_view DynamicVariable::name() const
{
    switch (value) {
    case Case::guid:
        return "$guid";
    case Case::randomUUID:
        return "$randomUUID";
    case Case::timestamp:
        return "$timestamp";
    case Case::isoTimestamp:
        return "$isoTimestamp";
    case Case::randomInt:
        return "$randomInt";
    case Case::randomBoolean:
        return "$randomBoolean";
    case Case::randomAlphaNumeric:
        return "$randomAlphaNumeric";
    }
    return {};
}

std::string DynamicVariable::makeValue() const
{
    using namespace std::chrono;
    switch (value) {
    case Case::guid:
    case Case::randomUUID:
        return KelvorPlatform::UUID::random().string();
    case Case::timestamp:
        return std::to_string(floor<seconds>(system_clock::now().time_since_epoch()).count());
    case Case::isoTimestamp:
        return isoTimestamp(system_clock::now());
    case Case::randomInt:
        // The bound is exclusive, so this yields 0 to 1000.
        return std::to_string(uniformBelow(1001));
    case Case::randomBoolean:
        return uniformBelow(2) ? "true" : "false";
    case Case::randomAlphaNumeric: {
        static constexpr std::string_view characters = "abcdefghijklmnopqrstuvwxyz0123456789";
        return std::string(1, characters[uniformBelow(std::uint32_t(characters.size()))]);
    }
    }
    return {};
}

} // namespace TrevixKit
