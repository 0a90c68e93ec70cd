#pragma once
#include <platform/Files.h>

#include <sys/types.h>

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace KelvorPlatform {

// The file-system calls a multi-file save makes, behind one interface so that tests can make
// any single call fail, or stop everything dead as a crash would. Paths are full paths whose
// folders the caller has checked (pathInside); no call follows a symbolic link in the last
// component. Failures throw FileError. Any thread; the system implementation keeps no state.
class FileOperations {
public:
    struct Status {
        enum class Type { none, file, folder, link, other };
        Type type = Type::none;
        mode_t mode = 0;   // permission bits
        ino_t inode = 0;
        dev_t device = 0;
    };

    virtual ~FileOperations() = default;

    // lstat; none when nothing is there.
    virtual Status status(const std::filesystem::path&) = 0;
    // The names in a folder, without "." and "..".
    virtual std::vector<std::string> list(const std::filesystem::path& folder) = 0;
    // One new folder (0777 less the umask); alreadyExists when the name is taken.
    virtual void makeFolder(const std::filesystem::path&) = 0;
    // A new file holding the bytes, written and synced; alreadyExists when the name is taken.
    virtual void writeNewFile(const std::filesystem::path&, std::string_view bytes, mode_t mode = 0666) = 0;
    // A regular file's bytes, the last component not followed.
    virtual std::string readFile(const std::filesystem::path&, std::size_t maxBytes) = 0;
    // Appends to a file (made when missing) without syncing: a record that survives the
    // process, not the machine.
    virtual void append(const std::filesystem::path&, std::string_view bytes) = 0;
    // A copy of a regular file (synced, mode kept) or of a symbolic link (as a link) at a new name.
    virtual void copyEntry(const std::filesystem::path& from, const std::filesystem::path& to) = 0;
    // Renames only when the target name is free (alreadyExists otherwise).
    virtual void move(const std::filesystem::path& from, const std::filesystem::path& to) = 0;
    // Renames a file over the file at the target.
    virtual void replace(const std::filesystem::path& from, const std::filesystem::path& to) = 0;
    // A second name (hard link) for a file, at a free name.
    virtual void link(const std::filesystem::path& from, const std::filesystem::path& to) = 0;
    virtual void setMode(const std::filesystem::path&, mode_t mode) = 0;
    // Removes a file, a link or a whole folder tree (links inside are removed, never followed).
    virtual void removeTree(const std::filesystem::path&) = 0;
    // Flushes a folder's entries to the disk.
    virtual void syncFolder(const std::filesystem::path&) = 0;

    // The process's real file system.
    static FileOperations& system();
};

} // namespace KelvorPlatform
