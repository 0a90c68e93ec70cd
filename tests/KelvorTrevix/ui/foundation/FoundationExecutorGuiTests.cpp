// QtExecutor, observe and the model's timers on Qt's event loop.
#include "../support/GuiTesting.h"

#include <KelvorTrevix/ui/foundation/Observe.h>
#include <KelvorTrevix/ui/foundation/QtExecutor.h>
#include <TrevixKit/model/Collection.h>
#include <TrevixKit/storage/WorkspaceFiles.h>

#include <QObject>
#include <QTimer>

#include <atomic>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

using namespace std::chrono_literals;
using namespace KelvorTrevix;
using namespace KelvorTrevix::ui;
using Testing::GuiTest;
using Testing::waitFor;

namespace {

// Two suites over the same GUI fixture, one for the executor's queue and timers and one for the
// observing helpers.
class FoundationExecutor : public GuiTest {};
class FoundationObserve : public GuiTest {};

} // namespace

TEST_F(FoundationExecutor, PostsFromThreeThreadsRunInEachThreadsOrder)
{
    SteadyClock clock;
    QtExecutor executor(clock);
    constexpr int perThread = 300;
    // Needs no lock: the worker threads only post, and the closures that write here run on the GUI
    // thread.
    std::vector<std::pair<int, int>> ran;   // (thread, sequence); touched on the GUI thread only
    std::vector<std::thread> threads;
    for (int thread = 0; thread < 3; ++thread) {
        // The thread number is captured by value, since the loop variable changes while the
        // workers run.
        threads.emplace_back([&executor, &ran, thread] {
            for (int sequence = 0; sequence < perThread; ++sequence)
                executor.post([&ran, thread, sequence] { ran.emplace_back(thread, sequence); });
        });
    }
    // Joining before the event loop runs does not deadlock, because posting does not wait for the
    // GUI thread. All 900 closures are queued by then.
    for (auto& thread : threads)
        thread.join();
    ASSERT_TRUE(waitFor([&] { return ran.size() == 3 * perThread; }));
    // One expected number per thread. The order between threads is free: (0,0), (1,0), (0,1)
    // passes, while a (0,1) before (0,0) fails at once.
    int next[3] = {0, 0, 0};
    for (const auto& [thread, sequence] : ran) {
        ASSERT_EQ(sequence, next[thread]) << "thread " << thread;
        ++next[thread];
    }
}

TEST_F(FoundationExecutor, TimersRunInDueOrderAndTiesInTheOrderSet)
{
    // Time stands still until `advance` moves it, so due times are exact and ties are real ties.
    VirtualClock clock;
    QtExecutor executor(clock);
    struct Row {
        const char* name;
        KelvorPlatform::Duration delay;
    };
    // Set deliberately out of due order. The name is both the label and the recorded result.
    const Row rows[] = {
        {"late", 300ms}, {"first tie", 100ms}, {"second tie", 100ms}, {"middle", 200ms}, {"third tie", 100ms},
        {"at once", 0ms}, {"negative runs at once, after", -5ms},
    };
    // The handles returned in the loop below are dropped at once. That must not cancel the timers,
    // as every row is expected to run.
    std::vector<std::string> ran;
    for (const auto& row : rows)
        executor.postAfter(row.delay, [&ran, name = row.name] { ran.push_back(name); });
    // Due together with the three ties, so if cancelling failed, its name would turn up among them
    // in the list.
    auto cancelled = executor.postAfter(100ms, [&ran] { ran.push_back("cancelled"); });
    cancelled.cancel();
    advance(executor, clock, 300ms);
    // A negative delay counts as zero: -5 ms ties with 0 ms and runs second because it was set
    // second. Taken literally it would have come first. "late" is due exactly at the end of the
    // advance and still runs.
    const std::vector<std::string> expected {"at once", "negative runs at once, after", "first tie", "second tie",
                                             "third tie", "middle", "late"};
    EXPECT_EQ(ran, expected);
    EXPECT_FALSE(cancelled.isPending());
}

