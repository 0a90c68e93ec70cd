#pragma once
#include <TrevixKit/execution/SecretStore.h>
#include <TrevixKit/git/GitStatus.h>
#include <TrevixKit/model/Collection.h>
#include <TrevixKit/model/LocalValues.h>
#include <TrevixKit/model/VariableEnvironment.h>
#include <TrevixKit/storage/BrokenFile.h>
#include <TrevixKit/storage/DiskConflict.h>
#include <TrevixKit/storage/HistoryEntry.h>
#include <TrevixKit/storage/SpaceLayout.h>
#include <TrevixKit/v3/CollectionV3.h>
#include <platform/Error.h>
#include <platform/FileOperations.h>
#include <platform/StagedChange.h>

#include <atomic>
#include <cstdint>
#include <sys/types.h>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace TrevixKit {

class RepoFiles;
struct V3SaveStaging;

// A space's folders as the disk holds them: every file a reading reads, read.
struct FolderScan {
    SpaceLayout::FileMap files;
    std::set<std::string> others;
    std::vector<std::string> leftovers;   // files a stopped move left behind
};

// What one space file holds.
struct SpaceFileUnit {
    enum class Kind { collection, folder, request, environment, other };
    Kind kind = Kind::other;
    std::string id;
    std::optional<std::string> collectionID;
    bool operator==(const SpaceFileUnit&) const = default;
};

// For a file read or written: its bytes on disk, and what this application would write for
// the unit it holds (none when no unit maps to it).
struct KnownFile {
    std::string disk;
    std::optional<std::string> rendered;
};

// An entry a save parked under a temporary name on its way to another.
struct ParkedMove {
    std::string temporary, from, to;
};

// A value held by a unique pointer and copied with it: the copy holds a copy.
template<class T>
class Cloned {
public:
    Cloned() = default;
    Cloned(std::unique_ptr<T> held) : m_held(std::move(held)) {}
    Cloned(const Cloned& other) : m_held(other.m_held ? std::make_unique<T>(*other.m_held) : nullptr) {}
    Cloned& operator=(const Cloned& other)
    {
        if (this != &other)
            m_held = other.m_held ? std::make_unique<T>(*other.m_held) : nullptr;
        return *this;
    }
    Cloned(Cloned&&) noexcept = default;
    Cloned& operator=(Cloned&&) noexcept = default;
    T* get() const { return m_held.get(); }
    T* operator->() const { return m_held.get(); }
    T& operator*() const { return *m_held; }
    explicit operator bool() const { return m_held != nullptr; }
    bool operator==(std::nullptr_t) const { return m_held == nullptr; }

private:
    std::unique_ptr<T> m_held;
};

// What a store knows of its space: one value, copied whole for a job on the store's thread and
// taken over whole, so that whatever is added here is carried by construction.
struct WorkspaceState {
    using Units = std::unordered_map<std::string, SpaceFileUnit>;

    // What the keyring was last seen to hold, by a read or a write of this store; none before
    // the first that succeeded.
    mutable std::optional<SecretValues> m_heldSecrets;
    std::unordered_map<std::string, KnownFile> m_known;
    std::unordered_map<std::string, std::string> m_paths;
    std::map<std::string, Collection> m_base;
    // The units of a base a save wrote, kept so that the next save need not render it again;
    // gone whenever the base is replaced some other way.
    std::map<std::string, UnitMap> m_baseUnits;
    // Each environment as its file holds it, secret values included.
    std::map<std::string, VariableEnvironment> m_baseEnvironments;
    std::set<std::string> m_untouchable;
    std::unordered_map<std::string, std::string> m_virtual;
    // Collections read whose files' renderings are not made yet: only a save needs them.
    std::set<std::string> m_unrendered;
    // Items whose file holds no order number, with the number the reading gave them: while an
    // item keeps it, its file is written without one, as another program left it.
    std::unordered_map<std::string, std::int64_t> m_unnumbered;
    bool m_hasRead = false;
    bool m_secretsInOwnFiles = false;
    Cloned<RepoFiles> m_repo;
    // Counts what may change the files known (loads, rereads, saves, removals): the listing of
    // units by path is kept while it stays the same.
    std::uint64_t m_changes = 0;
    std::shared_ptr<const Units> m_units;
    std::uint64_t m_unitsAt = 0;
    std::vector<ParkedMove> m_parked;
};

