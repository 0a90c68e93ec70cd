/*
 * Runs the git model and the application model against a real repository, checking first what
 * changed in a request and then how written tokens become secret variables. Each test that needs
 * the models builds its own harness, starts it and edits through the application or commits with
 * git directly. Since such commits bypass the model, refreshItems has to follow before rows,
 * commits or histories are compared. The token tests go through the application's collections and
 * environments, and the last one calls the naming and replacing functions on plain values, without
 * a harness.
 */
#include "../support/GitModelFixture.h"

#include <KelvorTrevix/model/git/TokenMove.h>

#include <gtest/gtest.h>

using namespace KelvorTrevix;
using namespace KelvorTrevix::Testing;
using namespace std::chrono_literals;
using TrevixKit::FieldChange;
namespace fs = std::filesystem;

namespace {

void refreshItems(GitHarness& harness)
{
    // Waits for the whole read by driving the executor, so the lines after a call see the new rows
    // and the new HEAD.
    KelvorPlatform::runToCompletion(harness.executor, harness.git().refresh(false));
}

bool hasItemChange(const std::vector<FieldChange>& changes, const std::string& before, const std::string& after)
{
    // A row with only one side never matches, so added and removed fields are left out. The test's
    // old URL is the beginning of its new one, and it is the after text, such as ".../one", that
    // tells the edit apart.
    return std::ranges::any_of(changes, [&](const FieldChange& change) {
        return change.before && change.after && change.before->find(before) != std::string::npos
            && change.after->find(after) != std::string::npos;
    });
}

void setBearer(AppModel& app, const std::string& id, const std::string& token)
{
    // Works on c1 only, and the id must name a request, because item.request is used without a
    // check. setValue takes the value first and the field's name second.
    app.changeCollection("c1", [&](TrevixKit::Collection& collection) {
        collection.updateItem(id, [&](TrevixKit::Item& item) {
            TrevixKit::Auth auth("bearer");
            auth.setValue(token, "token");
            item.request->auth = auth;
        });
    });
}

} // namespace

TEST(GitModelItems, UncommittedChangesHistoryAndCommitEntries)
{
    GitHarness harness;
    GitModel& git = harness.startAndRead();
    harness.changeURL("r1", "https://example.test/one");
    refreshItems(harness);
    // Stops the test unless there is exactly one row, since front() on an empty list is undefined.
    ASSERT_EQ(git.rows->size(), 1u);
    const auto changes = KelvorPlatform::runToCompletion(harness.executor, git.uncommittedChanges(git.rows->front()));
    EXPECT_TRUE(hasItemChange(changes, "https://example.test/", "https://example.test/one")) << changes.size();

    // "-a" stages changed files that git already tracks, which is enough for r1. The commit goes
    // past the model, so the row and the commit list stay old until the refresh.
    harness.run(harness.folder, {"commit", "-q", "-a", "-m", "One"});
    refreshItems(harness);
    auto history = KelvorPlatform::runToCompletion(harness.executor, git.history("r1"));
    ASSERT_EQ(history.size(), 2u);
    EXPECT_EQ(history.front().commit.summary, "One");
    // Asking for one item's history leaves one kept list behind.
    EXPECT_EQ(git.histories->size(), 1u);
    const auto fieldChanges = KelvorPlatform::runToCompletion(harness.executor, git.historyChanges(history.front()));
    ASSERT_TRUE(fieldChanges);
    EXPECT_TRUE(hasItemChange(*fieldChanges, "https://example.test/", "https://example.test/one"));
    // The root commit has nothing before.
    const auto added = KelvorPlatform::runToCompletion(harness.executor, git.historyChanges(history.back()));
    ASSERT_TRUE(added);
    // Each field of the first commit counts as added, so no row may have a before value.
    EXPECT_TRUE(std::ranges::all_of(*added, [](const FieldChange& change) { return !change.before; }));

    const auto latest = git.commits->front();
    const std::string latestID = latest.id;
    // Called with an id, commit looks a commit up and returns it if it is known; it makes none.
    EXPECT_EQ(git.commit(latestID), std::optional(latest));
    const auto entries = KelvorPlatform::runToCompletion(harness.executor, git.changes(latest));
    ASSERT_TRUE(entries);
    ASSERT_EQ(entries->size(), 1u);
    EXPECT_EQ(entries->front().name, "Orders");
    // A space's file lists its name; what it changed is read when it is shown.
    EXPECT_TRUE(entries->front().later);
    // The entry was listed with its name only, so its field changes are fetched here, from the
    // commit and the entry together.
    const auto entryChanges = KelvorPlatform::runToCompletion(harness.executor, git.entryChanges(latest, entries->front()));
    ASSERT_TRUE(entryChanges);
    EXPECT_TRUE(hasItemChange(*entryChanges, "https://example.test/", "https://example.test/one"));
    git.openCommit(latest);
    // The selected tab's id is derived from the commit's id, so the expected value is built in the
    // same way and not written out.
    EXPECT_EQ(harness.model().selectedTabID.get(), std::optional<std::string>(Tab::commit(latestID).id()));

    // A deleted file keeps the name it had, and its changes are all gone values.
    harness.run(harness.folder, {"rm", "-q", harness.pathOf("r1")});
    harness.run(harness.folder, {"commit", "-q", "-m", "Gone"});
    refreshItems(harness);
    const auto gone = git.commits->front();
    // Confirms that the refresh brought in the new commit; otherwise the entries below would be
    // those of "One".
    ASSERT_EQ(gone.summary, "Gone");
    const auto goneEntries = KelvorPlatform::runToCompletion(harness.executor, git.changes(gone));
    ASSERT_TRUE(goneEntries);
    ASSERT_EQ(goneEntries->size(), 1u);
    EXPECT_EQ(goneEntries->front().name, "Orders");
    const auto goneChanges = KelvorPlatform::runToCompletion(harness.executor, git.entryChanges(gone, goneEntries->front()));
    ASSERT_TRUE(goneChanges);
    // Needed beside the next check, because all_of is also true for an empty list.
    EXPECT_FALSE(goneChanges->empty());
    EXPECT_TRUE(std::ranges::all_of(*goneChanges, [](const FieldChange& change) { return !change.after; }));
}

