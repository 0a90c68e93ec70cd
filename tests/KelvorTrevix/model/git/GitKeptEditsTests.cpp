// Edits made while git changes the space's files (a commit, a pull's merge), then the process
// killed: the edits wait in the space's local folder, secret values in the keyring, and the next
// start applies them over what git left, after a pull cut short is put back. A journal that
// can't be read is reported and kept aside, none of it applied.
#include "../support/GitModelFixture.h"

#include <KelvorTrevix/model/app/KeptEdits.h>
#include <TrevixKit/merge/PullState.h>

#include <gtest/gtest.h>

using namespace KelvorTrevix;
using namespace KelvorTrevix::Testing;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

// git through a shim that, while the file "hold" names an argument, stops right after a command
// with that argument until the file is gone: the step stays in its middle for as long as the
// test needs.
class HeldGit {
public:
    explicit HeldGit(GitHarness& harness)
        : m_hold(harness.home.path() / "held" / "hold")
        , m_held(harness.home.path() / "held" / "held")
    {
        const fs::path shim = harness.home.path() / "held" / "git";
        harness.write(shim, "#!/bin/sh\n"
                            "'" + GitHarness::tool().executable.string() + "' \"$@\"\n"
                            "status=$?\n"
                            "if [ -e '" + m_hold.string() + "' ]; then\n"
                            "  word=$(cat '" + m_hold.string() + "')\n"
                            "  for argument in \"$@\"; do\n"
                            "    if [ \"$argument\" = \"$word\" ]; then\n"
                            "      touch '" + m_held.string() + "'\n"
                            "      while [ -e '" + m_hold.string() + "' ]; do sleep 0.02; done\n"
                            "      break\n"
                            "    fi\n"
                            "  done\n"
                            "fi\n"
                            "exit $status\n");
        fs::permissions(shim, fs::perms::owner_all);
        harness.options.findGit = [shim] { return std::optional<fs::path>(shim); };
        m_write = [&harness](const fs::path& file, const std::string& text) { harness.write(file, text); };
    }
    void holdAfter(const std::string& argument) { m_write(m_hold, argument); }
    // Runs the executor until git stops at the hold, which no work reaching the executor tells.
    bool waitUntilHeld(GitHarness& harness) const
    {
        const auto deadline = std::chrono::steady_clock::now() + 60s;
        while (!harness.executor.runUntil([&] { return fs::exists(m_held); }, 20ms)) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
        }
        return true;
    }
    void release() { fs::remove(m_hold); }

private:
    fs::path m_hold;
    fs::path m_held;
    std::function<void(const fs::path&, const std::string&)> m_write;
};

