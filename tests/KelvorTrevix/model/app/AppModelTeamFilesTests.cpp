// Files the store creates in a team space kept in git (new collections and environments,
// items moved between files, Collection v3 folders taken in) join the space's chosen files:
// the store, the saved space record, the git model and the watcher all follow.
#include "../support/SpacesFixtures.h"

#include <TrevixKit/git/GitTool.h>
#include <platform/CancelToken.h>

#include <gtest/gtest.h>

using namespace KelvorTrevix;
using namespace KelvorTrevix::Testing;
using namespace std::chrono_literals;
using TrevixKit::Collection;
using TrevixKit::WorkspaceFiles;
namespace fs = std::filesystem;

namespace {

const char* const ordersJSON = R"({"info": {"_postman_id": "orders-id", "name": "Orders",
 "schema": "https://schema.getpostman.com/json/collection/v2.1.0/collection.json"},
 "item": [{"name": "List", "x-team": "kept", "request": {"method": "GET", "url": "https://shop.example/orders"}}]})";

// A git model that keeps the chosen lists the application model hands it.
class ChosenGit final : public GitLink {
public:
    std::vector<std::vector<std::string>> chosenLists;
    void useChosenFiles(const std::vector<std::string>& files) override { chosenLists.push_back(files); }
};

void runGit(const fs::path& folder, const std::vector<std::string>& arguments)
{
    TrevixKit::GitTool tool;
    tool.executable = *TrevixKit::GitTool::findExecutable();
    tool.run(arguments, folder, true, KelvorPlatform::CancelToken());
}

// The personal space open; a saved team space at the top of a git work tree with one chosen
// Collection v2.1 file. Every space's store is made as the application makes it, with the
// space's chosen files, on the memory keyring.
struct TeamRepository {
    ModelHarness harness;
    std::shared_ptr<ChosenGit> git = std::make_shared<ChosenGit>();
    std::shared_ptr<RecordingPanels> panels = std::make_shared<RecordingPanels>();
    fs::path top;
    Space team;

    // With a Collection v3 folder chosen too, new collections of the space become folders.
    explicit TeamRepository(bool withV3Folder = false)
    {
        top = harness.home.folder("shop");
        harness.home.write(top / "api/orders.json", ordersJSON);
        std::vector<std::string> chosen {"api/orders.json"};
        if (withV3Folder) {
            harness.home.write(top / "postman/collections/Shop/.resources/definition.yaml", "$kind: collection\nname: Shop\n");
            harness.home.write(top / "postman/collections/Shop/Ping.request.yaml",
                               "$kind: http-request\nmethod: GET\nurl: https://shop.example/ping\norder: 1\n");
            chosen.push_back("postman/collections/Shop");
        }
        runGit(top, {"init", "-q"});
        runGit(top, {"add", "-A"});
        team = Space::addTeamSpace(top, chosen, harness.home.defaults());
    }
    // The application quits and starts again on the space as its record now stands; the keyring
    // and the defaults stay.
    AppModel& restart()
    {
        harness.end();
        team = *saved();
        return start();
    }
    AppModel& start()
    {
        harness.tweak = [this](AppModel::Services& services) {
            services.git = git;
            services.panels = panels;
            auto secrets = harness.secrets;
            services.makeFiles = [secrets](const Space& space) {
                return std::make_shared<WorkspaceFiles>(space.path, space.dataFolder(), secrets, space.files);
            };
        };
        AppModel& model = harness.start();
        model.switchSpace(team);
        harness.waitForSpace();
        return model;
    }
    std::optional<Space> saved()
    {
        for (const auto& space : Space::teamSpaces(harness.home.defaults()))
            if (space.id == team.id)
                return space;
        return std::nullopt;
    }
    std::string idOf(const std::string& name)
    {
        for (const auto& collection : harness.model().collections.get())
            if (collection.name == name)
                return collection.id;
        return {};
    }
};

bool haveGit()
{
    return TrevixKit::GitTool::findExecutable().has_value();
}

} // namespace

