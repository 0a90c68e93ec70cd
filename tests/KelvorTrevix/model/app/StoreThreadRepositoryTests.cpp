// A code repository space's saves run on the store's thread, as a personal space's do: while it
// is held the window's thread goes on and the repository's files are not yet written; once let
// go, its Collection v2.1 file and its Collection v3 folder read back as the model shows them,
// the saves a quit or a switch waits for end written, and a file someone else changed meanwhile
// is asked about, never written over.
#include "../support/ModelFixtures.h"
#include "../support/StoreThreadHeld.h"

#include <TrevixKit/git/GitTool.h>
#include <TrevixKit/storage/WorkspaceFiles.h>
#include <gtest/gtest.h>
#include <platform/CancelToken.h>
#include <platform/Task.h>
#include <platform/WorkerJobs.h>

#include <filesystem>
#include <set>

using namespace KelvorTrevix;
using namespace KelvorTrevix::Testing;
using namespace std::chrono_literals;
using TrevixKit::Collection;
using TrevixKit::Item;
using TrevixKit::WorkspaceFiles;
namespace fs = std::filesystem;

namespace StoreThreadRepositoryTesting {

const char* const ordersJSON = R"({"info": {"_postman_id": "orders-id", "name": "Orders",
 "schema": "https://schema.getpostman.com/json/collection/v2.1.0/collection.json"},
 "item": [{"name": "List", "request": {"method": "GET", "url": "https://shop.example/orders"}}]})";
const char* const usersJSON = R"({"info": {"_postman_id": "users-id", "name": "Users",
 "schema": "https://schema.getpostman.com/json/collection/v2.1.0/collection.json"},
 "item": [{"name": "Me", "request": {"method": "GET", "url": "https://shop.example/me"}}]})";

void runGit(const fs::path& folder, const std::vector<std::string>& arguments)
{
    TrevixKit::GitTool tool;
    tool.executable = *TrevixKit::GitTool::findExecutable();
    tool.run(arguments, folder, true, KelvorPlatform::CancelToken());
}

const Collection* named(const std::vector<Collection>& collections, const std::string& name)
{
    for (const auto& collection : collections)
        if (collection.name == name)
            return &collection;
    return nullptr;
}

// Each request's name, URL and body, in order.
std::vector<std::string> requests(const Collection& collection)
{
    std::vector<std::string> shown;
    for (const auto& item : collection.items)
        if (item.request)
            shown.push_back(item.name + " " + item.request->url.raw + " " + item.request->body.raw);
    return shown;
}

// A repository space open with a chosen Collection v2.1 file ("Orders") and a chosen Collection
// v3 folder ("Shop"), each of one request, and a Collection v2.1 file beside them not chosen.
struct RepositorySpace {
    ModelHarness harness;
    fs::path top;
    Space team;

    RepositorySpace()
    {
        top = harness.home.folder("shop");
        harness.home.write(top / "api/orders.json", ordersJSON);
        harness.home.write(top / "api/users.json", usersJSON);
        harness.home.write(top / "shop/.resources/definition.yaml", "$kind: collection\nname: Shop\n");
        harness.home.write(top / "shop/Ping.request.yaml", "$kind: http-request\nmethod: GET\nurl: https://shop.example/ping\norder: 1\n");
        runGit(top, {"init", "-q"});
        runGit(top, {"add", "-A"});
        team = Space::addTeamSpace(top, std::vector<std::string> {"api/orders.json", "shop"}, harness.home.defaults());
    }
    AppModel& start()
    {
        auto secrets = harness.secrets;
        harness.tweak = [secrets](AppModel::Services& services) {
            services.makeFiles = [secrets](const Space& space) {
                return std::make_shared<WorkspaceFiles>(space.path, space.dataFolder(), secrets, space.files);
            };
        };
        AppModel& model = harness.start();
        model.switchSpace(team);
        harness.waitForSpace();
        return model;
    }
    // The file of the collection's one request.
    fs::path requestFile(const std::string& collection) const
    {
        return collection == "Orders" ? top / "api/orders.json" : top / "shop/Ping.request.yaml";
    }
    // The collections as a program started now reads them.
    std::vector<Collection> onDisk(const AppModel& model) const
    {
        WorkspaceFiles reader(top, team.dataFolder(), std::make_shared<TrevixKit::MemorySecretStore>(), model.space->files);
        return reader.load().collections;
    }
    // Runs the window's thread until `done`, the store's work and the passes it asks for included.
    bool settle(const std::function<bool()>& done)
    {
        const auto deadline = std::chrono::steady_clock::now() + 30s;
        while (std::chrono::steady_clock::now() < deadline) {
            harness.executor.advance(AppModel::saveDelay);
            harness.executor.runUntilIdle();
            if (done() && KelvorPlatform::workerJobsInFlight() == 0 && !harness.model().storeBusy()) {
                harness.executor.runUntilIdle();
                return true;
            }
            std::this_thread::sleep_for(1ms);
        }
        return false;
    }
};

