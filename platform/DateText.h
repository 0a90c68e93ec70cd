#pragma once
#include <chrono>
#include <cstdint>
#include <string>

namespace KelvorPlatform {

// The calendar day of a moment in the local time zone, counted from 1970-01-01: two moments
// fall on the same day when the numbers are equal, on neighbouring days when they differ by 1.
std::int64_t localDayNumber(std::chrono::system_clock::time_point);

// The date of a moment in the user's locale, complete style, without a time ("Tuesday,
// December 15, 2026" in English), in the local time zone. Any thread.
std::string fullDateText(std::chrono::system_clock::time_point);

// The time of day of a moment in the standard (medium) time style with seconds, without a
// date: "7:51:51 AM" in American English, "07:51:51" in Italian. In the formatting language and
// the local time zone, unless a BCP 47 tag ("en-US") and an IANA zone ("Europe/Rome") are
// given. Any thread.
std::string timeOfDayText(std::chrono::system_clock::time_point, const std::string& languageTag = {},
                          const std::string& timeZone = {});

} // namespace KelvorPlatform