TEST(AppModelTeamFiles, NewCollectionsAndEnvironmentsJoinTheChosenFiles)
{
    if (!haveGit())
        GTEST_SKIP() << "no git";
    TeamRepository repository;
    AppModel& model = repository.start();
    ASSERT_EQ(model.space.get(), repository.team);
    ASSERT_TRUE(model.repository().isRepository()) << "a switch opens the repository's store and layer";
    ASSERT_EQ(model.collections->size(), 1u);

    // A new collection gets its file beside the chosen one, and the space records it.
    model.newCollection("Billing");
    repository.harness.advance(AppModel::saveDelay);
    ASSERT_TRUE(fs::exists(repository.top / "api/Billing.collection.json"));
    const std::vector<std::string> withCollection {"api/orders.json", "api/Billing.collection.json"};
    EXPECT_EQ(model.files.get()->chosen(), withCollection);
    EXPECT_EQ(model.space->files, withCollection);
    EXPECT_EQ(repository.saved()->files, withCollection);
    EXPECT_EQ(model.teamSpaces.get(), Space::teamSpaces(repository.harness.home.defaults()));
    ASSERT_FALSE(repository.git->chosenLists.empty());
    EXPECT_EQ(repository.git->chosenLists.back(), withCollection);

    // So does a new environment.
    model.newEnvironment();
    repository.harness.advance(AppModel::saveDelay);
    const std::string environmentID = model.environments->back().id;
    const auto environmentPath = model.files.get()->path(environmentID);
    ASSERT_TRUE(environmentPath);
    EXPECT_TRUE(fs::exists(repository.top / *environmentPath));
    std::vector<std::string> all = withCollection;
    all.push_back(*environmentPath);
    EXPECT_EQ(model.space->files, all);
    EXPECT_EQ(repository.saved()->files, all);
    EXPECT_EQ(repository.git->chosenLists.back(), all);

    // The watcher was rebuilt for the new list: an outside edit of the new file is read.
    const fs::path billing = repository.top / "api/Billing.collection.json";
    std::string text = repository.harness.home.read(billing);
    text.replace(text.find("Billing"), 7, "Invoices");
    repository.harness.home.write(billing, text);
    ASSERT_TRUE(waitFor(repository.harness, [&] { return !repository.idOf("Invoices").empty(); }));

    // Away and back: the saved record opens with the new files.
    model.switchSpace(Space::personal());
    ASSERT_EQ(model.space->id, Space::personalID);
    model.switchSpace(*repository.saved());
    repository.harness.waitForSpace();
    EXPECT_EQ(model.collections->size(), 2u);
    EXPECT_FALSE(repository.idOf("Invoices").empty());
    EXPECT_EQ(model.environments->size(), 1u);
}

TEST(AppModelTeamFiles, AnItemMovedIntoAnotherFileTakesItsMembersAlong)
{
    if (!haveGit())
        GTEST_SKIP() << "no git";
    TeamRepository repository;
    AppModel& model = repository.start();
    const std::string billing = model.newCollection("Billing");
    repository.harness.advance(AppModel::saveDelay);
    const std::string orders = repository.idOf("Orders");
    const std::string list = model.collection(orders)->items.at(0).id;

    model.moveItem(list, orders, billing, std::nullopt, std::nullopt);
    repository.harness.advance(AppModel::saveDelay);
    const std::string moved = repository.harness.home.read(repository.top / "api/Billing.collection.json");
    EXPECT_NE(moved.find("\"List\""), std::string::npos);
    EXPECT_NE(moved.find("\"x-team\""), std::string::npos) << "the member the application doesn't model comes along";
    EXPECT_EQ(repository.harness.home.read(repository.top / "api/orders.json").find("\"List\""), std::string::npos);
}

TEST(AppModelTeamFiles, ACollectionV3FolderTakenIntoTheRepository)
{
    if (!haveGit())
        GTEST_SKIP() << "no git";
    TeamRepository repository;
    AppModel& model = repository.start();
    const fs::path outside = repository.harness.home.folder("downloads/Shop");
    repository.harness.home.write(outside / ".resources/definition.yaml", "$kind: collection\nname: Shop\n");
    repository.harness.home.write(outside / "Ping.request.yaml",
                                  "$kind: http-request\nmethod: GET\nurl: https://shop.example/ping\norder: 1\n");

    model.importCollectionV3Folder({outside});
    EXPECT_FALSE(model.errorMessage.get());
    // Its rows open once the reread on the store's thread has taken it in.
    ASSERT_TRUE(waitFor(repository.harness, [&] { return !model.expanded->empty(); }));
    const std::string shop = repository.idOf("Shop");
    ASSERT_FALSE(shop.empty());
    const auto path = model.files.get()->path(shop);
    ASSERT_TRUE(path);
    EXPECT_TRUE(fs::exists(repository.top / *path / ".resources/definition.yaml")) << "copied into the work tree";
    EXPECT_EQ(model.space->files, (std::vector<std::string> {"api/orders.json", *path}));
    EXPECT_EQ(repository.saved()->files, model.space->files);
    EXPECT_TRUE(model.repository().isV3(shop));
    EXPECT_TRUE(model.expanded->contains(shop));
}

