/*
 * Checks the cURL import on its own, without running curl or sending a request. Most tests are
 * tables: a command goes through CurlImporter::parse, summary flattens the resulting item into one
 * line, and that line is compared with the expected text; failure does the same for commands that
 * must be refused. The word splitter has its own table, since parsing builds on it. The last test
 * covers file arguments, using a named pipe that would block a reader.
 */
#include "ImportPeerSupport.h"

#include <TrevixKit/importing/CurlImporter.h>
#include <platform/Text.h>

#include <filesystem>
#include <future>

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

using namespace TrevixKit;
using Mode = RequestBody::Mode;
using Language = RequestBody::Language;
using ImportTest::rowsText;

namespace {

// Each body gets its mode as a prefix, so a raw body and a form with the same characters can't be
// confused in a table. The switch has no default, which lets compilers warn when a mode is added;
// the "?" after it is reached only by a value outside the listed modes.
std::string bodyText(const RequestBody& body)
{
    switch (body.mode) {
    case Mode::none:
        return "none";
    case Mode::raw:
        return "raw(" + std::string(RequestBody::rawValue(body.language)) + ") " + body.raw;
    case Mode::urlencoded:
        return "urlencoded " + rowsText(body.urlencoded);
    case Mode::formdata:
        return "formdata " + rowsText(body.formdata);
    case Mode::file:
        return "file " + body.file.value_or("(none)");
    case Mode::graphql:
        return "graphql";
    }
    return "?";
}

// One line: method, URL, headers, body, auth and behaviour.
std::string summary(const Item& item)
{
    // The item must hold a request, since it is dereferenced unchecked. Headers, auth and
    // behaviour appear only when there are some, while the body is always written, so a plain GET
    // ends in "| none".
    const Request& request = *item.request;
    std::string text = request.method + " " + request.url.raw;
    if (!request.headers.empty())
        text += " | H " + rowsText(request.headers);
    text += " | " + bodyText(request.body);
    if (request.auth)
        text += " | auth " + request.auth->type + " " + request.auth->value("username") + ":" + request.auth->value("password");
    // Only the value true prints as "true"; anything else, a string or a number included, would
    // print as "false".
    for (const auto& [key, value] : item.behavior.values)
        text += " | " + key + "=" + (value == JSONValue(true) ? "true" : "false");
    return text;
}

// Gives the message of a refused command. Other exception types pass through and fail the test,
// and a command that parses gives "no failure", which matches none of the expected messages.
std::string failure(std::string_view text)
{
    try {
        (void)CurlImporter::parse(text);
    } catch (const CurlError& error) {
        return error.description();
    }
    return "no failure";
}

} // namespace

