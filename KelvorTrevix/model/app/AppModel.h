#pragma once
#include <KelvorTrevix/model/ai/AIQuestion.h>
#include <KelvorTrevix/model/app/AppModelLinks.h>
#include <KelvorTrevix/model/app/Observed.h>
#include <KelvorTrevix/model/app/Panels.h>
#include <KelvorTrevix/model/app/Space.h>
#include <KelvorTrevix/model/app/StoreActivity.h>
#include <KelvorTrevix/model/app/Tab.h>
#include <KelvorTrevix/model/connection/ConnectionTab.h>
#include <KelvorTrevix/model/request/RequestTab.h>
#include <TrevixKit/ai/AISpace.h>
#include <TrevixKit/execution/RequestSettings.h>
#include <TrevixKit/execution/SecretStore.h>
#include <TrevixKit/execution/ResolvedRequest.h>
#include <TrevixKit/execution/ScriptInput.h>
#include <TrevixKit/execution/ScriptOutput.h>
#include <TrevixKit/model/Collection.h>
#include <TrevixKit/model/LocalValues.h>
#include <TrevixKit/model/VariableEnvironment.h>
#include <TrevixKit/storage/BrokenFile.h>
#include <TrevixKit/storage/DiskConflict.h>
#include <TrevixKit/storage/HistoryEntry.h>
#include <mcp-link/ClientSetup.h>
#include <platform/Executor.h>
#include <platform/Task.h>
#include <platform/Turns.h>
#include <platform/WorkerPool.h>
#include <platform/UUID.h>

#include <TrevixKit/execution/VariableContext.h>
#include <TrevixKit/execution/WrittenSecrets.h>
#include <TrevixKit/git/FoundFile.h>
#include <TrevixKit/importing/CodeGenerator.h>
#include <TrevixKit/importing/ImportedItem.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <map>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

namespace KelvorPlatform {
class FolderWatcher;
class IoRuntime;
class UserDefaults;
} // namespace KelvorPlatform

namespace TrevixKit {
enum class ConnectionCodeGenerator;
class ConnectionTransport;
class HTTPClient;
class WorkspaceFiles;
struct FolderScan;
namespace CollectionV3 {
struct Imported;
}
} // namespace TrevixKit

namespace KelvorTrevix {

// The sections of the sidebar.
enum class SidebarSection { collections, environments, history, mocks, changes };
inline constexpr std::array allSidebarSections {SidebarSection::collections, SidebarSection::environments,
                                                SidebarSection::history, SidebarSection::mocks, SidebarSection::changes};
std::string_view rawValue(SidebarSection);
std::optional<SidebarSection> sidebarSection(std::string_view rawValue);
std::string title(SidebarSection);

// The display text of a duration in seconds: "250 ms" below a second, "1.50 s" from there.
std::string formatDuration(double seconds);

// What reading a whole space gave (AppModelDisk.cpp).
struct LoadedSpace;

// A question about a unit that changed on disk while it was edited in the application.
struct DiskQuestion {
    struct TabChange {
        std::shared_ptr<ItemTab> tab;   // compared by identity
        TrevixKit::Item item;           // the version now in the model
    };
    using Kind = std::variant<TabChange, TrevixKit::DiskConflict>;

    KelvorPlatform::UUID id = KelvorPlatform::UUID::random();
    Kind kind;

    const TabChange* tabChange() const { return std::get_if<TabChange>(&kind); }
    const TrevixKit::DiskConflict* conflict() const { return std::get_if<TrevixKit::DiskConflict>(&kind); }
    std::string title() const;
    std::string message() const;
};

// The unsaved tabs asked about at quit.
struct QuitQuestion {
    KelvorPlatform::UUID id = KelvorPlatform::UUID::random();
    std::vector<std::string> names;   // in strip order
};

// A rename or delete waiting for the user's confirmation.
struct PendingEdit {
    struct CollectionTarget {
        std::string id;
    };
    struct ItemTarget {
        std::string collectionID;
        std::string item;
    };
    struct EnvironmentTarget {
        std::string id;
    };
    struct MockTarget {
        std::string id;
    };
    using Target = std::variant<CollectionTarget, ItemTarget, EnvironmentTarget, MockTarget>;

    KelvorPlatform::UUID id = KelvorPlatform::UUID::random();
    Target target;
    std::string name;   // the new name of a rename, the target's name of a delete
};

// The tab the Save sheet places into a collection; its id is the tab's, so asking twice for
// one tab gives equal identities.
struct SaveTarget {
    std::shared_ptr<ItemTab> tab;
    KelvorPlatform::UUID id;
};

// ---- Spaces, moves, renames and deletes, export and import (types) ----

// Which files of a git repository make up a team space, while the choose-files sheet asks.
struct ChooseFilesRequest {
    std::filesystem::path top;                    // the work tree's top folder
    std::vector<TrevixKit::FoundFile> found;      // offered, in the search's order, then earlier choices it missed
    std::set<std::string> chosen;                 // ticked; the sheet edits it
    std::optional<Space> space;                   // the space whose choice changes; none for a new one
    bool operator==(const ChooseFilesRequest&) const = default;
};

// A request written as code for one target: what Copy as cURL, the code panel and the
// outline menu show or copy.
struct RequestCode {
    std::string text;           // the snippet, or why the request could not be built
    bool isError = false;       // the request could not be built; nothing should be copied
    bool holdsSecret = false;   // the text holds a value the secret mask would hide
    bool operator==(const RequestCode&) const = default;
};

// Checks the location chosen in the Collection v3 export panel: none accepts it, a text keeps
// the panel open showing why.
struct ExportV3PanelCheck {
    static std::optional<std::string> validate(const std::filesystem::path& location);
};

// ---- end of the spaces types ----

// The one model of the main window: the open space with its contents, the tabs, the console,
// every question that waits for the user, and the services the window works through.
//
// Confined to one executor (the main thread; a ManualExecutor in tests): every member is
// called there and every signal fires there. Each observed property follows its rule: most
// notify only on a real change; tabs, questions, targets and the watcher on every store.
// Sends, the delayed save and the deferred question step are tasks on that executor; script
// runs go to the worker pool. Destroying the model cancels them.
class AppModel {
public:
    // What the model is built on besides the space; the shell makes them once.
    struct Services {
        Services(KelvorPlatform::Executor& executor, KelvorPlatform::UserDefaults& defaults)
            : executor(executor), defaults(defaults) {}
        KelvorPlatform::Executor& executor;
        KelvorPlatform::UserDefaults& defaults;
        std::shared_ptr<TrevixKit::HTTPClient> client;   // made when none is given
        std::shared_ptr<GitLink> git;                    // a do-nothing one when none
        // Makes the git model of this application model (used before `git`).
        std::function<std::shared_ptr<GitLink>(AppModel&)> makeGit;
        std::shared_ptr<MockLink> mocks;
        std::shared_ptr<AILink> ai;
        // The repository layer of a space's store; none for a personal workspace.
        std::function<std::shared_ptr<RepositoryLayer>(const Space&)> repository;
        // Makes the tab model of a stored connection item (its name, connection and events).
        std::function<std::optional<Tab>(const TrevixKit::Item&)> makeConnectionTab;   // the model's own when none
        std::shared_ptr<KelvorPlatform::IoRuntime> runtime;   // for connection transports; made when needed
        // The window's file panels; none cancels every panel.
        std::shared_ptr<Panels> panels;
        // The files store of a space being opened; none: the space's folder with its secrets in
        // the keyring item named by the space's id.
        std::function<std::shared_ptr<TrevixKit::WorkspaceFiles>(const Space&)> makeFiles;
        std::string shortVersion;   // the application's version text; "0" when empty
        double scriptTimeLimit = 30;   // seconds, per script phase
    };

