/*
 * Runs exports of a collection to a folder, imports from such a folder and imports into a
 * repository against real files in temporary folders. Two of the export tests make a full round
 * trip: they export, load the folder, plan and apply a save without edits, and compare snapshots,
 * so an export that a later save would alter fails. The others compare errors and counts, or check
 * what a refused or failed operation leaves on disk.
 */
#include "SaveSupport.h"

#include <TrevixKit/model/CodingOptions.h>
#include <TrevixKit/model/JSONValue.h>
#include <TrevixKit/v3/Transfer.h>
#include <TrevixKit/v3/WriteError.h>

using namespace TrevixKit;
using namespace V3SaveTest;
using CollectionV3::TransferError;

namespace {

// The url goes in without quotes, so callers must pass text that YAML reads as a plain string.
std::string httpFile(std::string_view url)
{
    return "$kind: http-request\nmethod: GET\nurl: " + std::string(url) + "\norder: 1000\n";
}

// Holds something for each rule the export tests check: a connection setting, saved responses, a
// folder variable and a secret variable. The order Get, Orders, Live matters, since a test expects
// Get to be first after reading back.
Collection sampleCollection()
{
    Item live("Live", Connection(Connection::Kind::websocket, "wss://live.example"));
    live.connection->settings = {{"pingInterval", 30}};
    Item withExamples("Get", Request("GET", "https://shop.example"));
    withExamples.responses = {JSONValue("ok"), JSONValue("ok again")};
    Item folder = Item::folder("Orders", {Item("List", Request("GET", "https://shop.example/orders"))});
    folder.variables = {KeyValue("page", "1")};
    Collection collection("Shop", {withExamples, folder, live}, newID());
    KeyValue secret("token", "s3cret");
    secret.type = "secret";
    collection.variables = {KeyValue("base", "https://shop.example"), secret};
    return collection;
}

} // namespace

TEST(CollectionTransfer, SentencesTellWhatToChooseInstead)
{
    struct Row {
        TransferError error;
        const char* sentence;
    };
    // Sentences are compared whole, so a change of wording, quotation mark or suggested path has
    // to be made here too. Where an error takes two names, the first is the chosen folder; the
    // second is the collection, or for unsafeFolderName the replacement offered.
    const Row rows[] = {
        {TransferError::notACollection("Docs"),
         "\u201cDocs\u201d isn\u2019t the folder of a Collection v3. Choose a folder with .resources/definition.yaml or .request.yaml files "
         "in it, such as postman/collections/Orders."},
        {TransferError::insideCollection("Sub", "Shop"),
         "\u201cSub\u201d is a folder of the Collection v3 \u201cShop\u201d. Choose the collection\u2019s own folder."},
        {TransferError::destinationInsideCollection("Sub", "Shop"),
         "\u201cSub\u201d is inside the Collection v3 \u201cShop\u201d. Choose a folder outside it, such as postman/collections."},
        {TransferError::folderExists("Orders"),
         "There\u2019s already a folder named \u201cOrders\u201d there. Choose another name: an export never writes over a folder."},
        {TransferError::unsafeFolderName("Orders:2", "Orders-2"),
         "\u201cOrders:2\u201d has characters a teammate\u2019s computer may not accept in a folder name. Use \u201cOrders-2\u201d instead."},
    };
    for (const auto& row : rows)
        EXPECT_EQ(row.error.description(), row.sentence);
}

