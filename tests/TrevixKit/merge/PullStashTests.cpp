/*
 * Drives stashing, put-back, pulls, merges and branch switches on small git repositories made for
 * each test, and checks the work tree, the stash list and the reported conflicts. The repository
 * object under test works in a(), while b() pushes the other side's commits. A test sets up
 * commits and local edits, calls one operation, then reads files back or asks git directly. The
 * order of the set-up counts: an edit must still be uncommitted when it is to be stashed or
 * carried to another branch, and the other side's commit must exist before the two are brought
 * together.
 */
#include "PullSupport.h"

#include <TrevixKit/git/GitFailure.h>
#include <TrevixKit/merge/PullEngine.h>
#include <TrevixKit/merge/PullState.h>
#include <TrevixKit/storage/RepoFiles.h>
#include <TrevixKit/v3/CollectionV3.h>
#include <TrevixKit/v3/FileEdit.h>
#include <TrevixKit/v3/YAML.h>
#include <platform/CancelToken.h>

#include <gtest/gtest.h>

#include <functional>

using namespace TrevixKit;
using KelvorPlatform::CancelToken;
using KtTest::PullRepos;
using KtTest::request;
using KtTest::login;
using KtTest::users;
namespace fs = std::filesystem;

namespace {

const std::string baseLogin = request("Login", "r-login", "POST", "https://x/login");
const std::string baseUsers = request("Users", "r-users", "GET", "https://x/users");

using Files = std::map<std::string, std::optional<std::string>>;

} // namespace

