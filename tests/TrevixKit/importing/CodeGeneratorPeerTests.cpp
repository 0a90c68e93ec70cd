/*
 * Proves generated snippets by running them: code for curl, Python requests or fetch is executed
 * by the real tool against a local echo server, and what arrived is compared with the request. A
 * test builds a request, runSnippet generates and executes its code and parses the echo, and
 * expectDelivered checks method, target, headers and body. Values full of shell and string syntax
 * travel in headers, names and bodies, and a marker file would appear if one of them were
 * executed. Form and multipart bodies are checked apart, since tools encode them differently.
 */
#include "ImportPeerSupport.h"

#include <TrevixKit/importing/CodeGenerator.h>
#include <TrevixKit/importing/CurlImporter.h>
#include <platform/Text.h>
#include <tests/support/HTTPTestServer.h>
#include <tests/support/PeerProcess.h>

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

using namespace TrevixKit;

namespace {

// Debian's interpreter, which has python3-requests (a python3 earlier on PATH may not).
std::string python()
{
    return std::filesystem::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
}

class SnippetPeer : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps test processes running at the same time from sharing, or removing,
        // each other's folder.
        m_folder = std::filesystem::temp_directory_path() / ("snippet-peer-" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_folder);
        // Just a path: the fixture never creates this file, so its existence after a run means
        // that a touch command inside a value was executed.
        m_marker = (m_folder / "MARKER").string();
        // The temporary stream is closed at the end of the statement, so the content is on disk
        // before a snippet uploads it.
        std::ofstream(m_folder / "upload.txt") << "file content\n";
    }
    void TearDown() override { std::filesystem::remove_all(m_folder); }

    // Values that a shell or an interpreter would act on if they escaped their quotes.
    std::string hostile() const { return "it's $(touch " + m_marker + ") `touch " + m_marker + "`; | touch " + m_marker + " \\ \"q\""; }

    // Puts a User-Agent in front of the given headers and lists it as a default one, in lower
    // case. Which of the headers a snippet should carry is then left to snippetHeaders, which
    // expectDelivered asks as well.
    ResolvedRequest request(std::string method, ResolvedBody body, std::vector<HTTPHeader> headers = {}) const
    {
        ResolvedRequest request;
        request.method = std::move(method);
        // The space is already escaped as %20. A tool that decoded or escaped the URL again would
        // send another target and fail the comparison in expectDelivered.
        request.url = m_server.url("/echo?q=1&r=a%20b");
        request.headers = std::move(headers);
        request.headers.insert(request.headers.begin(), {"User-Agent", "KelvorTrevix/1"});
        request.defaultHeaderNames = {"user-agent"};
        request.body = std::move(body);
        return request;
    }

    // Generates the code for the target, runs it with that target's interpreter and parses the
    // server's echo from standard output. A non-zero exit is reported with the code and its error
    // text, and parsing still goes ahead.
    ImportTest::Echo runSnippet(CodeGenerator target, const ResolvedRequest& request) const
    {
        const std::string code = CodeGeneration::code(target, request);
        ImportTest::Run result;
        switch (target) {
        case CodeGenerator::curl:
            // The two options keep the user's startup files from changing the shell, and -s makes
            // it read the snippet from standard input. The silent option is added to the snippet's
            // last line, so the code must end within the curl command, without a line feed.
            result = ImportTest::run("bash", {"--norc", "--noprofile", "-s"}, code + " --silent\n");
            break;
        case CodeGenerator::pythonRequests:
            std::ofstream(m_folder / "snippet.py") << code;
            result = ImportTest::run(python(), {(m_folder / "snippet.py").string()});
            break;
        case CodeGenerator::javascriptFetch:
            // The mjs extension makes node load the file as an ES module, where await is allowed
            // at the top level.
            std::ofstream(m_folder / "snippet.mjs") << code;
            result = ImportTest::run("node", {(m_folder / "snippet.mjs").string()});
            break;
        default:
            ADD_FAILURE() << "not runnable";
        }
        EXPECT_EQ(result.exitCode, 0) << code << "\n" << result.error;
        // print() and console.log() end what they print with a line feed.
        if (target != CodeGenerator::curl && result.output.ends_with('\n'))
            result.output.pop_back();
        return ImportTest::parseEcho(result.output);
    }

    // What arrived must be what the request says: method, target, the snippet's headers in
    // order, and the body.
    void expectDelivered(const ImportTest::Echo& echo, const ResolvedRequest& request, std::string_view body) const
    {
        EXPECT_EQ(echo.method, request.method);
        EXPECT_EQ(echo.target, "/echo?q=1&r=a%20b");
        // This position is kept from one expected header to the next, which is what enforces the
        // order. With A and B expected, an arriving Host, A, Accept, B passes, while B, A fails
        // because the search for B starts after A.
        std::size_t from = 0;
        for (const auto& header : CodeGeneration::snippetHeaders(request, false)) {
            bool found = false;
            // The increment also runs after a match, so one arriving header cannot satisfy two
            // expected ones. Names are compared without case, values exactly.
            for (; from < echo.headers.size() && !found; ++from)
                found = KelvorPlatform::asciiEqualIgnoringCase(echo.headers[from].first, header.name)
                    && echo.headers[from].second == header.value;
            EXPECT_TRUE(found) << header.name << ": " << header.value;
        }
        EXPECT_EQ(echo.body, body);
        EXPECT_FALSE(std::filesystem::exists(m_marker)) << "a value ran a command";
    }

    KtTest::HTTPTestServer m_server;
    std::filesystem::path m_folder;
    std::string m_marker;
};

