#pragma once
// The AI link: one tool call from the kelvortrevix-mcp program to the running application and
// one answer back, each one line of compact JSON on a Unix-domain stream socket.
#include <platform/CancelToken.h>
#include <platform/Error.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace MCPLink {

// A sun_path holds 108 bytes, the last one the terminating NUL.
inline constexpr std::size_t maxPathBytes = 107;
inline constexpr std::size_t readChunk = 65536;
// A line that reaches this size without a line feed is no line.
inline constexpr std::size_t lineLimit = std::size_t(64) << 20;

struct Call {
    std::string tool;
    std::string arguments;   // the text of one JSON object, "{}" when the AI app gave none
    std::string client;      // the AI app's name, for the user to read

    [[nodiscard]] std::string encode() const;
    // None when the line is not a JSON object with the three members as strings.
    [[nodiscard]] static std::optional<Call> decode(std::string_view line);
    bool operator==(const Call&) const = default;
};

struct Answer {
    std::string text;
    bool isError = false;

    [[nodiscard]] std::string encode() const;
    // Throws AnswerError when the line is not a JSON object with "text" and "isError".
    [[nodiscard]] static Answer decode(std::string_view line);
    bool operator==(const Answer&) const = default;
};

// An answer line that could not be read.
class AnswerError final : public KelvorPlatform::Error {
public:
    explicit AnswerError(std::string reason) : m_reason(std::move(reason)) {}
    std::string description() const override { return "unreadable answer (" + m_reason + ")"; }

private:
    std::string m_reason;
};

class LinkError final : public KelvorPlatform::Error {
public:
    enum class Kind {
        broken,        // a system call failed: number is its errno, 0 when the peer closed unanswered
        noApp,         // nothing listens at the path
        pathTooLong,   // the path does not fit a socket address
        inUse,         // a live server already answers at the path
    };

    static LinkError broken(int number) { return LinkError(Kind::broken, number); }
    static LinkError noApp() { return LinkError(Kind::noApp, 0); }
    static LinkError pathTooLong() { return LinkError(Kind::pathTooLong, 0); }
    static LinkError inUse() { return LinkError(Kind::inUse, 0); }

    Kind kind() const { return m_kind; }
    int number() const { return m_number; }
    // "broken(111)", "noApp", "pathTooLong", "inUse".
    std::string description() const override;
    bool operator==(const LinkError& other) const { return m_kind == other.m_kind && m_number == other.m_number; }

private:
    LinkError(Kind kind, int number) : m_kind(kind), m_number(number) {}
    Kind m_kind;
    int m_number;
};

// Sends one call and waits for its answer. Blocking; any thread. Cancelling the token shuts
// the connection down, which the application takes as the AI app hanging up, and ends the
// call with CancellationError. Throws LinkError, CancellationError or AnswerError.
Answer call(const Call& call, const std::string& socketPath, const KelvorPlatform::CancelToken& cancel = {});

namespace detail {
// One line from a blocking socket, as the link reads lines: the bytes before the first line
// feed (the rest of that read is dropped); none at the end of the stream or on an error before
// a line feed, or once lineLimit bytes held none.
std::optional<std::string> readLine(int fd);
// The text and a line feed, written whole; the errno of the failed write, else 0.
int writeLine(int fd, std::string_view text);
// Connects a new socket to the path. Throws pathTooLong, noApp or broken.
int connectTo(const std::string& socketPath);
} // namespace detail

} // namespace MCPLink
