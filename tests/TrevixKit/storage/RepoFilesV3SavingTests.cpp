// Saving collections kept as Collection v3 folders of a team space, new and copied ones included,
// checked against the work tree with git.
#include "RepoFilesSupport.h"
#include "WorkspaceFilesSupport.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;
using namespace TrevixKit;
using namespace TrevixKit::Testing;

namespace {

// A committed space with the Shop folder, the store opened on it and the collection as last read.
// Tests edit shop in memory and hand it to files->save. space is declared first, so the sandbox is
// still there when files is destroyed.
struct ShopSpace {
    TeamSpace space;
    std::optional<RepoFiles> files;
    Collection shop;

    // The files are committed before the store opens, so git status starts empty and whatever it
    // lists later came after this point. The first emplace only holds the chosen list for
    // relaunch, which does the reading; a fresh space and a restarted one thus go through the same
    // steps.
    explicit ShopSpace(std::vector<std::string> chosen = {"postman/collections/Shop"})
    {
        space.writeShop("postman/collections/Shop");
        space.write("postman/collections/Shop/notes.md", "kept as it is\n");
        space.commitAll();
        files.emplace(space.open(std::move(chosen)));
        relaunch();
    }
    // Stands for a restart: a new store on the same work tree and local folder, with the same
    // chosen list. Whatever the former store held only in memory is gone, so an id that survives
    // this came from disk. Unsaved edits of shop are overwritten, and pointers got from item()
    // earlier no longer hold.
    void relaunch()
    {
        // open takes the list by value, so it is copied out before emplace destroys the store that
        // owns it.
        files.emplace(space.open(files->chosen()));
        files->markRead();
        const auto parsed = files->read(files->diskSnapshot(), {});
        shop = *collectionNamed(parsed.collections, "Shop");
    }
    // Searches depth first through all folders and doesn't stop at a hit, so the last item of that
    // name wins; null if there is none. The pointer goes into shop, so adding items beside it or a
    // relaunch can leave it dangling.
    Item* item(const std::string& name)
    {
        Item* found = nullptr;
        std::function<void(std::vector<Item>&)> walk = [&](std::vector<Item>& items) {
            for (auto& item : items) {
                if (item.name == name)
                    found = &item;
                if (item.children)
                    walk(*item.children);
            }
        };
        walk(shop.items);
        return found;
    }
    // Looks through the whole work tree for names with the prefix of a save's temporary files. The
    // match is case-sensitive, and the local folder beside the space is not searched.
    bool hasLeftovers() const
    {
        for (const auto& entry : fs::recursive_directory_iterator(space.root()))
            if (entry.path().filename().string().starts_with(".kelvortrevix-"))
                return true;
        return false;
    }
};

// Saves the shop, expecting the save refused for the file changed on disk.
void expectRefusedFor(ShopSpace& loaded, const std::string& path)
{
    // Only ChangedOnDisk is caught: any other exception leaves the helper and fails the test by
    // itself. The path in the error is relative to the work tree, with the collection's folder in
    // front.
    try {
        loaded.files->save(loaded.shop);
        ADD_FAILURE() << "saved over a changed file";
    } catch (const RepoFiles::ChangedOnDisk& error) {
        EXPECT_EQ(error.path, path);
    }
}

} // namespace

TEST(RepoFilesV3Saving, AnUnchangedSaveTouchesNothing)
{
    ShopSpace loaded;
    // git status compares contents, so a file rewritten with the same bytes would still look
    // unchanged to it. The inode and change time also show such a rewrite, which is why both are
    // checked.
    const auto before = stamp(loaded.space.root() / "postman/collections/Shop/Ping.request.yaml");
    loaded.files->save(loaded.shop);
    EXPECT_EQ(loaded.space.git({"status", "--porcelain"}), "");
    EXPECT_EQ(stamp(loaded.space.root() / "postman/collections/Shop/Ping.request.yaml"), before);
}

TEST(RepoFilesV3Saving, RenamedRequestsKeepTheirIdsAndFormerPaths)
{
    ShopSpace loaded;
    // Copied before the rename, since the request file written by writeShop holds no id that could
    // be looked up afterwards.
    const std::string pingID = loaded.item("Ping")->id;
    loaded.item("Ping")->name = "Pong";
    loaded.files->save(loaded.shop);
    EXPECT_TRUE(loaded.space.exists("postman/collections/Shop/Pong.request.yaml"));
    EXPECT_FALSE(loaded.space.exists("postman/collections/Shop/Ping.request.yaml"));
    // Former paths are kept by collection folder first, then by the path inside that folder, and
    // lead to the item's id.
    EXPECT_EQ(loaded.files->formerPaths().at("postman/collections/Shop").at("Ping.request.yaml"), pingID);
    EXPECT_FALSE(loaded.hasLeftovers());

    // Pong must get Ping's id from a new store too, so the save has to have put the link between
    // id and new path on disk.
    loaded.relaunch();
    ASSERT_TRUE(loaded.item("Pong"));
    EXPECT_EQ(loaded.item("Pong")->id, pingID);
    // Asks for the path that no longer exists: the former path still leads to the request, which
    // lets a deleted file in a list of changes be tied to it.
    const auto units = loaded.files->units({"postman/collections/Shop/Ping.request.yaml"});
    EXPECT_EQ(units.at("postman/collections/Shop/Ping.request.yaml").id, pingID);

    // git sees the rename as a deleted and an added file of the same request.
    const auto renamed = loaded.files->renamedFiles({{"postman/collections/Shop/Ping.request.yaml", GitChange::Kind::deleted},
                                                     {"postman/collections/Shop/Pong.request.yaml", GitChange::Kind::added}});
    // The result goes from the new path to the old one.
    EXPECT_EQ(renamed.at("postman/collections/Shop/Pong.request.yaml"), "postman/collections/Shop/Ping.request.yaml");
}

