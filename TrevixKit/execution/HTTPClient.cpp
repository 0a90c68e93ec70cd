#include <TrevixKit/execution/HTTPClient.h>

#include <TrevixKit/execution/BodyBuffer.h>
#include <TrevixKit/execution/BodyReader.h>
#include <TrevixKit/execution/CookieStore.h>
#include <TrevixKit/execution/SentCredentials.h>
#include <TrevixKit/execution/CurlURL.h>
#include <TrevixKit/execution/HTTPError.h>
#include <TrevixKit/execution/RequestError.h>
#include <platform/PercentEncoding.h>
#include <platform/Text.h>

#include <platform/IoRuntime.h>
#include <platform/ThreadExecutor.h>

#include <boost/asio/posix/stream_descriptor.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <curl/curl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <unordered_map>
#include <unordered_set>

namespace TrevixKit {

namespace {

using SteadyClock = std::chrono::steady_clock;

constexpr long maximumRedirects = 16;
// CURLE_TOO_LARGE, which libcurl 8.6 and later give for a header past their limit, where
// earlier ones give CURLE_OUT_OF_MEMORY.
constexpr int curleTooLarge = 100;
// What libcurl reads of a body file at a time: a few blocks of the disk's, in few calls.
constexpr long uploadBufferBytes = 512 * 1024;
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

namespace {

// What one locked step of the client found finished: completions are called once the lock
// is released, so that a completion may send again or cancel.
struct Finished {
    HTTPClient::Completion completion;
    std::exception_ptr error;
    HTTPResponse response;
    bool anyThread = false;   // the completion may run on the thread that sent
};
using FinishedList = std::vector<Finished>;

} // namespace

// The transfers run on the io runtime: libcurl says which sockets and which time-out it
// waits for, Asio watches them, and whichever thread has work for the multi handle (a caller
// starting or cancelling a send, an io thread with a ready socket or a due timer) drives it
// under the lock. A send goes out on the caller's thread; its response is read on an io thread.
struct HTTPClient::Impl : std::enable_shared_from_this<HTTPClient::Impl> {
    explicit Impl(boost::asio::io_context& context) : context(context), curlTimer(context), idleTimer(context) {}
    ~Impl();

    // A read wait handed to an executor's thread. Settled once it ran, or once the client took
    // it back; one dropped unsettled (its executor went away) is taken back by an io thread.
    struct DelegatedWait {
        std::atomic<bool> settled{false};
    };

    // A socket libcurl wants watched.
    struct Watch {
        boost::asio::posix::stream_descriptor descriptor;
        std::uint64_t id = 0;   // tells a reused descriptor number from the one a wait was for
        int wanted = 0;         // CURL_POLL_IN, _OUT, _INOUT
        bool reading = false;   // a wait is under way
        bool writing = false;
        bool connection = false;   // a connection's socket: watched until libcurl closes it
        // The thread of the executor awaiting the only running send, which waits for the
        // response itself while it has nothing else to run: then one thread wakes for it, not
        // an io thread and then that one. The read wait under way is the executor's when set.
        KelvorPlatform::IdleWatchRef delegate;
        std::shared_ptr<DelegatedWait> delegatedRead;
        Watch(boost::asio::io_context& context, curl_socket_t socket) : descriptor(context, socket) {}
        ~Watch()
        {
            takeBackRead();
            boost::system::error_code ignored;
            descriptor.cancel(ignored);
            descriptor.release();   // libcurl owns and closes the socket
        }
        // Drops the executor's read wait; true if there was one.
        bool takeBackRead()
        {
            if (!delegatedRead)
                return false;
            std::exchange(delegatedRead, nullptr)->settled = true;
            reading = false;
            delegate.unwatch(descriptor.native_handle());
            return true;
        }
    };

    CookieStore cookieStore;
    CURLM* multi = nullptr;
    std::string noProxy = noProxyList();
    boost::asio::io_context& context;

    std::mutex mutex;   // guards everything below, and every use of the multi handle
    std::unordered_map<CURL*, std::shared_ptr<HTTPTransfer>> running;
    std::unordered_set<std::shared_ptr<HTTPTransfer>> queued;
    std::unordered_map<curl_socket_t, std::unique_ptr<Watch>> sockets;
    // Connection sockets libcurl opened and has not closed yet. Their watches stay while the
    // connection waits in the pool, so that a kept-alive send does not register the socket
    // with the reactor anew (and drop it again) each time.
    std::unordered_set<curl_socket_t> connectionSockets;
    std::uint64_t nextWatchID = 1;
    // Easy handles of ended transfers, for the next sends: a new handle costs its buffers'
    // allocation each time. They hold nothing of the transfer once reset.
    std::vector<CURL*> idleHandles;
    static constexpr std::size_t maximumIdleHandles = 8;
    boost::asio::steady_timer curlTimer;
    boost::asio::steady_timer idleTimer;
    bool dueNow = false;     // libcurl asked for an immediate time-out while it was being driven
    // libcurl's time-out (none: the largest time). The timer's wait under way is left alone
    // when it ends no later: moving it would cancel it, and each cancelled wait costs an io
    // thread a wake-up, on every send.
    SteadyClock::time_point curlDue = SteadyClock::time_point::max();
    bool curlTimerWaiting = false;   // a wait not cancelled is under way
    bool stopping = false;

    CURL* takeHandle();
    bool makeMulti();
    // A send waiting for an io thread to open its body files: cancel() and stop() end it there.
    void queue(const std::shared_ptr<HTTPTransfer>& transfer);
    bool isQueued(const std::shared_ptr<HTTPTransfer>& transfer);
    void refuseQueued(const std::shared_ptr<HTTPTransfer>& transfer, std::exception_ptr error);
    // Starts a send, queued or not; one cancelled while queued stays ended.
    void start(const std::shared_ptr<HTTPTransfer>& transfer);
    void cancel(const std::shared_ptr<HTTPTransfer>& transfer);
    void stop();

