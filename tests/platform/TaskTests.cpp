/*
 * Drives coroutine tasks by hand and checks when their bodies run, on which thread, and how
 * values, errors and cancellation travel from an awaited operation to the spawner. A test builds a
 * lazy task, gives it to an executor with spawn, then steps that executor; the outcome lands in a
 * completion callback or is read through a blocking helper. With ManualExecutor time is virtual
 * and moves by advance, so deadlines can be checked to the millisecond, while worker and callback
 * cases also need runUntil because another thread finishes them in real time. The coroutines
 * report through raw pointers to locals of the test, so those locals must stay alive while a task
 * can still resume.
 */
#include <platform/ManualExecutor.h>
#include <platform/Task.h>
#include <platform/ThreadExecutor.h>

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <latch>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace KelvorPlatform;
using namespace std::chrono_literals;

namespace {

using Log = std::vector<std::string>;

// The name is taken by value so that the coroutine frame owns it; the body starts later than the
// call, when the task is awaited.
Task<int> child(Log* log, std::string name, int value)
{
    log->push_back(name);
    co_return value;
}

// Each child is created and awaited before the next one, so the log order is fixed by the body and
// does not depend on scheduling.
Task<int> parent(Log* log)
{
    log->push_back("parent start");
    const int a = co_await child(log, "child a", 1);
    const int b = co_await child(log, "child b", 2);
    log->push_back("parent end");
    co_return a + b;
}

// Records the outcome of a spawned task for inspection.
template<class T>
struct Captured {
    // Stays empty until the completion runs, which lets a test tell "not finished" from "finished
    // with an error".
    std::optional<Outcome<T>> outcome;
    // The returned function captures this, so the Captured object must keep its address and
    // outlive the call. A second call would replace the first outcome.
    std::function<void(Outcome<T>)> completion()
    {
        return [this](Outcome<T> result) { outcome.emplace(std::move(result)); };
    }
};

} // namespace

TEST(Task, IsLazyAndRunsAwaitedTasksInOrder)
{
    ManualExecutor executor;
    Log log;
    Captured<int> captured;
    Task<int> task = parent(&log);
    EXPECT_TRUE(log.empty());   // creating a task runs nothing

    // The task is moved in, so from here on the executor side owns the frame and the handle is
    // just a way to watch or cancel it.
    TaskHandle handle = spawn(executor, std::move(task), captured.completion());
    EXPECT_TRUE(log.empty());   // spawning posts the first step, never runs it inline
    EXPECT_FALSE(handle.isDone());

    // No step waits for time or for another thread, so one drain carries the parent and both
    // children to the end.
    executor.runUntilIdle();
    EXPECT_EQ(log, (Log{"parent start", "child a", "child b", "parent end"}));
    ASSERT_TRUE(captured.outcome);
    // 1 from child a plus 2 from child b.
    EXPECT_EQ(captured.outcome->get(), 3);
    EXPECT_TRUE(handle.isDone());
}

namespace {

// Suspends before throwing, so the error comes out of a resumed step and not out of the first one.
// Callers must advance by 10 ms to reach the throw.
Task<void> fails()
{
    co_await sleepFor(10ms);
    throw MessageError("child failed");
}

Task<std::string> catchesChildError()
{
    try {
        co_await fails();
    } catch (const Error& error) {
        co_return "caught: " + error.description();
    }
    co_return "no error";
}

Task<std::string> catchesWorkerError()
{
    try {
        // The exception is thrown on a worker thread but has to be caught here, in the coroutine,
        // by its original type.
        co_await onWorker([] { throw MessageError("worker failed"); });
    } catch (const Error& error) {
        co_return "caught: " + error.description();
    }
    co_return "no error";
}

Task<std::string> catchesCallbackError()
{
    try {
        co_await fromCallback<int>([](Resolver<int> done) {
            // The thread is detached and holds its own copy of the resolver, so it depends on
            // nothing in the coroutine frame. An exception_ptr is needed because a throw cannot
            // cross threads by itself.
            std::thread([done] { done.fail(std::make_exception_ptr(MessageError("callback failed"))); }).detach();
        });
    } catch (const Error& error) {
        co_return "caught: " + error.description();
    }
    co_return "no error";
}

Task<std::string> catchesStartError()
{
    try {
        // Here start itself throws before the resolver is used; the error must surface at the
        // co_await just like one reported through fail.
        co_await fromCallback<int>([](Resolver<int>) { throw MessageError("start failed"); });
    } catch (const Error& error) {
        co_return "caught: " + error.description();
    }
    co_return "no error";
}

} // namespace

