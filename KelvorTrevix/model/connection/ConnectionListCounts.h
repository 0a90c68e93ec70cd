#pragma once
// What the MQTT topics and Socket.IO events lists share: counting received messages one log
// entry at a time, and the text the add field gives a new row.
#include <TrevixKit/connections/ConnectionLog.h>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace KelvorTrevix {

// Follows a connection log: counts the entries after the last one seen, takes back what the
// entries trimmed from the log's front counted, and starts again when the log was cleared or
// has dropped everything counted. `Counted` is what one counted entry added.
template <class Counted>
class ConnectionLogFollower {
public:
    // `clear()` forgets every count; `takeBack(const Counted&)` undoes a trimmed entry;
    // `count(const LogEntry&)` counts a new entry and gives what it added (none: nothing).
    template <class Clear, class TakeBack, class Count>
    void follow(const std::deque<TrevixKit::LogEntry>& entries, Clear clear, TakeBack takeBack, Count count)
    {
        if (entries.empty() || entries.front().id > m_lastID) {
            clear();
            m_counted.clear();
        }
        if (!entries.empty())
            while (!m_counted.empty() && m_counted.front().first < entries.front().id) {
                takeBack(m_counted.front().second);
                m_counted.pop_front();
            }
        auto next = std::upper_bound(entries.begin(), entries.end(), m_lastID,
                                     [](std::int64_t id, const TrevixKit::LogEntry& entry) { return id < entry.id; });
        for (; next != entries.end(); ++next)
            if (auto counted = count(*next))
                m_counted.emplace_back(next->id, std::move(*counted));
        if (!entries.empty())
            m_lastID = std::max(m_lastID, entries.back().id);
    }

    // Forgets every entry seen, so the next follow counts the whole log.
    void restart()
    {
        m_counted.clear();
        m_lastID = 0;
    }

private:
    std::deque<std::pair<std::int64_t, Counted>> m_counted;   // counted entries still in the log, oldest first
    std::int64_t m_lastID = 0;
};

// The text without white space (line breaks too) at either end.
inline std::string connectionTrimmedWhite(std::string_view text)
{
    constexpr std::string_view white = " \t\n\r\v\f";
    const auto first = text.find_first_not_of(white);
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(white);
    return std::string(text.substr(first, last - first + 1));
}

// The add field's Return: the field's text trimmed of white space, or none when nothing is
// left. The field always empties.
inline std::optional<std::string> connectionListAddedText(std::string& field)
{
    auto text = connectionTrimmedWhite(field);
    field.clear();
    if (text.empty())
        return std::nullopt;
    return text;
}

} // namespace KelvorTrevix
