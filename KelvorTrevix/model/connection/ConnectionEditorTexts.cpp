/*
 * Maps the state of a connection tab to the words, shades and choices its editor shows, and holds
 * the few edits that tab commits. Nearly all functions are pure: they read their arguments and
 * return a value, so the caller asks again whenever the session, the text or the clock moves on.
 * Only commitMessageName changes what it is given. The status line and the action button read the
 * same session state but branch differently for gRPC, so a new state or kind has to be added to
 * both. Switches over a kind name each enumerator and keep a fallback after them.
 */
#include <KelvorTrevix/model/connection/ConnectionEditorTexts.h>
#include <KelvorTrevix/model/shared/SharedViewTexts.h>
#include <TrevixKit/connections/ConnectionBuilder.h>
#include <TrevixKit/model/ConnectionEquality.h>
#include <json/JSONFormatter.h>
#include <json/JSONReader.h>
#include <json/JSONSource.h>
#include <json/JSONValue.h>
#include <platform/Translate.h>

#include <algorithm>
#include <cmath>
#include <set>

namespace KelvorTrevix {

using KelvorDesign::Shade;
using KelvorPlatform::tr;
using TrevixKit::ConnectionKind;
using TrevixKit::ConnectionMessage;
using State = TrevixKit::ConnectionSession::State;

// Only WebSocket and Socket.IO have a short form; the other two labels are the same at either
// width.
std::string connectionKindLabel(ConnectionKind kind, bool narrow)
{
    switch (kind) {
    case ConnectionKind::websocket: return narrow ? "WS" : "WebSocket";
    case ConnectionKind::socketio: return narrow ? "SIO" : "Socket.IO";
    case ConnectionKind::mqtt: return "MQTT";
    case ConnectionKind::grpc: return "gRPC";
    }
    // Reached only by a value outside the enumerators. Without a default in the switch, a compiler
    // can warn when a new kind lacks its case.
    return {};
}

Shade connectionKindColour(ConnectionKind kind)
{
    switch (kind) {
    case ConnectionKind::websocket: return Shade::cyan;
    case ConnectionKind::socketio: return Shade::indigo;
    case ConnectionKind::mqtt: return Shade::brown;
    case ConnectionKind::grpc: return Shade::pink;
    }
    return Shade::secondary;
}

std::string addressPlaceholder(ConnectionKind kind)
{
    switch (kind) {
    case ConnectionKind::websocket: return "wss://echo.example.com/socket";
    case ConnectionKind::socketio: return "https://chat.example.com/namespace";
    case ConnectionKind::mqtt: return "mqtt://broker.example.com:1883";
    case ConnectionKind::grpc: return "grpcs://api.example.com:443";
    }
    return {};
}

// A gRPC button follows isActive and the call kind and ignores the session state; the other kinds
// follow the state and ignore isActive.
ConnectionAction connectionAction(ConnectionKind kind, const State& state, bool isActive,
                                  std::optional<TrevixKit::GRPCCallKind> callKind)
{
    if (kind == ConnectionKind::grpc) {
        // A tab with no method chosen yet has no call kind and reads as unary here, so while
        // inactive it offers invoke, not start.
        const bool unary = !callKind || *callKind == TrevixKit::GRPCCallKind::unary;
        if (!isActive)
            return unary ? ConnectionAction::invoke : ConnectionAction::start;
        return callKind == TrevixKit::GRPCCallKind::unary ? ConnectionAction::cancelCall : ConnectionAction::cancelStream;
    }
    switch (state.kind) {
    case State::Kind::idle: return ConnectionAction::connect;
    case State::Kind::closed: return ConnectionAction::connectAgain;
    case State::Kind::connecting: return ConnectionAction::cancel;
    case State::Kind::reconnecting: return ConnectionAction::stopTrying;
    case State::Kind::open: return ConnectionAction::disconnect;
    }
    return ConnectionAction::connect;
}

// The five variants that end or abandon something share the default, so a new starting variant
// must be listed here or it gets the disconnect look.
bool startsConnection(ConnectionAction action)
{
    switch (action) {
    case ConnectionAction::connect:
    case ConnectionAction::connectAgain:
    case ConnectionAction::invoke:
    case ConnectionAction::start: return true;
    default: return false;
    }
}

namespace {

// Keeps fractions of a second and is negative when `to` lies before `from`; callers clamp the
// result at 0.
double secondsBetween(TrevixKit::ConnectionSession::Date from, TrevixKit::ConnectionSession::Date to)
{
    return std::chrono::duration<double>(to - from).count();
}

// Without an ending there is nothing to explain, so the tooltip stays empty. With one, red is kept
// for failures, and the short title goes in the line while the full sentence goes in the tooltip.
ConnectionStatusLine closedLine(const std::optional<TrevixKit::ConnectionEnding>& ending)
{
    if (!ending)
        return {ConnectionStatusLine::Look::plain, Shade::secondary, tr("Closed"), {}};
    return {ConnectionStatusLine::Look::plain, ending->isFailure() ? Shade::red : Shade::secondary, ending->shortTitle(),
            ending->text()};
}

} // namespace

// The tests run in a fixed order: closed first, then a gRPC call, then the plain connection
// states. Elapsed time and countdown are computed from `now`, so the line advances only when the
// caller asks again with a later moment.
ConnectionStatusLine connectionStatusLine(const State& state, std::optional<TrevixKit::ConnectionSession::Date> openedAt,
                                          std::optional<TrevixKit::GRPCCallKind> call, bool loading,
                                          std::optional<TrevixKit::ConnectionSession::Date> callStartedAt,
                                          TrevixKit::ConnectionSession::Date now)
{
    using Look = ConnectionStatusLine::Look;
    // Must precede the call branch, which would otherwise show a finished gRPC call as still
    // calling or streaming.
    if (state.kind == State::Kind::closed)
        return closedLine(state.ending);
    if (call) {
        // `loading` matters only here: once a call has begun, the line tells of the call even if
        // the definition is loading.
        if (state.kind == State::Kind::idle)
            return loading ? ConnectionStatusLine {Look::spinner, Shade::secondary, tr("Loading the service\u2026"), {}}
                           : ConnectionStatusLine {Look::plain, Shade::secondary, tr("Ready"), {}};
        if (*call == TrevixKit::GRPCCallKind::unary)
            return {Look::spinner, Shade::secondary, tr("Calling\u2026"), {}};
        // A missing start, or a clock set back behind it, shows a duration of 0 instead of a
        // negative one.
        const double seconds = callStartedAt ? std::max(0.0, secondsBetween(*callStartedAt, now)) : 0.0;
        return {Look::dot, Shade::green, tr("Streaming \u00B7 %1", {TrevixKit::durationText(seconds)}), {}};
    }
    switch (state.kind) {
    case State::Kind::idle: return {Look::plain, Shade::secondary, tr("Not connected"), {}};
    case State::Kind::connecting: return {Look::spinner, Shade::secondary, tr("Connecting\u2026"), {}};
    case State::Kind::open: {
        const double seconds = openedAt ? std::max(0.0, secondsBetween(*openedAt, now)) : 0.0;
        return {Look::dot, Shade::green, tr("Connected \u00B7 %1", {TrevixKit::durationText(seconds)}), {}};
    }
    case State::Kind::reconnecting: {
        const auto attempt = std::to_string(state.attempt);
        const auto tries = std::to_string(state.tries);
        // No next moment means that the try is running now, hence the spinner; otherwise the line
        // counts down to it.
        if (!state.next)
            return {Look::spinner, Shade::orange, tr("Reconnecting \u00B7 try %1/%2\u2026", {attempt, tries}), {}};
        // Rounded up so that the count reaches 0 only when the moment has come: 0.2 s left shows
        // 1, 2.1 s shows 3, and an overdue try shows 0.
        const auto left = static_cast<long long>(std::max(0.0, std::ceil(secondsBetween(now, *state.next))));
        return {Look::dot, Shade::orange, tr("Reconnecting \u00B7 try %1/%2 in %3 s", {attempt, tries, std::to_string(left)}), {}};
    }
    // Already answered at the top; the case stays so that the switch names every state.
    case State::Kind::closed: break;
    }
    return closedLine(state.ending);
}

// The kind changes one title only: gRPC calls its headers metadata.
std::string connectionSectionTitle(ConnectionSection section, ConnectionKind kind)
{
    switch (section) {
    case ConnectionSection::message: return tr("Message");
    case ConnectionSection::events: return tr("Events");
    case ConnectionSection::topics: return tr("Topics");
    case ConnectionSection::params: return tr("Params");
    case ConnectionSection::headers: return kind == ConnectionKind::grpc ? tr("Metadata") : tr("Headers");
    case ConnectionSection::auth: return tr("Authorization");
    case ConnectionSection::will: return tr("Last Will");
    case ConnectionSection::definition: return tr("Service Definition");
    case ConnectionSection::scripts: return tr("Scripts");
    case ConnectionSection::settings: return tr("Settings");
    }
    return {};
}

std::optional<std::string> connectionSectionNote(ConnectionSection section, ConnectionKind kind)
{
    const bool grpc = kind == ConnectionKind::grpc;
    switch (section) {
    case ConnectionSection::params: return tr("Added to the address of the handshake.");
    case ConnectionSection::headers:
        return grpc ? tr("Sent with every call. Keys are lowercase; keys ending in -bin take Base64 values.")
                    : tr("Sent in the handshake. The handshake’s own headers, such as Sec-WebSocket-Key, are added by the app.");
    case ConnectionSection::auth:
        // MQTT has its own authorization editor, so the general note about the handshake does not
        // apply.
        if (kind == ConnectionKind::mqtt)
            return std::nullopt;
        return grpc ? tr("Sent as metadata with every call.") : tr("Sent in the handshake.");
    default: return std::nullopt;
    }
}

namespace {

// Counts the rows that are switched on and have a key. Of a row "a" switched on, a row "b"
// switched off and an enabled row with an empty key, only the first counts.
std::size_t keyedRows(const std::vector<TrevixKit::KeyValue>& rows)
{
    return static_cast<std::size_t>(
        std::count_if(rows.begin(), rows.end(), [](const auto& row) { return row.isEnabled && !row.key.empty(); }));
}

} // namespace

// Saved messages all count, whereas events and topics count only while enabled, and params and
// headers follow keyedRows. Turning a row off therefore lowers the badge, and at 0 removes it.
std::optional<std::string> connectionSectionBadge(ConnectionSection section, const TrevixKit::Connection& connection)
{
    std::size_t count = 0;
    switch (section) {
    case ConnectionSection::message: count = connection.messages.size(); break;
    case ConnectionSection::events:
        count = static_cast<std::size_t>(std::count_if(connection.events.begin(), connection.events.end(),
                                                       [](const auto& event) { return event.isEnabled; }));
        break;
    case ConnectionSection::topics:
        count = static_cast<std::size_t>(std::count_if(connection.topics.begin(), connection.topics.end(),
                                                       [](const auto& topic) { return topic.isEnabled; }));
        break;
    case ConnectionSection::params: count = keyedRows(connection.url.query); break;
    case ConnectionSection::headers: count = keyedRows(connection.headers); break;
    default: return std::nullopt;
    }
    if (count == 0)
        return std::nullopt;
    return std::to_string(count);
}

// `events` is read for the scripts section alone; the will and authorization marks come from the
// connection.
bool connectionSectionMarked(ConnectionSection section, const TrevixKit::Connection& connection,
                             const std::vector<TrevixKit::Event>& events)
{
    switch (section) {
    case ConnectionSection::scripts:
        for (const auto& listen : TrevixKit::Event::Listen::connectionCases()) {
            const auto script = TrevixKit::Event::scriptFor(listen, events);
            // A script of nothing but white space counts as unwritten, so clearing an editor down
            // to a blank line removes the mark.
            if (script.find_first_not_of(" \t\r\n\v\f") != std::string::npos)
                return true;
        }
        return false;
    case ConnectionSection::will:
        // One value that differs from its blank default is enough: a QoS of 1 with no topic and no
        // text already marks the section.
        return !connection.will.topic.empty() || !connection.will.text.empty() || connection.will.qos != 0 || connection.will.retain;
    // Both an absent authorization and one of type "noauth" leave the section unmarked.
    case ConnectionSection::auth: return connection.auth && connection.auth->type != "noauth";
    default: return false;
    }
}

// The comparison in isNarrowComposer is strict, so a WebSocket composer exactly 665 wide still
// uses the wide layout and one of 664 stacks.
int composerNarrowWidth(ConnectionKind kind)
{
    switch (kind) {
    case ConnectionKind::websocket: return 665;
    case ConnectionKind::socketio: return 695;
    case ConnectionKind::mqtt: return 675;
    case ConnectionKind::grpc: return 715;
    }
    return 665;
}

// The encoding is looked at for binary messages only; formats other than JSON and binary share the
// plain prompt.
std::string messagePlaceholder(ConnectionMessage::Format format, ConnectionMessage::Encoding encoding)
{
    switch (format) {
    case ConnectionMessage::Format::json: return tr("{ \"type\": \"ping\" }");
    case ConnectionMessage::Format::binary:
        return encoding == ConnectionMessage::Encoding::base64 ? tr("SGVsbG8=") : tr("48 65 6c 6c 6f");
    default: return tr("Write a message");
    }
}

// Goes through the same builder that makes payloads, so substitution and decoding are included in
// the size.
std::string messageSizeText(const ConnectionMessage& message, const TrevixKit::VariableContext& variables)
{
    std::int64_t size = 0;
    try {
        size = TrevixKit::ConnectionBuilder::payload(message, variables).size();
    } catch (const std::exception&) {
        // A half-typed binary text can make the builder throw. The size line must still show
        // something, so it falls back to the raw text, with variables counted as written.
        size = static_cast<std::int64_t>(message.text.size());
    }
    return formattedByteCount(size);
}

bool canBeautify(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    // Turns away blank text and bare values such as 12 or "a" before any parsing, since only an
    // object or array can be indented.
    if (first == std::string::npos || (text[first] != '{' && text[first] != '['))
        return false;
    // The value reader's grammar and limits, without building the value: this runs on every
    // keystroke of a message that may be large.
    KelvorJSON::JSONSource::Options options;
    options.strict = true;
    options.maxDepth = KelvorJSON::JSONReader::maxDepth;
    options.refuseInvalidUTF8 = true;
    options.refuseLoneSurrogates = true;
    options.refuseNumbersOutOfRange = true;
    options.borrowBytes = true;
    // Only the outcome matters: the parsed source is dropped at once, and a thrown exception is
    // the sign of text that is not valid JSON.
    try {
        (void)KelvorJSON::JSONSource::parse(text, options);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// Does not consult canBeautify: the formatter decides for itself and gives no result for text it
// cannot format. Callers must keep the old text then.
std::optional<std::string> beautified(const std::string& text)
{
    if (auto result = KelvorJSON::JSONFormatter::format(text, 2))
        return std::move(result->text);
    return std::nullopt;
}

std::string proposedMessageName(const ConnectionMessage& composed)
{
    return composed.name.empty() ? tr("New Message") : composed.name;
}

// Only a truly empty name is replaced; commitMessageName keeps blank names out of the names it
// writes.
std::string savedMessageTitle(const ConnectionMessage& message)
{
    return message.name.empty() ? tr("Untitled") : message.name;
}

// Leaving names out lets a saved message still match after it is renamed. Two saved messages with
// equal content both match.
bool isComposedMessage(const ConnectionMessage& saved, const ConnectionMessage& composed)
{
    return TrevixKit::sameApartFromName(saved, composed);
}

// Everything is checked before the first write, so a false result leaves the connection as it was.
bool commitMessageName(TrevixKit::Connection& connection, std::optional<std::size_t> index, const std::string& name)
{
    const auto first = name.find_first_not_of(" \t\r\n\v\f");
    if (first == std::string::npos)
        return false;
    // A non-white character is known to exist, so the last one is found too. "  Ping " has first 2
    // and last 5, which gives length 4 and "Ping".
    const auto trimmed = name.substr(first, name.find_last_not_of(" \t\r\n\v\f") - first + 1);
    // A rename touches the name alone and does not look for another message of that name, so
    // duplicates can arise this way.
    if (index) {
        if (*index >= connection.messages.size())
            return false;
        connection.messages[*index].name = trimmed;
        return true;
    }
    // Works on a copy: the composed message in the editor keeps its own name.
    auto entry = connection.message;
    entry.name = trimmed;
    const auto same = std::find_if(connection.messages.begin(), connection.messages.end(),
                                   [&](const auto& message) { return message.name == trimmed; });
    // Replacing in place keeps the row's position in the list; a new name goes to the end. The
    // comparison is exact, so "ping" does not replace "Ping".
    if (same != connection.messages.end())
        *same = std::move(entry);
    else
        connection.messages.push_back(std::move(entry));
    return true;
}

} // namespace KelvorTrevix

namespace KelvorTrevix {

std::optional<double> settingNumberToWrite(std::optional<double> typed, double shown)
{
    // NaN needs its own test: it is neither below 0 nor equal to the shown value, so it would pass
    // both checks below and be written.
    if (!typed || std::isnan(*typed))
        return std::nullopt;
    // Clamped before the comparison, so typing -5 over a shown 0 counts as no change and writes
    // nothing.
    const double value = *typed < 0 ? 0 : *typed;
    if (value == shown)
        return std::nullopt;
    return value;
}

} // namespace KelvorTrevix
