/*
 * Checks how AppModel moves between the personal space and team spaces: when a switch is refused,
 * what is saved, closed or carried over, and how folders and git repositories become spaces. A
 * small harness starts the model with recording panels and a store made for each space, and the
 * tests drive the executor until reads and saves have ended. Spaces live in a temporary home as
 * real files, so many checks read the disk or the saved list as well as the model. Paths that look
 * at git repositories also need a real git program.
 */
#include "../support/SpacesFixtures.h"

#include <KelvorTrevix/model/request/RequestTab.h>
#include <KelvorTrevix/model/sidebar/SidebarMenus.h>
#include <TrevixKit/git/GitTool.h>
#include <platform/CancelToken.h>

#include <gtest/gtest.h>

#include <mutex>
#include <thread>

using namespace KelvorTrevix;
using namespace KelvorTrevix::Testing;
using namespace std::chrono_literals;
using TrevixKit::Collection;
using TrevixKit::FoundFile;
using TrevixKit::Item;
using TrevixKit::WorkspaceFiles;
namespace fs = std::filesystem;

namespace {

Collection users()
{
    return Collection("Users", {requestItem("get-user", "Get user", "https://example.test/users/1")}, "c-users");
}

// The personal space open, every space's store on the memory keyring, the panels recorded.
struct SpacesHarness {
    ModelHarness harness;
    std::shared_ptr<RecordingPanels> panels = std::make_shared<RecordingPanels>();
    // The layer is looked at once, while the services are set up, so a test has to assign it
    // before start().
    std::shared_ptr<FakeRepository> repository;   // the layer of every space when set

    AppModel& start()
    {
        // Assigning the tweak here replaces one a test has set. A test that needs its own services
        // calls start() on the inner harness instead.
        harness.tweak = [this](AppModel::Services& services) {
            services.panels = panels;
            auto secrets = harness.secrets;
            // The factory builds a store from the path and data folder of the space it is given,
            // so a switch gets a store of its own and does not reuse the first one.
            services.makeFiles = [secrets](const Space& space) {
                return std::make_shared<WorkspaceFiles>(space.path, space.dataFolder(), secrets);
            };
            if (repository)
                services.repository = [this](const Space&) { return repository; };
        };
        return harness.start();
    }
    // A folder team space with the collection on disk, saved in the list.
    Space teamSpace(const std::string& name, const std::optional<Collection>& collection = std::nullopt)
    {
        const fs::path folder = harness.home.folder(name);
        // The marker file has to be in the folder before the writer loads it and before the model
        // is asked to open it as a space.
        WorkspaceFiles::createSpace(folder);
        if (collection) {
            // This writer uses a scratch data folder of its own, so preparing the space leaves
            // nothing in the data folder the model will use for it.
            WorkspaceFiles writer(folder, harness.home.path() / "scratch", harness.secrets);
            writer.load();
            writer.save(*collection, true);
        }
        // With no file list the space is an ordinary folder space; a list would make it a
        // repository space limited to the chosen files.
        return Space::addTeamSpace(folder, std::nullopt, harness.home.defaults());
    }
    // Runs the queued work first and then waits for the space's read to end, so the checks that
    // follow see the contents of the new space.
    void run()
    {
        harness.executor.runUntilIdle();
        harness.waitForSpace();
    }
};

// Makes both sides differ from the last saved state: the model renames the request to "Mine"
// without saving, while the file on disk gets another URL. Neither version can then be taken
// without a question.
void conflictOnDisk(ModelHarness& harness, AppModel& model)
{
    const std::string path = harness.pathOf("get-user");
    model.changeCollection("c-users", [](Collection& c) { c.updateItem("get-user", [](Item& item) { item.name = "Mine"; }); });
    std::string theirs = harness.read(path);
    // Exactly the seven characters of "users/1" are replaced. The file must contain that text,
    // since replace throws when the position is not found.
    theirs.replace(theirs.find("users/1"), 7, "users/2");
    harness.write(path, theirs);
}

void git(const fs::path& folder, const std::vector<std::string>& arguments)
{
    TrevixKit::GitTool tool;
    // Dereferences the result of the search, so callers have to make sure first that git is
    // installed.
    tool.executable = *TrevixKit::GitTool::findExecutable();
    tool.run(arguments, folder, true, KelvorPlatform::CancelToken());
}

// A minimal collection and a minimal environment. They hold just enough for the search in a
// repository to tell them from other files.
const std::string collectionJSON = R"({"info":{"name":"Shop API","schema":"https://schema.getpostman.com/json/collection/v2.1.0/collection.json"},"item":[]})";
const std::string environmentJSON = R"({"name":"Staging","values":[]})";

} // namespace

