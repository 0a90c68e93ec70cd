/*
 * Converts between clock times and fixed-layout UTC text. Writing goes through the C library's
 * broken-down time; reading checks each character position, gathers the fields through digits, and
 * only then does calendar arithmetic in whole seconds.
 */
#include <platform/ISODate.h>

#include <ctime>

namespace KelvorPlatform {

namespace {

// Accepts ASCII digits only, so signs and spaces fail. After a failure, value may hold a partial
// number.
bool digits(std::string_view text, std::size_t at, std::size_t count, int& value)
{
    if (at + count > text.size())
        return false;
    value = 0;
    for (std::size_t index = at; index < at + count; ++index) {
        if (text[index] < '0' || text[index] > '9')
            return false;
        value = value * 10 + (text[index] - '0');
    }
    return true;
}

} // namespace

std::string isoDateText(std::chrono::system_clock::time_point date)
{
    // Floor, not truncation, keeps times before 1970 right: half a second before the epoch becomes
    // 23:59:59, not 00:00:00.
    const auto seconds = std::chrono::floor<std::chrono::seconds>(date);
    const std::time_t time = std::chrono::system_clock::to_time_t(seconds);
    std::tm utc {};
    gmtime_r(&time, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

std::optional<std::chrono::system_clock::time_point> isoDate(std::string_view text)
{
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    // The length test must stay ahead of the text[...] reads. It asks for 19 characters of date
    // and time plus at least one of zone.
    if (!digits(text, 0, 4, year) || text.size() < 20 || text[4] != '-' || !digits(text, 5, 2, month) || text[7] != '-'
        || !digits(text, 8, 2, day) || (text[10] != 'T' && text[10] != 't') || !digits(text, 11, 2, hour) || text[13] != ':'
        || !digits(text, 14, 2, minute) || text[16] != ':' || !digits(text, 17, 2, second))
        return std::nullopt;
    int offsetMinutes = 0;
    const std::string_view zone = text.substr(19);
    if (zone == "Z" || zone == "z") {
    } else if (zone.size() == 6 && (zone[0] == '+' || zone[0] == '-') && zone[3] == ':') {
        int hours = 0, minutes = 0;
        if (!digits(zone, 1, 2, hours) || !digits(zone, 4, 2, minutes) || hours > 23 || minutes > 59)
            return std::nullopt;
        offsetMinutes = (hours * 60 + minutes) * (zone[0] == '-' ? -1 : 1);
    } else {
        return std::nullopt;
    }
    using namespace std::chrono;
    const year_month_day date {std::chrono::year(year), std::chrono::month(static_cast<unsigned>(month)),
                               std::chrono::day(static_cast<unsigned>(day))};
    // Second 60, a leap second, passes and rolls over: 23:59:60 becomes 00:00:00 of the next day.
    if (!date.ok() || hour > 23 || minute > 59 || second > 60)
        return std::nullopt;
    // Subtracting the offset gives UTC: 12:00:00+02:00 has offsetMinutes 120 and becomes 10:00:00.
    // The sum stays in whole seconds, which hold any four-digit year, so the range test can run
    // before the cast to finer ticks.
    const sys_seconds moment = sys_days(date) + hours(hour) + minutes(minute) + seconds(second) - minutes(offsetMinutes);
    // A date the clock can't hold would overflow it.
    if (moment < earliestClockSecond || moment > latestClockSecond)
        return std::nullopt;
    return time_point_cast<system_clock::duration>(moment);
}

} // namespace KelvorPlatform
