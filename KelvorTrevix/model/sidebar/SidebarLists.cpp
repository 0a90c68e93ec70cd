/*
 * Turns the model's state into ready-made rows, labels, counts and help texts for the sidebar's
 * sections and for the collection, folder and environment pages. The functions keep no state of
 * their own and read what they are passed; only `enterEmptySecrets` changes the model. One test,
 * `isEmptySecret`, feeds the count per environment, which in turn feeds the row badges and the
 * total for the space, while the banner and section help only format a count they are given. The
 * environment and history lists narrow with `CollectionsOutline::contains`, so they match text as
 * the collections outline does. An optional result that is none means there is nothing to show.
 */
#include <KelvorTrevix/model/sidebar/SidebarLists.h>

#include <KelvorTrevix/model/app/CollectionLookup.h>
#include <KelvorTrevix/model/shared/OutsideText.h>
#include <KelvorTrevix/model/sidebar/CollectionsOutline.h>
#include <TrevixKit/connections/ConnectionSession.h>
#include <TrevixKit/storage/WorkspaceFiles.h>
#include <platform/DateText.h>
#include <platform/Translate.h>

#include <algorithm>
#include <set>

using KelvorPlatform::tr;
using TrevixKit::BrokenFile;
using TrevixKit::FoundFile;
using TrevixKit::HistoryEntry;