TEST(AppModelSpaces, TheChecksOfASwitchInOrder)
{
    SpacesHarness spaces;
    spaces.harness.seed(users());
    AppModel& model = spaces.start();
    const Space team = spaces.teamSpace("team");

    // The open space itself: nothing.
    model.switchSpace(model.space.get());
    // Starting the model opened the space once, and switching to the open space must not open it
    // again.
    EXPECT_EQ(spaces.harness.git->opened.size(), 1u);

    // A missing folder is told before a waiting question.
    conflictOnDisk(spaces.harness, model);
    // The question is expected once 400 ms have passed on the harness's clock, so the checks below
    // start with one waiting.
    spaces.harness.advance(400ms);
    ASSERT_TRUE(model.diskQuestion.get());
    // The copy keeps the id and name of the space but points to a folder that does not exist. The
    // missing folder is reported by setting missingSpace, not through an error message.
    Space gone = team;
    gone.path += "-moved";
    model.switchSpace(gone);
    EXPECT_EQ(model.missingSpace.get(), gone);
    EXPECT_FALSE(model.errorMessage.get());

    // A shown question, or a dismissed one (shown again), refuses.
    model.switchSpace(team);
    EXPECT_EQ(model.errorMessage.get(), "Answer the question about “Mine” changed on disk first.");
    model.errorMessage.set(std::nullopt);
    // Clearing the property only hides the question. The model still holds it, so the next switch
    // is refused as before and brings the question back.
    model.diskQuestion.set(std::nullopt);
    model.switchSpace(team);
    EXPECT_EQ(model.errorMessage.get(), "Answer the question about “Mine” changed on disk first.");
    EXPECT_TRUE(model.diskQuestion.get());
    EXPECT_EQ(model.space->id, "personal");
    // The question must be answered before the next part, or each switch below would be refused
    // for this reason and not for the git operation.
    model.answerDiskQuestion(true);
    spaces.run();

    // Git at work refuses, a background fetch does not.
    using Op = GitLink::Operation;
    for (Op operation : {Op::pull, Op::push, Op::commit, Op::discard, Op::finishPull, Op::cancelPull, Op::switchBranch,
                         Op::newBranch, Op::deleteBranch}) {
        // Cleared in each round so that the message of the round before cannot satisfy the check.
        model.errorMessage.set(std::nullopt);
        spaces.harness.git->currentOperation = operation;
        model.switchSpace(team);
        EXPECT_EQ(model.errorMessage.get(), "Git is still working in this space. Switch when it has finished.");
        EXPECT_EQ(model.space->id, "personal");
    }
    model.errorMessage.set(std::nullopt);
    // The fetch stays set for the rest of the test, so the switch that succeeds at the end also
    // proves that a fetch does not block.
    spaces.harness.git->currentOperation = Op::fetch;

    // Unsaved edits of a saved item ask; an unsaved new tab neither asks nor closes.
    model.openItem("get-user", "c-users");
    const auto saved = model.tabs->front().itemTab();
    saved->name().set("Edited");
    auto draft = std::make_shared<RequestTab>("Draft", TrevixKit::Request("GET", "https://example.test/x"),
                                              TrevixKit::ProtocolProfileBehavior(), std::vector<TrevixKit::Event> {});
    model.openTab(Tab::request(draft));
    model.switchSpace(team);
    // The space the user wants is remembered as the target while the question about unsaved edits
    // is open, and the current space stays as it is.
    EXPECT_EQ(model.switchTarget.get(), team);
    EXPECT_EQ(model.space->id, "personal");

    // Loading the stored item into the tab drops the edited name, so the next switch has nothing
    // to ask about.
    saved->load(*model.collection("c-users")->item("get-user"));   // clean again
    model.switchSpace(team);
    spaces.run();
    EXPECT_EQ(model.space.get(), team);
    ASSERT_EQ(model.tabs->size(), 1u);
    // The very same draft is carried into the new space, while the tab of the saved item closes
    // because its item belongs to the old one.
    EXPECT_EQ(model.tabs->front().itemTab(), draft);
    // The id is stored in the defaults as the current space, so it is on record outside the model.
    EXPECT_EQ(spaces.harness.home.defaults().stringValue(Space::currentSpaceKey), team.id);
    EXPECT_EQ(spaces.harness.git->opened.back(), team.id);
}