TEST(AppModelTeamFiles, ALargeCollectionV3CollectionIsSavedThroughAWorker)
{
    // A Collection v3 folder whose request holds a large body: its save is planned by the
    // model's thread, prepared on a worker and committed. A rename moves the file with its body
    // whole, the local records follow, and nothing is left behind in the folder or the local one.
    if (!haveGit())
        GTEST_SKIP() << "no git";
    TeamRepository repository;
    TrevixKit::Item upload = requestItem("r-big", "Upload", "https://shop.example/upload");
    upload.request->body.mode = TrevixKit::RequestBody::Mode::raw;
    upload.request->body.raw = std::string(300 * 1024, 'x');
    const fs::path shop = repository.top / "postman/collections/Shop";
    fs::create_directories(shop.parent_path());
    TrevixKit::CollectionV3::writeNewFolder(Collection("Shop", {upload}, "shop-id"), shop);
    runGit(repository.top, {"add", "-A"});
    repository.team = Space::addTeamSpace(repository.top, std::vector<std::string> {"api/orders.json", "postman/collections/Shop"},
                                          repository.harness.home.defaults());
    AppModel& model = repository.start();
    const std::string shopID = repository.idOf("Shop");
    ASSERT_TRUE(model.repository().isV3(shopID));
    const auto found = model.collection(shopID);
    ASSERT_TRUE(found && found->items.size() == 1);
    ASSERT_TRUE(AppModel::isLargeCollection(*found));
    const std::string before = repository.harness.home.read(shop / "Upload.request.yaml");

    model.applyRename(PendingEdit {KelvorPlatform::UUID::random(), PendingEdit::ItemTarget {shopID, found->items[0].id}, "Send"});
    repository.harness.advance(AppModel::saveDelay);
    ASSERT_TRUE(waitFor(repository.harness, [&] { return model.dirtyCollections->empty(); }));
    EXPECT_FALSE(model.errorMessage.get());
    EXPECT_FALSE(fs::exists(shop / "Upload.request.yaml"));
    ASSERT_TRUE(fs::exists(shop / "Send.request.yaml"));
    EXPECT_TRUE(repository.harness.home.read(shop / "Send.request.yaml") == before) << "the file moved whole";
    const fs::path local = model.space->dataFolder();
    for (const auto& folder : {repository.top, local}) {
        for (const auto& entry : fs::recursive_directory_iterator(folder)) {
            const std::string name = entry.path().filename().string();
            EXPECT_FALSE(name.starts_with(".kelvortrevix-") || name.find(".tmp-") != std::string::npos) << entry.path();
        }
    }
    ASSERT_TRUE(fs::exists(local / "former-paths.json"));
    EXPECT_NE(repository.harness.home.read(local / "former-paths.json").find("Upload.request.yaml"), std::string::npos);
}

TEST(AppModelTeamFiles, WhatIsMadeInACollectionV3SpaceIsTheSameAfterARestart)
{
    // What the model keeps under a collection's or an environment's id (the keyring's secret
    // values, this computer's values, the environment picked for the space) is found again after
    // a restart: the new collection, its copy and the new environment are read under the ids they
    // were made with.
    if (!haveGit())
        GTEST_SKIP() << "no git";
    TeamRepository repository(true);
    AppModel& model = repository.start();
    const std::string billing = model.newCollection("Billing");
    model.newRequest(billing, std::nullopt);
    model.changeCollection(billing, [](Collection& collection) {
        TrevixKit::KeyValue token("token", "typed-secret");
        token.type = "secret";
        collection.variables.push_back(token);
        return true;
    });
    const std::string owner = TrevixKit::LocalValues::collectionOwner(billing);
    model.localValues.modify([&](TrevixKit::LocalValues& values) { values.setValues({{"host", "https://mine.example"}}, owner); });
    model.saveLocalValues();
    model.newEnvironment();
    const std::string environment = model.environments->back().id;
    model.setActiveEnvironmentID(environment);
    repository.harness.advance(AppModel::saveDelay);
    model.duplicateCollection(repository.idOf("Shop"));
    repository.harness.advance(AppModel::saveDelay);
    const std::string copy = repository.idOf("Shop Copy");
    ASSERT_FALSE(copy.empty());
    ASSERT_TRUE(model.repository().isV3(billing));
    ASSERT_TRUE(model.repository().isV3(copy));
    const auto environmentPath = model.files.get()->path(environment);
    ASSERT_TRUE(environmentPath);
    EXPECT_TRUE(environmentPath->ends_with(".yaml")) << *environmentPath;
    const std::string request = model.collection(billing)->items.at(0).id;
    const std::string copiedPing = model.collection(copy)->items.at(0).id;

    for (int restart = 1; restart <= 2; ++restart) {
        SCOPED_TRACE("restart " + std::to_string(restart));
        AppModel& again = repository.restart();
        ASSERT_EQ(again.space->id, repository.team.id);
        EXPECT_EQ(again.activeEnvironmentID(), std::optional<std::string>(environment)) << "the environment picked for the space";
        EXPECT_EQ(repository.idOf("Billing"), billing);
        EXPECT_EQ(repository.idOf("Shop Copy"), copy);
        const auto read = again.collection(billing);
        EXPECT_TRUE(read && read->containsItem(request));
        const auto variables = read ? read->variables : std::vector<TrevixKit::KeyValue> {};
        EXPECT_TRUE(variables.size() == 1 && variables.front().value == "typed-secret")
            << "the secret value the keyring keeps for the collection";
        const auto copied = again.collection(copy);
        EXPECT_TRUE(copied && copied->containsItem(copiedPing));
        EXPECT_EQ(again.localValues->valuesFor(TrevixKit::LocalValues::collectionOwner(repository.idOf("Billing"))),
                  (TrevixKit::LocalValues::Values {{"host", "https://mine.example"}}));
    }
}
