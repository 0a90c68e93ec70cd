/*
 * Turns a saved connection or message and a variable context into values ready for sending. The
 * resolve method fixes the address, headers, authorization and settings in numbered steps that
 * rely on one another, then adds what Socket.IO, MQTT or gRPC needs. The payload method picks an
 * event, a publish or plain content from the fields a message has set, and composedPayload adapts
 * its result to the connection's MQTT version. Input that can't be sent is reported by throwing
 * ConnectionError. The hash of a resolved connection is at the end.
 */
#include <TrevixKit/connections/ConnectionBuilder.h>

#include <TrevixKit/connections/ConnectionError.h>
#include <TrevixKit/connections/ConnectionKindRules.h>
#include <TrevixKit/connections/ConnectionText.h>
#include <TrevixKit/connections/Hash.h>
#include <TrevixKit/execution/RequestBuilder.h>
#include <TrevixKit/execution/SecretMask.h>
#include <TrevixKit/execution/SentCredentials.h>
#include <TrevixKit/model/JSONSource.h>
#include <TrevixKit/model/URLParts.h>
#include <TrevixKit/connections/MQTTBuilding.h>
#include <TrevixKit/connections/SocketIOAddress.h>
#include <TrevixKit/execution/CurlURL.h>
#include <platform/OutsideMarks.h>
#include <platform/Base64.h>
#include <platform/PercentEncoding.h>
#include <platform/Text.h>
#include <platform/Translate.h>

#include <curl/curl.h>

#include <algorithm>
#include <cmath>

