/*
 * Reads files within a size bound, replaces them atomically, and keeps paths and folder walks
 * inside a root folder. Reads check the file type on the open descriptor, so a name that changes
 * meanwhile cannot mislead them. Containment is enforced in two ways: isInside() and pathInside()
 * examine a path by name before the caller uses it, whereas FolderTree holds the root open and
 * reaches everything below it through openBeneath(), which refuses links while opening. Failures
 * surface as FileError, whose description() makes the text for users.
 */
#include <platform/Files.h>
#include <platform/FileDescriptor.h>

#include <platform/Text.h>
#include <platform/UUID.h>

#include <platform/Crypto.h>
#include <platform/Translate.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

namespace KelvorPlatform {

namespace fs = std::filesystem;

namespace {

std::string replaced(std::string text, std::string_view placeholder, std::string_view value)
{
    if (auto at = text.find(placeholder); at != std::string::npos)
        text.replace(at, placeholder.size(), value);
    return text;
}

std::string sizeText(std::size_t bytes)
{
    // Units are used just for exact multiples, so no limit is rounded: 5242880 gives "5 MB", 2048
    // gives "2 KB" and 1536 stays "1536 bytes".
    if (bytes >= 1024 * 1024 && bytes % (1024 * 1024) == 0)
        return std::to_string(bytes / (1024 * 1024)) + " MB";
    if (bytes >= 1024 && bytes % 1024 == 0)
        return std::to_string(bytes / 1024) + " KB";
    return std::to_string(bytes) + " bytes";
}

// Reads the whole regular file open at `fd`; `path` names it in errors.
template<typename Buffer>
Buffer readOpened(int fd, const fs::path& path, std::size_t maxBytes)
{
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        throw FileError::fromErrno(errno, FileError::Kind::readFailed, path);
    if (!S_ISREG(info.st_mode))
        throw FileError::notRegularFile(path);
    if (static_cast<std::uintmax_t>(info.st_size) > maxBytes)
        throw FileError::tooLarge(path, maxBytes);

    Buffer buffer;
    // One byte past the size lets the read that meets the end of the file go without growing.
    buffer.resize(static_cast<std::size_t>(info.st_size) + 1);
    // The size from fstat is only a first guess, since some files (as in /proc) report 0 and
    // others grow. With st_size 0 and maxBytes 100 the buffer goes from 1 byte to min(101, 4096) =
    // 101; if that fills too, the next pass sees 101 > 100 and throws. Meeting the end earlier
    // leaves the loop with at most 100 bytes.
    std::size_t used = 0;
    for (;;) {
        // One byte of room past the bound shows a file that grew after fstat.
        if (used == buffer.size()) {
            if (buffer.size() > maxBytes)
                throw FileError::tooLarge(path, maxBytes);
            buffer.resize(std::min(maxBytes + 1, std::max<std::size_t>(buffer.size() * 2, 4096)));
        }
        const ssize_t count = ::read(fd, buffer.data() + used, buffer.size() - used);
        if (count < 0) {
            if (errno == EINTR)
                continue;
            throw FileError::fromErrno(errno, FileError::Kind::readFailed, path);
        }
        if (count == 0)
            break;
        used += static_cast<std::size_t>(count);
    }
    if (used > maxBytes)
        throw FileError::tooLarge(path, maxBytes);
    buffer.resize(used);
    return buffer;
}

template<typename Buffer>
Buffer readWhole(const fs::path& path, std::size_t maxBytes)
{
    const FileDescriptor fd(openRegularFile(path).descriptor);
    return readOpened<Buffer>(fd.get(), path, maxBytes);
}

// Opens `relative` below the folder open at `rootFd`, refusing a symbolic link in any component
// and any way out of the folder (ELOOP or EXDEV). -1 with errno on failure.
int openBeneath(int rootFd, std::string_view relative, int flags)
{
    // Shared by all threads: ENOSYS is remembered, so later calls skip the missing syscall.
    // Relaxed order suffices, as nothing else is published with the flag and a thread that misses
    // it merely tries once more.
    static std::atomic<bool> lacksOpenat2 {false};
    const std::string path(relative.empty() ? std::string_view(".") : relative);
    flags |= O_CLOEXEC | O_NOFOLLOW;
    if (!lacksOpenat2.load(std::memory_order_relaxed)) {
        struct open_how how {};
        how.flags = static_cast<std::uint64_t>(flags);
        how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
        const long fd = ::syscall(SYS_openat2, rootFd, path.c_str(), &how, sizeof how);
        if (fd >= 0)
            return static_cast<int>(fd);
        // After EPERM the walk below handles this call, and the next call tries openat2 again.
        // Errors other than these two are the verdict on the path itself and go back to the
        // caller.
        if (errno == ENOSYS)
            lacksOpenat2.store(true, std::memory_order_relaxed);
        else if (errno != EPERM)   // EPERM may be a sandbox refusing the call itself
            return -1;
    }
    // Without openat2 (kernels before 5.6): one component at a time, none of them a link.
    std::vector<std::string> components;
    // Splits on '/' and drops empty and "." parts: "a//b/." gives a and b. A ".." is refused
    // outright, even in "a/../b", because following one could leave the root.
    for (std::size_t start = 0; start <= path.size();) {
        const auto slash = std::min(path.find('/', start), path.size());
        const std::string component = path.substr(start, slash - start);
        start = slash + 1;
        if (component == "..") {
            errno = EXDEV;
            return -1;
        }
        if (!component.empty() && component != ".")
            components.push_back(component);
    }
    if (components.empty())
        return ::openat(rootFd, ".", flags);
    // The walk closes each folder it leaves, so it starts from a duplicate and the caller's rootFd
    // stays open.
    int current = ::fcntl(rootFd, F_DUPFD_CLOEXEC, 0);
    for (std::size_t i = 0; current >= 0 && i + 1 < components.size(); ++i) {
        struct stat info {};
        int next = -1;
        // With O_DIRECTORY and O_NOFOLLOW a link would fail as ENOTDIR; looking first yields
        // ELOOP, which openFailure() reports as leading outside. A link that appears after the
        // look is still refused by the open.
        if (::fstatat(current, components[i].c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(info.st_mode))
            errno = ELOOP;
        else
            next = ::openat(current, components[i].c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        // close() may overwrite errno, which callers read when the result is -1.
        const int saved = errno;
        ::close(current);
        errno = saved;
        current = next;
    }
    if (current < 0)
        return -1;
    const int fd = ::openat(current, components.back().c_str(), flags);
    const int saved = errno;
    ::close(current);
    errno = saved;
    return fd;
}

FileError openFailure(int errnoValue, const fs::path& path)
{
    if (errnoValue == ELOOP || errnoValue == EXDEV)
        return FileError::outsideRoot(path);
    if (errnoValue == ENOTDIR)
        return FileError::notFolder(path);
    return FileError::fromErrno(errnoValue, FileError::Kind::readFailed, path);
}


void syncFolder(const fs::path& folder)
{
    // Best effort: when this runs, the rename has already taken effect, so a failure here isn't
    // reported.
    FileDescriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.get() >= 0)
        ::fsync(fd.get());
}

bool containsNul(const fs::path& path)
{
    // System calls stop at the first NUL, so a path holding one would name a different, shorter
    // path than the one checked.
    return path.native().find('\0') != std::string::npos;
}

} // namespace

int writeAll(int fd, std::string_view contents)
{
    const char* data = contents.data();
    std::size_t left = contents.size();
    // write() may take fewer bytes than asked: of 100, a count of 60 moves `data` on and leaves 40
    // for the next round.
    while (left > 0) {
        const ssize_t count = ::write(fd, data, left);
        if (count < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        data += count;
        left -= static_cast<std::size_t>(count);
    }
    return 0;
}

std::string readOpenedFile(int fd, const fs::path& path, std::size_t maxBytes)
{
    return readOpened<std::string>(fd, path, maxBytes);
}

FileError::FileError(Kind kind, fs::path path, int errnoValue, std::size_t limit)
    : m_kind(kind)
    , m_path(std::move(path))
    , m_errno(errnoValue)
    , m_limit(limit)
{
}

FileError FileError::fromErrno(int errnoValue, Kind fallback, fs::path path)
{
    // These errno values name the cause better than the fallback and override it; the rest, such
    // as ENOSPC, keep it. The errno itself is stored either way, for description().
    Kind kind = fallback;
    if (errnoValue == ENOENT)
        kind = Kind::notFound;
    else if (errnoValue == EACCES || errnoValue == EPERM)
        kind = Kind::permissionDenied;
    else if (errnoValue == EEXIST)
        kind = Kind::alreadyExists;
    return FileError(kind, std::move(path), errnoValue);
}

FileError FileError::tooLarge(fs::path path, std::size_t limit)
{
    return FileError(Kind::tooLarge, std::move(path), 0, limit);
}

FileError FileError::notRegularFile(fs::path path)
{
    return FileError(Kind::notRegularFile, std::move(path));
}

FileError FileError::notFolder(fs::path path)
{
    return FileError(Kind::notFolder, std::move(path));
}

FileError FileError::alreadyExists(fs::path path)
{
    return FileError(Kind::alreadyExists, std::move(path), EEXIST);
}

FileError FileError::outsideRoot(fs::path path)
{
    return FileError(Kind::outsideRoot, std::move(path));
}

std::string FileError::description() const
{
    std::string text;
    switch (m_kind) {
    case Kind::notFound:
        text = tr("The file “%1” doesn't exist.");
        break;
    case Kind::permissionDenied:
        text = tr("You don't have permission to access “%1”.");
        break;
    case Kind::tooLarge:
        text = replaced(tr("The file “%1” is too large (the limit is %2)."), "%2", sizeText(m_limit));
        break;
    case Kind::notRegularFile:
        text = tr("“%1” is not a regular file.");
        break;
    case Kind::notFolder:
        text = tr("“%1” is not a folder.");
        break;
    case Kind::alreadyExists:
        text = tr("“%1” already exists.");
        break;
    case Kind::outsideRoot:
        text = tr("The path “%1” leads outside its folder.");
        break;
    case Kind::readFailed:
        text = replaced(tr("The file “%1” could not be read: %2."), "%2", std::strerror(m_errno));
        break;
    case Kind::writeFailed:
        text = replaced(tr("The file “%1” could not be saved: %2."), "%2", std::strerror(m_errno));
        break;
    }
    // The path goes in last because it may hold any text: for a file named "50%2.txt", filling %1
    // first would let the %2 step hit the name.
    return replaced(std::move(text), "%1", m_path.string());
}

OpenedFile openRegularFile(const fs::path& path)
{
    // O_NONBLOCK so that opening a FIFO with no writer returns at once; fstat refuses it next.
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (fd.get() < 0)
        throw FileError::fromErrno(errno, errno == EISDIR ? FileError::Kind::notRegularFile : FileError::Kind::readFailed, path);
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0)
        throw FileError::fromErrno(errno, FileError::Kind::readFailed, path);
    if (!S_ISREG(info.st_mode))
        throw FileError::notRegularFile(path);
    // release() hands the descriptor to the caller, who must close it; up to here the local owner
    // closes it on a throw.
    return {fd.release(), static_cast<std::uint64_t>(info.st_size)};
}

std::string readFile(const fs::path& path, std::size_t maxBytes)
{
    return readWhole<std::string>(path, maxBytes);
}

Bytes readFileBytes(const fs::path& path, std::size_t maxBytes)
{
    return readWhole<Bytes>(path, maxBytes);
}

bool isWriteInFlight(std::string_view fileName)
{
    constexpr std::string_view marker = ".tmp-";
    if (fileName.size() < 2 || fileName.front() != '.')
        return false;
    // writeFileAtomically() names its temporaries "." + name + ".tmp-" + hex digits. rfind picks
    // the last marker, since the name itself may contain one, and at < 2 demands at least one
    // character of name. ".a.tmp-1f" has at = 2 and matches; ".tmp-1f" has at = 0 and doesn't.
    const auto at = fileName.rfind(marker);
    if (at == std::string_view::npos || at < 2)
        return false;
    const auto random = fileName.substr(at + marker.size());
    return !random.empty() && std::ranges::all_of(random, [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') || c == '-';
    });
}

void writeFileAtomically(const fs::path& path, std::string_view contents, mode_t newFileMode)
{
    if (containsNul(path) || path.filename().empty())
        throw FileError::notRegularFile(path);
    const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");

    bool keepMode = false;
    struct stat existing {};
    if (::stat(path.c_str(), &existing) == 0) {
        if (!S_ISREG(existing.st_mode))
            throw FileError::notRegularFile(path);
        keepMode = true;
    } else if (errno != ENOENT) {
        throw FileError::fromErrno(errno, FileError::Kind::writeFailed, path);
    }

    // The temporary sits in the target's own folder because rename() cannot cross file systems.
    // Errors name `path`, since the temporary's name would mean nothing to the user.
    const fs::path temporary = folder / ("." + path.filename().string() + ".tmp-" + hexString(secureRandomBytes(8)));
    FileDescriptor fd(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, newFileMode & 07777));
    if (fd.get() < 0)
        throw FileError::fromErrno(errno, FileError::Kind::writeFailed, path);
    int failure = 0;
    // The umask applied to newFileMode in open(). A file being replaced passes on its old
    // permission bits instead, and fchmod sets them regardless of the umask.
    if (keepMode && ::fchmod(fd.get(), existing.st_mode & 07777) != 0)
        failure = errno;
    if (failure == 0)
        failure = writeAll(fd.get(), contents);
    // The data must reach the disk before the rename: otherwise a crash could leave the name
    // pointing at an empty or partial file. Each step runs only if the earlier ones succeeded, so
    // a failure before the rename leaves the old file untouched.
    if (failure == 0 && ::fsync(fd.get()) != 0)
        failure = errno;
    // release() comes first so that the destructor can't close the same number again, when another
    // thread may already have been given it.
    if (failure == 0 && ::close(fd.release()) != 0)
        failure = errno;
    if (failure == 0 && ::rename(temporary.c_str(), path.c_str()) != 0)
        failure = errno;
    if (failure != 0) {
        ::unlink(temporary.c_str());
        throw FileError::fromErrno(failure, FileError::Kind::writeFailed, path);
    }
    syncFolder(folder);
}

void renameNoReplace(const fs::path& from, const fs::path& to)
{
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return;
    int failure = errno;
    if (failure == EINVAL) {
        // Some file systems lack the flag; a hard link cannot replace either (files only).
        struct stat info {};
        // link() fails with EEXIST when `to` is taken, so the check and the claim are one step.
        // Both names exist until the unlink. Folders cannot be hard-linked and keep the EINVAL.
        if (::lstat(from.c_str(), &info) == 0 && !S_ISDIR(info.st_mode)) {
            if (::link(from.c_str(), to.c_str()) == 0) {
                ::unlink(from.c_str());
                return;
            }
            failure = errno;
        }
    }
    if (failure == EEXIST || failure == ENOTEMPTY)
        throw FileError::alreadyExists(to);
    throw FileError::fromErrno(failure, FileError::Kind::writeFailed, failure == ENOENT ? from : to);
}

// Checks by name, as things stand at this moment. For "a/b" below a root without a, lstat on a
// gives ENOENT and b is accepted without a look, though a ".." further on is still refused. Links
// are refused even if their target lies inside the root; the root itself isn't examined.
bool isInside(const fs::path& root, const fs::path& relative)
{
    if (relative.empty() || relative.is_absolute() || containsNul(relative))
        return false;
    fs::path current = root;
    bool namesSomething = false;
    bool checking = true;   // stops at the first component that doesn't exist yet
    for (const auto& component : relative) {
        if (component == "..")
            return false;
        if (component.empty() || component == ".")
            continue;
        namesSomething = true;
        current /= component;
        if (!checking)
            continue;
        struct stat info {};
        if (::lstat(current.c_str(), &info) != 0) {
            if (errno == ENOENT || errno == ENOTDIR) {
                checking = false;
                continue;
            }
            return false;   // cannot verify
        }
        if (S_ISLNK(info.st_mode))
            return false;
    }
    // A path such as "." runs through the loop without naming anything and yields false, so the
    // root itself is not accepted as something inside it.
    return namesSomething;
}

fs::path pathInside(const fs::path& root, const fs::path& relative)
{
    if (!isInside(root, relative))
        throw FileError::outsideRoot(relative);
    return root / relative;
}

namespace {

// Creates what is missing with 0700; existing parents are left as they are.
void createMissingFolders(const fs::path& folder)
{
    if (::mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST)
        return;
    // For "/a/b/c" with only "/a" present, mkdir gives ENOENT, the recursion makes "/a/b" and the
    // second mkdir makes c. EEXIST there means somebody else made it meanwhile. Comparing with
    // parent_path ends the recursion at "/".
    if (errno == ENOENT && folder.has_parent_path() && folder.parent_path() != folder) {
        createMissingFolders(folder.parent_path());
        if (::mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST)
            return;
    }
    throw FileError::fromErrno(errno, FileError::Kind::writeFailed, folder);
}

} // namespace

void createPrivateFolder(const fs::path& folder)
{
    if (folder.empty())
        return;
    createMissingFolders(folder.lexically_normal());
    struct stat info {};
    if (::lstat(folder.c_str(), &info) != 0)
        throw FileError::fromErrno(errno, FileError::Kind::writeFailed, folder);
    // mkdir's EEXIST also covers a file or a link of that name, so the type is settled here,
    // before chmod() could follow a link.
    if (!S_ISDIR(info.st_mode))
        throw FileError::notFolder(folder);
    if (::chmod(folder.c_str(), 0700) != 0)
        throw FileError::fromErrno(errno, FileError::Kind::writeFailed, folder);
}

FolderTree::FolderTree(const fs::path& root)
    : m_root(root)
{
    // The root itself may be a link, since O_NOFOLLOW is left out. Later opens start from this
    // descriptor, so renaming the root doesn't redirect them.
    m_fd = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOCTTY);
    if (m_fd < 0)
        throw openFailure(errno, root);
}

