/*
 * Checks the wording and the small decisions behind the git screens: each test calls free
 * functions or small value types with hand-made input and compares the result with the exact text,
 * flag or number expected. Most cases sit in local tables that a loop walks, so a new case is
 * usually one more row. The tests share no state and can run in any order; the one thing they have
 * in common is statusOf, which builds the branch status for the toolbar and panel tests. Where a
 * function weighs several conditions, the rows overlap on purpose, so that they fix which
 * condition wins. The choose-by-hand test is the one that writes files, in a temporary folder of
 * its own.
 */
#include <KelvorTrevix/model/git/CommitItemRows.h>
#include <KelvorTrevix/model/git/GitPanelTexts.h>
#include <KelvorTrevix/model/git/GitSheetTexts.h>

#include <gtest/gtest.h>

using namespace KelvorTrevix;
namespace T = KelvorTrevix::GitSheetTexts;

// Just the count 1 takes the singular, in three places at once: "1 change", "isn’t" and "it". Zero
// goes with the plural, and 1234 is printed without a thousands separator. A missing branch is
// written as "No Branch" instead of leaving a gap in the sentence.
TEST(GitViewTexts, SwitchQuestionCountsAndNamesTheBranch)
{
    struct Row { std::int64_t changes; std::optional<std::string> branch; const char* text; };
    // The expected texts hold typographic characters such as ’ and, further down, “ ”, … and ·.
    // The comparison is byte by byte, so a plain apostrophe typed here or in the text under test
    // makes the row fail although both look alike.
    const Row rows[] = {
        {1, "main", "You have 1 change on main that isn’t committed. What should happen to it?"},
        {2, "main", "You have 2 changes on main that aren’t committed. What should happen to them?"},
        {0, "main", "You have 0 changes on main that aren’t committed. What should happen to them?"},
        {1234, std::nullopt, "You have 1234 changes on No Branch that aren’t committed. What should happen to them?"},
    };
    for (const auto& row : rows) {
        // A failure inside the loop reports the same source line for every row; the trace adds the
        // value that tells which row it was. EXPECT_EQ does not stop the loop, so one run shows
        // all the rows that fail.
        SCOPED_TRACE(row.changes);
        EXPECT_EQ(T::switchQuestion(row.changes, row.branch), row.text);
    }
    EXPECT_TRUE(T::offersLeave("main"));
    EXPECT_FALSE(T::offersLeave(std::nullopt));   // off a branch only "bring" is offered
}

// The middle sentence depends on the count: 0 leaves it out altogether, 1 gives "Your change …
// comes along" and 3 gives "Your 3 changes … come along". The sentences around it stay the same,
// so the spaces between them have to come out right with and without the middle one.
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
    // The flag picks the stronger wording; the title takes no flag and just carries the branch
    // name, slash included.
    EXPECT_EQ(T::deleteButton(true), "Delete Anyway");
    EXPECT_EQ(T::deleteButton(false), "Delete");
}

// Three functions take the same host and have to agree on what it is. For a known service they
// give a hint of its own, the token label and a link text; for any other server they give the
// general hint, "Password or token" and an empty link text, which stands for no link.
TEST(GitViewTexts, SignInFormByHost)
{
    // The expected texts are plain const char pointers. EXPECT_EQ compares their content as long
    // as the other side is a string class; if a function under test were changed to return const
    // char* too, it would compare the two addresses instead.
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

// The last argument says whether the form asks for a user name. With true both texts must be
// non-empty; with false the first is ignored, so an empty user with "pass" can be sent, while an
// empty secret blocks the button in both forms. Nothing is trimmed: a single space is enough.
TEST(GitViewTexts, SendButtonsNeedEveryFieldNonEmpty)
{
    EXPECT_TRUE(T::canSend(" ", " ", true));     // spaces count as typed
    EXPECT_FALSE(T::canSend("", "token", true));
    EXPECT_FALSE(T::canSend("me", "", true));
    EXPECT_TRUE(T::canSend("", "pass", false));  // the passphrase and password forms ask no user
    EXPECT_FALSE(T::canSend("", "", false));
}

// Both calls pass the same path and differ in the flag alone. With true the message names the last
// part of the path, id_ed25519, and leaves out the folders; with false it speaks of "your SSH
// key", so nobody is pointed to a file that isn’t there.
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
    // Set on purpose to a value that would add "Try Again" for the other kind tested below. The
    // two buttons expected here show that the kind is looked at before canRetry.
    upstream.canRetry = true;   // never "Try Again" for this kind
    auto buttons = T::problemButtons(upstream);
    // ASSERT, not EXPECT: the lines below index into the list, and going on with fewer buttons
    // would read past its end.
    ASSERT_EQ(buttons.size(), 2u);
    EXPECT_EQ(buttons[0].text, "Cancel");
    EXPECT_TRUE(buttons[0].isCancel);
    // The text carries the branch of the problem itself, feature/x, so the user sees under which
    // name the branch will be published.
    EXPECT_EQ(buttons[1].text, "Publish as feature/x");
    EXPECT_EQ(buttons[1].action, Action::publish);
    EXPECT_TRUE(buttons[1].isDefault);

    // canRetry is left at its default here, and the single "OK" depends on that default being
    // false. The same object is used again below with the flag set, so the flag alone accounts for
    // the difference between the two lists.
    GitProblem other;
    other.kind = GitProblem::Kind::signIn;
    buttons = T::problemButtons(other);
    ASSERT_EQ(buttons.size(), 1u);
    EXPECT_EQ(buttons[0].text, "OK");
    EXPECT_TRUE(buttons[0].isDefault);   // the only button takes Return

    other.canRetry = true;
    buttons = T::problemButtons(other);
    ASSERT_EQ(buttons.size(), 2u);
    // With a retry on offer the first button changes both its word and its role: it becomes the
    // cancel button and gives up being the default, so that Return goes to "Try Again". There
    // should be one default button in the list, which is why the false is checked as well.
    EXPECT_EQ(buttons[0].text, "Close");
    EXPECT_TRUE(buttons[0].isCancel);
    EXPECT_FALSE(buttons[0].isDefault);
    EXPECT_EQ(buttons[1].text, "Try Again");
    EXPECT_EQ(buttons[1].action, Action::retry);
    EXPECT_TRUE(buttons[1].isDefault);
}

// The name must hold something other than blanks, and the address must contain an "@"; no more is
// asked of it. So "@" alone passes with the name "Ada" but not with a tab as the name, and an
// address with a space in front passes too.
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
        // Both parts go into the trace because neither is unique: "Ada" and "@" each occur in more
        // than one row. They are turned into std::string first, since two string_views can’t be
        // joined to the text between them with +.
        SCOPED_TRACE(std::string(row.name) + "|" + std::string(row.email));
        EXPECT_EQ(T::canSaveIdentity(row.name, row.email), row.enabled);
    }
    // Spaces and tabs go at both ends, in any mix. This fits the rule above, which lets an address
    // with a space in front through.
    EXPECT_EQ(T::trimmed(" \tada@example.com \t"), "ada@example.com");
}