TEST(RepoFilesV3Saving, OneFieldChangesOneLine)
{
    ShopSpace loaded;
    loaded.item("Ping")->request->url.setRaw("https://shop.example/health");
    loaded.files->save(loaded.shop);
    // numstat prints lines added, lines deleted and the path. One of each means the url line was
    // replaced and the other lines of the file, with their order and format, stayed as they were.
    EXPECT_EQ(loaded.space.git({"diff", "--numstat"}), "1\t1\tpostman/collections/Shop/Ping.request.yaml\n");
}

// The rename would move Ping.request.yaml, which someone else has rewritten since the last read.
// The save must refuse before its first move: their text stays, Pong is not created and no
// temporary file remains.
TEST(RepoFilesV3Saving, FilesChangedOnDiskStopTheSaveBeforeAnythingMoves)
{
    ShopSpace loaded;
    const std::string ours = loaded.space.read("postman/collections/Shop/Ping.request.yaml");
    loaded.space.write("postman/collections/Shop/Ping.request.yaml", "$kind: http-request\nurl: https://theirs\n");
    // notes.md changes as well but is no part of what the save touches. The error must therefore
    // name the request, not this file.
    loaded.space.write("postman/collections/Shop/notes.md", "edited outside, untouched by the save\n");
    loaded.item("Ping")->name = "Pong";
    expectRefusedFor(loaded, "postman/collections/Shop/Ping.request.yaml");
    EXPECT_EQ(loaded.space.read("postman/collections/Shop/Ping.request.yaml"), "$kind: http-request\nurl: https://theirs\n");
    EXPECT_FALSE(loaded.space.exists("postman/collections/Shop/Pong.request.yaml"));
    EXPECT_FALSE(loaded.hasLeftovers());

    // The failed save kept what was last read: once the file is back, the same save renames it.
    loaded.space.write("postman/collections/Shop/Ping.request.yaml", ours);
    // Same store and same collection, still with the new name. If the refused save had taken over
    // the new state as already saved, this one would find nothing to rename.
    loaded.files->save(loaded.shop);
    // Equal bytes show that a rename moves the file as it is and doesn't write the new name into
    // it.
    EXPECT_EQ(loaded.space.read("postman/collections/Shop/Pong.request.yaml"), ours);
    EXPECT_FALSE(loaded.space.exists("postman/collections/Shop/Ping.request.yaml"));
    EXPECT_FALSE(loaded.hasLeftovers());
}

TEST(RepoFilesV3Saving, SecretsAndValuesKeptOnThisComputerReachNoRepositoryFile)
{
    ShopSpace loaded;
    loaded.shop.variables.push_back(secretRow("apiKey", "typed-secret"));
    // Two kinds of folder variable: region is an ordinary value that is kept on this computer
    // only, folderToken is a secret. Neither value may get into the work tree, but they part ways
    // in the local file checked below.
    loaded.item("Users")->variables = {KeyValue("region", "folder-only"), secretRow("folderToken", "folder-secret")};
    loaded.files->save(loaded.shop);
    // The key of a secret does belong in the repository, only its value doesn't. Finding apiKey in
    // a definition proves that the row was saved at all, so the searches for the values below
    // don't pass merely because nothing was written.
    const std::string found = loaded.space.git({"grep", "--untracked", "-c", "-e", "apiKey", "--", "."});
    EXPECT_NE(found.find("definition.yaml"), std::string::npos);
    for (const auto& entry : fs::recursive_directory_iterator(loaded.space.root())) {
        // Git's own files are left out; the check is on the files of the work tree, committed or
        // not.
        if (!entry.is_regular_file() || entry.path().string().find("/.git/") != std::string::npos)
            continue;
        const std::string text = KtTest::GitSandbox::read(entry.path());
        for (const std::string value : {"typed-secret", "folder-only", "folder-secret"})
            EXPECT_EQ(text.find(value), std::string::npos) << value << " in " << entry.path();
    }
    // The local file takes the ordinary value and leaves out the secret one.
    const std::string kept = KtTest::GitSandbox::read(loaded.space.local() / "on-this-mac.json");
    EXPECT_NE(kept.find("folder-only"), std::string::npos);
    EXPECT_EQ(kept.find("folder-secret"), std::string::npos);

    loaded.relaunch();
    // Both rows come back in their order, though the folder's secret value stands in neither the
    // work tree nor this local file. Only the ordinary value is compared.
    ASSERT_EQ(loaded.item("Users")->variables.size(), 2U);
    EXPECT_EQ(loaded.item("Users")->variables[0].value, "folder-only");
}

