#pragma once
#include <KelvorTrevix/model/app/AppModelLinks.h>
#include <KelvorTrevix/model/app/Observed.h>
#include <KelvorTrevix/model/app/Space.h>
#include <KelvorTrevix/model/git/GitCredentials.h>
#include <KelvorTrevix/model/git/GitGate.h>
#include <TrevixKit/connections/Connection.h>
#include <TrevixKit/execution/WrittenSecrets.h>
#include <TrevixKit/git/CommitFile.h>
#include <TrevixKit/git/FoundFile.h>
#include <TrevixKit/git/GitBranch.h>
#include <TrevixKit/git/GitCommit.h>
#include <TrevixKit/git/GitFailure.h>
#include <TrevixKit/git/GitRepository.h>
#include <TrevixKit/git/GitStatus.h>
#include <TrevixKit/merge/CollectionFileChanges.h>
#include <TrevixKit/merge/FieldDiff.h>
#include <TrevixKit/merge/PullState.h>
#include <TrevixKit/storage/WorkspaceFiles.h>
#include <platform/Executor.h>
#include <platform/Task.h>
#include <platform/UUID.h>

#include <boost/asio/io_context.hpp>

#include <array>
#include <chrono>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace TrevixKit {
class SecretStore;
}

namespace KelvorTrevix {

class AppModel;
class GitItemIndex;

// One row of the changes list: a request, folder, collection, environment or other file,
// however many files it spans.
struct ChangeRow {
    enum class Kind { request, folder, collection, environment, other };

    std::string id;   // the item's id; an other row's path
    Kind kind = Kind::other;
    TrevixKit::GitChange::Kind letter = TrevixKit::GitChange::Kind::modified;
    std::string name;
    std::string place;
    std::optional<std::string> collectionID;
    std::optional<std::string> method;
    std::optional<TrevixKit::ConnectionKind> connection;
    std::vector<std::string> paths;               // space paths, in status order
    std::vector<TrevixKit::ItemChange> items;     // item changes of a chosen collection file

    bool operator==(const ChangeRow&) const = default;
};

// A failure shown in the problem sheet.
struct GitProblem {
    enum class Kind { upstreamName, sshRefused, signIn, protectedBranch, hostKeyMismatch, other };

    KelvorPlatform::UUID id = KelvorPlatform::UUID::random();
    Kind kind = Kind::other;
    // The branch and its upstream of an upstreamName problem.
    std::string branch;
    std::string upstream;
    std::string title;
    std::string message;
    std::string output;   // git's words, URL passwords hidden
    bool canRetry = false;
    // The message introduces the output ("Here is what git said:"), so the sheet shows it at once.
    bool outputIntroduced = false;
};

// The last operation that failed, kept until an operation succeeds: the toolbar shows it after
// its problem sheet has gone, and shows the problem again on a press.
struct GitFailureNote {
    GitLink::Operation operation = GitLink::Operation::fetch;
    GitProblem problem;
    // What Try Again does; empty when the problem offers none.
    std::function<void()> retry;
};

// The git state of the open space: status, change rows, commits, branches, notices and
// problems, observed by the git views; and every git operation, one at a time.
//
// Confined to the application model's executor. Git runs on the worker pool, one step at a
// time per repository through the model's gate; every wait is on the executor's clock. Work
// that suspends notes `generation` first and stores nothing once a reset happened meanwhile.
class GitModel : public std::enable_shared_from_this<GitModel> {
public:
    using State = GitLink::State;
    using Operation = GitLink::Operation;

    struct SwitchRequest {
        TrevixKit::GitBranch target;
        // What happens to the changes not committed; the sheet offers bring first.
        TrevixKit::SwitchMode mode = TrevixKit::SwitchMode::bring;

        std::string id() const { return target.id(); }
    };
    struct BranchDeletion {
        std::string name;
        std::string message;
        bool loses = false;
    };

