#pragma once
#include <string>

namespace TrevixKit {

// The kind of a log line; spelled LogEntry::Kind.
enum class LogEntryKind { sent, received, event, error };

// The label of a logged message: the Socket.IO event it was emitted as, the event an
// acknowledgement answers, or the MQTT topic it was published on.
struct MessageLabel {
    enum class Kind { event, ack, topic };
    Kind kind = Kind::event;
    std::string name;

    static MessageLabel event(std::string name) { return {Kind::event, std::move(name)}; }
    static MessageLabel ack(std::string name) { return {Kind::ack, std::move(name)}; }
    static MessageLabel topic(std::string name) { return {Kind::topic, std::move(name)}; }

    // The chip text: the event or topic itself, "Ack · " and the event for an acknowledgement.
    std::string title() const;

    bool operator==(const MessageLabel&) const = default;
};

} // namespace TrevixKit

template<>
struct std::hash<TrevixKit::MessageLabel> {
    std::size_t operator()(const TrevixKit::MessageLabel& label) const noexcept
    {
        return std::hash<std::string>()(label.name) ^ (static_cast<std::size_t>(label.kind) * 0x9e3779b97f4a7c15ull);
    }
};
