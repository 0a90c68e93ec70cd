// Item files, histories and field rows of a code repository of which the space shows chosen
// files: a Collection v2.1 file, a Collection v3 folder and an environment file, in real git.
#include "../support/GitModelFixture.h"

#include <gtest/gtest.h>

using namespace KelvorTrevix;
using namespace KelvorTrevix::Testing;
using namespace std::chrono_literals;
using TrevixKit::FieldChange;
using TrevixKit::ItemChange;
namespace fs = std::filesystem;

namespace {

// List's URL is the start of Create's, so an edit meant for List alone searches for the URL with
// both its quotes. The items carry no ids here, which is why the tests look ids up by name.
const char* const ordersJSON = R"({"info": {"_postman_id": "orders-id", "name": "Orders",
 "schema": "https://schema.getpostman.com/json/collection/v2.1.0/collection.json"},
 "item": [{"name": "List", "request": {"method": "GET", "url": "https://shop.example/orders"}},
          {"name": "Create", "request": {"method": "POST", "url": "https://shop.example/orders/new"}}]}
)";

// The text "shop.example" occurs once in this file, so replacing its first occurrence changes the
// value of host and nothing else.
const char* const stagingJSON = R"({"id": "staging-id", "name": "Staging", "_postman_variable_scope": "environment",
 "values": [{"key": "host", "value": "shop.example", "enabled": true}]}
)";

// Both paths are relative to the repository's root, the form in which change rows and item files
// give them. pingFile is built from shopFolder when the program starts, and globals of one source
// file are set in the order they are written, so shopFolder has to stay first.
const std::string shopFolder = "postman/collections/Shop";
const std::string pingFile = shopFolder + "/Ping.request.yaml";

// Repoints the harness at a code repository with source files beside the chosen ones.
void makeCodeRepository(GitHarness& harness)
{
    // Must run before the harness is started, because it replaces the folder, the space and the
    // store the models are started with. src/main.c is committed too but is not among the chosen
    // files, so the tests can make a commit that touches none of them.
    const fs::path root = harness.home.folder("code");
    harness.run(root, {"init", "-q", "-b", "main"});
    harness.write(root / "src/main.c", "int main(void) { return 0; }\n");
    harness.write(root / "orders.json", ordersJSON);
    harness.write(root / "staging.json", stagingJSON);
    harness.write(root / shopFolder / ".resources/definition.yaml", "$kind: collection\nname: Shop\n");
    // The name in the file, "Ping request", differs from the file's own name, "Ping", so a test
    // that expects the first one shows that the content was read.
    harness.write(root / pingFile, "$kind: http-request\nname: Ping request\nmethod: GET\nurl: https://shop.example/ping\norder: 1\n");
    // All files go into the single commit "Start", so the working copy begins without changes and
    // each chosen file has exactly one commit that the histories can count on.
    harness.run(root, {"add", "-A"});
    harness.run(root, {"commit", "-q", "-m", "Start"});
    // replaceIn and commitAll work in harness.folder, so from here on they reach this repository
    // and not the one the fixture made.
    harness.folder = root;
    harness.space = Space {"7d1c5e0e-0000-4000-8000-0000000000a1", root.string(),
                           std::vector<std::string> {"orders.json", shopFolder, "staging.json"}};
    // Built after harness.space is set, since it takes the data folder and the list of chosen
    // files from there. A store without that list would not be limited to the chosen files.
    harness.store = std::make_shared<TrevixKit::WorkspaceFiles>(root, harness.space.dataFolder(), harness.secrets, harness.space.files);
}

GitModel& started(GitHarness& harness)
{
    // The state is checked with EXPECT because an ASSERT returns without a value, which a function
    // returning a reference cannot do. A wrong state is therefore reported, and the test goes on.
    GitModel& git = harness.startAndRead();
    EXPECT_EQ(git.state.get(), GitModel::State::ready);
    return git;
}

void refresh(GitHarness& harness)
{
    // Drives the executor until the read has ended, so rows, status and commits can be compared on
    // the next line without waiting.
    KelvorPlatform::runToCompletion(harness.executor, harness.git().refresh(false));
}

void replaceIn(GitHarness& harness, const std::string& path, const std::string& from, const std::string& to)
{
    auto text = harness.read(harness.folder / path);
    // Only the first occurrence is replaced. If the text is missing, the ASSERT leaves this helper
    // before anything is written; the calling test goes on with the failure recorded.
    const auto at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
    harness.write(harness.folder / path, text);
}