// The URL of the collection's one request, and its body when given.
void edit(AppModel& model, const std::string& name, const std::string& url, const std::string& body = {})
{
    const Collection* found = named(model.collections.get(), name);
    ASSERT_TRUE(found);
    ASSERT_FALSE(found->items.empty());
    const std::string itemID = found->items.front().id;
    model.changeCollection(found->id, [&](Collection& c) {
        c.updateItem(itemID, [&](Item& item) {
            item.request->url = TrevixKit::RequestURL(url);
            if (!body.empty()) {
                item.request->body.mode = TrevixKit::RequestBody::Mode::raw;
                item.request->body.raw = body;
            }
        });
    });
}

void expectReadBackAsShown(const RepositorySpace& repository, const AppModel& model)
{
    EXPECT_TRUE(model.diskQuestions->empty());
    EXPECT_FALSE(model.errorMessage.get()) << *model.errorMessage.get();
    EXPECT_TRUE(model.unsavedNames().empty());
    const auto read = repository.onDisk(model);
    ASSERT_EQ(read.size(), model.collections->size());
    for (const auto& collection : model.collections.get()) {
        const Collection* back = named(read, collection.name);
        ASSERT_TRUE(back) << collection.name;
        EXPECT_EQ(requests(*back), requests(collection)) << collection.name;
    }
    for (const auto& entry : fs::recursive_directory_iterator(repository.top))
        EXPECT_FALSE(entry.path().filename().string().starts_with(".kelvortrevix-")) << entry.path();
    // Nothing was written beside the space's files (a folder made again under another name).
    ASSERT_TRUE(model.space->files);
    std::set<std::string> tops;
    for (const auto& path : *model.space->files)
        tops.insert(fs::path(path).begin()->string());
    for (const auto& entry : fs::directory_iterator(repository.top))
        if (entry.path().filename() != ".git")
            EXPECT_TRUE(tops.contains(entry.path().filename().string())) << entry.path();
}

struct Case {
    const char* what;
    const char* collection;
    const char* request;
    std::size_t bodyBytes;   // from 256 KiB a Collection v3 folder's save is staged
};
const Case cases[] = {
    {"a Collection v2.1 file", "Orders", "List", 0},
    {"a Collection v3 folder", "Shop", "Ping", 0},
    {"a large Collection v3 folder", "Shop", "Ping", 300 * 1024},
};

