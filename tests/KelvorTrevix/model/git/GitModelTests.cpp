/*
 * Drives a GitModel against real repositories in a temporary home and checks what it publishes
 * after being bound to a space, after refresh passes and after files change. Most tests let the
 * harness start the model and finish its first read, change files or run git in the user's or the
 * teammate's clone, then trigger a pass and settle before looking. Time is the harness's own
 * clock, moved by advance(), so delays are checked to the millisecond; git itself and the folder
 * watcher run in real time and are waited for. Options, terms, space and store must be set before
 * the harness starts.
 */
#include "../support/GitModelFixture.h"

#include <TrevixKit/git/GitErrors.h>

#include <gtest/gtest.h>

#include <thread>

using namespace KelvorTrevix;
using namespace KelvorTrevix::Testing;
using namespace std::chrono_literals;
using TrevixKit::GitChange;
namespace fs = std::filesystem;

// ---- Binding -------------------------------------------------------------------------------

TEST(GitModelBinding, PersonalSpaceMissingGitAndWorkTrees)
{
    GitHarness harness;
    int lookups = 0;
    // The replacement finds no git and counts how often it was asked. It has to be in place before
    // start(), which binds the first space.
    harness.options.findGit = [&] {
        ++lookups;
        return std::optional<fs::path>();
    };
    // Space and store are swapped together so that both name the same folder, and the space is
    // created on disk before a store is opened on it.
    harness.space = Space::personal();
    TrevixKit::WorkspaceFiles::createSpace(harness.space.path);
    harness.store = std::make_shared<TrevixKit::WorkspaceFiles>(harness.space.path, harness.space.dataFolder(), harness.secrets);
    harness.start();
    GitModel& git = harness.git();
    EXPECT_EQ(git.state.get(), GitModel::State::none);
    EXPECT_EQ(git.space.get(), Space::personal());
    // The personal space is settled as `none` without even looking for a git program.
    EXPECT_EQ(lookups, 0);

    // No git program: a ".git" folder or file somewhere above the space makes it missing.
    const auto nested = harness.home.folder("outer/inner/space");
    // The state is read right after open() without running the executor, so with no git program
    // the answer has to be known when open() returns.
    git.open(Space {"11111111-2222-3333-4444-555555555555", nested.string(), std::nullopt});
    EXPECT_EQ(git.state.get(), GitModel::State::none);
    fs::create_directories(harness.home.path() / "outer" / ".git");
    git.open(Space {"11111111-2222-3333-4444-555555555555", nested.string(), std::nullopt});
    EXPECT_EQ(git.state.get(), GitModel::State::missing);
    // The empty folder is removed first, so that the file one level further down is the only
    // ".git" above the space. Its target does not exist: the presence of the file is enough.
    fs::remove(harness.home.path() / "outer" / ".git");
    harness.write(harness.home.path() / "outer" / "inner" / ".git", "gitdir: elsewhere\n");
    git.open(Space {"11111111-2222-3333-4444-555555555555", nested.string(), std::nullopt});
    EXPECT_EQ(git.state.get(), GitModel::State::missing);
    // One lookup for each of the three open() calls, including the first, which ended as `none`.
    // The result is not remembered between bindings.
    EXPECT_EQ(lookups, 3);
    // The root has no parent, so the upward search must end there.
    EXPECT_FALSE(GitModel::isInsideWorkTree("/"));
}