    struct Options {
        // Where git is; none when it is not installed.
        std::function<std::optional<std::filesystem::path>()> findGit = TrevixKit::GitTool::findExecutable;
        // The askpass program; by default beside this program or in its libexec folder.
        std::optional<std::filesystem::path> askPassProgram;
        // Serves the askpass link; none: git gets no answers.
        boost::asio::io_context* io = nullptr;
        // Remembered sign-ins (the keyring in the application).
        std::shared_ptr<TrevixKit::SecretStore> signIns;
        // Added to every git run (tests give git a home of their own).
        std::map<std::string, std::string> environment;
        // Shows a file selected in the file manager (the shell: FileManager1, else xdg-open).
        std::function<void(const std::filesystem::path&)> reveal;
        // How long a network step may receive nothing before it ends as a failure: a check
        // nobody asked for, and a step the user asked for (fetch, pull, push, clone).
        std::chrono::milliseconds checkIdleLimit = std::chrono::seconds(60);
        std::chrono::milliseconds stepIdleLimit = std::chrono::minutes(5);
    };

    // One changed file of a commit as the commit page lists it.
    struct CommitEntry {
        TrevixKit::CommitFile file;
        std::string name;
        std::optional<std::vector<TrevixKit::FieldChange>> changes;
        // The changes are read when the entry is shown (entryChanges), not with the list: a
        // commit of a whole space lists 100,000 files.
        bool later = false;
    };

    static constexpr auto debounce = std::chrono::milliseconds(300);
    static constexpr auto backgroundFetchInterval = std::chrono::seconds(300);
    static constexpr auto activationThreshold = std::chrono::seconds(60);
    static constexpr auto noticeDuration = std::chrono::seconds(5);
    static constexpr auto fetchPoll = std::chrono::milliseconds(100);
    static constexpr int commitLimit = 100;

    static std::shared_ptr<GitModel> create(AppModel& app, Options options);
    ~GitModel();
    GitModel(const GitModel&) = delete;
    GitModel& operator=(const GitModel&) = delete;

    // ---- Observed state
    Observed<State> state {State::none};
    Observed<std::optional<TrevixKit::GitRepository>, Notify::always> repository;
    Observed<TrevixKit::GitStatus> status;
    Observed<std::optional<TrevixKit::GitRepository::Remote>> remote;
    Observed<std::vector<ChangeRow>> rows;
    Observed<std::set<std::string>> included;
    Observed<std::vector<TrevixKit::GitCommit>> commits;
    Observed<std::set<std::string>> unpushed;
    Observed<std::int64_t> changesOutside {0};
    Observed<std::int64_t> refreshesStarted {0};
    Observed<std::int64_t> refreshesDone {0};
    Observed<std::int64_t> refreshesSkipped {0};
    Observed<std::optional<std::string>> refreshProblem;
    Observed<std::optional<Operation>> lastSkippedFor;
    Observed<std::int64_t> codeCommits {0};
    Observed<std::int64_t> commitsNotShown {0};
    Observed<std::vector<TrevixKit::FoundFile>> newFiles;
    Observed<std::string> summary;
    Observed<std::string> details;
    Observed<std::optional<Operation>> operation;
    Observed<std::vector<TrevixKit::GitBranch>> branches;
    Observed<bool> canSwitchBranch {false};
    // Not checked; checked while there was no HEAD (inner none); or the HEAD checked.
    Observed<std::optional<std::optional<std::string>>> checkedHead;
    Observed<std::optional<SwitchRequest>, Notify::always> switchRequest;
    Observed<bool> showsNewBranch {false};
    Observed<std::optional<BranchDeletion>, Notify::always> deleteRequest;
    Observed<std::map<std::string, std::vector<TrevixKit::FileHistoryEntry>>> histories;
    Observed<std::map<std::string, TrevixKit::GitCommit>> openedCommits;
    Observed<std::map<std::string, std::string>> resolvedInLastPull;
    Observed<std::optional<std::string>> notice;
    Observed<std::optional<GitProblem>, Notify::always> problem;
    Observed<std::optional<GitFailureNote>, Notify::always> lastFailure;
    Observed<std::optional<bool>> identityRequest;
    Observed<std::set<std::string>> tokensAllowed;
    // Written tokens and passwords that the check at a commit found in the files and the open
    // collections lack (another editor wrote them): warned about like the collections' own, so
    // that a refused commit always shows its warning with Commit Anyway. Replaced for a row's
    // keys at each of its commits; kept only for changed keys.
    Observed<std::map<std::string, std::vector<TrevixKit::WrittenSecrets::Finding>>> fileSecrets;
    // On the executor's clock.
    Observed<std::optional<KelvorPlatform::TimePoint>> lastFetch;
    Observed<std::optional<std::string>> fetchProblem;
    Observed<std::map<std::string, TrevixKit::GitChange::Kind>> letters;
    Observed<std::set<std::string>> changedContainers;
    Observed<std::optional<Space>> space;
    Observed<std::optional<TaskRef>> refreshTask;
    Observed<bool> reading {false};
    Observed<bool> readAgain {false};
    Observed<bool> refreshAfterOperation {false};
    Observed<std::int64_t> generation {0};
    Observed<std::optional<TaskRef>> timer;
    Observed<std::optional<TaskRef>> noticeTask;
    Observed<std::optional<TaskRef>> fetchTask;
    Observed<bool> fetchIsInteractive {false};
    Observed<std::function<void()>, Notify::always> retry;