TEST(CollectionTransfer, ExportDestinationsAreJudgedInOrder)
{
    TempFolder temp;
    const fs::path start = temp.path();
    // Orders is a named collection with a second, unnamed one nested in it as Sub/Inner. A
    // destination below Inner must therefore report Order API, the outermost collection, while the
    // folder it names is the nearest one, Inner. Orders-1 and taken are ordinary folders that only
    // occupy their names.
    writeFiles(start, {{"Orders/.resources/definition.yaml", "$kind: collection\nname: Order API\n"},
                       {"Orders/Sub/Inner/.resources/definition.yaml", "$kind: collection\n"},
                       {"Orders-1/notes.txt", "x"},
                       {"taken/readme", "x"}});
    // The expected replacement for this name comes from safeName itself, so the row proves that
    // eighty letters are refused and that both functions agree, not where the name is cut.
    const std::string longName(80, 'a');
    struct Row {
        const char* why;
        fs::path destination;
        std::optional<TransferError> expected;
    };
    // The name is judged before the disk is: Orders:1 is reported as unsafe with Orders-1 as its
    // replacement, although that folder exists, so a suggested name can itself be taken. TAKEN
    // clashes with taken even on a disk that tells case apart.
    const Row rows[] = {
        {"a character a teammate's disk refuses", start / "Orders:2", TransferError::unsafeFolderName("Orders:2", "Orders-2")},
        {"a leading dot", start / ".hidden", TransferError::unsafeFolderName(".hidden", "-hidden")},
        {"too long", start / longName, TransferError::unsafeFolderName(longName, CollectionV3::safeName(longName))},
        {"unsafe before taken", start / "Orders:1", TransferError::unsafeFolderName("Orders:1", "Orders-1")},
        {"taken", start / "Orders-1", TransferError::folderExists("Orders-1")},
        {"taken in another case", start / "TAKEN", TransferError::folderExists("TAKEN")},
        {"inside a collection: the outer one is named", start / "Orders/Sub/Inner/New",
         TransferError::destinationInsideCollection("Inner", "Order API")},
        {"free", start / "Fresh", std::nullopt},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.why);
        EXPECT_EQ(CollectionV3::exportProblem(row.destination), row.expected);
    }
    // Orders and Orders-1 both exist, so the count moves on to 2. In the next check .env only has
    // its dot replaced, and as nothing is called -env there, no number is added.
    EXPECT_EQ(CollectionV3::exportFolderName("Orders", start), "Orders-2");
    EXPECT_EQ(CollectionV3::exportFolderName(".env", start), "-env");
}

TEST(CollectionTransfer, ExportWritesANewFolderWithoutWhatHasNoPlace)
{
    TempFolder temp;
    const Collection collection = sampleCollection();
    const CollectionV3::LeftOut leftOut(collection);
    // Get has two saved responses but adds one, so this counts requests that have examples, not
    // the examples.
    EXPECT_EQ(leftOut.examples, 1);
    EXPECT_EQ(leftOut.folderVariables, 1);
    EXPECT_EQ(leftOut.connectionSettings, 1);

    // This variant takes the parent folder and picks the name from the collection, which is why
    // the test reads the name from the returned path.
    const fs::path folder = CollectionV3::exportCollectionInto(collection, temp.path(), std::nullopt);
    EXPECT_EQ(folder.filename(), "Shop");
    EXPECT_FALSE(hasStagingLeft(folder));
    const std::string definition = readText(folder / ".resources/definition.yaml");
    // The secret's value must stay out of the file while the ordinary variable's value must be in
    // it. The second check keeps the first from passing on a file that has no variables at all.
    EXPECT_EQ(definition.find("s3cret"), std::string::npos);
    EXPECT_NE(definition.find("https://shop.example"), std::string::npos);

    Collection reread = load(folder).collection;
    // Stops the test here on a wrong count, because the next line indexes into the list.
    ASSERT_EQ(reread.items.size(), 3u);
    EXPECT_EQ(reread.items[0].name, "Get");
    EXPECT_EQ(named(reread.items, "Orders").children->at(0).request->url.raw, "https://shop.example/orders");
    EXPECT_TRUE(named(reread.items, "Live").connection);

    // A second export of the same name is refused rather than written over.
    EXPECT_THROW(CollectionV3::exportCollection(collection, folder, std::nullopt), TransferError);
}

