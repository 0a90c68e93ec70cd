// Every way a collection or an environment comes to a path of a team space keeps its id, and the
// ids of its items, across a restart: a new store over the same work tree and local folder reads
// them back under the ids they had. Tabs, the keyring's secret values, local values, history and
// the environment picked for the space are all keyed by those ids.
#include "RepoFilesSupport.h"
#include "WorkspaceFilesSupport.h"

#include <gtest/gtest.h>

#include <functional>

namespace fs = std::filesystem;
using namespace TrevixKit;
using namespace TrevixKit::Testing;

namespace {

// All six paths are relative to the work tree, and the restart test writes all of them to disk for
// each way. A way therefore differs in which paths it chooses, not in what lies on disk.
constexpr const char* shopFolder = "postman/collections/Shop";
constexpr const char* ordersPath = "api/orders.json";
constexpr const char* stagingPath = "postman/environments/Staging.environment.yaml";
constexpr const char* globalsPath = "postman/globals/workspace.globals.yaml";
constexpr const char* otherFolder = "postman/collections/Other";
constexpr const char* billingPath = "api/billing.json";

// What a way made, and how to find it after the restart.
struct Made {
    // Decides how the test looks the thing up after the restart: collections and environments by
    // name, the globals without one.
    enum class Kind { collection, environment, globals };
    Kind kind = Kind::collection;
    // The lookup takes the first match, so the name must be unique among the chosen files. A way
    // may call its new collection "Billing" although api/billing.json holds one of that name, as
    // long as that path is not chosen too.
    std::string name;
    // Must not be empty. Ways that look up something already on disk put "" here when the read did
    // not find it, and the test stops on that.
    std::string id;
    // Stays empty for environments and globals, and for a way that checks the collection's id
    // alone; the item loop then has nothing to compare.
    std::vector<std::string> itemIDs;
};

// One run of the application over a space. Several can exist over the same space, sharing its work
// tree and local folder, which is how a restart is played. The space is held by reference and must
// outlive the launch.
struct Launch {
    TeamSpace& space;
    RepoFiles files;
    RepoFiles::Parsed parsed;

