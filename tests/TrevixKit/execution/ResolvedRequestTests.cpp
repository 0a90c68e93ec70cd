/*
 * Checks the last steps before a request is sent: turning a resolved body into bytes, and turning
 * a resolved request into the one handed to the network layer. ResolvedBody::data() reads files on
 * the spot, while urlRequest() checks the fields and leaves files in the body as paths. Either one
 * reports a problem by throwing a RequestError, which a helper catches so that it can be compared.
 * Files for the tests live in a scratch folder that is deleted when its object goes out of scope.
 */
#include <TrevixKit/execution/RequestError.h>
#include <TrevixKit/execution/ResolvedRequest.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>

using namespace TrevixKit;

namespace {

// The marker for a missing body keeps it apart from an empty one, which gives an empty string.
std::string asText(const std::optional<std::vector<std::uint8_t>>& bytes)
{
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string("<none>");
}

std::string asText(const std::optional<std::vector<BodyPiece>>& pieces)
{
    if (!pieces)
        return "<none>";
    std::string text;
    for (const auto& piece : *pieces)
        text += piece.filePath ? "<file " + *piece.filePath + ">" : piece.bytes;
    return text;
}

// A scratch folder removed with the fixture.
class TempDir {
public:
    // mkdtemp creates the folder and writes the unique ending over the X characters, so it needs a
    // writable string. The result points into that string and is copied into m_path before the
    // string is gone.
    TempDir()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "kt-resolved-XXXXXX").string();
        m_path = mkdtemp(pattern.data());
    }
    // The object owns its folder. A copy would hold the same path, and whichever was destroyed
    // first would delete the folder for both, so keep a single object for each folder.
    ~TempDir() { std::filesystem::remove_all(m_path); }
    // Binary mode keeps line breaks exactly as given. The unnamed stream is closed before the path
    // is returned, so the file is complete when the caller uses it.
    std::string write(const std::string& name, const std::string& content) const
    {
        const auto path = m_path / name;
        std::ofstream(path, std::ios::binary) << content;
        return path.string();
    }
    // Only forms the path and creates nothing, so it also serves for files that must not exist.
    std::string path(const std::string& name) const { return (m_path / name).string(); }

private:
    std::filesystem::path m_path;
};

// A GET with no headers set; a test changes just the fields it is about.
ResolvedRequest request(std::string url)
{
    ResolvedRequest r;
    r.method = "GET";
    r.url = std::move(url);
    return r;
}

// Runs f and returns the RequestError it throws. If f returns normally, the test is marked as
// failed and the last line supplies a value, because ADD_FAILURE does not leave the function.
template<typename F>
RequestError requestErrorOf(F&& f)
{
    try {
        f();
    } catch (const RequestError& error) {
        return error;
    }
    ADD_FAILURE() << "no RequestError thrown";
    return RequestError::invalidURL("<none>");
}

} // namespace

// Compares the exact bytes of each kind of body that needs no file.
TEST(ResolvedBody, Data)
{
    struct Row { const char* why; ResolvedBody body; std::string expected; };
    // In a form a space becomes "%20", not "+", and "x+y&z=1" becomes "x%2By%26z%3D1", so the only
    // bare "&" and "=" are the separators. Non-ASCII letters are escaped as UTF-8 bytes, while
    // "~", "-", "." and "_" stay.
    const Row rows[] = {
        {"text is its UTF-8 bytes", ResolvedBody::text("{\"é\":1}"), "{\"é\":1}"},
        {"form pairs keep only unreserved characters",
         ResolvedBody::urlencoded({{"a b", "x+y&z=1"}, {"é~", "-._"}}), "a%20b=x%2By%26z%3D1&%C3%A9~=-._"},
        {"an empty form is empty", ResolvedBody::urlencoded({}), ""},
        {"a multipart body without parts is only the closing line", ResolvedBody::multipart({}, "B0"), "--B0--\r\n"},
        {"text parts carry a Content-Type only when they have one",
         ResolvedBody::multipart({{"a", "1", std::nullopt, std::nullopt}, {"j", "{}", std::nullopt, "application/json"}},
                                 "XY"),
         "--XY\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\n1\r\n"
         "--XY\r\nContent-Disposition: form-data; name=\"j\"\r\nContent-Type: application/json\r\n\r\n{}\r\n"
         "--XY--\r\n"},
    };
    for (const auto& [why, body, expected] : rows) {
        SCOPED_TRACE(why);
        EXPECT_EQ(asText(body.data()), expected);
    }
    // No body gives no value at all, unlike the empty form above, which gives zero bytes.
    EXPECT_FALSE(ResolvedBody::none().data().has_value());
    EXPECT_EQ(ResolvedBody::none().kind(), ResolvedBody::Kind::none);
}