// The files of the open space and the space's folder on this computer (globals, history, local
// values). A personal workspace (or a folder team space) is laid out by the application; a team
// space kept in a git repository hands its files to RepoFiles, which reads and writes the
// chosen collection files and folders in place.
//
// One thread at a time, synchronous, keyring calls included: a save, a reread and a space
// switch must never interleave. Only scanFolders (the disk, none of the store) runs on any
// thread, and copy() while the owner's thread goes on reading the store: a copy is changed on
// another thread and then taken over (takeOver) by the owner. Nothing here follows a symbolic
// link, reads more than maxFileBytes from one file, or writes outside the space or local folder.
class WorkspaceFiles : private WorkspaceState {
public:
    // A save met files that changed on disk since they were read or written.
    class ChangedOnDisk final : public KelvorPlatform::Error {
    public:
        explicit ChangedOnDisk(std::vector<std::string> paths) : paths(std::move(paths)) {}
        std::vector<std::string> paths;
        std::string description() const override;
    };
    // The keyring refused (locked, unreachable, unreadable) secret values a save had to store in
    // it: that save wrote nothing. Its description is the keyring's.
    class SecretsRefused final : public KelvorPlatform::Error {
    public:
        explicit SecretsRefused(std::string reason) : m_reason(std::move(reason)) {}
        std::string description() const override { return m_reason; }

    private:
        std::string m_reason;
    };

    // What a folder offered as a space holds.
    struct FolderState {
        enum class Kind { newerFormat, empty, workspace, other };
        Kind kind = Kind::empty;
        std::int64_t format = 0;   // newerFormat only
        static FolderState newerFormat(std::int64_t format) { return {Kind::newerFormat, format}; }
        bool operator==(const FolderState& other) const
        {
            return kind == other.kind && (kind != Kind::newerFormat || format == other.format);
        }
    };

    using FileUnit = SpaceFileUnit;
    using Known = KnownFile;

    struct Loaded {
        std::vector<Collection> collections;
        std::vector<VariableEnvironment> environments;
        VariableEnvironment globals = VariableEnvironment("Globals", {}, "globals", "globals");
        std::vector<HistoryEntry> history;
        LocalValues localValues;
        std::vector<BrokenFile> broken;
        std::optional<std::string> secretsError;
    };

    struct Reloaded {
        std::vector<Collection> collections;
        std::vector<VariableEnvironment> environments;
        std::optional<VariableEnvironment> globals;   // none: the application keeps its globals
        std::vector<BrokenFile> broken;
        std::vector<DiskConflict> conflicts;
    };

    // The most read from one file; a larger one counts as unreadable.
    static constexpr std::size_t maxFileBytes = 64 * 1024 * 1024;
    static constexpr std::string_view markerFileName = "kelvortrevix.json";
    static constexpr std::string_view moveNamePrefix = ".kelvortrevix-move-";

    // Reads nothing of the space yet. With chosen paths (relative to the root) the space is a
    // repository's and its files go through RepoFiles, which reads its maps from `local` now.
    // A personal workspace changes its files through `operations`.
    WorkspaceFiles(std::filesystem::path root, std::filesystem::path local, std::shared_ptr<SecretStore> secrets,
                   std::optional<std::vector<std::string>> chosen = std::nullopt,
                   KelvorPlatform::FileOperations& operations = KelvorPlatform::FileOperations::system());
    ~WorkspaceFiles();
    WorkspaceFiles(const WorkspaceFiles&) = delete;
    WorkspaceFiles& operator=(const WorkspaceFiles&) = delete;

