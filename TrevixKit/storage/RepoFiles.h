#pragma once
#include <TrevixKit/git/GitStatus.h>
#include <TrevixKit/model/Collection.h>
#include <TrevixKit/model/JSONValue.h>
#include <TrevixKit/model/VariableEnvironment.h>
#include <TrevixKit/storage/BrokenFile.h>
#include <TrevixKit/storage/DiskConflict.h>
#include <TrevixKit/storage/SpaceLayout.h>
#include <TrevixKit/storage/Unit.h>
#include <TrevixKit/storage/WorkspaceFiles.h>
#include <TrevixKit/v3/CollectionV3.h>
#include <TrevixKit/v3/SavePlan.h>
#include <platform/Error.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace TrevixKit {

// The pull's field merge (TrevixKit/merge/FieldMerge.h).
struct FieldMerge;
struct FieldChoice;
using FieldChoices = std::map<std::string, FieldChoice>;

struct V3SaveStaging;

// The files of a team space that lives in a git repository: the chosen Collection v2.1 files,
// environment files (JSON or YAML), the globals file and Collection v3 folders, read and
// written in place; and, in the space's local folder on this computer, the maps that keep ids,
// former paths and values kept only here across launches ("ids.json", "file-ids.json",
// "former-paths.json", "on-this-mac.json").
//
// One operation at a time, on the window's thread or on the store's in a copy of the store.
// Nothing here follows a symbolic link, reads more than WorkspaceFiles::maxFileBytes from one
// file, or writes outside the space folder and the local folder; a move or a new file never
// replaces an entry.
class RepoFiles {
public:
    // A save found its file changed on disk since it was read or written: a chosen file's
    // path, or a Collection v3 folder's path, "/" and the file inside it.
    class ChangedOnDisk final : public KelvorPlatform::Error {
    public:
        explicit ChangedOnDisk(std::string path) : path(std::move(path)) {}
        std::string path;
        std::string description() const override;
    };

    // What was last read from, or written to, a chosen path.
    struct Known {
        std::string disk;                                   // empty for a folder
        std::optional<CollectionV3::FolderFiles> folder;    // a Collection v3 folder's files
        std::vector<std::string> unread;                    // its links, leftovers and unreadable entries
        std::optional<Collection> collection;
        std::optional<VariableEnvironment> environment;
        std::map<std::string, std::string> itemPaths;       // item id -> path in the folder
        // Set by a Collection v3 save: the local records (remembered ids, former paths, values
        // kept on this computer) were made from this state; and, `settled`, saving it unchanged
        // plans nothing. Any other way to a state leaves both unset.
        bool recorded = false;
        bool settled = false;
    };

    // What a chosen path holds now.
    struct OnDisk {
        enum class Kind { file, folder, unusable };
        Kind kind = Kind::file;
        std::string file;
        CollectionV3::FolderScan folder;
        std::string problem;   // unusable: why the path is not read (a link, an unreadable folder)

        static OnDisk ofFile(std::string bytes);
        static OnDisk ofFolder(CollectionV3::FolderScan scan);
        static OnDisk ofProblem(std::string problem);
        // The sorted "kind:path" texts of a folder's entries that were not read.
        std::vector<std::string> unread() const;
        bool operator==(const OnDisk&) const;
    };
    using Snapshot = std::map<std::string, OnDisk>;

    // The files of an item moved out of a Collection v3 folder, until its new collection is saved.
    struct V3Carry {
        Item item;
        CollectionV3::FolderFiles files;           // by path in the source folder
        std::map<std::string, std::string> paths;  // item id -> path in the source folder
        std::string dir;                           // the item's folder in the source, "" at its top
    };
    // The file an item moved out of a Collection v2.1 file, until its new collection is saved.
    struct Carry {
        std::string original;
        Collection base;
    };
    struct CollectionCopy {
        std::string source;
        std::map<std::string, std::string> items;   // copied item id -> source item id
    };

    struct Parsed {
        std::vector<Collection> collections;
        std::vector<VariableEnvironment> environments;
        std::optional<VariableEnvironment> globals;
        std::vector<BrokenFile> broken;
    };
    struct Reloaded {
        Parsed parsed;
        std::vector<Collection> collections;
        std::vector<VariableEnvironment> environments;
        std::optional<VariableEnvironment> globals;
        std::vector<DiskConflict> conflicts;
    };
    struct V3Read {
        Collection collection;
        std::vector<BrokenFile> broken;
        std::map<std::string, std::string> paths;
    };

