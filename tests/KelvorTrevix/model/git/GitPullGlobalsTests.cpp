// A repository's globals file taken away by git under a Collection v3 space. A pull that meets a
// teammate's deletion of it while the user's saved edit of a global waits uncommitted says no save
// failed, at the stop or at its finish, and "Yours" brings the edit back; an edit the missing file
// really couldn't take is saved once the file is back.
#include "../support/GitModelFixture.h"

#include <gtest/gtest.h>

using namespace KelvorTrevix;
using namespace KelvorTrevix::Testing;
namespace fs = std::filesystem;

// Named, not anonymous: a unity batch may put it beside another repository test's helpers.
namespace GitPullGlobalsTesting {

const std::string shopFolder = "postman/collections/Shop";
const std::string globalsFile = "postman/globals/workspace.globals.yaml";

// A code repository sharing a Collection v3 folder and its globals file, with a remote of its
// own and a teammate's clone.
fs::path makeSharedGlobals(GitHarness& harness)
{
    const fs::path root = harness.home.folder("code");
    const fs::path remote = harness.home.folder("code.git");
    harness.run(remote, {"init", "-q", "--bare", "-b", "main"});
    harness.run(root, {"init", "-q", "-b", "main"});
    harness.write(root / "src/main.c", "int main(void) { return 0; }\n");
    harness.write(root / shopFolder / ".resources/definition.yaml", "$kind: collection\nname: Shop\n");
    harness.write(root / shopFolder / "Ping.request.yaml",
                  "$kind: http-request\nname: Ping\nmethod: GET\nurl: https://shop.example/ping\norder: 1\n");
    harness.write(root / globalsFile, "values:\n  - key: region\n    value: eu\n");
    harness.run(root, {"add", "-A"});
    harness.run(root, {"commit", "-q", "-m", "Start"});
    harness.run(root, {"remote", "add", "origin", remote.string()});
    harness.run(root, {"push", "-q", "-u", "origin", "main"});
    const fs::path teammate = harness.home.path() / "code-teammate";
    harness.run(harness.home.path(), {"clone", "-q", remote.string(), teammate.string()});
    harness.folder = root;
    harness.space = Space {"7d1c5e0e-0000-4000-8000-0000000000b7", root.string(), std::vector<std::string> {shopFolder, globalsFile}};
    harness.store = std::make_shared<TrevixKit::WorkspaceFiles>(root, harness.space.dataFolder(), harness.secrets, harness.space.files);
    return teammate;
}

std::optional<std::string> region(AppModel& model)
{
    for (const auto& row : model.globals->values) {
        if (row.key == "region")
            return row.value;
    }
    return std::nullopt;
}

void refresh(GitHarness& harness)
{
    KelvorPlatform::runToCompletion(harness.executor, harness.git().refresh(false));
    ASSERT_TRUE(harness.settle());
}

TEST(GitPullGlobals, TeammateDeletingTheGlobalsFileMeetsASavedEditWithoutAFalseSaveFailure)
{
    GitHarness harness;
    const fs::path teammate = makeSharedGlobals(harness);
    GitModel& git = harness.startAndRead();
    ASSERT_TRUE(harness.settle());
    AppModel& model = harness.model();
    ASSERT_EQ(region(model), std::optional<std::string>("eu"));

    harness.run(teammate, {"rm", "-q", globalsFile});
    harness.run(teammate, {"commit", "-q", "-m", "No globals"});
    harness.run(teammate, {"push", "-q"});

    model.changeEnvironment(model.globals->id, [](TrevixKit::VariableEnvironment& globals) {
        for (auto& row : globals.values) {
            if (row.key == "region")
                row.value = "mine";
        }
    });
    harness.advance(AppModel::saveDelay);
    ASSERT_TRUE(harness.settle());
    ASSERT_NE(harness.read(harness.folder / globalsFile).find("mine"), std::string::npos);
    ASSERT_FALSE(model.errorMessage.get());
    refresh(harness);

    KelvorPlatform::runToCompletion(harness.executor, git.pull());
    ASSERT_TRUE(harness.settle());
    EXPECT_EQ(model.errorMessage.get(), std::nullopt);
    // The globals page's open field hands back the rows it shows as the stop takes the page off
    // screen: nothing changed, so nothing is saved, and no failure is said.
    model.changeEnvironment(model.globals->id, [](TrevixKit::VariableEnvironment& globals) {
        const auto shown = globals.values;
        globals.values = shown;
    });
    harness.advance(AppModel::saveDelay);
    ASSERT_TRUE(harness.settle());
    EXPECT_EQ(model.errorMessage.get(), std::nullopt);
    model.errorMessage.set(std::nullopt);   // dismissed, so that a later alert shows
    ASSERT_TRUE(git.savedPull.get());
    ASSERT_EQ(git.savedPull.get()->conflicts.size(), 1u);
    const auto conflict = git.savedPull.get()->conflicts.front();
    EXPECT_EQ(conflict.path, globalsFile);

    // Yours: the edited globals come back, not committed, and nothing was said to fail.
    const auto merge = conflict.fieldMerge({});
    ASSERT_TRUE(merge);
    for (const auto& field : merge->conflicts)
        git.setFieldChoice(TrevixKit::FieldChoice::mine(), field.id, conflict.path);
    git.finishPull();
    ASSERT_TRUE(harness.waitFor([&] { return git.operation.get().has_value(); }));
    ASSERT_TRUE(harness.settle());
    for (int pass = 0; pass < 3; ++pass) {
        harness.advance(AppModel::saveDelay);
        ASSERT_TRUE(harness.settle());
    }
    EXPECT_EQ(model.errorMessage.get(), std::nullopt);
    EXPECT_FALSE(git.savedPull.get());
    ASSERT_TRUE(fs::exists(harness.folder / globalsFile));
    EXPECT_NE(harness.read(harness.folder / globalsFile).find("mine"), std::string::npos);
    EXPECT_EQ(region(model), std::optional<std::string>("mine"));
    EXPECT_EQ(harness.run(harness.folder, {"status", "--porcelain", "-uall"}), "?? " + globalsFile + "\n");
}

TEST(GitPullGlobals, AnEditTheMissingFileCouldNotTakeIsSavedWhenTheFileComesBack)
{
    GitHarness harness;
    makeSharedGlobals(harness);
    harness.startAndRead();
    ASSERT_TRUE(harness.settle());
    AppModel& model = harness.model();
    // Added while the file is there, not saved yet.
    model.changeEnvironment(model.globals->id, [](TrevixKit::VariableEnvironment& globals) {
        globals.values.push_back(TrevixKit::KeyValue("zone", "north"));
    });
    // The file goes before the save pass runs: that save really fails, and the edit waits.
    fs::remove(harness.folder / globalsFile);
    model.reloadFromDisk(true);
    model.saveWorkspace(false);
    ASSERT_TRUE(harness.settle());
    ASSERT_TRUE(model.errorMessage.get());
    EXPECT_TRUE(model.dirtyEnvironments->contains(model.globals->id));
    model.errorMessage.set(std::nullopt);

    // Back as it was: the edit is the user's latest, and goes into it.
    harness.run(harness.folder, {"checkout", "--", globalsFile});
    model.reloadFromDisk(true);
    for (int pass = 0; pass < 3; ++pass) {
        harness.advance(AppModel::saveDelay);
        ASSERT_TRUE(harness.settle());
    }
    EXPECT_EQ(model.errorMessage.get(), std::nullopt);
    EXPECT_EQ(model.globals->values.size(), 2u);
    EXPECT_NE(harness.read(harness.folder / globalsFile).find("north"), std::string::npos);
}

} // namespace GitPullGlobalsTesting
