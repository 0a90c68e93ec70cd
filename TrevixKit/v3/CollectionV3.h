#pragma once
#include <TrevixKit/model/Collection.h>
#include <TrevixKit/model/Item.h>
#include <TrevixKit/model/JSONValue.h>
#include <TrevixKit/storage/BrokenFile.h>
#include <TrevixKit/v3/SavedMessage.h>
#include <TrevixKit/v3/YAML.h>
#include <platform/Error.h>
#include <platform/Files.h>

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

// The Collection v3 folder format: a collection as a folder of YAML files. Everything here is
// a pure function of its arguments except readFolder, scanFolder and collectionName, which read
// the disk. Any thread.
namespace TrevixKit {
class YAMLTree;
}

namespace TrevixKit::CollectionV3 {

inline constexpr std::string_view collectionsFolder = "postman/collections";
inline constexpr std::string_view environmentsFolder = "postman/environments";
inline constexpr std::string_view globalsFolder = "postman/globals";
inline constexpr std::string_view globalsFileName = "workspace.globals.yaml";

// ---- Names and paths

// A name every common file system accepts: each run of forbidden characters (/ \ : * ? " < > |,
// control and format characters, line breaks) becomes one "-", at most 64 characters are kept,
// the empty name becomes "Untitled"; with `taken` (lower-cased names) not empty, "-1", "-2", ...
// is appended until the lower-cased name is free.
std::string safeName(std::string_view name, const std::set<std::string>& taken = {});
// Drops empty and "." segments; ".." removes the segment before it (kept when there is none).
std::string normalizedPath(std::string_view path);
// "<folder>/.resources/definition.yaml", or ".resources/definition.yaml" for the empty folder.
std::string definitionPath(std::string_view folder);
// "<folder>/.resources/<stem>.resources" of a request file "<folder>/<stem>.request.yaml".
std::string resourcesFolder(std::string_view requestPath);

// ---- Connection settings in request files

// How one setting maps between the application (seconds, MiB) and the file (ms, bytes).
enum class SettingConversion { boolean, string, duration, integer, size, mqttVersion, tries };

struct SettingField {
    std::string setting;
    std::vector<std::string> path;   // one or two keys from the file's root
    SettingConversion conversion;
    // The setting, and "reconnect" as well for a tries row.
    std::vector<std::string> coveredNames() const;
};

using SettingLookup = std::function<std::optional<JSONValue>(const std::vector<std::string>& path, SettingConversion)>;
using FileValues = std::map<std::vector<std::string>, JSONValue>;

const std::vector<SettingField>& settingFields(Connection::Kind);
std::set<std::string> coveredSettings(Connection::Kind);
// Application settings from a file, through the lookup (called once per row, in table order).
std::map<std::string, JSONValue> settings(Connection::Kind, const SettingLookup& lookup);
std::map<std::string, JSONValue> settings(Connection::Kind, const FileValues& fileValues);
// The settings that the rows with exactly this key path give for a file's value there (none:
// the file has no value at the path).
std::map<std::string, JSONValue> settings(Connection::Kind, const std::vector<std::string>& path, const YAMLTree* value);
// The file values of a connection's settings, keyed by key path.
FileValues fileValues(Connection::Kind, const std::map<std::string, JSONValue>& settings);
// The order of keys inside "settings" by "$kind", and inside MQTT "properties".
const std::map<std::string, std::vector<std::string>>& settingsKeyOrder();
// The file's value at a key path for a conversion: a bool, a string or a number.
std::optional<JSONValue> settingValue(const YAML& root, const std::vector<std::string>& path, SettingConversion);

// ---- Request files

// The item of a request file (its root, a mapping), named `name` unless the file names it.
// Connections get no saved messages.
Item requestItem(const YAML& yaml, std::string_view name);
// The same; `messages` is called once, only for WebSocket, Socket.IO and MQTT files.
Item requestItem(const YAML& yaml, std::string_view name, const std::function<std::vector<SavedMessage>()>& messages);

// ---- Folders

// Relative path ("/"-separated) to file bytes.
using FolderFiles = std::map<std::string, std::string>;

// Files and folders directly in each folder path ("" is the collection folder).
struct FolderIndex {
    struct Entry {
        std::vector<std::string> files;
        std::set<std::string> folders;
    };
    std::map<std::string, Entry> folders;

