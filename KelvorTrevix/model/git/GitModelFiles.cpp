/*
 * Looks for secrets written into changed items, and finds repository files that have not been
 * offered to the user yet. Findings are cached with the write counters they came from; few changes
 * are walked at once, while a larger number is posted to the executor and walked in slices that
 * pause between them. New files are the tracked ones missing from a record in the space's data
 * folder, and a run that finds no record writes a baseline instead of offering anything. Both
 * background runs check a counter after suspending and give up when it has moved.
 */
#include <KelvorTrevix/model/git/GitModel.h>

#include <KelvorTrevix/model/app/AppModel.h>
#include <json/JSONValue.h>
#include <platform/Files.h>

#include <algorithm>
#include <unordered_set>

namespace KelvorTrevix {

using namespace KelvorPlatform;
using TrevixKit::FoundFile;
using TrevixKit::GitChange;
using TrevixKit::GitRepository;

// ---- Secret warnings -------------------------------------------------------------------------

namespace {

// A key without a letter counts as unchanged, and so does a deleted one, since nothing of it is
// left to warn about.
bool isChanged(const std::map<std::string, GitChange::Kind>& letters, const std::string& key)
{
    const auto letter = letters.find(key);
    return letter != letters.end() && letter->second != GitChange::Kind::deleted;
}

// Files a collection's findings under their items' ids, its own authorization's under its id.
void addFindingsByKey(GitModel::SecretFindings& warnings, const std::string& collectionID,
                      std::vector<TrevixKit::WrittenSecrets::Finding> findings)
{
    for (auto& finding : findings) {
        // The id is copied into its own string before the finding that holds it is moved away.
        // Findings with the same key collect in one list, in the order they came.
        std::string key = finding.itemID ? *finding.itemID : collectionID;
        warnings[std::move(key)].push_back(std::move(finding));
    }
}

} // namespace

// Walks the collections in one go, without a pause, so secretWarnings() calls it only for a small
// number of changes. With nothing changed, or only deletions, no collection is opened.
GitModel::SecretFindings GitModel::writtenSecrets(const std::vector<TrevixKit::Collection>& collections,
                                                  const std::map<std::string, GitChange::Kind>& letters)
{
    SecretFindings warnings;
    // Only changed keys are kept (`isChanged`): the items of no other key are read at all.
    std::unordered_set<std::string_view> changed;
    // The set holds views into the keys of `letters`, so the loop has to bind them by reference: a
    // view of a copied key would dangle after its pass.
    for (const auto& [key, letter] : letters) {
        if (letter != GitChange::Kind::deleted)
            changed.insert(key);
    }
    if (changed.empty())
        return warnings;
    const auto wanted = [&changed](const std::string& id) { return changed.contains(id); };
    for (const auto& collection : collections)
        addFindingsByKey(warnings, collection.id, TrevixKit::WrittenSecrets::findings(collection, wanted));
    return warnings;
}

// Any write to one of the three inputs moves its counter, so equal arrays mean the findings still
// hold. Findings stored at {5, 9, 2} are stale once the letters are written and the array reads,
// say, {5, 10, 2}. Needs `m_app`, which callers test first.
std::array<std::uint64_t, 3> GitModel::secretInputs() const
{
    return {m_app->collections.writes(), letters.writes(), fileSecrets.writes()};
}

// Answers true without an application, which ends the loop in secretWarningsNow(). A true answer
// therefore does not prove that something is stored: test `m_app` before reading
// `m_secretWarnings`.
bool GitModel::secretsAreFound() const
{
    return !m_app || (m_secretWarnings && m_secretWarnings->first == secretInputs());
}

// Takes the counters from the caller instead of reading them here, so that findings are filed
// under the state they were walked from.
void GitModel::storeSecretWarnings(std::array<std::uint64_t, 3> at, SecretFindings found) const
{
    // The open collection's own findings come first; the files' fill in what it lacks.
    for (const auto& [key, findings] : fileSecrets.get()) {
        // Findings from files can still hold keys whose change is gone until
        // keepChangedFileSecrets() runs, so they are filtered here as well.
        if (isChanged(letters.get(), key))
            found.try_emplace(key, findings);
    }
    // Replaces the stored value, so a reference handed out earlier by secretWarnings() must not be
    // used past this point.
    m_secretWarnings.emplace(at, std::move(found));
    ++m_secretWarningsStored;
}

// Answers without waiting: stored findings if they are current, fresh ones if there are few
// changes, and otherwise the previous findings, or none before the first look, while a new look is
// asked for. The reference lasts until the next store.
const GitModel::SecretFindings& GitModel::secretWarnings() const
{
    static const SecretFindings none;
    if (!m_app)
        return none;
    // Kept while neither the collections nor the changes move: the menus and the commit check
    // ask on every refresh, and a big space has a great many items to look through.
    if (secretsAreFound())
        return m_secretWarnings->second;
    // Deleted entries count towards the size though the walk skips them, so the estimate can only
    // be too high.
    if (letters->size() <= secretsSlice) {
        storeSecretWarnings(secretInputs(), writtenSecrets(m_app->collections.get(), letters.get()));
        return m_secretWarnings->second;
    }
    askSecretsLook();
    return m_secretWarnings ? m_secretWarnings->second : none;
}

void GitModel::askSecretsLook() const
{
    // Further asks are dropped while one is pending. The pending look loops until its findings
    // match the inputs, so it also covers changes made in the meantime.
    if (m_secretsLookAsked)
        return;
    m_secretsLookAsked = true;
    // Out of the asking read: a refresh asks, and the look changes what it reads.
    std::weak_ptr<GitModel> weak = std::const_pointer_cast<GitModel>(shared_from_this());
    // The model is held weakly while the work waits, so a queued look does not keep a closed model
    // alive.
    m_executor.post([weak] {
        if (auto self = weak.lock(); self && self->m_app)
            self->start(self->lookForSecretsLater());
    });
}

Task<void> GitModel::lookForSecretsLater()
{
    auto self = shared_from_this();
    // Clears the flag in a destructor, so a look that ends by an exception also lets the next ask
    // through. It is declared after `self` and thus destroyed before it, while the model still
    // exists.
    struct Asked {
        GitModel& model;
        ~Asked() { model.m_secretsLookAsked = false; }
    } asked {*this};
    co_await secretWarningsNow();
}

Task<void> GitModel::secretWarningsNow()
{
    auto self = shared_from_this();
    // A sliced walk that answers false met moved inputs, so the condition is tested again and the
    // walk starts over. `secretsFound` moves only after a sliced walk has stored its findings.
    while (m_app && !secretsAreFound()) {
        // Changes fewer meanwhile are looked through at once, as secretWarnings() does.
        if (letters->size() <= secretsSlice)
            secretWarnings();
        else if (co_await lookForSecretsInSlices())
            secretsFound.set(secretsFound.get() + 1);
    }
}

// Needs `m_app` on entry. Answers true once findings are stored, and false when the application
// went away or the inputs moved during a pause; what was gathered is then dropped.
Task<bool> GitModel::lookForSecretsInSlices()
{
    auto self = shared_from_this();
    // What the collections and changes hold stays put while their writes do: the walk goes on
    // from where it was after each slice, and starts again once they moved. It keeps positions
    // only, and each slice finds its collection again, so an edit meanwhile leaves nothing dangling.
    const auto at = secretInputs();
    const auto wanted = [this](const std::string& id) { return isChanged(letters.get(), id); };
    SecretFindings found;
    // The budget runs on from one collection to the next. If a slice were 100 steps and two
    // collections took 60 each, the pause would come 40 steps into the second. A step must not
    // report more than `left`, or the unsigned count would wrap.
    std::size_t left = secretsSlice;
    for (std::size_t index = 0; index < m_app->collections->size(); ++index) {
        TrevixKit::WrittenSecrets::Walk walk(wanted);
        while (!walk.done()) {
            left -= walk.step((*m_app->collections)[index], left);
            if (left == 0) {
                left = secretsSlice;
                co_await sleepFor(Duration::zero());
                // `m_app` is tested first because secretInputs() reads through it. Equal counters
                // also mean that `index` still names the same collection.
                if (!m_app || secretInputs() != at)
                    co_return false;
            }
        }
        addFindingsByKey(found, (*m_app->collections)[index].id, walk.takeFindings());
    }
    storeSecretWarnings(at, std::move(found));
    co_return true;
}

void GitModel::keepChangedFileSecrets()
{
    if (fileSecrets->empty())
        return;
    auto kept = fileSecrets.get();
    std::erase_if(kept, [&](const auto& entry) { return !isChanged(letters.get(), entry.first); });
    // Entries are only removed, so comparing sizes is enough. Writing an unchanged map would move
    // the counter in secretInputs() and cost another look.
    if (kept.size() != fileSecrets->size())
        fileSecrets.set(std::move(kept));
}

std::vector<ChangeRow> GitModel::rowsWithSecrets() const
{
    const auto& warnings = secretWarnings();
    std::vector<ChangeRow> result;
    if (warnings.empty())
        return result;
    for (const auto& row : rows.get()) {
        if (warnings.contains(row.id))
            result.push_back(row);
        for (const auto& item : row.items) {
            // An item with the row's own id stands for the row, which is already in the result; a
            // gone item has no content left to warn about.
            if (item.id == row.id || item.isGone || !warnings.contains(item.id))
                continue;
            // The item gets a row of its own. A warned request r1 in collection row A becomes a
            // row with id r1, collection id A, and A's place and paths.
            ChangeRow derived;
            derived.id = item.id;
            derived.kind = item.kind == TrevixKit::ItemChange::Kind::folder ? ChangeRow::Kind::folder : ChangeRow::Kind::request;
            derived.letter = item.isNew ? GitChange::Kind::added : GitChange::Kind::modified;
            derived.name = item.name;
            derived.place = row.place;
            derived.collectionID = row.id;
            derived.method = item.method;
            derived.paths = row.paths;
            result.push_back(std::move(derived));
        }
    }
    return result;
}

// ---- New files of a code repository ---------------------------------------------------------

std::optional<std::set<std::string>> GitModel::readSeenFiles() const
{
    // No value means no usable record, which makes findNewFiles() write a baseline. An empty list
    // is a valid record in which nothing has been seen.
    if (!space.get())
        return std::nullopt;
    try {
        const auto bytes = readFileBytes(space.get()->dataFolder() / "seen-files.json", 64 * 1024 * 1024);
        const auto value = KelvorJSON::JSONValue::parse(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
        const auto* list = value.asArray();
        if (!list)
            return std::nullopt;
        std::set<std::string> paths;
        for (const auto& entry : *list) {
            // One entry that is not a string rejects the whole record, as a partial one would make
            // files already seen look new.
            if (!entry.asString())
                return std::nullopt;
            paths.insert(*entry.asString());
        }
        return paths;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

Task<void> GitModel::findNewFiles(GitRepository repo, std::int64_t g)
{
    auto self = shared_from_this();
    if (!space.get())
        co_return;
    // Copied, so that the record is saved for the space this run began with even if another is
    // opened while it waits.
    const Space bound = *space.get();
    std::vector<std::string> tracked;
    try {
        tracked = co_await git([repo](const CancelToken& cancel) { return repo.trackedFiles(cancel); });
    } catch (const CancellationError&) {
        throw;
    } catch (const std::exception&) {
        co_return;
    }
    if (generation.get() != g)
        co_return;
    std::vector<std::string> jsonPaths;
    for (const auto& path : tracked) {
        std::string lower = path;
        // Lowered only for the test: Data.JSON passes and is kept as written. The lambda takes
        // unsigned char because tolower() is undefined for negative values.
        std::ranges::transform(lower, lower.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (lower.ends_with(".json"))
            jsonPaths.push_back(path);
    }
    const auto candidates = FoundFile::v3Candidates(tracked);
    std::set<std::string> chosen;
    if (bound.files)
        chosen.insert(bound.files->begin(), bound.files->end());
    const auto record = readSeenFiles();
    // The first run counts everything present as seen. With a.json and b.json tracked, both are
    // recorded and nothing is offered; a c.json added later is the first candidate.
    if (!record) {
        std::set<std::string> baseline(jsonPaths.begin(), jsonPaths.end());
        for (const auto& candidate : candidates)
            baseline.insert(candidate.path);
        baseline.insert(chosen.begin(), chosen.end());
        bound.saveSeenFiles(baseline);
        newFiles.set({});
        co_return;
    }
    std::vector<std::string> unseenJSON;
    for (const auto& path : jsonPaths) {
        if (!record->contains(path) && !chosen.contains(path))
            unseenJSON.push_back(path);
    }
    std::vector<FoundFile> unseenV3;
    for (const auto& candidate : candidates) {
        if (!record->contains(candidate.path) && !chosen.contains(candidate.path))
            unseenV3.push_back(candidate);
    }
    auto offered = co_await onWorker([repo, unseenJSON, unseenV3] {
        auto found = repo.jsonFiles(unseenJSON);
        for (const auto& candidate : unseenV3)
            found.push_back(FoundFile::named(candidate.path, candidate.kind, repo.top));
        return found;
    });
    if (generation.get() != g)
        co_return;
    // Read again because hideNewFiles() may have written the record while the worker was busy. If
    // that read fails, the earlier record serves.
    const auto again = readSeenFiles();
    const std::set<std::string> current = again ? *again : *record;
    std::set<std::string> next = current;
    next.insert(chosen.begin(), chosen.end());
    // A JSON file the reader did not recognise is recorded as seen, so later runs do not read it
    // again.
    for (const auto& path : unseenJSON) {
        if (std::ranges::none_of(offered, [&](const FoundFile& file) { return file.path == path; }))
            next.insert(path);
    }
    if (next != current)
        bound.saveSeenFiles(next);
    // Drops files hidden or chosen in the meantime. What remains is not recorded, so it is offered
    // again on later runs until hideNewFiles() records it or it is chosen.
    std::erase_if(offered, [&](const FoundFile& file) { return next.contains(file.path); });
    newFiles.set(std::move(offered));
}

void GitModel::showNewFiles()
{
    if (!m_app || !repository.get() || state.get() == State::none)
        return;
    const Space open = m_app->space.get();
    std::vector<std::string> ticked;
    for (const auto& file : newFiles.get())
        ticked.push_back(file.path);
    // The application model lists the repository's files in the background and raises the sheet.
    m_app->prepareSpaceFolder(open.path, open, ticked);
}

void GitModel::hideNewFiles()
{
    if (!space.get())
        return;
    auto record = readSeenFiles().value_or(std::set<std::string> {});
    // The paths are recorded before the offer is cleared, because the offer is the only list of
    // them.
    for (const auto& file : newFiles.get())
        record.insert(file.path);
    space.get()->saveSeenFiles(record);
    newFiles.set({});
}

} // namespace KelvorTrevix