    // Under the lock.
    void drive(curl_socket_t socket, int flags, FinishedList& finished);
    void collect(FinishedList& finished);
    void finish(const std::shared_ptr<HTTPTransfer>& transfer, CURLcode code, FinishedList& finished,
                std::exception_ptr error = nullptr);
    bool followRedirect(const std::shared_ptr<HTTPTransfer>& transfer);
    void watch(curl_socket_t socket, int what, CURL* easy);
    void arm(Watch& watch, bool read);
    bool delegateRead(Watch& watch);
    void delegateTo(Watch& watch, const KelvorPlatform::IdleWatchRef& delegate);
    void ready(curl_socket_t socket, std::uint64_t id, bool read, bool failed, FinishedList& finished);
    void takeBack(curl_socket_t socket, std::uint64_t id, const std::shared_ptr<DelegatedWait>& wait);
    void setTimer(long milliseconds);
    void armTimer();
    void flushDue();
    void armIdleTimer();
    void idleCheck(FinishedList& finished);

    static void complete(FinishedList& finished);
    // Leaves in `finished` only the completions that merely hand the result on; the rest are
    // reported from an io thread, as everywhere else.
    void postToIoThread(FinishedList& finished);

    // A timer's handler: `step` runs under the lock while the client exists, and what it
    // finished is completed after.
    template<class Step>
    auto timerStep(Step step)
    {
        return [weak = weak_from_this(), step](const boost::system::error_code& error) {
            const auto impl = weak.lock();
            if (!impl || error)
                return;
            FinishedList finished;
            {
                std::lock_guard lock(impl->mutex);
                step(*impl, finished);
            }
            complete(finished);
        };
    }
};

// One send: the easy handle, the request it sends and the response it collects. The callbacks
// run on the client's thread.
struct HTTPTransfer final : HTTPClient::Send, std::enable_shared_from_this<HTTPTransfer> {
    std::weak_ptr<HTTPClient::Impl> client;
    CURL* easy = nullptr;
    curl_slist* headerList = nullptr;
    URLRequest request;   // its body's pieces move on into heldBody or bodyReader
    // The body as libcurl reads it: held whole when it is only bytes, else read from its files
    // as it goes out (onRead), rewound for each hop that sends it again.
    std::string heldBody;
    std::unique_ptr<BodyReader> bodyReader;
    std::exception_ptr bodyFailure;   // a body file that failed while it was read
    HTTPClient::Completion completion;
    bool completesAnywhere = false;   // the completion only hands the result on: any thread will do
    KelvorPlatform::IdleWatchRef awaitingThread;   // the thread of the task awaiting it, if it can wait for its socket
    std::exception_ptr refused;   // set when the request could not be sent at all
    bool wasQueued = false;       // started by an io thread once its body files were open
    char errorBuffer[CURL_ERROR_SIZE] = {};

    // Redirects are followed here, hop by hop, rather than by libcurl, which would carry every
    // field but Authorization and Cookie on to whatever host a server names.
    std::string firstOrigin;                  // of the URL the user sent to
    std::vector<HTTPHeader> ownHeaders;       // the request's fields as given (less a dropped body's)
    bool leftOrigin = false;                  // a hop went elsewhere: credentials are gone for good
    long redirects = 0;
    curl_off_t earlierHopsTime = 0;           // microseconds the hops before this one took

    SteadyClock::duration idleLimit{};
    SteadyClock::time_point lastActivity = SteadyClock::now();
    curl_off_t lastDown = -1;
    curl_off_t lastUp = -1;