void commitAll(GitHarness& harness, const std::string& message)
{
    // "add -A" takes in new, changed and deleted files alike, including those the application
    // saved earlier. The refresh comes last because the commit is made behind the model's back,
    // and histories are kept under the HEAD the model knows.
    harness.run(harness.folder, {"add", "-A"});
    harness.run(harness.folder, {"commit", "-q", "-m", message});
    refresh(harness);
}

const TrevixKit::Collection& named(AppModel& app, const std::string& name)
{
    // The result refers to an element of the application's list, so callers copy the id or use it
    // at once, before the list can change. A missing name throws, which ends the test with the
    // name in its message.
    for (const auto& collection : app.collections.get()) {
        if (collection.name == name)
            return collection;
    }
    throw std::runtime_error("no collection " + name);
}

std::string itemID(AppModel& app, const std::string& collection, const std::string& name)
{
    // Looks only at the collection's top level, not inside folders, and takes the first item of
    // that name. That is enough here, as Orders and Shop keep their requests at the top.
    for (const auto& item : named(app, collection).items) {
        if (item.name == name)
            return item.id;
    }
    throw std::runtime_error("no item " + name);
}

bool hasChange(const std::vector<FieldChange>& changes, const std::string& before, const std::string& after)
{
    // Both sides must be present, so a field that was only added or only removed never matches.
    // The texts are searched for inside the values: "shop.example" and "staging.shop.example"
    // match a host that went from the one to the other.
    return std::ranges::any_of(changes, [&](const FieldChange& change) {
        return change.before && change.after && change.before->find(before) != std::string::npos
            && change.after->find(after) != std::string::npos;
    });
}

} // namespace

TEST(GitModelItemFiles, FieldRowsOfItemChanges)
{
    // The same URL change is given to three of the cases, so the differences between their rows
    // come from the kind of item and its new or deleted mark alone.
    const FieldChange url {"url", "URL", "https://a.example", "https://b.example", {}};
    struct Case {
        ItemChange change;
        std::vector<FieldChange> rows;
    };
    // A new request gives a single row under its own id with the method as the after value, and
    // its URL change is dropped; a deleted one has the method as the before value. For a changed
    // folder, the item's id and the field's id are joined, "f1" and "url" giving "f1/url".
    const std::vector<Case> cases {
        {{"r1", ItemChange::Kind::request, "List", "GET", true, false, {url}}, {{"r1", "List \u00B7 New", std::nullopt, "GET", {}}}},
        {{"r1", ItemChange::Kind::request, "List", "GET", false, true, {}}, {{"r1", "List \u00B7 Deleted", "GET", std::nullopt, {}}}},
        {{"f1", ItemChange::Kind::folder, "Admin", std::nullopt, false, false, {url}},
         {{"f1/url", "Admin \u00B7 URL", url.before, url.after, {}}}},
        // The collection's own fields carry no prefix, and a new collection shows its fields.
        {{"c1", ItemChange::Kind::collection, "Orders", std::nullopt, true, false, {url}}, {{"c1/url", "URL", url.before, url.after, {}}}},
    };
    for (const auto& test : cases)
        EXPECT_EQ(GitModel::fieldRows(test.change), test.rows) << test.change.name;
}