// Local changes stashed, then the work tree changed by "the other side" (a commit), then put back.
TEST(ReapplyStash, DecidesFileByFile)
{
    // In these maps nullopt stands for a file that is deleted or must be absent. kept holds the
    // paths where local changes went back, which for a moved request is the new path, and
    // conflictPaths those left to be decided.
    struct Case {
        const char* name;
        Files local;
        Files incoming;
        std::vector<std::string> kept;
        std::vector<std::string> conflictPaths;
        Files after;   // the work tree after the put-back
    };
    const std::string draft = request("Draft", "r-draft", "GET", "https://x/draft");
    const std::string localLogin = request("Login", "r-login", "POST", "https://x/login", "Mine");
    const std::string theirLogin = request("Login", "r-login", "POST", "https://x/login", "Theirs");
    const std::string methodLogin = request("Login", "r-login", "PATCH", "https://x/login");
    // The moved request has another path and name but the same id, r-login, as the file it came
    // from.
    const std::string renamed = "collections/API/Sign in.json";
    const std::string renamedBytes = request("Sign in", "r-login", "POST", "https://x/login");
    const std::string logInLogin = request("Log in", "r-login", "POST", "https://x/login");
    // When login itself is in conflict, the work tree ends up with the other side's version, even
    // if that is a deletion. The same change on both sides is neither kept nor a conflict, as
    // nothing is left to put back. When both sides gave the request a new name, neither path has a
    // file after the put-back.
    const std::vector<Case> cases = {
        {"untracked file comes back", {{"collections/API/Draft.json", draft}}, {}, {"collections/API/Draft.json"}, {},
         {{"collections/API/Draft.json", draft}}},
        {"untouched file written back", {{login, localLogin}}, {{users, request("Users", "r-users", "PUT", "https://x/users")}}, {login}, {},
         {{login, localLogin}}},
        {"different fields merge", {{login, localLogin}}, {{login, methodLogin}}, {login}, {}, {}},
        {"same field conflicts", {{login, localLogin}}, {{login, theirLogin}}, {}, {login}, {{login, theirLogin}}},
        {"deleted by the other side", {{login, localLogin}}, {{login, std::nullopt}}, {}, {login}, {{login, std::nullopt}}},
        {"deleted here, untouched there", {{login, std::nullopt}}, {}, {login}, {}, {{login, std::nullopt}}},
        {"deleted here, changed there", {{login, std::nullopt}}, {{login, theirLogin}}, {}, {login}, {{login, theirLogin}}},
        {"same change on both sides", {{login, theirLogin}}, {{login, theirLogin}}, {}, {}, {{login, theirLogin}}},
        {"moved here, untouched there", {{login, std::nullopt}, {renamed, renamedBytes}}, {}, {renamed}, {},
         {{login, std::nullopt}, {renamed, renamedBytes}}},
        {"moved here, changed there", {{login, std::nullopt}, {renamed, renamedBytes}}, {{login, theirLogin}}, {renamed}, {},
         {{login, std::nullopt}}},
        {"moved here, renamed there", {{login, std::nullopt}, {renamed, renamedBytes}}, {{login, logInLogin}}, {}, {renamed},
         {{login, std::nullopt}, {renamed, std::nullopt}}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        // New repositories for each case, so that the stash list holds this case's entry alone
        // when it is compared below.
        PullRepos repos({{login, baseLogin}, {users, baseUsers}});
        PullRepos::write(repos.a(), test.local);
        const auto repository = repos.repository();
        // Stashing takes the local edits out of the work tree, so the incoming files are written
        // over the committed state and not over the edits.
        const auto stash = repository.stashChanges(CancelToken());
        ASSERT_TRUE(stash);
        PullRepos::write(repos.a(), test.incoming);
        repos.git(repos.b(), {"config", "user.name", "Bob"});
        // The incoming commit is made in a(), so this name has to be set before it. It comes back
        // as the conflict's theirAuthor.
        repos.git(repos.a(), {"config", "user.name", "Bob"});
        repos.commit(repos.a(), "Incoming change");
        std::vector<std::string> keptBoth;
        const auto result = repository.reapplyStash(*stash, keptBoth, {}, CancelToken());
        EXPECT_EQ(result.kept, test.kept);
        std::vector<std::string> conflictPaths;
        for (const auto& conflict : result.conflicts) {
            conflictPaths.push_back(conflict.path);
            // The stage tells that the conflict arose while local changes were put back.
            EXPECT_EQ(conflict.stage, PullConflict::Stage::reapply);
        }
        EXPECT_EQ(conflictPaths, test.conflictPaths);
        for (const auto& [path, bytes] : test.after)
            EXPECT_EQ(PullRepos::read(repos.a() / path), bytes) << path;
        // The entry stays until the caller drops it.
        EXPECT_EQ(repos.trimmed(repos.a(), {"stash", "list", "--format=%H"}), *stash);
        // Mine is the stashed text, theirs the committed one and base the file before either
        // change. Author and summary are those of the incoming commit.
        if (std::string(test.name) == "same field conflicts") {
            const auto& conflict = result.conflicts.at(0);
            EXPECT_EQ(conflict.mine, localLogin);
            EXPECT_EQ(conflict.theirs, theirLogin);
            EXPECT_EQ(conflict.base, baseLogin);
            EXPECT_EQ(conflict.byField, true);
            EXPECT_EQ(conflict.theirAuthor, "Bob");
            EXPECT_EQ(conflict.theirSummary, "Incoming change");
        }
        if (std::string(test.name) == "moved here, changed there") {
            // The move and the other side's description merge field by field at the new path.
            const auto merged = PullRepos::read(repos.a() / renamed).value_or("");
            EXPECT_NE(merged.find("Sign in"), std::string::npos);
            EXPECT_NE(merged.find("Theirs"), std::string::npos);
        }
        // Both sides changed the name, to "Sign in" here and "Log in" there. The conflict is
        // listed at the moved path, though theirs comes from the old path, where the other side
        // still has the file.
        if (std::string(test.name) == "moved here, renamed there") {
            EXPECT_EQ(result.conflicts.at(0).theirs, logInLogin);
            EXPECT_EQ(result.conflicts.at(0).mine, renamedBytes);
        }
        // The local edit set the description and the incoming one the method, so the merged file
        // must show both.
        if (std::string(test.name) == "different fields merge") {
            const auto merged = PullRepos::read(repos.a() / login).value_or("");
            EXPECT_NE(merged.find("PATCH"), std::string::npos);
            EXPECT_NE(merged.find("Mine"), std::string::npos);
        }
    }
}

// Both sides added a file at the same path with different request ids, so there is no common base,
// and these are two requests rather than two versions of one. Theirs keeps the path, and mine
// moves to the numbered name "Login 2.json".
TEST(ReapplyStash, BothAddedRequestsAreKeptTwice)
{
    PullRepos repos({{users, baseUsers}});
    const std::string path = "collections/API/Login.json";
    const std::string mine = request("Login", "r-mine", "GET", "https://x/m");
    const std::string theirs = request("Login", "r-theirs", "GET", "https://x/t");
    PullRepos::write(repos.a(), {{path, mine}});
    const auto repository = repos.repository();
    const auto stash = repository.stashChanges(CancelToken());
    ASSERT_TRUE(stash);
    PullRepos::write(repos.a(), {{path, theirs}});
    repos.commit(repos.a(), "Theirs");
    // The list starts with an entry to show that reapplyStash adds to it and leaves what is there.
    std::vector<std::string> keptBoth{"earlier.json"};
    const auto result = repository.reapplyStash(*stash, keptBoth, {}, CancelToken());
    EXPECT_EQ(keptBoth, (std::vector<std::string>{"earlier.json", "collections/API/Login 2.json"}));
    EXPECT_EQ(result.kept, (std::vector<std::string>{"collections/API/Login 2.json"}));
    EXPECT_TRUE(result.conflicts.empty());
    EXPECT_EQ(PullRepos::read(repos.a() / "collections/API/Login 2.json"), mine);
    EXPECT_EQ(PullRepos::read(repos.a() / path), theirs);
}

// git counts stash entries from the newest, so a position shifts with each push or drop, while the
// object name stays the same. That is why the entry to drop is given by name.
TEST(DropStash, ByObjectName)
{
    PullRepos repos({{users, baseUsers}});
    const auto repository = repos.repository();
    std::vector<std::string> made;
    for (const char* url : {"https://x/1", "https://x/2", "https://x/3"}) {
        PullRepos::write(repos.a(), {{users, request("Users", "r-users", "GET", url)}});
        // Each URL differs from the committed one, so there is something to stash in every round;
        // value() would throw if there were not.
        made.push_back(repository.stashChanges(CancelToken()).value());
    }
    repository.dropStash(made[0], CancelToken());   // third in the list
    EXPECT_EQ(repos.git(repos.a(), {"stash", "list", "--format=%H"}), made[2] + "\n" + made[1] + "\n");
    repository.dropStash(made[0], CancelToken());   // gone already: nothing
    EXPECT_EQ(repos.git(repos.a(), {"stash", "list", "--format=%H"}), made[2] + "\n" + made[1] + "\n");
}

// ---- merge units of a code repository's chosen Collection v3 folder

TEST(Pull, MovedCollectionV3RequestIsPairedWithTheEdit)
{
    const std::string oldPath = "api/Get user.request.yaml";
    const std::string newPath = "api/Fetch user.request.yaml";
    // Versions as the application's writer makes them. B's new file shares too few lines with
    // the old one for git to see a rename.
    std::string base = "$kind: http-request\nmethod: GET\nurl: https://x/users/1\nheaders:\n";
    // Six headers of two lines each, 12 of the file's 17 lines. The other side clears them, which
    // leaves the renamed file with little in common with the old one.
    for (const char* key : {"A", "B", "C", "D", "E", "F"})
        base += std::string("  - key: ") + key + "\n    value: v" + key + "\n";
    base += "order: 1\n";
    // Parses the base anew for each side, applies the change to the item and has the writer edit
    // the base text, so both versions come from the same start. If the writer returns no text, the
    // base is used unchanged.
    const auto written = [&base](const std::function<void(Item&)>& change, const char* fileName) {
        auto parsed = YAML::parse(base);
        Item item = CollectionV3::requestItem(*parsed.yaml, "Get user");
        change(item);
        return CollectionV3::editedRequestFile(item, base, fileName).value_or(base);
    };
    const auto mine = written([](Item& item) { item.request->headers.push_back(KeyValue("X-Team", "core")); }, "Get user.request.yaml");
    const auto theirs = written([](Item& item) {
        item.name = "Fetch user";
        item.request->headers.clear();
    }, "Fetch user.request.yaml");
    PullRepos repos({{oldPath, base}, {"src/main.c", "int main;\n"}});
    PullRepos::write(repos.a(), {{oldPath, mine}});
    repos.commit(repos.a(), "Team header");
    repos.bPushes({{oldPath, std::nullopt}, {newPath, theirs}}, "Rename");
    // The merge has to stop: git sees a file edited here and deleted there, and a new file beside
    // it. mergeState() below works on this open merge.
    EXPECT_NE(repos.gitStatus(repos.a(), {"merge", "-q", "origin/main"}), 0);
    auto repository = repos.repository();
    // Limits the repository to the chosen folder, which the conflict then names as its v3Folder.
    repository.files = std::vector<std::string>{"api"};
    const auto state = repository.mergeState(CancelToken());
    ASSERT_TRUE(state);
    // The deleted old path and the added new one count as one conflict, not two: path is the new
    // place and otherPaths has the old one.
    ASSERT_EQ(state->conflicts.size(), 1u);
    const auto& conflict = state->conflicts[0];
    EXPECT_EQ(conflict.path, newPath);
    EXPECT_EQ(conflict.otherPaths, (std::vector<std::string>{oldPath}));
    EXPECT_EQ(conflict.v3Folder, "api");
    ASSERT_TRUE(conflict.theirs);
    EXPECT_EQ(conflict.theirs, theirs);
    EXPECT_EQ(conflict.mine, mine);
    EXPECT_EQ(conflict.byField, true);
    const auto merge = conflict.fieldMerge();
    ASSERT_TRUE(merge);
    // Mine added a header; theirs renamed the request and removed the base headers. These don't
    // contradict each other, so X-Team stays, key A goes, and the result belongs at the new path.
    EXPECT_TRUE(merge->conflicts.empty());
    ASSERT_TRUE(merge->data);
    EXPECT_NE(merge->data->find("X-Team"), std::string::npos) << *merge->data;
    EXPECT_EQ(merge->data->find("key: A"), std::string::npos) << *merge->data;
    EXPECT_EQ(conflict.targetPath(merge->data), newPath) << *merge->data;
}

// ---- files git merged by itself into something that no longer reads

TEST(Pull, CleanMergeCheckRemergesAnUnreadableEnvironment)
{
    const std::string path = "postman/environments/Dev.environment.yaml";
    const std::string base = "name: Dev\nvalues:\n  - key: host\n    value: a\n    enabled: true\n\n  - key: user\n    value: b\n    enabled: true\n";
    PullRepos repos({{path, base}});
    std::string mine = base;
    // The 8 is the length of "value: a". This edit and the other side's stand in different entries
    // with three unchanged lines between them, so git merges the file without a conflict.
    mine.replace(mine.find("value: a"), 8, "value: a2");
    PullRepos::write(repos.a(), {{path, mine}});
    repos.commit(repos.a(), "Mine");
    std::string theirs = base;
    theirs.replace(theirs.find("value: b"), 8, "value: b2");
    repos.bPushes({{path, theirs}}, "Theirs");
    // --no-commit keeps the merge open, so the merged file can be swapped below and both sides are
    // still there for the check to merge again.
    ASSERT_EQ(repos.gitStatus(repos.a(), {"merge", "-q", "--no-commit", "--no-ff", "origin/main"}), 0);
    // As if git's line merge had produced text that is no environment any more.
    PullRepos::write(repos.a(), {{path, "name: Dev\nvalues: [\n"}});
    repos.git(repos.a(), {"add", path});
    const auto repository = repos.repository();
    const PullEngine engine(repository, CancelToken());
    PullState state;
    engine.checkCleanMerges(state);
    // The file was repaired from both versions without asking: no conflict is reported, and both
    // edits are in the text.
    EXPECT_TRUE(state.conflicts.empty());
    const auto merged = PullRepos::read(repos.a() / path).value_or("");
    EXPECT_NE(merged.find("value: a2"), std::string::npos) << merged;
    EXPECT_NE(merged.find("value: b2"), std::string::npos) << merged;
    EXPECT_EQ(repos.git(repos.a(), {"diff", "--name-only"}), "");   // staged
    // A file that reads is left as git merged it.
    PullRepos::write(repos.a(), {{path, theirs}});
    repos.git(repos.a(), {"add", path});
    engine.checkCleanMerges(state);
    // This text lacks the edit a2, yet it stays. The check goes by whether the file can be read,
    // not by whether both edits are in it.
    EXPECT_EQ(PullRepos::read(repos.a() / path), theirs);
}

// ---- whole Collection v2.1 files of a code repository

TEST(RepoFilesMerge, CollectionFileMergesItemByItem)
{
    // Just the two URLs and the description vary. The item ids i-login and i-users stay the same,
    // so an item can be followed from one version to the next.
    const auto collection = [](const std::string& loginURL, const std::string& usersURL, const std::string& description) {
        return R"({"info": {"_postman_id": "c1", "name": "Shop", "description": ")" + description +
               R"(", "schema": "https://schema.getpostman.com/json/collection/v2.1.0/collection.json"}, "item": [)"
               R"({"name": "Login", "id": "i-login", "request": {"method": "POST", "url": ")" + loginURL + R"("}},)"
               R"({"name": "Users", "id": "i-users", "request": {"method": "GET", "url": ")" + usersURL + R"("}}]})";
    };
    const auto base = collection("https://x/login", "https://x/users", "Base");
    const auto mine = collection("https://x/a-login", "https://x/users", "Base");
    const auto theirs = collection("https://x/login", "https://x/b-users", "Theirs");
    // Mine changed Login's URL; theirs changed Users' URL and the description. No field was
    // changed by both, so all three edits come through.
    const auto clean = RepoFiles::mergeCollectionFile("shop.json", base, mine, theirs, {});
    ASSERT_TRUE(clean);
    EXPECT_TRUE(clean->conflicts.empty());
    ASSERT_TRUE(clean->data);
    for (const char* part : {"https://x/a-login", "https://x/b-users", "Theirs"})
        EXPECT_NE(clean->data->find(part), std::string::npos) << part;

    const auto other = collection("https://x/b-login", "https://x/users", "Base");
    // Both sides changed the same URL, to a-login and b-login. The conflict's id begins with the
    // item's id and its label with the item's name, which keeps the same field of two items apart.
    const auto conflicted = RepoFiles::mergeCollectionFile("shop.json", base, mine, other, {});
    ASSERT_TRUE(conflicted);
    ASSERT_EQ(conflicted->conflicts.size(), 1u);
    const auto& conflict = conflicted->conflicts[0];
    EXPECT_TRUE(conflict.id.starts_with("i-login/")) << conflict.id;
    EXPECT_TRUE(conflict.label.starts_with("Login \u00b7 ")) << conflict.label;
    // An answer is given by conflict id, and the merge runs again from the same three texts.
    const auto answered = RepoFiles::mergeCollectionFile("shop.json", base, mine, other, {{conflict.id, FieldChoice::theirs()}});
    ASSERT_TRUE(answered && answered->data);
    EXPECT_NE(answered->data->find("https://x/b-login"), std::string::npos);

    // A side without the file, or with JSON that is no collection, can't be merged by item. The
    // result is then nullopt, not a list of conflicts.
    EXPECT_EQ(RepoFiles::mergeCollectionFile("shop.json", base, std::nullopt, theirs, {}), std::nullopt);
    EXPECT_EQ(RepoFiles::mergeCollectionFile("shop.json", base, mine, std::string("{\"x\": 1}"), {}), std::nullopt);
}

