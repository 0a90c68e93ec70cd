/*
 * Checks how a space keeps its mocks: decoding and encoding mocks.json, loading the list, and
 * saving it again after a create, rename, record change or delete. MockRecords is tested on plain
 * strings, while the fixture runs SpaceMocks inside an application model with a folder of its own.
 * A typical test writes the records file, starts the model and attaches the mocks, changes
 * something, then reads the file back. Because loading belongs to the start, the file has to be
 * written first. No test here starts a server.
 */
#include "../support/ModelFixtures.h"

#include <KelvorTrevix/model/mock/SpaceMocks.h>
#include <platform/Files.h>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

using namespace KelvorTrevix;
using namespace KelvorTrevix::Testing;
namespace fs = std::filesystem;

namespace {

// Lies in the source tree and so outside the test's space, which decides how a record stores its
// path.
const std::string petstore = std::string(KT_SOURCE_DIR) + "/tests/fixtures/mock/petstore.yaml";

class SpaceMocksTest : public ::testing::Test {
protected:
    // Only registers the tweak. The model isn't started here, so that a test can still put a
    // records file in place; mocks stays null until start().
    SpaceMocksTest()
    {
        harness.tweak = [this](AppModel::Services& services) {
            mocks = std::make_shared<SpaceMocks>(services.executor);
            services.mocks = mocks;
        };
    }
    // Records that a test wants loaded must be on disk before this call. The list can be read as
    // soon as it returns.
    AppModel& start()
    {
        auto& model = harness.start();
        mocks->attach(model);
        return model;
    }
    fs::path recordsFile() const { return harness.space.dataFolder() / "mocks.json"; }
    void writeRecords(const std::string& text) const
    {
        fs::create_directories(recordsFile().parent_path());
        // The unnamed stream closes at the end of the statement, so the text is in the file when
        // the function returns.
        std::ofstream(recordsFile()) << text;
    }
    std::vector<std::string> consoleWarnings()
    {
        std::vector<std::string> lines;
        for (const auto& line : *harness.model().console)
            if (line.level == TrevixKit::ConsoleLine::Level::warn || line.level == TrevixKit::ConsoleLine::Level::error)
                lines.push_back(line.message);
        return lines;
    }

    ModelHarness harness;
    std::shared_ptr<SpaceMocks> mocks;
};

// The slash is written escaped, as the encoder writes it. Tests wrap this text in brackets, or cut
// off its last brace to add a member, so it must stay a single object that ends in a brace.
const std::string goodRecord
    = R"({"id":"a1","name":"Pets","file":"specs\/pets.yaml","port":4010,"delay":0,"dynamic":false,"checkRequests":true})";

} // namespace

// A missing member or one of the wrong type throws instead of getting a default, while an unknown
// member is passed over. An empty list is valid and different from unreadable text.
TEST(MockRecordsTest, ReadsOnlyCompleteRecords)
{
    struct Case {
        const char* name;
        std::string text;
        std::optional<std::size_t> count;   // none: unreadable
    } cases[] = {
        {"two records", "[" + goodRecord + "," + goodRecord + "]", 2},
        {"empty list", "[]", 0},
        {"unknown member ignored", R"([{"id":"a","name":"n","file":"/f","port":1,"delay":0,"dynamic":true,"checkRequests":false,"extra":3}])", 1},
        {"missing checkRequests", R"([{"id":"a","name":"n","file":"f","port":1,"delay":0,"dynamic":true}])", std::nullopt},
        {"port as text", R"([{"id":"a","name":"n","file":"f","port":"1","delay":0,"dynamic":true,"checkRequests":true}])", std::nullopt},
        {"fractional delay", R"([{"id":"a","name":"n","file":"f","port":1,"delay":0.5,"dynamic":true,"checkRequests":true}])", std::nullopt},
        {"switch as text", R"([{"id":"a","name":"n","file":"f","port":1,"delay":0,"dynamic":"true","checkRequests":true}])", std::nullopt},
        {"object instead of list", goodRecord, std::nullopt},
        {"not JSON", "[{", std::nullopt},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        if (test.count) {
            EXPECT_EQ(MockRecords::decode(test.text).size(), *test.count);
        } else {
            EXPECT_THROW((void)MockRecords::decode(test.text), MockRecords::UnreadableError);
        }
    }
    const auto records = MockRecords::decode("[" + goodRecord + "]");
    // The members are given in the order id, name, file, port, delay, dynamic, checkRequests. The
    // escaped slash has become a plain one.
    EXPECT_EQ(records.front(), (MockRecord {"a1", "Pets", "specs/pets.yaml", 4010, 0, false, true}));
}

