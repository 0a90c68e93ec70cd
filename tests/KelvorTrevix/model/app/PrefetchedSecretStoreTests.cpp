// The secret store read ahead at start-up: the first load answers with the read that began
// when the store was made, later loads and saves go to the keyring itself, and a save never
// lets an older read ahead come back.
#include <KelvorTrevix/model/app/PrefetchedSecretStore.h>
#include <TrevixKit/execution/KeychainSecretStore.h>

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

using namespace KelvorTrevix;
using TrevixKit::SecretValues;

namespace {

// A keyring whose first read waits for the test's word, so the test sees it running before
// anything asks for it. Reads answer with what the store holds, or fail once when told to.
class GatedStore final : public TrevixKit::SecretStore {
public:
    SecretValues load() const override
    {
        const int number = ++loads;
        if (number == 1) {
            started.set_value();
            release.get_future().wait();
        }
        std::lock_guard lock(mutex);
        if (failNext) {
            failNext = false;
            throw TrevixKit::KeychainSecretStore::KeychainError(2, std::string("The keyring is locked."));
        }
        return held;
    }
    void save(const SecretValues& values) override
    {
        std::lock_guard lock(mutex);
        held = values;
        ++saves;
    }
    void hold(SecretValues values)
    {
        std::lock_guard lock(mutex);
        held = std::move(values);
    }

    mutable std::atomic<int> loads {0};
    std::atomic<int> saves {0};
    mutable std::promise<void> started;
    mutable std::promise<void> release;
    mutable bool failNext = false;

private:
    mutable std::mutex mutex;
    SecretValues held;
};

const SecretValues before {{"env-1", {{"token", "old"}}}};
const SecretValues after {{"env-1", {{"token", "new"}}}};

} // namespace

TEST(PrefetchedSecretStore, TheFirstLoadIsTheReadStartedAheadAndLaterLoadsReadAfresh)
{
    auto keyring = std::make_shared<GatedStore>();
    keyring->hold(before);
    auto started = keyring->started.get_future();
    PrefetchedSecretStore store(keyring);
    started.wait();   // read before anyone asked
    keyring->release.set_value();
    EXPECT_EQ(store.load(), before);
    EXPECT_EQ(keyring->loads, 1);

    keyring->hold(after);
    EXPECT_EQ(store.load(), after);
    EXPECT_EQ(keyring->loads, 2);
}

TEST(PrefetchedSecretStore, TheReadAheadsErrorComesFromTheFirstLoadAndTheNextOneTriesAgain)
{
    auto keyring = std::make_shared<GatedStore>();
    keyring->failNext = true;
    keyring->hold(before);
    keyring->release.set_value();
    PrefetchedSecretStore store(keyring);
    try {
        store.load();
        FAIL() << "the locked keyring's error was lost";
    } catch (const TrevixKit::KeychainSecretStore::KeychainError& error) {
        EXPECT_EQ(error.status(), 2);
    }
    EXPECT_EQ(store.load(), before);
    EXPECT_EQ(keyring->loads, 2);
}

TEST(PrefetchedSecretStore, ASaveDropsTheOlderReadAhead)
{
    auto keyring = std::make_shared<GatedStore>();
    keyring->hold(before);
    auto started = keyring->started.get_future();
    PrefetchedSecretStore store(keyring);
    started.wait();
    // The save waits for the read that is running, then writes; the next load reads what it wrote.
    auto saving = std::async(std::launch::async, [&store] { store.save(after); });
    keyring->release.set_value();
    saving.get();
    EXPECT_EQ(keyring->saves, 1);
    EXPECT_EQ(store.load(), after);
    EXPECT_EQ(keyring->loads, 2);
}
