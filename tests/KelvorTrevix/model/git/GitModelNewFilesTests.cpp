// "Show" of the new-files notice: the choose-files sheet of the open space, with the new files
// ticked besides the space's own choice; nothing without a repository.
#include "../support/GitModelFixture.h"

#include <gtest/gtest.h>

using namespace KelvorTrevix;
using namespace KelvorTrevix::Testing;
using TrevixKit::FoundFile;

namespace {

std::string collectionJSON(const std::string& id, const std::string& name)
{
    return R"({"info": {"_postman_id": ")" + id + R"(", "name": ")" + name + R"(",
 "schema": "https://schema.getpostman.com/json/collection/v2.1.0/collection.json"},
 "item": [{"id": ")" + id + R"(-r", "name": "List", "request": {"method": "GET", "url": "https://shop.example/"}}]})";
}

} // namespace

TEST(OutlineNewFiles, ShowOffersTheNewFilesTicked)
{
    GitHarness harness;
    harness.write(harness.folder / "api/orders.json", collectionJSON("orders", "Orders"));
    harness.write(harness.folder / "api/users.json", collectionJSON("users", "Users"));
    harness.write(harness.folder / "api/carts.json", collectionJSON("carts", "Carts"));
    harness.run(harness.folder, {"add", "-A"});
    harness.run(harness.folder, {"commit", "-q", "-m", "Collections"});
    const std::vector<std::string> chosen {"api/orders.json"};
    harness.space = Space {"0d7bd4a6-3c52-4e2b-9a43-5f9f2c1f3b11", harness.folder.string(), chosen};
    harness.store = std::make_shared<TrevixKit::WorkspaceFiles>(harness.folder, harness.space.dataFolder(), harness.secrets, chosen);
    GitModel& git = harness.startAndRead();
    AppModel& model = harness.model();
    ASSERT_EQ(git.state.get(), GitModel::State::ready);

    // A pull brought users.json; carts.json was seen and hidden before.
    git.newFiles.set({FoundFile::named("api/users.json", FoundFile::Kind::collection, harness.folder)});
    git.showNewFiles();
    ASSERT_TRUE(harness.waitFor([&] { return model.chooseFiles.get().has_value(); }));
    const ChooseFilesRequest& request = *model.chooseFiles.get();
    EXPECT_EQ(request.chosen, (std::set<std::string> {"api/orders.json", "api/users.json"}))
        << "the space's own choice stays ticked, the new file joins it, nothing else";
    EXPECT_EQ(request.space, harness.space);
    std::set<std::string> offered;
    for (const auto& file : request.found)
        offered.insert(file.path);
    EXPECT_TRUE(offered.contains("api/carts.json")) << "the sheet offers every file of the repository";
    EXPECT_TRUE(offered.contains("api/users.json"));
    EXPECT_EQ(git.newFiles->size(), 1u) << "showing hides nothing: the sheet's answer decides";
}

TEST(OutlineNewFiles, ShowWithoutARepositoryDoesNothing)
{
    ModelHarness harness;
    std::shared_ptr<GitModel> git;
    GitModel::Options options;
    harness.tweak = [&](AppModel::Services& services) {
        services.git.reset();
        services.makeGit = [&](AppModel& app) -> std::shared_ptr<GitLink> {
            git = GitModel::create(app, options);
            return std::make_shared<GitModelLink>(git);
        };
    };
    AppModel& model = harness.start();
    ASSERT_TRUE(git);
    git->newFiles.set({FoundFile::named("api/users.json", FoundFile::Kind::collection, harness.space.path)});
    git->showNewFiles();
    harness.executor.runUntilIdle();
    EXPECT_FALSE(model.chooseFiles.get());
    EXPECT_FALSE(model.errorMessage.get());
}