TEST(GitModelItemFiles, ItemFilesOfBothLayouts)
{
    {
        GitHarness harness;
        GitModel& git = started(harness);
        EXPECT_EQ(git.itemFile("r1"), std::optional(harness.pathOf("r1")));
        // In a space of its own a collection is a folder, so the file that stands for it is the
        // _collection.json inside, while a request or an environment is a file itself.
        EXPECT_EQ(git.itemFile("c1"), std::optional(harness.pathOf("c1") + "/_collection.json"));
        EXPECT_EQ(git.itemFile("e1"), std::optional(harness.pathOf("e1")));
        EXPECT_EQ(git.itemFile("nothing"), std::nullopt);
    }
    {
        // A space folder reached through a link still gives paths inside it.
        GitHarness harness;
        // Taken while the space still has its real path, so it is the answer that the linked space
        // has to repeat.
        const std::string expected = harness.pathOf("r1");
        const fs::path link = harness.home.path() / "linked-space";
        fs::create_directory_symlink(harness.folder, link);
        // The space and the store both get the link's path, and both before the start;
        // harness.folder keeps the real one.
        harness.space.path = link.string();
        harness.store = std::make_shared<TrevixKit::WorkspaceFiles>(link, harness.space.dataFolder(), harness.secrets);
        GitModel& git = started(harness);
        // The path has to come out relative and without the link's name, exactly as when the space
        // is opened directly.
        EXPECT_EQ(git.itemFile("r1"), std::optional(expected));
    }
    {
        GitHarness harness;
        makeCodeRepository(harness);
        GitModel& git = started(harness);
        AppModel& app = harness.model();
        // Here the collection is one JSON file chosen by the space, so the file itself is the
        // answer and no _collection.json is added.
        EXPECT_EQ(git.itemFile(named(app, "Orders").id), std::optional<std::string>("orders.json"));
        ASSERT_EQ(app.environments->size(), 1u);
        EXPECT_EQ(git.itemFile(app.environments->front().id), std::optional<std::string>("staging.json"));
    }
}

TEST(GitModelItemFiles, HistoriesInARepositoryWithChosenFiles)
{
    GitHarness harness;
    makeCodeRepository(harness);
    GitModel& git = started(harness);
    AppModel& app = harness.model();
    const std::string ordersID = named(app, "Orders").id;
    const std::string listID = itemID(app, "Orders", "List");
    const std::string environmentID = app.environments->front().id;

    // The closing quote is part of the searched text, so Create's longer ".../orders/new" cannot
    // match.
    replaceIn(harness, "orders.json", "\"https://shop.example/orders\"", "\"https://shop.example/orders/all\"");
    commitAll(harness, "Page the list");
    replaceIn(harness, "staging.json", "shop.example", "staging.shop.example");
    commitAll(harness, "Staging host");
    // The fourth commit touches no chosen file. It becomes HEAD, yet must not show up in the
    // histories of Orders or Staging below.
    replaceIn(harness, "src/main.c", "return 0", "return 1");
    commitAll(harness, "Code only");

    // An item inside the collection file, cached under HEAD, the file and the id.
    auto list = KelvorPlatform::runToCompletion(harness.executor, git.history(listID));
    ASSERT_FALSE(list.empty());
    EXPECT_EQ(list.front().commit.summary, "Page the list");
    // The parts are joined by the control character 1F. The escape ends where it should only
    // because the "o" of orders.json is no hexadecimal digit; a name beginning with a digit or a
    // letter from a to f would be drawn into it. With HEAD in the key, a new commit leads to a new
    // entry.
    const std::string key = git.status->head.value_or("") + "\x1forders.json\x1f" + listID;
    ASSERT_TRUE(git.histories->contains(key));
    const auto changes = KelvorPlatform::runToCompletion(harness.executor, git.historyChanges(list.front()));
    ASSERT_TRUE(changes);
    EXPECT_TRUE(hasChange(*changes, "https://shop.example/orders", "https://shop.example/orders/all"));
    // Asked again at the same HEAD: the kept list answers, git is not asked.
    git.histories.modify([&](auto& map) { map[key].resize(1); map[key].front().commit.summary = "kept"; });
    // A fresh read would say "Page the list", so the altered summary proves that the answer came
    // from the map.
    EXPECT_EQ(KelvorPlatform::runToCompletion(harness.executor, git.history(listID)).front().commit.summary, "kept");

    // The collection itself: only the commits that touched its file, each a modification.
    const auto orders = KelvorPlatform::runToCompletion(harness.executor, git.history(ordersID));
    // Two of the four commits: "Staging host" and "Code only" left orders.json alone.
    ASSERT_EQ(orders.size(), 2u);
    EXPECT_EQ(orders[0].commit.summary, "Page the list");
    EXPECT_EQ(orders[1].commit.summary, "Start");
    // "Start" created the file, and still its entry is marked modified. The entries carry no
    // contents, so historyChanges has to get the file's versions itself.
    EXPECT_TRUE(std::ranges::all_of(orders, [](const auto& entry) {
        return entry.file.status == TrevixKit::CommitFile::Status::modified && entry.file.path == "orders.json" && !entry.hasContents();
    }));
    // The collection file's versions become rows labelled by item.
    const auto fileChanges = KelvorPlatform::runToCompletion(harness.executor, git.historyChanges(orders[0]));
    ASSERT_TRUE(fileChanges);
    // The label is the item's name, a middle dot and the field, the form that fieldRows gives, so
    // a change inside the file can be traced to its request.
    EXPECT_TRUE(std::ranges::any_of(*fileChanges, [](const FieldChange& change) { return change.label.starts_with("List \u00B7 "); }));

    // An environment file: read each time, never kept.
    const auto before = git.histories->size();
    // The size was taken after the histories of List and Orders were asked for, so an equal size
    // afterwards means that this call added nothing.
    const auto staging = KelvorPlatform::runToCompletion(harness.executor, git.history(environmentID));
    ASSERT_EQ(staging.size(), 2u);
    EXPECT_EQ(staging.front().commit.summary, "Staging host");
    EXPECT_EQ(git.histories->size(), before);
    const auto environmentChanges = KelvorPlatform::runToCompletion(harness.executor, git.historyChanges(staging.front()));
    ASSERT_TRUE(environmentChanges);
    EXPECT_TRUE(hasChange(*environmentChanges, "shop.example", "staging.shop.example"));
}

