#include <TrevixKit/execution/HTTPClient.h>

#include <TrevixKit/execution/CookieStore.h>
#include <TrevixKit/execution/HTTPError.h>
#include <TrevixKit/execution/RequestError.h>
#include <platform/Text.h>

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <unordered_map>

namespace TrevixKit {

namespace {

using SteadyClock = std::chrono::steady_clock;

constexpr long maximumRedirects = 16;
constexpr std::string_view defaultAcceptLanguage = "en-US,en;q=0.9";

double seconds(SteadyClock::duration duration) { return std::max(0.0, std::chrono::duration<double>(duration).count()); }

bool hasHeader(const std::vector<HTTPHeader>& headers, std::string_view name)
{
    return std::any_of(headers.begin(), headers.end(),
                       [name](const HTTPHeader& h) { return KelvorPlatform::asciiEqualIgnoringCase(h.name, name); });
}

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' || text.back() == '\n'))
        text.remove_suffix(1);
    return text;
}

// Header lines ("Name: value") into one row per name, later values of a name joined with ", ",
// ordered by name.
std::vector<HTTPHeader> headerRows(const std::vector<std::string>& lines)
{
    std::vector<HTTPHeader> rows;
    std::unordered_map<std::string, std::size_t> byName;
    for (const auto& line : lines) {
        const auto colon = line.find(':');
        if (colon == std::string::npos || colon == 0)
            continue;
        std::string name(trimmed(std::string_view(line).substr(0, colon)));
        std::string value(trimmed(std::string_view(line).substr(colon + 1)));
        const auto key = KelvorPlatform::asciiLowercased(name);
        if (const auto found = byName.find(key); found != byName.end()) {
            rows[found->second].value += ", " + value;
        } else {
            byName.emplace(key, rows.size());
            rows.push_back({std::move(name), std::move(value)});
        }
    }
    sortHeadersByName(rows);
    return rows;
}

std::vector<std::string> splitLines(std::string_view block)
{
    std::vector<std::string> lines;
    while (!block.empty()) {
        const auto end = block.find('\n');
        auto line = block.substr(0, end);
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        if (!line.empty())
            lines.emplace_back(line);
        block = end == std::string_view::npos ? std::string_view() : block.substr(end + 1);
    }
    return lines;
}

// Proxies from the environment stay in force, but loopback never goes through one.
std::string noProxyList()
{
    std::string list;
    for (const char* name : {"no_proxy", "NO_PROXY"})
        if (const char* value = std::getenv(name); value && *value) {
            list = value;
            break;
        }
    if (list == "*")
        return list;
    return list + (list.empty() ? "" : ",") + "localhost,127.0.0.0/8,::1";
}

struct HopTimers {
    curl_off_t nameLookup = 0;
    curl_off_t connect = 0;
    curl_off_t appConnect = 0;
    long connects = 0;
};

HopTimers readTimers(CURL* easy)
{
    HopTimers timers;
    curl_easy_getinfo(easy, CURLINFO_NAMELOOKUP_TIME_T, &timers.nameLookup);
    curl_easy_getinfo(easy, CURLINFO_CONNECT_TIME_T, &timers.connect);
    curl_easy_getinfo(easy, CURLINFO_APPCONNECT_TIME_T, &timers.appConnect);
    curl_easy_getinfo(easy, CURLINFO_NUM_CONNECTS, &timers.connects);
    return timers;
}

} // namespace

struct HTTPTransfer;

struct HTTPClient::Impl : std::enable_shared_from_this<HTTPClient::Impl> {
    CookieStore cookieStore;
    CURLM* multi = nullptr;
    std::string noProxy = noProxyList();

    std::mutex mutex;   // guards the three fields below
    std::vector<std::shared_ptr<HTTPTransfer>> toStart;
    std::vector<std::shared_ptr<HTTPTransfer>> toCancel;
    bool stopping = false;
    // Set when a command is queued, and while the client's thread may sleep in the poll; the
    // pair lets a caller skip the wake-up call when the thread is awake anyway.
    std::atomic<bool> hasCommands{false};
    std::atomic<bool> mayBeSleeping{false};