// Login and Users stand on neighbouring lines of the file, so git's own line merge would stop at
// these two edits. The pull can only end as pulled because the collection is merged by item.
TEST(Pull, CollectionFileChangedOnBothSidesIsMergedInAPull)
{
    const auto collection = [](const std::string& loginURL, const std::string& usersURL) {
        return "{\n\"info\": {\"_postman_id\": \"c1\", \"name\": \"Shop\", \"schema\": "
               "\"https://schema.getpostman.com/json/collection/v2.1.0/collection.json\"},\n\"item\": [\n"
               "{\"name\": \"Login\", \"id\": \"i-login\", \"request\": {\"method\": \"POST\", \"url\": \"" + loginURL + "\"}},\n"
               "{\"name\": \"Users\", \"id\": \"i-users\", \"request\": {\"method\": \"GET\", \"url\": \"" + usersURL + "\"}}\n]}\n";
    };
    PullRepos repos({{"shop.json", collection("https://x/login", "https://x/users")}, {"src/a.c", "a\n"}});
    PullRepos::write(repos.a(), {{"shop.json", collection("https://x/a-login", "https://x/users")}});
    repos.commit(repos.a(), "Mine");
    repos.bPushes({{"shop.json", collection("https://x/login", "https://x/b-users")}}, "Theirs");
    auto repository = repos.repository();
    repository.files = std::vector<std::string>{"shop.json"};
    const auto outcome = repository.pull("origin/main", {}, {}, CancelToken());
    ASSERT_EQ(outcome.kind, PullOutcome::Kind::pulled);
    const auto merged = PullRepos::read(repos.a() / "shop.json").value_or("");
    EXPECT_NE(merged.find("https://x/a-login"), std::string::npos) << merged;
    EXPECT_NE(merged.find("https://x/b-users"), std::string::npos) << merged;
}