    // A store as the application makes it when it opens the space, and its load's full read.
    Launch(TeamSpace& space, std::vector<std::string> chosen)
        : space(space)
        , files(space.open(std::move(chosen)))
    {
        reread();
    }
    // Replaces the whole parsed result, so references and pointers handed out by collection() and
    // environment() before this call dangle afterwards. A way that changes the chosen paths calls
    // it to see them.
    void reread()
    {
        files.markRead();
        parsed = files.read(files.diskSnapshot(), {});
    }
    // Throws where environment() returns null, so a way can use the result directly and a missing
    // collection fails under its name. The result is const and lives in parsed: ways copy it
    // before editing, which leaves the state as read untouched.
    const Collection& collection(const std::string& name) const
    {
        const Collection* found = collectionNamed(parsed.collections, name);
        if (!found)
            throw std::runtime_error("no collection " + name);
        return *found;
    }
    // Null is a legitimate answer here: one way checks that an environment is absent while its
    // file is away.
    const VariableEnvironment* environment(const std::string& name) const
    {
        for (const auto& environment : parsed.environments)
            if (environment.name == name)
                return &environment;
        return nullptr;
    }
};

std::vector<std::string> itemIDs(const Collection& collection)
{
    return Item::ids(collection.items);
}

// A collection made in the application: a request and a folder holding one.
Collection newCollection(std::string name, const std::string& id)
{
    // Item ids derive from the collection's id, so they are predictable and differ between
    // collections: "billing-id" gives "billing-id-pay", "billing-id-refunds" and, inside that
    // folder, "billing-id-refund".
    return Collection(std::move(name), {request(id + "-pay", "Pay"), folder(id + "-refunds", "Refunds", {request(id + "-refund", "Refund")})},
                      id);
}

// Takes the ids from the collection in memory, as the application held it at the save, not from a
// new read. A save that wrote other ids would otherwise be compared with itself.
Made madeCollection(const Collection& collection)
{
    return {Made::Kind::collection, collection.name, collection.id, itemIDs(collection)};
}

// The same collection under new ids, as the application duplicates one; the pairs copy -> source.
Collection duplicated(const Collection& source, std::string id, std::map<std::string, std::string>& pairs)
{
    Collection copy = source;
    copy.id = std::move(id);
    copy.name = source.name + " Copy";
    // A std::function rather than auto, because the lambda calls itself by name to go down into
    // folders. An item "a" becomes "copy-a" and leaves the pair "copy-a" -> "a"; the old id has to
    // be recorded before it is overwritten.
    std::function<void(std::vector<Item>&)> renumber = [&](std::vector<Item>& items) {
        for (auto& item : items) {
            const std::string fresh = "copy-" + item.id;
            pairs[fresh] = item.id;
            item.id = fresh;
            if (item.children)
                renumber(*item.children);
        }
    };
    renumber(copy.items);
    return copy;
}

// make runs against the first launch, changes the space through it and returns what both restarts
// must find again.
struct Way {
    const char* name;
    // The paths chosen at the first launch. The restarts open the list as it stands after make,
    // including whatever path a save or setChosen put there.
    std::vector<std::string> chosen;
    std::function<Made(Launch&)> make;
};

// The order of the entries carries no meaning, since each one gets a space of its own.
const Way ways[] = {
    {"a new collection saved as a Collection v2.1 file", {ordersPath},
     [](Launch& launch) {
         const Collection made = newCollection("Billing", "billing-id");
         launch.files.save(made);
         return madeCollection(made);
     }},
    {"a new collection at the path its user picked", {ordersPath},
     [](Launch& launch) {
         const Collection made = newCollection("Billing", "billing-id");
         launch.files.createCollectionFile(made, "api/picked.collection.json");
         return madeCollection(made);
     }},
    {"a new collection saved as a Collection v3 folder", {shopFolder},
     [](Launch& launch) {
         const Collection made = newCollection("Billing", "billing-id");
         // The mark has to be in place before the save, because the save is what creates the
         // collection's files and picks their format.
         launch.files.newV3().insert(made.id);
         launch.files.save(made);
         return madeCollection(made);
     }},
    // An import in a space with a Collection v3 folder is a new collection marked for a folder;
    // its name is not a file name.
    {"an imported collection saved as a Collection v3 folder", {shopFolder, ordersPath},
     [](Launch& launch) {
         // The restart looks for this exact name, slash and colon included. No folder can be
         // called that, so the name has to come back from what was written inside the folder.
         const Collection made = newCollection("Imported: Orders/Refunds", "imported-id");
         launch.files.newV3().insert(made.id);
         launch.files.save(made);
         return madeCollection(made);
     }},
    {"a copy of a Collection v3 collection", {shopFolder},
     [](Launch& launch) {
         std::map<std::string, std::string> pairs;
         const Collection copy = duplicated(launch.collection("Shop"), "shop-copy-id", pairs);
         // Records, under the copy's id, which collection it came from and which item each new id
         // stands for. It goes in before the save, which is the step that writes the copy out.
         launch.files.collectionCopies()[copy.id] = {launch.collection("Shop").id, pairs};
         launch.files.save(copy);
         return madeCollection(copy);
     }},
    {"a copy of a Collection v2.1 collection", {ordersPath},
     [](Launch& launch) {
         std::map<std::string, std::string> pairs;
         // Unlike the Collection v3 way above, nothing is entered in collectionCopies; the pairs
         // are there because duplicated() fills them.
         const Collection copy = duplicated(launch.collection("Orders"), "orders-copy-id", pairs);
         launch.files.save(copy);
         return madeCollection(copy);
     }},
    {"a request duplicated inside a Collection v3 collection", {shopFolder},
     [](Launch& launch) {
         Collection shop = launch.collection("Shop");
         Item twin = *itemNamed(shop.items, "Ping");
         const std::string source = twin.id;
         twin.id = "ping-twin";
         twin.name = "Ping again";
         // Pushes a copy, so twin.id can still be read for the pair below. The pair runs copy ->
         // source, the same direction as in duplicated().
         shop.items.push_back(twin);
         launch.files.addPendingCopies({{twin.id, source}}, shop.id);
         launch.files.save(shop);
         return madeCollection(shop);
     }},
    // Moved items keep the ids they had; the files they land in hold none of their own.
    {"a request moved into another Collection v3 folder", {shopFolder, otherFolder},
     [](Launch& launch) {
         Collection shop = launch.collection("Shop");
         Collection other = launch.collection("Other");
         const std::string ping = itemNamed(shop.items, "Ping")->id;
         // Announced while the collection still holds the item, with its id copied into a string
         // of its own first, since remove() takes the item out.
         launch.files.carryMovedItem(ping, shop.id, {});
         other.items.push_back(*shop.remove(ping));
         // The receiving collection is saved first. If the second save failed, the request would
         // be in both places rather than in neither.
         launch.files.save(other);
         launch.files.save(shop);
         return madeCollection(other);
     }},
    {"a request moved between Collection v2.1 files", {ordersPath, billingPath},
     [](Launch& launch) {
         Collection orders = launch.collection("Orders");
         Collection billing = launch.collection("Billing");
         const std::string list = itemNamed(orders.items, "List")->id;
         // Both ends are v2.1 files here, so this covers the move without any Collection v3 folder
         // chosen.
         launch.files.carryMovedItem(list, orders.id, {});
         billing.items.push_back(*orders.remove(list));
         launch.files.save(billing);
         launch.files.save(orders);
         return madeCollection(billing);
     }},
    {"a request moved from a Collection v2.1 file into a Collection v3 folder", {ordersPath, shopFolder},
     [](Launch& launch) {
         Collection orders = launch.collection("Orders");
         Collection shop = launch.collection("Shop");
         const std::string list = itemNamed(orders.items, "List")->id;
         launch.files.carryMovedItem(list, orders.id, {});
         // The move crosses formats: the id the item had in a JSON file has to hold in a folder of
         // request files. The expectation is built from the receiving collection, which now lists
         // the moved id among its own.
         shop.items.push_back(*orders.remove(list));
         launch.files.save(shop);
         launch.files.save(orders);
         return madeCollection(shop);
     }},
    {"a chosen Collection v2.1 file", {ordersPath},
     [](Launch& launch) { return madeCollection(launch.collection("Orders")); }},
    {"a chosen Collection v3 folder", {ordersPath, shopFolder},
     [](Launch& launch) { return madeCollection(launch.collection("Shop")); }},
    {"a new environment saved as a JSON file", {ordersPath},
     [](Launch& launch) {
         launch.files.saveEnvironment(VariableEnvironment("QA", {KeyValue("host", "qa.example")}, "qa-id", "environment"));
         return Made {Made::Kind::environment, "QA", "qa-id", {}};
     }},
    {"a new environment saved as a Collection v3 environment file", {shopFolder},
     [](Launch& launch) {
         launch.files.saveEnvironment(VariableEnvironment("QA", {KeyValue("host", "qa.example")}, "qa-id", "environment"));
         return Made {Made::Kind::environment, "QA", "qa-id", {}};
     }},
    {"a new environment at the path its user picked", {shopFolder},
     [](Launch& launch) {
         launch.files.createEnvironmentFile(VariableEnvironment("QA", {KeyValue("host", "qa.example")}, "qa-id", "environment"),
                                            "postman/environments/QA.environment.yaml");
         return Made {Made::Kind::environment, "QA", "qa-id", {}};
     }},
    {"a chosen Collection v3 environment file", {shopFolder, stagingPath},
     [](Launch& launch) {
         const VariableEnvironment* staging = launch.environment("Staging");
         // A Staging that was not read gives an empty id, which the test reports instead of a null
         // dereference here.
         return Made {Made::Kind::environment, "Staging", staging ? staging->id : "", {}};
     }},
    {"the globals file", {shopFolder, globalsPath},
     [](Launch& launch) { return Made {Made::Kind::globals, "", launch.parsed.globals ? launch.parsed.globals->id : "", {}}; }},
    // Someone moved the file in git; the user chose it at its new place.
    {"a Collection v2.1 file moved and chosen at its new place", {ordersPath},
     [](Launch& launch) {
         // The expected id is the literal one stored in orders.json, not one taken from the read
         // below. If the first read at the new place already gave the collection another id, the
         // restarts would show it.
         launch.space.git({"mv", ordersPath, "api/renamed orders.json"});
         launch.files.setChosen({"api/renamed orders.json"});
         launch.reread();
         return Made {Made::Kind::collection, "Orders", "orders-id", {}};
     }},
    // A new environment file gone from disk for a while (another branch checked out) and back.
    {"a new Collection v3 environment file that was missing at a launch", {shopFolder},
     [](Launch& launch) {
         launch.files.saveEnvironment(VariableEnvironment("QA", {KeyValue("host", "qa.example")}, "qa-id", "environment"));
         const std::string path = "postman/environments/QA.environment.yaml";
         const std::string bytes = launch.space.read(path);
         launch.space.remove(path);
         // A complete launch while the file is gone, over the same local folder. Whatever its read
         // does to the stored ids is what the restarts will find, so an id dropped for a missing
         // file would show up there.
         Launch away(launch.space, launch.files.chosen());
         EXPECT_FALSE(away.environment("QA"));
         // The same bytes return, so nothing in the file itself tells the store that it was away.
         launch.space.write(path, bytes);
         return Made {Made::Kind::environment, "QA", "qa-id", {}};
     }},
    // A teammate pushed a copy of the chosen file (its collection id with it); after a pull the
    // user chose it too. The id it is given at that read stays its own.
    {"a teammate's new file pulled in", {ordersPath},
     [](Launch& launch) {
         const KtTest::GitSandbox& sandbox = launch.space.sandbox();
         const fs::path remote = sandbox.makeBare("remote.git");
         launch.space.git({"remote", "add", "origin", remote.string()});
         launch.space.git({"push", "-q", "-u", "origin", "main"});
         const fs::path mate = sandbox.root() / "mate";
         sandbox.git(sandbox.root(), {"clone", "-q", remote.string(), mate.string()});
         sandbox.git(mate, {"config", "user.name", "Team Mate"});
         sandbox.git(mate, {"config", "user.email", "mate@example.invalid"});
         std::string copy = ordersJSON;
         // The 8 counts "Orders" with its two quotes. Only the name changes; the collection id in
         // the file stays "orders-id", which sets up the clash between the two files.
         copy.replace(copy.find("\"Orders\""), 8, "\"Orders v2\"");
         KtTest::GitSandbox::write(mate / "api/orders v2.json", copy);
         sandbox.commitAll(mate, "orders v2");
         sandbox.git(mate, {"push", "-q"});
         launch.space.git({"pull", "-q"});
         // The original path stays chosen beside the new one, so both files claim "orders-id" in
         // the same read.
         launch.files.setChosen({ordersPath, "api/orders v2.json"});
         launch.reread();
         const Collection& pulled = launch.collection("Orders v2");
         EXPECT_NE(pulled.id, "orders-id") << "the file that held the id first keeps it";
         return madeCollection(pulled);
     }},
};

} // namespace