// The delayed pass after an edit waits for the store's thread: held, the file is as it was, the
// window takes another edit and reads the store; let go, both edits are on disk.
TEST(StoreThreadRepository, AnEditsSavePassIsWrittenOnTheStoresThread)
{
    if (!TrevixKit::GitTool::findExecutable())
        GTEST_SKIP() << "no git";
    for (const auto& [what, name, request, bodyBytes] : cases) {
        SCOPED_TRACE(what);
        RepositorySpace repository;
        AppModel& model = repository.start();
        ASSERT_EQ(model.collections->size(), 2u);
        const std::string body(bodyBytes, 'b');
        {
            StoreThreadHeld hold(model);
            edit(model, name, "https://shop.example/edited", body);
            repository.harness.executor.advance(AppModel::saveDelay);
            repository.harness.executor.runUntilIdle();
            EXPECT_EQ(repository.harness.home.read(repository.requestFile(name)).find("edited"), std::string::npos)
                << "saved by the window's thread";
            const std::string other = name == std::string("Orders") ? "Shop" : "Orders";
            edit(model, other, "https://shop.example/other");
            EXPECT_EQ(named(model.collections.get(), other)->items.front().request->url.raw, "https://shop.example/other");
            const auto answer = model.files.get()->fileURLUnlessBusy(named(model.collections.get(), name)->id);
            EXPECT_TRUE(answer && *answer) << "the window's read of the store waited";
        }
        ASSERT_TRUE(repository.settle([&] { return model.dirtyCollections->empty(); }));
        EXPECT_NE(repository.harness.home.read(repository.requestFile(name)).find("edited"), std::string::npos);
        EXPECT_NE(repository.harness.home.read(repository.requestFile(name == std::string("Orders") ? "Shop" : "Orders")).find("other"),
                  std::string::npos);
        expectReadBackAsShown(repository, model);
        // What the pass wrote is the store's own: the next edit is saved without a question.
        edit(model, name, "https://shop.example/again");
        ASSERT_TRUE(repository.settle([&] { return model.dirtyCollections->empty(); }));
        expectReadBackAsShown(repository, model);
        EXPECT_NE(repository.harness.home.read(repository.requestFile(name)).find("again"), std::string::npos);
    }
}

// The save a quit, a switch, git and an export wait for runs there too: held, it hasn't ended
// and nothing is written; let go, it ends written and the disk holds the edit.
TEST(StoreThreadRepository, TheSaveAQuitOrASwitchWaitsForRunsOnTheStoresThread)
{
    if (!TrevixKit::GitTool::findExecutable())
        GTEST_SKIP() << "no git";
    for (const auto& [what, name, request, bodyBytes] : cases) {
        SCOPED_TRACE(what);
        RepositorySpace repository;
        AppModel& model = repository.start();
        auto ended = std::make_shared<std::optional<AppModel::SaveEnd>>();
        {
            StoreThreadHeld hold(model);
            edit(model, name, "https://shop.example/edited", std::string(bodyBytes, 'b'));
            KelvorPlatform::spawn(repository.harness.executor, model.savePending(),
                                  [ended](KelvorPlatform::Outcome<AppModel::SaveEnd> outcome) { *ended = outcome.get(); });
            repository.harness.executor.runUntilIdle();
            EXPECT_FALSE(ended->has_value()) << "saved by the window's thread";
            EXPECT_EQ(repository.harness.home.read(repository.requestFile(name)).find("edited"), std::string::npos);
        }
        ASSERT_TRUE(repository.settle([&] { return ended->has_value(); }));
        EXPECT_EQ(**ended, AppModel::SaveEnd::written);
        EXPECT_NE(repository.harness.home.read(repository.requestFile(name)).find("edited"), std::string::npos);
        expectReadBackAsShown(repository, model);
    }
}

// Someone else changes the request's file while the pass waits for the store's thread: the pass
// meets the change, the disk's version is read, and the user is asked; the file keeps theirs.
TEST(StoreThreadRepository, AFileChangedOnDiskMeanwhileIsAskedAboutNotWrittenOver)
{
    if (!TrevixKit::GitTool::findExecutable())
        GTEST_SKIP() << "no git";
    for (const auto& [what, name, request, bodyBytes] : cases) {
        if (bodyBytes > 0)
            continue;
        SCOPED_TRACE(what);
        RepositorySpace repository;
        AppModel& model = repository.start();
        const fs::path file = repository.requestFile(name);
        {
            StoreThreadHeld hold(model);
            edit(model, name, "https://shop.example/mine");
            repository.harness.executor.advance(AppModel::saveDelay);
            repository.harness.executor.runUntilIdle();
            std::string text = repository.harness.home.read(file);
            const std::string was = name == std::string("Orders") ? "/orders\"" : "/ping\n";
            const auto at = text.find(was);
            ASSERT_NE(at, std::string::npos);
            text.replace(at, was.size(), name == std::string("Orders") ? "/theirs\"" : "/theirs\n");
            repository.harness.home.write(file, text);
        }
        ASSERT_TRUE(repository.settle([&] { return !model.diskQuestions->empty(); }));
        EXPECT_EQ(model.diskQuestions->front().title(), "“" + std::string(request) + "” changed on disk");
        const std::string onDisk = repository.harness.home.read(file);
        EXPECT_NE(onDisk.find("theirs"), std::string::npos);
        EXPECT_EQ(onDisk.find("mine"), std::string::npos) << "written over";
        EXPECT_EQ(named(model.collections.get(), name)->items.front().request->url.raw, "https://shop.example/mine");
    }
}

