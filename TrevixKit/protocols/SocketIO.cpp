/*
 * Builds, parses and renders Socket.IO packets and reads the Engine.IO opening packet. Outgoing,
 * an emit becomes a packet plus a list of binary attachments, and the packet then encodes itself
 * as text. Incoming, text is parsed into a packet first, and its data is then read as arguments or
 * as a reason. Binary parts travel apart from the text and are tied to it by placeholder objects
 * that hold their index. Malformed packets raise a ProtocolError that carries the packet text,
 * while a reason falls back to a stock text.
 */
#include <TrevixKit/protocols/SocketIO.h>

#include <TrevixKit/model/JSONSource.h>
#include <platform/OutsideMarks.h>
#include <platform/Text.h>
#include <platform/Translate.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <functional>

namespace TrevixKit {
namespace {

using KelvorPlatform::Bytes;

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool isBinaryType(SocketIO::PacketType type)
{
    return type == SocketIO::PacketType::binaryEvent || type == SocketIO::PacketType::binaryAck;
}

// Succeeds only when the whole text is one number that fits: empty text, trailing characters and
// overflow give none.
std::optional<std::int64_t> parseInt64(std::string_view digits)
{
    std::int64_t value = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (ec != std::errc() || end != digits.data() + digits.size())
        return std::nullopt;
    return value;
}

// Turns the parser's exception into none, so that callers can choose between failing and falling
// back.
std::optional<JSONSource> parseJSON(std::string_view text)
{
    try {
        return JSONSource::parse(text);
    } catch (const JSONSource::ParseError&) {
        return std::nullopt;
    }
}

// A binary placeholder {"_placeholder":true,"num":N}; the number when the node is one.
std::optional<std::int64_t> placeholderNumber(const JSONSource::Node& node)
{
    if (node.kind() != JSONSource::Kind::object)
        return std::nullopt;
    auto flag = node.member("_placeholder");
    auto num = node.member("num");
    // The flag must be the boolean true and num a number; anything else is ordinary user data and
    // stays as it is.
    if (!flag || !num || flag->kind() != JSONSource::Kind::boolean || !flag->boolean()
        || num->kind() != JSONSource::Kind::number)
        return std::nullopt;
    std::string_view literal = num->number();
    std::string_view digits = literal;
    if (!digits.empty() && (digits[0] == '-' || digits[0] == '+'))
        digits.remove_prefix(1);
    if (digits.empty())
        return std::nullopt;
    // The literal is checked as text, so 1.0 and 1e0 are not placeholders although their value is
    // whole.
    for (char c : digits)
        if (!isDigit(c))
            return std::nullopt;
    auto value = parseInt64(digits);
    // A number too large for 64 bits names no attachment either way.
    std::int64_t magnitude = value.value_or(INT64_MAX);
    // The sign was cut off before parsing and is put back here. Negating INT64_MAX cannot
    // overflow, so the fallback works for both signs.
    return literal[0] == '-' ? -magnitude : magnitude;
}

void collectPlaceholders(const JSONSource::Node& node, std::vector<std::pair<JSONSource::Range, std::int64_t>>& found)
{
    // A placeholder is a leaf: its members are not searched. This keeps the found ranges from
    // overlapping, which renderArgument needs, as it copies the text between them.
    if (auto number = placeholderNumber(node)) {
        found.emplace_back(node.range(), *number);
        return;
    }
    if (node.kind() == JSONSource::Kind::object) {
        for (std::size_t i = 0; i < node.size(); ++i)
            collectPlaceholders(node.memberAt(i).value, found);
    } else if (node.kind() == JSONSource::Kind::array) {
        for (std::size_t i = 0; i < node.size(); ++i)
            collectPlaceholders(node.element(i), found);
    }
}

// Copies the argument's source text and replaces just the placeholders, so number spelling and
// spacing survive. With one attachment of bytes 01 02, {"a":{"_placeholder":true,"num":0}} becomes
// {"a":"<2 bytes: 01 02>"}.
std::string renderArgument(const JSONSource& source, const JSONSource::Node& node, const std::vector<Bytes>& attachments)
{
    std::vector<std::pair<JSONSource::Range, std::int64_t>> placeholders;
    collectPlaceholders(node, placeholders);
    const std::string_view bytes = source.bytes();
    const auto range = node.range();
    std::string text;
    std::size_t position = range.start;
    for (const auto& [where, number] : placeholders) {
        text.append(bytes.substr(position, where.start - position));
        std::string preview = number >= 0 && static_cast<std::uint64_t>(number) < attachments.size()
            ? SocketIO::binaryPreview(attachments[static_cast<std::size_t>(number)])
            : "<missing binary part " + std::to_string(number) + ">";
        // The preview goes in as a quoted string, so the result is still JSON.
        text += JSONSource::quote(preview);
        position = where.end;
    }
    // Adds what follows the last placeholder, or the whole argument when there was none.
    text.append(bytes.substr(position, range.end - position));
    return text;
}

void appendHexByte(std::string& text, std::uint8_t byte)
{
    static constexpr char digits[] = "0123456789abcdef";
    text += digits[byte >> 4];
    text += digits[byte & 0x0F];
}

} // namespace

// ---- Emit --------------------------------------------------------------------------------

std::pair<SocketIO::Packet, std::vector<Bytes>> SocketIOEmit::packet(std::string_view nameSpace,
                                                                     std::optional<std::int64_t> id) const
{
    // The event name is escaped here, but JSON arguments are inserted as they are, so each must
    // already be one valid JSON value.
    std::string data = "[" + JSONSource::quote(event);
    std::vector<Bytes> attachments;
    for (const auto& argument : arguments) {
        data += ",";
        if (argument.kind == SocketIOArgument::Kind::json) {
            data += argument.json;
        } else {
            // The index is the list's size before the push, so the first attachment is number 0.
            // Swapping the two statements would shift each index by one.
            data += "{\"_placeholder\":true,\"num\":" + std::to_string(attachments.size()) + "}";
            attachments.push_back(argument.bytes);
        }
    }
    data += "]";
    SocketIO::Packet packet;
    // One binary argument is enough to make the packet binary. Event "up" with the arguments 1 and
    // some bytes, id 7 and namespace "/" encodes as 51-7["up",1,{"_placeholder":true,"num":0}].
    packet.type = attachments.empty() ? SocketIO::PacketType::event : SocketIO::PacketType::binaryEvent;
    packet.attachments = static_cast<std::int64_t>(attachments.size());
    packet.nameSpace = std::string(nameSpace);
    packet.id = id;
    packet.data = std::move(data);
    return {std::move(packet), std::move(attachments)};
}

std::int64_t SocketIOEmit::size() const
{
    // Measured for the root namespace without an id; a longer namespace or an id adds to the
    // length of the packet actually sent.
    auto [packet, attachments] = this->packet("/", std::nullopt);
    std::int64_t size = 1 + static_cast<std::int64_t>(packet.encoded().size());
    for (const auto& attachment : attachments)
        size += static_cast<std::int64_t>(attachment.size());
    return size;
}

namespace SocketIO {

// The first `count` Unicode scalars of a text (invalid UTF-8 repaired first).
std::string prefixScalars(std::string_view text, std::size_t count)
{
    // The repair comes first because the loop counts a byte plus its continuation bytes as one
    // scalar, which holds only for valid UTF-8.
    std::string valid = KelvorPlatform::repairedUTF8(text);
    std::size_t i = 0;
    for (std::size_t scalars = 0; i < valid.size() && scalars < count; ++scalars) {
        ++i;
        // Continuation bytes have the form 10xxxxxx. Passing them keeps the cut between
        // characters: one scalar of "é!" takes two bytes.
        while (i < valid.size() && (static_cast<unsigned char>(valid[i]) & 0xC0) == 0x80)
            ++i;
    }
    return valid.substr(0, i);
}


std::string ProtocolError::description() const
{
    return KelvorPlatform::tr("The server sent a packet this app can\u2019t read: ") + prefixScalars(m_packetText, 80);
}

// ---- Packets -----------------------------------------------------------------------------

std::string Packet::encoded() const
{
    // The order of the parts is the one parse reads: type, attachment count, namespace, id, data.
    // The root namespace is left out, and a comma ends any other so that the id or data can
    // follow.
    std::string text = std::to_string(static_cast<int>(type));
    if (isBinaryType(type))
        text += std::to_string(attachments) + "-";
    if (nameSpace != "/")
        text += nameSpace + ",";
    if (id)
        text += std::to_string(*id);
    if (data)
        text += *data;
    return text;
}

// Works from left to right, each step taking its part off rest. 51-/chat,12["a"] gives type 5, 1
// attachment, namespace "/chat", id 12 and the data ["a"]. The data is not checked as JSON here;
// Arguments::read does that.
Packet Packet::parse(std::string_view text)
{
    // 1. The type.
    if (text.empty() || !isDigit(text[0]) || text[0] > '6')
        throw ProtocolError(std::string(text));
    Packet packet;
    packet.type = static_cast<PacketType>(text[0] - '0');
    std::string_view rest = text.substr(1);

    // 2. The attachment count of binary packets.
    if (isBinaryType(packet.type)) {
        const auto dash = rest.find('-');
        // A binary packet must state its count: neither a missing dash nor a dash with nothing
        // before it is accepted.
        if (dash == std::string_view::npos || dash == 0)
            throw ProtocolError(std::string(text));
        const std::string_view count = rest.substr(0, dash);
        // The digits are checked one by one because from_chars would also take a leading minus.
        for (char c : count)
            if (!isDigit(c))
                throw ProtocolError(std::string(text));
        auto value = parseInt64(count);
        if (!value)
            throw ProtocolError(std::string(text));
        packet.attachments = *value;
        rest.remove_prefix(dash + 1);
    }

    // 3. The namespace.
    if (!rest.empty() && rest[0] == '/') {
        const auto comma = rest.find(',');
        // Without a comma the namespace runs to the end, so there is neither id nor data, as in
        // "0/chat".
        if (comma == std::string_view::npos) {
            packet.nameSpace = std::string(rest);
            rest = {};
        } else {
            packet.nameSpace = std::string(rest.substr(0, comma));
            rest.remove_prefix(comma + 1);
        }
    }

    // 4. The acknowledgement id; digits too many for 64 bits give none but are still dropped.
    std::size_t digits = 0;
    while (digits < rest.size() && isDigit(rest[digits]))
        ++digits;
    if (digits > 0) {
        packet.id = parseInt64(rest.substr(0, digits));
        rest.remove_prefix(digits);
    }

    // 5. The data.
    if (!rest.empty())
        packet.data = std::string(rest);
    return packet;
}

// Expects the type digit 0 followed by a JSON object. The sid and both ping times are required;
// upgrades and maxPayload may be missing or null, but a wrong type fails.
EngineOpen EngineOpen::parse(std::string_view text)
{
    const auto fail = [&] { return ProtocolError(std::string(text)); };
    if (text.empty() || text[0] != '0')
        throw fail();
    auto source = parseJSON(text.substr(1));
    if (!source || source->root().kind() != JSONSource::Kind::object)
        throw fail();
    const auto root = source->root();
    const auto isNull = [](const std::optional<JSONSource::Node>& node) {
        return !node || node->kind() == JSONSource::Kind::null;
    };
    const auto number = [&](std::string_view key) {
        auto node = root.member(key);
        if (!node || node->kind() != JSONSource::Kind::number)
            throw fail();
        return std::strtod(std::string(node->number()).c_str(), nullptr);
    };
    // Brings a time into the range from 0 to 31536000000 ms, which is 365 days. Negative values
    // and NaN become 0, and an infinity from an overflowing literal becomes the maximum.
    const auto clampTime = [](double milliseconds) {
        constexpr double maxMilliseconds = 31536000000.0;
        if (std::isnan(milliseconds) || milliseconds <= 0)
            return 0.0;
        return milliseconds > maxMilliseconds ? maxMilliseconds : milliseconds;
    };

    EngineOpen open;
    auto sid = root.member("sid");
    if (!sid || sid->kind() != JSONSource::Kind::string)
        throw fail();
    open.sid = sid->string();
    if (auto upgrades = root.member("upgrades"); !isNull(upgrades)) {
        if (upgrades->kind() != JSONSource::Kind::array)
            throw fail();
        for (std::size_t i = 0; i < upgrades->size(); ++i) {
            auto element = upgrades->element(i);
            if (element.kind() != JSONSource::Kind::string)
                throw fail();
            open.upgrades.push_back(element.string());
        }
    }
    open.pingInterval = clampTime(number("pingInterval"));
    open.pingTimeout = clampTime(number("pingTimeout"));
    if (auto maxPayload = root.member("maxPayload"); !isNull(maxPayload)) {
        if (maxPayload->kind() != JSONSource::Kind::number)
            throw fail();
        const double value = std::strtod(std::string(maxPayload->number()).c_str(), nullptr);
        // An integer field: a fraction or a number beyond 64 bits does not decode.
        if (!std::isfinite(value) || value != std::trunc(value) || std::fabs(value) >= 9.2e18)
            throw fail();
        open.maxPayload = static_cast<std::int64_t>(value);
    }
    return open;
}

Arguments Arguments::read(const Packet& packet, const std::vector<Bytes>& attachments)
{
    // The packet no longer has its received text, so the error carries a fresh encoding of it.
    const auto fail = [&] { return ProtocolError(packet.encoded()); };
    if (!packet.data)
        throw fail();
    auto source = parseJSON(*packet.data);
    if (!source || source->root().kind() != JSONSource::Kind::array)
        throw fail();
    const auto root = source->root();
    Arguments arguments;
    std::size_t first = 0;
    // In events the first array element is the name and the arguments start after it; in
    // acknowledgements the whole array is arguments. An event with an empty array therefore fails,
    // while an acknowledgement gives "[]".
    if (packet.type == PacketType::event || packet.type == PacketType::binaryEvent) {
        if (root.size() == 0)
            throw fail();
        const auto name = root.element(0);
        if (name.kind() == JSONSource::Kind::string)
            arguments.event = name.string();
        else if (name.kind() == JSONSource::Kind::number)
            arguments.event = std::string(name.number());
        else
            throw fail();
        first = 1;
    }
    std::string text = "[";
    for (std::size_t i = first; i < root.size(); ++i) {
        if (i > first)
            text += ",";
        text += renderArgument(*source, root.element(i), attachments);
    }
    arguments.text = text + "]";
    return arguments;
}

// ---- Texts -------------------------------------------------------------------------------

const std::set<std::string, std::less<>>& reservedEvents()
{
    // Built once, on the first call. The transparent comparator allows a lookup by string_view
    // without making a string.
    static const std::set<std::string, std::less<>> names {"connect",       "connect_error", "disconnect",
                                                           "disconnecting", "newListener",   "removeListener"};
    return names;
}

// Does not throw on unreadable data, which gives the stock text. An object supplies its "message"
// and, as a detail, its "data"; a string is the reason itself; other JSON is shown as received.
Reason reason(const Packet& packet)
{
    const std::string noReason = KelvorPlatform::tr("no reason given");
    if (!packet.data)
        return {noReason, {}};
    auto source = parseJSON(*packet.data);
    if (!source)
        return {noReason, {}};
    const auto root = source->root();
    switch (root.kind()) {
    case JSONSource::Kind::object: {
        Reason result {noReason, {}};
        if (auto message = root.member("message"); message && message->kind() == JSONSource::Kind::string)
            result.text = message->string();
        if (auto data = root.member("data"))
            result.details.push_back("data: " + KelvorPlatform::markedText(data->rawText()));
        return result;
    }
    case JSONSource::Kind::string:
        return {root.string(), {}};
    default:
        return {*packet.data, {}};
    }
}

std::string binaryPreview(const Bytes& bytes)
{
    std::string hex;
    // Shows at most 32 bytes but states the full size: 40 bytes give "<40 bytes: ", 32 hex pairs
    // and an ellipsis. An empty buffer gives "<0 bytes: >".
    const std::size_t shown = std::min<std::size_t>(bytes.size(), 32);
    for (std::size_t i = 0; i < shown; ++i) {
        if (i > 0)
            hex += ' ';
        appendHexByte(hex, bytes[i]);
    }
    if (bytes.size() == 1)
        return "<1 byte: " + hex + ">";
    return "<" + std::to_string(bytes.size()) + " bytes: " + hex + (bytes.size() > 32 ? " \u2026" : "") + ">";
}

// Gives outgoing arguments the same form that Arguments::read gives received ones, with previews
// standing for binary parts.
std::string argumentsText(const std::vector<SocketIOArgument>& arguments)
{
    std::string text = "[";
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        if (i > 0)
            text += ",";
        const auto& argument = arguments[i];
        text += argument.kind == SocketIOArgument::Kind::json ? argument.json
                                                              : JSONSource::quote(binaryPreview(argument.bytes));
    }
    return text + "]";
}

std::optional<std::string> compactJSON(std::string_view text)
{
    // Parsing first means the scan below meets only well-formed JSON, so it can find the strings
    // by their quotes alone.
    if (!parseJSON(text))
        return std::nullopt;
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);
    std::string compact;
    compact.reserve(text.size());
    bool inString = false;
    bool escaped = false;
    for (char c : text) {
        if (inString) {
            compact += c;
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r')
            continue;
        if (c == '"')
            inString = true;
        compact += c;
    }
    return compact;
}

bool isJSONObject(std::string_view text)
{
    auto source = parseJSON(text);
    return source && source->root().kind() == JSONSource::Kind::object;
}

} // namespace SocketIO
} // namespace TrevixKit