TEST(GitModelItemFiles, CollectionV3ItemsInRowsHistoriesAndCommits)
{
    GitHarness harness;
    makeCodeRepository(harness);
    GitModel& git = started(harness);
    AppModel& app = harness.model();
    const std::string shopID = named(app, "Shop").id;
    const std::string pingID = itemID(app, "Shop", "Ping request");

    // Changed through the application: one request row whose field changes compare HEAD with
    // what the application holds.
    app.changeCollection(shopID, [&](TrevixKit::Collection& collection) {
        collection.updateItem(pingID, [](TrevixKit::Item& item) { item.request->url.setRaw("https://shop.example/ping/deep"); });
    });
    // Saved before the refresh, because a row appears only for a file that git sees as changed.
    app.saveWorkspace(true);
    harness.advance(1s);
    refresh(harness);
    const auto found = std::ranges::find(git.rows.get(), pingID, &ChangeRow::id);
    ASSERT_NE(found, git.rows->end());
    // A copy, so that it stays valid if the list of rows is replaced while the field changes are
    // read.
    const ChangeRow row = *found;
    EXPECT_EQ(row.kind, ChangeRow::Kind::request);
    EXPECT_EQ(row.name, "Ping request");
    EXPECT_EQ(row.collectionID, std::optional(shopID));
    EXPECT_EQ(row.paths, std::vector<std::string> {pingFile});
    const auto uncommitted = KelvorPlatform::runToCompletion(harness.executor, git.uncommittedChanges(row));
    EXPECT_TRUE(hasChange(uncommitted, "https://shop.example/ping", "https://shop.example/ping/deep")) << uncommitted.size();

    // Committed with a change of two requests of the Collection v2.1 file and of the environment.
    replaceIn(harness, "orders.json", "\"https://shop.example/orders\"", "\"https://shop.example/orders/all\"");
    // Edits Create only: after the line above, List's URL ends in "orders/all", so "orders/new" is
    // found once.
    replaceIn(harness, "orders.json", "orders/new", "orders/create");
    replaceIn(harness, "staging.json", "shop.example", "staging.shop.example");
    commitAll(harness, "Several");
    const auto history = KelvorPlatform::runToCompletion(harness.executor, git.history(pingID));
    ASSERT_FALSE(history.empty());
    EXPECT_EQ(history.front().commit.summary, "Several");
    // Unlike the entries of a whole collection file, those of an item with a file of its own come
    // with their contents.
    EXPECT_TRUE(history.front().hasContents());
    const auto pingChanges = KelvorPlatform::runToCompletion(harness.executor, git.historyChanges(history.front()));
    ASSERT_TRUE(pingChanges);
    EXPECT_TRUE(hasChange(*pingChanges, "https://shop.example/ping", "https://shop.example/ping/deep"));

    // The list runs from the newest commit to the oldest, so front is "Several" and back is the
    // root commit.
    const auto entries = KelvorPlatform::runToCompletion(harness.executor, git.changes(git.commits->front()));
    ASSERT_TRUE(entries);
    std::vector<std::string> names;
    for (const auto& entry : *entries)
        names.push_back(entry.name);
    // Three files give four entries, as orders.json is split into its two changed requests. The
    // positions 0, 1 and 3 used below rest on this order, which is not that of the paths:
    // orders.json would sort before postman.
    EXPECT_EQ(names, (std::vector<std::string> {"Ping request", "List", "Create", "Staging"}));
    ASSERT_TRUE(entries->at(0).changes);
    EXPECT_TRUE(hasChange(*entries->at(0).changes, "https://shop.example/ping", "https://shop.example/ping/deep"));
    ASSERT_TRUE(entries->at(1).changes);
    // Create changed in the same file, so this also checks that its rows do not end up in List's
    // entry.
    EXPECT_TRUE(std::ranges::all_of(*entries->at(1).changes, [](const FieldChange& change) { return change.label.starts_with("List \u00B7 "); }));
    ASSERT_TRUE(entries->at(3).changes);
    EXPECT_TRUE(hasChange(*entries->at(3).changes, "shop.example", "staging.shop.example"));

    // The root commit: nothing before, every field an after value only.
    const auto root = git.commits->back();
    // Makes sure that the end of the list really is the first commit; with a parent there would be
    // before values to show.
    ASSERT_TRUE(root.parents.empty());
    const auto first = KelvorPlatform::runToCompletion(harness.executor, git.changes(root));
    ASSERT_TRUE(first);
    ASSERT_FALSE(first->empty());
    for (const auto& entry : *first) {
        // An entry may come without changes, so the optional is tested before it is read.
        if (entry.changes)
            EXPECT_TRUE(std::ranges::none_of(*entry.changes, [](const FieldChange& change) { return change.before.has_value(); })) << entry.name;
    }
}

