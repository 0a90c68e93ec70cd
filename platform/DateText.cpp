#include <platform/DateText.h>

#include <unicode/datefmt.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <ctime>
#include <memory>

namespace KelvorPlatform {

std::int64_t localDayNumber(std::chrono::system_clock::time_point moment)
{
    const std::time_t seconds = std::chrono::system_clock::to_time_t(moment);
    std::tm local {};
    localtime_r(&seconds, &local);
    // Days from the civil date (proleptic Gregorian), so no time zone offset enters the count.
    const std::chrono::year_month_day date {std::chrono::year(local.tm_year + 1900), std::chrono::month(unsigned(local.tm_mon + 1)),
                                            std::chrono::day(unsigned(local.tm_mday))};
    return std::chrono::sys_days(date).time_since_epoch().count();
}

std::string fullDateText(std::chrono::system_clock::time_point moment)
{
    const std::unique_ptr<icu::DateFormat> format(icu::DateFormat::createDateInstance(icu::DateFormat::kFull, icu::Locale::getDefault()));
    const double milliseconds = static_cast<double>(std::chrono::duration_cast<std::chrono::milliseconds>(moment.time_since_epoch()).count());
    std::string text;
    if (!format) {
        // Without locale data: the ISO form of the local date still names the day.
        const std::time_t seconds = std::chrono::system_clock::to_time_t(moment);
        std::tm local {};
        localtime_r(&seconds, &local);
        char buffer[16];
        std::strftime(buffer, sizeof buffer, "%Y-%m-%d", &local);
        return buffer;
    }
    icu::UnicodeString shown;
    format->format(milliseconds, shown);
    shown.toUTF8String(text);
    return text;
}

std::string timeOfDayText(std::chrono::system_clock::time_point moment, const std::string& languageTag,
                          const std::string& timeZone)
{
    icu::Locale locale = icu::Locale::getDefault();
    if (!languageTag.empty()) {
        UErrorCode status = U_ZERO_ERROR;
        const icu::Locale tagged = icu::Locale::forLanguageTag(languageTag, status);
        if (U_SUCCESS(status) && !tagged.isBogus())
            locale = tagged;
    }
    // The medium style is the one with seconds; the short one drops them.
    std::unique_ptr<icu::DateFormat> format(icu::DateFormat::createTimeInstance(icu::DateFormat::kMedium, locale));
    const std::time_t seconds = std::chrono::system_clock::to_time_t(moment);
    if (!format) {
        // Without locale data: the 24-hour clock still tells morning from evening.
        std::tm local {};
        localtime_r(&seconds, &local);
        char buffer[16];
        std::strftime(buffer, sizeof buffer, "%H:%M:%S", &local);
        return buffer;
    }
    if (!timeZone.empty())
        format->adoptTimeZone(icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(timeZone)));
    icu::UnicodeString shown;
    format->format(static_cast<double>(seconds) * 1000.0, shown);
    std::string text;
    shown.toUTF8String(text);
    return text;
}

} // namespace KelvorPlatform