// The name is what stands before the first comma: "Ada Lovelace,Room 1,555," gives "Ada Lovelace".
// When that part is empty, as in "" and ",Room 1", or when there is no entry at all, the login
// name passed as second argument takes its place.
TEST(GitViewTexts, IdentityNameFromPasswd)
{
    struct Row { std::optional<std::string_view> gecos; const char* name; };
    // One bad sequence rejects the whole name: "Bad … name" falls back to "ada" instead of losing
    // or replacing just the bad bytes. A valid name beyond ASCII, "Zoë Kraus", comes through
    // unchanged, so the check may not simply refuse high bytes.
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
    // This one asks the machine the test runs on, so its answer differs from one account to the
    // next. All that can be checked is that some name comes back.
    EXPECT_FALSE(T::currentUserFullName().empty());
}

TEST(GitViewTexts, AddressPiecesDropEmptyOnes)
{
    using Pieces = std::vector<std::string>;
    // The parentheses around the expected list are needed: the preprocessor doesn’t treat braces
    // as grouping, and without them it would take each comma in the list as the start of another
    // macro argument.
    EXPECT_EQ(T::addressPieces("git@github.com:team/api.git"), (Pieces {"git@github.com", "team", "api.git"}));
    EXPECT_EQ(T::addressPieces("https://host//team/api/"), (Pieces {"https", "host", "team", "api"}));
    EXPECT_EQ(T::addressPieces(""), Pieces {});
    EXPECT_EQ(T::addressPieces(":/:"), Pieces {});
}

#include <KelvorTrevix/model/git/GitToolbarTexts.h>

namespace {

// Makes a status on the branch "main"; whatever isn’t set here keeps its default. Pass
// std::nullopt as upstream for a branch that was not published. The counts are not checked against
// it, so a test can combine a missing upstream with counts above zero to see that they are
// ignored.
TrevixKit::GitStatus statusOf(std::optional<std::string> upstream, std::int64_t ahead, std::int64_t behind)
{
    TrevixKit::GitStatus status;
    status.branch = "main";
    status.upstream = std::move(upstream);
    status.ahead = ahead;
    status.behind = behind;
    return status;
}

} // namespace

// The order that the rows fix: a running step, a stopped pull, a failed step, a missing upstream,
// commits to pull, commits to push, and last whether the check went through. Each label has a
// title, a symbol and a flag that is true just in the rows with a running step, which also have no
// symbol.
TEST(GitViewTexts, SyncTitleRulesInOrder)
{
    namespace B = KelvorTrevix::GitToolbarTexts;
    using Op = GitLink::Operation;
    const std::optional<std::string> up = "origin/main";
    // The last two members have defaults so that most rows can leave them out. New members belong
    // at the end, with a default, because the rows are filled by position.
    struct Row {
        std::optional<Op> operation;
        TrevixKit::GitStatus status;
        bool pull;
        std::int64_t code;
        B::SyncLabel label;
        std::optional<Op> failed = std::nullopt;
        bool unchecked = false;
    };
    // The first row has everything at once: no upstream, 2 ahead, 3 behind, a failed pull and a
    // stopped pull; the conflict wins. With 1 ahead and 2 behind the title leads with the pull and
    // adds "↑1", as the pull has to come first. The count of code commits is added to a push
    // alone: with nothing to push, a count of 2 still gives "Up to Date".
    const Row rows[] = {
        {std::nullopt, statusOf(std::nullopt, 2, 3), true, 0, {"Resolve Conflict", "exclamationmark.triangle", false}, Op::pull},
        // A kept failure comes before what the status asks for, and nothing before a running step.
        {std::nullopt, statusOf(up, 0, 0), false, 0, {"Pull Failed", "exclamationmark.triangle", false}, Op::pull},
        {std::nullopt, statusOf(up, 2, 0), false, 0, {"Push Failed", "exclamationmark.triangle", false}, Op::push},
        {std::nullopt, statusOf(std::nullopt, 0, 0), false, 0, {"Check Failed", "exclamationmark.triangle", false}, Op::fetch},
        {std::nullopt, statusOf(up, 0, 1), false, 0, {"Pull Failed", "exclamationmark.triangle", false}, Op::finishPull},
        {Op::pull, statusOf(up, 0, 0), false, 0, {"Pulling…", "", true}, Op::pull},
        {std::nullopt, statusOf(std::nullopt, 4, 0), false, 0, {"Publish Branch", "arrow.up", false}},
        {std::nullopt, statusOf(up, 0, 2), false, 0, {"Pull 2", "arrow.down", false}},
        {std::nullopt, statusOf(up, 1, 2), false, 0, {"Pull 2 · ↑1", "arrow.down", false}},
        {std::nullopt, statusOf(up, 3, 0), false, 0, {"Push 3", "arrow.up", false}},
        {std::nullopt, statusOf(up, 3, 0), false, 1, {"Push 3 · 1 code commit", "arrow.up", false}},
        {std::nullopt, statusOf(up, 3, 0), false, 2, {"Push 3 · 2 code commits", "arrow.up", false}},
        {std::nullopt, statusOf(up, 0, 0), false, 2, {"Up to Date", "checkmark", false}},
        // After a check that failed or was cancelled nothing is known to be up to date; what a
        // press does still comes first.
        {std::nullopt, statusOf(up, 0, 0), false, 0, {"Not Checked", "exclamationmark.triangle", false}, std::nullopt, true},
        {std::nullopt, statusOf(up, 0, 2), false, 0, {"Pull 2", "arrow.down", false}, std::nullopt, true},
        {std::nullopt, statusOf(up, 0, 0), false, 0, {"Pull Failed", "exclamationmark.triangle", false}, Op::pull, true},
        {Op::fetch, statusOf(up, 3, 0), false, 0, {"Checking…", "", true}},
        {Op::finishPull, statusOf(up, 0, 0), true, 0, {"Pulling…", "", true}},
        {Op::cancelPull, statusOf(up, 0, 0), true, 0, {"Pulling…", "", true}},
        {Op::push, statusOf(up, 1, 0), false, 0, {"Pushing…", "", true}},
        {Op::deleteBranch, statusOf(up, 0, 0), false, 0, {"Deleting…", "", true}},
    };
    for (const auto& row : rows) {
        // The title is the trace, and several rows share one, such as "Pull Failed". The values
        // printed with the failure then tell them apart.
        SCOPED_TRACE(row.label.title);
        EXPECT_EQ(B::syncLabel(row.operation, row.status, row.pull, row.code, row.failed, row.unchecked), row.label);
    }
    EXPECT_TRUE(B::acceptsPresses(std::nullopt));
    EXPECT_TRUE(B::acceptsPresses(Op::fetch));   // a background check never blocks a press
    EXPECT_FALSE(B::acceptsPresses(Op::push));
}

