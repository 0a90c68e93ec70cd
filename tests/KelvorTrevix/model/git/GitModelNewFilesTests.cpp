// The new files of a code repository: the scan that runs when HEAD moves (what exists at the
// first scan counts as seen; later collection and environment files are offered, other JSON
// files are noted as seen), Hide, which keeps the offered files out for good, and "Show" of the
// notice: the choose-files sheet of the open space, with the new files ticked besides the
// space's own choice; nothing without a repository.
#include "../support/GitModelFixture.h"

#include <gtest/gtest.h>

#include <json/JSONValue.h>

#include <chrono>
#include <set>
#include <thread>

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

// The paths of the seen-files record, or none when there is no record.
std::optional<std::set<std::string>> seenFiles(const GitHarness& harness)
{
    const auto file = harness.space.dataFolder() / "seen-files.json";
    if (!std::filesystem::exists(file))
        return std::nullopt;
    const auto record = KelvorJSON::JSONValue::parse(harness.read(file));
    std::set<std::string> paths;
    for (const auto& entry : *record.asArray())
        paths.insert(*entry.asString());
    return paths;
}

// Commits everything in the space's folder, then waits for the read that the model starts.
void commitAndRead(GitHarness& harness, const std::string& message)
{
    using namespace std::chrono_literals;
    harness.run(harness.folder, {"add", "-A"});
    harness.run(harness.folder, {"commit", "-q", "-m", message});
    GitModel& git = harness.git();
    const auto before = git.refreshesDone.get();
    git.scheduleRefresh();
    for (int step = 0; step < 3000 && git.refreshesDone.get() == before; ++step) {
        harness.advance(100ms);
        std::this_thread::sleep_for(10ms);
    }
    ASSERT_GT(git.refreshesDone.get(), before);
    ASSERT_TRUE(harness.settle());
}

std::vector<std::pair<std::string, std::string>> offered(const GitModel& git)
{
    std::vector<std::pair<std::string, std::string>> files;
    for (const auto& file : git.newFiles.get())
        files.emplace_back(file.path, file.name);
    return files;
}

} // namespace

TEST(OutlineNewFiles, TheScanOffersTeammatesNewFilesAndHideKeepsThemOut)
{
    GitHarness harness;
    harness.write(harness.folder / "api/orders.json", collectionJSON("orders", "Orders"));
    harness.write(harness.folder / "api/legacy.json", collectionJSON("legacy", "Legacy"));
    harness.run(harness.folder, {"add", "-A"});
    harness.run(harness.folder, {"commit", "-q", "-m", "Collections"});
    const std::vector<std::string> chosen {"api/orders.json"};
    harness.space = Space {"0d7bd4a6-3c52-4e2b-9a43-5f9f2c1f3b12", harness.folder.string(), chosen};
    harness.store = std::make_shared<TrevixKit::WorkspaceFiles>(harness.folder, harness.space.dataFolder(), harness.secrets, chosen);
    GitModel& git = harness.startAndRead();
    ASSERT_EQ(git.state.get(), GitModel::State::ready);
    ASSERT_TRUE(harness.settle());

    // The first scan offers nothing: what exists now counts as seen.
    EXPECT_TRUE(git.newFiles->empty());
    const auto first = seenFiles(harness);
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->contains("api/orders.json"));
    EXPECT_TRUE(first->contains("api/legacy.json")) << "a collection not chosen at the first scan is not offered later";

    // Teammates add collections, an environment, Collection v3 files and JSON that is neither.
    harness.write(harness.folder / "api/users.json", collectionJSON("users", "Users"));
    harness.write(harness.folder / "api/staging.json", R"({"id": "env-staging", "name": "Staging", "values": []})");
    harness.write(harness.folder / "api/package.json", R"({"name": "shop-api", "version": "1.0.0"})");
    harness.write(harness.folder / "api/empty.json", "");
    harness.write(harness.folder / "postman/collections/Carts/.resources/definition.yaml", "name: Carts\n");
    harness.write(harness.folder / "postman/environments/Dev.environment.yaml", "name: Dev\nvalues: []\n");
    commitAndRead(harness, "A teammate's files");
    EXPECT_EQ(offered(git), (std::vector<std::pair<std::string, std::string>> {{"api/staging.json", "Staging"},
                                                                                {"api/users.json", "Users"},
                                                                                {"postman/collections/Carts", "Carts"},
                                                                                {"postman/environments/Dev.environment.yaml", "Dev"}}))
        << "JSON files first, then the Collection v3 entries, each in path order";
    const auto examined = seenFiles(harness);
    ASSERT_TRUE(examined);
    EXPECT_TRUE(examined->contains("api/package.json")) << "examined and not a collection: not read again";
    EXPECT_TRUE(examined->contains("api/empty.json"));
    EXPECT_FALSE(examined->contains("api/users.json")) << "offered files are not seen until added or hidden";

    // Hide: the offered paths join the record, and a later scan leaves them out.
    git.hideNewFiles();
    EXPECT_TRUE(git.newFiles->empty());
    const auto hidden = seenFiles(harness);
    ASSERT_TRUE(hidden);
    for (const char* path : {"api/staging.json", "api/users.json", "postman/collections/Carts", "postman/environments/Dev.environment.yaml"})
        EXPECT_TRUE(hidden->contains(path)) << path;
    EXPECT_TRUE(hidden->contains("api/package.json")) << "Hide keeps what the record held";

    harness.write(harness.folder / "api/carts.json", collectionJSON("carts", "Carts API"));
    harness.write(harness.folder / "api/users.json", collectionJSON("users", "Users again"));
    commitAndRead(harness, "Another teammate's file");
    EXPECT_EQ(offered(git), (std::vector<std::pair<std::string, std::string>> {{"api/carts.json", "Carts API"}}))
        << "only the file added since Hide; a hidden file that changed stays hidden";
}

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
