/*
 * Builds the sidebar's context menus and the space menu as plain trees of MenuEntry values, with
 * no view involved. The state of the model is read while a menu is built, and that decides which
 * entries exist, their titles and whether they are enabled. The work itself sits in closures that
 * run later, when an entry is chosen. These hold copies of ids, names and values, because the
 * lists may change while the menu is open, but they hold the model by reference, so it must
 * outlive the menu. Renaming, and deleting anything but a history entry, only posts a PendingEdit
 * on the model.
 */
#include <KelvorTrevix/model/sidebar/SidebarMenus.h>

#include <KelvorTrevix/model/app/AppModel.h>
#include <KelvorTrevix/model/app/CollectionLookup.h>
#include <KelvorTrevix/model/connection/ConnectionTab.h>
#include <KelvorTrevix/model/request/RequestTab.h>
#include <KelvorTrevix/model/shared/OutsideText.h>
#include <TrevixKit/storage/WorkspaceFiles.h>
#include <platform/Translate.h>

using KelvorPlatform::tr;
using TrevixKit::Item;

namespace KelvorTrevix {

// Leaves the kind at MenuEntry's default. Callers that need more than a title and a closure change
// the returned value, as spaceMenu does with the choice kind, the symbol and the check mark. The
// closure may be empty when the entry is disabled, as in unavailableMenu.
MenuEntry MenuEntry::action(std::string title, std::function<void()> run, bool enabled)
{
    MenuEntry entry;
    entry.title = std::move(title);
    entry.run = std::move(run);
    entry.isEnabled = enabled;
    return entry;
}

MenuEntry MenuEntry::separator()
{
    MenuEntry entry;
    entry.kind = Kind::separator;
    return entry;
}

// A line of text to read: it is disabled and has no closure, so there is nothing to choose.
MenuEntry MenuEntry::note(std::string title)
{
    MenuEntry entry;
    entry.kind = Kind::note;
    entry.title = std::move(title);
    entry.isEnabled = false;
    return entry;
}

// The enabled flag is that of the entry that opens the submenu; the entries inside keep their own.
// A submenu can therefore be open to look into while everything in it is switched off, which
// addConnectionMenuEntry relies on.
MenuEntry MenuEntry::submenu(std::string title, std::vector<MenuEntry> entries, bool enabled)
{
    MenuEntry entry;
    entry.kind = Kind::submenu;
    entry.title = std::move(title);
    entry.entries = std::move(entries);
    entry.isEnabled = enabled;
    return entry;
}

namespace {

// Starts a rename or a deletion without carrying it out: the target is only stored in the model's
// observed value. Each call makes a new random id, so asking twice for the same item gives two
// edits that can be told apart.
void pend(Observed<std::optional<PendingEdit>, Notify::always>& target, PendingEdit::Target what, std::string name)
{
    target.set(PendingEdit {KelvorPlatform::UUID::random(), std::move(what), std::move(name)});
}

// The entries that folders, requests and connections share.
void appendItemEntries(AppModel& model, const Item& item, const std::string& collectionID, std::vector<MenuEntry>& out)
{
    const PendingEdit::ItemTarget target {collectionID, item.id};
    // Copied because the closures run after this function has returned, when the item reference
    // may no longer be valid. The edit therefore carries the name as it was when the menu was
    // built.
    const std::string name = item.name;
    out.push_back(MenuEntry::action(tr("Rename…"), [&model, target, name] { pend(model.renameTarget, target, name); }));
    out.push_back(MenuEntry::action(tr("Duplicate"), [&model, id = item.id, collectionID] { model.duplicateItem(id, collectionID); }));
    // The possible places are collected now, not when the submenu is opened.
    out.push_back(moveToMenuEntry(model, item.id, collectionID));
    out.push_back(MenuEntry::separator());
    out.push_back(MenuEntry::action(tr("Delete…"), [&model, target, name] { pend(model.deleteTarget, target, name); }));
}

std::vector<MenuEntry> collectionMenu(AppModel& model, const std::string& collectionID, const OutlineMenuServices& services)
{
    const TrevixKit::Collection* collection = findCollection(model, collectionID);
    // An id that no longer matches a collection gives an empty menu. The pointer is used only
    // during the build; the closures take the id and a copy of the name instead.
    if (!collection)
        return {};
    // Whether the space works on chosen files. It decides below if the file can be shown and
    // whether the last entry speaks of removing or deleting.
    const bool chosenFiles = model.space->files.has_value();
    const PendingEdit::CollectionTarget target {collectionID};
    const std::string name = collection->name;
    std::vector<MenuEntry> out;
    out.push_back(MenuEntry::action(tr("Add Request"), [&model, collectionID] { model.newRequest(collectionID, std::nullopt); }));
    out.push_back(addConnectionMenuEntry(model, collectionID, std::nullopt));
    out.push_back(MenuEntry::action(tr("Add Folder"), [&model, collectionID] { model.newFolder(collectionID, std::nullopt); }));
    out.push_back(MenuEntry::separator());
    out.push_back(MenuEntry::action(tr("Edit Collection"), [&model, collectionID] { model.openTab(Tab::collection(collectionID)); }));
    out.push_back(MenuEntry::action(tr("Rename…"), [&model, target, name] { pend(model.renameTarget, target, name); }));
    out.push_back(MenuEntry::action(tr("Duplicate"), [&model, collectionID] { model.duplicateCollection(collectionID); }));
    out.push_back(MenuEntry::action(tr("Export…"), [&model, collectionID] { model.exportCollectionV21(collectionID); }));
    out.push_back(MenuEntry::action(tr("Export as Collection v3 Folder…"),
                                    [&model, collectionID] { model.exportCollectionV3Folder(collectionID); }));
    if (chosenFiles && model.files.get()) {
        // A collection without a known file gets no entry at all, rather than a disabled one.
        if (auto file = model.files.get()->fileURL(collectionID)) {
            // The callback is copied out of the services, so the menu doesn't depend on how long
            // that struct lives. It may be empty, hence the test before the call.
            out.push_back(MenuEntry::action(tr("Show in File Manager"), [show = services.showInFileManager, file = *file] {
                if (show)
                    show(file);
            }));
        }
    }
    out.push_back(MenuEntry::separator());
    // Only the title depends on the kind of space. Both wordings post the same collection target
    // to deleteTarget.
    MenuEntry remove = MenuEntry::action(chosenFiles ? tr("Remove from Space…") : tr("Delete…"),
                                         [&model, target, name] { pend(model.deleteTarget, target, name); });
    remove.isDestructive = true;
    out.push_back(std::move(remove));
    return out;
}

// Like the collection's menu, but what is added gets this folder's id as its parent, where
// collectionMenu passes std::nullopt. The entries from Rename to Delete come from
// appendItemEntries, shared with requests and connections.
std::vector<MenuEntry> folderMenu(AppModel& model, const Item& folder, const std::string& collectionID)
{
    std::vector<MenuEntry> out;
    const std::string folderID = folder.id;
    out.push_back(MenuEntry::action(tr("Add Request"), [&model, collectionID, folderID] { model.newRequest(collectionID, folderID); }));
    out.push_back(addConnectionMenuEntry(model, collectionID, folderID));
    out.push_back(MenuEntry::action(tr("Add Folder"), [&model, collectionID, folderID] { model.newFolder(collectionID, folderID); }));
    out.push_back(MenuEntry::separator());
    out.push_back(
        MenuEntry::action(tr("Edit Folder"), [&model, collectionID, folderID] { model.openTab(Tab::folder(collectionID, folderID)); }));
    appendItemEntries(model, folder, collectionID, out);
    return out;
}

// Serves requests and connections alike. A connection has no cURL form, so that entry is left out
// for it; for a request with the callback set, the menu has seven entries, two of them separators.
std::vector<MenuEntry> requestMenu(AppModel& model, const Item& item, const std::string& collectionID,
                                   const OutlineMenuServices& services)
{
    std::vector<MenuEntry> out;
    out.push_back(MenuEntry::action(tr("Open in Tab"), [&model, id = item.id, collectionID] { model.openItem(id, collectionID); }));
    if (!item.isConnection()) {
        out.push_back(MenuEntry::action(tr("Copy as cURL"), [copy = services.copyAsCURL, id = item.id, collectionID] {
            if (copy)
                copy(id, collectionID);
        }));
    }
    out.push_back(MenuEntry::separator());
    appendItemEntries(model, item, collectionID, out);
    return out;
}

// Rename and Delete keep their places but are switched off and have no closures; the note under
// them gives the reason.
std::vector<MenuEntry> unavailableMenu(const std::string& message)
{
    return {MenuEntry::action(tr("Rename…"), {}, false), MenuEntry::action(tr("Delete…"), {}, false), MenuEntry::separator(),
            MenuEntry::note(message)};
}

} // namespace

// Picks the builder by the node's kind. The node's item and broken file are read only during this
// call, and a folder or request node without its item gives an empty menu.
std::vector<MenuEntry> outlineMenu(AppModel& model, const OutlineNode& node, const OutlineMenuServices& services)
{
    switch (node.kind) {
    case OutlineNode::Kind::collection:
        return collectionMenu(model, node.collectionID, services);
    case OutlineNode::Kind::folder:
        return node.item ? folderMenu(model, *node.item, node.collectionID) : std::vector<MenuEntry> {};
    case OutlineNode::Kind::request:
        return node.item ? requestMenu(model, *node.item, node.collectionID, services) : std::vector<MenuEntry> {};
    case OutlineNode::Kind::unavailable:
        // Falls back to an empty note when the node has no item or the item carries no reason, so
        // neither is dereferenced unchecked.
        return unavailableMenu(node.item && node.item->unavailable ? node.item->unavailable->message : std::string());
    case OutlineNode::Kind::broken: {
        // The broken file's path is joined to the root of the space's files, so without those
        // there is nothing to show.
        if (!node.broken || !model.files.get())
            return {};
        const auto file = model.files.get()->root() / node.broken->path;
        return {MenuEntry::action(tr("Show in File Manager"), [show = services.showInFileManager, file] {
            if (show)
                show(file);
        })};
    }
    }
    return {};
}

MenuEntry addConnectionMenuEntry(AppModel& model, const std::string& collectionID, const std::optional<std::string>& folderID)
{
    // A space without chosen files can hold connections in any collection; with chosen files the
    // collection must be v3. For a v2.1 collection among chosen files this is false: every kind is
    // listed but disabled, followed by a separator and the note.
    const bool canHold = !model.space->files || model.repository().isV3(collectionID);
    std::vector<MenuEntry> kinds;
    for (const auto kind : TrevixKit::Connection::allKinds) {
        kinds.push_back(MenuEntry::action(std::string(TrevixKit::Connection::title(kind)),
                                          [&model, kind, collectionID, folderID] { model.addConnection(kind, collectionID, folderID); },
                                          canHold));
    }
    if (!canHold) {
        kinds.push_back(MenuEntry::separator());
        kinds.push_back(MenuEntry::note(tr("A Collection v2.1 file can’t hold connections.")));
    }
    // Always enabled, so the note explaining the switched-off kinds can be read.
    return MenuEntry::submenu(tr("Add Connection"), std::move(kinds));
}

MenuEntry moveToMenuEntry(AppModel& model, const std::string& itemID, const std::string& collectionID)
{
    std::vector<MenuEntry> places;
    bool anyOpen = false;
    for (const auto& target : model.moveTargets(itemID, collectionID)) {
        // Depth 0 begins a new group, and each group but the first gets a separator before it.
        // Depths 0, 1, 0, 1 give five entries, with the separator third.
        if (target.depth == 0 && !places.empty())
            places.push_back(MenuEntry::separator());
        std::string title;
        // The submenu is flat, so nesting is shown by one em space per level: a target at depth 2
        // has two before its name.
        for (int level = 0; level < target.depth; ++level)
            title += "\u2003";
        title += target.name;
        places.push_back(MenuEntry::action(std::move(title),
                                           [&model, itemID, collectionID, target] {
                                               model.moveItem(itemID, collectionID, target.collectionID, target.folderID, std::nullopt);
                                           },
                                           target.isOpen));
        anyOpen = anyOpen || target.isOpen;
    }
    // Disabled when no place accepts the item, which includes an empty list of places.
    return MenuEntry::submenu(tr("Move To"), std::move(places), anyOpen);
}

// ---- Space menu -------------------------------------------------------------------------------

SpaceMenuLabel spaceMenuLabel(const AppModel& model)
{
    const Space& open = model.space.get();
    // While a space is being read, that notice takes the place of its location.
    return {open.id == Space::personalID ? "person.crop.circle" : "person.2.circle", open.name(),
            model.readingSpace.get() ? tr("Reading…") : open.location(), tr("Switch space or add a team space")};
}

std::vector<MenuEntry> spaceMenu(AppModel& model)
{
    // The open space and the team list are copied, so the whole menu is built from one state of
    // the model.
    const Space open = model.space.get();
    const std::vector<Space> team = model.teamSpaces.get();
    std::vector<MenuEntry> out;

    MenuEntry personal = MenuEntry::action(tr("Personal"), [&model] { model.switchSpace(Space::personal()); });
    personal.kind = MenuEntry::Kind::choice;
    personal.symbol = "person";
    personal.isChecked = open.id == Space::personalID;
    out.push_back(std::move(personal));
    for (const auto& space : team) {
        // Keeps only the id and looks the space up again when chosen, so the switch uses the
        // list's current entry. If the space has left the list meanwhile, nothing happens.
        MenuEntry option = MenuEntry::action(space.displayName(team), [&model, id = space.id] {
            for (const auto& listed : model.teamSpaces.get()) {
                if (listed.id == id) {
                    model.switchSpace(listed);
                    return;
                }
            }
        });
        option.kind = MenuEntry::Kind::choice;
        option.symbol = space.files ? "chevron.left.forwardslash.chevron.right" : "person.2";
        option.isChecked = open.id == space.id;
        out.push_back(std::move(option));
    }

    // One separator goes before the first missing space and none when all are present: with two of
    // three spaces missing, there is one separator and two Locate entries.
    bool dividerAdded = false;
    for (const auto& space : team) {
        if (!space.isMissing())
            continue;
        if (!dividerAdded)
            out.push_back(MenuEntry::separator());
        dividerAdded = true;
        out.push_back(MenuEntry::action(tr("Locate “%1”…", {shownName(space.displayName(team))}), [&model, space] { model.locateSpaceFolder(space); }));
    }

    out.push_back(MenuEntry::separator());
    if (open.files) {
        out.push_back(MenuEntry::action(tr("Choose Collections…"), [&model, open] { model.prepareSpaceFolder(open.path, open, {}); }));
    }
    out.push_back(MenuEntry::action(tr("Import Collection v3 Folder…"), [&model] { model.chooseCollectionV3Folders(); }));
    out.push_back(MenuEntry::action(tr("Add Team Space…"), [&model] { model.showsAddSpace.set(true); }));

    std::vector<MenuEntry> removable;
    for (const auto& space : team) {
        // The open space isn't offered for removal: with A and B listed and A open, only B
        // appears.
        if (space == open)
            continue;
        removable.push_back(MenuEntry::action(space.displayName(team), [&model, space] {
            // The open space may have changed since the menu opened.
            if (model.space.get() == space)
                return;
            // The removal goes to the stored defaults first and the model's list is then read back
            // from them. In the other order the list would still contain the removed space.
            Space::removeTeamSpace(space.id, model.defaults());
            model.teamSpaces.set(Space::teamSpaces(model.defaults()));
        }));
    }
    if (!removable.empty())
        out.push_back(MenuEntry::submenu(tr("Remove from List"), std::move(removable)));
    return out;
}

// ---- Environments and history -----------------------------------------------------------------

std::vector<MenuEntry> environmentMenu(AppModel& model, const std::string& environmentID)
{
    const auto environment = model.environment(environmentID);
    if (!environment)
        return {};
    const bool active = model.activeEnvironmentID() == environmentID;
    const PendingEdit::EnvironmentTarget target {environmentID};
    const std::string name = environment->name;
    std::vector<MenuEntry> out;
    // A toggle: with A active, B's menu says "Set Active" and choosing it puts B in A's place,
    // while A's own menu clears the active environment.
    out.push_back(MenuEntry::action(active ? tr("Deactivate") : tr("Set Active"), [&model, environmentID] {
        // Decided by the model's value when chosen, not when the menu opened.
        if (model.activeEnvironmentID() == environmentID)
            model.setActiveEnvironmentID(std::nullopt);
        else
            model.setActiveEnvironmentID(environmentID);
    }));
    out.push_back(MenuEntry::separator());
    out.push_back(MenuEntry::action(tr("Rename…"), [&model, target, name] { pend(model.renameTarget, target, name); }));
    out.push_back(MenuEntry::action(tr("Duplicate"), [&model, environmentID] { model.duplicateEnvironment(environmentID); }));
    out.push_back(MenuEntry::action(tr("Export…"), [&model, environmentID] { model.exportEnvironment(environmentID); }));
    out.push_back(MenuEntry::separator());
    MenuEntry remove = MenuEntry::action(model.space->files ? tr("Remove from Space…") : tr("Delete…"),
                                         [&model, target, name] { pend(model.deleteTarget, target, name); });
    remove.isDestructive = true;
    out.push_back(std::move(remove));
    return out;
}

std::vector<MenuEntry> historyMenu(AppModel& model, const TrevixKit::HistoryEntry& entry)
{
    std::vector<MenuEntry> out;
    // The whole entry is copied, so it can still be opened if it has left the history by the time
    // this runs.
    out.push_back(MenuEntry::action(tr("Open in Tab"), [&model, entry] {
        // A new unsaved tab each time: it belongs to no collection.
        if (entry.connection) {
            model.openTab(Tab::connection(model.makeConnectionTab(entry.name, *entry.connection, {})));
            return;
        }
        // Name and request come from the entry; the protocol behaviour is the default and the list
        // of events is empty.
        model.openTab(Tab::request(std::make_shared<RequestTab>(entry.name, entry.request, TrevixKit::ProtocolProfileBehavior(),
                                                                std::vector<TrevixKit::Event> {})));
    }));
    out.push_back(MenuEntry::separator());
    // Unlike the other deletions here, this calls the model directly instead of posting a
    // PendingEdit. Only the id is needed.
    MenuEntry remove = MenuEntry::action(tr("Delete"), [&model, id = entry.id] { model.deleteHistoryEntry(id); });
    remove.isDestructive = true;
    out.push_back(std::move(remove));
    return out;
}

} // namespace KelvorTrevix