TEST(GitModelItems, UncommittedChangesReadTheTabOfTheRowsOwnCollection)
{
    GitHarness harness;
    GitModel& git = harness.startAndRead();
    AppModel& app = harness.model();
    harness.changeURL("r1", "https://example.test/one");
    refreshItems(harness);
    ASSERT_EQ(git.rows->size(), 1u);
    // Copied before the collections are changed, so it goes on describing the request of c1.
    const ChangeRow row = git.rows->front();
    ASSERT_EQ(row.collectionID, std::optional<std::string>("c1"));

    // Another collection holding the same item id (a copy) has an edited tab open.
    TrevixKit::Collection copy = *app.collection(std::string("c1"));
    // Only the collection's id changes. The items keep theirs, so "r1" now names a request in both
    // collections and an item id alone no longer tells them apart.
    copy.id = "c1-copy";
    app.collections.modify([&](std::vector<TrevixKit::Collection>& list) { list.push_back(copy); });
    app.openItem("r1", "c1-copy");
    // Guards the next line, which goes through the selected tab and its request without checking
    // either.
    ASSERT_TRUE(app.selectedTab() && app.selectedTab()->requestTab());
    // The edit lives in the copy's open tab alone; no collection is changed, and r1 in c1 stays at
    // ".../one".
    app.selectedTab()->requestTab()->request.modify([](TrevixKit::Request& r) { r.url.setRaw("https://example.test/copy-edit"); });

    const auto changes = KelvorPlatform::runToCompletion(harness.executor, git.uncommittedChanges(row));
    EXPECT_TRUE(hasItemChange(changes, "https://example.test/", "https://example.test/one")) << changes.size();
    EXPECT_FALSE(hasItemChange(changes, "https://example.test/", "https://example.test/copy-edit")) << "the copy's tab is not this row's";
}

