#pragma once
#include <TrevixKit/connections/Connection.h>
#include <TrevixKit/connections/TransportEvent.h>
#include <TrevixKit/model/Request.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace TrevixKit {

// One record of a space's request history: an HTTP send, or a live connection that ended
// (a record with a connection).
struct HistoryEntry {
    std::string id;
    std::chrono::system_clock::time_point date;
    std::string name;
    Request request;
    std::optional<int> statusCode;
    std::optional<double> duration;   // seconds
    std::optional<Connection> connection;
    std::optional<int> messages;
    std::optional<std::string> outcome;
    bool failed = false;
    std::optional<std::string> sentBy;   // the AI app that sent it
    std::vector<std::string> changes;

    HistoryEntry() = default;
    // An HTTP send; a new id.
    HistoryEntry(std::string name, Request request, std::optional<int> statusCode, std::optional<double> duration,
                 std::chrono::system_clock::time_point date);
    // An ended live connection; a new id, the blank request, the summary's figures and ending.
    HistoryEntry(std::string name, Connection connection, const ConnectionSummary& summary,
                 std::chrono::system_clock::time_point date);

    // The history file's record: dates as ISO 8601 text. Reading throws DecodingError for a
    // record without an id or date, or with a name that is not text; other members that
    // cannot be read take their defaults.
    static HistoryEntry decode(const JSONValue&, const CodingOptions&);
    JSONValue encode(const CodingOptions&) const;

    bool operator==(const HistoryEntry&) const;
};

} // namespace TrevixKit

template<>
struct std::hash<TrevixKit::HistoryEntry> { std::size_t operator()(const TrevixKit::HistoryEntry&) const noexcept; };
