/*
 * Checks, creates and deletes branches for the model. Creating and deleting share one shape: a
 * plain entry method updates the shown state, then hands a coroutine to perform() with an
 * Operation tag, and the git call runs inside git() before a notice is shown. Deletion takes two
 * steps: the first gathers what would be lost and publishes it in deleteRequest, the second clears
 * that request and does the work. A typed name is trimmed the same way when checked and when
 * created, so both see the same name.
 */
#include <KelvorTrevix/model/git/GitModel.h>

#include <KelvorTrevix/model/app/AppModel.h>
#include <KelvorTrevix/model/shared/OutsideText.h>
#include <platform/Translate.h>

namespace KelvorTrevix {

using namespace KelvorPlatform;
using TrevixKit::GitRepository;

namespace {

// Spaces and tabs off both ends; line breaks stay (git then refuses the name).
std::string trimmedName(std::string_view name)
{
    // Inner blanks stay: a tab, a space, "a b" and a space has size 6, start stops at 2 and end at
    // 5, which leaves "a b". For a name of blanks alone start reaches end, the second loop doesn't
    // run and the result is empty.
    std::size_t start = 0;
    std::size_t end = name.size();
    while (start < end && (name[start] == ' ' || name[start] == '\t'))
        ++start;
    while (end > start && (name[end - 1] == ' ' || name[end - 1] == '\t'))
        --end;
    return std::string(name.substr(start, end - start));
}

} // namespace

// Gives the sentence to show, or nullopt for a usable name. The checks that need no git run first,
// and the first one that fails decides.
Task<std::optional<std::string>> GitModel::nameProblem(std::string typed)
{
    // Keeps the model alive while the coroutine waits on git.
    auto self = shared_from_this();
    const std::string name = trimmedName(typed);
    if (name.empty())
        co_return tr("Type a name, for example feature/returns.");
    if (std::ranges::any_of(branches.get(), [&](const TrevixKit::GitBranch& branch) { return branch.name == name; }))
        co_return tr("A branch with this name already exists.");
    const std::string refused = tr("Git doesn’t accept this name. Use letters, numbers, - and /, without spaces.");
    if (!repository.get())
        co_return refused;
    const GitRepository repo = *repository.get();
    const bool valid = co_await git([repo, name](const CancelToken& cancel) { return repo.isValidBranchName(name, cancel); });
    if (!valid)
        co_return refused;
    co_return std::nullopt;
}

void GitModel::createBranch(const std::string& typed)
{
    const std::string name = trimmedName(typed);
    showsNewBranch.set(false);
    // The lambda owns its name and a reference to the model, as it can run after this call has
    // returned.
    start(perform(Operation::newBranch, true, [self = shared_from_this(), name](GitRepository repo) {
        return self->performCreateBranch(std::move(repo), name);
    }));
}

Task<void> GitModel::performCreateBranch(GitRepository repo, std::string name)
{
    co_await git([repo, name](const CancelToken& cancel) {
        repo.createBranch(name, cancel);
        return true;
    });
    // Reached only when the git call didn't throw, so a failed creation never shows this notice.
    showNotice(tr("Created %1. It stays on this computer until you publish it.", {shownName(name)}));
}

void GitModel::requestDeletion(const std::string& name)
{
    if (!repository.get())
        return;
    start(askDeletion(*repository.get(), name));
}

// Deletes nothing: it turns the losses git reports into one sentence and sets deleteRequest.
Task<void> GitModel::askDeletion(GitRepository repo, std::string name)
{
    auto self = shared_from_this();
    TrevixKit::DeletionLosses losses;
    try {
        losses = co_await git([repo, name](const CancelToken& cancel) { return repo.deletionLosses(name, cancel); });
    } catch (const CancellationError&) {
        // Cancellation goes on to the caller; other standard exceptions end here with
        // deleteRequest left as it was.
        throw;
    } catch (const std::exception&) {
        co_return;
    }
    const std::string host = hostName();
    std::vector<std::string> lost;
    // Zero adds no part. With 1 left change and 3 unpublished commits, lost gets "1 change you
    // left on it" and a "3 commits" part, joined into one sentence below.
    if (losses.leftChanges == 1)
        lost.push_back(tr("1 change you left on it"));
    else if (losses.leftChanges >= 2)
        lost.push_back(tr("%1 changes you left on it", {std::to_string(losses.leftChanges)}));
    if (losses.unpublishedCommits == 1)
        lost.push_back(tr("1 commit that isn’t on %1", {shownName(host)}));
    else if (losses.unpublishedCommits >= 2)
        lost.push_back(tr("%1 commits that aren’t on %2", {std::to_string(losses.unpublishedCommits), shownName(host)}));
    std::string message;
    if (!lost.empty())
        message = tr("%1 will be lost.", {joinedList(lost)});
    else if (losses.isPublished)
        message = tr("%1 still has it.", {shownName(host)});
    else
        message = tr("It was never published.");
    // The last field is true only when something would be lost, so a reader needn't parse the
    // message.
    deleteRequest.set(BranchDeletion {name, message, !lost.empty()});
}

void GitModel::deleteBranch(const std::string& name)
{
    deleteRequest.set(std::nullopt);
    start(perform(Operation::deleteBranch, true, [self = shared_from_this(), name](GitRepository repo) {
        return self->performDeleteBranch(std::move(repo), name);
    }));
}

Task<void> GitModel::performDeleteBranch(GitRepository repo, std::string name)
{
    co_await git([repo, name](const CancelToken& cancel) {
        repo.deleteBranch(name, cancel);
        return true;
    });
    showNotice(tr("Deleted %1 on this computer.", {shownName(name)}));
}

} // namespace KelvorTrevix
