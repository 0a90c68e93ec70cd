/*
 * Sends real requests through HTTPClient to servers on the loopback addresses and checks what the
 * server received and what the client reported back. Most tests build a request with get, pass it
 * to sendAndWait, which turns the completion callback into an Outcome, and then read the server's
 * /echo text with echoed and echoedBody. The client keeps cookies and open connections between
 * sends, so the order of the sends inside a test often matters. Later tests drive the same client
 * through coroutine tasks on different executors, and cover cancelling, destruction and reuse.
 */
#include <TrevixKit/execution/HTTPClient.h>
#include <TrevixKit/execution/HTTPError.h>
#include <TrevixKit/execution/RequestError.h>
#include <platform/ManualExecutor.h>
#include <platform/ThreadExecutor.h>
#include <platform/Text.h>
#include <tests/support/HTTPTestServer.h>
#include <tests/support/PeerProcess.h>
#include <tests/support/TestCertificate.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <future>
#include <thread>

using namespace TrevixKit;
using KtTest::HTTPTestServer;
using namespace std::chrono_literals;

namespace {

// What a completion delivered. A null error means the send succeeded; the response can be left at
// its defaults when there is an error.
struct Outcome {
    std::exception_ptr error;
    HTTPResponse response;

    // The placeholder lets a test compare the sentence directly: a send that wrongly succeeds then
    // fails the comparison instead of needing a check for the error first.
    std::string message() const { return error ? HTTPClient::message(error) : "<no error>"; }
    std::string text() const { return response.bodyText(); }
};

ResolvedRequest get(std::string url)
{
    ResolvedRequest request;
    request.method = "GET";
    request.url = std::move(url);
    return request;
}

// Sends and waits; the send fails the test when it takes more than `limit`, or when its
// completion runs on the sending thread (inside send(), where a caller may not have its handle yet).
Outcome sendAndWait(HTTPClient& client, const ResolvedRequest& request, std::chrono::seconds limit = 20s)
{
    // The completion shares ownership of the promise because this function can give up at the
    // limit and return while the send is still running. A promise on the stack would be gone when
    // the late completion set it.
    auto promise = std::make_shared<std::promise<Outcome>>();
    auto future = promise->get_future();
    // The sender's id is captured here, on the calling thread, before the send starts; the
    // completion compares it with the thread it runs on.
    client.send(request, [promise, sender = std::this_thread::get_id()](std::exception_ptr error, HTTPResponse response) {
        EXPECT_NE(std::this_thread::get_id(), sender) << "completed inside send()";
        promise->set_value({error, std::move(response)});
    });
    if (future.wait_for(limit) != std::future_status::ready) {
        // The empty Outcome has no error and so reads like a success, but the failure recorded
        // here already fails the test.
        ADD_FAILURE() << "the send did not end";
        return {};
    }
    return future.get();
}

// The value of a field in the server's /echo text.
std::optional<std::string> echoed(const std::string& echo, std::string_view name)
{
    // Stays nullopt when the field is absent, which tells it apart from a field sent with an empty
    // value. Fields repeated on separate lines are joined with "|", so an unexpected second line
    // shows up in the comparison.
    std::optional<std::string> found;
    // Skips the request line. From here on, `at` is the position of the line break in front of the
    // line to be looked at.
    std::size_t at = echo.find("\r\n");
    while (at != std::string::npos && at + 2 < echo.size()) {
        const auto end = echo.find("\r\n", at + 2);
        // When no further line break is found, the length becomes huge and substr cuts it at the
        // end of the text; `at` then becomes npos and the loop ends.
        const auto line = echo.substr(at + 2, end - at - 2);
        // The empty line closes the header fields. Going on would take body lines with a colon in
        // them for fields.
        if (line.empty())
            break;
        // The value starts two characters after the colon, past the one space: in "X-Two: a" the
        // colon is at 5 and the value at 7. Colons inside the value do no harm, since the first
        // one is taken.
        const auto colon = line.find(':');
        if (colon != std::string::npos && KelvorPlatform::asciiEqualIgnoringCase(line.substr(0, colon), name))
            found = found ? *found + "|" + line.substr(colon + 2) : line.substr(colon + 2);
        at = end;
    }
    return found;
}

std::string echoedBody(const std::string& echo)
{
    // Steps over the 4 characters of the blank line. An empty result stands both for an empty body
    // and for a text without that blank line.
    const auto end = echo.find("\r\n\r\n");
    return end == std::string::npos ? "" : echo.substr(end + 4);
}

// Whether the server saw every connection end within a short time.
bool connectionsEnd(const HTTPTestServer& server)
{
    // The server notices a closed connection on its own threads of work, some time after the
    // client let go, so the count is polled: at most 100 waits of 20 ms, about 2 seconds.
    for (int i = 0; i < 100 && server.openConnectionCount() > 0; ++i)
        std::this_thread::sleep_for(20ms);
    return server.openConnectionCount() == 0;
}

// Gets the kind by rethrowing the stored exception, as an exception_ptr can't be inspected
// directly. The outcome must hold an error, because std::rethrow_exception requires a non-null
// pointer. An exception of another type fails the test and yields `other`.
HTTPError::Kind errorKind(const Outcome& outcome)
{
    try {
        std::rethrow_exception(outcome.error);
    } catch (const HTTPError& error) {
        return error.kind();
    } catch (...) {
    }
    ADD_FAILURE() << "no HTTPError: " << outcome.message();
    return HTTPError::Kind::other;
}

} // namespace