    struct SendDraft {
        std::string name;
        TrevixKit::Request request;
        TrevixKit::ProtocolProfileBehavior behavior;
        std::vector<TrevixKit::Event> events;
        std::optional<std::string> collectionID;
        std::optional<std::string> itemID;
        std::string requestID;
        std::map<std::string, std::string> local;
        std::optional<std::string> sentBy;
        std::vector<std::string> changes;

        static SendDraft fromTab(const RequestTab&);
    };

    struct SendOutcome {
        struct Received {
            TrevixKit::HTTPResponse response;
        };
        struct Failed {
            std::string message;
        };
        struct Refused {
            std::string message;
        };
        struct Skipped {};
        struct Cancelled {};
        std::variant<Received, Failed, Refused, Skipped, Cancelled> value = Cancelled {};

        bool isCancelled() const { return std::holds_alternative<Cancelled>(value); }
        bool isSkipped() const { return std::holds_alternative<Skipped>(value); }
        const TrevixKit::HTTPResponse* response() const;
        // The message of a failure or refusal.
        const std::string* failure() const;
        bool isRefused() const { return std::holds_alternative<Refused>(value); }
    };

    struct SendResult {
        SendOutcome outcome;
        std::vector<TrevixKit::TestResult> tests;
        std::vector<std::string> scriptErrors;
    };

    // Where the values scripts set are written back: noted when a send starts.
    struct WriteBackTarget {
        std::string spaceID;
        std::optional<std::string> environmentID;
        std::optional<std::string> collectionID;
    };

    // The effective auth and the folder or collection it comes from.
    struct EffectiveAuth {
        std::optional<TrevixKit::Auth> auth;
        std::optional<std::string> inheritedFrom;
    };

    using OnSent = std::function<void(const TrevixKit::ResolvedRequest&)>;
    using OnScriptError = std::function<void(const std::string&)>;
    // Async approval: none lets the send go out, a text refuses it.
    using Approval = std::function<KelvorPlatform::Task<std::optional<std::string>>(TrevixKit::ResolvedRequest)>;

    static constexpr std::size_t consoleLimit = 2000;
    static constexpr int defaultHistoryLimit = 200;
    static constexpr auto saveDelay = std::chrono::milliseconds(400);
    static constexpr auto watchLatency = std::chrono::milliseconds(300);

    // Loads the space and starts watching it; never fails (unreadable files become broken
    // rows, an unreadable keyring the secrets problem).
    AppModel(Services services, Space space, std::shared_ptr<TrevixKit::WorkspaceFiles> files,
             std::shared_ptr<TermsAcceptance> terms);
    ~AppModel();
    AppModel(const AppModel&) = delete;
    AppModel& operator=(const AppModel&) = delete;

    // Observed state.
    Observed<std::vector<TrevixKit::Collection>> collections;
    Observed<std::vector<TrevixKit::VariableEnvironment>> environments;
    Observed<TrevixKit::VariableEnvironment> globals {TrevixKit::VariableEnvironment("Globals", {}, "globals", "globals")};
    // Newest first. Deques: a send adds at the front of the history and, once the console is
    // full, drops the console's first line, without moving the other entries.
    Observed<std::deque<TrevixKit::HistoryEntry>> history;
    Observed<Space> space;
    Observed<std::vector<Space>> teamSpaces;
    Observed<std::optional<Space>> switchTarget;
    // The space a switch goes to while the open space's pending writes are saved; the latest
    // asked for meanwhile. None once the switch has gone on or was given up.
    Observed<std::optional<Space>> switchingTo;
    Observed<std::optional<Space>> missingSpace;
    Observed<std::vector<TrevixKit::BrokenFile>> broken;
    Observed<std::optional<DiskQuestion>, Notify::always> diskQuestion;
    Observed<std::vector<DiskQuestion>, Notify::always> diskQuestions;
    Observed<std::set<std::string>> frozen;
    Observed<std::shared_ptr<KelvorPlatform::FolderWatcher>, Notify::always> watcher;
    Observed<std::vector<Tab>, Notify::always> tabs;
    Observed<std::optional<std::string>> selectedTabID;
    Observed<std::deque<TrevixKit::ConsoleLine>> console;
    Observed<SidebarSection> sidebarSection {SidebarSection::collections};
    Observed<std::set<std::string>> expanded;
    Observed<std::optional<std::string>> spaceProblem;
    Observed<std::optional<std::string>> secretsProblem;
    Observed<bool> showsNewMock {false};
    Observed<std::optional<std::string>> aiProblem;
    Observed<bool> showsCode {false};
    Observed<bool> showsImport {false};
    Observed<bool> showsAddSpace {false};
    Observed<std::optional<std::string>> moveTokenTarget;
    Observed<bool> showsCookies {false};
    Observed<std::optional<SaveTarget>, Notify::always> saveTarget;
    Observed<std::shared_ptr<ItemTab>, Notify::always> closeTarget;
    Observed<std::optional<QuitQuestion>, Notify::always> quitQuestion;
    Observed<bool> quitWithoutSaving {false};
    Observed<std::optional<PendingEdit>, Notify::always> renameTarget;
    Observed<std::optional<PendingEdit>, Notify::always> deleteTarget;
    Observed<std::optional<std::string>> errorMessage;
    Observed<std::shared_ptr<TrevixKit::WorkspaceFiles>> files;   // by identity
    Observed<std::shared_ptr<GitLink>, Notify::always> git;
    Observed<TrevixKit::LocalValues> localValues;
    Observed<bool> filesPaused {false};
    Observed<std::set<std::string>> dirtyCollections;
    Observed<std::set<std::string>> dirtyEnvironments;
    Observed<std::set<std::string>> removedCollections;
    Observed<std::set<std::string>> removedEnvironments;
    // Imported collections and environments listed before they are on disk: git was changing
    // the space's files, or the write failed. Each waits for a save pass (kept meanwhile in the
    // journal of edits made while git works) and shows as being saved until it is written.
    Observed<std::set<std::string>> importsBeingSaved;
    bool isBeingSaved(const std::string& id) const;
    Observed<bool> historyChanged {false};
    Observed<std::optional<TaskRef>> saveTask;
    Observed<bool> secretsLoaded {true};
    Observed<std::int64_t> reloads {0};
    // From the opening of a space until its files, read on the worker pool, are in the model.
    // Saves, rereads and the watcher wait for it; the old space's contents are gone meanwhile.
    Observed<bool> readingSpace {false};
    Observed<std::vector<std::string>> closeQueue;
    double aiConfirmSeconds = 50.0;

