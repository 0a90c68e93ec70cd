/*
 * Guards the whole map with one mutex, so a load never sees a half-finished save.
 */
#include <TrevixKit/execution/MemorySecretStore.h>

namespace TrevixKit {

SecretValues MemorySecretStore::load() const
{
    std::lock_guard lock(m_mutex);
    return m_secrets;
}

void MemorySecretStore::save(const SecretValues& secrets)
{
    std::lock_guard lock(m_mutex);
    m_secrets = secrets;
}

} // namespace TrevixKit
