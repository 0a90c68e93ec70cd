#pragma once
#include <TrevixKit/execution/CookieInfo.h>

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

typedef void CURLSH;
typedef void CURL;

namespace TrevixKit {

// The client's in-memory cookie jar: libcurl's cookie engine behind a share handle, so every
// transfer of the client stores and sends cookies through it, and it can be read and changed
// between transfers. Nothing is written to disk. All members may be called from any thread.
class CookieStore {
public:
    CookieStore();
    ~CookieStore();
    CookieStore(const CookieStore&) = delete;
    CookieStore& operator=(const CookieStore&) = delete;

    // The share handle to attach to each transfer; null when libcurl can't make one.
    CURLSH* share() const;

    // Every unexpired cookie, in the jar's order.
    std::vector<CookieInfo> cookies() const;
    // Removes every cookie with the id (domain, path, name) of the given one.
    void remove(const CookieInfo& cookie);
    void clear();

    // The Cookie field value that a request to `url` carries ("a=1; b=2"), empty when no cookie
    // matches. For connections made outside the transfer engine (the WebSocket handshake).
    std::string cookieHeader(std::string_view url) const;
    // Stores the cookies of Set-Cookie field values received from `url`.
    void store(std::string_view url, const std::vector<std::string>& setCookieValues);

    // The cookie a Set-Cookie field value received from `url` sets, with the defaults and checks
    // of the cookie rules (a Domain that doesn't cover the host, or a Secure cookie over plain
    // http, sets nothing). An expired cookie is returned with its past expiry.
    static std::optional<CookieInfo> parseSetCookie(std::string_view value, std::string_view url);

private:
    struct Stored;
    std::vector<Stored> storedLocked() const;
    bool makeLocked() const;

    mutable std::recursive_mutex m_mutex;   // also the lock libcurl takes for the shared jar
    // Made on first need (a request, a stored cookie), so that libcurl loads with its first use,
    // not with the client. Both set, or both null.
    mutable CURLSH* m_share = nullptr;
    mutable CURL* m_control = nullptr;   // reads and edits the jar; used under m_mutex only
};

} // namespace TrevixKit
