#pragma once
#include <KelvorTrevix/model/ConnectionSection.h>
#include <KelvorTrevix/model/GRPCTabState.h>
#include <TrevixKit/connections/Connection.h>
#include <TrevixKit/connections/ConnectionLog.h>
#include <TrevixKit/connections/ConnectionSession.h>
#include <TrevixKit/connections/GRPCCall.h>
#include <TrevixKit/model/Event.h>
#include <TrevixKit/model/Item.h>
#include <platform/Executor.h>
#include <platform/Task.h>
#include <platform/UUID.h>

#include <boost/signals2/signal.hpp>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace KelvorTrevix {

// The model of one open tab editing a live connection (WebSocket, Socket.IO, MQTT or gRPC):
// the edited connection and its scripts, the log pane's state, the gRPC working state, the
// link to the saved item and what was last saved. It owns the session that runs the
// connection. It performs no input or output of its own.
//
// Main thread: every member runs on the executor the tab was made with. Each observed
// property has a signal that fires only when the value changed (an equal value is stored
// silently); `definition` and `scripts` have no equality and always notify.
class ConnectionTab : public std::enable_shared_from_this<ConnectionTab> {
public:
    using Factory = TrevixKit::ConnectionSession::Factory;

    // What the unsaved-changes test compares.
    struct Snapshot {
        std::string name;
        TrevixKit::Connection connection;
        std::vector<TrevixKit::Event> events;
        bool operator==(const Snapshot&) const = default;
    };

    // A new tab with a fresh id and an idle session made with `factory`; it starts without
    // unsaved changes as far as `saved` goes. A gRPC connection without a chosen method
    // opens on the definition section.
    static std::shared_ptr<ConnectionTab> make(KelvorPlatform::Executor& executor, std::string name,
                                               TrevixKit::Connection connection, std::vector<TrevixKit::Event> events,
                                               Factory factory);
    // Cancels the script tasks; the session goes with the tab.
    ~ConnectionTab();
    ConnectionTab(const ConnectionTab&) = delete;
    ConnectionTab& operator=(const ConnectionTab&) = delete;

    const KelvorPlatform::UUID& id() const { return m_id; }
    const std::shared_ptr<TrevixKit::ConnectionSession>& session() const { return m_session; }

    // ---- Observed properties ----
    const std::string& name() const { return m_name; }
    void setName(std::string);
    boost::signals2::signal<void()> nameChanged;

    // Every assignment is one whole-value change: after a real change the tab calls
    // onTopicsChange when the MQTT topic list changed, then onMessageChange when the
    // composed message changed.
    const TrevixKit::Connection& connection() const { return m_connection; }
    void setConnection(TrevixKit::Connection);
    // Edits a copy and assigns it, as the panes do.
    void editConnection(const std::function<void(TrevixKit::Connection&)>& edit);
    boost::signals2::signal<void()> connectionChanged;

    const std::optional<std::string>& collectionID() const { return m_collectionID; }
    void setCollectionID(std::optional<std::string>);
    boost::signals2::signal<void()> collectionIDChanged;

    const std::optional<std::string>& itemID() const { return m_itemID; }
    void setItemID(std::optional<std::string>);
    boost::signals2::signal<void()> itemIDChanged;

    ConnectionSection section() const { return m_section; }
    void setSection(ConnectionSection);
    boost::signals2::signal<void()> sectionChanged;

    TrevixKit::LogFilter filter() const { return m_filter; }
    void setFilter(TrevixKit::LogFilter);
    boost::signals2::signal<void()> filterChanged;

    const std::string& search() const { return m_search; }
    void setSearch(std::string);
    boost::signals2::signal<void()> searchChanged;

    // The MQTT topic filter of the log pane; none shows all topics.
    const std::optional<std::string>& topicFilter() const { return m_topicFilter; }
    void setTopicFilter(std::optional<std::string>);
    boost::signals2::signal<void()> topicFilterChanged;

    // Ids of the log entries shown opened.
    const std::set<std::int64_t>& openEntries() const { return m_openEntries; }
    void setOpenEntries(std::set<std::int64_t>);
    boost::signals2::signal<void()> openEntriesChanged;

    // The last problem with the composed message (it could not be built or sent).
    const std::optional<std::string>& messageProblem() const { return m_messageProblem; }
    void setMessageProblem(std::optional<std::string>);
    boost::signals2::signal<void()> messageProblemChanged;

    // The selected argument of the composed Socket.IO message.
    int argument() const { return m_argument; }
    void setArgument(int);
    boost::signals2::signal<void()> argumentChanged;

    // The connection as it stood when the current or last session or call started.
    const std::optional<TrevixKit::Connection>& connectedWith() const { return m_connectedWith; }
    void setConnectedWith(std::optional<TrevixKit::Connection>);
    boost::signals2::signal<void()> connectedWithChanged;

    const std::vector<TrevixKit::Event>& events() const { return m_events; }
    void setEvents(std::vector<TrevixKit::Event>);
    boost::signals2::signal<void()> eventsChanged;

    // The script kind the Scripts section edits.
    const TrevixKit::Event::Listen& scriptListen() const { return m_scriptListen; }
    void setScriptListen(TrevixKit::Event::Listen);
    boost::signals2::signal<void()> scriptListenChanged;

    // The script results of the current or last gRPC call.
    const GRPCScriptRun& scripts() const { return m_scripts; }
    void setScripts(GRPCScriptRun);
    // Changes the run in place and notifies.
    void editScripts(const std::function<void(GRPCScriptRun&)>& edit);
    // Changes the run only while it is still the run `runID`; false when a newer run replaced it.
    bool editScripts(const KelvorPlatform::UUID& runID, const std::function<void(GRPCScriptRun&)>& edit);
    boost::signals2::signal<void()> scriptsChanged;

