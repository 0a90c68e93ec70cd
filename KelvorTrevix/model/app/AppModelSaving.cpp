// Writing the open space: the delayed save pass, late secrets, values kept on this computer.
#include <KelvorTrevix/model/app/AppModel.h>

#include <KelvorTrevix/model/app/CollectionLookup.h>
#include <KelvorTrevix/model/app/KeptEdits.h>
#include <KelvorTrevix/model/shared/OutsideText.h>
#include <TrevixKit/storage/SaveOrder.h>
#include <TrevixKit/storage/WorkspaceFiles.h>
#include <platform/LoopTurn.h>
#include <platform/Translate.h>

#include <TrevixKit/model/CollectionCopy.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>

using TrevixKit::Collection;
using TrevixKit::ConsoleLine;
using TrevixKit::VariableEnvironment;
using TrevixKit::WorkspaceFiles;

namespace KelvorTrevix {

void AppModel::scheduleSave()
{
    if (saveTask.get())
        saveTask->value().cancel();
    saveTask.set(TaskRef(KelvorPlatform::spawn(executor(), delayedSave())));
}

KelvorPlatform::Task<void> AppModel::delayedSave()
{
    try {
        co_await KelvorPlatform::sleepFor(saveDelay);
    } catch (const KelvorPlatform::CancellationError&) {
        co_return;   // a newer change scheduled its own pass, or the model is going away
    }
    co_await savePass();
}

namespace {

// From this much text in messages and bodies, or this many items, rendering a collection's
// files and writing them takes longer than a frame: it is done on workers.
constexpr std::size_t largeTextBytes = 256 * 1024;
constexpr std::size_t largeItemCount = 2000;

struct Weight {
    std::size_t textBytes = 0;
    std::size_t items = 0;
    bool large() const { return textBytes >= largeTextBytes || items >= largeItemCount; }
};

void weigh(const std::vector<TrevixKit::Item>& items, Weight& weight)
{
    for (const auto& item : items) {
        ++weight.items;
        if (item.request)
            weight.textBytes += item.request->body.raw.size() + item.request->body.graphQLQuery.size() + item.request->body.graphQLVariables.size();
        if (item.connection) {
            const auto add = [&weight](const TrevixKit::ConnectionMessage& message) {
                weight.textBytes += message.text.size();
                for (const auto& argument : message.args)
                    weight.textBytes += argument.text.size();
            };
            add(item.connection->message);
            for (const auto& message : item.connection->messages)
                add(message);
        }
        if (item.children)
            weigh(*item.children, weight);
        if (weight.large())
            return;
    }
}

} // namespace

bool AppModel::isLargeCollection(const Collection& collection)
{
    Weight weight;
    weigh(collection.items, weight);
    return weight.large();
}

namespace {

// The first failure of a pass, and whether any unit met changes on disk.
struct PassFailure {
    std::exception_ptr first;
    bool changedOnDisk = false;

    void record(std::exception_ptr error)
    {
        try {
            std::rethrow_exception(error);
        } catch (const WorkspaceFiles::ChangedOnDisk&) {
            changedOnDisk = true;
        } catch (...) {
        }
        if (!first)
            first = std::move(error);
    }
    std::string description() const
    {
        try {
            std::rethrow_exception(first);
        } catch (const KelvorPlatform::Error& error) {
            return error.description();
        } catch (const std::exception& error) {
            return error.what();
        } catch (...) {
            return {};
        }
    }
};

// Saves one collection or environment: `save(reach)` answers whether it must stay unsaved.
// When the keyring refuses values it doesn't hold yet (locked since it was read), the rest is
// written as without a keyring, and those values wait for it in the model.
template<typename Save>
void saveUnit(bool withSecrets, const std::string& id, std::set<std::string>& kept, PassFailure& failure, const Save& save)
{
    try {
        bool keep = false;
        try {
            keep = save(withSecrets);
        } catch (const WorkspaceFiles::SecretsRefused&) {
            keep = save(false);
        }
        if (keep)
            kept.insert(id);
    } catch (...) {
        failure.record(std::current_exception());
        kept.insert(id);
    }
}

} // namespace

KelvorPlatform::Task<void> AppModel::savePass()
{
    const auto busy = m_storeActivity.begin(StoreWork::saving);
    // In the store's turn: a reread under way ends, and its result is in the model and the
    // store, before this pass plans what to write.
    KelvorPlatform::Turns::Turn turn;
    try {
        turn = co_await m_storeTurns.take();
    } catch (...) {
        co_return;   // a newer change started a pass of its own, or the model is going away
    }
    storeComposedMessages();   // typed messages are part of what this pass writes
    // A space paused for git keeps its edits in the local folder, one being read writes nothing:
    // neither has anything for the store's thread.
    if (filesPaused.get() || readingSpace.get()) {
        saveHere(true);
        co_return;
    }
    co_await saveOnStoreThread(m_alive);
}

// A pass's work for the store's thread: copies of what it writes, taken from the model with
// their marks, and what a copy of the store made of them, for the window's thread to take in.
// Whichever thread claims it first runs it: the store's thread, or the window's thread when
// something there must wait for the pass (a quit, a switch, git).
struct AppModel::SaveJob {
    std::shared_ptr<WorkspaceFiles> store;
    bool withSecrets = true;
    std::set<std::string> removedCollections, removedEnvironments;
    std::map<std::string, Collection> collections;
    std::map<std::string, VariableEnvironment> environments;
    std::optional<std::vector<TrevixKit::HistoryEntry>> history;
    // The ids of the collections and environments above.
    std::set<std::string> taken;
    // The model's counts of changes when the copies were taken: unchanged at the end, the
    // units written are saved; changed, they stay marked for the next pass.
    std::uint64_t collectionWrites = 0, environmentWrites = 0, historyWrites = 0;