    enum class JSONKind { collection, environment, neither };

    // What a Collection v3 folder's items keep on this computer: remembered ids, former paths and
    // values kept on this computer.
    struct V3Records {
        std::map<std::string, std::string> ids;
        std::map<std::string, std::string> formerPaths;
        std::map<std::string, JSONValue> onThisMac;
        bool operator==(const V3Records&) const = default;
    };

    using StringMap = std::map<std::string, std::string>;
    using NestedMap = std::map<std::string, StringMap>;

    // Reads the four local files (a missing or damaged one leaves its map empty); reads no
    // repository file and never fails. Collection v3 saves and the local files change the disk
    // through `operations`.
    RepoFiles(std::filesystem::path root, std::vector<std::string> chosen, std::filesystem::path local,
              KelvorPlatform::FileOperations& operations = KelvorPlatform::FileOperations::system());

    const std::filesystem::path& root() const { return m_root; }
    const std::vector<std::string>& chosen() const { return m_chosen; }
    // The user's new choice; the next reading or reload follows it.
    void setChosen(std::vector<std::string> chosen) { m_chosen = std::move(chosen); }
    const StringMap& fileIDs() const { return m_fileIDs; }
    const std::map<std::string, Known>& known() const { return m_known; }
    const StringMap& paths() const { return m_paths; }
    const std::set<std::string>& v3() const { return m_v3; }
    const NestedMap& remembered() const { return m_remembered; }
    const NestedMap& formerPaths() const { return m_formerPaths; }
    const std::map<std::string, std::map<std::string, JSONValue>>& onThisMac() const { return m_onThisMac; }
    const std::map<std::string, std::vector<BrokenFile>>& brokenV3() const { return m_brokenV3; }
    const std::map<std::string, Carry>& carries() const { return m_carries; }
    const std::map<std::string, V3Carry>& v3Carries() const { return m_v3Carries; }
    bool hasRead() const { return m_hasRead; }
    // A load sets this itself before its full read.
    void markRead() { m_hasRead = true; }

    // Filled by the application's operations, used by the saves; memory only.
    NestedMap& pendingCopies() { return m_pendingCopies; }
    std::map<std::string, CollectionCopy>& collectionCopies() { return m_collectionCopies; }
    std::set<std::string>& newV3() { return m_newV3; }

    // Lookups on what was last read; they never read.
    std::optional<Collection> baseCollection(std::string_view id) const;
    std::optional<VariableEnvironment> baseEnvironment(std::string_view id) const;
    // The bytes of the regular file at a path of the space (no link followed); none when absent
    // or unreadable.
    std::optional<std::string> contents(std::string_view path) const;

    // Recognising files. Pure unless said otherwise.
    static JSONKind isCollectionOrEnvironment(std::string_view data);
    static bool isV3Folder(const CollectionV3::FolderFiles& files);
    static bool isV3Folder(const std::vector<std::string>& paths);
    // Whether a chosen path names a folder: it ends in none of ".json", ".yaml", ".yml".
    static bool isFolderPath(std::string_view path);
    std::optional<std::string> globalsPath() const;
    // A free folder path for a new Collection v3 collection beside `near` (a chosen folder
    // path), else in "postman/collections". Looks at the disk.
    std::string newV3FolderPath(std::string_view name, const std::optional<std::string>& near) const;
    static std::map<std::string, std::vector<Unit>> unitsByParent(const std::vector<Unit>& units);
    static std::vector<std::string> itemFilePaths(const StringMap& paths, const std::set<std::string>& folders);
    static std::vector<std::pair<std::string, std::string>> renamingKeys(const StringMap& map, const StringMap& keys);

    // Reading.
    // `tidy`: what a kill left is cleaned up first (a Collection v3 folder's copy built half-way,
    // a folder's save cut off). Only the first reading tidies: a reread may run on the store's
    // thread while a save this process makes on the window's thread has such a copy or save
    // under way.
    Snapshot diskSnapshot(bool tidy = true) const;
    Parsed read(const Snapshot& snapshot, const std::map<std::string, Collection>& bases);
    Collection readCollectionFile(std::string_view data, const std::string& path) const;
    V3Read readV3Folder(const CollectionV3::FolderScan& scan, const std::string& path) const;