TEST(GitViewTexts, SyncHelpAndBranchDetails)
{
    namespace B = KelvorTrevix::GitToolbarTexts;
    // The three calls go from weakest to strongest. With no error the text describes the button,
    // an error from the check replaces that, and the third argument, a failed step, replaces both:
    // "timed out" is still passed in but no longer shown.
    EXPECT_EQ(B::syncHelp("the server", std::nullopt), "Pull and push with the server");
    EXPECT_EQ(B::syncHelp("GitHub", std::string("timed out")), "Couldn’t check GitHub: timed out");
    EXPECT_EQ(B::syncHelp("GitHub", std::string("timed out"), std::string("Couldn’t sign in to GitHub")),
              "Couldn’t sign in to GitHub. Press for the details.");
    EXPECT_EQ(B::remoteSection("the server"), "Only on the server");
    // The locked branch's help claims code only where the check found it: a space of chosen files
    // is locked whatever its repository holds.
    EXPECT_EQ(B::lockedHelp(false), "This repository has code too: switch branches in your editor.");
    EXPECT_EQ(B::lockedHelp(true), "This space shows the files you chose from the repository: switch branches in your editor.");

    struct Row { std::optional<std::string> upstream; std::int64_t ahead, behind, left; const char* detail; };
    // Changes left on the branch come first, then its standing. Without an upstream the counts are
    // not shown, so 5 ahead gives "only on this computer". Parts that are zero disappear together
    // with their " · ", which leaves an empty text for the third row. Behind is written before
    // ahead, as in the toolbar.
    const Row rows[] = {
        {"origin/a", 0, 2, 1, "1 change left here · ↓2"},
        {std::nullopt, 5, 0, 3, "3 changes left here · only on this computer"},
        {"origin/a", 0, 0, 0, ""},
        {"origin/a", 4, 1, 0, "↓1 · ↑4"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.detail);
        TrevixKit::GitBranch branch;
        branch.name = "a";
        branch.upstream = row.upstream;
        branch.ahead = row.ahead;
        branch.behind = row.behind;
        branch.leftChanges = row.left;
        EXPECT_EQ(B::branchDetail(branch), row.detail);
    }
}

#include <KelvorTrevix/model/git/GitPanelTexts.h>

// Says in words what the toolbar says on its button. A missing upstream is tested before the
// counts, so 4 ahead and 4 behind still give "not on GitHub yet". With one direction the text has
// the word "commit" or "commits"; with both it is shortened to "2 to pull · 3 to push". A missing
// server name becomes "the server".
TEST(GitViewTexts, PanelSyncText)
{
    namespace P = KelvorTrevix::GitPanelTexts;
    const std::optional<std::string> up = "origin/main";
    const std::optional<std::string> server = "GitHub";
    struct Row { std::optional<std::string> upstream; std::int64_t ahead, behind; std::optional<std::string> server; const char* text; };
    // The second row has -1 ahead, which has to read like 0. A test for "not zero" instead of
    // "greater than zero" would offer -1 commits to push.
    const Row rows[] = {
        {up, 0, 0, server, "up to date with GitHub"},
        {up, -1, 0, std::nullopt, "up to date with the server"},
        {up, 1, 0, server, "1 commit to push"},
        {up, 2, 0, server, "2 commits to push"},
        {up, 3, 2, server, "2 to pull · 3 to push"},
        {up, 0, 1, server, "1 commit to pull"},
        {up, 0, 5, server, "5 commits to pull"},
        {std::nullopt, 4, 4, server, "not on GitHub yet"},
        {std::nullopt, 0, 0, std::nullopt, "not on the server yet"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(P::syncText(statusOf(row.upstream, row.ahead, row.behind), row.server), row.text);
    }

    // What the last step came to goes first; a failed or stopped talk with the server leaves the
    // branch's standing unknown.
    using Op = GitLink::Operation;
    struct Outcome { std::optional<Op> failed; bool unchecked; std::int64_t behind; const char* text; };
    // The failed step is put in front, and what follows depends on it. A failed pull leaves "not
    // checked" although the unchecked flag is false, while a failed commit doesn’t involve the
    // server and keeps "up to date". A count that is above zero is shown in either case: unchecked
    // with 2 behind gives "2 commits to pull".
    const Outcome outcomes[] = {
        {std::nullopt, true, 0, "not checked with GitHub"},
        {std::nullopt, true, 2, "2 commits to pull"},
        {Op::pull, false, 0, "the pull failed · not checked with GitHub"},
        {Op::push, false, 1, "the push failed · 1 commit to pull"},
        {Op::commit, false, 0, "the commit failed · up to date with GitHub"},
    };
    for (const auto& row : outcomes) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(P::syncText(statusOf(up, 0, row.behind), server, row.failed, row.unchecked), row.text);
    }
}

// The title is built up on one object, each step adding a condition that outranks the ones before.
// One conflict plus one path outside makes 2; byEditor then changes the sentence and drops the
// number; switchedTo changes it again while byEditor is still set. The steps can’t be reordered
// without changing what they show.
TEST(GitViewTexts, PanelPullTitleAndCounts)
{
    namespace P = KelvorTrevix::GitPanelTexts;
    TrevixKit::PullState pull;
    pull.conflicts.resize(1);
    EXPECT_EQ(P::pullTitle(pull), "Pull stopped on a conflict.");
    pull.outside = {"src/main.c"};
    EXPECT_EQ(P::pullTitle(pull), "Pull stopped on 2 conflicts.");   // paths outside the space count too
    pull.byEditor = true;
    EXPECT_EQ(P::pullTitle(pull), "A merge in your editor stopped on a conflict.");
    pull.switchedTo = "feature/a";
    EXPECT_EQ(P::pullTitle(pull), "Your changes meet changes on feature/a.");

    // Only the start that depends on the count is compared. The length given to substr is the
    // length of the expected text, 41 for "1 other file…" and 43 for "4 other files…" with the T
    // of the next sentence, so rewording the start means changing both.
    EXPECT_EQ(P::outsideText(1).substr(0, 41), "1 other file changed in this repository. ");
    EXPECT_EQ(P::outsideText(4).substr(0, 43), "4 other files changed in this repository. T");
    EXPECT_EQ(P::hiddenCommitsText(1), "1 code commit not shown");
    EXPECT_EQ(P::hiddenCommitsText(4), "4 code commits not shown");
    EXPECT_EQ(P::commitsHeader(std::nullopt), "Commits on No Branch");
    // The two functions differ in the leading "· ": one text follows something else on its line,
    // the other stands on a line of its own.
    EXPECT_EQ(P::includedText(2, 5), "· 2 of 5 included");
    EXPECT_EQ(P::includedTextUnderTitle(2, 5), "2 of 5 included");
}

