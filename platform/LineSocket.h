#pragma once
// One text line each way over a private Unix-domain stream socket: what the askpass link and
// the AI link share, on both their ends.
#include <boost/asio/local/stream_protocol.hpp>
#include <boost/system/error_code.hpp>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <sys/un.h>

namespace KelvorPlatform {

// The address of a socket path; none when its UTF-8 bytes exceed maxBytes (or sun_path).
std::optional<sockaddr_un> unixAddress(const std::string& path, std::size_t maxBytes);

// Scans one read chunk into a line being gathered: true when the line is complete (what
// follows its line feed in the chunk is dropped).
bool gatherLine(std::string& line, std::string_view chunk);

// One line from a blocking socket, read chunkSize bytes at a time: the bytes before the first
// line feed. None once `limit` bytes held no line feed, or when the stream ends or fails before
// a line feed — unless keepUnterminated, which keeps what came before that end.
std::optional<std::string> readLine(int fd, std::size_t chunkSize, std::size_t limit, bool keepUnterminated);

// The text and a line feed, written whole without SIGPIPE; the errno of the failed write, else 0.
int writeLine(int fd, std::string_view text);

// Opens, binds and listens at path, the socket made 0600 before it listens (no umask change:
// other threads create files), so only this user may connect from the first moment. On an
// error the acceptor is closed and a socket file it made is removed.
boost::system::error_code listenPrivately(boost::asio::local::stream_protocol::acceptor& acceptor, const std::string& path);

} // namespace KelvorPlatform