    std::unique_ptr<WorkspaceFiles> changed;
    std::set<std::string> keptCollections, keptEnvironments, keptRemovedCollections, keptRemovedEnvironments;
    bool historyFailed = false;
    std::vector<SecretsWait> waiting;
    PassFailure failure;
    bool applied = false;

    void claimAndRun()
    {
        std::unique_lock held(m_lock);
        if (m_state == State::queued) {
            m_state = State::running;
            held.unlock();
            run();
            held.lock();
            m_state = State::done;
            m_done.notify_all();
            return;
        }
        m_done.wait(held, [this] { return m_state == State::done; });
    }

private:
    enum class State { queued, running, done };
    std::mutex m_lock;
    std::condition_variable m_done;
    State m_state = State::queued;

    void run();
};

void AppModel::SaveJob::run()
{
    changed = store->copy();
    WorkspaceFiles& files = *changed;
    for (const auto& id : removedCollections) {
        try {
            files.removeCollection(id);
        } catch (...) {
            failure.record(std::current_exception());
            keptRemovedCollections.insert(id);
        }
    }
    for (const auto& id : removedEnvironments) {
        try {
            files.removeEnvironment(id);
        } catch (...) {
            failure.record(std::current_exception());
            keptRemovedEnvironments.insert(id);
        }
    }
    const auto current = [this](const std::string& id) -> const Collection* {
        const auto found = collections.find(id);
        return found == collections.end() ? nullptr : &found->second;
    };
    const auto written = [&files](const std::string& id) { return TrevixKit::SaveOrder::lastWritten(files, id); };
    std::set<std::string> ids;
    for (const auto& [id, collection] : collections)
        ids.insert(id);
    for (const auto& id : TrevixKit::SaveOrder::gainingFirst(ids, current, written)) {
        const Collection& found = collections.at(id);
        const auto saveCollection = [&](bool reach) {
            const bool needsKeyring = !reach && files.secretsNeedKeyring(found);
            if (needsKeyring)
                waiting.push_back({id, found.name, false});
            else if (!reach && files.keepsSecretsInOwnFiles() && !WorkspaceFiles::secretValues(found.variables).empty())
                waiting.push_back({id, found.name, true});
            if (isLargeCollection(found) && (!files.isRepository() || files.isV3(id))) {
                // Written and synced under temporary names first, then renamed: a new
                // collection's whole tree goes in place with one rename. A repository's
                // Collection v3 folder plans from the collection itself: nothing to render.
                WorkspaceFiles::Rendered made = files.isRepository() ? WorkspaceFiles::Rendered {found, {}} : WorkspaceFiles::render(found);
                WorkspaceFiles::Staging staging = files.stage(made, reach);
                staging.prepare(made);
                files.save(std::move(made), reach, staging);
            } else {
                files.save(found, reach);
            }
            // Without the keyring a Collection v3 folder's secret values have no place in its
            // files: it stays marked until the keyring answers.
            return needsKeyring || (!reach && files.isV3(id));
        };
        saveUnit(withSecrets, id, keptCollections, failure, saveCollection);
    }
    for (const auto& [id, found] : environments) {
        const auto saveEnvironment = [&](bool reach) {
            const bool needsKeyring = !reach && files.secretsNeedKeyring(found);
            if (needsKeyring)
                waiting.push_back({id, found.name, false});
            files.saveEnvironment(found, reach);
            return needsKeyring;
        };
        saveUnit(withSecrets, id, keptEnvironments, failure, saveEnvironment);
    }
    if (history) {
        try {
            files.saveHistory(*history);
        } catch (...) {
            failure.record(std::current_exception());
            historyFailed = true;
        }
    }
}

namespace {

// About one frame of copying before the window's thread is let go.
constexpr auto saveCopySlice = std::chrono::milliseconds(8);

} // namespace

KelvorPlatform::Task<void> AppModel::saveOnStoreThread(std::weak_ptr<bool> alive)
{
    const auto living = [&alive] {
        const auto flag = alive.lock();
        return flag && *flag;
    };
    if (!secretsLoaded.get())
        loadSecrets();
    const std::shared_ptr<WorkspaceFiles> store = files.get();
    // The collections to write, copied a frame's worth at a time; a change meanwhile starts the
    // copy again, so that all of them are as the model held them at one moment.
    std::map<std::string, Collection> copies;
    std::uint64_t at = collections.writes();
    auto sliceStarted = std::chrono::steady_clock::now();
    for (std::size_t index = 0; index < collections->size();) {
        const Collection& source = collections->at(index);
        if (!dirtyCollections->contains(source.id) || frozen->contains(source.id)) {
            ++index;
            continue;
        }
        TrevixKit::CollectionCopy copying(source);
        bool changed = false;
        while (!copying.step(KelvorPlatform::LoopTurn::sliceEnd(saveCopySlice, sliceStarted))) {
            try {
                co_await KelvorPlatform::sleepFor(KelvorPlatform::Duration::zero());
            } catch (const KelvorPlatform::CancellationError&) {
                // A newer change starts a pass of its own; nothing was taken from the model yet.
                KelvorPlatform::dropOnWorker(copying.take());
                KelvorPlatform::dropOnWorker(std::move(copies));
                co_return;
            }
            sliceStarted = std::chrono::steady_clock::now();
            if (!living())
                co_return;
            if (files.get() != store || readingSpace.get() || filesPaused.get()) {
                KelvorPlatform::dropOnWorker(copying.take());
                KelvorPlatform::dropOnWorker(std::move(copies));
                saveHere(true);   // a paused or switched space's own rules
                co_return;
            }
            if (collections.writes() != at) {
                changed = true;   // the source is not touched again
                break;
            }
        }
        Collection copy = copying.take();
        if (changed) {
            KelvorPlatform::dropOnWorker(std::move(copy));
            KelvorPlatform::dropOnWorker(std::exchange(copies, {}));
            at = collections.writes();
            index = 0;
            continue;
        }
        std::string id = copy.id;
        copies.emplace(std::move(id), std::move(copy));
        ++index;
    }
    // From here to the job's hand-over nothing lets the window's thread go: the copies stand
    // for the model as it is now. The units stay marked until the result is in; an edit made
    // meanwhile keeps them marked, for the next pass.
    auto job = std::make_shared<SaveJob>();
    job->store = store;
    job->withSecrets = secretsLoaded.get();
    job->removedCollections = removedCollections.get();
    job->removedEnvironments = removedEnvironments.get();
    // A save made here meanwhile (a quit, a switch) may have written some already.
    std::erase_if(copies, [this](const auto& entry) { return !dirtyCollections->contains(entry.first) || frozen->contains(entry.first); });
    for (const auto& [id, copy] : copies)
        job->taken.insert(id);
    job->collections = std::move(copies);
    // Marks of units gone from the model are dropped, as a save here drops them.
    std::set<std::string> marks = dirtyCollections.get();
    std::erase_if(marks, [&](const std::string& id) { return !frozen->contains(id) && !job->taken.contains(id); });
    dirtyCollections.set(std::move(marks));
    marks = dirtyEnvironments.get();
    for (const auto& id : dirtyEnvironments.get()) {
        if (frozen->contains(id))
            continue;
        if (auto found = environment(id)) {
            job->taken.insert(id);
            job->environments.emplace(id, std::move(*found));
        } else {
            marks.erase(id);
        }
    }
    dirtyEnvironments.set(std::move(marks));
    if (historyChanged.get())
        job->history.emplace(history->begin(), history->end());
    job->collectionWrites = collections.writes();
    job->environmentWrites = environments.writes() + globals.writes();
    job->historyWrites = history.writes();
    if (job->collections.empty() && job->environments.empty() && job->removedCollections.empty() && job->removedEnvironments.empty()
        && !job->history) {
        // Nothing to write: a pass would still copy the whole store on its thread, and a quit
        // or a forced reread would wait for that copy.
        endSavePass(false, std::nullopt, job->waiting);
        co_return;
    }
    m_saveUnderWay = job;
    try {
        co_await KelvorPlatform::onWorker(*m_storeThread, [job] { job->claimAndRun(); });
    } catch (const KelvorPlatform::CancellationError&) {
        // A newer change asked for a pass: this one's writes are done all the same, and taken in.
    }
    if (!living())
        co_return;
    if (!job->applied) {
        job->claimAndRun();
        finishSave(*job);
    }
}

bool AppModel::hasPendingWrites() const
{
    const auto unfrozen = [this](const std::set<std::string>& marks) {
        return std::any_of(marks.begin(), marks.end(), [this](const std::string& id) { return !frozen->contains(id); });
    };
    return unfrozen(dirtyCollections.get()) || unfrozen(dirtyEnvironments.get()) || !removedCollections->empty()
        || !removedEnvironments->empty() || historyChanged.get() || !m_unstoredMessages.empty();
}

bool AppModel::saveMustWait() const
{
    if (m_saveUnderWay && !m_saveUnderWay->applied)
        return true;
    // A paused space keeps its edits in the local folder, one being read writes nothing.
    return !filesPaused.get() && !readingSpace.get() && hasPendingWrites();
}

std::uint64_t AppModel::savedWrites() const
{
    return collections.writes() + environments.writes() + globals.writes() + history.writes();
}

KelvorPlatform::Task<AppModel::SaveEnd> AppModel::savePending()
{
    return savePending(m_alive);
}

namespace {

// Passes one after another while edits come in during each; what is still left then is
// written on the window's thread, so that nothing stays behind an endless stream of edits.
constexpr int pendingPasses = 6;

} // namespace

KelvorPlatform::Task<AppModel::SaveEnd> AppModel::savePending(std::weak_ptr<bool> alive)
{
    const auto living = [&alive] {
        const auto flag = alive.lock();
        return flag && *flag;
    };
    if (!living())
        co_return SaveEnd::gone;   // started from the executor's queue after the model had gone
    const std::shared_ptr<WorkspaceFiles> store = files.get();
    for (int pass = 0;; ++pass) {
        if (!saveMustWait() || pass == pendingPasses) {
            // Nothing for the store's thread (or edits that kept coming): written here at once.
            if (pass == 0 || hasPendingWrites())
                saveWorkspace(true);
            break;
        }
        const auto busy = m_storeActivity.begin(StoreWork::saving);
        KelvorPlatform::Turns::Turn turn;
        try {
            turn = co_await m_storeTurns.take();
        } catch (const KelvorPlatform::AbandonedError&) {
            co_return SaveEnd::gone;   // the model is going away
        }
        if (!living() || files.get() != store)
            co_return SaveEnd::gone;
        storeComposedMessages();
        if (!hasPendingWrites())
            break;   // the pass it waited for wrote it all
        const std::uint64_t before = savedWrites();
        if (filesPaused.get() || readingSpace.get()) {
            saveHere(true);
            break;
        }
        co_await saveOnStoreThread(alive);
        if (!living())
            co_return SaveEnd::gone;
        turn.end();
        // What the pass couldn't write (refused, frozen, waiting for the keyring) stays marked;
        // only edits made while it wrote are worth another pass.
        if (savedWrites() == before)
            break;
    }
    // A pass that met files changed on disk rereads them and saves again on its own: the step
    // decides from what that left.
    if (!living() || !co_await retriesSettled() || !living() || files.get() != store)
        co_return SaveEnd::gone;
    if (!diskQuestions->empty())
        co_return SaveEnd::asked;
    co_return m_lastSaveFailed ? SaveEnd::failed : SaveEnd::written;
}

void AppModel::settleSave()
{
    const std::shared_ptr<SaveJob> job = m_saveUnderWay;
    if (!job || job->applied)
        return;
    job->claimAndRun();   // here when the store's thread hasn't begun it, else waited for
    finishSave(*job);
}

void AppModel::finishSave(SaveJob& job)
{
    job.applied = true;
    if (m_saveUnderWay.get() == &job)
        m_saveUnderWay.reset();
    // The store's copy wrote the files: what it knows of them is the store's now.
    StoreUnits wrote {job.removedCollections, job.removedEnvironments};
    for (const auto& [id, collection] : job.collections)
        wrote.collections.insert(id);
    for (const auto& [id, environment] : job.environments)
        wrote.environments.insert(id);
    if (commitStore(job.store, std::move(job.changed), &wrote) == Committed::gone)
        return;   // a space left meanwhile: its marks went with it
    // What was written stays marked when it changed meanwhile: the next pass writes it again.
    const auto unmark = [](Observed<std::set<std::string>>& marks, const auto& written, const std::set<std::string>& kept) {
        std::set<std::string> ids = marks.get();
        for (const auto& [id, unit] : written) {
            if (!kept.contains(id))
                ids.erase(id);
        }
        ids.insert(kept.begin(), kept.end());
        marks.set(std::move(ids));
    };
    if (collections.writes() == job.collectionWrites)
        unmark(dirtyCollections, job.collections, job.keptCollections);
    else if (!job.keptCollections.empty())
        dirtyCollections.modify([&](std::set<std::string>& ids) { ids.insert(job.keptCollections.begin(), job.keptCollections.end()); });
    if (environments.writes() + globals.writes() == job.environmentWrites)
        unmark(dirtyEnvironments, job.environments, job.keptEnvironments);
    else if (!job.keptEnvironments.empty())
        dirtyEnvironments.modify([&](std::set<std::string>& ids) { ids.insert(job.keptEnvironments.begin(), job.keptEnvironments.end()); });
    const auto removed = [](Observed<std::set<std::string>>& marks, const std::set<std::string>& done, const std::set<std::string>& kept) {
        std::set<std::string> ids = marks.get();
        for (const auto& id : done) {
            if (!kept.contains(id))
                ids.erase(id);
        }
        marks.set(std::move(ids));
    };
    removed(removedCollections, job.removedCollections, job.keptRemovedCollections);
    removed(removedEnvironments, job.removedEnvironments, job.keptRemovedEnvironments);
    if (job.history && !job.historyFailed && history.writes() == job.historyWrites)
        historyChanged.set(false);
    if (job.collectionWrites != collections.writes() || job.environmentWrites != environments.writes() + globals.writes())
        scheduleSave();   // an edit made meanwhile scheduled one already; this one writes what it kept
    // An import written by this pass is no longer being saved.
    if (!importsBeingSaved->empty()) {
        importsBeingSaved.modify([this](std::set<std::string>& ids) {
            std::erase_if(ids, [this](const std::string& id) { return !dirtyCollections->contains(id) && !dirtyEnvironments->contains(id); });
        });
    }
    const PassFailure& failure = job.failure;
    endSavePass(failure.changedOnDisk, failure.first ? std::optional(failure.description()) : std::nullopt, job.waiting);
}

void AppModel::endSavePass(bool rereadAndRetry, const std::optional<std::string>& failed, const std::vector<SecretsWait>& waiting)
{
    if (rereadAndRetry && m_retryAtOnce) {
        // Its caller decides from what was written when the save returns: read here, at once.
        reloadFromDisk(true);
        saveWorkspace(false);
    } else if (rereadAndRetry) {
        ++m_savingAgain;
        KelvorPlatform::spawn(executor(), rereadAndSaveAgain(m_alive));
    } else {
        m_lastSaveFailed = failed.has_value();
        if (failed)
            errorMessage.set(KelvorPlatform::tr("The workspace couldn’t be saved: %1", {isolated(*failed)}));
        else
            dropKeptEdits(*this);
        tellSecretsWait(waiting, !failed);
    }
    syncChosenFiles();
    git.get()->scheduleRefresh();
}

void AppModel::saveWorkspace(bool retry)
{
    struct AtOnce {
        bool& flag;
        bool was;
        ~AtOnce() { flag = was; }
    } atOnce {m_retryAtOnce, std::exchange(m_retryAtOnce, true)};
    settleSave();   // a pass on the store's thread ends first: one writer at a time
    saveHere(retry);
}

void AppModel::saveHere(bool retry)
{
    storeComposedMessages();   // typed messages are part of what this pass writes
    if (readingSpace.get())
        return;   // the store is the old space's until the new one is read
    if (filesPaused.get()) {
        // Git is changing the space's files: what this pass would write waits in the local
        // folder, where a kill can't take it, until git is done.
        keepEdits(*this);
        return;
    }
    WorkspaceFiles& store = *files.get();
    PassFailure failure;
    if (!secretsLoaded.get())
        loadSecrets();

    std::set<std::string> kept;
    for (const auto& id : removedCollections.get()) {
        try {
            store.removeCollection(id);
        } catch (...) {
            failure.record(std::current_exception());
            kept.insert(id);
        }
    }
    removedCollections.set(std::exchange(kept, {}));
    for (const auto& id : removedEnvironments.get()) {
        try {
            store.removeEnvironment(id);
        } catch (...) {
            failure.record(std::current_exception());
            kept.insert(id);
        }
    }
    removedEnvironments.set(std::exchange(kept, {}));

    const bool withSecrets = secretsLoaded.get();
    std::vector<SecretsWait> waiting;
    // An item moved between collections leaves one and enters another: the one it enters is
    // written first, so a kill between the two writes never leaves it in neither.
    const auto current = [this](const std::string& id) -> const Collection* {
        const auto& all = collections.get();
        const auto found = std::find_if(all.begin(), all.end(), [&](const Collection& c) { return c.id == id; });
        return found == all.end() ? nullptr : &*found;
    };
    const auto written = [&store](const std::string& id) { return TrevixKit::SaveOrder::lastWritten(store, id); };
    for (const auto& id : TrevixKit::SaveOrder::gainingFirst(dirtyCollections.get(), current, written)) {
        if (frozen->contains(id)) {
            kept.insert(id);
            continue;
        }
        const Collection* found = current(id);
        if (!found)
            continue;
        // Whether the collection stays marked: its secret values are still to be stored.
        const auto saveCollection = [&](bool reach) {
            // Without the keyring, a secret value the space's files may not hold keeps the
            // collection unsaved; the rest of it is written all the same.
            const bool needsKeyring = !reach && store.secretsNeedKeyring(*found);
            if (needsKeyring)
                waiting.push_back({id, found->name, false});
            else if (!reach && store.keepsSecretsInOwnFiles() && !WorkspaceFiles::secretValues(found->variables).empty())
                waiting.push_back({id, found->name, true});
            store.save(*found, reach);
            return needsKeyring || (!reach && m_repository->isV3(id));
        };
        saveUnit(withSecrets, id, kept, failure, saveCollection);
    }
    dirtyCollections.set(std::exchange(kept, {}));
    for (const auto& id : dirtyEnvironments.get()) {
        if (frozen->contains(id)) {
            kept.insert(id);
            continue;
        }
        const auto found = environment(id);
        if (!found)
            continue;
        const auto saveEnvironment = [&](bool reach) {
            // Without the keyring only a value its file doesn't hold has nowhere to go: that
            // keeps the environment unsaved; the rest of it is written all the same.
            const bool needsKeyring = !reach && store.secretsNeedKeyring(*found);
            if (needsKeyring)
                waiting.push_back({id, found->name, false});
            store.saveEnvironment(*found, reach);
            return needsKeyring;
        };
        saveUnit(withSecrets, id, kept, failure, saveEnvironment);
    }
    dirtyEnvironments.set(std::exchange(kept, {}));
    // An import written by this pass is no longer being saved.
    if (!importsBeingSaved->empty()) {
        importsBeingSaved.modify([this](std::set<std::string>& ids) {
            std::erase_if(ids, [this](const std::string& id) { return !dirtyCollections->contains(id) && !dirtyEnvironments->contains(id); });
        });
    }

    if (historyChanged.get()) {
        bool failed = false;
        try {
            store.saveHistory({history->begin(), history->end()});
        } catch (...) {
            failure.record(std::current_exception());
            failed = true;
        }
        historyChanged.set(failed);
    }

    endSavePass(failure.changedOnDisk && retry, failure.first ? std::optional(failure.description()) : std::nullopt, waiting);
}

void AppModel::tellSecretsWait(const std::vector<SecretsWait>& waiting, bool alert)
{
    // Each is told once while it waits: every save pass meets it again until the keyring answers.
    std::set<std::string> now;
    std::string told;
    for (const auto& [id, name, inOwnFile] : waiting) {
        now.insert(id);
        if (m_toldSecretsWait.contains(id))
            continue;
        if (inOwnFile) {
            // Nothing is lost: the console says where the values are.
            log(ConsoleLine::Level::warn,
                KelvorPlatform::tr("The secret values of “%1” are kept in its file in your personal space until your keyring can be reached.",
                                   {shownName(name)}));
            continue;
        }
        const std::string sentence = KelvorPlatform::tr(
            "The secret values of “%1” aren’t saved: they’re kept only in your keyring, which can’t be reached. "
            "KelvorTrevix holds them until the keyring answers; quitting before then loses them.",
            {shownName(name)});
        log(ConsoleLine::Level::warn, sentence);
        told += (told.empty() ? "" : "\n\n") + sentence;
    }
    m_toldSecretsWait = std::move(now);
    if (alert && !told.empty())
        errorMessage.set(std::move(told));
}

bool AppModel::isBeingSaved(const std::string& id) const
{
    return importsBeingSaved->contains(id) && (dirtyCollections->contains(id) || dirtyEnvironments->contains(id));
}

void AppModel::loadSecrets()
{
    TrevixKit::SecretValues stored;
    try {
        stored = files.get()->loadSecrets();
    } catch (...) {
        return;
    }
    useSecrets(stored);
}

void AppModel::useSecrets(const TrevixKit::SecretValues& stored)
{
    const auto mapFor = [&](const std::string& owner) -> const std::map<std::string, std::string>* {
        const auto found = stored.find(owner);
        return found == stored.end() ? nullptr : &found->second;
    };
    std::vector<VariableEnvironment> filled = environments.get();
    for (auto& environment : filled)
        environment.values = WorkspaceFiles::fillingSecrets(environment.values, mapFor(environment.id), true);
    environments.set(std::move(filled));
    VariableEnvironment filledGlobals = globals.get();
    filledGlobals.values = WorkspaceFiles::fillingSecrets(filledGlobals.values, mapFor(files.get()->secretScope(globals->id)), true);
    globals.set(std::move(filledGlobals));
    // Every layout's collections: a personal space's files hold their secret values emptied too,
    // and a collection saved before its values were read would take them out of the keyring.
    std::vector<Collection> filledCollections;
    for (const auto& collection : collections.get())
        filledCollections.push_back(files.get()->withStoredSecrets(collection, mapFor(collection.id)));
    collections.set(std::move(filledCollections));
    secretsLoaded.set(true);
}

void AppModel::saveLocalValues()
{
    try {
        files.get()->saveLocalValues(localValues.get());
    } catch (const KelvorPlatform::Error& error) {
        log(ConsoleLine::Level::error, KelvorPlatform::tr("Couldn’t save the values scripts set: %1", {isolated(error.description())}));
    } catch (const std::exception& error) {
        log(ConsoleLine::Level::error, KelvorPlatform::tr("Couldn’t save the values scripts set: %1", {error.what()}));
    }
}

void AppModel::resetLocalValue(const std::string& name, const std::string& owner)
{
    localValues.modify([&](TrevixKit::LocalValues& values) { values.forget(name, owner); });
    saveLocalValues();
}

std::vector<std::string> AppModel::unsavedNames() const
{
    std::set<std::string> ids = frozen.get();
    for (const auto* set : {&dirtyCollections.get(), &dirtyEnvironments.get(), &removedCollections.get(), &removedEnvironments.get()})
        ids.insert(set->begin(), set->end());
    std::vector<std::string> names;
    for (const auto& id : ids) {
        std::string name = id == globals->id ? globals->name : displayName(id);
        names.push_back(name.empty() ? id : name);
    }
    if (historyChanged.get())
        names.push_back(KelvorPlatform::tr("History"));
    return names;
}

void AppModel::revertOpenTab(const std::string& itemID, const std::optional<std::string>& collectionID)
{
    for (const auto& tab : tabs.get()) {
        const auto& item = tab.itemTab();
        if (!item || item->itemID().get() != itemID || !item->isDirty() || !item->collectionID().get())
            continue;
        if (collectionID && item->collectionID().get() != collectionID)
            continue;
        const TrevixKit::Collection* found = findCollection(*this, *item->collectionID().get());
        if (!found)
            continue;
        if (const TrevixKit::Item* stored = found->item(itemID))
            item->load(*stored);
    }
}

} // namespace KelvorTrevix
