#pragma once
#include <TrevixKit/model/Collection.h>
#include <TrevixKit/model/CodingOptions.h>
#include <TrevixKit/model/StableID.h>
#include <TrevixKit/model/VariableEnvironment.h>
#include <TrevixKit/storage/BrokenFile.h>
#include <TrevixKit/storage/Unit.h>

#include <map>
#include <set>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include <string>
#include <string_view>

namespace TrevixKit {

// The coding flag of the files of a space folder.
inline constexpr std::string_view spaceFileFlag = CodingOptions::isSpaceFileKey;

// The on-disk layout of a space.
namespace SpaceLayout {

// The stable identifier of a key (kept with the collection model, which settles item ids).
using TrevixKit::stableID;

// The last non-empty component of a "/"-separated path ("Users" for "Users/"); the whole text
// when it has none.
std::string lastComponent(std::string_view path);

// Whether the bytes hold git's conflict markers: a line starting "<<<<<<< " and a line
// starting ">>>>>>> ". Invalid UTF-8 is read as replacement characters.
bool hasConflictMarkers(std::string_view bytes);

// A collection's own settings as a space folder keeps them; the items are not part of it.
struct CollectionSettings {
    Collection collection;

    static CollectionSettings decode(const JSONValue&, const CodingOptions&);
    JSONValue encode(const CodingOptions&) const;
    // The bytes of "_collection.json"; throws the writer's error.
    std::string spaceFileData() const;

    bool operator==(const CollectionSettings&) const = default;
};

// The settings record of a space folder, read with the space-file flag; throws JSONReadError
// or DecodingError.
CollectionSettings decodeCollectionSettings(std::string_view bytes);

// One file of a collection in the personal layout.
using TrevixKit::Unit;

// Ids and file names. Pure; any thread.

// The candidate when it is not empty and not in use, else stableID(key), hashed again while
// taken. The result is added to `used`.
std::string uniqueID(std::string_view candidate, std::string_view key, std::unordered_set<std::string>& used);
// The file or folder name (without extension) made from an item's name: bidi controls and
// zero-width characters dropped, NFC, characters a file name cannot hold as "-", spaces
// trimmed, a leading "." as "_", "Untitled" when empty, at most 200 bytes of whole characters.
std::string safeFileName(std::string_view name);
// Whether an existing file name still fits a safe name: the same stem, or the stem, a space
// and a whole number above 1; ".json" for files, nothing for folders.
bool fileName(std::string_view existing, std::string_view safeName, bool isFolder);

struct NameEntry {
    std::string id;
    std::string name;
    bool isFolder = false;
};
// The names of the entries of one folder: the current names of the `kept` entries (items not
// renamed since they were read) stay whatever they are, current names that still fit come
// next, the others get the safe name, numbered " 2", " 3"... while its name key is taken.
// "_collection.json" and "_folder.json" are always taken.
std::unordered_map<std::string, std::string> fileNames(const std::vector<NameEntry>& entries,
                                                      const std::unordered_map<std::string, std::string>& current,
                                                      std::unordered_set<std::string> used,
                                                      const std::unordered_set<std::string>& kept = {});

// A request file's item; an item with neither a request nor a connection gets the blank GET
// request. Throws the reader's error.
Item requestItem(std::string_view bytes);
// An item file's item as written, without the blank request. Throws the reader's error.
Item itemFromJSON(std::string_view bytes);

// Units. Pure; any thread.

// The units of a collection: its settings, then every item (folders without their children).
// Throws the writer's error when a unit's bytes cannot be made.
UnitMap units(const Collection&);
// The collection put together from its units; none without a settings unit for the id.
std::optional<Collection> collection(const UnitMap& units, std::string_view id);
// Whether two items' own files (without children) hold the same bytes.
bool sameContent(const Item&, const Item&);
bool sameContentIgnoringOrder(const Item&, const Item&);
// Whether a change left a collection's own settings (its items aside), or an item's own fields
// (its children aside), exactly as they were: equal, and the same bytes in the space's files,
// since equality takes a text typed in another Unicode form as the same, and that is a change
// to save.
// The collection's own settings: a copy without its items.
Collection withoutItems(const Collection&);
bool unchangedSettings(const Collection& before, const Collection& after);
bool unchangedOwnFields(const Item& before, const Item& after);

// A unit changed both in the application and on disk.
struct Conflict {
    std::string unitID;
    std::string name;
    bool deletedOnDisk = false;
    bool operator==(const Conflict&) const = default;
};
// The three-way merge of a collection's units: one-sided changes win, a change in the
// application against a change or deletion on disk keeps the application's unit and is a
// conflict. Conflicts come sorted by name.
std::pair<UnitMap, std::vector<Conflict>> merge(const UnitMap& base, const UnitMap& mine, const UnitMap& theirs);

// The personal layout reader. Pure; any thread.

// Relative path ("collections/A/a.json") to the file's bytes.
using FileMap = std::map<std::string, std::string>;

struct ReadResult {
    std::vector<Collection> collections;   // by name, file-browser order
    std::vector<VariableEnvironment> environments;
    std::vector<BrokenFile> broken;        // in reading order
    std::unordered_map<std::string, std::string> paths;      // id -> folder or file path
    std::unordered_map<std::string, std::string> rendered;   // file path -> this application's bytes
    std::set<std::string> untouchable;
    // Items whose file holds no order number, with the number the reading gave them.
    std::unordered_map<std::string, std::int64_t> unnumbered;
};
// Which renderings a reading makes: every file's, or the environments' only (a caller that
// needs a collection's later makes them from the collection read, with renderCollection).
enum class Rendering { all, environmentsOnly };
// Reads the ".json" files of "collections/" and "environments/". Never fails: a file that
// cannot be used is a broken row.
ReadResult read(const FileMap& files, Rendering rendering = Rendering::all);
// This application's bytes of each file of a collection, by file path, for its units at the
// paths (id -> folder or file path) the reading gave them. Throws the units' error.
void renderCollection(const Collection& collection, const std::unordered_map<std::string, std::string>& paths,
                      std::unordered_map<std::string, std::string>& rendered);

} // namespace SpaceLayout
} // namespace TrevixKit