TEST(AppModelSpaces, OpeningRebuildsEverythingOfTheSpace)
{
    SpacesHarness spaces;
    spaces.harness.seed(users());
    AppModel& model = spaces.start();
    const Space team = spaces.teamSpace("team", Collection("Orders", {requestItem("o-1", "List orders")}, "c-orders"));
    model.openItem("get-user", "c-users");
    // This edit is left unsaved on purpose. It can reach the disk only through the save that
    // opening the other space performs.
    model.tabs->front().itemTab()->name().set("Saved on the way out");
    model.openTab(Tab::environment("e-1"));
    model.sidebarSection.set(SidebarSection::history);
    // The old watcher and store are noted here, so the checks after the switch can tell replaced
    // objects from reused ones.
    const auto oldWatcher = model.watcher.get();
    const auto oldFiles = model.files.get();

    model.openSpace(team, true);
    spaces.run();
    EXPECT_EQ(model.space.get(), team);
    EXPECT_NE(model.files.get(), oldFiles);
    EXPECT_EQ(model.files.get()->root(), fs::path(team.path));
    EXPECT_NE(model.watcher.get(), oldWatcher);
    EXPECT_TRUE(model.tabs->empty());
    // The history section was selected before, so opening a space also puts the sidebar back on
    // its collections.
    EXPECT_EQ(model.sidebarSection.get(), SidebarSection::collections);
    ASSERT_EQ(model.collections->size(), 1u);
    EXPECT_EQ(model.collections->front().id, "c-orders");
    // The tab was saved into the personal space before it closed.
    EXPECT_NE(spaces.harness.read(spaces.harness.pathOf("get-user")).find("Saved on the way out"), std::string::npos);

    // The new space is watched.
    WorkspaceFiles writer(team.path, spaces.harness.home.path() / "scratch2", spaces.harness.secrets);
    // The writer stands in for another program changing the folder. The model is told nothing, so
    // the new collection can appear only through the watcher.
    writer.load();
    writer.save(Collection("Added", {}, "c-added"), true);
    ASSERT_TRUE(waitFor(spaces.harness, [&] { return model.collection("c-added").has_value(); }));
}

TEST(AppModelSpaces, ASpaceIsReadOffTheWindowThreadAndTheLastOpeningWins)
{
    SpacesHarness spaces;
    spaces.harness.seed(users());
    AppModel& model = spaces.start();
    const Space team = spaces.teamSpace("team", Collection("Orders", {requestItem("o-1", "List orders")}, "c-orders"));
    const auto personalFiles = model.files.get();

    // Until the read ends the old space's contents are gone and nothing rereads or watches.
    model.switchSpace(team);
    // These checks run before the executor gets a turn, so they see the state between the start of
    // the read and its end: the space is already the new one, but its contents are not there yet.
    EXPECT_TRUE(model.readingSpace.get());
    EXPECT_EQ(model.space.get(), team);
    EXPECT_EQ(spaceMenuLabel(model).location, "Reading…");
    EXPECT_TRUE(model.collections->empty());
    EXPECT_FALSE(model.watcher.get());
    // The counter is noted to show that a reload asked for during the read is dropped; running it
    // would use a store that is not ready.
    const auto reloads = model.reloads.get();
    model.reloadFromDisk(true);
    EXPECT_EQ(model.reloads.get(), reloads);
    spaces.run();
    EXPECT_FALSE(model.readingSpace.get());
    EXPECT_EQ(spaceMenuLabel(model).location, team.location());
    ASSERT_EQ(model.collections->size(), 1u);
    EXPECT_EQ(model.collections->front().id, "c-orders");
    EXPECT_EQ(model.files.get()->root(), fs::path(team.path));
    EXPECT_TRUE(model.watcher.get());
    EXPECT_EQ(spaces.harness.git->opened.back(), team.id);

    // Back and forth before the reads end: only the last opening's read reaches the model.
    const std::size_t opened = spaces.harness.git->opened.size();
    model.switchSpace(Space::personal());
    model.switchSpace(team);
    // This last switch replaces the two before it. If an earlier read were still accepted, the
    // team's collection could end up under the personal space.
    model.switchSpace(Space::personal());
    spaces.run();
    EXPECT_EQ(model.space->id, "personal");
    ASSERT_EQ(model.collections->size(), 1u);
    EXPECT_EQ(model.collections->front().id, "c-users");
    EXPECT_EQ(model.files.get()->root(), personalFiles->root());
    const auto& all = spaces.harness.git->opened;
    // Compares only the openings after the mark. Three switches were asked for, but the list holds
    // a single "personal", so the overtaken ones never reached git.
    EXPECT_EQ(std::vector<std::string>(all.begin() + static_cast<std::ptrdiff_t>(opened), all.end()), std::vector<std::string> {"personal"});
}