    // What the store knows (its WorkspaceState, whole), for another thread to change (a job on
    // the store's thread) while this one goes on being read where it is: made under the lock
    // every change of the store takes, so it is whole. Any thread.
    std::unique_ptr<WorkspaceFiles> copy() const;
    // The store's generation when this copy was made of it (0 for a store made otherwise).
    std::uint64_t copiedAt() const { return m_copiedAt; }
    // What a copy of this store became, in place of what this store knows; the store's former
    // state is handed back in the copy, to be freed off this thread, its listing with it. A
    // listing the copy made of its own state (sharedUnitsByPath) comes along. Counts as a change.
    std::unique_ptr<WorkspaceFiles> takeOver(std::unique_ptr<WorkspaceFiles> changed);
    // What a copy knows of some collections and environments (those a job on it wrote or
    // removed), in place of what this store knows of them: for a store that changed since the
    // copy was made, whose other records stay. A repository's files are the copy's (its
    // repository state comes over whole, this store's former one left in `from` to be freed off
    // this thread), with the notes this store took since the copy was made taken again on them:
    // whatever else changes a repository's files here waits for the job first. Counts as a change.
    void adopt(WorkspaceFiles& from, const std::set<std::string>& collections, const std::set<std::string>& environments);
    // Counts every change of the store (a lookup that only fills a cache aside): a copy made at
    // one count stands for the store only while the count stays the same. Any thread: a change
    // under way on another thread has already been counted.
    std::uint64_t generation() const { return m_generation.load(); }
    // The count once no change of the store is under way (it waits for one to end): a reading of
    // the disk begun after it sees every write so counted. Any thread.
    std::uint64_t generationAtRest() const
    {
        const auto held = looking();
        return m_generation.load();
    }

    const std::filesystem::path& root() const { return m_root; }
    const std::filesystem::path& local() const { return m_local; }
    SecretStore& secrets() const { return *m_secrets; }
    // Every secret value from the keyring (SecretStore::load, and its errors), noted as what the
    // keyring holds.
    SecretValues loadSecrets();
    std::filesystem::path pullFile() const { return m_local / "pull.json"; }

    // The repository's files of a team space kept in git; none otherwise.
    bool isRepository() const { return m_repo != nullptr; }
    RepoFiles* repository() const { return m_repo.get(); }
    // The repository's chosen paths (empty otherwise); setting them does nothing outside a repository.
    std::vector<std::string> chosen() const;
    void setChosen(std::vector<std::string> chosen);
    // Whether the repository has its own globals file among its chosen paths.
    bool hasGlobalsFile() const;

    // Folders and names.
    static FolderState folderState(const std::filesystem::path& folder);   // never fails
    // Writes the marker with format 1 unless the folder has one; throws FileError.
    static void createSpace(const std::filesystem::path& folder);
    // NFC, then folded for case-insensitive comparison with no locale.
    static std::string nameKey(std::string_view name);
    static FileUnit unit(std::string_view path, const std::string* data);
    // A folder of that name in the application's data folder.
    static std::filesystem::path folder(std::string_view name);

    // Lookups; the personal workspace is loaded first when it has not been read.
    std::string secretScope(std::string_view environmentID) const;
    // A collection's or environment's path in the repository; none outside a repository.
    std::optional<std::string> path(std::string_view id) const;
    std::optional<std::filesystem::path> fileURL(std::string_view id);
    // fileURL, unless another thread holds the store (a copy of a big space takes a while):
    // none then, so that the window's thread can ask again later instead of waiting.
    std::optional<std::optional<std::filesystem::path>> fileURLUnlessBusy(std::string_view id);
    using Units = WorkspaceState::Units;
    Units unitsByPath();
    // The same listing as one value that never changes, kept until the store next changes: a
    // read of an unchanged store takes it as it is.
    std::shared_ptr<const Units> sharedUnitsByPath();
    // The listing made a slice at a time, for a caller that lets other work run between
    // slices. A store that changes in between (a save, a reread) starts it again, so no slice
    // walks what a save replaced. The store must outlive it.
    class UnitListing {
    public:
        explicit UnitListing(WorkspaceFiles& store);
        ~UnitListing();
        UnitListing(const UnitListing&) = delete;
        UnitListing& operator=(const UnitListing&) = delete;
        // Lists up to `budget` items more; true once the listing is whole (see `units`).
        bool step(std::size_t budget);
        const std::shared_ptr<const Units>& units() const { return m_done; }
        // How many times a change of the store started the listing again.
        std::size_t restarts() const { return m_restarts; }