// What a row allows depends on its kind, its letter and on whether a pull or a merge is under way,
// and the texts follow the letter. For an added item, discarding means that the item is gone, so
// the menu and the question say "Delete" instead of "Discard Changes…".
TEST(GitViewTexts, RowActionsAndConfirmations)
{
    namespace P = KelvorTrevix::GitPanelTexts;
    using K = TrevixKit::GitChange::Kind;
    // The flags in actions are filled by position and all have the same type, so reordering the
    // members of RowActions would still compile and quietly change what these rows mean. Keep the
    // order here in step with it.
    struct Row { ChangeRow::Kind kind; K letter; bool pull, merging; P::RowActions actions; const char* menu; const char* title; };
    // The fourth flag is off for a conflicted letter, during a pull and during a merge; the fifth
    // is off for the first two but stays on during a merge. Added and deleted mirror each other in
    // the second and third flag, and a row of kind other has the first three off.
    const Row rows[] = {
        {ChangeRow::Kind::request, K::conflicted, false, false, {true, true, true, false, false}, "Discard Changes…",
         "Discard your changes to “R”?"},
        {ChangeRow::Kind::request, K::added, false, false, {true, true, false, true, true}, "Delete…", "Delete “R”?"},
        {ChangeRow::Kind::request, K::deleted, false, false, {true, false, true, true, true}, "Discard Changes…",
         "Discard your changes to “R”?"},
        {ChangeRow::Kind::request, K::modified, true, false, {true, true, true, false, false}, "Discard Changes…",
         "Discard your changes to “R”?"},
        {ChangeRow::Kind::folder, K::modified, false, true, {true, true, true, false, true}, "Discard Changes…",
         "Discard your changes to “R”?"},
        {ChangeRow::Kind::other, K::modified, false, false, {false, false, false, true, true}, "Discard Changes…",
         "Discard your changes to “R”?"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.title);
        ChangeRow change;
        change.kind = row.kind;
        change.letter = row.letter;
        // Every row has the same name, so the titles differ just by what the letter decides.
        change.name = "R";
        EXPECT_EQ(P::rowActions(change, row.pull, row.merging), row.actions);
        EXPECT_EQ(P::discardMenuText(change), row.menu);
        EXPECT_EQ(P::discardConfirmation(change).title, row.title);
    }
}

// The question before a written secret goes into the commit names what it is: a password
// (a basic password, every finding) or a token.
TEST(GitViewTexts, TheCommitAnywayQuestionNamesThePasswordOrTheToken)
{
    namespace P = KelvorTrevix::GitPanelTexts;
    const auto password = P::tokenCommitConfirmation("Login", true);
    const auto token = P::tokenCommitConfirmation("Login", false);
    EXPECT_EQ(password.title, "Commit the password in “Login”?");
    EXPECT_EQ(token.title, "Commit the token in “Login”?");
    EXPECT_EQ(password.button, "Commit Anyway");
    EXPECT_EQ(password.message, "Everyone who can open the repository will be able to read it, also in the history after you change it.");
}

// Covers three texts of the panel: the item lines under a collection’s row, the initials of an
// author and the line below a commit.
TEST(GitViewTexts, ItemLinesInitialsAndCommitDetails)
{
    namespace P = KelvorTrevix::GitPanelTexts;
    ChangeRow row;
    // Sets the three members that matter here and leaves the rest at their defaults. The strings
    // are taken by value and moved in, so the caller can pass literals or joined strings.
    const auto change = [](std::string id, TrevixKit::ItemChange::Kind kind, std::string name) {
        TrevixKit::ItemChange made;
        made.id = std::move(id);
        made.kind = kind;
        made.name = std::move(name);
        return made;
    };
    // The collection goes in first, followed by ten requests, which makes 11 entries. The
    // collection is left out because the row itself stands for it; of the remaining 10, 8 are
    // shown and 2 are counted in more. Counting the collection would give 3.
    row.items.push_back(change("c", TrevixKit::ItemChange::Kind::collection, "Shop"));
    for (int i = 0; i < 10; ++i)
        row.items.push_back(change("r" + std::to_string(i), TrevixKit::ItemChange::Kind::request, "R"));
    auto lines = P::itemLines(row);
    EXPECT_EQ(lines.shown.size(), 8u);
    EXPECT_EQ(lines.more, 2);
    EXPECT_EQ(lines.shown.front().id, "r0");   // the collection itself is the row
    EXPECT_EQ(P::moreItemsText(2), "and 2 more");
    // Keeps just the first entry, the collection. With nothing below it there are no lines, and
    // the row doesn’t list itself.
    row.items.resize(1);
    EXPECT_TRUE(P::itemLines(row).shown.empty());

    // The first letters of the first two words are taken, not of the first and last: "ada byron
    // lovelace" gives "AB". Blanks around a name don’t count as words, and a name of blanks gives
    // an empty text. "É" shows that a letter is taken and put in upper case as a whole character;
    // working on single bytes would cut it in half.
    EXPECT_EQ(P::initials("ada byron lovelace"), "AB");
    EXPECT_EQ(P::initials("  zoë  "), "Z");
    EXPECT_EQ(P::initials("élodie"), "É");
    EXPECT_EQ(P::initials("   "), "");

    // The time is read once and passed in as the present, so the age is exactly two hours however
    // slowly the test runs. With a second reading of the clock the result could depend on the
    // delay between the two.
    const auto now = std::chrono::system_clock::now();
    TrevixKit::GitCommit commit;
    commit.author = "Teammate";
    commit.date = now - std::chrono::hours(2);
    EXPECT_EQ(P::commitDetail(commit, now), "Teammate · 2 hours ago · 0 items");
    commit.files = {"a.json"};
    EXPECT_EQ(P::commitDetail(commit, now), "Teammate · 2 hours ago · 1 item");
    // Two parents make it a merge commit. The word "pull" then replaces the count of items,
    // although the one file from the step above is still there.
    commit.parents = {"a", "b"};
    EXPECT_EQ(P::commitDetail(commit, now), "Teammate · 2 hours ago · pull");
}

