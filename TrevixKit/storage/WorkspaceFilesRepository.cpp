// A team space kept in a git repository: the store hands its files to RepoFiles and keeps
// what never goes into the repository (secret values, the files of the local folder) itself.
#include <TrevixKit/storage/RepoFiles.h>
#include <TrevixKit/storage/StoreLookups.h>
#include <TrevixKit/storage/WorkspaceFiles.h>
#include <TrevixKit/v3/Transfer.h>

#include <algorithm>
#include <system_error>

namespace fs = std::filesystem;

namespace TrevixKit {

using SecretMap = std::map<std::string, std::string>;
using namespace StoreLookups;

namespace {

// The repository names one file; the store's callers know one error for changes on disk.
template<class Operation>
void translatingChanges(Operation&& operation)
{
    // Only the repository's own error is rebuilt, its single path wrapped in a one-entry list. Any
    // other exception passes through unchanged.
    try {
        operation();
    } catch (const RepoFiles::ChangedOnDisk& changed) {
        throw WorkspaceFiles::ChangedOnDisk({changed.path});
    }
}

} // namespace

// Without a repository the result is an empty list, the same answer as a repository whose choice
// is empty.
std::vector<std::string> WorkspaceFiles::chosen() const
{
    return m_repo ? m_repo->chosen() : std::vector<std::string>();
}

void WorkspaceFiles::setChosen(std::vector<std::string> chosen)
{
    const auto held = changing();
    if (!m_repo)
        return;
    // stageInRepository stores this counter in each staging it fills, so raising it sets plans
    // made before this change apart from later ones.
    ++m_changes;
    // Taken again on a copy that wrote meanwhile, the choice keeps the paths its saves added.
    noteInRepository([before = m_repo->chosen(), chosen = std::move(chosen)](RepoFiles& repo) {
        std::vector<std::string> now = chosen;
        // With before = {a, b} and chosen = {a}, a repository that now lists {a, b, c} ends with
        // {a, c}: c was added since, while b was known and left out on purpose. On the first run
        // the repository still lists exactly before, so nothing is added.
        for (const auto& path : repo.chosen())
            if (std::find(before.begin(), before.end(), path) == before.end() && std::find(now.begin(), now.end(), path) == now.end())
                now.push_back(path);
        repo.setChosen(std::move(now));
    });
}

// Applies a change to the repository object and keeps it for later, tagged with the generation it
// was made in. The note outlives this call and may run again on another RepoFiles, so it must own
// copies of what it uses and work on its argument, not on m_repo.
void WorkspaceFiles::noteInRepository(std::function<void(RepoFiles&)> note)
{
    // Run before it is recorded: a note that throws here is never kept.
    note(*m_repo);
    m_repositoryNotes.emplace_back(m_generation.load(), std::move(note));
}

// readLocalFiles asks this before it takes globals.json from the local folder; a globals file in
// the repository rules the local one out.
bool WorkspaceFiles::hasGlobalsFile() const
{
    return m_repo && m_repo->globalsPath().has_value();
}

// An empty result means either that there is no repository or that it has no file for this id.
std::optional<std::string> WorkspaceFiles::path(std::string_view id) const
{
    if (!m_repo)
        return std::nullopt;
    const auto found = m_repo->paths().find(std::string(id));
    if (found == m_repo->paths().end())
        return std::nullopt;
    return found->second;
}

// Turns the id-to-path map around. m_repo must be set, as it is not checked here. Should two ids
// share a path, emplace keeps the one met first.
std::unordered_map<std::string, WorkspaceFiles::FileUnit> WorkspaceFiles::repositoryUnitsByPath() const
{
    std::unordered_map<std::string, FileUnit> result;
    for (const auto& [id, path] : m_repo->paths()) {
        // An id that has no base environment is listed as a collection.
        const auto kind = m_repo->baseEnvironment(id) ? FileUnit::Kind::environment : FileUnit::Kind::collection;
        result.emplace(path, FileUnit {kind, id, id});
    }
    return result;
}

// ---- Reading

WorkspaceFiles::Loaded WorkspaceFiles::loadRepository()
{
    Loaded loaded;
    m_repo->markRead();
    RepoFiles::Parsed parsed = m_repo->read(m_repo->diskSnapshot(), {});
    loaded.collections = std::move(parsed.collections);
    loaded.environments = std::move(parsed.environments);
    loaded.broken = std::move(parsed.broken);
    if (parsed.globals)
        loaded.globals = std::move(*parsed.globals);
    // The local globals.json is read only when the repository has no globals file, so it cannot
    // replace globals that came from one.
    readLocalFiles(loaded);
    // Comes last because it fills values into the collections, environments and globals gathered
    // above, from whichever source. If the keyring fails, its message goes into secretsError and
    // the rest is still returned.
    fillStoredSecrets(loaded);
    return loaded;
}

std::optional<WorkspaceFiles::Reloaded> WorkspaceFiles::reloadRepository(const std::vector<Collection>& collections,
                                                                         const std::vector<VariableEnvironment>& environments,
                                                                         const VariableEnvironment& globals, bool force)
{
    // Asked before the reload, so that it describes the globals passed in: whether they already
    // stood for a file of the repository.
    const bool globalsAreFile = m_repo->paths().contains(globals.id);
    auto reloaded = m_repo->reload(collections, environments, globals, force);
    // Nothing to hand back, so the keyring is not opened either.
    if (!reloaded)
        return std::nullopt;
    SecretValues stored;
    try {
        stored = m_secrets->load();
    } catch (const std::exception&) {
        // No stored values then: what the application holds is still carried.
    }

    Reloaded result;
    // Values to carry: the application's own, or the keyring's for what it does not hold.
    for (auto& environment : reloaded->environments) {
        const VariableEnvironment* mine = firstWithID(environments, environment.id);
        // An environment held without any secret values still yields an empty map, not a null
        // pointer, so the keyring is not consulted for it.
        const SecretMap carried = mine ? secretValues(*mine) : SecretMap();
        result.environments.push_back(
            fillingEnvironmentSecrets(std::move(environment), mine ? &carried : storedFor(stored, environment.id), true));
    }
    for (auto& collection : reloaded->collections) {
        const Collection* mine = firstWithID(collections, collection.id);
        const SecretMap carried = mine ? secretValues(mine->variables) : SecretMap();
        result.collections.push_back(withStoredSecrets(std::move(collection), mine ? &carried : storedFor(stored, collection.id)));
    }
    if (reloaded->globals) {
        const SecretMap carried = secretValues(globals);
        // If the globals passed in were not a repository file, their values belong to other
        // globals and are not carried over; the keyring is looked up under the scope of the
        // globals just read.
        const SecretMap* values = globalsAreFile ? &carried : storedFor(stored, secretScope(reloaded->globals->id));
        result.globals = fillingEnvironmentSecrets(std::move(*reloaded->globals), values, true);
    }
    result.broken = std::move(reloaded->parsed.broken);
    result.conflicts = std::move(reloaded->conflicts);
    return result;
}

Collection WorkspaceFiles::withStoredSecrets(Collection collection, const std::map<std::string, std::string>* stored) const
{
    // Every collection keeps its secret values in the keyring (its files get them emptied), so
    // each takes them back, in every layout; a value it holds stays.
    collection.variables = fillingSecrets(std::move(collection.variables), stored, true);
    return collection;
}

// ---- Saving

void WorkspaceFiles::saveInRepository(const Collection& collection, bool withSecrets, V3SaveStaging* staged)
{
    // The keyring first: a failure there leaves the repository untouched.
    if (withSecrets) {
        storeSecrets(secretValues(collection.variables), collection.id);
        translatingChanges([&] { m_repo->save(collection, staged); });
        return;
    }
    // The same adjusted copy stageInRepository plans from when the keyring is not used, so a plan
    // made ahead fits what is saved here.
    const Collection held = heldInRepository(collection);
    translatingChanges([&] { m_repo->save(held, staged); });
}

Collection WorkspaceFiles::heldInRepository(const Collection& collection) const
{
    // Without the keyring, the files keep the secret values they held: a changed one is not emptied.
    const auto base = m_repo->baseCollection(collection.id);
    return withHeldSecrets(collection, base ? &*base : nullptr);
}

// Plans the save of a Collection v3 folder ahead of time. The staging is filled only once planning
// has succeeded; on every earlier return it stays as it was, and stagedInRepository then finds no
// plan in it.
void WorkspaceFiles::stageInRepository(const Rendered& rendered, bool withSecrets, Staging& staging)
{
    const Collection& copy = rendered.collection;
    if (!m_repo->v3().contains(copy.id))
        return;
    // Owns the plan until the last line hands it over, so the early returns free it.
    std::unique_ptr<V3SaveStaging, Staging::RepositoryDrop> planned(new V3SaveStaging);
    bool staged = false;
    try {
        staged = withSecrets ? m_repo->stageV3(copy, *planned) : m_repo->stageV3(heldInRepository(copy), *planned);
    } catch (...) {
        return;   // the save plans again and reports it
    }
    if (!staged)
        return;
    // The address of the item array serves as the identity of the planned collection. A copy of
    // the collection has another array and will not match, even with equal contents.
    planned->source = copy.items.data();
    planned->withSecrets = withSecrets;
    staging.m_store = this;
    staging.m_operations = &m_operations;
    staging.m_root = m_root;
    staging.m_at = m_changes;
    staging.m_id = copy.id;
    staging.m_repository = std::move(planned);
}

// Deleting needs the complete V3SaveStaging, which this file has, as the allocation above does
// too.
void WorkspaceFiles::Staging::RepositoryDrop::operator()(V3SaveStaging* staging) const noexcept
{
    delete staging;
}

// Gives back a borrowed pointer: the staging keeps ownership and must outlive the save that uses
// it. Null means no plan fits, for example one made with secrets when the save runs without them.
V3SaveStaging* WorkspaceFiles::stagedInRepository(const Rendered& rendered, bool withSecrets, Staging* staged)
{
    if (!staged || !staged->m_repository)
        return nullptr;
    V3SaveStaging& planned = *staged->m_repository;
    // Planned from this very collection, for a save with the same reach of the keyring.
    if (planned.source != rendered.collection.items.data() || planned.withSecrets != withSecrets)
        return nullptr;
    return &planned;
}

void WorkspaceFiles::saveNew(const Collection& collection, const std::string& path)
{
    const auto held = changing();
    // A space without a repository has no use for the path; the ordinary save places the
    // collection.
    if (!m_repo) {
        save(collection, true);
        return;
    }
    ++m_changes;
    // Keyring before file, as in saveInRepository: if storing fails, no file is created.
    storeSecrets(secretValues(collection.variables), collection.id);
    translatingChanges([&] { m_repo->createCollectionFile(collection, path); });
}

void WorkspaceFiles::saveEnvironmentInRepository(const VariableEnvironment& environment, bool withSecrets)
{
    // Without the keyring this step is skipped and the environment goes to the repository as
    // given.
    if (withSecrets)
        storeSecrets(secretValues(environment), secretScope(environment.id));
    translatingChanges([&] { m_repo->saveEnvironment(environment); });
}

void WorkspaceFiles::saveNewEnvironment(const VariableEnvironment& environment, const std::string& path)
{
    const auto held = changing();
    if (!m_repo) {
        saveEnvironment(environment, true);
        return;
    }
    ++m_changes;
    storeSecrets(secretValues(environment), environment.id);
    translatingChanges([&] { m_repo->createEnvironmentFile(environment, path); });
}

// Writes to the keyring alone. No file is touched and m_changes stays as it is; without a
// repository nothing happens.
void WorkspaceFiles::storeV3Secrets(const Collection& collection)
{
    const auto held = changing();
    // Not only Collection v3 folders: a repository's Collection v2.1 file gets new secret
    // values emptied too, so the keyring is their one home as well.
    if (m_repo)
        storeSecrets(secretValues(collection.variables), collection.id);
}

// ---- What only a repository has

std::map<std::string, WorkspaceFiles::FileUnit> WorkspaceFiles::itemsByPath(const std::vector<std::string>& paths)
{
    const auto held = looking();
    return m_repo ? m_repo->units(paths) : std::map<std::string, FileUnit>();
}

std::optional<std::pair<std::string, CollectionV3::Owner>> WorkspaceFiles::v3Owner(std::string_view id) const
{
    return m_repo ? m_repo->v3Owner(id) : std::nullopt;
}

std::map<std::string, std::string> WorkspaceFiles::renamedFiles(const std::vector<GitChange>& changes)
{
    const auto held = looking();
    return m_repo ? m_repo->renamedFiles(changes) : std::map<std::string, std::string>();
}

bool WorkspaceFiles::hasV3Folder() const
{
    return m_repo && m_repo->hasV3Folder();
}

// Looks only at v3(). An id that noteNewCollection has put into newV3() does not count by that
// alone.
bool WorkspaceFiles::isV3(std::string_view collectionID) const
{
    return m_repo && m_repo->v3().contains(std::string(collectionID));
}

void WorkspaceFiles::noteNewCollection(const std::string& id)
{
    const auto held = changing();
    if (m_repo && m_repo->hasV3Folder()) {
        ++m_changes;
        noteInRepository([id](RepoFiles& repo) { repo.newV3().insert(id); });
    }
}

void WorkspaceFiles::addPendingCopies(const std::map<std::string, std::string>& pairs, std::string_view collectionID)
{
    const auto held = changing();
    if (m_repo) {
        ++m_changes;
        // The view is copied into a string because the kept note may run after the caller's text
        // is gone.
        noteInRepository([pairs, collectionID = std::string(collectionID)](RepoFiles& repo) { repo.addPendingCopies(pairs, collectionID); });
    }
}

void WorkspaceFiles::noteCollectionCopy(const std::string& id, const std::string& source, const std::map<std::string, std::string>& items)
{
    const auto held = changing();
    // Only a copy of a Collection v3 source is noted; for other sources neither the counter nor
    // the notes change.
    if (m_repo && m_repo->v3().contains(source)) {
        ++m_changes;
        noteInRepository([id, copy = RepoFiles::CollectionCopy {source, items}](RepoFiles& repo) {
            // Replaces an entry already there, so running the note again leaves the same single
            // record for the id.
            repo.collectionCopies().insert_or_assign(id, copy);
        });
    }
}

void WorkspaceFiles::carryMovedItem(const std::string& itemID, std::string_view from, std::string_view to,
                                    const std::map<std::string, std::string>& newIDs)
{
    const auto held = changing();
    (void)to;   // the save of the collection it entered takes the carry by the item's id
    if (m_repo) {
        ++m_changes;
        noteInRepository([itemID, from = std::string(from), newIDs](RepoFiles& repo) { repo.carryMovedItem(itemID, from, newIDs); });
    }
}

std::pair<std::string, bool> WorkspaceFiles::importV3Folder(const fs::path& folder)
{
    const auto held = changing();
    if (!m_repo)
        throw std::system_error(std::make_error_code(std::errc::operation_not_supported));
    CollectionV3::RepositoryPlace place;
    place.root = m_root;
    place.chosen = m_repo->chosen();
    // Captures this and reads m_repo when called, so the place is only usable while the store
    // lives; here it goes no further than the import below.
    place.newFolderPath = [this](std::string_view name, const std::optional<std::string>& nextTo) {
        return m_repo->newV3FolderPath(name, nextTo);
    };
    return CollectionV3::importIntoRepository(folder, place);
}

} // namespace TrevixKit