// Checks that data() reads files itself and refuses those it can't read.
TEST(ResolvedBody, FilesAreReadWhenTheBytesAreMade)
{
    TempDir dir;
    // The length is given because the first byte is NUL. The CR LF at the end looks like the line
    // break before a boundary and must come through unchanged.
    const std::string binary("\x00\xff\r\n", 4);
    const auto photo = dir.write("photo.png", binary);

    EXPECT_EQ(asText(ResolvedBody::file(photo).data()), binary);
    // A file part without a content type is sent as application/octet-stream, even though its name
    // ends in ".png": at this stage the type is no longer derived from the name.
    EXPECT_EQ(asText(ResolvedBody::multipart({{"pic", "", photo, std::nullopt}, {"note", "hi", std::nullopt, std::nullopt}},
                                             "b")
                         .data()),
              "--b\r\nContent-Disposition: form-data; name=\"pic\"; filename=\"photo.png\"\r\n"
              "Content-Type: application/octet-stream\r\n\r\n" +
                  binary +
                  "\r\n--b\r\nContent-Disposition: form-data; name=\"note\"\r\n\r\nhi\r\n--b--\r\n");

    // A file that went away after the build, or became a folder, a FIFO or a device, fails the
    // conversion with its own path (a FIFO is refused, not waited on).
    const auto gone = dir.path("gone.bin");
    const auto folder = dir.path("folder.bin");
    std::filesystem::create_directory(folder);
    const auto fifo = dir.path("fifo.bin");
    // The test stops here if the FIFO can't be made, since the loop below depends on it.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string device = "/dev/null";
    for (const auto& path : {gone, folder, fifo, device}) {
        // Each path is tried both as the whole body and as one part of a form, and both must fail
        // with the same error.
        for (const auto& body : {ResolvedBody::file(path), ResolvedBody::multipart({{"pic", "", path, "image/png"}}, "b")}) {
            const auto error = requestErrorOf([&] { (void)body.data(); });
            EXPECT_EQ(error, RequestError::missingFile(path));
            EXPECT_EQ(error.description(),
                      "The file “" + std::filesystem::path(path).filename().string() + "” can’t be read. Choose it again.");
        }
    }
}

// urlRequest() accepts only complete http and https URLs. It adds no scheme and escapes nothing,
// so the space in the last row is an error here.
TEST(ResolvedRequest, URLsThatCannotBeSent)
{
    struct Row { const char* why; std::string url; };
    const Row rows[] = {
        {"no scheme", "example.com/path"},
        {"not a URL at all", "%%%"},
        {"only a scheme", "http://"},
        {"another scheme", "ftp://127.0.0.1/file"},
        {"a local file", "file:///etc/passwd"},
        {"script", "javascript:alert(1)"},
        {"a space", "http://127.0.0.1/a b"},
    };
    for (const auto& [why, url] : rows) {
        SCOPED_TRACE(why);
        const auto error = requestErrorOf([&] { (void)request(url).urlRequest(); });
        EXPECT_EQ(error.kind(), RequestError::Kind::invalidURL);
        EXPECT_EQ(error.description(), "“" + url + "” is not a valid URL.");
    }
    // An empty URL gets a message of its own instead of empty quotation marks.
    EXPECT_EQ(requestErrorOf([] { (void)request("").urlRequest(); }).description(), "Enter a URL to send the request.");

    // The scheme is recognised in any letter case, and the URL is handed on exactly as written. An
    // IPv6 address in brackets is a valid host.
    for (const char* url : {"http://127.0.0.1:8080/a?b=c#f", "HTTPS://Example.COM", "http://[::1]/x"}) {
        SCOPED_TRACE(url);
        EXPECT_EQ(request(url).urlRequest().url, url);
    }
}

