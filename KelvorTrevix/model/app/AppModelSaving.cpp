// Writing the open space: the delayed save pass, late secrets, values kept on this computer.
#include <KelvorTrevix/model/app/AppModel.h>

#include <KelvorTrevix/model/app/KeptEdits.h>
#include <KelvorTrevix/model/shared/OutsideText.h>
#include <TrevixKit/storage/SaveOrder.h>
#include <TrevixKit/storage/WorkspaceFiles.h>
#include <platform/Translate.h>

#include <algorithm>
#include <map>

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

// Collections rendered for one pass, good while no collection has changed since their copies
// were taken (`writes` counts the changes).
struct AppModel::RenderedCollections {
    std::uint64_t writes = 0;
    std::map<std::string, WorkspaceFiles::Rendered> byID;
    // Their files' slow part, made on a worker: a save of the store as it was then uses it.
    std::map<std::string, WorkspaceFiles::Staging> staged;
};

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
    std::vector<Collection> large;
    // A repository's Collection v3 folders are saved in two steps as well; its other files are
    // written by the save itself.
    const bool repository = files.get()->isRepository();
    if (!filesPaused.get()) {
        for (const auto& collection : collections.get()) {
            if (dirtyCollections->contains(collection.id) && !frozen->contains(collection.id)
                && (!repository || files.get()->isV3(collection.id)) && isLargeCollection(collection))
                large.push_back(collection);
        }
    }
    if (large.empty()) {
        saveWorkspace(true);
        co_return;
    }
    RenderedCollections rendered;
    rendered.writes = collections.writes();
    if (repository) {
        // Its save plans from the collection itself: nothing to render.
        for (auto& collection : large) {
            std::string id = collection.id;
            rendered.byID.emplace(std::move(id), WorkspaceFiles::Rendered {std::move(collection), {}});
        }
    } else {
        try {
            rendered.byID = co_await KelvorPlatform::onWorker([large = std::move(large)]() mutable {
                std::map<std::string, WorkspaceFiles::Rendered> made;
                for (auto& collection : large) {
                    std::string id = collection.id;
                    try {
                        made.emplace(std::move(id), WorkspaceFiles::render(std::move(collection)));
                    } catch (...) {
                        // Its save renders it again on the window's thread and reports the error.
                    }
                }
                return made;
            });
        } catch (const KelvorPlatform::CancellationError&) {
            co_return;   // a newer change started a pass of its own, or the model is going away
        }
    }
    // The store plans the files' writes and checks here; a worker writes and syncs them under
    // temporary names and reads what the disk holds, and the save then only renames.
    if (collections.writes() == rendered.writes && !filesPaused.get() && !readingSpace.get()) {
        for (const auto& [id, made] : rendered.byID)
            rendered.staged.emplace(id, files.get()->stage(made, secretsLoaded.get()));
        struct Prepared {
            std::map<std::string, WorkspaceFiles::Rendered> byID;
            std::map<std::string, WorkspaceFiles::Staging> staged;
        };
        try {
            Prepared prepared = co_await KelvorPlatform::onWorker(
                [byID = std::move(rendered.byID), staged = std::move(rendered.staged)]() mutable {
                    for (auto& [id, staging] : staged) {
                        if (const auto made = byID.find(id); made != byID.end())
                            staging.prepare(made->second);
                    }
                    return Prepared {std::move(byID), std::move(staged)};
                });
            rendered.byID = std::move(prepared.byID);
            rendered.staged = std::move(prepared.staged);
        } catch (const KelvorPlatform::CancellationError&) {
            co_return;
        }
    }
    saveWorkspace(true, &rendered);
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

} // namespace

void AppModel::saveWorkspace(bool retry)
{
    saveWorkspace(retry, nullptr);
}

void AppModel::saveWorkspace(bool retry, RenderedCollections* rendered)
{
    // Typed messages are part of what this pass writes; those typed while a worker rendered
    // it wait for the pass their pause starts, so that what was rendered is still current.
    if (!rendered)
        storeComposedMessages();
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
    // Saves one collection or environment: `save(reach)` answers whether it must stay unsaved.
    // When the keyring refuses values it doesn't hold yet (locked since it was read), the rest
    // is written as without a keyring, and those values wait for it in the model.
    const auto saveUnit = [&](const std::string& id, const auto& save) {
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
    };
    // An item moved between collections leaves one and enters another: the one it enters is
    // written first, so a kill between the two writes never leaves it in neither.
    const auto current = [this](const std::string& id) -> const Collection* {
        const auto& all = collections.get();
        const auto found = std::find_if(all.begin(), all.end(), [&](const Collection& c) { return c.id == id; });
        return found == all.end() ? nullptr : &*found;
    };
    const auto written = [&store](const std::string& id) { return TrevixKit::SaveOrder::lastWritten(store, id); };
    // Renderings made before a collection changed (a key typed, secrets filled in) are dropped.
    if (rendered && collections.writes() != rendered->writes)
        rendered = nullptr;
    for (const auto& id : TrevixKit::SaveOrder::gainingFirst(dirtyCollections.get(), current, written)) {
        if (frozen->contains(id)) {
            kept.insert(id);
            continue;
        }
        const Collection* found = current(id);
        if (!found)
            continue;
        WorkspaceFiles::Rendered* made = nullptr;
        if (rendered) {
            if (const auto entry = rendered->byID.find(id); entry != rendered->byID.end())
                made = &entry->second;
        }
        // Whether the collection stays marked: its secret values are still to be stored.
        const auto saveCollection = [&](bool reach) {
            // Without the keyring, a secret value the space's files may not hold keeps the
            // collection unsaved; the rest of it is written all the same.
            const bool needsKeyring = !reach && store.secretsNeedKeyring(*found);
            if (needsKeyring)
                waiting.push_back({id, found->name, false});
            else if (!reach && store.keepsSecretsInOwnFiles() && !WorkspaceFiles::secretValues(found->variables).empty())
                waiting.push_back({id, found->name, true});
            if (made) {
                WorkspaceFiles::Rendered taken = std::move(*made);
                made = nullptr;   // a second try renders it again
                if (const auto staging = rendered->staged.find(id); staging != rendered->staged.end())
                    store.save(std::move(taken), reach, staging->second);
                else
                    store.save(std::move(taken), reach);
            } else
                store.save(*found, reach);
            return needsKeyring || (!reach && m_repository->isV3(id));
        };
        saveUnit(id, saveCollection);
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
        saveUnit(id, saveEnvironment);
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

    if (failure.changedOnDisk && retry) {
        reloadFromDisk(true);
        saveWorkspace(false);
    } else {
        m_lastSaveFailed = failure.first != nullptr;
        if (failure.first)
            errorMessage.set(KelvorPlatform::tr("The workspace couldn’t be saved: %1", {isolated(failure.description())}));
        else
            dropKeptEdits(*this);
        tellSecretsWait(waiting, !failure.first);
    }
    syncChosenFiles();
    git.get()->scheduleRefresh();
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
        const auto found = collection(item->collectionID().get());
        if (!found)
            continue;
        if (const TrevixKit::Item* stored = found->item(itemID))
            item->load(*stored);
    }
}

} // namespace KelvorTrevix