// The first half fixes what a clean clone with one pushed commit looks like; the second binds the
// same model to a plain folder and expects nothing of the first repository to remain.
TEST(GitModelBinding, OpensReadsAndResetsOnRebinding)
{
    GitHarness harness;
    GitModel& git = harness.startAndRead();
    EXPECT_EQ(git.state.get(), GitModel::State::ready);
    EXPECT_EQ(git.status->branch, std::optional<std::string>("main"));
    EXPECT_EQ(git.remote.get()->name, "origin");
    EXPECT_TRUE(git.rows->empty());
    ASSERT_EQ(git.commits->size(), 1u);
    EXPECT_EQ(git.commits->front().summary, "Start");
    EXPECT_TRUE(git.canSwitchBranch.get());
    EXPECT_EQ(git.branches->size(), 1u);

    // A space that is not a repository stays unbound and says nothing.
    const auto plain = harness.home.folder("plain");
    // Taken before rebinding, since only a rise is checked below, not by how much.
    const auto before = git.generation.get();
    git.open(Space {"22222222-2222-3333-4444-555555555555", plain.string(), std::nullopt});
    harness.executor.runUntil([&] { return !harness.executor.hasPostedWork(); });
    ASSERT_TRUE(harness.settle());
    EXPECT_EQ(git.state.get(), GitModel::State::none);
    EXPECT_FALSE(git.repository.get());
    EXPECT_TRUE(git.commits->empty());
    EXPECT_GT(git.generation.get(), before);
}

TEST(GitModelBinding, SwitchingWhileOpeningDropsTheFirstRepository)
{
    GitHarness harness;
    harness.start();
    GitModel& git = harness.git();
    // The first binding's repository is still opening when another space is bound.
    const auto plain = harness.home.folder("plain");
    // Nothing waits between start() and this call, which is what leaves the first opening
    // unfinished.
    git.open(Space {"22222222-2222-3333-4444-555555555555", plain.string(), std::nullopt});
    ASSERT_TRUE(harness.settle());
    EXPECT_EQ(git.state.get(), GitModel::State::none);
    EXPECT_FALSE(git.repository.get());
    // Not one pass was started, so the late repository was dropped before it could be read.
    EXPECT_EQ(git.refreshesStarted.get(), 0);
}

// On the test's clock the notices come at 0 s and 2 s. At 6 s the text still shows, though the
// first notice's five seconds ended at 5 s; at 7 s, five after the second, it is gone.
TEST(GitModelBinding, NoticesLastFiveSecondsAfterTheLastOne)
{
    GitHarness harness;
    GitModel& git = harness.startAndRead();
    int told = 0;
    boost::signals2::scoped_connection connection = git.notice.changed.connect([&] { ++told; });
    const auto lines = harness.model().console->size();
    git.showNotice("Saved.");
    harness.advance(2s);
    git.showNotice("Saved.");
    // Setting the same text again does not signal a change, yet it restarts the time and adds its
    // own console line, hence `lines + 2`.
    EXPECT_EQ(told, 1);
    EXPECT_EQ(harness.model().console->size(), lines + 2);
    harness.advance(4s);
    EXPECT_EQ(git.notice.get(), std::optional<std::string>("Saved."));
    harness.advance(1s);
    EXPECT_FALSE(git.notice.get());
}

// ---- Refresh -------------------------------------------------------------------------------

TEST(GitModelRefresh, CallsDuringAPassShareOneMorePass)
{
    GitHarness harness;
    GitModel& git = harness.startAndRead();
    const auto started = git.refreshesStarted.get();
    int finished = 0;
    auto count = [&](KelvorPlatform::Outcome<void>) { ++finished; };
    KelvorPlatform::spawn(harness.executor, git.refresh(false), count);
    // Waiting for `reading` makes sure the next three calls arrive while the first pass is
    // running. Called earlier, they would not test the sharing.
    ASSERT_TRUE(harness.waitFor([&] { return git.reading.get(); }));
    for (int index = 0; index < 3; ++index)
        KelvorPlatform::spawn(harness.executor, git.refresh(false), count);
    ASSERT_TRUE(harness.waitFor([&] { return finished == 4; }));
    // Four calls finish but only two passes start: the first call's own, and one that serves the
    // other three. The second pass is needed because the running one may already have read past a
    // newer change.
    EXPECT_EQ(git.refreshesStarted.get() - started, 2);
    EXPECT_FALSE(git.reading.get());
}

