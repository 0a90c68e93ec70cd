// A git space with tens of thousands of new request files: the change rows are made in time
// linear in the files, a slice at a time, and the list shows its first rows meanwhile.
#include "../support/GitModelFixture.h"
#include <tests/support/UnsyncedOperations.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <filesystem>

using namespace KelvorTrevix;
using namespace KelvorTrevix::Testing;
namespace fs = std::filesystem;

namespace {

using KtTest::UnsyncedOperations;

// Writes a collection "Big" of `folders` folders ("f0"...) of `perFolder` requests ("b0-0"...)
// into the harness's space, not committed.
void writeBigCollection(GitHarness& harness, int folders, int perFolder)
{
    UnsyncedOperations unsynced;
    TrevixKit::WorkspaceFiles writer(harness.folder, harness.space.dataFolder(), harness.secrets, std::nullopt, unsynced);
    writer.load();
    std::vector<TrevixKit::Item> items;
    for (int f = 0; f < folders; ++f) {
        std::vector<TrevixKit::Item> requests;
        for (int r = 0; r < perFolder; ++r) {
            const std::string id = "b" + std::to_string(f) + "-" + std::to_string(r);
            requests.push_back(requestItem(id, "Request " + id));
        }
        auto folder = TrevixKit::Item::folder("Folder " + std::to_string(f), std::move(requests));
        folder.id = "f" + std::to_string(f);
        items.push_back(std::move(folder));
    }
    writer.save(TrevixKit::Collection("Big", std::move(items), "big"), true);
}

std::chrono::nanoseconds threadTime()
{
    timespec now {};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

} // namespace

TEST(GitModelBigSpace, TwentyThousandNewRequestsAreListedInSlicesFirstRowsFirst)
{
    // 100 folders of 200 requests, not committed. Searching the collection's tree for each
    // file, or copying the collection for each row, takes hours at this size; an index, seconds.
    constexpr int folders = 100;
    constexpr int perFolder = 200;
    constexpr std::size_t total = folders * perFolder + folders + 1;   // requests, folders, the collection
    // The sizes the list goes through, and whether the window's events ran while it was made
    // (before the harness: the model tells its last change as it goes).
    std::vector<std::size_t> sizes;
    bool ranMeanwhile = false;
    bool whole = false;
    GitHarness harness;
    writeBigCollection(harness, folders, perFolder);
    harness.tweak = [&](AppModel::Services& services) {
        auto make = services.makeGit;
        services.makeGit = [&, make](AppModel& app) {
            auto link = make(app);
            harness.gitModel->rows.changed.connect([&] {
                const std::size_t size = harness.gitModel->rows->size();
                sizes.push_back(size);
                whole = whole || size == total;
                if (size > 0 && size < total)
                    harness.executor.post([&] { ranMeanwhile = !whole; });
            });
            return link;
        };
    };
    GitModel& git = harness.startAndRead();

    ASSERT_EQ(git.rows->size(), total);
    ASSERT_GE(sizes.size(), 2u);
    EXPECT_GT(sizes.front(), 0u);
    EXPECT_LT(sizes.front(), total);
    EXPECT_TRUE(ranMeanwhile);
    EXPECT_EQ(git.included->size(), total);

    std::map<std::string, const ChangeRow*> byID;
    for (const auto& row : git.rows.get())
        byID[row.id] = &row;
    const ChangeRow& last = *byID.at("b99-199");
    EXPECT_EQ(last.name, "Request b99-199");
    EXPECT_EQ(last.place, "Big \u203A Folder 99");
    EXPECT_EQ(last.collectionID, std::optional<std::string>("big"));
    EXPECT_EQ(last.method, std::optional<std::string>("GET"));
    EXPECT_EQ(byID.at("f7")->place, "Big");
    EXPECT_EQ(byID.at("big")->name, "Big");
    EXPECT_TRUE(git.changedContainers->contains("f99"));
    EXPECT_TRUE(git.changedContainers->contains("big"));

    // A tick taken off while the first rows showed would be kept; the next read keeps this one.
    git.included.modify([](auto& ids) { ids.erase("b0-0"); });
    KelvorPlatform::runToCompletion(harness.executor, git.refresh(false));
    EXPECT_FALSE(git.included->contains("b0-0"));
    EXPECT_EQ(git.included->size(), total - 1);

    // The rows change after that tick (a file deleted from outside): the tick still holds.
    fs::path gone;
    for (const auto& entry : fs::recursive_directory_iterator(harness.folder))
        if (entry.path().filename() == "Request b5-5.json")
            gone = entry.path();
    ASSERT_FALSE(gone.empty());
    fs::remove(gone);
    KelvorPlatform::runToCompletion(harness.executor, git.refresh(false));
    EXPECT_EQ(git.rows->size(), total - 1);
    EXPECT_FALSE(git.included->contains("b0-0"));
    EXPECT_FALSE(git.included->contains("b5-5"));
    EXPECT_EQ(git.included->size(), total - 2);
}

TEST(GitModelBigSpace, NoStepOfAReadHoldsTheExecutorLong)
{
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
    // The sanitizer's allocator makes the steps that allocate many times slower than the rest,
    // so the shares of the steps say nothing about an ordinary build's.
    GTEST_SKIP() << "the shares of the steps are measured without AddressSanitizer";
#endif
#endif
    // While the rows of 20,000 new requests are made, no single turn of the executor's thread
    // (the window's) may take a large share of the work: listing the space's files, storing the
    // rows and what is derived from them all let other work run in between. Measured as the
    // thread's own time, so a loaded machine stretches every turn alike; a virtual machine's
    // host can still stall one turn, so a read whose longest turn is too long is read again.
    constexpr int folders = 100;
    constexpr int perFolder = 200;
    constexpr std::size_t total = folders * perFolder + folders + 1;
    struct Shares {
        std::chrono::nanoseconds longest {0};
        std::chrono::nanoseconds spent {0};
    };
    const auto measure = [&]() -> Shares {
        GitHarness harness;
        writeBigCollection(harness, folders, perFolder);
        harness.start();
        GitModel& git = harness.git();

        // A probe posted again at every turn: the time between two of its runs is what the work
        // in between held the thread. Counted from the status read to the rows stored whole.
        std::chrono::nanoseconds last = threadTime();
        Shares shares;
        bool counting = false;
        bool finished = false;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        std::function<void()> probe = [&] {
            const auto now = threadTime();
            if (counting) {
                shares.longest = std::max(shares.longest, now - last);
                shares.spent += now - last;
            }
            last = now;
            const bool whole = git.rows->size() == total && git.included->size() == total;
            counting = git.refreshesDone.get() >= 1 && !whole;
            finished = (whole && !counting) || std::chrono::steady_clock::now() > deadline;
            // As a timer due now: those run in the order they were set, after posted work, as the
            // model's own pauses do.
            if (!finished)
                harness.executor.postAfter(KelvorPlatform::Duration::zero(), probe);
        };
        harness.executor.postAfter(KelvorPlatform::Duration::zero(), probe);
        EXPECT_TRUE(harness.waitFor([&] { return finished; }));
        EXPECT_EQ(git.rows->size(), total);
        EXPECT_EQ(git.included->size(), total);
        EXPECT_TRUE(git.changedContainers->contains("f99"));
        return shares;
    };
    Shares shares = measure();
    if (shares.longest * 10 >= shares.spent)
        shares = measure();
    const auto& [longest, spent] = shares;
    EXPECT_GT(spent.count(), 0);
    EXPECT_LT(longest * 10, spent) << "longest turn " << longest.count() / 1000 << " us of " << spent.count() / 1000 << " us";
}

// A token written into one of five thousand new requests: their items are looked through a
// slice at a time, the window's other work running in between, and then the warning shows and
// the commit check refuses while its row is ticked. A token written just before Commit, while
// the look is still under way, is caught all the same.
TEST(GitModelBigSpace, ATokenAmongThousandsOfNewRequestsIsFoundInSlicesAndStopsTheCommit)
{
    const std::optional<std::string> refusal = "Move the token or password to a secret variable first, or choose Commit Anyway.";
    GitHarness harness;
    writeBigCollection(harness, 5, 1000);
    GitModel& git = harness.startAndRead();
    AppModel& app = harness.model();
    ASSERT_GT(git.rows->size(), 5000u);
    const auto writeToken = [&](const std::string& id, const std::string& value) {
        app.changeCollection("big", [&](TrevixKit::Collection& collection) {
            return collection.updateItem(id, [&](TrevixKit::Item& item) {
                TrevixKit::Auth auth("bearer");
                auth.setValue(value, "token");
                item.request->auth = auth;
            });
        });
    };

    writeToken("b4-999", "s3cr3t-token-value");
    git.secretWarnings();   // as the changes list asks on its refresh
    bool ranMeanwhile = false;
    harness.executor.post([&] { ranMeanwhile = !git.secretWarnings().contains("b4-999"); });
    ASSERT_TRUE(harness.waitFor([&] { return git.secretWarnings().contains("b4-999"); }));
    EXPECT_TRUE(ranMeanwhile);
    EXPECT_EQ(git.secretWarnings().size(), 1u);
    EXPECT_EQ(git.rowsWithSecrets().size(), 1u);

    git.summary.set("Thousands");
    EXPECT_EQ(git.commitProblem(), refusal);
    git.included.set({"b0-0"});
    EXPECT_EQ(git.commitProblem(), std::nullopt);
    git.included.set({"b0-0", "b4-999"});
    EXPECT_EQ(git.commitProblem(), refusal);
    git.tokensAllowed.set({"b4-999"});
    EXPECT_EQ(git.commitProblem(), std::nullopt);
    git.included.set({});
    EXPECT_EQ(git.commitProblem(), std::optional<std::string>("Tick at least one change."));

    git.included.set({"b0-0", "b3-5", "b4-999"});
    writeToken("b3-5", "another-token-value");
    const auto head = harness.run(harness.folder, {"rev-parse", "HEAD"});
    git.commit(false);
    ASSERT_TRUE(harness.waitFor([&] { return git.operation.get().has_value(); }));
    ASSERT_TRUE(harness.settle());
    EXPECT_EQ(harness.run(harness.folder, {"rev-parse", "HEAD"}), head);
    EXPECT_EQ(git.notice.get(), refusal);
    EXPECT_TRUE(git.secretWarnings().contains("b3-5"));
}
