#pragma once
#include <KelvorTrevix/model/app/Observed.h>
#include <KelvorTrevix/model/app/Tab.h>
#include <KelvorTrevix/model/connection/ConnectionSection.h>
#include <KelvorTrevix/model/grpc/GRPCTabState.h>
#include <KelvorTrevix/model/shared/TextEdit.h>
#include <TrevixKit/connections/Connection.h>
#include <TrevixKit/connections/ConnectionLog.h>
#include <TrevixKit/connections/ConnectionSession.h>
#include <TrevixKit/connections/GRPCCall.h>
#include <TrevixKit/model/Event.h>
#include <TrevixKit/model/Item.h>
#include <platform/Executor.h>
#include <platform/Task.h>
#include <platform/UUID.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace KelvorTrevix {

// The model of one open tab editing a live connection (WebSocket, Socket.IO, MQTT or gRPC):
// the edited connection and its scripts, the log pane's state, the gRPC working state, the
// link to the saved item and what was last saved. It owns the session that runs the
// connection. It performs no input or output of its own.
//
// Main thread: every member runs on the executor the tab was made with. Every field but id
// and session is observed: a store of an equal value notifies nobody, except `definition`
// and `scripts`, which have no equality and always notify.
class ConnectionTab final : public ItemTabFields, public std::enable_shared_from_this<ConnectionTab> {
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
    ~ConnectionTab() override;
    ConnectionTab(const ConnectionTab&) = delete;
    ConnectionTab& operator=(const ConnectionTab&) = delete;

    const std::shared_ptr<TrevixKit::ConnectionSession>& session() const { return m_session; }

    // ---- Observed properties ----
    // The connection is written as a whole value, through setConnection, or only its composed
    // message's text, through setMessageText: after a real change the tab calls onTopicsChange
    // when the MQTT topic list changed, then onMessageChange when the composed message changed.
    const Observed<TrevixKit::Connection>& connection() const { return m_connection; }
    boost::signals2::signal<void()>& connectionChanged() { return m_connection.changed; }
    void setConnection(TrevixKit::Connection);
    // Edits a copy and assigns it, as the panes do.
    void editConnection(const std::function<void(TrevixKit::Connection&)>& edit);
    // Writes the composed message's text in place: a key in a large message copies nothing
    // else of the connection and compares nothing else. False when the text was already so.
    bool setMessageText(std::string_view text);
    // The same write given as the edit that made the view's text, of `size` bytes, from the
    // tab's text: only the bytes after the edit move, and the view's text is not read. An edit
    // that doesn't fit the tab's text writes `whole()`, the view's whole text, instead.
    bool editMessageText(const TextEdit& edit, std::size_t size, const std::function<std::string_view()>& whole);
    // How many writes of the connection may have changed more than the composed message's
    // text (every write but setMessageText's): a view that shows nothing of the text refreshes
    // only when this moved since it last looked.
    std::uint64_t otherWrites() const { return m_otherWrites; }

    Observed<ConnectionSection> section {ConnectionSection::message};
    Observed<TrevixKit::LogFilter> filter {TrevixKit::LogFilter::all};
    Observed<std::string> search;
    // The MQTT topic filter of the log pane; none shows all topics.
    Observed<std::optional<std::string>> topicFilter;
    // Ids of the log entries shown opened.
    Observed<std::set<std::int64_t>> openEntries;
    // The last problem with the composed message (it could not be built or sent).
    Observed<std::optional<std::string>> messageProblem;
    // The selected argument of the composed Socket.IO message.
    Observed<int> argument {0};
    // The connection as it stood when the current or last session or call started.
    Observed<std::optional<TrevixKit::Connection>> connectedWith;
    Observed<std::vector<TrevixKit::Event>> events;
    // The script kind the Scripts section edits.
    Observed<TrevixKit::Event::Listen> scriptListen {TrevixKit::Event::Listen::beforeInvoke()};
    // The script results of the current or last gRPC call.
    Observed<GRPCScriptRun, Notify::always> scripts;
    // The log pane lists the run's tests instead of the messages.
    Observed<bool> showsTests {false};
    Observed<bool> isStartingCall {false};
    Observed<std::optional<GRPCDefinition>, Notify::always> definition;
    Observed<bool> isLoadingDefinition {false};
    Observed<std::optional<std::string>> definitionProblem;
    Observed<GRPCResponsePart> responsePart {GRPCResponsePart::message};
    // The keyring reference of the client identity for TLS client authentication.
    Observed<std::optional<std::string>> clientIdentity;
    // What was last saved or loaded: the reference of the unsaved-changes test.
    Observed<Snapshot> saved;

