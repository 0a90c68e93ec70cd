// The whole rereads whose callers go on with their result (a save's retry, files chosen or
// brought into a repository space), and a repository space's rereads, run on the store's thread: while it is held the window's
// thread goes on (an edit is taken, the store answers a read) and shows the space as it was;
// once released the result is in, the caller's next step is done, and the disk reads back as
// the model shows it, with nothing asked about the user's own writes.
#include "../support/ModelFixtures.h"
#include "../support/StoreThreadHeld.h"

#include <TrevixKit/git/GitTool.h>
#include <TrevixKit/storage/WorkspaceFiles.h>
#include <gtest/gtest.h>
#include <platform/CancelToken.h>
#include <platform/WorkerJobs.h>

#include <filesystem>

using namespace KelvorTrevix;
using namespace KelvorTrevix::Testing;
using namespace std::chrono_literals;
using TrevixKit::Collection;
using TrevixKit::Item;
using TrevixKit::WorkspaceFiles;
namespace fs = std::filesystem;

namespace StoreThreadRereadTesting {

std::string urlIn(const std::vector<Collection>& collections, const std::string& id)
{
    for (const auto& collection : collections)
        if (const auto* item = collection.item(id); item && item->request)
            return item->request->url.raw;
    return {};
}

const Collection* named(const std::vector<Collection>& collections, const std::string& name)
{
    for (const auto& collection : collections)
        if (collection.name == name)
            return &collection;
    return nullptr;
}

// Each request's name and URL, in order.
std::vector<std::string> requests(const Collection& collection)
{
    std::vector<std::string> shown;
    for (const auto& item : collection.items)
        shown.push_back(item.name + " " + (item.request ? item.request->url.raw : std::string()));
    return shown;
}

void setURL(AppModel& model, const std::string& collectionID, const std::string& itemID, const std::string& url)
{
    model.changeCollection(collectionID, [&](Collection& c) {
        c.updateItem(itemID, [&](Item& item) { item.request->url = TrevixKit::RequestURL(url); });
    });
}

// Runs the window's thread until `done`, the store's work included.
bool settle(ModelHarness& harness, const std::function<bool()>& done)
{
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (std::chrono::steady_clock::now() < deadline) {
        harness.executor.runUntilIdle();
        if (done() && KelvorPlatform::workerJobsInFlight() == 0 && !harness.model().storeBusy()) {
            harness.executor.runUntilIdle();
            return true;
        }
        std::this_thread::sleep_for(1ms);
    }
    return false;
}

void expectNothingAsked(AppModel& model)
{
    EXPECT_TRUE(model.diskQuestions->empty());
    EXPECT_FALSE(model.diskQuestion.get());
    EXPECT_TRUE(model.frozen->empty());
    EXPECT_FALSE(model.errorMessage.get());
    EXPECT_TRUE(model.unsavedNames().empty());
}

// The collections as a program started now reads them.
std::vector<Collection> onDisk(const fs::path& root, const fs::path& local, const std::optional<std::vector<std::string>>& chosen)
{
    WorkspaceFiles reader(root, local, std::make_shared<TrevixKit::MemorySecretStore>(), chosen);
    return reader.load().collections;
}

// A pass that meets a file changed on disk (a teammate's tool wrote the user's own change in
// its own layout, and changed another request) is read again whole on the store's thread, and
// saved again only once the disk's versions are the model's.
TEST(StoreThreadReread, ASavesRetryReadsTheDiskOnTheStoresThreadThenSavesOverIt)
{
    ModelHarness harness;
    harness.seed(Collection("Users", {requestItem("get-user", "Get user", "https://example.test/users/1"),
                                      requestItem("list-users", "List users", "https://example.test/users")},
                            "c-users"));
    harness.seed(Collection("Teams", {requestItem("get-team", "Get team", "https://example.test/teams/1")}, "c-teams"));
    AppModel& model = harness.start();
    const std::string getUser = harness.pathOf("get-user");
    const std::string listUsers = harness.pathOf("list-users");

    setURL(model, "c-users", "get-user", "https://example.test/users/2");
    harness.executor.advance(AppModel::saveDelay - 10ms);
    // Just before the pass, before the watcher's latency could pass: the same change, laid out
    // otherwise, and a change of a request the user left alone.
    std::string text = harness.read(getUser);
    text.replace(text.find("users/1"), 7, "users/2");
    harness.write(getUser, "\n" + text + "\n\n");
    text = harness.read(listUsers);
    text.replace(text.find("/users\""), 7, "/users?page=2\"");
    harness.write(listUsers, text);

    auto first = std::make_unique<StoreThreadHeld>(model);
    harness.executor.advance(20ms);   // the pass's job waits behind the first hold
    harness.executor.runUntilIdle();
    StoreThreadHeld second(model, StoreThreadHeld::Start::queued);
    const auto refreshes = harness.git->refreshes;
    first->release();
    // The pass's result taken in: its end asks git to look again.
    ASSERT_TRUE(harness.executor.runUntil([&] { return harness.git->refreshes > refreshes && second.held(); }, 30s));
    harness.executor.runUntilIdle();

    EXPECT_EQ(urlIn(model.collections.get(), "list-users"), "https://example.test/users") << "reread on the window's thread";
    model.changeCollection("c-teams", [](Collection& c) { c.name = "Teams Renamed"; });
    EXPECT_EQ(model.collection(std::string("c-teams"))->name, "Teams Renamed");
    EXPECT_TRUE(model.files.get()->fileURLUnlessBusy("get-team"));
    second.release();
    ASSERT_TRUE(settle(harness, [&] {
        return model.dirtyCollections->empty() && urlIn(model.collections.get(), "list-users").find("page=2") != std::string::npos;
    }));
    harness.advance(AppModel::saveDelay);
    ASSERT_TRUE(settle(harness, [&] { return model.dirtyCollections->empty(); }));

    expectNothingAsked(model);
    EXPECT_EQ(urlIn(model.collections.get(), "get-user"), "https://example.test/users/2");
    const auto read = onDisk(harness.space.path, harness.space.dataFolder(), std::nullopt);
    EXPECT_EQ(urlIn(read, "get-user"), "https://example.test/users/2");
    EXPECT_EQ(urlIn(read, "list-users"), "https://example.test/users?page=2");
    ASSERT_TRUE(named(read, "Teams Renamed"));
    // The retry's write is the store's own: the next edit is saved without a question.
    setURL(model, "c-users", "get-user", "https://example.test/users/3");
    harness.advance(AppModel::saveDelay);
    ASSERT_TRUE(settle(harness, [&] { return model.dirtyCollections->empty(); }));
    expectNothingAsked(model);
    EXPECT_EQ(urlIn(onDisk(harness.space.path, harness.space.dataFolder(), std::nullopt), "get-user"), "https://example.test/users/3");
}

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

// A repository space open with one chosen Collection v2.1 file, a second one beside it not
// chosen, and a Collection v3 folder outside the work tree.
struct ChosenRepository {
    ModelHarness harness;
    fs::path top;
    fs::path outside;
    Space team;