    // The response being received; reset when another response (redirect, 1xx) begins.
    std::vector<std::string> headerLines;
    std::int64_t headerBytes = 0;
    BodyBuffer body{static_cast<std::size_t>(HTTPError::maximumBodyBytes)};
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
            impl->cancel(shared_from_this());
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
    const auto incoming = size * count;
    t.lastActivity = SteadyClock::now();
    if (!t.bodyStarted) {
        t.bodyStarted = true;
        // Hold the body in one block of its announced size; a plain body announced past the
        // limit is refused before it comes.
        curl_off_t length = -1;
        curl_easy_getinfo(t.easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
        if (!t.contentCoded && length > 0 && !t.body.expect(static_cast<std::size_t>(length))) {
            t.bodyTooLarge = true;
            return 0;
        }
    }
    // A decoded body (a small gzip body can inflate without end) stops at the same limit.
    if (!t.body.append(reinterpret_cast<const std::uint8_t*>(data), incoming)) {
        t.bodyTooLarge = true;
        return 0;
    }
    return incoming;
} catch (...) {
    return 0;   // out of memory: the transfer ends with a write error
}

size_t onRead(char* buffer, size_t size, size_t count, void* user)
{
    auto& t = *static_cast<HTTPTransfer*>(user);
    try {
        return t.bodyReader->read(buffer, size * count);
    } catch (...) {
        t.bodyFailure = std::current_exception();
        return CURL_READFUNC_ABORT;
    }
}

// libcurl sends the body again on the same hop (a retry on a kept-alive connection the server
// had closed): from the start, as a rule.
int onSeek(void* user, curl_off_t offset, int origin)
{
    auto& t = *static_cast<HTTPTransfer*>(user);
    if (origin != SEEK_SET || offset < 0)
        return CURL_SEEKFUNC_CANTSEEK;
    return t.bodyReader->seek(static_cast<std::uint64_t>(offset)) ? CURL_SEEKFUNC_OK : CURL_SEEKFUNC_FAIL;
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


// Scheme, host and port (the scheme's own when none is written), as two URLs of one origin
// share them; empty when the URL does not parse.
std::string originOf(const std::string& url)
{
    const auto parsed = CurlURL::parse(url);
    if (!parsed)
        return {};
    return KelvorPlatform::asciiLowercased(parsed->text(CURLUPART_SCHEME)) + "://"
        + KelvorPlatform::asciiLowercased(parsed->text(CURLUPART_HOST)) + ":" + parsed->text(CURLUPART_PORT, CURLU_DEFAULT_PORT);
}

// The URL without the query pairs whose name, decoded, is one of `keys`.
std::string withoutQueryKeys(const std::string& url, const std::set<std::string>& keys)
{
    auto parsed = CurlURL::parse(url);
    const auto query = parsed ? parsed->part(CURLUPART_QUERY) : std::nullopt;
    if (!query)
        return url;
    std::string kept;
    bool dropped = false;
    std::string_view rest = *query;
    while (true) {
        const auto end = rest.find('&');
        const auto pair = rest.substr(0, end);
        auto name = std::string(pair.substr(0, pair.find('=')));
        std::replace(name.begin(), name.end(), '+', ' ');
        if (keys.contains(KelvorPlatform::percentDecoded(name).value_or(name)) || keys.contains(name)) {
            dropped = true;
        } else {
            kept += kept.empty() ? "" : "&";
            kept += pair;
        }
        if (end == std::string_view::npos)
            break;
        rest.remove_prefix(end + 1);
    }
    if (!dropped)
        return url;
    if (kept.empty())
        parsed->clear(CURLUPART_QUERY);
    else if (!parsed->set(CURLUPART_QUERY, kept))
        return url;
    return parsed->part(CURLUPART_URL).value_or(url);
}

// The fields that go to no other origin than the first: those that carry a credential (by
// their name, or as the request's builder found them), and a Host of the user's own, which
// names the first.
bool staysWithItsOrigin(const HTTPHeader& header, const std::set<std::string>& credentialNames)
{
    const auto name = KelvorPlatform::asciiLowercased(header.name);
    return name == "authorization" || name == "proxy-authorization" || name == "cookie" || name == "host"
        || credentialNames.contains(name) || SentCredentials::isCredentialHeader(name);
}

bool describesBody(const HTTPHeader& header)
{
    const auto name = KelvorPlatform::asciiLowercased(header.name);
    return name == "content-type" || name == "content-length" || name == "content-encoding"
        || name == "content-language" || name == "content-location";
}

// Sets every option of one hop on the transfer's handle, from its request as it now stands,
// with the given fields.
void setUpHop(HTTPTransfer& transfer, const std::vector<HTTPHeader>& headers, const std::string& noProxy, CURLSH* share)
{
    const auto& request = transfer.request;
    CURL* easy = transfer.easy;
    curl_easy_setopt(easy, CURLOPT_PRIVATE, &transfer);
    curl_easy_setopt(easy, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);   // followed hop by hop: Impl::followRedirect
    curl_easy_setopt(easy, CURLOPT_PATH_AS_IS, 1L);   // the path goes out as the user wrote it
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, request.verifyTLS ? 1L : 0L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, request.verifyTLS ? 2L : 0L);
    curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_2TLS);
    curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");   // every coding the engine can decode
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_NOPROXY, noProxy.c_str());
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(ResolvedRequest::noTimeoutSeconds * 1000));
    curl_easy_setopt(easy, CURLOPT_SHARE, share);
    curl_easy_setopt(easy, CURLOPT_COOKIEFILE, "");
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer.errorBuffer);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, onHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, &transfer);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(easy, CURLOPT_DEBUGFUNCTION, onDebug);
    curl_easy_setopt(easy, CURLOPT_DEBUGDATA, &transfer);
    curl_easy_setopt(easy, CURLOPT_VERBOSE, 1L);   // the request fields as sent come through onDebug
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, &transfer);
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);

    // Method and body.
    if (request.body && transfer.bodyReader) {
        curl_easy_setopt(easy, CURLOPT_POST, 1L);
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(transfer.bodyReader->size()));
        curl_easy_setopt(easy, CURLOPT_READFUNCTION, onRead);
        curl_easy_setopt(easy, CURLOPT_READDATA, &transfer);
        curl_easy_setopt(easy, CURLOPT_SEEKFUNCTION, onSeek);
        curl_easy_setopt(easy, CURLOPT_SEEKDATA, &transfer);
        curl_easy_setopt(easy, CURLOPT_UPLOAD_BUFFERSIZE, uploadBufferBytes);
        if (request.method != "POST")
            curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, request.method.c_str());
    } else if (request.body) {
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(transfer.heldBody.size()));
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, transfer.heldBody.c_str());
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

    for (const auto& header : headers) {
        // libcurl drops a field written "Name:"; "Name;" sends it with an empty value.
        const auto line = header.value.empty() ? header.name + ";" : header.name + ": " + header.value;
        transfer.headerList = curl_slist_append(transfer.headerList, line.c_str());
    }
    if (!hasHeader(headers, "Accept-Language"))
        transfer.headerList = curl_slist_append(transfer.headerList,
                                                 ("Accept-Language: " + std::string(defaultAcceptLanguage)).c_str());
    // No Content-Type of the engine's own, and no waiting for "100 Continue" before a body.
    if (!hasHeader(headers, "Content-Type"))
        transfer.headerList = curl_slist_append(transfer.headerList, "Content-Type:");
    if (!hasHeader(headers, "Expect"))
        transfer.headerList = curl_slist_append(transfer.headerList, "Expect:");
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, transfer.headerList);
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
    response.duration = static_cast<double>(earlierHopsTime + total) / 1e6;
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
    response.body = body.take();
    return response;
}

