/*
 * Checks how the text of a failed git run becomes a reason, a short summary and a message for the
 * user. classify and summarize work on bare text, and a GitFailure built from arguments, status
 * and output answers with the same results. No git is run: fixed texts go in and exact results are
 * compared.
 */
#include <TrevixKit/git/GitFailure.h>

#include <gtest/gtest.h>

using namespace TrevixKit;
using Reason = GitFailure::Reason;

TEST(GitFailure, Classification)
{
    struct Row { std::string_view text; Reason reason; };
    // Where a text fits two reasons, the order of the checks decides: hostKey comes before
    // authentication, protectedBranch before behind, and authentication before offline.
    const Row rows[] = {
        {"remote: Authentication FAILED for 'https://x'", Reason::authentication},   // case does not count
        {"remote: error: GH006: Protected branch update failed", Reason::protectedBranch},
        {"! [remote rejected] main -> main (hook)", Reason::other},                   // "[rejected]" needs its bracket
        {" ! [rejected]        main -> main (fetch first)", Reason::behind},
        {"error: Your local changes to the following files would be overwritten by checkout", Reason::localChanges},
        {"", Reason::other},
        {"Host key verification failed.\nPermission denied (publickey).", Reason::hostKey},   // the earlier row wins
        {"! [remote rejected] main (pre-receive hook declined)\n ! [rejected]", Reason::protectedBranch},
        {"fatal: Authentication failed\nCould not resolve host: x", Reason::authentication},
        {"fatal: unable to connect to 127.0.0.1:\n127.0.0.1[0: 127.0.0.1]: errno=Connection refused", Reason::offline},
        {"Failed to connect to 127.0.0.1 port 9: Couldn't connect to server", Reason::offline},
        {"ssh: connect to host x port 22: Connection timed out", Reason::offline},
        {"Author identity unknown\n*** Please tell me who you are.", Reason::identity},
        {"fatal: empty ident name (for <a@b>) not allowed", Reason::identity},
        {"The requested URL returned error: 403", Reason::authentication},
    };
    for (const auto& [text, reason] : rows)
        EXPECT_EQ(GitFailure::classify(text), reason) << text;
}

TEST(GitFailure, SummaryDropsHintsAndBlankLines)
{
    // Six lines are kept at most, counted after hints and blank lines are gone, so "six" and
    // "seven" fall off. Only a hint at the very start of a line is dropped; the indented one stays
    // and uses up a place.
    const std::string text = "one\nhint: a\n\ntwo\n \t \nthree\nhint: b\nfour\n  hint: kept\nfive\nsix\nseven\n";
    EXPECT_EQ(GitFailure::summarize(text), "one\ntwo\nthree\nfour\n  hint: kept\nfive");
    EXPECT_EQ(GitFailure::summarize("  spaced  \n\r\n"), "  spaced  \n\r");   // a lone carriage return is kept
    EXPECT_EQ(GitFailure::summarize("hint: only\n\n"), "");
}

TEST(GitFailure, Description)
{
    // With nothing left to summarize, the message is built from the arguments and the status.
    EXPECT_EQ(GitFailure({"fetch"}, 128, "").description(), "git fetch failed with status 128.");
    EXPECT_EQ(GitFailure({}, 1, "").description(), "git  failed with status 1.");
    // A summary that has text is the whole message, without command or status.
    EXPECT_EQ(GitFailure({"push"}, 1, "hint: x\nerror: failed to push\n").description(), "error: failed to push");
    const GitFailure failure({"push"}, 1, "To x\n ! [rejected] main -> main (non-fast-forward)\n");
    EXPECT_EQ(failure.reason(), Reason::behind);
    EXPECT_EQ(failure.summary(), "To x\n ! [rejected] main -> main (non-fast-forward)");
}
