/*
 * Carries one tool call over a Unix-domain stream socket: call connects, sends the request as one
 * line, blocks until the answer line is there, closes the socket and decodes the answer. The
 * encoders and decoders of both directions stand together, as both ends of the link must agree on
 * the members. A Closer shares the descriptor between the reading thread and a thread that
 * cancels.
 */
#include <mcp-link/MCPLink.h>

#include <json/JSONReader.h>
#include <json/JSONWriter.h>
#include <platform/LineSocket.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace MCPLink {

using KelvorJSON::JSONObject;
using KelvorJSON::JSONValue;

namespace {

std::string compact(const JSONValue& value)
{
    // A line feed ends a message, so the framing relies on output without a raw one; inside a JSON
    // string it is escaped as \n.
    KelvorJSON::JSONWriter::Options options;
    options.escapeSlashes = false;
    return KelvorJSON::JSONWriter::write(value, options);
}

std::optional<JSONValue> parseObject(std::string_view line)
{
    try {
        auto value = KelvorJSON::JSONReader::read(line);
        if (value.isObject())
            return value;
    } catch (const KelvorJSON::JSONReadError&) {
    }
    return std::nullopt;
}

// The descriptor of one client call. A cancellation may come from any thread while the call
// reads; it shuts the socket down only while the descriptor is still open, so a late one
// never touches a number that has since been reused.
struct Closer {
    int fd;
    std::mutex lock;
    bool closed = false;
    bool cancelled = false;

    void cancel()
    {
        std::lock_guard guard(lock);
        // Set even after the close, so a cancellation that comes just after the read still counts.
        cancelled = true;
        if (!closed)
            ::shutdown(fd, SHUT_RDWR);
    }
    void close()
    {
        std::lock_guard guard(lock);
        if (!closed) {
            // The flag and the ::close share one hold of the lock, so no cancel can fall between
            // them. A second close does nothing.
            closed = true;
            ::close(fd);
        }
    }
    bool wasCancelled()
    {
        std::lock_guard guard(lock);
        return cancelled;
    }
};

} // namespace

std::string Call::encode() const
{
    return compact(JSONObject {{"tool", tool}, {"arguments", arguments}, {"client", client}});
}

std::optional<Call> Call::decode(std::string_view line)
{
    const auto value = parseObject(line);
    if (!value)
        return std::nullopt;
    const auto* tool = value->member("tool");
    const auto* arguments = value->member("arguments");
    const auto* client = value->member("client");
    // The arguments must be a string that itself holds JSON: "{}" in quotes passes, a nested
    // object is refused. The text inside is not parsed here.
    if (!tool || !tool->asString() || !arguments || !arguments->asString() || !client || !client->asString())
        return std::nullopt;
    return Call {*tool->asString(), *arguments->asString(), *client->asString()};
}

std::string Answer::encode() const
{
    return compact(JSONObject {{"text", text}, {"isError", isError}});
}

Answer Answer::decode(std::string_view line)
{
    const auto value = parseObject(line);
    if (!value)
        throw AnswerError("not a JSON object");
    const auto* text = value->member("text");
    const auto* isError = value->member("isError");
    if (!text || !text->asString())
        throw AnswerError("no text");
    // Only a JSON boolean will do; 0 or "false" is refused.
    if (!isError || !isError->isBool())
        throw AnswerError("no isError");
    return Answer {*text->asString(), *isError->asBool()};
}

std::string LinkError::description() const
{
    switch (m_kind) {
    case Kind::broken:
        return "broken(" + std::to_string(m_number) + ")";
    case Kind::noApp:
        return "noApp";
    case Kind::pathTooLong:
        return "pathTooLong";
    case Kind::inUse:
        return "inUse";
    }
    return "broken";
}

namespace detail {

std::optional<std::string> readLine(int fd)
{
    // The limit is 67108864 bytes, which is 1024 full chunks of 65536.
    return KelvorPlatform::readLine(fd, readChunk, lineLimit, false);
}

int writeLine(int fd, std::string_view text)
{
    return KelvorPlatform::writeLine(fd, text);
}

int connectTo(const std::string& socketPath)
{
    const auto address = KelvorPlatform::unixAddress(socketPath, maxPathBytes);
    if (!address)
        throw LinkError::pathTooLong();
    // Close-on-exec keeps the socket out of programs started from here; an inherited copy would
    // hold the connection open after this side closes it.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        throw LinkError::broken(errno);
    int result;
    do
        result = ::connect(fd, reinterpret_cast<const sockaddr*>(&*address), sizeof *address);
    while (result != 0 && errno == EINTR);
    if (result != 0) {
        // Saved first, because ::close may change errno.
        const int error = errno;
        ::close(fd);
        // ENOENT means no socket file, ECONNREFUSED one that nobody listens on. Anything else
        // keeps its number: EACCES becomes broken(13) on Linux.
        if (error == ECONNREFUSED || error == ENOENT)
            throw LinkError::noApp();
        throw LinkError::broken(error);
    }
    return fd;
}

} // namespace detail

Answer call(const Call& request, const std::string& socketPath, const KelvorPlatform::CancelToken& cancel)
{
    Closer closer {detail::connectTo(socketPath)};
    if (const int error = detail::writeLine(closer.fd, request.encode())) {
        closer.close();
        throw LinkError::broken(error);
    }
    // The sending side stays open until the answer is read: the application takes the end
    // of our stream as a hang-up and cancels the call.
    std::optional<std::string> line;
    {
        // The callback refers to the local closer, so the registration is confined to this block.
        auto registration = cancel.onCancel([&closer] { closer.cancel(); });
        line = detail::readLine(closer.fd);
    }
    closer.close();
    // Asked before the line is looked at: a cancel's shutdown ends the read without a line, which
    // would otherwise be reported as broken(0). An answer that arrived before the cancellation is
    // dropped.
    if (closer.wasCancelled())
        throw KelvorPlatform::CancellationError();
    if (!line)
        throw LinkError::broken(0);
    return Answer::decode(*line);
}

} // namespace MCPLink