TEST(RepoFilesV3Saving, NewCollectionsGoBesideTheFirstChosenFolder)
{
    // The first entry is a file and the last a folder elsewhere, so the place is decided by the
    // first folder in the list: beside postman/collections/Shop means postman/collections/New API.
    ShopSpace loaded({"orders.json", "postman/collections/Shop", "elsewhere/Other"});
    Collection created("New API", {request("r1", "First")}, "new-api");
    created.variables.push_back(secretRow("token", "typed"));
    // The id is entered before the save, which is what makes a collection without a path yet
    // become a folder. The save takes the entry out again, and from then on paths() knows where
    // the collection lives.
    loaded.files->newV3().insert("new-api");
    EXPECT_TRUE(loaded.files->willBeV3("new-api"));
    loaded.files->save(created);
    EXPECT_TRUE(loaded.space.exists("postman/collections/New API/.resources/definition.yaml"));
    EXPECT_TRUE(loaded.space.exists("postman/collections/New API/First.request.yaml"));
    EXPECT_EQ(loaded.space.read("postman/collections/New API/.resources/definition.yaml").find("typed"), std::string::npos);
    EXPECT_FALSE(loaded.files->newV3().contains("new-api"));
    EXPECT_FALSE(loaded.files->willBeV3("new-api"));
    EXPECT_EQ(loaded.files->paths().at("new-api"), "postman/collections/New API");

    // The chosen list is taken from the store after the save, so the new folder must have been
    // added to it; otherwise this second store wouldn't read the collection at all.
    RepoFiles relaunched = loaded.space.open(loaded.files->chosen());
    const auto parsed = relaunched.read(relaunched.diskSnapshot(), {});
    const Collection* read = collectionNamed(parsed.collections, "New API");
    ASSERT_TRUE(read);
    // The id given before the first save is kept, not replaced by a new one on reading.
    EXPECT_EQ(read->items.at(0).id, "r1");
}

TEST(RepoFilesV3Saving, CopiesKeepEveryFileAndTheirNewIds)
{
    ShopSpace loaded;
    Collection copy = loaded.shop;
    copy.id = "copy-id";
    copy.name = "Shop copy";
    std::map<std::string, std::string> pairs;
    // Gives each copied item a new id made from its name and notes which item it came from: Ping
    // becomes copy-Ping, and pairs["copy-Ping"] holds the id of the original. This works because
    // the names in the shop differ from one another.
    std::function<void(std::vector<Item>&)> renumber = [&](std::vector<Item>& items) {
        for (auto& item : items) {
            const std::string fresh = "copy-" + item.name;
            pairs[fresh] = item.id;
            item.id = fresh;
            if (item.children)
                renumber(*item.children);
        }
    };
    renumber(copy.items);
    // Tells the store which collection was copied and which item each new id stands for. It has to
    // be there before the save, which uses it up.
    loaded.files->collectionCopies()["copy-id"] = {loaded.shop.id, pairs};
    EXPECT_TRUE(loaded.files->willBeV3("copy-id"));
    loaded.files->save(copy);
    // notes.md isn't an item of the collection, so it can only have got here by the source
    // folder's files being copied along.
    EXPECT_EQ(loaded.space.read("postman/collections/Shop copy/notes.md"), "kept as it is\n");
    EXPECT_TRUE(loaded.files->collectionCopies().empty());

    RepoFiles relaunched = loaded.space.open(loaded.files->chosen());
    const auto parsed = relaunched.read(relaunched.diskSnapshot(), {});
    const Collection* read = collectionNamed(parsed.collections, "Shop copy");
    ASSERT_TRUE(read);
    // Looked up by the new ids, at the top level and inside Users, to show that the copy doesn't
    // come back with the ids of the original.
    EXPECT_TRUE(read->containsItem("copy-Ping"));
    EXPECT_TRUE(read->containsItem("copy-Get user"));
}

TEST(RepoFilesV3Saving, ARequestMovedBetweenFoldersKeepsItsResourcesAndUnknownKeys)
{
    ShopSpace loaded({"postman/collections/Shop", "postman/collections/Other"});
    // The request gets a key the application doesn't know and a resource file beside it. Neither
    // is built from the fields of the request, so both are lost if the move merely writes a new
    // file from them.
    loaded.space.write("postman/collections/Shop/Ping.request.yaml",
                       "$kind: http-request\nmethod: GET\nurl: https://shop.example/ping\nx-team: keep\norder: 2\n");
    loaded.space.write("postman/collections/Shop/.resources/Ping.resources/notes.txt", "resource\n");
    loaded.space.write("postman/collections/Other/.resources/definition.yaml", "$kind: collection\nname: Other\n");
    // The store has to read the files just written, or the saves below would take them for changes
    // made by someone else.
    loaded.relaunch();
    RepoFiles& files = *loaded.files;
    const auto parsed = files.read(files.diskSnapshot(), {});
    Collection shop = *collectionNamed(parsed.collections, "Shop");
    Collection other = *collectionNamed(parsed.collections, "Other");
    const std::string pingID = loaded.item("Ping")->id;

    // Announces the move while Ping still belongs to the shop, so the store can tie the item in
    // its new collection to the files it has in the old one.
    files.carryMovedItem(pingID, shop.id, {});
    Item ping = *shop.remove(pingID);
    other.items.push_back(ping);
    // The collection that receives Ping is saved first, while the shop as last saved still has it;
    // the shop's save then drops it there. With both done, no carry may be left over.
    files.save(other);
    files.save(shop);
    EXPECT_EQ(loaded.space.read("postman/collections/Other/.resources/Ping.resources/notes.txt"), "resource\n");
    EXPECT_NE(loaded.space.read("postman/collections/Other/Ping.request.yaml").find("x-team: keep"), std::string::npos);
    EXPECT_FALSE(loaded.space.exists("postman/collections/Shop/Ping.request.yaml"));
    EXPECT_TRUE(files.v3Carries().empty());
    EXPECT_FALSE(loaded.hasLeftovers());
}