TEST(RepoFilesRestart, EveryWayToAPathKeepsItsIdsAcrossARestart)
{
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        // A new space for each way, so ids kept for one cannot help the next.
        TeamSpace space;
        space.write(ordersPath, ordersJSON);
        space.writeShop(shopFolder);
        space.write(stagingPath, "name: Staging\n" + stagingYAML);
        space.write(globalsPath, globalsYAML);
        // The definition holds a name but no id, so the collection's id has to be kept outside the
        // file for a restart to find it again.
        space.write(otherFolder + std::string("/.resources/definition.yaml"), "$kind: collection\nname: Other\n");
        space.write(otherFolder + std::string("/Health.request.yaml"),
                    "$kind: http-request\nmethod: GET\nurl: https://other.example/health\norder: 1\n");
        std::string billing = ordersJSON;
        // The 9 is the length of "orders-id". Without an id of its own this file would claim the
        // same one as orders.json in the way that chooses both.
        billing.replace(billing.find("orders-id"), 9, "billing-file-id");
        billing.replace(billing.find("\"Orders\""), 8, "\"Billing\"");
        space.write(billingPath, billing);
        // Committed before the first launch because some ways use git on these files: mv needs a
        // tracked file, and the push needs a commit.
        space.commitAll();

        Launch first(space, way.chosen);
        const Made made = way.make(first);
        // An empty id means the way did not find its subject. The assertion ends the whole test,
        // so the ways after it do not run.
        ASSERT_FALSE(made.id.empty());

        // Twice: the first restart's read must leave what the second needs.
        std::vector<std::string> chosen = first.files.chosen();
        for (int restart = 1; restart <= 2; ++restart) {
            SCOPED_TRACE("restart " + std::to_string(restart));
            // The first launch is still alive at this point, so the ids must have reached the
            // local folder while the way ran; nothing can depend on the first store being
            // destroyed.
            Launch again(space, chosen);
            chosen = again.files.chosen();
            switch (made.kind) {
            case Made::Kind::collection: {
                const Collection* read = collectionNamed(again.parsed.collections, made.name);
                ASSERT_TRUE(read);
                EXPECT_EQ(read->id, made.id);
                // Checks that the known ids are still there, not that they are the only ones;
                // further items in the collection do not fail the test.
                for (const auto& itemID : made.itemIDs)
                    EXPECT_TRUE(read->containsItem(itemID)) << itemID;
                EXPECT_TRUE(again.files.baseCollection(made.id)) << "the saves find its file under its id";
                break;
            }
            case Made::Kind::environment: {
                const VariableEnvironment* read = again.environment(made.name);
                ASSERT_TRUE(read);
                EXPECT_EQ(read->id, made.id);
                EXPECT_TRUE(again.files.baseEnvironment(made.id)) << "the saves find its file under its id";
                break;
            }
            case Made::Kind::globals:
                ASSERT_TRUE(again.parsed.globals);
                EXPECT_EQ(again.parsed.globals->id, made.id);
                break;
            }
        }
    }
}