    std::unordered_map<CURL*, std::shared_ptr<HTTPTransfer>> running;   // on the client's thread only
    std::thread thread;

    void post(std::shared_ptr<HTTPTransfer> transfer, bool cancel);
    void run();
    void finish(const std::shared_ptr<HTTPTransfer>& transfer, CURLcode code, std::exception_ptr error = nullptr);
};

// One send: the easy handle, the request it sends and the response it collects. The callbacks
// run on the client's thread.
struct HTTPTransfer final : HTTPClient::Send, std::enable_shared_from_this<HTTPTransfer> {
    std::weak_ptr<HTTPClient::Impl> client;
    CURL* easy = nullptr;
    curl_slist* headerList = nullptr;
    URLRequest request;   // owns the body bytes libcurl reads from
    HTTPClient::Completion completion;
    std::exception_ptr refused;   // set when the request could not be sent at all
    char errorBuffer[CURL_ERROR_SIZE] = {};

    SteadyClock::duration idleLimit{};
    SteadyClock::time_point lastActivity = SteadyClock::now();
    curl_off_t lastDown = -1;
    curl_off_t lastUp = -1;

    // The response being received; reset when another response (redirect, 1xx) begins.
    std::vector<std::string> headerLines;
    std::int64_t headerBytes = 0;
    std::vector<std::uint8_t> body;
    bool contentCoded = false;
    bool bodyStarted = false;
    bool bodyTooLarge = false;   // the body passed HTTPError::maximumBodyBytes: the transfer stops

    // The request of the latest hop as it went out, and the times of that hop.
    std::string sentHeaderBlock;
    bool awaitingResponse = false;
    HopTimers previousHop;
    HopTimers currentHop;
    SteadyClock::time_point requestSent = SteadyClock::now();
    SteadyClock::time_point responseStart = SteadyClock::now();

    ~HTTPTransfer() override
    {
        if (easy)
            curl_easy_cleanup(easy);
        curl_slist_free_all(headerList);
    }

    void cancel() override
    {
        if (auto impl = client.lock())
            impl->post(shared_from_this(), true);
    }

    HTTPResponse response();
};

