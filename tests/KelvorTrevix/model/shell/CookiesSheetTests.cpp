// The order of the Cookies sheet's rows.
#include <KelvorTrevix/model/shell/CookiesSheet.h>

#include <gtest/gtest.h>

using namespace KelvorTrevix;
using TrevixKit::CookieInfo;

namespace {

CookieInfo cookie(std::string domain, std::string name, std::string path = "/")
{
    CookieInfo made;
    made.domain = std::move(domain);
    made.name = std::move(name);
    made.path = std::move(path);
    made.value = "v";
    return made;
}

} // namespace

TEST(CookiesSheet, RowsGoDomainByDomainThenByNameInCodePointOrder)
{
    const std::vector<CookieInfo> jar {cookie("127.0.0.2", "sid"),     cookie("127.0.0.1", "sid", "/b"), cookie("127.0.0.1", "Sid"),
                                       cookie(".example.test", "zeta"), cookie("127.0.0.1", "sid", "/a"), cookie("127.0.0.1", "_ga"),
                                       cookie("127.0.0.1", "Émile"),     cookie("127.0.0.1", "Zed")};
    std::vector<std::string> order;
    for (const auto& row : CookiesSheet::rows(jar))
        order.push_back(row.domain + " " + row.name + " " + row.path);
    // Upper case before lower case, "_" between them, letters beyond ASCII last; equal
    // domain and name keep the store's order.
    const std::vector<std::string> expected {".example.test zeta /", "127.0.0.1 Sid /",   "127.0.0.1 Zed /",   "127.0.0.1 _ga /",
                                             "127.0.0.1 sid /b",      "127.0.0.1 sid /a", "127.0.0.1 Émile /", "127.0.0.2 sid /"};
    EXPECT_EQ(order, expected);
    EXPECT_TRUE(CookiesSheet::rows({}).empty());
}