// The rows also fix which option wins. Of -X and -I the later one does: "-I -X PUT" gives PUT, "-X
// PUT -I" gives HEAD. Data makes the method POST, -G keeps it GET and moves the data into the
// query, and an explicit -X overrides both. The first URL is kept and later ones are ignored.
TEST(CurlImporter, Commands)
{
    // Parts given with -d are joined by "&", those of --json with nothing between them, so '{"a":'
    // and '1}' become {"a":1}. Without a Content-Type the text decides: JSON gives raw(json),
    // pairs give urlencoded, and "a b" stays raw(text). Pairs are decoded, so "a=%41+b&c" becomes
    // a = "A b" and c with an empty value, while the invalid "%zz" stays as written. A lone
    // "@body.json" becomes a file body, but next to a second part "@a" is plain text.
    struct Row {
        std::string_view command;
        std::string_view expected;
    };
    // Form parts beat data: with both -F and -d the body is formdata and x=1 is gone. In a file
    // part the type is found in any letter case, the filename is dropped, and an unknown piece
    // such as x=y stays attached to the type. A header written as "X-Empty;" is kept with an empty
    // value, and "Bad", with neither colon nor semicolon, is left out.
    const Row rows[] = {
        {"curl https://x.test/a", "GET https://x.test/a | none"},
        {"CURL https://x.test/a", "GET https://x.test/a | none"},   // the first word in any case
        {"$ curl https://x.test/a", "GET https://x.test/a | none"},   // a copied prompt
        // An empty quoted word is a data part: raw text, POST.
        {"curl -d '' https://x.test", "POST https://x.test | raw(text) "},
        {"curl https://x.test -X", " https://x.test | none"},   // an empty method, not GET
        {"curl https://x.test -u", "GET https://x.test | none | auth basic :"},
        {"curl -u 'ann:s3:cret' https://x.test", "GET https://x.test | none | auth basic ann:s3:cret"},
        {"curl -I -X PUT https://x.test", "PUT https://x.test | none"},
        {"curl -X PUT -I https://x.test", "HEAD https://x.test | none"},
        {"curl -XPOST https://x.test", "POST https://x.test | none"},
        {"curl -X post https://x.test", "POST https://x.test | none"},
        {"curl -sSL https://x.test", "GET https://x.test | none | followRedirects=true"},
        {"curl -Lk https://x.test", "GET https://x.test | none | followRedirects=true | strictSSL=false"},
        {"curl -ik https://x.test", "GET https://x.test | none | strictSSL=false"},
        // Options whose values are skipped, in each spelling; --compressed takes none.
        {"curl -o out.txt https://x.test", "GET https://x.test | none"},
        {"curl -oout.txt https://x.test", "GET https://x.test | none"},
        {"curl --max-time=5 https://x.test", "GET https://x.test | none"},
        {"curl --compressed https://x.test", "GET https://x.test | none"},
        {"curl -d a=1 -d b=2 https://x.test", "POST https://x.test | urlencoded a=1 b=2"},
        {"curl -d '{\"a\":1}' https://x.test", "POST https://x.test | raw(json) {\"a\":1}"},
        {"curl -H 'Content-Type: text/plain' -d '{\"a\":1}' https://x.test",
         "POST https://x.test | H Content-Type=text/plain | raw(text) {\"a\":1}"},
        {"curl --json '{\"a\":1}' https://x.test",
         "POST https://x.test | H Content-Type=application/json Accept=application/json | raw(json) {\"a\":1}"},
        {"curl -H 'content-type: application/vnd+json' --json '[1]' https://x.test",
         "POST https://x.test | H content-type=application/vnd+json Accept=application/json | raw(json) [1]"},
        {"curl --json '{\"a\":' --json '1}' https://x.test",
         "POST https://x.test | H Content-Type=application/json Accept=application/json | raw(json) {\"a\":1}"},
        {"curl -G -d a=1 https://x.test/p", "GET https://x.test/p?a=1 | none"},
        {"curl -G -d a=1 'https://x.test/p?q=0'", "GET https://x.test/p?q=0&a=1 | none"},
        {"curl -G -d a=1 -X POST https://x.test/p", "POST https://x.test/p?a=1 | none"},
        {"curl -d @body.json https://x.test", "POST https://x.test | file body.json"},
        {"curl -d @a -d b https://x.test", "POST https://x.test | raw(text) @a&b"},
        {"curl -d @ https://x.test", "POST https://x.test | raw(text) @"},
        {"curl -F name=ann -F 'doc=@\"my file.txt\";type=text/plain' -d x=1 https://x.test",
         "POST https://x.test | formdata name=ann<text> doc=<file>@my file.txt;text/plain"},
        {"curl -F 'f=@/tmp/a;filename=b;TYPE=image/png;x=y' https://x.test",
         "POST https://x.test | formdata f=<file>@/tmp/a;image/png;x=y"},
        {"curl -F bare https://x.test", "POST https://x.test | formdata bare="},
        {"curl --form-string 'a=@\"b\"' https://x.test", "POST https://x.test | formdata a=@\"b\"<text>"},
        {"curl --data-urlencode 'q=a b' https://x.test", "POST https://x.test | urlencoded q=a b"},
        {"curl -G --data-urlencode 'q=a b&c' https://x.test", "GET https://x.test?q=a%20b%26c | none"},
        {"curl -G --data-urlencode '=a b' --data-urlencode 'c d' https://x.test", "GET https://x.test?a%20b&c%20d | none"},
        {"curl --data-urlencode q=1 -d 'a=%41+b&c' https://x.test", "POST https://x.test | urlencoded q=1 a=A b c="},
        {"curl -d 'a=%zz' https://x.test", "POST https://x.test | urlencoded a=%zz"},
        {"curl -H 'X-Empty;' -H 'Bad' -H '  X-A :  v  ' https://x.test", "GET https://x.test | H X-Empty= X-A=v | none"},
        {"curl -A agent -b 'c=1' -e https://r.test https://x.test",
         "GET https://x.test | H User-Agent=agent Cookie=c=1 Referer=https://r.test | none"},
        {"curl https://x.test/first https://x.test/second", "GET https://x.test/first | none"},
        {"curl --url https://x.test/u https://x.test/other", "GET https://x.test/u | none"},
        {"curl a=b", "GET a=b | none"},   // a plain word with "=" is a URL candidate
        {"curl -H 'Content-Type: application/xml' -d '<a/>' https://x.test",
         "POST https://x.test | H Content-Type=application/xml | raw(xml) <a/>"},
        {"curl -H 'Content-Type: text/html' -d '<p>' https://x.test",
         "POST https://x.test | H Content-Type=text/html | raw(html) <p>"},
        {"curl -d 'a b' https://x.test", "POST https://x.test | raw(text) a b"},
        {"curl -d '&&' https://x.test", "POST https://x.test | urlencoded "},
    };
    for (const auto& [command, expected] : rows) {
        SCOPED_TRACE(command);
        // A mismatch is recorded and the loop goes on to the next row, but an exception from parse
        // ends the whole test. The trace above adds the command to the report.
        EXPECT_EQ(summary(CurlImporter::parse(command)), expected);
    }
}

