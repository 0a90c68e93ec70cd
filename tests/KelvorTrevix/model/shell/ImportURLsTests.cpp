// The Import sheet's work over a real application model on a temporary space: chosen and
// dropped files and folders, their problem lines, and pasted text.
#include "../support/LateKeyring.h"
#include "../support/ModelFixtures.h"

#include <KelvorTrevix/model/shell/ImportSheet.h>
#include <TrevixKit/importing/Importer.h>
#include <TrevixKit/storage/WorkspaceFiles.h>
#include <TrevixKit/v3/Transfer.h>
#include <platform/ManualExecutor.h>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <fstream>

using namespace KelvorTrevix;
using namespace KelvorTrevix::Testing;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

fs::path fixture(const std::string& name)
{
    return fs::path(KT_SOURCE_DIR) / "tests/fixtures/import" / name;
}

// The sentence the importer gives for a file, as the sheet must repeat it.
std::string importerSentence(const fs::path& file)
{
    try {
        (void)TrevixKit::Importer::importFile(file, std::nullopt);
    } catch (const KelvorPlatform::Error& error) {
        return error.description();
    }
    ADD_FAILURE() << file << " imported";
    return {};
}

struct Importing {
    ModelHarness harness;
    AppModel& model = harness.start();

    std::vector<std::string> run(std::vector<fs::path> urls, std::chrono::milliseconds limit = 30s)
    {
        return KelvorPlatform::runToCompletion(harness.executor, importURLs(model, std::move(urls)), {}, limit);
    }
    std::vector<std::string> collectionNames() const
    {
        std::vector<std::string> names;
        for (const auto& collection : model.collections.get())
            names.push_back(collection.name);
        return names;
    }
};

} // namespace

TEST(ImportURLs, ThreeChosenFilesWithABadSecondAddTheOthersAndGiveOneLine)
{
    Importing importing;
    const auto problems = importing.run({fixture("shop.postman_collection.json"), fixture("second.json"),
                                         fixture("staging.postman_environment.json")});
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems.front(), "second.json: " + importerSentence(fixture("second.json")));
    EXPECT_EQ(problems.front(), "second.json: The content isn’t a Collection v2.x, an OpenAPI file, an environment or a cURL command.");
    EXPECT_EQ(importing.collectionNames(), std::vector<std::string> {"Shop"});
    ASSERT_EQ(importing.model.environments->size(), 1u);
    EXPECT_EQ(importing.model.environments->front().name, "Staging");
    EXPECT_TRUE(importing.model.tabs->empty());
}

TEST(ImportURLs, EveryFailedFileGivesItsOwnLineInTheGivenOrder)
{
    Importing importing;
    const fs::path folder = importing.harness.home.folder("dropped");
    const fs::path pipe = folder / "pipe.json";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const fs::path missing = folder / "gone.json";
    const fs::path undecodable = fixture("undecodable.bin");

    // A FIFO nobody writes to must fail at once, not wait for a writer.
    const auto started = std::chrono::steady_clock::now();
    const auto problems = importing.run({undecodable, pipe, fixture("get-user.curl.txt"), missing}, 10s);
    EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);

    const std::vector<std::string> expected {"undecodable.bin: " + importerSentence(undecodable),
                                             "pipe.json: " + importerSentence(pipe), "gone.json: " + importerSentence(missing)};
    EXPECT_EQ(problems, expected);
    EXPECT_EQ(ImportSheet::problemText(problems), expected[0] + "\n" + expected[1] + "\n" + expected[2]);

    // The good file between them still opened its request, in a tab of no collection.
    ASSERT_EQ(importing.model.tabs->size(), 1u);
    auto tab = importing.model.tabs->front().requestTab();
    ASSERT_TRUE(tab);
    EXPECT_EQ(tab->request->url.raw, "https://api.example.test/users/7");
    EXPECT_FALSE(tab->collectionID().get());
}

TEST(ImportURLs, FoldersGoTogetherToTheCollectionV3ImportOnce)
{
    Importing importing;
    const fs::path home = importing.harness.home.path();
    TrevixKit::CollectionV3::exportCollection(TrevixKit::Collection("Orders", {requestItem("r-1", "List orders")}, "c-o"), home / "Orders",
                                              std::nullopt);
    TrevixKit::CollectionV3::exportCollection(TrevixKit::Collection("Users", {}, "c-u"), home / "Users", std::nullopt);

    const auto problems = importing.run({home / "Orders", fixture("shop.postman_collection.json"), home / "Users"});
    EXPECT_TRUE(problems.empty());
    // The folder import ran once, with both folders, before the file.
    ASSERT_EQ(importing.harness.git->notices.size(), 1u);
    EXPECT_EQ(importing.harness.git->notices.front(), "Imported “Orders”. Imported “Users”.");
    EXPECT_EQ(importing.collectionNames(), (std::vector<std::string> {"Orders", "Users", "Shop"}));

    // A folder that holds no Collection v3 is the folder import's to report, not a line.
    const fs::path plain = importing.harness.home.folder("plain");
    EXPECT_TRUE(importing.run({plain}).empty());
    ASSERT_TRUE(importing.model.errorMessage.get());
    EXPECT_NE(importing.model.errorMessage.get()->find("“plain” isn’t the folder of a Collection v3."), std::string::npos);
}

