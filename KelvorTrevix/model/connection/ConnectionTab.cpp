/*
 * Holds a connection being edited beside the state last saved, and tells from write counters
 * whether the two still need comparing. Edits of the connection end in changeConnection, which
 * counts the write, stores it and then runs the callbacks. isDirty reads those counters, so its
 * costly comparisons run again only after a write on either side. Script tasks pass through a
 * queue in which the end of one starts the next.
 */
#include <KelvorTrevix/model/connection/ConnectionTab.h>

#include <TrevixKit/connections/ConnectionText.h>
#include <TrevixKit/model/ConnectionEquality.h>

#include <utility>

namespace KelvorTrevix {

using TrevixKit::Connection;

namespace {

TrevixKit::GRPCCallKind callKindOf(const TrevixProto::ProtoMethod& method)
{
    using TrevixKit::GRPCCallKind;
    if (method.clientStreaming)
        return method.serverStreaming ? GRPCCallKind::bidirectional : GRPCCallKind::clientStreaming;
    return method.serverStreaming ? GRPCCallKind::serverStreaming : GRPCCallKind::unary;
}

} // namespace

// The constructor is private, which rules out std::make_shared. Shared ownership is required,
// because weak_from_this supplies the handles used by changeConnection and the script queue.
std::shared_ptr<ConnectionTab> ConnectionTab::make(KelvorPlatform::Executor& executor, std::string name, Connection connection,
                                                   std::vector<TrevixKit::Event> events, Factory factory)
{
    return std::shared_ptr<ConnectionTab>(
        new ConnectionTab(executor, std::move(name), std::move(connection), std::move(events), std::move(factory)));
}

// Members are initialized in the order the class declares them, and the moves depend on it: the
// events field copies the parameter before saved takes it, and saved copies the connection before
// m_connection takes it.
ConnectionTab::ConnectionTab(KelvorPlatform::Executor& executor, std::string name, Connection connection,
                             std::vector<TrevixKit::Event> events, Factory factory)
    : ItemTabFields(std::move(name))
    , events(events)
    , saved(Snapshot {m_name.get(), connection, std::move(events)})
    , m_executor(executor)
    , m_connection(std::move(connection))
    , m_session(TrevixKit::ConnectionSession::make(executor, std::move(factory)))
{
    if (m_connection->kind() == Connection::Kind::grpc && !m_connection->grpcMethod())
        section.set(ConnectionSection::definition);
}

ConnectionTab::~ConnectionTab()
{
    m_waitingScripts.clear();
    m_runningScript.cancel();
}

void ConnectionTab::setConnection(Connection connection)
{
    if (connection == *m_connection)
        return;   // an equal value: nobody is told and neither callback runs
    // Both decided before either callback runs: a callback may assign the connection again. No
    // copy of the previous value: a message may be large.
    const bool topicsChanged = m_connection->topics != connection.topics;
    const bool messageChanged = !(m_connection->message == connection.message);
    changeConnection(false, topicsChanged, messageChanged,
                     [&](Connection& stored) { stored = std::move(connection); });
}

void ConnectionTab::editConnection(const std::function<void(Connection&)>& edit)
{
    // Working on a copy lets setConnection compare old and new, so an edit that changes nothing is
    // dropped there.
    Connection copy = *m_connection;
    edit(copy);
    setConnection(std::move(copy));
}

bool ConnectionTab::setMessageText(std::string_view text)
{
    if (m_connection->message.text == text)
        return false;
    changeConnection(true, false, true, [&](Connection& stored) { stored.message.text.assign(text); });
    return true;
}

bool ConnectionTab::editMessageText(const TextEdit& edit, std::size_t size, const std::function<std::string_view()>& whole)
{
    const std::string& stored = m_connection->message.text;
    if (!editFits(stored, edit, size))
        return setMessageText(whole());
    if (editChangesNothing(stored, edit))
        return false;
    // With "hello" stored, an edit with start 1, removed 1 and inserted "a" leaves "hallo".
    changeConnection(true, false, true,
                     [&](Connection& written) { written.message.text.replace(edit.start, edit.removed, edit.inserted); });
    return true;
}

void ConnectionTab::changeConnection(bool textOnly, bool topicsChanged, bool messageChanged,
                                     const std::function<void(Connection&)>& store)
{
    // A listener or callback may release the last owner of the tab, so this reference keeps it
    // alive until the function returns. With no shared owner, lock() gives null where
    // shared_from_this() would throw.
    const auto keepAlive = weak_from_this().lock();
    // Both counters move before the store, so a listener that asks isDirty during the notification
    // does not get a result cached for the old value.
    if (messageChanged)
        ++m_messageWrites;
    // A whole-value write counts here even if only the message differs. That may cost one needless
    // comparison but never hides a change.
    if (!textOnly)
        ++m_otherWrites;
    m_connection.modify(store);
    if (topicsChanged && onTopicsChange)
        onTopicsChange();
    if (messageChanged && onMessageChange)
        onMessageChange();
}

bool ConnectionTab::editScripts(const KelvorPlatform::UUID& runID, const std::function<void(GRPCScriptRun&)>& edit)
{
    if (scripts->id != runID)
        return false;
    scripts.modify(edit);
    return true;
}

bool ConnectionTab::savesMessageAtOnce() const
{
    // isV3 is tested before it is called because calling an empty std::function throws.
    return m_connection->kind() != Connection::Kind::grpc && m_itemID.get() && isV3 && isV3();
}

bool ConnectionTab::isDirty() const
{
    const Connection& connection = *m_connection;
    const Snapshot& reference = *saved;
    // Without a stored item the saved snapshot is not consulted: the tab is dirty once its
    // connection differs from a fresh one of the same kind or it has events. A changed name alone
    // does not count.
    if (!m_itemID.get())
        return !(connection == Connection(connection.kind())) || !events->empty();
    if (*m_name != reference.name)
        return true;
    if (!compared(m_sameRest, m_otherWrites,
                  [&] { return TrevixKit::sameApartFromMessage(connection, reference.connection); }))
        return true;
    if (!savesMessageAtOnce()
        && !compared(m_sameMessage, m_messageWrites, [&] { return connection.message == reference.connection.message; }))
        return true;
    return !compared(m_sameEvents, events.writes(), [&] { return *events == reference.events; });
}

// Reuses the last answer while both write counts match the remembered ones. If 4 and 2 are
// remembered, a call with 5 and 2 runs compare() and remembers 5 and 2; the next call with those
// counts returns the stored answer. The initial all-ones counts make the first call compare.
bool ConnectionTab::compared(Comparison& comparison, std::uint64_t writes, const std::function<bool()>& compare) const
{
    if (comparison.writes != writes || comparison.savedWrites != saved.writes())
        comparison = {writes, saved.writes(), compare()};
    return comparison.same;
}

std::optional<TrevixProto::ProtoMethod> ConnectionTab::selectedMethod() const
{
    const auto pair = m_connection->grpcMethod();
    const auto& loaded = definition.get();
    if (!pair || !loaded || !loaded->schema)
        return std::nullopt;
    // The schema's lookup leaves out a leading "." of the service name.
    if (const auto* method = loaded->schema->method(pair->first, pair->second))
        return *method;
    return std::nullopt;
}

std::optional<TrevixKit::GRPCCallKind> ConnectionTab::callKind() const
{
    if (const auto method = selectedMethod())
        return callKindOf(*method);
    if (const auto& call = m_session->call())
        return call->kind;
    return std::nullopt;
}

bool ConnectionTab::hasScript(const TrevixKit::Event::Listen& listen) const
{
    return !TrevixKit::trimWhitespace(TrevixKit::Event::scriptFor(listen, *events)).empty();
}

void ConnectionTab::markSaved() { saved.set(snapshot()); }

void ConnectionTab::load(const TrevixKit::Item& item)
{
    // The snapshot must come last, as it reads the fields just written. An item without a
    // connection leaves the tab's own in place, which is then recorded as saved.
    m_name.set(item.name);
    if (item.connection)
        setConnection(*item.connection);
    events.set(item.events);
    markSaved();
}

void ConnectionTab::markSaved(const TrevixKit::Item& as)
{
    // Taking the values from the item keeps edits made in the tab since that item was built
    // counting as unsaved.
    saved.set({as.name, as.connection.value_or(*m_connection), as.events});
}

TrevixKit::Item ConnectionTab::item(const TrevixKit::Item& updating) const
{
    // Starting from the given item preserves the fields the tab does not edit.
    TrevixKit::Item copy = updating;
    copy.name = *m_name;
    copy.connection = *m_connection;
    copy.events = *events;
    return copy;
}

TrevixKit::Item ConnectionTab::newItem(const std::string& named) const
{
    TrevixKit::Item item(named, *m_connection);
    item.events = *events;
    return item;
}

void ConnectionTab::closing()
{
    // Scripts go first, so no waiting one can start while the session is ending.
    cancelScripts();
    m_session->disconnect();
}

void ConnectionTab::queueScript(KelvorPlatform::Task<void> task)
{
    m_waitingScripts.push_back(std::move(task));
    // Starts a task only when none is running; otherwise the running task's completion reaches
    // this one in its turn.
    if (m_runningScript.isDone())
        startNextScript();
}

void ConnectionTab::cancelScripts()
{
    // Emptied before the cancel, so if the cancelled task's completion calls startNextScript, it
    // finds nothing to start.
    m_waitingScripts.clear();
    m_runningScript.cancel();
}

void ConnectionTab::startNextScript()
{
    if (m_waitingScripts.empty())
        return;
    // Taken off the queue before it is spawned, so the completion moves on to the task behind it.
    auto task = std::move(m_waitingScripts.front());
    m_waitingScripts.pop_front();
    // The completion holds the tab weakly and so does not prolong its life; once the tab is gone,
    // the chain stops.
    m_runningScript = KelvorPlatform::spawn(m_executor, std::move(task), [weak = weak_from_this()](KelvorPlatform::Outcome<void>) {
        // A script task reports its own failures; here only the next one starts.
        if (auto self = weak.lock())
            self->startNextScript();
    });
}

} // namespace KelvorTrevix