TEST(GitModelRefresh, BurstsOfScheduledRefreshesGiveOnePass)
{
    GitHarness harness;
    GitModel& git = harness.startAndRead();
    // The outside write reaches the model through the folder watcher, in real time: its reread and
    // the pass it schedules end first, so that only the burst decides when the next pass starts.
    const auto before = git.refreshesStarted.get();
    harness.changeURL("r1", "https://example.test/orders");
    // Each step moves the test's clock by 100 ms and really sleeps 10 ms, so the watcher gets up
    // to about 30 s of real time before the test gives up.
    for (int step = 0; step < 3000 && git.refreshesStarted.get() == before; ++step) {
        harness.advance(100ms);
        std::this_thread::sleep_for(10ms);
    }
    ASSERT_GT(git.refreshesStarted.get(), before);
    ASSERT_TRUE(harness.settle());
    const auto started = git.refreshesStarted.get();
    // The calls are 100 ms apart, less than the 300 ms delay, so each one puts the pass off again.
    for (int index = 0; index < 10; ++index) {
        git.scheduleRefresh();
        harness.advance(100ms);
    }
    // 0.1 s after the last call: nothing yet.
    EXPECT_EQ(git.refreshesStarted.get(), started);
    // 100 ms have passed since the last call; 199 more make 299 ms, still one short of the delay.
    // The next millisecond starts the pass.
    harness.advance(199ms);
    EXPECT_EQ(git.refreshesStarted.get(), started);
    harness.advance(1ms);
    ASSERT_TRUE(harness.settle());
    EXPECT_EQ(git.refreshesStarted.get() - started, 1);
    ASSERT_EQ(git.rows->size(), 1u);
    EXPECT_EQ(git.rows->front().id, "r1");
}

TEST(GitModelRefresh, ResetDuringAPassStoresNothingAndFreesTheWaiters)
{
    GitHarness harness;
    GitModel& git = harness.startAndRead();
    // Gives the interrupted pass a row it could store. Without a change, the empty rows at the end
    // would prove nothing.
    harness.changeURL("r1", "https://example.test/orders");
    bool waiterDone = false;
    KelvorPlatform::spawn(harness.executor, git.refresh(false), [](KelvorPlatform::Outcome<void>) {});
    ASSERT_TRUE(harness.waitFor([&] { return git.reading.get(); }));
    KelvorPlatform::spawn(harness.executor, git.refresh(false), [&](KelvorPlatform::Outcome<void>) { waiterDone = true; });
    // Lets the second call get as far as waiting for the running pass before the reset comes.
    harness.executor.runUntilIdle();
    git.reset();
    harness.executor.runUntilIdle();
    // The waiter is released by the reset itself, although the pass it was waiting for never runs.
    // Otherwise its coroutine would hang.
    EXPECT_TRUE(waiterDone);
    EXPECT_FALSE(git.reading.get());
    // Gives the abandoned pass time to end, so that a result arriving after the reset would be
    // seen in the checks below.
    ASSERT_TRUE(harness.settle());
    EXPECT_TRUE(git.rows->empty());
    EXPECT_EQ(git.status.get(), TrevixKit::GitStatus {});
}

TEST(GitModelRefresh, ActivationFetchesOrRefreshesByTheLastFetch)
{
    GitHarness harness;
    // Must be set before the start, because it is the binding that makes the first fetch.
    harness.terms->isAccepted = true;
    GitModel& git = harness.startAndRead();
    // Binding with accepted terms fetched once and started the loop.
    ASSERT_TRUE(harness.waitFor([&] { return git.lastFetch.get().has_value() && !git.operation.get(); }));
    ASSERT_TRUE(harness.settle());
    EXPECT_TRUE(git.timer.get());
    const auto fetched = *git.lastFetch.get();

    // After 60 s the last fetch still counts as recent: activation only schedules a refresh, which
    // the 300 ms below let run, and `lastFetch` stays as it was.
    harness.advance(60s);
    git.appDidBecomeActive();
    EXPECT_FALSE(git.operation.get());
    EXPECT_TRUE(git.refreshTask.get());
    harness.advance(300ms);
    ASSERT_TRUE(harness.settle());
    EXPECT_EQ(*git.lastFetch.get(), fetched);

    // Together with the 60 s and 300 ms above, the clock has now been advanced by 61 s, and the
    // next activation fetches.
    harness.advance(700ms);
    const auto fetchBefore = git.fetchTask.get();
    git.appDidBecomeActive();
    // The task is replaced within the call itself, so it is compared before anything is settled.
    EXPECT_FALSE(git.fetchTask.get() == fetchBefore);
    ASSERT_TRUE(harness.settle());
    EXPECT_GT(*git.lastFetch.get(), fetched);
}

