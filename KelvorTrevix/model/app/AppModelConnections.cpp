// Live connections of the application model: the transport factory, connection tabs and
// items, connect, send, ending every connection, and the breadcrumb of an item tab.
#include <KelvorTrevix/model/app/AppModel.h>
#include <KelvorTrevix/model/app/CollectionLookup.h>
#include <KelvorTrevix/model/connection/ConnectionTabWiring.h>

#include <TrevixKit/connections/ConnectionBuilder.h>
#include <TrevixKit/execution/HTTPClient.h>
#include <TrevixKit/importing/ConnectionCodeGenerator.h>
#include <TrevixKit/storage/WorkspaceFiles.h>
#include <TrevixKit/transports/MQTTTransport.h>
#include <TrevixKit/transports/SocketIOTransport.h>
#include <TrevixKit/transports/WebSocketTransport.h>
#include <grpc/GRPCTransport.h>
#include <platform/IoRuntime.h>
#include <platform/Translate.h>
#include <platform/WorkerPool.h>

#include <algorithm>
#include <utility>

using TrevixKit::Collection;
using TrevixKit::Connection;
using TrevixKit::ConnectionTransport;
using TrevixKit::Item;

namespace KelvorTrevix {

// What the model's connection tabs ask of it. It lives as long as the model; once the model
// is being destroyed every answer is the neutral one.
class AppModel::ConnectionHost final : public ConnectionTabHost {
public:
    // The flag is the model's own, shared so that it can still be read after the model has gone.
    // The reference carries no such guarantee, so each override reads the flag before it touches
    // m_model, and a new one must do the same.
    ConnectionHost(AppModel& model, std::shared_ptr<bool> alive) : m_model(model), m_alive(std::move(alive)) {}