namespace {

int onSocket(CURL* easy, curl_socket_t socket, int what, void* user, void*)
{
    static_cast<HTTPClient::Impl*>(user)->watch(socket, what, easy);
    return 0;
}

int onTimer(CURLM*, long milliseconds, void* user)
{
    static_cast<HTTPClient::Impl*>(user)->setTimer(milliseconds);
    return 0;
}

// A connection's socket: libcurl closes it through onCloseSocket, never behind the client's back.
int onSocketOpened(void* user, curl_socket_t socket, curlsocktype)
{
    static_cast<HTTPClient::Impl*>(user)->connectionSockets.insert(socket);
    return CURL_SOCKOPT_OK;
}

// The watch of a connection's socket goes here, before the number can be handed out again.
int onCloseSocket(void* user, curl_socket_t socket)
{
    auto& impl = *static_cast<HTTPClient::Impl*>(user);
    impl.connectionSockets.erase(socket);
    impl.sockets.erase(socket);
    return ::close(socket);
}

} // namespace

HTTPClient::Impl::~Impl()
{
    for (auto* easy : idleHandles)
        curl_easy_cleanup(easy);
    sockets.clear();
    curl_multi_cleanup(multi);
}

void HTTPClient::Impl::complete(FinishedList& finished)
{
    for (auto& done : finished)
        if (done.completion)
            done.completion(done.error, std::move(done.response));
}

void HTTPClient::Impl::postToIoThread(FinishedList& finished)
{
    FinishedList later;
    for (auto& done : finished)
        if (!done.anyThread)
            later.push_back(std::move(done));
    std::erase_if(finished, [](const Finished& done) { return !done.anyThread; });
    if (!later.empty())
        boost::asio::post(context, [done = std::make_shared<FinishedList>(std::move(later))] { complete(*done); });
}

void HTTPClient::Impl::queue(const std::shared_ptr<HTTPTransfer>& transfer)
{
    std::lock_guard lock(mutex);
    transfer->wasQueued = true;
    queued.insert(transfer);
}

bool HTTPClient::Impl::isQueued(const std::shared_ptr<HTTPTransfer>& transfer)
{
    std::lock_guard lock(mutex);
    return queued.contains(transfer);
}

void HTTPClient::Impl::refuseQueued(const std::shared_ptr<HTTPTransfer>& transfer, std::exception_ptr error)
{
    HTTPClient::Completion completion;
    {
        std::lock_guard lock(mutex);
        if (!queued.erase(transfer))
            return;
        completion = std::move(transfer->completion);
    }
    if (completion)
        completion(error, HTTPResponse{});
}

void HTTPClient::Impl::start(const std::shared_ptr<HTTPTransfer>& transfer)
{
    FinishedList finished;
    {
        std::lock_guard lock(mutex);
        if (transfer->wasQueued && !queued.erase(transfer))
            return;   // cancelled meanwhile: its completion was called then
        if (stopping) {
            finished.push_back({std::move(transfer->completion), std::make_exception_ptr(HTTPError(HTTPError::Kind::cancelled)), {}});
        } else if (!transfer->easy || !makeMulti()) {
            // libcurl could not be loaded (the loader logged why): the send fails like any other.
            finished.push_back({std::move(transfer->completion),
                                std::make_exception_ptr(HTTPError::fromCurl(CURLE_FAILED_INIT, {})), {},
                                transfer->completesAnywhere});
            postToIoThread(finished);
        } else {
            running.emplace(transfer->easy, transfer);
            transfer->lastActivity = SteadyClock::now();
            // With two sends under way a connection may carry both (HTTP/2): their sockets go
            // back to the io threads, which serve every send alike.
            if (running.size() > 1)
                for (auto& [socket, watch] : sockets)
                    delegateTo(*watch, {});
            curl_easy_setopt(transfer->easy, CURLOPT_CLOSESOCKETFUNCTION, onCloseSocket);
            curl_easy_setopt(transfer->easy, CURLOPT_CLOSESOCKETDATA, this);
            curl_easy_setopt(transfer->easy, CURLOPT_SOCKOPTFUNCTION, onSocketOpened);
            curl_easy_setopt(transfer->easy, CURLOPT_SOCKOPTDATA, this);
            curl_multi_add_handle(multi, transfer->easy);
            // Started here, on the caller's thread: a kept-alive connection carries the request
            // out before send() returns.
            drive(CURL_SOCKET_TIMEOUT, 0, finished);
            armIdleTimer();
            // A transfer that ends at once (a response already read on loopback, a refused
            // connection) is reported from an io thread all the same, never inside send();
            // only a completion that merely hands the result on is called here.
            postToIoThread(finished);
        }
    }
    complete(finished);
}

// Under the lock. The multi handle is made by the first send, so that libcurl loads when a
// request first goes out rather than with the client (which the window makes at start).
bool HTTPClient::Impl::makeMulti()
{
    if (multi)
        return true;
    multi = curl_multi_init();
    if (!multi)
        return false;
    curl_multi_setopt(multi, CURLMOPT_PIPELINING, CURLPIPE_MULTIPLEX);
    curl_multi_setopt(multi, CURLMOPT_SOCKETFUNCTION, onSocket);
    curl_multi_setopt(multi, CURLMOPT_SOCKETDATA, this);
    curl_multi_setopt(multi, CURLMOPT_TIMERFUNCTION, onTimer);
    curl_multi_setopt(multi, CURLMOPT_TIMERDATA, this);
    return true;
}

