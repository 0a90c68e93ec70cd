// The whole rereads git asks for (an in-app pull's at its end, a recovered pull's before its
// kept edits go over it) run on the store's thread: the window's thread shows the space as it
// was until the result is in, then takes it in whole and goes on from there. The saves git
// makes before it changes the files run there too, the window going on meanwhile.
#include "../support/GitModelFixture.h"
#include "../support/StoreThreadHeld.h"

#include <KelvorTrevix/model/app/KeptEdits.h>
#include <TrevixKit/merge/PullState.h>

#include <gtest/gtest.h>
#include <platform/Task.h>

namespace fs = std::filesystem;
using namespace KelvorTrevix;
using namespace KelvorTrevix::Testing;

namespace StoreThreadGitTesting {

std::string urlIn(AppModel& model, const std::string& id)
{
    for (const auto& collection : model.collections.get())
        if (const auto* item = collection.item(id); item && item->request)
            return item->request->url.raw;
    return {};
}

TEST(StoreThreadGit, APullsRereadRunsOnTheStoresThread)
{
    GitHarness harness;
    GitModel& git = harness.startAndRead();
    ASSERT_TRUE(harness.settle());
    AppModel& model = harness.model();
    const std::string path = harness.pathOf("r2");
    std::string text = harness.read(harness.teammate / path);
    const auto at = text.find("https://example.test/");
    ASSERT_NE(at, std::string::npos);
    text.replace(at, std::string("https://example.test/").size(), "https://pulled.test/");
    harness.write(harness.teammate / path, text);
    harness.run(harness.teammate, {"commit", "-q", "-a", "-m", "Pulled host"});
    harness.run(harness.teammate, {"push", "-q"});
    KelvorPlatform::runToCompletion(harness.executor, git.refresh(false));
    ASSERT_TRUE(harness.settle());
    const std::string before = urlIn(model, "r2");

    {
        StoreThreadHeld hold(model);
        KelvorPlatform::runToCompletion(harness.executor, git.pull());
        harness.executor.runUntilIdle();
        EXPECT_NE(harness.read(harness.folder / path).find("pulled.test"), std::string::npos) << "no pull";
        EXPECT_EQ(urlIn(model, "r2"), before);   // read on the held thread, not here
    }
    ASSERT_TRUE(harness.waitFor([&] { return urlIn(model, "r2").find("pulled.test") != std::string::npos; }));
    ASSERT_TRUE(harness.settle());
    EXPECT_TRUE(model.unsavedNames().empty());
    EXPECT_TRUE(model.diskQuestions->empty());
    EXPECT_FALSE(model.errorMessage.get());
    EXPECT_EQ(harness.run(harness.folder, {"status", "--porcelain"}), "");
}

void setURL(AppModel& model, const std::string& id, const std::string& url)
{
    model.changeCollection("c1", [&](TrevixKit::Collection& c) { c.updateItem(id, [&](TrevixKit::Item& item) { item.request->url = TrevixKit::RequestURL(url); }); });
}

// A pull with an edit not yet saved: held on the store's thread, the save writes nothing from the
// window's thread and the pull waits for it, while an edit is taken meanwhile; once let go, both
// edits are on disk before the merge, the pull goes on, and nothing asks about them.
TEST(StoreThreadGitSave, APullsSaveRunsOnTheStoresThreadWhileTheWindowGoesOn)
{
    GitHarness harness;
    GitModel& git = harness.startAndRead();
    ASSERT_TRUE(harness.settle());
    AppModel& model = harness.model();
    const std::string pulled = harness.pathOf("r2");
    std::string text = harness.read(harness.teammate / pulled);
    const auto at = text.find("https://example.test/");
    ASSERT_NE(at, std::string::npos);
    text.replace(at, std::string("https://example.test/").size(), "https://pulled.test/");
    harness.write(harness.teammate / pulled, text);
    harness.run(harness.teammate, {"commit", "-q", "-a", "-m", "Pulled host"});
    harness.run(harness.teammate, {"push", "-q"});
    KelvorPlatform::runToCompletion(harness.executor, git.refresh(false));
    ASSERT_TRUE(harness.settle());

    setURL(model, "r1", "https://mine.test/");
    {
        StoreThreadHeld hold(model);
        KelvorPlatform::spawn(harness.executor, git.pull());
        harness.executor.runUntilIdle();
        EXPECT_EQ(git.operation.get(), GitLink::Operation::pull);
        EXPECT_EQ(harness.read(harness.folder / harness.pathOf("r1")).find("mine.test"), std::string::npos)
            << "saved by the window's thread";
        EXPECT_EQ(harness.read(harness.folder / pulled).find("pulled.test"), std::string::npos) << "pulled before the save";
        setURL(model, "r3", "https://later.test/");
        EXPECT_EQ(urlIn(model, "r3"), "https://later.test/");
    }
    ASSERT_TRUE(harness.waitFor([&] { return urlIn(model, "r2").find("pulled.test") != std::string::npos; }));
    ASSERT_TRUE(harness.settle());
    EXPECT_NE(harness.read(harness.folder / harness.pathOf("r1")).find("mine.test"), std::string::npos);
    EXPECT_NE(harness.read(harness.folder / harness.pathOf("r3")).find("later.test"), std::string::npos);
    EXPECT_NE(harness.read(harness.folder / pulled).find("pulled.test"), std::string::npos);
    EXPECT_EQ(urlIn(model, "r1"), "https://mine.test/");
    EXPECT_TRUE(model.unsavedNames().empty());
    EXPECT_TRUE(model.diskQuestions->empty());
    EXPECT_FALSE(model.diskQuestion.get());
    EXPECT_FALSE(model.errorMessage.get());
    EXPECT_FALSE(git.lastFailure.get());
}

TrevixKit::WorkspaceFiles::Loaded readBack(const GitHarness& harness)
{
    TrevixKit::WorkspaceFiles reader(harness.folder, harness.space.dataFolder(), std::make_shared<TrevixKit::MemorySecretStore>());
    return reader.load();
}

// A pull cut short is put back as the space opens (here it fails: its commit is unknown), and
// the edits kept while it ran go over what it left once the model has reread the space on the
// store's thread; meanwhile the window's thread takes an edit. Then the kept edits are written
// and their journal goes, the edit made meanwhile is saved too, and nothing is asked.
TEST(StoreThreadReread, ARecoveredPullsKeptEditsFollowTheRereadOnTheStoresThread)
{
    GitHarness harness;
    TrevixKit::PullState pull;
    pull.before = std::string(40, '1');
    harness.write(harness.space.dataFolder() / "pull.json", pull.encode(true));
    TrevixKit::Collection edited;
    for (const auto& collection : readBack(harness).collections)
        if (collection.id == "c1")
            edited = collection;
    ASSERT_EQ(edited.name, "Shop");
    edited.name = "Shop Kept";
    KeptEdits kept;
    kept.collections = {edited};
    const fs::path journal = harness.space.dataFolder() / KeptEdits::fileName;
    harness.write(journal, kept.encode());

    AppModel& model = harness.start();
    {
        StoreThreadHeld hold(model);
        ASSERT_TRUE(harness.waitFor([&] { return model.storeBusy() || model.collection(std::string("c1"))->name == "Shop Kept"; }));
        harness.executor.runUntilIdle();
        EXPECT_EQ(model.collection(std::string("c1"))->name, "Shop") << "reread and restored on the window's thread";
        model.changeEnvironment("e1", [](TrevixKit::VariableEnvironment& environment) {
            environment.values.emplace_back("meanwhile", "typed", std::nullopt, true, "default");
        });
        EXPECT_TRUE(model.files.get()->fileURLUnlessBusy("r1"));
    }
    ASSERT_TRUE(harness.waitFor([&] { return model.collection(std::string("c1"))->name == "Shop Kept" && !fs::exists(journal); }));
    ASSERT_TRUE(harness.settle());
    harness.advance(AppModel::saveDelay + std::chrono::milliseconds(10));
    ASSERT_TRUE(harness.settle());

    EXPECT_TRUE(harness.git().problem.get()) << "the recovery failed";
    EXPECT_TRUE(model.diskQuestions->empty());
    EXPECT_TRUE(model.frozen->empty());
    EXPECT_FALSE(model.errorMessage.get());
    EXPECT_TRUE(model.unsavedNames().empty());
    const auto read = readBack(harness);
    bool found = false;
    for (const auto& collection : read.collections)
        if (collection.id == "c1")
            found = collection.name == "Shop Kept";
    EXPECT_TRUE(found) << "the kept edit written";
    bool meanwhile = false;
    for (const auto& environment : read.environments)
        if (environment.id == "e1")
            for (const auto& row : environment.values)
                meanwhile = meanwhile || (row.key == "meanwhile" && row.value == "typed");
    EXPECT_TRUE(meanwhile) << "the edit made meanwhile saved";
}

} // namespace StoreThreadGitTesting