TEST(MockRecordsTest, WritesSortedMembersWithEscapedSlashes)
{
    const auto text = MockRecords::encode({{"a", "One", "specs/one.yaml", 4010, 5, true, false}, {"b", "Two", "/x/two.json", 4011, 0, false, true}});
    // find returns the first place of a key, so rising positions mean that the first record's
    // members are in alphabetical order, from checkRequests to port.
    std::vector<std::size_t> places;
    for (const char* key : {"\"checkRequests\"", "\"delay\"", "\"dynamic\"", "\"file\"", "\"id\"", "\"name\"", "\"port\""})
        places.push_back(text.find(key));
    EXPECT_TRUE(std::is_sorted(places.begin(), places.end())) << text;
    EXPECT_NE(text.find(R"("specs\/one.yaml")"), std::string::npos) << text;
    EXPECT_NE(text.find('\n'), text.size() - 1) << "pretty-printed";
    EXPECT_EQ(MockRecords::decode(text).size(), 2u);
}

TEST_F(SpaceMocksTest, UnreadableRecordsAreKeptAsideAndTheSpaceOpensWithNoMocks)
{
    // The first text isn't JSON, the second is JSON without checkRequests. Both have to end the
    // same way.
    for (const std::string& text : {std::string("[{"), std::string(R"([{"id":"a","name":"n","file":"f","port":1,"delay":0,"dynamic":true}])")}) {
        SCOPED_TRACE(text);
        // A new harness for each text, so that the console and the data folder hold the traces of
        // one failed load only and the count of files set aside must be 1.
        ModelHarness local;
        std::shared_ptr<SpaceMocks> own;
        local.tweak = [&](AppModel::Services& services) {
            own = std::make_shared<SpaceMocks>(services.executor);
            services.mocks = own;
        };
        const auto file = local.space.dataFolder() / "mocks.json";
        fs::create_directories(file.parent_path());
        std::ofstream(file) << text;
        auto& model = local.start();
        own->attach(model);
        EXPECT_TRUE(own->mocks->empty());
        // The file is moved, not copied. With the old name free, a later save of the empty list
        // can't overwrite what the user had.
        EXPECT_FALSE(fs::exists(file));
        std::vector<fs::path> aside;
        for (const auto& entry : fs::directory_iterator(file.parent_path()))
            if (entry.path().filename().string().starts_with("mocks.json.unreadable-"))
                aside.push_back(entry.path());
        ASSERT_EQ(aside.size(), 1u);
        std::ifstream in(aside.front());
        // The content must be kept byte for byte, so that it can still be repaired by hand.
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), text);
        bool warned = false;
        for (const auto& line : *model.console)
            warned |= line.level == TrevixKit::ConsoleLine::Level::warn && line.message.find("kept as") != std::string::npos;
        EXPECT_TRUE(warned);
    }
}

TEST_F(SpaceMocksTest, LoadsRecordsInFileOrderWithTheirFolders)
{
    writeRecords("[" + goodRecord + R"(,{"id":"b2","name":"Out","file":"/elsewhere/api/o.json","port":4011,"delay":3,"dynamic":true,"checkRequests":false}])");
    start();
    ASSERT_EQ(mocks->mocks->size(), 2u);
    const auto& inside = *mocks->mocks->at(0);
    // A relative path is resolved against the space folder, and the whole space is then the folder
    // that the document's references may reach.
    EXPECT_EQ(inside.fileURL(), fs::path(harness.space.path) / "specs/pets.yaml");
    EXPECT_EQ(inside.allowedFolder(), fs::path(harness.space.path));
    const auto& outside = *mocks->mocks->at(1);
    EXPECT_EQ(outside.fileURL(), fs::path("/elsewhere/api/o.json"));
    // A file outside the space may reference files of its own folder only.
    EXPECT_EQ(outside.allowedFolder(), fs::path("/elsewhere/api"));
    // An absolute path is shown by its last part only, a relative one in full, so files in
    // different subfolders of the space can be told apart.
    EXPECT_EQ(outside.fileName(), "o.json");
    EXPECT_EQ(inside.fileName(), "specs/pets.yaml");
}