// What the window notes for the repository's next save while a pass writes on the store's thread
// (a request duplicated in a Collection v3 folder, a new collection that becomes one) stays noted
// once the pass's copy of the store is taken in, and what the pass wrote (a new collection's
// folder, chosen for the space) stays the store's own: the next pass writes the rest, and the
// disk reads back as the model shows it with nothing asked.
TEST(StoreThreadRepository, WhatTheWindowNotesMeanwhileStaysForTheNextPass)
{
    if (!TrevixKit::GitTool::findExecutable())
        GTEST_SKIP() << "no git";
    struct Meanwhile {
        const char* what;
        std::function<void(AppModel&)> act;
        std::size_t collections;
    };
    const Meanwhile cases[] = {
        {"a request duplicated in the Collection v3 folder",
         [](AppModel& model) {
             const Collection* shop = named(model.collections.get(), "Shop");
             model.duplicateItem(shop->items.front().id, shop->id);
         },
         3},
        {"a new collection", [](AppModel& model) { model.newCollection("Invoices"); }, 4},
        {"a file chosen",
         [](AppModel& model) {
             using Kind = TrevixKit::FoundFile::Kind;
             const std::vector<TrevixKit::FoundFile> found {
                 {"api/orders.json", Kind::collection, "Orders"}, {"shop", Kind::collection, "Shop"}, {"api/users.json", Kind::collection, "Users"}};
             model.addTeamSpace(ChooseFilesRequest {model.space->path, found, {"api/orders.json", "shop", "api/users.json"}, model.space.get()});
         },
         4},
    };
    for (const auto& [what, act, collections] : cases) {
        SCOPED_TRACE(what);
        RepositorySpace repository;
        AppModel& model = repository.start();
        model.newCollection("Billing");
        edit(model, "Shop", "https://shop.example/edited");
        {
            auto first = std::make_unique<StoreThreadHeld>(model);
            repository.harness.executor.advance(AppModel::saveDelay);   // the pass's job waits behind the first hold
            repository.harness.executor.runUntilIdle();
            StoreThreadHeld second(model, StoreThreadHeld::Start::queued);
            first->release();
            // The job has written its copy of the store; its result is not taken in yet.
            const auto deadline = std::chrono::steady_clock::now() + 30s;
            while (!second.held() && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(1ms);
            ASSERT_TRUE(second.held());
            act(model);
            repository.harness.executor.runUntilIdle();
        }
        ASSERT_TRUE(repository.settle([&] { return model.dirtyCollections->empty(); }));
        ASSERT_EQ(model.collections->size(), collections);
        expectReadBackAsShown(repository, model);
        ASSERT_TRUE(model.space->files);
        EXPECT_EQ(model.space->files->size(), collections);
        EXPECT_EQ(model.files.get()->chosen(), *model.space->files);
        for (const auto& collection : model.collections.get())
            EXPECT_EQ(model.repository().isV3(collection.id), collection.name != "Orders" && collection.name != "Users") << collection.name;
        // The next edits are saved without a question.
        edit(model, "Shop", "https://shop.example/again");
        model.changeCollection(named(model.collections.get(), "Billing")->id, [](Collection& c) { c.name = "Billing Renamed"; });
        ASSERT_TRUE(repository.settle([&] { return model.dirtyCollections->empty(); }));
        expectReadBackAsShown(repository, model);
    }
}

} // namespace StoreThreadRepositoryTesting
