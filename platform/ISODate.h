#pragma once
#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace KelvorPlatform {

// The whole seconds the system clock can hold: it counts nanoseconds, so about 1678 to 2262.
inline constexpr std::chrono::sys_seconds earliestClockSecond =
    std::chrono::ceil<std::chrono::seconds>(std::chrono::system_clock::time_point::min());
inline constexpr std::chrono::sys_seconds latestClockSecond =
    std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::time_point::max());

// Internet date-time text (RFC 3339) of whole seconds in UTC: "2026-05-01T12:00:00Z".
std::string isoDateText(std::chrono::system_clock::time_point);
// Reads "YYYY-MM-DDTHH:MM:SS" followed by "Z" or a "+HH:MM"/"-HH:MM" offset; anything else
// (fractions, missing parts, out-of-range fields, a moment the clock can't hold) gives none.
std::optional<std::chrono::system_clock::time_point> isoDate(std::string_view text);

} // namespace KelvorPlatform