TEST(Task, ExceptionsReachTheAwaiterOnItsExecutor)
{
    // Holds a function pointer instead of a task, so each row creates its own task next to its own
    // executor.
    struct Row { const char* name; Task<std::string> (*flow)(); const char* expected; };
    const Row rows[] = {
        {"awaited task", catchesChildError, "caught: child failed"},
        {"worker", catchesWorkerError, "caught: worker failed"},
        {"callback from another thread", catchesCallbackError, "caught: callback failed"},
        {"callback start", catchesStartError, "caught: start failed"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ManualExecutor executor;
        Captured<std::string> captured;
        spawn(executor, row.flow(), captured.completion());
        // Fires the 10 ms sleep inside fails; for the other rows it simply runs the first step.
        executor.advance(10ms);
        // Two rows are finished by another thread in real time, which advancing the virtual clock
        // cannot hurry, so the test has to wait for the outcome.
        ASSERT_TRUE(executor.runUntil([&] { return captured.outcome.has_value(); }));
        EXPECT_EQ(captured.outcome->get(), row.expected);
    }
}

TEST(Task, UncaughtErrorGoesToTheCompletionOrSurfacesFromTheExecutor)
{
    ManualExecutor executor;
    Captured<void> captured;
    spawn(executor, fails(), captured.completion());
    executor.advance(10ms);
    ASSERT_TRUE(captured.outcome);
    // An outcome has three states: succeeded, cancelled or failed. A plain error must be neither
    // of the first two, and get rethrows it with its own type.
    EXPECT_FALSE(captured.outcome->succeeded());
    EXPECT_FALSE(captured.outcome->isCancelled());
    EXPECT_THROW(captured.outcome->get(), MessageError);

    // Spawned without a completion, an escaping error is a bug the test must see.
    spawn(executor, fails());
    // The same 10 ms sleep ends inside advance, so the error escapes from that call and not from
    // spawn.
    EXPECT_THROW(executor.advance(10ms), MessageError);
}

namespace {

// Separates the first await from the second: cancelled belongs to the long sleep, laterAwaitThrew
// to the short one after it. An empty wokeAt means the long sleep is still pending.
struct SleepRecord {
    std::optional<TimePoint> wokeAt;
    bool cancelled = false;
    bool laterAwaitThrew = false;
};

// Catches the cancellation and carries on, to show what a task can still do afterwards. Without a
// cancel it sleeps for the duration and then for 1 ms more.
Task<void> sleeper(SleepRecord* record, Duration duration)
{
    try {
        co_await sleepFor(duration);
    } catch (const CancellationError&) {
        record->cancelled = true;
    }
    // Stands outside both try blocks, so asking for the executor must work even in a cancelled
    // task; if it threw, neither wokeAt nor laterAwaitThrew would be set.
    record->wokeAt = (co_await currentExecutor()).now();
    try {
        co_await sleepFor(1ms);   // after cancellation, every await throws at once
    } catch (const CancellationError&) {
        record->laterAwaitThrew = true;
    }
}

} // namespace

TEST(Task, CancelWhileSleepingWakesAtOnceWithCancellationError)
{
    ManualExecutor executor;
    const TimePoint start = executor.now();
    SleepRecord record;
    TaskHandle handle = spawn(executor, sleeper(&record, 10s));
    // One second into a ten second sleep, so the task is suspended and its timer is still pending.
    executor.advance(1s);
    EXPECT_FALSE(record.wokeAt);

    handle.cancel();
    EXPECT_FALSE(record.wokeAt);   // cancel only posts the wake-up; the task runs on its executor
    executor.runUntilIdle();
    ASSERT_TRUE(record.wokeAt);
    EXPECT_TRUE(record.cancelled);
    // The wake-up carries the time of the cancel, 1 s, and not the 10 s deadline.
    EXPECT_EQ(*record.wokeAt - start, 1s);
    EXPECT_TRUE(record.laterAwaitThrew);
    EXPECT_TRUE(handle.isDone());
    EXPECT_EQ(executor.pendingTimerCount(), 0u);   // the 10 s timer went with the sleep
}

TEST(Task, CancelFromAnotherThreadWakesASleeperOnItsExecutorThread)
{
    ThreadExecutor executor;
    SleepRecord record;
    // Set on the executor thread and polled here. The plain fields of record are read only after
    // this flag is seen true, which orders those reads after the task's writes.
    std::atomic<bool> done = false;
    TaskHandle handle = spawn(executor, sleeper(&record, 1h), [&](Outcome<void>) { done = true; });
    std::promise<void> sleeping;   // posted after the first step, which ends in the sleep
    // Waiting for this post makes sure the cancel meets a sleeping task and not one that has yet
    // to start.
    executor.post([&sleeping] { sleeping.set_value(); });
    sleeping.get_future().wait();
    // The handle is captured by copy, and the join means cancel has returned before the polling
    // starts.
    std::thread([handle] { handle.cancel(); }).join();
    while (!done)
        std::this_thread::sleep_for(1ms);
    EXPECT_TRUE(record.cancelled);
    EXPECT_TRUE(record.laterAwaitThrew);
}

TEST(Task, SleepWithoutCancellationEndsAtItsDeadline)
{
    ManualExecutor executor;
    const TimePoint start = executor.now();
    SleepRecord record;
    spawn(executor, sleeper(&record, 250ms));
    // One millisecond short of the deadline: 249 ms must not wake the sleeper, and 249 + 1 = 250
    // ms must.
    executor.advance(249ms);
    EXPECT_FALSE(record.wokeAt);
    executor.advance(1ms);
    ASSERT_TRUE(record.wokeAt);
    EXPECT_FALSE(record.cancelled);
    EXPECT_EQ(*record.wokeAt - start, 250ms);
    // At 250 ms the follow-up sleep of 1 ms has just begun; it is still pending when the executor
    // goes away.
    EXPECT_FALSE(record.laterAwaitThrew);
}

TEST(Task, CancelledBeforeItStartsNeverRunsItsBody)
{
    ManualExecutor executor;
    Log log;
    Captured<int> captured;
    const CancelToken token;
    spawn(executor, parent(&log), captured.completion(), token);
    // The first step is already posted when the token is cancelled, so the check has to happen
    // when that step runs and not just in spawn. The completion is still called, with a cancelled
    // outcome.
    token.cancel();
    executor.runUntilIdle();
    EXPECT_TRUE(log.empty());
    ASSERT_TRUE(captured.outcome);
    EXPECT_TRUE(captured.outcome->isCancelled());
    EXPECT_THROW(captured.outcome->get(), CancellationError);
}

namespace {

// Does not catch the cancellation, so a cancelled sleep leaves the body before the name is logged.
Task<void> sleepsAndRecords(Log* log, std::string name)
{
    co_await sleepFor(1s);
    log->push_back(name);
}

Task<CancelToken> returnsItsToken()
{
    co_return co_await currentCancelToken();
}

} // namespace

TEST(Task, TasksSharingATokenAreCancelledTogether)
{
    ManualExecutor executor;
    Log log;
    const CancelToken attempt;
    // These two have no completion, yet advance below does not throw: ending by cancellation is
    // not treated as an escaping error.
    spawn(executor, sleepsAndRecords(&log, "a"), attempt);
    spawn(executor, sleepsAndRecords(&log, "b"), attempt);
    spawn(executor, sleepsAndRecords(&log, "other"));
    // Brings the three tasks into their sleep first, so the cancel hits pending timers.
    executor.runUntilIdle();
    attempt.cancel();
    executor.advance(2s);
    EXPECT_EQ(log, (Log{"other"}));

    const CancelToken fresh;
    // The token read inside the task must compare equal to the one handed in, so work started
    // there can be tied to the same cancellation.
    EXPECT_TRUE(runToCompletion(executor, returnsItsToken(), fresh) == fresh);
}

namespace {

// The first two flags are atomic because the worker thread writes them while the test may look;
// resumed is written by the task body on the executor, so a plain bool will do.
struct WorkerProbe {
    std::atomic<bool> started = false;
    std::atomic<bool> sawCancel = false;
    bool resumed = false;
};

Task<int> waitsOnCancellableWorker(WorkerProbe* probe)
{
    // A job that takes a CancelToken parameter receives the token of the awaiting task; jobs
    // without a parameter are accepted too.
    const int value = co_await onWorker([probe](const CancelToken& cancel) {
        probe->started = true;
        // Cancellation is cooperative: the job runs until it looks at the token, and this loop
        // would not end without a cancel.
        while (!cancel.isCancelled())
            std::this_thread::sleep_for(1ms);
        probe->sawCancel = true;
        return 42;   // returned despite the cancel: the task still ends cancelled
    });
    probe->resumed = true;
    co_return value;
}

} // namespace

TEST(Task, CancelWhileOnAWorkerSignalsItsTokenAndEndsCancelled)
{
    ManualExecutor executor;
    WorkerProbe probe;
    Captured<int> captured;
    TaskHandle handle = spawn(executor, waitsOnCancellableWorker(&probe), captured.completion());
    executor.runUntilIdle();
    // Waits until the job is really running, otherwise the cancel could reach it while still
    // queued and sawCancel would prove nothing.
    while (!probe.started)
        std::this_thread::sleep_for(1ms);

    handle.cancel();
    ASSERT_TRUE(executor.runUntil([&] { return captured.outcome.has_value(); }));
    // Must already be true here, so the cancelled outcome may not arrive before the job has
    // noticed the cancel.
    EXPECT_TRUE(probe.sawCancel);
    // The value 42 is discarded: the co_await throws, and the line after it is not reached.
    EXPECT_FALSE(probe.resumed);
    EXPECT_TRUE(captured.outcome->isCancelled());
}

namespace {

// The fields need no locks because the awaits put their writes in order, and the test reads them
// after blockOn has returned.
struct Threads {
    std::thread::id before, worker, after;
    bool beforeOnExecutor = false, afterOnExecutor = false;
};

Task<std::string> hopsToAWorkerAndBack(ThreadExecutor* executor, Threads* threads)
{
    threads->before = std::this_thread::get_id();
    threads->beforeOnExecutor = executor->isCurrentThread();
    // Adds a timer wake-up before the worker hop, so the return to the executor thread is checked
    // after both kinds of suspension.
    co_await sleepFor(1ms);
    std::string text = co_await onWorker([threads] {
        threads->worker = std::this_thread::get_id();
        return std::string("from the worker");
    });
    threads->after = std::this_thread::get_id();
    threads->afterOnExecutor = executor->isCurrentThread();
    co_return text;
}

} // namespace

TEST(Task, WorkerResultComesBackOnTheExecutorThread)
{
    ThreadExecutor executor;
    Threads threads;
    // Blocks the test thread until the task ends on the executor's own thread, then returns its
    // value.
    EXPECT_EQ(blockOn(executor, hopsToAWorkerAndBack(&executor, &threads)), "from the worker");
    EXPECT_TRUE(threads.beforeOnExecutor);
    EXPECT_TRUE(threads.afterOnExecutor);
    EXPECT_EQ(threads.before, threads.after);
    EXPECT_NE(threads.worker, threads.after);
    // Three threads are involved: the job must run neither on the executor thread nor on the one
    // that called blockOn.
    EXPECT_NE(threads.worker, std::this_thread::get_id());
}

namespace {

// g++ 12 frees memory inside the coroutine frame for exactly this shape: a lambda capturing
// a std::string passed straight into an awaited call. The sanitizer build checks it.
Task<std::string> capturingLambdas(std::string seed)
{
    std::string all;
    for (int i = 0; i < 20; ++i) {
        std::string s = seed + std::to_string(i) + std::string(40, 'x');   // longer than the small-string buffer
        // Cuts the 40 padding characters off again: with seed "k" and i = 3 the job returns "k3;".
        all += co_await onWorker([s] { return s.substr(0, s.size() - 40) + ";"; });
        // Gives back the first character, so a round with i = 3 adds "k3;k" in total. The detached
        // thread owns copies of s and done.
        all += co_await fromCallback<std::string>([s](Resolver<std::string> done) {
            std::thread([s, done] { done(s.substr(0, 1)); }).detach();
        });
    }
    co_return all;
}

} // namespace

TEST(Task, CapturingLambdaHandedToAnAwaitedCall)
{
    ManualExecutor executor;
    std::string expected;
    // Builds the same text without padding: "k0;k", then "k1;k", up to "k19;k". A capture damaged
    // on the way would show up as a difference.
    for (int i = 0; i < 20; ++i)
        expected += "k" + std::to_string(i) + ";k";
    EXPECT_EQ(runToCompletion(executor, capturingLambdas("k")), expected);
}

namespace {

// Logs on resumption, so an empty log proves the wait never ended with a value.
Task<int> awaitsCallback(std::function<void(Resolver<int>)> start, Log* log)
{
    const int value = co_await fromCallback<int>(std::move(start));
    log->push_back("resumed with " + std::to_string(value));
    co_return value;
}

} // namespace

TEST(Task, FromCallbackResumesOnceOnTheExecutor)
{
    // Called inline from start: still resumes only through the executor.
    {
        ManualExecutor executor;
        Log log;
        Captured<int> captured;
        // The resolver is called while start is still on the stack. "start returned" has to come
        // first in the log, because the resumption is queued and not run inside done.
        spawn(executor, awaitsCallback([&log](Resolver<int> done) {
            done(7);
            done(8);   // later calls are ignored
            log.push_back("start returned");
        }, &log), captured.completion());
        executor.runUntilIdle();
        EXPECT_EQ(log, (Log{"start returned", "resumed with 7"}));
        EXPECT_EQ(captured.outcome->get(), 7);
    }
    // Called later from another thread: the task continues on the thread running the executor.
    {
        ManualExecutor executor;
        Log log;
        // Keeps a copy of the resolver beyond the return of start; if the last copy were dropped,
        // the wait would end with AbandonedError.
        std::optional<Resolver<int>> stored;
        std::thread::id resumedOn;
        Captured<int> captured;
        spawn(executor, awaitsCallback([&stored](Resolver<int> done) { stored = done; }, &log),
              [&](Outcome<int> outcome) {
                  resumedOn = std::this_thread::get_id();
                  captured.outcome.emplace(std::move(outcome));
              });
        executor.runUntilIdle();
        EXPECT_TRUE(log.empty());
        // The join guarantees that the call has finished, so the empty log checked next shows that
        // the value waits for the executor and does not resume the task on the calling thread.
        std::thread([&stored] { (*stored)(5); }).join();
        EXPECT_TRUE(log.empty());
        ASSERT_TRUE(executor.runUntil([&] { return captured.outcome.has_value(); }));
        EXPECT_EQ(captured.outcome->get(), 5);
        EXPECT_EQ(resumedOn, std::this_thread::get_id());
    }
}

TEST(Task, FromCallbackDroppedUncalledEndsWithAbandonedError)
{
    ManualExecutor executor;
    Log log;
    Captured<int> captured;
    // The resolver dies when start returns without having been called. That must end the wait with
    // an error, or the task would hang for good.
    spawn(executor, awaitsCallback([](Resolver<int>) {}, &log), captured.completion());
    executor.runUntilIdle();
    ASSERT_TRUE(captured.outcome);
    EXPECT_THROW(captured.outcome->get(), AbandonedError);
    EXPECT_TRUE(log.empty());
}

TEST(Task, CancelWhileWaitingForACallbackResumesAtOnceAndIgnoresTheLateCallback)
{
    ManualExecutor executor;
    Log log;
    std::optional<Resolver<int>> stored;
    Captured<int> captured;
    TaskHandle handle = spawn(executor, awaitsCallback([&stored](Resolver<int> done) { stored = done; }, &log),
                              captured.completion());
    executor.runUntilIdle();
    EXPECT_FALSE(stored->cancelToken().isCancelled());
    handle.cancel();
    // True before the executor runs again: cancel sets the token at once, while the resumption
    // waits for runUntilIdle.
    EXPECT_TRUE(stored->cancelToken().isCancelled());   // the adapter can stop its operation
    executor.runUntilIdle();
    ASSERT_TRUE(captured.outcome);
    EXPECT_TRUE(captured.outcome->isCancelled());

    (*stored)(9);   // too late: nothing resumes
    // Dropping the resolver is the signal for an abandoned callback elsewhere; after the cancel
    // has ended the wait, it must not resume the task a second time either.
    stored.reset();
    executor.runUntilIdle();
    EXPECT_TRUE(log.empty());
}

// ---- Destruction of pending tasks: no leak, no resumption afterwards ----------------------

namespace {

// Watches a shared_ptr that lives in the coroutine frame. Once the test has given up its own
// reference, an expired watch means the frame and its parameters were destroyed.
struct Tracker {
    std::weak_ptr<int> watch;
    bool resumed = false;
};

// The held parameter is never read; being a by-value parameter it lives in the frame and dies with
// it.
Task<void> holdsWhileSleeping([[maybe_unused]] std::shared_ptr<int> held, Tracker* tracker)
{
    co_await sleepFor(1h);
    tracker->resumed = true;
}

Task<void> holdsWhileWaitingForCallback([[maybe_unused]] std::shared_ptr<int> held, Tracker* tracker,
                                        std::optional<Resolver<int>>* stored)
{
    co_await fromCallback<int>([stored](Resolver<int> done) { *stored = done; });
    tracker->resumed = true;
}

// Takes the pool explicitly so that the test controls its one thread, and the latch keeps the job
// running until the test lets go.
Task<void> holdsWhileOnWorker([[maybe_unused]] std::shared_ptr<int> held, Tracker* tracker, WorkerPool* pool, std::latch* release)
{
    co_await onWorker(*pool, [release] { release->wait(); });
    tracker->resumed = true;
}

Task<void> outer([[maybe_unused]] std::shared_ptr<int> held, Tracker* tracker)
{
    // Passes a copy of held, so both the outer and the inner frame own it; the watch expires only
    // when both are destroyed.
    co_await holdsWhileSleeping(held, tracker);   // the pending frame is an awaited task's
}

} // namespace

TEST(Task, UnstartedTaskFreesItsFrameAndParameters)
{
    auto held = std::make_shared<int>(1);
    Tracker tracker{held};
    {
        // After the move the frame is the sole owner, so the end of this scope must free the
        // parameter although the body never ran.
        Task<void> task = holdsWhileSleeping(std::move(held), &tracker);
        EXPECT_FALSE(tracker.watch.expired());
    }
    EXPECT_TRUE(tracker.watch.expired());
}

TEST(Task, SleepingTaskIsDestroyedWithItsExecutor)
{
    for (bool nested : {false, true}) {
        SCOPED_TRACE(nested ? "awaited task" : "spawned task");
        auto held = std::make_shared<int>(1);
        Tracker tracker{held};
        bool completed = false;
        // Declared outside the inner scope so that the handle outlives the executor and can be
        // used after the task is destroyed.
        TaskHandle handle;
        {
            ManualExecutor executor;
            Task<void> task = nested ? outer(std::move(held), &tracker) : holdsWhileSleeping(std::move(held), &tracker);
            handle = spawn(executor, std::move(task), [&](Outcome<void>) { completed = true; });
            executor.advance(1s);
            EXPECT_FALSE(tracker.watch.expired());
        }
        EXPECT_TRUE(tracker.watch.expired());
        EXPECT_FALSE(tracker.resumed);
        // Destroying the executor is not an outcome: the completion is not called, yet the handle
        // reports the task as done.
        EXPECT_FALSE(completed);
        EXPECT_TRUE(handle.isDone());
        handle.cancel();   // harmless once the task is gone
    }
}

TEST(Task, CallbackAfterTheExecutorIsGoneResumesNothing)
{
    auto held = std::make_shared<int>(1);
    Tracker tracker{held};
    std::optional<Resolver<int>> stored;
    {
        ManualExecutor executor;
        spawn(executor, holdsWhileWaitingForCallback(std::move(held), &tracker, &stored));
        executor.runUntilIdle();
    }
    // Proves that start ran and the task was really waiting before its executor went away.
    ASSERT_TRUE(stored);
    (*stored)(1);
    stored.reset();
    EXPECT_FALSE(tracker.resumed);
    EXPECT_TRUE(tracker.watch.expired());
}

TEST(Task, WorkerFinishingAfterTheExecutorIsGoneResumesNothing)
{
    // A single thread gives a strict job order, which the drain step below depends on.
    WorkerPool pool(1);
    std::latch release(1);
    auto held = std::make_shared<int>(1);
    Tracker tracker{held};
    {
        ManualExecutor executor;
        spawn(executor, holdsWhileOnWorker(std::move(held), &tracker, &pool, &release));
        executor.runUntilIdle();
    }
    EXPECT_FALSE(tracker.watch.expired());   // the running job still holds the task
    release.count_down();
    // The pool's only thread runs jobs in order: once this one ran, the first has finished.
    std::promise<void> drained;
    pool.submit([&drained] { drained.set_value(); });
    drained.get_future().wait();
    // The frame may be released a little after the job has finished, so this polls for up to 1000
    // waits of 1 ms.
    for (int i = 0; i < 1000 && !tracker.watch.expired(); ++i)
        std::this_thread::sleep_for(1ms);
    EXPECT_TRUE(tracker.watch.expired());
    EXPECT_FALSE(tracker.resumed);
}

// ---- The delayed-save pattern of the models, written with a task ---------------------------

namespace {

// Declared ahead because the model spawns this coroutine, whose body in turn needs the complete
// model.
struct SavingModel;
Task<void> delayedSave(SavingModel* model);

// The save task keeps a raw pointer to the model, so the model must stay alive and in place until
// its last task has ended.
struct SavingModel {
    explicit SavingModel(ManualExecutor& executor) : executor(executor) {}
    void scheduleSave()
    {
        // Replacing a handle does not stop its task, so without this cancel each change would
        // produce its own save. On the first call the handle is empty and the cancel has no
        // effect.
        saveTask.cancel();
        saveTask = spawn(executor, delayedSave(this));
    }
    ManualExecutor& executor;
    TaskHandle saveTask;
    std::vector<TimePoint> saves;
};

Task<void> delayedSave(SavingModel* model)
{
    try {
        co_await sleepFor(400ms);
    } catch (const CancellationError&) {
    }
    // The catch above swallows the cancellation, so the token decides here. Without this check a
    // cancelled task would go on and save at once.
    if ((co_await currentCancelToken()).isCancelled())
        co_return;
    model->saves.push_back(model->executor.now());
}

} // namespace

TEST(Task, ThreeChangesATenthApartGiveOneSaveFourTenthsAfterTheLast)
{
    ManualExecutor executor;
    SavingModel model(executor);
    const TimePoint start = executor.now();
    model.scheduleSave();
    executor.advance(100ms);
    model.scheduleSave();
    executor.advance(100ms);
    model.scheduleSave();

    // The changes came at 0, 100 and 200 ms, so this stops at 599 ms, just before the last delay
    // ends.
    executor.advance(399ms);
    EXPECT_TRUE(model.saves.empty());
    executor.advance(1ms);
    ASSERT_EQ(model.saves.size(), 1u);
    // 100 + 100 + 400 ms: counted from the last change, not from the first.
    EXPECT_EQ(model.saves[0] - start, 600ms);
    EXPECT_TRUE(model.saveTask.isDone());
    // Runs well past the deadlines of the two replaced tasks to show that they leave no late save
    // behind.
    executor.advance(5s);
    EXPECT_EQ(model.saves.size(), 1u);
}
