/*
 * Runs a mock over HTTP from one API document file, reads the file again when it changes and
 * reports the calls it answered. Lifecycle calls take turns, while the data they change sits in
 * m_state under m_stateMutex. Requests don't take that mutex: answer works from the immutable
 * snapshot that publishAnswering stores after each change of responder, settings or delay. An
 * answered call goes from record into the m_unreported inbox, and reportCalls later moves the
 * batch to the log and sends it as an event. Where m_reportMutex and m_stateMutex are both needed,
 * m_reportMutex is locked first.
 */
#include <mock/MockServer.h>

#include <mock/MockPort.h>
#include <platform/WorkerPool.h>

#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>

#include <algorithm>
#include <iterator>
#include <stdexcept>

namespace TrevixMock {

using Davazure::OpenAPIDocument;
using Davazure::OpenAPIError;

namespace {

// Every read of a mock's file uses the same limits.
Davazure::OpenAPIReadOptions readOptions(const std::optional<std::filesystem::path>& allowedFolder)
{
    Davazure::OpenAPIReadOptions options;
    options.allowedFolder = allowedFolder;
    options.maxFiles = 2000;
    options.maxBytes = 268435456;
    return options;
}

// Random samples use the system's generator, seeded once per thread.
Davazure::SampleRandom& threadRandom()
{
    // Each thread has its own generator, so no lock is needed. The reference must not be kept
    // across a co_await, after which a coroutine may resume on another thread; answer uses it
    // before its wait.
    thread_local Davazure::SeededRandom random = Davazure::SeededRandom::fromSystem();
    return random;
}

} // namespace

// Tickets serve waiting calls in order of arrival: with tickets 0 and 1 handed out, 1 waits until
// the destructor of 0 raises m_servingTicket to 1. A turn can't be nested, since the inner one
// would wait for the outer; that is why close calls stopListening and not stop.
MockServer::LifecycleTurn::LifecycleTurn(MockServer& server) : m_server(server)
{
    std::unique_lock lock(server.m_lifecycleMutex);
    const auto ticket = server.m_nextTicket++;
    server.m_lifecycleTurn.wait(lock, [&] { return server.m_servingTicket == ticket; });
}

MockServer::LifecycleTurn::~LifecycleTurn()
{
    std::lock_guard lock(m_server.m_lifecycleMutex);
    ++m_server.m_servingTicket;
    m_server.m_lifecycleTurn.notify_all();
}

std::shared_ptr<MockServer> MockServer::make(KelvorPlatform::IoRuntime& io, std::filesystem::path file,
                                             std::optional<std::filesystem::path> allowedFolder, MockSettings settings,
                                             KelvorPlatform::Duration delay, OnEvent onEvent)
{
    // A shared_ptr must own the server, because start, watch and record rely on weak_from_this,
    // which is empty without one.
    return std::shared_ptr<MockServer>(
        new MockServer(io, std::move(file), std::move(allowedFolder), std::move(settings), delay, std::move(onEvent)));
}

MockServer::MockServer(KelvorPlatform::IoRuntime& io, std::filesystem::path file, std::optional<std::filesystem::path> allowedFolder,
                       MockSettings settings, KelvorPlatform::Duration delay, OnEvent onEvent)
    : m_io(io), m_file(std::move(file)), m_allowedFolder(std::move(allowedFolder)), m_onEvent(std::move(onEvent))
{
    m_state.settings = std::move(settings);
    m_state.delay = delay;
    publishAnswering();
}

void MockServer::publishAnswering()
{
    // Outside the constructor, the caller holds m_stateMutex, so snapshots are stored in the order
    // of the changes. Each is a new object: a request under way keeps the one it loaded.
    m_answering.store(std::make_shared<const Answering>(Answering{m_state.responder, m_state.settings, m_state.delay}));
}

MockServer::~MockServer()
{
    std::lock_guard lock(m_stateMutex);
    if (m_state.watcher)
        m_state.watcher->stop();
    if (auto listener = std::move(m_state.listener)) {
        // This may run on one of the listener's own threads (the last reference dropped after an
        // answer): its stop waits for them, so it runs elsewhere.
        KelvorPlatform::WorkerPool::shared().submit([listener] { listener->stop(); });
    }
}

void MockServer::send(MockEvent event) const
{
    // Called with both mutexes released, so a handler may read the server's state. start and stop
    // still hold their turn here, so a handler must not wait for another lifecycle call.
    if (m_onEvent)
        m_onEvent(std::move(event));
}

std::optional<int> MockServer::port() const
{
    std::lock_guard lock(m_stateMutex);
    if (!m_state.listener)
        return std::nullopt;
    return m_state.listener->port();
}

MockFileStatus MockServer::fileStatus() const
{
    std::lock_guard lock(m_stateMutex);
    return m_state.status;
}

MockSettings MockServer::settings() const
{
    std::lock_guard lock(m_stateMutex);
    return m_state.settings;
}

void MockServer::setSettings(MockSettings settings)
{
    std::lock_guard lock(m_stateMutex);
    m_state.settings = std::move(settings);
    publishAnswering();
}

KelvorPlatform::Duration MockServer::delay() const
{
    std::lock_guard lock(m_stateMutex);
    return m_state.delay;
}

void MockServer::setDelay(KelvorPlatform::Duration delay)
{
    std::lock_guard lock(m_stateMutex);
    m_state.delay = delay > KelvorPlatform::Duration::zero() ? delay : KelvorPlatform::Duration::zero();
    publishAnswering();
}

MockLog MockServer::logWithUnreported() const
{
    // Holding m_reportMutex keeps reportCalls from moving a batch between the two reads. Otherwise
    // a call seen in the inbox could reach the log before the copy and be counted twice.
    std::lock_guard report(m_reportMutex);
    const auto unreported = m_unreported.peek();
    std::lock_guard lock(m_stateMutex);
    auto log = m_state.log;
    log.append(unreported);
    return log;
}

std::vector<MockCall> MockServer::calls() const
{
    auto log = logWithUnreported();
    return {std::make_move_iterator(log.calls.begin()), std::make_move_iterator(log.calls.end())};
}

std::map<std::string, std::int64_t> MockServer::counts() const
{
    return logWithUnreported().counts;
}

void MockServer::clearLog()
{
    // Declared outside the block so that the dropped calls are destroyed after the locks are
    // released. The inbox is emptied too, or its calls would reappear in the log with the next
    // report.
    MockCallBatch dropped;
    {
        std::lock_guard report(m_reportMutex);
        dropped = m_unreported.take();
        std::lock_guard lock(m_stateMutex);
        m_state.log.clear();
    }
}

void MockServer::prepare()
{
    LifecycleTurn turn(*this);
    loadIfNeeded();
}

void MockServer::start(std::int64_t port)
{
    LifecycleTurn turn(*this);
    {
        std::lock_guard lock(m_stateMutex);
        if (m_state.listener)
            return;
    }
    if (port < 0 || port > 65535)
        throw MockServerError::invalidPort(port);
    loadIfNeeded();
    // Port 0 lets the system pick a free port, so there is nothing to probe; the number really
    // bound is read from the listener below.
    if (port != 0 && MockPort::inUse(port, MockPort::probeTimeout))
        throw MockServerError::portInUse(port);
    // The server owns the listener, so a strong pointer in these functions would form a cycle and
    // keep both alive.
    std::weak_ptr<MockServer> weak = weak_from_this();
    auto listener = MockListener::start(
        m_io.context(), port, [weak](MockRequest request) { return answer(weak, std::move(request)); },
        [weak](MockListener::Exchange exchange) {
            if (auto self = weak.lock())
                self->record(std::move(exchange));
        });
    int bound = 0;
    {
        std::lock_guard lock(m_stateMutex);
        bound = listener->port();
        m_state.listener = std::move(listener);
    }
    send(MockEvent{MockEvent::State{MockServerState::running(bound)}});
}

void MockServer::stop()
{
    LifecycleTurn turn(*this);
    stopListening();
}

void MockServer::stopListening()
{
    std::shared_ptr<MockListener> listener;
    {
        std::lock_guard lock(m_stateMutex);
        // Moving the listener out makes port() return nothing at once, and lets the wait in stop
        // run without m_stateMutex, which a report running meanwhile needs.
        listener = std::move(m_state.listener);
    }
    if (!listener)
        return;
    listener->stop();
    // The stopped listener answers no more: every call it answered is reported before the stop.
    reportCalls();
    send(MockEvent{MockEvent::State{MockServerState::stopped()}});
}

void MockServer::close()
{
    LifecycleTurn turn(*this);
    stopListening();
    std::unique_ptr<MockFileWatcher> watcher;
    {
        // Both change under one lock: a read started by the old watcher then finds closed set and
        // gives up, and watch installs no new one. A later prepare or start clears closed and,
        // with no watcher left, reads the file again.
        std::lock_guard lock(m_stateMutex);
        watcher = std::move(m_state.watcher);
        m_state.closed = true;
    }
    watcher.reset();
}

void MockServer::reload()
{
    read(std::nullopt);
}

void MockServer::loadIfNeeded()
{
    {
        std::lock_guard lock(m_stateMutex);
        m_state.closed = false;
        if (m_state.responder && m_state.watcher)
            return;
    }
    read(std::nullopt);
    std::lock_guard lock(m_stateMutex);
    // Throws only if no document was ever read. After a failed reread the earlier document is
    // still there, and the mock goes on with it.
    if (!m_state.status.document && m_state.status.problem)
        throw MockServerError::file(*m_state.status.problem);
}

std::string MockServer::responderFileName() const
{
    const auto lastComponent = m_file.filename().string();
    if (!m_allowedFolder)
        return lastComponent;
    const auto file = MockFileWatcher::resolvedPath(m_file);
    const auto folder = MockFileWatcher::resolvedPath(*m_allowedFolder);
    // The closing slash keeps folder "/specs" from matching "/specs-old/a.yaml", while
    // "/specs/pets/a.yaml" becomes "pets/a.yaml".
    const auto prefix = folder.ends_with('/') ? folder : folder + "/";
    if (file.starts_with(prefix) && file.size() > prefix.size())
        return file.substr(prefix.size());
    return lastComponent;
}

void MockServer::read(std::optional<std::int64_t> watcherID)
{
    std::int64_t generation = 0;
    {
        std::lock_guard lock(m_stateMutex);
        if (watcherID && (m_state.closed || *watcherID != m_state.watcherID))
            return;
        // Reads may overlap, and the latest one started wins: if read 5 begins while read 4 is
        // still parsing, 4 later finds m_state.reads at 5 and drops its result.
        generation = ++m_state.reads;
    }

    std::shared_ptr<const OpenAPIDocument> document;
    std::optional<OpenAPIError> problem;
    try {
        document = std::make_shared<const OpenAPIDocument>(OpenAPIDocument::read(m_file, readOptions(m_allowedFolder)));
    } catch (const OpenAPIError& error) {
        problem = error;
    } catch (const std::exception& error) {
        problem = OpenAPIError(OpenAPIError::Kind::unreadable, m_file, std::nullopt, std::nullopt, error.what());
    }
    // Built outside the lock: the router indexes the whole document.
    std::optional<MockResponder> responder;
    if (document)
        responder.emplace(document, responderFileName());

    MockFileStatus status;
    {
        std::lock_guard lock(m_stateMutex);
        if (m_state.reads != generation || (watcherID && (m_state.closed || *watcherID != m_state.watcherID)))
            return;
        if (problem) {
            // Only the problem changes: the responder, the document and the published snapshot
            // stay those of the last good read.
            m_state.status.problem = problem;
        } else {
            m_state.responder = std::move(responder);
            m_state.status = MockFileStatus{document, std::chrono::system_clock::now(), std::nullopt};
            publishAnswering();
        }
        status = m_state.status;
    }
    std::vector<std::filesystem::path> files;
    // After a failed read these are the files of the last good document, or none; watch adds
    // m_file itself, so a later correction is still noticed.
    if (status.document)
        for (const auto& file : status.document->files)
            if (file.url)
                files.push_back(*file.url);
    watch(files);
    send(MockEvent{MockEvent::File{status}});
}

void MockServer::watch(const std::vector<std::filesystem::path>& files)
{
    std::vector<std::filesystem::path> all{m_file};
    all.insert(all.end(), files.begin(), files.end());
    std::set<std::string> wanted;
    for (const auto& file : all)
        wanted.insert(MockFileWatcher::resolvedPath(file));

    std::int64_t id = 0;
    {
        std::lock_guard lock(m_stateMutex);
        if (m_state.closed || (m_state.watcher && m_state.watcher->paths() == wanted))
            return;
        id = ++m_state.watchers;
    }
    // The change function only hands a read to a worker: the watcher's thread never holds the
    // server, so it never drops its last reference.
    std::weak_ptr<MockServer> weak = weak_from_this();
    auto made = MockFileWatcher::start(all, watchLatency, [weak, id] {
        KelvorPlatform::WorkerPool::shared().submit([weak, id] {
            if (auto self = weak.lock())
                self->read(id);
        });
    });
    std::unique_ptr<MockFileWatcher> toStop;
    {
        std::lock_guard lock(m_stateMutex);
        // Watchers are started outside the lock, so two may race. If 4 is installed before 3 gets
        // here, 3 is the one dropped, and read ignores changes reported under any other id than
        // the installed one.
        if (!m_state.closed && m_state.watcherID < id) {
            toStop = std::move(m_state.watcher);
            m_state.watcher = std::move(made);
            m_state.watcherID = id;
        } else {
            toStop = std::move(made);
        }
    }
    toStop.reset();
}

boost::asio::awaitable<MockResponse> MockServer::answer(std::weak_ptr<MockServer> weak, MockRequest request)
{
    std::shared_ptr<const Answering> answering;
    boost::asio::io_context* context = nullptr;
    // The strong reference ends with this block, so a delayed answer doesn't keep the server
    // alive; the snapshot alone holds what the answer needs.
    if (auto self = weak.lock()) {
        answering = self->m_answering.load();
        context = &self->m_io.context();
    }
    if (!answering || !answering->responder)
        throw std::runtime_error("the mock has no document to answer from");
    // On a worker (the connection's strand): a check or an answer that takes long holds up
    // nobody else.
    auto response = answering->responder->respond(request, answering->settings, threadRandom());
    if (answering->delay > KelvorPlatform::Duration::zero() && !response.outcome.is<MockOutcome::Preflight>()) {
        // The io context keeps the time; cancelled with the listener, the answer then fails and
        // nothing is written.
        boost::asio::steady_timer timer(*context, answering->delay);
        co_await timer.async_wait(boost::asio::use_awaitable);
    }
    co_return response;
}

void MockServer::record(MockListener::Exchange exchange)
{
    // A busy mock answers from several threads: a call holds the inbox's lock only to move in,
    // and wakes its owner only once per batch.
    const auto id = m_lastID.fetch_add(1, std::memory_order_relaxed) + 1;
    if (!m_unreported.push(MockCall(std::move(exchange), id)))
        return;
    // The handler holds the timer itself, since destroying it at the end of this method would
    // cancel the wait. Calls that arrive during the latency join the same batch.
    auto timer = std::make_shared<boost::asio::steady_timer>(m_io.context(), callReportLatency);
    timer->async_wait([timer, weak = weak_from_this()](const boost::system::error_code&) {
        if (auto self = weak.lock())
            self->reportCalls();
    });
}

void MockServer::reportCalls()
{
    MockCallBatch batch;
    {
        std::lock_guard report(m_reportMutex);
        batch = m_unreported.take();
        // Normal when stopListening has already reported the batch before its timer fires; no
        // empty event is sent.
        if (batch.calls.empty())
            return;
        std::lock_guard lock(m_stateMutex);
        m_state.log.append(batch);
    }
    send(MockEvent{MockEvent::Calls{std::move(batch.calls), std::move(batch.counts)}});
}

} // namespace TrevixMock