TEST(GitModelItemFiles, NamesOfCollectionV3ItemsTheOpenCollectionsLack)
{
    GitHarness harness;
    makeCodeRepository(harness);
    GitModel& git = started(harness);
    AppModel& app = harness.model();
    const std::string shopID = named(app, "Shop").id;
    const auto repository = *git.repository.get();
    using Unit = TrevixKit::WorkspaceFiles::FileUnit;

    // Deleted from the working copy: named from HEAD's file.
    fs::remove(harness.folder / pingFile);
    // The id "gone" is in no collection, so the name has to come from a file, and with the working
    // file removed only HEAD still has it.
    EXPECT_EQ(KelvorPlatform::runToCompletion(harness.executor, git.v3ItemName(pingFile, Unit {Unit::Kind::request, "gone", shopID}, repository)),
              std::optional<std::string>("Ping request"));
    // Added outside the application and not read yet: named from the working file.
    const std::string added = shopFolder + "/Fresh.request.yaml";
    harness.write(harness.folder / added, "$kind: http-request\nname: Brand new\nmethod: GET\nurl: https://shop.example/new\norder: 2\n");
    // This file was never committed, so HEAD cannot name it. "Brand new" instead of "Fresh" shows
    // that the content was used and not the file's name.
    EXPECT_EQ(KelvorPlatform::runToCompletion(harness.executor, git.v3ItemName(added, Unit {Unit::Kind::request, "fresh", shopID}, repository)),
              std::optional<std::string>("Brand new"));
    // Items the collection holds, and other kinds, are not named here.
    EXPECT_EQ(KelvorPlatform::runToCompletion(harness.executor, git.v3ItemName(pingFile, Unit {Unit::Kind::request, itemID(app, "Shop", "Ping request"), shopID}, repository)),
              std::nullopt);
    // The path and the unknown id would do for a request, as in the first check; the kind alone
    // makes the answer empty.
    EXPECT_EQ(KelvorPlatform::runToCompletion(harness.executor, git.v3ItemName(pingFile, Unit {Unit::Kind::environment, "x", shopID}, repository)),
              std::nullopt);

    // The status rows: the new request is one row named from its file, lettered added.
    refresh(harness);
    // Searched by path, since the test does not know the id given to the new request, and the
    // deleted Ping file is a change in the same read.
    const auto fresh = std::ranges::find_if(git.rows.get(), [&](const ChangeRow& row) { return row.paths.front() == added; });
    ASSERT_NE(fresh, git.rows->end());
    EXPECT_EQ(fresh->name, "Brand new");
    EXPECT_EQ(fresh->kind, ChangeRow::Kind::request);
    // The file was never added to git's index, but an untracked request counts as added all the
    // same.
    EXPECT_EQ(fresh->letter, TrevixKit::GitChange::Kind::added);
}
