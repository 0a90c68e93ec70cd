#pragma once
#include <KelvorTrevix/model/sidebar/CollectionsOutline.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace TrevixKit {
struct HistoryEntry;
}

namespace KelvorTrevix {

class AppModel;

// One entry of a sidebar menu as the view builds it: the texts, the switches and what choosing
// it does. Built afresh each time a menu opens; the action holds copies of the ids it needs.
struct MenuEntry {
    enum class Kind {
        action,      // runs `run` when chosen
        separator,
        submenu,     // holds `entries`, no action of its own
        note,        // a switched-off line without an action
        choice,      // an option of a choice: `isChecked` marks the current one
    };
    Kind kind = Kind::action;
    std::string title;
    bool isEnabled = true;
    bool isDestructive = false;
    bool isChecked = false;
    std::string symbol;   // a system symbol name, or empty
    std::function<void()> run;
    std::vector<MenuEntry> entries;

    static MenuEntry action(std::string title, std::function<void()> run, bool enabled = true);
    static MenuEntry separator();
    static MenuEntry note(std::string title);
    static MenuEntry submenu(std::string title, std::vector<MenuEntry> entries, bool enabled = true);
};

// What the outline's menu needs of the window: the clipboard and the file manager.
struct OutlineMenuServices {
    std::function<void(const std::string& itemID, const std::string& collectionID)> copyAsCURL;
    std::function<void(const std::filesystem::path&)> showInFileManager;
};

// The context menu of an outline row, by its kind: collection, folder, request or live
// connection, unavailable item or broken file. Empty for a row without its item or file, or
// a collection the model no longer has.
std::vector<MenuEntry> outlineMenu(AppModel&, const OutlineNode&, const OutlineMenuServices&);
// "Add Connection" and its kinds, switched off with a note where the collection is a
// Collection v2.1 file of a code repository.
MenuEntry addConnectionMenuEntry(AppModel&, const std::string& collectionID, const std::optional<std::string>& folderID);
// "Move To" and the places the model allows, collections set apart by separators.
MenuEntry moveToMenuEntry(AppModel&, const std::string& itemID, const std::string& collectionID);

// The space menu of the sidebar's header.
struct SpaceMenuLabel {
    std::string symbol;     // "person.crop.circle" or "person.2.circle"
    std::string name;
    std::string location;   // "Reading…" while the space is read
    std::string help;       // what pressing it offers
};
SpaceMenuLabel spaceMenuLabel(const AppModel&);
// Its entries: the spaces as a choice, the missing folders to locate, the repository's files
// to choose, import, add, and the team spaces that may leave the list.
std::vector<MenuEntry> spaceMenu(AppModel&);

// The context menu of an environment row of the environments list.
std::vector<MenuEntry> environmentMenu(AppModel&, const std::string& environmentID);

// The context menu of a history row: open it in a new tab, or delete it at once.
std::vector<MenuEntry> historyMenu(AppModel&, const TrevixKit::HistoryEntry&);

} // namespace KelvorTrevix
