#pragma once
#include <platform/Bytes.h>
#include <platform/Error.h>

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace KelvorPlatform {

class FileError final : public Error {
public:
    enum class Kind { notFound, permissionDenied, tooLarge, notRegularFile, notFolder, alreadyExists, outsideRoot, readFailed, writeFailed };

    // Picks the kind from errno (not found, permission denied), else `fallback`.
    static FileError fromErrno(int errnoValue, Kind fallback, std::filesystem::path);
    static FileError tooLarge(std::filesystem::path, std::size_t limit);
    static FileError notRegularFile(std::filesystem::path);
    static FileError notFolder(std::filesystem::path);
    static FileError alreadyExists(std::filesystem::path);
    static FileError outsideRoot(std::filesystem::path);

    Kind kind() const { return m_kind; }
    const std::filesystem::path& path() const { return m_path; }
    int systemError() const { return m_errno; }   // 0 when not from a system call
    std::string description() const override;

private:
    FileError(Kind, std::filesystem::path, int errnoValue = 0, std::size_t limit = 0);
    Kind m_kind;
    std::filesystem::path m_path;
    int m_errno = 0;
    std::size_t m_limit = 0;
};

// Reads a whole regular file (symlinks followed). Throws FileError: tooLarge when it holds
// more than maxBytes, notRegularFile for folders, FIFOs and devices (refused without
// blocking), notFound, permissionDenied, readFailed.
std::string readFile(const std::filesystem::path&, std::size_t maxBytes);
Bytes readFileBytes(const std::filesystem::path&, std::size_t maxBytes);

// A regular file opened for reading: its descriptor (the caller's to close) and its size then.
struct OpenedFile {
    int descriptor = -1;
    std::uint64_t size = 0;
};
// Opens a regular file (symlinks followed) without waiting on what the path names: a FIFO with
// no writer, a device, a socket or a folder is refused. Throws FileError: notRegularFile,
// notFound, permissionDenied, readFailed.
OpenedFile openRegularFile(const std::filesystem::path&);

// A folder opened for reading what lies below it without ever following a symbolic link: every
// open resolves beneath the folder and refuses a link in any component. However deep the
// folder goes, it holds two descriptors at most (its own and the one of the folder being listed).
class FolderTree {
public:
    struct Entry {
        enum class Type { file, folder, link, other };
        std::string relative;   // "/"-separated, from the folder
        std::string name;
        Type type;
    };
    // Returns whether to enter a folder entry (ignored for the others).
    using Visit = std::function<bool(const Entry&)>;
    // A folder below the root that could not be opened or listed, with why.
    using Failure = std::function<void(const std::string& relative, const FileError&)>;

    // Throws FileError: notFound when there is nothing at the path, notFolder when it is no folder.
    explicit FolderTree(const std::filesystem::path& root);
    ~FolderTree();
    FolderTree(const FolderTree&) = delete;
    FolderTree& operator=(const FolderTree&) = delete;

    const std::filesystem::path& root() const { return m_root; }

    // Every entry below the root, a folder's entries (by name) before those of its subfolders.
    // A folder that can't be opened or listed goes to `failed`, and the walk goes on.
    void walk(const Visit& visit, const Failure& failed) const;
    // The bytes of the regular file at `relative`. Throws FileError as readFile does, and
    // outsideRoot for a path through a link or out of the folder.
    std::string readFile(std::string_view relative, std::size_t maxBytes) const;

private:
    int open(std::string_view relative, int flags) const;

    std::filesystem::path m_root;
    int m_fd = -1;
};

// The regular file at `relative` below `root`, read through FolderTree (no link followed);
// outsideRoot for a path through a link or out of the folder, else as readFile.
Bytes readFileBytesInside(const std::filesystem::path& root, std::string_view relative, std::size_t maxBytes);

// Replaces (or creates) a file so readers see the old or the new content, never a mix:
// a uniquely named temporary file in the same folder is written, synced and renamed over
// the target, then the folder is synced. An existing target keeps its permission bits;
// a new one gets newFileMode (less the umask). On failure the temporary file is removed
// and the target is untouched. Throws FileError.
void writeFileAtomically(const std::filesystem::path&, std::string_view contents, mode_t newFileMode = 0666);

// Whether a file name is that of a write still in flight: ".<name>.tmp-<random letters>", as
// this program's atomic writes name their temporary files. Such a file is gone a moment later.
bool isWriteInFlight(std::string_view fileName);

// Moves `from` to `to` only when `to` does not exist (atomically); alreadyExists otherwise.
void renameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to);

// Whether `relative` names something below `root` without escaping it: not absolute, no
// "..", no NUL, not empty, and no component that exists under root as a symlink (checked
// with lstat; components that don't exist yet are fine). The root itself is trusted.
bool isInside(const std::filesystem::path& root, const std::filesystem::path& relative);
// root / relative when isInside, else throws FileError::outsideRoot.
std::filesystem::path pathInside(const std::filesystem::path& root, const std::filesystem::path& relative);

// Creates the folder (and missing parents) with mode 0700; an existing folder is set to 0700.
// notFolder when the path is a file or a symlink.
void createPrivateFolder(const std::filesystem::path&);
// A new folder in `parent` named namePrefix + 8 random upper-case hex digits, made with one
// mkdir that fails on an existing name, then checked with lstat: a folder, ours, mode 0700.
// For sockets and temporary files in a shared folder. Throws FileError.
std::filesystem::path createExclusivePrivateFolder(const std::filesystem::path& parent, const std::string& namePrefix);
// Sets 0600 on a file or 0700 on a folder; refuses symlinks.
void makePrivate(const std::filesystem::path&);

} // namespace KelvorPlatform