    const std::shared_ptr<Credentials>& credentials() const { return m_credentials; }
    // How git is found and what every run adds (a clone outside the model uses them too).
    const Options& options() const { return m_options; }
    // None once the application model is gone.
    AppModel* app() const { return m_app; }
    KelvorPlatform::Executor& executor() const { return m_executor; }

    // ---- Binding
    void open(const Space& space);
    void reset();
    void showNotice(const std::string& text);
    void setChosenFiles(const std::vector<std::string>& files);
    void dropNewFiles(const std::set<std::string>& paths);
    bool canDiscard() const;
    static bool isInsideWorkTree(const std::filesystem::path& folder);
    // The application model is going away: everything stops and nothing is touched again.
    void close();

    // ---- Refresh and background fetch
    KelvorPlatform::Task<void> refresh(bool during);
    void scheduleRefresh();
    void fetch(bool interactive);
    void startBackgroundFetch();
    void appDidBecomeActive();

    // ---- Change rows
    KelvorPlatform::Task<std::vector<ChangeRow>> changeRows(TrevixKit::GitStatus status, TrevixKit::GitRepository repository);
    ChangeRow makeRow(const TrevixKit::WorkspaceFiles::FileUnit& unit, const std::string& path, TrevixKit::GitChange::Kind letter,
                      const std::optional<std::string>& name) const;
    static std::string fileName(std::string_view path);
    // The chosen Collection v3 folder holding a space path and the owner of the path inside it.
    std::optional<std::pair<std::string, TrevixKit::CollectionV3::Owner>> v3Item(std::string_view path) const;
    std::optional<std::string> methodInPull(const std::string& path) const;
    static TrevixKit::GitChange::Kind containerLetter(const std::vector<std::pair<TrevixKit::GitChange::Kind, bool>>& pairs);
    std::set<std::string> containers(const std::vector<ChangeRow>& rows) const;
    static std::vector<std::string> warningKeys(const ChangeRow& row);

    // ---- Item files, item histories of repositories with chosen files, field rows
    // (GitModelItemFiles.cpp)
    // The space path of the file that holds an item, collection or environment.
    std::optional<std::string> itemFile(const std::string& id) const;
    // The same, from the store's answer for the id's file (WorkspaceFiles::fileURL).
    std::optional<std::string> itemFile(const std::string& id, const std::optional<std::filesystem::path>& file) const;
    // The history of an item of a repository with chosen files, newest first; never fails.
    KelvorPlatform::Task<std::vector<TrevixKit::FileHistoryEntry>> chosenFilesHistory(std::string id,
                                                                                      TrevixKit::GitRepository repository);
    // The labelled field changes of a chosen file between two versions; none when they can't
    // be compared.
    std::optional<std::vector<TrevixKit::FieldChange>> fieldChanges(const std::optional<std::string>& before,
                                                                    const std::optional<std::string>& after,
                                                                    const std::string& path) const;
    static std::vector<TrevixKit::FieldChange> fieldRows(const TrevixKit::ItemChange& change);
    // The name in its file of a Collection v3 folder or request the open collections lack.
    KelvorPlatform::Task<std::optional<std::string>> v3ItemName(std::string path, TrevixKit::WorkspaceFiles::FileUnit unit,
                                                                TrevixKit::GitRepository repository);

