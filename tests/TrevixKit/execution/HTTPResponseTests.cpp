/*
 * Checks, without any network traffic, how the outcome of a request is put into words and read
 * back. Status codes become phrases, and curl codes become HTTPError values whose message is what
 * HTTPClient reports. Other exceptions pass through the same message function. The last test fills
 * an HTTPResponse by hand and queries its headers, text and sizes.
 */
#include <TrevixKit/execution/HTTPClient.h>
#include <TrevixKit/execution/HTTPError.h>
#include <TrevixKit/execution/HTTPResponse.h>
#include <TrevixKit/execution/HTTPStatus.h>
#include <TrevixKit/execution/RequestError.h>

#include <curl/curl.h>
#include <gtest/gtest.h>

#include <cerrno>

using namespace TrevixKit;

TEST(HTTPStatus, Phrases)
{
    struct Row { int code; const char* text; };
    // Three kinds of lookup are covered: codes with a phrase of their own, a code whose phrase is
    // derived by capitalizing words, and unregistered codes that fall back to their hundreds, as
    // 499 does to "Client Error".
    const Row rows[] = {
        {200, "OK"},
        {418, "I'm a Teapot"},             // plain apostrophe
        {413, "Content Too Large"},        // current names, not the older ones
        {422, "Unprocessable Content"},
        {103, "Early Hints"},
        {226, "Im Used"},                  // outside the table: every word capitalized
        {102, "Processing"},
        {299, "Success"},                  // unregistered: the phrase of its class
        {499, "Client Error"},
        {599, "Server Error"},
    };
    for (const auto& [code, text] : rows) {
        SCOPED_TRACE(code);
        EXPECT_EQ(HTTPStatus::text(code), text);
    }
    // The response has to derive its phrase from statusCode alone, so nothing else is filled in.
    HTTPResponse response;
    response.statusCode = 404;
    EXPECT_EQ(response.statusText(), "Not Found");
}

TEST(HTTPClient, FailureMessages)
{
    struct Row { CURLcode code; long osErrno; const char* message; };
    // CURLE_COULDNT_CONNECT appears twice because the curl code alone does not settle the
    // sentence: the system's errno separates a refused connection from an unreachable network. The
    // other rows pass 0, so their sentence must follow from the curl code.
    const Row rows[] = {
        {CURLE_COULDNT_RESOLVE_HOST, 0, "Could not resolve the host. Check the URL and your connection."},
        {CURLE_COULDNT_RESOLVE_PROXY, 0, "Could not resolve the host. Check the URL and your connection."},
        {CURLE_COULDNT_CONNECT, ECONNREFUSED, "Could not connect to the server: the connection was refused."},
        {CURLE_COULDNT_CONNECT, ENETUNREACH, "This computer isn’t connected to the internet."},
        {CURLE_OPERATION_TIMEDOUT, 0, "The server didn’t answer in time."},
        {CURLE_RECV_ERROR, 0, "The connection was lost while the request was running."},
        {CURLE_GOT_NOTHING, 0, "The connection was lost while the request was running."},
        {CURLE_PEER_FAILED_VERIFICATION, 0,
         "The SSL certificate couldn’t be verified. You can turn off SSL verification in the request’s Settings."},
        {CURLE_SSL_CONNECT_ERROR, 0,
         "The SSL certificate couldn’t be verified. You can turn off SSL verification in the request’s Settings."},
        {CURLE_UNSUPPORTED_PROTOCOL, 0, "The URL isn’t valid."},
        {CURLE_URL_MALFORMAT, 0, "The URL isn’t valid."},
        {CURLE_ABORTED_BY_CALLBACK, 0, "The request was cancelled."},
        {CURLE_TOO_MANY_REDIRECTS, 0, "The server redirected the request too many times."},
        {CURLE_WEIRD_SERVER_REPLY, 0, "the engine's own words"},   // anything else: the engine's text
    };
    for (const auto& [code, osErrno, message] : rows) {
        SCOPED_TRACE(message);
        // The engine's text is passed in every row, although only the last one expects it back.
        // This proves that a known code's sentence takes precedence over it.
        EXPECT_EQ(HTTPClient::message(HTTPError::fromCurl(code, "the engine's own words", osErrno)), message);
    }
    // With no engine text, the description falls back to curl's own string for the code, so it is
    // not left empty.
    EXPECT_EQ(HTTPError::fromCurl(CURLE_WEIRD_SERVER_REPLY, "").description(),
              curl_easy_strerror(CURLE_WEIRD_SERVER_REPLY));

    // A request error keeps its own sentence; any other error its description.
    EXPECT_EQ(HTTPClient::message(std::make_exception_ptr(RequestError::invalidURL(""))),
              "Enter a URL to send the request.");
    // A plain std::exception has no sentence of its own here, so its what() text is expected
    // unchanged.
    EXPECT_EQ(HTTPClient::message(std::make_exception_ptr(std::runtime_error("disk full"))), "disk full");
}

TEST(HTTPResponse, Queries)
{
    HTTPResponse response;
    // "X-A" and "x-a" are the same field name in HTTP but stay two entries in the list, which lets
    // the lookup below show which one wins.
    response.headers = {{"Content-Type", "application/json"}, {"X-A", "1"}, {"x-a", "2"}};
    EXPECT_EQ(response.header("content-type"), "application/json");
    EXPECT_EQ(response.contentType(), "application/json");
    EXPECT_EQ(response.header("X-A"), "1");   // the first of equal names
    // A missing field is nullopt, which callers can tell apart from a field that is present with
    // an empty value.
    EXPECT_EQ(response.header("X-Missing"), std::nullopt);

    // Ill-formed bytes become U+FFFD; the rest of the text stays.
    response.body = {'o', 'k', 0xFF, ' ', 0xC3, 0xA9};
    // 0xFF can't occur in UTF-8, so that one byte turns into one replacement character. 0xC3 0xA9
    // is a valid pair and decodes to é.
    EXPECT_EQ(response.bodyText(), "ok\uFFFD é");

    response.headerBytes = 7;
    response.bodyBytes = 120;
    // Header and body bytes are summed from the recorded counters, 7 + 120. The body set above has
    // only six bytes, so its actual size plays no part.
    EXPECT_EQ(response.totalBytes(), 127);

    // Field order is by name ignoring case, stable for equal names.
    std::vector<HTTPHeader> headers = {{"x-b", "1"}, {"Content-Type", "t"}, {"accept-ranges", "bytes"}, {"X-B", "2"}};
    // The sort works in place. "x-b" and "X-B" compare equal, so the entry with value 1 must stay
    // ahead of the one with value 2, and the original spelling of each name is kept.
    sortHeadersByName(headers);
    EXPECT_EQ(headers, (std::vector<HTTPHeader>{{"accept-ranges", "bytes"}, {"Content-Type", "t"}, {"x-b", "1"}, {"X-B", "2"}}));
}