TEST_F(FoundationExecutor, AVirtualTimerWaitsForTheClockNotForRealTime)
{
    VirtualClock clock;
    QtExecutor executor(clock);
    bool fired = false;
    KelvorPlatform::TimePoint firedAt;
    // Taken from the executor and not from the system, since the difference checked at the end is
    // in virtual time.
    const auto start = executor.now();
    auto timer = executor.postAfter(400ms, [&] {
        fired = true;
        firedAt = executor.now();
    });
    // Real time passing does not move the virtual clock.
    waitFor([&] { return fired; }, 600ms);
    EXPECT_FALSE(fired);
    // 399 of 400 ms: the timer must still be pending, and the single millisecond that follows must
    // fire it.
    advance(executor, clock, 399ms);
    EXPECT_FALSE(fired);
    EXPECT_TRUE(timer.isPending());
    advance(executor, clock, 1ms);
    EXPECT_TRUE(fired);
    EXPECT_EQ(firedAt - start, 400ms);
}

TEST_F(FoundationExecutor, ARealTimerFiresOnTheSteadyClock)
{
    SteadyClock clock;
    QtExecutor executor(clock);
    // Read before the timer is set, so the measured span cannot come out shorter than the real
    // delay.
    const auto start = std::chrono::steady_clock::now();
    std::optional<std::chrono::steady_clock::time_point> firedAt;
    executor.postAfter(50ms, [&] { firedAt = std::chrono::steady_clock::now(); });
    // The 5 s are only a ceiling for a slow machine. Just the lower bound is checked, because a
    // loaded system may fire late but must not fire early.
    ASSERT_TRUE(waitFor([&] { return firedAt.has_value(); }, 5s));
    EXPECT_GE(*firedAt - start, 50ms);
}

TEST_F(FoundationExecutor, WorkGivingTheThreadBackBetweenSlicesLetsTheEventLoopIn)
{
    // Long work on the window's thread goes in slices, each waiting on a timer due at once; the
    // loop's own events (input, paint, a window manager's ping) must get their turn in between.
    SteadyClock clock;
    QtExecutor executor(clock);
    constexpr int slices = 2000;
    int ran = 0;
    std::optional<int> ranWhenTheLoopCameIn;
    // Each run posts a copy of this function, but the copies refer back to these locals, so the
    // locals have to live until the last slice has run. The wait below sees to that.
    std::function<void()> slice = [&] {
        // The first slice sets a Qt timer of zero length. It fires when the event loop next serves
        // its own events, and notes how many slices had run by then.
        if (++ran == 1)
            QTimer::singleShot(0, [&] { ranWhenTheLoopCameIn = ran; });
        if (ran < slices)
            executor.postAfter(0ms, slice);
    };
    executor.postAfter(0ms, slice);
    ASSERT_TRUE(waitFor([&] { return ran == slices && ranWhenTheLoopCameIn.has_value(); }, 30s));
    // Slices that all ran in a single turn would give 2000 here; a small number shows that the
    // loop got in early.
    EXPECT_LT(*ranWhenTheLoopCameIn, 10) << "the slices ran in one turn of the event loop";
}