// A collection as other tools export it: blank scripts, switched-off scripts, request variables
// and a form file row with an empty source. The export leaves out what a Collection v3 file
// has no place for, keeps the rest, and the folder saves unchanged byte for byte.
TEST(CollectionTransfer, ExportLeavesOutWhatHasNoPlaceAndReadsBackTheRest)
{
    TempFolder temp;
    const fs::path fixture = fs::path(KT_SOURCE_DIR) / "tests/fixtures/collections/v3-export-gaps.postman_collection.json";
    const Collection collection = Collection::decode(JSONValue::parse(readText(fixture)), CodingOptions());
    const CollectionV3::LeftOut leftOut(collection);
    EXPECT_EQ(leftOut.disabledScripts, 2);   // the collection's and Profile's; blank ones hold nothing
    EXPECT_EQ(leftOut.requestVariables, 1);
    EXPECT_EQ(leftOut.requestSettings, 1);   // a settings object; the switch beside it stays
    // These are counts, so their sum is zero only when each of them is.
    EXPECT_EQ(leftOut.folderVariables + leftOut.examples + leftOut.connectionSettings, 0);

    const fs::path folder = temp.path() / "Gaps";
    ASSERT_NO_THROW(CollectionV3::exportCollection(collection, folder, std::nullopt));
    Loaded loaded = load(folder);
    // A reference to the collection inside loaded, not a copy, so the plan below gets the loaded
    // state together with a collection that nobody has edited.
    Collection& reread = loaded.collection;
    EXPECT_TRUE(reread.events.empty());
    EXPECT_EQ(reread.variables.size(), 1u);
    Item& auth = named(reread.items, "Auth");
    EXPECT_TRUE(auth.events.empty());
    const Item& login = auth.children->at(0);
    // Only the script with real content comes through; the index on the next lines needs exactly
    // this one entry.
    ASSERT_EQ(login.events.size(), 1u);
    EXPECT_EQ(login.events[0].listen, Event::Listen::prerequest());
    EXPECT_EQ(login.events[0].script, "console.log('kept');");
    ASSERT_EQ(login.request->body.formdata.size(), 2u);
    EXPECT_EQ(login.request->body.formdata[0].src, std::optional<std::string>(""));   // an empty source stays one
    const Item& profile = named(reread.items, "Profile");
    EXPECT_TRUE(profile.events.empty());
    EXPECT_TRUE(profile.variables.empty());
    // The settings object counted above is gone, while the switch that stood beside it is read
    // back with its value.
    EXPECT_EQ(profile.behavior.values, (std::map<std::string, JSONValue> {{"disableBodyPruning", JSONValue(true)}}));

    // Taken after the load and before the save, so the comparison shows only what the save did to
    // the folder.
    const auto written = snapshot(folder);
    plan(loaded, reread, folder).apply(folder);
    EXPECT_EQ(snapshot(folder), written);
}

// Every collection file of the fixtures (all but the refused v1 one) exports, and the folder
// saves unchanged byte for byte.
TEST(CollectionTransfer, CollectionFilesExportAndSaveUnchanged)
{
    const fs::path fixtures = fs::path(KT_SOURCE_DIR) / "tests/fixtures/collections";
    int exported = 0;
    for (const auto& entry : fs::directory_iterator(fixtures)) {
        const std::string name = entry.path().filename().string();
        if (!name.ends_with(".postman_collection.json") || name.starts_with("v1-"))
            continue;
        SCOPED_TRACE(name);
        // A new temporary folder for each fixture lets all of them export to the same name without
        // meeting folderExists.
        TempFolder temp;
        const Collection collection = Collection::decode(JSONValue::parse(readText(entry.path())), CodingOptions());
        const fs::path folder = temp.path() / "Export";
        // A refused fixture is recorded as a failure and the loop goes on, so one run names each
        // file that is refused. An exception of another type ends the test.
        try {
            CollectionV3::exportCollection(collection, folder, std::nullopt);
        } catch (const KelvorPlatform::Error& error) {
            ADD_FAILURE() << error.description();
            continue;
        }
        ++exported;
        const Loaded loaded = load(folder);
        const auto written = snapshot(folder);
        plan(loaded, loaded.collection, folder).apply(folder);
        EXPECT_EQ(snapshot(folder), written);
    }
    // Without this the test would pass when the name filter matches no fixture, since none of the
    // checks in the loop would run.
    EXPECT_GE(exported, 6);
}

