#pragma once
#include <KelvorTrevix/model/app/AppModel.h>
#include <TrevixKit/git/FoundFile.h>
#include <TrevixKit/model/VariableEnvironment.h>
#include <TrevixKit/storage/BrokenFile.h>
#include <TrevixKit/storage/HistoryEntry.h>

#include <chrono>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What the sidebar's lists show, decided without a view: section tooltips, the environments
// list, the history's day groups, broken-file labels, the empty-secrets banner, the new-files
// notice and the values kept on this computer. Main thread.
namespace KelvorTrevix {

// ---- Section buttons

// The tooltip of a section button: the environments count secret values to enter, the changes
// count rows not committed.
std::string sectionHelp(SidebarSection, int emptySecrets, int changeRows);

// ---- Outline rows

// The live dot of a request row: green while the item's connection tab in that collection is
// open, orange while it reconnects; none otherwise.
struct LiveDot {
    enum class Colour { green, orange };
    Colour colour = Colour::green;
    std::string tooltip;   // "Connected" or "Trying to connect again"
    bool operator==(const LiveDot&) const = default;
};
std::optional<LiveDot> liveDot(const AppModel&, const std::string& collectionID, const std::string& itemID);
// A collection row's tooltip: the repository path of its file when the space is a code
// repository with chosen files and the path is known; empty otherwise.
std::string collectionTooltip(const AppModel&, const std::string& collectionID);

// An imported collection or environment listed before it is on disk: its row says so beside
// the name ("Saving…"), with why in the tooltip, until a save pass writes it.
struct BeingSavedLabel {
    std::string caption;
    std::string tooltip;
    bool operator==(const BeingSavedLabel&) const = default;
};
std::optional<BeingSavedLabel> beingSavedLabel(const AppModel&, const std::string& id);

// ---- Empty secrets

// A row of an environment that is a secret, switched on, named and still without a value.
bool isEmptySecret(const TrevixKit::KeyValue&);
int emptySecretCount(const TrevixKit::VariableEnvironment&);
// The empty secret values over the open space's environments (not the globals); always 0 in
// the personal space.
int emptySecretCount(const AppModel&);
// The banner's sentence, none when nothing is to be entered.
std::optional<std::string> emptySecretsBannerText(int count);
// "Enter Values": the environments section, and the first environment that needs a value.
void enterEmptySecrets(AppModel&);

// ---- Environments list

struct EnvironmentRow {
    std::string id;
    std::string name;
    int secretsToEnter = 0;           // shown as the badge, only outside the personal space
    bool showsBadge = false;
    std::string badgeHelp;
    bool isActive = false;
    bool operator==(const EnvironmentRow&) const = default;
};

struct EnvironmentsList {
    std::string globalsHeader;        // "Globals · shared" or "This computer"
    bool globalsHasChangeMark = false;
    std::string environmentsHeader;   // "Environments" or "Environments · shared"
    std::vector<EnvironmentRow> rows;   // filtered by name
    std::vector<TrevixKit::BrokenFile> broken;   // never filtered
    std::optional<std::string> selectedID;   // the selected environment tab's id
};
EnvironmentsList environmentsList(const AppModel&, std::string_view filter);

// ---- History

enum class StatusColour { green, blue, orange, red, secondary };

struct HistoryRow {
    const TrevixKit::HistoryEntry* entry = nullptr;
    std::string title;     // the name, or the address when the name is empty
    std::string status;    // the code, the connection's outcome, or empty for the warning triangle
    bool showsWarning = false;   // a request that got no response
    StatusColour colour = StatusColour::secondary;
    std::string help;
    // The AI app that sent it, shown untranslated as the purple mark after the title, and what
    // the mark reads as to a screen reader.
    std::optional<std::string> sentBy;
    std::string sentByLabel;
};

struct HistoryDayGroup {
    std::string title;     // "Today", "Yesterday" or the complete date
    std::vector<HistoryRow> rows;
};

// The colour of a response's status code.
StatusColour statusColour(int code);
// "Failed", or the duration, " · " and the message count.
std::string connectionOutcome(const TrevixKit::HistoryEntry&);
std::string historyHelp(const TrevixKit::HistoryEntry&);
// "Today", "Yesterday" or the complete date of the moment's day, in the local time zone.
std::string dayTitle(std::chrono::system_clock::time_point date, std::chrono::system_clock::time_point now);
// The filtered entries in runs of the same day, in the history's order.
std::vector<HistoryDayGroup> historyDayGroups(const std::deque<TrevixKit::HistoryEntry>&, std::string_view filter,
                                              std::chrono::system_clock::time_point now);

// ---- Broken files

struct BrokenFileLabel {
    std::string symbol;    // "doc.badge.ellipsis" or "exclamationmark.triangle.fill"
    std::string name;
    std::string status;    // "Not on this branch", "Git conflict", the problem's first sentence, "Can’t be read"
    std::string tooltip;
    bool isSecondary = false;   // a missing file; red otherwise
    std::string accessibilityLabel;

    static std::string statusOf(const TrevixKit::BrokenFile&);
    static BrokenFileLabel of(const TrevixKit::BrokenFile&);
};

// ---- New files notice

// The one line of the notice over the repository's new files (not reached for none).
std::string newFilesSummary(const std::vector<TrevixKit::FoundFile>&);

// ---- Collection, folder and environment pages

// The collections outline's empty state: shown while the space has no collection and no
// collection file that can't be read (a broken environment or request file has its own row
// elsewhere and leaves the state shown).
bool showsEmptyOutline(const AppModel&);
struct EmptyOutline {
    std::string symbol;          // "folder"
    std::string title;           // "No collections"
    std::string message;
    std::string newCollection;   // the button's title, and the new collection's name
    std::string importLink;      // "Import…"
};
EmptyOutline emptyOutline();

// The requests anywhere inside the collection or folder (not connections, not unreadable
// items); none when the collection or folder is gone.
std::optional<int> containerRequestCount(const AppModel&, const std::string& collectionID, const std::optional<std::string>& folderID);
// "1 request", else "%1 requests".
std::string requestCountText(int count);
// The note over a collection's variables: a Collection v3 folder keeps secret values in the keyring.
std::string collectionVariablesNote(bool isV3);
// The repository keeps a globals file that isn't on this branch or can't be read: the globals
// page is readable but not editable.
bool globalsFileMissing(const AppModel&, const std::string& environmentID);
// The note under an environment page's header.
std::string environmentNote(const AppModel&, const std::string& environmentID);
// Whether the page lists the values kept on this computer: every environment, the globals only
// when the repository shares a globals file.
bool showsLocalValues(const AppModel&, const std::string& environmentID);

// ---- Values kept on this computer

struct LocalValueRow {
    std::string name;
    std::optional<std::string> value;   // bullets for a secret variable
    bool switchedOnHere = false;
    bool operator==(const LocalValueRow&) const = default;
};
// The owner's local values and switched-on names in plain text order (case-sensitive). A name
// whose row in the owner's file is a secret shows bullets instead of its value.
std::vector<LocalValueRow> localValueRows(const AppModel&, const std::string& owner);

} // namespace KelvorTrevix