TEST_F(FoundationExecutor, SlicesOfJobsDueAtOnceDoNotStackIntoOneTurn)
{
    // Three sliced jobs at once, each slice about a third of a frame: a turn that ran every
    // slice due would hold the loop for a whole frame and more.
    SteadyClock clock;
    QtExecutor executor(clock);
    constexpr int jobs = 3;
    constexpr int slicesEach = 20;
    int ran = 0;
    int turn = 0;
    std::map<int, int> slicesInTurn;
    QTimer turns;
    // The timer with no interval fires about once per pass of the event loop, so `turn` numbers
    // the passes.
    QObject::connect(&turns, &QTimer::timeout, [&] { ++turn; });
    turns.start(0);
    std::vector<int> left(jobs, slicesEach);
    // Sized once and not grown afterwards, so the slices may refer to their own element while they
    // post themselves again.
    std::vector<std::function<void()>> slices(jobs);
    for (int job = 0; job < jobs; ++job) {
        // The job number is captured by value, everything else by reference; a reference to the
        // loop variable would dangle once the loop ends.
        slices[job] = [&, job] {
            std::this_thread::sleep_for(6ms);
            ++ran;
            ++slicesInTurn[turn];
            // Each job starts at 20 and posts itself 19 more times, which makes 60 slices in all.
            if (--left[job] > 0)
                executor.postAfter(0ms, slices[job]);
        };
        executor.postAfter(0ms, slices[job]);
    }
    ASSERT_TRUE(waitFor([&] { return ran == jobs * slicesEach; }, 30s));
    int most = 0;
    for (const auto& [at, count] : slicesInTurn)
        most = std::max(most, count);
    // Two are allowed because the turn number moves only when the counting timer fires, so two
    // passes can share a number. One slice of each of the three jobs in a single turn gives 3 and
    // fails.
    EXPECT_LE(most, 2) << "slices of several jobs ran in one turn of the event loop";
}

TEST_F(FoundationExecutor, WorkPostedAfterDestructionIsDropped)
{
    SteadyClock clock;
    // Held by pointer so that it can be destroyed in the middle of the test, while `ref` lives on.
    auto executor = std::make_unique<QtExecutor>(clock);
    const auto ref = executor->ref();
    auto held = std::make_shared<int>(1);
    // Each posted closure carries a copy of `held`. This weak pointer expires only when every one
    // of them has been freed, so it detects any closure that is leaked.
    std::weak_ptr<int> watch = held;
    bool ranQueued = false;
    executor->post([&ranQueued, keep = held] { ranQueued = true; });   // pending at destruction
    executor->postAfter(10ms, [keep = held] {});
    // Another thread keeps posting while the executor goes away.
    std::atomic<bool> stop {false};
    std::thread poster([&] {
        while (!stop)
            ref.post([keep = held] {});
    });
    // Gives the other thread time to be in the middle of posting when the executor goes.
    std::this_thread::sleep_for(5ms);
    executor.reset();
    stop = true;
    // After the join no closure of that thread is still being made, which the count of owners
    // below depends on.
    poster.join();
    // Pending work was destroyed unrun; later posts through the ref are refused and freed,
    // from this thread and from another.
    EXPECT_FALSE(ref.post([keep = held] {}));
    // Starts as true, so the false checked below can only come from the refused post.
    bool postedFromThread = true;
    std::thread([&] { postedFromThread = ref.post([keep = held] {}); }).join();
    EXPECT_FALSE(postedFromThread);
    // Drops the test's own share; only a closure kept somewhere could still hold the value.
    held.reset();
    EXPECT_TRUE(watch.expired());
    Testing::waitFor([] { return false; }, 50ms);   // a queued drain must find nothing
    EXPECT_FALSE(ranQueued);
}

TEST_F(FoundationExecutor, WorkThatThrowsIsLoggedAndTheLoopGoesOn)
{
    Testing::LogCapture log;
    SteadyClock clock;
    QtExecutor executor(clock);
    bool after = false;
    // Qt does not support exceptions passing through its event loop, so the executor has to catch
    // this one itself. The second job, queued behind it, shows that the queue is still served.
    executor.post([] { throw std::runtime_error("broken work"); });
    executor.post([&] { after = true; });
    ASSERT_TRUE(waitFor([&] { return after; }));
    EXPECT_TRUE(log.contains("broken work"));
}