    private:
        void restart();

        WorkspaceFiles& m_store;
        std::uint64_t m_at = 0;
        bool m_started = false;
        std::size_t m_restarts = 0;
        std::unique_ptr<Units> m_units;
        std::map<std::string, Collection>::const_iterator m_collection;
        std::vector<std::pair<const std::vector<Item>*, std::size_t>> m_stack;
        bool m_collectionUnit = true;
        std::shared_ptr<const Units> m_done;
    };
    // The collection with one unit taken back from the last reading (removed when that
    // reading does not hold it); none for a collection's own unit that was never read.
    std::optional<Collection> diskVersion(std::string_view unitID, const Collection&) const;
    std::optional<VariableEnvironment> diskEnvironment(std::string_view id) const;

    // Reading. Never throws: unusable files are broken rows, an unreadable keyring is
    // secretsError.
    Loaded load();
    // The renderings a reading leaves to its first save, made now: by the thread that read,
    // before the store is handed to its own thread, which would otherwise make them in a save.
    void renderReading()
    {
        const auto held = changing();
        renderPending();
    }
    // Rereads after changes on disk and merges them with the application's state; none when
    // nothing changed on disk (and force is false).
    std::optional<Reloaded> reload(const std::vector<Collection>& collections,
                                   const std::vector<VariableEnvironment>& environments,
                                   const VariableEnvironment& globals, bool force);
    using Scan = FolderScan;
    // Reads only the disk, so that it may run on a worker while the store's thread goes on.
    // Not for a repository's space.
    Scan scanFolders() const;
    // How many times the store changed what it knows of the disk: a scan made while this
    // stayed the same saw no write of the store's own half-done.
    std::uint64_t changeCount() const { return m_changes; }
    // As reload() unforced, from a scan made while changeCount() was what it is now. What it
    // merges it takes from the scan; when nothing changed on disk the scan is left as it was.
    std::optional<Reloaded> reload(const std::vector<Collection>& collections,
                                   const std::vector<VariableEnvironment>& environments,
                                   const VariableEnvironment& globals, Scan& scanned);
    bool differsFromKnown(const std::string& path, const std::string* data) const;
    // Whether a scan shows the disk as the store knows it: nothing changed there but by the
    // store's own writes, so that a reread has nothing to merge. Not for a repository's space.
    bool knowsAsScanned(const Scan&) const;

    // Saving. Throw ChangedOnDisk, FileError, the keyring's or the writer's error.
    // Without secrets (the keyring can't be reached) a collection's file keeps its secret values:
    // every one in a space whose files are its user's alone (see keepSecretsInOwnFiles), else
    // only those the file already held.
    void save(const Collection&, bool withSecrets);
    // Whether the space's files are its user's alone, so that a collection's secret values may
    // wait in its own file until the keyring answers (the personal space). Off at creation.
    void keepSecretsInOwnFiles(bool keep)
    {
        const auto held = changing();
        m_secretsInOwnFiles = keep;
    }
    bool keepsSecretsInOwnFiles() const { return m_secretsInOwnFiles; }
    // Whether a save without the keyring would keep one of the collection's secret values
    // nowhere: a value its file doesn't already hold, in a space whose files others read.
    bool secretsNeedKeyring(const Collection&) const;
    // The same for an environment or the globals: a secret value its file doesn't hold (the
    // local globals file holds none).
    bool secretsNeedKeyring(const VariableEnvironment&) const;
    // A collection's files made ahead of its save: the heavy part of a save, which touches
    // nothing of the store and so may run on any thread. Throws what the save would for a
    // unit it can't encode.
    struct Rendered {
        Collection collection;   // with its order numbers filled, as saved
        UnitMap units;
    };
    static Rendered render(Collection);
    // As save() of the collection the rendering was made from.
    void save(Rendered, bool withSecrets);

