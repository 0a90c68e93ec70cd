#pragma once
// A team space whose committed files hold secret values, opened and reread after an outside
// write, a branch switch and a pull: no file the user didn't change is written, and nothing
// counts as unsaved. Shared by the tests on a memory keyring, a refusing one and the real one.
#include "../support/GitModelFixture.h"

#include <TrevixKit/execution/KeychainSecretStore.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace KelvorTrevix::Testing::Reread {

// A keyring that can't be reached: every call fails as a missing Secret Service does.
class RefusingKeyring final : public TrevixKit::SecretStore {
public:
    TrevixKit::SecretValues load() const override
    {
        throw TrevixKit::KeychainSecretStore::KeychainError(2, "Cannot autolaunch D-Bus without X11 $DISPLAY");
    }
    void save(const TrevixKit::SecretValues&) override
    {
        throw TrevixKit::KeychainSecretStore::KeychainError(2, "Cannot autolaunch D-Bus without X11 $DISPLAY");
    }
};

inline std::string status(GitHarness& harness)
{
    return harness.run(harness.folder, {"status", "--porcelain", "--untracked-files=all"});
}

inline std::string environmentFile(const std::string& id, const std::string& name, const std::string& host, bool withSecret)
{
    std::string text = R"({"id": ")" + id + R"(", "name": ")" + name + R"(", "values": [{"key": "host", "value": ")" + host
                     + R"(", "enabled": true})";
    if (withSecret)
        text += R"(, {"key": "apiKey", "value": "committed-key", "type": "secret", "enabled": true})";
    return text + "]}\n";
}

// Dev (plain values) and Staging EU (a secret value in its file) beside the harness's Shop,
// whose settings file holds a secret value too; a branch "feature" changes one request. All
// committed and pushed; the teammate's clone is up to date.
inline void commitTeamSpace(GitHarness& harness)
{
    std::filesystem::remove(harness.folder / "environments/Staging.json");
    harness.write(harness.folder / "environments/dev.json", environmentFile("dev", "Dev", "dev.example.test", false));
    harness.write(harness.folder / "environments/staging.json", environmentFile("staging", "Staging EU", "eu.example.test", true));
    harness.write(harness.folder / "collections/Shop/_collection.json",
                  R"({"id": "c1", "name": "Shop", "variable": [{"key": "token", "value": "committed-token", "type": "secret"}]})" "\n");
    harness.run(harness.folder, {"add", "-A"});
    harness.run(harness.folder, {"commit", "-q", "-m", "Secrets in the files"});
    harness.run(harness.folder, {"switch", "-q", "-c", "feature"});
    harness.changeURL("r2", "https://example.test/feature");
    harness.run(harness.folder, {"commit", "-q", "-a", "-m", "Feature"});
    harness.run(harness.folder, {"switch", "-q", "main"});
    harness.run(harness.folder, {"push", "-q", "origin", "main"});
    harness.run(harness.teammate, {"pull", "-q", "--ff-only"});
}

// The reread's save, then git's own work, run to their end.
inline void letSaveRun(GitHarness& harness)
{
    harness.advance(AppModel::saveDelay);
    ASSERT_TRUE(harness.settle());
}

inline void expectUntouched(GitHarness& harness, const std::string& step, const std::string& expectedStatus = "")
{
    SCOPED_TRACE(step);
    AppModel& model = harness.model();
    EXPECT_EQ(status(harness), expectedStatus) << "files were written";
    EXPECT_NE(harness.read(harness.folder / "environments/staging.json").find("committed-key"), std::string::npos);
    EXPECT_NE(harness.read(harness.folder / "collections/Shop/_collection.json").find("committed-token"), std::string::npos);
    EXPECT_TRUE(model.unsavedNames().empty()) << "unsaved: " << ::testing::PrintToString(model.unsavedNames());
    EXPECT_FALSE(model.errorMessage.get()) << *model.errorMessage.get();
}

// Right after a reread, before any save could write what it marked: nothing it took from disk
// counts as unsaved.
inline void expectNothingUnsaved(GitHarness& harness, const std::string& step)
{
    SCOPED_TRACE(step);
    AppModel& model = harness.model();
    EXPECT_TRUE(model.unsavedNames().empty()) << "unsaved after the reread: " << ::testing::PrintToString(model.unsavedNames());
}

// Opens the space on the keyring the harness's store was made with, then rereads it after
// each outside change.
inline void expectRereadsRewriteNothing(GitHarness& harness)
{
    commitTeamSpace(harness);
    GitModel& git = harness.startAndRead();
    ASSERT_TRUE(harness.settle());
    AppModel& model = harness.model();
    ASSERT_EQ(model.environments->size(), 2u);
    model.errorMessage.set(std::nullopt);   // the opening's word about a keyring that can't be reached
    letSaveRun(harness);
    expectUntouched(harness, "open");

    const std::string outside = "collections/Shop/from-outside.json";
    harness.write(harness.folder / outside, R"({"name": "From outside", "request": {"method": "GET", "url": "https://example.test/x"}})" "\n");
    model.reloadFromDisk(false);
    expectNothingUnsaved(harness, "outside write");
    letSaveRun(harness);
    ASSERT_TRUE(model.collection(std::string("c1"))->items.size() == 4u) << "the outside file was not read";
    expectUntouched(harness, "outside write", "?? " + outside + "\n");
    std::filesystem::remove(harness.folder / outside);
    model.reloadFromDisk(false);
    expectNothingUnsaved(harness, "outside removal");
    letSaveRun(harness);
    expectUntouched(harness, "outside removal");

    harness.run(harness.folder, {"switch", "-q", "feature"});
    model.reloadFromDisk(false);
    expectNothingUnsaved(harness, "checkout of another branch");
    letSaveRun(harness);
    expectUntouched(harness, "checkout of another branch");
    harness.run(harness.folder, {"switch", "-q", "main"});
    model.reloadFromDisk(false);
    expectNothingUnsaved(harness, "checkout back");
    letSaveRun(harness);
    expectUntouched(harness, "checkout back");

    harness.write(harness.teammate / "environments/dev.json", environmentFile("dev", "Dev", "dev2.example.test", false));
    harness.run(harness.teammate, {"commit", "-q", "-a", "-m", "Dev host"});
    harness.run(harness.teammate, {"push", "-q"});
    KelvorPlatform::runToCompletion(harness.executor, git.refresh(false));
    ASSERT_TRUE(harness.settle());
    KelvorPlatform::runToCompletion(harness.executor, git.pull());
    ASSERT_TRUE(harness.settle());
    expectNothingUnsaved(harness, "pull");
    letSaveRun(harness);
    EXPECT_NE(harness.read(harness.folder / "environments/dev.json").find("dev2.example.test"), std::string::npos) << "no pull";
    expectUntouched(harness, "pull");

    // An edit of the collection's own settings writes that file alone, its committed value kept.
    model.changeCollection("c1", [](TrevixKit::Collection& shop) { shop.description = "Edited here"; });
    letSaveRun(harness);
    EXPECT_NE(harness.read(harness.folder / "collections/Shop/_collection.json").find("Edited here"), std::string::npos);
    expectUntouched(harness, "an edit of the collection's settings", " M collections/Shop/_collection.json\n");
}

} // namespace KelvorTrevix::Testing::Reread
