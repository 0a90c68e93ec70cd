// Saves whose caller goes on once they are in: a pass awaited, and a pass's retry over what
// changed on disk, read whole on the store's thread first.
#include <KelvorTrevix/model/app/AppModel.h>

#include <TrevixKit/storage/WorkspaceFiles.h>

namespace KelvorTrevix {

KelvorPlatform::Task<void> AppModel::rereadAndSaveAgain(std::weak_ptr<bool> alive)
{
    ++m_savingAgain;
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

KelvorPlatform::Task<bool> AppModel::saveAndSettle()
{
    const std::weak_ptr<bool> alive = m_alive;
    const auto living = [&alive] {
        const auto flag = alive.lock();
        return flag && *flag;
    };
    co_await savePass();
    if (!living())
        co_return false;
    co_return co_await retriesSettled();
}

} // namespace KelvorTrevix
