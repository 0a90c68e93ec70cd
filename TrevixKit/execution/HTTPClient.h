#pragma once
#include <TrevixKit/execution/CookieInfo.h>
#include <TrevixKit/execution/HTTPResponse.h>
#include <TrevixKit/execution/ResolvedRequest.h>
#include <platform/Task.h>

#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace KelvorPlatform {
class IoRuntime;
}

namespace TrevixKit {

class CookieStore;
struct HTTPTransfer;

// Sends resolved requests over HTTP/1.1 and HTTP/2 (libcurl), one client per application for the
// life of the process. All sends share one connection pool and one in-memory cookie jar. The
// transfers run on an io runtime: a request goes out on the sending thread, responses are read
// on the runtime's threads; a request with body files goes out on a runtime's thread, which
// opens them and reads them a block at a time as they are sent. Every member may be called from
// any thread.
class HTTPClient {
public:
    // Called once per send, on an io thread (or on the thread that cancels): with the
    // response, or with the error (RequestError, HTTPError) and an empty response. Keep it
    // short: it holds up other transfers.
    using Completion = std::function<void(std::exception_ptr error, HTTPResponse response)>;

    // A running send. cancel() stops the transfer at once (the completion then gets
    // HTTPError cancelled); it does nothing once the send has ended. Any thread.
    class Send {
    public:
        virtual ~Send() = default;
        virtual void cancel() = 0;
    };

    // On the shared runtime, which must outlive the client.
    explicit HTTPClient(KelvorPlatform::IoRuntime& runtime);
    // On a runtime of its own with one thread (tools and tests).
    HTTPClient();
    ~HTTPClient();   // cancels the sends still running
    HTTPClient(const HTTPClient&) = delete;
    HTTPClient& operator=(const HTTPClient&) = delete;

    // Starts sending. A request that can't be sent (invalid URL, unsafe header, unreadable body
    // file) fails through the completion before anything goes out.
    std::shared_ptr<Send> send(const ResolvedRequest& request, Completion completion);

    // The same as a task: resumes on the awaiting task's executor with the response, or throws
    // the send's error. Cancelling the task stops the transfer at once and throws
    // CancellationError. The client must outlive the task. Awaited alone on a ThreadExecutor,
    // the response is read by that executor's thread while it has nothing else to run.
    KelvorPlatform::Task<HTTPResponse> send(ResolvedRequest request);

    // The jar, ordered by domain, then name (stable).
    std::vector<CookieInfo> cookies() const;
    // Removes every stored cookie with the id (domain, path, name) of the given one.
    void deleteCookie(const CookieInfo& cookie);
    void clearCookies();

    // For the WebSocket handshake, which runs outside this client's transfers: the Cookie field
    // value for a request to `url` (empty when none), and storing the Set-Cookie field values of
    // the handshake response.
    std::string cookieHeader(std::string_view url) const;
    void storeCookies(std::string_view url, const std::vector<std::string>& setCookieValues);

    // The sentence shown for a failed send (a cancelled task gives "The request was cancelled.").
    static std::string message(std::exception_ptr error);
    static std::string message(const std::exception& error);

    struct Impl;

private:
    explicit HTTPClient(std::unique_ptr<KelvorPlatform::IoRuntime> runtime);

    std::unique_ptr<KelvorPlatform::IoRuntime> m_ownRuntime;
    std::shared_ptr<Impl> m_impl;
};

} // namespace TrevixKit
