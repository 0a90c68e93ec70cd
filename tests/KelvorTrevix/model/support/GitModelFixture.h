#pragma once
// A team space kept in a real git repository for git model tests: a bare remote, the space's
// clone and a teammate's clone in a private home, the application model on a manual executor
// and its git model running the system's git (optionally through a shim that logs overlaps).
#include "ModelFixtures.h"

#include <KelvorTrevix/model/git/GitModel.h>
#include <TrevixKit/execution/MemorySecretStore.h>
#include <TrevixKit/storage/WorkspaceFiles.h>
#include <platform/ManualExecutor.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace KelvorTrevix::Testing {

class GitHarness {
public:
    // Seeds the space with a collection of three requests ("r1", "r2", "r3") and an
    // environment, commits and pushes them, and clones the teammate's copy.
    explicit GitHarness(bool withShim = false);
    ~GitHarness();
    GitHarness(const GitHarness&) = delete;
    GitHarness& operator=(const GitHarness&) = delete;

    AppModel& start();
    // Ends the models as the destructor does, leaving the folders for a next start.
    void stop();
    // Binds the model and waits for the first read of the space.
    GitModel& startAndRead();
    // Replaces the "https://example.test/" of a request's file in the space.
    void changeURL(const std::string& id, const std::string& url);
    AppModel& model() { return *m_model; }
    GitModel& git() { return *gitModel; }

    // Runs git for the test's own set-up in a folder; fails the test when git fails.
    std::string run(const std::filesystem::path& folder, const std::vector<std::string>& arguments) const;
    void write(const std::filesystem::path& file, const std::string& text) const;
    std::string read(const std::filesystem::path& file) const;
    // The relative path of a unit's file in the space.
    std::string pathOf(const std::string& id) const;
    // Runs the executor until the condition holds (workers run in real time; no clock moves).
    bool waitFor(const std::function<bool()>& condition);
    void advance(std::chrono::milliseconds duration);
    // Waits until the model has no operation, no read and nothing else queued for git.
    bool settle();
    std::string shimLog() const;

    AppHome home;
    KelvorPlatform::ManualExecutor executor;
    std::filesystem::path remote;
    std::filesystem::path folder;
    std::filesystem::path teammate;
    std::filesystem::path shim;
    Space space;
    std::shared_ptr<TrevixKit::MemorySecretStore> secrets = std::make_shared<TrevixKit::MemorySecretStore>();
    std::shared_ptr<TrevixKit::WorkspaceFiles> store;
    std::shared_ptr<TermsAcceptance> terms = std::make_shared<TermsAcceptance>();
    GitModel::Options options;
    std::shared_ptr<GitModel> gitModel;
    std::function<void(AppModel::Services&)> tweak;

    static const TrevixKit::GitTool& tool();
    static std::map<std::string, std::string> gitEnvironment(const std::filesystem::path& home);

private:
    std::unique_ptr<AppModel> m_model;
};

} // namespace KelvorTrevix::Testing
