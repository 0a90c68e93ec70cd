#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

// Picks, without parsing, the files worth offering as a mock's OpenAPI document: by extension,
// kind and size, and a byte scan for a top-level "openapi" or "swagger" key. Any thread; the
// first two touch the disk.
namespace TrevixMock::MockFileFinder {

inline constexpr std::int64_t maximumSize = 67108864;   // 64 MiB

// The paths (relative to `folder`) the file test accepts, in the order given.
std::vector<std::string> openAPIFiles(const std::vector<std::string>& paths, const std::filesystem::path& folder);
// Never throws: every failure is false.
bool isOpenAPIFile(const std::string& path, const std::filesystem::path& folder);
bool looksLikeOpenAPI(std::string_view bytes, bool json);

} // namespace TrevixMock::MockFileFinder