// A save after unchanged saves skips planning and the local records, and a save that moves
// nothing skips remembering ids and former paths: every change of the next save still arrives.
TEST(RepoFilesV3Saving, ChangesAfterUnchangedOrOneFieldSavesStillArrive)
{
    const std::string folder = "postman/collections/Shop";
    // The tables below are crossed: two ways of saving beforehand and four changes after them make
    // eight runs, each in a space of its own.
    struct Before {
        const char* name;
        std::function<void(ShopSpace&)> saves;
    };
    const std::vector<Before> befores {
        {"unchanged saves",
         [&](ShopSpace& loaded) {
             loaded.files->save(loaded.shop);
             loaded.files->save(loaded.shop);
             // settled is the mark of a folder whose last save had nothing to do. The check makes
             // sure the shortcut is really in force before the change is made.
             EXPECT_TRUE(loaded.files->known().at(folder).settled);
         }},
        {"one-field saves",
         [&](ShopSpace& loaded) {
             // Two different urls, so the second save has something to write as well and follows a
             // save that also moved nothing.
             for (const char* url : {"https://shop.example/one", "https://shop.example/two"}) {
                 loaded.item("Ping")->request->url.setRaw(url);
                 loaded.files->save(loaded.shop);
             }
             EXPECT_TRUE(loaded.files->known().at(folder).recorded);
             // The records are up to date, yet the folder isn't settled, because the last save did
             // write a file.
             EXPECT_FALSE(loaded.files->known().at(folder).settled);
         }},
    };
    struct Change {
        const char* name;
        std::function<void(ShopSpace&)> change;
        // status is git's list from just before the change. After one-field saves
        // Ping.request.yaml is already listed as modified, so a check that the work tree stayed
        // alone has to compare with that list, not with an empty one.
        std::function<void(ShopSpace&, const std::string& status)> check;
    };
    const std::vector<Change> changes {
        {"a value kept on this computer alone",
         [](ShopSpace& loaded) { loaded.item("Users")->variables = {KeyValue("region", "kept-here")}; },
         [](ShopSpace& loaded, const std::string& status) {
             // The value has to be in the local file while git's list stays the same: a save that
             // judges by the repository files alone would miss this change.
             EXPECT_NE(KtTest::GitSandbox::read(loaded.space.local() / "on-this-mac.json").find("kept-here"), std::string::npos);
             EXPECT_EQ(loaded.space.git({"status", "--porcelain"}), status);
             loaded.relaunch();
             ASSERT_EQ(loaded.item("Users")->variables.size(), 1U);
             EXPECT_EQ(loaded.item("Users")->variables[0].value, "kept-here");
         }},
        {"the application's order numbers only",
         [](ShopSpace& loaded) { loaded.shop.fillSeq(); },
         [](ShopSpace& loaded, const std::string& status) { EXPECT_EQ(loaded.space.git({"status", "--porcelain"}), status); }},
        {"a new secret value",
         [](ShopSpace& loaded) { loaded.shop.variables.push_back(secretRow("apiKey", "typed-secret")); },
         [](ShopSpace& loaded, const std::string&) {
             // Like any other secret, the new row reaches the definition by its key, without its
             // value.
             const std::string definition = loaded.space.read("postman/collections/Shop/.resources/definition.yaml");
             EXPECT_NE(definition.find("apiKey"), std::string::npos);
             EXPECT_EQ(definition.find("typed-secret"), std::string::npos);
         }},
        {"a renamed request",
         [](ShopSpace& loaded) { loaded.item("Ping")->name = "Pong"; },
         [&](ShopSpace& loaded, const std::string&) {
             ASSERT_TRUE(loaded.item("Pong"));
             const std::string pingID = loaded.item("Pong")->id;
             // The former path must be recorded even though the saves before had skipped that
             // step. It is checked once in the store that saved; the id is checked again after a
             // restart.
             ASSERT_TRUE(loaded.files->formerPaths().contains(folder));
             EXPECT_EQ(loaded.files->formerPaths().at(folder).at("Ping.request.yaml"), pingID);
             loaded.relaunch();
             ASSERT_TRUE(loaded.item("Pong"));
             EXPECT_EQ(loaded.item("Pong")->id, pingID);
         }},
    };
    for (const auto& before : befores) {
        for (const auto& change : changes) {
            SCOPED_TRACE(std::string(before.name) + ", then " + change.name);
            ShopSpace loaded;
            before.saves(loaded);
            const std::string status = loaded.space.git({"status", "--porcelain"});
            change.change(loaded);
            loaded.files->save(loaded.shop);
            // An ASSERT that fails in one of these functions only leaves that function, so the
            // leftover check below and the remaining combinations still run.
            change.check(loaded, status);
            EXPECT_FALSE(loaded.hasLeftovers());
        }
    }
}