// A big space's store holds a copy of everything it read: the switch away lets it go on a
// worker, so the window never waits while it is freed.
TEST(AppModelSpaces, TheSpaceLeftIsFreedOffTheWindowThread)
{
    SpacesHarness spaces;
    spaces.harness.seed(users());
    // Each store's root and the thread that freed it; the model ends after this test's body.
    struct Freed {
        std::mutex lock;
        std::vector<std::pair<std::string, std::thread::id>> stores;
    };
    // Shared ownership keeps the record alive for the deleters that hold it, including those that
    // run after the test's body has ended.
    const auto freed = std::make_shared<Freed>();
    // Takes the lock for each look, because a store may be freed on another thread at that moment.
    // It returns no value while the store with that root still lives.
    const auto freedOn = [freed](const fs::path& root) -> std::optional<std::thread::id> {
        std::lock_guard guard(freed->lock);
        for (const auto& [path, thread] : freed->stores)
            if (path == root.string())
                return thread;
        return std::nullopt;
    };
    // Set on the inner harness and started through it, because SpacesHarness::start() would put
    // its own tweak in the place of this one.
    spaces.harness.tweak = [&spaces, freed](AppModel::Services& services) {
        services.panels = spaces.panels;
        auto secrets = spaces.harness.secrets;
        services.makeFiles = [secrets, freed](const Space& space) {
            // The store gets a deleter of its own, which notes the thread that drops the last
            // reference and only then frees the store.
            return std::shared_ptr<WorkspaceFiles>(new WorkspaceFiles(space.path, space.dataFolder(), secrets), [freed](WorkspaceFiles* store) {
                {
                    // The lock ends with the inner braces, so freeing a large store does not hold
                    // it, and the root is read while the store still exists.
                    std::lock_guard guard(freed->lock);
                    freed->stores.emplace_back(store->root().string(), std::this_thread::get_id());
                }
                delete store;
            });
        };
    };
    AppModel& model = spaces.harness.start();
    const Space team = spaces.teamSpace("team", Collection("Orders", {requestItem("o-1", "List orders")}, "c-orders"));
    model.switchSpace(team);
    spaces.run();
    ASSERT_EQ(model.files.get()->root(), fs::path(team.path));

    model.switchSpace(Space::personal());
    spaces.run();
    ASSERT_EQ(model.space->id, "personal");
    ASSERT_EQ(model.collections->size(), 1u);
    // The free happens on another thread at its own time, so the test polls with the real clock
    // for up to ten seconds instead of expecting it right after run().
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!freedOn(team.path) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(1ms);
    const auto where = freedOn(team.path);
    ASSERT_TRUE(where) << "the team space's store was never freed";
    // The test's body runs the executor itself, so its own thread is the window's thread here, and
    // the store must have been freed on a different one.
    EXPECT_NE(*where, std::this_thread::get_id());
}

// What the user makes while a space is read joins that space and is saved in it, never in the
// space left behind, and nothing of the space read is lost.
TEST(AppModelSpaces, WhatIsMadeWhileASpaceIsReadJoinsIt)
{
    SpacesHarness spaces;
    spaces.harness.seed(users());
    AppModel& model = spaces.start();
    const Space team = spaces.teamSpace("team", Collection("Orders", {requestItem("o-1", "List orders")}, "c-orders"));

    model.switchSpace(team);
    // The two items below have to be made while the read is under way. If it had already ended,
    // the test would check an ordinary creation.
    ASSERT_TRUE(model.readingSpace.get());
    const std::string made = model.newCollection("Made While Reading");
    model.newEnvironment();
    // Exactly one environment is listed: the new one. The contents of the space left behind are
    // already gone from the model.
    ASSERT_EQ(model.environments->size(), 1u);
    const std::string environment = model.environments->front().id;
    spaces.run();

    ASSERT_FALSE(model.readingSpace.get());
    EXPECT_TRUE(model.collection("c-orders").has_value());
    EXPECT_TRUE(model.collection(made).has_value());
    const auto& environments = model.environments.get();
    EXPECT_TRUE(std::any_of(environments.begin(), environments.end(), [&](const auto& e) { return e.id == environment; }));
    // Disk is read only after both dirty sets are empty, since until then the new items may exist
    // in memory alone.
    ASSERT_TRUE(waitFor(spaces.harness, [&] { return model.dirtyCollections->empty() && model.dirtyEnvironments->empty(); }));

    // A separate store reads the folder from scratch, so the result shows what was written and not
    // what the model remembers.
    WorkspaceFiles reader(team.path, spaces.harness.home.path() / "reader", spaces.harness.secrets);
    const auto onDisk = reader.load();
    const auto has = [](const auto& list, const std::string& id) {
        return std::any_of(list.begin(), list.end(), [&](const auto& entry) { return entry.id == id; });
    };
    EXPECT_TRUE(has(onDisk.collections, "c-orders"));
    EXPECT_TRUE(has(onDisk.collections, made));
    EXPECT_TRUE(has(onDisk.environments, environment));
    // The reader uses the personal space's folder but a data folder of its own, and must not find
    // the new collection there.
    WorkspaceFiles personal(spaces.harness.space.path, spaces.harness.home.path() / "reader2", spaces.harness.secrets);
    EXPECT_FALSE(has(personal.load().collections, made)) << "saved in the space left behind";
}