    // Changes the run only while it is still the run `runID`; false when a newer run replaced it.
    bool editScripts(const KelvorPlatform::UUID& runID, const std::function<void(GRPCScriptRun&)>& edit);

    // ---- Callbacks the application model installs (holding the tab and itself weakly) ----
    std::function<void()> onTopicsChange;
    std::function<void()> onMessageChange;
    // Whether the tab's collection is stored as a Collection v3 folder.
    std::function<bool()> isV3 = [] { return false; };

    // ---- Derived ----
    Snapshot snapshot() const { return {*m_name, *m_connection, *events}; }
    // A stored non-gRPC tab of a Collection v3 folder: its composed message is written into
    // the item as soon as it changes, so it never counts as an unsaved change.
    bool savesMessageAtOnce() const;

    // The method the connection names, looked up in the loaded definition.
    std::optional<TrevixProto::ProtoMethod> selectedMethod() const;
    // The kind of call the tab makes or made: the selected method's, else the session's
    // last call's, else none.
    std::optional<TrevixKit::GRPCCallKind> callKind() const;
    // The first switched-on script of the kind holds more than whitespace.
    bool hasScript(const TrevixKit::Event::Listen& listen) const;

    // ---- gRPC script tasks ----
    // Queues a script task of the current call behind those queued before it: they run one
    // at a time, in order. A task reports its own failures; its errors end only it.
    void queueScript(KelvorPlatform::Task<void> task);
    // Cancels the running script task and drops the waiting ones.
    void cancelScripts();
    bool hasQueuedScripts() const { return !m_runningScript.isDone() || !m_waitingScripts.empty(); }

    // ---- ItemTab ----
    bool isDirty() const override;
    void markSaved() override;
    // Takes the item's name and events, and its connection when it holds one; then clean.
    void load(const TrevixKit::Item& item) override;
    // Records the item as the saved state; the tab's own content stays.
    void markSaved(const TrevixKit::Item& as) override;
    // A copy of the item with the tab's name, connection and events.
    TrevixKit::Item item(const TrevixKit::Item& updating) const override;
    // A new connection item (fresh id) with the name, the tab's connection and its events.
    TrevixKit::Item newItem(const std::string& named) const override;
    // Ends the session and cancels the script tasks.
    void closing() override;

private:
    ConnectionTab(KelvorPlatform::Executor& executor, std::string name, TrevixKit::Connection connection,
                  std::vector<TrevixKit::Event> events, Factory factory);

    void startNextScript();
    // Stores through `store` and runs the callbacks of the change.
    void changeConnection(bool textOnly, bool topicsChanged, bool messageChanged,
                          const std::function<void(TrevixKit::Connection&)>& store);

    // The unsaved-changes test's parts, each compared with what was saved only when it or the
    // saved state was written since the last comparison: a key in the message compares the
    // message alone, and its text by content only when the sizes agree.
    struct Comparison {
        std::uint64_t writes = ~std::uint64_t(0);
        std::uint64_t savedWrites = ~std::uint64_t(0);
        bool same = false;
    };
    bool compared(Comparison& comparison, std::uint64_t writes, const std::function<bool()>& compare) const;

    KelvorPlatform::Executor& m_executor;
    Observed<TrevixKit::Connection> m_connection;
    std::shared_ptr<TrevixKit::ConnectionSession> m_session;
    // Writes of the composed message, and of the rest of the connection (counted whenever it
    // may have changed).
    std::uint64_t m_messageWrites = 0;
    std::uint64_t m_otherWrites = 0;
    mutable Comparison m_sameMessage;
    mutable Comparison m_sameRest;
    mutable Comparison m_sameEvents;

    KelvorPlatform::TaskHandle m_runningScript;
    std::deque<KelvorPlatform::Task<void>> m_waitingScripts;
};

} // namespace KelvorTrevix
