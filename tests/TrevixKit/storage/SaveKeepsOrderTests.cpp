// A collection whose files hold no order numbers (written by hand, by another tool, by an
// older version or by a teammate) reads in name order. Saving one change keeps the order the
// user sees when the space is read again, and writes no more files than that takes: a file
// without an order number keeps none while its item keeps its place.
#include "RepoFilesSupport.h"
#include "WorkspaceFilesSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>

using namespace TrevixKit;
using namespace TrevixKit::Testing;
namespace fs = std::filesystem;

namespace {

// The name goes into the JSON unescaped, so it must hold no quotes or backslashes. "Alpha" gives
// the id "r-Alpha" and an address ending in "/Alpha". The text has no "seq" key, so a "seq" found
// in such a file later was put there by a save.
std::string requestFile(const std::string& name)
{
    return R"({"name": ")" + name + R"(", "id": "r-)" + name + R"(", "request": {"method": "GET", "url": {"raw": "http://127.0.0.1/)"
        + name + R"("}}})";
}

// Six requests and a folder of two, none with an order number.
template<typename Space>
void writeShop(const Space& space)
{
    // These are the same bytes that the MarkerFile test expects from spaceMarkerData().
    space.write("kelvortrevix.json", "{\n  \"format\" : 1\n}\n");
    space.write("collections/Shop/_collection.json", R"({"name": "Shop", "id": "shop"})");
    for (const char* name : {"Alpha", "Bravo", "Charlie", "Delta", "Echo", "Foxtrot"})
        space.write(std::string("collections/Shop/") + name + ".json", requestFile(name));
    // A folder keeps its own settings in _folder.json, so that is the file a save rewrites when
    // the folder itself takes an order number.
    space.write("collections/Shop/Zed/_folder.json", R"({"name": "Zed", "id": "f-zed"})");
    for (const char* name : {"One", "Two"})
        space.write(std::string("collections/Shop/Zed/") + name + ".json", requestFile(name));
}

// Every file below the collection's folder, by its path there.
std::map<std::string, std::string> filesOf(const fs::path& root)
{
    std::map<std::string, std::string> files;
    const fs::path folder = root / "collections/Shop";
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (!entry.is_regular_file())
            continue;
        // Binary mode leaves line ends untranslated, so the snapshots compare byte for byte.
        std::ifstream in(entry.path(), std::ios::binary);
        files[fs::relative(entry.path(), folder).string()] = std::string(std::istreambuf_iterator<char>(in), {});
    }
    return files;
}

// The files written, made or removed between two snapshots.
std::set<std::string> changedBetween(const std::map<std::string, std::string>& before, const std::map<std::string, std::string>& after)
{
    // A renamed item gives two entries, its old path as removed and its new one as made. A file
    // rewritten with the same bytes gives none; the test that must notice such writes counts them
    // with CountingOperations.
    std::set<std::string> changed;
    for (const auto& [path, bytes] : before) {
        const auto now = after.find(path);
        if (now == after.end() || now->second != bytes)
            changed.insert(path);
    }
    for (const auto& [path, bytes] : after) {
        if (!before.contains(path))
            changed.insert(path);
    }
    return changed;
}

// The tree as the sidebar lists it: "Zed/One" for a folder's child.
void outline(const std::vector<Item>& items, const std::string& prefix, std::vector<std::string>& into)
{
    // The order is that of the list in memory, not sorted here, and a folder's own line comes
    // before its children. That lets one comparison check both order and nesting.
    for (const auto& item : items) {
        into.push_back(prefix + item.name);
        if (item.children)
            outline(*item.children, prefix + item.name + "/", into);
    }
}

std::vector<std::string> outline(const Collection& collection)
{
    std::vector<std::string> lines;
    outline(collection.items, "", lines);
    return lines;
}