CURL* HTTPClient::Impl::takeHandle()
{
    CURL* easy = nullptr;
    {
        std::lock_guard lock(mutex);
        if (!idleHandles.empty()) {
            easy = idleHandles.back();
            idleHandles.pop_back();
        }
    }
    if (!easy)
        return curl_easy_init();
    // The reset forgets the cookie file list without freeing it; emptied first, it has
    // nothing to lose (the jar itself is the share's and stays).
    curl_easy_setopt(easy, CURLOPT_COOKIEFILE, nullptr);
    curl_easy_reset(easy);   // every option back to its default; the connection pool stays with the multi handle
    return easy;
}

void HTTPClient::Impl::cancel(const std::shared_ptr<HTTPTransfer>& transfer)
{
    FinishedList finished;
    {
        std::lock_guard lock(mutex);
        // A queued send's handle is being set up on an io thread: it is looked at only once
        // the send has left the queue.
        if (queued.erase(transfer))
            finished.push_back({std::move(transfer->completion), std::make_exception_ptr(HTTPError(HTTPError::Kind::cancelled)), {}});
        else if (const auto found = running.find(transfer->easy); found != running.end() && found->second == transfer)
            finish(transfer, CURLE_OK, finished, std::make_exception_ptr(HTTPError(HTTPError::Kind::cancelled)));
        flushDue();
    }
    complete(finished);
}

void HTTPClient::Impl::stop()
{
    FinishedList finished;
    {
        std::lock_guard lock(mutex);
        stopping = true;
        std::vector<std::shared_ptr<HTTPTransfer>> all;
        for (const auto& [easy, transfer] : running)
            all.push_back(transfer);
        for (const auto& transfer : all)
            finish(transfer, CURLE_OK, finished, std::make_exception_ptr(HTTPError(HTTPError::Kind::cancelled)));
        for (const auto& transfer : queued)
            finished.push_back({std::move(transfer->completion), std::make_exception_ptr(HTTPError(HTTPError::Kind::cancelled)), {}});
        queued.clear();
        curlTimer.cancel();
        idleTimer.cancel();
    }
    complete(finished);
}

void HTTPClient::Impl::drive(curl_socket_t socket, int flags, FinishedList& finished)
{
    int active = 0;
    dueNow = false;
    curl_multi_socket_action(multi, socket, flags, &active);
    collect(finished);
    // A time-out of zero asked for while driving is due at once: take it here rather than
    // through the timer and another thread.
    for (int round = 0; dueNow && round < 8; ++round) {
        dueNow = false;
        curl_multi_socket_action(multi, CURL_SOCKET_TIMEOUT, 0, &active);
        collect(finished);
    }
    flushDue();
}

void HTTPClient::Impl::flushDue()
{
    if (!dueNow)
        return;
    dueNow = false;
    curlDue = SteadyClock::now();
    armTimer();
}

void HTTPClient::Impl::collect(FinishedList& finished)
{
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
        if (message->msg != CURLMSG_DONE)
            continue;
        const auto found = running.find(message->easy_handle);
        if (found != running.end()) {
            const auto transfer = found->second;
            finish(transfer, message->data.result, finished);
        }
    }
}

void HTTPClient::Impl::finish(const std::shared_ptr<HTTPTransfer>& transfer, CURLcode code, FinishedList& finished,
                              std::exception_ptr error)
{
    curl_multi_remove_handle(multi, transfer->easy);
    running.erase(transfer->easy);
    if (!error && code == CURLE_OK) {
        try {
            if (followRedirect(transfer))
                return;
        } catch (...) {
            error = std::current_exception();
        }
    }
    HTTPResponse response;
    if (!error && code == CURLE_OK) {
        response = transfer->response();
    } else if (!error && transfer->bodyFailure) {
        error = transfer->bodyFailure;
    } else if (!error && transfer->bodyTooLarge) {
        error = std::make_exception_ptr(HTTPError(HTTPError::Kind::responseTooLarge));
    } else if (!error && !transfer->bodyStarted && (code == CURLE_OUT_OF_MEMORY || code == curleTooLarge)) {
        // libcurl's way of refusing a header line past its limit while the fields come.
        error = std::make_exception_ptr(HTTPError(HTTPError::Kind::headerTooLarge));
    } else if (!error) {
        long osErrno = 0;
        curl_easy_getinfo(transfer->easy, CURLINFO_OS_ERRNO, &osErrno);
        error = std::make_exception_ptr(HTTPError::fromCurl(code, transfer->errorBuffer, osErrno));
    }
    transfer->body.clear();   // the caller may keep the send long after
    transfer->heldBody = {};
    transfer->bodyReader.reset();   // closes its files
    if (idleHandles.size() < maximumIdleHandles) {
        idleHandles.push_back(std::exchange(transfer->easy, nullptr));
        curl_slist_free_all(std::exchange(transfer->headerList, nullptr));   // the handle pointed at it
    }
    finished.push_back({std::move(transfer->completion), error, std::move(response), transfer->completesAnywhere});
}

