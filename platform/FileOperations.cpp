/*
 * Carries out the file-system steps of a save directly through POSIX calls, with one stateless
 * object shared by the process. Failed calls become FileError, built by failure() for changes and
 * with a readFailed fallback for reads. New files and file copies are opened with O_EXCL, so a
 * name already taken is refused; they are then written, synced and closed, and removed again if
 * one of these steps fails. Flushing the folder's entry is left to a separate syncFolder() call,
 * and append() syncs nothing.
 */
#include <platform/FileOperations.h>

#include <platform/FileDescriptor.h>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>

namespace KelvorPlatform {

namespace fs = std::filesystem;

namespace {

FileError failure(int error, const fs::path& path)
{
    return FileError::fromErrno(error, FileError::Kind::writeFailed, path);
}

class SystemFileOperations final : public FileOperations {
public:
    Status status(const fs::path& path) override
    {
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0) {
            // Nothing can exist below a name that is not a folder, so ENOTDIR counts as absent
            // just like ENOENT. Other errors, such as EACCES, throw, since they leave the question
            // open.
            if (errno == ENOENT || errno == ENOTDIR)
                return {};
            throw FileError::fromErrno(errno, FileError::Kind::readFailed, path);
        }
        Status status;
        status.type = S_ISREG(info.st_mode)   ? Status::Type::file
                    : S_ISDIR(info.st_mode) ? Status::Type::folder
                    : S_ISLNK(info.st_mode) ? Status::Type::link
                                            : Status::Type::other;
        status.mode = info.st_mode & 07777;
        status.inode = info.st_ino;
        status.device = info.st_dev;
        return status;
    }

    std::vector<std::string> list(const fs::path& folder) override
    {
        const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            throw FileError::fromErrno(errno, FileError::Kind::readFailed, folder);
        DIR* stream = ::fdopendir(fd);
        if (!stream) {
            // fdopendir() takes over the descriptor only on success; here it must still be closed,
            // with errno saved first.
            const int error = errno;
            ::close(fd);
            throw FileError::fromErrno(error, FileError::Kind::readFailed, folder);
        }
        std::vector<std::string> names;
        for (;;) {
            // readdir() returns null both at the end and on error, so errno is cleared before each
            // call and read right after the loop, before closedir() can change it.
            errno = 0;
            const dirent* entry = ::readdir(stream);
            if (!entry)
                break;
            const std::string_view name = entry->d_name;
            if (name != "." && name != "..")
                names.emplace_back(name);
        }
        const int error = errno;
        ::closedir(stream);
        if (error != 0)
            throw FileError::fromErrno(error, FileError::Kind::readFailed, folder);
        // readdir() promises no order; sorting by bytes makes the result repeatable.
        std::sort(names.begin(), names.end());
        return names;
    }

    void makeFolder(const fs::path& path) override
    {
        if (::mkdir(path.c_str(), 0777) != 0)
            throw failure(errno, path);
    }