// A row gets an open button when it is a request or a folder, belongs to a collection and was not
// deleted. The first, second and fourth row are the same request and change one condition each.
// The symbol follows the kind and is there whether or not the row can be opened.
TEST(GitViewTexts, UncommittedPageButtonsAndSymbols)
{
    namespace G = KelvorTrevix::GitPageTexts;
    using K = TrevixKit::GitChange::Kind;
    struct Row { ChangeRow::Kind kind; K letter; bool inCollection; std::string path; std::optional<std::string> open; const char* symbol; };
    const Row rows[] = {
        {ChangeRow::Kind::request, K::modified, true, "collections/shop/get.json", "Open Request", "doc.text"},
        {ChangeRow::Kind::request, K::deleted, true, "collections/shop/get.json", std::nullopt, "doc.text"},
        {ChangeRow::Kind::folder, K::added, true, "collections/shop/orders/_folder.json", "Open Folder", "folder"},
        {ChangeRow::Kind::request, K::modified, false, "collections/shop/get.json", std::nullopt, "doc.text"},
        {ChangeRow::Kind::collection, K::added, true, "collections/shop/_collection.json", std::nullopt, "square.stack.3d.up"},
        {ChangeRow::Kind::environment, K::modified, false, "environments/staging.json", std::nullopt, "server.rack"},
        {ChangeRow::Kind::other, K::modified, false, "README.md", std::nullopt, "doc.text"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.path);
        ChangeRow change;
        change.kind = row.kind;
        change.letter = row.letter;
        // Rows with false leave collectionID unset instead of giving it an empty text, since it is
        // the missing value that stands for "in no collection".
        if (row.inCollection)
            change.collectionID = "c1";
        change.paths = {row.path};
        EXPECT_EQ(G::openButton(change), row.open);
        EXPECT_EQ(G::rowSymbol(change), row.symbol);
    }
    ChangeRow conflicted;
    conflicted.letter = K::conflicted;
    EXPECT_FALSE(G::canDiscard(conflicted, false, false));
    // Left entirely at its defaults, so it counts as a row that isn’t conflicted. That makes the
    // next three lines differ in their flags alone: with both false it can be discarded, and
    // either flag by itself is enough to prevent it.
    ChangeRow modified;
    EXPECT_TRUE(G::canDiscard(modified, false, false));
    EXPECT_FALSE(G::canDiscard(modified, true, false));
    EXPECT_FALSE(G::canDiscard(modified, false, true));
    // U+2212 is the minus sign, not the hyphen of the keyboard. The two look much alike on screen
    // but are different characters, and a hyphen would fail here.
    EXPECT_EQ(G::linePrefix(TrevixKit::DiffLine::Kind::removed), "\u2212");
    EXPECT_FALSE(G::showsValues({"/items/r1/seq", "Position", "1", "2", {}}));
    EXPECT_TRUE(G::showsValues({"/url", "URL", "a", "b", {}}));
}

// The strip above a request shows one state, chosen from the changed rows, the stopped pull, the
// resolved items and whether there is a last change. The conflicts are prepared first, because
// telling whether one concerns the request takes reading the id inside its data.
TEST(GitViewTexts, RequestStripStates)
{
    namespace S = KelvorTrevix::GitStripTexts;
    using K = TrevixKit::GitChange::Kind;
    auto row = [](K letter) {
        ChangeRow change;
        change.id = "r1";
        change.letter = letter;
        return std::vector<ChangeRow> {change};
    };
    // Has no data on the "mine" side, as when the item is gone there, so its id has to come from
    // theirs. Together with the next two it fixes the order in which the sides are asked: mine,
    // theirs, base, and the first one that is a JSON object decides.
    TrevixKit::PullConflict ours;
    ours.theirs = R"({"id":"r1"})";
    ours.theirAuthor = "Teammate";
    TrevixKit::PullConflict other;
    other.mine = R"({"id":"r2"})";
    other.theirs = R"({"id":"r1"})";   // mine decides: not about r1
    TrevixKit::PullState withOurs;
    // The conflict about the other item is put first, so finding the one for r1 means looking past
    // a conflict that doesn’t match.
    withOurs.conflicts = {other, ours};
    TrevixKit::PullState withOther;
    withOther.conflicts = {other};
    // The first text is no JSON at all and the second is valid JSON but a list. Both have to be
    // passed over without an error until the base gives the id r1.
    TrevixKit::PullConflict unreadable;
    unreadable.mine = "not json";
    unreadable.theirs = "[1]";
    unreadable.base = R"({"id":"r1"})";

    EXPECT_TRUE(S::concerns(ours, "r1"));
    EXPECT_FALSE(S::concerns(other, "r1"));
    EXPECT_TRUE(S::concerns(unreadable, "r1"));   // data that is no object is skipped

    const std::map<std::string, std::string> none;
    const std::map<std::string, std::string> resolved {{"r1", "abc"}};
    struct Row { std::vector<ChangeRow> rows; std::optional<TrevixKit::PullState> pull; bool resolved, last; S::State state; };
    // From top to bottom: a conflicted letter is enough without a pull; a pull about r1 outranks
    // the plain modified letter; a pull about another item leaves the row as changed. With no
    // changed rows, resolved comes before the last change, which the fourth row shows by setting
    // both.
    const Row rows[] = {
        {row(K::conflicted), std::nullopt, false, false, S::State::conflict},
        {row(K::modified), withOurs, false, false, S::State::conflict},
        {row(K::modified), withOther, false, false, S::State::changed},
        {{}, std::nullopt, true, true, S::State::resolved},
        {{}, std::nullopt, false, true, S::State::lastChange},
        {{}, std::nullopt, false, false, S::State::none},
    };
    for (const auto& r : rows)
        EXPECT_EQ(S::state("r1", r.rows, r.pull, r.resolved ? resolved : none, r.last), r.state);

    EXPECT_EQ(S::conflictAuthor(withOurs, "r1"), "Teammate");
    // Without a pull there is no author to name, and the text falls back to words that still fit
    // into a sentence.
    EXPECT_EQ(S::conflictAuthor(std::nullopt, "r1"), "a teammate");
    EXPECT_EQ(S::changedText(K::added), "New on this computer, never committed.");
    // A deleted item shares the sentence of a modified one. Just an added item has its own,
    // because no commit holds it yet.
    EXPECT_EQ(S::changedText(K::deleted), "Changed on this computer, not committed yet.");
    EXPECT_EQ(S::discardButton(K::added), "Delete…");
    EXPECT_EQ(S::discardButton(K::modified), "Discard…");
}

#include <KelvorTrevix/model/git/MoveTokenTexts.h>

