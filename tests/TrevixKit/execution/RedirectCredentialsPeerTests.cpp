/*
 * Runs real redirects between local test servers and checks what the last server received. A
 * stored request usually goes through RequestBuilder, is sent by HTTPClient and lands on an /echo
 * page, whose body is the received request as text; the checks search that text. The first two
 * tests cover which credentials may follow a redirect, from an authorization and from typed header
 * rows. The other two cover how the status changes method and body, and where following ends.
 */
#include <TrevixKit/execution/HTTPClient.h>
#include <TrevixKit/execution/HTTPError.h>
#include <TrevixKit/execution/RequestBuilder.h>
#include <TrevixKit/execution/VariableContext.h>
#include <TrevixKit/model/Auth.h>
#include <TrevixKit/model/JSONValue.h>
#include <TrevixKit/model/ProtocolProfileBehavior.h>
#include <TrevixKit/model/Request.h>
#include <platform/Text.h>
#include <tests/support/HTTPTestServer.h>

#include <gtest/gtest.h>

#include <functional>
#include <future>

using namespace TrevixKit;
using KtTest::HTTPTestServer;
using namespace std::chrono_literals;

namespace {

// What the client's completion callback delivers, kept together so it can travel through one
// promise. A null error means the send succeeded and the response is meaningful.
struct Reply {
    std::exception_ptr error;
    HTTPResponse response;
};

// Turns the callback-style send into a blocking call: the callback fulfils a promise and this
// function waits on its future for up to 20 seconds.
Reply sendForReply(HTTPClient& client, const ResolvedRequest& request)
{
    std::promise<Reply> promise;
    auto future = promise.get_future();
    client.send(request, [&promise](std::exception_ptr error, HTTPResponse response) {
        promise.set_value({error, std::move(response)});
    });
    if (future.wait_for(20s) != std::future_status::ready) {
        // The failure is recorded here because the empty Reply carries a null error, which by
        // itself would look like success to the caller.
        ADD_FAILURE() << "the send did not end";
        return {};
    }
    return future.get();
}

// The request line and the fields a server's /echo received, one per line.
std::string receivedHead(const HTTPResponse& response)
{
    const auto text = response.bodyText();
    // The blank line that ends the head is cut off along with the body, so text in a payload can't
    // be mistaken for a field. If there is no blank line, find returns npos and substr keeps the
    // whole text.
    return text.substr(0, text.find("\r\n\r\n"));
}

// Looks for a field by name, ignoring case. The line break in front and the colon behind make it a
// whole-name match: searching for "Authorization" does not hit "Proxy-Authorization", and the
// request line is never matched.
bool received(const std::string& head, std::string_view fieldName)
{
    return KelvorPlatform::asciiLowercased(head).find("\r\n" + KelvorPlatform::asciiLowercased(fieldName) + ":")
        != std::string::npos;
}

// The key goes in the field X-Api-Key, or in the query as api_key.
Auth apiKey(const std::string& in)
{
    Auth auth("apikey");
    const std::pair<std::string, std::string> attributes[] = {
        {"key", in == "query" ? "api_key" : "X-Api-Key"}, {"value", "k3y"}, {"in", in}};
    // The parameters are filed under "apikey", the same type name the Auth was constructed with.
    for (const auto& [key, value] : attributes)
        auth.parameters["apikey"].emplace_back(key, JSONValue(value), "string");
    return auth;
}

// One origin and three servers that each differ from it in a chosen part: a second loopback
// address, another port, or TLS. They live for the whole test, so their connection counts keep
// growing across cases.
struct Servers {
    HTTPTestServer origin;
    HTTPTestServer otherHost {{.address = "127.0.0.2"}};
    HTTPTestServer otherPort;
    HTTPTestServer otherScheme {{.tls = true}};
};

} // namespace