namespace KelvorTrevix {

namespace {

// Takes the widest signed type so that int counts, status codes and the results of `std::count_if`
// all pass through unchanged. Digits aren't grouped: 1234 gives "1234".
std::string number(long long value)
{
    return std::to_string(value);
}

bool isPersonal(const AppModel& model)
{
    return model.space->id == Space::personalID;
}

// One and many are separate texts, because a translation can't derive one from the other. Zero
// would read as the plural, so the caller asks only for counts above zero.
std::string secretsToEnterText(int count)
{
    return count == 1 ? tr("1 secret value to enter") : tr("%1 secret values to enter", {number(count)});
}

} // namespace

// ---- Section buttons --------------------------------------------------------------------------

std::string sectionHelp(SidebarSection section, int emptySecrets, int changeRows)
{
    switch (section) {
    case SidebarSection::environments:
        // The count goes into the help only from 1 up; zero falls through to the bare title below.
        if (emptySecrets == 1)
            return tr("Environments · 1 secret value to enter");
        if (emptySecrets >= 2)
            return tr("Environments · %1 secret values to enter", {number(emptySecrets)});
        return title(section);
    case SidebarSection::changes:
        if (changeRows > 0)
            return tr("Changes · %1 not committed", {number(changeRows)});
        return title(section);
    case SidebarSection::collections:
    case SidebarSection::history:
    case SidebarSection::mocks:
        return title(section);
    }
    // Reached only by a value outside the enumerators. The switch has no default, so a compiler
    // can still warn when a new section isn't handled.
    return title(section);
}

// ---- Outline rows -----------------------------------------------------------------------------

std::optional<LiveDot> liveDot(const AppModel& model, const std::string& collectionID, const std::string& itemID)
{
    // None when the model has no connection state for this item. The item id alone isn't enough,
    // as copies of a collection file share their item ids.
    const auto state = model.connectionState(collectionID, itemID);
    if (!state)
        return std::nullopt;
    using Kind = TrevixKit::ConnectionSession::State::Kind;
    if (state->kind == Kind::reconnecting)
        return LiveDot {LiveDot::Colour::orange, tr("Trying to connect again")};
    if (state->kind == Kind::open)
        return LiveDot {LiveDot::Colour::green, tr("Connected")};
    // Any other state shows no dot, the same as having no connection.
    return std::nullopt;
}

std::string collectionTooltip(const AppModel& model, const std::string& collectionID)
{
    // Both checks come before the path lookup, since the file store is reached through a pointer
    // that can be null. An empty tooltip stands for a space without files as well as for a
    // collection without a known path.
    if (!model.space->files || !model.files.get())
        return {};
    return model.files.get()->path(collectionID).value_or("");
}

// The label lasts only while the model reports the id as being saved. The help text depends on
// whether file writing is paused at the moment of the call, so it has to be asked for again when
// that changes.
std::optional<BeingSavedLabel> beingSavedLabel(const AppModel& model, const std::string& id)
{
    if (!model.isBeingSaved(id))
        return std::nullopt;
    return BeingSavedLabel {tr("Saving\u2026"),
                            model.filesPaused.get() ? tr("Imported, not on disk yet: KelvorTrevix writes it once Git is done.")
                                                    : tr("Imported, not on disk yet: KelvorTrevix writes it at the next save.")};
}

// ---- Empty secrets ----------------------------------------------------------------------------

bool isEmptySecret(const TrevixKit::KeyValue& row)
{
    // A row that is switched off, or has no name yet, doesn't count even when its value is empty.
    // A secret "token" that is enabled with value "" counts; once disabled it doesn't.
    return row.isSecret() && row.isEnabled && row.value.empty() && !row.key.empty();
}

int emptySecretCount(const TrevixKit::VariableEnvironment& environment)
{
    return static_cast<int>(std::count_if(environment.values.begin(), environment.values.end(), isEmptySecret));
}

int emptySecretCount(const AppModel& model)
{
    // The personal space keeps its secrets in this computer's keyring from the start.
    if (isPersonal(model))
        return 0;
    // The total adds up all environments: two with 1 and 3 empty secrets give 4. The same name in
    // two environments counts twice, as each needs its own value.
    int count = 0;
    for (const auto& environment : model.environments.get())
        count += emptySecretCount(environment);
    return count;
}

std::optional<std::string> emptySecretsBannerText(int count)
{
    // No banner for zero, so the caller can pass the total without checking it first.
    if (count < 1)
        return std::nullopt;
    if (count == 1)
        return tr("1 secret value is empty on this computer. Requests that use it won’t work until you enter it.");
    return tr("%1 secret values are empty on this computer. Requests that use them won’t work until you enter them.", {number(count)});
}

// Brings the user to the first environment, in the model's order, that has an empty secret. It
// goes by the count per environment, so the rule that the personal space counts as zero isn't
// applied here. When no environment has one, only the section changes.
void enterEmptySecrets(AppModel& model)
{
    if (model.sidebarSection.get() != SidebarSection::environments)
        model.sidebarSection.set(SidebarSection::environments);
    for (const auto& environment : model.environments.get()) {
        if (emptySecretCount(environment) > 0) {
            model.openTab(Tab::environment(environment.id));
            // Stops after one tab: the remaining environments are reached by calling again once
            // this one is filled in.
            return;
        }
    }
}

// ---- Environments list ------------------------------------------------------------------------

EnvironmentsList environmentsList(const AppModel& model, std::string_view filter)
{
    EnvironmentsList list;
    // One answer decides both the header and the change mark, so the two can't disagree within a
    // list.
    const bool sharedGlobals = model.repository().hasGlobalsFile();
    list.globalsHeader = sharedGlobals ? tr("Globals · shared") : tr("This computer");
    list.globalsHasChangeMark = sharedGlobals;
    list.environmentsHeader = isPersonal(model) ? tr("Environments") : tr("Environments · shared");
    const auto& active = model.activeEnvironmentID();
    for (const auto& environment : model.environments.get()) {
        // The filter looks at names only and narrows just these rows; the broken files and the
        // selection further down ignore it.
        if (!filter.empty() && !CollectionsOutline::contains(environment.name, filter))
            continue;
        EnvironmentRow row;
        row.id = environment.id;
        row.name = environment.name;
        row.secretsToEnter = emptySecretCount(environment);
        // The count is stored in every space, but the badge is held back in the personal one, in
        // line with the total of `emptySecretCount`. `badgeHelp` is filled only together with the
        // badge.
        row.showsBadge = row.secretsToEnter > 0 && !isPersonal(model);
        if (row.showsBadge)
            row.badgeHelp = secretsToEnterText(row.secretsToEnter);
        row.isActive = active == environment.id;
        list.rows.push_back(std::move(row));
    }
    // Broken files of other kinds are left out; only unreadable environment files belong in this
    // list.
    for (const auto& file : model.broken.get()) {
        if (file.kind == BrokenFile::Kind::environment)
            list.broken.push_back(file);
    }
    // Set from the selected tab alone, so the id can name an environment that the filter has just
    // left out of the rows.
    if (const auto tab = model.selectedTab(); tab && tab->kind() == Tab::Kind::environment)
        list.selectedID = tab->key();
    return list;
}

// ---- History ----------------------------------------------------------------------------------

StatusColour statusColour(int code)
{
    // Red is the fallback, not just the 5xx range: 204 is green, 304 blue, 404 orange, while 503
    // and also 101 or 0 come out red.
    if (code >= 200 && code <= 299)
        return StatusColour::green;
    if (code >= 300 && code <= 399)
        return StatusColour::blue;
    if (code >= 400 && code <= 499)
        return StatusColour::orange;
    return StatusColour::red;
}

std::string connectionOutcome(const HistoryEntry& entry)
{
    const double duration = entry.duration.value_or(0);
    // A missing duration counts as zero, so a failed connection without a duration reads "Failed".
    // One that failed after running for a while still shows its duration and message count, and
    // the row's red colour tells of the failure.
    if (entry.failed && duration == 0)
        return tr("Failed");
    return TrevixKit::durationText(duration) + " \u00B7 " + number(entry.messages.value_or(0));
}

std::string historyHelp(const HistoryEntry& entry)
{
    if (entry.connection) {
        std::vector<std::string> parts {entry.connection->url.raw, TrevixKit::durationText(entry.duration.value_or(0)),
                                        entry.messages.value_or(0) == 1 ? tr("1 message")
                                                                        : tr("%1 messages", {number(entry.messages.value_or(0))}),
                                        entry.outcome.value_or("")};
        std::string help;
        for (const auto& part : parts) {
            // Empty parts are skipped before the separator is added, so a connection without an
            // outcome doesn't end in a dangling dot.
            if (part.empty())
                continue;
            if (!help.empty())
                help += " \u00B7 ";
            help += part;
        }
        return help;
    }
    std::string help = entry.request.url.raw;
    // The list of changes is reached only for an entry with a sender; without one the help is the
    // bare address.
    if (!entry.sentBy)
        return help;
    help += "\n" + tr("Sent by %1", {shownName(*entry.sentBy)});
    if (!entry.changes.empty()) {
        std::string changes;
        for (const auto& change : entry.changes)
            changes += (changes.empty() ? "" : ", ") + shownName(change);
        help += "\n" + tr("Changed by the AI: %1", {changes});
    }
    return help;
}

std::string dayTitle(std::chrono::system_clock::time_point date, std::chrono::system_clock::time_point now)
{
    // Compares calendar days in local time, not elapsed hours: an entry from 23:59 seen at 00:01
    // is "Yesterday". A date after today gets its full date, like one older than yesterday.
    const auto day = KelvorPlatform::localDayNumber(date);
    const auto today = KelvorPlatform::localDayNumber(now);
    if (day == today)
        return tr("Today");
    if (day == today - 1)
        return tr("Yesterday");
    return KelvorPlatform::fullDateText(date);
}

std::vector<HistoryDayGroup> historyDayGroups(const std::deque<HistoryEntry>& history, std::string_view filter,
                                              std::chrono::system_clock::time_point now)
{
    std::vector<HistoryDayGroup> groups;
    for (const auto& entry : history) {
        // Both branches are strings inside the entry, so the reference binds without a copy. The
        // same address serves the filter and, for an entry without a name, the title.
        const std::string& address = entry.connection ? entry.connection->url.raw : entry.request.url.raw;
        if (!filter.empty() && !CollectionsOutline::contains(entry.name, filter) && !CollectionsOutline::contains(address, filter))
            continue;
        HistoryRow row;
        // The row points into the deque that was passed in, so the groups must not outlive it, nor
        // be used after their entry has been removed from it.
        row.entry = &entry;
        row.title = entry.name.empty() ? address : entry.name;
        if (entry.connection) {
            row.status = connectionOutcome(entry);
            row.colour = entry.failed ? StatusColour::red : StatusColour::secondary;
        } else if (entry.statusCode) {
            row.status = number(*entry.statusCode);
            row.colour = statusColour(*entry.statusCode);
        } else {
            // Neither a connection nor a status code: the row shows a warning in place of a status
            // text.
            row.showsWarning = true;
            row.colour = StatusColour::orange;
        }
        row.help = historyHelp(entry);
        if (entry.sentBy) {
            row.sentBy = entry.sentBy;
            row.sentByLabel = tr("Sent by %1", {shownName(*entry.sentBy)});
        }
        // A group is a run of neighbours with the same title: the model's newest-first order
        // gives one group per day.
        std::string title = dayTitle(entry.date, now);
        // Only the last group is compared. Entries out of date order would therefore give two
        // groups with the same title, for instance Today, Yesterday, Today. The title is moved
        // only after the comparison has used it.
        if (groups.empty() || groups.back().title != title)
            groups.push_back(HistoryDayGroup {std::move(title), {}});
        groups.back().rows.push_back(std::move(row));
    }
    return groups;
}

// ---- Broken files -----------------------------------------------------------------------------

std::string BrokenFileLabel::statusOf(const BrokenFile& file)
{
    // The order sets the priority: a missing file reads as missing whatever else is recorded, and
    // conflict markers win over a recorded problem.
    if (file.isMissing)
        return tr("Not on this branch");
    if (file.hasConflictMarkers)
        return tr("Git conflict");
    if (file.problem) {
        // The first sentence, shown as the file's own words.
        if (const auto stop = file.problem->find('.'); stop != std::string::npos)
            return file.problem->substr(0, stop + 1);
    }
    return tr("Can’t be read");
}

BrokenFileLabel BrokenFileLabel::of(const BrokenFile& file)
{
    BrokenFileLabel label;
    label.symbol = file.isMissing ? "doc.badge.ellipsis" : "exclamationmark.triangle.fill";
    label.name = file.name;
    label.status = statusOf(file);
    // The tooltip has the file's full message, while the status is the short form. The
    // accessibility label reads the name with the full message.
    label.tooltip = file.message();
    label.isSecondary = file.isMissing;
    label.accessibilityLabel = file.name + ", " + label.tooltip;
    return label;
}

// ---- New files notice -------------------------------------------------------------------------

std::string newFilesSummary(const std::vector<FoundFile>& files)
{
    const auto count = static_cast<long long>(files.size());
    const auto collections = std::count_if(files.begin(), files.end(), [](const FoundFile& f) { return f.kind == FoundFile::Kind::collection; });
    // `std::all_of` is true for an empty list, so without the first check no files at all would be
    // announced as globals.
    const bool onlyGlobals = !files.empty()
                             && std::all_of(files.begin(), files.end(), [](const FoundFile& f) { return f.kind == FoundFile::Kind::globals; });
    if (onlyGlobals)
        return tr("This repository has globals of its own");
    if (collections == count)
        return collections == 1 ? tr("1 new collection in this repository") : tr("%1 new collections in this repository", {number(collections)});
    // Reached only when collections are mixed with other kinds, so the count is at least 2 and
    // needs no singular. It is the total of all files: 2 collections and 1 environment read as 3.
    if (collections > 0)
        return tr("%1 new collections and environments in this repository", {number(count)});
    return count == 1 ? tr("1 new environment in this repository") : tr("%1 new environments in this repository", {number(count)});
}

// ---- Collection, folder and environment pages ------------------------------------------------

std::optional<int> containerRequestCount(const AppModel& model, const std::string& collectionID, const std::optional<std::string>& folderID)
{
    // None and zero differ: an unknown collection, an unknown folder or an item that can't hold
    // children gives none, while an empty folder gives a count of its empty list. Without a folder
    // id the whole collection is counted.
    const TrevixKit::Collection* collection = findCollection(model, collectionID);
    if (!collection)
        return std::nullopt;
    if (!folderID)
        return requestCount(collection->items);
    const TrevixKit::Item* folder = collection->item(*folderID);
    if (!folder || !folder->children)
        return std::nullopt;
    return requestCount(*folder->children);
}

bool showsEmptyOutline(const AppModel& model)
{
    // An unreadable collection file still has a row in the outline, so the placeholder appears
    // only when there are neither collections nor broken collection files.
    return model.collections->empty()
           && std::ranges::none_of(*model.broken, [](const TrevixKit::BrokenFile& file) { return file.kind == TrevixKit::BrokenFile::Kind::collection; });
}

EmptyOutline emptyOutline()
{
    return {"folder", tr("No collections"), tr("Group your requests in collections to save and share them."), tr("New Collection"),
            tr("Import…")};
}

std::string requestCountText(int count)
{
    return count == 1 ? tr("1 request") : tr("%1 requests", {number(count)});
}

std::string collectionVariablesNote(bool isV3)
{
    if (isV3)
        return tr("Collection variables are available to every request in this collection. An environment variable with the same "
                  "name wins. Secret values are kept in your keyring, not in the collection’s files.");
    return tr("Collection variables are available to every request in this collection. An environment variable with the same name wins.");
}

bool globalsFileMissing(const AppModel& model, const std::string& environmentID)
{
    // Only the globals of a repository that has a globals file can be missing; ordinary
    // environments, and globals kept on this computer, always give false.
    if (environmentID != model.globals->id || !model.repository().hasGlobalsFile())
        return false;
    // No file store at all counts as missing too, and testing it first keeps the path lookup off a
    // null pointer.
    return !model.files.get() || !model.files.get()->path(environmentID);
}

std::string environmentNote(const AppModel& model, const std::string& environmentID)
{
    // The globals have a text of their own, so other environments are settled first.
    if (environmentID != model.globals->id)
        return tr("Use a variable in any request as {{name}}. Secret values are hidden on screen and kept in your keyring, not in the "
                  "environment file.");
    // Must come before the shared text below, which names the file's path and so needs one.
    if (globalsFileMissing(model, environmentID))
        return tr("The repository’s globals file isn’t on this branch, or can’t be read. Its globals come back with it.");
    if (model.repository().hasGlobalsFile()) {
        if (const auto path = model.files.get() ? model.files.get()->path(environmentID) : std::nullopt) {
            return tr("Global variables are available to every request of this space, whatever the environment. They are in the "
                      "repository’s %1, so your team shares them; secret values are kept in your keyring, not in the file.",
                      {*path});
        }
    }
    // Globals without a file in the repository are the ones described as staying on this computer.
    return tr("Global variables are available to every request of this space, whatever the environment. They stay on this computer.");
}

bool showsLocalValues(const AppModel& model, const std::string& environmentID)
{
    // Unshared globals are the one exception: they are on this computer already, so there are no
    // shared rows for local values to stand beside.
    return environmentID != model.globals->id || model.repository().hasGlobalsFile();
}

// ---- Values kept on this computer -------------------------------------------------------------

std::vector<LocalValueRow> localValueRows(const AppModel& model, const std::string& owner)
{
    // The rows are the union of the names that have a value here and the names switched on here.
    // The owner is an environment's id, or "collection:" followed by a collection's id.
    const auto& local = model.localValues.get();
    const auto values = local.valuesFor(owner);
    std::set<std::string> switchedOn;
    if (const auto found = local.switchedOn.find(owner); found != local.switchedOn.end())
        switchedOn.insert(found->second.begin(), found->second.end());
    // The owner's shared rows say which names are secrets.
    std::vector<TrevixKit::KeyValue> shared;
    if (const auto environment = model.environment(owner))
        shared = environment->values;
    else if (owner.starts_with("collection:")) {
        // Cuts the prefix off, so "collection:abc" looks up "abc". The view points into `owner`,
        // which lives through the call.
        if (const auto* collection = findCollection(model, std::string_view(owner).substr(std::string_view("collection:").size())))
            shared = collection->variables;
    }
    const auto isSecret = [&](const std::string& name) {
        // One secret row with this name is enough, even when other shared rows repeat the name
        // without being secret.
        return std::any_of(shared.begin(), shared.end(), [&](const TrevixKit::KeyValue& row) { return row.key == name && row.isSecret(); });
    };
    std::set<std::string> names(switchedOn.begin(), switchedOn.end());   // std::string order: plain, case-sensitive
    for (const auto& [name, value] : values)
        names.insert(name);
    std::vector<LocalValueRow> rows;
    for (const auto& name : names) {
        // A name that is switched on but has no value stays in the list with its value unset,
        // which keeps it distinct from an empty value.
        LocalValueRow row {name, std::nullopt, switchedOn.contains(name)};
        // The mask has a fixed length of eight dots, so it doesn't tell how long the secret is.
        if (const auto found = values.find(name); found != values.end())
            row.value = isSecret(name) ? std::string("\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022") : found->second;
        rows.push_back(std::move(row));
    }
    return rows;
}

} // namespace KelvorTrevix
