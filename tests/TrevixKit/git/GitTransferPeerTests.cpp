// git against real peers on loopback: the test HTTP server's git http-backend route, git
// daemon and sshd, with prompts answered through the askpass server and program.
#include "GitSandbox.h"

#include <TrevixKit/git/GitFailure.h>
#include <TrevixKit/git/GitPrompt.h>
#include <TrevixKit/git/GitRepository.h>
#include <askpass/AskPassServer.h>
#include <askpass/AskPassTool.h>
#include <platform/IoRuntime.h>
#include <platform/Process.h>
#include <tests/support/HTTPTestServer.h>
#include <tests/support/PeerProcess.h>

#include <gtest/gtest.h>

#include <csignal>
#include <dirent.h>
#include <fstream>
#include <mutex>
#include <thread>

using namespace TrevixKit;
using AskPass::Answer;
using AskPass::Question;
using KelvorPlatform::CancelToken;
using KtTest::GitSandbox;
using KtTest::askPassProgram;
using Reason = GitFailure::Reason;
namespace fs = std::filesystem;

namespace {

// The askpass server with a handler that answers from a function and keeps every question.
class Asker {
public:
    // decide is called with m_mutex held, so it must not call questions(), which takes the same
    // mutex and would deadlock.
    explicit Asker(std::function<Answer(const Question&)> decide) : m_decide(std::move(decide))
    {
        m_server = AskPassServer::create(m_runtime.context(), [this](Question question, AskPassServer::Reply reply) {
            Answer answer;
            {
                std::lock_guard lock(m_mutex);
                // Stored before the answer goes out, so when git gets its answer the question is
                // already in the list.
                m_questions.push_back(question);
                answer = m_decide(question);
            }
            reply(answer);
        });
    }
    ~Asker()
    {
        // The handler uses m_mutex and m_questions, which are destroyed before m_runtime as they
        // are declared after it. The server and the runtime therefore have to be stopped here,
        // before any member goes.
        m_server->stop();
        m_server.reset();
        m_runtime.stop();
    }
    // Git set up to ask this server, either through the credential helper or, with withHelper
    // false, through askpass prompts. The tool depends on the server, so the Asker must outlive
    // its runs.
    GitTool tool(const GitSandbox& sandbox, bool withHelper = true) const
    {
        auto tool = AskPass::gitTool(sandbox.tool().executable, askPassProgram, m_server->environment());
        // The sandbox's entries replace askpass entries of the same name.
        for (const auto& [name, value] : sandbox.tool().environment)
            tool.environment[name] = value;
        // An empty credential.helper clears git's list of helpers. The assignment also drops the
        // settings that AskPass::gitTool made, so git has no helper left and falls back to
        // prompts.
        if (!withHelper)
            tool.settings = {"credential.helper="};
        return tool;
    }
    std::vector<Question> questions()
    {
        // Gives a copy taken under the lock, so a test can go through it while the handler may
        // still add more.
        std::lock_guard lock(m_mutex);
        return m_questions;
    }

private:
    std::function<Answer(const Question&)> m_decide;
    KelvorPlatform::IoRuntime m_runtime {1};
    std::shared_ptr<AskPassServer> m_server;
    std::mutex m_mutex;
    std::vector<Question> m_questions;
};

// Sums up the questions in one line for comparison: a "get" followed by a "store" gives
// "get,store", and a question without an operation shows as "prompt:" and its text.
std::string operations(const std::vector<Question>& questions)
{
    std::string text;
    for (const auto& question : questions)
        text += (text.empty() ? "" : ",") + (question.operation ? *question.operation : "prompt:" + question.prompt.value_or(""));
    return text;
}

// A work tree with one commit and a bare copy of it under root/served/app.git.
struct Served {
    // Work is committed before the bare clone is made, so both start from the same commit on main.
    explicit Served(const GitSandbox& sandbox)
    {
        work = sandbox.makeRepository("work");
        GitSandbox::write(work / "s/a.json", "{\"id\":\"1\"}");
        sandbox.commitAll(work, "first");
        fs::create_directories(sandbox.root() / "served");
        bare = sandbox.root() / "served/app.git";
        sandbox.git(sandbox.root(), {"clone", "-q", "--bare", work.string(), bare.string()});
        // Without this, git http-backend accepts pushes just from users the web server has
        // authenticated.
        sandbox.git(bare, {"config", "http.receivepack", "true"});
    }
    fs::path work;
    fs::path bare;
};

// Answers as a credential helper would. "get" receives the user name and password as key=value
// lines, other credential operations an empty answer, and a question of another kind is cancelled.
Answer credentials(const Question& question, const std::string& password)
{
    if (question.kind == Question::Kind::credential && question.operation == "get")
        return Answer {"username=git-user\npassword=" + password + "\n", false};
    if (question.kind == Question::Kind::credential)
        return Answer {"", false};
    return Answer::cancel();
}

} // namespace