TEST_F(FoundationExecutor, TheModelsDelayedSaveRunsOnTheVirtualClock)
{
    Stage stage;
    const std::string id = "c-users";
    TrevixKit::Item item("Get user", TrevixKit::Request("GET", "https://example.test/users/1"));
    // A fixed id, so that both the rename and the lookup of the file find the same item.
    item.id = "get-user";
    stage.seed(TrevixKit::Collection("Users", {item}, id));
    AppModel& model = stage.model();
    int passes = 0;
    // Counts the moments when the set of unsaved collections becomes empty, which marks the end of
    // a save pass. Renaming fills the set and is not counted.
    model.dirtyCollections.changed.connect([&] {
        if (model.dirtyCollections->empty())
            ++passes;
    });
    const auto rename = [&](const std::string& name) {
        model.changeCollection(id, [&](TrevixKit::Collection& c) { c.updateItem("get-user", [&](TrevixKit::Item& i) { i.name = name; }); });
    };
    // Reads the file from disk on every call, so it sees what was really saved. An item without a
    // file yet counts as not holding the text.
    const auto fileHolds = [&](const std::string& text) {
        const auto path = stage.files()->fileURL("get-user");
        if (!path)
            return false;
        std::ifstream in(*path);
        std::stringstream content;
        content << in.rdbuf();
        return content.str().find(text) != std::string::npos;
    };
    rename("Get user 1");
    stage.advance(100ms);
    rename("Get user 2");
    stage.advance(100ms);
    rename("Get user 3");
    // The renames come at 0, 100 and 200 ms, and each starts the 400 ms delay anew. This step
    // reaches 599 ms; a delay counted from the first rename would have saved at 400.
    stage.advance(399ms);
    EXPECT_EQ(passes, 0);
    EXPECT_FALSE(fileHolds("Get user 3"));
    // Reaches 600 ms, which is 400 after the last rename: one pass saves all three changes.
    stage.advance(1ms);
    EXPECT_EQ(passes, 1);
    EXPECT_TRUE(fileHolds("Get user 3"));
    // Nothing may be left over from the first two renames, so a long wait adds no pass.
    stage.advance(5s);
    EXPECT_EQ(passes, 1);
}

TEST_F(FoundationObserve, AHundredStoresInOneTurnGiveOneRefresh)
{
    Observed<int> property;
    QObject owner;
    int coalesced = 0;
    int each = 0;
    // The two helpers differ in when they call: `observe` queues one refresh for the turn,
    // `observeEach` calls inside every store.
    observe(&owner, property.changed, [&] { ++coalesced; });
    observeEach(&owner, property.changed, [&] { ++each; });
    for (int value = 1; value <= 100; ++value)
        property.set(value);
    EXPECT_EQ(coalesced, 0);   // not inside the store
    EXPECT_EQ(each, 100);
    settle();
    EXPECT_EQ(coalesced, 1);
    // A later store must queue a refresh again: the coalescing starts afresh after each delivery.
    property.set(0);
    settle();
    EXPECT_EQ(coalesced, 2);
    EXPECT_EQ(each, 101);
}

TEST_F(FoundationObserve, ADestroyedOwnerGetsNoRefresh)
{
    Observed<int> property;
    int refreshes = 0;
    auto owner = std::make_unique<QObject>();
    observe(owner.get(), property.changed, [&] { ++refreshes; });
    observeEach(owner.get(), property.changed, [&] { ++refreshes; });
    property.set(1);   // each: 1; coalesced: queued
    owner.reset();     // the queued refresh goes with it
    property.set(2);
    settle();
    // The one call is the immediate one from the first store. The queued refresh and the second
    // store add nothing.
    EXPECT_EQ(refreshes, 1);
    // The connections are really removed and not just silenced, so a long-lived model does not
    // collect dead slots.
    EXPECT_EQ(property.changed.num_slots(), 0u);
}

TEST_F(FoundationObserve, AModelThatDiesFirstLeavesTheViewAlone)
{
    QObject owner;
    int refreshes = 0;
    {
        // The inner scope ends the property's life while the owner goes on, the reverse of the
        // test above.
        Observed<int> property;
        observe(&owner, property.changed, [&] { ++refreshes; });
        // Only queues the refresh; the property is gone before it is delivered, so delivery must
        // not touch it.
        property.set(1);
    }
    settle();   // the refresh queued before the model went still comes, once
    EXPECT_EQ(refreshes, 1);
}