    // Rereading after changes on disk, joined with the application's versions; none when
    // nothing changed on disk and force is false. Never throws.
    std::optional<Reloaded> reload(const std::vector<Collection>& collections,
                                   const std::vector<VariableEnvironment>& environments,
                                   const std::optional<VariableEnvironment>& globals, bool force);
    static std::pair<std::optional<Collection>, std::vector<SpaceLayout::Conflict>>
    mergeReloaded(const std::optional<Collection>& base, const std::optional<Collection>& mine,
                  const std::optional<Collection>& theirs);
    static VariableEnvironment mergeReloadedEnvironment(const VariableEnvironment& theirs,
                                                        const std::optional<VariableEnvironment>& mine,
                                                        const std::map<std::string, VariableEnvironment>& bases,
                                                        std::vector<DiskConflict>& conflicts);
    // The environment with every secret value the reference does not hold emptied.
    static VariableEnvironment keepingSecretValues(VariableEnvironment environment, const VariableEnvironment& reference);
    // A collection put together from merged units, siblings in the order of the side that
    // reordered them. None without a collection unit for the id.
    static std::optional<Collection> collection(const UnitMap& units, std::string_view id,
                                                const std::optional<Collection>& base,
                                                const std::optional<Collection>& mine,
                                                const std::optional<Collection>& theirs);

    // A whole Collection v2.1 file changed on both sides of a pull, merged unit by unit (ids and
    // labels of conflicts prefixed by the unit) and written into theirs' text. None when a side is
    // missing or a version, a unit or the result does not read or write. Pure.
    static std::optional<FieldMerge> mergeCollectionFile(std::string_view path, const std::optional<std::string>& base,
                                                         const std::optional<std::string>& mine,
                                                         const std::optional<std::string>& theirs,
                                                         const FieldChoices& choices);

    // Saving. Throw ChangedOnDisk, the writers' errors and FileError.
    // `staged`: the collection's Collection v3 save as stageV3 planned it from this collection,
    // prepared since; committed when the files it compared are unchanged on disk, else the save
    // plans again. The caller sees that nothing else changed the store in between.
    void save(const Collection& collection, V3SaveStaging* staged = nullptr);
    // Plans the save of a Collection v3 folder's collection ahead, for its slow part to be made
    // by V3SaveStaging::prepare on any thread; false (nothing to plan ahead) for any other save,
    // one that changes nothing, or one that carries items in from other folders.
    bool stageV3(const Collection& collection, V3SaveStaging& staging);
    void createCollectionFile(const Collection& collection, const std::string& path);
    bool hasFile(std::string_view id) const;
    std::string newFilePath(std::string_view name, BrokenFile::Kind kind) const;
    void writeFile(std::string_view data, const std::string& path) const;
    void rememberItemIDs(const Collection& collection, const std::string& path);
    void saveRemembered() const;
    void saveEnvironment(const VariableEnvironment& environment);
    void createEnvironmentFile(const VariableEnvironment& environment, const std::string& path);
    // Drops the path of a collection or environment from what is chosen and known; the file stays.
    void forget(std::string_view id);
    std::string newV3EnvironmentPath(std::string_view name) const;

    // Collection v3 folders.
    // `where`, when given, is the path the folder's files are in for now (a new folder built
    // under a hidden name); the records and ids still follow `folder`.
    void saveV3(const Collection& collection, const std::string& folder, const std::optional<std::string>& where = std::nullopt,
                V3SaveStaging* staged = nullptr);
    void createV3(const Collection& collection);
    void saveV3Copy(const Collection& collection, const std::string& source, const StringMap& items);
    // Whether a collection without a folder yet is to become one.
    bool willBeV3(std::string_view id) const;
    // Items duplicated inside a Collection v3 collection: their files are copied at its next save.
    void addPendingCopies(const StringMap& pairs, std::string_view collectionID);
    // Secret values the base does not hold for the key are blanked.
    static std::vector<KeyValue> keepingStoredSecrets(std::vector<KeyValue> variables, const std::vector<KeyValue>& base);

    // Lookups for git.
    std::map<std::string, WorkspaceFiles::FileUnit> units(const std::vector<std::string>& paths);
    // New path -> old path of the item files (and request resources) that renames produced.
    StringMap renamedFiles(const std::vector<GitChange>& changes);
    std::optional<std::pair<std::string, CollectionV3::Owner>> v3Owner(std::string_view id) const;
    bool hasV3Folder() const;

