#pragma once
#include <TrevixKit/connections/ConnectionPayload.h>
#include <TrevixKit/connections/MessageLabel.h>
#include <TrevixKit/connections/TransportEvent.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace TrevixKit {

// One line of a connection's message log.
struct LogEntry {
    using Kind = LogEntryKind;
    static std::string_view rawValue(Kind);
    static std::optional<Kind> kindFrom(std::string_view rawValue);

    std::int64_t id = 0;
    std::chrono::system_clock::time_point date;
    Kind kind = Kind::event;
    std::string text;
    bool isBinary = false;   // the text renders bytes in hexadecimal
    std::int64_t size = 0;
    std::vector<std::string> details;
    std::optional<HandshakeResponse> response;
    std::optional<MessageLabel> label;

    bool isMessage() const { return kind == Kind::sent || kind == Kind::received; }

    bool operator==(const LogEntry&) const = default;
};

// The kind filter of the log view.
enum class LogFilter { all, sent, received, events };
inline constexpr std::array allLogFilters {LogFilter::all, LogFilter::sent, LogFilter::received, LogFilter::events};
std::string_view rawValue(LogFilter);
std::string title(LogFilter);
bool includes(LogFilter, LogEntry::Kind);

// What the log view keeps: a kind filter, a search text (trimmed of spaces and tabs and
// folded once, here) and, in MQTT tabs, a topic filter.
struct LogQuery {
    LogFilter filter = LogFilter::all;
    std::string search;   // folded; empty keeps every entry
    std::optional<std::string> topicFilter;

    LogQuery() = default;
    LogQuery(LogFilter filter, std::string_view search, std::optional<std::string> topicFilter);
    bool operator==(const LogQuery&) const = default;
};

// The bounded in-memory log of one session: each text cut to 1 MiB, at most 10,000 entries,
// and at most 200 MiB of text over all entries (the newest entry always stays). Ids are
// never reused, not even after clear(). A plain value; its owner is its only writer.
struct ConnectionLog {
    static constexpr std::size_t maxEntries = 10000;
    static constexpr std::int64_t maxTextBytes = 1048576;
    static constexpr std::int64_t maxKeptBytes = 209715200;

    std::deque<LogEntry> entries;   // oldest first; a deque, so the oldest go without moving the rest
    std::int64_t nextID = 1;
    std::int64_t keptBytes = 0;      // UTF-8 bytes of all texts
    std::uint64_t detailEdits = 0;   // counts addDetails calls that changed an entry
    std::uint64_t clears = 0;        // counts clear() calls, so a follower tells a clear from a trim

    std::int64_t append(LogEntry::Kind kind, std::string text, bool isBinary, std::int64_t size,
                        std::vector<std::string> details, std::optional<HandshakeResponse> response,
                        std::optional<MessageLabel> label, std::chrono::system_clock::time_point date);
    // A message entry built from the payload; a missing label or size comes from the payload.
    std::int64_t appendMessage(LogEntry::Kind kind, const ConnectionPayload& payload, std::vector<std::string> details,
                               std::optional<MessageLabel> label, std::optional<std::int64_t> size,
                               std::chrono::system_clock::time_point date);
    // Appends lines to the details of the entry with that id; nothing when it is gone.
    void addDetails(const std::vector<std::string>& lines, std::int64_t id);
    void clear();

    std::size_t messageCount() const;
    // The entries to show, newest first.
    std::vector<LogEntry> filtered(LogFilter filter, std::string_view search,
                                   const std::optional<std::string>& topicFilter) const;

    // ---- Following the log without copying it ----
    // The ids of the entries newer than `after` that the query keeps, oldest first. An
    // entry's search text is folded once, by the first search that reaches it.
    std::vector<std::int64_t> matchingIDs(const LogQuery& query, std::int64_t after = 0) const;
    // Whether the query keeps the entry at that position of `entries`.
    bool matches(const LogQuery& query, std::size_t position) const;
    // The oldest id still held, nextID when the log is empty: every id below it was trimmed
    // or cleared (only the oldest entries ever go).
    std::int64_t firstID() const { return entries.empty() ? nextID : entries.front().id; }
    // The ids of `shown` (ascending) that are gone since they were read: a leading run.
    template<typename Ids>
    std::size_t trimmedCount(const Ids& shown) const
    {
        std::size_t count = 0;
        const auto first = firstID();
        while (count < shown.size() && shown[count] < first)
            ++count;
        return count;
    }
    // The entry with that id, or none (ids ascend, so a binary search).
    const LogEntry* entry(std::int64_t id) const;

    // The text cut to at most `limit` UTF-8 bytes at a scalar boundary, with " … " and the
    // left-out byte count followed by " more".
    static std::string cutText(std::string_view text, std::int64_t limit);

    // The folded search texts are a cache and do not count.
    bool operator==(const ConnectionLog& other) const
    {
        return entries == other.entries && nextID == other.nextID && keptBytes == other.keptBytes;
    }

private:
    void trim();
    const std::string& folded(std::size_t position) const;

    // The folded search text of each entry, by position, made on first use.
    mutable std::deque<std::optional<std::string>> m_folded;
};

} // namespace TrevixKit