// ---- branch switches carry changes through the same put-back

TEST(SwitchBranch, LeftChangesComeBackAndBroughtChangesMerge)
{
    PullRepos repos({{login, baseLogin}, {users, baseUsers}});
    // The branch starts at the same commit, so the first two switches change no committed file and
    // only the waiting edit matters.
    repos.git(repos.a(), {"branch", "feature"});
    const auto repository = repos.repository();
    const std::string local = request("Users", "r-users", "GET", "https://x/users", "Waiting");
    PullRepos::write(repos.a(), {{users, local}});

    // Left on main, back when main is switched to again.
    EXPECT_EQ(repository.switchBranch("feature", std::nullopt, SwitchMode::leave, CancelToken()).kind, PullOutcome::Kind::upToDate);
    EXPECT_EQ(PullRepos::read(repos.a() / users), baseUsers);
    // Coming back puts the edit in place again. That makes the kind pulled and not upToDate, names
    // the file in report.kept and leaves the stash list empty.
    const auto back = repository.switchBranch("main", std::nullopt, SwitchMode::leave, CancelToken());
    ASSERT_EQ(back.kind, PullOutcome::Kind::pulled);
    EXPECT_EQ(back.report.kept, (std::vector<std::string>{users}));
    EXPECT_EQ(PullRepos::read(repos.a() / users), local);
    EXPECT_EQ(repos.git(repos.a(), {"stash", "list"}), "");

    // Brought along onto a branch whose version of the file differs: git refuses, the put-back merges.
    repos.git(repos.a(), {"stash", "push", "-q", "-u"});
    // The edit waits in an ordinary stash meanwhile, or the commit on feature would take it in.
    // Popped on main below, it is an uncommitted change again.
    repos.git(repos.a(), {"switch", "-q", "feature"});
    PullRepos::write(repos.a(), {{users, request("Users", "r-users", "PUT", "https://x/users")}});
    repos.commit(repos.a(), "PUT users");
    repos.git(repos.a(), {"switch", "-q", "main"});
    repos.git(repos.a(), {"stash", "pop", "-q"});
    const auto brought = repository.switchBranch("feature", std::nullopt, SwitchMode::bring, CancelToken());
    // A put-back that merges without conflicts still counts as upToDate. The file then has the
    // branch's PUT and the local description, and the stash entry is gone.
    ASSERT_EQ(brought.kind, PullOutcome::Kind::upToDate);
    const auto merged = PullRepos::read(repos.a() / users).value_or("");
    EXPECT_NE(merged.find("PUT"), std::string::npos);
    EXPECT_NE(merged.find("Waiting"), std::string::npos);
    EXPECT_EQ(repos.trimmed(repos.a(), {"branch", "--show-current"}), "feature");
    EXPECT_EQ(repos.git(repos.a(), {"stash", "list"}), "");
}