TEST(CurlImporter, OptionsOfCurlThatTakeAValueNeverGiveTheURL)
{
    struct Row {
        std::string_view command;
        std::string_view expected;
    };
    // In a group the letters are read one by one until one takes a value. In "-sLvo out" the s, L
    // and v are flags, so L still turns redirects on, and o takes "out". In "-sKcfg" the rest of
    // the word is the value. A single "-" counts as a value too, and a -K at the very end without
    // one is no error.
    const Row rows[] = {
        {"curl --trace-ascii log.txt https://x.test/path", "GET https://x.test/path | none"},
        {"curl --capath /etc/ssl/ca https://x.test", "GET https://x.test | none"},
        {"curl --url-query a=b https://x.test", "GET https://x.test | none"},
        {"curl -K cfg https://x.test", "GET https://x.test | none"},
        {"curl -sK cfg https://x.test", "GET https://x.test | none"},    // in a group, by itself
        {"curl -sKcfg https://x.test", "GET https://x.test | none"},     // and with the value against it
        {"curl -D - -T up.bin https://x.test", "GET https://x.test | none"},
        {"curl --oauth2-bearer tok --proxy1.0 p:1 --retry-delay=2 https://x.test", "GET https://x.test | none"},
        {"curl -sSz 'Wed, 01 Jan 2025' https://x.test", "GET https://x.test | none"},
        // Options of the import's own table keep their meaning; flags still take nothing.
        {"curl -sb c=1 -sLvo out https://x.test", "GET https://x.test | H Cookie=c=1 | none | followRedirects=true"},
        {"curl -v --compressed https://x.test -K", "GET https://x.test | none"},
    };
    for (const auto& [command, expected] : rows) {
        SCOPED_TRACE(command);
        EXPECT_EQ(summary(CurlImporter::parse(command)), expected);
    }
    // The opposite proof: the only other word belongs to --trace, so no URL is left and the
    // command is refused.
    EXPECT_EQ(failure("curl --trace log.txt"), "The cURL command has no URL.");
}

TEST(CurlImporter, Failures)
{
    // The messages are compared in full, with typographic quotes and apostrophes, so a change of
    // wording in the importer has to be made here as well.
    const std::string notCurl = "The text doesn\u2019t start with \u201Ccurl\u201D.";
    const std::string missingURL = "The cURL command has no URL.";
    const std::string unterminated = "A quote in the cURL command isn\u2019t closed.";
    struct Row {
        std::string_view command;
        // Refers to one of the three strings above, which outlive the table.
        const std::string& expected;
    };
    // The rows show the order of the checks: quotes first, then the word "curl", then the URL. So
    // 'wget "a' reports the open quote and not the wrong program, while an empty text, which has
    // no first word, reports the missing "curl".
    const Row rows[] = {
        {"", notCurl},
        {"wget https://x.test", notCurl},
        {"curl", missingURL},
        {"curl -s", missingURL},
        {"curl --url= https://x.test", missingURL},   // an empty URL counts as set
        {"curl -H 'a", unterminated},
        {"wget \"a", unterminated},   // splitting comes first
        {"curl $'abc", unterminated},
        {"curl '", unterminated},
    };
    for (const auto& [command, expected] : rows) {
        SCOPED_TRACE(command);
        EXPECT_EQ(failure(command), expected);
    }
}