    // ---- Item changes, histories and commits (GitModelItems.cpp)
    KelvorPlatform::Task<std::vector<TrevixKit::FieldChange>> uncommittedChanges(ChangeRow row);
    KelvorPlatform::Task<std::vector<TrevixKit::FileHistoryEntry>> history(std::string id);
    KelvorPlatform::Task<std::optional<std::vector<TrevixKit::FieldChange>>> historyChanges(TrevixKit::FileHistoryEntry entry);
    void revealInFileManager(const std::string& path) const;
    // A listed or opened commit; its paths are shared with the model's (a page that shows a
    // commit of a whole space asks for it on every change of the lists).
    std::optional<TrevixKit::GitCommit> commit(const std::string& id) const;
    void openCommit(const TrevixKit::GitCommit& commit);
    // None only when the asking task was cancelled.
    KelvorPlatform::Task<std::optional<std::vector<CommitEntry>>> changes(TrevixKit::GitCommit commit);
    // The field changes of an entry listed for later; none when neither version can be read.
    KelvorPlatform::Task<std::optional<std::vector<TrevixKit::FieldChange>>> entryChanges(TrevixKit::GitCommit commit, CommitEntry entry);

    // ---- Secret warnings and new files
    using SecretFindings = std::map<std::string, std::vector<TrevixKit::WrittenSecrets::Finding>>;
    // The one rule of a written token or password: the findings of the collections, each under
    // its item's id (the collection's id for its own authorization), kept only for keys that
    // `letters` holds as changed and not deleted. The warnings, the commit check and the check
    // of the files at a commit all come from it.
    static SecretFindings writtenSecrets(const std::vector<TrevixKit::Collection>& collections,
                                         const std::map<std::string, TrevixKit::GitChange::Kind>& letters);
    // The rule over the open collections, with what the files held at a commit (`fileSecrets`).
    // A few changes are looked through at once; more are looked through a slice at a time, and
    // meanwhile this is what was found before them, until `secretsFound` moves.
    const SecretFindings& secretWarnings() const;
    // Ends once secretWarnings() holds the rule over the collections and changes as they are.
    KelvorPlatform::Task<void> secretWarningsNow();
    // Counts the findings a look through in slices stored: the warnings' views refresh on it.
    Observed<std::uint64_t> secretsFound {0};
    std::vector<ChangeRow> rowsWithSecrets() const;
    KelvorPlatform::Task<void> findNewFiles(TrevixKit::GitRepository repository, std::int64_t generation);
    // The choose-files sheet of the open space, offered with the new files ticked besides the
    // space's own; nothing without a repository.
    void showNewFiles();
    void hideNewFiles();
    std::optional<std::set<std::string>> readSeenFiles() const;