// When the response just received is a redirect the request follows, sends the next hop on
// the same handle and says so; throws HTTPError tooManyRedirects past the limit. The fields
// and query pairs that carry a credential go to the first URL's origin only, and only until a
// hop leaves it: a server elsewhere may not send them back there to a place of its choosing.
bool HTTPClient::Impl::followRedirect(const std::shared_ptr<HTTPTransfer>& transfer)
{
    auto& t = *transfer;
    auto& request = t.request;
    if (!request.followRedirects)
        return false;
    long status = 0;
    curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
    if (status < 300 || status > 399 || status == 304 || status == 305 || status == 306)
        return false;
    const auto target = infoText(t.easy, CURLINFO_REDIRECT_URL);   // Location, made absolute
    if (target.empty())
        return false;
    if (t.redirects >= maximumRedirects)
        throw HTTPError::fromCurl(CURLE_TOO_MANY_REDIRECTS,
                                  "Maximum (" + std::to_string(maximumRedirects) + ") redirects followed");
    ++t.redirects;
    curl_off_t hopTime = 0;
    curl_easy_getinfo(t.easy, CURLINFO_TOTAL_TIME_T, &hopTime);
    t.earlierHopsTime += hopTime;

    // A POST answered with 301 or 302, and anything but GET or HEAD answered with 303, goes on
    // as a GET without its body; 307 and 308 keep method and body.
    if (((status == 301 || status == 302) && request.method == "POST")
        || (status == 303 && request.method != "GET" && request.method != "HEAD")) {
        request.method = "GET";
        request.body.reset();
        t.heldBody.clear();
        t.bodyReader.reset();
        std::erase_if(t.ownHeaders, describesBody);
    }
    if (t.bodyReader)
        t.bodyReader->seek(0);
    auto headers = t.ownHeaders;
    request.url = target;
    if (t.leftOrigin || originOf(target) != t.firstOrigin) {
        t.leftOrigin = true;
        std::erase_if(headers, [&](const HTTPHeader& h) { return staysWithItsOrigin(h, request.credentialHeaderNames); });
        request.url = withoutQueryKeys(target, request.credentialQueryKeys);
    }

    curl_easy_setopt(t.easy, CURLOPT_COOKIEFILE, nullptr);   // see takeHandle
    curl_easy_reset(t.easy);
    curl_slist_free_all(std::exchange(t.headerList, nullptr));
    t.currentHop = {};   // a hop's timers start from zero
    t.awaitingResponse = false;
    t.bodyStarted = false;
    setUpHop(t, headers, noProxy, cookieStore.share());
    curl_easy_setopt(t.easy, CURLOPT_CLOSESOCKETFUNCTION, onCloseSocket);
    curl_easy_setopt(t.easy, CURLOPT_CLOSESOCKETDATA, this);
    curl_easy_setopt(t.easy, CURLOPT_SOCKOPTFUNCTION, onSocketOpened);
    curl_easy_setopt(t.easy, CURLOPT_SOCKOPTDATA, this);
    running.emplace(t.easy, transfer);
    t.lastActivity = SteadyClock::now();
    curl_multi_add_handle(multi, t.easy);
    return true;
}

void HTTPClient::Impl::watch(curl_socket_t socket, int what, CURL* easy)
{
    if (what == CURL_POLL_REMOVE) {
        // A connection going back to the pool keeps its watch (a wait under way finds
        // nothing wanted); any other socket may be closed without a word next.
        const auto found = sockets.find(socket);
        if (found != sockets.end() && found->second->connection)
            found->second->wanted = 0;
        else if (found != sockets.end())
            sockets.erase(found);
        return;
    }
    auto& slot = sockets[socket];
    if (!slot) {
        try {
            slot = std::make_unique<Watch>(context, socket);
        } catch (const boost::system::system_error&) {
            sockets.erase(socket);   // the transfer then times out like one on a dead network
            return;
        }
        slot->id = nextWatchID++;
        slot->connection = connectionSockets.count(socket) != 0;
    }
    KelvorPlatform::IdleWatchRef delegate;
    if (const auto found = running.find(easy); found != running.end() && running.size() == 1)
        delegate = found->second->awaitingThread;
    delegateTo(*slot, delegate);
    slot->wanted = what;
    if (what & CURL_POLL_IN)
        arm(*slot, true);
    if (what & CURL_POLL_OUT)
        arm(*slot, false);
}

void HTTPClient::Impl::arm(Watch& watch, bool read)
{
    bool& waiting = read ? watch.reading : watch.writing;
    if (waiting)
        return;
    waiting = true;
    if (read && watch.delegate && delegateRead(watch))
        return;
    const auto socket = watch.descriptor.native_handle();
    watch.descriptor.async_wait(
        read ? boost::asio::posix::descriptor_base::wait_read : boost::asio::posix::descriptor_base::wait_write,
        [weak = weak_from_this(), socket, id = watch.id, read](const boost::system::error_code& error) {
            const auto impl = weak.lock();
            if (!impl)
                return;
            FinishedList finished;
            {
                std::lock_guard lock(impl->mutex);
                const auto found = impl->sockets.find(socket);
                if (found == impl->sockets.end() || found->second->id != id)
                    return;
                (read ? found->second->reading : found->second->writing) = false;
                if (error == boost::asio::error::operation_aborted)
                    return;
                impl->ready(socket, id, read, static_cast<bool>(error), finished);
            }
            complete(finished);
        });
}