// Hashes all three parts whatever the kind, starting from the kind itself. The shifted seed in
// each step makes the result depend on the order.
std::size_t std::hash<TrevixKit::SocketIOArgument>::operator()(const TrevixKit::SocketIOArgument& argument) const noexcept
{
    std::size_t seed = static_cast<std::size_t>(argument.kind);
    seed ^= std::hash<std::string>()(argument.json) + 0x9e3779b97f4a7c15ull + (seed << 6) + (seed >> 2);
    seed ^= std::hash<std::string_view>()(std::string_view(reinterpret_cast<const char*>(argument.bytes.data()),
                                                           argument.bytes.size()))
        + 0x9e3779b97f4a7c15ull + (seed << 6) + (seed >> 2);
    return seed;
}

std::size_t std::hash<TrevixKit::SocketIOEmit>::operator()(const TrevixKit::SocketIOEmit& emit) const noexcept
{
    std::size_t seed = std::hash<std::string>()(emit.event);
    // The same arguments in another order mix differently, as their order matters in the packet
    // too.
    for (const auto& argument : emit.arguments)
        seed ^= std::hash<TrevixKit::SocketIOArgument>()(argument) + 0x9e3779b97f4a7c15ull + (seed << 6) + (seed >> 2);
    // Without a timeout this step is skipped, so none and 0 take different paths.
    if (emit.ackTimeout)
        seed ^= std::hash<double>()(*emit.ackTimeout) + 0x9e3779b97f4a7c15ull + (seed << 6) + (seed >> 2);
    return seed;
}
