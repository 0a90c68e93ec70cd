#include <KelvorTrevix/model/GitSheetTexts.h>

#include <gtest/gtest.h>

using namespace KelvorTrevix;
namespace T = KelvorTrevix::GitSheetTexts;

TEST(GitViewTexts, SwitchQuestionCountsAndNamesTheBranch)
{
    struct Row { std::int64_t changes; std::optional<std::string> branch; const char* text; };
    const Row rows[] = {
        {1, "main", "You have 1 change on main that isn’t committed. What should happen to it?"},
        {2, "main", "You have 2 changes on main that aren’t committed. What should happen to them?"},
        {0, "main", "You have 0 changes on main that aren’t committed. What should happen to them?"},
        {1234, std::nullopt, "You have 1234 changes on No Branch that aren’t committed. What should happen to them?"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.changes);
        EXPECT_EQ(T::switchQuestion(row.changes, row.branch), row.text);
    }
    EXPECT_TRUE(T::offersLeave("main"));
    EXPECT_FALSE(T::offersLeave(std::nullopt));   // off a branch only "bring" is offered
}

TEST(GitViewTexts, NewBranchExplanation)
{
    EXPECT_EQ(T::newBranchExplanation("main", 0), "Starts from main. It stays on this computer until you publish it.");
    EXPECT_EQ(T::newBranchExplanation("main", 1),
              "Starts from main. Your change not committed comes along. It stays on this computer until you publish it.");
    EXPECT_EQ(T::newBranchExplanation(std::nullopt, 3),
              "Starts from No Branch. Your 3 changes not committed come along. It stays on this computer until you publish it.");
}

TEST(GitViewTexts, DeleteAlert)
{
    EXPECT_EQ(T::deleteTitle("feature/a"), "Delete feature/a?");
    EXPECT_EQ(T::deleteButton(true), "Delete Anyway");
    EXPECT_EQ(T::deleteButton(false), "Delete");
}

TEST(GitViewTexts, SignInFormByHost)
{
    struct Row { std::string_view host; const char* hint; const char* label; const char* link; };
    const Row rows[] = {
        {"github.com",
         "Git needs a password for github.com. GitHub doesn’t accept your account password here: use a personal access token.",
         "Personal access token", "How to create a token on GitHub"},
        {"gitlab.com", "Git needs a password for gitlab.com. Use a personal access token with read and write access to the repository.",
         "Personal access token", "How to create a token on GitLab"},
        {"bitbucket.org", "Git needs a password for bitbucket.org. Use an API token with access to the repository.",
         "Personal access token", "How to create a token on Bitbucket"},
        // Only the exact host is the service: another case is any other server.
        {"GitHub.com", "Git needs a user name and a password or token for GitHub.com.", "Password or token", ""},
        {"127.0.0.1:8080", "Git needs a user name and a password or token for 127.0.0.1:8080.", "Password or token", ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.host);
        EXPECT_EQ(T::signInHint(row.host), row.hint);
        EXPECT_EQ(T::secretLabel(row.host), row.label);
        EXPECT_EQ(T::tokenLinkText(row.host), row.link);
    }
}

TEST(GitViewTexts, SendButtonsNeedEveryFieldNonEmpty)
{
    EXPECT_TRUE(T::canSend(" ", " ", true));     // spaces count as typed
    EXPECT_FALSE(T::canSend("", "token", true));
    EXPECT_FALSE(T::canSend("me", "", true));
    EXPECT_TRUE(T::canSend("", "pass", false));  // the passphrase and password forms ask no user
    EXPECT_FALSE(T::canSend("", "", false));
}

TEST(GitViewTexts, PassphraseMessageNamesAnExistingKeyFile)
{
    EXPECT_EQ(T::passphraseMessage("/home/me/.ssh/id_ed25519", true), "Git needs the passphrase of id_ed25519 to connect.");
    EXPECT_EQ(T::passphraseMessage("/home/me/.ssh/id_ed25519", false), "Git needs the passphrase of your SSH key to connect.");
}

TEST(GitViewTexts, ProblemButtonsByKind)
{
    using Action = T::ProblemButton::Action;
    GitProblem upstream;
    upstream.kind = GitProblem::Kind::upstreamName;
    upstream.branch = "feature/x";
    upstream.canRetry = true;   // never "Try Again" for this kind
    auto buttons = T::problemButtons(upstream);
    ASSERT_EQ(buttons.size(), 2u);
    EXPECT_EQ(buttons[0].text, "Cancel");
    EXPECT_TRUE(buttons[0].isCancel);
    EXPECT_EQ(buttons[1].text, "Publish as feature/x");
    EXPECT_EQ(buttons[1].action, Action::publish);
    EXPECT_TRUE(buttons[1].isDefault);

    GitProblem other;
    other.kind = GitProblem::Kind::signIn;
    buttons = T::problemButtons(other);
    ASSERT_EQ(buttons.size(), 1u);
    EXPECT_EQ(buttons[0].text, "OK");
    EXPECT_TRUE(buttons[0].isDefault);   // the only button takes Return

    other.canRetry = true;
    buttons = T::problemButtons(other);
    ASSERT_EQ(buttons.size(), 2u);
    EXPECT_EQ(buttons[0].text, "Close");
    EXPECT_TRUE(buttons[0].isCancel);
    EXPECT_FALSE(buttons[0].isDefault);
    EXPECT_EQ(buttons[1].text, "Try Again");
    EXPECT_EQ(buttons[1].action, Action::retry);
    EXPECT_TRUE(buttons[1].isDefault);
}

TEST(GitViewTexts, IdentityRules)
{
    struct Row { std::string_view name, email; bool enabled; };
    const Row rows[] = {
        {"   ", "me@example.com", false},
        {"\t", "@", false},
        {"Ada", "ada.example.com", false},
        {"Ada", "@", true},
        {"Ada", " ada@example.com", true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.name) + "|" + std::string(row.email));
        EXPECT_EQ(T::canSaveIdentity(row.name, row.email), row.enabled);
    }
    EXPECT_EQ(T::trimmed(" \tada@example.com \t"), "ada@example.com");
}

TEST(GitViewTexts, IdentityNameFromPasswd)
{
    struct Row { std::optional<std::string_view> gecos; const char* name; };
    const Row rows[] = {
        {"Ada Lovelace,Room 1,555,", "Ada Lovelace"},
        {"Zoë Kraus", "Zoë Kraus"},
        {"", "ada"},
        {",Room 1", "ada"},
        {std::nullopt, "ada"},
        {std::string_view("Bad \xC3\x28 name"), "ada"},   // not UTF-8: the login name
        {std::string_view("\xC0\xAF"), "ada"},            // overlong form
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(T::identityName(row.gecos, "ada"), row.name);
    }
    EXPECT_FALSE(T::currentUserFullName().empty());
}

TEST(GitViewTexts, AddressPiecesDropEmptyOnes)
{
    using Pieces = std::vector<std::string>;
    EXPECT_EQ(T::addressPieces("git@github.com:team/api.git"), (Pieces {"git@github.com", "team", "api.git"}));
    EXPECT_EQ(T::addressPieces("https://host//team/api/"), (Pieces {"https", "host", "team", "api"}));
    EXPECT_EQ(T::addressPieces(""), Pieces {});
    EXPECT_EQ(T::addressPieces(":/:"), Pieces {});
}
