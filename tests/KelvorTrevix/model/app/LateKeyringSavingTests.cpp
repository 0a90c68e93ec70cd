// Secret values kept in the keyring are never lost to a keyring that answers late or locks: a
// value not read yet is not erased by a save, and an edit that changes no secret value saves
// while the keyring refuses, the changed ones waiting for it.
#include "../support/LateKeyring.h"

#include <gtest/gtest.h>

using namespace KelvorTrevix;
using namespace KelvorTrevix::Testing;
using TrevixKit::Collection;

namespace {

constexpr const char* lateShopFile = "collections/Shop/_collection.json";

bool lateConsoleHolds(const AppModel& model, const std::string& text)
{
    return std::ranges::any_of(model.console.get(), [&](const TrevixKit::ConsoleLine& line) { return line.message.find(text) != std::string::npos; });
}

} // namespace

TEST(LateKeyring, ValuesNotReadYetAreNeverErasedBySaves)
{
    // The keyring refuses while the space opens, then answers before the first save: that save
    // reads it and keeps every value, in the keyring and in the model.
    for (const auto layout : {KeyringLayout::personal, KeyringLayout::teamFolder}) {
        SCOPED_TRACE(layoutName(layout));
        ModelHarness harness;
        auto keyring = std::make_shared<LateKeyring>(LateKeyring::State::answering);
        seedKeyringSpace(harness, layout, "http://127.0.0.1:9", keyring);
        keyring->set(LateKeyring::State::unreachable);
        useKeyring(harness, keyring);
        AppModel& model = harness.start();
        ASSERT_FALSE(model.secretsLoaded.get());
        ASSERT_EQ(variableValue(model, "q"), "");

        keyring->set(LateKeyring::State::answering);
        model.changeCollection("c1", [](Collection& shop) { shop.description = "Edited"; });
        harness.advance(AppModel::saveDelay);

        EXPECT_EQ(storedValue(keyring->values(), "c1", "q"), "from-keyring") << "the save erased the value it had not read";
        EXPECT_EQ(storedValue(keyring->values(), "env-1", "e"), "env-secret");
        EXPECT_TRUE(model.secretsLoaded.get());
        EXPECT_EQ(variableValue(model, "q"), "from-keyring");
        const std::string file = harness.read(lateShopFile);
        EXPECT_NE(file.find("Edited"), std::string::npos);
        EXPECT_EQ(file.find("from-keyring"), std::string::npos);
        EXPECT_TRUE(model.dirtyCollections->empty());
        EXPECT_FALSE(model.errorMessage.get()) << *model.errorMessage.get();
    }
}

TEST(LateKeyring, AKeyringLockedAfterItWasReadStillLetsEditsSave)
{
    for (const auto layout : {KeyringLayout::personal, KeyringLayout::teamFolder}) {
        SCOPED_TRACE(layoutName(layout));
        ModelHarness harness;
        auto keyring = std::make_shared<LateKeyring>(LateKeyring::State::answering);
        seedKeyringSpace(harness, layout, "http://127.0.0.1:9", keyring);
        useKeyring(harness, keyring);
        AppModel& model = harness.start();
        ASSERT_TRUE(model.secretsLoaded.get());
        ASSERT_EQ(variableValue(model, "q"), "from-keyring");
        const int savesBefore = keyring->saves();
        keyring->set(LateKeyring::State::locked);

        // An edit that changes no secret value needs nothing of the keyring: saved, nothing waits.
        model.changeCollection("c1", [](Collection& shop) { shop.description = "Edited"; });
        model.changeEnvironment("env-1", [](TrevixKit::VariableEnvironment& local) { local.name = "Local 2"; });
        harness.advance(AppModel::saveDelay);
        EXPECT_NE(harness.read(lateShopFile).find("Edited"), std::string::npos) << "a plain edit wasn't saved";
        EXPECT_TRUE(model.dirtyCollections->empty());
        EXPECT_TRUE(model.dirtyEnvironments->empty());
        EXPECT_FALSE(model.errorMessage.get()) << *model.errorMessage.get();
        EXPECT_TRUE(model.unsavedNames().empty());

        // A value typed while it is locked is kept, never emptied: in the personal space's own
        // file, elsewhere in the model, unsaved and said so.
        model.changeCollection("c1", [](Collection& shop) { shop.variables[1].value = "typed-while-locked"; });
        harness.advance(AppModel::saveDelay);
        EXPECT_EQ(variableValue(model, "q"), "typed-while-locked");
        EXPECT_EQ(storedValue(keyring->values(), "c1", "q"), "from-keyring");
        const std::string file = harness.read(lateShopFile);
        if (layout == KeyringLayout::personal) {
            EXPECT_NE(file.find("typed-while-locked"), std::string::npos);
            EXPECT_TRUE(model.dirtyCollections->empty());
            EXPECT_TRUE(lateConsoleHolds(model, "kept in its file in your personal space"));
        } else {
            EXPECT_EQ(file.find("typed-while-locked"), std::string::npos) << "a shared file took a secret value";
            EXPECT_TRUE(model.dirtyCollections->contains("c1"));
            ASSERT_TRUE(model.errorMessage.get());
            EXPECT_NE(model.errorMessage.get()->find("The secret values of “Shop” aren’t saved"), std::string::npos)
                << *model.errorMessage.get();
        }
        EXPECT_EQ(keyring->saves(), savesBefore);

        // Unlocked: the next save gives the keyring the typed value and takes it out of the file.
        keyring->set(LateKeyring::State::answering);
        model.errorMessage.set(std::nullopt);
        model.changeCollection("c1", [](Collection& shop) { shop.description = "Edited again"; });
        harness.advance(AppModel::saveDelay);
        EXPECT_EQ(storedValue(keyring->values(), "c1", "q"), "typed-while-locked");
        EXPECT_EQ(storedValue(keyring->values(), "env-1", "e"), "env-secret");
        EXPECT_EQ(harness.read(lateShopFile).find("typed-while-locked"), std::string::npos);
        EXPECT_TRUE(model.dirtyCollections->empty());
        EXPECT_FALSE(model.errorMessage.get()) << *model.errorMessage.get();
    }
}
