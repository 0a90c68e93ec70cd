#pragma once
// The texts and small decisions of the main window's frame, dialogs, space alerts, tab strip,
// web pages, about panel and problem report, as plain functions of the model's state: the
// views show what these give and hold no rules of their own.
#include <KelvorTrevix/model/app/AppModel.h>
#include <TrevixKit/model/Connection.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace KelvorTrevix {

// One button of an alert. The buttons without a role come first; the first of them is the
// default (Return), the cancel one answers Escape.
struct AlertButton {
    enum class Role { none, destructive, cancel };
    std::string title;
    Role role = Role::none;
    bool operator==(const AlertButton&) const = default;
};

struct AlertText {
    std::string title;
    std::string message;   // empty: no message
    std::vector<AlertButton> buttons;
    bool operator==(const AlertText&) const = default;
};

// ---- Window dialogs ----

// The quit question: one name asks about that tab, more give their number and their names.
// Buttons: Save (All) and Quit, Quit Without Saving, Cancel.
AlertText quitAlert(const QuitQuestion&);
// The close question of a tab with unsaved changes: Save, Don’t Save, Cancel.
AlertText closeAlert(std::string_view tabName);
// The rename alert: its message is the model's note, when there is one.
AlertText renameAlert(const std::optional<std::string>& note);
std::string renamePlaceholder();
// A delete confirmation; in a space of chosen files a collection or environment is removed
// from the space instead, its file staying in the repository.
AlertText deleteAlert(const PendingEdit&, bool spaceHasChosenFiles, const std::optional<std::string>& deleteNote);
// "Something went wrong" with the model's text.
AlertText errorAlert(std::string_view message);
// The main window came on screen the first time: problems met while the space opened move
// into the error alert (the space's first, then the keyring's), joined by a blank line.
void showOpeningProblems(AppModel&);

// ---- Space alerts ----

// A file or tab changed on disk: Keep Mine (Keep My Edits for a tab), Use Version on Disk.
AlertText diskAlert(const DiskQuestion&);
// Opening another space while tabs hold unsaved changes: Save, Don’t Save, Cancel.
AlertText switchSpaceAlert(const Space& target);
// A team space whose folder has gone: Locate…, Remove from List, Cancel.
AlertText missingSpaceAlert(const Space& missing);

// ---- Main window ----

// The selected tab's name for a request or connection tab, then the active environment's name
// when one is active, then "KelvorTrevix", joined by " — " ("KelvorTrevix" alone without either).
// WindowTitle keeps it current.
std::string windowTitle(const AppModel&);
// Whether the selected tab is a request or connection tab: the Code button and the code
// inspector need one.
bool selectedTabHasCode(const AppModel&);
// The code inspector is on screen: asked for, and a tab that has code selected.
bool showsCodeInspector(const AppModel&);
// Whether new connections can be made in the open space: a repository space of chosen
// collection files can hold them only in a Collection v3 collection.
bool canMakeConnections(const AppModel&);
// The line under the New menu's connection kinds when they are disabled.
std::string connectionsRefusedNote();
// The four connection kinds in menu order, with their titles.
std::vector<std::pair<TrevixKit::Connection::Kind, std::string>> connectionKindItems();
// The name of a new, unsaved request tab.
std::string untitledRequestName();

// Opens a new, unsaved request tab: a blank GET request in no collection, selected (the menu,
// the toolbar, the welcome view and the tab strip share it).
void openNewRequestTab(AppModel&);

// The toolbar's labels and help texts.
struct ToolbarTexts {
    std::string newLabel, newHelp, newRequest, connectionSection, newCollection, newEnvironment;
    std::string importLabel, importHelp;
    std::string environmentTitle, environmentHelp, noEnvironment;
    std::string cookiesLabel, cookiesHelp, consoleLabel, consoleHelp, codeLabel, codeHelp;
};
ToolbarTexts toolbarTexts();

// One row of the environment picker: none for "No Environment", a divider, or an environment
// (its name as shownName shows it: it may come from a teammate's file or a document's title).
struct EnvironmentPickerRow {
    enum class Kind { none, divider, environment };
    Kind kind = Kind::none;
    std::string title;
    std::optional<std::string> id;
    bool operator==(const EnvironmentPickerRow&) const = default;
};
// "No Environment", then a divider and the environments in their order when there are any.
std::vector<EnvironmentPickerRow> environmentPickerRows(const AppModel&);