// A request whose authorization put an API key in a header or the query, with the user's own
// Authorization, Proxy-Authorization and Cookie fields, is redirected by its server. Only its
// own origin (scheme, host and port) gets any of them; other fields go everywhere.
TEST(RedirectCredentials, GoOnlyToTheRequestsOwnOrigin)
{
    Servers servers;
    HTTPClient client;
    const auto port = [](const HTTPTestServer& server) { return std::to_string(server.port()); };
    // The server copies the query into its Location, as many do: a key in the query would go
    // along unless it is taken out.
    const std::string query = "?api_key=k3y&page=2";
    struct Row {
        std::string name;
        // A function rather than a string, because the ports are known only once the servers run.
        // The status code is passed in for the row that needs a second redirect of the same kind.
        std::function<std::string(const Servers&, const std::string& code)> target;   // the origin's Location
        bool sameOrigin;
    };
    const Row rows[] = {
        {"same origin", [&](const Servers& s, auto&) { return s.origin.url("/echo" + query); }, true},
        {"same origin, relative", [&](const Servers&, auto&) { return "/echo" + query; }, true},
        {"same origin, scheme in upper case",
         [&](const Servers& s, auto&) { return "HTTP://127.0.0.1:" + port(s.origin) + "/echo" + query; }, true},
        {"other host, same server",
         [&](const Servers& s, auto&) { return "http://localhost:" + port(s.origin) + "/echo" + query; }, false},
        {"other host", [&](const Servers& s, auto&) { return s.otherHost.url("/echo" + query); }, false},
        {"other port", [&](const Servers& s, auto&) { return s.otherPort.url("/echo" + query); }, false},
        {"other scheme", [&](const Servers& s, auto&) { return "https://127.0.0.1:" + port(s.otherScheme) + "/echo" + query; },
         false},
        {"back to the origin through another host",
         [&](const Servers& s, const std::string& code) {
             // The final URL is encoded here and once more when this whole target goes into the
             // first redirect, one layer per hop. Unencoded, its "&page=2" would be read as a
             // parameter of /redirect. The row is marked false although it ends at the origin:
             // credentials dropped at the other host must not come back.
             return s.otherHost.url("/redirect?code=" + code + "&to=" + KtTest::queryEncoded(s.origin.url("/echo" + query)));
         },
         false},
    };
    struct Variant {
        std::string keyIn;   // "header" or "query"
        std::string method;
        int code;
    };
    // GET with 302 covers the plain case in both key positions. 307 and 308 are paired with
    // methods that carry a body, since those statuses must repeat the request as it was.
    const Variant variants[] = {{"header", "GET", 302}, {"query", "GET", 302}, {"header", "POST", 307}, {"query", "PUT", 308}};

    // Eight targets, four variants and two follow settings make 64 sends, all through one client.
    for (const auto& row : rows) {
        for (const auto& variant : variants) {
            for (const bool follow : {true, false}) {
                SCOPED_TRACE(row.name + ", key in " + variant.keyIn + ", " + variant.method + " "
                             + std::to_string(variant.code) + (follow ? ", followed" : ", not followed"));
                const auto target = row.target(servers, std::to_string(variant.code));
                // The three credential fields are typed by the user, while the API key comes from
                // the authorization. X-Trace is the control: it must arrive everywhere, which
                // shows that fields are removed selectively.
                Request stored(variant.method,
                               servers.origin.url("/redirect?code=" + std::to_string(variant.code)
                                                  + "&to=" + KtTest::queryEncoded(target)),
                               {KeyValue("Authorization", "Basic dXNlcjpwYXNz"), KeyValue("Proxy-Authorization", "Basic cHJveHk="),
                                KeyValue("Cookie", "session=s3cret"), KeyValue("X-Trace", "kept")});
                if (variant.method != "GET") {
                    stored.body.mode = RequestBody::Mode::raw;
                    stored.body.raw = "payload";
                }
                ProtocolProfileBehavior behavior;
                behavior.setFollowRedirects(follow);
                auto request = RequestBuilder::build(stored, apiKey(variant.keyIn), behavior, VariableContext {},
                                                     RequestSettings {0, true, false, "KelvorTrevix/0"});
                // The key has to be in the built request to begin with. Otherwise the later checks
                // that it is absent would pass without proving anything.
                if (variant.keyIn == "query")
                    ASSERT_NE(request.url.find("api_key=k3y"), std::string::npos);
                else
                    ASSERT_TRUE(RequestBuilder::hasHeader("X-Api-Key", request.headers));

                // Earlier cases have already connected to these servers, so only the difference
                // from this count says whether the present send reached one of them.
                const auto connectionsBefore = servers.otherHost.connectionCount() + servers.otherPort.connectionCount()
                    + servers.otherScheme.connectionCount();
                const auto outcome = sendForReply(client, request);
                ASSERT_FALSE(outcome.error) << HTTPClient::message(outcome.error);
                if (!follow) {
                    // The redirect itself is the answer; nothing else was asked.
                    EXPECT_EQ(outcome.response.statusCode, variant.code);
                    EXPECT_EQ(outcome.response.url, request.url);
                    EXPECT_EQ(servers.otherHost.connectionCount() + servers.otherPort.connectionCount()
                                  + servers.otherScheme.connectionCount(),
                              connectionsBefore);
                    // The remaining checks read an /echo body, which an unfollowed redirect does
                    // not have.
                    continue;
                }
                // Has to come before the head is read, because only an answer from /echo holds the
                // received request.
                ASSERT_EQ(outcome.response.statusCode, 200);
                const auto head = receivedHead(outcome.response);
                // Method and body: 307 and 308 keep them.
                EXPECT_TRUE(head.starts_with(variant.method + " /echo?")) << head;
                if (variant.method != "GET")
                    EXPECT_TRUE(outcome.response.bodyText().ends_with("\r\n\r\npayload"));
                // X-Api-Key is expected only if the key was put in a header. At the same origin
                // with the key in the query, the other three fields arrive and X-Api-Key does not;
                // at a foreign origin none of the four do.
                for (const char* name : {"Authorization", "Proxy-Authorization", "Cookie", "X-Api-Key"})
                    EXPECT_EQ(received(head, name), row.sameOrigin && (std::string(name) != "X-Api-Key" || variant.keyIn == "header"))
                        << name << " in\n" << head;
                // A query pair of that name is only the request's credential when its
                // authorization put it there.
                const bool keyInQuery = row.sameOrigin || variant.keyIn != "query";
                // With the key in a header, the api_key pair is just part of the server's Location
                // and stays, even at another host. With the key in the query, it is taken out
                // there.
                EXPECT_EQ(head.find("api_key=k3y") != std::string::npos, keyInQuery) << head;
                // Taking out the key must leave the rest of the query alone.
                EXPECT_NE(head.find("page=2"), std::string::npos) << head;
                EXPECT_TRUE(received(head, "X-Trace")) << head;
                // What is reported as sent is what the last server got.
                for (const auto& header : outcome.response.sentHeaders)
                    EXPECT_TRUE(received(head, header.name)) << header.name;
                // The reported URL has to agree with the one requested, so a removed key may not
                // reappear in it.
                EXPECT_EQ(outcome.response.url.find("api_key=k3y") != std::string::npos, keyInQuery);
            }
        }
    }
}