    void writeNewFile(const fs::path& path, std::string_view bytes, mode_t mode) override
    {
        FileDescriptor fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode & 07777));
        if (fd.get() < 0)
            throw failure(errno, path);
        int error = writeAll(fd.get(), bytes);
        if (error == 0 && ::fsync(fd.get()) != 0)
            error = errno;
        // Closing can still report a write error, so its result counts too. close() also gives up
        // the descriptor, so the destructor does not close it again.
        if (error == 0)
            error = fd.close();
        // The O_EXCL open succeeded, so the name removed here is one this call made, not a file
        // that was there before.
        if (error != 0) {
            ::unlink(path.c_str());
            throw failure(error, path);
        }
    }

    std::string readFile(const fs::path& path, std::size_t maxBytes) override
    {
        // O_NOFOLLOW turns a link in the last component into ELOOP, reported as outsideRoot.
        // O_NONBLOCK keeps a FIFO with no writer from blocking the open; readOpenedFile() then
        // refuses it as not regular.
        FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        if (fd.get() < 0)
            throw errno == ELOOP ? FileError::outsideRoot(path) : FileError::fromErrno(errno, FileError::Kind::readFailed, path);
        return readOpenedFile(fd.get(), path, maxBytes);
    }

    void append(const fs::path& path, std::string_view bytes) override
    {
        FileDescriptor fd(::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (fd.get() < 0)
            throw failure(errno, path);
        int error = writeAll(fd.get(), bytes);
        if (error == 0)
            error = fd.close();
        if (error != 0)
            throw failure(error, path);
    }

    void copyEntry(const fs::path& from, const fs::path& to) override
    {
        const Status source = status(from);
        if (source.type == Status::Type::none)
            throw FileError::fromErrno(ENOENT, FileError::Kind::readFailed, from);
        if (source.type == Status::Type::link) {
            std::string target(4096, '\0');
            const ssize_t length = ::readlink(from.c_str(), target.data(), target.size());
            // readlink() cuts a long target without an error and adds no terminator. A length of
            // 4096 may therefore be a cut one and is refused; a length of 12 shrinks the string to
            // 12 characters.
            if (length < 0 || static_cast<std::size_t>(length) >= target.size())
                throw FileError::fromErrno(length < 0 ? errno : ENAMETOOLONG, FileError::Kind::readFailed, from);
            target.resize(static_cast<std::size_t>(length));
            if (::symlink(target.c_str(), to.c_str()) != 0)
                throw failure(errno, to);
            return;
        }
        if (source.type != Status::Type::file)
            throw FileError::notRegularFile(from);
        FileDescriptor in(::open(from.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        if (in.get() < 0)
            throw FileError::fromErrno(errno, FileError::Kind::readFailed, from);
        // The entry may have changed between status() and open(), so the type is checked again on
        // the open descriptor, and the mode is taken from there too.
        struct stat info {};
        if (::fstat(in.get(), &info) != 0 || !S_ISREG(info.st_mode))
            throw FileError::notRegularFile(from);
        FileDescriptor out(::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, info.st_mode & 07777));
        if (out.get() < 0)
            throw failure(errno, to);
        int error = 0;
        char buffer[65536];
        for (;;) {
            const ssize_t count = ::read(in.get(), buffer, sizeof buffer);
            if (count < 0) {
                if (errno == EINTR)
                    continue;
                error = errno;
                break;
            }
            if (count == 0)
                break;
            if ((error = writeAll(out.get(), std::string_view(buffer, static_cast<std::size_t>(count)))) != 0)
                break;
        }
        if (error == 0 && ::fsync(out.get()) != 0)
            error = errno;
        if (error == 0)
            error = out.close();
        if (error != 0) {
            ::unlink(to.c_str());
            throw failure(error, to);
        }
    }

    void move(const fs::path& from, const fs::path& to) override { renameNoReplace(from, to); }

    void replace(const fs::path& from, const fs::path& to) override
    {
        // rename() swaps the name in one step, so whoever opens `to` gets either the old file or
        // the new one. ENOENT is put down to `from`, other errors to `to`.
        if (::rename(from.c_str(), to.c_str()) != 0)
            throw failure(errno, errno == ENOENT ? from : to);
    }

    void link(const fs::path& from, const fs::path& to) override
    {
        // linkat without AT_SYMLINK_FOLLOW names the entry itself, never a link's target.
        if (::linkat(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), 0) != 0)
            throw failure(errno, errno == ENOENT ? from : to);
    }

    void setMode(const fs::path& path, mode_t mode) override
    {
        // chmod() follows links and would change the target's mode, so a link is refused first.
        if (status(path).type == Status::Type::link)
            throw FileError::notRegularFile(path);
        if (::chmod(path.c_str(), mode & 07777) != 0)
            throw failure(errno, path);
    }

    void removeTree(const fs::path& path) override
    {
        std::error_code error;
        // A path that isn't there is no error for remove_all, so removing twice succeeds.
        fs::remove_all(path, error);   // removes links themselves, never what they point at
        if (error)
            throw failure(error.value(), path);
    }

    void syncFolder(const fs::path& folder) override
    {
        FileDescriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (fd.get() < 0)
            throw failure(errno, folder);
        if (::fsync(fd.get()) != 0)
            throw failure(errno, folder);
    }
};

} // namespace

FileOperations& FileOperations::system()
{
    static SystemFileOperations operations;
    return operations;
}

} // namespace KelvorPlatform
