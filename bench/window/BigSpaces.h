#pragma once
// Big spaces and documents for the window benchmark, written straight in the space's file
// format: each collection's files are the bytes the program itself writes for it (its units),
// so that opening the space finds nothing to rewrite.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

namespace KtBench {

// Writes a collection of `folders` folders of `perFolder` requests into
// <space>/collections/<name>/; returns its request count. Folder f is "Folder <f>", request r
// of it "Request <f>-<r>" (ids from `id`).
std::size_t writeCollection(const std::filesystem::path& space, const std::string& name, const std::string& id, int folders,
                            int perFolder);
// The bytes of a request's own file as the program writes it: a GET of `url` named `name`,
// its id `id`, placed by `seq` among its neighbours.
std::string requestFile(const std::string& name, const std::string& id, std::int64_t seq, const std::string& url);
// One collection with one WebSocket connection "Echo" to `url`.
void writeConnectionCollection(const std::filesystem::path& space, const std::string& name, const std::string& url);

// The request files of a collection folder (every .json file below it but the settings files).
std::size_t requestFiles(const std::filesystem::path& collection);
// Whether every request file below the folder is whole: it holds one JSON object, its last
// non-blank byte closes it.
bool filesWhole(const std::filesystem::path& collection, std::string* problem);

// A Collection v2.1 document named `name` of `folders` folders of `perFolder` requests.
std::string collectionV21(const std::string& name, int folders, int perFolder);
// An OpenAPI 3 document titled `title` of `operations` GET operations in `tags` tags.
std::string openAPI(const std::string& title, int operations, int tags);

} // namespace KtBench
