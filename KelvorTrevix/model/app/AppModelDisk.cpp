// Loading and watching the open space, rereading it after changes on disk, and the questions
// where an unsaved edit collides with such a change.
#include <KelvorTrevix/model/app/AppModel.h>
#include <KelvorTrevix/model/app/CollectionLookup.h>

#include <KelvorTrevix/model/app/KeptEdits.h>
#include <KelvorTrevix/model/shared/OutsideText.h>
#include <TrevixKit/storage/RepoFiles.h>
#include <TrevixKit/storage/SpaceLayout.h>
#include <TrevixKit/model/CollectionCopy.h>
#include <TrevixKit/storage/WorkspaceFiles.h>
#include <platform/Error.h>
#include <platform/FolderWatcher.h>
#include <platform/LoopTurn.h>
#include <platform/Translate.h>
#include <platform/UserDefaults.h>
#include <platform/WorkerPool.h>

#include <algorithm>
#include <cctype>

namespace fs = std::filesystem;
using TrevixKit::Collection;
using TrevixKit::ConsoleLine;
using TrevixKit::DiskConflict;
using TrevixKit::Item;
using TrevixKit::VariableEnvironment;
using TrevixKit::WorkspaceFiles;

namespace KelvorTrevix {

std::string DiskQuestion::title() const
{
    if (const auto* change = tabChange())
        return KelvorPlatform::tr("“%1” changed on disk", {shownName(change->item.name)});
    const auto* c = conflict();
    if (c->deletedOnDisk)
        return KelvorPlatform::tr("“%1” was deleted on disk", {shownName(c->name)});
    return KelvorPlatform::tr("“%1” changed on disk", {shownName(c->name)});
}

std::string DiskQuestion::message() const
{
    if (const auto* change = tabChange()) {
        if (change->item.isConnection())
            return KelvorPlatform::tr("Someone changed this connection outside KelvorTrevix while you were editing it. "
                                      "Keep your edits, or use the version on disk?");
        return KelvorPlatform::tr("Someone changed this request outside KelvorTrevix while you were editing it. "
                                  "Keep your edits, or use the version on disk?");
    }
    return KelvorPlatform::tr("Someone changed it outside KelvorTrevix before your change was saved. "
                              "Keep yours, or use the version on disk?");
}

namespace {

std::string conflictKey(const DiskConflict& conflict)
{
    return conflict.collectionID.value_or(conflict.unitID);
}

std::string lowercased(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// In a repository only the chosen files and folders, and git's own markers of a branch's
// change, are watched. Any thread: it asks only the layer and the root.
std::optional<std::function<bool(const std::string&)>> watchFilter(const RepositoryLayer& layer, const fs::path& spaceRoot)
{
    if (!layer.isRepository())
        return std::nullopt;
    std::error_code error;
    std::string root = fs::canonical(spaceRoot, error).string();
    if (error)
        root = spaceRoot.string();
    if (root.empty() || root.back() != '/')
        root += '/';
    std::set<std::string> chosenFiles;
    std::vector<std::string> chosenFolders;
    for (const auto& entry : layer.chosen()) {
        chosenFiles.insert(root + entry);
        const std::string lower = lowercased(entry);
        if (!lower.ends_with(".json") && !lower.ends_with(".yaml") && !lower.ends_with(".yml"))
            chosenFolders.push_back(root + entry + "/");
    }
    const std::set<std::string> gitFiles {root + ".git/HEAD", root + ".git/MERGE_HEAD", root + ".git/logs/HEAD"};
    const std::string branchPrefix = root + ".git/refs/heads/";
    return [chosenFiles, chosenFolders, gitFiles, branchPrefix](const std::string& path) {
        if (chosenFiles.contains(path))
            return true;
        for (const auto& folder : chosenFolders) {
            if (path.starts_with(folder))
                return true;
        }
        if (gitFiles.contains(path))
            return true;
        return path.starts_with(branchPrefix) && !path.ends_with(".lock");
    };
}

// Whether the store has read its space (a repository's files keep their own reading): until
// then a reread is its first reading, with nothing to copy or merge.
bool hasReadSpace(const WorkspaceFiles& store)
{
    return store.isRepository() ? store.repository()->hasRead() : store.hasRead();
}

} // namespace

struct LoadedSpace {
    WorkspaceFiles::Loaded loaded;
    // The space's watcher, started beside the read: setting watches on a big tree lists all of
    // its folders, which would hold the window's thread.
    std::shared_ptr<KelvorPlatform::FolderWatcher> watcher;
};

void AppModel::startWatching()
{
    LoadedSpace read {files.get()->load()};
    // Made with the reading, before the window shows: the first save would make it in its turn.
    files.get()->renderReading();
    useLoaded(read);
}

void AppModel::forgetUnsavedState()
{
    dirtyCollections.set({});
    dirtyEnvironments.set({});
    importsBeingSaved.set({});
    removedCollections.set({});
    removedEnvironments.set({});
    historyChanged.set(false);
}

void AppModel::useLoaded(LoadedSpace& read)
{
    WorkspaceFiles::Loaded& loaded = read.loaded;
    // A keyring that can't be read matters to a space that holds secret variables: one that
    // holds none opens without the alert, and a secret typed later is told about when saved.
    const auto holdsSecrets = [](const std::vector<TrevixKit::KeyValue>& rows) {
        return std::ranges::any_of(rows, [](const TrevixKit::KeyValue& row) { return row.isSecret(); });
    };
    const bool secretsMatter = holdsSecrets(loaded.globals.values)
                            || std::ranges::any_of(loaded.environments, [&](const auto& environment) { return holdsSecrets(environment.values); })
                            || std::ranges::any_of(loaded.collections, [&](const auto& collection) { return holdsSecrets(collection.variables); });
    collections.set(std::move(loaded.collections));
    environments.set(std::move(loaded.environments));
    globals.set(std::move(loaded.globals));
    history.set({std::make_move_iterator(loaded.history.begin()), std::make_move_iterator(loaded.history.end())});
    localValues.set(std::move(loaded.localValues));
    broken.set(std::move(loaded.broken));
    secretsLoaded.set(!loaded.secretsError);
    secretsProblem.set(secretsMatter ? std::move(loaded.secretsError) : std::nullopt);

    forgetUnsavedState();
    frozen.set({});
    diskQuestions.set({});
    diskQuestion.set(std::nullopt);
    expanded.set({});
    // Edits a kill cut off while git was changing the files win over what git left. A pull cut
    // short is put back first: the git model applies them after it.
    if (!pullAwaitsRecovery(*files.get()) && !applyKeptEdits(*this).empty())
        scheduleSave();

    std::optional<std::string> remembered = defaults().stringValue(activeEnvironmentKey());
    if (remembered) {
        const auto& list = environments.get();
        if (std::none_of(list.begin(), list.end(), [&](const VariableEnvironment& e) { return e.id == *remembered; }))
            remembered.reset();
    }
    setActiveEnvironmentID(std::move(remembered));
    if (read.watcher && !readingSpace.get()) {
        if (watcher.get())
            watcher.get()->stop();
        watcher.set(std::move(read.watcher));
    } else {
        installWatcher();
    }
}

void AppModel::readSpace(std::shared_ptr<WorkspaceFiles> store, std::shared_ptr<RepositoryLayer> layer)
{
    m_storeBeingRead = store;
    readingSpace.set(true);
    // The old space's contents go now, so nothing of it shows as the new one's. Its collections,
    // the big part, are freed on the worker.
    std::vector<Collection> old;
    if (!collections->empty())
        collections.modify([&](std::vector<Collection>& list) { old.swap(list); });
    environments.set({});
    globals.set(VariableEnvironment("Globals", {}, "globals", "globals"));
    history.set({});
    localValues.set({});
    broken.set({});
    forgetUnsavedState();
    KelvorPlatform::spawn(executor(), runReadSpace(std::move(store), std::move(layer), std::move(old), m_alive));
}

KelvorPlatform::Task<void> AppModel::runReadSpace(std::shared_ptr<WorkspaceFiles> store, std::shared_ptr<RepositoryLayer> layer,
                                                  std::vector<Collection> old, std::weak_ptr<bool> alive)
{
    struct Outcome {
        std::shared_ptr<LoadedSpace> read;
        std::optional<std::string> error;
    };
    if (const auto flag = alive.lock(); !flag || !*flag)
        co_return;   // the model ended before the read could start
    const auto busy = m_storeActivity.begin(StoreWork::opening);
    KelvorPlatform::Executor& owner = executor();
    auto onChange = [this, alive] {
        if (auto flag = alive.lock(); flag && *flag)
            rereadChangedFiles();
    };
    Outcome outcome = co_await KelvorPlatform::onWorker([store, layer, old = std::move(old), &owner, onChange](const KelvorPlatform::CancelToken&) mutable {
        std::vector<Collection>().swap(old);
        Outcome result;
        try {
            result.read = std::make_shared<LoadedSpace>(LoadedSpace {store->load(), nullptr});
            store->renderReading();
            const auto filter = watchFilter(*layer, store->root());
            result.read->watcher = KelvorPlatform::FolderWatcher::watchTree(owner, store->root(), watchLatency,
                                                                           filter ? *filter : KelvorPlatform::FolderWatcher::Filter(), onChange);
        } catch (const KelvorPlatform::Error& error) {
            result.error = error.description();
        } catch (const std::exception& error) {
            result.error = std::string(error.what());
        }
        return result;
    });
    const auto flag = alive.lock();
    if (!flag || !*flag || store != m_storeBeingRead) {
        // A later opening (or the model's end) came first: this read is dropped, on the worker.
        if (outcome.read)
            KelvorPlatform::dropOnWorker(std::move(outcome.read));
        co_return;
    }
    m_storeBeingRead.reset();
    // What the user made while the space was read (the lists were emptied when it began) joins
    // the space instead of being replaced by it.
    std::vector<Collection> madeWhileReading = collections.get();
    std::vector<VariableEnvironment> environmentsMadeWhileReading = environments.get();
    const std::set<std::string> importsWhileReading = importsBeingSaved.get();
    // The layer first, so that observers of the store find the new space's answers. The old
    // space's store and layer hold a copy of every item it read: they are let go on a worker,
    // where the last of them is freed unless something here still holds it.
    std::shared_ptr<RepositoryLayer> oldLayer = std::exchange(m_repository, std::move(layer));
    std::shared_ptr<WorkspaceFiles> oldStore = files.get();
    files.set(std::move(store));
    KelvorPlatform::dropOnWorker(std::move(oldLayer));
    KelvorPlatform::dropOnWorker(std::move(oldStore));
    readingSpace.set(false);
    LoadedSpace empty;
    useLoaded(outcome.read ? *outcome.read : empty);
    keepMadeWhileReading(std::move(madeWhileReading), std::move(environmentsMadeWhileReading), importsWhileReading);
    if (outcome.error)
        errorMessage.set(std::move(outcome.error));
    m_mocks->load(space.get());
    git.get()->open(space.get());
}

void AppModel::keepMadeWhileReading(std::vector<Collection> made, std::vector<VariableEnvironment> madeEnvironments,
                                    const std::set<std::string>& imports)
{
    if (made.empty() && madeEnvironments.empty())
        return;
    const auto taken = [](const auto& list, const std::string& id) {
        return std::any_of(list.begin(), list.end(), [&](const auto& entry) { return entry.id == id; });
    };
    std::set<std::string> keptCollections;
    std::set<std::string> keptEnvironments;
    for (auto& collection : made) {
        if (taken(collections.get(), collection.id))
            continue;
        m_repository->noteNewCollection(collection.id);
        keptCollections.insert(collection.id);
        collections.modify([&](std::vector<Collection>& list) { list.push_back(std::move(collection)); });
    }
    for (auto& environment : madeEnvironments) {
        if (taken(environments.get(), environment.id))
            continue;
        keptEnvironments.insert(environment.id);
        environments.modify([&](std::vector<VariableEnvironment>& list) { list.push_back(std::move(environment)); });
    }
    if (keptCollections.empty() && keptEnvironments.empty())
        return;
    dirtyCollections.modify([&](std::set<std::string>& ids) { ids.insert(keptCollections.begin(), keptCollections.end()); });
    dirtyEnvironments.modify([&](std::set<std::string>& ids) { ids.insert(keptEnvironments.begin(), keptEnvironments.end()); });
    importsBeingSaved.modify([&](std::set<std::string>& ids) {
        for (const auto& id : imports)
            if (keptCollections.contains(id))
                ids.insert(id);
    });
    scheduleSave();
}

void AppModel::installWatcher()
{
    if (readingSpace.get())
        return;   // the read installs it when it ends
    if (watcher.get())
        watcher.get()->stop();
    std::weak_ptr<bool> alive = m_alive;
    auto filter = watchFilter(*m_repository, files.get()->root());
    std::unique_ptr<KelvorPlatform::FolderWatcher> made = KelvorPlatform::FolderWatcher::watchTree(
        executor(), files.get()->root(), watchLatency, filter ? *filter : KelvorPlatform::FolderWatcher::Filter(),
        [this, alive] {
            // The watcher belongs to the model and stops with it; the flag guards a batch
            // already on its way.
            if (auto flag = alive.lock(); flag && *flag)
                rereadChangedFiles();
        });
    watcher.set(std::shared_ptr<KelvorPlatform::FolderWatcher>(std::move(made)));
}


void AppModel::rereadWhole()
{
    // A space paused for git or being read is read whole when git's end or its reading comes.
    if (filesPaused.get() || readingSpace.get())
        return;
    // A store that hasn't read its space (its reading failed) is read here, as a first reading.
    if (!hasReadSpace(*files.get())) {
        reloadFromDisk(true);
        return;
    }
    m_rereadWhole = true;
    rereadChangedFiles();
}

KelvorPlatform::Task<bool> AppModel::rereadWholeTakenIn()
{
    const std::weak_ptr<bool> alive = m_alive;
    const std::shared_ptr<WorkspaceFiles> store = files.get();
    if (filesPaused.get() || readingSpace.get())
        co_return true;
    if (!hasReadSpace(*store)) {
        reloadFromDisk(true);
        co_return true;
    }
    try {
        co_await KelvorPlatform::fromCallback<void>([this](KelvorPlatform::Resolver<void> done) {
            m_wholeRereadWaiters.push_back(std::move(done));
            rereadWhole();
        });
    } catch (const KelvorPlatform::AbandonedError&) {
        co_return false;   // the model ended, its waiters with it
    }
    const auto flag = alive.lock();
    co_return flag && *flag && files.get() == store;
}

void AppModel::rereadChangedFiles()
{
    if (m_rereading) {
        m_rereadAgain = true;
        return;
    }
    m_rereading = true;
    KelvorPlatform::spawn(executor(), runReread(m_alive));
}

KelvorPlatform::Task<void> AppModel::runReread(std::weak_ptr<bool> alive)
{
    const auto living = [&alive] {
        const auto flag = alive.lock();
        return flag && *flag;
    };
    // Started from the executor's queue: a batch the watcher saw just before a quit starts after
    // the model has gone.
    if (!living())
        co_return;
    const auto busy = m_storeActivity.begin(StoreWork::rereading);
    bool whole = false;
    // Those awaiting the whole reading under way: answered once it is taken in (or dropped for
    // a space left or paused meanwhile), not when it must run again.
    std::vector<KelvorPlatform::Resolver<void>> answering;
    const auto answer = [&answering] {
        for (const auto& done : std::exchange(answering, {}))
            done();
    };
    // Every exit with the model alive answers everyone: nobody waits for a reading that won't come.
    const auto stop = [&] {
        m_rereading = false;
        for (auto& done : std::exchange(m_wholeRereadWaiters, {}))
            answering.push_back(std::move(done));
        answer();
    };
    do {
        m_rereadAgain = false;
        // A whole reread asked for meanwhile, or one that must run again, reads everything.
        whole = std::exchange(m_rereadWhole, false) || whole;
        for (auto& done : std::exchange(m_wholeRereadWaiters, {}))
            answering.push_back(std::move(done));
        // A save and a reread never interleave: each waits for the other's turn to end.
        KelvorPlatform::Turns::Turn turn;
        try {
            turn = co_await m_storeTurns.take();
        } catch (...) {
            // Cancelled, or the model ended and its turns with it.
            if (living())
                stop();
            co_return;
        }
        if (!living())
            co_return;
        const std::shared_ptr<WorkspaceFiles> store = files.get();
        if (filesPaused.get() || readingSpace.get() || !hasReadSpace(*store)) {
            // Paused or being read, nothing is read now (git's end, or the reading, reads it
            // whole); a store that hasn't read its space is read here, as a first reading.
            reloadFromDisk(std::exchange(whole, false));
            answer();
            continue;
        }
        bool again = false;
        try {
            again = !co_await rereadOnStoreThread(store, alive, whole);
        } catch (const KelvorPlatform::CancellationError&) {
            if (living())
                stop();
            co_return;
        }
        if (!living())
            co_return;
        if (again) {
            m_rereadAgain = true;
        } else {
            whole = false;
            answer();
        }
    } while (m_rereadAgain);
    stop();
}

// What a reread merges with: the model's own versions, as they were when it began.
struct AppModel::RereadInput {
    std::uint64_t writes = 0;
    std::vector<Collection> collections;
    std::vector<VariableEnvironment> environments;
    VariableEnvironment globals = VariableEnvironment("Globals", {}, "globals", "globals");
};

// What the store's thread made of a reread.
struct AppModel::Reread {
    // The store's copy that read and merged, with the count of the store it was copied at.
    std::unique_ptr<WorkspaceFiles> store;
    std::uint64_t generation = 0;
    std::optional<WorkspaceFiles::Reloaded> result;
    bool newerFormat = false;
    std::optional<std::string> error;
};

std::uint64_t AppModel::rereadWrites() const
{
    return collections.writes() + environments.writes() + globals.writes();
}

bool AppModel::rereadMayGoOn(const std::weak_ptr<bool>& alive, const WorkspaceFiles* store) const
{
    const auto flag = alive.lock();
    return flag && *flag && files.get().get() == store && !readingSpace.get() && !filesPaused.get();
}

namespace {

// About one frame of copying before the window's thread is let go.
constexpr auto copySlice = std::chrono::milliseconds(8);

} // namespace

KelvorPlatform::Task<std::shared_ptr<AppModel::RereadInput>> AppModel::copyForReread(std::shared_ptr<WorkspaceFiles> store,
                                                                                     std::weak_ptr<bool> alive)
{
    auto input = std::make_shared<RereadInput>();
    input->writes = rereadWrites();
    bool gone = false;
    // After a pause: whether the model is still as it was, so that the copy may go on.
    const auto current = [&] {
        gone = !rereadMayGoOn(alive, store.get());
        return !gone && rereadWrites() == input->writes;
    };
    auto sliceStarted = std::chrono::steady_clock::now();
    for (std::size_t index = 0; index < collections->size();) {
        // Copied a slice at a time, let go between items, not only between collections.
        TrevixKit::CollectionCopy copying(collections->at(index));
        bool changed = false;
        while (!copying.step(KelvorPlatform::LoopTurn::sliceEnd(copySlice, sliceStarted))) {
            co_await KelvorPlatform::sleepFor(KelvorPlatform::Duration::zero());
            sliceStarted = std::chrono::steady_clock::now();
            if (!current()) {
                changed = true;   // the source is not touched again
                break;
            }
        }
        if (!changed) {
            input->collections.push_back(copying.take());
            ++index;
            continue;
        }
        KelvorPlatform::dropOnWorker(copying.take());
        KelvorPlatform::dropOnWorker(std::move(input));
        if (gone)
            co_return nullptr;
        // Changed meanwhile: what was copied may be out of date, so it starts again.
        input = std::make_shared<RereadInput>();
        input->writes = rereadWrites();
        index = 0;
    }
    input->environments = environments.get();
    input->globals = globals.get();
    co_return input;
}

KelvorPlatform::Task<bool> AppModel::rereadOnStoreThread(std::shared_ptr<WorkspaceFiles> store, std::weak_ptr<bool> alive, bool whole)
{
    storeComposedMessages();   // the reread compares with what was typed
    const auto stillCurrent = [&] { return rereadMayGoOn(alive, store.get()); };
    // Most rereads follow the store's own writes (a save, an import, a duplicate). The disk is
    // read first and checked against what the store knows, on the store's thread, so that the
    // window's thread copies every collection only when something else changed.
    auto scanned = std::make_shared<std::optional<WorkspaceFiles::Scan>>();
    std::uint64_t scannedAt = 0;
    if (!whole && !store->isRepository() && store->hasRead()) {
        struct Checked {
            std::optional<WorkspaceFiles::Scan> scan;
            std::uint64_t at = 0;
            bool unchanged = false;
        };
        Checked checked = co_await KelvorPlatform::onWorker(*m_storeThread, [store]() {
            Checked made;
            if (WorkspaceFiles::folderState(store->root()).kind == WorkspaceFiles::FolderState::Kind::newerFormat)
                return made;   // the reread below says so
            // Counted at rest: taken while a save from the window's thread is half-written, the
            // count would hold that save while the disk read below could show it half-done.
            made.at = store->generationAtRest();
            made.scan = store->scanFolders();
            made.unchanged = store->knowsAsScanned(*made.scan);
            return made;
        });
        if (!stillCurrent()) {
            KelvorPlatform::dropOnWorker(std::move(checked));
            co_return true;
        }
        if (checked.unchanged) {
            KelvorPlatform::dropOnWorker(std::move(checked));
            reloads.set(reloads.get() + 1);
            git.get()->scheduleRefresh();
            co_return true;
        }
        *scanned = std::move(checked.scan);
        scannedAt = checked.at;
    }
    std::shared_ptr<RereadInput> input = co_await copyForReread(store, alive);
    if (!input)
        co_return true;   // the space changed or paused: its own reading follows
    // The store is read, parsed and merged on a copy of it, on the store's thread, while the
    // window's thread goes on reading the store itself.
    Reread reread = co_await KelvorPlatform::onWorker(*m_storeThread, [store, input, scanned, scannedAt, whole]() {
        Reread made;
        if (WorkspaceFiles::folderState(store->root()).kind == WorkspaceFiles::FolderState::Kind::newerFormat) {
            made.newerFormat = true;
            return made;
        }
        made.store = store->copy();
        made.generation = made.store->generation();
        // The scan serves only while the store has not changed since it began: after a save of
        // its own meanwhile (one from the window's thread too) the disk is read again. Checked on
        // the copy, which is taken whole under the store's lock.
        const bool scanServes = scanned->has_value() && made.generation == scannedAt;
        try {
            if (scanServes)
                made.result = made.store->reload(input->collections, input->environments, input->globals, **scanned);
            else
                made.result = made.store->reload(input->collections, input->environments, input->globals, whole);
            // The files' listing that git's change rows look up, made here rather than on the
            // window's thread once the store is taken over.
            if (made.result)
                made.store->sharedUnitsByPath();
        } catch (const KelvorPlatform::Error& error) {
            made.error = error.description();
        } catch (const std::exception& error) {
            made.error = std::string(error.what());
        }
        return made;
    });
    KelvorPlatform::dropOnWorker(std::move(scanned));   // what the merge left of thousands of files
    if (!stillCurrent()) {
        KelvorPlatform::dropOnWorker(std::move(reread));
        KelvorPlatform::dropOnWorker(std::move(input));
        co_return true;
    }
    if (reread.newerFormat) {
        refuseNewerFormat();
        co_return true;
    }
    // Nothing changed on disk but the store's own writes: the store stays as it is, so what was
    // planned from it meanwhile (a copy's or an import's files staged ahead) still holds.
    if (!reread.result && !reread.error) {
        KelvorPlatform::dropOnWorker(std::move(reread));
        KelvorPlatform::dropOnWorker(std::move(input));
        reloads.set(reloads.get() + 1);
        git.get()->scheduleRefresh();
        co_return true;
    }
    // The store changed meanwhile (a save of its own), or the model did while there is
    // something to merge: what was read is read again, with what the store and the model hold
    // now, so no edit is lost or merged against an old version.
    if (store->generation() != reread.generation || (reread.result && rereadWrites() != input->writes)) {
        KelvorPlatform::dropOnWorker(std::move(reread));
        KelvorPlatform::dropOnWorker(std::move(input));
        co_return false;
    }
    KelvorPlatform::dropOnWorker(std::move(input));
    reloads.set(reloads.get() + 1);
    if (reread.error) {
        errorMessage.set(KelvorPlatform::tr("The files changed on disk couldn’t be read: %1", {isolated(*reread.error)}));
        KelvorPlatform::dropOnWorker(std::move(reread));
        co_return true;
    }
    if (commitStore(store, std::move(reread.store), nullptr) != Committed::whole) {
        KelvorPlatform::dropOnWorker(std::move(reread));
        co_return false;
    }
    applyReread(reread);
    KelvorPlatform::dropOnWorker(std::move(reread));
    git.get()->scheduleRefresh();
    co_return true;
}

void AppModel::reloadFromDisk(bool force)
{
    settleSave();   // a save on the store's thread ends first, and its writes are the store's
    reloadFromDisk(force, nullptr);
}

void AppModel::reloadFromDisk(bool force, WorkspaceFiles::Scan* scanned)
{
    storeComposedMessages();   // the reread compares with what was typed
    if (filesPaused.get() || readingSpace.get())
        return;   // a space being read is read whole when its read ends
    WorkspaceFiles& store = *files.get();
    if (WorkspaceFiles::folderState(store.root()).kind == WorkspaceFiles::FolderState::Kind::newerFormat) {
        refuseNewerFormat();
        return;
    }
    reloads.set(reloads.get() + 1);
    Reread reread;
    reread.result = scanned ? store.reload(collections.get(), environments.get(), globals.get(), *scanned)
                            : store.reload(collections.get(), environments.get(), globals.get(), force);
    applyReread(reread);
    git.get()->scheduleRefresh();
}

void AppModel::applyReread(Reread& reread)
{
    auto& result = reread.result;
    if (result) {
        // The model's former collections are moved aside rather than copied, and freed off
        // this thread once compared.
        std::vector<Collection> before;
        const bool broughtGlobals = result->globals.has_value();
        collections.modify([&](std::vector<Collection>& list) {
            before.swap(list);
            list = std::move(result->collections);
        });
        environments.set(std::move(result->environments));
        if (result->globals)
            globals.set(std::move(*result->globals));
        broken.set(std::move(result->broken));
        if (!result->conflicts.empty()) {
            frozen.modify([&](std::set<std::string>& keys) {
                for (const auto& conflict : result->conflicts)
                    keys.insert(conflictKey(conflict));
            });
        }
        std::set<std::string> collectionIDs, environmentIDs;
        for (const auto& c : collections.get())
            collectionIDs.insert(c.id);
        for (const auto& e : environments.get())
            environmentIDs.insert(e.id);
        // What the reread took from disk is as its file has it: saving it would only rewrite
        // files nobody changed. What still waits is the edits it kept: those that were unsaved
        // before, and those a conflict holds back until its answer.
        std::set<std::string> dirtyCollectionIDs, dirtyEnvironmentIDs;
        for (const auto& id : dirtyCollections.get()) {
            if (collectionIDs.contains(id))
                dirtyCollectionIDs.insert(id);
        }
        for (const auto& id : dirtyEnvironments.get()) {
            if (environmentIDs.contains(id) || id == globals->id)
                dirtyEnvironmentIDs.insert(id);
        }
        for (const auto& conflict : result->conflicts) {
            if (conflict.collectionID && collectionIDs.contains(*conflict.collectionID))
                dirtyCollectionIDs.insert(*conflict.collectionID);
            else if (!conflict.collectionID && (environmentIDs.contains(conflict.unitID) || (broughtGlobals && conflict.unitID == globals->id)))
                dirtyEnvironmentIDs.insert(conflict.unitID);
        }
        dirtyCollections.set(std::move(dirtyCollectionIDs));
        dirtyEnvironments.set(std::move(dirtyEnvironmentIDs));
        std::set<std::string> removed = removedCollections.get();
        std::erase_if(removed, [&](const std::string& id) { return collectionIDs.contains(id); });
        removedCollections.set(std::move(removed));
        removed = removedEnvironments.get();
        std::erase_if(removed, [&](const std::string& id) { return environmentIDs.contains(id); });
        removedEnvironments.set(std::move(removed));
        if (activeEnvironmentID() && !environmentIDs.contains(*activeEnvironmentID()))
            setActiveEnvironmentID(std::nullopt);

        const std::vector<Tab> open = tabs.get();
        for (const auto& tab : open) {
            if (const auto& item = tab.itemTab()) {
                const auto collectionID = item->collectionID().get();
                const auto itemID = item->itemID().get();
                if (!collectionID || !itemID)
                    continue;
                const Item* beforeItem = nullptr;
                for (const auto& c : before) {
                    if (c.id == *collectionID) {
                        beforeItem = c.item(*itemID);
                        break;
                    }
                }
                // Looked up in place: a copy of a big collection per open tab would hold the window.
                const Collection* afterCollection = findCollection(*this, *collectionID);
                const Item* afterItem = afterCollection ? afterCollection->item(*itemID) : nullptr;
                if (!afterItem) {
                    if (item->isDirty()) {
                        item->collectionID().set(std::nullopt);
                        item->itemID().set(std::nullopt);
                        log(ConsoleLine::Level::warn,
                            KelvorPlatform::tr("“%1” was deleted on disk. Your edits are still in its tab: save it to keep them.",
                                               {shownName(item->name().get())}));
                    } else {
                        closeTab(tab.id(), true);
                    }
                    continue;
                }
                if (beforeItem && TrevixKit::SpaceLayout::sameContentIgnoringOrder(*beforeItem, *afterItem))
                    continue;
                if (item->isDirty())
                    askDiskQuestion(DiskQuestion {KelvorPlatform::UUID::random(), DiskQuestion::TabChange {item, *afterItem}});
                else
                    item->load(*afterItem);
                continue;
            }
            switch (tab.kind()) {
            case Tab::Kind::environment:
                if (!environment(tab.key()))
                    closeTab(tab.id(), true);
                break;
            case Tab::Kind::collection:
                if (!findCollection(*this, tab.key()))
                    closeTab(tab.id(), true);
                break;
            case Tab::Kind::folder: {
                const Collection* found = findCollection(*this, tab.collectionID());
                if (!found || !found->containsItem(tab.key()))
                    closeTab(tab.id(), true);
                break;
            }
            default:
                break;
            }
        }
        for (const auto& conflict : result->conflicts)
            askDiskQuestion(DiskQuestion {KelvorPlatform::UUID::random(), conflict});
        log(ConsoleLine::Level::info, KelvorPlatform::tr("Read the files changed on disk."));
        scheduleSave();
        KelvorPlatform::dropOnWorker(std::move(before));
    }
}

void AppModel::askDiskQuestion(DiskQuestion question)
{
    if (const auto* conflict = question.conflict()) {
        for (const auto& waiting : diskQuestions.get()) {
            if (waiting.conflict() && waiting.conflict()->unitID == conflict->unitID)
                return;
        }
    } else {
        const auto& tab = question.tabChange()->tab;
        if (diskQuestion.get() && diskQuestion->value().tabChange() && diskQuestion->value().tabChange()->tab == tab)
            return;
        std::vector<DiskQuestion> kept;
        for (const auto& waiting : diskQuestions.get()) {
            if (!(waiting.tabChange() && waiting.tabChange()->tab == tab))
                kept.push_back(waiting);
        }
        if (kept.size() != diskQuestions->size())
            diskQuestions.set(std::move(kept));
    }
    diskQuestions.modify([&](std::vector<DiskQuestion>& queue) { queue.push_back(std::move(question)); });
    if (!diskQuestion.get())
        diskQuestion.set(diskQuestions->front());
}

void AppModel::answerDiskQuestion(bool keepMine)
{
    if (!diskQuestion.get())
        return;
    const DiskQuestion question = *diskQuestion.get();
    diskQuestions.modify([&](std::vector<DiskQuestion>& queue) {
        std::erase_if(queue, [&](const DiskQuestion& waiting) { return waiting.id == question.id; });
    });
    if (const auto* change = question.tabChange()) {
        const Item* latest = &change->item;
        const auto& collectionID = change->tab->collectionID().get();
        const Collection* found = collectionID ? findCollection(*this, *collectionID) : nullptr;
        const auto& itemID = change->tab->itemID().get();
        if (found && itemID) {
            if (const Item* current = found->item(*itemID))
                latest = current;
        }
        if (keepMine)
            change->tab->markSaved(*latest);
        else
            change->tab->load(*latest);
    } else {
        const DiskConflict& conflict = *question.conflict();
        if (!keepMine)
            useDiskVersion(conflict);
        const std::string key = conflictKey(conflict);
        const bool stillAsked = std::any_of(diskQuestions->begin(), diskQuestions->end(), [&](const DiskQuestion& waiting) {
            return waiting.conflict() && conflictKey(*waiting.conflict()) == key;
        });
        if (!stillAsked && frozen->contains(key))
            frozen.modify([&](std::set<std::string>& keys) { keys.erase(key); });
        scheduleSave();
    }
    diskQuestion.set(std::nullopt);
    showNextQuestionLater();
}

void AppModel::showNextQuestionLater()
{
    // After this turn, so the window has closed the answered alert first.
    std::weak_ptr<bool> alive = m_alive;
    executor().post([this, alive] {
        if (auto flag = alive.lock(); !flag || !*flag)
            return;
        if (!diskQuestion.get())
            diskQuestion.set(diskQuestions->empty() ? std::nullopt : std::optional<DiskQuestion>(diskQuestions->front()));
    });
}

void AppModel::useDiskVersion(const DiskConflict& conflict)
{
    WorkspaceFiles& store = *files.get();
    if (conflict.collectionID) {
        const auto& list = collections.get();
        const auto found = std::find_if(list.begin(), list.end(), [&](const Collection& c) { return c.id == *conflict.collectionID; });
        if (found != list.end()) {
            const auto index = static_cast<std::size_t>(found - list.begin());
            auto restored = store.diskVersion(conflict.unitID, *found);
            collections.modify([&](std::vector<Collection>& all) {
                if (restored)
                    all[index] = std::move(*restored);
                else
                    all.erase(all.begin() + static_cast<std::ptrdiff_t>(index));
            });
            for (const auto& tab : tabs.get()) {
                const auto& item = tab.itemTab();
                if (!item || item->collectionID().get() != conflict.collectionID || item->isDirty() || !item->itemID().get())
                    continue;
                if (const Collection* owner = conflict.collectionID ? findCollection(*this, *conflict.collectionID) : nullptr) {
                    if (const Item* stored = owner->item(*item->itemID().get()))
                        item->load(*stored);
                }
            }
            return;
        }
    }
    if (conflict.unitID == globals->id) {
        if (auto onDisk = store.diskEnvironment(conflict.unitID)) {
            const auto secrets = WorkspaceFiles::secretValues(globals.get());
            onDisk->values = WorkspaceFiles::fillingSecrets(onDisk->values, &secrets, false);
            globals.set(std::move(*onDisk));
        }
        return;
    }
    const auto& list = environments.get();
    const auto found = std::find_if(list.begin(), list.end(), [&](const VariableEnvironment& e) { return e.id == conflict.unitID; });
    if (found == list.end())
        return;
    const auto index = static_cast<std::size_t>(found - list.begin());
    auto onDisk = store.diskEnvironment(conflict.unitID);
    environments.modify([&](std::vector<VariableEnvironment>& all) {
        if (onDisk) {
            const auto secrets = WorkspaceFiles::secretValues(all[index]);
            onDisk->values = WorkspaceFiles::fillingSecrets(onDisk->values, &secrets, false);
            all[index] = std::move(*onDisk);
        } else {
            all.erase(all.begin() + static_cast<std::ptrdiff_t>(index));
        }
    });
}

} // namespace KelvorTrevix