    ChosenRepository()
    {
        top = harness.home.folder("shop");
        harness.home.write(top / "api/orders.json", ordersJSON);
        harness.home.write(top / "api/users.json", usersJSON);
        runGit(top, {"init", "-q"});
        runGit(top, {"add", "-A"});
        outside = harness.home.folder("downloads/Shop");
        harness.home.write(outside / ".resources/definition.yaml", "$kind: collection\nname: Shop\n");
        harness.home.write(outside / "Ping.request.yaml", "$kind: http-request\nmethod: GET\nurl: https://shop.example/ping\norder: 1\n");
        team = Space::addTeamSpace(top, std::vector<std::string> {"api/orders.json"}, harness.home.defaults());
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
};

// Files chosen for the open repository space, a Collection v3 folder brought into it, and a
// chosen file changed outside are read on the store's thread, on a copy that keeps the space's
// choice; once in, what follows is done.
TEST(StoreThreadReread, ARepositorySpacesFilesAreReadOnTheStoresThread)
{
    if (!TrevixKit::GitTool::findExecutable())
        GTEST_SKIP() << "no git";
    using Collections = std::vector<Collection>;
    const auto holds = [](const char* name) { return [name](const Collections& list) { return named(list, name) != nullptr; }; };
    struct Case {
        const char* what;
        std::function<void(ChosenRepository&, AppModel&)> act;
        std::function<bool(const Collections&)> arrived;
        std::size_t chosen;
    };
    const Case cases[] = {
        {"a file chosen",
         [](ChosenRepository& repository, AppModel& model) {
             const std::vector<TrevixKit::FoundFile> found {{"api/orders.json", TrevixKit::FoundFile::Kind::collection, "Orders"},
                                                            {"api/users.json", TrevixKit::FoundFile::Kind::collection, "Users"}};
             model.addTeamSpace(ChooseFilesRequest {repository.top, found, {"api/orders.json", "api/users.json"}, model.space.get()});
         },
         holds("Users"), 2},
        {"a Collection v3 folder brought in",
         [](ChosenRepository& repository, AppModel& model) { model.importCollectionV3Folder({repository.outside}); }, holds("Shop"), 2},
        {"a chosen file changed outside",
         [](ChosenRepository& repository, AppModel& model) {
             std::string text = ordersJSON;
             text.replace(text.find("/orders\""), 8, "/orders?page=2\"");
             repository.harness.home.write(repository.top / "api/orders.json", text);
             model.rereadChangedFiles();   // as the watcher does
         },
         [](const Collections& list) {
             return !list.empty() && !list.front().items.empty() && list.front().items.front().request
                 && list.front().items.front().request->url.raw.ends_with("page=2");
         },
         1},
    };
    for (const auto& [what, act, arrived, chosen] : cases) {
        SCOPED_TRACE(what);
        ChosenRepository repository;
        AppModel& model = repository.start();
        ASSERT_EQ(model.collections->size(), 1u);
        const std::string orders = model.collections->front().id;
        model.sidebarSection.set(SidebarSection::environments);
        {
            StoreThreadHeld hold(model);
            act(repository, model);
            repository.harness.executor.runUntilIdle();
            EXPECT_FALSE(arrived(model.collections.get())) << "read on the window's thread";
            ASSERT_TRUE(model.space->files);
            EXPECT_EQ(model.space->files->size(), chosen) << "the choice is the space's at once";
            model.changeCollection(orders, [](Collection& c) { c.name = "Orders Renamed"; });
            EXPECT_TRUE(model.files.get()->fileURLUnlessBusy(orders));
        }
        ASSERT_TRUE(settle(repository.harness, [&] { return arrived(model.collections.get()); }));
        repository.harness.advance(AppModel::saveDelay);
        ASSERT_TRUE(settle(repository.harness, [&] { return model.dirtyCollections->empty(); }));

        expectNothingAsked(model);
        ASSERT_TRUE(arrived(model.collections.get()));
        if (const Collection* shop = named(model.collections.get(), "Shop")) {
            EXPECT_TRUE(model.expanded->contains(shop->id));
            EXPECT_EQ(model.sidebarSection.get(), SidebarSection::collections);
        }
        ASSERT_TRUE(model.space->files);
        EXPECT_EQ(model.space->files->size(), chosen);
        EXPECT_EQ(model.files.get()->chosen(), *model.space->files);
        const auto read = onDisk(repository.top, repository.team.dataFolder(), model.space->files);
        ASSERT_EQ(read.size(), chosen);
        EXPECT_TRUE(named(read, "Orders Renamed"));
        EXPECT_TRUE(arrived(read));
        for (const auto& collection : model.collections.get()) {
            const Collection* back = named(read, collection.name.c_str());
            ASSERT_TRUE(back) << collection.name;
            EXPECT_EQ(requests(*back), requests(collection));
        }
    }
}

} // namespace StoreThreadRereadTesting