TEST(GitOverHTTP, CloneAndPushThroughTheCredentialHelper)
{
    GitSandbox sandbox;
    Served served(sandbox);
    KtTest::HTTPTestServer::Options options;
    // The root is the parent folder, so the path /git/app.git reaches served/app.git.
    options.gitRoot = (sandbox.root() / "served").string();
    KtTest::HTTPTestServer server(options);
    Asker asker([](const Question& question) { return credentials(question, "git-password"); });
    const auto tool = asker.tool(sandbox);
    CancelToken cancel;

    GitRepository::clone(server.url("/git/app.git"), sandbox.root() / "copy", tool, {}, cancel);
    EXPECT_EQ(GitSandbox::read(sandbox.root() / "copy/s/a.json"), "{\"id\":\"1\"}");
    auto questions = asker.questions();
    // Git asks the helper for credentials with "get" and, once the server has accepted them, hands
    // them back with "store".
    EXPECT_EQ(operations(questions), "get,store");
    ASSERT_EQ(questions.size(), 2u);
    EXPECT_EQ(questions[1].value("password"), "git-password");   // "store" carries the password
    // The host includes the port, since it is not the default one for http.
    EXPECT_EQ(questions[0].value("host"), "127.0.0.1:" + std::to_string(server.port()));

    // Clone and push use the same tool, so the push is answered by the same Asker. The questions
    // above were copied before it and hold just those of the clone.
    auto repository = *GitRepository::open(sandbox.root() / "copy", tool, cancel);
    // The identity in the served work tree is local to that repository and does not come along
    // with a clone.
    sandbox.git(repository.top, {"config", "user.name", "T"});
    sandbox.git(repository.top, {"config", "user.email", "t@example.invalid"});
    GitSandbox::write(repository.top / "s/b.json", "{}");
    repository.commit("second", "", {"s/b.json"}, cancel);
    repository.push(*repository.remote(std::nullopt, cancel), "main", true, cancel);
    // Read from the bare repository, so it shows that the commit arrived there and not just that
    // push returned.
    EXPECT_EQ(sandbox.git(served.bare, {"log", "-1", "--format=%s", "main"}), "second\n");
}

TEST(GitOverHTTP, WrongPasswordIsAnAuthenticationFailure)
{
    GitSandbox sandbox;
    Served served(sandbox);
    KtTest::HTTPTestServer::Options options;
    options.gitRoot = (sandbox.root() / "served").string();
    KtTest::HTTPTestServer server(options);
    Asker asker([](const Question& question) { return credentials(question, "wrong"); });
    try {
        GitRepository::clone(server.url("/git/app.git"), sandbox.root() / "copy", asker.tool(sandbox), {}, CancelToken());
        FAIL() << "cloned with a wrong password";
    } catch (const GitFailure& failure) {
        EXPECT_EQ(failure.reason(), Reason::authentication) << failure.output();
    }
    // After the refusal git tells the helper to forget the credentials with "erase"; a "store"
    // here would mean that a wrong password had been kept.
    EXPECT_EQ(operations(asker.questions()), "get,erase");
}