TEST(RepoFilesRestart, AFileThatCouldNotBeMadeLeavesNoIdForItsPath)
{
    // Kept before the file is made, the id goes again when the making fails: a file someone puts
    // at that path later is not read as the collection that was never written.
    TeamSpace space;
    space.write(ordersPath, ordersJSON);
    space.commitAll();
    const fs::path outside = space.sandbox().root() / "outside";
    fs::create_directories(outside);
    // The path linked/x.json looks as if it were inside the work tree, but a file made there would
    // land in the folder outside. That gives both creations below a reason to fail.
    fs::create_directory_symlink(outside, space.root() / "linked");
    Launch launch(space, {ordersPath});
    // A copy, taken after the launch has read the space, so entries made for orders.json by that
    // read count as part of the starting state.
    const RepoFiles::StringMap before = launch.files.fileIDs();
    EXPECT_THROW(launch.files.createCollectionFile(Collection("X", {}, "x-id"), "linked/x.json"), KelvorPlatform::FileError);
    EXPECT_THROW(launch.files.createEnvironmentFile(VariableEnvironment("E", {}, "e-id", "environment"), "linked/e.environment.yaml"),
                 KelvorPlatform::FileError);
    EXPECT_TRUE(fs::is_empty(outside));
    EXPECT_EQ(launch.files.fileIDs(), before);
    // Opening another store reads the kept ids from the local folder, so this catches an id
    // removed from memory but left in the file.
    EXPECT_EQ(space.open({ordersPath}).fileIDs(), before) << "as the local file holds it";
}