FolderTree::~FolderTree()
{
    ::close(m_fd);
}

int FolderTree::open(std::string_view relative, int flags) const
{
    return openBeneath(m_fd, relative, flags);
}

// Visits a folder's whole sorted listing before going into its subfolders. A false from `visit`
// keeps the walk out of that folder and has no effect for other types. A folder that can't be
// opened or read to the end is reported to `failed`, none of its entries are visited, and the walk
// goes on.
void FolderTree::walk(const Visit& visit, const Failure& failed) const
{
    struct Listed {
        std::string name;
        Entry::Type type;
    };
    // Folders still to list: each is opened from the root by its path and closed once listed,
    // so no descriptor is held per level.
    std::vector<std::string> pending {""};
    std::vector<Listed> listed;
    while (!pending.empty()) {
        const std::string folder = std::move(pending.back());
        pending.pop_back();
        listed.clear();
        const int fd = open(folder, O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_NOCTTY);
        if (fd < 0) {
            failed(folder, openFailure(errno, m_root / folder));
            continue;
        }
        DIR* stream = ::fdopendir(fd);
        if (!stream) {
            const int saved = errno;
            ::close(fd);
            failed(folder, openFailure(saved, m_root / folder));
            continue;
        }
        int failure = 0;
        while (true) {
            errno = 0;
            const dirent* found = ::readdir(stream);
            if (!found) {
                failure = errno;
                break;
            }
            const std::string_view name = found->d_name;
            if (name == "." || name == "..")
                continue;
            unsigned char type = found->d_type;
            // Some file systems leave d_type unset, so the entry is looked up without following
            // links; if that fails too, it is listed as other.
            if (type == DT_UNKNOWN) {
                struct stat info {};
                if (::fstatat(::dirfd(stream), found->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0)
                    type = S_ISDIR(info.st_mode) ? DT_DIR : S_ISREG(info.st_mode) ? DT_REG : S_ISLNK(info.st_mode) ? DT_LNK : DT_UNKNOWN;
            }
            listed.push_back({std::string(name), type == DT_DIR   ? Entry::Type::folder
                                                 : type == DT_REG ? Entry::Type::file
                                                 : type == DT_LNK ? Entry::Type::link
                                                                  : Entry::Type::other});
        }
        ::closedir(stream);
        if (failure != 0) {
            failed(folder, FileError::fromErrno(failure, FileError::Kind::readFailed, m_root / folder));
            continue;
        }
        std::sort(listed.begin(), listed.end(), [](const Listed& a, const Listed& b) { return a.name < b.name; });
        // Marks where this folder's additions begin, as only they are reversed: pending [x] plus a
        // and b becomes [x, b, a], and pop_back() takes a.
        const std::size_t firstNew = pending.size();
        for (auto& entry : listed) {
            // Braces evaluate left to right, so the relative path is built before entry.name is
            // moved from.
            Entry visited {folder.empty() ? entry.name : folder + "/" + entry.name, std::move(entry.name), entry.type};
            if (visit(visited) && visited.type == Entry::Type::folder)
                pending.push_back(std::move(visited.relative));
        }
        // The stack takes the first-named subfolder next.
        std::reverse(pending.begin() + static_cast<std::ptrdiff_t>(firstNew), pending.end());
    }
}

std::string FolderTree::readFile(std::string_view relative, std::size_t maxBytes) const
{
    const fs::path path = m_root / relative;
    // O_NONBLOCK so that opening a FIFO with no writer returns at once; fstat refuses it next.
    FileDescriptor fd(open(relative, O_RDONLY | O_NONBLOCK | O_NOCTTY));
    if (fd.get() < 0)
        throw errno == EISDIR ? FileError::notRegularFile(path) : openFailure(errno, path);
    return readOpened<std::string>(fd.get(), path, maxBytes);
}

Bytes readFileBytesInside(const fs::path& root, std::string_view relative, std::size_t maxBytes)
{
    const auto text = FolderTree(root).readFile(relative, maxBytes);
    return Bytes(text.begin(), text.end());
}

fs::path createExclusivePrivateFolder(const fs::path& parent, const std::string& namePrefix)
{
    for (int attempt = 0; attempt < 16; ++attempt) {
        const auto folder = parent / (namePrefix + uppercased(UUID::random().string().substr(0, 8)));
        // One mkdir that fails on an existing name: nobody else can have prepared this folder.
        if (::mkdir(folder.c_str(), 0700) != 0) {
            if (errno == EEXIST)
                continue;
            throw FileError::fromErrno(errno, FileError::Kind::writeFailed, folder);
        }
        // The new folder must be a real one, owned by this user and exactly 0700. The 07777 mask
        // also catches a set-group-ID bit inherited from the parent, which chmod then clears.
        struct stat info {};
        // The umask may have taken bits away; it never adds any.
        if (::lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid()
            || ((info.st_mode & 07777) != 0700 && ::chmod(folder.c_str(), 0700) != 0)) {
            const int error = errno;
            ::rmdir(folder.c_str());
            throw FileError::fromErrno(error, FileError::Kind::writeFailed, folder);
        }
        return folder;
    }
    throw FileError::alreadyExists(parent / namePrefix);
}

void makePrivate(const fs::path& path)
{
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0)
        throw FileError::fromErrno(errno, FileError::Kind::writeFailed, path);
    // chmod() follows links, so a link is refused before its target's mode could be changed.
    if (S_ISLNK(info.st_mode) || !(S_ISDIR(info.st_mode) || S_ISREG(info.st_mode)))
        throw FileError::notRegularFile(path);
    if (::chmod(path.c_str(), S_ISDIR(info.st_mode) ? 0700 : 0600) != 0)
        throw FileError::fromErrno(errno, FileError::Kind::writeFailed, path);
}

} // namespace KelvorPlatform