// Follows bash's quoting but expands nothing. A backslash before a line end disappears together
// with it, so "ab", backslash, newline, "cd" is the one word "abcd", with CRLF as well. Within
// double quotes a backslash escapes only $, the backtick, the double quote and itself, so \q keeps
// its backslash. The form $'...' turns \t into a tab, where plain single quotes leave both
// characters.
TEST(CurlImporter, Words)
{
    struct Row {
        std::string_view text;
        std::vector<std::string> words;
    };
    // Some rows differ from bash on purpose of the table: a no-break space and an em space
    // separate words, and a leading "$ " prompt is dropped. An empty pair of quotes is still a
    // word, and a backslash at the very end vanishes.
    const Row rows[] = {
        {"ab\\\ncd", {"abcd"}},
        {"ab\\\r\ncd", {"abcd"}},
        {"a \\\n  b", {"a", "b"}},
        {"\"a\\\nb\"", {"ab"}},
        {"$'a\\tb' 'a\\tb'", {"a\tb", "a\\tb"}},
        {"$'it\\'s' $'\\\\'", {"it's", "\\"}},
        {"\"\\$x \\` \\\" \\\\ \\q\"", {"$x ` \" \\ \\q"}},
        {"-H'X: 1'", {"-HX: 1"}},
        {"'' \"\"", {"", ""}},
        {"a\\ b c\\", {"a b", "c"}},
        {"$x `y` $(z)", {"$x", "`y`", "$(z)"}},
        {"a\u00A0b\u2003c", {"a", "b", "c"}},
        {"$ curl", {"curl"}},
        {"$'a\\", {}},
    };
    for (const auto& [text, words] : rows) {
        SCOPED_TRACE(text);
        // An empty list marks a row that must throw, so a text that splits into no words can't be
        // listed here. The one such row ends in a backslash inside an open $' quote.
        if (words.empty()) {
            EXPECT_THROW((void)CurlImporter::splitWords(text), CurlError);
            continue;
        }
        EXPECT_EQ(CurlImporter::splitWords(text), words);
    }
}

TEST(CurlImporter, ItemNameLeavesOutQueryAndFragment)
{
    const Item item = CurlImporter::parse("curl 'https://x.test:8080/p/:id?q=1#top' -L");
    // The name is cut at the question mark, but the port and the ":id" part stay. The request's
    // own URL keeps query and fragment.
    EXPECT_EQ(item.name, "https://x.test:8080/p/:id");
    EXPECT_EQ(item.request->url.raw, "https://x.test:8080/p/:id?q=1#top");
    // Only "q=1" counts as a query row; "#top" adds nothing to it. The single path variable below
    // is ":id", so the colon before the port is not taken for one.
    ASSERT_EQ(item.request->url.query.size(), 1u);
    EXPECT_EQ(item.request->url.pathVariables.size(), 1u);
    EXPECT_EQ(item.id.size(), 36u);
    // The id differs from run to run, so it is compared with its own lowercased copy, which proves
    // that it has no capital letters.
    EXPECT_EQ(item.id, KelvorPlatform::lowercased(item.id));
    EXPECT_EQ(CurlImporter::parse("curl x").name, "x");
}

// The import reads no file: a data or form argument naming a FIFO must not block, and a
// path with a tilde stays as written.
TEST(CurlImporter, FileArgumentsAreNeverOpened)
{
    const auto folder = std::filesystem::temp_directory_path() / ("curl-import-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const auto fifo = (folder / "pipe").string();
    // Opening a FIFO for reading blocks until something opens it for writing, and nothing here
    // does. An import that opened the path would therefore hang instead of quietly reading a file.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Runs on its own thread, so the test can notice a hang. The lambda refers to fifo in this
    // function, which must stay alive until the task is done.
    auto result = std::async(std::launch::async, [&] {
        const Item data = CurlImporter::parse("curl -d @" + fifo + " https://x.test");
        // Both spellings that name a file are tried at once. The form wins over the data, so n
        // does not appear in the summary, but its argument is still given to the parser.
        const Item form = CurlImporter::parse("curl -F f=@" + fifo + " --data-urlencode n@" + fifo + " https://x.test");
        const Item home = CurlImporter::parse("curl -d @~/secret https://x.test");
        return summary(data) + "\n" + summary(form) + "\n" + summary(home);
    });
    // Has to be asserted before get(), which would wait without a limit if the import were
    // blocked.
    ASSERT_EQ(result.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    EXPECT_EQ(result.get(), "POST https://x.test | file " + fifo + "\nPOST https://x.test | formdata f=<file>@" + fifo
                                + "\nPOST https://x.test | file ~/secret");
    std::filesystem::remove_all(folder);
}