    // The slow part of a rendering's save made ahead, so that it may run on a worker: its
    // changed files written and synced under temporary names beside them, the files it must
    // find unchanged on disk read and compared, and the renderings of the base a first save
    // after a reading needs. Planned by stage() on the store's thread, made by prepare() on
    // any thread, used by save() only while the store has not changed since it was planned;
    // each file it compared is taken as unchanged only while the disk still shows it as it
    // was then. The temporary files no save took are removed when it goes. A collection with no
    // folder on disk yet (an import, a copy) has its whole tree made in a staging folder, which
    // the save puts in place with one rename: there whole or not at all, as a save makes it.
    // In a repository, a Collection v3 folder's save is planned by stage() (with the keyring's
    // reach the save will have), prepare() writes and syncs the plan's new files in its change's
    // staging folder and compares the files the plan must find unchanged, and the save commits
    // that change when neither the store nor those files changed since.
    class Staging {
    public:
        Staging() = default;
        Staging(Staging&& other) noexcept { *this = std::move(other); }
        Staging& operator=(Staging&& other) noexcept;
        Staging(const Staging&) = delete;
        Staging& operator=(const Staging&) = delete;
        ~Staging() { discard(); }

        // Any thread, with the rendering it was planned for; never throws: what fails here
        // is done again by the save, which reports it.
        void prepare(const Rendered&);

        // Enough of a file's status to see that nothing wrote it since.
        struct Identity {
            dev_t device = 0;
            ino_t inode = 0;
            off_t size = 0;
            std::int64_t modified = 0, changed = 0;
            bool operator==(const Identity&) const = default;
        };
        static std::optional<Identity> identity(const std::filesystem::path&);

    private:
        friend class WorkspaceFiles;
        // The bytes known to be on disk stand for themselves by their size and hash: no copy
        // of a large file is made on the store's thread.
        struct Check {
            std::string file;
            std::size_t size = 0, hash = 0;
            std::optional<Identity> unchanged;   // set when the file held those bytes
        };
        struct Write {
            std::string file, unitID;
            std::filesystem::path target, temporary;
            const std::string* source = nullptr;   // the rendering's bytes it holds
            std::optional<std::string> bare;       // those bytes without their order number, written instead
            bool written = false;
        };
        // A new collection's folder: its files, staged by prepare().
        struct Tree {
            std::string top;   // the folder, "collections/…"
            std::vector<std::pair<std::string, const std::string*>> files;
            bool ownerOnly = false;
            std::unique_ptr<KelvorPlatform::StagedChange> change;
        };
        // A new collection's own paths and the store's record of its files, planned by prepare()
        // from its folder and the entries no save may take, as stage() found them.
        struct Ahead {
            std::set<std::string> untouchable;
            std::unordered_map<std::string, std::string> planned;
            std::unordered_map<std::string, Known> known;
            bool connection = false;   // a live connection among its items
        };
        void discard() noexcept;
        struct RepositoryDrop {
            void operator()(V3SaveStaging*) const noexcept;
        };

        const WorkspaceFiles* m_store = nullptr;
        KelvorPlatform::FileOperations* m_operations = nullptr;
        std::filesystem::path m_root;
        std::uint64_t m_at = 0;
        std::string m_id;
        std::vector<Check> m_checks;
        std::vector<Write> m_writes;
        std::optional<Collection> m_base;
        std::unordered_map<std::string, std::string> m_basePaths;
        bool m_baseRenderingWanted = false, m_baseUnitsWanted = false;
        std::optional<std::unordered_map<std::string, std::string>> m_baseRendering;
        std::optional<UnitMap> m_baseUnits;
        std::optional<Tree> m_tree;
        std::optional<Ahead> m_ahead;
        std::unique_ptr<V3SaveStaging, RepositoryDrop> m_repository;
    };
    // `withSecrets`: whether the save will reach the keyring (a repository's plan depends on it).
    Staging stage(const Rendered&, bool withSecrets = true);
    // As save() of the rendering, using what the staging made when the store is as it was.
    void save(Rendered, bool withSecrets, Staging&);
    // A new collection file at a repository path; elsewhere a save, the path unused.
    void saveNew(const Collection& collection, const std::string& path);
    void removeCollection(std::string_view id);
    void saveEnvironment(const VariableEnvironment&, bool withSecrets);
    void saveNewEnvironment(const VariableEnvironment& environment, const std::string& path);
    void removeEnvironment(std::string_view id);
    // The secret collection variables of a repository's collection, into the keyring.
    void storeV3Secrets(const Collection&);
    void saveHistory(const std::vector<HistoryEntry>&);
    void saveLocalValues(const LocalValues&);