    std::shared_ptr<ConnectionTransport> connectionTransport(Connection::Kind kind) override
    {
        // The flag has to stand first: the second test already reads the model. The factory is a
        // settable value, so it can also be empty, which gives null just as an ended model does.
        if (!*m_alive || !m_model.connectionTransport.get())
            return nullptr;
        return m_model.connectionTransport.get()(kind);
    }
    bool isV3(const std::string& collectionID) override { return *m_alive && m_model.repository().isV3(collectionID); }
    const TrevixKit::ConnectionMessage* storedConnectionMessage(const std::string& itemID,
                                                                const std::string& collectionID) override
    {
        if (!*m_alive)
            return nullptr;
        // Read in place: a copy of the collection would hold every message in it.
        for (const auto& collection : m_model.collections.get()) {
            if (collection.id != collectionID)
                continue;
            const Item* item = collection.item(itemID);
            // The pointer leads into the model's own collection, so it must not be kept across a
            // change to the collections. The first collection with this id settles the answer: an
            // item that isn't in it, or has no connection, gives null.
            return item && item->connection ? &item->connection->message : nullptr;
        }
        return nullptr;
    }
    void saveConnectionMessage(const TrevixKit::ConnectionMessage& message, const std::string& itemID,
                               const std::string& collectionID) override
    {
        if (!*m_alive)
            return;
        // The message is captured by reference, so the change has to run before this call returns.
        // An item that holds no connection is left as it is.
        m_model.changeItem(collectionID, itemID, [&](Item& item) {
            if (item.connection)
                item.connection->message = message;
        });
    }
    void composedMessageChanged(const std::shared_ptr<ConnectionTab>& tab) override
    {
        if (*m_alive)
            m_model.composedMessageChanged(tab);
    }
    TrevixKit::VariableContext variableContext(const std::optional<std::string>& collectionID) override
    {
        return *m_alive ? m_model.variableContext(collectionID) : TrevixKit::VariableContext();
    }
    void log(TrevixKit::ConsoleLine::Level level, std::string text) override
    {
        if (*m_alive)
            m_model.log(level, std::move(text));
    }
    void addHistoryEntry(TrevixKit::HistoryEntry entry) override
    {
        if (*m_alive)
            m_model.addHistoryEntry(std::move(entry));
    }
    void grpcMessageReceived(const TrevixKit::GRPCMessage& message, std::int64_t entryID, ConnectionTab& tab) override
    {
        if (*m_alive)
            m_model.grpcMessageReceived(message, entryID, tab);
    }
    void grpcCallEnded(ConnectionTab& tab, TrevixKit::ConnectionSession::CallResult call,
                       TrevixKit::ConnectionEnding ending) override
    {
        if (*m_alive)
            m_model.grpcCallEnded(tab, std::move(call), std::move(ending));
    }

private:
    AppModel& m_model;
    std::shared_ptr<bool> m_alive;
};

namespace {

std::string refusalText()
{
    // Translated on the first call and kept from then on, so a later change of language doesn't
    // reach this text.
    static const std::string text = KelvorPlatform::tr(
        "Collection v2.1 files in a code repository can’t hold connections. Add them to a Collection v3, in a team space or in Personal.");
    return text;
}

// A transport that keeps the client and the io runtime it was made on until it is released:
// a session may outlive the model that made its transport.
std::shared_ptr<ConnectionTransport> keeping(std::shared_ptr<ConnectionTransport> transport,
                                             std::shared_ptr<TrevixKit::HTTPClient> client,
                                             std::shared_ptr<KelvorPlatform::IoRuntime> runtime)
{
    // Read before the call below, because the order in which arguments are evaluated isn't fixed:
    // the capture could move the pointer out first and leave null here.
    ConnectionTransport* raw = transport.get();
    // The result has its own reference count. Its deleter ignores the pointer it is given and owns
    // the original shared pointer instead, so letting go of that one is what releases the
    // transport.
    return std::shared_ptr<ConnectionTransport>(
        raw, [transport = std::move(transport), client = std::move(client), runtime = std::move(runtime)](ConnectionTransport*) mutable {
            transport.reset();   // before what it runs on
            // A task dropped by a gone executor may release the transport on one of the
            // runtime's own threads, which cannot stop (join) that runtime: the worker pool does.
            if (runtime && runtime->context().get_executor().running_in_this_thread()) {
                // Both are moved into the job, so this thread keeps no reference that could turn
                // out to be the last one. The job lets go of them in the same order as the code
                // below.
                KelvorPlatform::WorkerPool::shared().submit([client = std::move(client), runtime = std::move(runtime)]() mutable {
                    client.reset();
                    runtime.reset();
                });
                return;
            }
            client.reset();
            runtime.reset();
        });
}

} // namespace

// Has to run before a connection tab is made, since makeConnectionTab hands each tab the host that
// is set here.
void AppModel::installConnections()
{
    m_connectionHost = std::make_shared<ConnectionHost>(*this, m_alive);
    // May be null: makeTransport then creates a runtime when a transport first needs one.
    m_connectionRuntime = m_services.runtime;
    connectionTransport.set([this](Connection::Kind kind) { return makeTransport(kind); });
    // A tab factory that came with the services is kept, and this one only fills the gap. It
    // answers nullopt for an item without a connection.
    if (!m_services.makeConnectionTab) {
        m_services.makeConnectionTab = [this](const Item& item) -> std::optional<Tab> {
            if (!item.connection)
                return std::nullopt;
            return Tab::connection(makeConnectionTab(item.name, *item.connection, item.events));
        };
    }
}

std::shared_ptr<ConnectionTransport> AppModel::makeTransport(Connection::Kind kind)
{
    // Returns before the runtime is looked at, so gRPC alone doesn't cause one to be created. This
    // transport is given neither the runtime nor the client, so it needs no keeping().
    if (kind == Connection::Kind::grpc)
        return std::make_shared<TrevixGRPC::GRPCTransport>();
    if (!m_connectionRuntime)
        m_connectionRuntime = std::make_shared<KelvorPlatform::IoRuntime>(1);
    auto& runtime = *m_connectionRuntime;
    // m_client must be set by now, as it is dereferenced for each kind that gets past the gRPC
    // return.
    auto& client = *m_client;
    std::shared_ptr<ConnectionTransport> made;
    switch (kind) {
    case Connection::Kind::websocket:
        made = std::make_shared<TrevixKit::WebSocketTransport>(runtime, client);
        break;
    case Connection::Kind::socketio:
        made = std::make_shared<TrevixKit::SocketIOTransport>(runtime, client);
        break;
    case Connection::Kind::mqtt:
        made = std::make_shared<TrevixKit::MQTTTransport>(runtime, client);
        break;
    // Not reached, because gRPC has returned above; the case is there so that the switch names
    // each kind handled here.
    case Connection::Kind::grpc:
        break;
    }
    // The transport gets its own references to the client and the runtime, so the model may drop
    // its members while a session is still using them.
    return keeping(std::move(made), m_client, m_connectionRuntime);
}

std::shared_ptr<ConnectionTab> AppModel::makeConnectionTab(std::string name, Connection connection,
                                                           std::vector<TrevixKit::Event> events)
{
    // The namespace is spelled out to reach the free function; the bare name would find this
    // member instead.
    return KelvorTrevix::makeConnectionTab(executor(), m_connectionHost, std::move(name), std::move(connection), std::move(events));
}

// main thread, on every key in a composed message: no copy of it, no observer told.
void AppModel::composedMessageChanged(const std::shared_ptr<ConnectionTab>& tab)
{
    // Tabs are compared by identity, so each waits once: three keys in one tab and one in another
    // leave two entries. The shared pointer keeps a tab that is closed meanwhile alive until its
    // message has been stored.
    if (std::find(m_unstoredMessages.begin(), m_unstoredMessages.end(), tab) == m_unstoredMessages.end())
        m_unstoredMessages.push_back(tab);
    // One timer for all keys: it sleeps on to the new due time instead of being set again.
    m_messagesDue = executor().now() + saveDelay;
    if (!m_messagesTimer.isPending())
        m_messagesTimer = executor().postAfter(saveDelay, [this, alive = m_alive] {
            if (*alive)
                composedMessagesDue();
        });
}

void AppModel::composedMessagesDue()
{
    // If saveDelay were 2 s, with keys at 0 s and 1.5 s, the timer would fire at 2 s, find the due
    // time at 3.5 s and sleep for the remaining 1.5 s.
    if (const auto now = executor().now(); now < m_messagesDue) {
        m_messagesTimer = executor().postAfter(m_messagesDue - now, [this, alive = m_alive] {
            if (*alive)
                composedMessagesDue();
        });
        return;
    }
    // Nothing written means nothing new to save, so a save already scheduled is left to its own
    // time.
    if (!storeComposedMessages())
        return;
    // The pass the keys would have scheduled starts now, when it would have run had each key
    // been written at once: a kill loses no more than it did then.
    if (saveTask.get())
        saveTask->value().cancel();
    saveTask.set(TaskRef(KelvorPlatform::spawn(executor(), savePass())));
}

bool AppModel::storeComposedMessages()
{
    // This also ends the nested call that comes back through changeCollection, which finds the
    // list already emptied.
    if (m_unstoredMessages.empty())
        return false;
    // All that was waiting is written below, so the pending timer has nothing left to do. The next
    // key sets a new one.
    m_messagesTimer.cancel();
    // Taken out first: each write goes through changeCollection, which comes back here.
    const auto waiting = std::exchange(m_unstoredMessages, {});
    bool wrote = false;
    // The call stands to the left of the || on purpose: the other way round, the first message
    // written would keep the rest from being stored, although they have already left the list.
    for (const auto& tab : waiting)
        wrote = storeComposedMessage(*tab, *m_connectionHost) || wrote;
    return wrote;
}

void AppModel::newConnectionTab(Connection::Kind kind)
{
    // The tab belongs to no collection yet, so one v3 collection is enough to let it open. With no
    // collections at all the answer is the refusal as well.
    if (space->files) {
        const auto& all = collections.get();
        const bool anyV3 = std::any_of(all.begin(), all.end(), [&](const Collection& c) { return m_repository->isV3(c.id); });
        if (!anyV3) {
            errorMessage.set(refusalText());
            return;
        }
    }
    const std::string name = KelvorPlatform::tr("Untitled %1", {Connection::title(kind)});
    openTab(Tab::connection(makeConnectionTab(name, Connection(kind), {})));
}

void AppModel::addConnection(Connection::Kind kind, const std::string& collectionID, const std::optional<std::string>& folderID)
{
    // Here the target is known, so it is the one that must be v3; another v3 collection in the
    // space doesn't help.
    if (space->files && !m_repository->isV3(collectionID)) {
        errorMessage.set(refusalText());
        return;
    }
    insertAndOpen(Item(KelvorPlatform::tr("New %1", {Connection::title(kind)}), Connection(kind)), collectionID, folderID);
}

void AppModel::insertAndOpen(Item item, const std::string& collectionID, const std::optional<std::string>& folderID)
{
    // Copied first, because the item is moved into the collection and its id is still needed to
    // open it.
    const std::string itemID = item.id;
    changeCollection(collectionID, [&](Collection& c) { c.insert(std::move(item), folderID); });
    // Opens the collection and the folder in the tree so that the new item can be seen. Ids
    // already in the set stay as they are.
    expanded.modify([&](std::set<std::string>& ids) {
        ids.insert(collectionID);
        if (folderID)
            ids.insert(*folderID);
    });
    openItem(itemID, collectionID);
}

AppModel::EffectiveAuth AppModel::effectiveAuth(const ConnectionTab& tab) const
{
    // Both ids are empty for a tab that was never saved, and are passed on as they are.
    return effectiveAuth(tab.connection()->auth, tab.collectionID().get(), tab.itemID().get());
}

void AppModel::connect(const std::shared_ptr<ConnectionTab>& tab)
{
    // Comes before each early return, so the typed text is stored even when no connection is
    // started.
    storeComposedMessages();
    const auto& session = tab->session();
    if (session->isActive())
        return;
    if (tab->connection()->kind() == Connection::Kind::grpc) {
        startGRPCCall(tab);
        return;
    }
    if (!secretsReadyFor(tab, LiveStep::connect))
        return;
    TrevixKit::ResolvedConnection resolved;
    // A failure while resolving goes to the session's log and ends the attempt there:
    // connectedWith keeps its former value and the session isn't asked to connect.
    try {
        resolved = TrevixKit::ConnectionBuilder::resolve(tab->connection().get(), effectiveAuth(*tab).auth,
                                                         variableContext(tab->collectionID().get()));
    } catch (const KelvorPlatform::Error& error) {
        session->logError(error.description());
        return;
    } catch (const std::exception& error) {
        session->logError(error.what());
        return;
    }
    // Keeps the connection as the tab holds it, not the resolved one. It is set before the session
    // starts, so whatever reacts to the session's change finds it in place.
    tab->connectedWith.set(tab->connection().get());
    session->connect(std::move(resolved));
}

void AppModel::sendConnectionMessage(const std::shared_ptr<ConnectionTab>& tab)
{
    storeComposedMessages();
    const auto& session = tab->session();
    // The session is tested first, so secrets aren't asked about for a message that couldn't be
    // sent anyway.
    if (!session->isOpen() || !secretsReadyFor(tab, LiveStep::send))
        return;
    if (tab->connection()->kind() == Connection::Kind::grpc) {
        sendGRPCMessage(tab);
        return;
    }
    // Filled inside the try block. Both handlers return, so it holds a value when it is
    // dereferenced at the end.
    std::optional<TrevixKit::ConnectionPayload> payload;
    try {
        payload = TrevixKit::composedPayload(tab->connection().get(), variableContext(tab->collectionID().get()));
    } catch (const KelvorPlatform::Error& error) {
        tab->messageProblem.set(error.description());
        return;
    } catch (const std::exception& error) {
        tab->messageProblem.set(std::string(error.what()));
        return;
    }
    // Clears what an earlier attempt left. Unlike in connect(), a failure here is shown with the
    // message rather than written to the session's log.
    tab->messageProblem.set(std::nullopt);
    session->send(std::move(*payload));
}

void AppModel::connectOrSend(const std::shared_ptr<ConnectionTab>& tab)
{
    const auto& session = tab->session();
    // On an open gRPC call there is something to send only if its kind streams from the client. A
    // kind that isn't known counts as one that doesn't.
    if (tab->connection()->kind() == Connection::Kind::grpc && session->isOpen()) {
        const auto kind = tab->callKind();
        if (!kind || !TrevixKit::sendsStream(*kind))
            return;
    }
    // A session that is active but not yet open matches neither branch, so asking again while it
    // is connecting does nothing.
    if (session->isOpen())
        sendConnectionMessage(tab);
    else if (!session->isActive())
        connect(tab);
}

void AppModel::endAllConnections()
{
    // Collected before the first disconnect, so that a change to the tab list on the way can't
    // upset the loop, and each tab lives until its session has been told.
    std::vector<std::shared_ptr<ConnectionTab>> open;
    for (const auto& tab : tabs.get()) {
        if (tab.connectionTab())
            open.push_back(tab.connectionTab());
    }
    for (const auto& tab : open)
        tab->session()->disconnect();
}

bool AppModel::hasActiveConnections() const
{
    return std::any_of(tabs->begin(), tabs->end(),
                       [](const Tab& tab) { return tab.connectionTab() && tab.connectionTab()->session()->isActive(); });
}

std::vector<std::shared_ptr<ConnectionTransport>> AppModel::prepareConnectionsForQuit()
{
    // Taken before the sessions are ended: the caller then holds each transport even if its
    // session lets go of it on disconnecting. Tabs without a transport add nothing.
    std::vector<std::shared_ptr<ConnectionTransport>> transports;
    for (const auto& tab : tabs.get()) {
        if (tab.connectionTab() && tab.connectionTab()->session()->transport())
            transports.push_back(tab.connectionTab()->session()->transport());
    }
    endAllConnections();
    return transports;
}

std::optional<TrevixKit::ConnectionSession::State> AppModel::connectionState(std::string_view collectionID,
                                                                            std::string_view itemID) const
{
    for (const auto& tab : tabs.get()) {
        const auto& connection = tab.connectionTab();
        // Compared as optionals, so a tab that was never saved doesn't match, not even when an
        // empty id is asked for.
        if (!connection || connection->itemID().get() != std::optional<std::string>(itemID)
            || connection->collectionID().get() != std::optional<std::string>(collectionID))
            continue;
        const auto& state = connection->session()->state();
        using Kind = TrevixKit::ConnectionSession::State::Kind;
        // Other states, such as one still connecting for the first time, are reported as no state.
        // The first tab that matches decides, and later ones aren't looked at.
        if (state.kind == Kind::open || state.kind == Kind::reconnecting)
            return state;
        return std::nullopt;
    }
    return std::nullopt;
}

std::string AppModel::connectionCode(ConnectionTab& tab, TrevixKit::ConnectionCodeGenerator target)
{
    const Connection& connection = tab.connection().get();
    TrevixKit::ConnectionCodeContext context;
    context.callKind = tab.callKind();
    context.protoFolder = protoFolder().string();
    // The kind is tested first, so a client identity is looked up for gRPC alone.
    context.hasClientIdentity = connection.kind() == Connection::Kind::grpc && grpcClientIdentity(tab).has_value();
    return TrevixKit::ConnectionCodeGeneration::code(target, connection, effectiveAuth(tab).auth,
                                                     variableContext(tab.collectionID().get()), context);
}

std::vector<std::string> AppModel::breadcrumb(const ItemTab& tab) const
{
    const TrevixKit::Collection* found = tab.collectionID().get() ? findCollection(*this, *tab.collectionID().get()) : nullptr;
    // A tab that was never saved, or whose collection has gone, has no breadcrumb.
    if (!found || !tab.itemID().get())
        return {};
    // The collection's name leads, then the folders in the order path() gives them: Shop with the
    // folders Orders and Returns becomes Shop, Orders, Returns.
    std::vector<std::string> names {found->name};
    for (const auto& folder : found->path(*tab.itemID().get()))
        names.push_back(folder.name);
    return names;
}

} // namespace KelvorTrevix
