/*
 * Keeps a session's messages and events in a bounded queue and answers searches over it. An append
 * cuts the text, gives the entry the next id and then trims from the old end, so ids ascend with
 * position and lookups can use binary search. A second queue caches folded search text by
 * position, and whatever adds, removes or edits entries has to keep it in step. Searches build a
 * LogQuery and test entries one at a time, folding an entry only when the search text is needed.
 */
#include <TrevixKit/connections/ConnectionLog.h>

#include <platform/ByteCount.h>
#include <platform/Text.h>
#include <platform/Translate.h>
#include <TrevixKit/connections/ConnectionText.h>
#include <TrevixKit/protocols/MQTTValues.h>

#include <algorithm>

namespace TrevixKit {

std::string_view LogEntry::rawValue(Kind kind)
{
    switch (kind) {
    case Kind::sent: return "sent";
    case Kind::received: return "received";
    case Kind::event: return "event";
    case Kind::error: return "error";
    }
    return {};
}

// Compares against rawValue, so both directions share one spelling. The match is exact, and an
// unknown or differently cased name gives none.
std::optional<LogEntry::Kind> LogEntry::kindFrom(std::string_view rawValue)
{
    for (auto kind : {Kind::sent, Kind::received, Kind::event, Kind::error})
        if (LogEntry::rawValue(kind) == rawValue)
            return kind;
    return std::nullopt;
}

std::string_view rawValue(LogFilter filter)
{
    switch (filter) {
    case LogFilter::all: return "all";
    case LogFilter::sent: return "sent";
    case LogFilter::received: return "received";
    case LogFilter::events: return "events";
    }
    return {};
}

std::string title(LogFilter filter)
{
    using KelvorPlatform::tr;
    switch (filter) {
    case LogFilter::all: return tr("All");
    case LogFilter::sent: return tr("Sent");
    case LogFilter::received: return tr("Received");
    case LogFilter::events: return tr("Events");
    }
    return {};
}

bool includes(LogFilter filter, LogEntry::Kind kind)
{
    switch (filter) {
    case LogFilter::all: return true;
    case LogFilter::sent: return kind == LogEntry::Kind::sent;
    case LogFilter::received: return kind == LogEntry::Kind::received;
    // Errors have no filter of their own and appear together with the events.
    case LogFilter::events: return kind == LogEntry::Kind::event || kind == LogEntry::Kind::error;
    }
    return false;
}

// The search text is folded the same way as the entries, which lets matches() use a plain
// substring find. A search of only spaces and tabs becomes empty and so keeps every entry.
LogQuery::LogQuery(LogFilter filter, std::string_view search, std::optional<std::string> topicFilter)
    : filter(filter)
    , search(KelvorPlatform::foldedKey(trimSpacesAndTabs(search)))
    , topicFilter(std::move(topicFilter))
{
}

std::string ConnectionLog::cutText(std::string_view text, std::int64_t limit)
{
    const auto n = static_cast<std::int64_t>(text.size());
    if (limit >= n)
        return std::string(text);
    // Back up to the start of a scalar so that none is split.
    std::size_t end = static_cast<std::size_t>(std::max<std::int64_t>(limit, 0));
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    const auto rest = n - static_cast<std::int64_t>(end);
    return std::string(text.substr(0, end)) + " \u2026 " + KelvorPlatform::tr("%1 more", {KelvorPlatform::formatByteCount(rest)});
}

std::int64_t ConnectionLog::append(LogEntry::Kind kind, std::string text, bool isBinary, std::int64_t size,
                                   std::vector<std::string> details, std::optional<HandshakeResponse> response,
                                   std::optional<MessageLabel> label, std::chrono::system_clock::time_point date)
{
    LogEntry entry;
    entry.id = nextID;
    entry.date = date;
    entry.kind = kind;
    // Only the text is cut; size stays as the caller gave it, so the entry still tells how large
    // the message was.
    entry.text = static_cast<std::int64_t>(text.size()) <= maxTextBytes ? std::move(text) : cutText(text, maxTextBytes);
    entry.isBinary = isBinary;
    entry.size = size;
    entry.details = std::move(details);
    entry.response = std::move(response);
    entry.label = std::move(label);
    keptBytes += static_cast<std::int64_t>(entry.text.size());
    ++nextID;
    entries.push_back(std::move(entry));
    // Resizing first fills in empty slots for entries that were put in without append, so the new
    // slot lands at the new entry's position.
    m_folded.resize(entries.size() - 1);
    m_folded.emplace_back();
    trim();
    return nextID - 1;
}

// Counts what has to go first and erases once. The entry limit sets the first part, so 10,001
// entries drop 1; the byte limit then extends it, oldest first. Expects at least one entry,
// because count - 1 would wrap at zero.
void ConnectionLog::trim()
{
    const std::size_t count = entries.size();
    std::size_t drop = count > maxEntries ? count - maxEntries : 0;
    std::int64_t removed = 0;
    for (std::size_t i = 0; i < drop; ++i)
        removed += static_cast<std::int64_t>(entries[i].text.size());
    // Stopping at count - 1 keeps the newest entry even if it alone exceeds the byte limit.
    while (keptBytes - removed > maxKeptBytes && drop < count - 1) {
        removed += static_cast<std::int64_t>(entries[drop].text.size());
        ++drop;
    }
    if (drop > 0) {
        entries.erase(entries.begin(), entries.begin() + static_cast<std::ptrdiff_t>(drop));
        m_folded.erase(m_folded.begin(), m_folded.begin() + static_cast<std::ptrdiff_t>(std::min(drop, m_folded.size())));
        keptBytes -= removed;
    }
}

// The size is that of the payload, not of the shown text: the two bytes 0a ff are logged as the
// 5-character text "0a ff" with size 2. A caller's label or size takes precedence.
std::int64_t ConnectionLog::appendMessage(LogEntry::Kind kind, const ConnectionPayload& payload,
                                          std::vector<std::string> details, std::optional<MessageLabel> label,
                                          std::optional<std::int64_t> size, std::chrono::system_clock::time_point date)
{
    return append(kind, payload.displayText(), payload.displaysAsBinary(), size.value_or(payload.size()),
                  std::move(details), std::nullopt, label ? std::move(label) : payload.label(), date);
}

void ConnectionLog::addDetails(const std::vector<std::string>& lines, std::int64_t id)
{
    // Searches from the newest entry back, so details for a recent message are found quickly.
    for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry) {
        if (entry->id == id) {
            if (lines.empty())
                return;
            entry->details.insert(entry->details.end(), lines.begin(), lines.end());
            // Turns the reverse iterator into an index: for the newest of 5 entries the distance
            // to rend is 5, which gives position 4.
            const auto position = static_cast<std::size_t>(entries.rend() - entry - 1);
            // The cached search text includes the details, so it is dropped here; otherwise a
            // search would miss the new lines.
            if (position < m_folded.size())
                m_folded[position].reset();
            ++detailEdits;
            return;
        }
    }
}

