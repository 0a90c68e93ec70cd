// git over ssh against an sshd run by the test as the current user on a free loopback port;
// ssh's questions reach the askpass server through the askpass program.
#include "GitSandbox.h"

#include <TrevixKit/git/GitFailure.h>
#include <TrevixKit/git/GitPrompt.h>
#include <TrevixKit/git/GitRepository.h>
#include <askpass/AskPassServer.h>
#include <askpass/AskPassTool.h>
#include <platform/IoRuntime.h>
#include <tests/support/PeerProcess.h>
#include <tests/support/SshServer.h>

#include <gtest/gtest.h>

#include <mutex>

using namespace TrevixKit;
using AskPass::Answer;
using AskPass::Question;
using KelvorPlatform::CancelToken;
using KtTest::GitSandbox;
using KtTest::askPassProgram;
namespace fs = std::filesystem;

namespace {

// Protects the user key and is also the answer the passphrase test gives, so the two must stay the
// same text.
const std::string passphrase = "correct horse";

// Starts sshd with a repository to serve and an askpass server whose handler records each prompt
// and answers through decide. A test sets decide first, clones with tool(), then looks at prompts.
class GitOverSsh : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A missing sshd skips the test on a developer's machine but fails it under CI, where a
        // skip could go unnoticed.
        if (!KtTest::SshServer::isInstalled()) {
            if (KtTest::underCI())
                FAIL() << "sshd is missing";
            GTEST_SKIP() << "sshd is missing";
        }
        folder = sandbox.root() / "ssh";
        sshd = std::make_unique<KtTest::SshServer>(folder, passphrase);
        // ssh-keygen -lf prints "256 SHA256:... host (ED25519)".
        const auto listed = KtTest::SshServer::run({"ssh-keygen", "-lf", sshd->hostPublicKey().string()});
        // Starts after the first space and takes 50 characters: "SHA256:" is 7 and the unpadded
        // base64 of a 32-byte digest is 43. For "256 SHA256:..." the text starts at index 4.
        hostFingerprint = listed.substr(listed.find(' ') + 1, 50);

        served = sandbox.makeRepository("work");
        GitSandbox::write(served / "s/a.json", "{}");
        sandbox.commitAll(served, "first");
        url = sshd->url(served);

        // The handler captures this and uses mutex, prompts and decide, so it must not run once
        // the fixture is being destroyed; TearDown sees to that.
        server = AskPassServer::create(runtime.context(), [this](Question question, AskPassServer::Reply reply) {
            Answer answer;
            {
                std::lock_guard lock(mutex);
                prompts.push_back(GitPrompt::parse(question.prompt.value_or("")));
                answer = decide(prompts.back());
            }
            // Sent after the lock is released, so the mutex is not held while the reply goes out.
            reply(answer);
        });
    }

    void TearDown() override
    {
        // Null when SetUp left early, as on a skip. The server stops before the runtime whose
        // context it was created with.
        if (server)
            server->stop();
        server.reset();
        runtime.stop();
    }

    GitTool tool() const
    {
        auto tool = AskPass::gitTool(sandbox.tool().executable, askPassProgram, server->environment());
        // Copied over the askpass entries, so the sandbox's value wins where both name a variable.
        for (const auto& [name, value] : sandbox.tool().environment)
            tool.environment[name] = value;
        // Cuts ssh off from the user's own set-up: no config file, no agent and no system-wide
        // known hosts, just the test's key and known_hosts file. BatchMode=no keeps ssh's
        // questions on, which these tests depend on.
        tool.settings.push_back("core.sshCommand=ssh -F /dev/null -o IdentitiesOnly=yes -o IdentityAgent=none -o BatchMode=no -i " +
                                (folder / "user_key").string() + " -o UserKnownHostsFile=" + (folder / "known_hosts").string() +
                                " -o GlobalKnownHostsFile=/dev/null");
        return tool;
    }

    GitSandbox sandbox;
    fs::path folder;
    std::string hostFingerprint;
    std::unique_ptr<KtTest::SshServer> sshd;
    fs::path served;
    std::string url;
    KelvorPlatform::IoRuntime runtime {1};
    std::shared_ptr<AskPassServer> server;
    std::mutex mutex;
    std::vector<GitPrompt> prompts;
    // Cancels by default, so a test that expects questions has to replace it before git starts.
    std::function<Answer(const GitPrompt&)> decide = [](const GitPrompt&) { return Answer::cancel(); };
};

} // namespace

TEST_F(GitOverSsh, UnknownHostRefusedIsAHostKeyFailure)
{
    decide = [](const GitPrompt& prompt) {
        return std::holds_alternative<GitPrompt::NewHost>(prompt.value) ? Answer {"no", false} : Answer::cancel();
    };
    try {
        GitRepository::clone(url, sandbox.root() / "copy", tool(), {}, CancelToken());
        FAIL() << "cloned from an unknown host";
    } catch (const GitFailure& failure) {
        EXPECT_EQ(failure.reason(), GitFailure::Reason::hostKey) << failure.output();
    }
    ASSERT_FALSE(prompts.empty());
    // The host key question comes before any about the user key, as ssh checks the server before
    // it logs in.
    const auto* host = std::get_if<GitPrompt::NewHost>(&prompts.front().value);
    ASSERT_TRUE(host);
    EXPECT_EQ(host->host, "127.0.0.1");
    EXPECT_EQ(host->keyType, "ED25519");
    EXPECT_EQ(host->fingerprint, hostFingerprint);
    EXPECT_EQ(KnownHosts::verdict(host->host, host->fingerprint), KnownHosts::Verdict::unknown);
}

TEST_F(GitOverSsh, EncryptedKeyAsksForItsPassphrase)
{
    // Two questions have to be answered for the clone to succeed: the new host, then the key's
    // passphrase.
    decide = [](const GitPrompt& prompt) {
        if (std::holds_alternative<GitPrompt::NewHost>(prompt.value))
            return Answer {"yes", false};
        if (std::holds_alternative<GitPrompt::Passphrase>(prompt.value))
            return Answer {passphrase, false};
        return Answer::cancel();
    };
    GitRepository::clone(url, sandbox.root() / "copy", tool(), {}, CancelToken());
    EXPECT_TRUE(fs::exists(sandbox.root() / "copy/s/a.json"));
    bool askedForPassphrase = false;
    for (const auto& prompt : prompts)
        if (const auto* key = std::get_if<GitPrompt::Passphrase>(&prompt.value)) {
            askedForPassphrase = true;
            // The prompt names the key by the path given to ssh with -i.
            EXPECT_EQ(key->key, (folder / "user_key").string());
        }
    EXPECT_TRUE(askedForPassphrase);
}