// Repeats the field checks on a request put together by hand, so they don't rely on the builder
// having run.
TEST(ResolvedRequest, FieldsThatCouldBreakTheRequestAreRefused)
{
    struct Row { const char* why; std::string method; HTTPHeader header; RequestError expected; };
    // In the NUL row the literal is split because "\02" would be read as one octal escape; in two
    // pieces it gives "1", NUL and "2", three bytes.
    const Row rows[] = {
        {"method with a space", "GE T", {"A", "b"}, RequestError::invalidMethod("GE T")},
        {"method with a line break", "GET\r\nX-Evil: 1", {"A", "b"}, RequestError::invalidMethod("GET\r\nX-Evil: 1")},
        {"empty method", "", {"A", "b"}, RequestError::invalidMethod("")},
        {"header name with a colon", "GET", {"X:Y", "b"}, RequestError::invalidHeaderName("X:Y")},
        {"header name with a space", "GET", {"X Y", "b"}, RequestError::invalidHeaderName("X Y")},
        {"empty header name", "GET", {"", "b"}, RequestError::invalidHeaderName("")},
        {"value with CR LF", "GET", {"X-A", "1\r\nX-Evil: 2"}, RequestError::invalidHeaderValue("X-A")},
        {"value with LF", "GET", {"X-A", "1\n2"}, RequestError::invalidHeaderValue("X-A")},
        {"value with NUL", "GET", {"X-A", std::string("1\0" "2", 3)}, RequestError::invalidHeaderValue("X-A")},
    };
    for (const auto& [why, method, header, expected] : rows) {
        SCOPED_TRACE(why);
        auto r = request("http://127.0.0.1/");
        r.method = method;
        // A valid header comes first, so the check has to go through the list and not stop at the
        // first entry.
        r.headers = {{"Accept", "*/*"}, header};
        EXPECT_EQ(requestErrorOf([&] { (void)r.urlRequest(); }), expected);
    }
    EXPECT_EQ(RequestError::invalidHeaderValue("X-A").description(),
              "The value of the header “X-A” contains a line break or a NUL character.");

    // A form part's content type is a header line of its part: it is refused before any file is read.
    const FormPart fine_part {"ok", "1", std::nullopt, "text/plain"};
    // The path of the file part does not exist. If the file were looked at first, the error would
    // be missingFile, so this row proves the order of the checks.
    const std::pair<FormPart, const char*> parts[] = {
        {{"meta", "{}", std::nullopt, "application/json\r\nX-Evil: 1"}, "text part with CR LF"},
        {{"upload", "", "/nonexistent/kt-file", "image/png\n"}, "file part with LF"},
        {{"raw", "x", std::nullopt, std::string("text/plain\0;x", 13)}, "text part with NUL"},
    };
    for (const auto& [part, why] : parts) {
        SCOPED_TRACE(why);
        auto r = request("http://127.0.0.1/");
        r.method = "POST";
        r.body = ResolvedBody::multipart({fine_part, part}, "b");
        EXPECT_EQ(requestErrorOf([&] { (void)r.urlRequest(); }), RequestError::invalidPartContentType(part.name));
    }
    EXPECT_EQ(RequestError::invalidPartContentType("meta").description(),
              "The content type of the form field “meta” contains a line break or a NUL character.");

    // Tokens with marks, tabs inside values and empty values are all fine.
    auto fine = request("http://127.0.0.1/");
    fine.method = "M-SEARCH";
    fine.headers = {{"X-Weird_!#$%&'*+.^`|~", "a\tb"}, {"X-Empty", ""}};
    // Valid headers come out the same as they went in, including the tab and the empty value.
    EXPECT_EQ(fine.urlRequest().headers, fine.headers);
}