TEST(HTTPClientPeer, SendsAndReportsTheResponse)
{
    HTTPTestServer server;
    HTTPClient client;
    auto request = get(server.url("/echo?q=1"));
    // X-Two and x-two differ in case only, so they count as one name when the fields are put
    // together.
    request.headers = {{"User-Agent", "KelvorTrevix/0"}, {"X-Empty", ""}, {"X-Two", "a"}, {"x-two", "b"}};

    const auto outcome = sendAndWait(client, request);
    ASSERT_FALSE(outcome.error) << outcome.message();
    const auto& response = outcome.response;
    EXPECT_EQ(response.statusCode, 200);
    EXPECT_EQ(response.statusText(), "OK");
    EXPECT_EQ(response.url, server.url("/echo?q=1"));
    EXPECT_EQ(response.protocolName, "http/1.1");
    EXPECT_EQ(response.remoteAddress, "127.0.0.1:" + std::to_string(server.port()));
    EXPECT_EQ(response.contentType(), "text/plain");
    // Holds because /echo answers without a content coding here. With gzip the two differ, as
    // LargeAndCompressedBodies shows.
    EXPECT_EQ(response.bodyBytes, static_cast<std::int64_t>(response.body.size()));
    EXPECT_GT(response.headerBytes, 40);
    EXPECT_EQ(response.totalBytes(), response.headerBytes + response.bodyBytes);
    // Has to stop the test rather than just record a failure wherever the timing is dereferenced
    // next; here it pins down that a finished send carries one.
    ASSERT_TRUE(response.timing);
    EXPECT_GT(response.duration, 0);

    const auto echo = outcome.text();
    EXPECT_TRUE(echo.starts_with("GET /echo?q=1\r\n")) << echo;
    EXPECT_EQ(echoed(echo, "User-Agent"), "KelvorTrevix/0");
    EXPECT_EQ(echoed(echo, "X-Empty"), "");           // an empty value is still sent
    EXPECT_EQ(echoed(echo, "X-Two"), "a, b");         // a second field of a name joins the first
    // The request sets no Accept-Language, so this value is the client's default.
    EXPECT_EQ(echoed(echo, "Accept-Language"), "en-US,en;q=0.9");
    EXPECT_EQ(echoed(echo, "Expect"), std::nullopt);

    // What went out is reported, ordered by name.
    std::vector<std::string> sentNames;
    for (const auto& header : response.sentHeaders)
        sentNames.push_back(header.name);
    // The comparison ignores case, matching how field names are compared; a plain byte order would
    // put capitals before small letters.
    EXPECT_TRUE(std::is_sorted(sentNames.begin(), sentNames.end(), KelvorPlatform::asciiLessIgnoringCase));
    // The request never set Host, so finding it shows that the report covers fields added on the
    // way out and not just the request's own.
    EXPECT_NE(std::find(sentNames.begin(), sentNames.end(), "Host"), sentNames.end());
    EXPECT_NE(std::find(response.sentHeaders.begin(), response.sentHeaders.end(),
                        HTTPHeader{"Accept-Language", "en-US,en;q=0.9"}),
              response.sentHeaders.end());

    // The request's own Accept-Language wins over the default.
    request.headers = {{"accept-language", "it"}};
    // An exact "it" also rules out that the default went along: a second line would read
    // "it|en-US,en;q=0.9".
    EXPECT_EQ(echoed(sendAndWait(client, request).text(), "Accept-Language"), "it");
}

TEST(HTTPClientPeer, MethodsAndBodies)
{
    HTTPTestServer server;
    HTTPClient client;
    // `line` is the method the server should have seen and `sentBody` the exact bytes. A
    // contentType of nullopt demands that no such field arrived, which is stricter than an empty
    // one.
    struct Row { std::string method; ResolvedBody body; std::vector<HTTPHeader> headers; std::string line, sentBody;
                 std::optional<std::string> contentType; };
    // libcurl by itself labels a POST body as a form, so the "raw" row shows that this label is
    // held back. The urlencoded row writes a space as %20 and "&" as %26, so the "&" can't be read
    // as a separator between pairs.
    const Row rows[] = {
        {"POST", ResolvedBody::text("{\"a\":1}"), {{"Content-Type", "application/json"}}, "POST", "{\"a\":1}",
         "application/json"},
        {"POST", ResolvedBody::text("raw"), {}, "POST", "raw", std::nullopt},   // no Content-Type of the engine's own
        {"POST", ResolvedBody::none(), {}, "POST", "", std::nullopt},
        {"PUT", ResolvedBody::urlencoded({{"a b", "c&d"}}), {}, "PUT", "a%20b=c%26d", std::nullopt},
        {"DELETE", ResolvedBody::text("gone"), {}, "DELETE", "gone", std::nullopt},
        {"PATCH", ResolvedBody::text(std::string(300'000, 'p')), {}, "PATCH", std::string(300'000, 'p'), std::nullopt},
        {"PURGE", ResolvedBody::none(), {}, "PURGE", "", std::nullopt},
        {"OPTIONS", ResolvedBody::none(), {}, "OPTIONS", "", std::nullopt},
    };
    // The rows share one client, so a body or method left over from one row would show in the
    // next. The trace takes 20 characters of the body to keep the 300,000-byte row readable.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.method + " " + row.sentBody.substr(0, 20));
        auto request = get(server.url("/echo"));
        request.method = row.method;
        request.body = row.body;
        request.headers = row.headers;
        const auto outcome = sendAndWait(client, request);
        ASSERT_FALSE(outcome.error) << outcome.message();
        const auto echo = outcome.text();
        EXPECT_TRUE(echo.starts_with(row.line + " /echo\r\n")) << echo.substr(0, 40);
        EXPECT_EQ(echoedBody(echo), row.sentBody);
        EXPECT_EQ(echoed(echo, "Content-Type"), row.contentType);
    }

    // HEAD gets the fields and no body.
    auto head = get(server.url("/echo"));
    head.method = "HEAD";
    const auto outcome = sendAndWait(client, head);
    ASSERT_FALSE(outcome.error) << outcome.message();
    EXPECT_EQ(outcome.response.statusCode, 200);
    EXPECT_TRUE(outcome.response.body.empty());
}

