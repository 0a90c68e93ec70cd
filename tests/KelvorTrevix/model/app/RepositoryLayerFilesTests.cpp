// The repository layer of a team space over its files store, alone and under the model.
#include "../support/ModelFixtures.h"

#include <KelvorTrevix/model/app/RepositoryLayerFiles.h>

#include <gtest/gtest.h>

using namespace KelvorTrevix;
using namespace KelvorTrevix::Testing;
using namespace std::chrono_literals;
using TrevixKit::Collection;
using TrevixKit::Item;
using TrevixKit::KeyValue;
namespace fs = std::filesystem;

namespace {

// One GET request under a fixed _postman_id. The collection is named “Orders” while its file is
// orders.json, so the tests look it up by the name inside the file and not by the file's own.
const char* const ordersCollectionJSON = R"({"info": {"_postman_id": "orders-id", "name": "Orders",
 "schema": "https://schema.getpostman.com/json/collection/v2.1.0/collection.json"},
 "item": [{"name": "List", "request": {"method": "GET", "url": "https://shop.example/orders"}}]})";

// A team space folder with a Collection v2.1 file and a Collection v3 folder; the harness's
// space and store become the team space's.
void makeTeamSpace(ModelHarness& harness)
{
    // The files have to be on disk before the store is made over them, and the harness has to hold
    // the new space and store before start() makes a model, so tests call this first.
    const fs::path root = harness.home.folder("team");
    harness.home.write(root / "orders.json", ordersCollectionJSON);
    harness.home.write(root / "postman/collections/Shop/.resources/definition.yaml", "$kind: collection\nname: Shop\n");
    harness.home.write(root / "postman/collections/Shop/Ping.request.yaml",
                       "$kind: http-request\nmethod: GET\nurl: https://shop.example/ping\norder: 1\n");
    // The chosen entries are relative to the root and mix both kinds: a single file and a whole
    // collection folder. The store below gets the same list, so space and store agree on what
    // belongs to the team space.
    harness.space = Space {"7d1c5e0e-0000-4000-8000-000000000001", root.string(),
                           std::vector<std::string> {"orders.json", "postman/collections/Shop"}};
    harness.store = std::make_shared<TrevixKit::WorkspaceFiles>(root, harness.space.dataFolder(), harness.secrets, harness.space.files);
}

} // namespace

TEST(RepositoryLayerFiles, APersonalStoreGetsThePersonalAnswers)
{
    ModelHarness harness;
    const auto layer = RepositoryLayerFiles::make(harness.store);
    EXPECT_FALSE(layer->isRepository());
    // A dynamic_cast of a pointer gives null instead of throwing, so this shows that make() picked
    // another kind of layer for the personal store.
    EXPECT_EQ(dynamic_cast<RepositoryLayerFiles*>(layer.get()), nullptr);
    AppModel& model = harness.start();
    EXPECT_FALSE(model.repository().isRepository());
}

TEST(RepositoryLayerFiles, ATeamSpaceModelWorksThroughItsRepository)
{
    ModelHarness harness;
    makeTeamSpace(harness);
    AppModel& model = harness.start();
    RepositoryLayer& layer = model.repository();
    ASSERT_TRUE(layer.isRepository());
    EXPECT_EQ(layer.chosen(), (std::vector<std::string> {"orders.json", "postman/collections/Shop"}));
    EXPECT_FALSE(layer.hasGlobalsFile());
    ASSERT_EQ(model.collections->size(), 2U);
    // The lambda returns a copy, so what it gives stays valid when the model's collections change
    // later. A name that isn't there throws, which fails the test with that name in the message.
    const auto named = [&](const std::string& name) {
        for (const auto& collection : model.collections.get())
            if (collection.name == name)
                return collection;
        throw std::runtime_error("no collection " + name);
    };
    EXPECT_TRUE(layer.isV3(named("Shop").id));
    EXPECT_FALSE(layer.isV3(named("Orders").id));

    // A new collection of a space with Collection v3 folders becomes one, beside them.
    const std::string id = model.newCollection("New API");
    // The new collection reaches the disk only with the save pass, so the clock moves on by the
    // save delay before the files are looked for.
    harness.advance(AppModel::saveDelay);
    EXPECT_TRUE(fs::exists(fs::path(harness.space.path) / "postman/collections/New API/.resources/definition.yaml"));
    EXPECT_TRUE(layer.isV3(id));
    EXPECT_TRUE(model.dirtyCollections->empty());

    // Secret values come back into empty secret variables only.
    Collection orders = named("Orders");
    orders.variables = {KeyValue("token", ""), KeyValue("kept", "own"), KeyValue("plain", "")};
    // Only the first two variables become secret; “plain” keeps its type although its value is
    // empty too.
    orders.variables[0].type = orders.variables[1].type = "secret";
    const std::map<std::string, std::string> stored {{"token", "t"}, {"kept", "other"}, {"plain", "p"}};
    // “token” is secret and empty, so it takes “t”. “kept” is secret but has a value, so “own”
    // wins over the stored “other”. “plain” is empty but not secret, so the stored “p” is passed
    // over.
    const Collection filled = layer.fillingCollectionSecrets(orders, &stored);
    EXPECT_EQ(filled.variables[0].value, "t");
    EXPECT_EQ(filled.variables[1].value, "own");
    EXPECT_EQ(filled.variables[2].value, "");
}

TEST(RepositoryLayerFiles, ChangesWhollyKeptOnThisComputerAreRecognised)
{
    ModelHarness harness;
    makeTeamSpace(harness);
    RepositoryLayerFiles layer(harness.store);
    Item before("Live", TrevixKit::Connection(TrevixKit::Connection::Kind::websocket, "wss://live.example"));
    before.connection->settings = {{"pingInterval", 30}};
    Item after = before;
    after.connection->settings["pingInterval"] = 60;
    EXPECT_TRUE(layer.changedOnlyOnThisComputer(before, after));
    // The ping interval still differs (30 against 60), so a change of the URL beside it is enough
    // to turn the answer to false.
    after.connection->url.setRaw("wss://other.example");
    EXPECT_FALSE(layer.changedOnlyOnThisComputer(before, after));
}
