/*
 * The future of the read begun in the constructor is the one state the methods share. Each method
 * moves it out under the mutex, so a single call gets it, and waits only after unlocking.
 */
#include <KelvorTrevix/model/app/PrefetchedSecretStore.h>

namespace KelvorTrevix {

PrefetchedSecretStore::PrefetchedSecretStore(std::shared_ptr<TrevixKit::SecretStore> store)
    : m_store(std::move(store))
    , m_ahead(std::async(std::launch::async, [store = m_store] { return store->load(); }))
{
}

PrefetchedSecretStore::~PrefetchedSecretStore()
{
    if (m_ahead.valid())
        m_ahead.wait();
}

TrevixKit::SecretValues PrefetchedSecretStore::load() const
{
    // A moved-from future is invalid, which sends later loads to the store.
    std::future<TrevixKit::SecretValues> ahead;
    {
        std::lock_guard lock(m_mutex);
        ahead = std::move(m_ahead);
    }
    if (ahead.valid())
        return ahead.get();
    return m_store->load();
}

TrevixKit::SecretValues PrefetchedSecretStore::loadUnlocking() const
{
    std::future<TrevixKit::SecretValues> ahead;
    {
        std::lock_guard lock(m_mutex);
        ahead = std::move(m_ahead);
    }
    // wait() rather than get(): an error of the dropped read isn't thrown here.
    if (ahead.valid())
        ahead.wait();
    return m_store->loadUnlocking();
}

void PrefetchedSecretStore::save(const TrevixKit::SecretValues& values)
{
    std::future<TrevixKit::SecretValues> ahead;
    {
        std::lock_guard lock(m_mutex);
        ahead = std::move(m_ahead);
    }
    if (ahead.valid())
        ahead.wait();
    m_store->save(values);
}

} // namespace KelvorTrevix
