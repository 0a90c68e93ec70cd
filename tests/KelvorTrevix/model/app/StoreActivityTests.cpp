#include "../support/ModelFixtures.h"

#include <KelvorTrevix/model/app/StoreActivity.h>
#include <gtest/gtest.h>
#include <platform/ManualExecutor.h>
#include <platform/WorkerJobs.h>
#include <platform/WorkerPool.h>

#include <future>
#include <optional>
#include <vector>

using namespace KelvorTrevix;
using namespace KelvorTrevix::Testing;
using namespace std::chrono_literals;
using Shown = std::optional<StoreWork>;

// Jobs begin and end at given times on the virtual clock; the line shown is read at others.
TEST(StoreActivity, ShowsWorkOnlyOnceItHasLastedASecondAndUntilNoneRuns)
{
    struct Job {
        StoreWork work;
        int beginsMs, endsMs;
    };
    struct Case {
        const char* name;
        std::vector<Job> jobs;
        std::vector<std::pair<int, Shown>> seen;   // at this time, this is shown
    };
    const std::vector<Case> cases {
        {"a save within a second shows nothing", {{StoreWork::saving, 0, 999}}, {{500, std::nullopt}, {999, std::nullopt}, {3000, std::nullopt}}},
        {"a long reread shows from its second until it ends",
         {{StoreWork::rereading, 0, 2500}},
         {{999, std::nullopt}, {1000, StoreWork::rereading}, {2499, StoreWork::rereading}, {2500, std::nullopt}}},
        // Short jobs one after the other never add up to a line: each counts from its own start.
        {"short jobs back to back show nothing",
         {{StoreWork::saving, 0, 800}, {StoreWork::saving, 800, 1600}, {StoreWork::saving, 1600, 2400}},
         {{1000, std::nullopt}, {1700, std::nullopt}, {2400, std::nullopt}}},
        // The one that began first is named; when it ends the line goes on with the next.
        {"overlapping jobs name the oldest, then the next",
         {{StoreWork::opening, 0, 1500}, {StoreWork::saving, 700, 2000}},
         {{999, std::nullopt}, {1000, StoreWork::opening}, {1500, StoreWork::saving}, {1999, StoreWork::saving}, {2000, std::nullopt}}},
        // Shown, the line stays while work goes on, even work that began less than a second ago.
        {"a job that starts while shown keeps the line",
         {{StoreWork::duplicating, 0, 1200}, {StoreWork::saving, 1100, 1400}},
         {{1200, StoreWork::saving}, {1399, StoreWork::saving}, {1400, std::nullopt}}},
        {"a second job long on its own shows at its own second",
         {{StoreWork::saving, 0, 300}, {StoreWork::importing, 200, 2000}},
         {{1000, std::nullopt}, {1199, std::nullopt}, {1200, StoreWork::importing}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        KelvorPlatform::ManualExecutor executor;
        StoreActivity activity(executor);
        std::vector<std::optional<StoreActivity::Busy>> busy(c.jobs.size());
        // Every millisecond in order: ends first, so that a job ending as another begins hands over.
        int last = 0;
        for (const auto& [at, _] : c.seen)
            last = std::max(last, at);
        std::size_t next = 0;
        for (int now = 0; now <= last; ++now) {
            for (std::size_t index = 0; index < c.jobs.size(); ++index)
                if (c.jobs[index].endsMs == now)
                    busy[index].reset();
            for (std::size_t index = 0; index < c.jobs.size(); ++index)
                if (c.jobs[index].beginsMs == now)
                    busy[index].emplace(activity.begin(c.jobs[index].work));
            executor.runUntilIdle();
            while (next < c.seen.size() && c.seen[next].first == now) {
                EXPECT_EQ(activity.shown().get(), c.seen[next].second) << "at " << now << " ms";
                ++next;
            }
            executor.advance(1ms);
        }
        EXPECT_EQ(next, c.seen.size());
    }
}

TEST(StoreActivity, AGuardEndsItsJobOnceWhereverItGoes)
{
    KelvorPlatform::ManualExecutor executor;
    StoreActivity activity(executor);
    int told = 0;
    activity.shown().changed.connect([&] { ++told; });
    {
        StoreActivity::Busy moved;
        {
            auto busy = activity.begin(StoreWork::moving);
            moved = std::move(busy);
        }   // the moved-from guard ends nothing
        EXPECT_EQ(activity.running(), 1u);
        executor.advance(StoreActivity::showAfter);
        EXPECT_EQ(activity.shown().get(), StoreWork::moving);
        moved.end();
        moved.end();
        EXPECT_EQ(activity.running(), 0u);
        EXPECT_EQ(activity.shown().get(), std::nullopt);
    }
    EXPECT_EQ(told, 2);   // shown once, hidden once
    // Assigning over a running guard ends its job.
    auto first = activity.begin(StoreWork::saving);
    first = activity.begin(StoreWork::importing);
    EXPECT_EQ(activity.running(), 1u);
    executor.advance(StoreActivity::showAfter);
    EXPECT_EQ(activity.shown().get(), StoreWork::importing);
}

// A job's guard in a coroutine frame may outlive the model: it ends nothing, and its timer
// falls due on nothing.
TEST(StoreActivity, AGuardOutlivingItsActivityEndsNothing)
{
    KelvorPlatform::ManualExecutor executor;
    std::optional<StoreActivity::Busy> busy;
    {
        StoreActivity activity(executor);
        busy.emplace(activity.begin(StoreWork::duplicating));
    }
    executor.advance(2s);
    busy.reset();
    SUCCEED();
}

TEST(StoreActivity, EveryWorkHasAShortLine)
{
    for (const StoreWork work : {StoreWork::saving, StoreWork::rereading, StoreWork::opening, StoreWork::importing,
                                 StoreWork::duplicating, StoreWork::moving}) {
        const std::string text = storeWorkText(work);
        EXPECT_FALSE(text.empty());
        EXPECT_LT(text.size(), 40u) << text;
        EXPECT_EQ(text.substr(text.size() - 3), "…") << text;
    }
}

// The model's own jobs mark themselves: a reread held up on the store's thread is shown once
// it has taken a second, and the line goes when its result is in.
TEST(StoreActivity, ALongRereadOfTheSpaceIsShownUntilItsResultIsIn)
{
    ModelHarness harness;
    harness.seed(TrevixKit::Collection("Users", {requestItem("a", "A", "https://example.test/a")}, "c-users"));
    AppModel& model = harness.start();
    const auto reloads = model.reloads.get();

    std::promise<void> release;
    model.storeThread().submit([held = release.get_future().share()] { held.wait(); });
    model.rereadChangedFiles();
    harness.executor.runUntilIdle();
    harness.executor.advance(StoreActivity::showAfter - 1ms);
    EXPECT_EQ(model.storeActivity().shown().get(), std::nullopt);
    harness.executor.advance(1ms);
    EXPECT_EQ(model.storeActivity().shown().get(), StoreWork::rereading);

    release.set_value();
    ASSERT_TRUE(harness.executor.runUntil([&] { return model.reloads.get() > reloads && !model.storeBusy(); }, 30s));
    KelvorPlatform::waitForWorkerJobs(30s);
    harness.executor.runUntilIdle();
    EXPECT_EQ(model.storeActivity().shown().get(), std::nullopt);
    EXPECT_EQ(model.storeActivity().running(), 0u);
}
