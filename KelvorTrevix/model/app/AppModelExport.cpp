// Export of collections and environments in forms another API client opens, and import of
// Collection v3 folders and of what the import sheets produce.
#include <KelvorTrevix/model/app/AppModel.h>
#include <KelvorTrevix/model/app/CollectionLookup.h>
#include <KelvorTrevix/model/app/KeptEdits.h>
#include <KelvorTrevix/model/shared/OutsideText.h>

#include <TrevixKit/storage/WorkspaceFiles.h>
#include <TrevixKit/v3/Transfer.h>
#include <platform/AppPaths.h>
#include <platform/Files.h>
#include <platform/Text.h>
#include <platform/Translate.h>
#include <platform/WorkerPool.h>

#include <algorithm>

namespace fs = std::filesystem;
using TrevixKit::Collection;
using TrevixKit::VariableEnvironment;
using TrevixKit::WorkspaceFiles;
namespace CollectionV3 = TrevixKit::CollectionV3;

namespace KelvorTrevix {

std::pair<std::string, bool> RepositoryLayer::addV3Folder(const fs::path& folder)
{
    // Only a repository takes folders in.
    throw CollectionV3::TransferError::notACollection(folder.filename().string());
}

namespace {

std::string describe(const std::exception& error)
{
    if (const auto* known = dynamic_cast<const KelvorPlatform::Error*>(&error))
        return known->description();
    return error.what();
}

std::string joined(const std::vector<std::string>& texts, std::string_view separator)
{
    std::string result;
    for (const auto& text : texts) {
        if (!result.empty())
            result += separator;
        result += text;
    }
    return result;
}

bool isSecret(const TrevixKit::KeyValue& row)
{
    return row.type == "secret";
}

} // namespace

std::optional<std::string> ExportV3PanelCheck::validate(const fs::path& location)
{
    if (auto problem = CollectionV3::exportProblem(location))
        return problem->description();
    return std::nullopt;
}

// Export ---------------------------------------------------------------------------------

void AppModel::saveExportFile(std::string bytes, const std::string& name, const std::optional<std::string>& message)
{
    SavePanelRequest request;
    request.message = message;
    request.suggestedName = KelvorPlatform::withoutInvisibleMarks(name);
    std::replace(request.suggestedName.begin(), request.suggestedName.end(), '/', '-');
    request.canCreateFolders = true;
    KelvorPlatform::spawn(executor(), runSaveExportFile(std::move(bytes), std::move(request), m_alive));
}

KelvorPlatform::Task<void> AppModel::runSaveExportFile(std::string bytes, SavePanelRequest request, std::weak_ptr<bool> alive)
{
    const std::optional<fs::path> location = co_await panels().save(std::move(request));
    if (auto flag = alive.lock(); !flag || !*flag || !location)
        co_return;
    try {
        CollectionV3::writeExportFile(*location, bytes, CollectionV3::unfinishedExportsList());
    } catch (const std::exception& error) {
        errorMessage.set(describe(error));
    }
}

void AppModel::exportCollectionV21(const std::string& id)
{
    const auto found = collection(id);
    if (!found)
        return;
    std::string bytes;
    try {
        bytes = WorkspaceFiles::exportCollectionData(*found);
    } catch (const std::exception&) {
        return;
    }
    const int leftOut = found->withoutConnections().second;
    std::optional<std::string> message;
    if (leftOut == 1)
        message = KelvorPlatform::tr("1 connection isn’t included: Collection v2.1 has no place for connections.");
    else if (leftOut > 1)
        message = KelvorPlatform::tr("%1 connections aren’t included: Collection v2.1 has no place for connections.",
                                     {std::to_string(leftOut)});
    saveExportFile(std::move(bytes), found->name + ".postman_collection.json", message);
}

void AppModel::exportEnvironment(const std::string& id)
{
    const auto found = environment(id);
    if (!found)
        return;
    std::string bytes;
    try {
        bytes = WorkspaceFiles::exportEnvironmentData(*found);
    } catch (const std::exception&) {
        return;
    }
    std::optional<std::string> message;
    if (std::any_of(found->values.begin(), found->values.end(), isSecret))
        message = KelvorPlatform::tr("Secret values aren’t included: whoever opens the file fills in their own.");
    saveExportFile(std::move(bytes), found->name + ".postman_environment.json", message);
}

void AppModel::exportCollectionV3Folder(const std::string& id)
{
    const auto found = collection(id);
    if (!found)
        return;
    SavePanelRequest request;
    request.canCreateFolders = true;
    request.prompt = KelvorPlatform::tr("Export");
    request.nameLabel = KelvorPlatform::tr("Folder:");
    request.message = exportPanelMessage(*found);
    const fs::path start = request.directory.value_or(KelvorPlatform::AppPaths::homeFolder());
    request.suggestedName = CollectionV3::exportFolderName(found->name, start);
    request.validate = &ExportV3PanelCheck::validate;
    KelvorPlatform::spawn(executor(), runExportCollectionV3Folder(id, std::move(request), m_alive));
}

KelvorPlatform::Task<void> AppModel::runExportCollectionV3Folder(std::string id, SavePanelRequest request, std::weak_ptr<bool> alive)
{
    const std::optional<fs::path> location = co_await panels().save(std::move(request));
    if (auto flag = alive.lock(); !flag || !*flag || !location)
        co_return;
    co_await exportCollectionV3(std::move(id), *location);
}

std::string AppModel::exportPanelMessage(const Collection& collection) const
{
    std::vector<std::string> sentences {
        KelvorPlatform::tr("Name the collection’s folder and choose where it goes, such as postman/collections in a repository.")};
    const CollectionV3::LeftOut leftOut(collection);
    if (!leftOut.isEmpty()) {
        std::vector<std::string> parts;
        if (leftOut.examples == 1)
            parts.push_back(KelvorPlatform::tr("the saved examples of 1 request"));
        else if (leftOut.examples > 1)
            parts.push_back(KelvorPlatform::tr("the saved examples of %1 requests", {std::to_string(leftOut.examples)}));
        if (leftOut.folderVariables == 1)
            parts.push_back(KelvorPlatform::tr("the variables of 1 folder"));
        else if (leftOut.folderVariables > 1)
            parts.push_back(KelvorPlatform::tr("the variables of %1 folders", {std::to_string(leftOut.folderVariables)}));
        if (leftOut.requestVariables == 1)
            parts.push_back(KelvorPlatform::tr("the variables of 1 request"));
        else if (leftOut.requestVariables > 1)
            parts.push_back(KelvorPlatform::tr("the variables of %1 requests", {std::to_string(leftOut.requestVariables)}));
        if (leftOut.disabledScripts == 1)
            parts.push_back(KelvorPlatform::tr("1 switched-off script"));
        else if (leftOut.disabledScripts > 1)
            parts.push_back(KelvorPlatform::tr("%1 switched-off scripts", {std::to_string(leftOut.disabledScripts)}));
        if (leftOut.requestSettings == 1)
            parts.push_back(KelvorPlatform::tr("some settings of 1 request"));
        else if (leftOut.requestSettings > 1)
            parts.push_back(KelvorPlatform::tr("some settings of %1 requests", {std::to_string(leftOut.requestSettings)}));
        if (leftOut.connectionSettings == 1)
            parts.push_back(KelvorPlatform::tr("some settings of 1 connection"));
        else if (leftOut.connectionSettings > 1)
            parts.push_back(KelvorPlatform::tr("some settings of %1 connections", {std::to_string(leftOut.connectionSettings)}));
        sentences.push_back(KelvorPlatform::tr("Not included, as a Collection v3 file has no place for them: %1.", {joined(parts, ", ")}));
    }
    if (std::any_of(collection.variables.begin(), collection.variables.end(),
                    [](const TrevixKit::KeyValue& row) { return isSecret(row) && !row.value.empty(); }))
        sentences.push_back(KelvorPlatform::tr("Secret values aren’t included: whoever opens the folder fills in their own."));
    return joined(sentences, " ");
}

KelvorPlatform::Task<bool> AppModel::exportCollectionV3(std::string id, fs::path destination)
{
    const std::weak_ptr<bool> alive = m_alive;
    co_await savePending(alive);
    if (const auto flag = alive.lock(); !flag || !*flag)
        co_return false;
    const auto found = collection(id);
    if (!found)
        co_return false;
    std::optional<fs::path> keptFolder;
    if (m_repository->isRepository() && m_repository->isV3(id)) {
        if (const auto path = m_repository->path(id))
            keptFolder = files.get()->root() / *path;
    }
    try {
        CollectionV3::exportCollection(*found, destination, keptFolder, CollectionV3::unfinishedExportsList());
    } catch (const std::exception& error) {
        errorMessage.set(describe(error));
        co_return false;
    }
    git.get()->showNotice(KelvorPlatform::tr("Exported to %1.", {shownName(Space::shownPath(destination))}));
    co_return true;
}

// Import ---------------------------------------------------------------------------------

void AppModel::chooseCollectionV3Folders()
{
    OpenPanelRequest request;
    request.chooseFolders = true;
    request.multiple = true;
    request.prompt = KelvorPlatform::tr("Import");
    request.message = m_repository->isRepository()
        ? KelvorPlatform::tr("Choose the folder of a Collection v3, such as postman/collections/Orders. "
                             "A folder from outside this repository is copied into it.")
        : KelvorPlatform::tr("Choose the folder of a Collection v3, such as postman/collections/Orders in a repository.");
    KelvorPlatform::spawn(executor(), runChooseCollectionV3Folders(std::move(request), m_alive));
}

KelvorPlatform::Task<void> AppModel::runChooseCollectionV3Folders(OpenPanelRequest request, std::weak_ptr<bool> alive)
{
    const std::vector<fs::path> chosen = co_await panels().open(std::move(request));
    if (auto flag = alive.lock(); !flag || !*flag || chosen.empty())
        co_return;
    importCollectionV3Folder(chosen);
}

void AppModel::importCollectionV3Folder(const std::vector<fs::path>& folders)
{
    std::vector<std::string> errors;
    std::vector<std::string> notes;
    std::vector<std::string> added;
    const bool inRepository = m_repository->isRepository();
    for (const auto& folder : folders) {
        const std::string name = CollectionV3::collectionName(folder);
        try {
            CollectionV3::collectionFiles(folder);
            if (inRepository) {
                const auto [path, copied] = m_repository->addV3Folder(folder);
                const auto chosen = m_repository->chosen();
                if (std::find(chosen.begin(), chosen.end(), path) != chosen.end()
                    || std::find(added.begin(), added.end(), path) != added.end()) {
                    notes.push_back(KelvorPlatform::tr("“%1” is already in this space.", {shownName(name)}));
                    continue;
                }
                added.push_back(path);
                notes.push_back(copied ? KelvorPlatform::tr("Copied “%1” to %2.", {shownName(name), shownName(path)})
                                       : KelvorPlatform::tr("Added “%1”.", {shownName(name)}));
            } else {
                CollectionV3::Imported imported = CollectionV3::importFolder(folder);
                const std::string collectionName = imported.collection.name;
                addImported(TrevixKit::ImportedItem {TrevixKit::ImportedItem::CollectionFile {imported.collection}});
                notes.push_back(KelvorPlatform::tr("Imported “%1”.", {shownName(collectionName)}));
                for (auto& note : importNotes(imported))
                    notes.push_back(std::move(note));
            }
        } catch (const std::exception& error) {
            errors.push_back(describe(error));
        }
    }

    if (!added.empty()) {
        if (auto seen = space->seenFiles()) {
            seen->insert(added.begin(), added.end());
            space->saveSeenFiles(*seen);
        }
        git.get()->forgetNewFiles(std::set<std::string>(added.begin(), added.end()));
        std::vector<std::string> chosen = m_repository->chosen();
        chosen.insert(chosen.end(), added.begin(), added.end());
        m_repository->setChosen(chosen);
        syncChosenFiles();
        KelvorPlatform::spawn(executor(), showAddedFolders(added));
    }

    if (!errors.empty()) {
        errors.insert(errors.end(), notes.begin(), notes.end());
        errorMessage.set(joined(errors, "\n\n"));
    } else if (!notes.empty()) {
        git.get()->showNotice(joined(notes, " "));
    }
}

KelvorPlatform::Task<void> AppModel::showAddedFolders(std::vector<std::string> added)
{
    if (!co_await rereadWholeTakenIn())
        co_return;   // the model or its space went meanwhile
    sidebarSection.set(SidebarSection::collections);
    std::set<std::string> rows = expanded.get();
    for (const auto& c : collections.get()) {
        const auto path = m_repository->path(c.id);
        if (path && std::find(added.begin(), added.end(), *path) != added.end())
            rows.insert(c.id);
    }
    expanded.set(std::move(rows));
}

std::vector<std::string> AppModel::importNotes(const CollectionV3::Imported& imported)
{
    std::vector<std::string> notes;
    if (imported.unavailable == 1)
        notes.push_back(KelvorPlatform::tr("1 Kafka, MCP, AI or Data request isn’t included: KelvorTrevix doesn’t have that kind."));
    else if (imported.unavailable > 1)
        notes.push_back(KelvorPlatform::tr("%1 Kafka, MCP, AI or Data requests aren’t included: KelvorTrevix doesn’t have those kinds.",
                                           {std::to_string(imported.unavailable)}));
    if (imported.examples > 0)
        notes.push_back(KelvorPlatform::tr("Saved examples aren’t included."));
    if (imported.broken == 1)
        notes.push_back(KelvorPlatform::tr("1 file couldn’t be read."));
    else if (imported.broken > 1)
        notes.push_back(KelvorPlatform::tr("%1 files couldn’t be read.", {std::to_string(imported.broken)}));
    return notes;
}

std::optional<std::string> AppModel::importSummary(const std::string& name, const std::vector<std::string>& issues)
{
    if (issues.empty())
        return std::nullopt;
    if (issues.size() == 1)
        return KelvorPlatform::tr("«%1» imported, but part of the file couldn’t be read: %2", {shownName(name), isolated(issues.front())});
    return KelvorPlatform::tr("«%1» imported, but %2 parts of the file couldn’t be read, such as %3",
                              {shownName(name), std::to_string(issues.size()), isolated(issues.front())});
}

struct AppModel::PreparedCollection {
    TrevixKit::WorkspaceFiles::Rendered rendered;
    TrevixKit::WorkspaceFiles::Staging staging;
    // Put in place by the store's thread, still in the store's turn (the rendering went into
    // that save): the store it went into, under this id and name, with the keyring in reach or not.
    bool placed = false;
    std::shared_ptr<TrevixKit::WorkspaceFiles> store;
    std::string placedID, placedName;
    bool withSecrets = false;
    bool needsKeyring = false;   // its secret values still to be stored, as seen before that save
};

namespace {

TrevixKit::Collection* importedCollection(TrevixKit::ImportedItem& imported)
{
    if (auto* file = std::get_if<TrevixKit::ImportedItem::CollectionFile>(&imported.value))
        return &file->collection;
    if (auto* openAPI = std::get_if<TrevixKit::ImportedItem::OpenAPI>(&imported.value))
        return &openAPI->collection;
    return nullptr;
}

void setNamesApart(const AppModel& model, TrevixKit::ImportedItem& imported)
{
    std::vector<std::string> collectionNames, environmentNames;
    for (const auto& collection : model.collections.get())
        collectionNames.push_back(collection.name);
    for (const auto& environment : model.environments.get())
        environmentNames.push_back(environment.name);
    imported.nameApart(collectionNames, environmentNames);
}

} // namespace

KelvorPlatform::Task<TrevixKit::ImportedItem> AppModel::prepareImported(TrevixKit::ImportedItem imported)
{
    m_preparedImport.reset();
    const TrevixKit::Collection* collection = importedCollection(imported);
    if (!collection || filesPaused.get() || files.get()->isRepository() || !isLargeCollection(*collection))
        co_return imported;
    setNamesApart(*this, imported);
    // The store plans the writes here; workers render the files, then write and sync them in a
    // staging folder that a kill leaves for the next start to remove. Nothing shows meanwhile.
    struct Made {
        TrevixKit::ImportedItem imported;
        std::optional<TrevixKit::WorkspaceFiles::Rendered> rendered;
    };
    Made made = co_await KelvorPlatform::onWorker([imported = std::move(imported)]() mutable {
        std::optional<TrevixKit::WorkspaceFiles::Rendered> rendered;
        try {
            rendered = TrevixKit::WorkspaceFiles::render(*importedCollection(imported));
        } catch (...) {
            // Its save renders it again and reports the error, as for any import.
        }
        return Made {std::move(imported), std::move(rendered)};
    });
    if (!made.rendered || filesPaused.get() || readingSpace.get())
        co_return std::move(made.imported);
    // In the store's turn, so that no save or reread changes the store between the plan and
    // the import's save, which follows this at once and then only renames.
    KelvorPlatform::Turns::Turn turn;
    try {
        turn = co_await m_storeTurns.take();
    } catch (const KelvorPlatform::CancellationError&) {
        throw;
    } catch (...) {
        co_return std::move(made.imported);   // the model is going away
    }
    if (filesPaused.get() || readingSpace.get() || files.get()->isRepository())
        co_return std::move(made.imported);
    // Still in the turn, the store's thread plans the writes on a copy of the store, writes and
    // syncs the files in a staging folder and puts it in place with one rename (and the copy's
    // record of tens of thousands of new files); this thread then takes the copy in through the
    // commit point, and the window only lists it.
    if (!secretsLoaded.get())
        loadSecrets();
    auto prepared = std::make_shared<PreparedCollection>();
    prepared->rendered = std::move(*made.rendered);
    prepared->store = files.get();
    prepared->withSecrets = secretsLoaded.get();
    prepared->placedID = prepared->rendered.collection.id;
    prepared->placedName = prepared->rendered.collection.name;
    prepared->needsKeyring = !prepared->withSecrets
        && (m_repository->isV3(prepared->placedID) || files.get()->secretsNeedKeyring(prepared->rendered.collection));
    struct Placed {
        std::shared_ptr<PreparedCollection> prepared;
        std::unique_ptr<TrevixKit::WorkspaceFiles> changed;
    };
    Placed placed = co_await KelvorPlatform::onWorker(*m_storeThread, [prepared = std::move(prepared)]() mutable {
        Placed result {std::move(prepared), nullptr};
        PreparedCollection& made = *result.prepared;
        result.changed = made.store->copy();
        try {
            made.staging = result.changed->stage(made.rendered, made.withSecrets);
            made.staging.prepare(made.rendered);
            result.changed->save(std::move(made.rendered), made.withSecrets, made.staging);
            made.placed = true;
        } catch (...) {
            // Its save on the window's thread tries again and reports the error.
        }
        return result;
    });
    prepared = std::move(placed.prepared);
    // What the copy wrote, placed or not, is what the disk holds now of the import's collection.
    const StoreUnits wrote {{prepared->placedID}, {}};
    if (commitStore(prepared->store, std::move(placed.changed), &wrote) == Committed::gone)
        prepared->placed = false;
    m_preparedImport = std::move(prepared);
    co_return std::move(made.imported);
}

void AppModel::addImported(TrevixKit::ImportedItem imported)
{
    using Imported = TrevixKit::ImportedItem;
    setNamesApart(*this, imported);
    // Files made ahead for this collection, good while it is the one they were made for.
    auto prepared = std::exchange(m_preparedImport, nullptr);
    // An import is written before the sidebar lists it: what it shows is on disk, whole (the
    // store writes a new collection whole or not at all). When it can't be written now (git is
    // changing the files, or the write failed), it waits for the save pass as any edit does,
    // which reports a failure.
    const bool canWrite = !filesPaused.get();
    if (canWrite && !secretsLoaded.get())
        loadSecrets();
    const bool withSecrets = secretsLoaded.get();
    bool wroteAny = false;
    const auto addCollection = [&](Collection collection) {
        collection.fillSeq();
        const std::string id = collection.id;
        bool written = false;
        const bool placedAhead = prepared && prepared->placed && prepared->placedID == id;
        if (placedAhead && (prepared->store != files.get() || findCollection(*this, id)))
            return;   // in the space left meanwhile, or listed by a reread of the disk already
        if (placedAhead && prepared->placedName == collection.name) {
            // On disk already, whole; its secret values are still to be stored when the keyring
            // was out of reach.
            written = !prepared->needsKeyring;
            wroteAny = true;
        } else if (canWrite) {
            try {
                // Else its secret values are still to be stored.
                const bool needsKeyring = !withSecrets && (m_repository->isV3(id) || files.get()->secretsNeedKeyring(collection));
                // Nothing but the name can have changed since (set apart again above).
                if (prepared && !prepared->placed && prepared->rendered.collection.id == id && prepared->rendered.collection.name == collection.name)
                    files.get()->save(std::move(prepared->rendered), withSecrets);
                else
                    files.get()->save(collection, withSecrets);
                written = !needsKeyring;
                wroteAny = true;
            } catch (...) {
            }
        }
        // Marked before it is listed: the sidebar never shows it done while it isn't on disk.
        if (!written) {
            dirtyCollections.modify([&](std::set<std::string>& ids) { ids.insert(id); });
            importsBeingSaved.modify([&](std::set<std::string>& ids) { ids.insert(id); });
        }
        collections.modify([&](std::vector<Collection>& list) { list.push_back(std::move(collection)); });
        sidebarSection.set(SidebarSection::collections);
        expanded.modify([&](std::set<std::string>& ids) { ids.insert(id); });
    };
    if (auto* file = std::get_if<Imported::CollectionFile>(&imported.value)) {
        addCollection(std::move(file->collection));
    } else if (auto* openAPI = std::get_if<Imported::OpenAPI>(&imported.value)) {
        const std::string name = openAPI->collection.name;
        addCollection(std::move(openAPI->collection));
        if (auto summary = importSummary(name, openAPI->issues))
            git.get()->showNotice(*summary);
    } else if (auto* found = std::get_if<Imported::Environment>(&imported.value)) {
        const std::string id = found->environment.id;
        bool written = false;
        if (canWrite) {
            try {
                files.get()->saveEnvironment(found->environment, withSecrets);
                written = withSecrets;
                wroteAny = true;
            } catch (...) {
            }
        }
        if (!written) {
            dirtyEnvironments.modify([&](std::set<std::string>& ids) { ids.insert(id); });
            importsBeingSaved.modify([&](std::set<std::string>& ids) { ids.insert(id); });
        }
        environments.modify([&](std::vector<VariableEnvironment>& list) { list.push_back(std::move(found->environment)); });
        sidebarSection.set(SidebarSection::environments);
    } else if (auto* request = std::get_if<Imported::RequestItem>(&imported.value)) {
        const TrevixKit::Item& item = request->item;
        auto tab = std::make_shared<RequestTab>(item.name, item.request.value_or(RequestTab::blankRequest()), item.behavior,
                                                std::vector<TrevixKit::Event> {});
        openTab(Tab::request(std::move(tab)));
    }
    if (prepared)
        KelvorPlatform::dropOnWorker(std::move(prepared));   // what is left of a large collection's files made ahead
    if (wroteAny)
        syncChosenFiles();   // a team space's new file joins its chosen files
    // While git works the import goes into the journal of kept edits at once: a kill before
    // the save pass neither loses it nor leaves part of it.
    if (!canWrite)
        keepEdits(*this);
    scheduleSave();
}

} // namespace KelvorTrevix
