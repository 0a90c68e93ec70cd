#pragma once
#include <TrevixKit/model/Item.h>
#include <tests/support/PeerProcess.h>

#include <string>
#include <string_view>
#include <vector>

// Shared by the import and snippet peer tests: real programs (bash, curl, python3, node) run
// against the test server's /echo route, and what arrived parsed back.
namespace ImportTest {

// Compares snippet texts made of "=== name" sections section by section, so that a failure
// names the snippet.
void expectSameSections(const std::string& produced, const std::string& golden);

// Rows on one line: key=value, then <type>, @src, ;contentType, (off) and [description]
// where present.
std::string rowsText(const std::vector<TrevixKit::KeyValue>& rows);

// What /echo reported: the request line, the header lines in order, the body bytes.
struct Echo {
    std::string method;
    std::string target;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;

    // The value of the first header of that name (any letter case), or empty.
    std::string header(std::string_view name) const;
    // The body with the multipart boundary (from Content-Type) replaced by "BOUNDARY".
    std::string bodyWithoutBoundary() const;
};
Echo parseEcho(std::string_view text);

struct Run {
    int exitCode = -1;
    std::string output;
    std::string error;
};
// Runs a program (found on PATH) with a time limit, in its own process group.
Run run(const std::string& program, std::vector<std::string> arguments, std::string input = {},
        std::vector<std::pair<std::string, std::string>> environment = {}, int seconds = 60);

// Starts a program that runs until stopped, reads its standard output until `needle` shows or
// the time runs out, then ends it; gives what it printed.
std::string runUntil(const std::string& program, std::vector<std::string> arguments, std::string_view needle, int seconds = 30);

// The words bash makes of a command line whose first word is curl (no expansions in the text).
std::vector<std::string> bashWords(std::string_view commandLine);

// Sends the item's request with the application's HTTP client and returns the body of the
// answer (the echo text), or "error: ..." when the send fails.
std::string sendWithClient(const TrevixKit::Item& item);

// Skips (or, under CI, fails) the test when a program is missing.
#define KT_REQUIRE_PROGRAM(name)                                                      \
    do {                                                                              \
        if (!KtTest::programExists(name)) {                                           \
            if (KtTest::underCI())                                                    \
                FAIL() << name << " is missing";                                      \
            GTEST_SKIP() << name << " is not installed";                              \
        }                                                                             \
    } while (false)

} // namespace ImportTest
