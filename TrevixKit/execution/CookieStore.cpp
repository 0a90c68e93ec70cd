/*
 * Turns Set-Cookie fields into Netscape cookie lines, hands those to libcurl's cookie engine, and
 * reads the jar back in the same format. The engine holds the cookies, so each read fetches and
 * parses its list again through m_control. A stored field passes through parseSetCookie and
 * netscapeLine; a read passes through storedLocked and cookies, which cookieHeader then filters
 * for one URL. The handles are made by the first share or store, and until then reads find an
 * empty jar. Helpers named "Locked" expect m_mutex to be held already, and libcurl takes the same
 * mutex through lockShare.
 */
#include <TrevixKit/execution/CookieStore.h>
#include <TrevixKit/execution/CurlURL.h>

#include <platform/ISODate.h>
#include <platform/Text.h>

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <charconv>
#include <stdexcept>

namespace TrevixKit {

namespace {

using Clock = std::chrono::system_clock;

// Servers send "Expires" dates far past what the clock can hold.
Clock::time_point clockTime(time_t when)
{
    // The clamp works in whole seconds, because converting a far date to the clock's finer unit
    // first could overflow.
    const std::chrono::sys_seconds moment {std::chrono::seconds(when)};
    return std::clamp(moment, KelvorPlatform::earliestClockSecond, KelvorPlatform::latestClockSecond);
}

// libcurl calls this before it touches the shared cookies, passing the m_mutex that makeLocked
// registered. The mutex must be recursive: the store's methods hold it while their own
// curl_easy_setopt calls lead the same thread back here.
void lockShare(CURL*, curl_lock_data, curl_lock_access, void* mutex)
{
    static_cast<std::recursive_mutex*>(mutex)->lock();
}

void unlockShare(CURL*, curl_lock_data, void* mutex) { static_cast<std::recursive_mutex*>(mutex)->unlock(); }

struct URLParts {
    std::string scheme;
    std::string host;   // lower case
    std::string path;   // starts with "/"
};

// Gives nothing when the URL doesn't parse or has no host, so callers can rely on a non-empty
// host.
std::optional<URLParts> splitURL(std::string_view url)
{
    const auto parsed = CurlURL::parse(url);
    if (!parsed)
        return std::nullopt;
    std::optional<URLParts> parts = URLParts{KelvorPlatform::asciiLowercased(parsed->text(CURLUPART_SCHEME)),
                                             KelvorPlatform::asciiLowercased(parsed->text(CURLUPART_HOST)),
                                             parsed->text(CURLUPART_PATH)};
    if (parts->path.empty() || parts->path.front() != '/')
        parts->path = "/";
    if (parts->host.empty())
        return std::nullopt;
    return parts;
}

bool isIPAddress(std::string_view host)
{
    if (host.find(':') != std::string_view::npos || host.find('[') != std::string_view::npos)
        return true;
    return !host.empty() && std::all_of(host.begin(), host.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)) || c == '.'; });
}

bool isSecureScheme(std::string_view scheme) { return scheme == "https" || scheme == "wss"; }

// The directory of the request path, the path of a cookie that names none.
std::string defaultPath(const std::string& path)
{
    // "/docs/a" gives "/docs", while "/docs" has its last slash at 0 and gives "/".
    const auto slash = path.rfind('/');
    if (path.empty() || path.front() != '/' || slash == 0 || slash == std::string::npos)
        return "/";
    return path.substr(0, slash);
}

bool domainMatches(std::string_view host, std::string_view domain)
{
    if (host == domain)
        return true;
    // The suffix must start at a label: "a.example.com" matches "example.com", but
    // "notexample.com" has a "t" before the suffix and doesn't. The comparison is case-sensitive,
    // so both sides should be in lower case.
    return !isIPAddress(host) && host.size() > domain.size() && host.ends_with(domain) &&
           host[host.size() - domain.size() - 1] == '.';
}

bool pathMatches(std::string_view requestPath, std::string_view cookiePath)
{
    if (requestPath == cookiePath)
        return true;
    // "/docs" covers "/docs/a" but not "/docsmith". The index is in range, because a request path
    // that starts with the cookie path and differs from it must be longer.
    return requestPath.starts_with(cookiePath) &&
           (cookiePath.ends_with('/') || requestPath[cookiePath.size()] == '/');
}