    // The log pane lists the run's tests instead of the messages.
    bool showsTests() const { return m_showsTests; }
    void setShowsTests(bool);
    boost::signals2::signal<void()> showsTestsChanged;

    bool isStartingCall() const { return m_isStartingCall; }
    void setIsStartingCall(bool);
    boost::signals2::signal<void()> isStartingCallChanged;

    const std::optional<GRPCDefinition>& definition() const { return m_definition; }
    void setDefinition(std::optional<GRPCDefinition>);
    boost::signals2::signal<void()> definitionChanged;

    bool isLoadingDefinition() const { return m_isLoadingDefinition; }
    void setIsLoadingDefinition(bool);
    boost::signals2::signal<void()> isLoadingDefinitionChanged;

    const std::optional<std::string>& definitionProblem() const { return m_definitionProblem; }
    void setDefinitionProblem(std::optional<std::string>);
    boost::signals2::signal<void()> definitionProblemChanged;

    GRPCResponsePart responsePart() const { return m_responsePart; }
    void setResponsePart(GRPCResponsePart);
    boost::signals2::signal<void()> responsePartChanged;

    // The keyring reference of the client identity for TLS client authentication.
    const std::optional<std::string>& clientIdentity() const { return m_clientIdentity; }
    void setClientIdentity(std::optional<std::string>);
    boost::signals2::signal<void()> clientIdentityChanged;

    // What was last saved or loaded: the reference of the unsaved-changes test.
    const Snapshot& saved() const { return m_saved; }
    void setSaved(Snapshot);
    boost::signals2::signal<void()> savedChanged;

    // ---- Callbacks the application model installs (holding the tab and itself weakly) ----
    std::function<void()> onTopicsChange;
    std::function<void()> onMessageChange;
    // Whether the tab's collection is stored as a Collection v3 folder.
    std::function<bool()> isV3 = [] { return false; };

    // ---- Derived ----
    Snapshot snapshot() const { return {m_name, m_connection, m_events}; }
    // A stored non-gRPC tab of a Collection v3 folder: its composed message is written into
    // the item as soon as it changes, so it never counts as an unsaved change.
    bool savesMessageAtOnce() const;
    bool isDirty() const;

    // The method the connection names, looked up in the loaded definition.
    std::optional<TrevixProto::ProtoMethod> selectedMethod() const;
    // The kind of call the tab makes or made: the selected method's, else the session's
    // last call's, else none.
    std::optional<TrevixKit::GRPCCallKind> callKind() const;
    // The first switched-on script of the kind holds more than whitespace.
    bool hasScript(const TrevixKit::Event::Listen& listen) const;

    // ---- Saving and loading ----
    void markSaved();
    // Takes the item's name and events, and its connection when it holds one; then clean.
    void load(const TrevixKit::Item& item);
    // Records the item as the saved state; the tab's own content stays.
    void markSaved(const TrevixKit::Item& item);
    // A copy of the item with the tab's name, connection and events.
    TrevixKit::Item item(const TrevixKit::Item& updating) const;
    // A new connection item (fresh id) with the name, the tab's connection and its events.
    TrevixKit::Item newItem(std::string name) const;

    // ---- gRPC script tasks ----
    // Queues a script task of the current call behind those queued before it: they run one
    // at a time, in order. A task reports its own failures; its errors end only it.
    void queueScript(KelvorPlatform::Task<void> task);
    // Cancels the running script task and drops the waiting ones.
    void cancelScripts();
    bool hasQueuedScripts() const { return !m_runningScript.isDone() || !m_waitingScripts.empty(); }

private:
    ConnectionTab(KelvorPlatform::Executor& executor, std::string name, TrevixKit::Connection connection,
                  std::vector<TrevixKit::Event> events, Factory factory);

    void connectionDidChange(const TrevixKit::Connection& previous);
    void startNextScript();

    KelvorPlatform::Executor& m_executor;
    KelvorPlatform::UUID m_id = KelvorPlatform::UUID::random();
    std::string m_name;
    TrevixKit::Connection m_connection;
    std::optional<std::string> m_collectionID;
    std::optional<std::string> m_itemID;
    ConnectionSection m_section = ConnectionSection::message;
    TrevixKit::LogFilter m_filter = TrevixKit::LogFilter::all;
    std::string m_search;
    std::optional<std::string> m_topicFilter;
    std::set<std::int64_t> m_openEntries;
    std::optional<std::string> m_messageProblem;
    int m_argument = 0;
    std::optional<TrevixKit::Connection> m_connectedWith;
    std::shared_ptr<TrevixKit::ConnectionSession> m_session;
    std::vector<TrevixKit::Event> m_events;
    TrevixKit::Event::Listen m_scriptListen = TrevixKit::Event::Listen::beforeInvoke();
    GRPCScriptRun m_scripts;
    bool m_showsTests = false;
    bool m_isStartingCall = false;
    std::optional<GRPCDefinition> m_definition;
    bool m_isLoadingDefinition = false;
    std::optional<std::string> m_definitionProblem;
    GRPCResponsePart m_responsePart = GRPCResponsePart::message;
    std::optional<std::string> m_clientIdentity;
    Snapshot m_saved;

    KelvorPlatform::TaskHandle m_runningScript;
    std::deque<KelvorPlatform::Task<void>> m_waitingScripts;
};

} // namespace KelvorTrevix