TEST(AppModelSpaces, WorkTheSaveCouldNotWriteKeepsTheSpaceOpen)
{
    SpacesHarness spaces;
    spaces.harness.seed(users());
    AppModel& model = spaces.start();
    const Space team = spaces.teamSpace("team");
    conflictOnDisk(spaces.harness, model);

    // The window's "Don't Save" answer opens without the switch's checks; its save runs on the
    // store's thread first.
    model.openSpace(team, false);
    spaces.run();
    // The save meets the changed file and cannot write, so the opening is given up: the question
    // is shown, the collection is frozen and still loaded, and the renamed request is not lost.
    EXPECT_EQ(model.space->id, "personal");
    ASSERT_TRUE(model.diskQuestion.get());
    EXPECT_TRUE(model.frozen->contains("c-users"));
    EXPECT_TRUE(model.collection("c-users").has_value());
}

TEST(AppModelSpaces, OpeningFoldersAsTeamSpaces)
{
    SpacesHarness spaces;
    AppModel& model = spaces.start();

    const fs::path empty = spaces.harness.home.folder("projects/api");
    // A hidden file does not count as content, so the folder is still treated as empty and gets a
    // marker of its own.
    spaces.harness.home.write(empty / ".hidden", "x");
    model.openFolderAsSpace(empty);
    EXPECT_NE(spaces.harness.home.read(empty / "kelvortrevix.json").find("\"format\" : 1"), std::string::npos)
        << spaces.harness.home.read(empty / "kelvortrevix.json");
    ASSERT_EQ(model.teamSpaces->size(), 1u);
    const Space added = model.teamSpaces->front();
    EXPECT_EQ(model.space.get(), added);
    EXPECT_FALSE(added.files);

    // The same folder again is the same space.
    model.switchSpace(Space::personal());
    model.openFolderAsSpace(empty);
    // Opening the folder a second time finds the saved space by its path. The id stays the same
    // and the list does not grow.
    EXPECT_EQ(model.space->id, added.id);
    EXPECT_EQ(model.teamSpaces->size(), 1u);

    // Markers of newer formats are refused; format 2 opens.
    const fs::path newer = spaces.harness.home.folder("newer");
    // Format 3 is refused and nothing is added to the list, while the folder with format 2 below
    // opens.
    spaces.harness.home.write(newer / "kelvortrevix.json", R"({"format":3})");
    model.openFolderAsSpace(newer);
    EXPECT_EQ(model.errorMessage.get(), "“newer” was made by a newer version of KelvorTrevix. Update the app to open it.");
    EXPECT_EQ(model.teamSpaces->size(), 1u);
    const fs::path older = spaces.harness.home.folder("two");
    spaces.harness.home.write(older / "kelvortrevix.json", R"({"format":2})");
    model.openFolderAsSpace(older);
    EXPECT_EQ(model.space->path, older.string());

    // A folder with other files outside any repository.
    const fs::path other = spaces.harness.home.folder("other");
    spaces.harness.home.write(other / "notes.txt", "x");
    model.openFolderAsSpace(other);
    // The check for a repository runs in the background, so the result has to be waited for.
    // Looking for "other" in the text keeps the earlier message about "newer" from ending the wait
    // too soon.
    ASSERT_TRUE(spaces.harness.executor.runUntil([&] { return model.errorMessage.get() && model.errorMessage.get()->find("other") != std::string::npos; }, 20s));
    EXPECT_EQ(model.errorMessage.get(), "“other” has other files in it and isn’t in a git repository. Choose an empty folder or one "
                                        "with KelvorTrevix files. You can create a new folder inside it, for example “api”.");
    EXPECT_FALSE(model.chooseFiles.get());
}

TEST(AppModelSpaces, ChoosingAFolderThroughThePanel)
{
    SpacesHarness spaces;
    AppModel& model = spaces.start();
    // No answer has been queued for the panel, so it acts as cancelled; the space must stay the
    // personal one.
    model.chooseSpaceFolder(spaces.harness.home.path());
    spaces.run();
    ASSERT_EQ(spaces.panels->opened.size(), 1u);
    const auto& asked = spaces.panels->opened.front();
    EXPECT_EQ(asked.directory, spaces.harness.home.path());
    // Files cannot be picked and folders can be created, because the result has to be a folder
    // that becomes a space.
    EXPECT_TRUE(asked.chooseFolders);
    EXPECT_FALSE(asked.chooseFiles);
    EXPECT_TRUE(asked.canCreateFolders);
    EXPECT_EQ(asked.prompt, "Open");
    EXPECT_EQ(asked.message, "Choose an empty folder, or a folder with KelvorTrevix files. Your team can share it with git.");
    EXPECT_EQ(model.space->id, "personal");   // cancelled

    // An answer has to be queued before the panel is opened, since the panel takes it when it is
    // asked.
    spaces.panels->openAnswers.push_back({spaces.harness.home.folder("fresh")});
    model.chooseSpaceFolder(std::nullopt);
    spaces.run();
    EXPECT_EQ(model.space->path, (spaces.harness.home.path() / "fresh").string());
}

