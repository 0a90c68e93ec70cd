/*
 * Carries the git model's traffic with the server: checking for new commits, pulling, pushing and
 * publishing a branch. The operations hand a work function to perform, which calls it with the
 * repository. The work functions run git through the git helper with a cancel token, and network
 * calls get their idle limit from networkStep. A push is the longest path: it picks the remote,
 * reads a fresh status, fetches, pulls when behind, and only then pushes. Outcomes reach the user
 * through the model's problem, fetchProblem and notice state, or as exceptions that leave the work
 * function.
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

// Works from the upstream in the model's stored status, not a fresh one, so a status must already
// be loaded. The upstream is copied before the git call, so the lambda needs nothing from the
// model. Callers treat an empty result as no server to talk to.
Task<std::optional<GitRepository::Remote>> GitModel::chooseRemote(GitRepository repo)
{
    const auto upstream = status->upstream;
    co_return co_await git([repo, upstream](const CancelToken& cancel) { return repo.remote(upstream, cancel); });
}

Task<GitStatus> GitModel::freshStatus(GitRepository repo)
{
    co_return co_await git([repo](const CancelToken& cancel) { return repo.status(cancel); });
}

// The order of the tests decides what one press does. With 2 commits behind and 3 ahead it pulls
// and returns, leaving the push for a later press; with 0 and 0 it asks the server.
void GitModel::sync()
{
    // A check nobody asked for gives way to what the user asks for now.
    if (operation.get() == Operation::fetch && !fetchIsInteractive.get() && fetchTask.get())
        fetchTask.get()->cancel();
    // A stopped pull comes before everything else: the press only leads to the conflicts and
    // starts no further git step.
    if (hasPull()) {
        if (m_app)
            m_app->openTab(Tab::conflicts());
        return;
    }
    // The button says the last operation failed: a press shows why, with its Try Again.
    if (lastFailure.get()) {
        showLastFailure();
        return;
    }
    // Without an upstream the ahead and behind counts have nothing to compare with, so this goes
    // straight to push, which publishes the branch.
    if (!status->upstream) {
        start(push());
        return;
    }
    if (status->behind >= 1) {
        start(pull());
        return;
    }
    if (status->ahead >= 1) {
        start(push());
        return;
    }
    fetch(true);
}

Task<void> GitModel::fetchOperation(bool interactive)
{
    // The work runs across suspensions, so the captured shared pointer keeps the model alive until
    // it ends.
    auto self = shared_from_this();
    co_await perform(Operation::fetch, interactive, [self, interactive](GitRepository repo) {
        return self->performFetch(std::move(repo), interactive);
    });
}

// An interactive check rethrows its failure so that perform sees it. A background check ends
// normally and leaves only a log line and fetchProblem behind.
Task<void> GitModel::performFetch(GitRepository repo, bool interactive)
{
    auto self = shared_from_this();
    const auto chosen = co_await chooseRemote(repo);
    if (!chosen)
        co_return;
    remote.set(chosen);
    const std::string name = chosen->name;
    try {
        // The step is passed as a callable rather than a started task, so it can be run again from
        // the beginning.
        co_await retryingRejectedToken([self, repo, name, interactive]() -> Task<void> {
            return self->fetchRun(repo, name, !interactive);
        });
    } catch (const TrevixKit::GitStalled& stalled) {
        // Shown as the last failed check until one succeeds, whoever asked for it.
        const std::string sentence = stallSentence(stalled.idle());
        fetchProblem.set(sentence);
        if (interactive)
            throw;
        if (m_app)
            m_app->log(ConsoleLine::Level::warn, sentence);
        co_return;
    } catch (const GitFailure& failure) {
        // Passwords in URLs are hidden first, because this text goes on to both the problem and
        // the log.
        const std::string summary = hidingURLPasswords(failure.summary());
        if (interactive) {
            // The check the user asked for came to nothing: until one succeeds, nothing is known
            // to be up to date.
            fetchProblem.set(m_credentials->cancelled.get() ? tr("The sign-in was cancelled.") : visibleText(summary));
            throw;
        }
        fetchProblem.set(visibleText(summary));
        if (m_app)
            m_app->log(ConsoleLine::Level::warn,
                       tr("Couldn’t check %1 for new commits: %2", {shownName(chosen->host()), shownName(summary)}));
        co_return;
    }
    // Reached only when the fetch succeeded, so a failed check leaves the earlier time in place.
    lastFetch.set(m_executor.now());
    fetchProblem.set(std::nullopt);
}

// Takes the repository by value: the idle limit is set on this copy and the caller's own
// repository keeps its setting.
GitRepository GitModel::networkStep(GitRepository repo, bool background) const
{
    repo.tool.idleLimit = background ? m_options.checkIdleLimit : m_options.stepIdleLimit;
    return repo;
}

// The arguments are taken by value because a coroutine can outlive the references its caller
// passed. The returned true is only a value for the git helper to carry.
Task<void> GitModel::fetchRun(GitRepository repo, std::string name, bool background)
{
    co_await git(
        [step = networkStep(repo, background), name](const CancelToken& cancel) {
            step.fetch(name, cancel);
            return true;
        },
        background);
}

Task<void> GitModel::pull()
{
    auto self = shared_from_this();
    co_await perform(Operation::pull, true, [self](GitRepository repo) -> Task<void> { return self->pullWork(std::move(repo)); });
}

// Drops the result of performPull; performPush needs it to know whether it may go on.
Task<void> GitModel::pullWork(GitRepository repo)
{
    co_await performPull(std::move(repo));
}

Task<void> GitModel::push()
{
    auto self = shared_from_this();
    co_await perform(Operation::push, true, [self](GitRepository repo) -> Task<void> { return self->pushWork(std::move(repo)); });
}

Task<void> GitModel::pushWork(GitRepository repo)
{
    co_await performPush(std::move(repo), std::nullopt);
}

Task<void> GitModel::publishOwnBranch()
{
    auto self = shared_from_this();
    co_await perform(Operation::push, true,
                     [self](GitRepository repo) { return self->performPublishOwnBranch(std::move(repo)); });
}

void GitModel::publishFromProblem()
{
    // Cleared before the start, so that a problem set by the new run is not wiped.
    problem.set(std::nullopt);
    start(publishOwnBranch());
}

Task<void> GitModel::pushRun(GitRepository repo, GitRepository::Remote to, std::string branch, bool setUpstream)
{
    auto self = shared_from_this();
    co_await retryingRejectedToken(
        [self, repo, to, branch, setUpstream]() -> Task<void> { return self->pushOnce(repo, to, branch, setUpstream); });
}

Task<void> GitModel::pushOnce(GitRepository repo, GitRepository::Remote to, std::string branch, bool setUpstream)
{
    co_await git([step = networkStep(repo, false), to, branch, setUpstream](const CancelToken& cancel) {
        step.push(to, branch, setUpstream, cancel);
        return true;
    });
}

// Returns true only after the push went through. False means that a problem was set here or that
// performPull returned false; other failures leave as exceptions. A given opening is put before
// the closing notice.
Task<bool> GitModel::performPush(GitRepository repo, std::optional<std::string> opening)
{
    auto self = shared_from_this();
    const auto chosen = co_await chooseRemote(repo);
    if (!chosen) {
        setProblem(GitProblem {UUID::random(), GitProblem::Kind::other, {}, {}, tr("No server for this repository"),
                               tr("Add a remote in a terminal (git remote add origin <address>) to push."), {}, false});
        co_return false;
    }
    remote.set(chosen);
    // Read anew because the branch can have been switched outside the model since its last status.
    auto fresh = co_await freshStatus(repo);
    if (!fresh.branch) {
        setProblem(GitProblem {UUID::random(), GitProblem::Kind::other, {}, {}, tr("No branch to push"),
                               tr("The repository isn’t on a branch. Switch to a branch in a terminal or your editor first."), {},
                               false});
        co_return false;
    }
    const std::string branch = *fresh.branch;
    std::int64_t count = 0;
    bool publishing = !fresh.upstream;
    if (!publishing) {
        // With remote “origin”, a branch “fix” that follows “origin/main” differs from
        // “origin/fix”, so the push stops here, before any network call.
        if (*fresh.upstream != chosen->name + "/" + branch) {
            const std::string upstream = *fresh.upstream;
            const std::string own = chosen->name + "/" + branch;
            setProblem(GitProblem {
                UUID::random(), GitProblem::Kind::upstreamName, branch, upstream,
                tr("“%1” follows %2", {shownName(branch), shownName(upstream)}),
                tr("Pull takes the commits of %1, but Push would send yours to %2, so they’d never reach %1. Publish “%3” as a branch of its own: Pull and Push then follow %2. To push to %1 instead, use a terminal.",
                   {shownName(upstream), shownName(own), shownName(branch)}),
                {}, false});
            co_return false;
        }
        // Without this fetch, the behind count below would only reflect the last time the server
        // was asked.
        co_await fetchRun(repo, chosen->name, false);
        fresh = co_await freshStatus(repo);
        if (fresh.behind >= 1) {
            if (!co_await performPull(repo))
                co_return false;
            // The pull can change the number of commits to send, so the counts are read again.
            fresh = co_await freshStatus(repo);
        }
        // The upstream can be gone after the fetch; the push then publishes the branch again and
        // there is no count to report.
        count = fresh.upstream ? fresh.ahead : 0;
        publishing = !fresh.upstream;
    }
    bool behind = false;
    try {
        co_await pushRun(repo, *chosen, branch, publishing);
    } catch (const GitFailure& failure) {
        if (failure.reason() != GitFailure::Reason::behind)
            throw;
        // A coroutine can't co_await inside a catch block, so the handler only leaves a flag and
        // the pull happens after it.
        behind = true;
    }
    // The second push has no handler of its own: another refusal goes to the caller instead of
    // looping.
    if (behind) {
        // The server moved on after the fetch: pull, then push once more.
        if (!co_await performPull(repo))
            co_return false;
        co_await pushRun(repo, *chosen, branch, false);
    }
    const std::string host = shownName(chosen->host());
    std::string text;
    if (!publishing && count < 1)
        text = tr("Nothing to push: %1 already has every commit.", {host});
    else if (!publishing)
        text = count == 1 ? tr("Pushed 1 commit to %1.", {host}) : tr("Pushed %1 commits to %2.", {std::to_string(count), host});
    else
        text = tr("Published %1 on %2. The team can now pull it.", {shownName(branch), host});
    showNotice(opening ? *opening + " " + text : text);
    co_return true;
}

// Leaves out the upstream name test of performPush, since a differing upstream is the case it
// settles. Pushing with setUpstream true makes the branch follow its own name, so later pushes
// pass that test. Without a remote or a branch it ends quietly.
Task<void> GitModel::performPublishOwnBranch(GitRepository repo)
{
    const auto chosen = co_await chooseRemote(repo);
    if (!chosen)
        co_return;
    const auto fresh = co_await freshStatus(repo);
    if (!fresh.branch)
        co_return;
    co_await pushRun(repo, *chosen, *fresh.branch, true);
    showNotice(tr("Published %1 on %2. Pull and Push now follow %3.",
                  {shownName(*fresh.branch), shownName(chosen->host()), shownName(chosen->name + "/" + *fresh.branch)}));
}

} // namespace KelvorTrevix