namespace {

size_t onHeader(char* data, size_t size, size_t count, void* user)
try {
    auto& t = *static_cast<HTTPTransfer*>(user);
    const std::string_view line(data, size * count);
    const auto now = SteadyClock::now();
    t.lastActivity = now;
    if (line.starts_with("HTTP/")) {
        t.headerLines.clear();
        t.headerBytes = 0;
        t.body.clear();
        t.contentCoded = false;
        t.bodyStarted = false;
        t.bodyTooLarge = false;
        t.awaitingResponse = false;
        t.responseStart = now;
    } else if (const auto text = trimmed(line); !text.empty()) {
        if ((line.front() == ' ' || line.front() == '\t') && !t.headerLines.empty())
            t.headerLines.back() += " " + std::string(text);   // a folded continuation line
        else
            t.headerLines.emplace_back(text);
        if (KelvorPlatform::asciiLowercased(text.substr(0, 17)) == "content-encoding:")
            t.contentCoded = true;
    }
    t.headerBytes += static_cast<std::int64_t>(line.size());
    return size * count;
} catch (...) {
    return 0;   // out of memory: the transfer ends with a write error
}

size_t onBody(char* data, size_t size, size_t count, void* user)
try {
    auto& t = *static_cast<HTTPTransfer*>(user);
    constexpr auto limit = static_cast<std::size_t>(HTTPError::maximumBodyBytes);
    const auto incoming = size * count;
    t.lastActivity = SteadyClock::now();
    if (!t.bodyStarted) {
        t.bodyStarted = true;
        // Hold the body in one block of its announced size, so a large body is never copied
        // while it grows; a plain body announced past the limit is refused before it comes.
        curl_off_t length = -1;
        curl_easy_getinfo(t.easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
        if (!t.contentCoded && length > 0) {
            if (static_cast<std::size_t>(length) > limit) {
                t.bodyTooLarge = true;
                return 0;
            }
            t.body.reserve(static_cast<std::size_t>(length));
        }
    }
    // A decoded body (a small gzip body can inflate without end) stops at the same limit.
    if (incoming > limit - t.body.size()) {
        t.bodyTooLarge = true;
        return 0;
    }
    if (t.body.size() + incoming > t.body.capacity())
        t.body.reserve(std::min(limit, std::max(t.body.capacity() * 2, t.body.size() + incoming)));
    t.body.insert(t.body.end(), reinterpret_cast<std::uint8_t*>(data), reinterpret_cast<std::uint8_t*>(data) + incoming);
    return incoming;
} catch (...) {
    return 0;   // out of memory: the transfer ends with a write error
}

int onDebug(CURL*, curl_infotype type, char* data, size_t size, void* user)
{
    auto& t = *static_cast<HTTPTransfer*>(user);
    if (type == CURLINFO_HEADER_OUT) {
        if (!t.awaitingResponse) {
            // A new hop: its connection is set up by now, so the timers hold its phases too.
            t.awaitingResponse = true;
            t.sentHeaderBlock.clear();
            t.previousHop = t.currentHop;
            t.currentHop = readTimers(t.easy);
        }
        t.sentHeaderBlock.append(data, size);
        t.requestSent = SteadyClock::now();
    } else if (type == CURLINFO_DATA_OUT || type == CURLINFO_SSL_DATA_OUT) {
        if (type == CURLINFO_DATA_OUT)
            t.requestSent = SteadyClock::now();
    }
    return 0;
}

int onProgress(void* user, curl_off_t, curl_off_t down, curl_off_t, curl_off_t up)
{
    auto& t = *static_cast<HTTPTransfer*>(user);
    if (down != t.lastDown || up != t.lastUp) {
        t.lastDown = down;
        t.lastUp = up;
        t.lastActivity = SteadyClock::now();
    }
    return 0;
}

std::string infoText(CURL* easy, CURLINFO info)
{
    char* text = nullptr;
    curl_easy_getinfo(easy, info, &text);
    return text ? text : "";
}

} // namespace

HTTPResponse HTTPTransfer::response()
{
    HTTPResponse response;
    long status = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    response.statusCode = static_cast<int>(status);
    response.headers = headerRows(headerLines);
    response.url = infoText(easy, CURLINFO_EFFECTIVE_URL);
    if (response.url.empty())
        response.url = request.url;

    curl_off_t total = 0;
    curl_easy_getinfo(easy, CURLINFO_TOTAL_TIME_T, &total);
    response.duration = static_cast<double>(total) / 1e6;
    response.headerBytes = headerBytes;
    curl_off_t received = 0;
    curl_easy_getinfo(easy, CURLINFO_SIZE_DOWNLOAD_T, &received);
    response.bodyBytes = received > 0 ? received : static_cast<std::int64_t>(body.size());

    // Phases of the final hop. A hop that made no new connection reused one: it had no lookup,
    // connect or TLS handshake of its own.
    ResponseTiming timing;
    if (currentHop.connects > previousHop.connects) {
        const auto lookup = currentHop.nameLookup - previousHop.nameLookup;
        const auto connect = currentHop.connect - previousHop.connect;
        const auto app = currentHop.appConnect - previousHop.appConnect;
        timing.dnsLookup = std::max<double>(0, lookup) / 1e6;
        timing.tcpHandshake = std::max<double>(0, connect - lookup) / 1e6;
        timing.tlsHandshake = app > 0 ? std::max<double>(0, app - connect) / 1e6 : 0;
    }
    const auto end = SteadyClock::now();
    timing.waiting = seconds(responseStart - requestSent);
    timing.download = seconds(end - responseStart);
    response.timing = timing;

    auto sentLines = splitLines(sentHeaderBlock);
    if (!sentLines.empty())
        sentLines.erase(sentLines.begin());   // the request line
    response.sentHeaders = headerRows(sentLines);

    for (const auto& line : headerLines) {
        const auto colon = line.find(':');
        if (colon != std::string::npos && KelvorPlatform::asciiEqualIgnoringCase(trimmed(line.substr(0, colon)), "set-cookie"))
            if (auto cookie = CookieStore::parseSetCookie(trimmed(std::string_view(line).substr(colon + 1)), response.url))
                response.cookies.push_back(std::move(*cookie));
    }

    long version = 0;
    curl_easy_getinfo(easy, CURLINFO_HTTP_VERSION, &version);
    switch (version) {
    case CURL_HTTP_VERSION_1_0: response.protocolName = "http/1.0"; break;
    case CURL_HTTP_VERSION_1_1: response.protocolName = "http/1.1"; break;
    case CURL_HTTP_VERSION_2_0: response.protocolName = "h2"; break;
    case CURL_HTTP_VERSION_3: response.protocolName = "h3"; break;
    default: break;
    }
    if (const auto ip = infoText(easy, CURLINFO_PRIMARY_IP); !ip.empty()) {
        long port = 0;
        curl_easy_getinfo(easy, CURLINFO_PRIMARY_PORT, &port);
        const auto host = ip.find(':') != std::string::npos ? "[" + ip + "]" : ip;
        response.remoteAddress = port > 0 ? host + ":" + std::to_string(port) : ip;
    }
    response.body = std::move(body);
    return response;
}

void HTTPClient::Impl::post(std::shared_ptr<HTTPTransfer> transfer, bool cancel)
{
    {
        std::lock_guard lock(mutex);
        (cancel ? toCancel : toStart).push_back(std::move(transfer));
    }
    hasCommands.store(true);
    if (mayBeSleeping.load())
        curl_multi_wakeup(multi);
}

void HTTPClient::Impl::finish(const std::shared_ptr<HTTPTransfer>& transfer, CURLcode code, std::exception_ptr error)
{
    curl_multi_remove_handle(multi, transfer->easy);
    running.erase(transfer->easy);
    HTTPResponse response;
    if (!error && code == CURLE_OK) {
        response = transfer->response();
    } else if (!error && transfer->bodyTooLarge) {
        error = std::make_exception_ptr(HTTPError(HTTPError::Kind::responseTooLarge));
    } else if (!error) {
        long osErrno = 0;
        curl_easy_getinfo(transfer->easy, CURLINFO_OS_ERRNO, &osErrno);
        error = std::make_exception_ptr(HTTPError::fromCurl(code, transfer->errorBuffer, osErrno));
    }
    std::vector<std::uint8_t>().swap(transfer->body);   // the caller may keep the send long after
    auto completion = std::move(transfer->completion);
    if (completion)
        completion(error, std::move(response));
}

void HTTPClient::Impl::run()   // on the client's thread
{
    for (;;) {
        std::vector<std::shared_ptr<HTTPTransfer>> starting;
        std::vector<std::shared_ptr<HTTPTransfer>> cancelling;
        bool stop = false;
        hasCommands.store(false);
        {
            std::lock_guard lock(mutex);
            starting.swap(toStart);
            cancelling.swap(toCancel);
            stop = stopping;
        }
        for (auto& transfer : starting) {
            if (transfer->refused) {
                if (auto completion = std::move(transfer->completion))
                    completion(transfer->refused, HTTPResponse{});
                continue;
            }
            running.emplace(transfer->easy, transfer);
            transfer->lastActivity = SteadyClock::now();
            curl_multi_add_handle(multi, transfer->easy);
        }
        if (stop) {
            for (const auto& [easy, transfer] : running)
                cancelling.push_back(transfer);
        }
        for (auto& transfer : cancelling)
            if (running.count(transfer->easy))
                finish(transfer, CURLE_OK, std::make_exception_ptr(HTTPError(HTTPError::Kind::cancelled)));
        if (stop)
            return;

        int active = 0;
        curl_multi_perform(multi, &active);
        int left = 0;
        bool finished = false;
        while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
            finished = true;
            if (message->msg != CURLMSG_DONE)
                continue;
            const auto found = running.find(message->easy_handle);
            if (found != running.end()) {
                const auto transfer = found->second;
                finish(transfer, message->data.result);
            }
        }

        // A transfer that received nothing for its time-out fails; the next poll ends no later
        // than the earliest such deadline.
        const auto now = SteadyClock::now();
        auto wait = std::chrono::milliseconds(1000);
        std::vector<std::shared_ptr<HTTPTransfer>> idle;
        for (const auto& [easy, transfer] : running) {
            const auto deadline = transfer->lastActivity + transfer->idleLimit;
            if (deadline <= now)
                idle.push_back(transfer);
            else
                wait = std::min(wait, std::chrono::ceil<std::chrono::milliseconds>(deadline - now));
        }
        for (const auto& transfer : idle)
            finish(transfer, CURLE_OK, std::make_exception_ptr(HTTPError(HTTPError::Kind::timedOut)));
        if (!idle.empty())
            continue;

        // A caller that just got its response often sends again at once: stay awake briefly
        // rather than pay for a wake-up.
        if (finished) {
            const auto until = SteadyClock::now() + std::chrono::microseconds(50);
            while (!hasCommands.load() && SteadyClock::now() < until) {
#if defined(__x86_64__) || defined(__i386__)
                __builtin_ia32_pause();
#endif
            }
        }
        mayBeSleeping.store(true);
        if (!hasCommands.load())
            curl_multi_poll(multi, nullptr, 0, static_cast<int>(wait.count()), nullptr);
        mayBeSleeping.store(false);
    }
}