TEST(GitOverHTTP, WithoutTheHelperGitAsksThroughAskpass)
{
    GitSandbox sandbox;
    Served served(sandbox);
    KtTest::HTTPTestServer::Options options;
    options.gitRoot = (sandbox.root() / "served").string();
    KtTest::HTTPTestServer server(options);
    // With no helper git asks in plain text, one prompt for the name and one for the password, so
    // the handler has to parse the text to tell them apart.
    Asker asker([](const Question& question) {
        const auto prompt = GitPrompt::parse(question.prompt.value_or(""));
        if (std::holds_alternative<GitPrompt::Username>(prompt.value))
            return Answer {"git-user", false};
        if (std::holds_alternative<GitPrompt::Password>(prompt.value))
            return Answer {"git-password", false};
        return Answer::cancel();
    });
    GitRepository::clone(server.url("/git/app.git"), sandbox.root() / "copy", asker.tool(sandbox, false), {}, CancelToken());
    const auto questions = asker.questions();
    // Checked before the elements are read below. The name comes first.
    ASSERT_EQ(questions.size(), 2u);
    const std::string address = "http://127.0.0.1:" + std::to_string(server.port());
    EXPECT_EQ(questions[0].prompt, "Username for '" + address + "': ");
    // The password prompt already holds the name from the first answer, "git-user", in its
    // address.
    EXPECT_EQ(questions[1].prompt, "Password for 'http://git-user@127.0.0.1:" + std::to_string(server.port()) + "': ");
    EXPECT_TRUE(fs::exists(sandbox.root() / "copy/s/a.json"));
}

TEST(GitFailures, RealFailuresSortByReason)
{
    GitSandbox sandbox;
    Served served(sandbox);
    CancelToken cancel;
    // Runs one step and gives the reason of its GitFailure. A step that succeeds is recorded as a
    // test failure and gives Reason::other; an exception of another type passes through and ends
    // the test.
    auto reasonOf = [](const std::function<void()>& run) {
        try {
            run();
        } catch (const GitFailure& failure) {
            return failure.reason();
        }
        ADD_FAILURE() << "no failure";
        return Reason::other;
    };

    // Refused ports: curl's and git's own wording.
    const auto port = std::to_string(KtTest::freeLoopbackPort());
    auto repository = *GitRepository::open(served.work, sandbox.tool(), cancel);
    // Nothing is expected to listen on this port, so both addresses are refused at once. One goes
    // through git's HTTP transport and one through its own protocol, whose error texts differ, yet
    // both must sort as offline.
    sandbox.git(served.work, {"remote", "add", "http", "http://127.0.0.1:" + port + "/x.git"});
    sandbox.git(served.work, {"remote", "add", "daemon", "git://127.0.0.1:" + port + "/x.git"});
    EXPECT_EQ(reasonOf([&] { repository.fetch("http", cancel); }), Reason::offline);
    EXPECT_EQ(reasonOf([&] { repository.fetch("daemon", cancel); }), Reason::offline);

    // A stale push is behind; a push the server's hook refuses hits a protected branch.
    sandbox.git(served.work, {"remote", "add", "origin", served.bare.string()});
    // The second clone pushes first, so main on the bare repository gets a commit that served.work
    // does not have. Its own "stale" commit then starts from the older one, and git refuses the
    // push because it is not a fast-forward.
    sandbox.git(sandbox.root(), {"clone", "-q", served.bare.string(), (sandbox.root() / "other").string()});
    const auto other = sandbox.root() / "other";
    sandbox.git(other, {"config", "user.name", "O"});
    sandbox.git(other, {"config", "user.email", "o@example.invalid"});
    GitSandbox::write(other / "s/o.json", "{}");
    sandbox.commitAll(other, "from elsewhere");
    sandbox.git(other, {"push", "-q", "origin", "main"});
    GitSandbox::write(served.work / "s/w.json", "{}");
    sandbox.commitAll(served.work, "stale");
    const GitRepository::Remote origin {"origin", served.bare.string()};
    EXPECT_EQ(reasonOf([&] { repository.push(origin, "main", false, cancel); }), Reason::behind);

    const auto hook = served.bare / "hooks/pre-receive";
    GitSandbox::write(hook, "#!/bin/sh\necho 'protected branch: main takes reviewed changes only' >&2\nexit 1\n");
    // Git ignores a hook that is not executable. The second write below keeps these permissions,
    // as it replaces the contents of the same file.
    fs::permissions(hook, fs::perms::owner_all);
    // "feature" does not exist on the server, so this push cannot be behind as the one to main
    // was, and the refusal comes from the hook alone.
    EXPECT_EQ(reasonOf([&] { repository.push(origin, "feature", false, cancel); }), Reason::protectedBranch);
    // This hook prints nothing, so the reason has to be found in what git itself says about a
    // declined hook.
    GitSandbox::write(hook, "#!/bin/sh\nexit 1\n");
    EXPECT_EQ(reasonOf([&] { repository.push(origin, "feature", false, cancel); }), Reason::protectedBranch);

    // A switch that would overwrite local changes.
    sandbox.git(served.work, {"branch", "old", "HEAD~1"});
    GitSandbox::write(served.work / "s/w.json", "{\"local\":1}");
    // Run through the tool with the status check on, because the check is what turns git's exit
    // status into a GitFailure.
    EXPECT_EQ(reasonOf([&] { sandbox.tool().run({"switch", "-q", "old"}, served.work, true, cancel); }), Reason::localChanges);
}