    // Each scope's secret values into the keyring in one read and one write: a scope given no
    // values is removed, one whose values are already held is left alone. When the keyring
    // refuses, values it is known to hold already (read or written by this store) need nothing of
    // it; others throw SecretsRefused.
    void storeSecretScopes(const std::map<std::string, std::map<std::string, std::string>>& byScope);
    // Secret values of variable rows: rows of type exactly "secret".
    static std::map<std::string, std::string> secretValues(const std::vector<KeyValue>& rows);
    static std::map<std::string, std::string> secretValues(const VariableEnvironment& environment)
    {
        return secretValues(environment.values);
    }
    static VariableEnvironment strippingSecrets(VariableEnvironment);
    static std::vector<KeyValue> fillingSecrets(std::vector<KeyValue> rows, const std::map<std::string, std::string>* values,
                                                bool onlyEmpty);
    static VariableEnvironment fillingEnvironmentSecrets(VariableEnvironment, const std::map<std::string, std::string>* values,
                                                         bool onlyEmpty);

    // What only a repository has; outside one these answer empty, none or false and do nothing.
    std::map<std::string, FileUnit> itemsByPath(const std::vector<std::string>& paths);
    std::optional<std::pair<std::string, CollectionV3::Owner>> v3Owner(std::string_view id) const;
    std::map<std::string, std::string> renamedFiles(const std::vector<GitChange>& changes);
    bool hasV3Folder() const;
    bool isV3(std::string_view collectionID) const;
    void noteNewCollection(const std::string& id);
    void addPendingCopies(const std::map<std::string, std::string>& pairs, std::string_view collectionID);
    void noteCollectionCopy(const std::string& id, const std::string& source, const std::map<std::string, std::string>& items);
    void carryMovedItem(const std::string& itemID, std::string_view from, std::string_view to,
                        const std::map<std::string, std::string>& newIDs);
    // A Collection v3 folder brought into the repository: its path there and whether it was
    // copied in. Outside a repository throws std::errc::operation_not_supported.
    std::pair<std::string, bool> importV3Folder(const std::filesystem::path& folder);

    // Secret values a collection takes: its empty secret variables from the stored map. A value
    // it holds stays (typed while the keyring could not be read, or held in its file).
    Collection withStoredSecrets(Collection, const std::map<std::string, std::string>* stored) const;

    // Encoders of files outside the space's own layout.
    static std::string globalsData(const VariableEnvironment&);      // the local "globals.json"
    static std::string collectionData(const Collection&);
    static std::string exportCollectionData(const Collection&);      // without live connections
    static std::string exportEnvironmentData(const VariableEnvironment&);   // without secret values

    // Selections of a collection save.
    std::set<std::string> untouchableEntries(std::string_view folderKey) const;
    UnitMap movedInUnits(const UnitMap& units, const UnitMap& old, const std::optional<std::string>& folder) const;
    std::unordered_map<std::string, std::string> knownPaths(const UnitMap& answered, const UnitMap& movedIn,
                                                            const std::optional<std::string>& folder) const;
    std::unordered_set<std::string> withoutOrderNumbers(const UnitMap& units) const;
    static std::string withoutOrderNumber(const Unit&);
    static void sortLongestFirst(std::vector<std::string>& paths);
    std::unordered_map<std::string, std::string> plannedPaths(const Collection&) const;