    // Stored on every assignment (the user default too); observers told only of a change.
    const std::optional<std::string>& activeEnvironmentID() const { return m_activeEnvironmentID.get(); }
    void setActiveEnvironmentID(std::optional<std::string>);
    boost::signals2::signal<void()>& activeEnvironmentIDChanged() { return m_activeEnvironmentID.changed; }
    void rememberActiveEnvironment(std::optional<std::string>);
    std::string activeEnvironmentKey() const;
    bool aiAccess() const { return m_aiAccess.get(); }
    void setAIAccess(bool);
    boost::signals2::signal<void()>& aiAccessChanged() { return m_aiAccess.changed; }

    const std::shared_ptr<TermsAcceptance>& terms() const { return m_terms; }
    const std::shared_ptr<TrevixKit::HTTPClient>& client() const { return m_client; }
    KelvorPlatform::Executor& executor() const { return m_services.executor; }
    // The mocks of the open space, as the shell gave them.
    MockLink& mockLink() const { return *m_mocks; }
    KelvorPlatform::UserDefaults& defaults() const { return m_services.defaults; }
    RepositoryLayer& repository() const { return *m_repository; }

    // State and start-up.
    void log(TrevixKit::ConsoleLine::Level, std::string message);
    std::optional<Tab> selectedTab() const;
    std::optional<TrevixKit::Collection> collection(const std::optional<std::string>& id) const;
    std::optional<TrevixKit::VariableEnvironment> environment(std::string_view id) const;
    std::string displayName(std::string_view id) const;
    void termsAccepted();
    void updateAILink();

    // Sending.
    void sendOpenTab(std::shared_ptr<RequestTab>);
    KelvorPlatform::Task<SendResult> performSend(SendDraft, OnSent, OnScriptError, Approval);
    // How a late read treats a locked keyring: a user's send or connect asks to unlock it (the
    // system's prompt, once for the action); what only looks, such as the code panel, never asks.
    enum class UnlockAsk { no, yes };
    // Reads the keyring again on a worker and fills the secret rows from it, when it answers.
    KelvorPlatform::Task<void> readSecretsLate(UnlockAsk);
    // A secret variable the request uses whose value the keyring couldn't give (not read yet).
    std::optional<std::string> unreadSecret(const TrevixKit::Request&, const std::optional<TrevixKit::Auth>&,
                                            const TrevixKit::VariableContext&) const;
    // The first of these used variables that is secret and whose value the keyring couldn't give.
    std::optional<std::string> unreadSecret(std::vector<std::string> used, const TrevixKit::VariableContext&) const;
    // Asks the keyring again in the background (once at a time), for what reads the model
    // without changing it, such as the code panel: its next look has the values.
    void readSecretsSoon() const;
    TrevixKit::RequestSettings clientSettings() const;
    // Fires after a user default that clientSettings() reads is written (the settings window's
    // timeout, redirects and certificate checks), for the views that show the application's values.
    boost::signals2::signal<void()> clientSettingsChanged;
    // The request resolved as a send would (variables, inherited auth, the builder; no
    // scripts) and written by the generator. A request that can't be built gives the
    // builder's description as an error.
    RequestCode requestCode(const RequestTab&, TrevixKit::CodeGenerator) const;
    // The same for a stored request; none when the collection, the item or its request is gone.
    std::optional<RequestCode> requestCode(const std::string& collectionID, const std::string& itemID,
                                           TrevixKit::CodeGenerator) const;
    void addHistoryEntry(TrevixKit::HistoryEntry);
    void deleteHistoryEntry(std::string_view id);
    void clearHistory();

    // Variables and auth.
    TrevixKit::VariableContext variableContext(const std::optional<std::string>& collectionID) const;
    EffectiveAuth effectiveAuth(const std::optional<TrevixKit::Auth>& own, const std::optional<std::string>& collectionID,
                                const std::optional<std::string>& itemID) const;
    EffectiveAuth effectiveAuth(const RequestTab&) const;
    EffectiveAuth inheritedAuth(const std::optional<std::string>& collectionID, const std::optional<std::string>& itemID) const;

    // The AI link (AppModelAI.cpp): calls of AI apps, the confirm question and its grants.
    Observed<std::shared_ptr<AIQuestion>, Notify::always> aiQuestion;
    Observed<std::vector<AIAllowance>> aiAllowed;   // a set, in the order granted
    // Takes back one grant (equal in all five fields); its request asks again at the next send.
    void revokeAIAllowance(const AIAllowance&);
    std::shared_ptr<AIQuestionPresenter> aiPresenter = std::make_shared<AIQuestionPresenter>();
    KelvorPlatform::Task<MCPLink::Answer> answerLinkCall(MCPLink::Call);
    // The answer of a read tool whose work is one request's (get_request, list_variables, and
    // names that are no tool), made at once on this thread; none for the others.
    std::optional<MCPLink::Answer> answerLinkCallAtOnce(const MCPLink::Call&);
    TrevixKit::AISpace makeAISpace() const;
    // The same snapshot with the model's collections borrowed, not copied: only for an answer
    // made at once, on this thread.
    TrevixKit::AISpace borrowedAISpace() const;
    // None lets the send go; a text refuses it.
    KelvorPlatform::Task<std::optional<std::string>> confirmAISend(TrevixKit::AISpace::Send, TrevixKit::ResolvedRequest, std::string client,
                                                                   AIAllowance);
    // Stops the link at termination, without going through updateAILink.
    void stopAILink();
    // AI app setup (AppModelAISetup.cpp): none on success, else the text to show.
    std::optional<std::string> setClaudeDesktopEntry(bool add);
    std::optional<std::string> setCodexEntry(bool add);
    static std::filesystem::path claudeDesktopFolder();
    static std::filesystem::path codexConfigURL();
    TrevixMCP::ClientSetup mcpServerEntry() const;
    bool appInApplicationsFolder() const;
    std::filesystem::path bridgeProgram;   // the installed kelvortrevix-mcp; the shell sets it

