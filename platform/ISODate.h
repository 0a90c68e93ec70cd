#pragma once
#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace KelvorPlatform {

// Internet date-time text (RFC 3339) of whole seconds in UTC: "2026-05-01T12:00:00Z".
std::string isoDateText(std::chrono::system_clock::time_point);
// Reads "YYYY-MM-DDTHH:MM:SS" followed by "Z" or a "+HH:MM"/"-HH:MM" offset; anything else
// (fractions, missing parts, out-of-range fields) gives none.
std::optional<std::chrono::system_clock::time_point> isoDate(std::string_view text);

} // namespace KelvorPlatform