    // What the store remembers of the last reading and writing.
    const std::unordered_map<std::string, Known>& known() const { return m_known; }
    const std::unordered_map<std::string, std::string>& paths() const { return m_paths; }
    const std::map<std::string, Collection>& base() const { return m_base; }
    const std::map<std::string, VariableEnvironment>& baseEnvironments() const { return m_baseEnvironments; }
    const std::set<std::string>& untouchable() const { return m_untouchable; }
    bool hasRead() const { return m_hasRead; }

private:
    struct CopyOf {};
    WorkspaceFiles(const WorkspaceFiles& other, CopyOf);
    // Taken by each public change of the store (which it counts) and by copy(); recursive, as
    // one change may call another.
    std::unique_lock<std::recursive_mutex> changing();
    // Taken by lookups that fill a cache or read on demand, so no copy reads them half-made.
    std::unique_lock<std::recursive_mutex> looking() const;

    std::optional<Reloaded> reloadScanned(const std::vector<Collection>& collections,
                                          const std::vector<VariableEnvironment>& environments, Scan& scan, bool force);
    void remember(SpaceLayout::ReadResult&, Scan&);
    // Makes the renderings a reading left to be made; before anything changes the store.
    void renderPending();
    void addLeftovers(const Scan&, std::vector<BrokenFile>& broken) const;

    // The units as saved and compared: secret collection variables go to the keyring, so
    // their values are no part of a file.
    static UnitMap storedUnits(const Collection&);
    // The collection's folder, "collections/…".
    std::string plannedFolder(const Collection&, const std::unordered_set<std::string>& kept) const;
    // `kept`: the ids whose files keep their current names (not renamed or moved since read);
    // `paths`: where the items are now (none: nowhere yet). Touches nothing of the store, so
    // that a new collection's paths may be planned on any thread.
    static void assignPaths(const std::vector<Item>& items, const std::string& folder, const std::unordered_set<std::string>& kept,
                            const std::unordered_map<std::string, std::string>* paths, const std::set<std::string>& untouchable,
                            std::unordered_map<std::string, std::string>& result);
    static std::set<std::string> untouchableIn(const std::set<std::string>& untouchable, std::string_view folderKey);

    void storeSecrets(const std::map<std::string, std::string>& values, const std::string& scope);
    void dropSecrets(const std::string& scope);
    bool fileExists(const std::string& path) const;
    std::optional<std::string> contents(const std::string& path) const;
    // Whether the file is gone, unreadable or holds other bytes than when it was read or written.
    bool changedSince(const std::string& path, const Known&) const;
    std::filesystem::path inside(const std::string& path) const;
    void createFolder(const std::string& path) const;
    // Writes the file atomically, or puts in place the copy a staging already wrote of the
    // same bytes, and keeps the bytes as known.
    // `source` is the unit bytes `data` was made from, when they differ (a file kept without
    // its order number).
    void write(const std::string& data, const std::string& path, Staging* staged = nullptr, const std::string* source = nullptr);
    void rename(const std::string& from, const std::string& to) const;
    void move(const std::string& from, const std::string& to);
    void rebase(const std::string& from, const std::string& to, std::unordered_map<std::string, std::string>& paths);
    void removeFileIfPresent(const std::string& path) const;
    void removeFolderIfEmpty(const std::string& path) const;
    void raiseFormat(std::int64_t format);
    std::string temporaryName(const std::string& folder) const;
    void writeAtomically(const std::string& path, std::string_view data);
    // The hidden name beside `target` that its replacement is written under.
    static std::filesystem::path temporaryBeside(const std::filesystem::path& target);
    // Writes `data` as `temporary`, to replace `target` (`existing` is its status): a replaced
    // file keeps its permissions and a private folder's files stay private. A temporary file
    // left unfinished is removed before the error goes on.
    static void writeReplacement(KelvorPlatform::FileOperations&, const std::filesystem::path& target,
                                 const std::filesystem::path& temporary, std::string_view data,
                                 const KelvorPlatform::FileOperations::Status& existing);
    void saveRendered(Rendered, bool withSecrets, Staging*);
    // A new collection's save from what its staging made whole on a worker: its folder put in
    // place and the store's record taken over. False, having changed nothing of the store,
    // when the store or the disk is no longer as planned; the save then does it all itself.
    bool placeNewCollection(Rendered&, bool withSecrets, Staging&);
    // Puts the tree a staging made in place with its one rename: true once its folder is there.
    // Throws ChangedOnDisk when someone else made a folder at its name meanwhile. The tree's
    // file list stays with the staging, for its owner to free off this thread.
    bool placeStagedTree(Staging&) const;
    // The collection's settings file made again with the secret values a save without the
    // keyring keeps in it; false when the rendering needed no change.
    bool keepSecretsInFile(Rendered&) const;
    // With the keyring: the settings file keeps the secret values it holds and takes no other.
    bool keepHeldSecretsInFile(Rendered&) const;
    // The collection with every secret value, its items' too, as `held` holds it for the key
    // (none when it holds no such row); a value cleared stays cleared.
    static Collection withHeldSecrets(Collection, const Collection* held);
    // The base's renderings and comparisons a staging made, taken as the store's own.
    void adoptStaged(Staging&);
    // Whether a staging compared the file and the disk still shows it as it was then.
    static bool stagedUnchanged(const Staging*, const std::string& file);
    // Puts a file a staging wrote at its name; false when it holds other bytes or is gone.
    bool placeStaged(Staging*, const std::string& file, const std::string& data, const std::string& source) const;