TEST(CollectionTransfer, FailedExportLeavesNoFolder)
{
    TempFolder temp;
    Collection collection = sampleCollection();
    Item bad("Bad", Request("GET", "https://x"));
    // The sample collection exports without error in another test, so this event, which listens
    // for incoming messages on an HTTP request, is what makes the write fail.
    bad.events = {Event(Event::Listen::onIncomingMessage(), "x")};
    collection.items.push_back(bad);
    EXPECT_THROW(CollectionV3::exportCollection(collection, temp.path() / "Shop", std::nullopt), CollectionV3::WriteError);
    EXPECT_FALSE(fs::exists(temp.path() / "Shop"));
    // Built aside and moved in with one rename: nothing of it is left beside the destination.
    EXPECT_TRUE(fs::is_empty(temp.path()));
}

TEST(CollectionTransfer, ExportOfAKeptFolderCopiesItByteForByte)
{
    TempFolder temp;
    const fs::path kept = temp.path() / "repo/postman/collections/Shop";
    // The comment and the extra key make a plain copy distinguishable from a file written anew.
    const std::map<std::string, std::string> files {{".resources/definition.yaml", "# teammates' comment\n$kind: collection\nodd: 1\n"},
                                                    {"A.request.yaml", httpFile("https://a.example")}};
    writeFiles(kept, files);
    writeFiles(kept, {{".DS_Store", "junk"}, {"Sub/.DS_Store", "junk"}, {".git/HEAD", "ref"}});
    // The link has to arrive as a link: its snapshot entry is an arrow with the target's path, not
    // the content of the target.
    fs::create_symlink("/etc/passwd", kept / "link");
    const fs::path destination = temp.path() / "Export";
    // The collection passed here has other items than the kept folder, so the equality below
    // proves that the files come from kept and not from the model.
    CollectionV3::exportCollection(sampleCollection(), destination, kept);
    auto copied = snapshot(destination);
    ASSERT_TRUE(copied.contains("link")) << ::testing::PrintToString(copied);
    EXPECT_EQ(copied.at("link"), "-> /etc/passwd");
    copied.erase("link");
    // Folders have snapshot entries of their own, which files doesn't list. Erasing a key that
    // isn't there does nothing, so the test leaves open whether Sub is copied without its junk or
    // left out; any other extra entry fails the comparison.
    copied.erase("Sub");
    copied.erase(".resources");
    EXPECT_EQ(copied, files);
}

TEST(CollectionTransfer, ImportIntoAPersonalWorkspace)
{
    TempFolder temp;
    const fs::path folder = temp.path() / "Shop";
    // One file for each outcome: Ping can be imported, Soap is a kind that counts as unavailable,
    // and Broken doesn't parse. Two example files lie in examples folders at different depths,
    // which gives the count of 2; the last path has a plain file where such a folder would be and
    // must add nothing.
    writeFiles(folder, {{"Ping.request.yaml", httpFile("https://ping.example")},
                        {"Soap.request.yaml", "$kind: soap-request\nurl: https://soap.example\n"},
                        {"Broken.request.yaml", "$kind: http-request\nurl: [\n"},
                        {"a.resources/examples/x.yaml", "x"},
                        {".resources/b.resources/examples/y.yaml", "y"},
                        {".resources/c.resources/examples", "a file, not a folder"}});
    const auto first = CollectionV3::importFolder(folder);
    EXPECT_EQ(first.unavailable, 1);
    EXPECT_EQ(first.broken, 1);
    EXPECT_EQ(first.examples, 2);
    ASSERT_EQ(first.collection.items.size(), 1u);
    EXPECT_EQ(first.collection.items[0].name, "Ping");
    // Importing the same folder again must give new ids to the collection and to its items, so the
    // two results can stand side by side.
    const auto second = CollectionV3::importFolder(folder);
    EXPECT_NE(first.collection.id, second.collection.id);
    EXPECT_NE(first.collection.items[0].id, second.collection.items[0].id);

    struct Row {
        const char* why;
        std::map<std::string, std::string> files;
        fs::path folder;
        std::optional<TransferError> expected;
    };
    // A request file directly in the folder is enough to make it a collection, even without a
    // definition; one that lies a level deeper is not. The files of all rows pile up in one
    // temporary folder, so each row needs a top folder of its own.
    const Row rows[] = {
        {"a request directly in the folder", {{"Only/Ping.request.yaml", httpFile("https://p")}}, "Only", std::nullopt},
        {"a request only in a subfolder", {{"Deep/sub/Ping.request.yaml", httpFile("https://p")}}, "Deep", TransferError::notACollection("Deep")},
        {"a folder inside a collection", {{"Outer/.resources/definition.yaml", "$kind: collection\nname: Outer API\n"},
                                          {"Outer/Inner/Ping.request.yaml", httpFile("https://p")}},
         "Outer/Inner", TransferError::insideCollection("Inner", "Outer API")},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.why);
        writeFiles(temp.path(), row.files);
        // Both ways out are checked: a normal return needs an empty expected, and a thrown error
        // must equal the expected one, which an empty optional never does.
        try {
            CollectionV3::importFolder(temp.path() / row.folder);
            EXPECT_FALSE(row.expected);
        } catch (const TransferError& error) {
            EXPECT_EQ(std::optional<TransferError>(error), row.expected);
        }
    }
}

