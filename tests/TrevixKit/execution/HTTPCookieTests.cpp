/*
 * Checks cookie handling at two levels: first the CookieStore, then the jar an HTTPClient keeps
 * for its requests. One Set-Cookie value is parsed against the URL that sent it, and a header is
 * then put together from stored cookies for a URL. The last test goes through the client: it
 * stores cookies, lists them, deletes by identity and clears the jar. The parsing and header tests
 * are tables whose rows share one check, so a new case is usually one more row.
 */
#include <TrevixKit/execution/CookieStore.h>
#include <TrevixKit/execution/HTTPClient.h>

#include <gtest/gtest.h>

using namespace TrevixKit;
using namespace std::chrono_literals;

namespace {

std::string describe(const std::optional<CookieInfo>& cookie)
{
    if (!cookie)
        return "<none>";
    std::string text = cookie->name + "=" + cookie->value + " " + cookie->domain + " " + cookie->path;
    if (cookie->isSecure)
        text += " secure";
    if (cookie->isHTTPOnly)
        text += " httponly";
    // A cookie without an expiry adds no word here. A row expecting just "a=1 h.test /" therefore
    // also asserts that no expiry was set, which is how the unreadable Max-Age row shows that the
    // attribute was dropped.
    if (cookie->expires)
        text += *cookie->expires < std::chrono::system_clock::now() ? " expired" : " persistent";
    return text;
}

} // namespace

TEST(CookieStore, ParsesSetCookie)
{
    struct Row { const char* why; const char* value; const char* url; const char* expected; };
    // Without a usable Path, the expected path is the URL's path up to its last slash: "/v1/items"
    // gives "/v1" and "/x/y" gives "/x", while "/" stays "/". A leading dot in the expected domain
    // marks a cookie that covers subdomains; a host-only cookie has none.
    const Row rows[] = {
        {"defaults: host only, directory of the path", "a=1", "http://api.example.com/v1/items", "a=1 api.example.com /v1"},
        {"blanks around name and value", "  a =  1 ; Path=/", "http://h.test/", "a=1 h.test /"},
        {"domain attribute covers subdomains", "a=1; Domain=.Example.com", "http://api.example.com/", "a=1 .example.com /"},
        {"domain of another site", "a=1; Domain=other.com", "http://api.example.com/", "<none>"},
        {"domain that only ends alike", "a=1; Domain=ample.com", "http://example.com/", "<none>"},
        {"domain equal to an IP host is host only", "a=1; Domain=127.0.0.1", "http://127.0.0.1:8080/", "a=1 127.0.0.1 /"},
        {"relative path attribute is ignored", "a=1; Path=rel", "http://h.test/x/y", "a=1 h.test /x"},
        {"flags", "a=1; Secure; HttpOnly", "https://h.test/", "a=1 h.test / secure httponly"},
        {"secure cookie over plain http", "a=1; Secure", "http://h.test/", "<none>"},
        {"Max-Age wins over Expires", "a=1; Max-Age=0; Expires=Wed, 01 Jan 2070 00:00:00 GMT", "http://h.test/",
         "a=1 h.test / expired"},
        {"Expires in the future", "a=1; Expires=Wed, 01 Jan 2070 00:00:00 GMT", "http://h.test/", "a=1 h.test / persistent"},
        {"Expires past what the clock holds", "a=1; Expires=Fri, 31 Dec 9999 23:59:59 GMT", "http://h.test/",
         "a=1 h.test / persistent"},
        {"Expires before what the clock holds", "a=1; Expires=Sat, 01 Jan 1600 00:00:00 GMT", "http://h.test/",
         "a=1 h.test / expired"},
        {"unreadable Max-Age is ignored", "a=1; Max-Age=soon", "http://h.test/", "a=1 h.test /"},
        {"no name-value pair", "justtext", "http://h.test/", "<none>"},
        {"empty name", "=1", "http://h.test/", "<none>"},
        {"a line break inside", "a=1\r\nX: y", "http://h.test/", "<none>"},
        {"value with = signs", "t=a=b==", "http://h.test/", "t=a=b== h.test /"},
    };
    for (const auto& [why, value, url, expected] : rows) {
        SCOPED_TRACE(why);
        // The URL matters as much as the value: it supplies the default domain and path, and it
        // decides whether a Domain or Secure attribute is acceptable.
        EXPECT_EQ(describe(CookieStore::parseSetCookie(value, url)), expected);
    }
}