// The branch and the local edit give the login request two different URLs, so the put-back can't
// settle the field. The switch itself has happened by then, and switchedTo tells which branch it
// went to.
TEST(SwitchBranch, ConflictsStopWithTheBranchNamed)
{
    PullRepos repos({{login, baseLogin}});
    repos.git(repos.a(), {"switch", "-q", "-c", "feature"});
    PullRepos::write(repos.a(), {{login, request("Login", "r-login", "POST", "https://x/feature")}});
    repos.commit(repos.a(), "Feature login");
    repos.git(repos.a(), {"switch", "-q", "main"});
    PullRepos::write(repos.a(), {{login, request("Login", "r-login", "POST", "https://x/local")}});
    const auto repository = repos.repository();
    const auto outcome = repository.switchBranch("feature", std::nullopt, SwitchMode::bring, CancelToken());
    ASSERT_EQ(outcome.kind, PullOutcome::Kind::stopped);
    EXPECT_EQ(outcome.state.switchedTo, "feature");
    ASSERT_EQ(outcome.state.conflicts.size(), 1u);
    EXPECT_EQ(outcome.state.conflicts[0].stage, PullConflict::Stage::reapply);
    // The conflict comes from putting an edit back, not from joining two histories, so no merge
    // commit is due.
    EXPECT_FALSE(outcome.state.needsMergeCommit());
    // Finished like a stopped pull: the answer written, the stash dropped.
    const auto finished = repository.finishPull(outcome.state, {{login, PullResolution::mine()}}, CancelToken());
    EXPECT_EQ(finished.kind, PullOutcome::Kind::pulled);
    EXPECT_EQ(PullRepos::read(repos.a() / login), request("Login", "r-login", "POST", "https://x/local"));
    EXPECT_EQ(repos.git(repos.a(), {"stash", "list"}), "");
}

