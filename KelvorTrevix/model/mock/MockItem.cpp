/*
 * Turns the stored list of mocks to and from JSON, and runs one mock: its record, its server, and
 * the rows and log its page shows. The server is made on first need and its slow calls go to
 * worker threads. What it reports travels through the inbox to a posted drain(), and handle()
 * folds the burst into the observed fields. The record and the forced answers flow the other way,
 * through applySettings(). An item has to be owned by a shared_ptr, because the event callback and
 * the coroutines take their hold on it from there.
 */
#include <KelvorTrevix/model/mock/MockItem.h>

#include <json/JSONReader.h>
#include <json/JSONValue.h>
#include <json/JSONWriter.h>
#include <mock/MockServerError.h>
#include <mock/MockText.h>
#include <platform/Translate.h>
#include <platform/WorkerPool.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <utility>

namespace KelvorTrevix {

using KelvorJSON::JSONArray;
using KelvorJSON::JSONObject;
using KelvorJSON::JSONValue;
using TrevixMock::MockEvent;
using TrevixMock::MockServer;

// ---- The records file ----

namespace {

// The reference points into the object, so the parsed value has to outlive it.
const JSONValue& required(const JSONObject& object, std::string_view key)
{
    const auto* value = object.find(key);
    if (!value)
        throw MockRecords::UnreadableError("a mock lacks \"" + std::string(key) + "\"");
    return *value;
}

std::string requiredText(const JSONObject& object, std::string_view key)
{
    const auto* text = required(object, key).asString();
    if (!text)
        throw MockRecords::UnreadableError("\"" + std::string(key) + "\" is not a string");
    return *text;
}

// The test is on the value, not the spelling: 8080.0 passes, while 8080.5 fails because trunc
// gives 8080. NaN fails because it differs from itself, and infinity fails the size test.
std::int64_t requiredInteger(const JSONObject& object, std::string_view key)
{
    const auto number = required(object, key).asNumber();
    // Beyond ±2^53 a double no longer names one integer.
    if (!number || std::trunc(*number) != *number || std::fabs(*number) > 9007199254740992.0)
        throw MockRecords::UnreadableError("\"" + std::string(key) + "\" is not an integer");
    return static_cast<std::int64_t>(*number);
}

bool requiredBool(const JSONObject& object, std::string_view key)
{
    const auto& value = required(object, key);
    if (!value.isBool())
        throw MockRecords::UnreadableError("\"" + std::string(key) + "\" is not true or false");
    return *value.asBool();
}

} // namespace

// All or nothing: the first element or member that doesn't fit throws, and no partial list gets
// out. Members are looked up by key, so extra ones are ignored.
std::vector<MockRecord> MockRecords::decode(std::string_view text)
{
    JSONValue value;
    try {
        value = KelvorJSON::JSONReader::read(text);
    } catch (const KelvorPlatform::Error& error) {
        // A parse error leaves as UnreadableError, the type on which SpaceMocks::load() sets the
        // file aside.
        throw UnreadableError(error.description());
    }
    // The pointer looks into value, which therefore has to live until the loop is done.
    const auto* array = value.asArray();
    if (!array)
        throw UnreadableError("the file does not hold a list");
    std::vector<MockRecord> records;
    records.reserve(array->size());
    for (const auto& element : *array) {
        const auto* object = element.asObject();
        if (!object)
            throw UnreadableError("a mock is not an object");
        records.push_back(MockRecord {requiredText(*object, "id"), requiredText(*object, "name"), requiredText(*object, "file"),
                                      requiredInteger(*object, "port"), requiredInteger(*object, "delay"),
                                      requiredBool(*object, "dynamic"), requiredBool(*object, "checkRequests")});
    }
    return records;
}

// The keys must match those decode() asks for, since one missing member makes the whole list
// unreadable. The records keep their order; sortedKeys settles the order of the members, whatever
// it is here.
std::string MockRecords::encode(const std::vector<MockRecord>& records)
{
    JSONArray array;
    array.reserve(records.size());
    for (const auto& record : records)
        array.emplace_back(JSONObject {{"id", record.id},
                                       {"name", record.name},
                                       {"file", record.file},
                                       {"port", record.port},
                                       {"delay", record.delay},
                                       {"dynamic", record.dynamic},
                                       {"checkRequests", record.checkRequests}});
    KelvorJSON::JSONWriter::Options options;
    options.sortedKeys = true;
    options.prettyPrinted = true;
    options.escapeSlashes = true;
    return KelvorJSON::JSONWriter::write(JSONValue(std::move(array)), options) + "\n";
}

// ---- The item ----

MockItem::MockItem(MockRecord record, std::filesystem::path fileURL, std::optional<std::filesystem::path> allowedFolder,
                   KelvorPlatform::Executor& executor, std::shared_ptr<KelvorPlatform::IoRuntime> runtime)
    : record(record), m_id(record.id), m_fileURL(std::move(fileURL)), m_allowedFolder(std::move(allowedFolder)),
      m_executor(executor), m_runtime(std::move(runtime))
{
}

MockItem::~MockItem()
{
    // A server dropped while it listens tears its listener down later on the runtime, which may
    // be gone by then: it ends here, before the runtime can go.
    if (m_server) {
        // An exception leaving a destructor would end the program, so one from close() is dropped.
        try {
            m_server->close();
        } catch (...) {
        }
    }
}

// An equal record stops here, so it causes no save. The server is brought up to date before
// onChange runs. A new port isn't among the settings passed on: start() reads it from the record
// the next time it runs.
void MockItem::setRecord(MockRecord value)
{
    if (!record.set(std::move(value)))
        return;
    applySettings();
    if (onChange)
        onChange();
}

void MockItem::setForced(const std::string& operation, std::optional<TrevixMock::MockAnswer> answer)
{
    // The change is made on a copy and goes through the overload for the whole map, so both ways
    // of forcing an answer end in applySettings(). Erasing an operation that has no forced answer
    // changes nothing.
    auto next = *forced;
    if (answer)
        next[operation] = *answer;
    else
        next.erase(operation);
    setForced(std::move(next));
}

void MockItem::setForced(std::map<std::string, TrevixMock::MockAnswer> value)
{
    forced.set(std::move(value));
    applySettings();
}

// Makes the server once and returns the same one from then on. The settings are a snapshot of the
// record and the forced answers at this moment; later changes reach the server through
// applySettings().
const std::shared_ptr<MockServer>& MockItem::makeServer()
{
    if (m_server)
        return m_server;
    TrevixMock::MockSettings settings {record->dynamic, *forced, record->checkRequests};
    // Events come from the server's threads: they wait in the inbox and one posted drain takes
    // all that came until it runs, so a busy mock's calls reach the log in batches. Nothing here
    // holds the item strongly.
    auto inbox = m_inbox;
    auto target = m_executor.ref();
    // The item owns the server and the server is given this callback, so a strong pointer would
    // form a cycle. The inbox is shared instead, and an event that comes after the item is gone
    // still has a place to land.
    std::weak_ptr<MockItem> weak = weak_from_this();
    auto onEvent = [inbox, target, weak](MockEvent event) {
        // push() is true just for the event that finds no drain pending. Three events before the
        // drain runs give true, false, false, and so one post.
        if (inbox->push(std::move(event)))
            target.post([weak] {
                if (auto item = weak.lock())
                    item->drain();
            });
    };
    m_server = MockServer::make(*m_runtime, m_fileURL, m_allowedFolder, std::move(settings),
                                std::chrono::milliseconds(std::max<std::int64_t>(record->delay, 0)), std::move(onEvent));
    return m_server;
}

MockItem::Inbox::~Inbox()
{
    // exchange reads node->next before the node is deleted, and leaves node on the next one.
    for (Node* node = m_head.load(); node;)
        delete std::exchange(node, node->next);
}

// Lock-free push onto the head of a linked list. The node is linked before the flag is raised, so
// the drain asked for here finds it.
bool MockItem::Inbox::push(MockEvent event)
{
    auto* node = new Node {std::move(event), m_head.load(std::memory_order_relaxed)};
    // A failed exchange writes the current head into node->next, so the empty body is enough: the
    // next try already links to the right node.
    while (!m_head.compare_exchange_weak(node->next, node, std::memory_order_release, std::memory_order_relaxed)) {
    }
    return !m_drainAsked.exchange(true, std::memory_order_acq_rel);
}

// Takes the whole list in one exchange and walks it without contention, as pushes from then on
// start a new list. The result is empty when clearLog() took the events before a posted drain got
// to run.
std::vector<MockEvent> MockItem::Inbox::take()
{
    // The flag first: an event pushed from here on asks for a drain of its own.
    m_drainAsked.store(false, std::memory_order_release);
    Node* node = m_head.exchange(nullptr, std::memory_order_acquire);
    std::vector<MockEvent> events;
    for (; node; delete std::exchange(node, node->next))
        events.push_back(std::move(node->event));
    std::reverse(events.begin(), events.end());   // the list holds the newest first
    return events;
}

void MockItem::drain()
{
    handle(m_inbox->take());
}

// State and file events are applied as they come, while calls and counts are gathered and stored
// once at the end. With a count of 4 for an operation and two batches adding 2 and 3, counts is
// set once, to 9.
void MockItem::handle(std::vector<MockEvent> events)
{
    if (!m_server)
        return;
    std::vector<TrevixMock::MockCall> arrived;
    std::optional<std::map<std::string, std::int64_t>> nextCounts;
    for (auto& event : events) {
        // The event serves as a signal: the state is read from the server itself, so a late event
        // can't bring back an old one.
        if (event.as<MockEvent::State>())
            setStateFromServer();
        else if (event.as<MockEvent::File>())
            apply(m_server->fileStatus());
        else if (auto* batch = std::get_if<MockEvent::Calls>(&event.value)) {
            // The map is copied at the first batch, so a burst without calls leaves counts
            // untouched.
            if (!nextCounts)
                nextCounts = *counts;
            for (const auto& [operation, count] : batch->counts)
                (*nextCounts)[operation] += count;
            if (arrived.empty())
                arrived = std::move(batch->calls);
            else
                std::move(batch->calls.begin(), batch->calls.end(), std::back_inserter(arrived));
        }
    }
    if (!arrived.empty())
        logCalls(std::move(arrived));
    if (nextCounts)
        counts.set(std::move(*nextCounts));
}

void MockItem::logCalls(std::vector<TrevixMock::MockCall> arrived)
{
    // A batch larger than the log keeps only its newest calls: the others would drop out at once.
    if (arrived.size() > callLimit) {
        // The cut below drops from the front, which are the oldest calls only once the batch is in
        // id order. Of 700 calls, the first 200 go.
        std::sort(arrived.begin(), arrived.end(), [](const auto& a, const auto& b) { return a.id < b.id; });
        arrived.erase(arrived.begin(), arrived.end() - static_cast<std::ptrdiff_t>(callLimit));
    }
    calls.modify([&](std::deque<TrevixMock::MockCall>& list) {
        for (auto& call : arrived) {
            // From the end: a new call nearly always belongs last.
            auto place = list.end();
            // Calls can arrive out of order. With 7 and 9 in the log, call 8 steps back over 9 and
            // lands between them.
            while (place != list.begin() && std::prev(place)->id >= call.id)
                --place;
            list.insert(place, std::move(call));
        }
        if (list.size() > callLimit) {
            // The oldest calls are at the front: 480 in the log and 30 new ones make 510, so the
            // first 10 go. They are moved out before the erase, which then removes emptied
            // entries.
            const auto end = list.begin() + static_cast<std::ptrdiff_t>(list.size() - callLimit);
            // A busy mock drops hundreds of calls a beat, each a handful of blocks another
            // thread allocated: they are freed off this thread.
            std::vector<TrevixMock::MockCall> dropped(std::make_move_iterator(list.begin()), std::make_move_iterator(end));
            list.erase(list.begin(), end);
            KelvorPlatform::dropOnWorker(std::move(dropped));
        }
    });
}

// A server that has a port counts as running; no port, or no server at all, counts as stopped.
void MockItem::setStateFromServer()
{
    const auto port = m_server ? m_server->port() : std::nullopt;
    state.set(port ? TrevixMock::MockServerState::running(*port) : TrevixMock::MockServerState::stopped());
}

std::vector<MockOperationRow> MockItem::rows(const Davazure::OpenAPIDocument& document)
{
    std::vector<MockOperationRow> result;
    result.reserve(document.operations.size());
    for (const auto& operation : document.operations) {
        MockOperationRow row;
        // This key, such as "GET /pets", is also what shownAnswer() looks up in the forced
        // answers, so both have to be built the same way.
        row.id = operation.method + " " + operation.path;
        row.method = operation.method;
        row.path = operation.path;
        row.summary = operation.summary ? *operation.summary : operation.operationID.value_or("");
        row.answers = TrevixMock::MockResponder::answers(operation);
        row.automatic = TrevixMock::MockResponder::automaticAnswer(operation);
        result.push_back(std::move(row));
    }
    return result;
}

// The status is stored each time, but the rows are rebuilt only when the read time differs from
// the last one applied. A new read without a document empties them.
void MockItem::apply(const TrevixMock::MockFileStatus& status)
{
    fileStatus.set(status);
    if (status.readAt == m_readAt)
        return;
    m_readAt = status.readAt;
    operations.set(status.document ? rows(*status.document) : std::vector<MockOperationRow> {});
}

// The server prepares on a worker thread, and its file status is applied afterwards whether that
// worked or not. Cancellation is the exception: it clears the flag and goes on to the caller.
KelvorPlatform::Task<void> MockItem::load()
{
    // Keeps the item alive while the coroutine is suspended, as its owner may let go of it
    // meanwhile.
    auto self = shared_from_this();
    auto server = makeServer();
    // Reading is shown just while no document is held; a page that has one keeps it without a busy
    // mark.
    isReading.set(!fileStatus->document);
    try {
        co_await KelvorPlatform::onWorker([server] { server->prepare(); });
    } catch (const KelvorPlatform::CancellationError&) {
        isReading.set(false);
        throw;
    } catch (const std::exception&) {
        // The problem is part of the server's file status.
    }
    isReading.set(false);
    apply(server->fileStatus());
}

KelvorPlatform::Task<void> MockItem::reload()
{
    auto self = shared_from_this();
    isReading.set(!fileStatus->document);
    auto server = makeServer();
    try {
        co_await KelvorPlatform::onWorker([server] { server->reload(); });
    } catch (const KelvorPlatform::CancellationError&) {
        isReading.set(false);
        throw;
    } catch (const std::exception&) {
    }
    isReading.set(false);
    apply(server->fileStatus());
}

KelvorPlatform::Task<void> MockItem::start()
{
    auto self = shared_from_this();
    auto server = makeServer();
    startProblem.set(std::nullopt);
    isStarting.set(true);
    // Copied before the worker starts, so the worker's thread doesn't touch the record.
    const auto port = record->port;
    std::optional<std::string> problem;
    try {
        co_await KelvorPlatform::onWorker([server, port] { server->start(port); });
    } catch (const KelvorPlatform::CancellationError&) {
        isStarting.set(false);
        throw;
    } catch (const TrevixMock::MockServerError& error) {
        // A problem with the file reaches the page through the file status applied below, so it
        // isn't reported a second time as a start problem.
        if (error.kind() != TrevixMock::MockServerError::Kind::file)
            problem = error.description();
    } catch (const KelvorPlatform::Error& error) {
        problem = error.description();
    } catch (const std::exception& error) {
        problem = std::string(error.what());
    }
    if (problem)
        startProblem.set(problem);
    isStarting.set(false);
    // Asks the server rather than assuming success, so a failed start also leaves the right state.
    setStateFromServer();
    apply(server->fileStatus());
}

KelvorPlatform::Task<void> MockItem::stop()
{
    auto self = shared_from_this();
    // No server is made just to be stopped. The local pointer keeps the one there is alive on the
    // worker.
    if (auto server = m_server)
        co_await KelvorPlatform::onWorker([server] { server->stop(); });
    setStateFromServer();
}

KelvorPlatform::Task<void> MockItem::close()
{
    auto self = shared_from_this();
    if (auto server = m_server)
        co_await KelvorPlatform::onWorker([server] { server->close(); });
    state.set(TrevixMock::MockServerState::stopped());
}

// The server's own log goes first, then the calls on their way here, then what is shown. Pending
// state and file events are still applied, because take() has removed them from the inbox and no
// later drain would see them.
void MockItem::clearLog()
{
    if (m_server)
        m_server->clearLog();
    // Calls still in the inbox came before the clear: they go with it.
    auto pending = m_inbox->take();
    std::erase_if(pending, [](const MockEvent& event) { return event.as<MockEvent::Calls>() != nullptr; });
    handle(std::move(pending));
    calls.set({});
    counts.set({});
    selectedCall.set(std::nullopt);
}

MockItem::ShownAnswer MockItem::shownAnswer(const MockOperationRow& row) const
{
    if (const auto found = forced->find(row.id); found != forced->end())
        return {found->second, true};
    return {row.automatic, false};
}

// Without a server there is nothing to do, as makeServer() reads the same values. A negative delay
// counts as 0, here as there.
void MockItem::applySettings()
{
    if (!m_server)
        return;
    m_server->setSettings(TrevixMock::MockSettings {record->dynamic, *forced, record->checkRequests});
    m_server->setDelay(std::chrono::milliseconds(std::max<std::int64_t>(record->delay, 0)));
}

std::string MockItem::address() const
{
    return TrevixMock::MockText::address(static_cast<int>(record->port), fileStatus->document.get());
}

std::string MockItem::fileName() const
{
    // A leading slash marks an absolute file, the same test SpaceMocks::makeItem() uses to resolve
    // it.
    if (!record->file.empty() && record->file.front() == '/')
        return m_fileURL.filename().string();
    return record->file;
}

} // namespace KelvorTrevix
