#include "ImportPeerSupport.h"

#include <TrevixKit/importing/CurlImporter.h>
#include <TrevixKit/model/TextScan.h>
#include <platform/Text.h>

#include <tests/support/HTTPTestServer.h>
#include <tests/support/PeerProcess.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

using namespace TrevixKit;

namespace {

std::string replaced(std::string text, std::string_view from, std::string_view to)
{
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// The query of a target form-decoded piece by piece: curl writes a blank that
// --data-urlencode encodes as "+", we write "%20"; a server reads both as a blank.
std::string decodedTarget(const std::string& target)
{
    const auto question = target.find('?');
    if (question == std::string::npos)
        return target;
    std::string text = target.substr(0, question + 1);
    for (const auto& pair : CurlImporter::formPairs(target.substr(question + 1)))
        text += "[" + pair.key + "=" + pair.value + "]";
    return text;
}

// The parts of an echo that both senders must agree on: the request line, the -H headers
// in order, the headers curl places itself (User-Agent, Referer, Cookie, Authorization)
// by name, and the body bytes.
std::string comparable(const ImportTest::Echo& echo, const Item& item)
{
    std::string text = echo.method + " " + decodedTarget(echo.target) + "\n";
    const std::vector<std::string> placedByCurl {"user-agent", "referer", "cookie"};
    auto placed = [&](const std::string& name) {
        return std::find(placedByCurl.begin(), placedByCurl.end(), KelvorPlatform::asciiLowercased(name)) != placedByCurl.end();
    };
    auto named = [&](std::string_view name) {
        for (const auto& row : item.request->headers)
            if (KelvorPlatform::asciiEqualIgnoringCase(row.key, name))
                return true;
        return false;
    };
    for (const auto& [name, value] : echo.headers)
        if (named(name) && !placed(name))
            text += name + ": " + value + "\n";
    for (const auto& name : placedByCurl)
        if (named(name))
            text += name + ": " + echo.header(name) + "\n";
    text += "Authorization: " + echo.header("Authorization") + "\n\n";
    return text + echo.bodyWithoutBoundary();
}

class CurlImportPeer : public ::testing::Test {
protected:
    void SetUp() override
    {
        KT_REQUIRE_PROGRAM("bash");
        KT_REQUIRE_PROGRAM("curl");
        m_folder = std::filesystem::temp_directory_path() / ("curl-peer-" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_folder);
        std::ofstream(m_folder / "note.txt") << "a note\nwith two lines\n";
    }
    void TearDown() override { std::filesystem::remove_all(m_folder); }

    std::string fill(std::string_view command) const
    {
        return replaced(replaced(std::string(command), "URL", m_server.url("/echo")), "FILE", (m_folder / "note.txt").string());
    }

    KtTest::HTTPTestServer m_server;
    std::filesystem::path m_folder;
};

} // namespace

// Commands as browsers and documentation write them. Our words must be bash's, and the
// request our client sends from the import must arrive as curl's own does.
TEST_F(CurlImportPeer, WordsAndRequestsMatchBashAndCurl)
{
    const std::string_view commands[] = {
        // Chromium's "Copy as cURL (bash)".
        "curl 'URL?page=2&sort=name' \\\n  -H 'accept: application/json' \\\n  -H 'accept-language: en-US,en;q=0.9' \\\n"
        "  -H $'x-quote: it\\'s' \\\n  -b 'session=abc; theme=dark' \\\n"
        "  --data-raw $'{\"name\":\"O\\'Brien\",\"note\":\"tab\\there\"}' \\\n  --compressed",
        // The same with CRLF line ends, as pasted from a Windows editor.
        "curl 'URL' \\\r\n  -H 'X-Trace: 1' \\\r\n  --data-raw 'a=1&b=two'",
        // Firefox's style: an explicit method and double quotes with escapes.
        "curl \"URL\" -X PUT -H \"User-Agent: Mozilla/5.0 (X11)\" -H \"Content-Type: application/json\" "
        "--data-raw \"{\\\"q\\\":\\\"\\$HOME and \\`cmd\\`\\\"}\"",
        // Option groups, touching quotes and basic auth.
        "curl -sSL -XPATCH -H'X-A: 1' -H\"X-B\":' 2' -u 'ann:p@ss:w' -d 'a=1&b=2' URL",
        // -G turns the data into the query.
        "curl -G --data-urlencode 'q=hello world' -d 'x=1' 'URL?p=0'",
        // Several -d parts are joined with "&".
        "curl URL -d 'first=1' --data 'second=2' --data-binary 'third=3'",
        // A multipart form with a text field and a file with its own type.
        "curl -F 'name=Ann Lee' -F 'doc=@FILE;type=text/plain' URL",
        // A header with an empty value, a referer and a user agent given by option.
        "curl -H 'X-Empty;' -e 'https://ref.test/' -A 'agent/1' URL",
        "curl --json '{\"a\":[1,2]}' URL",
    };
    for (const auto command : commands) {
        const std::string text = fill(command);
        SCOPED_TRACE(text);
        // Bash runs scripts with LF line ends; a CRLF paste is the same command there.
        EXPECT_EQ(CurlImporter::splitWords(text), ImportTest::bashWords(replaced(text, "\r\n", "\n")));

        const Item item = CurlImporter::parse(text);
        const auto curl = ImportTest::run("bash", {"--norc", "--noprofile", "-s"}, replaced(text, "\r\n", "\n") + " -s\n");
        ASSERT_EQ(curl.exitCode, 0) << curl.error;
        const std::string ours = ImportTest::sendWithClient(item);
        ASSERT_FALSE(ours.starts_with("error:")) << ours;
        EXPECT_EQ(comparable(ImportTest::parseEcho(ours), item), comparable(ImportTest::parseEcho(curl.output), item));
    }
}

// curl's own option list is the reference: each option it shows with an argument takes the
// next word as its value, in each spelling, so that word never becomes the URL.
TEST_F(CurlImportPeer, EveryOptionCurlListsWithAnArgumentTakesItsValue)
{
    const auto help = ImportTest::run("curl", {"--help", "all"});
    ASSERT_EQ(help.exitCode, 0) << help.error;
    std::vector<std::string> spellings;
    for (const auto& line : TextScan::split(help.output, "\n")) {
        std::vector<std::string> words;   // split at blanks: the descriptions hold lone quotes
        for (auto& piece : TextScan::split(line, " "))
            if (!piece.empty())
                words.push_back(std::move(piece));
        // " -K, --config <file>  Read config from a file" or "     --proxy [protocol://]host[:port] ..."
        std::size_t at = 0;
        std::vector<std::string> names;
        while (at < words.size() && words[at].starts_with('-')) {
            std::string name = words[at++];
            if (name.ends_with(','))
                name.pop_back();
            names.push_back(std::move(name));
        }
        if (names.empty() || at == words.size() || !(words[at].starts_with('<') || words[at].starts_with('[')))
            continue;
        spellings.insert(spellings.end(), names.begin(), names.end());
    }
    ASSERT_GT(spellings.size(), 100u) << help.output;   // the list was read at all
    for (const auto& option : spellings) {
        SCOPED_TRACE(option);
        const std::string expected = option == "--url" ? "value-word" : "https://x.test/after";
        EXPECT_EQ(CurlImporter::parse("curl " + option + " value-word https://x.test/after").request->url.raw, expected);
        if (option.size() == 2)
            EXPECT_EQ(CurlImporter::parse("curl -s" + option.substr(1) + " value-word https://x.test/after").request->url.raw,
                      "https://x.test/after");
    }
}
