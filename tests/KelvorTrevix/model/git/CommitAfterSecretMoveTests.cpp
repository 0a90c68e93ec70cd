// The commit after "Move to a Secret Variable", through the git model's commit over a team space
// in a real repository with a bare remote: the warning and the check at the commit judge by one
// rule, and a refused commit always shows its warning with Commit Anyway.
#include "../support/GitModelFixture.h"

#include <gtest/gtest.h>

#include <functional>

using namespace KelvorTrevix;
using namespace KelvorTrevix::Testing;
using namespace std::chrono_literals;

namespace {

const std::string refusal = "Move the token or password to a secret variable first, or choose Commit Anyway.";

void refreshRows(GitHarness& harness)
{
    KelvorPlatform::runToCompletion(harness.executor, harness.git().refresh(false));
}

void saveAndRead(GitHarness& harness)
{
    harness.model().saveWorkspace(true);
    harness.advance(1s);
    ASSERT_TRUE(harness.settle());
    refreshRows(harness);
}

bool holdsRow(const std::vector<ChangeRow>& rows, const std::string& id)
{
    return std::ranges::any_of(rows, [&](const ChangeRow& row) { return row.id == id; });
}

} // namespace

// The moved value still shows elsewhere in the request, as the user wrote it there: the file
// holds the reference where the credential was, nothing warns, and the commit goes through.
TEST(CommitAfterSecretMove, TheValueWrittenElsewhereInTheRequestCommitsAndPushes)
{
    struct Case {
        const char* name;
        std::function<void(TrevixKit::Request&)> write;
        std::string value;
        std::string reference = "{{auth_token}}";   // the suggested variable
    };
    const std::vector<Case> cases {
        {"Basic auth password also in the URL path",
         [](TrevixKit::Request& request) {
             request.url = TrevixKit::RequestURL("http://127.0.0.1:8080/basic-auth/ana/s3cr3t");
             TrevixKit::Auth auth("basic");
             auth.setValue("ana", "username");
             auth.setValue("s3cr3t", "password");
             request.auth = auth;
         },
         "s3cr3t", "{{auth_password}}"},
        {"bearer token also in a query parameter",
         [](TrevixKit::Request& request) {
             request.url = TrevixKit::RequestURL("http://127.0.0.1:8080/echo?seen=tok-7c1e9a42");
             TrevixKit::Auth auth("bearer");
             auth.setValue("tok-7c1e9a42", "token");
             request.auth = auth;
         },
         "tok-7c1e9a42"},
        {"bearer token also in the body",
         [](TrevixKit::Request& request) {
             request.body.mode = TrevixKit::RequestBody::Mode::raw;
             request.body.raw = "{\"note\":\"tok-5d0b13ee\"}";
             TrevixKit::Auth auth("bearer");
             auth.setValue("tok-5d0b13ee", "token");
             request.auth = auth;
         },
         "tok-5d0b13ee"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        GitHarness harness;
        GitModel& git = harness.startAndRead();
        AppModel& app = harness.model();
        app.changeCollection("c1", [&](TrevixKit::Collection& collection) {
            collection.updateItem("r1", [&](TrevixKit::Item& item) { row.write(*item.request); });
        });
        saveAndRead(harness);
        ASSERT_TRUE(git.secretWarnings().contains("r1"));

        // "Move to a Secret Variable", then "Move Token" with the suggested name.
        app.moveTokens("r1", app.suggestedTokenNames("r1", std::string("e1")), std::string("e1"));
        saveAndRead(harness);
        const auto file = harness.read(harness.folder / harness.pathOf("r1"));
        EXPECT_NE(file.find(row.reference), std::string::npos) << file;
        EXPECT_NE(file.find(row.value), std::string::npos) << "the value stays where the user wrote it";
        EXPECT_TRUE(git.secretWarnings().empty());
        EXPECT_TRUE(git.rowsWithSecrets().empty());
        ASSERT_TRUE(holdsRow(git.rows.get(), "r1"));

        git.summary.set("Sign in to the users API");
        ASSERT_TRUE(git.canCommit()) << git.commitProblem().value_or("");
        git.commit(true);
        ASSERT_TRUE(harness.waitFor([&] { return git.operation.get().has_value(); }));
        ASSERT_TRUE(harness.settle());
        EXPECT_EQ(git.notice.get(), std::optional<std::string>("Committed on main. Pushed 1 commit to remote.git."));
        EXPECT_EQ(harness.run(harness.remote, {"log", "-1", "--format=%s", "main"}), "Sign in to the users API\n");
        EXPECT_FALSE(holdsRow(git.rows.get(), "r1"));
    }
}

// Another editor writes a token into a request's file that the open collection doesn't hold:
// the commit is refused, and the refusal shows the row's warning with Commit Anyway, which
// then lets the commit through.
TEST(CommitAfterSecretMove, ARefusalShowsItsWarningAndCommitAnywayCommits)
{
    GitHarness harness;
    GitModel& git = harness.startAndRead();
    const auto path = harness.folder / harness.pathOf("r2");
    auto text = harness.read(path);
    const auto at = text.find("\"method\"");
    ASSERT_NE(at, std::string::npos);
    text.insert(at, "\"auth\":{\"type\":\"bearer\",\"bearer\":[{\"key\":\"token\",\"value\":\"outside-token-123\",\"type\":\"string\"}]},");
    harness.write(path, text);
    // The application model's watcher doesn't run here: the open collection keeps its version.
    refreshRows(harness);
    ASSERT_TRUE(holdsRow(git.rows.get(), "r2"));
    EXPECT_TRUE(git.secretWarnings().empty());
    git.summary.set("From outside");
    const auto head = harness.run(harness.folder, {"rev-parse", "HEAD"});
    git.commit(false);
    ASSERT_TRUE(harness.waitFor([&] { return git.operation.get().has_value(); }));
    ASSERT_TRUE(harness.settle());
    EXPECT_EQ(harness.run(harness.folder, {"rev-parse", "HEAD"}), head);
    EXPECT_EQ(git.notice.get(), std::optional<std::string>(refusal));

    // The way on: the warning the sidebar draws, and the same reason under the form.
    ASSERT_TRUE(git.secretWarnings().contains("r2"));
    const auto rows = git.rowsWithSecrets();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows.front().id, "r2");
    EXPECT_EQ(git.commitProblem(), std::optional<std::string>(refusal));
    EXPECT_FALSE(git.canCommit());

    // "Commit Anyway" in the alert.
    git.tokensAllowed.modify([](auto& ids) { ids.insert("r2"); });
    ASSERT_TRUE(git.canCommit()) << git.commitProblem().value_or("");
    git.commit(false);
    ASSERT_TRUE(harness.waitFor([&] { return git.operation.get().has_value(); }));
    ASSERT_TRUE(harness.settle());
    EXPECT_EQ(git.notice.get(), std::optional<std::string>("Committed on main. It stays on this computer until you push."));
    EXPECT_NE(harness.run(harness.folder, {"rev-parse", "HEAD"}), head);
    EXPECT_FALSE(git.secretWarnings().contains("r2"));
    EXPECT_TRUE(git.rowsWithSecrets().empty());
    EXPECT_TRUE(git.fileSecrets->empty());
}