TEST(GitModelRefresh, RefusedDuringAnOperationAndRunAfterIt)
{
    GitHarness harness;
    GitModel& git = harness.startAndRead();
    // The operation is only marked as running; no push takes place, so nothing ends it until the
    // test clears it below.
    git.operation.set(GitModel::Operation::push);
    const auto started = git.refreshesStarted.get();
    // A refused refresh completes at once instead of waiting for the operation. It leaves a count,
    // the operation that caused it and the wish for a later pass.
    KelvorPlatform::runToCompletion(harness.executor, git.refresh(false));
    EXPECT_EQ(git.refreshesSkipped.get(), 1);
    EXPECT_EQ(git.lastSkippedFor.get(), std::optional(GitModel::Operation::push));
    EXPECT_TRUE(git.refreshAfterOperation.get());
    EXPECT_EQ(git.refreshesStarted.get(), started);
    git.operation.set(std::nullopt);
}

TEST(GitModelRefresh, NoOverlappingGitAcrossFetchTicksAndReads)
{
    GitHarness harness(true);
    harness.terms->isAccepted = true;
    GitModel& git = harness.startAndRead();
    ASSERT_TRUE(harness.settle());
    harness.run(harness.teammate, {"commit", "-q", "--allow-empty", "-m", "Teammate"});
    harness.run(harness.teammate, {"push", "-q"});
    // Each round puts three sources of git commands close together: the loop's fetch, a scheduled
    // pass and a direct refresh spawned while the scheduled one may still be running.
    for (int tick = 0; tick < 3; ++tick) {
        harness.advance(300s);   // the loop's fetch
        ASSERT_TRUE(harness.settle());
        git.scheduleRefresh();
        harness.advance(300ms);
        KelvorPlatform::spawn(harness.executor, git.refresh(false));
        ASSERT_TRUE(harness.settle());
    }
    // Shows that the fetches really reached the remote, so the empty log below does not come from
    // an idle model.
    EXPECT_EQ(git.status->behind, 1);
    EXPECT_EQ(harness.shimLog(), "");
}

TEST(GitModelRefresh, QueuedWorkStopsABackgroundFetchButNotAnInteractiveOne)
{
    GitHarness harness;
    GitModel& git = harness.startAndRead();
    harness.run(harness.teammate, {"commit", "-q", "--allow-empty", "-m", "Teammate"});
    harness.run(harness.teammate, {"push", "-q"});
    const auto lines = harness.model().console->size();
    // A read queued behind a background fetch stops it quietly; the check comes back once the
    // read is done.
    git.fetch(false);
    // The fetch must hold the gate before the read is queued, or there would be nothing to stop.
    ASSERT_TRUE(harness.waitFor([&] { return git.gate()->isHeld(); }));
    KelvorPlatform::spawn(harness.executor, git.refresh(true));
    ASSERT_TRUE(harness.settle());
    EXPECT_TRUE(git.lastFetch.get());
    // The teammate's commit is seen although the first attempt was stopped, so the fetch was made
    // again. No problem and no console line tell of the stop.
    EXPECT_EQ(git.status->behind, 1);
    EXPECT_FALSE(git.fetchProblem.get());
    EXPECT_FALSE(git.problem.get());
    EXPECT_EQ(harness.model().console->size(), lines);
    // The user's fetch is waited for.
    harness.run(harness.teammate, {"commit", "-q", "--allow-empty", "-m", "Teammate again"});
    harness.run(harness.teammate, {"push", "-q"});
    git.fetch(true);
    ASSERT_TRUE(harness.waitFor([&] { return git.gate()->isHeld(); }));
    KelvorPlatform::spawn(harness.executor, git.refresh(true));
    ASSERT_TRUE(harness.settle());
    // One commit from before and one from now: the user's fetch ran to its end with a read queued
    // behind it.
    EXPECT_EQ(git.status->behind, 2);
}