TEST(HTTPClientPeer, Redirects)
{
    HTTPTestServer server;
    HTTPClient client;
    const auto target = server.url("/echo?final=1");
    // The target has a "?" and "=" of its own. It is encoded so that it reaches the server as the
    // single value of `to`.
    const auto redirect = server.url("/redirect?to=" + KtTest::queryEncoded(target));

    auto request = get(redirect);
    request.followRedirects = false;
    auto outcome = sendAndWait(client, request);
    ASSERT_FALSE(outcome.error) << outcome.message();
    EXPECT_EQ(outcome.response.statusCode, 302);
    EXPECT_EQ(outcome.response.header("location"), target);
    // When a redirect is not followed, the 302 is the result itself and the URL stays the one that
    // was asked for.
    EXPECT_EQ(outcome.response.url, redirect);

    request.followRedirects = true;
    outcome = sendAndWait(client, request);
    ASSERT_FALSE(outcome.error) << outcome.message();
    EXPECT_EQ(outcome.response.statusCode, 200);
    // After following, the URL is that of the last hop, not the one in the request.
    EXPECT_EQ(outcome.response.url, target);
    EXPECT_TRUE(outcome.text().starts_with("GET /echo?final=1\r\n"));
    EXPECT_EQ(outcome.response.header("location"), std::nullopt);   // the final response's fields only

    // A POST answered with 303 goes on as a GET without its body.
    auto post = get(server.url("/redirect?code=303&to=" + KtTest::queryEncoded(target)));
    post.method = "POST";
    post.body = ResolvedBody::text("payload");
    outcome = sendAndWait(client, post);
    ASSERT_FALSE(outcome.error) << outcome.message();
    EXPECT_TRUE(outcome.text().starts_with("GET /echo?final=1\r\n")) << outcome.text();
    EXPECT_EQ(echoedBody(outcome.text()), "");
}

TEST(HTTPClientPeer, RedirectsOnlyToHTTPAndHTTPS)
{
    HTTPTestServer server;
    HTTPClient client;
    for (const char* target : {"ftp://127.0.0.1/file", "file:///etc/passwd", "dict://127.0.0.1:1/x"}) {
        SCOPED_TRACE(target);
        const auto outcome = sendAndWait(client, get(server.url("/redirect?to=" + KtTest::queryEncoded(target))));
        ASSERT_TRUE(outcome.error);
        // The refusal comes after a first answer has been received, so it is an HTTPError. The
        // same ftp address given directly in a request is turned down before connecting, with a
        // sentence that quotes it, as FailuresBeforeAndAtConnecting checks.
        EXPECT_EQ(errorKind(outcome), HTTPError::Kind::badURL);
        EXPECT_EQ(outcome.message(), "The URL isn’t valid.");
    }
}

TEST(HTTPClientPeer, CredentialsStayWithTheirHostOnRedirect)
{
    HTTPTestServer first;
    // The second address is also loopback, which gives two different hosts on one machine.
    HTTPTestServer other({.address = "127.0.0.2"});
    HTTPClient client;
    // X-Custom is the control: it must survive the change of host, so the test would notice if the
    // client simply dropped the user's fields altogether.
    const std::vector<HTTPHeader> secrets = {{"Authorization", "Bearer s3cret"}, {"Cookie", "session=s3cret"},
                                             {"X-Custom", "kept"}};

    // To another host: the user's Authorization and Cookie fields are dropped.
    auto request = get(first.url("/redirect?to=" + KtTest::queryEncoded(other.url("/echo"))));
    request.headers = secrets;
    auto outcome = sendAndWait(client, request);
    ASSERT_FALSE(outcome.error) << outcome.message();
    EXPECT_EQ(outcome.response.url, other.url("/echo"));
    EXPECT_EQ(echoed(outcome.text(), "Authorization"), std::nullopt);
    EXPECT_EQ(echoed(outcome.text(), "Cookie"), std::nullopt);
    EXPECT_EQ(echoed(outcome.text(), "X-Custom"), "kept");
    // The fields reported as sent are those of the final hop.
    EXPECT_NE(std::find(outcome.response.sentHeaders.begin(), outcome.response.sentHeaders.end(),
                        HTTPHeader{"Host", "127.0.0.2:" + std::to_string(other.port())}),
              outcome.response.sentHeaders.end());
    // The first hop did carry Authorization. The report must not mix it in, or it would claim the
    // credentials reached the second host.
    EXPECT_EQ(std::count_if(outcome.response.sentHeaders.begin(), outcome.response.sentHeaders.end(),
                            [](const HTTPHeader& h) { return h.name == "Authorization"; }),
              0);

    // On the same host they go on.
    request.url = first.url("/redirect?to=" + KtTest::queryEncoded(first.url("/echo")));
    outcome = sendAndWait(client, request);
    ASSERT_FALSE(outcome.error) << outcome.message();
    EXPECT_EQ(echoed(outcome.text(), "Authorization"), "Bearer s3cret");
    EXPECT_EQ(echoed(outcome.text(), "Cookie"), "session=s3cret");
}

