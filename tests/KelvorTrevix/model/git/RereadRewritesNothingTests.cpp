// Rereading a team space writes only what the user changed: its committed secret values stay in
// their files, with a keyring and without one, and nothing untouched counts as unsaved.
#include "RereadRewritesNothing.h"

#include <TrevixKit/execution/MemorySecretStore.h>

using namespace KelvorTrevix;
using namespace KelvorTrevix::Testing;
using namespace KelvorTrevix::Testing::Reread;
using TrevixKit::KeyValue;
using TrevixKit::VariableEnvironment;

namespace {

struct KeyringCase {
    const char* name;
    std::function<std::shared_ptr<TrevixKit::SecretStore>()> make;
};

const KeyringCase keyringCases[] = {
    {"EmptyKeyring", [] { return std::make_shared<TrevixKit::MemorySecretStore>(); }},
    // What an earlier save of this computer left: the same values under their owners.
    {"KeyringHoldingTheValues",
     [] {
         auto keyring = std::make_shared<TrevixKit::MemorySecretStore>();
         keyring->save({{"staging", {{"apiKey", "committed-key"}}}, {"c1", {{"token", "committed-token"}}}});
         return keyring;
     }},
    {"NoKeyring", [] { return std::make_shared<RefusingKeyring>(); }},
};

void PrintTo(const KeyringCase& keyring, std::ostream* out)
{
    *out << keyring.name;
}

class RereadRewritesNothing : public ::testing::TestWithParam<KeyringCase> {};

void useKeyring(GitHarness& harness, std::shared_ptr<TrevixKit::SecretStore> keyring)
{
    harness.store = std::make_shared<TrevixKit::WorkspaceFiles>(harness.folder, harness.space.dataFolder(), std::move(keyring));
}

void setRow(AppModel& model, const std::string& key, const std::string& value)
{
    model.changeEnvironment("staging", [&](VariableEnvironment& staging) {
        for (auto& row : staging.values) {
            if (row.key == key) {
                row.value = value;
                return;
            }
        }
        staging.values.push_back(KeyValue(key, value, std::nullopt, true, "secret"));
    });
}

} // namespace

TEST_P(RereadRewritesNothing, OutsideWriteCheckoutAndPull)
{
    GitHarness harness;
    useKeyring(harness, GetParam().make());
    expectRereadsRewriteNothing(harness);
}

// An edit of an environment whose file holds a secret value: the file keeps that value, and
// the edit is saved whether or not the keyring answers.
TEST_P(RereadRewritesNothing, AnEditKeepsTheSecretValueTheFileHolds)
{
    GitHarness harness;
    useKeyring(harness, GetParam().make());
    commitTeamSpace(harness);
    harness.startAndRead();
    ASSERT_TRUE(harness.settle());
    AppModel& model = harness.model();
    model.errorMessage.set(std::nullopt);

    setRow(model, "host", "eu2.example.test");
    letSaveRun(harness);
    const std::string staging = harness.read(harness.folder / "environments/staging.json");
    EXPECT_NE(staging.find("eu2.example.test"), std::string::npos) << "the edit wasn't saved";
    EXPECT_NE(staging.find("committed-key"), std::string::npos) << "the value the file held was emptied";
    EXPECT_TRUE(model.unsavedNames().empty()) << ::testing::PrintToString(model.unsavedNames());
    EXPECT_FALSE(model.errorMessage.get()) << *model.errorMessage.get();
}

INSTANTIATE_TEST_SUITE_P(Keyrings, RereadRewritesNothing, ::testing::ValuesIn(keyringCases),
                         [](const ::testing::TestParamInfo<KeyringCase>& info) { return std::string(info.param.name); });

// Without a keyring, a secret value typed in the application has nowhere to go: that is said
// once, the environment stays unsaved, and no reread says it again.
TEST(RereadRewritesNothing, ATypedSecretWithoutAKeyringIsToldOnce)
{
    GitHarness harness;
    useKeyring(harness, std::make_shared<RefusingKeyring>());
    commitTeamSpace(harness);
    harness.startAndRead();
    ASSERT_TRUE(harness.settle());
    AppModel& model = harness.model();
    model.errorMessage.set(std::nullopt);

    setRow(model, "password", "typed-here");
    letSaveRun(harness);
    ASSERT_TRUE(model.errorMessage.get());
    EXPECT_NE(model.errorMessage.get()->find("“Staging EU”"), std::string::npos) << *model.errorMessage.get();
    EXPECT_EQ(model.errorMessage.get()->find("“Dev”"), std::string::npos) << *model.errorMessage.get();
    EXPECT_EQ(model.unsavedNames(), std::vector<std::string> {"Staging EU"});
    const std::string staging = harness.read(harness.folder / "environments/staging.json");
    EXPECT_EQ(staging.find("typed-here"), std::string::npos);
    EXPECT_NE(staging.find("committed-key"), std::string::npos);
    model.errorMessage.set(std::nullopt);

    for (int reread = 0; reread < 2; ++reread) {
        harness.write(harness.folder / "collections/Shop/from-outside.json",
                      R"({"name": "From outside )" + std::to_string(reread) + R"(", "request": {"method": "GET", "url": "https://example.test/x"}})" "\n");
        model.reloadFromDisk(false);
        letSaveRun(harness);
        EXPECT_FALSE(model.errorMessage.get()) << "told again: " << *model.errorMessage.get();
        EXPECT_EQ(model.unsavedNames(), std::vector<std::string> {"Staging EU"});
        EXPECT_NE(harness.read(harness.folder / "environments/staging.json").find("committed-key"), std::string::npos);
    }
}
