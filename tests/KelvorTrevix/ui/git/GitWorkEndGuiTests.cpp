// The end of a window's models while git is at work: a git run still going when the model
// closes is stopped, and its task ends on the GUI thread before the stage's executor goes, so
// nothing of the model runs afterwards (on a worker, or while the program's statics go).
#include "../support/GuiTesting.h"
#include "GitHome.h"

#include <KelvorTrevix/model/git/GitModel.h>
#include <platform/WorkerJobs.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <signal.h>
#include <thread>

using namespace KelvorTrevix;
using namespace KelvorTrevix::ui;
using Testing::GuiTest;
using Testing::TempFolder;
namespace fs = std::filesystem;

namespace {

class GitWorkAtTheEnd : public GuiTest {};

// Held only by the git model: says on which thread the model went.
struct EndWitness {
    std::thread::id gui = std::this_thread::get_id();
    std::atomic<int>* ended;   // 1: on the GUI thread, 2: on another
    ~EndWitness() { ended->store(std::this_thread::get_id() == gui ? 1 : 2); }
};

std::string fileText(const fs::path& file)
{
    std::ifstream in(file);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace

TEST_F(GitWorkAtTheEnd, ARunningGitReadStopsAndEndsWithTheStage)
{
    TempFolder tempHome;
    const fs::path home = tempHome.path();
    KtTest::writeGitHome(home);
    // git as the model finds it: the history read ("log") says that it started by writing its
    // process id, then hangs; it ignores SIGTERM, so only the kill after the grace period
    // stops it, well after the stage would have gone without waiting for it.
    const fs::path started = home / "log-started";
    const fs::path fakeGit = home / "git";
    std::ofstream(fakeGit) << "#!/bin/sh\nfor a in \"$@\"; do\n  if [ \"$a\" = log ]; then trap '' TERM; echo $$ > '"
                           << started.string() << "'; exec sleep 60; fi\ndone\nexec git \"$@\"\n";
    fs::permissions(fakeGit, fs::perms::owner_all);

    std::weak_ptr<GitModel> left;
    std::atomic<int> ended {0};
    {
        Stage stage;
        std::shared_ptr<GitModel> git;
        TrevixKit::Item request("Get user", TrevixKit::Request("GET", "https://example.test/users"));
        request.id = "r1";
        stage.seed(TrevixKit::Collection("Shop", {request}, "c1"));
        stage.tweak = [&](AppModel::Services& services) {
            services.makeGit = [&](AppModel& app) {
                GitModel::Options options;
                auto witness = std::make_shared<EndWitness>();
                witness->ended = &ended;
                options.findGit = [fakeGit, witness] { return std::optional<fs::path>(fakeGit); };
                options.environment = KtTest::gitHomeEnvironment(home);
                git = GitModel::create(app, std::move(options));
                return std::make_shared<GitModelLink>(git);
            };
        };
        stage.model();
        ASSERT_TRUE(git);
        const fs::path folder = stage.space().path;
        KtTest::homeGit(home, folder, "init -q -b main");
        KtTest::homeGit(home, folder, "add -A");
        KtTest::homeGit(home, folder, "commit -q -m Start");
        git->open(Space {"5b7e1c7a-0c1e-4d0e-9a51-8f1d2f3e4a10", folder.string(), std::nullopt});
        ASSERT_TRUE(Testing::waitUntil(stage, [&] { return !fileText(started).empty(); }));
        left = git;
    }

    // The stage is gone: the model went with it, on this thread, and no job is left running.
    EXPECT_TRUE(left.expired());
    EXPECT_EQ(ended.load(), 1);
    EXPECT_EQ(KelvorPlatform::workerJobsInFlight(), 0u);
    const int pid = std::atoi(fileText(started).c_str());
    ASSERT_GT(pid, 0);
    EXPECT_NE(::kill(pid, 0), 0);   // the hanging git was stopped
}