// The welcome view of a window without tabs.
struct WelcomeTexts {
    std::string heading, guidance, newRequest, newCollection, importButton;
};
WelcomeTexts welcomeTexts();

// The terms window.
struct TermsTexts {
    std::string windowTitle, heading, introduction, readTerms;
    std::string clauseHeading, clause;
    std::string acceptsTerms, approvesLiability;
    std::string quit, accept;
};
TermsTexts termsTexts();
// Accept needs both boxes ticked.
bool canAcceptTerms(bool acceptsTerms, bool approvesLiability);

// ---- Tab strip ----

// What a tab shows before its title.
struct TabMark {
    enum class Kind { method, connection, symbol, changeLetter };
    enum class Dot { none, green, orange };
    Kind kind = Kind::symbol;
    std::string text;   // the method, or the freedesktop-mapped symbol name
    std::optional<TrevixKit::Connection::Kind> connection;
    Dot dot = Dot::none;
    bool operator==(const TabMark&) const = default;
};

struct TabLabel {
    std::string title;   // as shown: the names in it marked and isolated (shownName)
    TabMark mark;
    bool unsaved = false;   // the unsaved dot and the accessible value "unsaved"
    bool operator==(const TabLabel&) const = default;
};

// What the strip reads of the git model and the mocks; an empty function finds nothing.
struct TabLookups {
    std::function<std::optional<std::string>(const std::string& rowID)> changeRowName;
    std::function<std::optional<std::string>(const std::string& commitID)> commitSummary;
    std::function<std::optional<std::string>(const std::string& mockID)> mockName;
    std::function<bool(const std::string& mockID)> mockRunning;
};

TabLabel tabLabel(const AppModel&, const Tab&, const TabLookups& = {});
// The strip's help texts and context menu titles.
std::string newTabHelp();     // "New request tab (Ctrl+T)"
std::string closeTabHelp();   // "Close tab (Ctrl+W)"
// "Close Tab", "Close Other Tabs" and, for request tabs only, "Duplicate Tab".
std::vector<std::string> tabContextMenu(const Tab&);

// ---- Web pages and the about panel ----

enum class WebPage { guide, privacy, terms };
inline constexpr std::string_view siteBaseURL = "https://www.kelvor.com/kelvortrevix";
// The page in the language the application runs in: Italian paths for "it", English ones else.
std::string webPageURL(WebPage, std::string_view runningLocalization);
// The about panel's credits: our sentence, then the open-source notices when the installation
// has them.
std::string aboutCredits(const std::optional<std::string>& thirdPartyNotices);

// ---- Problem report ----

inline constexpr std::string_view supportAddress = "support@kelvor.com";

// The short version, then " (" build ")" when there is a build; "?" without a version.
std::string appVersionText(const std::optional<std::string>& shortVersion, const std::optional<std::string>& build);
// "Linux " and the kernel's major and minor numbers, then "." and the patch number when it is
// above 0, then " (" PRETTY_NAME ")" when os-release names the system.
std::string systemLine(std::string_view kernelRelease, const std::optional<std::string>& osRelease);
// PRETTY_NAME of an os-release text, its quoting undone; none when absent or empty.
std::optional<std::string> prettyName(std::string_view osRelease);
// The running kernel's release (uname) and /etc/os-release's text (none when unreadable).
std::string kernelRelease();
std::optional<std::string> readOSRelease(const std::filesystem::path& file = "/etc/os-release");
// `git --version` trimmed, or "git: not found" when git is missing or failed.
std::string gitVersionLine(const std::optional<std::string>& output);
// The three lines of the report.
std::string problemDiagnostics(std::string_view appVersion, std::string_view system, std::string_view git);
// What `git --version` prints, run in the home folder; none when git is missing or fails.
// Blocking: call through onWorker.
std::optional<std::string> gitVersionOutput(const KelvorPlatform::CancelToken&);
// The report's three lines for this computer: git runs on the worker pool.
KelvorPlatform::Task<std::string> problemReportDetails(std::string appVersion);
// The report's alert: Write Email, Copy Address, Cancel; the diagnostics go under it.
AlertText problemAlert();
// The mail link: the subject names the version; subject and body are percent-encoded UTF-8.
std::string supportMailURL(std::string_view diagnostics, std::string_view appVersion);

} // namespace KelvorTrevix
