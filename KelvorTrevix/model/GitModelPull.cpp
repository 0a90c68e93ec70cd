/*
 * Fetches from the repository's remote and then reads the status again, telling the user through a
 * problem or a notice when there is no remote or no upstream branch.
 */
#include <KelvorTrevix/model/GitModel.h>

#include <KelvorTrevix/model/AppModel.h>
#include <platform/Translate.h>

namespace KelvorTrevix {

using namespace KelvorPlatform;
using TrevixKit::GitRepository;
using TrevixKit::GitStatus;

bool GitModel::hasPull() const
{
    return false;
}

bool GitModel::pullIsByEditor() const
{
    return false;
}

void GitModel::settleStalePull() {}

Task<void> GitModel::checkPull(GitStatus read, GitRepository repo, std::int64_t g)
{
    (void)read, (void)repo, (void)g;
    co_return;
}

bool GitModel::reportPullError(const Error& error, bool interactive)
{
    (void)error, (void)interactive;
    return false;
}

Task<bool> GitModel::performPull(GitRepository repo)
{
    auto self = shared_from_this();
    resolvedInLastPull.set({});
    // Without a remote the task sets a problem and ends before any fetch.
    const auto chosen = co_await chooseRemote(repo);
    if (!chosen) {
        setProblem(GitProblem {UUID::random(), GitProblem::Kind::other, {}, {}, tr("No server for this repository"),
                               tr("This repository has no remote, so there’s nothing to pull from."), {}, false});
        co_return false;
    }
    remote.set(chosen);
    co_await fetchRun(repo, chosen->name, false);
    // Reached only when the fetch didn't throw, so a failed one leaves the previous time in place.
    lastFetch.set(m_executor.now());
    // Read after the fetch, so the upstream check doesn't rely on an older status. A missing
    // upstream is answered with a notice, not a problem.
    const auto fresh = co_await freshStatus(repo);
    if (!fresh.upstream) {
        showNotice(tr("%1 isn’t on %2 yet. Push publishes it.", {branchName(), chosen->host()}));
        co_return true;
    }
    co_return false;
}

} // namespace KelvorTrevix