TEST(HTTPClientPeer, CookieJar)
{
    HTTPTestServer server;
    HTTPTestServer other({.address = "127.0.0.2"});
    HTTPClient client;

    // Decoded, the server is asked to set "b=2; Path=/" and then "a=1; HttpOnly". The second has
    // no Path, so its path must be derived from the request's URL.
    auto outcome = sendAndWait(client, get(server.url("/set-cookie?c=b%3D2%3B%20Path%3D%2F&c=a%3D1%3B%20HttpOnly")));
    ASSERT_FALSE(outcome.error) << outcome.message();
    ASSERT_EQ(outcome.response.cookies.size(), 2u);
    // The response lists its cookies in the order the server set them, b before a. The jar below
    // sorts them the other way round.
    EXPECT_EQ(outcome.response.cookies[0].name, "b");
    EXPECT_EQ(outcome.response.cookies[0].domain, "127.0.0.1");
    EXPECT_TRUE(outcome.response.cookies[1].isHTTPOnly);
    EXPECT_EQ(outcome.response.cookies[1].path, "/");   // the directory of "/set-cookie"

    // The next request to the host carries them; another host gets none.
    const auto cookieSent = [&](const HTTPTestServer& to) { return echoed(sendAndWait(client, get(to.url("/echo"))).text(), "Cookie"); };
    const auto sent = cookieSent(server);
    ASSERT_TRUE(sent);
    // The two cookies are looked for separately, so the check doesn't depend on their order in the
    // field.
    EXPECT_NE(sent->find("a=1"), std::string::npos);
    EXPECT_NE(sent->find("b=2"), std::string::npos);
    EXPECT_EQ(cookieSent(other), std::nullopt);

    // The jar is listed by domain, then name.
    (void)sendAndWait(client, get(other.url("/set-cookie?c=z%3D26")));
    auto jar = client.cookies();
    ASSERT_EQ(jar.size(), 3u);
    EXPECT_EQ(jar[0].name, "a");
    EXPECT_EQ(jar[1].name, "b");
    EXPECT_EQ(jar[2].domain, "127.0.0.2");

    // Deleting goes by domain, path and name; the value plays no part.
    auto stale = jar[0];
    stale.value = "something else";
    client.deleteCookie(stale);
    // The list is a copy taken earlier and doesn't follow the deletion, so it is read again.
    jar = client.cookies();
    ASSERT_EQ(jar.size(), 2u);
    EXPECT_EQ(jar[0].name, "b");
    EXPECT_EQ(cookieSent(server), "b=2");

    client.clearCookies();
    EXPECT_TRUE(client.cookies().empty());
    EXPECT_EQ(cookieSent(server), std::nullopt);
}

TEST(HTTPClientPeer, CookiesOfTheWebSocketHandshakeShareTheJar)
{
    HTTPTestServer server;
    HTTPClient client;
    const auto base = "http://127.0.0.1:" + std::to_string(server.port());

    // Stored from a handshake response, sent by the next HTTP request.
    client.storeCookies(base + "/socket", {"ws=1; Path=/", "secure=1; Secure", "bad"});
    EXPECT_EQ(echoed(sendAndWait(client, get(server.url("/echo"))).text(), "Cookie"), "ws=1");

    // Set by an HTTP response, read for a handshake.
    (void)sendAndWait(client, get(server.url("/set-cookie?c=h%3D2%3B%20Path%3D%2Fchat")));
    // The ws address finds cookies stored under http, since host and path decide here. The cookie
    // with the longer path comes first: "/chat" before "/".
    EXPECT_EQ(client.cookieHeader("ws://127.0.0.1:" + std::to_string(server.port()) + "/chat/room"), "h=2; ws=1");
    EXPECT_EQ(client.cookieHeader(base + "/other"), "ws=1");

    // Max-Age=0 removes a cookie.
    client.storeCookies(base + "/", {"ws=; Max-Age=0"});
    EXPECT_EQ(client.cookieHeader(base + "/other"), "");
}

TEST(HTTPClientPeer, CertificateVerification)
{
    HTTPTestServer server({.tls = true});
    HTTPClient client;
    // Verification is left at its default here, and the first send shows that this default is to
    // verify.
    auto request = get(server.url("/echo"));

    auto outcome = sendAndWait(client, request);
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(outcome.message(),
              "The SSL certificate couldn’t be verified. You can turn off SSL verification in the request’s Settings.");

    request.verifyTLS = false;
    outcome = sendAndWait(client, request);
    ASSERT_FALSE(outcome.error) << outcome.message();
    EXPECT_EQ(outcome.response.statusCode, 200);
    ASSERT_TRUE(outcome.response.timing);
    EXPECT_GT(outcome.response.timing->tlsHandshake, 0);

    // A connection opened without verification is never reused by a request that verifies.
    request.verifyTLS = true;
    outcome = sendAndWait(client, request);
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(errorKind(outcome), HTTPError::Kind::serverCertificateUntrusted);
}

TEST(HTTPClientPeer, ConnectionsAreReused)
{
    for (const bool tls : {false, true}) {
        SCOPED_TRACE(tls ? "https" : "http");
        HTTPTestServer server({.tls = tls});
        HTTPClient client;
        auto request = get(server.url("/echo"));
        // Needed for the https round, whose test certificate is not accepted otherwise; the http
        // round has no certificate to check.
        request.verifyTLS = false;
        const auto first = sendAndWait(client, request);
        // Starts after the first send has ended. Two sends running side by side could each need a
        // connection, and the count of 1 would no longer hold.
        const auto second = sendAndWait(client, request);
        ASSERT_FALSE(first.error || second.error) << first.message() << second.message();
        EXPECT_EQ(server.connectionCount(), 1u);
        ASSERT_TRUE(first.response.timing && second.response.timing);
        // Compares two truth values: the handshake time must be above zero for https and must not
        // be for http.
        EXPECT_EQ(first.response.timing->tlsHandshake > 0, tls);
        // A reused connection needs no lookup, connect or handshake, so these phases are exactly
        // zero and not just short.
        EXPECT_EQ(second.response.timing->dnsLookup, 0);
        EXPECT_EQ(second.response.timing->tcpHandshake, 0);
        EXPECT_EQ(second.response.timing->tlsHandshake, 0);
    }
}

TEST(HTTPClientPeer, TimeOutsCountTimeWithoutData)
{
    HTTPTestServer server;
    HTTPClient client;

    auto slow = get(server.url("/slow?ms=5000"));
    // Seconds. The answer would take 5 s, so ending within 3 s shows that the time-out, and not
    // the answer, ended the send.
    slow.timeout = 0.3;
    const auto started = std::chrono::steady_clock::now();
    const auto outcome = sendAndWait(client, slow);
    EXPECT_LT(std::chrono::steady_clock::now() - started, 3s);
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(errorKind(outcome), HTTPError::Kind::timedOut);
    EXPECT_EQ(outcome.message(), "The server didn’t answer in time.");

    // A body that keeps coming outlasts the time-out as a whole.
    auto drip = get(server.url("/drip?n=8&ms=100"));
    drip.timeout = 0.5;
    const auto dripped = sendAndWait(client, drip);
    ASSERT_FALSE(dripped.error) << dripped.message();
    EXPECT_EQ(dripped.text(), "abcdefgh");
}