TEST_F(SpaceMocksTest, StoredPathIsRelativeOnlyInsideTheSpaceFolder)
{
    start();
    const fs::path space = harness.space.path;
    const auto outside = harness.home.folder("outside");
    // As text, the sibling's path begins with the space's own path. A plain prefix comparison
    // would take c.yaml for a file of the space.
    const auto sibling = fs::path(space.string() + "-other");
    fs::create_directories(space / "specs");
    fs::create_directories(sibling);
    std::ofstream(space / "specs" / "a.yaml") << "openapi: 3.1.0\n";
    std::ofstream(outside / "b.yaml") << "openapi: 3.1.0\n";
    std::ofstream(sibling / "c.yaml") << "openapi: 3.1.0\n";
    // A link outside the space that leads into it. Links are resolved before the comparison, so
    // outside/link/a.yaml is stored as specs/a.yaml.
    fs::create_directory_symlink(space / "specs", outside / "link");
    struct Case {
        fs::path file;
        std::string stored;
    } cases[] = {
        {space / "specs" / "a.yaml", "specs/a.yaml"},
        {outside / "link" / "a.yaml", "specs/a.yaml"},
        {outside / "b.yaml", canonicalPath(outside / "b.yaml")},
        {sibling / "c.yaml", canonicalPath(sibling / "c.yaml")},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.file.string());
        EXPECT_EQ(mocks->mockFilePath(test.file), test.stored);
    }
    // Trailing slashes make no difference to the canonical form.
    EXPECT_EQ(canonicalPath(outside.string() + "///"), canonicalPath(outside));
}

TEST_F(SpaceMocksTest, CreatingStoresShowsAndOpensTheNewMock)
{
    auto& model = start();
    auto item = mocks->createMock(model, petstore, "Pets", 4010);
    const auto& record = *item->record;
    // 36 characters is a UUID with its four hyphens; the next check wants its letters in lower
    // case.
    EXPECT_EQ(record.id.size(), 36u);
    EXPECT_TRUE(std::none_of(record.id.begin(), record.id.end(), [](char c) { return c >= 'A' && c <= 'Z'; }));
    EXPECT_EQ(record.delay, 0);
    EXPECT_FALSE(record.dynamic);
    EXPECT_TRUE(record.checkRequests);
    EXPECT_EQ(*model.sidebarSection, SidebarSection::mocks);
    EXPECT_EQ(*model.selectedTabID, "mock-" + record.id);
    EXPECT_FALSE(item->state->isRunning());
    EXPECT_EQ(item->server(), nullptr) << "nothing read, nothing listens";

    struct stat info {};
    ASSERT_EQ(::stat(recordsFile().c_str(), &info), 0);
    // The mask keeps just the permission bits: the file is for its owner alone, and so is the
    // folder below.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(recordsFile().parent_path().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_EQ(MockRecords::decode(harness.home.read(recordsFile())).front(), record);
}

TEST_F(SpaceMocksTest, RecordChangesSaveOnlyWhenTheyChangeSomething)
{
    writeRecords("[" + goodRecord + "]");
    start();
    // The list is already in memory, so the file can go. Whether it comes back shows whether a
    // save took place.
    fs::remove(recordsFile());
    mocks->rename("a1", "Pets");
    EXPECT_FALSE(fs::exists(recordsFile())) << "same name: nothing written";
    mocks->rename("a1", "Animals");
    EXPECT_EQ(MockRecords::decode(harness.home.read(recordsFile())).front().name, "Animals");
    auto record = *mocks->mock("a1")->record;
    record.delay = 250;
    // Setting the record on the item is enough to save it; no call on SpaceMocks is needed.
    mocks->mock("a1")->setRecord(record);
    EXPECT_EQ(MockRecords::decode(harness.home.read(recordsFile())).front().delay, 250);
}

// Mocks b and c share port 4011, which the set holds once. Leaving out a1 removes 4010, but
// leaving out b changes nothing, since c still has 4011.
TEST_F(SpaceMocksTest, PortsLeaveOutOnlyTheNamedMock)
{
    writeRecords("[" + goodRecord + R"(,{"id":"b","name":"B","file":"b.yaml","port":4011,"delay":0,"dynamic":false,"checkRequests":true},)"
                 + R"({"id":"c","name":"C","file":"c.yaml","port":4011,"delay":0,"dynamic":false,"checkRequests":true}])");
    start();
    EXPECT_EQ(mocks->mockPorts(std::nullopt), (std::set<int> {4010, 4011}));
    EXPECT_EQ(mocks->mockPorts("a1"), (std::set<int> {4011}));
    EXPECT_EQ(mocks->mockPorts("b"), (std::set<int> {4010, 4011}));
}