TEST(AppModelSpaces, LocatingAMissingFolder)
{
    SpacesHarness spaces;
    AppModel& model = spaces.start();
    const Space team = spaces.teamSpace("team");
    const fs::path moved = spaces.harness.home.path() / "moved";
    // The folder is moved on disk while the saved space still has the old path, which is the state
    // a user finds after moving it by hand.
    fs::rename(team.path, moved);
    const fs::path plain = spaces.harness.home.folder("plain");

    spaces.panels->openAnswers.push_back({plain});
    model.locateSpaceFolder(team);
    spaces.run();
    EXPECT_EQ(spaces.panels->opened.back().message, "Where is the folder of “team” now?");
    EXPECT_EQ(spaces.panels->opened.back().prompt, "Choose");
    EXPECT_FALSE(spaces.panels->opened.back().canCreateFolders);
    EXPECT_EQ(model.errorMessage.get(), "“plain” has no KelvorTrevix files. Choose the folder that has kelvortrevix.json in it.");
    // A folder without the marker is refused before anything is stored, so the saved path is still
    // the old one.
    EXPECT_EQ(Space::teamSpaces(spaces.harness.home.defaults()).front().path, team.path);

    spaces.panels->openAnswers.push_back({moved});
    model.locateSpaceFolder(team);
    spaces.run();
    // The space keeps its id and only the path changes, both in the open space and in the list, so
    // what is stored under the id still belongs to it.
    EXPECT_EQ(model.space->id, team.id);
    EXPECT_EQ(model.space->path, moved.string());
    EXPECT_EQ(model.teamSpaces->front().path, moved.string());

    // A repository space needs the top folder with .git in it.
    const Space repository = Space::addTeamSpace(spaces.harness.home.folder("repo"), std::vector<std::string> {"a.json"},
                                                 spaces.harness.home.defaults());
    // The same plain folder is refused with another sentence here: a space with a file list is
    // judged by .git, not by the marker.
    spaces.panels->openAnswers.push_back({plain});
    model.locateSpaceFolder(repository);
    spaces.run();
    EXPECT_EQ(model.errorMessage.get(), "“plain” isn’t a git repository. Choose the repository’s top folder, the one with .git in it.");
}

TEST(AppModelSpaces, ChoosingFilesOfAGitRepository)
{
    // The tests of repositories run the real program, so without git this one is skipped and not
    // failed.
    if (!TrevixKit::GitTool::findExecutable())
        GTEST_SKIP() << "no git";
    SpacesHarness spaces;
    AppModel& model = spaces.start();
    const fs::path top = spaces.harness.home.folder("repo");
    git(top, {"init", "-q"});
    spaces.harness.home.write(top / "api/shop.json", collectionJSON);
    spaces.harness.home.write(top / "api/staging.json", environmentJSON);
    spaces.harness.home.write(top / "src/main.c", "int main;");
    git(top, {"add", "-A"});
    // Written after the add, so git does not track it. It must not turn up among the files
    // offered.
    spaces.harness.home.write(top / "README", "x");

    // A folder with other files inside the repository offers the files of the whole work tree.
    model.openFolderAsSpace(top / "src");
    ASSERT_TRUE(spaces.harness.executor.runUntil([&] { return model.chooseFiles.get().has_value(); }, 30s));
    const ChooseFilesRequest request = *model.chooseFiles.get();
    // Both paths are made canonical before they are compared, because a temporary folder may be
    // reached through a symbolic link while git reports the resolved path.
    EXPECT_EQ(fs::canonical(request.top), fs::canonical(top));
    ASSERT_EQ(request.found.size(), 2u);
    EXPECT_EQ(request.found[0].path, "api/shop.json");
    // Everything found is ticked at first: the collection and the environment. The C source is not
    // offered, as it is neither.
    EXPECT_EQ(request.chosen, (std::set<std::string> {"api/shop.json", "api/staging.json"}));
    // The request names no space, because the choice is for a new one; changing the choice of an
    // existing space fills this in.
    EXPECT_FALSE(request.space);

    // The user unticks the environment.
    ChooseFilesRequest answer = request;
    answer.chosen = {"api/shop.json"};
    model.addTeamSpace(answer);
    EXPECT_FALSE(model.chooseFiles.get());
    ASSERT_TRUE(model.space->files);
    EXPECT_EQ(*model.space->files, (std::vector<std::string> {"api/shop.json"}));
    EXPECT_EQ(fs::canonical(model.space->path), fs::canonical(top));
    // The unticked environment counts as seen although it was not chosen, so a file the user
    // declined can be told from one that appears later.
    EXPECT_EQ(model.space->seenFiles(), (std::set<std::string> {"api/shop.json", "api/staging.json"}));

    // Changing the choice again offers earlier choices the search no longer finds.
    fs::remove(top / "api/shop.json");
    // Stages the removal too, so git no longer lists the file and the search cannot find it by
    // itself.
    git(top, {"add", "-A"});
    model.prepareSpaceFolder(top, model.space.get(), {"extra.json"});
    ASSERT_TRUE(spaces.harness.executor.runUntil([&] { return model.chooseFiles.get().has_value(); }, 30s));
    const auto& again = *model.chooseFiles.get();
    ASSERT_EQ(again.found.size(), 2u);
    // The found environment comes first and the earlier choice that has vanished is added after
    // it, so the user can still see and untick it.
    EXPECT_EQ(again.found[0].path, "api/staging.json");
    EXPECT_EQ(again.found[1].path, "api/shop.json");
    // The extra file passed in is ticked, although it is not among the two files found. The
    // environment stays unticked because it was declined before.
    EXPECT_EQ(again.chosen, (std::set<std::string> {"api/shop.json", "extra.json"}));
    EXPECT_EQ(again.space, model.space.get());
}