// Credentials typed as Headers rows, by a credential's name or through a secret variable
// (directly or inside another variable), reach the request's own origin and not another port a
// redirect names; other rows, a plain variable's among them, go on.
TEST(RedirectCredentials, TypedCredentialFieldsStayWithTheirOrigin)
{
    HTTPTestServer origin;
    HTTPTestServer otherPort;
    HTTPClient client;
    VariableContext context;
    // Only "token" is typed as secret. "wrapped" is an ordinary variable that resolves to "Key
    // v4riable-secret", so its secrecy has to be traced through the nested reference.
    context.environment = {KeyValue("token", "v4riable-secret", std::nullopt, true, "secret"),
                           KeyValue("wrapped", "Key {{token}}"), KeyValue("plain", "shown-value")};
    struct Field {
        std::string name;
        std::string value;
        bool credential;
    };
    // The first six rows are credentials by their name. X-Signature and X-Wrapped hold one only
    // through their variables, and X-Plain shows that using a variable is not enough to have a
    // field dropped.
    const Field fields[] = {
        {"X-Api-Key", "typed-key", true},         {"Api-Key", "typed-key", true},
        {"X-Auth-Token", "typed-token", true},    {"X-Access-Token", "typed-token", true},
        {"Private-Token", "typed-token", true},   {"X-Client-Secret", "typed-secret", true},
        {"X-Signature", "{{token}}", true},       {"X-Wrapped", "{{wrapped}}", true},
        {"X-Trace", "kept", false},               {"X-Plain", "{{plain}}", false},
    };
    for (const bool sameOrigin : {true, false}) {
        SCOPED_TRACE(sameOrigin ? "same origin" : "other port");
        // A relative Location resolves against the origin's own URL, so the first pass stays
        // there.
        const auto target = sameOrigin ? std::string("/echo") : otherPort.url("/echo");
        Request stored("GET", origin.url("/redirect?code=302&to=" + KtTest::queryEncoded(target)));
        for (const auto& field : fields)
            stored.headers.emplace_back(field.name, field.value);
        // No authorization is passed, so whatever credentials the request has come from the header
        // rows and their variables.
        const auto request = RequestBuilder::build(stored, std::nullopt, ProtocolProfileBehavior {}, context,
                                                   RequestSettings {0, true, false, "KelvorTrevix/0"});
        const auto outcome = sendForReply(client, request);
        ASSERT_FALSE(outcome.error) << HTTPClient::message(outcome.error);
        ASSERT_EQ(outcome.response.statusCode, 200);
        const auto head = receivedHead(outcome.response);
        // At the same origin every field must arrive; at the other port only those not marked as
        // credentials, here X-Trace and X-Plain.
        for (const auto& field : fields)
            EXPECT_EQ(received(head, field.name), sameOrigin || !field.credential) << field.name << " in\n" << head;
        // Searches for the resolved value rather than a field name, so the secret would also be
        // noticed under another name or in the request line.
        if (!sameOrigin)
            EXPECT_EQ(head.find("v4riable-secret"), std::string::npos) << head;
    }
}