TEST(GitModelRefresh, HistoryOfAHeadIsKeptButNeverOutlivesWhatItWasReadFor)
{
    GitHarness harness;
    // A git that notes every command, then runs the real one.
    const fs::path calls = harness.home.path() / "calls.log";
    const fs::path noting = harness.home.path() / "bin" / "noting-git";
    // The script writes all arguments of a call on one line and then replaces itself with the real
    // git, so output and exit status reach the model unchanged.
    harness.write(noting, "#!/bin/sh\necho \"$*\" >> \"" + calls.string() + "\"\nexec " + GitHarness::tool().executable.string()
                              + " \"$@\"\n");
    fs::permissions(noting, fs::perms::owner_all);
    harness.options.findGit = [noting] { return std::optional<fs::path>(noting); };
    // Counts how often a text occurs in the log. The spaces around a command such as " log -n "
    // keep it from matching inside a longer word. Before the first call there is no log, which
    // counts as 0.
    const auto runs = [&](const std::string& command) {
        std::error_code error;
        if (!fs::exists(calls, error))
            return 0;
        const std::string text = harness.read(calls);
        int count = 0;
        for (std::size_t at = text.find(command); at != std::string::npos; at = text.find(command, at + 1))
            ++count;
        return count;
    };
    GitModel& git = harness.startAndRead();
    // Settling first ends passes that are already under way, so the refresh that follows starts
    // after the change made just before it.
    const auto pass = [&] {
        ASSERT_TRUE(harness.settle());
        KelvorPlatform::runToCompletion(harness.executor, git.refresh(false));
    };
    const auto head = [&] { return git.status->head.value_or(""); };
    pass();
    const std::string start = head();
    // Baselines taken after a full pass; later checks compare with them, because the number of
    // calls made while starting does not matter.
    const int logs = runs(" log -n ");
    const int revLists = runs(" rev-list ");

    // Same HEAD, nothing ahead of the upstream, no stash: only the status and the refs are read.
    pass();
    pass();
    EXPECT_EQ(runs(" log -n "), logs);
    EXPECT_EQ(runs(" rev-list "), revLists);
    EXPECT_EQ(runs(" stash list"), 0);
    ASSERT_EQ(git.commits->size(), 1u);
    EXPECT_TRUE(git.unpushed->empty());

    // A commit made outside: read again, once.
    harness.changeURL("r1", "https://example.test/second");
    harness.run(harness.folder, {"commit", "-q", "-am", "Second"});
    pass();
    pass();
    const std::string second = head();
    // Two passes but one more log call: the new HEAD is read by the first and kept for the second.
    EXPECT_EQ(runs(" log -n "), logs + 1);
    ASSERT_EQ(git.commits->size(), 2u);
    EXPECT_EQ(git.commits->front().id, second);
    EXPECT_EQ(git.unpushed.get(), std::set<std::string> {second});

    // Without an upstream every commit of HEAD is unpushed; that too is read once per HEAD.
    harness.run(harness.folder, {"branch", "-q", "--unset-upstream"});
    pass();
    EXPECT_EQ(git.unpushed.get(), (std::set<std::string> {start, second}));
    // Taken after the pass that had to read the list again, so it is the repeat at the same HEAD
    // that must add nothing.
    const int withoutUpstream = runs(" rev-list ");
    pass();
    EXPECT_EQ(runs(" rev-list "), withoutUpstream);
    EXPECT_EQ(git.unpushed.get(), (std::set<std::string> {start, second}));

    // Pushed: nothing is unpushed any more at the same HEAD.
    harness.run(harness.folder, {"push", "-q", "-u", "origin", "main"});
    pass();
    // HEAD is the same as in the pass before, but the upstream is not. A list kept by HEAD alone
    // would still show both commits as unpushed.
    EXPECT_TRUE(git.unpushed->empty());
    EXPECT_EQ(runs(" log -n "), logs + 1);

    // HEAD moved back: the older commit's history, not the kept one.
    harness.run(harness.folder, {"reset", "-q", "--hard", start});
    pass();
    ASSERT_EQ(git.commits->size(), 1u);
    EXPECT_EQ(git.commits->front().id, start);
    // The remote still has the second commit, so going back to the first leaves the branch one
    // behind.
    EXPECT_EQ(git.status->behind, 1);
    EXPECT_TRUE(git.unpushed->empty());

    // A branch and changes left on it, made outside at the same HEAD, show at the next pass.
    harness.run(harness.folder, {"branch", "-q", "side"});
    harness.changeURL("r2", "https://example.test/left");
    // The message is the kit's own prefix followed by the branch name, which is how the stash is
    // counted for "side" although it was made on main. Stashing also leaves the working tree
    // unchanged again.
    harness.run(harness.folder, {"stash", "push", "-q", "-m", std::string(TrevixKit::leftOnMessage) + "side"});
    pass();
    ASSERT_EQ(git.branches->size(), 2u);
    const auto side = std::ranges::find(git.branches.get(), std::string("side"), &TrevixKit::GitBranch::name);
    ASSERT_NE(side, git.branches->end());
    EXPECT_EQ(side->leftChanges, 1);

    // Other chosen files at the same HEAD: the history of those files.
    harness.run(harness.folder, {"reset", "-q", "--hard", second});
    pass();
    ASSERT_EQ(git.commits->size(), 2u);
    // Only the first commit touched this file, so the history shrinks from two commits to one
    // while HEAD stays the same.
    git.setChosenFiles({harness.pathOf("e1")});
    pass();
    ASSERT_EQ(git.commits->size(), 1u);
    EXPECT_EQ(git.commits->front().id, start);
}