    // ---- Operations
    using Work = std::function<KelvorPlatform::Task<void>(TrevixKit::GitRepository)>;
    KelvorPlatform::Task<void> perform(Operation operation, bool interactive, Work work);
    void reportError(std::exception_ptr error, bool interactive);
    void handleFailure(const TrevixKit::GitFailure& failure, bool interactive);
    void setProblem(GitProblem problem);
    // Keeps a failure of the operation for the toolbar until an operation succeeds (a check in
    // the background doesn't count). Any step that gives up calls it, not only git's failures.
    void noteFailure(Operation operation, GitProblem problem);
    // The kept failure's problem, shown again with its Try Again.
    void showLastFailure();
    void tryAgain();
    // Whether the running step shows a Cancel: a check, pull or push the user asked for (a
    // check nobody asked for gives way to the sync button instead).
    bool canCancel() const;
    // Ends the running check, pull or push: git's process group ends and the step is undone
    // (a pull puts the changes it set aside back). Nothing is reported.
    void cancelOperation();
    // Ends every git step now, a check and a pending read included (quitting).
    void stopAll();
    void settleStalePull();
    // Runs the check that gave way to a read, once nothing else uses git.
    void payOwedCheck();
    KelvorPlatform::Task<void> retryingRejectedToken(std::function<KelvorPlatform::Task<void>()> call);
    void discard(const ChangeRow& row);

    // Fetch and push.
    void sync();
    KelvorPlatform::Task<void> pull();
    KelvorPlatform::Task<void> push();
    KelvorPlatform::Task<void> publishOwnBranch();
    void publishFromProblem();
    KelvorPlatform::Task<void> fetchOperation(bool interactive);
    KelvorPlatform::Task<void> performFetch(TrevixKit::GitRepository repository, bool interactive);
    // Whether something was pushed (the opening notice shown with the push's own).
    KelvorPlatform::Task<bool> performPush(TrevixKit::GitRepository repository, std::optional<std::string> notice);
    KelvorPlatform::Task<void> performPublishOwnBranch(TrevixKit::GitRepository repository);
    // The pull body; true when it completed.
    KelvorPlatform::Task<bool> performPull(TrevixKit::GitRepository repository);
    // The display name of the remote, or "the server".
    std::string hostName() const;
    std::string branchName() const;

    // Commit.
    std::optional<std::string> commitProblem() const;
    bool canCommit() const;
    void commit(bool andPush);
    void saveIdentity(const std::string& name, const std::string& email);

    // Branches.
    KelvorPlatform::Task<std::optional<std::string>> nameProblem(std::string name);
    void createBranch(const std::string& name);
    void requestDeletion(const std::string& name);
    void deleteBranch(const std::string& name);

    // ---- Stopped pulls, conflict choices and branch switching
    // The stopped pull, mirrored in "pull.json" in the space's data folder.
    Observed<std::optional<TrevixKit::PullState>> savedPull;
    // Per conflict path: keep my whole file (true) or take theirs (false).
    Observed<std::map<std::string, bool>> keepMine;
    // Per conflict path and field id: the user's choice.
    Observed<std::map<std::string, TrevixKit::FieldChoices>> fieldChoices;

    void storePull(std::optional<TrevixKit::PullState> state);
    void takeEditorMerge(std::optional<TrevixKit::PullState> state);
    // False only for a stopped outcome.
    bool reportPull(const TrevixKit::PullOutcome& outcome);
    bool isResolved(const TrevixKit::PullConflict& conflict) const;
    void setFieldChoice(std::optional<TrevixKit::FieldChoice> choice, const std::string& field, const std::string& path);
    void finishPull();
    void cancelPull();
    KelvorPlatform::Task<void> performFinishPull(TrevixKit::GitRepository repository, TrevixKit::PullState state,
                                                 TrevixKit::PullResolutions resolutions);
    KelvorPlatform::Task<void> performCancelPull(TrevixKit::GitRepository repository, TrevixKit::PullState state);
    KelvorPlatform::Task<void> performSettlePull(TrevixKit::GitRepository repository, TrevixKit::PullState state);
    // The item a resolved conflict belongs to, with the HEAD that holds the resolution.
    static std::optional<std::pair<std::string, std::string>> resolvedEntry(
        const TrevixKit::PullConflict& conflict, const std::map<std::string, TrevixKit::WorkspaceFiles::FileUnit>& itemsByPath,
        const std::string& head);
    void requestSwitch(const TrevixKit::GitBranch& target);
    void switchBranch(const TrevixKit::GitBranch& target, TrevixKit::SwitchMode mode);
    KelvorPlatform::Task<void> performSwitch(TrevixKit::GitRepository repository, TrevixKit::GitBranch target,
                                             TrevixKit::SwitchMode mode, std::string from);
    // ---- (end of stopped pulls)

