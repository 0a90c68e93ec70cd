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
    virtual SecretValues load() const = 0;
    // Replaces everything the store holds.
    virtual void save(const SecretValues&) = 0;
};

} // namespace TrevixKit
