// Saves of a personal workspace killed at every file operation, then loaded as the next start
// loads: nothing is hidden and nothing is lost.
#include "WorkspaceFilesSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <set>

using namespace TrevixKit;
using namespace TrevixKit::Testing;
namespace fs = std::filesystem;

namespace {

std::set<std::string> itemIDs(const std::vector<Collection>& collections)
{
    std::set<std::string> ids;
    for (const auto& collection : collections)
        collectIDs(collection.items, ids);
    return ids;
}

std::vector<Item> requests(const std::string& prefix, int count)
{
    std::vector<Item> items;
    for (int index = 0; index < count; ++index)
        items.push_back(request(prefix + std::to_string(index), "Request " + prefix + std::to_string(index)));
    return items;
}

// Shop: two folders of requests and requests at the top.
Collection shop()
{
    Collection collection("Shop", requests("top-", 4), "shop");
    collection.items.push_back(folder("folder-a", "A", requests("a-", 3)));
    collection.items.push_back(folder("folder-b", "B", requests("b-", 3)));
    return collection;
}

// Every kind of move a save makes: the collection and a folder renamed, two requests swapping
// names, every request of a folder renamed, a request carried from one folder to another.
Collection edited(Collection collection)
{
    collection.name = "Store";
    std::swap(collection.items[0].name, collection.items[1].name);
    collection.items[2].name = "Renamed top";
    Item& a = collection.items[4];
    Item& b = collection.items[5];
    a.name = "A renamed";
    for (auto& item : *b.children)
        item.name += " renamed";
    b.children->push_back(a.children->back());
    a.children->pop_back();
    return collection;
}

std::vector<std::string> allNames(const std::vector<Item>& items)
{
    std::vector<std::string> result;
    for (const auto& item : items) {
        result.push_back(item.name);
        if (item.children) {
            for (auto& name : allNames(*item.children))
                result.push_back(name);
        }
    }
    return result;
}

} // namespace

