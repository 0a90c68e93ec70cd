/*
 * Carries unsaved edits across the time Git works on the files, by way of a journal in the store's
 * local folder. `keepEdits` writes the changed units, the removed ids and each collection's base;
 * `applyKeptEdits` merges them over what the model holds by then, and `restoreKeptEdits` saves the
 * result and deletes the journal once no mark is left. Secret variable values take another path:
 * `keepEdits` puts them in the store's secret scopes, and `applyKeptEdits` fills them in again
 * from there.
 */
#include <KelvorTrevix/model/app/KeptEdits.h>

#include <KelvorTrevix/model/app/AppModel.h>
#include <KelvorTrevix/model/shared/OutsideText.h>
#include <TrevixKit/merge/PullState.h>
#include <TrevixKit/model/JSONValue.h>
#include <TrevixKit/model/JSONWriter.h>
#include <TrevixKit/storage/WorkspaceFiles.h>
#include <platform/Error.h>
#include <platform/ErrorText.h>
#include <platform/Files.h>
#include <platform/Translate.h>

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <unordered_map>

namespace fs = std::filesystem;
using TrevixKit::Collection;
using TrevixKit::ConsoleLine;
using TrevixKit::JSONArray;
using TrevixKit::JSONObject;
using TrevixKit::JSONValue;
using TrevixKit::VariableEnvironment;
using TrevixKit::WorkspaceFiles;

namespace KelvorTrevix {

namespace {

constexpr std::string_view formatKey = "kelvortrevix.keptEdits";
constexpr int format = 1;
// The journal is this application's own file and may hold whole large collections: a bound
// well above what it writes, yet not the whole disk.
constexpr std::size_t maxJournalBytes = 1024ull * 1024 * 1024;

// Takes a copy, so the model's own values stay. The row itself remains with an empty value, which
// gives `fillingSecrets` a place to put the stored one.
Collection withoutSecretValues(Collection collection)
{
    for (auto& row : collection.variables) {
        if (row.isSecret())
            row.value.clear();
    }
    return collection;
}

JSONValue idList(const std::set<std::string>& ids)
{
    JSONArray list;
    for (const auto& id : ids)
        list.emplace_back(id);
    return JSONValue(std::move(list));
}

// A missing key reads as an empty list, while a member of another type throws. The empty list is
// static because a reference to it is returned.
const JSONArray& arrayMember(const JSONObject& object, std::string_view key)
{
    static const JSONArray none;
    const JSONValue* value = object.find(key);
    if (!value)
        return none;
    const JSONArray* array = value->asArray();
    if (!array)
        throw std::runtime_error("“" + std::string(key) + "” is not a list");
    return *array;
}

// One entry that isn't a non-empty string fails the whole list; repeated ids fall together in the
// set.
std::set<std::string> idsMember(const JSONObject& object, std::string_view key)
{
    std::set<std::string> ids;
    for (const auto& entry : arrayMember(object, key)) {
        const std::string* id = entry.asString();
        if (!id || id->empty())
            throw std::runtime_error("“" + std::string(key) + "” holds something other than ids");
        ids.insert(*id);
    }
    return ids;
}

// The keyring's values for the units about to be kept, as a save stores them: one read and at
// most one write for the whole pass.
void storeSecretValues(AppModel& app, const KeptEdits& edits)
{
    WorkspaceFiles& store = *app.files.get();
    std::map<std::string, std::map<std::string, std::string>> byScope;
    // Collections are filed under their plain id and environments under `secretScope(id)`.
    // `applyKeptEdits` looks them up by the same keys, so the two must change together.
    for (const auto& collection : edits.collections)
        byScope[collection.id] = WorkspaceFiles::secretValues(collection.variables);
    for (const auto& environment : edits.environments)
        byScope[store.secretScope(environment.id)] = WorkspaceFiles::secretValues(environment);
    store.storeSecretScopes(byScope);
}

// A tree's shape (each item's id and folder, in pre-order) and its items by id.
struct Shape {
    // Folder A holding r1, followed by r2 at the top, gives (A, none), (r1, A), (r2, none).
    // Comparing two such lists shows any item added, removed, moved or reordered.
    std::vector<std::pair<std::string, std::optional<std::string>>> order;
    // Points into the collection given to the constructor, which must outlive the shape and stay
    // unchanged. When an id occurs twice, the first item is the one kept.
    std::unordered_map<std::string, const TrevixKit::Item*> items;

