#pragma once
// Stand-ins for the window's panels and a team space's repository layer, for the tests of
// spaces, moves, renames and export.
#include "ModelFixtures.h"

#include <KelvorTrevix/model/app/AppModel.h>
#include <TrevixKit/v3/Transfer.h>

#include <chrono>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace KelvorTrevix::Testing {

// Answers each panel with the next queued answer (cancelling when none is left) and keeps
// what was asked.
class RecordingPanels final : public Panels {
public:
    std::deque<std::vector<std::filesystem::path>> openAnswers;
    std::deque<std::optional<std::filesystem::path>> saveAnswers;
    std::vector<OpenPanelRequest> opened;
    std::vector<SavePanelRequest> saved;

    KelvorPlatform::Task<std::vector<std::filesystem::path>> open(OpenPanelRequest request) override
    {
        opened.push_back(std::move(request));
        std::vector<std::filesystem::path> answer;
        if (!openAnswers.empty()) {
            answer = std::move(openAnswers.front());
            openAnswers.pop_front();
        }
        co_return answer;
    }
    KelvorPlatform::Task<std::optional<std::filesystem::path>> save(SavePanelRequest request) override
    {
        std::optional<std::filesystem::path> answer;
        if (!saveAnswers.empty()) {
            answer = std::move(saveAnswers.front());
            saveAnswers.pop_front();
        }
        // A location the panel's check refuses keeps the panel open: the user cancels then.
        if (answer && request.validate && request.validate(*answer))
            answer.reset();
        saved.push_back(std::move(request));
        co_return answer;
    }
};

// The repository side of a team space, as a map of what the tests set.
class FakeRepository final : public RepositoryLayer {
public:
    bool repository = true;
    std::vector<std::string> chosenFiles;
    std::set<std::string> v3;
    std::map<std::string, std::string> paths;
    struct Move {
        std::string itemID, from, to;
        std::map<std::string, std::string> ids;
    };
    std::vector<Move> moves;
    std::vector<std::vector<std::string>> chosenSet;
    std::filesystem::path root;   // where addV3Folder copies outside folders

    bool isRepository() const override { return repository; }
    std::vector<std::string> chosen() const override { return chosenFiles; }
    bool isV3(const std::string& id) const override { return v3.contains(id); }
    std::optional<std::string> path(const std::string& id) const override
    {
        const auto found = paths.find(id);
        return found == paths.end() ? std::nullopt : std::optional<std::string>(found->second);
    }
    void noteMove(const std::string& itemID, const std::string& from, const std::string& to,
                  const std::map<std::string, std::string>& ids) override
    {
        moves.push_back({itemID, from, to, ids});
    }
    void setChosen(const std::vector<std::string>& files) override
    {
        chosenSet.push_back(files);
        chosenFiles = files;
    }
    std::pair<std::string, bool> addV3Folder(const std::filesystem::path& folder) override
    {
        TrevixKit::CollectionV3::RepositoryPlace place {root, chosenFiles, [](std::string_view name, const std::optional<std::string>&) {
                                                            return "postman/collections/" + std::string(name);
                                                        }};
        return TrevixKit::CollectionV3::importIntoRepository(folder, place);
    }
};

// Lets the watcher's batches arrive and their virtual delay pass, for up to 30 s of real time.
inline bool waitFor(ModelHarness& harness, const std::function<bool()>& done)
{
    using namespace std::chrono_literals;
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (std::chrono::steady_clock::now() < deadline) {
        harness.executor.runUntil(done, 100ms);
        if (done())
            return true;
        harness.advance(AppModel::watchLatency);
    }
    return done();
}

} // namespace KelvorTrevix::Testing