TEST(AppModelSpaces, OneGlobalsFileAtMostAndSeenFilesGrow)
{
    SpacesHarness spaces;
    AppModel& model = spaces.start();
    const fs::path top = spaces.harness.home.folder("repo");
    // An empty .git folder is enough here, since the test hands over the list of files itself and
    // does not run git.
    fs::create_directory(top / ".git");
    const std::vector<FoundFile> found {
        {"a.json", FoundFile::Kind::collection, "A"},
        {"x/postman/globals/workspace.globals.yaml", FoundFile::Kind::globals, "Globals"},
        {"postman/globals/workspace.globals.yaml", FoundFile::Kind::globals, "Globals"},
        {"b.json", FoundFile::Kind::environment, "B"},
    };
    const Space existing = Space::addTeamSpace(top, std::vector<std::string> {"a.json"}, spaces.harness.home.defaults());
    // An earlier entry is stored first, to show that saving a new choice adds to the seen files
    // instead of replacing them.
    existing.saveSeenFiles({"old.json"});

    // Two globals files and one path that was not found are all ticked, so the model has to reduce
    // the choice to what a space may hold.
    ChooseFilesRequest request {top, found, {"a.json", "x/postman/globals/workspace.globals.yaml", "postman/globals/workspace.globals.yaml", "gone.json"}, existing};
    model.addTeamSpace(request);
    const Space updated = Space::teamSpaces(spaces.harness.home.defaults()).front();
    // "gone.json" is dropped because it is not in the found list. Of the two globals files the
    // first in that list stays, although the other sorts first in the chosen set.
    EXPECT_EQ(updated.files, (std::vector<std::string> {"a.json", "x/postman/globals/workspace.globals.yaml"}));
    EXPECT_EQ(model.space->id, "personal");   // the space is not open: only its record changes
    // The seen files gain all four found paths, including the globals file that was dropped, and
    // keep "old.json". "gone.json" is left out because it was not found.
    EXPECT_EQ(updated.seenFiles(), (std::set<std::string> {"old.json", "a.json", "b.json", "postman/globals/workspace.globals.yaml",
                                                           "x/postman/globals/workspace.globals.yaml"}));
    request.chosen = {"b.json"};
    model.addTeamSpace(request);
    // A later choice replaces the list of files completely, in contrast to the seen files.
    EXPECT_EQ(Space::teamSpaces(spaces.harness.home.defaults()).front().files, (std::vector<std::string> {"b.json"}));
    EXPECT_FALSE(model.space->files);
}