// The executor's thread runs `ready` once the socket is readable. Should the executor go away
// first, the wait comes back to an io thread.
bool HTTPClient::Impl::delegateRead(Watch& watch)
{
    struct Guard {
        std::weak_ptr<Impl> impl;
        curl_socket_t socket = -1;
        std::uint64_t id = 0;
        std::shared_ptr<DelegatedWait> wait;
        Guard() = default;
        Guard(const Guard&) = delete;
        Guard& operator=(const Guard&) = delete;
        ~Guard()
        {
            if (wait->settled.exchange(true))
                return;
            // Dropped unrun, on whichever thread destroyed the executor: an io thread takes it.
            if (const auto owner = impl.lock())
                boost::asio::post(owner->context, [impl = impl, socket = socket, id = id, wait = wait] {
                    if (const auto owner = impl.lock())
                        owner->takeBack(socket, id, wait);
                });
        }
    };
    auto wait = std::make_shared<DelegatedWait>();
    auto guard = std::make_shared<Guard>();   // made in place: a copy's end would count as a drop
    guard->impl = weak_from_this();
    guard->socket = watch.descriptor.native_handle();
    guard->id = watch.id;
    guard->wait = wait;
    watch.delegatedRead = wait;
    const bool handed = watch.delegate.watch(watch.descriptor.native_handle(), false, [guard] {
        if (guard->wait->settled.exchange(true))
            return;
        const auto impl = guard->impl.lock();
        if (!impl)
            return;
        FinishedList finished;
        {
            std::lock_guard lock(impl->mutex);
            const auto found = impl->sockets.find(guard->socket);
            if (found == impl->sockets.end() || found->second->id != guard->id || found->second->delegatedRead != guard->wait)
                return;   // taken back meanwhile
            found->second->delegatedRead = nullptr;
            found->second->reading = false;
            impl->ready(guard->socket, guard->id, true, false, finished);
            // Only the awaiting task's completion is ever finished here; any other is
            // reported from an io thread, as everywhere else.
            impl->postToIoThread(finished);
        }
        complete(finished);
    });
    if (handed)
        return true;
    // The executor is gone: from now on the io threads watch this socket.
    wait->settled = true;
    watch.delegatedRead = nullptr;
    watch.delegate = {};
    return false;
}

// Moves the socket's read wait to `delegate` (none: the io threads). A wait under way elsewhere
// is taken back and made anew.
void HTTPClient::Impl::delegateTo(Watch& watch, const KelvorPlatform::IdleWatchRef& delegate)
{
    if (watch.delegate == delegate)
        return;
    const bool wasWaiting = watch.takeBackRead();
    watch.delegate = delegate;
    if (wasWaiting)
        arm(watch, true);
}

// An executor dropped the socket's read wait unrun (it went away): the io threads take it on.
void HTTPClient::Impl::takeBack(curl_socket_t socket, std::uint64_t id, const std::shared_ptr<DelegatedWait>& wait)
{
    std::lock_guard lock(mutex);
    const auto found = sockets.find(socket);
    if (found == sockets.end() || found->second->id != id || found->second->delegatedRead != wait)
        return;
    auto& watch = *found->second;
    watch.delegatedRead = nullptr;
    watch.reading = false;
    watch.delegate = {};
    arm(watch, true);
}

// A wait on the socket ended (its flag already cleared): drives libcurl if it still wants it.
void HTTPClient::Impl::ready(curl_socket_t socket, std::uint64_t id, bool read, bool failed, FinishedList& finished)
{
    auto found = sockets.find(socket);
    if (!(found->second->wanted & (read ? CURL_POLL_IN : CURL_POLL_OUT)))
        return;
    drive(socket, failed ? CURL_CSELECT_ERR : read ? CURL_CSELECT_IN : CURL_CSELECT_OUT, finished);
    // Watched on while libcurl still wants it. A connection that went back to the pool gets its
    // read wait again here, before the completions, so that the next send on it (often made by
    // a completion) finds one under way and does not queue for the lock behind this thread. A
    // wait that ends while the connection is idle is not renewed (a closed peer stays readable).
    found = sockets.find(socket);
    if (found != sockets.end() && found->second->id == id) {
        if (found->second->wanted & (read ? CURL_POLL_IN : CURL_POLL_OUT))
            arm(*found->second, read);
        else if (read && found->second->connection && found->second->wanted == 0)
            arm(*found->second, true);
    }
}

void HTTPClient::Impl::setTimer(long milliseconds)
{
    if (milliseconds < 0) {
        curlDue = SteadyClock::time_point::max();   // a wait under way then finds nothing due
    } else if (milliseconds == 0) {
        dueNow = true;   // taken by drive(), or by the timer through flushDue()
    } else {
        curlDue = SteadyClock::now() + std::chrono::milliseconds(milliseconds);
        armTimer();
    }
}

void HTTPClient::Impl::armTimer()
{
    if (curlTimerWaiting && curlTimer.expiry() <= curlDue)
        return;   // it wakes early enough, and then waits on
    curlTimer.expires_at(curlDue);
    curlTimerWaiting = true;
    curlTimer.async_wait(timerStep([](Impl& impl, FinishedList& finished) {
        impl.curlTimerWaiting = false;
        if (impl.curlDue <= SteadyClock::now()) {
            impl.curlDue = SteadyClock::time_point::max();
            impl.drive(CURL_SOCKET_TIMEOUT, 0, finished);
        } else if (impl.curlDue != SteadyClock::time_point::max()) {
            impl.armTimer();   // moved later meanwhile
        }
    }));
}

// A transfer that received nothing for its time-out fails; the timer wakes no later than
// the earliest such deadline.
void HTTPClient::Impl::armIdleTimer()
{
    if (running.empty())
        return;
    auto earliest = SteadyClock::time_point::max();
    for (const auto& [easy, transfer] : running)
        earliest = std::min(earliest, transfer->lastActivity + transfer->idleLimit);
    if (idleTimer.expiry() > SteadyClock::now() && idleTimer.expiry() <= earliest)
        return;   // already set early enough
    idleTimer.expires_at(earliest);
    idleTimer.async_wait(timerStep([](Impl& impl, FinishedList& finished) { impl.idleCheck(finished); }));
}