// Unchanged saves check nothing on disk, as before; the next save that touches a file changed
// there still refuses it.
TEST(RepoFilesV3Saving, AFileChangedOnDiskAfterUnchangedSavesStillStopsTheNextChange)
{
    // Three stages: saves that settle the folder, an unchanged save after someone else's edit,
    // which neither reports nor overwrites it, and a real change to the same request, which is
    // refused.
    ShopSpace loaded;
    loaded.files->save(loaded.shop);
    loaded.files->save(loaded.shop);
    loaded.space.write("postman/collections/Shop/Ping.request.yaml", "$kind: http-request\nurl: https://theirs\n");
    // Must pass without an exception, since the shop in memory has no change that would touch the
    // file.
    loaded.files->save(loaded.shop);
    EXPECT_EQ(loaded.space.read("postman/collections/Shop/Ping.request.yaml"), "$kind: http-request\nurl: https://theirs\n");
    loaded.item("Ping")->request->url.setRaw("https://shop.example/health");
    expectRefusedFor(loaded, "postman/collections/Shop/Ping.request.yaml");
    EXPECT_EQ(loaded.space.read("postman/collections/Shop/Ping.request.yaml"), "$kind: http-request\nurl: https://theirs\n");
    EXPECT_FALSE(loaded.hasLeftovers());
}

TEST(RepoFilesV3Saving, RequestsNamedLikeTemporaryNamesReadBack)
{
    // A save's temporary names are skipped by every read; a request's file never takes one.
    for (const std::string name : {".kelvortrevix-notes", ".KelvorTrevix-move-1", ".env"}) {
        SCOPED_TRACE(name);
        ShopSpace loaded;
        const std::string pingID = loaded.item("Ping")->id;
        loaded.item("Ping")->name = name;
        loaded.files->save(loaded.shop);
        // For the first name this also shows that the request's file was not given the name as it
        // stands, since it would match the prefix searched for here.
        EXPECT_FALSE(loaded.hasLeftovers());
        loaded.relaunch();
        // Covers the second name too, whose capitals the leftover check doesn't match: a file
        // skipped by the read would leave the item missing here.
        ASSERT_TRUE(loaded.item(name));
        EXPECT_EQ(loaded.item(name)->id, pingID);
    }
}

TEST(RepoFilesV3Saving, ASaveKilledAtAnyStepKeepsIdsAndFormerPaths)
{
    // Two requests and a folder renamed, killed at each file operation of the save, then read
    // as the next start reads: every item keeps its id, and a renamed one its former path.
    const std::string folder = "postman/collections/Shop";
    // Never saved to. Every run works on a copy of this space and its local folder, so all runs
    // start from the same files and the same ids.
    ShopSpace first;
    const std::map<std::string, std::string> renames {{"Ping", "Pong"}, {"Users", "People"}, {"Get user", "Fetch user"}};
    std::map<std::string, std::string> ids;   // old name -> id
    for (const auto& [from, to] : renames)
        ids[from] = first.item(from)->id;
    // Takes the shop by value and returns it changed, so the parsed collection stays as read. Each
    // name is looked up before it is replaced, and Get user is renamed along with the folder
    // around it.
    const auto renamed = [&](Collection shop) {
        std::function<void(std::vector<Item>&)> walk = [&](std::vector<Item>& items) {
            for (auto& item : items) {
                if (const auto to = renames.find(item.name); to != renames.end())
                    item.name = to->second;
                if (item.children)
                    walk(*item.children);
            }
        };
        walk(shop.items);
        return shop;
    };

    // If run 0 counts 12 calls, the loop goes on from 1 to 13. Runs 1 to 12 must each be killed,
    // and run 13 must finish, which shows that the count covers the whole save.
    std::size_t calls = 0;
    // Run 0 saves whole and counts the calls; then the save is killed at each of them.
    for (std::size_t k = 0; k == 0 || k <= calls + 1; ++k) {
        SCOPED_TRACE("killed at call " + std::to_string(k));
        SpaceFolder run;
        const fs::path root = run.root();
        const fs::path local = run.local();
        fs::copy(first.space.root(), root, fs::copy_options::recursive);
        // The local folder is there only if something has written to it, and copying a missing one
        // would throw.
        if (fs::exists(first.space.local()))
            fs::copy(first.space.local(), local, fs::copy_options::recursive);

        DyingOperations dying;
        bool killed = false;
        {
            RepoFiles files(root, {folder}, local, dying);
            files.markRead();
            const auto parsed = files.read(files.diskSnapshot(), {});
            // Armed after the read, so that k points at a call of the save and not at one made
            // while opening the space.
            dying.arm(k);
            try {
                files.save(renamed(*collectionNamed(parsed.collections, "Shop")));
            } catch (const Crash&) {
                killed = true;
            }
        }
        if (k == 0) {
            ASSERT_FALSE(killed);
            calls = dying.calls();
            // A low count would mean the save hardly goes through these operations, and the runs
            // that follow would prove little.
            ASSERT_GT(calls, 10u);
            continue;
        }
        EXPECT_EQ(killed, k <= calls);

        // A store with the usual file operations, as after a restart. Reading the space has to
        // finish or undo whatever the killed save left.
        RepoFiles next(root, {folder}, local);
        next.markRead();
        const auto parsed = next.read(next.diskSnapshot(), {});
        const Collection* shop = collectionNamed(parsed.collections, "Shop");
        ASSERT_TRUE(shop);
        EXPECT_TRUE(parsed.broken.empty());
        // The folder is old or new as a whole; either way every item has its id.
        const bool saved = fs::exists(root / folder / "Pong.request.yaml");
        for (const auto& [from, to] : renames) {
            SCOPED_TRACE(from);
            const std::string& name = saved ? to : from;
            const Item* item = nullptr;
            std::function<void(const std::vector<Item>&)> find = [&](const std::vector<Item>& items) {
                for (const auto& each : items) {
                    if (each.name == name)
                        item = &each;
                    if (each.children)
                        find(*each.children);
                }
            };
            find(shop->items);
            ASSERT_TRUE(item);
            EXPECT_EQ(item->id, ids.at(from));
        }
        if (saved) {
            ASSERT_TRUE(next.formerPaths().contains(folder));
            EXPECT_EQ(next.formerPaths().at(folder).at("Ping.request.yaml"), ids.at("Ping"));
            // A renamed folder is recorded under its old path with a slash at the end, which sets
            // it apart from a request's file.
            EXPECT_EQ(next.formerPaths().at(folder).at("Users/"), ids.at("Users"));
        }
        // No record of a save in progress may outlast the next start, whether the save was killed
        // or ran to its end.
        EXPECT_FALSE(fs::exists(local / "saving.json"));
        for (const auto& entry : fs::recursive_directory_iterator(root / folder))
            EXPECT_FALSE(entry.path().filename().string().starts_with(".kelvortrevix-")) << entry.path();
    }
}