TEST(HTTPClientPeer, CancelStopsTheTransferAtOnce)
{
    HTTPTestServer server;
    HTTPClient client;
    std::promise<Outcome> promise;
    auto future = promise.get_future();
    // A body that keeps coming for ten seconds, so the server notices when the client goes.
    auto send = client.send(get(server.url("/drip?n=200&ms=50")), [&](std::exception_ptr error, HTTPResponse response) {
        promise.set_value({error, std::move(response)});
    });
    // Gives the transfer time to get going, so that the cancel meets a running body and not a send
    // still waiting to start.
    std::this_thread::sleep_for(100ms);
    send->cancel();
    // The body would run for 200 x 50 ms, so a completion within 2 s can't come from its normal
    // end.
    ASSERT_EQ(future.wait_for(2s), std::future_status::ready);
    const auto outcome = future.get();
    EXPECT_EQ(errorKind(outcome), HTTPError::Kind::cancelled);
    EXPECT_EQ(outcome.message(), "The request was cancelled.");
    EXPECT_TRUE(connectionsEnd(server));
    // The promise can be set just once. A second completion for this send would make set_value
    // throw.
    send->cancel();   // after the end: nothing

    // The client goes on sending.
    EXPECT_FALSE(sendAndWait(client, get(server.url("/echo"))).error);
}

TEST(HTTPClientPeer, DestroyingTheClientCancelsItsSends)
{
    HTTPTestServer server;
    // Declared outside the block, so it outlives the client whose destruction runs the completion
    // that sets it.
    std::promise<Outcome> promise;
    auto future = promise.get_future();
    {
        HTTPClient client;
        client.send(get(server.url("/slow?ms=10000")), [&](std::exception_ptr error, HTTPResponse response) {
            promise.set_value({error, std::move(response)});
        });
        std::this_thread::sleep_for(50ms);
    }
    // A wait of zero: the completion must already have run when the client's destructor returns. A
    // completion arriving later could touch things its owner has already destroyed.
    ASSERT_EQ(future.wait_for(0s), std::future_status::ready);
    EXPECT_EQ(errorKind(future.get()), HTTPError::Kind::cancelled);
}

TEST(HTTPClientPeer, FailuresBeforeAndAtConnecting)
{
    HTTPTestServer server;
    HTTPClient client;

    // Refused: nothing listens on the port.
    const auto port = KtTest::freeLoopbackPort();
    auto outcome = sendAndWait(client, get("http://127.0.0.1:" + std::to_string(port) + "/"));
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(outcome.message(), "Could not connect to the server: the connection was refused.");

    // Refused before anything is sent: the server sees no connection.
    struct Row { ResolvedRequest request; std::string message; };
    auto injected = get(server.url("/echo"));
    // Sent as it is, the line break would end X-A and start a second field, X-Injected, that the
    // request never listed.
    injected.headers = {{"X-A", "1\r\nX-Injected: 1"}};
    auto badMethod = get(server.url("/echo"));
    // The method would write a request line of its own, with another path, ahead of the real one.
    badMethod.method = "GET /other HTTP/1.1\r\n";
    const Row rows[] = {
        {get("ftp://127.0.0.1/file"), "“ftp://127.0.0.1/file” is not a valid URL."},
        {get(""), "Enter a URL to send the request."},
        {injected, "The value of the header “X-A” contains a line break or a NUL character."},
        {badMethod, "“GET /other HTTP/1.1\\u000D\n” is not a valid HTTP method."},   // the CR shown as its mark
    };
    // No separate check for an error is needed: a send that succeeds gives "<no error>", which
    // matches none of the sentences.
    for (const auto& [request, message] : rows) {
        SCOPED_TRACE(message);
        outcome = sendAndWait(client, request);
        EXPECT_EQ(outcome.message(), message);
    }
    // The first send went to another port and the rows are refused beforehand, so the count is
    // still zero. A valid send to this server placed above would break the check.
    EXPECT_EQ(server.connectionCount(), 0u);
}

TEST(HTTPClientPeer, LargeAndCompressedBodies)
{
    HTTPTestServer server;
    HTTPClient client;
    // 8,388,611 bytes. The extra 3 make the size odd, so the body doesn't end on the edge of a
    // block of even size.
    constexpr std::size_t large = 8 * 1024 * 1024 + 3;
    auto outcome = sendAndWait(client, get(server.url("/bytes?n=" + std::to_string(large))));
    ASSERT_FALSE(outcome.error) << outcome.message();
    ASSERT_EQ(outcome.response.body.size(), large);
    // Samples about 2,000 positions instead of comparing 8 million. The step is 4096 + 3, so the
    // sampled place moves by 3 within each 4096-byte block, and a block that was lost, repeated or
    // shifted is likely to show.
    for (std::size_t i = 0; i < large; i += 4099)
        ASSERT_EQ(outcome.response.body[i], static_cast<std::uint8_t>(KtTest::patternByte(i))) << i;
    EXPECT_EQ(outcome.response.bodyBytes, static_cast<std::int64_t>(large));

    // A gzip body arrives decoded; the byte count is what came over the wire.
    outcome = sendAndWait(client, get(server.url("/gzip?n=100000")));
    ASSERT_FALSE(outcome.error) << outcome.message();
    // The field stays in the response as the server sent it, although the body has been decoded.
    EXPECT_EQ(outcome.response.header("Content-Encoding"), "gzip");
    ASSERT_EQ(outcome.response.body.size(), 100000u);
    // 28 characters take in the whole alphabet and the start of its next round. Such repetitive
    // text packs well, so the wire count below 10,000 can be told clearly from the 100,000 decoded
    // bytes.
    EXPECT_EQ(outcome.text().substr(0, 28), "abcdefghijklmnopqrstuvwxyzab");
    EXPECT_LT(outcome.response.bodyBytes, 10000);
}