TEST(AppModelSpaces, ChangingTheChoiceOfTheOpenRepositorySpace)
{
    SpacesHarness spaces;
    spaces.repository = std::make_shared<FakeRepository>();
    spaces.repository->chosenFiles = {"a.json"};
    const fs::path top = spaces.harness.home.folder("repo");
    fs::create_directory(top / ".git");
    WorkspaceFiles::createSpace(top);
    const Space open = Space::addTeamSpace(top, std::vector<std::string> {"a.json"}, spaces.harness.home.defaults());
    spaces.harness.space = open;
    // The harness normally opens the personal space, so both its space and its store are set to
    // the repository before the model starts.
    spaces.harness.store = std::make_shared<WorkspaceFiles>(top, open.dataFolder(), spaces.harness.secrets);
    AppModel& model = spaces.start();
    // An open tab is the witness that the space is updated in place, because reopening the space
    // would close it.
    model.openTab(Tab::conflicts());
    const auto watcher = model.watcher.get();
    const auto reloads = model.reloads.get();
    const std::vector<FoundFile> found {{"a.json", FoundFile::Kind::collection, "A"}, {"b.json", FoundFile::Kind::collection, "B"}};

    // Adding a file updates the open space in place.
    model.addTeamSpace(ChooseFilesRequest {top, found, {"a.json", "b.json"}, open});
    // The layer receives the complete new list once, not just the added file.
    EXPECT_EQ(spaces.repository->chosenSet, (std::vector<std::vector<std::string>> {{"a.json", "b.json"}}));
    EXPECT_EQ(model.space->files, (std::vector<std::string> {"a.json", "b.json"}));
    EXPECT_EQ(Space::teamSpaces(spaces.harness.home.defaults()).front().files, model.space->files);
    EXPECT_NE(model.watcher.get(), watcher);
    // Exactly one reload is expected, and the store must be idle as well, so the steps below do
    // not run into work still under way.
    ASSERT_TRUE(waitFor(spaces.harness, [&] { return model.reloads.get() == reloads + 1 && !model.storeBusy(); }));
    EXPECT_EQ(model.tabs->size(), 1u);

    // The same choice again changes nothing.
    model.addTeamSpace(ChooseFilesRequest {top, found, {"a.json", "b.json"}, model.space.get()});
    // Still one call after the second request: an equal list is noticed and not passed on.
    EXPECT_EQ(spaces.repository->chosenSet.size(), 1u);

    // Unticking is stored first, then reopens through the switch, which a waiting question refuses.
    model.askDiskQuestion(DiskQuestion {KelvorPlatform::UUID::random(),
                                        TrevixKit::DiskConflict {std::string("c-o"), "c-o", "Orders", false}});
    // The saved list changes even though the switch is refused, while the open space goes on with
    // both files. The two checks below hold that difference.
    model.addTeamSpace(ChooseFilesRequest {top, found, {"b.json"}, model.space.get()});
    EXPECT_EQ(Space::teamSpaces(spaces.harness.home.defaults()).front().files, (std::vector<std::string> {"b.json"}));
    EXPECT_EQ(model.space->files, (std::vector<std::string> {"a.json", "b.json"}));
    EXPECT_EQ(model.errorMessage.get(), "Answer the question about “Orders” changed on disk first.");
}

TEST(AppModelSpaces, ASpaceInANewerFormatClosesOnce)
{
    SpacesHarness spaces;
    AppModel& model = spaces.start();
    const Space team = spaces.teamSpace("team", users());
    {
        WorkspaceFiles writer(team.path, spaces.harness.home.path() / "scratch", spaces.harness.secrets);
        writer.load();
        // The block ends the writer's life before the model opens the folder, so two stores are
        // not at work on it together.
        writer.save(Collection("Old", {requestItem("old-1", "Old request")}, "c-old"), true);
    }
    model.switchSpace(team);
    spaces.run();
    ASSERT_EQ(model.space.get(), team);
    // The paths are looked up while the model still has both items and a store; after the space
    // closes, its store could no longer be asked.
    const fs::path usersFile = *model.files.get()->fileURL("get-user");
    const fs::path oldFile = *model.files.get()->fileURL("old-1");
    const std::string usersBefore = spaces.harness.home.read(usersFile);
    // This rename stays unsaved and the delete below stays pending, so both kinds of unfinished
    // work are waiting when the space has to close.
    model.changeCollection("c-users", [](Collection& c) { c.name = "Renamed"; });
    model.applyDelete(PendingEdit {KelvorPlatform::UUID::random(), PendingEdit::CollectionTarget {"c-old"}, "Old"});
    int messages = 0;
    // Connected only now, so earlier messages are not counted. The scoped connection ends with the
    // test, before the counter it refers to is gone.
    boost::signals2::scoped_connection counting = model.errorMessage.changed.connect([&] { ++messages; });

    spaces.harness.home.write(fs::path(team.path) / "kelvortrevix.json", R"({"format":3})");
    // The reload meets the raised format and closes the space within this call, so the checks
    // below need no waiting.
    model.reloadFromDisk(false);
    EXPECT_EQ(model.space->id, "personal");
    EXPECT_EQ(model.errorMessage.get(), "“team” now uses a newer format of KelvorTrevix. Update the app to open it again.");
    EXPECT_EQ(messages, 1);
    EXPECT_EQ(spaces.harness.home.read(usersFile), usersBefore);   // no changed collection written
    EXPECT_FALSE(fs::exists(oldFile));                              // the pending delete was carried out
    // The folder is still on disk, but with a marker this app cannot open the space counts as
    // missing.
    EXPECT_TRUE(team.isMissing());
    EXPECT_EQ(Space::teamSpaces(spaces.harness.home.defaults()).size(), 1u);   // the saved space stays
}
