#pragma once
#include <TrevixKit/execution/SecretStore.h>

#include <mutex>

namespace TrevixKit {

// A store that lives in memory only and never touches the keyring. Any thread.
class MemorySecretStore final : public SecretStore {
public:
    explicit MemorySecretStore(SecretValues secrets = {}) : m_secrets(std::move(secrets)) {}
    SecretValues load() const override;
    void save(const SecretValues&) override;

private:
    mutable std::mutex m_mutex;
    SecretValues m_secrets;
};

} // namespace TrevixKit