    static FolderIndex of(const FolderFiles&);
    const Entry* entry(std::string_view folder) const;
};

// What a folder on disk holds: the files read, and the entries that are not read but must be
// shown (symbolic links, leftovers of a save that stopped half-way, what could not be read),
// relative to the folder.
struct FolderScan {
    struct Unreadable {
        std::string relative;
        bool isFolder = false;
        KelvorPlatform::FileError error;
    };

    FolderFiles files;
    std::vector<std::string> links;
    std::vector<std::string> leftovers;
    std::vector<std::string> leftoverFolders;
    std::vector<Unreadable> unreadable;
};

// Larger kept files are not read (they show as unreadable), and one read takes in so much in all.
struct FolderLimits {
    std::size_t fileBytes = std::size_t(64) << 20;
    std::size_t folderBytes = std::size_t(256) << 20;
};

// A collection folder whose kept files add up to more than one read takes in.
class FolderTooLarge final : public KelvorPlatform::Error {
public:
    FolderTooLarge(std::filesystem::path folder, std::size_t limit) : m_folder(std::move(folder)), m_limit(limit) {}
    std::string description() const override;

private:
    std::filesystem::path m_folder;
    std::size_t m_limit;
};

// Every definition, request and message file below the folder, not entering "examples" folders
// of resources folders or ".git". Symbolic links are never followed. A missing folder holds
// nothing; a folder below it or a kept file that can't be read is listed as unreadable.
// Throws FolderTooLarge, and FileError when the folder itself can't be listed.
FolderScan scanFolder(const std::filesystem::path& folder, const FolderLimits& limits = {});
// Whether scanFolder and read take an item at the path (relative to the collection folder): no
// folder on the way, or the folder itself, is hidden; a request's name ends in ".request.yaml"
// and lies outside the temporary names a save leaves behind.
bool readsAsItem(std::string_view path, bool isFolder);
// The files of scanFolder; anything unreadable fails the read with its FileError.
FolderFiles readFolder(const std::filesystem::path& folder, const FolderLimits& limits = {});

struct Read {
    Collection collection;
    std::vector<BrokenFile> broken;
    std::map<std::string, std::string> paths;   // item id to its folder or request file path
};

// The collection in the files; `path` is the collection folder relative to the space.
Read read(const FolderFiles& files, std::string_view path);
// The same, with the links and leftovers of the scan reported as broken files.
Read readScan(const FolderScan& scan, std::string_view path);
bool isCollectionFolder(const FolderFiles& files);
// The name its definition gives, else the folder's last component.
std::string collectionName(const std::filesystem::path& folder);

bool isGlobalsPath(std::string_view path);
std::string displayName(std::string_view path);
std::string fileDisplayName(std::string_view path);

// ---- Owners of paths inside a collection folder

class Owner {
public:
    enum class Kind { collection, folder, request, other };

    Owner() = default;
    // The item that owns a path relative to the collection folder.
    explicit Owner(std::string_view path);
    static Owner collection() { return Owner(Kind::collection, {}); }
    static Owner folder(std::string folderPathWithSlash) { return Owner(Kind::folder, std::move(folderPathWithSlash)); }
    static Owner request(std::string requestPath) { return Owner(Kind::request, std::move(requestPath)); }
    static Owner other() { return Owner(Kind::other, {}); }

    Kind kind() const { return m_kind; }
    // The folder path with its trailing "/", or the request file path; empty otherwise.
    const std::string& payload() const { return m_payload; }
    // The file that holds the owner's own fields; none for other.
    std::optional<std::string> filePath() const;

    bool operator==(const Owner&) const = default;
    auto operator<=>(const Owner&) const = default;

private:
    Owner(Kind kind, std::string payload) : m_kind(kind), m_payload(std::move(payload)) {}
    Kind m_kind = Kind::other;
    std::string m_payload;
};

// A definition file, or a request file outside any resources folder.
bool isItemFile(std::string_view path);
// Same kind, method and URL.
bool sameRequest(const YAML& a, const YAML& b);
// The name in the file, else the folder's or request file's own name.
std::optional<std::string> requestName(std::string_view data, const Owner& owner);
// The first candidate whose request file stem equals the safe name of the file's "name",
// ignoring case.
std::optional<std::string> requestPath(std::string_view data, const std::vector<std::string>& candidates,
                                       std::string_view folder);

} // namespace TrevixKit::CollectionV3

template<>
struct std::hash<TrevixKit::CollectionV3::Owner> {
    std::size_t operator()(const TrevixKit::CollectionV3::Owner& owner) const noexcept
    {
        return std::hash<std::string>()(owner.payload()) ^ (static_cast<std::size_t>(owner.kind()) << 1);
    }
};
