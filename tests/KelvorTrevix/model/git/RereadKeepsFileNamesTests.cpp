// Files keep the names they have in the repository: opening the space, rereading it after a
// file came from outside and pulling a teammate's commit rename nothing the user didn't rename.
#include "../support/GitModelFixture.h"

#include <gtest/gtest.h>

using namespace KelvorTrevix;
using namespace KelvorTrevix::Testing;
namespace fs = std::filesystem;

namespace {

std::string spaceStatus(GitHarness& harness)
{
    return harness.run(harness.folder, {"status", "--porcelain", "--untracked-files=all"});
}

std::string namedEnvironmentFile(const std::string& id, const std::string& name, const std::string& host)
{
    return R"({"id": ")" + id + R"(", "name": ")" + name + R"(", "values": [{"key": "host", "value": ")" + host
         + R"(", "enabled": true}]})" "\n";
}

// Environment files named as a teammate named them, lower case and shorter than their names.
void commitTeammatesEnvironments(GitHarness& harness)
{
    fs::remove(harness.folder / "environments/Staging.json");
    harness.write(harness.folder / "environments/dev.json", namedEnvironmentFile("dev", "Dev", "dev.example.test"));
    harness.write(harness.folder / "environments/staging.json", namedEnvironmentFile("staging", "Staging EU", "eu.example.test"));
    harness.run(harness.folder, {"add", "-A"});
    harness.run(harness.folder, {"commit", "-q", "-m", "Environments"});
    harness.run(harness.folder, {"push", "-q"});
    harness.run(harness.teammate, {"pull", "-q", "--ff-only"});
}

void expectEnvironmentNamesKept(GitHarness& harness)
{
    EXPECT_TRUE(fs::exists(harness.folder / "environments/dev.json"));
    EXPECT_TRUE(fs::exists(harness.folder / "environments/staging.json"));
    EXPECT_FALSE(fs::exists(harness.folder / "environments/Dev.json"));
    EXPECT_FALSE(fs::exists(harness.folder / "environments/Staging EU.json"));
}

} // namespace

TEST(RereadKeepsFileNames, OpenRereadAfterAnOutsideWriteAndPull)
{
    GitHarness harness;
    commitTeammatesEnvironments(harness);

    GitModel& git = harness.startAndRead();
    ASSERT_TRUE(harness.settle());
    AppModel& model = harness.model();
    ASSERT_EQ(model.environments->size(), 2u);
    harness.advance(AppModel::saveDelay);
    ASSERT_TRUE(harness.settle());
    EXPECT_EQ(spaceStatus(harness), "") << "opening the space wrote files";

    // A file written into a collection folder from outside: the watcher's reread, and its save.
    const std::string outside = "collections/Shop/from-outside.json";
    harness.write(harness.folder / outside, R"({"name": "From outside", "request": {"method": "GET", "url": "https://example.test/x"}})" "\n");
    model.reloadFromDisk(false);
    harness.advance(AppModel::saveDelay);
    ASSERT_TRUE(harness.settle());
    expectEnvironmentNamesKept(harness);
    EXPECT_EQ(spaceStatus(harness), "?? " + outside + "\n") << "the reread renamed or wrote files";
    fs::remove(harness.folder / outside);
    model.reloadFromDisk(false);
    harness.advance(AppModel::saveDelay);
    ASSERT_TRUE(harness.settle());

    // A teammate's change to one environment comes with a pull.
    harness.write(harness.teammate / "environments/staging.json", namedEnvironmentFile("staging", "Staging EU", "eu2.example.test"));
    harness.run(harness.teammate, {"commit", "-q", "-a", "-m", "Staging host"});
    harness.run(harness.teammate, {"push", "-q"});
    KelvorPlatform::runToCompletion(harness.executor, git.refresh(false));
    ASSERT_TRUE(harness.settle());
    KelvorPlatform::runToCompletion(harness.executor, git.pull());
    ASSERT_TRUE(harness.settle());
    harness.advance(AppModel::saveDelay);
    ASSERT_TRUE(harness.settle());
    expectEnvironmentNamesKept(harness);
    EXPECT_NE(harness.read(harness.folder / "environments/staging.json").find("eu2.example.test"), std::string::npos);
    EXPECT_EQ(spaceStatus(harness), "") << "the pull's reread renamed or wrote files";

    // Renaming an environment in the application does give its file the new name.
    model.changeEnvironment("staging", [](TrevixKit::VariableEnvironment& environment) { environment.name = "Staging US"; });
    harness.advance(AppModel::saveDelay);
    ASSERT_TRUE(harness.settle());
    EXPECT_FALSE(fs::exists(harness.folder / "environments/staging.json"));
    EXPECT_TRUE(fs::exists(harness.folder / "environments/Staging US.json"));
    EXPECT_TRUE(fs::exists(harness.folder / "environments/dev.json"));
}