    struct ScopeRows {
        std::vector<TrevixKit::KeyValue> globals;
        std::vector<TrevixKit::KeyValue> collection;
        std::vector<TrevixKit::KeyValue> environment;
    };
    void applyScriptVariables(const ScopeRows& before, const ScopeRows& after, const WriteBackTarget&);

    // Tabs and quitting.
    void openTab(Tab);
    void openItem(const std::string& itemID, const std::string& collectionID);
    void closeTab(const std::string& id, bool force);
    std::optional<std::string> tabID(const ItemTab&) const;
    void closeOtherTabs(const std::string& keeping);
    void continueClosing();
    std::vector<std::shared_ptr<ItemTab>> dirtyTabs() const;
    // The model's side of a quit request: true when the quit may go on. Refused while a disk
    // question waits (shown or dismissed), while git works (not a fetch), when the workspace
    // could not be saved (quitQuestion names what is unwritten) or when tabs hold unsaved
    // changes (quitQuestion names them). withoutGit: git was stopped for this quit and did not
    // end in time; it no longer holds the quit back. Decided at once, the save made here: for a
    // quit that must answer now (the desktop session's end) or whose save waits for nothing.
    bool shouldQuit(bool withoutGit = false);
    // The same, the save made through the store's thread (savePending) while the window goes
    // on; what came meanwhile (a question, git, an edited tab) is decided on when it is in.
    KelvorPlatform::Task<bool> mayQuit(bool withoutGit = false);

    // Saving tabs into collections.
    void saveTab(const std::shared_ptr<ItemTab>&);
    // The Save sheet's completion: the tab becomes a new item of the collection (in the folder).
    void saveTab(const std::shared_ptr<ItemTab>&, const std::string& name, const std::string& collectionID,
                 const std::optional<std::string>& folderID);
    // Save All at quit: saves every changed tab that belongs to an item; true when none is left
    // changed. Otherwise the first tab that no collection holds is selected and the error alert
    // names it.
    bool saveDirtyTabsForQuit();
    // Saves the dirty tabs of these items, each named by (collection id, item id) since copies
    // of one file share item ids; the names of the tabs saved, in strip order.
    std::vector<std::string> saveOpenTabs(const std::set<std::pair<std::string, std::string>>& items);

    // Item edits and new items. A change for an id that is not open is dropped, and so is one
    // that leaves what it touched as it was, byte for byte: it marks nothing to save and writes
    // nothing. changeSettings changes the collection's own fields (name, description, auth,
    // scripts, variables), changeItem an item's own fields (a folder's children are not its to
    // touch); each compares only that part, never the whole collection. changeCollection's
    // change, for the tree itself, says whether it changed anything; one that says nothing
    // counts as a change.
    void changeSettings(const std::string& id, const std::function<void(TrevixKit::Collection&)>& change);
    void changeItem(const std::string& collectionID, const std::string& itemID, const std::function<void(TrevixKit::Item&)>& change);
    void changeCollection(const std::string& id, const std::function<bool(TrevixKit::Collection&)>& change);
    template<class Change>
        requires std::is_void_v<std::invoke_result_t<Change&, TrevixKit::Collection&>>
    void changeCollection(const std::string& id, Change&& change)
    {
        changeCollection(id, std::function<bool(TrevixKit::Collection&)>([&](TrevixKit::Collection& collection) {
            change(collection);
            return true;
        }));
    }
    void changeEnvironment(const std::string& id, const std::function<void(TrevixKit::VariableEnvironment&)>& change);
    std::string newCollection(std::string name);
    void newRequest(const std::string& collectionID, const std::optional<std::string>& folderID);
    void newFolder(const std::string& collectionID, const std::optional<std::string>& folderID);
    void newEnvironment();
    void duplicateTab(const RequestTab&);
    void duplicateItem(const std::string& itemID, const std::string& collectionID);
    void duplicateCollection(const std::string& id);
    void duplicateEnvironment(const std::string& id);
    void applyRename(const PendingEdit&);

    // Watching and disk changes.
    void startWatching();
    // What startWatching does once the files are read.
    void useLoaded(LoadedSpace&);
    // Drops the marks of edits not yet saved: they belonged to the space being left.
    void forgetUnsavedState();
    // Collections and environments the user made while a space was being read, added to it.
    void keepMadeWhileReading(std::vector<TrevixKit::Collection>, std::vector<TrevixKit::VariableEnvironment>,
                              const std::set<std::string>& imports);
    void reloadFromDisk(bool force);
    // What the watcher saw change: the store reads and merges it on its own thread (see
    // storeThread), in its turn with saves; the window's thread only takes the result in. One
    // reading at a time.
    void rereadChangedFiles();
    // The whole reread git's end (a pull, a branch switch) or a repository's new choice of files
    // asks for, as reloadFromDisk(true) but on the store's thread in its turn, through the
    // commit point: the model takes the result in once it is ready, and the window goes on
    // meanwhile.
    void rereadWhole();
    // rereadWhole for a caller whose next step reads its result (a recovered pull's kept edits,
    // a save's retry, files chosen or brought in): resumes once the result is in the model, the
    // window's thread answering meanwhile. A space paused for git or being read has nothing to
    // read now (git's end or its reading reads it whole). False when the model or its open
    // space changed meanwhile: the caller then touches nothing of either.
    KelvorPlatform::Task<bool> rereadWholeTakenIn();
    void askDiskQuestion(DiskQuestion);
    void answerDiskQuestion(bool keepMine);
    void useDiskVersion(const TrevixKit::DiskConflict&);

