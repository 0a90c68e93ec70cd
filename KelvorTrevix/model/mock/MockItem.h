#pragma once
// The live model of one mock of the open space: its stored record, its server and what the mock
// page shows of it. Confined to the model's executor; the server works on its own threads and
// reaches the item only through events posted onto that executor.
#include <KelvorTrevix/model/app/Observed.h>
#include <mock/MockServer.h>
#include <platform/Executor.h>
#include <platform/IoRuntime.h>
#include <platform/Task.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <deque>
#include <vector>

namespace KelvorTrevix {

// The stored description of one mock ("mocks.json" of the space's data folder).
struct MockRecord {
    std::string id;     // lower-case UUID text; also the item's id and, after "mock-", its tab's
    std::string name;
    std::string file;   // relative to the space folder, or absolute ("/…")
    std::int64_t port = 0;
    std::int64_t delay = 0;   // milliseconds
    bool dynamic = false;
    bool checkRequests = true;

    bool operator==(const MockRecord&) const = default;
};

// The records file: a JSON array of objects with exactly these seven members.
namespace MockRecords {
class UnreadableError final : public KelvorPlatform::Error {
public:
    explicit UnreadableError(std::string reason) : m_reason(std::move(reason)) {}
    std::string description() const override { return m_reason; }

private:
    std::string m_reason;
};
// Throws UnreadableError when the text is not an array of complete records.
std::vector<MockRecord> decode(std::string_view text);
// Pretty-printed, sorted keys, "/" written "\/", a final line feed.
std::string encode(const std::vector<MockRecord>& records);
} // namespace MockRecords

// One operation of the mock's document, as a row of its page.
struct MockOperationRow {
    std::string id;   // operation key: method, one space, path
    std::string method;
    std::string path;
    std::string summary;   // else the operationId, else empty
    std::vector<TrevixMock::MockAnswer> answers;
    std::optional<TrevixMock::MockAnswer> automatic;

    bool operator==(const MockOperationRow&) const = default;
};

class MockItem : public std::enable_shared_from_this<MockItem> {
public:
    enum class Page { operations, log };
    static constexpr std::size_t callLimit = 500;

    // The runtime serves the item's listener; it must outlive the item.
    MockItem(MockRecord record, std::filesystem::path fileURL, std::optional<std::filesystem::path> allowedFolder,
             KelvorPlatform::Executor& executor, std::shared_ptr<KelvorPlatform::IoRuntime> runtime);
    ~MockItem();
    MockItem(const MockItem&) = delete;
    MockItem& operator=(const MockItem&) = delete;

    const std::string& id() const { return m_id; }
    const std::filesystem::path& fileURL() const { return m_fileURL; }
    const std::optional<std::filesystem::path>& allowedFolder() const { return m_allowedFolder; }

    // Observed. Views write the record and the forced answers through their setters, and
    // page, selectedCall and operationFilter directly; the item writes the rest.
    Observed<MockRecord> record;
    Observed<TrevixMock::MockServerState> state;
    Observed<TrevixMock::MockFileStatus, Notify::always> fileStatus;
    Observed<std::vector<MockOperationRow>, Notify::always> operations;
    Observed<bool> isReading {false};
    Observed<bool> isStarting {false};
    Observed<std::optional<std::string>> startProblem;
    // Oldest first; a deque, so dropping the oldest of a busy log moves nothing.
    Observed<std::deque<TrevixMock::MockCall>, Notify::always> calls;
    Observed<std::map<std::string, std::int64_t>> counts;
    Observed<std::map<std::string, TrevixMock::MockAnswer>> forced;
    Observed<Page> page {Page::operations};
    Observed<std::optional<std::int64_t>> selectedCall;
    Observed<std::string> operationFilter;

    // Called after the record changed (the list saves itself).
    std::function<void()> onChange;

    // Stores the record; a real change reaches the server and then onChange.
    void setRecord(MockRecord);
    // One operation's forced answer; none goes back to the automatic one.
    void setForced(const std::string& operation, std::optional<TrevixMock::MockAnswer>);
    void setForced(std::map<std::string, TrevixMock::MockAnswer>);

    const std::shared_ptr<TrevixMock::MockServer>& server() const { return m_server; }
    const std::shared_ptr<TrevixMock::MockServer>& makeServer();

    KelvorPlatform::Task<void> load();
    KelvorPlatform::Task<void> reload();
    KelvorPlatform::Task<void> start();
    KelvorPlatform::Task<void> stop();
    KelvorPlatform::Task<void> close();
    void clearLog();

    struct ShownAnswer {
        std::optional<TrevixMock::MockAnswer> answer;
        bool isForced = false;
    };
    ShownAnswer shownAnswer(const MockOperationRow&) const;
    void applySettings();

    // Events from the server, applied in one step per burst (on the executor).
    void handle(std::vector<TrevixMock::MockEvent> events);
    void apply(const TrevixMock::MockFileStatus&);

    // The mock's address for its port and the held document.
    std::string address() const;
    // The file name shown: the last component of an absolute file, a relative one whole.
    std::string fileName() const;

    // The rows of a document, in its order.
    static std::vector<MockOperationRow> rows(const Davazure::OpenAPIDocument&);

private:
    // Events from the server's threads. Serving a call takes no lock here: an event is pushed
    // on a lock-free list that the executor takes whole.
    class Inbox {
    public:
        ~Inbox();
        // Any thread. Returns whether a drain is to be asked for (none is pending).
        bool push(TrevixMock::MockEvent event);
        // The executor: everything pushed so far, oldest first; later pushes ask again.
        std::vector<TrevixMock::MockEvent> take();

    private:
        struct Node {
            TrevixMock::MockEvent event;
            Node* next = nullptr;
        };
        std::atomic<Node*> m_head {nullptr};
        std::atomic<bool> m_drainAsked {false};
    };

    void setStateFromServer();
    // New calls into the bounded log, in id order.
    void logCalls(std::vector<TrevixMock::MockCall> arrived);
    void drain();

    const std::string m_id;
    const std::filesystem::path m_fileURL;
    const std::optional<std::filesystem::path> m_allowedFolder;
    KelvorPlatform::Executor& m_executor;
    std::shared_ptr<KelvorPlatform::IoRuntime> m_runtime;   // before the server: it outlives it
    std::shared_ptr<Inbox> m_inbox = std::make_shared<Inbox>();
    std::shared_ptr<TrevixMock::MockServer> m_server;
    std::optional<std::chrono::system_clock::time_point> m_readAt;
};

} // namespace KelvorTrevix