std::string_view trimmed(std::string_view text)
{
    const auto isSpace = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && isSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

bool isExpired(const CookieInfo& cookie, Clock::time_point now) { return cookie.expires && *cookie.expires <= now; }

long long epochSeconds(Clock::time_point time)
{
    return std::chrono::duration_cast<std::chrono::seconds>(time.time_since_epoch()).count();
}

// The jar's line format: [#HttpOnly_]domain TAB tailmatch TAB path TAB secure TAB expires TAB name TAB value
std::string netscapeLine(const CookieInfo& cookie)
{
    // An expiry field of 0 means a session cookie, so real expiries are raised to at least 1.
    // Without that, a cookie expiring at or before the epoch would be kept for the session.
    const bool tailmatch = cookie.domain.starts_with('.');
    std::string line = cookie.isHTTPOnly ? "#HttpOnly_" : "";
    line += cookie.domain;
    line += tailmatch ? "\tTRUE\t" : "\tFALSE\t";
    line += cookie.path + (cookie.isSecure ? "\tTRUE\t" : "\tFALSE\t");
    // An expired cookie is written with the earliest time the jar keeps, so it replaces and so
    // removes a cookie of the same id.
    line += cookie.expires ? std::to_string(std::max(1LL, epochSeconds(*cookie.expires))) : "0";
    line += "\t" + cookie.name + "\t" + cookie.value;
    return line;
}

std::optional<CookieInfo> parseNetscapeLine(std::string_view line)
{
    CookieInfo cookie;
    if (line.starts_with("#HttpOnly_")) {
        cookie.isHTTPOnly = true;
        line.remove_prefix(10);
    } else if (line.starts_with('#')) {
        return std::nullopt;
    }
    // Six tabs end the first six fields and the rest is the value, which may be empty. The
    // tailmatch field isn't read, since the domain's leading dot tells the same.
    std::vector<std::string_view> fields;
    for (int i = 0; i < 6; ++i) {
        const auto tab = line.find('\t');
        if (tab == std::string_view::npos)
            return std::nullopt;
        fields.push_back(line.substr(0, tab));
        line.remove_prefix(tab + 1);
    }
    cookie.domain = fields[0];
    cookie.path = fields[2];
    cookie.isSecure = fields[3] == "TRUE";
    // A field that isn't a number leaves this at 0, which makes a session cookie.
    long long expires = 0;
    std::from_chars(fields[4].data(), fields[4].data() + fields[4].size(), expires);
    if (expires != 0)
        cookie.expires = Clock::time_point(std::chrono::seconds(expires));
    cookie.name = fields[5];
    cookie.value = line;
    return cookie;
}

} // namespace

// A parsed cookie with the engine's own line for it, so that remove can put it back exactly as it
// was listed.
struct CookieStore::Stored {
    CookieInfo cookie;
    std::string line;
};

CookieStore::CookieStore() = default;

CookieStore::~CookieStore()
{
    // The easy handle goes first, because libcurl refuses to free a share that a handle still
    // uses. Transfers must have let go of the share by now for the same reason.
    curl_easy_cleanup(m_control);
    curl_share_cleanup(m_share);
}

// Needs m_mutex held. If either handle can't be made, both are released and the members stay null,
// so the next call tries again.
bool CookieStore::makeLocked() const
{
    if (m_control)
        return true;
    CURLSH* share = curl_share_init();
    CURL* control = curl_easy_init();
    if (!share || !control) {
        curl_easy_cleanup(control);
        curl_share_cleanup(share);
        return false;
    }
    // The share is set up before a handle joins it, since libcurl rejects changes to a share in
    // use. It keeps the address of m_mutex, which therefore has to outlive it.
    curl_share_setopt(share, CURLSHOPT_LOCKFUNC, lockShare);
    curl_share_setopt(share, CURLSHOPT_UNLOCKFUNC, unlockShare);
    curl_share_setopt(share, CURLSHOPT_USERDATA, &m_mutex);
    curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE);
    curl_easy_setopt(control, CURLOPT_SHARE, share);
    // An empty file name switches the cookie engine on without reading any file.
    curl_easy_setopt(control, CURLOPT_COOKIEFILE, "");
    m_share = share;
    m_control = control;
    return true;
}