// First where a token was found, then which variable names are accepted, and last the wording of
// the sheet that moves it.
TEST(GitViewTexts, MoveTokenPlacesAndNameRules)
{
    namespace M = KelvorTrevix::MoveTokenTexts;
    using Finding = TrevixKit::WrittenSecrets::Finding;
    EXPECT_EQ(M::tokenPlaceLabel(Finding::Auth {"bearer", "token"}), "Bearer Token · token");
    EXPECT_EQ(M::tokenPlaceLabel(Finding::Auth {"hawk", "key"}), "hawk · key");   // an unknown type as written
    EXPECT_EQ(M::tokenPlaceLabel(Finding::Header {"Authorization"}), "Header · Authorization");
    EXPECT_EQ(M::tokenPlaceLabel(Finding::HandshakePayload {"apiKey"}), "Handshake · apiKey");

    struct Row { std::vector<std::string> names; std::optional<std::string> problem; };
    // Names are trimmed before they are judged, so "  " counts as empty and "auth_token" clashes
    // with " auth_token\t". The rules go over the whole list one after the other: with "x}" and ""
    // the empty name is reported, although the brace stands earlier in the list. No names at all
    // is no problem.
    const Row rows[] = {
        {{}, std::nullopt},
        {{"  "}, "Every value needs a variable name."},
        {{"a{b"}, "A variable name can’t have { or }."},
        {{"x}", ""}, "Every value needs a variable name."},   // the empty name comes first
        {{"auth_token", " auth_token\t"}, "Each value needs a name of its own."},
        {{"Token", "token"}, std::nullopt},                    // case counts
    };
    for (const auto& row : rows)
        EXPECT_EQ(M::nameProblem(row.names), row.problem);

    // A Basic password is called a password throughout; a token, or a password beside one, a token.
    using Places = M::Places;
    // Three lists for two separate choices. Their size picks singular or plural, and their content
    // picks the word: "password" needs every place to be a Basic password, so the one header in
    // mixed turns both into "tokens".
    const Places password {Finding::Auth {"basic", "password"}};
    const Places passwords {Finding::Auth {"basic", "password"}, Finding::Auth {"basic", "password"}};
    const Places mixed {Finding::Auth {"basic", "password"}, Finding::Header {"Authorization"}};
    struct Words { Places places; std::size_t environments; const char* title; const char* explanation; const char* picker; const char* button; };
    // The number of environments changes where the value goes. With 0 it is Globals, with 1 "the
    // environment" without a number, and from 2 on "all 2 environments". Singular and plural must
    // hold through the whole text, so two passwords also change "value" to "values" and "goes" to
    // "go".
    const Words words[] = {
        {password, 0, "Move the password to a secret variable",
         "The request will use the variable instead of the password. There are no environments, so the variable goes in Globals, "
         "on this computer only, and the password in your keyring.",
         "This password is for", "Move Password"},
        {password, 1, "Move the password to a secret variable",
         "The request will use the variable instead of the password. The variable is added to the environment, with an empty "
         "value in the repository. Your password goes to your keyring.",
         "This password is for", "Move Password"},
        {passwords, 3, "Move the passwords to secret variables",
         "The request will use the variables instead of the passwords. The variables are added to all 3 environments, with "
         "empty values in the repository. Your passwords go to your keyring.",
         "These passwords are for", "Move Passwords"},
        {mixed, 1, "Move the tokens to secret variables",
         "The request will use the variables instead of the tokens. The variables are added to the environment, with empty "
         "values in the repository. Your tokens go to your keyring.",
         "These tokens are for", "Move Tokens"},
        {{Finding::Auth {"bearer", "token"}}, 2, "Move the token to a secret variable",
         "The request will use the variable instead of the token. The variable is added to all 2 environments, with an empty "
         "value in the repository. Your token goes to your keyring.",
         "This token is for", "Move Token"},
    };
    // The four texts appear on one sheet, so each case checks them together; a list that counts as
    // tokens in the title must not be called passwords on the button.
    for (const auto& w : words) {
        SCOPED_TRACE(w.title);
        EXPECT_EQ(M::title(w.places), w.title);
        EXPECT_EQ(M::explanation(w.places, w.environments), w.explanation);
        EXPECT_EQ(M::pickerTitle(w.places), w.picker);
        EXPECT_EQ(M::moveButton(w.places), w.button);
    }

    // The forms that take a number know nothing of the places, so they speak of tokens. Zero takes
    // the singular here, unlike the counts of changes, where 0 reads as a plural.
    EXPECT_EQ(M::title(1), "Move the token to a secret variable");
    EXPECT_EQ(M::title(2), "Move the tokens to secret variables");
    EXPECT_EQ(M::moveButton(0), "Move Token");
    // Here just the part that depends on the counts is searched for; the full sentences are
    // compared in the table above. With two tokens and no environment the verb is plural as well:
    // "go in Globals".
    EXPECT_NE(M::explanation(1, 3).find("added to all 3 environments"), std::string::npos);
    EXPECT_NE(M::explanation(2, 0).find("go in Globals"), std::string::npos);
    EXPECT_EQ(M::replaceWarning("auth_token", "Staging"), "{{auth_token}} already holds another value in Staging: moving replaces it.");
}

// The same file status can get a different letter on the two pages. A deleted file stays deleted
// on a commit’s page, but the history page shows it as modified. A renamed file counts as modified
// on both.
TEST(GitViewTexts, HistoryPageTexts)
{
    namespace G = KelvorTrevix::GitPageTexts;
    using Status = TrevixKit::CommitFile::Status;
    using K = TrevixKit::GitChange::Kind;
    struct Row { Status status; K commitPage, historyPage; };
    const Row rows[] = {
        {Status::added, K::added, K::added},
        {Status::modified, K::modified, K::modified},
        {Status::deleted, K::deleted, K::modified},
        {Status::renamed, K::modified, K::modified},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(G::commitLetter(row.status, false), row.commitPage);
        EXPECT_EQ(G::commitLetter(row.status, true), row.historyPage);
    }
    // No value and zero are different answers: std::nullopt means the history is still being read,
    // 0 that it was read and no commit was found. Treating them alike would tell the user there is
    // no commit while the reading goes on.
    EXPECT_EQ(G::historyMessage(std::nullopt), "Reading the history…");
    EXPECT_EQ(G::historyMessage(0), "No commit has this item yet.");
    EXPECT_EQ(G::historyMessage(1), "1 commit changed it. The list follows renames; commits that close a pull are left out.");
    EXPECT_EQ(G::historyMessage(7), "7 commits changed it. The list follows renames; commits that close a pull are left out.");
    EXPECT_EQ(G::pathSymbol("README.md"), "doc.text");
    EXPECT_EQ(G::pathSymbol("environments/staging.json"), "server.rack");
    EXPECT_EQ(G::showAllItems(2), "Show All 2 Items in This Commit");
}