namespace {

// Every file below a folder by relative path, ".git" left out.
std::map<std::string, std::string> filesBelow(const fs::path& folder)
{
    // A missing folder gives an empty map, the same as an empty one, so a local folder that was
    // never created can be compared too. Empty directories don't show up in the result.
    std::map<std::string, std::string> files;
    if (!fs::exists(folder))
        return files;
    // The loop is written out because the iterator itself is needed to keep it from descending
    // into .git.
    for (auto entry = fs::recursive_directory_iterator(folder); entry != fs::recursive_directory_iterator(); ++entry) {
        if (entry->path().filename() == ".git") {
            entry.disable_recursion_pending();
            continue;
        }
        if (entry->is_regular_file())
            files[fs::relative(entry->path(), folder).string()] = KtTest::GitSandbox::read(entry->path());
    }
    return files;
}

// Edits of the shop a save plans differently: a changed file, moves with their records, a
// duplicate whose files are copied.
struct ShopEdit {
    std::string name;
    // Works on its own copy of the collection and returns it edited. The store is passed for edits
    // that must be announced to it before the save, as the duplicate is.
    std::function<Collection(Collection, RepoFiles&)> apply;
};

// Order and names both matter to the tests below: some take the rename as the entry at index 1,
// others look an edit up by its name.
std::vector<ShopEdit> shopEdits()
{
    return {
        {"one field",
         [](Collection shop, RepoFiles&) {
             itemNamed(shop.items, "Ping")->request->url.setRaw("https://shop.example/health");
             return shop;
         }},
        {"renamed request and folder",
         [](Collection shop, RepoFiles&) {
             itemNamed(shop.items, "Ping")->name = "Pong";
             itemNamed(shop.items, "Users")->name = "People";
             return shop;
         }},
        {"a value kept on this computer",
         [](Collection shop, RepoFiles&) {
             itemNamed(shop.items, "Users")->variables = {KeyValue("zone", "north")};
             return shop;
         }},
        {"duplicated request",
         [](Collection shop, RepoFiles& files) {
             Item copy = *itemNamed(shop.items, "Ping");
             copy.id = "ping-copy";
             copy.name = "Ping copy";
             // Links the copy's id to the original's, so the store knows whose files to copy. It
             // comes before the push_back, which moves copy away and may move the other items in
             // memory.
             files.addPendingCopies({{copy.id, itemNamed(shop.items, "Ping")->id}}, shop.id);
             shop.items.push_back(std::move(copy));
             return shop;
         }},
    };
}

} // namespace

TEST(RepoFilesV3Saving, AStagedSaveWritesWhatThePlainSaveWrites)
{
    // Each edit saved once as one step and once planned, prepared and then committed, in copies
    // of one space: the same bytes in the space and in the local records, the same last-read
    // state, and the committing save wrote none of those files itself.
    const std::string folder = "postman/collections/Shop";
    ShopSpace first;
    for (const auto& edit : shopEdits()) {
        SCOPED_TRACE(edit.name);
        std::map<std::string, std::string> plainSpace, plainLocal, plainPaths;
        CollectionV3::FolderFiles plainKnown;
        // The plain run comes first and fills the plain variables; the staged run is then compared
        // with them.
        for (const bool staged : {false, true}) {
            SCOPED_TRACE(staged ? "staged" : "plain");
            SpaceFolder run;
            fs::copy(first.space.root(), run.root(), fs::copy_options::recursive);
            if (fs::exists(first.space.local()))
                fs::copy(first.space.local(), run.local(), fs::copy_options::recursive);
            CountingOperations counting(run.root().parent_path());   // the space and its local folder
            RepoFiles files(run.root(), {folder}, run.local(), counting);
            files.markRead();
            // The read's result is a temporary and the pointer goes into it. apply takes its
            // collection by value, so the copy is made while that temporary still exists.
            const Collection edited = edit.apply(*collectionNamed(files.read(files.diskSnapshot(), {}).collections, "Shop"), files);
            if (staged) {
                // The three steps of a staged save: stageV3 plans it, prepare does the file work
                // ahead, and save with the staging commits it. The same edited collection has to
                // be passed to the first and the last.
                V3SaveStaging staging;
                ASSERT_TRUE(files.stageV3(edited, staging));
                staging.prepare();
                ASSERT_TRUE(staging.prepared);
                // Forgets what planning and preparing wrote, so that the count below is of the
                // commit alone.
                counting.written.clear();
                files.save(edited, &staging);
                EXPECT_EQ(counting.contentsWritten(), 0U) << "the save wrote files itself";
            } else {
                files.save(edited);
            }
            const auto& known = files.known().at(folder);
            ASSERT_TRUE(known.folder);
            // Holds for both ways of saving: once the collection is saved, its announced copies
            // are used up.
            EXPECT_FALSE(files.pendingCopies().contains(edited.id));
            if (!staged) {
                plainSpace = filesBelow(run.root());
                plainLocal = filesBelow(run.local());
                plainKnown = *known.folder;
                plainPaths = known.itemPaths;
                continue;
            }
            EXPECT_EQ(filesBelow(run.root()), plainSpace);
            EXPECT_EQ(filesBelow(run.local()), plainLocal);
            EXPECT_EQ(*known.folder, plainKnown);
            EXPECT_EQ(known.itemPaths, plainPaths);
            // Two saves that both did nothing would agree as well, so one side must differ from
            // the starting space. Either one will do, because a value kept on this computer
            // changes the local files only.
            EXPECT_TRUE(plainSpace != filesBelow(first.space.root()) || plainLocal != filesBelow(first.space.local()))
                << "the edit was saved";
        }
    }
}