    // Moved items and disk versions.
    void carryMovedItem(const std::string& itemID, std::string_view from, const StringMap& newIDs);
    // Every regular file below the folder by relative path; links are neither followed nor read.
    static CollectionV3::FolderFiles readFolder(const std::filesystem::path& folder);
    static CollectionV3::FolderFiles filesUnder(const CollectionV3::FolderFiles& files, std::string_view a,
                                                const std::optional<std::string>& b);
    static Collection revertingUnit(std::string_view unitID, const Collection& collection, const Collection& disk);

private:
    friend struct V3SaveStaging;
    void readOnDemand();
    const Known* knownFor(std::string_view id) const;
    void keepFileIDs();
    // A path the store gives an id outside a full read (a file or folder it makes) has the id
    // kept in "file-ids.json" before the disk changes: a Collection v3 folder or environment
    // file holds no id of its own, and the next launch would read it under one made from its
    // path. Gives the entry the path had, for restoreFileID when the making fails.
    std::optional<std::string> keepFileID(const std::string& path, const std::string& id);
    void restoreFileID(const std::string& path, const std::string& id, const std::optional<std::string>& former);
    // `make` with the id kept for the path first, and taken back when the making throws.
    template<class Make>
    void makeKeepingFileID(const std::string& path, const std::string& id, Make&& make)
    {
        const auto former = keepFileID(path, id);
        try {
            std::forward<Make>(make)();
        } catch (...) {
            restoreFileID(path, id, former);
            throw;
        }
    }
    void writeLocalMap(const std::filesystem::path& file, const JSONValue& value) const;
    // Whether something is at the path, its name compared by folded key with its folder's
    // entries (the disk is case-sensitive, the names a user sees are not).
    bool exists(const std::string& path) const;
    bool isTaken(const std::string& candidate) const;
    void createFile(std::string_view data, const std::string& path) const;
    void patchCollectionFile(const Collection& collection, const std::string& path);
    // Throws ChangedOnDisk for the first file the plan touches that is not as last read, or that
    // it would create and someone else made. With `compared`, the files it must find as last
    // read are taken as compared already.
    void checkPlan(const CollectionV3::SavePlan& plan, const std::string& folder, const CollectionV3::FolderFiles& files,
                   bool compared = false) const;
    // The files a plan must find as last read: under what it moves, removes or copies, and
    // those it writes or deletes.
    static std::set<std::string> filesToCompare(const CollectionV3::SavePlan& plan, const CollectionV3::FolderFiles& files);
    // A staged save's committing half: true once its change is in place and the store follows
    // it; false, having changed nothing, when the disk is no longer as it was prepared for.
    bool commitStagedV3(const Collection& collection, const std::string& folder, V3SaveStaging& staged);
    // The end of every Collection v3 save: the plan's files and paths become the last-read state,
    // the records are kept.
    void settleV3Save(const std::string& folder, Collection edited, CollectionV3::SavePlan plan, V3Records records,
                      bool recordsChange, bool carried, V3SaveStaging* staged = nullptr);
    V3Records v3Records(const std::string& folder) const;
    static StringMap rememberedV3IDs(const Collection& collection, const std::string& folder, const StringMap& paths);
    // `stored`: the folder's former paths as recorded.
    static StringMap formerPathsAfter(const Collection& collection, const StringMap& stored, const StringMap& old, const StringMap& now);
    // A staged save's records and the record files they change, made from what it took of the
    // store's maps; any thread.
    static void makeRecords(V3SaveStaging& staging);
    static std::map<std::string, JSONValue> onThisMacOf(const Collection& collection);
    // Keeps the records, writing the local files whose maps changed (putting in place those a
    // staged save wrote ahead).
    void keepV3Records(const std::string& folder, V3Records records, V3SaveStaging* staged = nullptr);

    // A save's records are noted before its folder changes, with a digest of the files it leaves;
    // the next reading keeps them when the folder holds exactly those files.
    static std::string keptFilesDigest(const CollectionV3::FolderFiles& files);
    void notePendingRecords(const std::string& folder, const std::string& digest, const V3Records& records);
    void notePendingEntry(const std::string& folder, JSONValue entry, V3SaveStaging* staged = nullptr);
    static JSONValue pendingEntry(const std::string& digest, const V3Records& records);
    static JSONValue pendingValue(const std::map<std::string, JSONValue>& pending);
    void dropPendingRecords(const std::string& folder);
    void settlePendingRecords(const std::string& folder, const CollectionV3::FolderFiles& files);
    void writePendingRecords();
    void registerFolder(const std::string& id, const std::string& folder, Known known);
    void copyFolder(const std::string& from, const std::string& to) const;

