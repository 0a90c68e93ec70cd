#pragma once
// The decisions and texts of the Socket.IO panes (events, handshake payload, message editor).
// Qt-free, so each is tested as a table; the views only draw them and write what these give.
// Event names compare under canonical equivalence: "\u00e9cho" and "e\u0301cho" are one name.
#include <KelvorTrevix/model/connection/ConnectionListCounts.h>
#include <TrevixKit/connections/ConnectionLog.h>
#include <TrevixKit/model/Connection.h>
#include <platform/Text.h>

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace KelvorTrevix {

// ---- Events pane ----
// The received events per name, kept up to date one log entry at a time.
class SocketIOEventCounts {
public:
    // Follows the log: counts the entries after the last one seen, drops those the log
    // trimmed, and starts again when the log was cleared.
    void follow(const std::deque<TrevixKit::LogEntry>& entries);
    int count(std::string_view name) const;

private:
    std::unordered_map<std::string, int, KelvorPlatform::TextHash, KelvorPlatform::TextEqualTo> m_counts;
    ConnectionLogFollower<std::string> m_follower;   // each entry: the name it counts under
};

// The add field's Return: the trimmed name goes to the end of the list, switched on, unless
// it is empty or already listed. The field always empties.
bool socketIOAddEvent(std::vector<TrevixKit::ListenedEvent>& events, std::string& newEvent);
// Whether the check box "Also show events not in this list" carries the on-this-computer mark.
bool socketIOAllEventsMarked(bool isV3, TrevixKit::ConnectionKind);

// ---- Handshake payload ----
// Whether the payload holds a credential written as a literal.
bool socketIOPayloadWarns(std::string_view payload);
std::string socketIOPayloadWarning();

// ---- Message editor ----
// The selected argument: the tab's choice held to the list (0 for an empty list).
int socketIOSelectedIndex(int argument, std::size_t count);
inline bool socketIOHasSelection(std::size_t count) { return count > 0; }
// Removes the argument at `at` (nothing when out of range); gives the selection to store,
// or none when it stays as it is.
std::optional<int> socketIORemoveArgument(std::vector<TrevixKit::MessageArgument>& args, int at, int argument);
// Appends a new JSON argument; gives its index.
int socketIOAddArgument(std::vector<TrevixKit::MessageArgument>& args);
// "Argument 2 · Binary".
std::string socketIOChipTitle(std::size_t index, TrevixKit::ConnectionMessage::Format);
// "1 argument", "0 arguments", "2 arguments".
std::string socketIOArgumentCount(std::size_t count);
std::string socketIOArgumentPlaceholder(TrevixKit::ConnectionMessage::Format, TrevixKit::ConnectionMessage::Encoding);
std::string socketIONoArguments();
// The acknowledgement time-out the field stores: at least 0.1 s (not-a-number too).
double socketIOAckTimeoutToStore(double typed);
std::string socketIOEmitHelp(bool open);

} // namespace KelvorTrevix