// Looks by id, so the tests don't depend on the order in which collections are loaded. The
// reference points into `loaded`, which must outlive it.
Collection& shop(WorkspaceFiles::Loaded& loaded)
{
    for (auto& collection : loaded.collections)
        if (collection.id == "shop")
            return collection;
    throw std::runtime_error("no Shop collection");
}

// Finds items inside folders too: the rows below reach "Two" in Zed by its bare name. The
// reference points into the collection's lists, so take it anew after an insertion or removal, and
// ask for the new name after a rename.
Item& named(Collection& collection, const std::string& name)
{
    Item* item = itemNamed(collection.items, name);
    if (!item)
        throw std::runtime_error("no item " + name);
    return *item;
}

// Name order at both levels: Zed sorts after Foxtrot, and One before Two.
const std::vector<std::string> shopOutline {"Alpha", "Bravo", "Charlie", "Delta", "Echo", "Foxtrot", "Zed", "Zed/One", "Zed/Two"};

// A plain text search for the quoted key, which would also match one in a nested object or a body.
// None of the requests written here holds such text elsewhere.
bool holdsSeq(const std::string& bytes)
{
    return bytes.find("\"seq\"") != std::string::npos;
}

} // namespace

TEST(SaveKeepsOrder, OneSaveInACollectionWithoutOrderNumbersKeepsTheOrderShown)
{
    struct Row {
        const char* name;
        std::function<void(Collection&)> change;
        std::set<std::string> written;       // files written, made or removed
        std::vector<std::string> unnumbered; // files still without an order number
    };
    // The seven files that change when the top level is numbered: six requests and Zed's settings.
    // Zed's children form a list of their own and aren't among them.
    const std::set<std::string> wholeTopLevel {"Alpha.json",  "Bravo.json",   "Charlie.json",    "Delta.json",
                                               "Echo.json",   "Foxtrot.json", "Zed/_folder.json"};
    // Takes the set by value, so each row extends a copy and wholeTopLevel stays at seven entries.
    const auto with = [](std::set<std::string> files, const std::string& more) {
        files.insert(more);
        return files;
    };
    // What decides a row is whether reading by name alone would still give the order shown. "Bravo
    // 2" still sorts between Alpha and Charlie, so no number is needed. "Zulu" would sort after
    // Zed although it is shown second, so the save numbers the whole list: seven paths, with
    // Bravo.json among them as removed, plus Zulu.json make eight.
    const Row rows[] = {
        {"an edit of one request in the middle",
         [](Collection& c) { named(c, "Charlie").request->url = RequestURL("http://127.0.0.1/changed"); },
         {"Charlie.json"},
         {"Charlie.json", "Bravo.json", "Delta.json"}},
        {"an edit inside a folder",
         [](Collection& c) { named(c, "Two").request->url = RequestURL("http://127.0.0.1/two"); },
         {"Zed/Two.json"},
         {"Zed/Two.json", "Zed/One.json"}},
        {"a rename that keeps its place by name",
         [](Collection& c) { named(c, "Bravo").name = "Bravo 2"; },
         {"Bravo.json", "Bravo 2.json"},
         {"Bravo 2.json", "Alpha.json", "Charlie.json"}},
        {"a rename that would sort last by name numbers its list",
         [](Collection& c) { named(c, "Bravo").name = "Zulu"; },
         with(wholeTopLevel, "Zulu.json"),
         {"Zed/One.json", "Zed/Two.json"}},
        {"a new request added at the end numbers its list",
         [](Collection& c) {
             // By name "Aardvark" would read first, but it was added last. A number for it alone
             // wouldn't help, since numbered files read ahead of those without, so the siblings
             // are numbered as well.
             c.items.push_back(request("r-new", "Aardvark"));
             c.fillSeq();
         },
         with(wholeTopLevel, "Aardvark.json"),
         {"Zed/One.json"}},
        {"a copy placed where its name sorts is written alone, without a number",
         [](Collection& c) {
             auto at = std::find_if(c.items.begin(), c.items.end(), [](const Item& i) { return i.name == "Charlie"; });
             Item copy = request("r-copy", "Charlie Copy");
             // Both neighbours have a number in memory although their files hold none, because
             // loading completes the numbers. The copy takes the midpoint between Charlie and
             // Delta, where its name sorts too, so its file can do without one.
             copy.seq = (*at->seq + *std::next(at)->seq) / 2;
             c.items.insert(std::next(at), std::move(copy));
         },
         {"Charlie Copy.json"},
         {"Charlie Copy.json", "Charlie.json", "Delta.json"}},
        {"a request moved to the front takes a number alone",
         [](Collection& c) {
             // The item is moved out before its emptied slot is erased; `at` is invalid after the
             // erase and isn't used again.
             auto at = std::find_if(c.items.begin(), c.items.end(), [](const Item& i) { return i.name == "Echo"; });
             Item moved = std::move(*at);
             c.items.erase(at);
             // The old number belongs to the fifth place. With it cleared, fillSeq() gives the
             // item one that fits the front. Numbered files read ahead of those without, so this
             // single number is enough and the siblings' files stay as they were.
             moved.seq.reset();
             c.items.insert(c.items.begin(), std::move(moved));
             c.fillSeq();
         },
         {"Echo.json"},
         {"Alpha.json", "Foxtrot.json"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // A new space for each row, so no row sees files an earlier one changed.
        SpaceFolder space;
        writeShop(space);
        const auto before = filesOf(space.root());
        std::vector<std::string> shown;
        {
            WorkspaceFiles store(space.root(), space.local(), std::make_shared<MemorySecretStore>());
            auto loaded = store.load();
            Collection& collection = shop(loaded);
            // Confirms the starting order before the change; otherwise a row could pass with a
            // list that was wrong from the start.
            ASSERT_EQ(outline(collection), shopOutline);
            row.change(collection);
            // Taken after the change but before the save, so the expectation is what the user saw
            // and not what the save may have made of the collection.
            shown = outline(collection);
            store.save(collection, false);
        }
        const auto after = filesOf(space.root());
        EXPECT_EQ(changedBetween(before, after), row.written);
        // at() throws when the file is missing, so a file that was never written can't pass as one
        // without a number.
        for (const auto& file : row.unnumbered)
            EXPECT_FALSE(holdsSeq(after.at(file))) << file;

        // A second store knows only what the files hold; nothing the first one remembered can hide
        // a wrong order on disk.
        WorkspaceFiles again(space.root(), space.local(), std::make_shared<MemorySecretStore>());
        auto reread = again.load();
        EXPECT_EQ(outline(shop(reread)), shown);
    }
}

// A request moved in from another collection, placed where its name sorts, is new to the list's
// files as a copy is: written alone without a number, and so again when it is next edited.
TEST(SaveKeepsOrder, ARequestMovedInWhereItsNameSortsIsWrittenAloneWithoutANumber)
{
    struct Row {
        const char* name;
        const char* sourceFile;   // the moved request's file in its former collection
    };
    // The number from the former collection must not reach the new file. The second row is the
    // hard case: the item arrives with 2500, the very number it takes here, so comparing old and
    // new numbers can't tell that the file needs none.
    const Row rows[] = {
        {"from a collection with order numbers",
         R"({"name": "Bravo 2", "id": "r-moved", "seq": 1000, "request": {"method": "GET", "url": {"raw": "http://127.0.0.1/"}}})"},
        {"from a collection with order numbers, holding the number it takes here",
         R"({"name": "Bravo 2", "id": "r-moved", "seq": 2500, "request": {"method": "GET", "url": {"raw": "http://127.0.0.1/"}}})"},
        {"from another collection without them",
         R"({"name": "Bravo 2", "id": "r-moved", "request": {"method": "GET", "url": {"raw": "http://127.0.0.1/"}}})"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        SpaceFolder space;
        writeShop(space);
        space.write("collections/Other/_collection.json", R"({"name": "Other", "id": "other"})");
        space.write("collections/Other/Bravo 2.json", row.sourceFile);
        WorkspaceFiles store(space.root(), space.local(), std::make_shared<MemorySecretStore>());
        auto loaded = store.load();
        Collection& collection = shop(loaded);
        // Both references point into loaded.collections, so nothing may be added to or removed
        // from that vector while they are in use.
        Collection& other = loaded.collections.at(0).id == "other" ? loaded.collections.at(0) : loaded.collections.at(1);
        ASSERT_EQ(other.id, "other");
        auto moved = other.remove("r-moved");
        ASSERT_TRUE(moved);
        // A number counts only within its own list, so the one from Other is cleared before the
        // item is placed.
        moved->seq.reset();
        // No parent means the top level, and Charlie's id puts the item in front of Charlie: after
        // Bravo, just where "Bravo 2" sorts by name.
        ASSERT_TRUE(collection.insert(std::move(*moved), Collection::Place {std::nullopt, named(collection, "Charlie").id}));
        const std::vector<std::string> shown = outline(collection);

        auto before = filesOf(space.root());
        // The receiving collection is saved first, so the request has a file there before Other's
        // save removes the old one. The snapshots cover Shop's folder only; the removal in Other
        // is checked at the end.
        store.save(collection, false);
        store.save(other, false);
        auto after = filesOf(space.root());
        EXPECT_EQ(changedBetween(before, after), std::set<std::string> {"Bravo 2.json"});
        EXPECT_FALSE(holdsSeq(after.at("Bravo 2.json")));

        // The item now has a number in memory while its file has none. The next save must still
        // leave it out, or every later edit would bring order numbers into the files.
        collection.updateItem("r-moved", [](Item& item) { item.request->url = RequestURL("http://127.0.0.1/edited"); });
        before = std::move(after);
        store.save(collection, false);
        after = filesOf(space.root());
        EXPECT_EQ(changedBetween(before, after), std::set<std::string> {"Bravo 2.json"});
        EXPECT_FALSE(holdsSeq(after.at("Bravo 2.json")));

        WorkspaceFiles again(space.root(), space.local(), std::make_shared<MemorySecretStore>());
        auto reread = again.load();
        EXPECT_EQ(outline(shop(reread)), shown);
        EXPECT_FALSE(space.exists("collections/Other/Bravo 2.json"));
    }
}

// Numbering a list touches that list only, and once numbered a save writes the edited file alone.
TEST(SaveKeepsOrder, OnlyTheListThatWouldReadBackOtherwiseIsNumbered)
{
    SpaceFolder space;
    writeShop(space);
    const std::string alpha = space.read("collections/Shop/Alpha.json");
    {
        WorkspaceFiles store(space.root(), space.local(), std::make_shared<MemorySecretStore>());
        auto loaded = store.load();
        Collection& collection = shop(loaded);
        // Zulu is shown before Two but would read after it by name, so Zed's list has to be
        // numbered. The top level still reads in the same order and must keep its bytes.
        named(collection, "One").name = "Zulu";
        store.save(collection, false);
        EXPECT_EQ(space.read("collections/Shop/Alpha.json"), alpha);
        EXPECT_TRUE(holdsSeq(space.read("collections/Shop/Zed/Two.json")));

        // The same store's next save writes the edited file alone.
        named(collection, "Zulu").request->url = RequestURL("http://127.0.0.1/zulu");
        const auto before = filesOf(space.root());
        store.save(collection, false);
        EXPECT_EQ(changedBetween(before, filesOf(space.root())), std::set<std::string> {"Zed/Zulu.json"});
    }

    // Counts the contents written, so it also notices a sibling rewritten with equal bytes, which
    // a comparison of snapshots would miss.
    CountingOperations counting(space.root());
    WorkspaceFiles next(space.root(), space.local(), std::make_shared<MemorySecretStore>(), std::nullopt, counting);
    auto reread = next.load();
    Collection& saved = shop(reread);
    // By name Two would come before Zulu; only the numbers now in both files keep Zulu first.
    EXPECT_EQ(outline(saved), (std::vector<std::string> {"Alpha", "Bravo", "Charlie", "Delta", "Echo", "Foxtrot", "Zed",
                                                         "Zed/Zulu", "Zed/Two"}));
    named(saved, "Two").request->url = RequestURL("http://127.0.0.1/two");
    next.save(saved, false);
    // The count starts before the load, so it also shows that reading the space wrote nothing.
    EXPECT_EQ(counting.contentsWritten(), 1u);
}

// A sibling changed on disk since it was read is never overwritten by the numbering.
TEST(SaveKeepsOrder, ASiblingChangedOnDiskIsNotOverwritten)
{
    SpaceFolder space;
    writeShop(space);
    WorkspaceFiles store(space.root(), space.local(), std::make_shared<MemorySecretStore>());
    auto loaded = store.load();
    Collection& collection = shop(loaded);
    const std::string outside = R"({"name": "Delta", "id": "r-Delta", "request": {"method": "POST"}})";
    // Written after the load, so the store's knowledge of Delta.json is out of date. Before the
    // load, this text would simply be what was read and there would be nothing to refuse.
    space.write("collections/Shop/Delta.json", outside);
    // Forces the whole top level to be numbered, which makes the save want to write Delta.json
    // although Delta itself wasn't edited.
    named(collection, "Bravo").name = "Zulu";
    try {
        store.save(collection, false);
        ADD_FAILURE() << "the save numbered a file changed on disk";
    } catch (const WorkspaceFiles::ChangedOnDisk& error) {
        // The error names the file by its path from the space's root, and names only the one that
        // differs.
        EXPECT_EQ(error.paths, (std::vector<std::string> {"collections/Shop/Delta.json"}));
    }
    EXPECT_EQ(space.read("collections/Shop/Delta.json"), outside);
}

// A teammate's files in a shared folder: renaming one item writes that item's file alone,
// without an order number it did not have, and reading again shows the same order.
TEST(SaveKeepsOrder, RenamingInATeamFolderWritesOnlyThatFile)
{
    TeamSpace team;
    writeShop(team);
    // With everything committed, git status lists just what the save did.
    team.commitAll();
    WorkspaceFiles store(team.root(), team.local(), std::make_shared<MemorySecretStore>());
    auto loaded = store.load();
    Collection& collection = shop(loaded);
    // "Deltas" still sorts between Charlie and Echo, and "Ones" before Two, so neither list needs
    // numbers.
    named(collection, "Delta").name = "Deltas";
    named(collection, "One").name = "Ones";
    store.save(collection, false);
    std::set<std::string> status;
    // Untracked files are asked for one by one, since git may otherwise sum up a new directory in
    // a single line.
    std::istringstream lines(team.git({"status", "--porcelain", "--untracked-files=all"}));
    for (std::string line; std::getline(lines, line);)
        status.insert(line);
    EXPECT_EQ(status, (std::set<std::string> {" D collections/Shop/Delta.json", " D collections/Shop/Zed/One.json",
                                              "?? collections/Shop/Deltas.json", "?? collections/Shop/Zed/Ones.json"}));
    EXPECT_FALSE(holdsSeq(team.read("collections/Shop/Deltas.json")));
    EXPECT_FALSE(holdsSeq(team.read("collections/Shop/Zed/Ones.json")));

    WorkspaceFiles again(team.root(), team.local(), std::make_shared<MemorySecretStore>());
    auto reread = again.load();
    EXPECT_EQ(outline(shop(reread)), (std::vector<std::string> {"Alpha", "Bravo", "Charlie", "Deltas", "Echo", "Foxtrot", "Zed",
                                                                "Zed/Ones", "Zed/Two"}));
}
