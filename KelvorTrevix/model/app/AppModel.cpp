/*
 * Keeps the state of the open space in observed values and carries out what the window asks of it:
 * opening and closing tabs, editing, duplicating, renaming and deciding a quit. An edit is made in
 * memory, compared with what was there, and, when it differs, its id is marked as unsaved and a
 * save is scheduled; the files are written later. Work on big collections runs in coroutines that
 * copy on this thread in short slices, use workers for the rest, and check a shared alive flag
 * after waiting, since the model may be gone by then.
 */
#include <KelvorTrevix/model/app/AppModel.h>
#include <KelvorTrevix/model/app/CollectionLookup.h>
#include <KelvorTrevix/model/app/RepositoryLayerFiles.h>

#include <TrevixKit/execution/HTTPClient.h>
#include <TrevixKit/model/CollectionCopy.h>
#include <TrevixKit/storage/SpaceLayout.h>
#include <TrevixKit/storage/WorkspaceFiles.h>
#include <TrevixKit/v3/Transfer.h>
#include <platform/FolderWatcher.h>
#include <platform/Log.h>
#include <platform/LoopTurn.h>
#include <platform/Translate.h>
#include <platform/UserDefaults.h>
#include <platform/WorkerPool.h>

#include <algorithm>

using TrevixKit::Collection;
using TrevixKit::ConsoleLine;
using TrevixKit::Item;
using TrevixKit::VariableEnvironment;

