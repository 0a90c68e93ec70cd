/*
 * Decides what the Socket.IO panes show and store. SocketIOEventCounts follows the log and keeps a
 * count per event name; the other functions work on the values passed in, and the add and remove
 * functions edit the caller's list in place. The argument functions treat the selection as an
 * index that has to be held to the list whenever the list may have shrunk.
 */
#include <KelvorTrevix/model/connection/SocketIOTexts.h>
#include <TrevixKit/execution/WrittenSecrets.h>
#include <TrevixKit/model/ConnectionSettings.h>
#include <TrevixKit/v3/OnThisMac.h>
#include <platform/Translate.h>

#include <algorithm>
#include <cmath>

namespace KelvorTrevix {

using KelvorPlatform::tr;
using TrevixKit::ConnectionMessage;
using TrevixKit::LogEntry;

namespace {

// The result points into the entry and is good only as long as the entry is.
const std::string* receivedEvent(const LogEntry& entry)
{
    if (entry.kind != LogEntry::Kind::received || !entry.label || entry.label->kind != TrevixKit::MessageLabel::Kind::event)
        return nullptr;
    return &entry.label->name;
}

} // namespace

void SocketIOEventCounts::follow(const std::deque<LogEntry>& entries)
{
    m_follower.follow(
        entries, [this] { m_counts.clear(); },
        [this](const std::string& name) {
            // A name whose count falls to zero is erased, so the map does not grow with names that
            // have left the log.
            if (auto found = m_counts.find(name); found != m_counts.end() && --found->second == 0)
                m_counts.erase(found);
        },
        [this](const LogEntry& entry) -> std::optional<std::string> {
            const auto* name = receivedEvent(entry);
            if (!name)
                return std::nullopt;
            // A name not yet in the map starts at zero here. The copy returned is what the
            // follower gives back when the entry is to be uncounted.
            ++m_counts[*name];
            return *name;
        });
}

int SocketIOEventCounts::count(std::string_view name) const
{
    // Looks the name up without building a string, and an unknown name adds nothing to the map.
    const auto found = m_counts.find(name);
    return found == m_counts.end() ? 0 : found->second;
}

bool socketIOAddEvent(std::vector<TrevixKit::ListenedEvent>& events, std::string& newEvent)
{
    auto name = connectionListAddedText(newEvent);
    // Uses the same equivalence as the counts, so two rows can't stand for one counted name.
    if (!name || std::any_of(events.begin(), events.end(), [&](const auto& event) { return KelvorPlatform::textEqual(event.name, *name); }))
        return false;
    events.push_back(TrevixKit::ListenedEvent {std::move(*name), true});
    return true;
}

bool socketIOAllEventsMarked(bool isV3, TrevixKit::ConnectionKind kind)
{
    return isV3 && TrevixKit::CollectionV3::OnThisMac::keepsSetting(std::string(TrevixKit::SocketIOSettings::allEventsKey), kind);
}

bool socketIOPayloadWarns(std::string_view payload)
{
    return !TrevixKit::WrittenSecrets::payloadFindings(payload).empty();
}

std::string socketIOPayloadWarning()
{
    return tr("Saved in the file as written. Use a secret variable, such as {{token}}.");
}

int socketIOSelectedIndex(int argument, std::size_t count)
{
    // The cast comes before the subtraction: a count of 0 gives -1, raised to 0, where the
    // unsigned type would wrap around. With three arguments, 5 becomes 2 and -1 becomes 0.
    const int last = std::max(static_cast<int>(count) - 1, 0);
    return std::min(std::max(argument, 0), last);
}

std::optional<int> socketIORemoveArgument(std::vector<TrevixKit::MessageArgument>& args, int at, int argument)
{
    if (at < 0 || at >= static_cast<int>(args.size()))
        return std::nullopt;
    args.erase(args.begin() + at);
    // Measured after the erase. Removing the last of three while index 2 is selected leaves two,
    // so the selection to store is 1.
    const int selection = std::min(argument, std::max(static_cast<int>(args.size()) - 1, 0));
    if (selection == argument)
        return std::nullopt;
    return selection;
}

int socketIOAddArgument(std::vector<TrevixKit::MessageArgument>& args)
{
    args.push_back(TrevixKit::MessageArgument {ConnectionMessage::Format::json, {}, ConnectionMessage::Encoding::hex});
    // The list has at least one element now, so the index is never negative.
    return static_cast<int>(args.size()) - 1;
}

std::string socketIOChipTitle(std::size_t index, ConnectionMessage::Format format)
{
    return tr("Argument %1 \u00B7 %2", {std::to_string(index + 1), ConnectionMessage::title(format)});
}

std::string socketIOArgumentCount(std::size_t count)
{
    if (count == 1)
        return tr("1 argument");
    return tr("%1 arguments", {std::to_string(count)});
}

std::string socketIOArgumentPlaceholder(ConnectionMessage::Format format, ConnectionMessage::Encoding encoding)
{
    switch (format) {
    case ConnectionMessage::Format::json: return tr("{ \"room\": \"orders\" } \u00B7 empty: not sent");
    case ConnectionMessage::Format::binary:
        return encoding == ConnectionMessage::Encoding::base64 ? tr("SGVsbG8=") : tr("48 65 6c 6c 6f");
    default: return tr("A text, sent as a string \u00B7 empty: not sent");
    }
}

std::string socketIONoArguments()
{
    return tr("No arguments: the event goes alone. Add one with +.");
}

double socketIOAckTimeoutToStore(double typed)
{
    // NaN needs its own test, because comparing it with 0.1 is false and it would be stored. 0.05
    // becomes 0.1, while 2.5 stays.
    if (std::isnan(typed) || typed < 0.1)
        return 0.1;
    return typed;
}

std::string socketIOEmitHelp(bool open)
{
    return open ? tr("Emit the event (Ctrl+Return)") : tr("Connect first (Ctrl+Return)");
}

} // namespace KelvorTrevix