TEST(GitModelItems, TokenMovedIntoASecretVariable)
{
    GitHarness harness;
    GitModel& git = harness.startAndRead();
    AppModel& app = harness.model();
    setBearer(app, "r1", "abc-token-123");
    EXPECT_EQ(app.suggestedTokenNames("r1", std::nullopt), std::vector<std::string> {"auth_token"});
    // One entry for each written token, in the order of the suggested names, so that name and
    // value can be paired by position.
    EXPECT_EQ(app.tokenValues("r1"), std::vector<std::optional<std::string>> {"abc-token-123"});
    // An earlier "Commit Anyway" no longer stands once the token has moved, and the warnings,
    // read from the collections, are drawn again.
    git.tokensAllowed.set({"r1", "r2"});
    int told = 0;
    // Connected after the set above, so that one is not counted and told holds only what
    // moveTokens causes.
    git.tokensAllowed.changed.connect([&] { ++told; });
    // An id naming no environment gives the value to the first one.
    app.moveTokens("r1", {"auth_token"}, std::string("gone"));
    // Only the moved item loses its permission; r2, whose token was not touched, keeps it.
    EXPECT_EQ(git.tokensAllowed.get(), std::set<std::string> {"r2"});
    EXPECT_EQ(told, 1);
    EXPECT_FALSE(git.secretWarnings().contains("r1"));
    EXPECT_EQ(git.notice.get(), std::optional<std::string>("The token is now in {{auth_token}}, a secret variable."));
    const auto item = *app.collection(std::string("c1"))->item("r1");
    // The whole token field is replaced by the reference, and the value itself has to turn up in
    // the environment.
    EXPECT_EQ(item.request->auth->value("token"), "{{auth_token}}");
    const auto staging = *app.environment("e1");
    ASSERT_EQ(staging.values.size(), 1u);
    EXPECT_EQ(staging.values.front().key, "auth_token");
    EXPECT_EQ(staging.values.front().value, "abc-token-123");
    // The type is checked as well as the value, because the row has to be marked as secret and not
    // just be present.
    EXPECT_EQ(staging.values.front().type, std::optional<std::string>("secret"));

    // Saved: the files hold the reference, the value is only in the keyring.
    app.saveWorkspace(true);
    harness.advance(1s);
    // The save's file events start a read; git writes in its folder while it runs.
    ASSERT_TRUE(harness.settle());
    EXPECT_NE(harness.read(harness.folder / harness.pathOf("r1")).find("{{auth_token}}"), std::string::npos);
    // Searching all the files, not just r1's, also covers the environment that now has the
    // variable.
    bool inFiles = false;
    for (auto entry = fs::recursive_directory_iterator(harness.folder); entry != fs::recursive_directory_iterator(); ++entry) {
        // The iterator is written out because the descent can only be called off on the iterator
        // itself, while it stands on the folder and before it moves on.
        if (entry->path().filename() == ".git")
            entry.disable_recursion_pending();
        else if (entry->is_regular_file() && harness.read(entry->path()).find("abc-token-123") != std::string::npos)
            inFiles = true;
    }
    EXPECT_FALSE(inFiles);
    bool inKeyring = false;
    // The values are grouped by owner and then by name. The search takes in all owners, so the
    // test does not depend on the one the value is stored under.
    for (const auto& [owner, values] : harness.secrets->load()) {
        for (const auto& [name, value] : values)
            inKeyring = inKeyring || value == "abc-token-123";
    }
    EXPECT_TRUE(inKeyring);
}

// A Basic password is offered a password's name, alone or beside a token, and the next free one
// when an environment holds another value under it.
TEST(GitModelItems, APasswordIsSuggestedAPasswordName)
{
    GitHarness harness;
    harness.startAndRead();
    AppModel& app = harness.model();
    struct Case {
        const char* name;
        bool header;                  // an Authorization header beside the password
        const char* stagingHolds;     // a value Staging already holds under auth_password
        std::vector<std::string> names;
    };
    // In the last case Staging holds "other-secret" under auth_password, which is not "pa55-word",
    // so the name may not be reused and gets the suffix "_2".
    const std::vector<Case> cases {
        {"a password alone", false, nullptr, {"auth_password"}},
        {"a password beside a bearer header", true, nullptr, {"auth_password", "auth_token"}},
        {"the name is taken", false, "other-secret", {"auth_password_2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        app.changeCollection("c1", [&](TrevixKit::Collection& collection) {
            collection.updateItem("r1", [&](TrevixKit::Item& item) {
                TrevixKit::Auth auth("basic");
                auth.setValue("ann", "username");
                auth.setValue("pa55-word", "password");
                item.request->auth = auth;
                // The cases share one application, so each has to undo the one before. Without
                // this, the bearer header of the second case would still be there in the third and
                // add auth_token to its names.
                item.request->headers.clear();
                if (c.header)
                    item.request->headers = {{"Authorization", "Bearer live-token-1"}};
            });
        });
        app.changeEnvironment("e1", [&](TrevixKit::VariableEnvironment& environment) {
            // Cleared for the same reason; a null stagingHolds then leaves Staging empty and the
            // plain name free.
            environment.values.clear();
            if (c.stagingHolds)
                environment.values.emplace_back("auth_password", c.stagingHolds, std::nullopt, true, "secret");
        });
        EXPECT_EQ(app.suggestedTokenNames("r1", std::string("e1")), c.names);
    }
}

