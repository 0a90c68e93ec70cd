#pragma once
// The socket pieces both ends of the askpass link share.
#include <optional>
#include <string>
#include <string_view>
#include <sys/un.h>

namespace AskPass {

// The address of a socket path; none when its UTF-8 bytes exceed maxSocketPathBytes.
std::optional<sockaddr_un> unixAddress(const std::string& path);

// One line from a blocking socket: the bytes before the first line feed (what follows it in
// the same read is dropped), or what came before the stream ended; none when nothing came,
// on an error, or once `limit` bytes held no line feed.
std::optional<std::string> readLine(int fd, std::size_t limit);
// The text and one line feed; throws HelperError::badAnswer when a write fails.
void writeLine(int fd, std::string_view text);

// Scans one read chunk into a line being gathered: true when the line is complete. Shared by
// the blocking reader above and the server's asynchronous one.
bool gatherLine(std::string& line, std::string_view chunk);

} // namespace AskPass