TEST(HTTPClientPeer, BodyHeldInMemoryStopsAtTheLimit)
{
    HTTPTestServer server;
    HTTPClient client;
    // The wide unsigned type leaves room for three times the limit, which is more than 32 signed
    // bits can hold.
    const auto limit = static_cast<unsigned long long>(HTTPError::maximumBodyBytes);
    const std::string sentence =
        "The response is larger than 1 GB, the most a response may hold. The request was stopped.";

    // A small gzip body that inflates past the limit stops there, whatever it would grow to.
    auto outcome = sendAndWait(client, get(server.url("/gzip-zeros?n=" + std::to_string(3 * limit))), 300s);
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(outcome.message(), sentence);
    // What had been collected up to the limit is not handed over as if it were the body.
    EXPECT_TRUE(outcome.response.body.empty());

    // A plain body announced past the limit is refused before it comes.
    outcome = sendAndWait(client, get(server.url("/bytes?n=" + std::to_string(limit + 1))), 60s);
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(outcome.message(), sentence);

    // Bodies under the limit, coded or not, still arrive whole on the same client.
    outcome = sendAndWait(client, get(server.url("/gzip-zeros?n=3000000")));
    ASSERT_FALSE(outcome.error) << outcome.message();
    ASSERT_EQ(outcome.response.body.size(), 3000000u);
    EXPECT_TRUE(std::all_of(outcome.response.body.begin(), outcome.response.body.end(), [](auto b) { return b == 0; }));
    outcome = sendAndWait(client, get(server.url("/bytes?n=5000")));
    ASSERT_FALSE(outcome.error) << outcome.message();
    EXPECT_EQ(outcome.response.body.size(), 5000u);
}

// libcurl refuses a header line past its limit as if memory had run out: the sentence says what
// the server did instead.
TEST(HTTPClientPeer, AHeaderPastTheLimitIsSaidSo)
{
    HTTPTestServer server;
    HTTPClient client;
    // 204,800 bytes is twice the 100 KB named in the sentence. The 90,000 used further down stay
    // under it and must arrive uncut, on the same client that has just reported the failure.
    auto outcome = sendAndWait(client, get(server.url("/long-header?n=204800")));
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(errorKind(outcome), HTTPError::Kind::headerTooLarge);
    EXPECT_EQ(outcome.message(),
              "The server sent a response header longer than 100 KB, more than KelvorTrevix accepts. The request was stopped.");

    outcome = sendAndWait(client, get(server.url("/long-header?n=90000")));
    ASSERT_FALSE(outcome.error) << outcome.message();
    EXPECT_EQ(outcome.response.header("x-long").value_or("").size(), 90000u);
}

TEST(HTTPClientPeer, ResponseFieldsAreOrderedByName)
{
    HTTPTestServer server;
    HTTPClient client;
    const auto outcome = sendAndWait(client, get(server.url("/headers")));
    ASSERT_FALSE(outcome.error) << outcome.message();
    std::vector<std::string> names;
    // Picks out three known names, so other fields in the server's answer don't affect the
    // comparison.
    for (const auto& header : outcome.response.headers)
        if (header.name == "x-b" || header.name == "Content-Type" || header.name == "accept-ranges")
            names.push_back(header.name);
    // The order ignores case. By plain bytes "Content-Type" would come first, because a capital C
    // sorts before a small a.
    EXPECT_EQ(names, (std::vector<std::string>{"accept-ranges", "Content-Type", "x-b"}));
    EXPECT_EQ(outcome.response.header("CONTENT-type"), "text/plain");
    EXPECT_EQ(outcome.response.header("X-Missing"), std::nullopt);
}

TEST(HTTPClientPeer, ManySendsAtOnce)
{
    HTTPTestServer server;
    HTTPClient client;
    std::vector<std::future<Outcome>> futures;
    for (int i = 0; i < 24; ++i) {
        // Each promise is shared with its completion, as this loop turn ends long before the
        // answer comes.
        auto promise = std::make_shared<std::promise<Outcome>>();
        futures.push_back(promise->get_future());
        // The returned handle is dropped, and the send must still run to its end. The answers are
        // due after 50 to 73 ms, so the 24 transfers overlap.
        client.send(get(server.url("/slow?ms=" + std::to_string(50 + i))),
                    [promise](std::exception_ptr error, HTTPResponse response) {
                        promise->set_value({error, std::move(response)});
                    });
    }
    for (auto& future : futures) {
        ASSERT_EQ(future.wait_for(20s), std::future_status::ready);
        const auto outcome = future.get();
        EXPECT_FALSE(outcome.error) << outcome.message();
        EXPECT_EQ(outcome.text(), "slow");
    }
}

