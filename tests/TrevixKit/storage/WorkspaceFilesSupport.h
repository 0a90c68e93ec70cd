#pragma once
// A temporary copy of a hand-written space and its local folder for store tests.
#include <TrevixKit/execution/MemorySecretStore.h>
#include <TrevixKit/storage/WorkspaceFiles.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <tuple>

namespace TrevixKit::Testing {

// A GET request item, and a folder item, with fixed ids.
Item request(std::string id, std::string name, std::optional<std::int64_t> seq = std::nullopt);
Item folder(std::string id, std::string name, std::vector<Item> children, std::optional<std::int64_t> seq = std::nullopt);
// The names of a list of items, in order.
std::vector<std::string> names(const std::vector<Item>& items);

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

} // namespace TrevixKit::Testing