CURLSH* CookieStore::share() const
{
    std::lock_guard lock(m_mutex);
    makeLocked();
    return m_share;
}

// Needs m_mutex held and never creates the engine. Expired cookies aren't filtered here; cookies
// does that.
std::vector<CookieStore::Stored> CookieStore::storedLocked() const
{
    std::vector<Stored> stored;
    curl_slist* list = nullptr;
    if (!m_control || curl_easy_getinfo(m_control, CURLINFO_COOKIELIST, &list) != CURLE_OK)
        return stored;
    for (auto* item = list; item; item = item->next)
        if (auto cookie = parseNetscapeLine(item->data))
            stored.push_back({std::move(*cookie), item->data});
    curl_slist_free_all(list);
    return stored;
}

std::vector<CookieInfo> CookieStore::cookies() const
{
    std::lock_guard lock(m_mutex);
    const auto now = Clock::now();
    std::vector<CookieInfo> cookies;
    for (auto& stored : storedLocked())
        if (!isExpired(stored.cookie, now))
            cookies.push_back(std::move(stored.cookie));
    return cookies;
}

void CookieStore::remove(const CookieInfo& cookie)
{
    std::lock_guard lock(m_mutex);
    const auto stored = storedLocked();
    const auto id = cookie.id();
    // This also covers an engine that was never made: the list is then empty, so the calls below
    // always have a handle.
    if (std::none_of(stored.begin(), stored.end(), [&](const Stored& s) { return s.cookie.id() == id; }))
        return;
    // The engine has no removal of one cookie: empty the jar and put the others back.
    curl_easy_setopt(m_control, CURLOPT_COOKIELIST, "ALL");
    // m_mutex stays held throughout, so a transfer on another thread can't see the half-refilled
    // jar.
    for (const auto& kept : stored)
        if (kept.cookie.id() != id)
            curl_easy_setopt(m_control, CURLOPT_COOKIELIST, kept.line.c_str());
}

void CookieStore::clear()
{
    std::lock_guard lock(m_mutex);
    if (m_control)
        curl_easy_setopt(m_control, CURLOPT_COOKIELIST, "ALL");
}

std::string CookieStore::cookieHeader(std::string_view url) const
{
    const auto parts = splitURL(url);
    if (!parts)
        return {};
    std::vector<CookieInfo> matching;
    const auto now = Clock::now();
    for (auto& cookie : cookies()) {
        // ".example.com" is compared as "example.com" and also matches its subdomains; a domain
        // without the dot matches that one host only.
        const bool tailmatch = cookie.domain.starts_with('.');
        const std::string_view domain = tailmatch ? std::string_view(cookie.domain).substr(1) : cookie.domain;
        const bool hostMatches = tailmatch ? domainMatches(parts->host, domain)
                                           : KelvorPlatform::asciiEqualIgnoringCase(parts->host, domain);
        if (hostMatches && pathMatches(parts->path, cookie.path) && (!cookie.isSecure || isSecureScheme(parts->scheme)) &&
            !isExpired(cookie, now))
            matching.push_back(std::move(cookie));
    }
    // Cookies with longer paths are listed first.
    std::stable_sort(matching.begin(), matching.end(),
                     [](const CookieInfo& a, const CookieInfo& b) { return a.path.size() > b.path.size(); });
    std::string header;
    for (const auto& cookie : matching) {
        if (!header.empty())
            header += "; ";
        header += cookie.name + "=" + cookie.value;
    }
    return header;
}

void CookieStore::store(std::string_view url, const std::vector<std::string>& setCookieValues)
{
    std::lock_guard lock(m_mutex);
    if (!makeLocked())
        return;
    // An expired cookie is passed on too, since its line is what deletes the stored one.
    for (const auto& value : setCookieValues)
        if (const auto cookie = parseSetCookie(value, url))
            curl_easy_setopt(m_control, CURLOPT_COOKIELIST, netscapeLine(*cookie).c_str());
}