TEST(CookieStore, CookieHeaderMatchesHostPathAndScheme)
{
    CookieStore store;
    // The four cookies differ in one matching rule each. "host" has no attributes, so it is bound
    // to api.example.com and to "/v1", the directory of the URL. "wide" covers the whole domain,
    // "deep" needs a longer path and "sec" needs an encrypted scheme.
    store.store("https://api.example.com/v1/items", {"host=1", "wide=2; Domain=example.com; Path=/",
                                                     "deep=3; Path=/v1/items/x", "sec=4; Secure; Path=/"});
    struct Row { const char* url; const char* header; };
    // For "/v1/items/x/y" the path lengths are 11 for deep, 3 for host and 1 for wide and sec,
    // which gives the expected order; wide and sec tie and appear as they were stored. The wss row
    // shows that Secure cookies go over encrypted WebSockets too.
    const Row rows[] = {
        {"https://api.example.com/v1/items/x/y", "deep=3; host=1; wide=2; sec=4"},   // longest path first
        {"https://api.example.com/v1", "host=1; wide=2; sec=4"},
        {"http://api.example.com/v1/a", "host=1; wide=2"},                             // no Secure cookie over http
        {"wss://api.example.com/", "wide=2; sec=4"},
        {"https://www.example.com/v1/a", "wide=2"},                                    // the domain cookie only
        {"https://example.com.evil.test/v1/a", ""},
        {"https://api.example.com/v10", "wide=2; sec=4"},                              // "/v1" is not a prefix segment of "/v10"
        {"not a url", ""},
    };
    for (const auto& [url, header] : rows) {
        SCOPED_TRACE(url);
        EXPECT_EQ(store.cookieHeader(url), header);
    }
}

TEST(HTTPClient, CookieListOrderAndDeletion)
{
    HTTPClient client;
    // The two "same" cookies differ in path, so they must be kept as separate entries rather than
    // one replacing the other.
    client.storeCookies("http://b.test/", {"b=1; Path=/", "a=1; Path=/", "same=1; Path=/x", "same=2; Path=/y"});
    client.storeCookies("http://a.test/", {"z=1"});
    const auto jar = client.cookies();
    std::vector<std::string> order;
    for (const auto& cookie : jar)
        order.push_back(cookie.domain + " " + cookie.name + " " + cookie.path);
    // By domain, then name; equal domain and name keep the jar's order (so only the pair is checked).
    ASSERT_EQ(order.size(), 5u);
    EXPECT_EQ(order[0], "a.test z /");
    EXPECT_EQ(order[1], "b.test a /");
    EXPECT_EQ(order[2], "b.test b /");
    // Either path may come first, so the check stops after the name.
    EXPECT_TRUE(order[3].starts_with("b.test same ") && order[4].starts_with("b.test same "));

    // Deleting matches domain, path and name only; a cookie of another path stays.
    auto victim = jar[3];
    // Value and expiry are altered so that the deletion succeeds only if neither takes part in the
    // match.
    victim.value = "changed";
    victim.expires = std::chrono::system_clock::now() + 1h;
    client.deleteCookie(victim);
    const auto after = client.cookies();
    ASSERT_EQ(after.size(), 4u);
    EXPECT_EQ(std::count_if(after.begin(), after.end(), [&](const CookieInfo& c) { return c.id() == victim.id(); }), 0);
    // One of the two "same" cookies was the victim; the other has to survive.
    EXPECT_EQ(std::count_if(after.begin(), after.end(), [](const CookieInfo& c) { return c.name == "same"; }), 1);

    // Deleting a cookie that isn't there changes nothing.
    client.deleteCookie(CookieInfo{"nope", "", "b.test", "/", std::nullopt, false, false});
    // The whole list is compared, so a change in order would fail as well as a lost cookie.
    EXPECT_EQ(client.cookies(), after);

    // Attributes survive the jar: expiry, flags.
    client.storeCookies("https://c.test/", {"p=1; Max-Age=3600; Secure; HttpOnly"});
    const auto stored = client.cookies();
    const auto p = std::find_if(stored.begin(), stored.end(), [](const CookieInfo& c) { return c.name == "p"; });
    // Ends the test before the iterator is dereferenced if the cookie was not stored. The https
    // URL above is needed, since a Secure cookie is refused over http.
    ASSERT_NE(p, stored.end());
    EXPECT_TRUE(p->isSecure && p->isHTTPOnly);
    ASSERT_TRUE(p->expires);
    // An hour is 3600 seconds; asking for more than 3500 leaves 100 seconds for a slow run.
    EXPECT_GT(*p->expires, std::chrono::system_clock::now() + 3500s);

    client.clearCookies();
    EXPECT_TRUE(client.cookies().empty());
}