// What a kill leaves behind: the space's folder and its local folder as they are at this moment.
// Restarting puts them back and starts a new program on them (a new store; the keyring stays).
class Killed {
public:
    explicit Killed(GitHarness& harness)
        : m_space(harness.home.path() / "killed" / "space")
        , m_local(harness.home.path() / "killed" / "local")
    {
        fs::create_directories(m_space.parent_path());
        fs::copy(harness.folder, m_space, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
        fs::copy(harness.space.dataFolder(), m_local, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
    }
    GitModel& restart(GitHarness& harness) const
    {
        harness.stop();
        for (const auto& [saved, live] : {std::pair {m_space, harness.folder}, std::pair {m_local, harness.space.dataFolder()}}) {
            fs::remove_all(live);
            fs::copy(saved, live, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
        }
        harness.store = std::make_shared<TrevixKit::WorkspaceFiles>(harness.folder, harness.space.dataFolder(), harness.secrets);
        GitModel& git = harness.startAndRead();
        EXPECT_TRUE(harness.settle());
        return git;
    }

private:
    fs::path m_space;
    fs::path m_local;
};

fs::path journalOf(const GitHarness& harness)
{
    return harness.space.dataFolder() / KeptEdits::fileName;
}

// The space's collection as a program started now reads it.
TrevixKit::Collection onDisk(const GitHarness& harness)
{
    TrevixKit::WorkspaceFiles reader(harness.folder, harness.space.dataFolder(), std::make_shared<TrevixKit::MemorySecretStore>());
    for (auto& collection : reader.load().collections) {
        if (collection.id == "c1")
            return collection;
    }
    ADD_FAILURE() << "no collection c1 on disk";
    return {};
}

std::string urlOf(const TrevixKit::Collection& collection, const std::string& itemID)
{
    const auto* item = collection.item(itemID);
    return item && item->request ? item->request->url.raw : std::string();
}

void setURL(TrevixKit::Collection& collection, const std::string& itemID, const std::string& url)
{
    collection.updateItem(itemID, [&](TrevixKit::Item& item) { item.request->url = TrevixKit::RequestURL(url); });
}

// Replaces the seeded URL of a request's file in a clone of the space.
void writeURL(GitHarness& harness, const fs::path& top, const std::string& id, const std::string& url)
{
    const auto file = top / harness.pathOf(id);
    auto text = harness.read(file);
    const auto at = text.find("https://example.test/");
    ASSERT_NE(at, std::string::npos);
    text.replace(at, std::string("https://example.test/").size(), url);
    harness.write(file, text);
}

std::optional<std::string> secretOf(const TrevixKit::VariableEnvironment& environment, const std::string& key)
{
    for (const auto& row : environment.values) {
        if (row.key == key)
            return row.value;
    }
    return std::nullopt;
}

} // namespace

TEST(KeptEdits, AJournalReadsBackWholeWithoutItsSecretValues)
{
    TrevixKit::Collection collection("Shop", {requestItem("r1", "Orders"), folderItem("f1", "Admin", {requestItem("r2", "Users")})}, "c1");
    collection.variables = {TrevixKit::KeyValue("base", "https://shop.test/"),
                            TrevixKit::KeyValue("apiKey", "collection-secret-1", std::nullopt, true, "secret")};
    // Rows as an environment file holds them: a type always.
    TrevixKit::VariableEnvironment staging("Staging", {TrevixKit::KeyValue("token", "environment-secret-2", std::nullopt, true, "secret"),
                                                       TrevixKit::KeyValue("host", "staging.test", std::nullopt, false, "default")},
                                           "e1", "environment");
    TrevixKit::VariableEnvironment globals("Globals", {TrevixKit::KeyValue("global", "one", std::nullopt, true, "default")}, "globals",
                                           "globals");
    TrevixKit::Collection base = collection;
    base.name = "Shop Before";
    KeptEdits edits {.collections = {collection}, .bases = {base}, .environments = {staging, globals}, .removedCollections = {"c9"},
                     .removedEnvironments = {"e9"}};

    const std::string bytes = edits.encode();
    EXPECT_EQ(bytes.find("collection-secret-1"), std::string::npos);
    EXPECT_EQ(bytes.find("environment-secret-2"), std::string::npos);
    const KeptEdits read = KeptEdits::decode(bytes);
    ASSERT_EQ(read.collections.size(), 1u);
    TrevixKit::Collection stripped = collection;
    stripped.variables[1].value.clear();
    EXPECT_EQ(read.collections[0], stripped);
    ASSERT_EQ(read.bases.size(), 1u);
    stripped.name = "Shop Before";
    EXPECT_EQ(read.bases[0], stripped);
    ASSERT_EQ(read.environments.size(), 2u);
    EXPECT_EQ(read.environments[0], TrevixKit::WorkspaceFiles::strippingSecrets(staging));
    EXPECT_EQ(read.environments[1], globals);
    EXPECT_EQ(read.removedCollections, std::set<std::string> {"c9"});
    EXPECT_EQ(read.removedEnvironments, std::set<std::string> {"e9"});

    // Anything but a whole journal of this version is refused as a whole.
    const std::string damaged[] = {
        "",
        bytes.substr(0, bytes.size() / 2),
        "[]",
        R"({"kelvortrevix.keptEdits":2,"collections":[]})",
        R"({"collections":[]})",
        R"({"kelvortrevix.keptEdits":1,"collections":{}})",
        R"({"kelvortrevix.keptEdits":1,"environments":[3]})",
        R"({"kelvortrevix.keptEdits":1,"removedCollections":["c1",7]})",
    };
    for (const auto& text : damaged)
        EXPECT_ANY_THROW((void)KeptEdits::decode(text)) << text;
}

TEST(KeptEdits, KeptCollectionsGoOverWhatGitLeftItemByItem)
{
    using TrevixKit::Collection;
    const Collection base("Shop", {requestItem("r1", "Orders"), folderItem("f1", "Admin", {requestItem("r2", "Users")}), requestItem("r3", "Carts")},
                          "c1");
    const auto changed = [&](std::function<void(Collection&)> change) {
        Collection copy = base;
        change(copy);
        return copy;
    };
    // Git brought a teammate's request and folder changes.
    const Collection left = changed([](Collection& c) {
        setURL(c, "r2", "https://example.test/theirs");
        c.updateItem("r3", [](TrevixKit::Item& item) { item.name = "Baskets"; });
    });
    struct Row {
        const char* what;
        Collection mine;
        Collection left;
        Collection expected;
    };
    const Row rows[] = {
        {"a request edited: the rest stays git's", changed([](Collection& c) { setURL(c, "r1", "https://example.test/mine"); }), left,
         [&] {
             Collection expected = left;
             setURL(expected, "r1", "https://example.test/mine");
             return expected;
         }()},
        {"the same request edited: the user's edit wins", changed([](Collection& c) { setURL(c, "r2", "https://example.test/mine"); }), left,
         [&] {
             Collection expected = left;
             setURL(expected, "r2", "https://example.test/mine");
             return expected;
         }()},
        {"a folder renamed: its requests stay git's", changed([](Collection& c) {
             c.updateItem("f1", [](TrevixKit::Item& item) { item.name = "Admins"; });
             c.name = "Store";
         }),
         left,
         [&] {
             Collection expected = left;
             expected.updateItem("f1", [](TrevixKit::Item& item) { item.name = "Admins"; });
             expected.name = "Store";
             return expected;
         }()},
        {"a request git removed and the user edited comes back", changed([](Collection& c) { setURL(c, "r2", "https://example.test/mine"); }),
         [&] {
             Collection removed = left;
             removed.remove("r2");
             return removed;
         }(),
         [&] {
             Collection expected = left;
             setURL(expected, "r2", "https://example.test/mine");
             return expected;
         }()},
        {"a tree the user reshaped is taken whole", changed([](Collection& c) { c.remove("r3"); }), left,
         changed([](Collection& c) { c.remove("r3"); })},
        {"git left it as it was: the user's whole", changed([](Collection& c) { setURL(c, "r1", "https://example.test/mine"); }), base,
         changed([](Collection& c) { setURL(c, "r1", "https://example.test/mine"); })},
    };
    for (const auto& row : rows)
        EXPECT_EQ(keptOver(row.left, base, row.mine), row.expected) << row.what;
}

TEST(GitStall, AnEditMadeWhileACommitRunsSurvivesAKill)
{
    GitHarness harness;
    HeldGit held(harness);
    harness.changeURL("r2", "https://example.test/committed");
    GitModel& git = harness.startAndRead();
    ASSERT_TRUE(harness.settle());
    AppModel& model = harness.model();
    git.summary.set("Committed URL");
    git.included.set({"r2"});
    held.holdAfter("commit");
    git.commit(false);
    ASSERT_TRUE(held.waitUntilHeld(harness));
    ASSERT_TRUE(model.filesPaused.get());

    model.changeCollection("c1", [](TrevixKit::Collection& collection) { collection.name = "Shop While Committing"; });
    model.changeEnvironment("e1", [](TrevixKit::VariableEnvironment& environment) {
        environment.values.emplace_back("token", "typed-while-committing", std::nullopt, true, "secret");
    });
    harness.advance(AppModel::saveDelay + 10ms);
    // The files wait for git; the edits are kept beside them, the secret in the keyring only.
    EXPECT_EQ(onDisk(harness).name, "Shop");
    ASSERT_TRUE(fs::exists(journalOf(harness)));
    EXPECT_EQ(harness.read(journalOf(harness)).find("typed-while-committing"), std::string::npos);
    EXPECT_EQ(harness.secrets->load()["e1"]["token"], "typed-while-committing");
    const Killed killed(harness);

    // Not killed: git ends, the save writes the edits and the journal goes (after a reread of
    // what git changed, when one holds the store).
    held.release();
    ASSERT_TRUE(harness.settle());
    harness.advance(AppModel::saveDelay + 10ms);
    ASSERT_TRUE(harness.waitFor([&] { return model.dirtyCollections->empty() && !model.storeBusy(); }));
    EXPECT_FALSE(model.filesPaused.get());
    EXPECT_EQ(onDisk(harness).name, "Shop While Committing");
    EXPECT_FALSE(fs::exists(journalOf(harness)));

    // Killed: the next start has the edits, and its first save writes them.
    killed.restart(harness);
    AppModel& next = harness.model();
    EXPECT_EQ(next.collection(std::string("c1"))->name, "Shop While Committing");
    ASSERT_TRUE(next.environment("e1"));
    EXPECT_EQ(secretOf(*next.environment("e1"), "token"), std::optional<std::string>("typed-while-committing"));
    harness.advance(AppModel::saveDelay + 10ms);
    EXPECT_EQ(onDisk(harness).name, "Shop While Committing");
    EXPECT_FALSE(fs::exists(journalOf(harness)));
    EXPECT_FALSE(next.errorMessage.get());
}

TEST(GitStall, AnEditMadeDuringAPullsMergeSurvivesAKillAndWinsOverTheRecoveredPull)
{
    GitHarness harness;
    HeldGit held(harness);
    // A teammate changes two requests; this space changes one of them too while the merge runs,
    // and has a change not committed in a third, which the pull sets aside.
    writeURL(harness, harness.teammate, "r2", "https://example.test/theirs");
    writeURL(harness, harness.teammate, "r1", "https://example.test/theirs-too");
    harness.run(harness.teammate, {"commit", "-q", "-a", "-m", "Theirs"});
    harness.run(harness.teammate, {"push", "-q"});
    harness.changeURL("r3", "https://example.test/local");
    GitModel& git = harness.startAndRead();
    ASSERT_TRUE(harness.settle());
    AppModel& model = harness.model();

    held.holdAfter("merge");
    KelvorPlatform::spawn(harness.executor, git.pull());
    ASSERT_TRUE(held.waitUntilHeld(harness));
    ASSERT_TRUE(model.filesPaused.get());
    ASSERT_TRUE(TrevixKit::PullState::isInProgress(harness.read(harness.space.dataFolder() / "pull.json")));
    EXPECT_EQ(urlOf(onDisk(harness), "r2"), "https://example.test/theirs") << "the merge has run";
    model.changeCollection("c1", [](TrevixKit::Collection& collection) { setURL(collection, "r2", "https://example.test/mine"); });
    harness.advance(AppModel::saveDelay + 10ms);
    ASSERT_TRUE(fs::exists(journalOf(harness)));
    const Killed killed(harness);
    held.release();
    ASSERT_TRUE(harness.settle());

    // The next start puts the pull back (its commit kept, the change not committed on top), then
    // applies the edit over it and saves it.
    killed.restart(harness);
    EXPECT_FALSE(fs::exists(harness.space.dataFolder() / "pull.json"));
    EXPECT_FALSE(fs::exists(journalOf(harness)));
    EXPECT_EQ(harness.run(harness.folder, {"stash", "list"}), "");
    EXPECT_EQ(harness.run(harness.folder, {"rev-parse", "HEAD"}), harness.run(harness.teammate, {"rev-parse", "HEAD"}));
    const auto collection = onDisk(harness);
    EXPECT_EQ(urlOf(collection, "r2"), "https://example.test/mine");
    EXPECT_EQ(urlOf(collection, "r3"), "https://example.test/local");
    EXPECT_EQ(urlOf(collection, "r1"), "https://example.test/theirs-too") << "what the user left alone stays git's";
    EXPECT_EQ(urlOf(*harness.model().collection(std::string("c1")), "r2"), "https://example.test/mine");
    EXPECT_FALSE(harness.model().errorMessage.get());
}

TEST(GitStall, AnEditMadeWhileSwitchingBranchesSurvivesAKillAndLeavesTheRestTheOtherBranchs)
{
    GitHarness harness;
    HeldGit held(harness);
    harness.run(harness.folder, {"switch", "-q", "-c", "feature"});
    writeURL(harness, harness.folder, "r2", "https://example.test/feature");
    harness.run(harness.folder, {"commit", "-q", "-a", "-m", "Feature"});
    harness.run(harness.folder, {"switch", "-q", "main"});
    GitModel& git = harness.startAndRead();
    ASSERT_TRUE(harness.settle());
    AppModel& model = harness.model();
    const auto feature = std::ranges::find(git.branches.get(), std::string("feature"), &TrevixKit::GitBranch::name);
    ASSERT_NE(feature, git.branches->end());

    held.holdAfter("switch");
    git.switchBranch(*feature, TrevixKit::SwitchMode::leave);
    ASSERT_TRUE(held.waitUntilHeld(harness));
    ASSERT_TRUE(model.filesPaused.get());
    model.changeCollection("c1", [](TrevixKit::Collection& collection) { setURL(collection, "r1", "https://example.test/mine"); });
    harness.advance(AppModel::saveDelay + 10ms);
    const Killed killed(harness);
    held.release();
    ASSERT_TRUE(harness.settle());

    killed.restart(harness);
    harness.advance(AppModel::saveDelay + 10ms);
    EXPECT_EQ(harness.run(harness.folder, {"branch", "--show-current"}), "feature\n");
    const auto collection = onDisk(harness);
    EXPECT_EQ(urlOf(collection, "r1"), "https://example.test/mine");
    EXPECT_EQ(urlOf(collection, "r2"), "https://example.test/feature") << "the request left alone is the branch's";
    EXPECT_FALSE(fs::exists(journalOf(harness)));
}

TEST(GitStall, EditsKeptDuringAPullWhoseRecoveryFailsAreAppliedOnceAndNeverAgain)
{
    GitHarness harness;
    // A pull journaled from a commit the repository doesn't have: putting it back fails at every start.
    TrevixKit::PullState pull;
    pull.before = std::string(40, '1');
    const auto pullFile = harness.space.dataFolder() / "pull.json";
    harness.write(pullFile, pull.encode(true));
    TrevixKit::Collection edited = onDisk(harness);
    edited.name = "Shop Kept";
    KeptEdits kept;
    kept.collections = {edited};
    harness.write(journalOf(harness), kept.encode());

    harness.startAndRead();
    ASSERT_TRUE(harness.settle());
    EXPECT_TRUE(harness.git().problem.get()) << "the recovery failed";
    EXPECT_TRUE(TrevixKit::PullState::isInProgress(harness.read(pullFile)));
    EXPECT_EQ(harness.model().collection(std::string("c1"))->name, "Shop Kept");
    EXPECT_EQ(onDisk(harness).name, "Shop Kept");
    EXPECT_FALSE(fs::exists(journalOf(harness)));

    // A later edit is not undone by the next start, whose recovery fails again.
    harness.model().changeCollection("c1", [](TrevixKit::Collection& collection) { collection.name = "Shop Later"; });
    harness.advance(AppModel::saveDelay + 10ms);
    // Its save, after a reread of the store's own writes when one holds the store.
    ASSERT_TRUE(harness.waitFor([&] { return harness.model().dirtyCollections->empty() && !harness.model().storeBusy(); }));
    harness.stop();
    harness.store = std::make_shared<TrevixKit::WorkspaceFiles>(harness.folder, harness.space.dataFolder(), harness.secrets);
    harness.startAndRead();
    ASSERT_TRUE(harness.settle());
    harness.advance(AppModel::saveDelay + 10ms);
    EXPECT_EQ(harness.model().collection(std::string("c1"))->name, "Shop Later");
    EXPECT_EQ(onDisk(harness).name, "Shop Later");
}

TEST(GitStall, ADamagedJournalOfKeptEditsIsReportedAndKeptAside)
{
    const std::string damaged[] = {
        R"({"kelvortrevix.keptEdits":1,"collections":[)",
        // Whole but for its last member: nothing of it is applied, not even the removal before.
        R"({"kelvortrevix.keptEdits":1,"collections":[],"removedEnvironments":["e1"],"removedCollections":["c1",7]})",
    };
    for (const auto& bytes : damaged) {
        SCOPED_TRACE(bytes);
        GitHarness harness;
        harness.write(journalOf(harness), bytes);
        harness.startAndRead();
        ASSERT_TRUE(harness.settle());
        AppModel& model = harness.model();
        EXPECT_TRUE(model.collection(std::string("c1")));
        EXPECT_TRUE(model.environment("e1"));
        const auto& console = model.console.get();
        const auto reported = std::ranges::find_if(console, [](const TrevixKit::ConsoleLine& line) {
            return line.level == TrevixKit::ConsoleLine::Level::error && line.message.find("couldn’t be read") != std::string::npos;
        });
        ASSERT_NE(reported, console.end());
        EXPECT_FALSE(fs::exists(journalOf(harness)));
        std::vector<fs::path> aside;
        for (const auto& entry : fs::directory_iterator(harness.space.dataFolder())) {
            if (entry.path().filename().string().starts_with("kept-edits-unreadable-"))
                aside.push_back(entry.path());
        }
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(harness.read(aside.front()), bytes);
        EXPECT_NE(reported->message.find(aside.front().string()), std::string::npos);
        // Saving goes on as usual and leaves the kept file alone.
        model.changeCollection("c1", [](TrevixKit::Collection& collection) { collection.name = "Shop Later"; });
        harness.advance(AppModel::saveDelay + 10ms);
        EXPECT_EQ(onDisk(harness).name, "Shop Later");
        EXPECT_TRUE(fs::exists(aside.front()));
    }
}
