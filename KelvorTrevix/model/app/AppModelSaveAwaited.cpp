// A pass's retry over what changed on disk, read whole on the store's thread first, and the
// wait for it of a caller that goes on once what is pending is in.
#include <KelvorTrevix/model/app/AppModel.h>

#include <TrevixKit/storage/WorkspaceFiles.h>

namespace KelvorTrevix {

KelvorPlatform::Task<void> AppModel::rereadAndSaveAgain(std::weak_ptr<bool> alive)
{
    // Counted by the pass that asked for it, before this first step runs from the executor's
    // queue: a caller waiting for retries must not find none between the two.
    if (const auto flag = alive.lock(); !flag || !*flag)
        co_return;   // started after the model had gone
    const bool current = co_await rereadWholeTakenIn();
    const auto flag = alive.lock();
    if (!flag || !*flag)
        co_return;   // the model ended, its waiters with it
    // Saved only once the disk's versions are the model's, so nothing is written over a
    // version the model hasn't merged; a second change on disk meanwhile is said, not retried.
    if (current)
        saveWorkspace(false);
    if (--m_savingAgain == 0) {
        for (const auto& done : std::exchange(m_savedAgainWaiters, {}))
            done();
    }
}

KelvorPlatform::Task<bool> AppModel::retriesSettled()
{
    if (m_savingAgain == 0)
        co_return true;
    try {
        co_await KelvorPlatform::fromCallback<void>([this](KelvorPlatform::Resolver<void> done) { m_savedAgainWaiters.push_back(std::move(done)); });
    } catch (const KelvorPlatform::AbandonedError&) {
        co_return false;   // the model ended, its waiters with it
    }
    co_return true;
}

} // namespace KelvorTrevix