namespace TrevixKit {
namespace {

using KelvorPlatform::tr;

// Whether the text reads as a URL with a host.
bool hasHost(const std::string& url)
{
    // An address that can't be parsed counts as having no host, so the caller needs only this one
    // test.
    const auto parsed = CurlURL::parse(url);
    return parsed && !parsed->text(CURLUPART_HOST).empty();
}

// The secret values the variables hold, as written and resolved.
SecretMask secretMask(const VariableContext& variables)
{
    std::vector<SecretMask::Secret> secrets;
    for (const auto* rows : {&variables.environment, &variables.collection, &variables.globals})
        for (const auto& row : *rows)
            if (row.isEnabled && row.isSecret() && !row.key.empty()) {
                secrets.push_back({row.key, row.value});
                // The value may itself contain references, and the finished address holds the
                // resolved form. A secret x{{b}} with b set to 1 is therefore masked both as
                // x{{b}} and as x1.
                if (auto resolved = variables.resolve(row.value); resolved != row.value)
                    secrets.push_back({row.key, std::move(resolved)});
            }
    return SecretMask(std::move(secrets));
}

} // namespace

// Decodes the typed text of a binary message; every encoding other than Base64 is read as
// hexadecimal. White space may stand anywhere, and blank text gives no bytes instead of an error.
KelvorPlatform::Bytes ConnectionBuilder::bytes(std::string_view text, ConnectionMessage::Encoding encoding)
{
    const std::string rest = removingWhitespace(text);
    if (rest.empty())
        return {};
    if (encoding == ConnectionMessage::Encoding::base64) {
        auto decoded = KelvorPlatform::base64Decoded(rest, true);
        if (!decoded)
            throw ConnectionError::invalidMessage(tr("This isn\u2019t valid Base64."));
        return *decoded;
    }
    std::string_view digits = rest;
    // Only one prefix, at the very start and with a small x, is accepted. In 0x48 0x65 the second
    // one is left among the digits, and its x is refused below.
    if (digits.substr(0, 2) == "0x")
        digits.remove_prefix(2);
    const auto notHex = [] {
        return ConnectionError::invalidMessage(
            tr("This isn\u2019t hexadecimal: use pairs of 0\u2013" "9 and a\u2013" "f, such as 48 65 6c 6c 6f."));
    };
    // An even count is needed before the loop, which reads the digit after each even position.
    if (digits.size() % 2 != 0)
        throw notHex();
    KelvorPlatform::Bytes bytes;
    bytes.reserve(digits.size() / 2);
    for (std::size_t i = 0; i < digits.size(); i += 2) {
        const int high = KelvorPlatform::hexDigitValue(digits[i]);
        const int low = KelvorPlatform::hexDigitValue(digits[i + 1]);
        // A character that isn't a hexadecimal digit is recognized by its negative value. A valid
        // pair such as 48 gives 4 * 16 + 8 = 72.
        if (high < 0 || low < 0)
            throw notHex();
        bytes.push_back(static_cast<std::uint8_t>(high * 16 + low));
    }
    return bytes;
}

SocketIOEmit ConnectionBuilder::emit(const ConnectionMessage& message, const VariableContext& variables)
{
    // 1-3. The event name.
    const std::string name = trimWhitespace(variables.resolve(message.event.value_or("")));
    // Checked after resolving and trimming, so an event that is only a variable with a blank value
    // is refused as well.
    if (name.empty())
        throw ConnectionError::invalidMessage(tr("Enter the event\u2019s name."));
    if (SocketIO::reservedEvents().contains(name))
        throw ConnectionError::invalidMessage(
            tr("\u201C%1\u201D is reserved by Socket.IO: the server would close the connection. Use another name.", {KelvorPlatform::markedName(name)}));

    // 4. The arguments; n counts skipped ones too.
    SocketIOEmit emit;
    emit.event = name;
    for (std::size_t i = 0; i < message.args.size(); ++i) {
        const auto& argument = message.args[i];
        // Counts by position in the message, not among the arguments sent: if the second is blank
        // and skipped, a fault in the third is still reported as argument 3.
        const std::string n = std::to_string(i + 1);
        const std::string text = variables.resolve(argument.text);
        switch (argument.format) {
        // Text and XML travel as a JSON string. Only completely empty text is skipped; a single
        // space is sent, whereas blank JSON and binary arguments are left out.
        case ConnectionMessage::Format::text:
        case ConnectionMessage::Format::xml:
            if (!text.empty())
                emit.arguments.push_back(SocketIOArgument::makeJSON(JSONSource::quote(text)));
            break;
        case ConnectionMessage::Format::json: {
            if (trimWhitespace(text).empty())
                break;
            auto compact = SocketIO::compactJSON(text);
            if (!compact)
                throw ConnectionError::invalidMessage(tr("Argument %1 isn\u2019t valid JSON. Choose Text to send it as a string.", {n}));
            emit.arguments.push_back(SocketIOArgument::makeJSON(std::move(*compact)));
            break;
        }
        case ConnectionMessage::Format::binary: {
            if (trimWhitespace(text).empty())
                break;
            // The error from decoding doesn't know which argument it concerns, so it is caught and
            // thrown again with the number in front.
            try {
                emit.arguments.push_back(SocketIOArgument::makeBinary(bytes(text, argument.encoding)));
            } catch (const ConnectionError& error) {
                throw ConnectionError::invalidMessage(tr("Argument %1: %2", {n, error.description()}));
            }
            break;
        }
        }
    }

    // 5. The acknowledgement time-out.
    if (message.ack)
        emit.ackTimeout = ConnectionSettings::clamp(message.ackTimeout, 0.1);
    return emit;
}

// The fields that are present decide the kind: an event comes before a topic, and only without
// either is the message's own text used. An event that is set but empty still takes the first way
// and makes emit throw.
ConnectionPayload ConnectionBuilder::payload(const ConnectionMessage& message, const VariableContext& variables)
{
    if (message.event)
        return ConnectionPayload::event(emit(message, variables));
    if (message.topic)
        return ConnectionPayload::publish(MQTT::publish(message, variables));
    std::string text = variables.resolve(message.text);
    // Only binary is decoded. Any other format goes out as the resolved text, without a check that
    // JSON is valid.
    if (message.format == ConnectionMessage::Format::binary)
        return ConnectionPayload::binary(bytes(text, message.encoding));
    return ConnectionPayload::text(std::move(text));
}

// MQTT 3.1.1 has no publish properties, so they are removed for that version. A payload of another
// kind passes through unchanged.
ConnectionPayload composedPayload(const Connection& connection, const VariableContext& variables)
{
    auto payload = ConnectionBuilder::payload(connection.message, variables);
    if (connection.kind() == Connection::Kind::mqtt && connection.mqttSettings().version == MQTT::Version::v311
        && payload.kind() == ConnectionPayload::Kind::publish)
        return ConnectionPayload::publish(MQTT::withoutProperties(payload.publishValue()));
    return payload;
}

// The steps depend on their order: the scheme is checked before authorization is applied, the
// address is encoded afterwards, and the display address needs the finished headers and credential
// names. The first step that fails throws, so a result is returned only when all have passed.
ResolvedConnection ConnectionBuilder::resolve(const Connection& connection, const std::optional<Auth>& givenAuth,
                                              const VariableContext& variables)
{
    const auto kind = connection.kind();

    // 1. Headers.
    std::vector<HTTPHeader> headers;
    // Switched-off rows are left out, and names are resolved as well as values.
    for (const auto& row : KeyValue::enabled(connection.headers))
        headers.push_back({variables.resolve(row.key), variables.resolve(row.value)});

    // 2. Address.
    std::string address
        = RequestBuilder::resolvedURL(connection.url, variables, ConnectionKindRules::defaultScheme(kind));
    if (address.empty())
        throw ConnectionError::invalidURL("");

    // 3. Scheme.
    const std::string scheme = KelvorPlatform::asciiLowercased(URLParts(address).scheme.value_or(""));
    const auto accepted = ConnectionKindRules::schemes(kind);
    if (std::find(accepted.begin(), accepted.end(), scheme) == accepted.end())
        throw ConnectionError::wrongScheme(scheme, kind);

    // 4. Authorization, by kind. What it adds is noted: an API key under a name of the user's
    // own is a credential all the same.
    ResolvedRequest added;
    switch (kind) {
    // The authorization passed in is not applied for MQTT, and no credential names are noted.
    case Connection::Kind::mqtt:
        headers.clear();   // the CONNECT carries the connection's own user name and password
        break;
    case Connection::Kind::grpc: {
        // A copy, because the placement of an API key is overwritten next and the caller's
        // authorization must stay as it was.
        std::optional<Auth> auth = givenAuth;
        if (auth && auth->type == "apikey")
            auth->setValue("header", "in");   // an API key always travels as metadata
        RequestBuilder::applyAuth(auth, variables, address, headers, &added);
        // gRPC runs over HTTP/2, which demands lower-case header names. The loop comes after
        // authorization so that the headers added there are converted too.
        for (auto& header : headers)
            header.name = KelvorPlatform::asciiLowercased(header.name);
        break;
    }
    case Connection::Kind::websocket:
    case Connection::Kind::socketio:
        RequestBuilder::applyAuth(givenAuth, variables, address, headers, &added);
        break;
    }

    // 5. Encoding.
    std::string url = RequestBuilder::encodeURL(address);
    if (!hasHost(url))
        throw ConnectionError::invalidURL(url);

    // 6. Subprotocols: a header of that name written by the user wins.
    if (kind == Connection::Kind::websocket) {
        // Resolved before the test for empty text, so a variable with an empty value adds no
        // header.
        const std::string subprotocols
            = trimSpacesAndTabs(variables.resolve(connection.webSocketSettings().subprotocols));
        if (!subprotocols.empty() && !RequestBuilder::hasHeader("Sec-WebSocket-Protocol", headers))
            headers.push_back({"Sec-WebSocket-Protocol", subprotocols});
    }

    // 7. The result.
    ResolvedConnection resolved(kind, url, std::move(headers), connection.connectionSettings());
    resolved.options = connection.settings;
    resolved.credentialHeaderNames = std::move(added.credentialHeaderNames);
    resolved.credentialQueryKeys = std::move(added.credentialQueryKeys);
    // Two passes hide different things: first the values of secret variables, then the credentials
    // in the address and headers, including those noted during authorization. The names are
    // therefore stored in the result before this line. Only the display address is masked; url
    // stays complete for connecting.
    resolved.displayURL = SentCredentials::masked(
        secretMask(variables).mask(url).text,
        SentCredentials::values(url, resolved.headers, resolved.credentialHeaderNames, resolved.credentialQueryKeys));

    // 8. Socket.IO.
    if (kind == Connection::Kind::socketio) {
        resolved.handshakePath = variables.resolve(connection.socketIOSettings().handshakePath);
        const std::string payload = trimWhitespace(variables.resolve(connection.handshakePayload));
        // A blank payload is allowed and leaves the field unset. Any other text must be a JSON
        // object, so an array such as [1] is refused.
        if (!payload.empty()) {
            if (!SocketIO::isJSONObject(payload))
                throw ConnectionError::invalidMessage(tr("The handshake payload in Authorization must be a JSON object, "
                                                         "such as { \"token\": \"\u2026\" }."));
            resolved.handshakePayload = SocketIO::compactJSON(payload);
        }
        SocketIOAddress(resolved.url, resolved.handshakePath);   // only checked here
    }

    // 9. MQTT.
    if (kind == Connection::Kind::mqtt)
        resolved.mqtt = MQTT::connect(connection, variables);

    // 10. gRPC: the call's own deadline limits it; no handshake timer, no reconnects.
    if (kind == Connection::Kind::grpc) {
        // Overrides what the connection's settings contributed when the result was constructed.
        resolved.settings.handshakeTimeout = 0;
        resolved.settings.reconnect = false;
    }
    return resolved;
}

} // namespace TrevixKit

// Equal connections must give equal hashes, so a field that equality ignores must not be mixed in
// here. The seed is passed on from step to step, and each list adds its elements to it in turn. An
// unset handshake payload hashes like an empty one, which can only cause a collision, not a wrong
// match.
std::size_t std::hash<TrevixKit::ResolvedConnection>::operator()(const TrevixKit::ResolvedConnection& r) const noexcept
{
    using TrevixKit::hashCombine;
    std::size_t seed = hashCombine(static_cast<std::size_t>(r.kind), r.url, r.settings, r.attempt, r.handshakePath,
                                   r.handshakePayload.value_or(""), r.displayURL);
    for (const auto& header : r.headers)
        seed = hashCombine(seed, header.name, header.value);
    for (const auto& name : r.credentialHeaderNames)
        seed = hashCombine(seed, name);
    for (const auto& key : r.credentialQueryKeys)
        seed = hashCombine(seed, key);
    for (const auto& [key, value] : r.options)
        seed = hashCombine(seed, key, value);
    // The MQTT and gRPC parts add to the hash only when they are set.
    if (r.mqtt)
        seed = hashCombine(seed, *r.mqtt);
    if (r.grpc)
        seed = hashCombine(seed, *r.grpc);
    return seed;
}
