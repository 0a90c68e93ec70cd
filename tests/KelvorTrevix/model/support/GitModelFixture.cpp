/*
 * Builds a set of git folders under a temporary home, then drives an application model against
 * them from the test's thread. The constructor leaves a space already pushed to its remote; start
 * binds the models to it, and stop takes them down again. Between those two, a test changes files
 * or the teammate's clone and pumps the executor through waitFor, advance or settle before it
 * checks results. The test's own git and the model's git share one environment, so both read the
 * same configuration.
 */
#include "GitModelFixture.h"

#include <platform/CancelToken.h>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace KelvorTrevix::Testing {

// Points the home and global settings into the harness's folder and turns the system-wide file
// off, so settings of the machine running the tests don't change how git behaves.
std::map<std::string, std::string> GitHarness::gitEnvironment(const fs::path& home)
{
    return {
        {"HOME", home.string()},
        {"GIT_CONFIG_GLOBAL", (home / ".gitconfig").string()},
        {"GIT_CONFIG_NOSYSTEM", "1"},
        {"XDG_CONFIG_HOME", (home / ".config").string()},
    };
}

const TrevixKit::GitTool& GitHarness::tool()
{
    // Looked up once per process and shared by all harnesses, so no environment is stored in it:
    // that differs with each home.
    static const TrevixKit::GitTool plain = [] {
        TrevixKit::GitTool made;
        made.executable = TrevixKit::GitTool::findExecutable().value_or("/usr/bin/git");
        return made;
    }();
    return plain;
}

GitHarness::GitHarness(bool withShim)
{
    // Must exist before the first git command: with a private home, the commit below has no other
    // configured identity to use.
    write(home.path() / ".gitconfig",
          "[init]\n\tdefaultBranch = main\n[user]\n\tname = Test Person\n\temail = test@example.invalid\n"
          "[protocol \"file\"]\n\tallow = always\n");
    options.environment = gitEnvironment(home.path());
    options.findGit = [] { return TrevixKit::GitTool::findExecutable(); };
    if (withShim) {
        shim = home.path() / "bin" / "git";
        // The lock is on the working folder and is tried without waiting. If another shimmed git
        // holds it, flock doesn't run git at all and exits with 200, which adds an "overlap in"
        // line to shim.log. The harness's own run calls git directly, so set-up commands neither
        // take this lock nor appear in the log.
        write(shim, "#!/bin/sh\n"
                    "flock -n -E 200 \"$PWD\" " + tool().executable.string() + " \"$@\"\n"
                    "status=$?\n"
                    "if [ $status -eq 200 ]; then echo \"overlap in $PWD: $*\" >> \"" + (home.path() / "shim.log").string() + "\"; fi\n"
                    "exit $status\n");
        fs::permissions(shim, fs::perms::owner_all);
        options.findGit = [path = shim] { return std::optional<fs::path>(path); };
    }
    remote = home.folder("remote.git");
    run(remote, {"init", "-q", "--bare", "-b", "main"});
    folder = home.folder("space");
    run(folder, {"init", "-q", "-b", "main"});
    TrevixKit::WorkspaceFiles::createSpace(folder);
    // Assigned before the writer and the store are made, since both ask it for the data folder.
    space = Space {"0d7bd4a6-3c52-4e2b-9a43-5f9f2c1f3b10", folder.string(), std::nullopt};
    {
        TrevixKit::WorkspaceFiles writer(folder, space.dataFolder(), secrets);
        writer.load();
        TrevixKit::Collection collection("Shop", {requestItem("r1", "Orders"), requestItem("r2", "Users"), requestItem("r3", "Carts")},
                                         "c1");
        writer.save(collection, true);
        writer.saveEnvironment(TrevixKit::VariableEnvironment("Staging", {}, "e1", "environment"), true);
    }
    // The commit and push come before the clone, so the teammate starts with the same main branch
    // and files. The -u makes main track origin/main.
    run(folder, {"add", "-A"});
    run(folder, {"commit", "-q", "-m", "Start"});
    run(folder, {"remote", "add", "origin", remote.string()});
    run(folder, {"push", "-q", "-u", "origin", "main"});
    teammate = home.path() / "teammate";
    run(home.path(), {"clone", "-q", remote.string(), teammate.string()});
    store = std::make_shared<TrevixKit::WorkspaceFiles>(folder, space.dataFolder(), secrets);
}

