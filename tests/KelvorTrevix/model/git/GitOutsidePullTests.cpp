// A pull run outside the application (in a terminal beside the window): the reread of what it
// changed runs on the store's thread, an edit typed meanwhile is kept, and the git model then
// shows the pulled commit.
#include "../support/GitModelFixture.h"
#include "../support/StoreThreadHeld.h"

#include <gtest/gtest.h>

using namespace KelvorTrevix;
using namespace KelvorTrevix::Testing;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

std::string shopURL(AppModel& model, const std::string& id)
{
    const auto collection = model.collection(std::string("c1"));
    const TrevixKit::Item* item = collection ? collection->item(id) : nullptr;
    return item && item->request ? item->request->url.raw : std::string();
}

void setTheirURL(GitHarness& harness, const fs::path& top, const std::string& relative, const std::string& url)
{
    auto text = harness.read(top / relative);
    const auto at = text.find("https://example.test/");
    ASSERT_NE(at, std::string::npos);
    text.replace(at, std::string("https://example.test/").size(), url);
    harness.write(top / relative, text);
}

} // namespace

TEST(GitOutsidePull, AnEditTypedDuringThePullsRereadIsKeptAndThePulledCommitShows)
{
    GitHarness harness;
    GitModel& git = harness.startAndRead();
    ASSERT_TRUE(harness.settle());
    AppModel& model = harness.model();
    const std::string theirs = harness.pathOf("r2");
    const std::string mine = harness.pathOf("r1");
    setTheirURL(harness, harness.teammate, theirs, "https://example.test/theirs/");
    harness.run(harness.teammate, {"commit", "-q", "-a", "-m", "Theirs"});
    harness.run(harness.teammate, {"push", "-q"});

    const auto reloads = model.reloads.get();
    {
        StoreThreadHeld hold(model);
        harness.run(harness.folder, {"pull", "-q", "--no-rebase", "--no-edit"});
        model.rereadChangedFiles();
        harness.executor.runUntilIdle();
        EXPECT_TRUE(model.storeBusy());
        EXPECT_EQ(model.reloads.get(), reloads);   // nothing taken in while the store's thread is held
        // Typed while the reread waits for the store's thread.
        model.changeCollection("c1", [](TrevixKit::Collection& c) {
            c.updateItem("r1", [](TrevixKit::Item& item) { item.request->url.raw = "https://example.test/mine"; });
        });
    }
    ASSERT_TRUE(harness.waitFor([&] { return model.reloads.get() > reloads && !model.storeBusy(); }));
    EXPECT_EQ(shopURL(model, "r1"), "https://example.test/mine");
    EXPECT_NE(shopURL(model, "r2").find("/theirs/"), std::string::npos);
    EXPECT_TRUE(model.diskQuestions->empty());

    // The edit is saved; the pulled file is left as the pull wrote it.
    const std::string pulled = harness.read(harness.folder / theirs);
    for (int pass = 0; pass < 3 && !model.dirtyCollections->empty(); ++pass) {
        harness.advance(AppModel::saveDelay);
        ASSERT_TRUE(harness.settle());
    }
    EXPECT_NE(harness.read(harness.folder / mine).find("https://example.test/mine"), std::string::npos);
    EXPECT_EQ(harness.read(harness.folder / theirs), pulled);

    // The git model's read: the edit is the one change, the teammate's commit heads the list
    // with its file.
    KelvorPlatform::runToCompletion(harness.executor, git.refresh(false));
    ASSERT_EQ(git.rows->size(), 1u);
    EXPECT_EQ(git.rows->front().id, "r1");
    ASSERT_FALSE(git.commits->empty());
    EXPECT_EQ(git.commits->front().summary, "Theirs");
    EXPECT_EQ(git.commits->front().files, std::vector<std::string> {theirs});
    // A read of the same HEAD keeps the list as it is.
    const auto commitsAt = git.commits.writes();
    KelvorPlatform::runToCompletion(harness.executor, git.refresh(false));
    EXPECT_EQ(git.commits.writes(), commitsAt);
    EXPECT_EQ(git.commits->front().summary, "Theirs");
}