    // The store's own thread: a reread reads, parses and merges there, on a copy of the store
    // that the window's thread then takes over. Its work waits for the store's turn (a save, a
    // reread, never both at once), so it runs in the order it was asked for.
    KelvorPlatform::WorkerPool& storeThread() { return *m_storeThread; }
    // Whether a save or a reread holds the store's turn.
    bool storeBusy() const { return m_storeTurns.busy(); }
    // The store's jobs mark their spans here; the window shows those that last (see StoreActivity).
    StoreActivity& storeActivity() { return m_storeActivity; }
    const StoreActivity& storeActivity() const { return m_storeActivity; }

    // Saving.
    void scheduleSave();
    // Writes what is pending at once, on this thread (a pass on the store's thread ends first,
    // waited for): only for a caller that can't wait for savePending.
    void saveWorkspace(bool retry);
    // What a save that a step waits for ended in: everything written (or left marked only for
    // the keyring, named by unsavedNames), a question about a file changed on disk, a failure
    // shown in errorMessage, or the model or its space gone meanwhile.
    enum class SaveEnd { written, asked, failed, gone };
    // What is pending written for a step that goes on from the result (a quit, a switch, git,
    // an export): in the store's turn, on a copy on the store's thread through the commit
    // point, as the delayed pass writes; a paused or an unread space's files as their pass
    // saves them. Edits made meanwhile are written by another pass before it ends.
    KelvorPlatform::Task<SaveEnd> savePending();
    // Whether saving what is pending now waits for the store's thread (a pass under way there,
    // or something for it to write); when not, saveWorkspace(true) costs no more than a look.
    bool saveMustWait() const;
    // Resumes once no save's retry is under way (see endSavePass). False when the model ended.
    KelvorPlatform::Task<bool> retriesSettled();
    void loadSecrets();
    // Fills the empty secret rows of environments, globals and collections from what the
    // keyring holds, and notes the secret values as read.
    void useSecrets(const TrevixKit::SecretValues&);
    void saveLocalValues();
    void resetLocalValue(const std::string& name, const std::string& owner);
    // The dirty tabs of the item go back to its stored content; with a collection id, only
    // the tab of that collection's item (copies of one file share item ids).
    void revertOpenTab(const std::string& itemID, const std::optional<std::string>& collectionID = std::nullopt);
    // Whether something is left unwritten: frozen keys or marks a pass could not clear.
    std::vector<std::string> unsavedNames() const;

    // ---- Live connections and gRPC (AppModelConnections.cpp, AppModelGRPC*.cpp) ----
    using TransportFactory = std::function<std::shared_ptr<TrevixKit::ConnectionTransport>(TrevixKit::Connection::Kind)>;
    // Every connection session asks it for a fresh transport at each attempt, so a
    // replacement reaches open tabs at their next attempt.
    Observed<TransportFactory, Notify::always> connectionTransport;

    std::shared_ptr<TrevixKit::ConnectionTransport> makeTransport(TrevixKit::Connection::Kind);
    // A tab whose session and callbacks are wired to this model.
    std::shared_ptr<ConnectionTab> makeConnectionTab(std::string name, TrevixKit::Connection connection,
                                                     std::vector<TrevixKit::Event> events);
    void newConnectionTab(TrevixKit::Connection::Kind);
    void addConnection(TrevixKit::Connection::Kind, const std::string& collectionID, const std::optional<std::string>& folderID);
    void connect(const std::shared_ptr<ConnectionTab>&);
    void sendConnectionMessage(const std::shared_ptr<ConnectionTab>&);
    void connectOrSend(const std::shared_ptr<ConnectionTab>&);
    void endAllConnections();
    bool hasActiveConnections() const;
    // The transports of the current attempts, in strip order; then every connection ends.
    std::vector<std::shared_ptr<TrevixKit::ConnectionTransport>> prepareConnectionsForQuit();
    // Open or reconnecting: the state of the first tab of the collection's item; none otherwise.
    std::optional<TrevixKit::ConnectionSession::State> connectionState(std::string_view collectionID, std::string_view itemID) const;
    EffectiveAuth effectiveAuth(const ConnectionTab&) const;
    // The code sheet's snippet of the tab's connection for a target, with the tab's variables,
    // authorization, call kind, the space's proto folder and its certificate choice.
    std::string connectionCode(ConnectionTab&, TrevixKit::ConnectionCodeGenerator target);
    // The collection's name and the folders that hold the tab's item, outermost first.
    std::vector<std::string> breadcrumb(const ItemTab&) const;

