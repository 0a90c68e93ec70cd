#pragma once
// A temporary copy of a hand-written space and its local folder for store tests.
#include <TrevixKit/execution/MemorySecretStore.h>
#include <TrevixKit/storage/WorkspaceFiles.h>
#include <platform/FileOperations.h>

#include <algorithm>
#include <filesystem>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace TrevixKit::Testing {

// A GET request item, and a folder item, with fixed ids.
Item request(std::string id, std::string name, std::optional<std::int64_t> seq = std::nullopt);
Item folder(std::string id, std::string name, std::vector<Item> children, std::optional<std::int64_t> seq = std::nullopt);
// The names of a list of items, in order.
std::vector<std::string> names(const std::vector<Item>& items);

// Stands for the process dying: no file error, so nothing catches it on the way out.
struct Crash {};

// The real file system until the armed call: it and every later call throw Crash, so nothing
// more reaches the disk, as when the process is killed there.
class DyingOperations final : public KelvorPlatform::FileOperations {
public:
    explicit DyingOperations(KelvorPlatform::FileOperations& real = KelvorPlatform::FileOperations::system()) : m_real(real) {}

    // Counts from here; the call-th call from now on dies (none when 0).
    void arm(std::size_t call)
    {
        m_calls = 0;
        m_dieAt = call == 0 ? std::numeric_limits<std::size_t>::max() : call;
    }
    std::size_t calls() const { return m_calls; }

    Status status(const std::filesystem::path& path) override { return tick(), m_real.status(path); }
    std::vector<std::string> list(const std::filesystem::path& folder) override { return tick(), m_real.list(folder); }
    void makeFolder(const std::filesystem::path& path) override { tick(), m_real.makeFolder(path); }
    void writeNewFile(const std::filesystem::path& path, std::string_view bytes, mode_t mode) override { tick(), m_real.writeNewFile(path, bytes, mode); }
    std::string readFile(const std::filesystem::path& path, std::size_t maxBytes) override { return tick(), m_real.readFile(path, maxBytes); }
    void append(const std::filesystem::path& path, std::string_view bytes) override { tick(), m_real.append(path, bytes); }
    void copyEntry(const std::filesystem::path& from, const std::filesystem::path& to) override { tick(), m_real.copyEntry(from, to); }
    void move(const std::filesystem::path& from, const std::filesystem::path& to) override { tick(), m_real.move(from, to); }
    void replace(const std::filesystem::path& from, const std::filesystem::path& to) override { tick(), m_real.replace(from, to); }
    void link(const std::filesystem::path& from, const std::filesystem::path& to) override { tick(), m_real.link(from, to); }
    void setMode(const std::filesystem::path& path, mode_t mode) override { tick(), m_real.setMode(path, mode); }
    void removeTree(const std::filesystem::path& path) override { tick(), m_real.removeTree(path); }
    void syncFolder(const std::filesystem::path& folder) override { tick(), m_real.syncFolder(folder); }

private:
    void tick()
    {
        if (++m_calls >= m_dieAt)
            throw Crash {};
    }

    KelvorPlatform::FileOperations& m_real;
    std::size_t m_calls = 0;
    std::size_t m_dieAt = std::numeric_limits<std::size_t>::max();
};

// The real file system, noting the files written below one folder: a save that only renames
// what was written ahead writes none there (a change's journal apart).
class CountingOperations final : public KelvorPlatform::FileOperations {
public:
    explicit CountingOperations(std::filesystem::path below) : m_below(std::move(below)) {}
    std::vector<std::filesystem::path> written;
    // The files written that are no staged change's journal.
    std::size_t contentsWritten() const
    {
        return std::size_t(std::count_if(written.begin(), written.end(), [](const auto& path) { return path.filename() != "journal.tmp"; }));
    }

    Status status(const std::filesystem::path& path) override { return m_real.status(path); }
    std::vector<std::string> list(const std::filesystem::path& folder) override { return m_real.list(folder); }
    void makeFolder(const std::filesystem::path& path) override { m_real.makeFolder(path); }
    void writeNewFile(const std::filesystem::path& path, std::string_view bytes, mode_t mode) override
    {
        if (path.string().starts_with(m_below.string() + "/"))
            written.push_back(path);
        m_real.writeNewFile(path, bytes, mode);
    }
    std::string readFile(const std::filesystem::path& path, std::size_t maxBytes) override { return m_real.readFile(path, maxBytes); }
    void append(const std::filesystem::path& path, std::string_view bytes) override { m_real.append(path, bytes); }
    void copyEntry(const std::filesystem::path& from, const std::filesystem::path& to) override { m_real.copyEntry(from, to); }
    void move(const std::filesystem::path& from, const std::filesystem::path& to) override { m_real.move(from, to); }
    void replace(const std::filesystem::path& from, const std::filesystem::path& to) override { m_real.replace(from, to); }
    void link(const std::filesystem::path& from, const std::filesystem::path& to) override { m_real.link(from, to); }
    void setMode(const std::filesystem::path& path, mode_t mode) override { m_real.setMode(path, mode); }
    void removeTree(const std::filesystem::path& path) override { m_real.removeTree(path); }
    void syncFolder(const std::filesystem::path& folder) override { m_real.syncFolder(folder); }

private:
    std::filesystem::path m_below;
    KelvorPlatform::FileOperations& m_real = KelvorPlatform::FileOperations::system();
};

// The first item of that name, at any depth; null when there is none.
inline Item* itemNamed(std::vector<Item>& items, const std::string& name)
{
    for (auto& item : items) {
        if (item.name == name)
            return &item;
        if (item.children)
            if (Item* found = itemNamed(*item.children, name))
                return found;
    }
    return nullptr;
}

class SpaceFolder {
public:
    // An empty space, or a copy of tests/fixtures/<fixture>.
    explicit SpaceFolder(const std::string& fixture = {});
    ~SpaceFolder();
    SpaceFolder(const SpaceFolder&) = delete;
    SpaceFolder& operator=(const SpaceFolder&) = delete;

    const std::filesystem::path& root() const { return m_root; }
    const std::filesystem::path& local() const { return m_local; }
    std::filesystem::path path(const std::string& relative) const { return m_root / relative; }

    std::string read(const std::string& relative) const;
    void write(const std::string& relative, const std::string& text) const;
    bool exists(const std::string& relative) const;

    // Every entry below the space: relative path -> (inode, change time, size); folders too.
    using Snapshot = std::map<std::string, std::tuple<unsigned long, long long, long long>>;
    Snapshot snapshot() const;
    // Whether any entry's name starts with the temporary move prefix.
    bool hasMoveLeftovers() const;

private:
    std::filesystem::path m_base;
    std::filesystem::path m_root;
    std::filesystem::path m_local;
};

// Adds the ids of the items and of everything under them.
inline void collectIDs(const std::vector<Item>& items, std::set<std::string>& ids)
{
    for (const auto& item : items) {
        ids.insert(item.id);
        if (item.children)
            collectIDs(*item.children, ids);
    }
}

} // namespace TrevixKit::Testing