TEST(RepoFilesV3Saving, AFileChangedAfterAStagedSaveWasPlannedStopsIt)
{
    // Changed before the worker compared it or after: the save is refused for that file as an
    // unplanned save is, and nothing is left behind.
    const std::string folder = "postman/collections/Shop";
    struct Case {
        std::string name;
        std::string edit;   // of shopEdits()
        std::string file;   // written by someone else
        bool beforePrepare;
    };
    // The first two differ only in when the file changes. In the third the request itself isn't
    // edited, but it moves because its folder Users becomes People.
    const std::vector<Case> cases {
        {"edited before the worker read it", "one field", "Ping.request.yaml", true},
        {"edited after the worker read it", "one field", "Ping.request.yaml", false},
        {"a moved file edited after the worker read it", "renamed request and folder", "Users/Get user.request.yaml", false},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        ShopSpace loaded;
        const auto edits = shopEdits();
        const auto edit = std::find_if(edits.begin(), edits.end(), [&](const ShopEdit& each) { return each.name == test.edit; });
        ASSERT_NE(edit, edits.end());
        const Collection edited = edit->apply(loaded.shop, *loaded.files);
        const auto before = filesBelow(loaded.space.root() / folder);
        const std::string theirs = "$kind: http-request\nurl: https://theirs.example/a-longer-url\n";
        {
            V3SaveStaging staging;
            ASSERT_TRUE(loaded.files->stageV3(edited, staging));
            if (test.beforePrepare)
                loaded.space.write(folder + "/" + test.file, theirs);
            staging.prepare();
            if (!test.beforePrepare)
                loaded.space.write(folder + "/" + test.file, theirs);
            try {
                loaded.files->save(edited, &staging);
                ADD_FAILURE() << "saved over a changed file";
            } catch (const RepoFiles::ChangedOnDisk& error) {
                EXPECT_EQ(error.path, folder + "/" + test.file);
            }
        }
        // The folder as it was, with their text in the one file. As the whole map is compared, an
        // extra file, a missing one or a half-done move shows up too.
        auto expected = before;
        expected[test.file] = theirs;
        EXPECT_EQ(filesBelow(loaded.space.root() / folder), expected);
        EXPECT_FALSE(loaded.hasLeftovers());
    }

    // A file made meanwhile where the rename goes: the save plans again around it, as a save
    // planned then would, and their file stays theirs.
    ShopSpace loaded;
    // The rename of Ping to Pong and of Users to People; their new file takes the name Pong needs.
    const Collection renamed = shopEdits().at(1).apply(loaded.shop, *loaded.files);
    const std::string theirs = "$kind: http-request\nurl: https://theirs.example/\n";
    {
        V3SaveStaging staging;
        ASSERT_TRUE(loaded.files->stageV3(renamed, staging));
        staging.prepare();
        loaded.space.write(folder + "/Pong.request.yaml", theirs);
        // No refusal this time: the file in the way was not there when the store last read, so it
        // is a taken name and not a change to a file the save knows.
        loaded.files->save(renamed, &staging);
    }
    EXPECT_EQ(loaded.space.read(folder + "/Pong.request.yaml"), theirs);
    EXPECT_FALSE(loaded.space.exists(folder + "/Ping.request.yaml"));
    // Ours gets the next free name, Pong-1, and still has the url of Ping.
    EXPECT_NE(loaded.space.read(folder + "/Pong-1.request.yaml").find("url: https://shop.example/ping"), std::string::npos);
    EXPECT_FALSE(loaded.hasLeftovers());
}