    // Moves through temporary names are journaled before the first one is parked, so that a
    // save cut off half-way hides nothing: the next load carries each parked entry on.
    using Parked = ParkedMove;
    std::filesystem::path movesJournal() const { return m_local / "moves.json"; }
    void journalMoves(const std::vector<Parked>& moves);
    // Forgets the journaled moves that are over; the journal goes with the last.
    void endMoves();
    // Puts every parked entry of the journal at its new name (its old one when that is taken).
    void finishMoves();
    void writeLocal(std::string_view name, std::string_view data) const;
    std::optional<std::string> readLocal(std::string_view name) const;
    void readLocalFiles(Loaded&) const;
    // The keyring's values into what a load read, or the keyring's failure into secretsError.
    void fillStoredSecrets(Loaded&) const;

    // A repository's branches.
    std::unordered_map<std::string, FileUnit> repositoryUnitsByPath() const;
    void saveInRepository(const Collection&, bool withSecrets, V3SaveStaging* staged = nullptr);
    // The collection as a save without the keyring writes it to a repository.
    Collection heldInRepository(const Collection&) const;
    // A Collection v3 folder's save planned ahead into the staging (nothing for any other).
    void stageInRepository(const Rendered&, bool withSecrets, Staging&);
    // The repository's part of a staging that fits this save; none otherwise.
    static V3SaveStaging* stagedInRepository(const Rendered&, bool withSecrets, Staging*);
    void saveEnvironmentInRepository(const VariableEnvironment&, bool withSecrets);
    Loaded loadRepository();
    std::optional<Reloaded> reloadRepository(const std::vector<Collection>& collections,
                                             const std::vector<VariableEnvironment>& environments,
                                             const VariableEnvironment& globals, bool force);

    std::filesystem::path m_root;
    std::filesystem::path m_local;
    std::shared_ptr<SecretStore> m_secrets;
    KelvorPlatform::FileOperations& m_operations;
    mutable std::recursive_mutex m_lock;
    std::atomic<std::uint64_t> m_generation = 0;
    std::uint64_t m_copiedAt = 0;
    // A repository's notes (new collections, copies, moves, files chosen), each with the
    // generation it was taken at, until a copy made after it is taken in: adopt takes those made
    // since its copy again on the copy's repository state.
    std::vector<std::pair<std::uint64_t, std::function<void(RepoFiles&)>>> m_repositoryNotes;
    // Takes the note on this store's repository and keeps it for adopt; under the change's lock.
    void noteInRepository(std::function<void(RepoFiles&)> note);
};

} // namespace TrevixKit
