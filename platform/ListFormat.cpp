/*
 * Joins strings by ICU's list rules for the process's default locale, converting UTF-8 to UTF-16
 * and back. If ICU can't create the formatter or format the items, a plain comma join takes over,
 * so an ICU failure never reaches the caller.
 */
#include <platform/ListFormat.h>

#include <unicode/listformatter.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <cstdint>
#include <memory>

namespace KelvorPlatform {

std::string formattedList(const std::vector<std::string>& items)
{
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::ListFormatter> formatter(icu::ListFormatter::createInstance(icu::Locale::getDefault(), status));
    if (U_SUCCESS(status) && formatter) {
        std::vector<icu::UnicodeString> units;
        units.reserve(items.size());
        for (const auto& item : items)
            units.push_back(icu::UnicodeString::fromUTF8(icu::StringPiece(item.data(), static_cast<std::int32_t>(item.size()))));
        icu::UnicodeString joined;
        formatter->format(units.data(), static_cast<std::int32_t>(units.size()), joined, status);
        // A failed format falls through to the comma list, which starts again from the original
        // items.
        if (U_SUCCESS(status)) {
            std::string result;
            joined.toUTF8String(result);
            return result;
        }
    }
    // Without the locale's data: the plain comma list.
    std::string joined;
    for (const auto& item : items) {
        if (!joined.empty())
            joined += ", ";
        joined += item;
    }
    return joined;
}

} // namespace KelvorPlatform