namespace {

// Processes whose command line holds the text (this user's, read from /proc).
int processesWith(const std::string& text)
{
    int count = 0;
    DIR* proc = ::opendir("/proc");
    while (auto* entry = proc ? ::readdir(proc) : nullptr) {
        // Entries of /proc that do not start with a digit are not processes. This process is left
        // out so that it cannot count itself.
        if (!std::isdigit(static_cast<unsigned char>(entry->d_name[0])) || std::stoi(entry->d_name) == ::getpid())
            continue;
        // A process that ends while it is read fails the read (ESRCH), which the stream throws.
        try {
            // The arguments in cmdline are separated by NUL bytes, so the text matches just when
            // it lies within one argument. If the file cannot be opened the line stays empty and
            // is not counted.
            std::ifstream file(std::string("/proc/") + entry->d_name + "/cmdline", std::ios::binary);
            std::string line((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
            if (line.find(text) != std::string::npos)
                ++count;
        } catch (const std::ios_base::failure&) {
        }
    }
    if (proc)
        ::closedir(proc);
    return count;
}

} // namespace

TEST(GitDaemon, CancellingAFetchFromAStoppedDaemon)
{
    GitSandbox sandbox;
    Served served(sandbox);
    const auto port = KtTest::freeLoopbackPort();
    // git-daemon itself (the "git daemon" wrapper would take the stop signal in its place).
    const auto execPath = sandbox.git(sandbox.root(), {"--exec-path"});
    KtTest::PeerProcess daemon({execPath.substr(0, execPath.find('\n')) + "/git-daemon", "--reuseaddr", "--export-all", "--listen=127.0.0.1",
                                "--port=" + std::to_string(port), "--base-path=" + (sandbox.root() / "served").string(),
                                (sandbox.root() / "served").string()});
    // The daemon needs a moment before it listens; a fetch sent too early would be refused.
    ASSERT_TRUE(daemon.waitForPort(port));
    const std::string url = "git://127.0.0.1:" + std::to_string(port) + "/app.git";
    CancelToken cancel;
    auto repository = *GitRepository::open(served.work, sandbox.tool(), cancel);
    // The process id makes the name unique, so processesWith(remote) finds the git processes of
    // this test and not those of another run at the same time.
    const std::string remote = "stopped-daemon-" + std::to_string(::getpid());
    sandbox.git(served.work, {"remote", "add", remote, url});
    // Shows that the address and the daemon work, so the later fetch can hang for no other reason
    // than the stop.
    repository.fetch(remote, cancel);   // the daemon answers while it runs

    ::kill(daemon.pid(), SIGSTOP);
    // A stopped daemon's port still takes connections in the kernel, so git connects and waits for
    // an answer that does not come. The thread waits up to 6 seconds (300 times 20 ms) for git to
    // appear, then 300 ms more so that it can get as far as that wait, and cancels.
    std::thread canceller([&] {
        for (int i = 0; i < 300 && processesWith(remote) == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        cancel.cancel();
    });
    // The run blocks this thread, which is why the cancelling is done from another one.
    EXPECT_THROW(repository.fetch(remote, cancel), KelvorPlatform::CancellationError);
    canceller.join();
    // Checks that cancelling left no process behind with the remote's name among its arguments.
    EXPECT_EQ(processesWith(remote), 0);
    ::kill(daemon.pid(), SIGCONT);
}