TEST(GitModelItems, TokenNamesAndHeaders)
{
    EXPECT_EQ(TokenMove::snakeCaseName("X-Api-Key"), "x_api_key");
    EXPECT_EQ(TokenMove::snakeCaseName("accessToken"), "access_token");
    EXPECT_EQ(TokenMove::snakeCaseName("client secret"), "client_secret");
    // A capital after a digit starts a new word, but a digit after a letter does not: "key2Token"
    // becomes "key2_token", not "key_2_token".
    EXPECT_EQ(TokenMove::snakeCaseName("key2Token"), "key2_token");
    // With nothing but separators no name is left. baseName answers this with "secret", as the
    // handshake case below shows.
    EXPECT_EQ(TokenMove::snakeCaseName("___"), "");
    using Finding = TrevixKit::WrittenSecrets::Finding;
    // The second argument decides between the two apikey results: 1 gives the general
    // "auth_token", 2 the more telling "api_key".
    EXPECT_EQ(TokenMove::baseName(Finding::Auth {"apikey", "value"}, 1), "auth_token");
    EXPECT_EQ(TokenMove::baseName(Finding::Auth {"apikey", "value"}, 2), "api_key");
    EXPECT_EQ(TokenMove::baseName(Finding::Header {"Authorization"}, 2), "auth_token");
    EXPECT_EQ(TokenMove::baseName(Finding::HandshakePayload {"___"}, 2), "secret");

    TrevixKit::Item item("Call", TrevixKit::Request("GET", "https://example.test/"));
    item.id = "i1";
    item.request->headers = {{"Authorization", "Bearer live-token-1"}, {"X-Api-Key", "key-value-22"}};
    TrevixKit::Collection collection("C", {item}, "c");
    // Findings and names are matched by position: the first name replaces the value of
    // Authorization, the second that of X-Api-Key.
    const std::vector<Finding> findings {{"i1", Finding::Header {"Authorization"}}, {"i1", Finding::Header {"X-Api-Key"}}};
    const auto old = TokenMove::replaceWrittenValues(findings, {"auth_token", "x_api_key"}, "i1", collection);
    // The old value comes back without its scheme: "Bearer live-token-1" gives "live-token-1", and
    // the word Bearer stays in the header in front of the reference.
    EXPECT_EQ(old, (std::vector<std::optional<std::string>> {"live-token-1", "key-value-22"}));
    const auto& headers = collection.item("i1")->request->headers;
    EXPECT_EQ(headers[0].value, "Bearer {{auth_token}}");
    EXPECT_EQ(headers[1].value, "{{x_api_key}}");
    // Already references: nothing more to move.
    EXPECT_EQ(TokenMove::replaceWrittenValues(findings, {"a", "b"}, "i1", collection),
              (std::vector<std::optional<std::string>> {std::nullopt, std::nullopt}));

    std::vector<TrevixKit::KeyValue> rows {{"auth_token", "kept"}};
    // Without a new value an existing row keeps the one it has and is only turned into a secret.
    TokenMove::setSecretVariable("auth_token", std::nullopt, rows);
    EXPECT_EQ(rows[0].value, "kept");
    EXPECT_EQ(rows[0].type, std::optional<std::string>("secret"));
    // A name that is not there yet is appended as a new row, with an empty value since none was
    // given.
    TokenMove::setSecretVariable("other", std::nullopt, rows);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1].value, "");
}
