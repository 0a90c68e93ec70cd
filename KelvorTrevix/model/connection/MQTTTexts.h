#pragma once
// The decisions and texts of the MQTT panes (topics, topic filter picker, authorization, will,
// settings rows, message editor). Qt-free, so each is tested as a table; the views only draw
// them and write what these functions give.
#include <KelvorTrevix/model/connection/ConnectionListCounts.h>
#include <TrevixKit/connections/ConnectionLog.h>
#include <TrevixKit/execution/VariableContext.h>
#include <TrevixKit/model/Connection.h>

#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace KelvorTrevix {

// ---- Topics ----
// A filter as the broker gets it: variables substituted, spaces and tabs trimmed at both
// ends (line breaks stay, so they show as a problem).
std::string mqttResolvedFilter(const std::string& filter, const TrevixKit::VariableContext&);
// The problem of a row's filter after substitution and trimming, or none.
std::optional<std::string> mqttFilterProblem(const std::string& filter, const TrevixKit::VariableContext&);

// The received messages per topic row, kept up to date one log entry at a time: a message
// counts in every row whose valid filter matches its topic; a row with a problem counts 0.
class MQTTTopicCounts {
public:
    // Starts again from the rows' filters (variables substituted) and the whole log.
    void reset(const std::vector<TrevixKit::MQTTTopic>&, const TrevixKit::VariableContext&,
               const std::deque<TrevixKit::LogEntry>& entries);
    // Follows the log: counts the entries after the last one seen, and starts again when the
    // log was cleared or has dropped entries that were counted.
    void follow(const std::deque<TrevixKit::LogEntry>& entries);
    const std::vector<int>& counts() const { return m_counts; }

private:
    // Counts a received message in its rows; gives the rows it counts in.
    std::optional<std::vector<std::size_t>> count(const TrevixKit::LogEntry&);

    std::vector<std::optional<std::string>> m_filters;   // none: the row has a problem
    std::vector<int> m_counts;
    ConnectionLogFollower<std::vector<std::size_t>> m_follower;   // each entry: the rows it counts in
};

// The add field's Return: the trimmed text goes to the end of the list, switched on at QoS
// 0, unless it is empty or a row already holds exactly that text. The field always empties.
bool mqttAddTopic(std::vector<TrevixKit::MQTTTopic>& topics, std::string& newFilter);

// ---- Topic filter picker ----
// The filters the log can be narrowed to: every row's filter with variables substituted and
// spaces and tabs trimmed, empty ones left out, canonically equivalent ones once, in Unicode
// scalar order.
std::vector<std::string> mqttFilterOptions(const std::vector<TrevixKit::MQTTTopic>&, const TrevixKit::VariableContext&);

// ---- Authorization ----
inline constexpr const char* mqttUsernameKey = "username";
inline constexpr const char* mqttPasswordKey = "password";
// A row's text in the connection's own authorization; empty without one.
std::string mqttAuthValue(const std::optional<TrevixKit::Auth>&, const std::string& key);
// Writes a row: the auth becomes "basic" (other types' rows stay), the row takes the text;
// with both user name and password empty the auth goes away.
void mqttSetAuthValue(std::optional<TrevixKit::Auth>&, const std::string& key, const std::string& text);
// Whether the password holds plain text that the file would keep as written.
bool mqttShowsPasswordWarning(const std::optional<TrevixKit::Auth>&);
std::string mqttPasswordWarning();

// ---- Will ----
// The problem of the will's topic; none for the empty will.
std::optional<std::string> mqttWillProblem(const TrevixKit::MQTTWill&);

// ---- Settings rows ----
// "Session expires after" is an MQTT 5 setting.
bool mqttShowsSessionExpiry(const std::map<std::string, TrevixKit::JSONValue>& settings);

// ---- Message editor ----
std::string mqttEncodingTitle(TrevixKit::ConnectionMessage::Encoding, bool narrow);
std::string mqttPayloadPlaceholder(TrevixKit::ConnectionMessage::Format, TrevixKit::ConnectionMessage::Encoding);
// The properties switch: its text (or, narrow, "Properties") and its help (narrow only).
std::string mqttPropertiesSwitchTitle(bool open, bool narrow);
std::string mqttPropertiesSwitchHelp(bool open);
// What the "Expires after" field stores: none when cleared, 0 for a negative number, the
// number otherwise; the current value when the text does not parse (`parsed` none).
std::optional<std::int64_t> mqttExpiryToStore(bool cleared, std::optional<std::int64_t> parsed,
                                              std::optional<std::int64_t> current);
// The properties block is shown on an MQTT 5 connection only.
bool mqttShowsProperties(const std::map<std::string, TrevixKit::JSONValue>& settings, bool open);
std::string mqttPublishHelp(bool open);

} // namespace KelvorTrevix