TEST(HTTPClientPeer, HTTP2)
{
    // Without the server program the test is skipped on a developer's machine but fails under CI,
    // where a silent skip would hide that HTTP/2 is no longer covered.
    if (!KtTest::programExists("nghttpd")) {
        if (KtTest::underCI())
            FAIL() << "nghttpd (package nghttp2-server) is missing";
        GTEST_SKIP() << "nghttpd (package nghttp2-server) is not installed";
    }
    // The process id keeps test runs going on at the same time out of each other's folder.
    const auto folder = std::filesystem::temp_directory_path() / ("kt-h2-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "hello.txt") << "hello over h2";
    const auto& certificate = KtTest::TestCertificate::shared();
    const auto port = KtTest::freeLoopbackPort();
    {
        KtTest::PeerProcess nghttpd({"nghttpd", "--address=127.0.0.1", "--htdocs=" + folder.string(),
                                     std::to_string(port), certificate.keyFile, certificate.certificateFile});
        // The program needs a moment before it listens. A send made too early would be refused.
        ASSERT_TRUE(nghttpd.waitForPort(port));
        HTTPClient client;
        auto request = get("https://127.0.0.1:" + std::to_string(port) + "/hello.txt");
        request.verifyTLS = false;
        const auto first = sendAndWait(client, request);
        ASSERT_FALSE(first.error) << first.message();
        EXPECT_EQ(first.response.statusCode, 200);
        EXPECT_EQ(first.response.protocolName, "h2");
        EXPECT_EQ(first.text(), "hello over h2");
        EXPECT_FALSE(first.response.sentHeaders.empty());

        // Several streams at once on the one connection.
        std::vector<std::future<Outcome>> futures;
        // The lambdas use client and request by reference from several threads. Both outlive them,
        // since get below waits for each send, and the futures of std::async also wait when they
        // are destroyed.
        for (int i = 0; i < 8; ++i)
            futures.push_back(std::async(std::launch::async, [&] { return sendAndWait(client, request); }));
        for (auto& future : futures) {
            const auto outcome = future.get();
            EXPECT_FALSE(outcome.error) << outcome.message();
            EXPECT_EQ(outcome.text(), "hello over h2");
        }

        // A body file goes out on a stream of its own, read as it is sent.
        std::ofstream(folder / "upload.bin") << std::string(3 << 20, 'u');
        auto post = request;
        post.method = "POST";
        post.body = ResolvedBody::file((folder / "upload.bin").string());
        const auto posted = sendAndWait(client, post);
        ASSERT_FALSE(posted.error) << posted.message();
        EXPECT_EQ(posted.response.protocolName, "h2");
        // The server answers the POST with the file at that path, so the text shows that the
        // upload was taken to its end and answered, not what was uploaded.
        EXPECT_EQ(posted.text(), "hello over h2");
    }
    std::filesystem::remove_all(folder);
}

namespace {

// The requests are taken by value, so they live in the coroutine's frame and not in the caller's
// temporaries. The client is a reference and must outlive the task. The second send starts after
// the first has ended, and an error in the first leaves the task without starting the second.
KelvorPlatform::Task<std::string> sendTwice(HTTPClient& client, ResolvedRequest first, ResolvedRequest second)
{
    const auto a = co_await client.send(std::move(first));
    const auto b = co_await client.send(std::move(second));
    co_return a.bodyText() + "|" + b.bodyText();
}

// Wraps a single send in a task, in the form that spawn, blockOn and runToCompletion take. The
// request is held by value for the same reason as in sendTwice.
KelvorPlatform::Task<HTTPResponse> sendOnce(HTTPClient& client, ResolvedRequest request)
{
    co_return co_await client.send(std::move(request));
}

} // namespace

TEST(HTTPClientPeer, SendAsATask)
{
    HTTPTestServer server;
    HTTPClient client;
    // Has no thread of its own: the task moves on just while the test drives the executor.
    KelvorPlatform::ManualExecutor executor;

    EXPECT_EQ(KelvorPlatform::runToCompletion(executor, sendTwice(client, get(server.url("/status/201")),
                                                                  get(server.url("/slow?ms=10")))),
              "status 201|slow");

    // Errors come out of the task.
    try {
        (void)KelvorPlatform::runToCompletion(executor, sendOnce(client, get("gopher://127.0.0.1/")));
        ADD_FAILURE() << "no error";
    } catch (const RequestError& error) {
        EXPECT_EQ(error.kind(), RequestError::Kind::invalidURL);
    }

    // Cancelling the task stops the transfer: the server's slow answer is not waited for.
    std::optional<KelvorPlatform::Outcome<HTTPResponse>> outcome;
    const auto started = std::chrono::steady_clock::now();
    auto handle = KelvorPlatform::spawn(executor, sendOnce(client, get(server.url("/drip?n=200&ms=50"))),
                                        [&](KelvorPlatform::Outcome<HTTPResponse> result) { outcome.emplace(std::move(result)); });
    // The condition is never true, so this simply runs the executor for 100 ms, long enough for
    // the send to start before it is cancelled.
    executor.runUntil([] { return false; }, 100ms);
    handle.cancel();
    // The cancelled result also needs the executor to run before it reaches the callback, so
    // checking right after cancel would be too early.
    ASSERT_TRUE(executor.runUntil([&] { return outcome.has_value(); }, 5s));
    EXPECT_TRUE(outcome->isCancelled());
    EXPECT_EQ(HTTPClient::message(outcome->error()), "The request was cancelled.");
    // Left alone, the body would take 200 x 50 ms, or 10 s.
    EXPECT_LT(std::chrono::steady_clock::now() - started, 3s);
    EXPECT_TRUE(connectionsEnd(server));

    // The client goes on sending.
    EXPECT_EQ(KelvorPlatform::runToCompletion(executor, sendOnce(client, get(server.url("/echo")))).statusCode, 200);
}

// A task on an executor with a thread of its own has that thread read its response while
// idle. The connection goes back to the io threads when another send runs beside it, and when
// the executor goes away with the send still waiting.
TEST(HTTPClientPeer, SendAsATaskOnAThreadOfItsOwn)
{
    HTTPTestServer server;
    HTTPClient client;
    {
        KelvorPlatform::ThreadExecutor executor;
        // Further rounds begin with connections kept from the earlier ones, so the handover to the
        // executor's thread is tried on used connections as well as on a new one.
        for (int round = 0; round < 3; ++round)
            EXPECT_EQ(KelvorPlatform::blockOn(executor, sendTwice(client, get(server.url("/status/201")),
                                                                  get(server.url("/slow?ms=10")))),
                      "status 201|slow");

        // A send through a completion while the task's waits.
        auto awaited = std::async(std::launch::async, [&] {
            return KelvorPlatform::blockOn(executor, sendOnce(client, get(server.url("/slow?ms=300")))).bodyText();
        });
        // After 100 ms the task's send is out and its answer, due at 300 ms, is still to come.
        // That is the moment at which the second send has to run.
        std::this_thread::sleep_for(100ms);
        const auto beside = sendAndWait(client, get(server.url("/status/202")));
        ASSERT_FALSE(beside.error) << beside.message();
        EXPECT_EQ(beside.response.statusCode, 202);
        EXPECT_EQ(awaited.get(), "slow");
        // The executor must still serve a new task after its connection was handed over.
        EXPECT_EQ(KelvorPlatform::blockOn(executor, sendOnce(client, get(server.url("/status/203")))).statusCode, 203);

        // Cancelled while its thread waits for the answer.
        KelvorPlatform::CancelToken token;
        auto cancelled = std::async(std::launch::async, [&] {
            return KelvorPlatform::blockOn(executor, sendOnce(client, get(server.url("/drip?n=200&ms=50"))), token);
        });
        std::this_thread::sleep_for(100ms);
        token.cancel();
        // get rethrows what blockOn threw on the other thread, so the cancel is seen here as an
        // exception and not as a response.
        EXPECT_THROW(cancelled.get(), KelvorPlatform::CancellationError);

        // The executor goes while its task's send waits for a slow answer.
        KelvorPlatform::spawn(executor, sendOnce(client, get(server.url("/slow?ms=100"))));
        // Long enough for the request to go out, yet well short of the 100 ms answer. The block
        // then ends and destroys the executor while the send is waiting.
        std::this_thread::sleep_for(30ms);
    }
    // The io threads read that answer: its connection is free again for the next send.
    std::this_thread::sleep_for(1s);
    // Read after the pause, when the answer should long have been taken in. If the connection had
    // been left unread, the next send would have to open another and raise this count.
    const auto connections = server.connectionCount();
    const auto after = sendAndWait(client, get(server.url("/echo")));
    ASSERT_FALSE(after.error) << after.message();
    EXPECT_EQ(server.connectionCount(), connections);
}

// Ended sends leave their handles and their connections' watches to later ones: nothing of
// an earlier request goes out with the next, cancelling an ended send stops no later one, and
// a kept-alive connection the server closed while idle does not hold up the next send.
TEST(HTTPClientPeer, LaterSendsInheritNothingFromEarlierOnes)
{
    // Held by pointer so that the server can be taken down in the middle of the test while the
    // client lives on.
    auto server = std::make_unique<HTTPTestServer>();
    HTTPClient client;
    // An empty `line` marks a row whose answer is no echo, so only its status is checked. `field`
    // is the X-Once value the server should have seen, nullopt for none.
    struct Row { std::string method; ResolvedBody body; std::vector<HTTPHeader> headers; bool follow; std::string path;
                 std::string line, sentBody; std::optional<std::string> field; int status; };
    // The order matters. A GET after HEAD must get its body again, the GETs after the PUT must
    // carry neither its body nor X-Once, and the followed redirect comes right after one that was
    // not followed.
    const Row rows[] = {
        {"HEAD", ResolvedBody::none(), {}, true, "/echo", "", "", std::nullopt, 200},
        {"GET", ResolvedBody::none(), {}, true, "/echo", "GET /echo", "", std::nullopt, 200},
        {"PUT", ResolvedBody::text("put body"), {{"X-Once", "1"}}, true, "/echo", "PUT /echo", "put body", "1", 200},
        {"GET", ResolvedBody::none(), {}, true, "/status/204", "", "", std::nullopt, 204},
        {"GET", ResolvedBody::none(), {}, true, "/echo", "GET /echo", "", std::nullopt, 200},
        {"GET", ResolvedBody::none(), {}, false, "/redirect?to=%2Fecho", "", "", std::nullopt, 302},
        {"GET", ResolvedBody::none(), {}, true, "/redirect?to=%2Fecho", "GET /echo", "", std::nullopt, 200},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.method + " " + row.path);
        auto request = get(server->url(row.path));
        request.method = row.method;
        request.body = row.body;
        request.headers = row.headers;
        request.followRedirects = row.follow;
        const auto outcome = sendAndWait(client, request);
        ASSERT_FALSE(outcome.error) << outcome.message();
        EXPECT_EQ(outcome.response.statusCode, row.status);
        if (row.line.empty())
            continue;
        const auto echo = outcome.text();
        EXPECT_TRUE(echo.starts_with(row.line + "\r\n")) << echo.substr(0, 40);
        EXPECT_EQ(echoedBody(echo), row.sentBody);
        EXPECT_EQ(echoed(echo, "X-Once"), row.field);
    }

    std::promise<Outcome> ended;
    auto first = client.send(get(server->url("/status/201")), [&](std::exception_ptr error, HTTPResponse response) {
        ended.set_value({error, std::move(response)});
    });
    // The first send has to be over before the second starts, so that its handle is free to be
    // taken up again.
    const auto endedOutcome = ended.get_future().get();
    ASSERT_FALSE(endedOutcome.error) << endedOutcome.message();
    std::promise<Outcome> later;
    auto second = client.send(get(server->url("/slow?ms=300")), [&](std::exception_ptr error, HTTPResponse response) {
        later.set_value({error, std::move(response)});
    });
    // The second send is still waiting for its 300 ms answer here. If the old handle acted on
    // state that now belongs to the second, this cancel would stop it.
    first->cancel();
    auto outcome = later.get_future().get();
    ASSERT_FALSE(outcome.error) << outcome.message();
    EXPECT_EQ(outcome.text(), "slow");

    // The server goes away with the connection kept alive: the next send to it finds the
    // connection closed and fails to connect anew, and sends to another server (whose
    // connection may get the same socket number) go on.
    const auto gone = server->url("/echo");
    server.reset();
    // The kind of error is left open; what counts is that the send fails within 10 s and doesn't
    // hang on the dead connection.
    EXPECT_TRUE(sendAndWait(client, get(gone), 10s).error);
    HTTPTestServer next;
    for (int i = 0; i < 3; ++i) {
        outcome = sendAndWait(client, get(next.url("/status/201")), 10s);
        ASSERT_FALSE(outcome.error) << outcome.message();
        EXPECT_EQ(outcome.response.statusCode, 201);
    }
    // Three sends, one connection: reuse still works after another server's connection has died.
    EXPECT_EQ(next.connectionCount(), 1u);
}
