#pragma once
#include <TrevixKit/execution/SecretStore.h>

#include <future>
#include <memory>
#include <mutex>

namespace KelvorTrevix {

// A secret store whose first read starts at once, on a thread of its own: the keyring's D-Bus
// round trips then overlap the window's set-up instead of coming after it. The first load
// answers with that read (its values or its error); every later one reads afresh. Any thread.
class PrefetchedSecretStore final : public TrevixKit::SecretStore {
public:
    explicit PrefetchedSecretStore(std::shared_ptr<TrevixKit::SecretStore> store);
    // Waits for the read ahead if it is still running.
    ~PrefetchedSecretStore() override;

    TrevixKit::SecretValues load() const override;
    // Drops the read ahead (it didn't unlock anything) and reads afresh.
    TrevixKit::SecretValues loadUnlocking() const override;
    // Waits for the read ahead and drops it: it is older than what is saved.
    void save(const TrevixKit::SecretValues& values) override;

private:
    std::shared_ptr<TrevixKit::SecretStore> m_store;
    mutable std::mutex m_mutex;
    mutable std::future<TrevixKit::SecretValues> m_ahead;
};

} // namespace KelvorTrevix