std::optional<CookieInfo> CookieStore::parseSetCookie(std::string_view value, std::string_view url)
{
    const auto parts = splitURL(url);
    if (!parts)
        return std::nullopt;
    // A control character in the field makes the whole cookie unusable.
    if (std::any_of(value.begin(), value.end(), [](char c) { return (c >= 0 && c < 0x20 && c != '\t') || c == 0x7F; }))
        return std::nullopt;

    const auto semicolon = value.find(';');
    const auto pair = value.substr(0, semicolon);
    // Only the first "=" separates, so "a=b=c" is the name "a" with the value "b=c".
    const auto equals = pair.find('=');
    if (equals == std::string_view::npos)
        return std::nullopt;
    CookieInfo cookie;
    cookie.name = trimmed(pair.substr(0, equals));
    cookie.value = trimmed(pair.substr(equals + 1));
    if (cookie.name.empty() || cookie.name.find_first_of("\t ") != std::string::npos)
        return std::nullopt;

    // Collected first and resolved after the loop, so the order of different attributes doesn't
    // matter. When one is repeated, the last usable value wins.
    std::optional<std::string> domainAttribute;
    std::optional<std::string> pathAttribute;
    std::optional<Clock::time_point> expires;
    std::optional<Clock::time_point> maxAge;
    std::string_view rest = semicolon == std::string_view::npos ? std::string_view() : value.substr(semicolon + 1);
    while (!rest.empty()) {
        const auto next = rest.find(';');
        const auto attribute = rest.substr(0, next);
        rest = next == std::string_view::npos ? std::string_view() : rest.substr(next + 1);
        const auto eq = attribute.find('=');
        const auto key = KelvorPlatform::asciiLowercased(trimmed(attribute.substr(0, eq)));
        const auto argument = eq == std::string_view::npos ? std::string_view() : trimmed(attribute.substr(eq + 1));
        if (key == "expires") {
            // An unreadable date gives -1 and is ignored.
            const time_t when = curl_getdate(std::string(argument).c_str(), nullptr);
            if (when != -1)
                expires = clockTime(when);
        } else if (key == "max-age") {
            // The whole argument must be a number, so "60s" is ignored. Zero or less becomes one
            // second after the epoch, which is long expired. Larger values are capped at 400 days
            // (34,560,000 seconds), which also keeps the addition from overflowing.
            long long seconds = 0;
            const auto [end, ec] = std::from_chars(argument.data(), argument.data() + argument.size(), seconds);
            if (ec == std::errc() && end == argument.data() + argument.size() && !argument.empty())
                maxAge = seconds <= 0 ? Clock::time_point(std::chrono::seconds(1))
                                      : Clock::now() + std::chrono::seconds(std::min(seconds, 400LL * 24 * 3600));
        } else if (key == "domain") {
            std::string_view domain = argument;
            if (domain.starts_with('.'))
                domain.remove_prefix(1);
            if (!domain.empty())
                domainAttribute = KelvorPlatform::asciiLowercased(domain);
        } else if (key == "path") {
            pathAttribute = argument.starts_with('/') ? std::string(argument) : defaultPath(parts->path);
        } else if (key == "secure") {
            cookie.isSecure = true;
        } else if (key == "httponly") {
            cookie.isHTTPOnly = true;
        }
    }

    if (domainAttribute && *domainAttribute != parts->host) {
        // The host "shop.example.com" may name "example.com", but not "other.com" or its own
        // subdomain "a.shop.example.com".
        if (!domainMatches(parts->host, *domainAttribute))
            return std::nullopt;
        cookie.domain = "." + *domainAttribute;
    } else {
        cookie.domain = parts->host;
    }
    cookie.path = pathAttribute.value_or(defaultPath(parts->path));
    // Max-Age wins over Expires; with neither, the cookie lasts for the session.
    cookie.expires = maxAge ? maxAge : expires;
    if (cookie.isSecure && !isSecureScheme(parts->scheme))
        return std::nullopt;
    return cookie;
}

} // namespace TrevixKit