// nextID stays as it is, so firstID() then lies above every id handed out before and
// trimmedCount() reports them all as gone.
void ConnectionLog::clear()
{
    entries.clear();
    m_folded.clear();
    keptBytes = 0;
    ++clears;
}

std::size_t ConnectionLog::messageCount() const
{
    std::size_t count = 0;
    for (const auto& entry : entries)
        count += entry.isMessage() ? 1 : 0;
    return count;
}

std::vector<LogEntry> ConnectionLog::filtered(LogFilter filter, std::string_view search,
                                              const std::optional<std::string>& topicFilter) const
{
    const LogQuery query(filter, search, topicFilter);
    std::vector<LogEntry> shown;
    // Tests before decrementing, so the unsigned index visits size - 1 down to 0 and an empty log
    // is skipped.
    for (std::size_t position = entries.size(); position-- > 0;)
        if (matches(query, position))
            shown.push_back(entries[position]);
    return shown;
}

// Const, yet it writes the mutable cache, so simultaneous searches of one log are not mere reads.
// The position must be valid, and the reference lasts only until the slot is reset or removed.
const std::string& ConnectionLog::folded(std::size_t position) const
{
    // Kept aligned with entries; a log assembled by hand gets its cache here.
    if (m_folded.size() != entries.size())
        m_folded.assign(entries.size(), std::nullopt);
    auto& slot = m_folded[position];
    if (!slot) {
        const auto& entry = entries[position];
        std::string text = KelvorPlatform::foldedKey(entry.text);
        // The line breaks keep a search from matching across the end of the text and the start of
        // a detail.
        for (const auto& line : entry.details)
            text += '\n' + KelvorPlatform::foldedKey(line);
        if (entry.label)
            text += '\n' + KelvorPlatform::foldedKey(entry.label->title());
        slot = std::move(text);
    }
    return *slot;
}

bool ConnectionLog::matches(const LogQuery& query, std::size_t position) const
{
    const auto& entry = entries[position];
    if (!includes(query.filter, entry.kind))
        return false;
    // With a topic filter set, entries without a topic label drop out, connection events and
    // errors included. The text search comes last because it may have to fold a large text.
    if (query.topicFilter
        && !(entry.label && entry.label->kind == MessageLabel::Kind::topic
             && MQTTTopic::matches(*query.topicFilter, entry.label->name)))
        return false;
    return query.search.empty() || folded(position).find(query.search) != std::string::npos;
}

std::vector<std::int64_t> ConnectionLog::matchingIDs(const LogQuery& query, std::int64_t after) const
{
    // Entries ascend by id: start at the first one newer than `after`.
    const auto start = std::upper_bound(entries.begin(), entries.end(), after,
                                        [](std::int64_t id, const LogEntry& entry) { return id < entry.id; });
    std::vector<std::int64_t> ids;
    for (auto position = static_cast<std::size_t>(start - entries.begin()); position < entries.size(); ++position)
        if (matches(query, position))
            ids.push_back(entries[position].id);
    return ids;
}

// The pointer leads into entries and becomes invalid once that entry is trimmed or the log is
// cleared.
const LogEntry* ConnectionLog::entry(std::int64_t id) const
{
    const auto found = std::lower_bound(entries.begin(), entries.end(), id,
                                        [](const LogEntry& entry, std::int64_t id) { return entry.id < id; });
    return found != entries.end() && found->id == id ? &*found : nullptr;
}

} // namespace TrevixKit
