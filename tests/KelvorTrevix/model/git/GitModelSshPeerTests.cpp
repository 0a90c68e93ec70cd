// The git model fetching over ssh from an sshd run by the test on a free loopback port, with
// ssh's questions answered by the built askpass program through the model's credentials.
#include "../support/GitModelFixture.h"

#include <platform/IoRuntime.h>
#include <tests/support/PeerProcess.h>
#include <tests/support/SshServer.h>

#include <gtest/gtest.h>

using namespace KelvorTrevix;
using namespace KelvorTrevix::Testing;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

// KT_BINARY_DIR has to be a string literal, because the two parts are joined while compiling.
const fs::path sshAskPass = KT_BINARY_DIR "/bin/kelvortrevix-askpass";
const std::string passphrase = "correct horse";

// A test calls useSsh() first and start() second, so the ssh command is already in the options
// when the model makes its first read.
class GitModelOverSsh : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Under CI a missing sshd is a failure, because a skip there would let these tests stop
        // running without anyone seeing it.
        if (!KtTest::SshServer::isInstalled()) {
            if (KtTest::underCI())
                FAIL() << "sshd is missing";
            GTEST_SKIP() << "sshd is missing";
        }
        folder = harness.home.folder("ssh");
        sshd = std::make_unique<KtTest::SshServer>(folder, passphrase);
        // Only the user's clone is pointed at sshd. The teammate's clone keeps its own remote, so
        // its pushes raise no prompts here.
        harness.run(harness.folder, {"remote", "set-url", "origin", sshd->url(harness.remote)});
        harness.options.io = &io.context();
        harness.options.askPassProgram = sshAskPass;
    }

    void TearDown() override
    {
        // GoogleTest runs TearDown even when SetUp skipped or failed, and then there is no model
        // to settle.
        if (harness.gitModel)
            harness.settle();
    }

    // ssh as git runs it: this key, a known_hosts file of the test's own, and extra options.
    void useSsh(const std::string& extra)
    {
        // `-F /dev/null` and `IdentityAgent=none` keep the developer's own ssh settings and agent
        // out, so the key's passphrase must really be asked for. `extra` is appended as it stands
        // and so must begin with a space. ssh keeps the first value it gets for an option, so
        // `extra` can add options but not replace those set here.
        harness.options.environment["GIT_SSH_COMMAND"] =
            "ssh -F /dev/null -o IdentitiesOnly=yes -o IdentityAgent=none -o BatchMode=no -i " + sshd->userKey().string()
            + " -o UserKnownHostsFile=" + (folder / "known_hosts").string() + " -o GlobalKnownHostsFile=/dev/null" + extra;
    }

    GitModel& start()
    {
        harness.start();
        // EXPECT is used because ASSERT needs a function that returns void.
        EXPECT_TRUE(harness.waitFor([&] { return harness.git().refreshesDone.get() >= 1 && !harness.git().reading.get(); }));
        EXPECT_TRUE(harness.settle());
        return harness.git();
    }

    // Answers each prompt as `answer` says until the operation is over.
    bool answering(const std::function<void(const Credentials::Prompt&)>& answer)
    {
        auto& credentials = *harness.git().credentials();
        std::optional<KelvorPlatform::UUID> answered;
        return harness.waitFor([&] {
            // The condition is polled, and a prompt may still be showing at the next poll.
            // Remembering its id gives each prompt one answer, while a repeated question with a
            // new id is answered again.
            if (const auto& shown = credentials.prompt.get(); shown && shown->id != answered) {
                answered = shown->id;
                answer(*shown);
            }
            return !harness.git().operation.get() && !harness.git().gate()->isHeld() && !harness.executor.hasPostedWork();
        });
    }

    // The runtime outlives the model whose askpass server it serves.
    KelvorPlatform::IoRuntime io {1};
    GitHarness harness;
    fs::path folder;
    std::unique_ptr<KtTest::SshServer> sshd;
};

} // namespace

TEST_F(GitModelOverSsh, KeyPassphraseIsAskedAgainAfterAWrongOne)
{
    useSsh("");
    GitModel& git = start();
    // This commit is what the fetch has to bring: it makes `behind` 1 at the end.
    harness.run(harness.teammate, {"commit", "-q", "--allow-empty", "-m", "Teammate"});
    harness.run(harness.teammate, {"push", "-q"});
    auto& credentials = *git.credentials();
    std::vector<bool> retries;
    std::vector<std::string> hosts;
    git.fetch(true);
    ASSERT_TRUE(answering([&](const Credentials::Prompt& prompt) {
        if (const auto* host = std::get_if<Credentials::Prompt::HostKey>(&prompt.kind)) {
            hosts.push_back(host->host);
            credentials.answer("yes", false);
        } else if (const auto* asked = std::get_if<Credentials::Prompt::Passphrase>(&prompt.kind)) {
            // The prompt is counted before the answer is chosen: sizes 1 and 2 give "wrong", size
            // 3 gives the passphrase. That makes three prompts, the first of them not a retry.
            retries.push_back(asked->retry);
            credentials.answer(retries.size() < 3 ? "wrong" : passphrase, false);
        } else {
            // Cancelling an unexpected question ends the fetch instead of leaving it waiting for
            // an answer.
            credentials.cancel();
        }
    }));
    EXPECT_EQ(hosts.size(), 1u);
    EXPECT_EQ(retries, (std::vector<bool> {false, true, true}));
    EXPECT_FALSE(git.problem.get());
    EXPECT_TRUE(git.lastFetch.get());
    EXPECT_EQ(git.status->behind, 1);
}

TEST_F(GitModelOverSsh, ListedHostWithAnotherKeyIsAMismatch)
{
    // ssh checks the loopback server's key as if it were github.com's.
    useSsh(" -o HostKeyAlias=github.com");
    GitModel& git = start();
    bool asked = false;
    git.fetch(true);
    ASSERT_TRUE(answering([&](const Credentials::Prompt&) {
        // A prompt is recorded and cancelled, so an unwanted question shows up as a failed check
        // below and not as a timeout.
        asked = true;
        git.credentials()->cancel();
    }));
    EXPECT_FALSE(asked);
    ASSERT_TRUE(git.problem.get());
    EXPECT_EQ(git.problem.get()->kind, GitProblem::Kind::hostKeyMismatch);
    // The title names the alias ssh checked the key against, not the loopback address it connected
    // to.
    EXPECT_EQ(git.problem.get()->title, "github.com isn’t who it says it is");
    EXPECT_FALSE(git.problem.get()->canRetry);
    EXPECT_FALSE(git.lastFetch.get());
}