    std::filesystem::path m_root;
    std::vector<std::string> m_chosen;
    std::filesystem::path m_local;
    std::filesystem::path m_idsFile;
    std::filesystem::path m_fileIDsFile;
    std::filesystem::path m_formerPathsFile;
    std::filesystem::path m_onThisMacFile;
    std::filesystem::path m_pendingFile;
    KelvorPlatform::FileOperations* m_operations;
    std::map<std::string, JSONValue> m_pendingRecords;
    StringMap m_fileIDs;
    std::map<std::string, Known> m_known;
    StringMap m_paths;
    std::set<std::string> m_v3;
    std::map<std::string, std::map<std::string, JSONValue>> m_onThisMac;
    NestedMap m_pendingCopies;
    std::map<std::string, CollectionCopy> m_collectionCopies;
    std::set<std::string> m_newV3;
    std::map<std::string, Carry> m_carries;
    std::map<std::string, V3Carry> m_v3Carries;
    std::map<std::string, std::vector<BrokenFile>> m_brokenV3;
    // The globals as their file last held them, while the repository's globals file is missing:
    // what the file is merged against when it comes back, so an edit it couldn't take is kept.
    std::optional<VariableEnvironment> m_goneGlobals;
    NestedMap m_remembered;
    NestedMap m_formerPaths;
    // The collection a Collection v3 save last replaced: the next save copies into its storage.
    std::optional<Collection> m_spareCollection;
    bool m_hasRead = false;
};

// A Collection v3 folder's save planned ahead by RepoFiles::stageV3 on the store's thread: the
// plan and the records it leaves. prepare() makes its slow part on any thread, touching nothing
// of the store: the files the plan must find as last read are read and compared, and the plan's
// change is staged (copies made, new contents written and synced) short of its commit. The
// save commits it while the store and those files are as they were; a change no save committed
// goes with its staging, its staging folder removed.
struct V3SaveStaging {
    // A file of the local records written ahead under a hidden name beside it.
    struct LocalWrite {
        std::filesystem::path target, temporary;
        JSONValue value;   // made into bytes by prepare
        bool written = false;
    };
    struct Check {
        std::string path;    // in the collection folder
        std::string bytes;   // as last read
        std::optional<WorkspaceFiles::Staging::Identity> unchanged;   // set when the disk held them
    };

    V3SaveStaging() = default;
    V3SaveStaging(const V3SaveStaging&) = delete;
    V3SaveStaging& operator=(const V3SaveStaging&) = delete;
    // Removes the local files written ahead that no save put in place; its change's staging
    // folder goes with the change.
    ~V3SaveStaging();

    // Any thread; never throws: what fails here is done again by the save, which reports it.
    void prepare() noexcept;

    std::string id, folder;
    std::filesystem::path root, folderURL;
    KelvorPlatform::FileOperations* operations = nullptr;
    Collection edited;
    CollectionV3::SavePlan plan;
    RepoFiles::V3Records records;
    bool recordsChange = false;
    std::vector<Check> checks;
    std::vector<bool> takenTargets;      // of the plan's move and copy targets, as planned
    std::optional<std::string> digest;   // of the kept files the plan leaves, when the records change
    // What the records are made from on the worker: the store's maps as planned, the folder's
    // own entries apart.
    struct RecordInputs {
        bool samePlaces = false;                   // the same tree at the same paths as last recorded
        std::map<std::string, std::string> lastPaths;
        RepoFiles::V3Records before;
        RepoFiles::NestedMap otherIDs, otherFormerPaths;
        std::map<std::string, std::map<std::string, JSONValue>> otherOnThisMac;
        std::map<std::string, JSONValue> pendingOthers;
    } inputs;
    // When the records change: the note made before the folder changes, and the record files
    // (ids, former paths, values kept on this computer) of the maps that change, written ahead.
    std::filesystem::path local;
    JSONValue pendingEntry;
    std::optional<LocalWrite> pendingNote;
    enum RecordFile { idsRecord, formerPathsRecord, onThisMacRecord };
    std::array<LocalWrite, 3> recordWrites;   // by RecordFile
    std::unique_ptr<KelvorPlatform::StagedChange> change;
    bool prepared = false;
    // Set by WorkspaceFiles::stage: the collection it was planned from and the keyring's reach.
    const void* source = nullptr;
    bool withSecrets = true;
};

} // namespace TrevixKit