    // Runs one blocking git step through the gate (reads, operations and page reads alike).
    template<class F>
    KelvorPlatform::Task<KelvorPlatform::detail::WorkResult<F>> git(F work, bool backgroundFetch = false)
    {
        // A read outside the user's operations that a background check gives way to owes the
        // check a turn.
        const bool owesTurn = !backgroundFetch
            && (!operation.get() || (*operation.get() == Operation::fetch && !fetchIsInteractive.get()));
        return gated(m_gate, std::move(work), backgroundFetch, owesTurn);
    }

    // Diagnostics of the tests: the model's gate.
    const std::shared_ptr<GitGate>& gate() const { return m_gate; }

private:
    GitModel(AppModel& app, Options options);

    KelvorPlatform::Task<void> openRepository(Space space, TrevixKit::GitTool tool);
    using HistoryRead = std::function<std::vector<TrevixKit::FileHistoryEntry>(const KelvorPlatform::CancelToken&)>;
    // A history read through the gate. With a key: the history kept under it, else the read's,
    // then kept there. A failure gives an empty list; a stopped run throws and keeps nothing.
    KelvorPlatform::Task<std::vector<TrevixKit::FileHistoryEntry>> keptHistory(std::optional<std::string> key, HistoryRead read);
    KelvorPlatform::Task<void> read();
    KelvorPlatform::Task<void> readHistory(TrevixKit::GitStatus status, TrevixKit::GitRepository repository, std::int64_t g);
    void storeRows(std::vector<ChangeRow> rows);
    // Drops what the files held for keys that are no longer changed.
    void keepChangedFileSecrets();
    // Stores a list of any length without holding the executor: what is derived from the rows
    // is made on a worker and stored with them at once, unless a reset came first.
    KelvorPlatform::Task<void> publishRows(std::vector<ChangeRow> rows, std::int64_t g);
    // The open collections' items by id, made again once the collections were stored. Not to
    // be held across a suspension.
    const GitItemIndex& itemIndex();
    // Makes the index again a slice at a time when the collections were stored since it was
    // made: after a suspension, before itemIndex() would make a big space's at once.
    KelvorPlatform::Task<void> freshItemIndex();
    // The ids of the stored rows.
    std::shared_ptr<const std::set<std::string>> rowIDs();
    std::shared_ptr<const std::set<std::string>> sharedTicks();
    KelvorPlatform::Task<void> checkPull(TrevixKit::GitStatus status, TrevixKit::GitRepository repository, std::int64_t g);
    KelvorPlatform::Task<void> debouncedRefresh(std::weak_ptr<GitModel> weak);
    static KelvorPlatform::Task<void> backgroundLoop(std::weak_ptr<GitModel> weak);
    static KelvorPlatform::Task<void> clearNotice(std::weak_ptr<GitModel> weak);
    KelvorPlatform::Task<void> startCommit(TrevixKit::GitRepository repository, std::set<std::string> ids, bool andPush);
    KelvorPlatform::Task<void> performCommit(TrevixKit::GitRepository repository, std::set<std::string> ids,
                                             std::vector<std::string> saved, bool andPush);
    KelvorPlatform::Task<void> performCreateBranch(TrevixKit::GitRepository repository, std::string name);
    KelvorPlatform::Task<void> performDeleteBranch(TrevixKit::GitRepository repository, std::string name);
    KelvorPlatform::Task<void> askDeletion(TrevixKit::GitRepository repository, std::string name);
    KelvorPlatform::Task<std::optional<TrevixKit::GitRepository::Remote>> chooseRemote(TrevixKit::GitRepository repository);
    KelvorPlatform::Task<TrevixKit::GitStatus> freshStatus(TrevixKit::GitRepository repository);
    // Starts a detached task on the executor that holds the model.
    void start(KelvorPlatform::Task<void> task);
    std::optional<std::string> v3Name(const std::string& path) const;
    KelvorPlatform::Task<void> closeOperation(Operation operation);
    KelvorPlatform::Task<void> fetchRun(TrevixKit::GitRepository repository, std::string remote, bool background);
    KelvorPlatform::Task<void> pushRun(TrevixKit::GitRepository repository, TrevixKit::GitRepository::Remote remote,
                                       std::string branch, bool setUpstream);
    KelvorPlatform::Task<void> pushOnce(TrevixKit::GitRepository repository, TrevixKit::GitRepository::Remote remote,
                                        std::string branch, bool setUpstream);
    KelvorPlatform::Task<void> pullWork(TrevixKit::GitRepository repository);
    // The repository whose runs end after receiving nothing for the step's idle limit.
    TrevixKit::GitRepository networkStep(TrevixKit::GitRepository repository, bool background) const;
    // The sentence of a step that received nothing, naming the remote.
    std::string stallSentence(std::chrono::milliseconds idle) const;
    // What Try Again repeats for the running operation.
    void setRetry();
    KelvorPlatform::Task<void> pushWork(TrevixKit::GitRepository repository);
    KelvorPlatform::Task<void> discardWork(TrevixKit::GitRepository repository, std::vector<std::string> paths);
    // The errors of the pull engine; false for any other error.
    bool reportPullError(const KelvorPlatform::Error& error, bool interactive);
    // Notes an error git gave no reason for as the running operation's failure.
    void noteUnexplained(const std::string& description);
    bool hasPull() const;
    bool pullIsByEditor() const;
    KelvorPlatform::Task<void> storeIdentity(TrevixKit::GitRepository repository, std::string name, std::string email,
                                             bool andPush);

