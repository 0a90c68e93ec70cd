#pragma once
#include <Davazure/OpenAPIDocument.h>
#include <mock/MockExchange.h>
#include <mock/MockFileWatcher.h>
#include <mock/MockListener.h>
#include <mock/MockLog.h>
#include <mock/MockResponder.h>
#include <mock/MockServerError.h>

#include <platform/Executor.h>
#include <platform/IoRuntime.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <variant>

namespace TrevixMock {

// The last good document of a mock's file, when it was read, and the newest read's problem.
struct MockFileStatus {
    std::shared_ptr<const Davazure::OpenAPIDocument> document;   // none until a read succeeded
    std::optional<std::chrono::system_clock::time_point> readAt;
    std::optional<Davazure::OpenAPIError> problem;   // the newest applied read failed
};

// Whether a mock listens, and on which port.
struct MockServerState {
    std::optional<int> runningPort;   // none: stopped

    [[nodiscard]] static MockServerState running(int port) { return {port}; }
    [[nodiscard]] static MockServerState stopped() { return {}; }
    bool isRunning() const { return runningPort.has_value(); }
    bool operator==(const MockServerState&) const = default;
};

// What a mock server reports to its owner.
struct MockEvent {
    struct State {
        MockServerState state;
    };
    struct File {
        MockFileStatus status;
    };
    // The calls answered since the last report, in id order. Of a batch larger than a log
    // keeps, only the newest `MockLog` capacity come; `counts` counts every call of the batch
    // by operation key.
    struct Calls {
        std::vector<MockCall> calls;
        std::map<std::string, std::int64_t> counts;
    };
    std::variant<State, File, Calls> value;

    template<class T>
    const T* as() const { return std::get_if<T>(&value); }
};

// One local mock HTTP server for one OpenAPI file: it reads and watches the file (answering from
// the last good document), listens on 127.0.0.1, answers from the document with the settings and
// delay, and logs the calls. Every change is reported through `onEvent`, called from whatever
// thread did the work (never under a lock of the server); the owner moves events to its thread.
//
// The lifecycle operations (prepare, start, stop, close) block the calling thread: call them off
// the main thread (onWorker). They run one at a time, in the order they were called. The other
// members are quick and may be called from any thread.
//
// Dropping the last reference stops the watcher and, shortly after, the listener, without events.
// The IoRuntime must outlive the server and that teardown.
class MockServer : public std::enable_shared_from_this<MockServer> {
public:
    // Each event is the owner's to keep (the calls' request and answer texts move, not copied).
    using OnEvent = std::function<void(MockEvent)>;
    static constexpr std::chrono::milliseconds watchLatency{200};
    // Too short for a person to notice; long enough that a busy mock's owner wakes only twenty
    // times a second.
    static constexpr std::chrono::milliseconds callReportLatency{50};

    [[nodiscard]] static std::shared_ptr<MockServer> make(KelvorPlatform::IoRuntime& io, std::filesystem::path file,
                                                          std::optional<std::filesystem::path> allowedFolder, MockSettings settings,
                                                          KelvorPlatform::Duration delay, OnEvent onEvent);
    ~MockServer();
    MockServer(const MockServer&) = delete;
    MockServer& operator=(const MockServer&) = delete;

    const std::filesystem::path& file() const { return m_file; }
    const std::optional<std::filesystem::path>& allowedFolder() const { return m_allowedFolder; }

    std::optional<int> port() const;
    MockFileStatus fileStatus() const;
    MockSettings settings() const;
    void setSettings(MockSettings settings);
    KelvorPlatform::Duration delay() const;
    void setDelay(KelvorPlatform::Duration delay);   // below zero counts as zero
    // Every call answered so far counts, also those not yet reported.
    std::vector<MockCall> calls() const;
    std::map<std::string, std::int64_t> counts() const;
    // Empties calls and counts; ids go on. Calls not yet reported go with the log, unreported.
    void clearLog();

    // Reads and watches the file unless that is done. Throws MockServerError::file only when no
    // document is there and the read failed.
    void prepare();
    // Listens on `port` (0: any free one). Does nothing while listening. Throws MockServerError.
    void start(std::int64_t port);
    void stop();
    // Stops listening and watching for good (until the next prepare or start).
    void close();
    // Reads the file again now, not queued behind the lifecycle operations.
    void reload();

private:
    struct State {
        MockSettings settings;
        KelvorPlatform::Duration delay{};
        std::optional<MockResponder> responder;
        MockFileStatus status;
        MockLog log;
        std::shared_ptr<MockListener> listener;
        std::unique_ptr<MockFileWatcher> watcher;
        std::int64_t reads = 0;
        std::int64_t watchers = 0;
        std::int64_t watcherID = 0;
        bool closed = false;
    };

    // Lifecycle operations take a ticket and run in ticket order.
    class LifecycleTurn {
    public:
        explicit LifecycleTurn(MockServer& server);
        ~LifecycleTurn();

    private:
        MockServer& m_server;
    };
    friend class LifecycleTurn;

    MockServer(KelvorPlatform::IoRuntime& io, std::filesystem::path file, std::optional<std::filesystem::path> allowedFolder,
               MockSettings settings, KelvorPlatform::Duration delay, OnEvent onEvent);

    void read(std::optional<std::int64_t> watcherID);
    void loadIfNeeded();
    void watch(const std::vector<std::filesystem::path>& files);
    void stopListening();
    std::string responderFileName() const;
    void send(MockEvent event) const;

    static boost::asio::awaitable<MockResponse> answer(std::weak_ptr<MockServer> weak, MockRequest request);
    // What an answer reads: published whole under the state lock whenever one of its parts
    // changes, so that serving a call reads it without that lock.
    struct Answering {
        std::optional<MockResponder> responder;
        MockSettings settings;
        KelvorPlatform::Duration delay{};
    };
    // Under m_stateMutex.
    void publishAnswering();

    void record(MockListener::Exchange exchange);
    // Moves the calls answered since the last report into the log and reports them.
    void reportCalls();
    MockLog logWithUnreported() const;

    KelvorPlatform::IoRuntime& m_io;
    const std::filesystem::path m_file;
    const std::optional<std::filesystem::path> m_allowedFolder;
    const OnEvent m_onEvent;

    mutable std::mutex m_stateMutex;
    State m_state;
    std::atomic<std::shared_ptr<const Answering>> m_answering;

    // The serving threads hand calls over here; a timer on the io context takes them in batches.
    // The report mutex keeps calls() from reading the inbox between its take and the log.
    std::atomic<std::int64_t> m_lastID {0};
    MockCallInbox m_unreported;
    mutable std::mutex m_reportMutex;

    std::mutex m_lifecycleMutex;
    std::condition_variable m_lifecycleTurn;
    std::uint64_t m_nextTicket = 0;
    std::uint64_t m_servingTicket = 0;
};

} // namespace TrevixMock
