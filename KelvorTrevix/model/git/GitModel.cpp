/*
 * Binds the git model to a space, keeps its status current and starts fetches. open() clears the
 * former space with reset() and starts openRepository(), which publishes the repository, recovers
 * an interrupted pull or reads the status, then fetches and starts the timer. In refresh() one
 * runner reads while other callers wait, and it loops when another pass was asked for. The read
 * passes note the generation before they suspend; reset() raises it, so results meant for an
 * earlier binding are dropped. close() detaches the application model for good.
 */
#include <KelvorTrevix/model/git/GitModel.h>

#include <KelvorTrevix/model/app/AppModel.h>
#include <TrevixKit/storage/WorkspaceFiles.h>
#include <platform/Translate.h>
#include <platform/WorkerPool.h>

#include <regex>
#include <unistd.h>
#include <utility>

namespace KelvorTrevix {

using namespace KelvorPlatform;
using TrevixKit::ConsoleLine;
using TrevixKit::GitRepository;
using TrevixKit::GitStatus;
namespace fs = std::filesystem;

// ---- Helpers ---------------------------------------------------------------------------------

fs::path defaultAskPassProgram()
{
    std::error_code error;
    // The link names the running executable: /opt/x/bin/app looks for the program in /opt/x/bin,
    // then falls back to /opt/x/libexec/kelvortrevix. The fallback is returned without checking
    // that it exists.
    const fs::path self = fs::read_symlink("/proc/self/exe", error);
    if (!error) {
        const fs::path beside = self.parent_path() / "kelvortrevix-askpass";
        if (fs::is_regular_file(beside, error))
            return beside;
        return self.parent_path().parent_path() / "libexec" / "kelvortrevix" / "kelvortrevix-askpass";
    }
    return "/usr/libexec/kelvortrevix/kelvortrevix-askpass";
}

std::string hidingURLPasswords(std::string_view text)
{
    // The user part may be empty and is kept: "ann:pw@" after the scheme becomes "ann:***@". A URL
    // with a user but no colon is left as it is. Being static, the expression is compiled once.
    static const std::regex userinfo(R"(([A-Za-z][A-Za-z0-9+.\-]*://[^/\s:@]*):[^/\s@]*@)");
    return std::regex_replace(std::string(text), userinfo, "$1:***@");
}

std::string joinedList(const std::vector<std::string>& names)
{
    if (names.empty())
        return {};
    if (names.size() == 1)
        return names.front();
    std::string head;
    // Gathers all names but the last, so a, b and c give the head "a, b" and the result "a, b and
    // c". Both separators go through tr(), so a language can replace them.
    for (std::size_t index = 0; index + 1 < names.size(); ++index) {
        if (index > 0)
            head += tr(", ");
        head += names[index];
    }
    return tr("%1 and %2", {head, names.back()});
}

std::shared_ptr<GitModel> gitModelOf(const AppModel& model)
{
    auto link = std::dynamic_pointer_cast<GitModelLink>(model.git.get());
    return link ? link->model() : nullptr;
}

GitModelLink::~GitModelLink()
{
    // Others may still share the model, so it is closed here and not left to its own destructor.
    m_model->close();
}

// ---- Creation and binding --------------------------------------------------------------------

std::shared_ptr<GitModel> GitModel::create(AppModel& app, Options options)
{
    auto model = std::shared_ptr<GitModel>(new GitModel(app, std::move(options)));
    // The model owns the gate, so a strong pointer in the gate's callback would form a cycle and
    // keep both alive.
    std::weak_ptr<GitModel> weak = model;
    model->m_gate->setOnOwedTurn([weak] {
        auto self = weak.lock();
        if (!self)
            return;
        // The debt is noted at once, so it stands even if payOwedCheck() finds git busy when the
        // posted call runs.
        self->m_checkOwed = true;
        // Out of the gate's own call: the check enters the gate again.
        self->m_executor.post([weak] {
            if (auto model = weak.lock())
                model->payOwedCheck();
        });
    });
    return model;
}

GitModel::GitModel(AppModel& app, Options options)
    : m_app(&app), m_executor(app.executor()), m_options(std::move(options))
{
    // Filled in before the credentials are made, because the next step dereferences it.
    if (!m_options.askPassProgram)
        m_options.askPassProgram = defaultAskPassProgram();
    m_credentials = Credentials::create(m_executor, m_options.io, m_options.signIns, *m_options.askPassProgram);
}

GitModel::~GitModel() = default;

void GitModel::close()
{
    // A null application pointer means the model is already closed, so a second call does nothing.
    if (!m_app)
        return;
    // No worker may be left waiting on git once the application is gone.
    stopAll();
    reset();
    if (noticeTask.get())
        noticeTask.get()->cancel();
    // Reads and operations still running stop at once (their git processes end); their tasks
    // come back on the executor, which the window outlives for that (finishWork).
    m_lifetime.cancel();
    // Cleared last; from here showNotice(), fetch() and a resumed openRepository() see null and
    // leave the application alone.
    m_app = nullptr;
}

void GitModel::start(Task<void> task)
{
    // Each task has a token of its own that close() cancels too: an operation's Cancel (or a quit
    // stopping git) stops that task alone, and the task that ends the operation still runs.
    CancelToken token;
    // The completion callback captures this registration, which keeps the link to m_lifetime alive
    // as long as the callback itself.
    auto link = std::make_shared<CancelRegistration>(m_lifetime.onCancel([token] { token.cancel(); }));
    spawn(
        m_executor, std::move(task),
        [link](Outcome<void> outcome) {
            // A cancelled task is an expected end and stays silent; any other error is thrown on.
            if (!outcome.succeeded() && !outcome.isCancelled())
                std::rethrow_exception(outcome.error());
        },
        token);
}

bool GitModel::isInsideWorkTree(const fs::path& folder)
{
    // Walks up from the folder: /a/b/ first loses its trailing slash, then /a/b and /a are tested.
    // The root itself is not tested.
    fs::path current = folder.lexically_normal();
    if (!current.has_root_directory())
        current = (fs::current_path() / current).lexically_normal();
    if (current.has_filename() == false && current != current.root_path())
        current = current.parent_path();
    while (current != current.root_path() && !current.empty()) {
        std::error_code error;
        // Any entry named .git counts, not just a directory, since linked work trees and
        // submodules have a file there.
        if (fs::symlink_status(current / ".git", error).type() != fs::file_type::not_found && !error)
            return true;
        current = current.parent_path();
    }
    return false;
}

void GitModel::open(const Space& bound)
{
    reset();
    space.set(bound);
    // The personal space keeps the State::none that reset() has just set.
    if (bound.id == Space::personalID)
        return;
    const auto executable = m_options.findGit ? m_options.findGit() : std::nullopt;
    if (!executable) {
        // Missing git is reported only for a folder that lies in a work tree; for others the state
        // stays none.
        if (isInsideWorkTree(bound.path))
            state.set(State::missing);
        return;
    }
    auto tool = m_credentials->gitTool(*executable);
    // Applied after the credentials' own entries, so an option with the same name wins.
    for (const auto& [name, value] : m_options.environment)
        tool.environment[name] = value;
    start(openRepository(bound, std::move(tool)));
}

Task<void> GitModel::openRepository(Space bound, TrevixKit::GitTool tool)
{
    auto self = shared_from_this();
    const auto folder = fs::path(bound.path);
    auto opened = co_await git([folder, tool](const CancelToken& cancel) { return GitRepository::open(folder, tool, cancel); });
    // While the repository was being opened, the model may have been closed or bound to another
    // space; then nothing is stored.
    if (!opened || !m_app || space.get() != bound)
        co_return;
    opened->files = bound.files;
    // Stored before the state turns ready, so whoever reacts to ready finds a repository with its
    // chosen files.
    repository.set(std::move(opened));
    state.set(State::ready);
    if (auto interrupted = readSavedPull()) {
        // The application ended in the middle of a pull: put everything back first; the
        // runner reads the status afterwards.
        co_await perform(Operation::pull, true, [self, state = std::move(*interrupted)](GitRepository repo) {
            return self->performRecoverPull(std::move(repo), state);
        });
    } else {
        co_await refresh(false);
    }
    // Checked again because the recovery or refresh above suspended, and a reset in between must
    // not start fetches for the old space.
    if (!m_app || space.get() != bound || state.get() != State::ready)
        co_return;
    if (m_app->terms()->isAccepted) {
        fetch(false);
        startBackgroundFetch();
    }
}

void GitModel::reset()
{
    if (timer.get())
        timer.get()->cancel();
    if (refreshTask.get())
        refreshTask.get()->cancel();
    // Reads still suspended compare this with the number they noted and drop their results. Such a
    // runner also leaves `reading` alone, so it has to be cleared here.
    generation.set(generation.get() + 1);
    reading.set(false);
    readAgain.set(false);
    refreshAfterOperation.set(false);
    // Taken out of the member before the calls, so the loop holds even if a resumed caller adds a
    // new waiter.
    auto waiters = std::exchange(m_readWaiters, {});
    for (auto& waiter : waiters)
        waiter();
    if (fetchTask.get())
        fetchTask.get()->cancel();
    timer.set(std::nullopt);
    state.set(State::none);
    repository.set(std::nullopt);
    // A whole space's status, rows and new files may be gone: freed off this thread.
    KelvorPlatform::dropOnWorker(status.replace(GitStatus {}));
    remote.set(std::nullopt);
    KelvorPlatform::dropOnWorker(rows.replace({}));
    KelvorPlatform::dropOnWorker(std::exchange(m_rowIDs, nullptr));
    KelvorPlatform::dropOnWorker(std::exchange(m_ticks, nullptr));
    KelvorPlatform::dropOnWorker(std::exchange(m_conflictedRows, {}));
    KelvorPlatform::dropOnWorker(included.replace({}));
    KelvorPlatform::dropOnWorker(commits.replace({}));
    KelvorPlatform::dropOnWorker(letters.replace({}));
    KelvorPlatform::dropOnWorker(changedContainers.replace({}));
    branches.set({});
    KelvorPlatform::dropOnWorker(newFiles.replace({}));
    savedPull.set(std::nullopt);
    keepMine.set({});
    fieldChoices.set({});
    canSwitchBranch.set(false);
    checkedHead.set(std::nullopt);
    histories.set({});
    m_headHistory.reset();
    openedCommits.set({});
    resolvedInLastPull.set({});
    summary.set({});
    details.set({});
    KelvorPlatform::dropOnWorker(tokensAllowed.replace({}));
    fileSecrets.set({});
    lastFetch.set(std::nullopt);
    fetchProblem.set(std::nullopt);
    lastFailure.set(std::nullopt);
    // A check owed to the former space must not run against the next one, so both the model and
    // the gate forget it.
    m_checkOwed = false;
    m_gate->forgetOwedTurn();
}

void GitModel::showNotice(const std::string& text)
{
    notice.set(text);
    if (m_app)
        m_app->log(ConsoleLine::Level::info, text);
    // Without this, the earlier notice's timer would clear the new text too soon: notices at 0 s
    // and 3 s leave the second one up until 8 s.
    if (noticeTask.get())
        noticeTask.get()->cancel();
    noticeTask.set(TaskRef(spawn(m_executor, clearNotice(weak_from_this()))));
}

Task<void> GitModel::clearNotice(std::weak_ptr<GitModel> weak)
{
    co_await sleepFor(noticeDuration);
    // Locked only after the sleep, so a pending notice does not keep the model alive.
    if (auto self = weak.lock())
        self->notice.set(std::nullopt);
}

void GitModel::setChosenFiles(const std::vector<std::string>& files)
{
    // The choice is held twice, in the bound space and in the open repository, and both have to
    // change together.
    if (space.get()) {
        space.modify([&](std::optional<Space>& bound) { bound->files = files; });
    }
    if (repository.get()) {
        repository.modify([&](std::optional<GitRepository>& open) { open->files = files; });
    }
    const std::set<std::string> chosen(files.begin(), files.end());
    // Tested first so that modify() is not called when no listed file was chosen.
    if (std::ranges::any_of(newFiles.get(), [&](const auto& file) { return chosen.contains(file.path); })) {
        newFiles.modify([&](auto& list) { std::erase_if(list, [&](const auto& file) { return chosen.contains(file.path); }); });
    }
    scheduleRefresh();
}

// Takes entries off the list without scheduling a refresh, unlike setChosenFiles().
void GitModel::dropNewFiles(const std::set<std::string>& paths)
{
    if (std::ranges::any_of(newFiles.get(), [&](const auto& file) { return paths.contains(file.path); })) {
        newFiles.modify([&](auto& list) { std::erase_if(list, [&](const auto& file) { return paths.contains(file.path); }); });
    }
}

bool GitModel::canDiscard() const
{
    return !status->isMerging && !hasPull();
}

// ---- Refresh ---------------------------------------------------------------------------------

Task<void> GitModel::refresh(bool during)
{
    auto self = shared_from_this();
    if (!repository.get())
        co_return;
    // With `during` false, a running operation turns the request into a note: it is counted as
    // skipped, and refreshAfterOperation records that a read is still wanted.
    if (!during && operation.get()) {
        refreshesSkipped.set(refreshesSkipped.get() + 1);
        lastSkippedFor.set(operation.get());
        refreshAfterOperation.set(true);
        co_return;
    }
    if (reading.get()) {
        // The pass under way may have read the files before this caller's change, so another pass
        // is asked for and the caller waits for that one.
        readAgain.set(true);
        co_await fromCallback<void>([this](Resolver<void> resolver) { m_readWaiters.push_back(std::move(resolver)); });
        co_return;
    }
    reading.set(true);
    const auto g = generation.get();
    do {
        readAgain.set(false);
        // Takes the callers waiting as the pass starts. One that arrives during pass 1 is
        // therefore taken by pass 2 and resumed when pass 2 ends.
        auto taken = std::exchange(m_readWaiters, {});
        try {
            co_await read();
        } catch (const CancellationError&) {
            // The runner's task was stopped (a reset, or a background fetch giving way): its
            // callers go on; a pass still wanted is asked for again.
            for (auto& waiter : taken)
                waiter();
            // With a different generation, reset() has already resumed the remaining waiters and
            // cleared `reading`, which may now belong to a newer runner.
            if (generation.get() == g) {
                reading.set(false);
                auto left = std::exchange(m_readWaiters, {});
                for (auto& waiter : left)
                    waiter();
                if (readAgain.get()) {
                    // The wish moves elsewhere, to the end of the operation or to a new debounced
                    // refresh, so the flag must not ask for it twice.
                    readAgain.set(false);
                    if (operation.get())
                        refreshAfterOperation.set(true);
                    else
                        scheduleRefresh();
                }
            }
            throw;
        }
        for (auto& waiter : taken)
            waiter();
    } while (readAgain.get() && generation.get() == g);
    if (generation.get() == g) {
        // Cleared before payOwedCheck(), which gives up while a read is marked as running.
        reading.set(false);
        settleStalePull();
        payOwedCheck();
    }
}

Task<void> GitModel::read()
{
    if (!repository.get())
        co_return;
    const auto g = generation.get();
    refreshesStarted.set(refreshesStarted.get() + 1);
    // A copy, so the steps below keep a valid repository even if reset() empties the member while
    // they are suspended.
    const GitRepository repo = *repository.get();
    std::optional<GitStatus> read;
    try {
        read = co_await git([repo](const CancelToken& cancel) { return repo.status(cancel); });
    } catch (const CancellationError&) {
        // Caught ahead of the broader handlers, so that a stop reaches refresh() and is not shown
        // as a refresh problem.
        throw;
    } catch (const TrevixKit::GitFailure& failure) {
        // A failure becomes text and the former status stays; read() returns normally, so
        // refresh() still resumes its waiters.
        if (generation.get() == g)
            refreshProblem.set(hidingURLPasswords(failure.summary()));
        co_return;
    } catch (const Error& error) {
        if (generation.get() == g)
            refreshProblem.set(error.description());
        co_return;
    } catch (const std::exception& error) {
        if (generation.get() == g)
            refreshProblem.set(std::string(error.what()));
        co_return;
    }
    if (generation.get() != g)
        co_return;
    refreshesDone.set(refreshesDone.get() + 1);
    refreshProblem.set(std::nullopt);
    // Copied before the changes are moved out below, so the observed status keeps its full list.
    status.set(*read);
    // Looked up only while none is stored; if none is found, the next read tries again.
    if (!remote.get()) {
        const auto upstream = read->upstream;
        auto found = co_await git([repo, upstream](const CancelToken& cancel) { return repo.remote(upstream, cancel); });
        if (generation.get() != g)
            co_return;
        remote.set(std::move(found));
    }
    // The rows take the changes (a hundred thousand new files are as many paths); the history
    // read takes the rest.
    GitStatus changed;
    changed.changes = std::move(read->changes);
    auto built = co_await changeRows(std::move(changed), repo);
    if (generation.get() != g)
        co_return;
    co_await publishRows(std::move(built), g);
    if (generation.get() != g)
        co_return;
    co_await readHistory(*read, repo, g);
}

void GitModel::scheduleRefresh()
{
    if (state.get() != State::ready)
        return;
    // No timer is needed during a read: the runner makes another pass, or the wish waits for the
    // running operation to end.
    if (reading.get()) {
        if (!operation.get())
            readAgain.set(true);
        else
            refreshAfterOperation.set(true);
        return;
    }
    // Every call here restarts the 300 ms wait: calls at 0, 100 and 200 ms lead to one read at
    // about 500 ms.
    if (refreshTask.get())
        refreshTask.get()->cancel();
    refreshTask.set(TaskRef(spawn(m_executor, debouncedRefresh(weak_from_this()))));
}

Task<void> GitModel::debouncedRefresh(std::weak_ptr<GitModel> weak)
{
    co_await sleepFor(debounce);
    // After the sleep the model is reached through the weak pointer, not `this`, because it may be
    // gone by then.
    if (auto self = weak.lock())
        co_await self->refresh(false);
}

// ---- Fetches -------------------------------------------------------------------------------

void GitModel::fetch(bool interactive)
{
    if (state.get() != State::ready || !m_app)
        return;
    if (operation.get()) {
        // A check the user asks for replaces one nobody asked for; the runner waits for it.
        if (!interactive || operation.get() != Operation::fetch || fetchIsInteractive.get())
            return;
        if (fetchTask.get())
            fetchTask.get()->cancel();
    }
    // A background check stays away while a sign-in prompt or the add-space view is showing.
    if (!interactive && (m_credentials->prompt.get() || m_app->showsAddSpace.get()))
        return;
    // Set before the task starts, because git() uses it to decide whether a read owes the check a
    // turn.
    fetchIsInteractive.set(interactive);
    fetchTask.set(TaskRef(spawn(m_executor, fetchOperation(interactive))));
}

void GitModel::payOwedCheck()
{
    // If anything is in the way the debt stays noted, and refresh() tries again after its next
    // completed run.
    if (!m_checkOwed || m_gate->isHeld() || m_gate->waiting() > 0 || operation.get() || reading.get())
        return;
    m_checkOwed = false;
    fetch(false);
}

void GitModel::startBackgroundFetch()
{
    // Ends the former loop, so repeated calls don't leave several running side by side.
    if (timer.get())
        timer.get()->cancel();
    timer.set(TaskRef(spawn(m_executor, backgroundLoop(weak_from_this()))));
}

Task<void> GitModel::backgroundLoop(std::weak_ptr<GitModel> weak)
{
    while (true) {
        co_await sleepFor(backgroundFetchInterval);
        // The strong pointer lives for one round and is released before the next sleep, so the
        // loop ends once the model is gone. The first fetch here comes after a full interval;
        // openRepository() makes the immediate one.
        auto self = weak.lock();
        if (!self)
            co_return;
        self->fetch(false);
    }
}

void GitModel::appDidBecomeActive()
{
    if (state.get() != State::ready || !m_app || !m_app->terms()->isAccepted)
        return;
    if (!lastFetch.get()) {
        fetch(false);
        return;
    }
    // After 61 s away from the last fetch the server is asked again; after 30 s, or exactly 60 s,
    // a local refresh is enough.
    if (m_executor.now() - *lastFetch.get() > activationThreshold)
        fetch(false);
    else
        scheduleRefresh();
}

} // namespace KelvorTrevix
