/*
 * Builds items with fixed ids and gives each SpaceFolder a throwaway directory that holds a space
 * and the path of a local folder beside it. The constructor makes the directory and fills the
 * space, the file helpers then work on paths relative to the space's root, and the destructor
 * deletes the whole directory. Two snapshots that compare equal show that nothing in between
 * touched the tree.
 */
#include "WorkspaceFilesSupport.h"

#include <platform/Files.h>

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace TrevixKit::Testing {

Item request(std::string id, std::string name, std::optional<std::int64_t> seq)
{
    // The URL copies id here, before the next line moves from it; the two lines can't be swapped.
    Item item(std::move(name), Request("GET", "https://example.com/" + id));
    item.id = std::move(id);
    item.seq = seq;
    return item;
}

Item folder(std::string id, std::string name, std::vector<Item> children, std::optional<std::int64_t> seq)
{
    Item item = Item::folder(std::move(name), std::move(children));
    item.id = std::move(id);
    item.seq = seq;
    return item;
}

std::vector<std::string> names(const std::vector<Item>& items)
{
    std::vector<std::string> result;
    for (const auto& item : items)
        result.push_back(item.name);
    return result;
}

SpaceFolder::SpaceFolder(const std::string& fixture)
{
    std::string pattern = (fs::temp_directory_path() / "kt-space-XXXXXX").string();
    // mkdtemp writes the chosen name over the X's in pattern, so pattern is the real path only
    // after this call.
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    m_base = pattern;
    m_root = m_base / "space";
    m_local = m_base / "local";
    if (fixture.empty())
        fs::create_directories(m_root);
    else
        fs::copy(fs::path(KT_SOURCE_DIR) / "tests/fixtures" / fixture, m_root, fs::copy_options::recursive);
}

SpaceFolder::~SpaceFolder()
{
    std::error_code error;
    // The overload with an error code keeps the destructor from throwing.
    fs::remove_all(m_base, error);
}

std::string SpaceFolder::read(const std::string& relative) const
{
    return KelvorPlatform::readFile(m_root / relative, 1 << 20);
}

void SpaceFolder::write(const std::string& relative, const std::string& text) const
{
    fs::create_directories((m_root / relative).parent_path());
    std::ofstream(m_root / relative, std::ios::binary | std::ios::trunc) << text;
}

bool SpaceFolder::exists(const std::string& relative) const
{
    // lstat does not follow links, so a dangling link still counts as existing.
    struct stat info {};
    return ::lstat((m_root / relative).c_str(), &info) == 0;
}

SpaceFolder::Snapshot SpaceFolder::snapshot() const
{
    Snapshot result;
    for (const auto& entry : fs::recursive_directory_iterator(m_root)) {
        struct stat info {};
        ::lstat(entry.path().c_str(), &info);
        // A folder's change time moves whenever an entry is added or removed inside it, so folders
        // are compared by inode alone.
        const bool folder = S_ISDIR(info.st_mode);
        result[fs::relative(entry.path(), m_root).string()] = {
            info.st_ino, folder ? 0 : info.st_ctim.tv_sec * 1000000000LL + info.st_ctim.tv_nsec, folder ? 0 : info.st_size};
    }
    return result;
}

bool SpaceFolder::hasMoveLeftovers() const
{
    for (const auto& entry : fs::recursive_directory_iterator(m_root)) {
        if (entry.path().filename().string().starts_with(".kelvortrevix-move-"))
            return true;
    }
    return false;
}

} // namespace TrevixKit::Testing