// ---- Change rows -------------------------------------------------------------------------

TEST(GitModelRows, RowsOfItemsOtherFilesAndIgnoredOnes)
{
    GitHarness harness;
    GitModel& git = harness.startAndRead();
    harness.changeURL("r2", "https://example.test/users");
    harness.write(harness.folder / "docs" / "readme.md", "read me\n");
    harness.write(harness.folder / "notes.txt", "n\n");
    // This file and the next three must give no row: eight files are written in all, and four rows
    // are expected.
    harness.write(harness.folder / ".DS_Store", "x");
    harness.write(harness.folder / "docs" / "._readme.md", "x");
    harness.write(harness.folder / "collections" / ".kelvortrevix-save-1", "x");
    harness.write(harness.folder / "collections" / ".kelvortrevix-0d7bd4a6-3c52-4e2b-9a43-5f9f2c1f3b10" / "c0" / "r.json", "{}");
    auto marker = harness.read(harness.folder / "kelvortrevix.json");
    // An added newline is a change to git but leaves the JSON's meaning as it was, so the space
    // still reads normally.
    harness.write(harness.folder / "kelvortrevix.json", marker + "\n");
    KelvorPlatform::runToCompletion(harness.executor, git.refresh(false));

    std::map<std::string, ChangeRow> byID;
    for (const auto& row : git.rows.get())
        byID[row.id] = row;
    ASSERT_EQ(byID.size(), 4u);
    const auto& request = byID.at("r2");
    EXPECT_EQ(request.kind, ChangeRow::Kind::request);
    EXPECT_EQ(request.name, "Users");
    EXPECT_EQ(request.place, "Shop");
    EXPECT_EQ(request.method, std::optional<std::string>("GET"));
    EXPECT_EQ(request.collectionID, std::optional<std::string>("c1"));
    EXPECT_EQ(request.letter, GitChange::Kind::modified);
    const auto& settings = byID.at("kelvortrevix.json");
    EXPECT_EQ(settings.name, "kelvortrevix");
    EXPECT_EQ(settings.place, "Space settings");
    EXPECT_EQ(byID.at("docs/readme.md").place, "docs");
    EXPECT_EQ(byID.at("docs/readme.md").name, "readme.md");
    // A file at the top of the space has no folder to name, so its place is empty.
    EXPECT_EQ(byID.at("notes.txt").place, "");
    EXPECT_EQ(git.included.get(), (std::set<std::string> {"r2", "kelvortrevix.json", "docs/readme.md", "notes.txt"}));
    EXPECT_EQ(git.letters->at("r2"), GitChange::Kind::modified);
    // The collection has no change of its own; it is marked because a request inside it changed.
    EXPECT_TRUE(git.changedContainers->contains("c1"));

    // Unticking survives the next read; a new row comes ticked.
    git.included.modify([](auto& ids) { ids.erase("r2"); });
    harness.changeURL("r3", "https://example.test/carts");
    KelvorPlatform::runToCompletion(harness.executor, git.refresh(false));
    EXPECT_FALSE(git.included->contains("r2"));
    EXPECT_TRUE(git.included->contains("r3"));
}