GitHarness::~GitHarness()
{
    stop();
}

void GitHarness::stop()
{
    // The weak pointer shows when the last owner has let go, without being one itself. With no
    // model made, or on a second call, it has already expired and the wait ends at once.
    const std::weak_ptr<GitModel> left = gitModel;
    m_model.reset();
    gitModel.reset();
    // A read still running on a worker hands its answer back to this executor: its task, which
    // holds the model, must end before the executor does.
    executor.runUntil([&] { return left.expired(); }, std::chrono::seconds(30));
    executor.runUntilIdle();
}

AppModel& GitHarness::start()
{
    AppModel::Services services {executor, home.defaults()};
    services.makeGit = [this](AppModel& app) -> std::shared_ptr<GitLink> {
        gitModel = GitModel::create(app, options);
        return std::make_shared<GitModelLink>(gitModel);
    };
    // Runs last before the services are moved into the model, so a test can replace any of them,
    // makeGit included.
    if (tweak)
        tweak(services);
    m_model = std::make_unique<AppModel>(std::move(services), space, store, terms);
    executor.runUntilIdle();
    return *m_model;
}

std::string GitHarness::run(const fs::path& where, const std::vector<std::string>& arguments) const
{
    TrevixKit::GitTool configured = tool();
    configured.environment = gitEnvironment(home.path());
    const auto output = configured.run(arguments, where, false, KelvorPlatform::CancelToken());
    if (output.status != 0) {
        std::string command;
        for (const auto& argument : arguments)
            command += " " + argument;
        // ADD_FAILURE records the failure but lets the code go on, so the throw is what stops
        // later steps from using a half-made repository.
        ADD_FAILURE() << "git" << command << " failed: " << output.errors;
        throw std::runtime_error("git set-up failed");
    }
    return output.text();
}

void GitHarness::write(const fs::path& file, const std::string& text) const
{
    home.write(file, text);
}

std::string GitHarness::read(const fs::path& file) const
{
    return home.read(file);
}

std::string GitHarness::pathOf(const std::string& id) const
{
    auto path = store->fileURL(id);
    if (!path)
        throw std::runtime_error("no file for " + id);
    return path->lexically_relative(folder).string();
}

bool GitHarness::waitFor(const std::function<bool()>& condition)
{
    return executor.runUntil(condition, std::chrono::seconds(60));
}

void GitHarness::advance(std::chrono::milliseconds duration)
{
    executor.advance(duration);
    // A save or a reread that fell due works on the store's own thread: wait for its result.
    if (m_model)
        waitFor([this] { return !m_model->storeBusy(); });
    executor.runUntilIdle();
}

bool GitHarness::settle()
{
    // The conditions must hold at the same moment: an operation may have ended while its gate is
    // still held or its follow-up work is still posted. The git model is used unchecked, so start
    // must have run.
    return waitFor([this] {
        return !gitModel->operation.get() && !gitModel->reading.get() && !gitModel->gate()->isHeld()
            && !executor.hasPostedWork() && !(m_model && m_model->storeBusy());
    });
}

GitModel& GitHarness::startAndRead()
{
    start();
    // Before the first read begins, reading is false too, so the count of finished refreshes is
    // needed to tell "done" from "not started".
    EXPECT_TRUE(waitFor([&] { return git().refreshesDone.get() >= 1 && !git().reading.get(); }));
    return git();
}

void GitHarness::changeURL(const std::string& id, const std::string& url)
{
    const auto path = folder / pathOf(id);
    auto text = read(path);
    const auto at = text.find("https://example.test/");
    ASSERT_NE(at, std::string::npos);
    text.replace(at, std::string("https://example.test/").size(), url);
    write(path, text);
}

// Empty when no overlap was logged, which is also the case without the shim.
std::string GitHarness::shimLog() const
{
    std::error_code error;
    if (!fs::exists(home.path() / "shim.log", error))
        return {};
    return home.read(home.path() / "shim.log");
}

} // namespace KelvorTrevix::Testing
