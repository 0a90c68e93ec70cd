/*
 * Makes the data that benchmarks of large spaces work on, and looks it over once it is on disk.
 * Space collections and single request files get their bytes from SpaceLayout::units, run on a
 * collection built in memory, so they follow the store's own layout. The connection collection and
 * the two import texts, Postman v2.1 and OpenAPI, are instead joined by hand as JSON strings. Two
 * readers walk a folder afterwards, one counting requests by file name, the other checking how
 * each JSON file begins and ends. Calls share no state but the file system.
 */
#include "BigSpaces.h"

#include <TrevixKit/storage/SpaceLayout.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>

namespace KtBench {

namespace fs = std::filesystem;
using namespace TrevixKit;

namespace {

// Replaces a file that is already there. fopen creates no folders, so callers make the parent
// first; a file that cannot be opened is passed over silently.
void writeFile(const fs::path& file, const std::string& bytes)
{
    if (std::FILE* out = std::fopen(file.c_str(), "wb")) {
        std::fwrite(bytes.data(), 1, bytes.size(), out);
        std::fclose(out);
    }
}

} // namespace

std::size_t writeCollection(const fs::path& space, const std::string& name, const std::string& id, int folders, int perFolder)
{
    Collection collection(name, {}, id);
    for (int f = 0; f < folders; ++f) {
        std::vector<Item> requests;
        requests.reserve(static_cast<std::size_t>(perFolder));
        for (int r = 0; r < perFolder; ++r) {
            // Request 7 of folder 3 gets "3-7", which keeps names and ids distinct across the
            // whole collection, not just within a folder.
            const std::string key = std::to_string(f) + "-" + std::to_string(r);
            Item request("Request " + key, Request("GET", "https://api.example.test/" + id + "/" + std::to_string(f) + "/items/"
                                                              + std::to_string(r) + "?page={{page}}",
                                                   {KeyValue("Accept", "application/json")}));
            request.id = id + "-request-" + key;
            // Rises with the position: the first request gets 1000, the third 3000. Folders are
            // numbered the same way.
            request.seq = (r + 1) * 1000;
            requests.push_back(std::move(request));
        }
        Item folder = Item::folder("Folder " + std::to_string(f), std::move(requests));
        folder.id = id + "-folder-" + std::to_string(f);
        folder.seq = (f + 1) * 1000;
        collection.items.push_back(std::move(folder));
    }
    // The units name their parents; folders are written before the requests they hold.
    const fs::path root = space / "collections" / name;
    fs::create_directories(root);
    std::map<std::string, fs::path> folderPaths;
    std::size_t written = 0;
    const UnitMap units = SpaceLayout::units(collection);
    // Folder paths are gathered in a pass of their own, so the request pass does not depend on the
    // order in which the map yields units.
    for (const auto& [unitID, unit] : units) {
        if (unit.kind == Unit::Kind::collection)
            writeFile(root / "_collection.json", unit.data);
        else if (unit.kind == Unit::Kind::folder) {
            // Joining straight to the root is enough because the folders built above are one level
            // deep.
            const fs::path folder = root / unit.item->name;
            fs::create_directories(folder);
            folderPaths[unit.id] = folder;
            writeFile(folder / "_folder.json", unit.data);
        }
    }
    for (const auto& [unitID, unit] : units) {
        if (unit.kind != Unit::Kind::request)
            continue;
        // A request that names no parent, or one that is not a known folder, lands in the root.
        const auto parent = folderPaths.find(unit.parentID.value_or(std::string()));
        writeFile((parent == folderPaths.end() ? root : parent->second) / (unit.item->name + ".json"), unit.data);
        ++written;
    }
    return written;
}

// Units are made from a whole collection, so the request is wrapped in a throwaway one and its
// unit's bytes are picked out. The result is empty if no request unit comes back.
std::string requestFile(const std::string& name, const std::string& id, std::int64_t seq, const std::string& url)
{
    Collection collection("Holder", {}, "holder");
    Item request(name, Request("GET", url, {KeyValue("Accept", "application/json")}));
    request.id = id;
    request.seq = seq;
    collection.items.push_back(std::move(request));
    for (const auto& [unitID, unit] : SpaceLayout::units(collection))
        if (unit.kind == Unit::Kind::request)
            return unit.data;
    return {};
}

// The name serves as folder name, JSON name and id prefix: "Live" gives the ids "Live-collection"
// and "Live-echo". Name and URL are pasted in as they are, so they must need no JSON escaping.
void writeConnectionCollection(const fs::path& space, const std::string& name, const std::string& url)
{
    const fs::path root = space / "collections" / name;
    fs::create_directories(root);
    writeFile(root / "_collection.json", "{\"name\": \"" + name + "\", \"id\": \"" + name + "-collection\"}\n");
    writeFile(root / "Echo.json", "{\"name\": \"Echo\", \"id\": \"" + name + "-echo\", \"websocket\": {\"url\": {\"raw\": \"" + url + "\"}}}\n");
}

// Goes by file names alone and opens nothing. A missing folder gives 0, and a walk that fails
// midway gives the count so far.
std::size_t requestFiles(const fs::path& collection)
{
    std::size_t count = 0;
    std::error_code error;
    for (fs::recursive_directory_iterator entry(collection, error), end; !error && entry != end; entry.increment(error)) {
        const std::string file = entry->path().filename().string();
        if (entry->is_regular_file() && file.ends_with(".json") && file != "_collection.json" && file != "_folder.json")
            ++count;
    }
    return count;
}

// Looks only at the outermost non-blank bytes and does not parse: a file ending in {"name": "Ec
// fails on its last byte. Stops at the first such file; `problem` may be null.
bool filesWhole(const fs::path& collection, std::string* problem)
{
    std::error_code error;
    for (fs::recursive_directory_iterator entry(collection, error), end; !error && entry != end; entry.increment(error)) {
        if (!entry->is_regular_file() || entry->path().extension() != ".json")
            continue;
        std::ifstream in(entry->path(), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const auto first = bytes.find_first_not_of(" \t\r\n");
        const auto last = bytes.find_last_not_of(" \t\r\n");
        // An empty or blank file has no first byte, and testing that first keeps both index reads
        // in range.
        if (first == std::string::npos || bytes[first] != '{' || bytes[last] != '}') {
            if (problem)
                *problem = entry->path().string() + " is not whole";
            return false;
        }
    }
    // The loop also ends when the walk itself fails, so the error tells a broken walk from a
    // finished one.
    if (error && problem)
        *problem = collection.string() + ": " + error.message();
    return !error;
}

std::string collectionV21(const std::string& name, int folders, int perFolder)
{
    std::string text = "{\"info\": {\"name\": \"" + name
                       + "\", \"schema\": \"https://schema.getpostman.com/json/collection/v2.1.0/collection.json\"},\n\"item\": [\n";
    for (int f = 0; f < folders; ++f) {
        text += "{\"name\": \"Folder " + std::to_string(f) + "\", \"item\": [\n";
        for (int r = 0; r < perFolder; ++r) {
            const std::string key = std::to_string(f) + "-" + std::to_string(r);
            text += "{\"name\": \"Request " + key + "\", \"request\": {\"method\": \"GET\", \"header\": [{\"key\": \"Accept\", \"value\": "
                    "\"application/json\"}], \"url\": {\"raw\": \"https://api.example.test/imported/"
                    + key + "\"}}}" + (r + 1 < perFolder ? ",\n" : "\n");
        }
        // JSON allows no trailing comma, so the last element goes without: of 3 folders, 0 and 1
        // get one. Zero folders leave a valid empty array.
        text += std::string("]}") + (f + 1 < folders ? ",\n" : "\n");
    }
    return text + "]}\n";
}

// Deals the tags out in turn: with 3 tags, operations 0 to 4 get Tag 0, 1, 2, 0, 1. `tags` must be
// at least 1 if there are operations, as it is a divisor.
std::string openAPI(const std::string& title, int operations, int tags)
{
    std::string text = "{\"openapi\": \"3.0.3\", \"info\": {\"title\": \"" + title
                       + "\", \"version\": \"1.0\"}, \"servers\": [{\"url\": \"https://api.example.test/v1\"}],\n\"paths\": {\n";
    for (int operation = 0; operation < operations; ++operation) {
        const std::string number = std::to_string(operation);
        text += "\"/things" + number + "\": {\"get\": {\"tags\": [\"Tag " + std::to_string(operation % tags) + "\"], \"summary\": \"Read thing "
                + number + "\", \"operationId\": \"readThing" + number + "\", \"responses\": {\"200\": {\"description\": \"ok\"}}}}"
                + (operation + 1 < operations ? ",\n" : "\n");
    }
    return text + "}}\n";
}

} // namespace KtBench