TEST(ImportURLs, AnOpenAPIDocumentReadsItsReferencedFilesOnlyInsideTheSpace)
{
    Importing importing;
    const auto bodyOfFirstRequest = [&](const std::string& name) -> std::string {
        for (const auto& collection : importing.model.collections.get())
            if (collection.name == name)
                for (const auto& item : collection.items) {
                    if (item.request && !item.request->body.raw.empty())
                        return item.request->body.raw;
                    if (item.children)
                        for (const auto& child : *item.children)
                            if (child.request && !child.request->body.raw.empty())
                                return child.request->body.raw;
                }
        return "(no collection)";
    };

    // Outside the space the document reads only beside itself: not ../shared/pet.yaml.
    const fs::path outside = importing.harness.home.folder("outside");
    fs::copy(fixture("linked"), outside, fs::copy_options::recursive);
    EXPECT_TRUE(importing.run({outside / "specs/pets-linked.yaml"}).empty());
    const std::string outsideBody = bodyOfFirstRequest("Linked Pets");
    EXPECT_EQ(outsideBody.find("Linked Rex"), std::string::npos) << outsideBody;
    ASSERT_EQ(importing.harness.git->notices.size(), 1u) << "the unread reference is noted";
    EXPECT_NE(importing.harness.git->notices.front().find("outside the folder references may read"), std::string::npos)
        << importing.harness.git->notices.front();

    // Inside the space's folder it may.
    const fs::path inside = fs::path(importing.model.space->path) / "specs";
    fs::copy(fixture("linked"), inside, fs::copy_options::recursive);
    importing.model.collections.set({});
    EXPECT_TRUE(importing.run({inside / "specs/pets-linked.yaml"}).empty());
    EXPECT_NE(bodyOfFirstRequest("Linked Pets").find("Linked Rex"), std::string::npos);

    // The internal references of a document need no folder at all.
    importing.model.collections.set({});
    EXPECT_TRUE(importing.run({fixture("pets.openapi.yaml")}).empty());
    EXPECT_NE(bodyOfFirstRequest("Pets").find("Rex"), std::string::npos);
}

TEST(ImportURLs, PastedTextGoesToTheImporterAsTyped)
{
    struct Case {
        const char* text;
        bool offered;
    };
    for (const auto& [text, offered] : std::vector<Case> {{"", false}, {" \n\t\r\n ", false}, {"\u2003\u00a0", false},
                                                          {" x ", true}, {"\ncurl https://a.test\n", true}})
        EXPECT_EQ(ImportSheet::canImportPasted(text), offered) << text;

    Importing importing;
    // A cURL command with line breaks around it opens one request tab, in no collection.
    auto problem = KelvorPlatform::runToCompletion(importing.harness.executor,
                                                   importPasted(importing.model, "\n  curl -X POST https://api.example.test/orders -d 'a=1'\n"));
    EXPECT_FALSE(problem);
    ASSERT_EQ(importing.model.tabs->size(), 1u);
    auto tab = importing.model.tabs->front().requestTab();
    ASSERT_TRUE(tab);
    EXPECT_EQ(tab->request->method, "POST");
    EXPECT_FALSE(tab->collectionID().get());

    // Text the importer can't use gives its sentence and adds nothing.
    problem = KelvorPlatform::runToCompletion(importing.harness.executor, importPasted(importing.model, "just some words"));
    EXPECT_EQ(problem, "The content isn’t a Collection v2.x, an OpenAPI file, an environment or a cURL command.");
    EXPECT_EQ(importing.model.tabs->size(), 1u);
    EXPECT_TRUE(importing.model.collections->empty());
}

// Each of a large import's 3,000 files is flushed to disk before it shows; beside the rest of
// the suite, whose tests flush too, that takes far longer than alone.
constexpr std::chrono::milliseconds largeImportLimit = 240s;