// Follows one request into the form handed to the network layer, then varies its timeout and body.
TEST(ResolvedRequest, URLRequestCarriesEverythingToSend)
{
    auto r = request("https://127.0.0.1:8443/items");
    r.method = "POST";
    // The names differ only in letter case and count as the same field. The merged header keeps
    // the first spelling and joins the values in order, as "1, 2".
    r.headers = {{"X-A", "1"}, {"x-a", "2"}};
    r.body = ResolvedBody::urlencoded({{"k", "v w"}});
    r.followRedirects = false;
    r.verifyTLS = false;

    const auto sent = r.urlRequest();
    EXPECT_EQ(sent.method, "POST");
    // A second field of a name joins the first, as the wire form allows.
    EXPECT_EQ(sent.headers, (std::vector<HTTPHeader>{{"X-A", "1, 2"}}));
    EXPECT_EQ(asText(sent.body), "k=v%20w");
    EXPECT_FALSE(sent.followRedirects);
    EXPECT_FALSE(sent.verifyTLS);
    EXPECT_FALSE(request("http://127.0.0.1/").urlRequest().body.has_value());

    // No time-out of its own means seven days.
    EXPECT_EQ(r.urlRequest().timeout, 604'800);
    r.timeout = 30;
    EXPECT_EQ(r.urlRequest().timeout, 30);

    // A body file that can't be read fails the whole conversion.
    r.body = ResolvedBody::file("/nonexistent/kt/body.json");
    EXPECT_EQ(requestErrorOf([&] { (void)r.urlRequest(); }), RequestError::missingFile("/nonexistent/kt/body.json"));
    // /dev/zero can be opened and never ends, so it has to be refused for what it is and not by
    // trying to read it.
    r.body = ResolvedBody::file("/dev/zero");
    EXPECT_EQ(requestErrorOf([&] { (void)r.urlRequest(); }), RequestError::missingFile("/dev/zero"));

    // Files are named, not read: they are read while they are sent.
    TempDir dir;
    const auto photo = dir.write("photo.png", "PNG");
    r.body = ResolvedBody::multipart({{"pic", "", photo, std::nullopt}}, "b");
    // The body comes in pieces: the text before the file, the file by its path, and the closing
    // line. The content "PNG" doesn't appear.
    EXPECT_EQ(asText(r.urlRequest().body), "--b\r\nContent-Disposition: form-data; name=\"pic\"; filename=\"photo.png\"\r\n"
                                           "Content-Type: application/octet-stream\r\n\r\n<file " + photo + ">\r\n--b--\r\n");
}

// Changes one field per copy and expects each copy to differ from the base in both comparison and
// hash.
TEST(ResolvedRequest, EqualityAndHashCoverEveryField)
{
    const auto base = request("http://127.0.0.1/");
    // There is one copy for each field changed below. A new field in ResolvedRequest needs a
    // larger count and a line of its own here, or the test won't notice that it is left out of the
    // comparison.
    auto changed = std::vector<ResolvedRequest>(8, base);
    changed[0].method = "POST";
    changed[1].url = "http://127.0.0.1/x";
    changed[2].headers = {{"A", "b"}};
    // An empty text body is not the same as no body, so this change must count although both carry
    // no characters.
    changed[3].body = ResolvedBody::text("");
    changed[4].followRedirects = false;
    changed[5].verifyTLS = false;
    changed[6].timeout = 1;
    changed[7].defaultHeaderNames = {"accept"};
    for (std::size_t i = 0; i < changed.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NE(changed[i], base);
        EXPECT_NE(std::hash<ResolvedRequest>{}(changed[i]), std::hash<ResolvedRequest>{}(base));
    }
    // Equal requests must have equal hashes, even when they are built separately, or lookups in a
    // hash container would miss them.
    EXPECT_EQ(std::hash<ResolvedRequest>{}(request("http://127.0.0.1/")), std::hash<ResolvedRequest>{}(base));
}
