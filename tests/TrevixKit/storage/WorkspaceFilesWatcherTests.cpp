// The space folder watched as the application watches it: the store's own saves arrive as
// changes too, and the reread that follows finds nothing new; a change made elsewhere does.
#include "WorkspaceFilesSupport.h"

#include <platform/FolderWatcher.h>
#include <platform/ManualExecutor.h>

#include <gtest/gtest.h>

using namespace TrevixKit;
using namespace TrevixKit::Testing;
using namespace std::chrono_literals;

namespace {

class WatchedSpaceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        loaded = store.load();
        watcher = KelvorPlatform::FolderWatcher::watchTree(executor, space.root(), 300ms, nullptr, [this] { ++changes; });
        ASSERT_TRUE(watcher);
    }

    // Waits for the reader to hand over the events, then closes the batch on the virtual clock.
    void closeBatch()
    {
        ASSERT_TRUE(executor.runUntil([this] { return executor.pendingTimerCount() > 0; }, 10s));
        executor.runUntil([] { return false; }, 300ms);
        executor.advance(300ms);
    }

    SpaceFolder space {"workspace"};
    std::shared_ptr<MemorySecretStore> secrets = std::make_shared<MemorySecretStore>();
    WorkspaceFiles store {space.root(), space.local(), secrets};
    WorkspaceFiles::Loaded loaded;
    KelvorPlatform::ManualExecutor executor;
    std::unique_ptr<KelvorPlatform::FolderWatcher> watcher;
    int changes = 0;
};

} // namespace

TEST_F(WatchedSpaceTest, OwnSavesRereadAsNothingNew)
{
    Collection orders = loaded.collections.at(0);
    orders.items[1].name = "Renamed";
    orders.items.push_back(request("new", "New"));
    store.save(orders, true);
    closeBatch();
    EXPECT_EQ(changes, 1);
    EXPECT_FALSE(store.reload({orders}, loaded.environments, loaded.globals, false));
}

TEST_F(WatchedSpaceTest, OutsideChangeIsReread)
{
    space.write("collections/Orders/Item 2.json", R"({"id": "item-2", "name": "Changed elsewhere"})");
    closeBatch();
    EXPECT_EQ(changes, 1);
    const auto reloaded = store.reload(loaded.collections, loaded.environments, loaded.globals, false);
    ASSERT_TRUE(reloaded);
    EXPECT_EQ(reloaded->collections.at(0).item("item-2")->name, "Changed elsewhere");
    EXPECT_TRUE(reloaded->conflicts.empty());
}