// Builds the reference form body. The pair "b c" and "d" becomes b+c=d with plusForSpace and
// b%20c=d without it.
std::string formEncoded(const std::vector<HTTPHeader>& pairs, bool plusForSpace)
{
    std::string text;
    for (const auto& pair : pairs) {
        auto encode = [&](const std::string& value) {
            std::string out;
            // Read as unsigned, a byte above 127 is a valid argument for isalnum and prints as two
            // hex digits, which with the percent sign and the terminator fill the four-byte
            // buffer.
            for (unsigned char c : value) {
                if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~' || c == '*')
                    out += static_cast<char>(c);
                else if (c == ' ' && plusForSpace)
                    out += '+';
                else {
                    char buffer[4];
                    std::snprintf(buffer, sizeof buffer, "%%%02X", c);
                    out += buffer;
                }
            }
            return out;
        };
        text += (text.empty() ? "" : "&") + encode(pair.name) + "=" + encode(pair.value);
    }
    return text;
}

// Form bodies differ in how each tool escapes; what a server decodes must be the pairs.
std::string decodedForm(const std::string& body)
{
    std::string text;
    // Both sides of a comparison go through this same decoder, so differences in escaping vanish
    // while the order and number of pairs still count.
    for (const auto& row : CurlImporter::formPairs(body))
        text += "[" + row.key + "=" + row.value + "]";
    return text;
}

} // namespace

TEST_F(SnippetPeer, CurlDeliversEveryBodyAndRunsNothing)
{
    KT_REQUIRE_PROGRAM("bash");
    KT_REQUIRE_PROGRAM("curl");
    const std::vector<HTTPHeader> headers {{"X-Evil", hostile()}, {"Content-Type", "text/plain"}};
    const auto text = request("POST", ResolvedBody::text(hostile() + "\nline two"), headers);
    expectDelivered(runSnippet(CodeGenerator::curl, text), text, hostile() + "\nline two");

    const auto none = request("DELETE", ResolvedBody::none(), {{"X-Evil", hostile()}});
    expectDelivered(runSnippet(CodeGenerator::curl, none), none, "");

    // The equals sign and ampersand in the second value must arrive escaped, or the server would
    // see further pairs.
    const std::vector<HTTPHeader> pairs {{"a", hostile()}, {hostile(), "b=c&d"}};
    const auto form = request("PUT", ResolvedBody::urlencoded(pairs));
    auto echo = runSnippet(CodeGenerator::curl, form);
    EXPECT_EQ(decodedForm(echo.body), decodedForm(formEncoded(pairs, false)));
    // The body has been compared in decoded form, so it is emptied to let expectDelivered check
    // the rest against an empty body.
    echo.body.clear();
    expectDelivered(echo, form, "");

    // A field named like a file upload stays a text field: no local file is read.
    const auto multipart = request("POST", ResolvedBody::multipart({{"note", hostile(), std::nullopt, std::nullopt},
                                                                    {"a=@/etc/hostname;", "x", std::nullopt, std::nullopt},
                                                                    {"doc", "", (m_folder / "upload.txt").string(), "text/plain"}},
                                                                   "ignored"));
    echo = runSnippet(CodeGenerator::curl, multipart);
    // Searches for single parts instead of comparing the whole body, because the boundary is
    // chosen by the tool that sends it.
    EXPECT_NE(echo.body.find("name=\"note\"\r\n\r\n" + hostile() + "\r\n"), std::string::npos) << echo.body;
    // curl splits a form argument at its first equals sign, so the one inside the name is sent as
    // %3D. Left bare, it would end the name early and turn the @ into a file upload.
    EXPECT_NE(echo.body.find("name=\"a%3D@/etc/hostname;\"\r\n\r\nx\r\n"), std::string::npos) << echo.body;
    EXPECT_NE(echo.body.find("filename=\"upload.txt\"\r\n"), std::string::npos);
    // The first line feed belongs to the file; the CR LF after it belongs to the multipart
    // delimiter.
    EXPECT_NE(echo.body.find("\r\n\r\nfile content\n\r\n"), std::string::npos);
    echo.body.clear();
    expectDelivered(echo, multipart, "");

    const auto file = request("POST", ResolvedBody::file((m_folder / "upload.txt").string()));
    expectDelivered(runSnippet(CodeGenerator::curl, file), file, "file content\n");
}