TEST(WorkspaceFilesKill, ASaveKilledAtAnyStepHidesNothing)
{
    struct Row {
        const char* what;
        // Saves the space's first state through the store; returns what the killed save does.
        std::function<std::function<void(WorkspaceFiles&)>(WorkspaceFiles&)> prepare;
    };
    const Row rows[] = {
        {"a collection moving folders and requests",
         [](WorkspaceFiles& store) -> std::function<void(WorkspaceFiles&)> {
             store.save(shop(), true);
             return [](WorkspaceFiles& killed) { killed.save(edited(shop()), true); };
         }},
        {"an environment renamed",
         [](WorkspaceFiles& store) -> std::function<void(WorkspaceFiles&)> {
             VariableEnvironment environment("Dev", {KeyValue("host", "dev.example")}, "dev", "environment");
             store.saveEnvironment(environment, true);
             return [environment](WorkspaceFiles& killed) mutable {
                 environment.name = "Development";
                 killed.saveEnvironment(environment, true);
             };
         }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // The first state, saved once and copied for every run.
        SpaceFolder first;
        auto secrets = std::make_shared<MemorySecretStore>(SecretValues {});
        std::function<void(WorkspaceFiles&)> operation;
        std::set<std::string> ids;
        std::size_t environments = 0;
        {
            WorkspaceFiles store(first.root(), first.local(), secrets);
            store.load();
            operation = row.prepare(store);
            const auto loaded = store.load();
            ids = itemIDs(loaded.collections);
            environments = loaded.environments.size();
        }
        std::size_t calls = 0;
        // Call 0 runs the whole save and counts its calls; then it is killed at each of them.
        for (std::size_t k = 0; k == 0 || k <= calls + 1; ++k) {
            SCOPED_TRACE("killed at call " + std::to_string(k));
            SpaceFolder space;
            fs::copy(first.root(), space.root(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
            if (fs::exists(first.local()))
                fs::copy(first.local(), space.local(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);

            DyingOperations dying;
            bool killed = false;
            {
                WorkspaceFiles store(space.root(), space.local(), secrets, std::nullopt, dying);
                store.load();
                dying.arm(k);
                try {
                    operation(store);
                } catch (const Crash&) {
                    killed = true;
                }
            }
            if (k == 0) {
                ASSERT_FALSE(killed);
                calls = dying.calls();
                ASSERT_GT(calls, 10u);
                continue;
            }
            EXPECT_EQ(killed, k <= calls);

            // The next start: every request and environment is there, under one of its names.
            WorkspaceFiles next(space.root(), space.local(), secrets);
            const auto loaded = next.load();
            EXPECT_EQ(itemIDs(loaded.collections), ids);
            EXPECT_EQ(loaded.environments.size(), environments);
            EXPECT_TRUE(loaded.broken.empty()) << loaded.broken.front().path;
            EXPECT_FALSE(space.hasMoveLeftovers());
            EXPECT_FALSE(fs::exists(space.local() / "moves.json"));

            // Saved again from there, the change lands whole.
            operation(next);
            const auto saved = WorkspaceFiles(space.root(), space.local(), secrets).load();
            if (!saved.collections.empty()) {
                ASSERT_EQ(saved.collections.size(), 1u);
                EXPECT_EQ(saved.collections[0].name, "Store");
                auto names = allNames(saved.collections[0].items);
                auto wanted = allNames(edited(shop()).items);
                std::sort(names.begin(), names.end());
                std::sort(wanted.begin(), wanted.end());
                EXPECT_EQ(names, wanted);
            } else {
                ASSERT_EQ(saved.environments.size(), 1u);
                EXPECT_EQ(saved.environments[0].name, "Development");
            }
            EXPECT_FALSE(space.hasMoveLeftovers());
        }
    }
}

TEST(WorkspaceFilesKill, CarryingParkedMovesOnIsItselfKillSafe)
{
    SpaceFolder first;
    auto secrets = std::make_shared<MemorySecretStore>(SecretValues {});
    std::set<std::string> ids;
    {
        WorkspaceFiles store(first.root(), first.local(), secrets);
        store.load();
        store.save(shop(), true);
        ids = itemIDs(store.load().collections);
    }
    const auto copyInto = [](const SpaceFolder& from, const SpaceFolder& to) {
        fs::copy(from.root(), to.root(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        if (fs::exists(from.local()))
            fs::copy(from.local(), to.local(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    };
    const auto parkedNames = [](const SpaceFolder& space) {
        std::size_t count = 0;
        for (const auto& entry : fs::recursive_directory_iterator(space.root()))
            count += entry.path().filename().string().starts_with(WorkspaceFiles::moveNamePrefix);
        return count;
    };

    // The save killed once several requests are parked.
    SpaceFolder killed;
    for (std::size_t k = 1;; ++k) {
        SpaceFolder space;
        copyInto(first, space);
        DyingOperations dying;
        WorkspaceFiles store(space.root(), space.local(), secrets, std::nullopt, dying);
        store.load();
        dying.arm(k);
        try {
            store.save(edited(shop()), true);
            FAIL() << "no kill point parks three requests";
        } catch (const Crash&) {
        }
        if (parkedNames(space) >= 3) {
            copyInto(space, killed);
            break;
        }
    }

    // The next start killed at each call while it carries the moves on, then started again.
    for (std::size_t k = 1;; ++k) {
        SCOPED_TRACE("carrying on killed at call " + std::to_string(k));
        SpaceFolder space;
        copyInto(killed, space);
        DyingOperations dying;
        bool died = false;
        try {
            WorkspaceFiles store(space.root(), space.local(), secrets, std::nullopt, dying);
            dying.arm(k);
            store.load();
        } catch (const Crash&) {
            died = true;
        }
        const auto loaded = WorkspaceFiles(space.root(), space.local(), secrets).load();
        EXPECT_EQ(itemIDs(loaded.collections), ids);
        EXPECT_TRUE(loaded.broken.empty());
        EXPECT_EQ(parkedNames(space), 0u);
        EXPECT_FALSE(fs::exists(space.local() / "moves.json"));
        if (!died) {
            EXPECT_GT(k, 6u);   // it was killed at each of its moves
            break;
        }
    }
}
