#pragma once
// The mocks of the open space: their records in "mocks.json" of the space's data folder (on this
// computer only, never in the space folder), one MockItem per record, and the operations that
// create, delete, start and stop them. The application model reaches it as its MockLink; the
// views find it with SpaceMocks::of(model). Confined to the model's executor.
#include <KelvorTrevix/model/app/AppModelLinks.h>
#include <KelvorTrevix/model/app/Observed.h>
#include <KelvorTrevix/model/mock/MockItem.h>

#include <Davazure/OpenAPIDocument.h>
#include <platform/Executor.h>
#include <platform/IoRuntime.h>
#include <platform/Task.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace KelvorTrevix {

class AppModel;

// The canonical path of a file, used to compare files: trailing "/" dropped, then resolved
// (links, "." and ".."); the trimmed path when it cannot be resolved.
std::string canonicalPath(const std::filesystem::path&);

class SpaceMocks final : public MockLink {
public:
    // The runtime serves the mocks' listeners; one of its own when none is given.
    explicit SpaceMocks(KelvorPlatform::Executor& executor, std::shared_ptr<KelvorPlatform::IoRuntime> runtime = nullptr);
    ~SpaceMocks() override;

    // The model's mocks, when its MockLink is a SpaceMocks (it then also logs through it).
    static SpaceMocks* of(AppModel&);
    void attach(AppModel&);

    // In the order of the mocks list.
    Observed<std::vector<std::shared_ptr<MockItem>>, Notify::always> mocks;

    // MockLink.
    void load(const Space&) override;
    void close() override;
    void rename(const std::string& mockID, const std::string& name) override;
    std::optional<std::string> file(const std::string& mockID) const override;
    void remove(const std::string& mockID) override;

    std::shared_ptr<MockItem> mock(const std::string& id) const;
    // The mocks list's rows: every mock, or with a filter those whose name holds it ignoring case.
    std::vector<std::shared_ptr<MockItem>> shownMocks(std::string_view filter) const;
    void save();
    std::shared_ptr<MockItem> makeItem(MockRecord record);
    // The value stored for a chosen file: relative inside the space folder, else absolute.
    std::string mockFilePath(const std::filesystem::path& file) const;
    std::set<int> mockPorts(const std::optional<std::string>& excluding) const;

    std::shared_ptr<MockItem> createMock(AppModel&, const std::filesystem::path& file, std::string name, std::int64_t port);
    // Imports the document as a collection with a mock environment (made active), then creates.
    KelvorPlatform::Task<std::shared_ptr<MockItem>> createMock(AppModel&, std::filesystem::path file, std::string name,
                                                                std::int64_t port,
                                                                std::shared_ptr<const Davazure::OpenAPIDocument> importing);
    // Starts the mock; opens its tab, where the problem shows, when it did not start.
    KelvorPlatform::Task<void> startMock(AppModel&, std::shared_ptr<MockItem>);
    KelvorPlatform::Task<void> stopMock(std::shared_ptr<MockItem>);
    // What "Show in File Manager" selects: the file, else its folder when it is gone.
    static std::filesystem::path revealedPath(const MockItem&);

    const std::filesystem::path& spaceFolder() const { return m_spaceFolder; }
    const std::filesystem::path& recordsFile() const { return m_recordsFile; }
    KelvorPlatform::Executor& executor() const { return m_executor; }

private:
    void warn(std::string message);
    void logError(std::string message);

    KelvorPlatform::Executor& m_executor;
    std::shared_ptr<KelvorPlatform::IoRuntime> m_runtime;
    AppModel* m_model = nullptr;
    std::vector<std::string> m_pendingWarnings;   // told once a model is attached
    std::filesystem::path m_spaceFolder;
    std::filesystem::path m_recordsFile;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace KelvorTrevix
