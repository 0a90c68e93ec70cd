#pragma once
// A keyring that refuses until the test lets it answer: one that can't be reached (no Secret
// Service yet) or one that is locked, as libsecret reports each. Any thread.
#include "ModelFixtures.h"

#include <KelvorTrevix/model/app/PrefetchedSecretStore.h>
#include <TrevixKit/execution/KeychainSecretStore.h>

#include <atomic>
#include <filesystem>
#include <mutex>

namespace KelvorTrevix::Testing {

class LateKeyring final : public TrevixKit::SecretStore {
public:
    enum class State { unreachable, locked, answering };

    explicit LateKeyring(State state, TrevixKit::SecretValues values = {}) : m_state(state), m_values(std::move(values)) {}

    void set(State state) { m_state = state; }
    TrevixKit::SecretValues values() const
    {
        std::lock_guard lock(m_mutex);
        return m_values;
    }
    int saves() const { return m_saves; }

    TrevixKit::SecretValues load() const override
    {
        refuseUnlessAnswering();
        std::lock_guard lock(m_mutex);
        return m_values;
    }
    void save(const TrevixKit::SecretValues& given) override
    {
        refuseUnlessAnswering();
        std::lock_guard lock(m_mutex);
        m_values = given;
        ++m_saves;
    }

private:
    void refuseUnlessAnswering() const
    {
        using Error = TrevixKit::KeychainSecretStore::KeychainError;
        switch (m_state.load()) {
        case State::unreachable:
            throw Error(2, "The name org.freedesktop.secrets was not provided by any .service files", Error::Unreachable::platformWords);
        case State::locked:
            throw Error(0);   // as an item whose collection stays locked, the unlock prompt dismissed
        case State::answering:
            return;
        }
    }

    std::atomic<State> m_state;
    mutable std::mutex m_mutex;
    TrevixKit::SecretValues m_values;
    std::atomic<int> m_saves {0};
};

// The two layouts whose files hold no secret value: the personal space, and a team space that
// is a plain folder (no chosen repository files).
enum class KeyringLayout { personal, teamFolder };

inline const char* layoutName(KeyringLayout layout)
{
    return layout == KeyringLayout::personal ? "personal space" : "team folder";
}

inline TrevixKit::KeyValue secretRow(std::string key, std::string value)
{
    return TrevixKit::KeyValue(std::move(key), std::move(value), std::nullopt, true, "secret");
}

// The harness's space in the layout, holding the collection "Shop" (id "c1": a request "r1" to
// {{base}}/echo?q={{q}}&e={{e}} and a request "r2" to {{base}}/echo?plain=1; {{q}} a secret
// variable whose value is "from-keyring") and the environment "Local" (id "env-1", a secret "e" =
// "env-secret"), both saved while `keyring` answered: their files hold the secrets emptied, the
// keyring their values.
inline void seedKeyringSpace(ModelHarness& harness, KeyringLayout layout, const std::string& base,
                             const std::shared_ptr<TrevixKit::SecretStore>& keyring)
{
    if (layout == KeyringLayout::teamFolder) {
        const std::filesystem::path folder = harness.home.folder("Team");
        TrevixKit::WorkspaceFiles::createSpace(folder);
        harness.space = Space::addTeamSpace(folder, std::nullopt, harness.home.defaults());
    }
    TrevixKit::Collection shop("Shop", {requestItem("r1", "Orders", "{{base}}/echo?q={{q}}&e={{e}}"),
                                        requestItem("r2", "Plain", "{{base}}/echo?plain=1")}, "c1");
    shop.variables = {TrevixKit::KeyValue("base", base), secretRow("q", "from-keyring")};
    TrevixKit::WorkspaceFiles writer(harness.space.path, harness.space.dataFolder(), keyring);
    writer.load();
    writer.save(shop, true);
    writer.saveEnvironment(TrevixKit::VariableEnvironment("Local", {secretRow("e", "env-secret")}, "env-1", "environment"), true);
}

// The harness's store over the space, reading the keyring ahead as the window does: made once
// the keyring is in the state the opening should meet.
inline void useKeyring(ModelHarness& harness, const std::shared_ptr<TrevixKit::SecretStore>& keyring)
{
    harness.store = std::make_shared<TrevixKit::WorkspaceFiles>(harness.space.path, harness.space.dataFolder(),
                                                                std::make_shared<PrefetchedSecretStore>(keyring));
}

inline std::string storedValue(const TrevixKit::SecretValues& values, const std::string& owner, const std::string& key)
{
    const auto found = values.find(owner);
    if (found == values.end())
        return "(no " + owner + ")";
    const auto value = found->second.find(key);
    return value == found->second.end() ? "(no " + key + ")" : value->second;
}

inline std::string variableValue(const AppModel& model, const std::string& key)
{
    for (const auto& collection : model.collections.get())
        if (collection.id == "c1")
            for (const auto& row : collection.variables)
                if (row.key == key)
                    return row.value;
    return "(none)";
}

} // namespace KelvorTrevix::Testing