    // gRPC definitions: true when the tab ends with a current definition.
    KelvorPlatform::Task<bool> loadGRPCDefinition(std::shared_ptr<ConnectionTab>, bool force);
    std::optional<std::string> grpcDefinitionKey(ConnectionTab&);
    // protoc beside the application, in ../libexec/kelvortrevix/, else the one on PATH.
    static std::filesystem::path protocExecutableURL();
    std::filesystem::path protoFolder() const;
    // gRPC calls and their scripts.
    void startGRPCCall(const std::shared_ptr<ConnectionTab>&);
    void sendGRPCMessage(const std::shared_ptr<ConnectionTab>&);
    KelvorPlatform::Task<std::vector<TrevixKit::TestResult>> runGRPCScript(TrevixKit::Event::Listen, TrevixKit::GRPCScriptCall,
                                                                           KelvorPlatform::UUID runID,
                                                                           std::optional<std::int64_t> messageNumber,
                                                                           std::shared_ptr<ConnectionTab>);
    void grpcMessageReceived(const TrevixKit::GRPCMessage&, std::int64_t entryID, ConnectionTab&);
    void grpcCallEnded(ConnectionTab&, TrevixKit::ConnectionSession::CallResult, TrevixKit::ConnectionEnding);
    // .proto files of the space and the example message.
    KelvorPlatform::Task<void> importProtoFiles(std::shared_ptr<ConnectionTab>, bool folder);
    void addImportedProtoFiles(const std::vector<std::filesystem::path>& chosen, bool folder, const std::shared_ptr<ConnectionTab>&);
    // The relative paths copied into the proto folder, sorted; throws the file error.
    std::vector<std::string> copyProtoFiles(const std::vector<std::filesystem::path>& chosen, bool folder);
    static bool declaresService(const std::filesystem::path& file);
    void removeProtoFile(const std::string& relativePath, const std::shared_ptr<ConnectionTab>&);
    KelvorPlatform::Task<void> useExampleMessage(std::shared_ptr<ConnectionTab>);
    // The client certificate chosen on this computer (its keyring reference).
    std::optional<std::string> grpcClientIdentity(ConnectionTab&);
    void setGRPCClientIdentity(std::optional<std::string> reference, ConnectionTab&);

private:
    class ConnectionHost;
    void installConnections();
    // Inserts a new item (into the folder), shows it in the sidebar and opens it.
    void insertAndOpen(TrevixKit::Item, const std::string& collectionID, const std::optional<std::string>& folderID);
    // Tasks that start later take the model's alive flag: they do nothing once it is gone.
    void reloadDefinitionLater(const std::shared_ptr<ConnectionTab>&);
    KelvorPlatform::Task<void> reloadDefinition(std::shared_ptr<bool> alive, std::shared_ptr<ConnectionTab>);
    KelvorPlatform::Task<void> runGRPCStart(std::shared_ptr<bool> alive, std::shared_ptr<ConnectionTab>);
    void prepareGRPCCall(ConnectionTab&, TrevixKit::GRPCCallKind);
    // Opening a connection or sending one of its messages while the keyring hasn't given its
    // values: true when nothing it uses waits for the keyring; otherwise the keyring is asked
    // again and the step taken again once it answers, or refused if it still doesn't.
    enum class LiveStep { connect, send };
    bool secretsReadyFor(const std::shared_ptr<ConnectionTab>&, LiveStep);
    // The secret variable the step would use whose value the keyring hasn't given, if any.
    std::optional<std::string> unreadSecretOf(const ConnectionTab&, LiveStep) const;
    KelvorPlatform::Task<void> retryAfterLateSecrets(std::shared_ptr<bool> alive, std::weak_ptr<ConnectionTab>, LiveStep);
    // The refusal of a step that would have used the unread secret `name`.
    static std::string unreadSecretRefusal(const std::string& name, LiveStep, bool grpc);
    KelvorPlatform::Task<void> runMessageScript(std::shared_ptr<bool> alive, std::weak_ptr<ConnectionTab>, KelvorPlatform::UUID runID,
                                                TrevixKit::ScriptMessage, std::int64_t number, std::int64_t entryID);
    KelvorPlatform::Task<void> runAfterResponse(std::shared_ptr<bool> alive, std::weak_ptr<ConnectionTab>, KelvorPlatform::UUID runID,
                                                TrevixKit::ConnectionSession::CallResult, TrevixKit::ConnectionEnding);
    TrevixKit::GRPCScriptCall grpcScriptCall(const ConnectionTab&) const;
    std::shared_ptr<ConnectionHost> m_connectionHost;
    std::shared_ptr<KelvorPlatform::IoRuntime> m_connectionRuntime;
    // Composed messages of Collection v3 items go into their stored items once typing pauses
    // (saveDelay after the last key, then the save pass runs at once, when the delayed save
    // would have), so a key copies no large message and tells no collection observer. Every
    // write, read for a save, close, send, reload or item switch takes them in first.
    void composedMessageChanged(const std::shared_ptr<ConnectionTab>&);
    void composedMessagesDue();
    // Writes the waiting messages into their items; true when one was written.
    bool storeComposedMessages();
    std::vector<std::shared_ptr<ConnectionTab>> m_unstoredMessages;   // held until written
    KelvorPlatform::TimePoint m_messagesDue {};
    KelvorPlatform::TimerHandle m_messagesTimer;
    // ---- end of live connections and gRPC ----

public:
    // ---- Spaces, moves, renames and deletes, export and import ----

    // One place of the Move To menu; its identity is the collection id, "/" and the folder id.
    struct MoveTarget {
        std::string collectionID;
        std::optional<std::string> folderID;
        std::string name;
        int depth = 0;
        bool isOpen = true;
        std::string id() const { return collectionID + "/" + folderID.value_or(""); }
        bool operator==(const MoveTarget&) const = default;
    };

    Observed<std::optional<ChooseFilesRequest>> chooseFiles;

    // Spaces. Refusals and failures go to errorMessage; questions to switchTarget and missingSpace.
    void switchSpace(const Space& target);
    void openSpace(const Space& target, bool saving);
    void chooseSpaceFolder(const std::optional<std::filesystem::path>& startingAt);
    void openFolderAsSpace(const std::filesystem::path& folder);
    void locateSpaceFolder(const Space& missing);
    void prepareSpaceFolder(const std::filesystem::path& folder, const std::optional<Space>& changing,
                            const std::vector<std::string>& alsoTicked);
    void addTeamSpace(const ChooseFilesRequest& answer);
    void syncChosenFiles();
    void refuseNewerFormat();

    // Moving items.
    std::optional<std::string> moveProblem(const std::string& itemID, const std::string& collectionID,
                                           const std::string& targetCollectionID) const;
    std::vector<MoveTarget> moveTargets(const std::string& itemID, const std::string& collectionID) const;
    void moveItem(const std::string& itemID, const std::string& collectionID, const std::string& targetCollectionID,
                  const std::optional<std::string>& folderID, const std::optional<std::string>& before);

    // Renames and deletes: what they do to files, and a confirmed delete.
    std::optional<std::string> renameNote(const PendingEdit&) const;
    std::optional<std::string> deleteNote(const PendingEdit&) const;
    void applyDelete(const PendingEdit&);

    // Export and import.
    void exportCollectionV21(const std::string& id);
    void exportEnvironment(const std::string& id);
    void saveExportFile(std::string bytes, const std::string& name, const std::optional<std::string>& message);
    void exportCollectionV3Folder(const std::string& id);
    std::string exportPanelMessage(const TrevixKit::Collection&) const;
    // What is pending is saved first (savePending): a repository's kept folder goes out as the model shows it.
    KelvorPlatform::Task<bool> exportCollectionV3(std::string id, std::filesystem::path destination);
    void chooseCollectionV3Folders();
    void importCollectionV3Folder(const std::vector<std::filesystem::path>& folders);
    void addImported(TrevixKit::ImportedItem);
    // Before addImported of a large collection: its name set apart and its files made on
    // workers, so that adding it only puts them in place. A smaller import comes back as it was.
    KelvorPlatform::Task<TrevixKit::ImportedItem> prepareImported(TrevixKit::ImportedItem);
    // Whether rendering and writing the collection's files takes longer than a frame.
    static bool isLargeCollection(const TrevixKit::Collection&);
    static std::optional<std::string> importSummary(const std::string& name, const std::vector<std::string>& issues);
    static std::vector<std::string> importNotes(const TrevixKit::CollectionV3::Imported&);

    // ---- end of spaces, moves, renames and deletes, export and import ----

