#pragma once
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace KtTest {

// A small HTTP/1.1 server (plain or TLS) on a loopback address and a free port, for tests and
// benchmarks. Connections are kept alive. Routes:
//   /echo                  200 text: request line, header lines, an empty line, then the body
//   /status/<n>            status n
//   /redirect?to=<url>[&code=<n>][&ms=<n>]   a redirect (302 unless code is given) to the URL,
//                          after ms milliseconds; with loop=1 instead of to, to itself
//   /set-cookie?c=<line>[&c=...]    one Set-Cookie field per c
//   /slow?ms=<n>           answers after n milliseconds
//   /drip?n=<bytes>&ms=<n> a body of n bytes, one byte every ms milliseconds
//   /bytes?n=<bytes>       a body of n bytes ("abc…z" repeated), streamed in small blocks
//   /gzip?n=<bytes>        the same body, gzip-coded with Content-Encoding: gzip
//   /gzip-zeros?n=<bytes>  n zero bytes, gzip-coded and chunked, compressed while being sent
//   /headers               fields named x-b, Content-Type and accept-ranges, in that order
//   /long-header?n=<bytes> a field X-Long whose value is n bytes
//   /count                 reads the body without keeping it, and answers in lines: the request
//                          line, "length " and the Content-Length field, "bytes " and the body's
//                          length, "nonzero " and how many of its bytes aren't zero, "head " and
//                          its first 512 bytes, "tail " and its last 512
//   /git/<repository>/...  git's smart HTTP protocol through `git http-backend` (a CGI program)
//                          for the repositories below Options::gitRoot, behind Basic auth with
//                          gitUser and gitPassword (401 otherwise)
// Query values are percent-decoded.
class HTTPTestServer {
public:
    struct Options {
        std::string address = "127.0.0.1";
        bool tls = false;   // with the shared test certificate
        std::string gitRoot;   // empty: no git route
        std::string gitUser = "git-user";
        std::string gitPassword = "git-password";
    };
    HTTPTestServer();
    explicit HTTPTestServer(Options options);
    ~HTTPTestServer();
    HTTPTestServer(const HTTPTestServer&) = delete;
    HTTPTestServer& operator=(const HTTPTestServer&) = delete;

    unsigned short port() const;
    // "http://127.0.0.1:port" followed by the path and query.
    std::string url(std::string_view pathAndQuery) const;
    // Connections accepted so far, and those not yet ended (a connection ends when the peer
    // closes it, or when a write fails because the peer went away).
    std::size_t connectionCount() const;
    std::size_t openConnectionCount() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

// The byte at position i of the /bytes and /gzip bodies.
inline char patternByte(std::size_t i) { return static_cast<char>('a' + i % 26); }

// Percent-encodes every byte outside the unreserved set (for query values).
std::string queryEncoded(std::string_view text);

} // namespace KtTest