TEST_F(SnippetPeer, PythonRequestsDeliversTheRequest)
{
    if (!std::filesystem::exists("/usr/bin/python3") || ImportTest::run(python(), {"-c", "import requests"}).exitCode != 0) {
        // A missing module fails the test under CI, where a skip could go unnoticed, and skips it
        // on other machines.
        if (KtTest::underCI())
            FAIL() << "python3-requests is missing";
        GTEST_SKIP() << "python3-requests is not installed";
    }
    // The accented letter checks that text outside ASCII arrives as the same bytes.
    const auto text = request("PATCH", ResolvedBody::text(hostile() + " \u00e9"), {{"X-Evil", hostile()}, {"Content-Type", "text/plain"}});
    expectDelivered(runSnippet(CodeGenerator::pythonRequests, text), text, hostile() + " \u00e9");

    // A Python dict keeps one value per name, so the names differ here.
    const std::vector<HTTPHeader> pairs {{"a", hostile()}, {hostile(), "two"}};
    const auto form = request("POST", ResolvedBody::urlencoded(pairs));
    auto echo = runSnippet(CodeGenerator::pythonRequests, form);
    // Python's form encoding writes a space as a plus sign, so the reference does too.
    EXPECT_EQ(decodedForm(echo.body), decodedForm(formEncoded(pairs, true)));
    echo.body.clear();
    expectDelivered(echo, form, "");

    const auto multipart = request("POST", ResolvedBody::multipart({{"note", hostile(), std::nullopt, std::nullopt},
                                                                    {"doc", "", (m_folder / "upload.txt").string(), "text/plain"}},
                                                                   "ignored"));
    echo = runSnippet(CodeGenerator::pythonRequests, multipart);
    EXPECT_NE(echo.body.find("name=\"note\"\r\n\r\n" + hostile() + "\r\n"), std::string::npos) << echo.body;
    // The Content-Type line must follow the filename line directly, which shows that the part's
    // own type was passed on.
    EXPECT_NE(echo.body.find("filename=\"upload.txt\"\r\nContent-Type: text/plain\r\n\r\nfile content\n\r\n"), std::string::npos) << echo.body;
    echo.body.clear();
    expectDelivered(echo, multipart, "");

    const auto none = request("GET", ResolvedBody::none());
    expectDelivered(runSnippet(CodeGenerator::pythonRequests, none), none, "");
}

TEST_F(SnippetPeer, FetchDeliversTextFormAndEmptyBodies)
{
    KT_REQUIRE_PROGRAM("node");
    // The line feed has to survive inside a JavaScript string literal, where a raw one would be a
    // syntax error.
    const auto text = request("PUT", ResolvedBody::text(hostile() + "\n\u00e9"), {{"X-Evil", hostile()}, {"Content-Type", "text/plain"}});
    expectDelivered(runSnippet(CodeGenerator::javascriptFetch, text), text, hostile() + "\n\u00e9");

    // The space in the second name checks that names are form-encoded as well as values.
    const std::vector<HTTPHeader> pairs {{"a", hostile()}, {"b c", "d"}};
    const auto form = request("POST", ResolvedBody::urlencoded(pairs));
    auto echo = runSnippet(CodeGenerator::javascriptFetch, form);
    EXPECT_EQ(decodedForm(echo.body), decodedForm(formEncoded(pairs, true)));
    echo.body.clear();
    expectDelivered(echo, form, "");

    const auto none = request("GET", ResolvedBody::none(), {{"X-Evil", hostile()}});
    expectDelivered(runSnippet(CodeGenerator::javascriptFetch, none), none, "");
}