    // Stopped pulls (private part).
    std::filesystem::path pullFile() const;
    // The saved pull of the bound space; a pull that never returned is handed back for recovery.
    std::optional<TrevixKit::PullState> readSavedPull();
    KelvorPlatform::Task<void> performRecoverPull(TrevixKit::GitRepository repository, TrevixKit::PullState state);
    // Edits kept while the cut-short pull changed the files go over what its recovery left, as
    // the user's latest, once the model has reread what the recovery wrote (on the store's
    // thread). Units edited since the start, or while that reread ran, keep the model's.
    KelvorPlatform::Task<void> restoreAfterRecovery();

    AppModel* m_app;
    KelvorPlatform::Executor& m_executor;
    Options m_options;
    std::shared_ptr<Credentials> m_credentials;
    std::shared_ptr<GitGate> m_gate = std::make_shared<GitGate>();
    // Cancelled by close(): cancels every task start() made, which stops their git runs.
    KelvorPlatform::CancelToken m_lifetime;
    // The token of the running operation's task (its own, not m_lifetime: see start()).
    std::optional<KelvorPlatform::CancelToken> m_operationCancel;
    std::vector<KelvorPlatform::Resolver<void>> m_readWaiters;
    bool m_checkOwed = false;
    // What a read pass takes from HEAD's history alone, with what it was read for: the history
    // of one commit never changes, so a pass at the same HEAD and space takes it from here.
    struct HeadHistory {
        std::filesystem::path top;
        std::string prefix;
        std::optional<std::vector<std::string>> files;
        std::string head;
        // Deepening a shallow clone gives old commits parents: the boundary file as last seen.
        std::string shallow;
        // Shared, not copied: a first commit of a big space lists a hundred thousand files.
        std::shared_ptr<const std::vector<TrevixKit::GitCommit>> commits;
        // The space's commits of HEAD, unpushed while there is no upstream.
        std::optional<std::set<std::string>> spaceCommits;