namespace KelvorTrevix {

namespace {

constexpr std::string_view aiAccessKey = "aiAccess";

// Byte for byte: a value typed again in another Unicode form is a change to save.
bool sameEnvironment(const VariableEnvironment& a, const VariableEnvironment& b)
{
    const auto sameRow = [](const TrevixKit::KeyValue& x, const TrevixKit::KeyValue& y) { return x.sameBytes(y); };
    // Rows are compared in order, and a different number of rows is a difference too, so moving a
    // row counts as a change to save.
    return a.id == b.id && a.name == b.name && a.scope == b.scope && std::ranges::equal(a.values, b.values, sameRow);
}

} // namespace

std::string_view rawValue(SidebarSection section)
{
    switch (section) {
    case SidebarSection::collections:
        return "collections";
    case SidebarSection::environments:
        return "environments";
    case SidebarSection::history:
        return "history";
    case SidebarSection::mocks:
        return "mocks";
    case SidebarSection::changes:
        return "changes";
    }
    return {};
}

std::optional<SidebarSection> sidebarSection(std::string_view text)
{
    for (auto section : allSidebarSections) {
        if (rawValue(section) == text)
            return section;
    }
    return std::nullopt;
}

std::string title(SidebarSection section)
{
    switch (section) {
    case SidebarSection::collections:
        return KelvorPlatform::tr("Collections");
    case SidebarSection::environments:
        return KelvorPlatform::tr("Environments");
    case SidebarSection::history:
        return KelvorPlatform::tr("History");
    case SidebarSection::mocks:
        return KelvorPlatform::tr("Mocks");
    case SidebarSection::changes:
        return KelvorPlatform::tr("Changes");
    }
    return {};
}

// The order of the steps matters: the repository layer falls back to one made from the store, so
// the store is set first, and the git model may be made with a reference to this object, so it
// comes last, when the space, the client and the mocks are in place.
AppModel::AppModel(Services services, Space openSpace, std::shared_ptr<TrevixKit::WorkspaceFiles> store,
                   std::shared_ptr<TermsAcceptance> terms)
    : m_services(std::move(services))
    , m_terms(std::move(terms))
{
    // 1. Initial values; the AI switch from its default.
    m_aiAccess.set(defaults().boolValue(aiAccessKey).value_or(false));
    if (!m_terms)
        m_terms = std::make_shared<TermsAcceptance>();
    m_mocks = m_services.mocks ? m_services.mocks : std::make_shared<MockLink>();
    m_ai = m_services.ai ? m_services.ai : std::make_shared<AILink>();
    // 2. The space and its store.
    space.set(std::move(openSpace));
    files.set(std::move(store));
    keepSecretsOfPersonalSpace(space.get(), *files.get());
    m_repository = m_services.repository ? m_services.repository(space.get()) : nullptr;
    // A maker that is given may still return null for this space; the fallback covers that as well
    // as no maker, so m_repository can be used without a check.
    if (!m_repository)
        m_repository = RepositoryLayerFiles::make(files.get());
    // 3. The one HTTP client.
    m_client = m_services.client ? m_services.client : std::make_shared<TrevixKit::HTTPClient>();
    installConnections();
    // 4. The team spaces.
    teamSpaces.set(Space::teamSpaces(defaults()));
    // 5. The space's contents and its watcher; what a killed export left outside any space.
    startWatching();
    TrevixKit::CollectionV3::removeUnfinishedExports(TrevixKit::CollectionV3::unfinishedExportsList());
    // 6. The mocks.
    m_mocks->load(space.get());
    // 7, 8. The git model, bound to the space.
    if (m_services.makeGit)
        git.set(m_services.makeGit(*this));
    else
        git.set(m_services.git ? m_services.git : std::make_shared<GitLink>());
    // Opened after the observed value is set, so code reached from open() that asks the model for
    // its git link finds this one.
    git.get()->open(space.get());
}

// The flag is cleared before anything else. A coroutine's weak pointer can still be locked until
// the members are destroyed, so the coroutines look at the value as well as at the lock.
AppModel::~AppModel()
{
    *m_alive = false;
    if (watcher.get())
        watcher.get()->stop();
    if (saveTask.get())
        saveTask->value().cancel();
    for (const auto& tab : tabs.get()) {
        if (tab.itemTab())
            tab.itemTab()->closing();
    }
}

void AppModel::setActiveEnvironmentID(std::optional<std::string> id)
{
    rememberActiveEnvironment(std::move(id));
}

// The value in memory is set first and stays even when the defaults cannot be written; the choice
// is then lost at the next start but holds for this run.
void AppModel::rememberActiveEnvironment(std::optional<std::string> id)
{
    // The default is written on every assignment, equal or not.
    m_activeEnvironmentID.set(id);
    try {
        if (id)
            defaults().setString(activeEnvironmentKey(), *id);
        else
            defaults().remove(activeEnvironmentKey());
    } catch (const std::exception&) {
        // Writing the defaults reports nothing.
    }
}

// The personal space uses the bare key, another space its own: a space with the id "a1" stores
// under "activeEnvironmentID.a1". Switching spaces thus does not overwrite the other space's
// choice.
std::string AppModel::activeEnvironmentKey() const
{
    if (space->id == Space::personalID)
        return "activeEnvironmentID";
    return "activeEnvironmentID." + space->id;
}

// The switch takes effect for this run even when storing it fails, because the link is updated
// after the write whatever its outcome.
void AppModel::setAIAccess(bool on)
{
    m_aiAccess.set(on);
    try {
        defaults().setBool(aiAccessKey, on);
    } catch (const std::exception&) {
    }
    updateAILink();
}

void AppModel::log(ConsoleLine::Level level, std::string message)
{
    console.modify([&](std::deque<ConsoleLine>& lines) { lines.emplace_back(level, std::move(message)); });
    trimConsole();
}

void AppModel::trimConsole()
{
    // The oldest lines go, as many as exceed the limit: three lines over it, and the first three
    // are erased. Below the limit modify() is not called, so the list is not written a second
    // time.
    if (console->size() > consoleLimit) {
        console.modify([](std::deque<ConsoleLine>& lines) {
            lines.erase(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(lines.size() - consoleLimit));
        });
    }
}

// Gives a copy of the tab, and none both when nothing is selected and when the selected id belongs
// to no open tab.
std::optional<Tab> AppModel::selectedTab() const
{
    if (!selectedTabID.get())
        return std::nullopt;
    for (const auto& tab : tabs.get()) {
        if (tab.id() == *selectedTabID.get())
            return tab;
    }
    return std::nullopt;
}

// Returns a copy of the whole collection, which stays valid when the list changes but is costly
// for a big one; findCollection() is used where reading in place will do.
std::optional<Collection> AppModel::collection(const std::optional<std::string>& id) const
{
    if (!id)
        return std::nullopt;
    for (const auto& candidate : collections.get()) {
        if (candidate.id == *id)
            return candidate;
    }
    return std::nullopt;
}

// The globals are kept apart from the list of environments and are tried first, so their id finds
// them here too.
std::optional<VariableEnvironment> AppModel::environment(std::string_view id) const
{
    if (id == globals->id)
        return globals.get();
    for (const auto& candidate : environments.get()) {
        if (candidate.id == id)
            return candidate;
    }
    return std::nullopt;
}

// Collections come before environments and items, the last being the slowest search as it goes
// through the collections' trees. An unknown id gives an empty text.
std::string AppModel::displayName(std::string_view id) const
{
    if (const Collection* found = findCollection(*this, id))
        return found->name;
    for (const auto& candidate : environments.get()) {
        if (candidate.id == id)
            return candidate.name;
    }
    for (const auto& candidate : collections.get()) {
        if (const Item* item = candidate.item(id))
            return item->name;
    }
    return {};
}

void AppModel::termsAccepted()
{
    KelvorPlatform::log(KelvorPlatform::LogCategory::app, KelvorPlatform::LogLevel::notice,
                        "Terms of use " + std::string(TermsAcceptance::currentVersion) + " accepted");
    updateAILink();
    const auto& link = git.get();
    // A fetch starts only when the repository is ready and no background fetch runs yet, so
    // accepting again does not start a second one.
    if (link && link->state() == GitLink::State::ready && !link->hasBackgroundFetch()) {
        link->fetch(false);
        link->startBackgroundFetch();
    }
}

// Tabs -------------------------------------------------------------------------------------

void AppModel::openTab(Tab tab)
{
    // The id is taken before the tab is moved into the list, as it is needed afterwards for the
    // selection. A tab that is open already is selected and the one passed in is dropped.
    const std::string id = tab.id();
    const bool open = std::any_of(tabs->begin(), tabs->end(), [&](const Tab& other) { return other.id() == id; });
    if (!open)
        tabs.modify([&](std::vector<Tab>& list) { list.push_back(std::move(tab)); });
    selectedTabID.set(id);
}

void AppModel::openItem(const std::string& itemID, const std::string& collectionID)
{
    storeComposedMessages();   // the item read below may be one being typed into
    // Read in place (a copy of a big collection would hold the window); what outlives a call
    // that could change the collections is copied first.
    const Collection* found = findCollection(*this, collectionID);
    if (!found)
        return;
    const Item* item = found->item(itemID);
    if (!item)
        return;
    // An item that could not be made available has nothing to edit: its message is shown as a
    // notice and no tab opens.
    if (item->unavailable) {
        git.get()->showNotice(item->unavailable->message);
        return;
    }
    if (item->isFolder()) {
        openTab(Tab::folder(collectionID, itemID));
        return;
    }
    for (const auto& tab : tabs.get()) {
        // Copies of one collection file share item ids: the collection tells their tabs apart.
        if (tab.itemTab() && tab.itemTab()->itemID().get() == itemID && tab.itemTab()->collectionID().get() == collectionID) {
            selectedTabID.set(tab.id());
            return;
        }
    }
    if (!item->isConnection()) {
        openTab(Tab::request(std::make_shared<RequestTab>(*item, collectionID)));
        return;
    }
    if (!m_services.makeConnectionTab)
        return;
    const Item connection = *item;
    auto tab = m_services.makeConnectionTab(connection);
    if (!tab || !tab->itemTab())
        return;
    // Both ids are set before the tab is listed, since the search above recognises an open item by
    // the pair; without them a second click would open the connection again.
    tab->itemTab()->collectionID().set(collectionID);
    tab->itemTab()->itemID().set(connection.id);
    openTab(std::move(*tab));
}

// An edited tab is not closed unless forced: it is selected and becomes the close target, which
// leaves the decision to the user. An id that no open tab has does nothing.
void AppModel::closeTab(const std::string& id, bool force)
{
    const auto& list = tabs.get();
    for (std::size_t index = 0; index < list.size(); ++index) {
        if (list[index].id() != id)
            continue;
        const auto item = list[index].itemTab();
        if (!force && item && item->isDirty()) {
            selectedTabID.set(id);
            closeTarget.set(item);
            return;
        }
        closeTabAt(index);
        return;
    }
}

// The index must be that of an open tab; nothing here checks it.
void AppModel::closeTabAt(std::size_t index)
{
    storeComposedMessages();   // a key just before the close stays
    // A copy, so that the tab and what it shares outlive its removal from the list.
    const Tab closed = tabs.get()[index];
    const std::string id = closed.id();
    // The tab is told while it is still listed, before the erase below takes it away.
    if (closed.itemTab())
        closed.itemTab()->closing();
    tabs.modify([&](std::vector<Tab>& list) { list.erase(list.begin() + static_cast<std::ptrdiff_t>(index)); });
    // Closing a tab in the background leaves the selection where it is.
    if (selectedTabID.get() != id)
        return;
    if (tabs->empty())
        selectedTabID.set(std::nullopt);
    else
        selectedTabID.set(tabs.get()[std::min(index, tabs->size() - 1)].id());
}

std::optional<std::string> AppModel::tabID(const ItemTab& tab) const
{
    for (const auto& open : tabs.get()) {
        // Compares addresses, not item ids: two tabs with the same item id are still told apart.
        if (open.itemTab().get() == &tab)
            return open.id();
    }
    return std::nullopt;
}

void AppModel::closeOtherTabs(const std::string& keeping)
{
    // Works on a copy because closeTab() erases from the list being walked.
    const std::vector<Tab> copy = tabs.get();
    std::vector<std::string> dirty;
    for (const auto& tab : copy) {
        const std::string id = tab.id();
        if (id == keeping)
            continue;
        if (tab.itemTab() && tab.itemTab()->isDirty())
            dirty.push_back(id);
        else
            closeTab(id, false);
    }
    // Unedited tabs are closed by now; the edited ones wait here and are asked about one at a
    // time. The new queue replaces what an earlier call left.
    closeQueue.set(std::move(dirty));
    continueClosing();
}

void AppModel::continueClosing()
{
    // While a save target is waiting the rest of the queue is given up, so the remaining edited
    // tabs stay open.
    if (saveTarget.get())
        closeQueue.set({});
    if (closeTarget.get())
        return;
    // With A and B queued and both edited, A becomes the close target and the loop stops; the next
    // call goes on with B. A tab saved in the meantime closes without a question and the loop
    // moves on.
    while (!closeQueue->empty() && !closeTarget.get()) {
        const std::string id = closeQueue->front();
        // Taken off before closeTab(), so that a tab whose close was turned down is not asked
        // about again by the next call.
        closeQueue.modify([](std::vector<std::string>& queue) { queue.erase(queue.begin()); });
        closeTab(id, false);
    }
}

std::vector<std::shared_ptr<ItemTab>> AppModel::dirtyTabs() const
{
    std::vector<std::shared_ptr<ItemTab>> result;
    for (const auto& tab : tabs.get()) {
        if (tab.itemTab() && tab.itemTab()->isDirty())
            result.push_back(tab.itemTab());
    }
    return result;
}

// The answer has three forms: false holds the quit back and has set what the window shows, true
// lets it go at once, and none means that the workspace has to be saved before it can be decided.
// The order counts: disk questions and git hold back even a quit for which saving was waived.
std::optional<bool> AppModel::quitAnswerBeforeSaving(bool withoutGit)
{
    // A waiting question, shown or dismissed, holds the quit back and is shown again.
    if (diskQuestion.get() || !diskQuestions->empty()) {
        if (!diskQuestion.get())
            diskQuestion.set(diskQuestions->front());
        return false;
    }
    // A fetch does not hold the quit back. withoutGit skips the check for a caller that has waited
    // for git long enough.
    if (const auto operation = git.get()->operation(); !withoutGit && operation && *operation != GitLink::Operation::fetch) {
        errorMessage.set(KelvorPlatform::tr("Git is still working. Quit again when it has finished."));
        return false;
    }
    if (quitWithoutSaving.get()) {
        // The permission is used up by this one check; a later quit asks again. It also skips the
        // save, as the user chose to let the edits go.
        quitWithoutSaving.set(false);
        return true;
    }
    // Edited tabs are asked about before anything is written, because their edits are not part of
    // the workspace that the save covers.
    if (const auto dirty = dirtyTabs(); !dirty.empty()) {
        QuitQuestion question;
        for (const auto& tab : dirty)
            question.names.push_back(tab->name().get());
        quitQuestion.set(std::move(question));
        return false;
    }
    return std::nullopt;
}

bool AppModel::quitAnswerAfterSaving()
{
    // Looked at again because the save itself can find files changed on disk and add a question
    // that was not there before it.
    if (!diskQuestions->empty()) {
        if (!diskQuestion.get())
            diskQuestion.set(diskQuestions->front());
        return false;
    }
    if (auto names = unsavedNames(); !names.empty()) {
        // A fresh id makes this a new question, even when the names are the same as in the last
        // one.
        quitQuestion.set(QuitQuestion {KelvorPlatform::UUID::random(), std::move(names)});
        return false;
    }
    return true;
}

// The form that decides before it returns: the save runs inside the call and holds this thread.
// mayQuit() takes the same steps but waits for the save without blocking.
bool AppModel::shouldQuit(bool withoutGit)
{
    if (const auto answer = quitAnswerBeforeSaving(withoutGit))
        return *answer;
    // Nothing is dropped unasked: the workspace is saved first, and what stays unwritten is
    // named in the question, whose "Quit Without Saving" alone lets it go.
    saveWorkspace(true);
    return quitAnswerAfterSaving();
}

KelvorPlatform::Task<bool> AppModel::mayQuit(bool withoutGit)
{
    // The flag goes in as a weak pointer, which the coroutine keeps in its own frame; it can then
    // ask whether the model still exists without touching a member.
    return mayQuit(withoutGit, m_alive);
}

KelvorPlatform::Task<bool> AppModel::mayQuit(bool withoutGit, std::weak_ptr<bool> alive)
{
    if (const auto flag = alive.lock(); !flag || !*flag)
        co_return false;   // started from the executor's queue after the model had gone
    if (const auto answer = quitAnswerBeforeSaving(withoutGit))
        co_return *answer;
    if (co_await savePending(alive) == SaveEnd::gone) {
        // A save that ended as gone does not by itself mean that the model went: with the flag
        // still true the quit is decided as usual, below.
        const auto flag = alive.lock();
        if (!flag || !*flag)
            co_return false;
    }
    // A quit decided meanwhile without waiting (the session's end) asks nothing more.
    if ((co_await KelvorPlatform::currentCancelToken()).isCancelled())
        co_return false;
    // The window went on meanwhile: a question, git or an edited tab is decided on as before.
    if (const auto answer = quitAnswerBeforeSaving(withoutGit))
        co_return *answer;
    co_return quitAnswerAfterSaving();
}

// Item edits ----------------------------------------------------------------------------

void AppModel::changeCollection(const std::string& id, const std::function<bool(Collection&)>& change)
{
    // Messages typed before this change go in before it, as they were made.
    storeComposedMessages();
    // An id that is not in the list is passed over in silence, so a caller may hold the id of a
    // collection that was removed meanwhile.
    const auto& list = collections.get();
    const auto found = std::find_if(list.begin(), list.end(), [&](const Collection& c) { return c.id == id; });
    if (found == list.end())
        return;
    const auto index = static_cast<std::size_t>(found - list.begin());
    // The callback edits the collection in place and says whether it changed anything. On false
    // there is no mark and no save; on true the sequence numbers are filled in before the list is
    // handed on, so that newly inserted items have theirs.
    const bool changed = collections.modify([&](std::vector<Collection>& all) {
        if (!change(all[index]))
            return false;
        all[index].fillSeq();
        return true;
    });
    if (!changed)
        return;
    // Marked before the save is scheduled, since the marks tell the save what to write.
    dirtyCollections.modify([&](std::set<std::string>& ids) { ids.insert(id); });
    scheduleSave();
}

void AppModel::changeSettings(const std::string& id, const std::function<void(Collection&)>& change)
{
    changeCollection(id, [&](Collection& collection) {
        // The items are left out of the copy: comparing a rename or another setting should not
        // cost a copy of thousands of requests. A change made to items here would go unnoticed, so
        // those go through changeItem().
        const Collection before = TrevixKit::SpaceLayout::withoutItems(collection);
        change(collection);
        return !TrevixKit::SpaceLayout::unchangedSettings(before, collection);
    });
}

void AppModel::changeItem(const std::string& collectionID, const std::string& itemID, const std::function<void(Item&)>& change)
{
    changeCollection(collectionID, [&](Collection& collection) {
        // Stays false when the collection has no such item, and nothing is saved then.
        bool changed = false;
        collection.updateItem(itemID, [&](Item& item) {
            // The copy leaves out the children, which keeps an edit of a big folder cheap. The
            // comparison covers the item's own fields, so the callback must not rely on a change
            // to the children being noticed.
            const Item before = item.withoutChildren();
            change(item);
            changed = !TrevixKit::SpaceLayout::unchangedOwnFields(before, item);
        });
        return changed;
    });
}

void AppModel::changeEnvironment(const std::string& id, const std::function<void(VariableEnvironment&)>& change)
{
    // A change that leaves the environment as it was (a field handing back the text it shows)
    // has nothing to save. Marked, it would be written anyway, and the globals of a repository
    // whose globals file a pull took away would be told as not saved.
    if (id == globals->id) {
        // The edit is tried on a copy and moved in when it differs, so the observed value is not
        // written for an edit that comes to nothing.
        VariableEnvironment changed = globals.get();
        change(changed);
        if (sameEnvironment(changed, globals.get()))
            return;
        globals.modify([&](VariableEnvironment& held) { held = std::move(changed); });
    } else {
        const auto& list = environments.get();
        const auto found = std::find_if(list.begin(), list.end(), [&](const VariableEnvironment& e) { return e.id == id; });
        if (found == list.end())
            return;
        VariableEnvironment changed = *found;
        change(changed);
        if (sameEnvironment(changed, *found))
            return;
        // The position is taken rather than the iterator, because modify() hands the list to its
        // callback anew and the edit is written through that one.
        const auto index = static_cast<std::size_t>(found - list.begin());
        environments.modify([&](std::vector<VariableEnvironment>& all) { all[index] = std::move(changed); });
    }
    dirtyEnvironments.modify([&](std::set<std::string>& ids) { ids.insert(id); });
    scheduleSave();
}

std::string AppModel::newCollection(std::string name)
{
    const std::string id = TrevixKit::newID();
    // The repository layer hears of the new id before the collection is listed, marked and saved.
    m_repository->noteNewCollection(id);
    collections.modify([&](std::vector<Collection>& list) { list.emplace_back(std::move(name), std::vector<Item> {}, id); });
    dirtyCollections.modify([&](std::set<std::string>& ids) { ids.insert(id); });
    scheduleSave();
    sidebarSection.set(SidebarSection::collections);
    expanded.modify([&](std::set<std::string>& ids) { ids.insert(id); });
    return id;
}

void AppModel::newRequest(const std::string& collectionID, const std::optional<std::string>& folderID)
{
    insertAndOpen(Item(KelvorPlatform::tr("New Request"), RequestTab::blankRequest()), collectionID, folderID);
}

void AppModel::newFolder(const std::string& collectionID, const std::optional<std::string>& folderID)
{
    const std::string name = KelvorPlatform::tr("New Folder");
    Item folder = Item::folder(name);
    // The id is read before the folder is moved into the collection; the rename below needs it.
    const std::string itemID = folder.id;
    changeCollection(collectionID, [&](Collection& c) { c.insert(std::move(folder), folderID); });
    expanded.modify([&](std::set<std::string>& ids) {
        // The collection and the parent folder are unfolded, so that the new row can be seen when
        // its name is edited.
        ids.insert(collectionID);
        if (folderID)
            ids.insert(*folderID);
    });
    // Carries the new folder's id and its present name, which leads straight from creating it to
    // naming it; the answer comes back through applyRename().
    renameTarget.set(PendingEdit {KelvorPlatform::UUID::random(), PendingEdit::ItemTarget {collectionID, itemID}, name});
}

void AppModel::newEnvironment()
{
    const std::string id = TrevixKit::newID();
    environments.modify([&](std::vector<VariableEnvironment>& list) {
        list.emplace_back(KelvorPlatform::tr("New Environment"), std::vector<TrevixKit::KeyValue> {}, id, "environment");
    });
    // Marked by hand, as changeEnvironment() works on environments that are listed already and
    // would compare this one with itself.
    dirtyEnvironments.modify([&](std::set<std::string>& ids) { ids.insert(id); });
    scheduleSave();
    sidebarSection.set(SidebarSection::environments);
    openTab(Tab::environment(id));
}

void AppModel::duplicateTab(const RequestTab& tab)
{
    // The copy keeps the request with its unsaved edits, but neither scripts nor settings.
    auto copy = std::make_shared<RequestTab>(KelvorPlatform::tr("%1 Copy", {tab.name().get()}), tab.request.get(),
                                             TrevixKit::ProtocolProfileBehavior(), std::vector<TrevixKit::Event> {});
    openTab(Tab::request(std::move(copy)));
}

namespace {

// Copy id -> source id, pairing two trees of the same shape position by position.
void pairIDs(const Item& copy, const Item& source, std::map<std::string, std::string>& map)
{
    // The copy has to be paired before either tree is edited, as the position is the link between
    // them: the second child of the copy is mapped to the second child of the source. Where the
    // shapes differ, the surplus children get no entry.
    map[copy.id] = source.id;
    if (copy.children && source.children) {
        for (std::size_t i = 0; i < copy.children->size() && i < source.children->size(); ++i)
            pairIDs((*copy.children)[i], (*source.children)[i], map);
    }
}

} // namespace

void AppModel::duplicateItem(const std::string& itemID, const std::string& collectionID)
{
    // A copy of the collection, so the pointer to the source item stays valid while the list is
    // changed further down.
    const auto found = collection(collectionID);
    if (!found)
        return;
    const Item* source = found->item(itemID);
    if (!source || source->unavailable)
        return;
    // The whole subtree gets new ids; with the old ones, looking up an item by id within the
    // collection could find either of the two.
    Item copy = source->withNewIDs();
    copy.name = KelvorPlatform::tr("%1 Copy", {source->name});
    std::map<std::string, std::string> map;
    pairIDs(copy, *source, map);
    // Told before the insertion, while the map still describes both trees, so the layer knows
    // where each copied item came from when the collection is saved.
    m_repository->noteItemCopies(map, collectionID);
    changeCollection(collectionID, [&](Collection& c) { c.insertAfter(std::move(copy), itemID); });
}

void AppModel::duplicateCollection(const std::string& id)
{
    const auto& all = collections.get();
    const auto source = std::find_if(all.begin(), all.end(), [&](const Collection& c) { return c.id == id; });
    if (source == all.end())
        return;
    // A big collection is copied in the background, but not while the files are paused or in a
    // repository: runDuplicate() does not place files itself in those cases, and the copy is made
    // here and left to the save.
    if (isLargeCollection(*source) && !filesPaused.get() && !files.get()->isRepository()) {
        KelvorPlatform::spawn(executor(), runDuplicate(id, m_alive));
        return;
    }
    const auto found = collection(id);
    // The collection was found just above and nothing has changed the list since, so the result is
    // there to be used.
    Collection copy = *found;
    copy.id = TrevixKit::newID();
    copy.name = KelvorPlatform::tr("%1 Copy", {found->name});
    std::map<std::string, std::string> map;
    // Goes over the top level; withNewIDs() and pairIDs() take care of what lies below each item.
    for (std::size_t i = 0; i < copy.items.size(); ++i) {
        copy.items[i] = found->items[i].withNewIDs();
        pairIDs(copy.items[i], found->items[i], map);
    }
    m_repository->noteCollectionCopy(copy.id, id, map);
    copy.fillSeq();
    // Kept before the copy is moved into the list, because the mark needs it afterwards.
    const std::string copyID = copy.id;
    collections.modify([&](std::vector<Collection>& list) { list.push_back(std::move(copy)); });
    dirtyCollections.modify([&](std::set<std::string>& ids) { ids.insert(copyID); });
    scheduleSave();
}

// Brings back into the live store what a job did on a copy of it. Whole means that the copy
// replaced the store's state, merged that just the named units were adopted, stale that the store
// had moved on and no units were named, and gone that the space has another store by now or there
// is no copy. The copy is freed on a worker.
AppModel::Committed AppModel::commitStore(const std::shared_ptr<TrevixKit::WorkspaceFiles>& store,
                                          std::unique_ptr<TrevixKit::WorkspaceFiles> changed, const StoreUnits* merge)
{
    using KelvorPlatform::dropOnWorker;
    if (!changed || files.get() != store) {
        dropOnWorker(std::move(changed));
        return Committed::gone;   // a space left meanwhile: what it knew went with it
    }
    // The generation tells whether the store changed since it was copied: copied at 7 and still at
    // 7, the copy is taken over; at 8, taking it over would undo what was learnt in between, so
    // the named units are merged instead.
    if (store->generation() == changed->copiedAt()) {
        dropOnWorker(store->takeOver(std::move(changed)));
        return Committed::whole;
    }
    if (!merge) {
        dropOnWorker(std::move(changed));
        return Committed::stale;
    }
    // The store changed meanwhile (a save or a reread this thread had to make at once): what
    // the job wrote is what the disk holds of its units, the rest is the store's own.
    store->adopt(*changed, merge->collections, merge->environments);
    dropOnWorker(std::move(changed));
    return Committed::merged;
}

// Runs in three stages: the source is copied in slices on this thread, a worker gives it new ids
// and renders it, and the store's thread writes it. The model is told last. After each wait that
// the code goes on from, it checks that the model is alive before touching a member.
KelvorPlatform::Task<void> AppModel::runDuplicate(std::string id, std::weak_ptr<bool> alive)
{
    using TrevixKit::WorkspaceFiles;
    const auto living = [&alive] {
        const auto flag = alive.lock();
        return flag && *flag;
    };
    if (!living())
        co_return;   // started from the executor's queue after the model had gone
    // Held until the coroutine ends, whichever way it leaves, so the work shows as running for
    // that whole time.
    const auto busy = m_storeActivity.begin(StoreWork::duplicating);
    // Dropped lists of thousands of items are freed on a worker.
    using KelvorPlatform::dropOnWorker;
    try {
        // The source as it is now, copied a slice of a frame at a time; a change to the
        // collections between two slices starts the copy over.
        constexpr auto slice = std::chrono::milliseconds(5);
        std::optional<TrevixKit::CollectionCopy> copying;
        std::uint64_t at = 0;
        for (;;) {
            // The count of writes serves as a stamp. Copied from stamp 12, an edit between two
            // slices makes it 13, and the half-made copy is dropped and begun again; otherwise it
            // could mix items from before and after the edit.
            if (!copying || collections.writes() != at) {
                if (copying)
                    dropOnWorker(copying->take());
                const auto& all = collections.get();
                const auto source = std::find_if(all.begin(), all.end(), [&](const Collection& c) { return c.id == id; });
                // The collection was removed while it was being copied. Nothing has been listed or
                // written yet, so there is nothing to undo.
                if (source == all.end())
                    co_return;   // gone before its copy was whole
                copying.emplace(*source);
                at = collections.writes();
            }
            // True once the copy is complete; otherwise the slice's time is up and the loop gives
            // way before the next one.
            if (copying->step(KelvorPlatform::LoopTurn::sliceEnd(slice)))
                break;
            co_await KelvorPlatform::onWorker([] {});   // the window's other work runs meanwhile
            if (!living())
                co_return;
        }
        struct Made {
            Collection copy;
            std::map<std::string, std::string> pairs;
            std::optional<WorkspaceFiles::Rendered> rendered;
        };
        Collection source = copying->take();
        std::string name = KelvorPlatform::tr("%1 Copy", {source.name});
        // The worker gets its own source and name by move and uses nothing of the model, so edits
        // in the window can go on meanwhile.
        Made made = co_await KelvorPlatform::onWorker([source = std::move(source), name = std::move(name)]() mutable {
                Made made;
                // The items are taken out first, so that the rest of the collection can be moved
                // over without them; the new list is then built from them with new ids.
                std::vector<Item> items = std::move(source.items);
                made.copy = std::move(source);
                made.copy.id = TrevixKit::newID();
                made.copy.name = name;
                made.copy.items.reserve(items.size());
                for (const auto& item : items) {
                    made.copy.items.push_back(item.withNewIDs());
                    pairIDs(made.copy.items.back(), item, made.pairs);
                }
                // Before rendering, so the rendered files carry the same sequence numbers as the
                // collection that is listed later.
                made.copy.fillSeq();
                try {
                    made.rendered = WorkspaceFiles::render(made.copy);
                } catch (...) {
                    // Its save renders it again and reports the error.
                }
                return made;
            });
        if (!living())
            co_return;
        const std::string copyID = made.copy.id;
        // Its files are made whole in a staging folder and put in place before the outline
        // lists it, as an import's are; else it waits for the save pass, marked unsaved. In the
        // store's turn, on the store's thread: a copy of the store plans, writes and places
        // them, and this thread takes it over, so no save or reread comes in between.
        bool written = false;
        // Checked here to save waiting for a turn that could not be used. When it fails, written
        // stays false and the save pass writes the copy.
        if (made.rendered && !filesPaused.get() && !readingSpace.get() && !files.get()->isRepository()) {
            KelvorPlatform::Turns::Turn turn;
            try {
                turn = co_await m_storeTurns.take();
            } catch (...) {
                co_return;   // the model is going away, and its turns with it
            }
            if (!living())
                co_return;
            // Holds the store by a shared pointer: if the space is left during the write, the
            // worker still has a valid store, and commitStore() notices that it is no longer the
            // current one.
            const std::shared_ptr<WorkspaceFiles> store = files.get();
            // Asked again because the wait for the turn can be long enough for the files to be
            // paused, a space to be read or the store to be replaced.
            if (!filesPaused.get() && !readingSpace.get() && !store->isRepository()) {
                if (!secretsLoaded.get())
                    loadSecrets();
                const bool withSecrets = secretsLoaded.get();
                // With the secrets not loaded, a copy whose secrets need the keyring cannot count
                // as fully written; it stays marked, so that a later save completes it.
                const bool needsKeyring = !withSecrets && store->secretsNeedKeyring(made.copy);
                struct Placed {
                    std::unique_ptr<WorkspaceFiles> changed;
                    bool saved = false;
                };
                // Shared so that the content outlives the job, and what is left of it can be freed
                // on a worker.
                auto rendered = std::make_shared<WorkspaceFiles::Rendered>(std::move(*made.rendered));
                Placed placed = co_await KelvorPlatform::onWorker(*m_storeThread, [store, rendered, withSecrets] {
                    Placed result;
                    // Set before anything can fail, so that the caller gets the copy's state even
                    // after an error halfway through the write.
                    result.changed = store->copy();
                    try {
                        WorkspaceFiles::Staging staging = result.changed->stage(*rendered, withSecrets);
                        staging.prepare(*rendered);
                        result.changed->save(std::move(*rendered), withSecrets, staging);
                        result.saved = true;
                    } catch (...) {
                        // The save pass writes it again and reports what fails.
                    }
                    return result;
                });
                if (!living())
                    co_return;
                // What the copy wrote, failed or not, is what the disk holds now of the copy's
                // collection; what the store learnt meanwhile stays.
                const StoreUnits wrote {{copyID}, {}};
                // commitStore() stands first so that it runs even when the write failed: files may
                // have been placed by then, and the store has to know of them. The copy counts as
                // written when the store is still the current one, the write succeeded and no
                // secret waits for the keyring.
                written = commitStore(store, std::move(placed.changed), &wrote) != Committed::gone && placed.saved && !needsKeyring;
                dropOnWorker(std::move(rendered));
            }
        }
        // Once its files are in place, a reread can list the copy before this point; adding it
        // again would show it twice under one id.
        if (findCollection(*this, copyID)) {
            dropOnWorker(std::move(made));
            co_return;   // listed by a reread of the disk already
        }
        m_repository->noteCollectionCopy(copyID, id, made.pairs);
        dropOnWorker(std::move(made.pairs));
        // An unwritten copy is marked before it is listed, and the save is scheduled after both,
        // so the save finds the mark together with the collection it stands for.
        if (!written)
            dirtyCollections.modify([&](std::set<std::string>& ids) { ids.insert(copyID); });
        collections.modify([&](std::vector<Collection>& list) { list.push_back(std::move(made.copy)); });
        if (!written)
            scheduleSave();
    } catch (const KelvorPlatform::CancellationError&) {
        // The model is going away: nothing of the copy was listed or put in place.
    }
}

void AppModel::duplicateEnvironment(const std::string& id)
{
    const auto found = environment(id);
    // The globals exist once per space and are found by environment() too, so they are turned down
    // here by their id.
    if (!found || id == globals->id)
        return;
    VariableEnvironment copy = *found;
    // A new id before the copy is listed, since edits and the unsaved marks find an environment by
    // it.
    copy.id = TrevixKit::newID();
    copy.name = KelvorPlatform::tr("%1 Copy", {found->name});
    const std::string copyID
 = copy.id;
    environments.modify([&](std::vector<VariableEnvironment>& list) { list.push_back(std::move(copy)); });
    dirtyEnvironments.modify([&](std::set<std::string>& ids) { ids.insert(copyID); });
    scheduleSave();
}

namespace {

// Cuts blanks at both ends and keeps those inside: "  My API \n" gives "My API". A text of blanks
// alone gives an empty name, which applyRename() takes as no rename.
std::string trimmedName(std::string_view text)
{
    constexpr std::string_view blanks = " \t\n\r\v\f";
    const auto first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(blanks);
    return std::string(text.substr(first, last - first + 1));
}

} // namespace

void AppModel::applyRename(const PendingEdit& edit)
{
    const std::string name = trimmedName(edit.name);
    if (name.empty())
        return;
    if (const auto* target = std::get_if<PendingEdit::CollectionTarget>(&edit.target)) {
        // Goes through the comparing edit, so confirming the name unchanged saves nothing.
        changeSettings(target->id, [&](Collection& c) { c.name = name; });
    } else if (const auto* target = std::get_if<PendingEdit::ItemTarget>(&edit.target)) {
        changeItem(target->collectionID, target->item, [&](Item& item) { item.name = name; });
        for (const auto& tab : tabs.get()) {
            const auto& item = tab.itemTab();
            // Both ids have to match, as copies of one collection file share item ids and the tab
            // of the other collection must keep its name.
            if (!item || item->itemID().get() != target->item || item->collectionID().get() != target->collectionID)
                continue;
            // Read before the name is set, because a new name alone can make the tab count as
            // edited. A tab that was clean is marked as saved again, since its collection has the
            // name already; one with other edits stays edited, so that they are not lost on
            // closing.
            const bool wasDirty = item->isDirty();
            item->name().set(name);
            if (!wasDirty)
                item->markSaved();
            // openItem() selects an open tab instead of opening a second one for the same item and
            // collection, so the search can stop at the first match.
            break;
        }
    } else if (const auto* target = std::get_if<PendingEdit::EnvironmentTarget>(&edit.target)) {
        changeEnvironment(target->id, [&](VariableEnvironment& e) { e.name = name; });
    } else if (const auto* target = std::get_if<PendingEdit::MockTarget>(&edit.target)) {
        m_mocks->rename(target->id, name);
    }
}

} // namespace KelvorTrevix