TEST(RepoFilesV3Saving, AStagedSaveNotTakenLeavesNothingBehind)
{
    // Prepared, then dropped (a newer edit came first): the folder and the local records as
    // they were, no staging folder, no record file written ahead.
    ShopSpace loaded;
    // Taken once before the loop. Each edit starts from an untouched copy of loaded.shop and its
    // staging is dropped at the end of the round, so no edit adds to the one before.
    const auto space = filesBelow(loaded.space.root());
    const auto local = filesBelow(loaded.space.local());
    for (const auto& edit : shopEdits()) {
        SCOPED_TRACE(edit.name);
        V3SaveStaging staging;
        ASSERT_TRUE(loaded.files->stageV3(edit.apply(loaded.shop, *loaded.files), staging));
        staging.prepare();
        ASSERT_TRUE(staging.prepared);
        // Makes sure there was something to remove: either temporary files in the space or a
        // change in the local folder, depending on what the edit needs. Otherwise the checks after
        // the loop would pass without meaning.
        EXPECT_TRUE(loaded.hasLeftovers() || filesBelow(loaded.space.local()) != local) << "nothing made ahead";
    }
    EXPECT_FALSE(loaded.hasLeftovers());
    EXPECT_EQ(filesBelow(loaded.space.root()), space);
    EXPECT_EQ(filesBelow(loaded.space.local()), local);
    EXPECT_EQ(loaded.space.git({"status", "--porcelain"}), "");
}

TEST(RepoFilesV3Saving, AStagedSaveKilledAtAnyStepLeavesTheFolderOldOrNew)
{
    // The rename planned and killed at each file operation of its preparing, then of its
    // commit, then read as the next start reads: the folder and its records as before or as
    // after, each item with its id, nothing left behind.
    const std::string folder = "postman/collections/Shop";
    ShopSpace first;
    const auto edits = shopEdits();
    const ShopEdit& rename = edits.at(1);
    // The two states allowed after a kill are taken beforehand: old from the untouched space,
    // saved from a plain save of the same edit.
    const auto old = filesBelow(first.space.root() / folder);
    std::map<std::string, std::string> saved;
    {
        SpaceFolder run;
        fs::copy(first.space.root(), run.root(), fs::copy_options::recursive);
        RepoFiles files(run.root(), {folder}, run.local());
        files.markRead();
        files.save(rename.apply(*collectionNamed(files.read(files.diskSnapshot(), {}).collections, "Shop"), files));
        saved = filesBelow(run.root() / folder);
    }
    // One pass kills the preparing, the other the commit. calls starts again at zero for each,
    // since the two make different numbers of file operations.
    for (const bool inCommit : {false, true}) {
        std::size_t calls = 0;
        for (std::size_t k = 0; k == 0 || k <= calls + 1; ++k) {
            SCOPED_TRACE(std::string(inCommit ? "commit" : "preparing") + " killed at call " + std::to_string(k));
            SpaceFolder run;
            fs::copy(first.space.root(), run.root(), fs::copy_options::recursive);
            if (fs::exists(first.space.local()))
                fs::copy(first.space.local(), run.local(), fs::copy_options::recursive);
            // Declared outside the block below, so it is still there when the staging is destroyed
            // and tries to remove its files.
            DyingOperations dying;
            bool killed = false;
            {
                RepoFiles files(run.root(), {folder}, run.local(), dying);
                files.markRead();
                const Collection edited = rename.apply(*collectionNamed(files.read(files.diskSnapshot(), {}).collections, "Shop"), files);
                V3SaveStaging staging;
                ASSERT_TRUE(files.stageV3(edited, staging));
                if (!inCommit)
                    dying.arm(k);
                staging.prepare();
                // Read before the save runs, so that only the calls of the preparing are counted.
                if (!inCommit && k == 0)
                    calls = dying.calls();
                // prepare isn't wrapped in a try, so whether it was hit is told from the count:
                // with k at 3, three or more calls mean it died. The save is then skipped, as a
                // dead process wouldn't get to it.
                killed = !inCommit && k > 0 && dying.calls() >= k;
                if (!killed) {
                    if (inCommit)
                        dying.arm(k);
                    // Needed in both passes: if preparing makes 8 calls, run 9 gets through it
                    // with the operations still armed, and the crash can then come in the save.
                    try {
                        files.save(edited, &staging);
                    } catch (const Crash&) {
                        killed = true;
                    }
                    if (inCommit && k == 0)
                        calls = dying.calls();
                }
                // Killed, the process does nothing more: the staging's own removal dies too.
            }
            if (k == 0) {
                ASSERT_FALSE(killed);
                // The counting run must finish whole and make more than two calls, or there would
                // be too few steps to kill at.
                ASSERT_GT(calls, 2U);
                continue;
            }
            RepoFiles next(run.root(), {folder}, run.local());
            next.markRead();
            const auto parsed = next.read(next.diskSnapshot(), {});
            const Collection* shop = collectionNamed(parsed.collections, "Shop");
            ASSERT_TRUE(shop);
            EXPECT_TRUE(parsed.broken.empty());
            const auto now = filesBelow(run.root() / folder);
            // Compares every path and its contents, so a folder with only part of the renames done
            // matches neither state.
            EXPECT_TRUE(now == old || now == saved);
            // The new files alone aren't enough: the record that ties Ping's former path to its id
            // must have come through with them.
            if (now == saved) {
                ASSERT_TRUE(next.formerPaths().contains(folder));
                EXPECT_EQ(next.formerPaths().at(folder).at("Ping.request.yaml"), first.item("Ping")->id);
            }
            for (const auto& entry : fs::recursive_directory_iterator(run.root() / folder))
                EXPECT_FALSE(entry.path().filename().string().starts_with(".kelvortrevix-")) << entry.path();
        }
    }
}
