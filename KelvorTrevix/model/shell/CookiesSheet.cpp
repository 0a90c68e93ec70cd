/*
 * Orders the cookies for the sheet's rows and supplies its translated texts. rows() sorts the list
 * it was handed by value and returns it, so a caller that passes a copy keeps its own order.
 */
#include <KelvorTrevix/model/shell/CookiesSheet.h>

#include <platform/Translate.h>

#include <algorithm>

namespace KelvorTrevix::CookiesSheet {

using KelvorPlatform::tr;

std::vector<TrevixKit::CookieInfo> rows(std::vector<TrevixKit::CookieInfo> cookies)
{
    // UTF-8 byte order is code point order.
    std::ranges::stable_sort(cookies, [](const TrevixKit::CookieInfo& a, const TrevixKit::CookieInfo& b) {
        // Names are compared just within one domain: "z" of a.com comes before "a" of b.com.
        if (a.domain != b.domain)
            return a.domain < b.domain;
        return a.name < b.name;
    });
    return cookies;
}

Texts texts()
{
    // Filled by position, so the order must follow the fields of Texts; a swap of two strings
    // would still compile.
    return {tr("Cookies"),
            tr("Cookies set by responses are kept for this session and sent back to their domain."),
            tr("No cookies yet"),
            tr("Domain"),
            tr("Name"),
            tr("Value"),
            tr("Path"),
            tr("Delete this cookie"),
            tr("Delete All"),
            tr("Done")};
}

} // namespace KelvorTrevix::CookiesSheet
