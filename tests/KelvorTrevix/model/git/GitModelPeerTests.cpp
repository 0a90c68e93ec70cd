// The git model against git's smart HTTP protocol on loopback (the test server's git
// http-backend route behind Basic auth), with git's questions answered by the built askpass
// program through the model's credentials answerer.
#include "../support/GitModelFixture.h"

#include <platform/IoRuntime.h>
#include <tests/support/HTTPTestServer.h>

#include <gtest/gtest.h>

#include <fstream>

using namespace KelvorTrevix;
using namespace KelvorTrevix::Testing;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

const fs::path askPassProgram = KT_BINARY_DIR "/bin/kelvortrevix-askpass";

// The harness's remote served over HTTP; the space's clone talks to it by URL.
struct ServedSpace {
    ServedSpace()
    {
        harness.run(harness.remote, {"config", "http.receivepack", "true"});
        KtTest::HTTPTestServer::Options serverOptions;
        serverOptions.gitRoot = harness.home.path().string();
        server = std::make_unique<KtTest::HTTPTestServer>(serverOptions);
        url = server->url("/git/remote.git");
        harness.run(harness.folder, {"remote", "set-url", "origin", url});
        harness.options.io = &io.context();
        harness.options.signIns = keyring;
        harness.options.askPassProgram = askPassProgram;
    }
    ~ServedSpace()
    {
        harness.gitModel.reset();
    }
    GitModel& start()
    {
        harness.start();
        EXPECT_TRUE(harness.waitFor([&] { return harness.git().refreshesDone.get() >= 1 && !harness.git().reading.get(); }));
        return harness.git();
    }
    // Answers sign-in prompts in turn with these passwords (none: cancel) until the operation ends.
    void answer(std::vector<std::optional<std::string>> passwords, bool remember = true)
    {
        auto& credentials = *harness.git().credentials();
        std::size_t next = 0;
        ASSERT_TRUE(harness.waitFor([&] {
            if (credentials.prompt.get()) {
                if (next < passwords.size() && passwords[next])
                    credentials.signIn("git-user", *passwords[next], remember);
                else
                    credentials.cancel();
                ++next;
            }
            return !harness.git().operation.get() && !harness.git().gate()->isHeld() && !harness.executor.hasPostedWork();
        }));
        prompts = next;
    }
    // Whether any file below the folder holds the text.
    static bool anyFileHolds(const fs::path& folder, const std::string& text)
    {
        std::error_code error;
        for (auto it = fs::recursive_directory_iterator(folder, error); it != fs::recursive_directory_iterator(); it.increment(error)) {
            if (error)
                break;
            if (!it->is_regular_file(error))
                continue;
            std::ifstream in(it->path(), std::ios::binary);
            const std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            if (content.find(text) != std::string::npos)
                return true;
        }
        return false;
    }

    // The askpass link runs on `io` and the model answers through the keyring: both outlive the
    // harness, which holds the model.
    KelvorPlatform::IoRuntime io {1};
    std::shared_ptr<TrevixKit::MemorySecretStore> keyring = std::make_shared<TrevixKit::MemorySecretStore>();
    std::unique_ptr<KtTest::HTTPTestServer> server;
    GitHarness harness;
    std::string url;
    std::size_t prompts = 0;
};

} // namespace

TEST(GitModelOverHTTP, SignInIsRememberedInTheKeyringOnly)
{
    ServedSpace served;
    GitModel& git = served.start();
    git.fetch(true);
    served.answer({"git-password"});
    EXPECT_EQ(served.prompts, 1u);
    EXPECT_FALSE(git.problem.get());
    EXPECT_TRUE(git.lastFetch.get());
    ASSERT_EQ(served.keyring->load().size(), 1u);
    EXPECT_EQ(served.keyring->load().begin()->second.at("password"), "git-password");
    EXPECT_FALSE(ServedSpace::anyFileHolds(served.harness.home.path(), "git-password"));

    // A background fetch is answered from the keyring without a sheet.
    const auto first = *git.lastFetch.get();
    served.harness.advance(1s);
    // A read still running would take the gate back from a background fetch, which gives way.
    ASSERT_TRUE(served.harness.settle());
    git.fetch(false);
    served.answer({});
    EXPECT_EQ(served.prompts, 0u);
    EXPECT_GT(*git.lastFetch.get(), first);
    EXPECT_FALSE(git.fetchProblem.get());
}

TEST(GitModelOverHTTP, RejectedTokenIsAskedOnceMoreThenAProblem)
{
    ServedSpace served;
    GitModel& git = served.start();
    // A wrong token, then the right one: the second sign-in says the first was refused.
    git.fetch(true);
    std::optional<std::string> error;
    auto& credentials = *git.credentials();
    boost::signals2::scoped_connection watch = credentials.prompt.changed.connect([&] {
        if (credentials.prompt.get())
            if (const auto* signIn = std::get_if<Credentials::Prompt::SignIn>(&credentials.prompt.get()->kind))
                error = signIn->error;
    });
    served.answer({"wrong", "git-password"});
    EXPECT_EQ(served.prompts, 2u);
    ASSERT_TRUE(error);
    const std::string host = TrevixKit::GitRepository::host(served.url);
    EXPECT_EQ(*error, host + " didn’t accept this token. Check it and try again.");
    EXPECT_FALSE(git.problem.get());
    EXPECT_TRUE(git.lastFetch.get());

    // Wrong twice: no third attempt, a sign-in problem with Try Again.
    served.keyring->save({});
    git.fetch(true);
    served.answer({"wrong", "wrong-again", "never-used"});
    EXPECT_EQ(served.prompts, 2u);
    ASSERT_TRUE(git.problem.get());
    EXPECT_EQ(git.problem.get()->kind, GitProblem::Kind::signIn);
    EXPECT_EQ(git.problem.get()->title, "Couldn’t sign in to " + host);
    EXPECT_TRUE(git.problem.get()->canRetry);
}

TEST(GitModelOverHTTP, CancelledSignInAndBackgroundRefusal)
{
    ServedSpace served;
    GitModel& git = served.start();
    git.fetch(true);
    served.answer({std::nullopt});
    EXPECT_EQ(served.prompts, 1u);
    EXPECT_FALSE(git.problem.get());
    EXPECT_FALSE(git.lastFetch.get());

    // In the background nobody is asked: git is told to quit and the failure is a console line.
    ASSERT_TRUE(served.harness.settle());
    git.fetch(false);
    served.answer({});
    EXPECT_EQ(served.prompts, 0u);
    EXPECT_FALSE(git.problem.get());
    ASSERT_TRUE(git.fetchProblem.get());
    EXPECT_EQ(served.harness.model().console->back().level, TrevixKit::ConsoleLine::Level::warn);
}
