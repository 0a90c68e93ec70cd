#pragma once
#include <map>
#include <string>

namespace TrevixKit {

// Every secret value of one space: owner -> (variable name -> value).
// The store does not interpret owners or names; the space storage chooses them.
using SecretValues = std::map<std::string, std::map<std::string, std::string>>;

// Reads and writes all secret values at once. Implementations may block (the keyring
// talks over D-Bus): call them through onWorker, never on the main thread.
class SecretStore {
public:
    virtual ~SecretStore() = default;
    // Never asks the user anything: a locked store fails.
    virtual SecretValues load() const = 0;
    // As load, but a locked store is first asked to be unlocked, which may show the system's
    // prompt and wait for the user's answer. Once per user action, on a worker.
    virtual SecretValues loadUnlocking() const { return load(); }
    // Replaces everything the store holds.
    virtual void save(const SecretValues&) = 0;
};

} // namespace TrevixKit