    explicit Shape(const Collection& collection) { add(collection.items, std::nullopt); }
    void add(const std::vector<TrevixKit::Item>& list, const std::optional<std::string>& folder)
    {
        for (const auto& item : list) {
            order.emplace_back(item.id, folder);
            items.emplace(item.id, &item);
            if (item.children)
                add(*item.children, item.id);
        }
    }
};

// A folder counts as the same when only something inside it differs; `keptOver` compares the items
// inside under their own ids.
bool sameOwnFields(const TrevixKit::Item& one, const TrevixKit::Item& other)
{
    if (!one.children && !other.children)
        return one == other;
    return one == other || one.withoutChildren() == other.withoutChildren();
}

} // namespace

// A three-way merge: `left` is what the model holds now, `base` what the edits started from,
// `mine` the edited state. A field of `mine` wins only where it differs from `base`. With base
// name "A" and left name "C", an edit to "B" gives "B", while an unedited "A" gives "C".
Collection keptOver(Collection left, const Collection& base, const Collection& mine)
{
    if (left == base)
        return mine;
    const Shape before(base);
    const Shape edited(mine);
    // Once the edit has changed the tree's shape, items aren't merged one by one and `mine` is
    // taken whole. Past this point both shapes list the same ids, so the `at` calls below find
    // their item.
    if (before.order != edited.order)
        return mine;
    if (mine.name != base.name)
        left.name = mine.name;
    if (mine.description != base.description)
        left.description = mine.description;
    if (mine.auth != base.auth)
        left.auth = mine.auth;
    if (mine.events != base.events)
        left.events = mine.events;
    if (mine.variables != base.variables)
        left.variables = mine.variables;
    // Pre-order matters: an edited folder that has to be brought back is in place before the items
    // inside it are looked up.
    for (const auto& [id, folder] : edited.order) {
        const TrevixKit::Item& item = *edited.items.at(id);
        if (sameOwnFields(item, *before.items.at(id)))
            continue;
        TrevixKit::Item own = item.withoutChildren();
        const bool there = left.updateItem(id, [&](TrevixKit::Item& current) {
            // The children `left` has now are set aside before the assignment and put back after
            // it, so changes that arrived inside the folder survive an edit to the folder's own
            // fields. They go back only if the edited item is a folder too.
            auto children = std::move(current.children);
            current = own;
            if (children && current.children)
                current.children = std::move(children);
        });
        if (!there) {
            // Git removed what the user edited: the edit brings it back where it was.
            left.insert(item, folder && left.containsItem(*folder) ? folder : std::nullopt);
        }
    }
    return left;
}

// `bases` isn't asked: a base only helps to merge a collection and is no edit in itself.
bool KeptEdits::empty() const
{
    return collections.empty() && environments.empty() && removedCollections.empty() && removedEnvironments.empty();
}

std::string KeptEdits::encode() const
{
    JSONArray collectionList;
    collectionList.reserve(collections.size());
    for (const auto& collection : collections)
        collectionList.push_back(withoutSecretValues(collection).encode(TrevixKit::CodingOptions {}));
    JSONArray baseList;
    baseList.reserve(bases.size());
    // Bases lose their secret values just as the collections do. After decoding, an edit to a
    // secret value alone thus shows no difference between the two; the value is looked up in the
    // secret store when the edits are applied.
    for (const auto& collection : bases)
        baseList.push_back(withoutSecretValues(collection).encode(TrevixKit::CodingOptions {}));
    JSONArray environmentList;
    environmentList.reserve(environments.size());
    for (const auto& environment : environments)
        environmentList.push_back(WorkspaceFiles::strippingSecrets(environment).encode(TrevixKit::CodingOptions {}));
    JSONObject object;
    object.set(std::string(formatKey), JSONValue(format));
    object.set("collections", JSONValue(std::move(collectionList)));
    object.set("bases", JSONValue(std::move(baseList)));
    object.set("environments", JSONValue(std::move(environmentList)));
    object.set("removedCollections", idList(removedCollections));
    object.set("removedEnvironments", idList(removedEnvironments));
    TrevixKit::JSONWriter::Options options;
    options.escapeSlashes = false;
    return TrevixKit::JSONWriter::write(JSONValue(std::move(object)), options);
}

// Throws at the first entry that fails a check and returns only a complete result, so the caller
// gets the whole journal or nothing.
KeptEdits KeptEdits::decode(std::string_view bytes)
{
    const JSONValue root = JSONValue::parse(bytes);
    const JSONObject* object = root.asObject();
    if (!object)
        throw std::runtime_error("not a JSON object");
    const JSONValue* version = object->find(formatKey);
    if (!version || version->asNumber() != std::optional<double>(format))
        throw std::runtime_error("not a journal of kept edits this version can read");
    KeptEdits edits;
    for (const auto& entry : arrayMember(*object, "collections")) {
        Collection collection = Collection::decode(entry, TrevixKit::CodingOptions {});
        if (collection.id.empty())
            throw std::runtime_error("a collection without an id");
        edits.collections.push_back(std::move(collection));
    }
    for (const auto& entry : arrayMember(*object, "bases")) {
        Collection collection = Collection::decode(entry, TrevixKit::CodingOptions {});
        if (collection.id.empty())
            throw std::runtime_error("a collection without an id");
        edits.bases.push_back(std::move(collection));
    }
    for (const auto& entry : arrayMember(*object, "environments")) {
        if (!entry.isObject())
            throw std::runtime_error("an environment that is not an object");
        VariableEnvironment environment = VariableEnvironment::decode(entry, TrevixKit::CodingOptions {});
        if (environment.id.empty())
            throw std::runtime_error("an environment without an id");
        edits.environments.push_back(std::move(environment));
    }
    edits.removedCollections = idsMember(*object, "removedCollections");
    edits.removedEnvironments = idsMember(*object, "removedEnvironments");
    return edits;
}

fs::path keptEditsFile(const WorkspaceFiles& store)
{
    return store.local() / KeptEdits::fileName;
}

bool pullAwaitsRecovery(const WorkspaceFiles& store)
{
    std::string bytes;
    try {
        bytes = KelvorPlatform::readFile(store.pullFile(), WorkspaceFiles::maxFileBytes);
    } catch (const std::exception&) {
        // A read that throws, as for a missing file, counts as no pull in progress.
        return false;
    }
    return TrevixKit::PullState::isInProgress(bytes);
}

// Collects what is marked as changed, leaving out frozen collections and environments, and writes
// it as one journal in place of an earlier one.
void keepEdits(AppModel& app)
{
    if (!app.files.get())
        return;
    const std::set<std::string>& frozen = app.frozen.get();
    KeptEdits edits;
    const auto& dirty = app.dirtyCollections.get();
    const auto& bases = app.files.get()->base();
    for (const auto& collection : app.collections.get()) {
        if (!dirty.contains(collection.id) || frozen.contains(collection.id))
            continue;
        edits.collections.push_back(collection);
        // A collection without an entry here is kept without a base; `applyKeptEdits` then takes
        // it whole instead of merging it.
        if (const auto base = bases.find(collection.id); base != bases.end())
            edits.bases.push_back(base->second);
    }
    for (const auto& id : app.dirtyEnvironments.get()) {
        if (frozen.contains(id))
            continue;
        // The globals are held apart from the other environments, so their id is checked first. A
        // marked id that has no environment any more is passed over.
        if (id == app.globals->id)
            edits.environments.push_back(app.globals.get());
        else if (auto environment = app.environment(id))
            edits.environments.push_back(std::move(*environment));
    }
    edits.removedCollections = app.removedCollections.get();
    edits.removedEnvironments = app.removedEnvironments.get();
    if (edits.empty())
        return;
    // Before the secrets are loaded, the rows in memory may lack their values, and storing them
    // could put blanks over the stored ones.
    if (app.secretsLoaded.get()) {
        try {
            storeSecretValues(app, edits);
        } catch (...) {
            // Only logged, so the journal below is still written and the other edits are kept.
            app.log(ConsoleLine::Level::error,
                    KelvorPlatform::tr("Couldn’t store secret values while Git works: %1", {isolated(KelvorPlatform::describe(std::current_exception()))}));
        }
    }
    const fs::path file = keptEditsFile(*app.files.get());
    try {
        // The folder must exist before the file is written into it. A failure goes to the log and
        // not to the caller.
        KelvorPlatform::createPrivateFolder(file.parent_path());
        KelvorPlatform::writeFileAtomically(file, edits.encode(), 0600);
        KelvorPlatform::makePrivate(file);
    } catch (...) {
        app.log(ConsoleLine::Level::error, KelvorPlatform::tr("Couldn’t keep your edits while Git works: %1",
                                                              {isolated(KelvorPlatform::describe(std::current_exception()))}));
    }
}

void dropKeptEdits(AppModel& app)
{
    // While something is frozen or a pull awaits recovery, the journal may still be needed and
    // stays.
    if (!app.files.get() || !app.frozen->empty())
        return;
    const WorkspaceFiles& store = *app.files.get();
    const fs::path file = keptEditsFile(store);
    std::error_code error;
    if (!fs::exists(file, error) || pullAwaitsRecovery(store))
        return;
    fs::remove(file, error);
}

// Returns the ids it restored or removed, which `restoreKeptEdits` checks after the save. Ids in
// `skip` are left alone. Apart from the globals, it works on copies of the model's lists and sets
// them at the end.
std::set<std::string> applyKeptEdits(AppModel& app, const std::set<std::string>& skip)
{
    if (!app.files.get())
        return {};
    WorkspaceFiles& store = *app.files.get();
    const fs::path file = keptEditsFile(store);
    std::error_code error;
    if (!fs::exists(file, error))
        return {};
    KeptEdits edits;
    try {
        edits = KeptEdits::decode(KelvorPlatform::readFile(file, maxJournalBytes));
    } catch (...) {
        // Kept for the user to look at; never applied in part, never tried again.
        const auto stamp = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
        const fs::path aside = file.parent_path() / ("kept-edits-unreadable-" + std::to_string(stamp) + ".json");
        // Once renamed, the file is no longer found as a journal at the next call. The rename
        // reports through `error` instead of throwing; if it fails, the message names the file
        // where it still lies.
        fs::rename(file, aside, error);
        app.log(ConsoleLine::Level::error,
                KelvorPlatform::tr("Edits kept while Git was working couldn’t be read, so none of them were restored: %1. The file is kept as “%2”.",
                                   {isolated(KelvorPlatform::describe(std::current_exception())), shownName((error ? file : aside).string())}));
        return {};
    }
    std::set<std::string> applied;

    TrevixKit::SecretValues stored;
    try {
        stored = store.secrets().load();
    } catch (...) {
        // Without the keyring the secret values stay empty, as at any load that can't reach it.
    }
    // The pointer leads into `stored`, which must stay unchanged while the units are filled. An
    // owner with nothing stored gives null.
    const auto mapFor = [&](const std::string& owner) -> const std::map<std::string, std::string>* {
        const auto found = stored.find(owner);
        return found == stored.end() ? nullptr : &found->second;
    };

    std::vector<Collection> collections = app.collections.get();
    std::set<std::string> dirty = app.dirtyCollections.get();
    std::set<std::string> removed = app.removedCollections.get();
    for (auto& kept : edits.collections) {
        // A unit that is listed both as edited and as removed is handled as removed, by the loop
        // further down.
        if (skip.contains(kept.id) || edits.removedCollections.contains(kept.id))
            continue;
        const auto found = std::ranges::find(collections, kept.id, &Collection::id);
        const auto base = std::ranges::find(edits.bases, kept.id, &Collection::id);
        // Merging needs both a collection in the model and a base; if either is missing, the kept
        // one replaces or joins the list whole. It may be moved from here, so the lines below read
        // the id from `filled`.
        Collection filled = found != collections.end() && base != edits.bases.end() ? keptOver(*found, *base, kept) : std::move(kept);
        filled.variables = WorkspaceFiles::fillingSecrets(std::move(filled.variables), mapFor(filled.id), true);
        applied.insert(filled.id);
        dirty.insert(filled.id);
        // The collection is in the list again, so a removal mark for it would contradict the edit.
        removed.erase(filled.id);
        // `push_back` may invalidate `found`, so it comes after the last use of the iterator in
        // this round.
        if (found == collections.end())
            collections.push_back(std::move(filled));
        else
            *found = std::move(filled);
    }
    for (const auto& id : edits.removedCollections) {
        if (skip.contains(id))
            continue;
        std::erase_if(collections, [&](const Collection& collection) { return collection.id == id; });
        applied.insert(id);
        dirty.erase(id);
        // Marked even if the collection was no longer in the list, so that the removal is still
        // pending for the save.
        removed.insert(id);
    }

    std::vector<VariableEnvironment> environments = app.environments.get();
    std::set<std::string> dirtyEnvironments = app.dirtyEnvironments.get();
    std::set<std::string> removedEnvironments = app.removedEnvironments.get();
    for (auto& kept : edits.environments) {
        if (skip.contains(kept.id) || edits.removedEnvironments.contains(kept.id))
            continue;
        kept.values = WorkspaceFiles::fillingSecrets(std::move(kept.values), mapFor(store.secretScope(kept.id)), true);
        applied.insert(kept.id);
        dirtyEnvironments.insert(kept.id);
        // The globals go straight into their own place and never into `environments`. Their id was
        // put in both sets above, before the move empties `kept`.
        if (kept.scope == "globals" || kept.id == app.globals->id) {
            app.globals.set(std::move(kept));
            continue;
        }
        removedEnvironments.erase(kept.id);
        const auto found = std::ranges::find(environments, kept.id, &VariableEnvironment::id);
        if (found == environments.end())
            environments.push_back(std::move(kept));
        else
            *found = std::move(kept);
    }
    for (const auto& id : edits.removedEnvironments) {
        if (skip.contains(id))
            continue;
        std::erase_if(environments, [&](const VariableEnvironment& environment) { return environment.id == id; });
        applied.insert(id);
        dirtyEnvironments.erase(id);
        removedEnvironments.insert(id);
    }

    app.collections.set(std::move(collections));
    app.dirtyCollections.set(std::move(dirty));
    app.removedCollections.set(std::move(removed));
    app.environments.set(std::move(environments));
    app.dirtyEnvironments.set(std::move(dirtyEnvironments));
    app.removedEnvironments.set(std::move(removedEnvironments));
    if (applied.empty())
        return applied;
    app.log(ConsoleLine::Level::info, KelvorPlatform::tr("Restored the edits you made while Git was working."));
    return applied;
}

// `skip` is taken by value because a coroutine can outlive the caller's arguments once it
// suspends.
KelvorPlatform::Task<void> restoreKeptEdits(AppModel& app, std::set<std::string> skip)
{
    const std::set<std::string> applied = applyKeptEdits(app, skip);
    if (applied.empty())
        co_return;
    // Holding the pointer keeps this store alive during the wait, so a new store can't have the
    // same address and pass the comparison below for the old one.
    const std::shared_ptr<WorkspaceFiles> store = app.files.get();
    // The order of the two tests matters: after `gone` the model must not be touched, and `||`
    // then skips the read of `app.files`.
    if (co_await app.savePending() == AppModel::SaveEnd::gone || app.files.get() != store)
        co_return;   // the model ended, or its space was left with the marks that tell
    // An id still marked as changed, removed or frozen hasn't been written by the save. One such
    // id is enough to keep the whole journal.
    const bool written = std::ranges::none_of(applied, [&](const std::string& id) {
        return app.dirtyCollections->contains(id) || app.dirtyEnvironments->contains(id) || app.removedCollections->contains(id)
            || app.removedEnvironments->contains(id) || app.frozen->contains(id);
    });
    if (!written)
        co_return;
    std::error_code ignored;
    // A failed removal is ignored; the journal then stays and is read again at the next restore.
    fs::remove(keptEditsFile(*app.files.get()), ignored);
}

} // namespace KelvorTrevix
