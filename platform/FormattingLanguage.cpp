/*
 * Keeps the formatting language in ICU's process-wide default locale, with no copy of its own.
 * setFormattingLanguage replaces that default and numberSeparators reads it afresh on each call,
 * so a change shows in the next result.
 */
#include <platform/FormattingLanguage.h>

#include <unicode/dcfmtsym.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

namespace KelvorPlatform {
namespace {

// Returned as a string because a separator can take several UTF-8 bytes, as a no-break space does.
std::string symbol(const icu::DecimalFormatSymbols& symbols, icu::DecimalFormatSymbols::ENumberFormatSymbol which,
                   const char* fallback)
{
    std::string text;
    symbols.getSymbol(which).toUTF8String(text);
    return text.empty() ? fallback : text;
}

} // namespace

void setFormattingLanguage(const std::string& tag)
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale locale = icu::Locale::forLanguageTag(tag, status);
    // A tag that doesn't parse leaves the earlier default in force.
    if (U_FAILURE(status) || locale.isBogus())
        return;
    icu::Locale::setDefault(locale, status);
}

NumberSeparators numberSeparators()
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::DecimalFormatSymbols symbols(icu::Locale::getDefault(), status);
    if (U_FAILURE(status))
        return {".", ","};
    return {symbol(symbols, icu::DecimalFormatSymbols::kDecimalSeparatorSymbol, "."),
            symbol(symbols, icu::DecimalFormatSymbols::kGroupingSeparatorSymbol, ",")};
}

} // namespace KelvorPlatform