    // ---- Token move (AppModelMoveToken.cpp) ----
    // Moving written tokens into secret variables (the move-token sheet).
    std::vector<TrevixKit::WrittenSecrets::Finding> tokenFindings(const std::string& itemID) const;
    std::vector<std::optional<std::string>> tokenValues(const std::string& itemID) const;
    std::vector<std::string> suggestedTokenNames(const std::string& itemID, const std::optional<std::string>& environmentID) const;
    std::optional<TrevixKit::VariableEnvironment> tokenEnvironment(const std::optional<std::string>& id) const;
    std::optional<std::string> otherValueHolder(const std::string& name, const std::optional<std::string>& token,
                                                const std::optional<std::string>& environmentID) const;
    bool isVariableNameTaken(const std::string& name, const std::optional<std::string>& token,
                             const std::optional<std::string>& environmentID) const;
    void moveTokens(const std::string& itemID, std::vector<std::string> names, const std::optional<std::string>& environmentID);
    // ---- end of token move ----

    // ---- Quitting and terminating (AppModelQuit.cpp) ----

    // The quit's last step, once shouldQuit() let it through: none when no connection is live,
    // and the quit is answered now; otherwise every connection ends at once, and the task
    // closes the transports of their attempts together. The quit is answered when it ends.
    std::optional<KelvorPlatform::Task<void>> endConnectionsForQuit();
    // The same, for a quit that stops waiting at some point: how many of the transports are
    // still closing, counted down as each close ends.
    struct QuitClosing {
        KelvorPlatform::Task<void> closed;
        std::shared_ptr<const std::size_t> unfinished;
    };
    std::optional<QuitClosing> closeConnectionsForQuit();
    // The application is terminating: the AI link stops, every connection ends, then what is
    // pending is written.
    void terminate();

    // ---- end of quitting and terminating ----

private:
    KelvorPlatform::Task<MCPLink::Answer> answerAISend(MCPLink::Call);
    // The secret values of a snapshot this model just took, collected again only once something
    // they come from has been written since the last time (AppModelAI.cpp).
    std::shared_ptr<const TrevixKit::SecretMask> aiSecrets(const TrevixKit::AISpace& snapshot) const;
    struct AISecretsCache {
        std::vector<std::uint64_t> key;
        std::shared_ptr<const TrevixKit::SecretMask> mask;
    };
    mutable AISecretsCache m_aiSecrets;
    KelvorPlatform::Task<std::optional<std::string>> approveAISend(TrevixKit::AISpace::Send, std::optional<std::string> baseline,
                                                                   std::string client, AIAllowance, TrevixKit::ResolvedRequest);
    KelvorPlatform::Task<void> runTabSend(std::shared_ptr<RequestTab> tab);
    KelvorPlatform::Task<void> delayedSave();
    KelvorPlatform::Task<void> savePass();
    // What is marked, written here at once: the pass of a space paused for git (its edits kept
    // in the local folder) or being read (nothing), and a save that can't wait (saveWorkspace).
    void saveHere(bool retry);
    // A pass planned and written on the store's thread, on a copy of the store that this
    // thread then takes over; the marks of what it writes are taken with their copies, so an
    // edit made meanwhile is marked again and saved by the next pass.
    struct SaveJob;
    KelvorPlatform::Task<void> saveOnStoreThread(std::weak_ptr<bool> alive);
    // The pass on the store's thread, if any, ended (waited for, or run here) and taken in:
    // whatever writes or rereads the store on this thread calls it first.
    void settleSave();
    void finishSave(SaveJob&);
    std::shared_ptr<SaveJob> m_saveUnderWay;
    KelvorPlatform::Task<SaveEnd> savePending(std::weak_ptr<bool> alive);
    // Whether a collection, environment, removal or the history waits for a pass to write it.
    bool hasPendingWrites() const;
    // The model's counts of changes to what a pass writes.
    std::uint64_t savedWrites() const;
    // The quit's checks before its save: none when the save comes next, else the answer; and
    // what the save left decides after it.
    std::optional<bool> quitAnswerBeforeSaving(bool withoutGit);
    KelvorPlatform::Task<bool> mayQuit(bool withoutGit, std::weak_ptr<bool> alive);
    bool quitAnswerAfterSaving();
    KelvorPlatform::Task<TrevixKit::ScriptOutput> runScripts(std::vector<std::string> scripts, TrevixKit::ScriptInput input);
    std::vector<std::string> scripts(const TrevixKit::Event::Listen&, const SendDraft&,
                                     const std::optional<TrevixKit::Collection>&) const;
    std::optional<std::string> logScriptOutput(const TrevixKit::ScriptOutput&);
    std::optional<std::string> activeEnvironmentName() const;
    void trimConsole();
    void recordSendEntry(const SendDraft&, const std::string& historyName, const TrevixKit::HTTPResponse*);
    void showNextQuestionLater();
    void closeTabAt(std::size_t index);

