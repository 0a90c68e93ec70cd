#pragma once
// A file descriptor closed on every way out, and whole reads and writes on an open one.
#include <cerrno>
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <unistd.h>

namespace KelvorPlatform {

// Closes on scope exit; close errors matter only where checked through close().
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    int get() const { return m_fd; }
    int release()
    {
        const int fd = m_fd;
        m_fd = -1;
        return fd;
    }
    // Closes now; the errno of a failed close, else 0.
    int close() { return ::close(release()) == 0 ? 0 : errno; }

private:
    int m_fd;
};

// Writes every byte (through short writes and EINTR); 0, or the errno of the failed write.
int writeAll(int fd, std::string_view bytes);

// The whole regular file open at fd, at most maxBytes; FileError (naming path) otherwise.
std::string readOpenedFile(int fd, const std::filesystem::path& path, std::size_t maxBytes);

} // namespace KelvorPlatform
