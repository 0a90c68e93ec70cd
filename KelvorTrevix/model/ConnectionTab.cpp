/*
 * Holds the edited state of one tab and decides when its signals, callbacks and script tasks run.
 * Most setters go through assign; setConnection has its own path because it must also compare the
 * old and new connection for two callbacks. m_saved is a copy of name, connection and events that
 * isDirty compares with the live fields, so load and both forms of markSaved finish by replacing
 * it. Script tasks form a chain: queueScript starts one when none is running, and each completion
 * starts the next until the queue is empty or the tab is gone.
 */
#include <KelvorTrevix/model/ConnectionTab.h>

#include <TrevixKit/connections/ConnectionText.h>

#include <utility>

namespace KelvorTrevix {

using TrevixKit::Connection;

namespace {

// Stores the value; tells observers only when it differs from the stored one.
template<class T>
void assign(T& stored, T value, boost::signals2::signal<void()>& changed)
{
    // Compared before the move, which leaves nothing dependable in value. The signal comes after
    // the store, so observers that read the property get the new value.
    const bool differs = !(stored == value);
    stored = std::move(value);
    if (differs)
        changed();
}

TrevixKit::GRPCCallKind callKindOf(const TrevixProto::ProtoMethod& method)
{
    using TrevixKit::GRPCCallKind;
    // A method streaming only from the client is clientStreaming, one streaming both ways is
    // bidirectional; with neither flag it is unary.
    if (method.clientStreaming)
        return method.serverStreaming ? GRPCCallKind::bidirectional : GRPCCallKind::clientStreaming;
    return method.serverStreaming ? GRPCCallKind::serverStreaming : GRPCCallKind::unary;
}

} // namespace

std::shared_ptr<ConnectionTab> ConnectionTab::make(KelvorPlatform::Executor& executor, std::string name, Connection connection,
                                                   std::vector<TrevixKit::Event> events, Factory factory)
{
    // The constructor is private, so std::make_shared could not call it. The tab must be owned by
    // a shared_ptr, because weak_from_this is used for the callbacks and the script chain.
    return std::shared_ptr<ConnectionTab>(
        new ConnectionTab(executor, std::move(name), std::move(connection), std::move(events), std::move(factory)));
}

// m_saved is declared after the three members it copies, so they are already filled when it is
// built. It reads the members, not the parameters, which have been moved from by then.
ConnectionTab::ConnectionTab(KelvorPlatform::Executor& executor, std::string name, Connection connection,
                             std::vector<TrevixKit::Event> events, Factory factory)
    : m_executor(executor)
    , m_name(std::move(name))
    , m_connection(std::move(connection))
    , m_session(TrevixKit::ConnectionSession::make(executor, std::move(factory)))
    , m_events(std::move(events))
    , m_saved {m_name, m_connection, m_events}
{
    // Set directly, without a signal: nobody can have connected to the tab yet.
    if (m_connection.kind() == Connection::Kind::grpc && !m_connection.grpcMethod())
        m_section = ConnectionSection::definition;
}

ConnectionTab::~ConnectionTab()
{
    m_waitingScripts.clear();
    m_runningScript.cancel();
}

void ConnectionTab::setName(std::string name) { assign(m_name, std::move(name), nameChanged); }

void ConnectionTab::setConnection(Connection connection)
{
    if (connection == m_connection) {
        m_connection = std::move(connection);
        return;
    }
    // The old value is kept for the comparison in connectionDidChange. Observers of the signal run
    // before the two callbacks.
    Connection previous = std::exchange(m_connection, std::move(connection));
    connectionChanged();
    connectionDidChange(previous);
}

void ConnectionTab::editConnection(const std::function<void(Connection&)>& edit)
{
    // Editing m_connection in place would leave setConnection with two equal values, and neither
    // the signal nor the callbacks would run.
    Connection copy = m_connection;
    edit(copy);
    setConnection(std::move(copy));
}

void ConnectionTab::connectionDidChange(const Connection& previous)
{
    // Both decided before either callback runs: a callback may assign the connection again.
    const bool topicsChanged = m_connection.topics != previous.topics;
    const bool messageChanged = !(m_connection.message == previous.message);
    // A callback may release the last outside owner of the tab; this reference keeps the members
    // valid until the second callback has been tested and run.
    const auto keepAlive = weak_from_this().lock();
    if (topicsChanged && onTopicsChange)
        onTopicsChange();
    if (messageChanged && onMessageChange)
        onMessageChange();
}

void ConnectionTab::setCollectionID(std::optional<std::string> id) { assign(m_collectionID, std::move(id), collectionIDChanged); }
void ConnectionTab::setItemID(std::optional<std::string> id) { assign(m_itemID, std::move(id), itemIDChanged); }
void ConnectionTab::setSection(ConnectionSection section) { assign(m_section, section, sectionChanged); }
void ConnectionTab::setFilter(TrevixKit::LogFilter filter) { assign(m_filter, filter, filterChanged); }
void ConnectionTab::setSearch(std::string search) { assign(m_search, std::move(search), searchChanged); }
void ConnectionTab::setTopicFilter(std::optional<std::string> filter) { assign(m_topicFilter, std::move(filter), topicFilterChanged); }
void ConnectionTab::setOpenEntries(std::set<std::int64_t> ids) { assign(m_openEntries, std::move(ids), openEntriesChanged); }
void ConnectionTab::setMessageProblem(std::optional<std::string> problem)
{
    assign(m_messageProblem, std::move(problem), messageProblemChanged);
}
void ConnectionTab::setArgument(int argument) { assign(m_argument, argument, argumentChanged); }
void ConnectionTab::setConnectedWith(std::optional<Connection> connection)
{
    assign(m_connectedWith, std::move(connection), connectedWithChanged);
}
void ConnectionTab::setEvents(std::vector<TrevixKit::Event> events) { assign(m_events, std::move(events), eventsChanged); }
void ConnectionTab::setScriptListen(TrevixKit::Event::Listen listen) { assign(m_scriptListen, std::move(listen), scriptListenChanged); }
void ConnectionTab::setShowsTests(bool shows) { assign(m_showsTests, shows, showsTestsChanged); }
void ConnectionTab::setIsStartingCall(bool starting) { assign(m_isStartingCall, starting, isStartingCallChanged); }
void ConnectionTab::setIsLoadingDefinition(bool loading) { assign(m_isLoadingDefinition, loading, isLoadingDefinitionChanged); }
void ConnectionTab::setDefinitionProblem(std::optional<std::string> problem)
{
    assign(m_definitionProblem, std::move(problem), definitionProblemChanged);
}
void ConnectionTab::setResponsePart(GRPCResponsePart part) { assign(m_responsePart, part, responsePartChanged); }
void ConnectionTab::setClientIdentity(std::optional<std::string> reference)
{
    assign(m_clientIdentity, std::move(reference), clientIdentityChanged);
}
void ConnectionTab::setSaved(Snapshot saved) { assign(m_saved, std::move(saved), savedChanged); }

void ConnectionTab::setScripts(GRPCScriptRun run)
{
    m_scripts = std::move(run);
    scriptsChanged();
}

void ConnectionTab::editScripts(const std::function<void(GRPCScriptRun&)>& edit)
{
    edit(m_scripts);
    scriptsChanged();
}

bool ConnectionTab::editScripts(const KelvorPlatform::UUID& runID, const std::function<void(GRPCScriptRun&)>& edit)
{
    // Late results of a replaced run are dropped here, without a signal.
    if (m_scripts.id != runID)
        return false;
    editScripts(edit);
    return true;
}

void ConnectionTab::setDefinition(std::optional<GRPCDefinition> definition)
{
    m_definition = std::move(definition);
    definitionChanged();
}

bool ConnectionTab::savesMessageAtOnce() const
{
    // isV3 can be assigned from outside, so it is tested before the call: calling an empty
    // std::function throws.
    return m_connection.kind() != Connection::Kind::grpc && m_itemID && isV3 && isV3();
}

bool ConnectionTab::isDirty() const
{
    // Without a stored item there is nothing saved to compare with: the tab counts as changed once
    // its connection differs from a blank one of the same kind or it has scripts. Its name does
    // not count, so renaming an untouched tab leaves it clean.
    if (!m_itemID)
        return !(m_connection == Connection(m_connection.kind())) || !m_events.empty();
    if (m_name != m_saved.name)
        return true;
    if (savesMessageAtOnce() && !(m_connection.message == m_saved.connection.message)) {
        // The saved message is put into a copy so that only the other fields are compared. If the
        // message went from "a" to "b" and nothing else changed, the copy equals the saved
        // connection and the events decide; with another field changed as well, the tab is dirty.
        Connection withSavedMessage = m_connection;
        withSavedMessage.message = m_saved.connection.message;
        if (!(withSavedMessage == m_saved.connection))
            return true;
    } else if (!(m_connection == m_saved.connection)) {
        return true;
    }
    return !(m_events == m_saved.events);
}

std::optional<TrevixProto::ProtoMethod> ConnectionTab::selectedMethod() const
{
    const auto pair = m_connection.grpcMethod();
    if (!pair || !m_definition || !m_definition->schema)
        return std::nullopt;
    // The schema's lookup leaves out a leading "." of the service name.
    if (const auto* method = m_definition->schema->method(pair->first, pair->second))
        return *method;
    return std::nullopt;
}

std::optional<TrevixKit::GRPCCallKind> ConnectionTab::callKind() const
{
    // The loaded definition wins; without it, or when the method is not in it, the kind comes from
    // the session's call.
    if (const auto method = selectedMethod())
        return callKindOf(*method);
    if (const auto& call = m_session->call())
        return call->kind;
    return std::nullopt;
}

bool ConnectionTab::hasScript(const TrevixKit::Event::Listen& listen) const
{
    return !TrevixKit::trimWhitespace(TrevixKit::Event::scriptFor(listen, m_events)).empty();
}

void ConnectionTab::markSaved() { setSaved(snapshot()); }

void ConnectionTab::load(const TrevixKit::Item& item)
{
    setName(item.name);
    if (item.connection)
        setConnection(*item.connection);
    setEvents(item.events);
    // Comes last because the snapshot is taken from the tab's own fields. Observers called by the
    // setters above still see the previous saved state.
    markSaved();
}

void ConnectionTab::markSaved(const TrevixKit::Item& item)
{
    // An item without a connection is recorded with the tab's current one, so the connection then
    // counts as unchanged. Edits made since the item was written stay unsaved changes.
    setSaved({item.name, item.connection.value_or(m_connection), item.events});
}

TrevixKit::Item ConnectionTab::item(const TrevixKit::Item& updating) const
{
    // Starting from the given item keeps each field not overwritten below.
    TrevixKit::Item copy = updating;
    copy.name = m_name;
    copy.connection = m_connection;
    copy.events = m_events;
    return copy;
}

TrevixKit::Item ConnectionTab::newItem(std::string name) const
{
    TrevixKit::Item item(std::move(name), m_connection);
    item.events = m_events;
    return item;
}

void ConnectionTab::queueScript(KelvorPlatform::Task<void> task)
{
    m_waitingScripts.push_back(std::move(task));
    if (m_runningScript.isDone())
        startNextScript();
}

void ConnectionTab::cancelScripts()
{
    // Cleared before the cancel: the completion of the cancelled task calls startNextScript, which
    // must find nothing waiting.
    m_waitingScripts.clear();
    m_runningScript.cancel();
}

void ConnectionTab::startNextScript()
{
    if (m_waitingScripts.empty())
        return;
    auto task = std::move(m_waitingScripts.front());
    // Taken off the queue before it is started, so the completion finds the following task in
    // front. The completion ignores the outcome, so a failed task does not stop the chain, and it
    // holds the tab weakly, so a running script does not keep a closed tab alive.
    m_waitingScripts.pop_front();
    m_runningScript = KelvorPlatform::spawn(m_executor, std::move(task), [weak = weak_from_this()](KelvorPlatform::Outcome<void>) {
        // A script task reports its own failures; here only the next one starts.
        if (auto self = weak.lock())
            self->startNextScript();
    });
}

} // namespace KelvorTrevix
