#pragma once
// The real file system without the syncs: a kill of the process, not of the machine, is what
// the tests that use it stand for, and thousands of synced files would only slow down writing
// a large fixture.

#include <platform/FileOperations.h>
#include <platform/Files.h>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace KtTest {

class UnsyncedOperations : public KelvorPlatform::FileOperations {
public:
    using Path = std::filesystem::path;
    Status status(const Path& path) override { return m_real.status(path); }
    std::vector<std::string> list(const Path& folder) override { return m_real.list(folder); }
    void makeFolder(const Path& path) override { m_real.makeFolder(path); }
    void writeNewFile(const Path& path, std::string_view bytes, mode_t mode) override
    {
        const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
        if (file < 0)
            throw KelvorPlatform::FileError::fromErrno(errno, KelvorPlatform::FileError::Kind::writeFailed, path);
        const bool written = ::write(file, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
        ::close(file);
        if (!written)
            throw KelvorPlatform::FileError::fromErrno(EIO, KelvorPlatform::FileError::Kind::writeFailed, path);
    }
    std::string readFile(const Path& path, std::size_t maxBytes) override { return m_real.readFile(path, maxBytes); }
    void append(const Path& path, std::string_view bytes) override { m_real.append(path, bytes); }
    void copyEntry(const Path& from, const Path& to) override { m_real.copyEntry(from, to); }
    void move(const Path& from, const Path& to) override { m_real.move(from, to); }
    void replace(const Path& from, const Path& to) override { m_real.replace(from, to); }
    void link(const Path& from, const Path& to) override { m_real.link(from, to); }
    void setMode(const Path& path, mode_t mode) override { m_real.setMode(path, mode); }
    void removeTree(const Path& path) override { m_real.removeTree(path); }
    void syncFolder(const Path&) override {}

private:
    KelvorPlatform::FileOperations& m_real = KelvorPlatform::FileOperations::system();
};

} // namespace KtTest