void HTTPClient::Impl::idleCheck(FinishedList& finished)
{
    const auto now = SteadyClock::now();
    std::vector<std::shared_ptr<HTTPTransfer>> idle;
    for (const auto& [easy, transfer] : running)
        if (transfer->lastActivity + transfer->idleLimit <= now)
            idle.push_back(transfer);
    for (const auto& transfer : idle)
        finish(transfer, CURLE_OK, finished, std::make_exception_ptr(HTTPError(HTTPError::Kind::timedOut)));
    flushDue();
    armIdleTimer();
}

HTTPClient::HTTPClient() : HTTPClient(std::make_unique<KelvorPlatform::IoRuntime>(1)) {}

HTTPClient::HTTPClient(KelvorPlatform::IoRuntime& runtime) : m_impl(std::make_shared<Impl>(runtime.context())) {}

HTTPClient::HTTPClient(std::unique_ptr<KelvorPlatform::IoRuntime> runtime)
    : m_ownRuntime(std::move(runtime)), m_impl(std::make_shared<Impl>(m_ownRuntime->context()))
{
}

HTTPClient::~HTTPClient()
{
    m_impl->stop();
    // The client's own runtime stops first, so that no io thread holds the state meanwhile;
    // on a shared runtime a handler still running lets it go when it ends.
    if (m_ownRuntime)
        m_ownRuntime->stop();
    m_impl.reset();
    m_ownRuntime.reset();
}

namespace {

std::shared_ptr<HTTPClient::Send> startSend(const std::shared_ptr<HTTPClient::Impl>& impl, const ResolvedRequest& resolved,
                                            HTTPClient::Completion completion, bool completesAnywhere,
                                            KelvorPlatform::IdleWatchRef awaitingThread = {})
{
    auto transfer = std::make_shared<HTTPTransfer>();
    transfer->client = impl;
    transfer->completion = std::move(completion);
    transfer->completesAnywhere = completesAnywhere;
    transfer->awaitingThread = std::move(awaitingThread);
    try {
        transfer->request = resolved.urlRequest();
    } catch (...) {
        // Nothing goes out; the caller hears of it through its completion like of any failure.
        transfer->refused = std::current_exception();
        // Reported from an io thread all the same, never inside send().
        boost::asio::post(impl->context, [transfer] {
            if (auto completion = std::move(transfer->completion))
                completion(transfer->refused, HTTPResponse{});
        });
        return transfer;
    }
    const auto& request = transfer->request;
    transfer->idleLimit = std::chrono::duration_cast<SteadyClock::duration>(std::chrono::duration<double>(request.timeout));
    transfer->firstOrigin = originOf(request.url);
    transfer->ownHeaders = request.headers;
    const bool namesFiles = request.body && std::any_of(request.body->begin(), request.body->end(), [](const BodyPiece& piece) {
        return piece.filePath.has_value();
    });
    if (!namesFiles) {
        // Moved into the one block libcurl sends from, so that a large text is held once.
        if (auto& pieces = transfer->request.body; pieces && pieces->size() == 1)
            transfer->heldBody = std::move(pieces->front().bytes);
        else if (pieces)
            for (const auto& piece : *pieces)
                transfer->heldBody += piece.bytes;
        if (transfer->request.body)
            transfer->request.body->clear();
        transfer->easy = impl->takeHandle();
        setUpHop(*transfer, request.headers, impl->noProxy, impl->cookieStore.share());
        impl->start(transfer);
        return transfer;
    }
    // A body with files starts on an io thread, which opens them (the sender may be the
    // window's thread, and the disk slow); the transfer then reads them there as it goes.
    impl->queue(transfer);
    boost::asio::post(impl->context, [weak = std::weak_ptr<HTTPClient::Impl>(impl), transfer] {
        const auto impl = weak.lock();
        if (!impl || !impl->isQueued(transfer))
            return;
        try {
            transfer->bodyReader = std::make_unique<BodyReader>(std::exchange(*transfer->request.body, {}));
        } catch (...) {
            impl->refuseQueued(transfer, std::current_exception());
            return;
        }
        transfer->easy = impl->takeHandle();
        setUpHop(*transfer, transfer->request.headers, impl->noProxy, impl->cookieStore.share());
        impl->start(transfer);
    });
    return transfer;
}

} // namespace

std::shared_ptr<HTTPClient::Send> HTTPClient::send(const ResolvedRequest& resolved, Completion completion)
{
    return startSend(m_impl, resolved, std::move(completion), false);
}

KelvorPlatform::Task<HTTPResponse> HTTPClient::send(ResolvedRequest request)
{
    // An executor with a thread of its own can wait for the response itself while idle.
    KelvorPlatform::IdleWatchRef awaitingThread;
    if (auto* thread = dynamic_cast<KelvorPlatform::ThreadExecutor*>(&co_await KelvorPlatform::currentExecutor());
        thread && thread->isCurrentThread())
        awaitingThread = thread->idleWatchRef();
    co_return co_await KelvorPlatform::fromCallback<HTTPResponse>(
        [this, &request, &awaitingThread](KelvorPlatform::Resolver<HTTPResponse> done) {
            // The registration lives until the send completes, so cancelling the task stops
            // exactly this transfer.
            auto registration = std::make_shared<KelvorPlatform::CancelRegistration>();
            // The completion only resolves (the task resumes through its executor), so a
            // response read while sending is handed over at once, without an io thread.
            auto running = startSend(m_impl, request, [done, registration](std::exception_ptr error, HTTPResponse response) {
                // A transfer stopped by the task's token ends as a cancellation, whichever
                // side reports first.
                if (done.cancelToken().isCancelled())
                    done.fail(std::make_exception_ptr(KelvorPlatform::CancellationError()));
                else if (error)
                    done.fail(error);
                else
                    done(std::move(response));
            }, true, awaitingThread);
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
