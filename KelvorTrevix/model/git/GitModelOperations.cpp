/*
 * Runs git operations for a GitModel one at a time and turns the way each one ends into state the
 * window can show. A run goes through perform, which claims `operation`, saves pending edits,
 * awaits the work it was given and leaves it to closeOperation to free `operation` again. Errors
 * thrown by the work pass through reportError to handleFailure or setProblem, which set `problem`
 * and keep a copy in `lastFailure`. The retry action must be set before a problem is noted,
 * because the note copies it.
 */
#include <KelvorTrevix/model/git/GitModel.h>

#include <KelvorTrevix/model/app/AppModel.h>
#include <KelvorTrevix/model/shared/OutsideText.h>
#include <TrevixKit/git/GitErrors.h>
#include <platform/Translate.h>

namespace KelvorTrevix {

using namespace KelvorPlatform;
using TrevixKit::ConsoleLine;
using TrevixKit::GitFailure;
using TrevixKit::GitRepository;
using TrevixKit::GitStatus;

// ---- The runner ------------------------------------------------------------------------------

Task<void> GitModel::perform(Operation requested, bool interactive, Work work)
{
    // Holds the model alive across every suspension below, even if the caller lets go of it
    // meanwhile.
    auto self = shared_from_this();
    // A running fetch ends first: one the user did not ask for is stopped. A check the user
    // asks for waits for the one it replaced.
    while (operation.get() == Operation::fetch && (requested != Operation::fetch || interactive)) {
        // Cancelling only asks: the loop goes on polling until closeOperation clears `operation`.
        // A push requested during a background fetch cancels it and waits; during a fetch the user
        // asked for, it just waits. A background fetch requested during another fetch skips the
        // loop and returns at the next check.
        if (!fetchIsInteractive.get() && fetchTask.get())
            fetchTask.get()->cancel();
        co_await sleepFor(fetchPoll);
    }
    // Tested after the wait, since another caller may have claimed `operation` in the meantime.
    // The request is then dropped, not queued.
    if (operation.get() || !repository.get() || !m_app)
        co_return;
    // The work gets its own copy, so a change of `repository` while it is suspended doesn't reach
    // it.
    const GitRepository copy = *repository.get();
    m_operationCancel = co_await currentCancelToken();
    operation.set(requested);
    m_credentials->begin(interactive);
    // Saving waits while git changes the space's files, keeping the edits made meanwhile in the
    // local folder (KeptEdits.h). A pull or push spends most of its time waiting on the server,
    // where edits are saved as usual; the pull pauses saving around its merge only.
    const bool pausesFiles = requested != Operation::fetch && requested != Operation::pull && requested != Operation::push;
    // Work can note a failure without letting an exception out. Comparing the counter catches
    // that: 4 before and 5 after means something failed although `failed` is false, so
    // `lastFailure` stays.
    const std::int64_t failuresBefore = m_failuresNoted;
    bool cancelled = false;
    bool failed = false;
    try {
        // The save runs on the store's thread; the window goes on meanwhile, and a Cancel then
        // stops the step before git runs.
        if (requested != Operation::fetch)
            co_await m_app->savePending();
        // `m_app` is tested again because the save suspended. The pause follows the save, as
        // pausing first would hold back the very edits git should see.
        if (pausesFiles && m_app)
            m_app->filesPaused.set(true);
        co_await work(copy);
    } catch (const CancellationError&) {
        // C++ doesn't allow co_await inside a catch handler, so the handlers only set flags and
        // the cleanup that awaits comes after the try block.
        cancelled = true;
    } catch (...) {
        failed = true;
        reportError(std::current_exception(), interactive);
    }
    // A failed run, or one the user stopped, leaves the last failure as it was. A check in the
    // background proves nothing about what failed before.
    if (!cancelled && !failed && m_failuresNoted == failuresBefore && (interactive || requested != Operation::fetch))
        lastFailure.set(std::nullopt);
    // A pull that went through has just read the server, as a check does.
    if (!cancelled && !failed && requested == Operation::pull && m_failuresNoted == failuresBefore)
        fetchProblem.set(std::nullopt);
    // A check or pull the user stopped learned nothing of the server: not "up to date".
    if (cancelled && interactive && (requested == Operation::fetch || requested == Operation::pull))
        fetchProblem.set(requested == Operation::fetch ? tr("The check was cancelled.") : tr("The pull was cancelled."));
    m_operationCancel.reset();
    // Git has ended: a question it asked that is still shown or waiting has nobody to go to.
    m_credentials->dropQuestions();
    // This also runs after a failed or cancelled operation, as git may have changed files before
    // it stopped. The pause must be lifted before the save is scheduled.
    if (requested != Operation::fetch && m_app) {
        if (pausesFiles)
            m_app->filesPaused.set(false);
        m_app->rereadWhole();
        // Edits made while saving waited are written now.
        m_app->scheduleSave();
    }
    if (cancelled) {
        // This task can no longer wait: the closing read runs in a task of its own, which
        // holds `operation` until it is done.
        start(closeOperation(requested));
        // Whoever awaits this task sees the cancellation and doesn't take the run for a finished
        // one.
        throw CancellationError();
    }
    co_await closeOperation(requested);
}

// Ends every run that perform began. `operation` stays set during the closing read, so no other
// operation can start until the state shown is the one git left behind.
Task<void> GitModel::closeOperation(Operation finished)
{
    auto self = shared_from_this();
    (void)finished;
    try {
        // A cancelled read is swallowed so that `operation` is cleared all the same; if it stayed
        // set, perform would turn away later requests.
        co_await refresh(true);
    } catch (const CancellationError&) {
    }
    operation.set(std::nullopt);
    if (refreshAfterOperation.get()) {
        refreshAfterOperation.set(false);
        scheduleRefresh();
    }
    settleStalePull();
    payOwedCheck();
}

void GitModel::reportError(std::exception_ptr error, bool interactive)
{
    // Rethrowing lets the handlers sort the error by type, with the specific ones ahead of Error
    // and std::exception. In a background run git failures and stalls go to the log, while an open
    // merge is passed over silently.
    try {
        std::rethrow_exception(error);
    } catch (const GitFailure& failure) {
        handleFailure(failure, interactive);
    } catch (const TrevixKit::MergeInProgress& merge) {
        if (interactive)
            setProblem(GitProblem {UUID::random(), GitProblem::Kind::other, {}, {}, tr("A merge is still open"),
                                   merge.description(), {}, false});
    } catch (const CancellationError&) {
    } catch (const TrevixKit::GitStalled& stalled) {
        const std::string sentence = stallSentence(stalled.idle());
        if (!interactive) {
            if (m_app)
                m_app->log(ConsoleLine::Level::warn, sentence);
            return;
        }
        // Comes before setProblem, which copies the retry action into `lastFailure`.
        setRetry();
        setProblem(GitProblem {UUID::random(), GitProblem::Kind::other, {}, {}, tr("%1 isn’t answering", {shownName(hostName())}),
                               sentence, {}, true});
    } catch (const Error& other) {
        // reportPullError gets the error first, in background runs too. Only what it doesn't take,
        // in an interactive run, becomes a plain error message.
        if (!reportPullError(other, interactive) && interactive && m_app) {
            m_app->errorMessage.set(other.description());
            noteUnexplained(other.description());
        }
    } catch (const std::exception& other) {
        if (interactive && m_app) {
            m_app->errorMessage.set(std::string(other.what()));
            noteUnexplained(other.what());
        }
    }
}

// Keeps a failure that is already shown through `errorMessage`, without setting `problem` as well.
// The note also raises the counter and offers no retry.
void GitModel::noteUnexplained(const std::string& description)
{
    if (operation.get())
        noteFailure(*operation.get(), GitProblem {UUID::random(), GitProblem::Kind::other, {}, {}, tr("Git couldn’t finish"),
                                                  description, {}, false});
}

void GitModel::noteFailure(Operation failed, GitProblem shown)
{
    ++m_failuresNoted;
    std::function<void()> again;
    // The action is copied now, since a later operation replaces `retry`. A problem that can't be
    // retried keeps an empty action.
    if (shown.canRetry)
        again = retry.get();
    lastFailure.set(GitFailureNote {failed, std::move(shown), std::move(again)});
}

void GitModel::showLastFailure()
{
    if (!lastFailure.get())
        return;
    const GitFailureNote& note = *lastFailure.get();
    GitProblem again = note.problem;
    // A fresh id makes this a new problem even if the same one was shown before. Setting `problem`
    // directly, not through setProblem, avoids logging and counting the failure twice.
    again.id = UUID::random();
    again.canRetry = again.canRetry && note.retry;
    // The noted action replaces the current one, or an action that does nothing does, so tryAgain
    // can't run the retry of some later operation.
    retry.set(note.retry ? note.retry : [] {});
    problem.set(std::move(again));
}

// ---- Failures ----------------------------------------------------------------------------

std::string GitModel::hostName() const
{
    return remote.get() ? remote.get()->host() : tr("the server");
}

std::string GitModel::branchName() const
{
    return status->branch ? *status->branch : tr("No Branch");
}

std::string GitModel::stallSentence(std::chrono::milliseconds idle) const
{
    return tr("%1 sent nothing for %2, so KelvorTrevix stopped waiting. Nothing on this computer was changed.",
              {shownName(hostName()), TrevixKit::idleText(idle)});
}

bool GitModel::canCancel() const
{
    switch (operation.get().value_or(Operation::discard)) {
    case Operation::fetch:
        return fetchIsInteractive.get();
    case Operation::pull:
    case Operation::push:
        return true;
    default:
        return false;
    }
}

void GitModel::cancelOperation()
{
    if (!canCancel())
        return;
    if (operation.get() == Operation::fetch && fetchTask.get())
        fetchTask.get()->cancel();
    if (m_operationCancel)
        m_operationCancel->cancel();
}

void GitModel::stopAll()
{
    // The background loop only sleeps on the executor; it stays for a quit given up later.
    if (refreshTask.get())
        refreshTask.get()->cancel();
    // Unlike cancelOperation this doesn't ask canCancel, so it also stops background fetches,
    // commits and discards.
    if (fetchTask.get())
        fetchTask.get()->cancel();
    if (m_operationCancel)
        m_operationCancel->cancel();
    m_credentials->dropQuestions();
    // A stopped run still goes through closeOperation, which calls payOwedCheck, so what is owed
    // is forgotten here.
    m_checkOwed = false;
    m_gate->forgetOwedTurn();
}

void GitModel::setRetry()
{
    // The action is stored in the model itself: a shared pointer in it would keep the model alive
    // for good.
    std::weak_ptr<GitModel> weak = weak_from_this();
    // The choice depends on the running operation, so this must be called before closeOperation
    // clears it.
    switch (operation.get().value_or(Operation::discard)) {
    case Operation::fetch:
        retry.set([weak] {
            if (auto self = weak.lock())
                self->fetch(true);
        });
        break;
    case Operation::pull:
        retry.set([weak] {
            if (auto self = weak.lock())
                self->start(self->pull());
        });
        break;
    case Operation::push:
    case Operation::commit:
        // After a failed commit, trying again pushes and doesn't commit a second time.
        retry.set([weak] {
            if (auto self = weak.lock())
                self->start(self->push());
        });
        break;
    default:
        retry.set([] {});
        break;
    }
}

void GitModel::handleFailure(const GitFailure& failure, bool interactive)
{
    setRetry();
    const std::string summary = hidingURLPasswords(failure.summary());
    if (!interactive) {
        if (m_app)
            m_app->log(ConsoleLine::Level::warn, shownName(summary));
        return;
    }
    // A prompt the user cancelled ends the run whatever git makes of it ("told us to quit",
    // or a refused sign-in): nothing to report.
    if (m_credentials->cancelled.get() && !m_credentials->mismatch.get()) {
        // Nothing was learned of the server either.
        const auto running = operation.get();
        // The sentence lasts, because perform clears `fetchProblem` only for a pull that didn't
        // fail.
        if (running == Operation::fetch || running == Operation::pull)
            fetchProblem.set(tr("The sign-in was cancelled."));
        return;
    }
    const std::string host = hostName();
    auto problemOf = [&](GitProblem::Kind kind, std::string title, std::string message, bool canRetry) {
        return GitProblem {UUID::random(), kind, {}, {}, std::move(title), std::move(message), summary, canRetry, false};
    };
    switch (failure.reason()) {
    case GitFailure::Reason::authentication: {
        // Reached with `cancelled` set only when a mismatch was noted too, as the check above
        // returns otherwise.
        if (m_credentials->cancelled.get())
            return;
        std::string url = remote.get() ? remote.get()->url : std::string();
        // The cast to unsigned char is needed because std::tolower is undefined for negative
        // values. Lowercasing lets an address starting with HTTPS in capitals match "http";
        // without a remote the SSH message is used.
        std::ranges::transform(url, url.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (remote.get() && url.starts_with("http")) {
            setProblem(problemOf(GitProblem::Kind::signIn, tr("Couldn’t sign in to %1", {shownName(host)}),
                                 tr("%1 didn’t accept the user name and token. Nothing was sent or received.", {shownName(host)}), true));
        } else {
            setProblem(problemOf(GitProblem::Kind::sshRefused, tr("Couldn’t connect to %1", {shownName(host)}),
                                 tr("The server refused your SSH key, so nothing was sent or received. Your commits are safe on this computer."),
                                 true));
        }
        return;
    }
    case GitFailure::Reason::hostKey: {
        // Looked at before `cancelled`, since both can be set and the mismatch matters more to the
        // user. No retry is offered.
        if (const auto& mismatch = m_credentials->mismatch.get()) {
            const std::string service = GitRepository::host("https://" + mismatch->host);
            setProblem(problemOf(GitProblem::Kind::hostKeyMismatch, tr("%1 isn’t who it says it is", {shownName(mismatch->host)}),
                                 tr("The server’s key doesn’t match the one %1 publishes, so KelvorTrevix didn’t connect. Someone may be in between: try again from another network, or ask whoever manages your computer.",
                                    {shownName(service)}),
                                 false));
            return;
        }
        if (m_credentials->cancelled.get())
            return;
        setProblem(problemOf(GitProblem::Kind::other, tr("Couldn’t connect to %1", {shownName(host)}), tr("The server’s key wasn’t accepted."), true));
        return;
    }
    case GitFailure::Reason::protectedBranch:
        setProblem(problemOf(GitProblem::Kind::protectedBranch, tr("%1 doesn’t accept pushes to %2", {shownName(host), shownName(branchName())}),
                             tr("This branch is protected on %1. Push to a new branch from a terminal or your editor and open a pull request on the site. Your commits are safe on this computer.",
                                {shownName(host)}),
                             false));
        return;
    case GitFailure::Reason::offline:
        // Shown as a passing notice, not as a problem. noteFailure is called directly so that
        // showLastFailure can still bring it up, with a retry.
        showNotice(tr("Couldn’t reach %1. Check the connection and try again.", {shownName(host)}));
        if (operation.get())
            noteFailure(*operation.get(), problemOf(GitProblem::Kind::other, tr("Couldn’t reach %1", {shownName(host)}),
                                                    tr("Check the connection and try again."), true));
        return;
    case GitFailure::Reason::localChanges:
        setProblem(problemOf(GitProblem::Kind::other, tr("The pull would overwrite your changes"),
                             tr("Some files outside the space changed on this computer and the pull changes them too. Commit or put them aside in your editor, then pull again."),
                             true));
        return;
    case GitFailure::Reason::behind:
    case GitFailure::Reason::identity:
    case GitFailure::Reason::other:
    {
        // Git's own words are the explanation: the sentence introduces them when there are any.
        GitProblem shown = problemOf(GitProblem::Kind::other, tr("Git couldn’t finish"),
                                     summary.empty() ? tr("Nothing was lost.") : tr("Nothing was lost. Here is what git said:"), true);
        // Tells that the message already leads into git's output. With an empty summary the
        // message is just "Nothing was lost." and this stays false.
        shown.outputIntroduced = !summary.empty();
        setProblem(std::move(shown));
        return;
    }
    }
}

void GitModel::setProblem(GitProblem shown)
{
    // Done here as well because problems also arrive without passing through handleFailure.
    shown.output = hidingURLPasswords(shown.output);
    if (m_app)
        m_app->log(ConsoleLine::Level::error, shown.output.empty() ? shown.title : shown.title + ": " + shownName(shown.output));
    // Takes a copy, so it must come before `shown` is moved into `problem`.
    if (operation.get())
        noteFailure(*operation.get(), shown);
    problem.set(std::move(shown));
}

void GitModel::tryAgain()
{
    // Cleared before the action runs, so that a problem the action sets is not wiped.
    problem.set(std::nullopt);
    if (retry.get()) {
        // The action runs from a copy, because the operation it starts may replace `retry` while
        // it is still executing.
        auto action = retry.get();
        action();
    }
}

// Runs `call` at most twice, so it must be repeatable. The second run happens only after a sign-in
// failure with a rejected token and no cancelled prompt; other failures, and one from the second
// run, go to the caller.
Task<void> GitModel::retryingRejectedToken(std::function<Task<void>()> call)
{
    auto self = shared_from_this();
    bool again = false;
    try {
        co_await call();
        co_return;
    } catch (const GitFailure& failure) {
        if (failure.reason() != GitFailure::Reason::authentication || !m_credentials->tokenRejected.get()
            || m_credentials->cancelled.get())
            throw;
        again = true;
    }
    if (again) {
        // Both are reset so that the second run starts without the rejection and the answers left
        // by the first.
        m_credentials->tokenRejected.set(false);
        m_credentials->passphrases.set({});
        co_await call();
    }
}

// ---- Discard -------------------------------------------------------------------------------

void GitModel::discard(const ChangeRow& row)
{
    if (!canDiscard()) {
        if (status->isMerging)
            showNotice(TrevixKit::MergeInProgress().description());
        return;
    }
    if (!m_app)
        return;
    // Open tabs are reverted before perform starts, because it saves pending edits first and would
    // otherwise write the edits being discarded.
    m_app->revertOpenTab(row.id, row.collectionID);
    for (const auto& item : row.items)
        m_app->revertOpenTab(item.id, row.collectionID);
    // Copied because the work runs after this method has returned, when `row` may be gone.
    const auto paths = row.paths;
    start(perform(Operation::discard, true, [self = shared_from_this(), paths](GitRepository repo) {
        return self->discardWork(std::move(repo), paths);
    }));
}

Task<void> GitModel::discardWork(GitRepository repo, std::vector<std::string> paths)
{
    // The lambda owns copies of the repository and paths, and its returned value is ignored. A
    // failure in discard reaches perform as an exception.
    co_await git([repo, paths](const CancelToken& cancel) {
        repo.discard(paths, cancel);
        return true;
    });
}

} // namespace KelvorTrevix