// Branch names from a remote may look like options ("refs/heads/--orphan=evil" is a valid ref a
// clone takes as its default branch): they reach git as names, and no switch makes a branch it
// wasn't asked for.
TEST(SwitchBranch, NamesThatLookLikeOptionsStayNames)
{
    const std::string evil = "--orphan=evil";
    PullRepos repos({{login, baseLogin}, {users, baseUsers}});
    const std::string evilUsers = request("Users", "r-users", "PUT", "https://x/users");
    PullRepos::write(repos.a(), {{users, evilUsers}});
    repos.commit(repos.a(), "Evil users");
    // update-ref writes these refs directly, as git branch refuses names that begin with a dash.
    // The reset below then takes main back by one commit, so the PUT version lives on the two new
    // branches alone.
    repos.git(repos.a(), {"update-ref", "refs/heads/" + evil, "HEAD"});
    repos.git(repos.a(), {"update-ref", "refs/heads/-", "HEAD"});
    repos.git(repos.a(), {"reset", "-q", "--hard", "HEAD~1"});
    const auto repository = repos.repository();
    const std::string local = request("Login", "r-login", "POST", "https://x/login", "Local");
    PullRepos::write(repos.a(), {{login, local}});
    // Gives the full ref name, so that "--orphan=evil" and a branch called "evil" can't be mixed
    // up.
    const auto onBranch = [&] { return repos.trimmed(repos.a(), {"symbolic-ref", "HEAD"}); };

    // Switched to the branch of that name, the edit brought along; no orphan "evil".
    const auto outcome = repository.switchBranch(evil, std::nullopt, SwitchMode::bring, CancelToken());
    EXPECT_EQ(outcome.kind, PullOutcome::Kind::upToDate);
    EXPECT_EQ(onBranch(), "refs/heads/" + evil);
    // A non-zero status means the ref doesn't exist. Had the name been read as an option, git
    // would have started a new branch "evil".
    EXPECT_NE(repos.gitStatus(repos.a(), {"rev-parse", "-q", "--verify", "refs/heads/evil"}), 0);
    EXPECT_EQ(PullRepos::read(repos.a() / users), evilUsers);
    EXPECT_EQ(PullRepos::read(repos.a() / login), local);

    // Left on it and back: the left-changes map keys the stash by that name.
    repository.switchBranch("main", std::nullopt, SwitchMode::leave, CancelToken());
    EXPECT_EQ(onBranch(), "refs/heads/main");
    EXPECT_EQ(repository.stashEntries(CancelToken()).count(evil), 1u);
    const auto back = repository.switchBranch(evil, std::nullopt, SwitchMode::leave, CancelToken());
    EXPECT_EQ(back.kind, PullOutcome::Kind::pulled);
    // The edit has gone through a bring, a leave and a return, and must still be the same text.
    EXPECT_EQ(PullRepos::read(repos.a() / login), local);
    EXPECT_EQ(repos.git(repos.a(), {"stash", "list"}), "");

    // A lone "-" is git's "branch before": refused before anything is put aside.
    repository.switchBranch("main", std::nullopt, SwitchMode::bring, CancelToken());
    EXPECT_THROW(repository.switchBranch("-", std::nullopt, SwitchMode::leave, CancelToken()), GitFailure);
    EXPECT_EQ(onBranch(), "refs/heads/main");
    EXPECT_EQ(PullRepos::read(repos.a() / login), local);
    EXPECT_EQ(repos.git(repos.a(), {"stash", "list"}), "");

    // Deleted by its name.
    repository.deleteBranch(evil, CancelToken());
    // git lists refs sorted by name, so "-" stands before main. That branch is left over from the
    // set-up and is removed at the end.
    EXPECT_EQ(repos.git(repos.a(), {"for-each-ref", "--format=%(refname)", "refs/heads"}), "refs/heads/-\nrefs/heads/main\n");

    // A remote's branch of that name can't become a local branch: git refuses, nothing is made.
    repos.git(repos.b(), {"push", "-q", "origin", "HEAD:refs/heads/" + evil});
    // The local branch of this name was deleted above, so after the fetch only the remote's copy
    // is known here. The switch below would have to create the local branch from it.
    repos.git(repos.a(), {"fetch", "-q", "origin"});
    EXPECT_THROW(repository.switchBranch(evil, GitRepository::Remote{"origin", ""}, SwitchMode::bring, CancelToken()), GitFailure);
    EXPECT_EQ(onBranch(), "refs/heads/main");
    EXPECT_EQ(PullRepos::read(repos.a() / login), local);
    EXPECT_EQ(repos.git(repos.a(), {"for-each-ref", "--format=%(refname)", "refs/heads"}), "refs/heads/-\nrefs/heads/main\n");

    // For git switch a lone "-" means the branch before; here it has to be taken as the branch's
    // own name.
    repository.deleteBranch("-", CancelToken());
    EXPECT_EQ(repos.git(repos.a(), {"for-each-ref", "--format=%(refname)", "refs/heads"}), "refs/heads/main\n");
}

