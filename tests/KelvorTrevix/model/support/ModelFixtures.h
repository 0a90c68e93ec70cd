#pragma once
// A private home for model tests: HOME and the XDG folders point into a fresh temporary
// folder for the life of the object, with the application's defaults file inside it.
#include <platform/UserDefaults.h>

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace KelvorTrevix::Testing {

class AppHome {
public:
    AppHome();
    ~AppHome();
    AppHome(const AppHome&) = delete;
    AppHome& operator=(const AppHome&) = delete;

    const std::filesystem::path& path() const { return m_path; }
    KelvorPlatform::UserDefaults& defaults() { return *m_defaults; }
    // A new folder below the home.
    std::filesystem::path folder(const std::string& relative) const;
    void write(const std::filesystem::path& file, const std::string& text) const;
    std::string read(const std::filesystem::path& file) const;

private:
    std::filesystem::path m_path;
    std::map<std::string, std::optional<std::string>> m_saved;
    std::unique_ptr<KelvorPlatform::UserDefaults> m_defaults;
};

} // namespace KelvorTrevix::Testing

#include <KelvorTrevix/model/app/AppModel.h>
#include <TrevixKit/execution/MemorySecretStore.h>
#include <TrevixKit/storage/WorkspaceFiles.h>
#include <platform/ManualExecutor.h>

namespace KelvorTrevix::Testing {

// A git model that records what the application model asks of it.
class RecordingGit final : public GitLink {
public:
    State currentState = State::none;
    std::optional<Operation> currentOperation;
    bool backgroundFetch = false;
    int fetches = 0;
    int refreshes = 0;
    std::vector<std::string> notices;
    std::vector<std::string> opened;

    State state() const override { return currentState; }
    std::optional<Operation> operation() const override { return currentOperation; }
    bool hasBackgroundFetch() const override { return backgroundFetch; }
    void open(const Space& space) override { opened.push_back(space.id); }
    void fetch(bool) override { ++fetches; }
    void startBackgroundFetch() override { backgroundFetch = true; }
    void scheduleRefresh() override { ++refreshes; }
    void showNotice(const std::string& text) override { notices.push_back(text); }
};

// The personal space of a private home, its files store on a memory keyring, and the model
// on a manual executor. Collections written with seed() are on disk when the model starts.
class ModelHarness {
public:
    ModelHarness();
    ~ModelHarness();

    void seed(const TrevixKit::Collection&);
    void seedEnvironment(const TrevixKit::VariableEnvironment&);
    AppModel& start();
    AppModel& model() { return *m_model; }
    // The model ends, as at a quit, with what its workers were doing left to come back to nothing.
    void end();

    // The relative path of a unit's file in the space.
    std::string pathOf(const std::string& id) const;
    std::string read(const std::string& relative) const;
    void write(const std::string& relative, const std::string& text) const;
    // Lets virtual time pass, running what falls due, and waits for the store's work it started.
    void advance(std::chrono::milliseconds);
    // Runs posted work until a switch's save is in and the space being opened is read (on the
    // worker pool) and in the model.
    void waitForSpace();

    AppHome home;
    KelvorPlatform::ManualExecutor executor;
    Space space;
    std::shared_ptr<TrevixKit::MemorySecretStore> secrets = std::make_shared<TrevixKit::MemorySecretStore>();
    std::shared_ptr<TrevixKit::WorkspaceFiles> store;
    std::shared_ptr<RecordingGit> git = std::make_shared<RecordingGit>();
    std::shared_ptr<TermsAcceptance> terms = std::make_shared<TermsAcceptance>();
    std::function<void(AppModel::Services&)> tweak;

private:
    std::unique_ptr<AppModel> m_model;
};

// A request item and a folder item with fixed ids.
TrevixKit::Item requestItem(std::string id, std::string name, std::string url = "https://example.test/",
                            std::optional<std::int64_t> seq = std::nullopt);
TrevixKit::Item folderItem(std::string id, std::string name, std::vector<TrevixKit::Item> children,
                           std::optional<std::int64_t> seq = std::nullopt);
// A connection item with a fixed id.
TrevixKit::Item connectionItem(std::string id, std::string name, TrevixKit::Connection connection);
// What the console shows for a masked value of `count` characters: one "•" each.
inline std::string dots(std::size_t count)
{
    std::string out;
    for (std::size_t i = 0; i < count; ++i)
        out += "\u2022";
    return out;
}

} // namespace KelvorTrevix::Testing