TEST(CollectionTransfer, ImportIntoARepository)
{
    TempFolder temp;
    const fs::path root = temp.path() / "repo";
    writeFiles(root, {{"postman/collections/Shop/Ping.request.yaml", httpFile("https://p")}, {"README.md", "x"}});
    writeFiles(temp.path(), {{"Outside/Ping.request.yaml", httpFile("https://p")}});
    std::vector<std::pair<std::string, std::optional<std::string>>> asked;
    // The callback notes its arguments in asked, so the test can tell whether a new path was
    // requested at all. It captures asked by reference, so asked must outlive place.
    CollectionV3::RepositoryPlace place {root,
                                         {"old.json", "team/Shop"},
                                         [&asked](std::string_view name, const std::optional<std::string>& nextTo) {
                                             asked.emplace_back(std::string(name), nextTo);
                                             return "team/" + std::string(name);
                                         }};

    // Shop already lies in the repository, so it is used where it is: the result has its path
    // relative to root, and false because nothing was copied.
    EXPECT_EQ(CollectionV3::importIntoRepository(root / "postman/collections/Shop", place),
              (std::pair<std::string, bool>("postman/collections/Shop", false)));
    EXPECT_TRUE(asked.empty());

    // Outside lies beside the repository, so it is copied to the path the callback returns, and
    // the second value is true.
    EXPECT_EQ(CollectionV3::importIntoRepository(temp.path() / "Outside", place), (std::pair<std::string, bool>("team/Outside", true)));
    ASSERT_EQ(asked.size(), 1u);
    // Of the two paths listed in place, the callback is handed team/Shop and not old.json.
    EXPECT_EQ(asked[0].second, std::optional<std::string>("team/Shop"));
    EXPECT_EQ(readText(root / "team/Outside/Ping.request.yaml"), httpFile("https://p"));

    // A request file directly in root makes root look like a collection folder, so the refusal
    // that follows is about importing the repository's own root.
    writeFiles(root, {{"Ping.request.yaml", httpFile("https://p")}});
    EXPECT_THROW(CollectionV3::importIntoRepository(root, place), TransferError);

    // A path for the copy that leaves the repository is refused.
    place.newFolderPath = [](std::string_view, const std::optional<std::string>&) { return std::string("../escape"); };
    EXPECT_THROW(CollectionV3::importIntoRepository(temp.path() / "Outside", place), KelvorPlatform::FileError);
    // The temporary folder is the parent of root, so this is where the refused path would have
    // landed.
    EXPECT_FALSE(fs::exists(temp.path() / "escape"));
}