// A large collection's files are made on workers before it shows: whenever the list changes,
// every listed request is on disk, and the next start reads the whole collection.
TEST(ImportURLs, ALargePastedCollectionShowsOnlyOnceItIsOnDiskWhole)
{
    Importing importing;
    AppModel& model = importing.model;
    std::string text = R"({"info": {"name": "Many", "schema": "https://schema.getpostman.com/json/collection/v2.1.0/collection.json"}, "item": [)";
    for (int folder = 0; folder < 30; ++folder) {
        text += std::string(folder ? "," : "") + R"({"name": "Folder )" + std::to_string(folder) + R"(", "item": [)";
        for (int index = 0; index < 100; ++index)
            text += std::string(index ? "," : "") + R"({"name": "Request )" + std::to_string(index) + R"(", "request": {"method": "GET", "url": "https://example.test/)"
                    + std::to_string(folder * 100 + index) + R"("}})";
        text += "]}";
    }
    text += "]}";
    std::size_t listedMissing = 0;
    boost::signals2::scoped_connection watching = model.collections.changed.connect([&] {
        for (const auto& collection : model.collections.get())
            for (const auto& folder : collection.items)
                for (const auto& item : *folder.children) {
                    const auto file = model.files.get()->fileURL(item.id);
                    listedMissing += !file || !fs::exists(*file);
                }
    });
    const auto problem = KelvorPlatform::runToCompletion(importing.harness.executor, importPasted(model, text), {}, largeImportLimit);
    EXPECT_FALSE(problem) << *problem;
    ASSERT_EQ(importing.collectionNames(), std::vector<std::string> {"Many"});
    EXPECT_EQ(listedMissing, 0u);
    EXPECT_FALSE(model.isBeingSaved(model.collections->front().id));
    EXPECT_FALSE(model.dirtyCollections->contains(model.collections->front().id));

    TrevixKit::WorkspaceFiles next(model.files.get()->root(), importing.harness.space.dataFolder(), importing.harness.secrets);
    const auto loaded = next.load();
    ASSERT_EQ(loaded.collections.size(), 1u);
    std::size_t requests = 0;
    for (const auto& folder : loaded.collections[0].items)
        requests += folder.children ? folder.children->size() : 0;
    EXPECT_EQ(requests, 3000u);
    for (const auto& entry : fs::recursive_directory_iterator(model.files.get()->root()))
        EXPECT_FALSE(entry.path().filename().string().starts_with(".kelvortrevix-")) << entry.path();
}

// A large collection pasted while the keyring is locked: listed once its files are on disk, and
// its secret value, which the keyring can't take, kept in the model and never emptied unsaved.
TEST(ImportURLs, ALargePastedCollectionKeepsItsSecretWhileTheKeyringIsLocked)
{
    ModelHarness harness;
    auto keyring = std::make_shared<LateKeyring>(LateKeyring::State::locked);
    useKeyring(harness, keyring);
    AppModel& model = harness.start();
    ASSERT_FALSE(model.secretsLoaded.get());
    std::string text = R"({"info": {"name": "Vault", "schema": "https://schema.getpostman.com/json/collection/v2.1.0/collection.json"},)"
                       R"("variable": [{"key": "token", "value": "s3cr3t-import", "type": "secret"}], "item": [)";
    for (int folder = 0; folder < 30; ++folder) {
        text += std::string(folder ? "," : "") + R"({"name": "Folder )" + std::to_string(folder) + R"(", "item": [)";
        for (int index = 0; index < 100; ++index)
            text += std::string(index ? "," : "") + R"({"name": "Request )" + std::to_string(index)
                    + R"(", "request": {"method": "GET", "url": "https://example.test/{{token}}"}})";
        text += "]}";
    }
    text += "]}";
    const auto problem = KelvorPlatform::runToCompletion(harness.executor, importPasted(model, text), {}, largeImportLimit);
    EXPECT_FALSE(problem) << *problem;
    ASSERT_EQ(model.collections->size(), 1u);
    const TrevixKit::Collection& vault = model.collections->front();
    ASSERT_EQ(vault.variables.size(), 1u);
    EXPECT_EQ(vault.variables[0].value, "s3cr3t-import");
    const auto folder = model.files.get()->fileURL(vault.id);
    ASSERT_TRUE(folder);
    std::ifstream in(*folder / "_collection.json");
    const std::string settings((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Kept in its file, or (when the keyring's refusal came after the opening) still waiting to
    // be saved: never taken as stored with its value emptied.
    const bool waits = model.dirtyCollections->contains(vault.id);
    EXPECT_TRUE(waits || settings.find("s3cr3t-import") != std::string::npos) << "the secret value was emptied: " << settings;
    EXPECT_EQ(keyring->saves(), 0);
}

TEST(ImportURLs, AnAddressThatIsNoFileIsAProblemLine)
{
    EXPECT_EQ(ImportSheet::notAFileProblem("https://example.test/shop.json"),
              "https://example.test/shop.json: Only files and folders on this computer can be imported.");
    EXPECT_EQ(ImportSheet::problemText({}), "");
    EXPECT_EQ(ImportSheet::problemText({"a: b"}), "a: b");
}