// The page takes its title, buttons and help from one PullState. Three situations are set up: a
// plain pull, a merge made in an editor that also has a switch set, and a switch of branches by
// itself.
TEST(GitViewTexts, ConflictPageTexts)
{
    namespace C = KelvorTrevix::ConflictTexts;
    TrevixKit::PullState pull;
    pull.conflicts.resize(1);
    pull.conflicts[0].stage = TrevixKit::PullConflict::Stage::merge;
    EXPECT_EQ(C::pageTitle(pull), "Pull stopped on a conflict");
    EXPECT_EQ(C::finishButton(pull), "Finish Pull");
    EXPECT_TRUE(C::showsCancel(pull));
    // The flag says whether the page can be finished. While it can’t, the help says what is left
    // to do; afterwards it says what the finish button will do.
    EXPECT_EQ(C::help(pull, false), "Pick a version for each field.");
    EXPECT_EQ(C::help(pull, true), "Saves your choices and completes the pull. Then push to share it.");
    pull.conflicts.resize(2);
    pull.outside = {"src/a.c"};
    // Two conflicts and one path outside the space make 3, the same count as in the panel. This
    // title has no full stop, while the panel’s does.
    EXPECT_EQ(C::pageTitle(pull), "Pull stopped on 3 conflicts");

    // A copy, so it keeps the 3 conflicts of the pull above, and still the title shows no number.
    // With both byEditor and switchedTo set, the title follows the switch while the help follows
    // the editor. Cancel is not offered, in contrast to the plain pull.
    TrevixKit::PullState editor = pull;
    editor.byEditor = true;
    editor.switchedTo = "feature/a";
    EXPECT_EQ(C::pageTitle(editor), "Your changes meet changes on feature/a");   // the switch is tested first here
    EXPECT_EQ(C::help(editor, true), "Saves your choices and marks the file resolved. Then commit the merge in your editor.");
    EXPECT_FALSE(C::showsCancel(editor));

    TrevixKit::PullState switched;
    switched.switchedTo = "feature/a";
    switched.conflicts.resize(1);
    switched.conflicts[0].stage = TrevixKit::PullConflict::Stage::reapply;
    EXPECT_EQ(C::finishButton(switched), "Finish Switching");
    EXPECT_FALSE(C::showsCancel(switched));
    EXPECT_EQ(C::help(switched, true), "Saves your choices. They stay not committed.");

    // With everything at its default there is no author, which gives "a teammate", and the
    // sentence begins with "You". The count 1 is not printed: it reads "the field", while 3 below
    // reads "the 3 fields".
    TrevixKit::PullConflict conflict;
    EXPECT_EQ(C::fieldSentence(conflict, 1),
              "You and a teammate both changed this. KelvorTrevix combined what doesn’t overlap. Choose a version for the field you "
              "both changed.");
    // Changing the stage changes who is said to have made the change: after a switch it is the
    // uncommitted change that meets the other one, not a commit of the user.
    conflict.stage = TrevixKit::PullConflict::Stage::reapply;
    conflict.theirAuthor = "Teammate";
    EXPECT_EQ(C::fieldSentence(conflict, 3),
              "Your change not committed yet and Teammate’s both changed this. KelvorTrevix combined what doesn’t overlap. Choose a "
              "version for the 3 fields you both changed.");
    // The summary is set while theirs is still missing, so that both are in play. The missing data
    // wins, as a deleted item has no new version that a summary could describe; once theirs holds
    // "{}" the summary appears.
    conflict.theirSummary = "Use v2";
    EXPECT_EQ(C::theirsSubtitle(conflict), "Deleted in the pull");   // theirs is none
    conflict.theirs = "{}";
    EXPECT_EQ(C::theirsSubtitle(conflict), "Use v2");
    // A removed field and a field set to an empty text need different words, or the user couldn’t
    // tell which of the two they are choosing.
    EXPECT_EQ(C::valueLine(std::nullopt), "Removed");
    EXPECT_EQ(C::valueLine(std::string()), "(empty)");

    // The text the user starts from when combining by hand. A multiline field gets both versions,
    // mine first, with a line break between; an empty side adds no blank line, so "" and "b" give
    // "b". A single-line field can’t hold both and takes mine if it is set.
    TrevixKit::FieldConflict field;
    field.isMultiline = true;
    field.mine = "a";
    field.theirs = "b";
    EXPECT_EQ(C::startingText(field), "a\nb");
    field.mine = "";
    EXPECT_EQ(C::startingText(field), "b");
    field.isMultiline = false;
    EXPECT_EQ(C::startingText(field), "");   // mine is set, even empty
    field.base = "x";
    EXPECT_TRUE(C::showsBase(field));
    // A position can’t be combined and gives no value. In the other case one of the two values is
    // missing, and the one that is there, "a", is used.
    EXPECT_FALSE(C::combinedValue({"/items/a/seq", "Position", "1", "2", {}}));
    EXPECT_EQ(C::combinedValue({"/url", "URL", "a", std::nullopt, {}}), std::optional<std::string>("a"));
}

#include <KelvorTrevix/model/git/ChooseFilesTexts.h>

#include <fstream>

// Works on one request from start to end, so the order of the steps matters: the ticks are cleared
// before the button and the sentence are checked, and the last step ticks an entry again.
TEST(GitViewTexts, ChooseFilesListAndTicks)
{
    namespace F = KelvorTrevix::ChooseFilesTexts;
    using TrevixKit::FoundFile;
    std::vector<FoundFile> found = {{"a.json", FoundFile::Kind::collection, "A"},       {"b.json", FoundFile::Kind::collection, "B"},
                                    {"e.json", FoundFile::Kind::environment, "E"},      {"g1.json", FoundFile::Kind::globals, "G1"},
                                    {"postman/collections/Shop", FoundFile::Kind::globals, "G2"}};
    // One entry gives 120 and five entries under three kinds give 318, so the headings take room
    // too. Twenty entries of one kind give 360, far from twenty times the height of one.
    EXPECT_EQ(F::listHeight(found), 318);   // 3 kinds, 5 entries
    EXPECT_EQ(F::listHeight({found.front()}), 120);
    EXPECT_EQ(F::listHeight(std::vector<FoundFile>(20, found.front())), 360);

    ChooseFilesRequest request;
    request.found = found;
    F::setChosen(request, found[3], true);
    // Ticking the second globals file takes the tick from the first, so the set ends with one path
    // instead of two. Collections and environments are not tried here.
    F::setChosen(request, found[4], true);   // one globals file at most
    EXPECT_EQ(request.chosen, (std::set<std::string> {"postman/collections/Shop"}));
    F::setChosen(request, found[4], false);
    EXPECT_TRUE(request.chosen.empty());
    // A Collection v3 is a folder, so its path has no .json ending. The second path shows that the
    // ending is recognised in upper case as well.
    EXPECT_TRUE(F::isV3("postman/collections/Shop"));
    EXPECT_FALSE(F::isV3("x.JSON"));
    EXPECT_EQ(F::confirmButton(request), "Open");
    // Files found: the sentence says what the choice is, and nothing of code the search never saw.
    EXPECT_EQ(F::intro(request), "Choose the collection and environment files to show; your choice stays on this computer.");
    EXPECT_EQ(F::intro(ChooseFilesRequest {}), "No collection or environment files in this repository. Choose a collection file, or "
                                               "create a folder for a team space in it, such as api.");

    // a.json is in the found list from the start. Adding it again must not list it twice, but it
    // still has to end up ticked, because the user has just picked it.
    F::addEntry(request, found[0]);
    EXPECT_EQ(request.found.size(), 5u);   // listed already: only ticked
    EXPECT_TRUE(request.chosen.contains("a.json"));
}