// A POST answered with 301, 302 or 303 goes on as a GET without its body or the fields that
// describe it; other methods keep both on 301 and 302, and become GET on 303.
TEST(RedirectCredentials, MethodAndBodyFollowTheStatus)
{
    HTTPTestServer server;
    HTTPClient client;
    // sentMethod is the method expected at /echo after the redirect; keepsBody covers both the
    // payload and its Content-Type, which must stay or go together.
    struct Row {
        std::string method;
        int code;
        std::string sentMethod;
        bool keepsBody;
    };
    const Row rows[] = {
        {"POST", 301, "GET", false}, {"POST", 302, "GET", false},  {"POST", 303, "GET", false},
        {"PUT", 302, "PUT", true},   {"DELETE", 303, "GET", false}, {"PATCH", 307, "PATCH", true},
        {"HEAD", 303, "HEAD", false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.method + " " + std::to_string(row.code));
        // Built by hand without RequestBuilder, so the method, body and header sent are exactly
        // those set here.
        ResolvedRequest request;
        request.method = row.method;
        request.url = server.url("/redirect?code=" + std::to_string(row.code) + "&to=%2Fecho");
        // HEAD is sent without a body, so its keepsBody value is false and is not consulted.
        if (row.method != "HEAD") {
            request.body = ResolvedBody::text("payload");
            request.headers = {{"Content-Type", "text/plain"}};
        }
        const auto outcome = sendForReply(client, request);
        ASSERT_FALSE(outcome.error) << HTTPClient::message(outcome.error);
        EXPECT_EQ(outcome.response.statusCode, 200);
        // An answer to HEAD has no body, so there is no echo to inspect. The 200 shows that the
        // redirect was followed, and the empty body fits a request that did not turn into a GET.
        if (row.method == "HEAD") {
            EXPECT_TRUE(outcome.response.body.empty());
            continue;
        }
        const auto head = receivedHead(outcome.response);
        // The line break after the path pins the whole target: /echo without a query.
        EXPECT_TRUE(head.starts_with(row.sentMethod + " /echo\r\n")) << head;
        EXPECT_EQ(outcome.response.bodyText().ends_with("\r\n\r\npayload"), row.keepsBody);
        EXPECT_EQ(received(head, "Content-Type"), row.keepsBody);
    }
}

// Following stops after sixteen redirects; the duration counts every hop.
TEST(RedirectCredentials, ALoopEndsAndTheDurationCountsEveryHop)
{
    HTTPTestServer server;
    HTTPClient client;
    ResolvedRequest request;
    request.method = "GET";
    // The delay of 300 ms belongs to the redirecting hop, while /echo is asked for none. That
    // separates the total time from the time of the last hop.
    request.url = server.url("/redirect?ms=300&to=" + KtTest::queryEncoded(server.url("/echo")));
    auto outcome = sendForReply(client, request);
    ASSERT_FALSE(outcome.error) << HTTPClient::message(outcome.error);
    EXPECT_EQ(outcome.response.url, server.url("/echo"));
    // Duration is in seconds, so 0.3 is the first hop's delay. A total that started over at the
    // redirect would fall below it.
    EXPECT_GE(outcome.response.duration, 0.3);
    EXPECT_LT(outcome.response.timing->waiting, 0.3);   // the phases are the last hop's

    // This target keeps redirecting, so the send can end only through the client's limit. It must
    // end as an error, not as the last redirect's response.
    request.url = server.url("/redirect?loop=1");
    outcome = sendForReply(client, request);
    ASSERT_TRUE(outcome.error);
    // Compared with the description of the error kind, so the wording can change without touching
    // this test.
    EXPECT_EQ(HTTPClient::message(outcome.error), HTTPError(HTTPError::Kind::tooManyRedirects).description());
}