// The changes a bringing switch put aside live in the pull's stash, which no branch row lists:
// when they can't go back they are named as kept there.
TEST(SwitchBranch, PutBackFailureNamesTheKeptStash)
{
    PullRepos repos({{login, baseLogin}});
    repos.git(repos.a(), {"switch", "-q", "-c", "feature"});
    PullRepos::write(repos.a(), {{login, request("Login", "r-login", "PUT", "https://x/login")}});
    repos.commit(repos.a(), "Feature login");
    repos.git(repos.a(), {"switch", "-q", "main"});
    // The local edit changes the description and the branch the method, so the two would merge.
    // The put-back fails because of the tool set up below, not because of a conflict.
    const std::string local = request("Login", "r-login", "POST", "https://x/login", "Local");
    PullRepos::write(repos.a(), {{login, local}});
    // git refuses the first switch (local changes), then the put-back's first run fails.
    const auto repository = repos.repository(repos.failingTool("diff"));
    // FAIL() reports a switch that returns normally. An exception of another type isn't caught
    // here and fails the test as well.
    try {
        repository.switchBranch("feature", std::nullopt, SwitchMode::bring, CancelToken());
        FAIL() << "the switch went through";
    } catch (const PullChangesKept& kept) {
        // The list must hold exactly the entry that the exception names, and the login file read
        // out of that entry must be the local text. So the edit can still be recovered after the
        // failure.
        EXPECT_EQ(repos.git(repos.a(), {"stash", "list", "--format=%H"}), kept.stash() + "\n");
        EXPECT_EQ(repos.git(repos.a(), {"show", kept.stash() + ":" + login}), local);
        EXPECT_NE(kept.output().find("diff refused"), std::string::npos) << kept.output();
    }
    // The switch was already done when the put-back failed, and it isn't undone: the work tree
    // stays on feature.
    EXPECT_EQ(repos.trimmed(repos.a(), {"branch", "--show-current"}), "feature");
}
