#pragma once
// The Cookies sheet's texts and the order of its rows.
#include <TrevixKit/execution/CookieInfo.h>

#include <string>
#include <vector>

namespace KelvorTrevix::CookiesSheet {

// Domain by domain, then by name, comparing code points (upper case before lower case, no
// locale rules); cookies equal in both keep their order.
std::vector<TrevixKit::CookieInfo> rows(std::vector<TrevixKit::CookieInfo> cookies);

struct Texts {
    std::string title;
    std::string note;
    std::string empty;        // "No cookies yet"
    std::string domain;
    std::string name;
    std::string value;
    std::string path;
    std::string deleteHelp;   // the trash button of a row
    std::string deleteAll;
    std::string done;
};
Texts texts();

} // namespace KelvorTrevix::CookiesSheet
