#pragma once
#include <platform/Bytes.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace TrevixKit {

// A collection, environment or globals file found in a code repository. Paths are relative to
// the work-tree top; a Collection v3 collection is its folder. Reads below the top go through
// no link and take at most 64 MiB; what cannot be read that way counts as unreadable.
struct FoundFile {
    enum class Kind { collection, environment, globals };

    std::string path;
    Kind kind = Kind::collection;
    std::string name;   // shown; empty for the path-only candidates

    const std::string& id() const { return path; }

    // JSON contents: a Collection v2.1 collection or an environment; none otherwise.
    static std::optional<FoundFile> fromData(const std::string& path, std::string_view data);
    // A path whose kind is known, named from its file or folder.
    static FoundFile named(const std::string& path, Kind kind, const std::filesystem::path& top);
    // Any chosen path, always recognised (a collection named by its path at worst).
    static FoundFile recognised(const std::string& path, const std::filesystem::path& top);
    // Collection v3 folders, environments and globals among tracked paths, unnamed, by path.
    static std::vector<FoundFile> v3Candidates(const std::vector<std::string>& paths);
    static std::vector<FoundFile> v3Files(const std::vector<std::string>& paths, const std::filesystem::path& top);

    // JSON files read by a repository search are 1 byte to 10 MiB.
    static constexpr std::uintmax_t maxJSONBytes = 10'485'760;

    bool operator==(const FoundFile&) const = default;
};

} // namespace TrevixKit

template<>
struct std::hash<TrevixKit::FoundFile> {
    std::size_t operator()(const TrevixKit::FoundFile& file) const noexcept
    {
        return std::hash<std::string>()(file.path) ^ (std::hash<std::string>()(file.name) << 1) ^ static_cast<std::size_t>(file.kind);
    }
};