TEST(GitModelRows, DeletedRequestIsNamedFromHead)
{
    GitHarness harness;
    GitModel& git = harness.startAndRead();
    const auto path = harness.pathOf("r3");
    // Taken out of the index here and off the disk on the next line, the file remains only in
    // HEAD.
    harness.run(harness.folder, {"rm", "-q", "--cached", path});
    fs::remove(harness.folder / path);
    // The model still holds the item; the store forgets the file once it rereads.
    KelvorPlatform::runToCompletion(harness.executor, git.refresh(false));
    ASSERT_EQ(git.rows->size(), 1u);
    EXPECT_EQ(git.rows->front().name, "Carts");
    EXPECT_EQ(git.rows->front().letter, GitChange::Kind::deleted);
}

TEST(GitModelRows, RequestFileMovedByHandIsOneRowWithBothPaths)
{
    GitHarness harness;
    GitModel& git = harness.startAndRead();
    const auto path = harness.pathOf("r3");
    const auto moved = fs::path(path).parent_path() / "moved" / "carts-elsewhere.json";
    fs::create_directories(harness.folder / moved.parent_path());
    // Git sees one tracked file gone and one untracked file added. Both hold the same item, r3, so
    // they have to be joined by the item and not by the path.
    fs::rename(harness.folder / path, harness.folder / moved);
    // The old path is in the store's listing, the new one only on disk: one item, one row.
    KelvorPlatform::runToCompletion(harness.executor, git.refresh(false));
    ASSERT_EQ(git.rows->size(), 1u);
    const ChangeRow& row = git.rows->front();
    EXPECT_EQ(row.id, "r3");
    EXPECT_EQ(row.name, "Carts");
    // The old path comes first and the new one second. Both are needed, since a commit of only one
    // would record half of the move.
    EXPECT_EQ(row.paths, (std::vector<std::string> {path, moved.string()}));
    EXPECT_EQ(row.letter, GitChange::Kind::modified);
}

TEST(GitModelRows, FileNamesAndContainerLetters)
{
    EXPECT_EQ(GitModel::fileName("collections/Shop/Orders.json"), "Orders");
    // The ending is matched with its case, so ".JSON" stays part of the name.
    EXPECT_EQ(GitModel::fileName("collections/Shop/Orders.JSON"), "Orders.JSON");
    // A closing slash is ignored and the last folder gives the name; a path of slashes alone comes
    // back unchanged.
    EXPECT_EQ(GitModel::fileName("collections/Shop/"), "Shop");
    EXPECT_EQ(GitModel::fileName("///"), "///");
    using K = GitChange::Kind;
    // The flag decides whose letter counts: an added entry gives `added` only when flagged, and
    // unflagged changes beside it do not alter that. An unflagged addition alone makes the
    // container `modified`.
    EXPECT_EQ(GitModel::containerLetter({{K::added, true}, {K::modified, false}}), K::added);
    EXPECT_EQ(GitModel::containerLetter({{K::added, false}}), K::modified);
    // Two flagged entries that disagree fall back to `modified`, while a conflict wins even when
    // it is unflagged and another entry is flagged.
    EXPECT_EQ(GitModel::containerLetter({{K::added, true}, {K::deleted, true}}), K::modified);
    EXPECT_EQ(GitModel::containerLetter({{K::added, true}, {K::conflicted, false}}), K::conflicted);
}
