// A teammate's files keep the names the teammate gave them: opening the space, rereading it
// after git ran and pulling more of them write nothing the user did not change.
#include "../support/GitModelFixture.h"

#include <gtest/gtest.h>

using namespace KelvorTrevix;
using namespace KelvorTrevix::Testing;
namespace fs = std::filesystem;

namespace {

std::string requestFile(const std::string& name, const std::string& url)
{
    return R"({"name": ")" + name + R"(", "request": {"method": "GET", "url": ")" + url + R"("}})" "\n";
}

// Files named as another program names them: never as this one would name their items.
void writeTeammatesFiles(GitHarness& harness, const fs::path& top, int numbered)
{
    harness.write(top / "collections/Shop/ping.json", requestFile("Ping", "https://example.test/ping"));
    harness.write(top / "collections/Shop/get-user.json",
                  requestFile("Get user \u202Egnp.exe", "https://example.test/user"));
    harness.write(top / "collections/team/_collection.json", R"({"name": "Team API"})" "\n");
    harness.write(top / "collections/team/sub/_folder.json", R"({"name": "Sub Folder"})" "\n");
    harness.write(top / "collections/team/sub/zero.json", requestFile("Zero\u200Bwidth", "https://example.test/zero"));
    for (int index = 0; index < numbered; ++index) {
        const std::string n = std::to_string(index);
        harness.write(top / ("collections/team/b" + n + ".json"), requestFile("B " + n, "https://example.test/b" + n));
    }
}

std::string status(GitHarness& harness)
{
    return harness.run(harness.folder, {"status", "--porcelain", "--untracked-files=all"});
}

} // namespace

TEST(GitModelTeammatesFiles, OpeningRereadingAndPullingWriteNothing)
{
    GitHarness harness;
    writeTeammatesFiles(harness, harness.folder, 20);
    harness.run(harness.folder, {"add", "-A"});
    harness.run(harness.folder, {"commit", "-q", "-m", "Teammate"});
    harness.run(harness.folder, {"push", "-q"});
    harness.run(harness.teammate, {"pull", "-q", "--ff-only"});

    GitModel& git = harness.startAndRead();
    ASSERT_TRUE(harness.settle());
    AppModel& model = harness.model();
    ASSERT_EQ(model.collections->size(), 2u);
    // What every git operation's end does, and the save after it.
    model.reloadFromDisk(true);
    harness.advance(AppModel::saveDelay);
    ASSERT_TRUE(harness.settle());
    EXPECT_EQ(status(harness), "") << "opening and rereading wrote the teammate's files";

    // More of them come with a pull.
    writeTeammatesFiles(harness, harness.teammate / "more", 0);
    for (int index = 20; index < 60; ++index) {
        const std::string n = std::to_string(index);
        harness.write(harness.teammate / ("collections/team/b" + n + ".json"), requestFile("B " + n, "https://example.test/b" + n));
    }
    fs::rename(harness.teammate / "more/collections/team", harness.teammate / "collections/second");
    fs::remove_all(harness.teammate / "more");
    harness.run(harness.teammate, {"add", "-A"});
    harness.run(harness.teammate, {"commit", "-q", "-m", "More"});
    harness.run(harness.teammate, {"push", "-q"});
    KelvorPlatform::runToCompletion(harness.executor, git.refresh(false));
    ASSERT_TRUE(harness.settle());
    KelvorPlatform::runToCompletion(harness.executor, git.pull());
    ASSERT_TRUE(harness.settle());
    harness.advance(AppModel::saveDelay);
    ASSERT_TRUE(harness.settle());
    ASSERT_EQ(model.collections->size(), 3u);
    EXPECT_EQ(status(harness), "") << "the pull's reread wrote the teammate's files";

    // An item the user renames does take a file named after it, without the invisible marks.
    const auto& shop = model.collections->front();
    std::string getUser;
    for (const auto& item : shop.items)
        if (item.name.starts_with("Get user"))
            getUser = item.id;
    ASSERT_FALSE(getUser.empty());
    model.applyRename({.target = PendingEdit::ItemTarget {shop.id, getUser}, .name = "Get user \u202Efdp.exe"});
    harness.advance(AppModel::saveDelay);
    ASSERT_TRUE(harness.settle());
    EXPECT_FALSE(fs::exists(harness.folder / "collections/Shop/get-user.json"));
    EXPECT_TRUE(fs::exists(harness.folder / "collections/Shop/Get user fdp.exe.json"));
    EXPECT_EQ(std::ranges::count(status(harness), '\n'), 2) << "nothing else changed";
}