HTTPClient::HTTPClient() : m_impl(std::make_shared<Impl>())
{
    m_impl->multi = curl_multi_init();
    curl_multi_setopt(m_impl->multi, CURLMOPT_PIPELINING, CURLPIPE_MULTIPLEX);
    m_impl->thread = std::thread([impl = m_impl.get()] { impl->run(); });
}

HTTPClient::~HTTPClient()
{
    {
        std::lock_guard lock(m_impl->mutex);
        m_impl->stopping = true;
    }
    m_impl->hasCommands.store(true);
    curl_multi_wakeup(m_impl->multi);
    m_impl->thread.join();
    m_impl->toStart.clear();
    m_impl->toCancel.clear();
    curl_multi_cleanup(m_impl->multi);
}

std::shared_ptr<HTTPClient::Send> HTTPClient::send(const ResolvedRequest& resolved, Completion completion)
{
    auto transfer = std::make_shared<HTTPTransfer>();
    transfer->client = m_impl;
    transfer->completion = std::move(completion);
    try {
        transfer->request = resolved.urlRequest();
    } catch (...) {
        // Nothing goes out; the caller hears of it through its completion like of any failure.
        transfer->refused = std::current_exception();
        m_impl->post(transfer, false);
        return transfer;
    }
    const auto& request = transfer->request;
    transfer->idleLimit = std::chrono::duration_cast<SteadyClock::duration>(std::chrono::duration<double>(request.timeout));

    CURL* easy = transfer->easy = curl_easy_init();
    curl_easy_setopt(easy, CURLOPT_PRIVATE, transfer.get());
    curl_easy_setopt(easy, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, request.followRedirects ? 1L : 0L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, maximumRedirects);
    curl_easy_setopt(easy, CURLOPT_PATH_AS_IS, 1L);   // the path goes out as the user wrote it
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, request.verifyTLS ? 1L : 0L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, request.verifyTLS ? 2L : 0L);
    curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_2TLS);
    curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");   // every coding the engine can decode
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_NOPROXY, m_impl->noProxy.c_str());
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(ResolvedRequest::noTimeoutSeconds * 1000));
    curl_easy_setopt(easy, CURLOPT_SHARE, m_impl->cookieStore.share());
    curl_easy_setopt(easy, CURLOPT_COOKIEFILE, "");
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer->errorBuffer);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, onHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, transfer.get());
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, transfer.get());
    curl_easy_setopt(easy, CURLOPT_DEBUGFUNCTION, onDebug);
    curl_easy_setopt(easy, CURLOPT_DEBUGDATA, transfer.get());
    curl_easy_setopt(easy, CURLOPT_VERBOSE, 1L);   // the request fields as sent come through onDebug
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, transfer.get());
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);

    // Method and body. libcurl's own verbs keep its redirect rules (POST becomes GET on 301-303).
    if (request.body) {
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body->size()));
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, request.body->empty() ? "" : reinterpret_cast<const char*>(request.body->data()));
        if (request.method != "POST")
            curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, request.method.c_str());
    } else if (request.method == "GET") {
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    } else if (request.method == "HEAD") {
        curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
    } else if (request.method == "POST") {
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(0));
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, "");
    } else {
        curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, request.method.c_str());
    }

    for (const auto& header : request.headers) {
        // libcurl drops a field written "Name:"; "Name;" sends it with an empty value.
        const auto line = header.value.empty() ? header.name + ";" : header.name + ": " + header.value;
        transfer->headerList = curl_slist_append(transfer->headerList, line.c_str());
    }
    if (!hasHeader(request.headers, "Accept-Language"))
        transfer->headerList = curl_slist_append(transfer->headerList,
                                                 ("Accept-Language: " + std::string(defaultAcceptLanguage)).c_str());
    // No Content-Type of the engine's own, and no waiting for "100 Continue" before a body.
    if (!hasHeader(request.headers, "Content-Type"))
        transfer->headerList = curl_slist_append(transfer->headerList, "Content-Type:");
    if (!hasHeader(request.headers, "Expect"))
        transfer->headerList = curl_slist_append(transfer->headerList, "Expect:");
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, transfer->headerList);

    m_impl->post(transfer, false);
    return transfer;
}