TEST_F(SpaceMocksTest, TheListShowsTheMocksWhoseNameHoldsTheFilter)
{
    writeRecords(R"([{"id":"p","name":"Pet Store","file":"p.yaml","port":4010,"delay":0,"dynamic":false,"checkRequests":true},)"
                 R"({"id":"o","name":"Orders","file":"o.yaml","port":4011,"delay":0,"dynamic":false,"checkRequests":true},)"
                 R"({"id":"c","name":"Café API","file":"c.yaml","port":4012,"delay":0,"dynamic":false,"checkRequests":true}])");
    start();
    struct Row {
        const char* filter;
        std::vector<std::string> shown;
    };
    // Matching looks for the filter anywhere in the name: "r" is in Pet Store and Orders but not
    // in Café API.
    const Row rows[] = {
        {"", {"p", "o", "c"}},       // no filter: every mock, in list order
        {"STORE", {"p"}},            // another letter case
        {"r", {"p", "o"}},
        {"CAFÉ", {"c"}},             // case folded beyond ASCII
        {"cafe", {}},                // an accent is a difference
        {"zebra", {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.filter);
        std::vector<std::string> ids;
        for (const auto& item : mocks->shownMocks(row.filter))
            ids.push_back(item->id());
        EXPECT_EQ(ids, row.shown);
    }
}

TEST_F(SpaceMocksTest, DeletingClosesTheTabRemovesAndSavesAndDropsUnknownMembers)
{
    // substr takes off the closing brace, so that "extra" becomes a member of the first record and
    // not a second object.
    writeRecords("[" + goodRecord.substr(0, goodRecord.size() - 1) + R"(,"extra":1},{"id":"b","name":"B","file":"b.yaml","port":4011,"delay":0,"dynamic":false,"checkRequests":true}])");
    auto& model = start();
    model.openTab(Tab::mock("a1"));
    PendingEdit edit;
    edit.target = PendingEdit::MockTarget {"a1"};
    edit.name = "Pets";
    model.applyDelete(edit);
    // The delete is carried out partly on the executor, so it is run until nothing is left before
    // the results are read.
    harness.executor.runUntilIdle();
    EXPECT_EQ(mocks->mock("a1"), nullptr);
    EXPECT_TRUE(std::none_of(model.tabs->begin(), model.tabs->end(), [](const Tab& tab) { return tab.id() == "mock-a1"; }));
    const auto text = harness.home.read(recordsFile());
    EXPECT_EQ(text.find("extra"), std::string::npos);
    EXPECT_EQ(MockRecords::decode(text).size(), 1u);
    // An unknown id is ignored and the list stays as it was.
    mocks->remove("nobody");
    EXPECT_EQ(mocks->mocks->size(), 1u);
}

TEST_F(SpaceMocksTest, AFailedSaveIsLoggedAndKeepsTheList)
{
    writeRecords("[" + goodRecord + "]");
    auto& model = start();
    fs::remove(recordsFile());
    // A folder of that name makes the write fail for any user, whereas removed permissions
    // wouldn't stop root.
    fs::create_directory(recordsFile());   // a folder where the file goes
    mocks->rename("a1", "Renamed");
    // The new name stays in memory although it couldn't be written; the user learns of it from the
    // console.
    EXPECT_EQ(mocks->mock("a1")->record->name, "Renamed");
    bool logged = false;
    for (const auto& line : *model.console)
        logged |= line.level == TrevixKit::ConsoleLine::Level::error && line.message.starts_with("Couldn’t save the mocks: ");
    EXPECT_TRUE(logged);
}

TEST_F(SpaceMocksTest, CreatingWithTheImportAddsTheCollectionAndMakesItsMockEnvironmentActive)
{
    auto& model = start();
    // Clears the active environment, so that the one found active later must have been set by the
    // create.
    model.rememberActiveEnvironment(std::nullopt);
    auto document = std::make_shared<const Davazure::OpenAPIDocument>(Davazure::OpenAPIDocument::read(petstore));
    const auto collections = model.collections->size();
    // Given a document, createMock imports it too and returns work that has to be run to its end.
    // The form without a document returns the item directly.
    auto item = KelvorPlatform::runToCompletion(harness.executor, mocks->createMock(model, petstore, "Pet Store", 4011, document));
    EXPECT_EQ(model.collections->size(), collections + 1);
    // The import names the environment after the mock, with "Mock · " before it.
    const auto environment = std::find_if(model.environments->begin(), model.environments->end(),
                                          [](const auto& each) { return each.name == "Mock · Pet Store"; });
    ASSERT_NE(environment, model.environments->end());
    EXPECT_EQ(model.activeEnvironmentID(), environment->id);
    EXPECT_EQ(*model.selectedTabID, "mock-" + item->id());
    ASSERT_FALSE(harness.git->notices.empty());
    EXPECT_EQ(harness.git->notices.back(), "Mock «Pet Store» created, and the collection imported.");
    // The fixture is outside the space, so the record holds its full canonical path.
    EXPECT_EQ(item->record->file, canonicalPath(petstore));
}