// Goes through the real file system, since the answers depend on what links point to and on what a
// folder holds. The result is either the file to add or the sentence that tells why it was
// refused.
TEST(GitViewTexts, ChooseFilesByHandStaysInsideTheRepository)
{
    namespace F = KelvorTrevix::ChooseFilesTexts;
    namespace fs = std::filesystem;
    // The process id is part of the name, so that test programs running side by side don’t delete
    // each other’s folders. What an earlier process with the same id may have left behind is
    // removed before anything is created.
    const fs::path root = fs::temp_directory_path() / ("kt-choose-" + std::to_string(::getpid()));
    fs::remove_all(root);
    // Two folders that differ in one thing: both get a .resources folder, but just api gets the
    // definition.yaml in it. That separates a real collection from the .resources of a part of
    // one.
    fs::create_directories(root / "repo/api/.resources");
    fs::create_directories(root / "repo/only/.resources");
    fs::create_directories(root / "outside");
    // Each stream is a temporary, closed at the end of its statement, so the file is complete on
    // disk before anything below reads it.
    std::ofstream(root / "repo/api/.resources/definition.yaml") << "name: api\n";
    std::ofstream(root / "repo/only/.resources/x.request.yaml") << "x\n";
    std::ofstream(root / "repo/notes.txt") << "hello\n";
    std::ofstream(root / "outside/c.json") << "{}\n";
    // Makes a path that reads as if it were in the repository while the file lies outside it.
    // Comparing the paths as text would accept repo/link/c.json; the refusal expected below
    // requires the link to be followed first.
    fs::create_symlink(root / "outside", root / "repo/link");

    const auto outside = F::addedByHand(root / "repo", root / "repo/link/c.json");
    // Checked with ASSERT because std::get throws when the variant holds the other type. Stopping
    // here gives a clear message about which kind of answer came back.
    ASSERT_TRUE(std::holds_alternative<std::string>(outside));
    EXPECT_EQ(std::get<std::string>(outside), "Choose a file inside “repo”.");
    const auto folder = F::addedByHand(root / "repo", root / "repo/api");
    ASSERT_TRUE(std::holds_alternative<TrevixKit::FoundFile>(folder));
    // The path is relative to the repository, "api" and not the full path in the temporary folder,
    // in the same form as the paths of the files found by the search.
    EXPECT_EQ(std::get<TrevixKit::FoundFile>(folder).path, "api");
    const auto resourcesOnly = F::addedByHand(root / "repo", root / "repo/only");
    ASSERT_TRUE(std::holds_alternative<std::string>(resourcesOnly));
    EXPECT_EQ(std::get<std::string>(resourcesOnly),
              "“only” isn’t a Collection v3 folder. Choose the folder with its requests, in postman/collections.");
    const auto text = F::addedByHand(root / "repo", root / "repo/notes.txt");
    ASSERT_TRUE(std::holds_alternative<std::string>(text));
    EXPECT_EQ(std::get<std::string>(text), "“notes.txt” isn’t a Collection v2 or an environment file.");
    // The link inside the repository is removed as a link and not followed. The folder it points
    // to goes as well, because it lies under the same root.
    fs::remove_all(root);
}

// A commit page's rows: each row's letter, symbol, name and place; the row shown first, kept by
// its file across a new listing.
TEST(GitViewTexts, CommitItemRowsNameEachRowAndKeepTheChosenFile)
{
    using Status = TrevixKit::CommitFile::Status;
    // Fills the entry by position, so a member added in the middle of CommitEntry or CommitFile
    // has to be added here too. The path and the name are the parts that the rows show as place
    // and name.
    const auto entry = [](Status status, std::string path, std::string name) {
        return GitModel::CommitEntry {TrevixKit::CommitFile {status, std::move(path), std::nullopt}, std::move(name), std::nullopt, true};
    };
    const CommitItemRows rows({entry(Status::added, "collections/Shop/Get user.json", "Get user"),
                               entry(Status::deleted, "collections/Shop/Old/_folder.json", "Old"),
                               entry(Status::modified, "environments/Stage.json", "Stage")});
    ASSERT_EQ(rows.size(), 3u);
    const auto first = rows.row(0);
    // Letter and symbol are compared with what the text functions return, not with fixed values.
    // This shows that the rows follow the same rules; the values themselves are pinned in the
    // tests of those functions. The false asks for the letter of a commit’s page.
    EXPECT_EQ(first.letter, GitPageTexts::commitLetter(Status::added, false));
    EXPECT_EQ(first.symbol, GitPageTexts::pathSymbol("collections/Shop/Get user.json"));
    EXPECT_EQ(first.name, "Get user");
    EXPECT_EQ(first.place, "collections/Shop/Get user.json");
    // A deleted file tells the two pages apart: with the history page’s rule it would come out as
    // modified.
    EXPECT_EQ(rows.row(1).letter, GitPageTexts::commitLetter(Status::deleted, false));
    EXPECT_TRUE(rows.readsChanges(2));

    // The chosen row is found by its path, not by its number, so it stays the same file when a new
    // listing moves it. With no path, or with one no longer listed, the first row is taken. An
    // empty list has no first row and gives std::nullopt, so the caller must check before using
    // the index.
    EXPECT_EQ(rows.chosen(std::nullopt), std::optional<std::size_t>(0));
    EXPECT_EQ(rows.chosen("environments/Stage.json"), std::optional<std::size_t>(2));
    EXPECT_EQ(rows.chosen("collections/Gone.json"), std::optional<std::size_t>(0));   // its file left the list
    EXPECT_EQ(CommitItemRows().chosen(std::nullopt), std::nullopt);                    // an empty commit
}