        bool isFor(const TrevixKit::GitRepository& repository, const std::string& head, const std::string& shallow) const;
    };
    std::shared_ptr<const HeadHistory> m_headHistory;
    std::shared_ptr<GitItemIndex> m_items;
    // What secretWarnings last found, with the writes of the collections, letters and file
    // secrets it was found at, and how many times it was stored.
    mutable std::optional<std::pair<std::array<std::uint64_t, 3>, SecretFindings>> m_secretWarnings;
    mutable std::uint64_t m_secretWarningsStored = 0;
    mutable bool m_secretsLookAsked = false;
    // Changed keys looked through at once; more go a slice of items at a time.
    static constexpr std::size_t secretsSlice = 2048;
    std::array<std::uint64_t, 3> secretInputs() const;
    bool secretsAreFound() const;
    void storeSecretWarnings(std::array<std::uint64_t, 3> at, SecretFindings found) const;
    void askSecretsLook() const;
    // One look through the changed items a slice at a time; false when they moved meanwhile.
    KelvorPlatform::Task<bool> lookForSecretsInSlices();
    KelvorPlatform::Task<void> lookForSecretsLater();
    // The rows' ticks as the commit check needs them, kept while neither moves: a big space's
    // summary typed or a tick changed doesn't go through every row again.
    struct CommitCheck {
        std::array<std::uint64_t, 4> at {};
        std::optional<std::string> problem;
    };
    mutable std::optional<CommitCheck> m_commitCheck;
    std::optional<std::string> ticksProblem() const;
    // The conflicted rows' ids, as of that many stores of `rows`.
    std::vector<std::string> m_conflictedRows;
    std::uint64_t m_conflictedRowsAt = 0;
    // The ids of the rows as stored after that many stores of `rows`.
    std::shared_ptr<const std::set<std::string>> m_rowIDs;
    std::uint64_t m_rowIDsAt = 0;
    // The ticks as of that many stores of `included`, shared with the worker that makes the
    // row sets: a hundred thousand ticks are not copied on this thread for each of its runs.
    std::shared_ptr<const std::set<std::string>> m_ticks;
    std::uint64_t m_ticksAt = 0;
    // Counts noted failures: an operation that noted one while it ran did not succeed.
    std::int64_t m_failuresNoted = 0;
};

// The git model as the application model sees it.
class GitModelLink final : public GitLink {
public:
    explicit GitModelLink(std::shared_ptr<GitModel> model) : m_model(std::move(model)) {}
    ~GitModelLink() override;
    const std::shared_ptr<GitModel>& model() const { return m_model; }

    State state() const override { return m_model->state.get(); }
    std::optional<Operation> operation() const override { return m_model->operation.get(); }
    bool hasBackgroundFetch() const override { return m_model->timer->has_value(); }
    void open(const Space& space) override { m_model->open(space); }
    void reset() override { m_model->reset(); }
    void fetch(bool interactive) override { m_model->fetch(interactive); }
    void startBackgroundFetch() override { m_model->startBackgroundFetch(); }
    void scheduleRefresh() override { m_model->scheduleRefresh(); }
    void showNotice(const std::string& text) override { m_model->showNotice(text); }
    void tokensMoved(const std::string& itemID) override
    {
        auto allowed = m_model->tokensAllowed.get();
        allowed.erase(itemID);
        m_model->tokensAllowed.set(std::move(allowed));
        if (m_model->fileSecrets->contains(itemID))
            m_model->fileSecrets.modify([&](auto& found) { found.erase(itemID); });
    }
    void forgetNewFiles(const std::set<std::string>& paths) override { m_model->dropNewFiles(paths); }
    void useChosenFiles(const std::vector<std::string>& files) override { m_model->setChosenFiles(files); }

private:
    std::shared_ptr<GitModel> m_model;
};

// The git model behind the application model's git link, if it has one.
std::shared_ptr<GitModel> gitModelOf(const AppModel&);

// The askpass program installed with this one: beside it, else in its libexec folder.
std::filesystem::path defaultAskPassProgram();
// Text with the password of every "scheme://user:password@" written as "***".
std::string hidingURLPasswords(std::string_view text);
// Names joined as a list in the user's language ("a, b and c").
std::string joinedList(const std::vector<std::string>& names);

} // namespace KelvorTrevix