    Services m_services;
    std::shared_ptr<TermsAcceptance> m_terms;
    std::shared_ptr<TrevixKit::HTTPClient> m_client;
    std::shared_ptr<MockLink> m_mocks;
    std::shared_ptr<AILink> m_ai;
    std::shared_ptr<RepositoryLayer> m_repository;
    Observed<std::optional<std::string>> m_activeEnvironmentID;
    Observed<bool> m_aiAccess {false};
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    mutable bool m_readingSecretsSoon = false;
    // An unlock prompt is up: other reads meanwhile don't raise another.
    bool m_askingUnlock = false;
    // Spaces, export and import.
    Panels& panels() const;
    std::shared_ptr<TrevixKit::WorkspaceFiles> makeFiles(const Space&) const;
    static void keepSecretsOfPersonalSpace(const Space&, TrevixKit::WorkspaceFiles&);
    // A collection or environment whose secret values a save pass couldn't give the keyring:
    // unsaved, or kept in its own file.
    struct SecretsWait {
        std::string id;
        std::string name;
        bool inOwnFile = false;
    };
    // Says once for each, while it waits, why it stays unsaved or where its values are.
    void tellSecretsWait(const std::vector<SecretsWait>& waiting, bool alert);
    // The end of a save pass of either kind: what changed on disk meanwhile read and saved again
    // (`rereadAndRetry`), else its failure said (`failed`, its description) or the kept edits
    // dropped, and the secrets that wait told.
    void endSavePass(bool rereadAndRetry, const std::optional<std::string>& failed, const std::vector<SecretsWait>& waiting);
    // A save whose caller decides from its result on return (saveWorkspace: a quit, a switch,
    // git) is under way: its retry is made at once, on this thread.
    bool m_retryAtOnce = false;
    // A pass's retry when nobody waits on this thread: the disk's versions read whole on the
    // store's thread, then what is still unsaved saved again over them.
    KelvorPlatform::Task<void> rereadAndSaveAgain(std::weak_ptr<bool> alive);
    std::size_t m_savingAgain = 0;
    std::vector<KelvorPlatform::Resolver<void>> m_savedAgainWaiters;
    void installWatcher();
    // Reads the opened space's store on the worker pool, then puts it and its contents in the
    // model, unless another opening came first.
    void readSpace(std::shared_ptr<TrevixKit::WorkspaceFiles> store, std::shared_ptr<RepositoryLayer> layer);
    KelvorPlatform::Task<void> runReadSpace(std::shared_ptr<TrevixKit::WorkspaceFiles> store, std::shared_ptr<RepositoryLayer> layer,
                                            std::vector<TrevixKit::Collection> old, std::weak_ptr<bool> alive);
    std::shared_ptr<TrevixKit::WorkspaceFiles> m_storeBeingRead;   // the latest opening's
    // The item of a Collection v3 collection; none for other collections or a missing item.
    std::optional<TrevixKit::Item> v3Item(const PendingEdit::ItemTarget&) const;
    KelvorPlatform::Task<void> runChooseSpaceFolder(std::optional<std::filesystem::path> startingAt, std::weak_ptr<bool> alive);
    KelvorPlatform::Task<void> runLocateSpaceFolder(Space missing, std::weak_ptr<bool> alive);
    // A switch's save waited for, then the switch going on to the latest space asked for.
    KelvorPlatform::Task<void> runOpenSpace(std::shared_ptr<TrevixKit::WorkspaceFiles> store, std::weak_ptr<bool> alive);
    // Whether what the switch's save left lets the old space go (else it has shown why).
    bool saveLetsSpaceGo();
    // Steps 4 to 14 of a switch: the old space's watcher, tabs, git and mocks go, the new one is read.
    void leaveSpaceFor(const Space& target);
    // The tabs whose unsaved changes the user let go with the switch under way.
    std::vector<std::weak_ptr<ItemTab>> m_switchDrops;
    void noteSwitchDrops();
    KelvorPlatform::Task<void> runPrepareSpaceFolder(std::filesystem::path folder, std::optional<Space> changing,
                                                     std::vector<std::string> alsoTicked, std::filesystem::path git,
                                                     std::weak_ptr<bool> alive);
    KelvorPlatform::Task<void> runSaveExportFile(std::string bytes, SavePanelRequest request, std::weak_ptr<bool> alive);
    KelvorPlatform::Task<void> runExportCollectionV3Folder(std::string id, SavePanelRequest request, std::weak_ptr<bool> alive);
    KelvorPlatform::Task<void> runChooseCollectionV3Folders(OpenPanelRequest request, std::weak_ptr<bool> alive);
    // Once the space's reread has taken in Collection v3 folders just chosen (their repository
    // paths): the collections shown, those folders' rows open.
    KelvorPlatform::Task<void> showAddedFolders(std::vector<std::string> added);
    bool m_refusingNewerFormat = false;
    bool m_lastSaveFailed = false;   // the last save pass met an error it showed
    // A large import's files made by prepareImported, for the addImported that follows.
    struct PreparedCollection;
    std::shared_ptr<PreparedCollection> m_preparedImport;
    // Items whose secret values wait for the keyring, unsaved, and the user was told so.
    std::set<std::string> m_toldSecretsWait;
    // A reading of the watched folders on a worker, and whether changes were seen meanwhile.
    bool m_rereading = false, m_rereadAgain = false, m_rereadWhole = false;
    // Those awaiting a whole reread (rereadWholeTakenIn): answered by the first whole reading
    // that begins after they asked, once its result is in.
    std::vector<KelvorPlatform::Resolver<void>> m_wholeRereadWaiters;
    KelvorPlatform::Task<void> runReread(std::weak_ptr<bool> alive);
    // One reading on the store's thread and, unless the store or the model changed meanwhile,
    // its result taken in; false when it must be read again.
    struct RereadInput;
    struct Reread;
    KelvorPlatform::Task<bool> rereadOnStoreThread(std::shared_ptr<TrevixKit::WorkspaceFiles> store, std::weak_ptr<bool> alive, bool whole);
    // The model's collections, environments and globals copied a frame's worth at a time;
    // none when the space changed or its files were paused meanwhile.
    KelvorPlatform::Task<std::shared_ptr<RereadInput>> copyForReread(std::shared_ptr<TrevixKit::WorkspaceFiles> store,
                                                                    std::weak_ptr<bool> alive);
    std::uint64_t rereadWrites() const;
    // Whether the model lives and `store` is still its open space's, neither being read anew nor
    // paused for git: what a reread began may go on. Looks at nothing else once the model is gone.
    bool rereadMayGoOn(const std::weak_ptr<bool>& alive, const TrevixKit::WorkspaceFiles* store) const;
    // A reread's result merged into the model: tabs, dirty marks, questions.
    void applyReread(Reread&);
    // A save, a reread: one at a time, in the order asked.
    KelvorPlatform::Turns m_storeTurns;
    StoreActivity m_storeActivity {m_services.executor};
    // A large collection's copy: taken here a slice at a time, given new IDs and written on
    // workers, listed once its files are whole.
    KelvorPlatform::Task<void> runDuplicate(std::string id, std::weak_ptr<bool> alive);
    void reloadFromDisk(bool force, TrevixKit::FolderScan* scanned);
    // The one way a job's copy of the store becomes the store, on this thread: taken over whole
    // while the store is as it was copied (its generation); else, when the job wrote files
    // (`merge`: what it wrote, by collection and environment), what it knows of those merged
    // into the store, whose other records stay; else dropped, for the job to run again.
    enum class Committed { whole, merged, stale, gone };
    struct StoreUnits {
        std::set<std::string> collections, environments;
    };
    Committed commitStore(const std::shared_ptr<TrevixKit::WorkspaceFiles>& store, std::unique_ptr<TrevixKit::WorkspaceFiles> changed,
                          const StoreUnits* merge);
    // Last, so it goes first: its jobs hold nothing of the model.
    std::unique_ptr<KelvorPlatform::WorkerPool> m_storeThread = std::make_unique<KelvorPlatform::WorkerPool>(1);
};

} // namespace KelvorTrevix