KelvorPlatform::Task<HTTPResponse> HTTPClient::send(ResolvedRequest request)
{
    co_return co_await KelvorPlatform::fromCallback<HTTPResponse>(
        [this, &request](KelvorPlatform::Resolver<HTTPResponse> done) {
            // The registration lives until the send completes, so cancelling the task stops
            // exactly this transfer.
            auto registration = std::make_shared<KelvorPlatform::CancelRegistration>();
            auto running = send(request, [done, registration](std::exception_ptr error, HTTPResponse response) {
                // A transfer stopped by the task's token ends as a cancellation, whichever
                // side reports first.
                if (done.cancelToken().isCancelled())
                    done.fail(std::make_exception_ptr(KelvorPlatform::CancellationError()));
                else if (error)
                    done.fail(error);
                else
                    done(std::move(response));
            });
            *registration = done.cancelToken().onCancel([weak = std::weak_ptr<Send>(running)] {
                if (auto send = weak.lock())
                    send->cancel();
            });
        });
}

std::vector<CookieInfo> HTTPClient::cookies() const
{
    auto cookies = m_impl->cookieStore.cookies();
    std::stable_sort(cookies.begin(), cookies.end(), [](const CookieInfo& a, const CookieInfo& b) {
        return a.domain != b.domain ? a.domain < b.domain : a.name < b.name;
    });
    return cookies;
}

void HTTPClient::deleteCookie(const CookieInfo& cookie) { m_impl->cookieStore.remove(cookie); }

void HTTPClient::clearCookies() { m_impl->cookieStore.clear(); }

std::string HTTPClient::cookieHeader(std::string_view url) const { return m_impl->cookieStore.cookieHeader(url); }

void HTTPClient::storeCookies(std::string_view url, const std::vector<std::string>& setCookieValues)
{
    m_impl->cookieStore.store(url, setCookieValues);
}

std::string HTTPClient::message(const std::exception& error)
{
    if (dynamic_cast<const KelvorPlatform::CancellationError*>(&error))
        return HTTPError(HTTPError::Kind::cancelled).description();
    if (const auto* known = dynamic_cast<const KelvorPlatform::Error*>(&error))
        return known->description();
    return error.what();
}

std::string HTTPClient::message(std::exception_ptr error)
{
    if (!error)
        return {};
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& failure) {
        return message(failure);
    } catch (...) {
        return "The request failed.";
    }
}

} // namespace TrevixKit
