#pragma once
// How the application wires a connection tab: where its session gets a transport, which
// Socket.IO events it shows, how the composed message and the MQTT topics follow edits, the
// console lines of an opening and an ending, the gRPC hand-offs and the history entry of
// every ended connection.
#include <KelvorTrevix/model/connection/ConnectionTab.h>
#include <TrevixKit/connections/ConnectionSession.h>
#include <TrevixKit/connections/ConnectionTransport.h>
#include <TrevixKit/connections/ResolvedConnection.h>
#include <TrevixKit/connections/TransportEvent.h>
#include <TrevixKit/execution/ScriptOutput.h>
#include <TrevixKit/execution/VariableContext.h>
#include <TrevixKit/storage/HistoryEntry.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace KelvorTrevix {

// What a connection tab's callbacks ask of the application model. Main thread.
class ConnectionTabHost {
public:
    virtual ~ConnectionTabHost() = default;

    // A new transport for one connection attempt, from the model's current factory.
    virtual std::shared_ptr<TrevixKit::ConnectionTransport> connectionTransport(TrevixKit::Connection::Kind) = 0;
    // Whether the workspace keeps the collection as a Collection v3 folder (nothing cached).
    virtual bool isV3(const std::string& collectionID) = 0;
    // The composed message of the stored connection item, read in place (it stays valid until
    // the model changes); none when the collection, the item or its connection is missing.
    virtual const TrevixKit::ConnectionMessage* storedConnectionMessage(const std::string& itemID,
                                                                        const std::string& collectionID) = 0;
    // Writes the message into the stored item, marks its collection changed and schedules a save.
    virtual void saveConnectionMessage(const TrevixKit::ConnectionMessage& message, const std::string& itemID,
                                       const std::string& collectionID) = 0;
    // The composed message of a tab that saves it at once changed (a key, most often). The
    // host writes it into the stored item with storeComposedMessage, at once or when typing
    // pauses, and in any case before anything reads or saves the stored item.
    virtual void composedMessageChanged(const std::shared_ptr<ConnectionTab>& tab) = 0;
    // The variables of a collection (none: globals and the active environment only).
    virtual TrevixKit::VariableContext variableContext(const std::optional<std::string>& collectionID) = 0;
    // One line of the application's console.
    virtual void log(TrevixKit::ConsoleLine::Level level, std::string text) = 0;
    // Puts the entry first in the history and trims it to the user's limit.
    virtual void addHistoryEntry(TrevixKit::HistoryEntry entry) = 0;
    // A gRPC message the session logged under `entryID`.
    virtual void grpcMessageReceived(const TrevixKit::GRPCMessage& message, std::int64_t entryID, ConnectionTab& tab) = 0;
    // A gRPC call ended; the after-response step follows.
    virtual void grpcCallEnded(ConnectionTab& tab, TrevixKit::ConnectionSession::CallResult call,
                               TrevixKit::ConnectionEnding ending) = 0;
};

// Makes a tab whose callbacks reach the host. Every callback holds the tab and the host
// weakly and reads the tab's fields when it runs; once either is gone it does nothing and
// gives its neutral answer (no transport, events shown, not a Collection v3 folder).
std::shared_ptr<ConnectionTab> makeConnectionTab(KelvorPlatform::Executor& executor, std::weak_ptr<ConnectionTabHost> host,
                                                 std::string name, TrevixKit::Connection connection,
                                                 std::vector<TrevixKit::Event> events);

// Writes the tab's composed message into its stored item when the tab saves it at once and
// the stored one differs (a missing item counts as differing); true when it wrote.
bool storeComposedMessage(ConnectionTab& tab, ConnectionTabHost& host);

// ---- The console lines and the history entry, as the callbacks write them ----

// A console line with its level.
struct ConnectionConsoleLine {
    TrevixKit::ConsoleLine::Level level = TrevixKit::ConsoleLine::Level::network;
    std::string text;
    bool operator==(const ConnectionConsoleLine&) const = default;
};

// "WebSocket “Chat” connected to <address>", or "connected again to" after a reconnect;
// the address is the resolved one with its secret values masked.
std::string connectionOpenLine(const TrevixKit::ResolvedConnection& resolved, const std::string& tabName, bool again);
// The line of an ending: the kind, the name, the masked address, the ending, the duration
// when the connection ever opened, and the message count; for a gRPC call, the method path
// and the call's duration instead. An error line for failures.
ConnectionConsoleLine connectionEndLine(const TrevixKit::ConnectionSummary& summary, const std::string& tabName,
                                        const std::optional<TrevixKit::ConnectionSession::CallResult>& call,
                                        std::chrono::system_clock::time_point now);
// "1 message", "0 messages", "2 messages".
std::string messageCountText(std::int64_t messages);
// Below a second whole milliseconds ("250 ms"); from a minute durationText; otherwise one
// decimal ("12.5 s").
std::string shortDurationText(double seconds);
// The history entry of an ended connection: the connection as it was when the attempt
// started (the current one when unknown), named after the tab for a stored item, else
// after the connection's address as written.
TrevixKit::HistoryEntry connectionHistoryEntry(const ConnectionTab& tab, const TrevixKit::ConnectionSummary& summary,
                                               std::chrono::system_clock::time_point date);

} // namespace KelvorTrevix
