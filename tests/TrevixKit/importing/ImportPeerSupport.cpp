/*
 * Runs external programs and the application's own HTTP client, and reduces what they print or
 * receive to plain strings and small structs that tests can compare. One-shot programs go through
 * run, which bashWords also uses to let bash split a command line. Programs that keep running go
 * through runUntil, which polls their output and then ends them. The text of an echo answer goes
 * to parseEcho, and the resulting Echo looks up headers and evens out multipart boundaries. No
 * state is kept between calls.
 */
#include "ImportPeerSupport.h"

#include <TrevixKit/execution/HTTPClient.h>
#include <TrevixKit/execution/RequestBuilder.h>
#include <TrevixKit/execution/VariableContext.h>
#include <platform/Process.h>
#include <platform/Text.h>

#include <future>

#include <gtest/gtest.h>

#include <poll.h>
#include <unistd.h>

namespace ImportTest {

// Both texts are cut at the newline before "=== ". In "=== a\n1\n=== b\n2" the first cut is at 7,
// so the first section is "=== a\n1" and the next starts at 8. A failed assertion leaves this
// function but not the test that called it.
void expectSameSections(const std::string& produced, const std::string& golden)
{
    std::size_t a = 0, b = 0;
    while (a < produced.size() || b < golden.size()) {
        const auto nextA = produced.find("\n=== ", a);
        const auto nextB = golden.find("\n=== ", b);
        const std::string section = produced.substr(a, nextA - a);
        SCOPED_TRACE(section.substr(0, section.find('\n')));
        ASSERT_EQ(section, golden.substr(b, nextB - b));
        // Both texts must run out of sections in the same round; a missing or surplus section
        // leaves one position at npos and fails here.
        if (nextA == std::string::npos || nextB == std::string::npos) {
            EXPECT_EQ(nextA, nextB);
            return;
        }
        a = nextA + 1;
        b = nextB + 1;
    }
}

std::string rowsText(const std::vector<TrevixKit::KeyValue>& rows)
{
    std::string text;
    for (const auto& row : rows) {
        if (!text.empty())
            text += " ";
        text += row.key + "=" + row.value;
        if (row.type)
            text += "<" + *row.type + ">";
        if (row.src)
            text += "@" + *row.src;
        if (row.contentType)
            text += ";" + *row.contentType;
        if (!row.isEnabled)
            text += "(off)";
        if (row.description)
            text += "[" + *row.description + "]";
    }
    return text;
}

std::string Echo::header(std::string_view name) const
{
    for (const auto& [key, value] : headers)
        if (KelvorPlatform::asciiEqualIgnoringCase(key, name))
            return value;
    return {};
}

std::string Echo::bodyWithoutBoundary() const
{
    const std::string type = header("Content-Type");
    const auto at = type.find("boundary=");
    if (at == std::string::npos)
        return body;
    // Everything after "boundary=" (nine characters) counts as the boundary, so it has to be the
    // last parameter of the header. Clients pick their own boundaries, which is why two bodies
    // compare equal only after the replacement.
    std::string boundary = type.substr(at + 9);
    if (boundary.size() >= 2 && boundary.front() == '"')
        boundary = boundary.substr(1, boundary.size() - 2);
    std::string result = body;
    for (auto found = result.find(boundary); found != std::string::npos; found = result.find(boundary, found))
        result.replace(found, boundary.size(), "BOUNDARY");
    return result;
}

Echo parseEcho(std::string_view text)
{
    Echo echo;
    // The first blank line ends the head, so later blank lines stay in the body. Without one, the
    // whole text is head and the body is empty.
    const auto headEnd = text.find("\r\n\r\n");
    const std::string_view head = text.substr(0, headEnd);
    echo.body = headEnd == std::string_view::npos ? std::string() : std::string(text.substr(headEnd + 4));
    std::size_t start = 0;
    bool first = true;
    // The comparison includes the end so that an empty text still takes one pass, giving an empty
    // method and target.
    while (start <= head.size()) {
        auto end = head.find("\r\n", start);
        if (end == std::string_view::npos)
            end = head.size();
        const std::string_view line = head.substr(start, end - start);
        if (first) {
            const auto space = line.find(' ');
            echo.method = std::string(line.substr(0, space));
            echo.target = space == std::string_view::npos ? std::string() : std::string(line.substr(space + 1));
            first = false;
        } else if (!line.empty()) {
            const auto colon = line.find(": ");
            echo.headers.emplace_back(std::string(line.substr(0, colon)),
                                      colon == std::string_view::npos ? std::string() : std::string(line.substr(colon + 2)));
        }
        start = end + 2;
    }
    return echo;
}

Run run(const std::string& program, std::vector<std::string> arguments, std::string input,
        std::vector<std::pair<std::string, std::string>> environment, int seconds)
{
    KelvorPlatform::Process::Options options;
    options.program = program;
    options.arguments = std::move(arguments);
    options.standardInput = std::move(input);
    options.timeLimit = std::chrono::seconds(seconds);
    for (auto& [name, value] : environment)
        options.environment.set[name] = value;
    const auto result = KelvorPlatform::Process::run(options);
    // An exit code of -1 means that the process reported none.
    return {result.exitCode.value_or(-1), result.standardOutput, result.standardError};
}

std::string runUntil(const std::string& program, std::vector<std::string> arguments, std::string_view needle, int seconds)
{
    KelvorPlatform::Process::Options options;
    options.program = program;
    options.arguments = std::move(arguments);
    auto child = KelvorPlatform::Process::start(options);
    std::string output;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    // The whole output is searched again after each read, because the needle may arrive split over
    // two reads.
    while (output.find(needle) == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        pollfd descriptor {child->output(), POLLIN, 0};
        // Waiting at most 100 ms at a time lets the deadline be checked even while the program
        // prints nothing.
        if (::poll(&descriptor, 1, 100) <= 0)
            continue;
        char buffer[4096];
        const auto count = ::read(child->output(), buffer, sizeof buffer);
        if (count <= 0)
            break;
        output.append(buffer, static_cast<std::size_t>(count));
    }
    // Reached with or without the needle, so callers must look for it in the returned text.
    child->kill();
    return output;
}

std::vector<std::string> bashWords(std::string_view commandLine)
{
    // curl becomes a function that prints its words, NUL-separated; nothing else runs.
    const std::string script = "curl() { printf '%s\\0' curl \"$@\"; }\n" + std::string(commandLine) + "\n";
    const auto result = run("bash", {"--norc", "--noprofile", "-s"}, script);
    std::vector<std::string> words;
    std::size_t start = 0;
    // Every word ends in NUL, which keeps empty words: "curl\0\0" gives "curl" and "". A shell
    // word can't contain NUL itself, so the split is unambiguous.
    while (start < result.output.size()) {
        const auto end = result.output.find('\0', start);
        words.push_back(result.output.substr(start, end - start));
        start = end + 1;
    }
    return words;
}

std::string sendWithClient(const TrevixKit::Item& item)
{
    using namespace TrevixKit;
    try {
        const auto request = RequestBuilder::build(*item.request, item.request->auth, item.behavior, VariableContext(),
                                                   RequestSettings());
        HTTPClient client;
        // The callback shares ownership of the promise, which therefore still exists if the answer
        // comes after the wait below has given up.
        auto promise = std::make_shared<std::promise<std::string>>();
        auto future = promise->get_future();
        client.send(request, [promise](std::exception_ptr error, HTTPResponse response) {
            promise->set_value(error ? "error: " + HTTPClient::message(error) : response.bodyText());
        });
        if (future.wait_for(std::chrono::seconds(30)) != std::future_status::ready)
            return "error: timed out";
        return future.get();
    } catch (const KelvorPlatform::Error& error) {
        return "error: " + error.description();
    }
}

} // namespace ImportTest
