#pragma once
#include <platform/Bytes.h>
#include <platform/Error.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The link between git's askpass program and the running application: one Unix-domain stream
// connection per question, one JSON line each way, guarded by the folder's permissions, the
// peer's uid and a token that only git's children get.
namespace AskPass {

inline constexpr std::string_view socketVariable = "KELVOR_ASKPASS_SOCKET";
inline constexpr std::string_view tokenVariable = "KELVOR_ASKPASS_TOKEN";

// A line is read in pieces of this size, and given up once it holds lineLimit bytes.
inline constexpr std::size_t readChunk = 4096;
inline constexpr std::size_t lineLimit = 1 << 20;
// The longest socket path kept (in UTF-8 bytes).
inline constexpr std::size_t maxSocketPathBytes = 103;

struct Question {
    enum class Kind { prompt, credential };

    std::string token;
    Kind kind = Kind::prompt;
    std::optional<std::string> prompt;                    // what git or ssh asks (prompt)
    std::optional<std::string> operation;                 // "get", "store" or "erase" (credential)
    std::optional<std::vector<std::string>> attributes;   // "key=value" lines, in order (credential)

    // Each attribute key with its values, in line order; lines without "=" are skipped.
    std::map<std::string, std::vector<std::string>> values() const;
    // The last value of a key; none when the key does not occur.
    std::optional<std::string> value(std::string_view key) const;

    // One compact JSON object, members in the order token, kind, prompt, operation,
    // attributes; absent ones left out. No line feed.
    std::string encode() const;
    // None for anything that is not such an object (missing token or kind, unknown kind).
    static std::optional<Question> decode(std::string_view line);

    bool operator==(const Question&) const = default;
};

struct Answer {
    std::string text;
    bool cancelled = false;

    static Answer cancel() { return Answer {"", true}; }
    std::string encode() const;
    // Both members are required. Throws the JSON reader's error or HelperError::badAnswer.
    static Answer decode(std::string_view line);

    bool operator==(const Answer&) const = default;
};

// The link's socket work failed.
class HelperError final : public KelvorPlatform::Error {
public:
    enum class Kind { connect, noSocket, badAnswer };
    static HelperError connect(int errnoValue) { return HelperError(Kind::connect, errnoValue); }
    static HelperError noSocket() { return HelperError(Kind::noSocket, 0); }
    static HelperError badAnswer() { return HelperError(Kind::badAnswer, 0); }
    Kind kind() const { return m_kind; }
    int systemError() const { return m_errno; }
    std::string description() const override;

private:
    HelperError(Kind kind, int errnoValue) : m_kind(kind), m_errno(errnoValue) {}
    Kind m_kind;
    int m_errno;
};

// Sends one question to the server at the socket path and waits for its answer (blocking).
Answer ask(const Question& question, const std::string& socketPath);

// What the askpass program does: builds the question from its arguments (a prompt, or
// "credential" and an operation with git's attribute lines from `input`, read only then),
// asks, and prints the answer's text unchanged through `output`. Gives the exit status: 0
// when an answer that is not cancelled was printed, else 1 (nothing printed, nothing logged).
int runHelper(const std::vector<std::string>& arguments, const std::map<std::string, std::string>& environment,
              const std::function<KelvorPlatform::Bytes()>& input, const std::function<void(std::string_view)>& output);

} // namespace AskPass
