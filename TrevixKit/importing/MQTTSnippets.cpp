// The mosquitto, mqtt.js and paho-mqtt snippets of an MQTT connection.
#include <TrevixKit/importing/ConnectionCodeGenerator.h>

#include <TrevixKit/connections/ConnectionError.h>
#include <TrevixKit/importing/ConnectionSnippetText.h>
#include <TrevixKit/importing/SnippetText.h>
#include <TrevixKit/model/TextScan.h>
#include <TrevixKit/transports/MQTTTransport.h>
#include <TrevixKit/protocols/MQTTValues.h>
#include <platform/PercentEncoding.h>
#include <platform/Text.h>
#include <platform/Translate.h>

#include <algorithm>
#include <set>

namespace TrevixKit::ConnectionCodeGeneration {

using namespace ConnectionSnippetText;

namespace {

// Null stands for both a value that is no payload and a payload of another kind. The pointer leads
// into the message passed in, so it must not outlive it.
const MQTTPublish* publishOf(const Outgoing& message)
{
    const auto* payload = std::get_if<ConnectionPayload>(&message);
    return payload && payload->kind() == ConnectionPayload::Kind::publish ? &payload->publishValue() : nullptr;
}

// Written as text when not binary, valid UTF-8 and free of zero bytes; else as hexadecimal.
bool writtenAsText(const KelvorPlatform::Bytes& payload, bool binary)
{
    const std::string_view text(reinterpret_cast<const char*>(payload.data()), payload.size());
    // A zero byte is valid UTF-8, yet it cannot be part of a shell argument, hence the separate
    // test.
    return !binary && KelvorPlatform::isValidUTF8(text) && text.find('\0') == std::string_view::npos;
}

// There is a certificate to check only under TLS, so a plain connection gives false even when
// checking is switched off in the settings.
bool mqttVerificationOff(const ResolvedConnection& connection, const MQTTTarget& target)
{
    return target.secure && !connection.settings.verifyTLS;
}

std::string invalidAddress(const ResolvedConnection& connection)
{
    return ConnectionError::invalidURL(connection.url).description();
}

// Each tool spells the protocol version its own way. The caller passes both spellings, and the
// second is used for whatever is not version 5.
std::string version(const MQTTConnect& connect, std::string_view five, std::string_view threeOneOne)
{
    return std::string(connect.version == MQTT::Version::v5 ? five : threeOneOne);
}

} // namespace

// Splits the address into what the three snippets need, so that they agree on host, port and
// security. Nothing comes back when the scheme or host is missing, and each snippet then shows the
// invalid address message.
std::optional<MQTTTarget> mqttTarget(const ResolvedConnection& connection)
{
    const auto parts = URLComponents::parse(connection.url);
    if (!parts || parts->scheme.empty() || parts->hostWithoutBrackets().empty())
        return std::nullopt;
    MQTTTarget target;
    target.host = parts->hostWithoutBrackets();
    target.secure = parts->scheme == "mqtts" || parts->scheme == "wss";
    target.webSocket = parts->scheme == "ws" || parts->scheme == "wss";
    if (target.webSocket) {
        // The transport may alter the address, so the path is read from the altered form and
        // matches what the transport uses. If that form cannot be parsed, "/mqtt" is used.
        target.url = MQTTTransport::webSocketURL(connection.url);
        const auto again = URLComponents::parse(target.url);
        target.path = again ? again->path : "/mqtt";
        target.port = parts->port.value_or(target.secure ? 443 : 80);
    } else {
        target.url = connection.url;
        // The ports are the usual ones for the scheme: "mqtts" without a port gives 8883 and
        // "mqtt" 1883, while the WebSocket branch above uses the web ports 443 and 80.
        target.port = parts->port.value_or(target.secure ? 8883 : 1883);
    }
    return target;
}

std::optional<std::string> mqttClientID(const ResolvedConnection& connection, const MQTTConnect& connect)
{
    const MQTTSettings settings(connection.options);
    // An identifier is left to the tool when it is empty, or when the setting is still the default
    // and the session starts clean. Without a clean start it must be written, because the broker
    // finds a stored session by its client identifier.
    if (connect.clientID.empty() || (settings.clientID == MQTTSettings::defaultClientID && connect.cleanStart))
        return std::nullopt;
    return connect.clientID;
}

bool hasMessageProperties(const MQTTPublish& publish)
{
    return publish.contentType || publish.responseTopic || publish.correlationData || publish.messageExpiry
        || !publish.userProperties.empty();
}

// Makes up to two commands, a subscriber and a publisher, because mosquitto has a separate program
// for each. Options of the connection itself are collected once in `common` and copied into both,
// while session options go to the subscriber alone.
std::string mosquittoText(const ResolvedConnection& connection, const Outgoing& message, bool binary)
{
    using KelvorPlatform::tr;
    const auto target = mqttTarget(connection);
    // This guard also covers the dereference of connection.mqtt just below. A connection without
    // MQTT data gets the same message as a bad address.
    if (!connection.mqtt || !target)
        return invalidAddress(connection);
    const MQTTConnect& connect = *connection.mqtt;

    std::vector<std::string> common;
    std::vector<std::string> topNotes;
    // A WebSocket target is passed as one URL, since a host and a port alone would lose the scheme
    // and the path.
    if (target->webSocket)
        common.push_back("-L " + shellQuoted(target->url));
    else {
        const std::string host = target->host.find(':') != std::string::npos ? "[" + target->host + "]" : target->host;
        common.push_back("-h " + shellQuoted(host) + " -p " + std::to_string(target->port));
    }
    if (target->secure) {
        // This option switches TLS on as well as choosing the system's certificate authorities.
        common.push_back("--tls-use-os-certs");
        if (mqttVerificationOff(connection, *target)) {
            common.push_back("--insecure");
            topNotes.push_back(tr("--insecure skips only the server name: mosquitto still checks the certificate (add --cafile with the server's CA)."));
        }
    }
    common.push_back("-V " + version(connect, "5", "311"));
    if (connect.username)
        common.push_back("-u " + shellQuoted(*connect.username));
    if (connect.password)
        common.push_back("-P " + shellQuoted(*connect.password));
    // 60 seconds is the default of the mosquitto clients, so only another value is written.
    if (connect.keepAlive != 60)
        common.push_back("-k " + std::to_string(connect.keepAlive));

    std::vector<std::string> blocks;
    if (!connect.subscriptions.empty()) {
        std::vector<std::string> parts {"mosquitto_sub"};
        parts.insert(parts.end(), common.begin(), common.end());
        // The identifier is not among the common options because a broker drops the older of two
        // clients that connect with the same one. A publisher using it would cut off the running
        // subscriber.
        if (const auto id = mqttClientID(connection, connect))
            parts.push_back("-i " + shellQuoted(*id));
        if (!connect.cleanStart)
            parts.push_back("-c");
        // Session expiry exists only in MQTT 5. It is left out just for a clean start with expiry
        // 0. Without a clean start even 0 is written, giving "-c" and "-x 0", because
        // mosquitto_sub otherwise picks a long expiry of its own for a kept session.
        if (connect.version == MQTT::Version::v5 && !(connect.cleanStart && connect.sessionExpiry == 0))
            parts.push_back("-x " + std::to_string(connect.sessionExpiry));
        // The will goes to the subscriber, the client that stays connected. QoS 0 and no retain
        // flag are the defaults and are not spelled out.
        if (const auto& will = connect.will) {
            std::string part = "--will-topic " + shellQuoted(will->topic) + " --will-payload " + shellQuoted(utf8Text(will->payload));
            if (will->qos > 0)
                part += " --will-qos " + std::to_string(will->qos);
            if (will->retain)
                part += " --will-retain";
            parts.push_back(part);
        }
        // The set shows whether the topics differ in QoS, and `highest` is the value used. QoS 0,
        // 1 and 1 give two levels, so the command gets "-q 1" and the note about the shared level.
        std::set<int> levels;
        int highest = 0;
        for (const auto& subscription : connect.subscriptions) {
            parts.push_back("-t " + shellQuoted(subscription.filter));
            levels.insert(subscription.qos);
            highest = std::max(highest, subscription.qos);
        }
        if (highest > 0)
            parts.push_back("-q " + std::to_string(highest));
        // With -v the topic is printed before each payload, which tells messages of several
        // filters apart.
        parts.push_back("-v");
        std::vector<std::string> notes {tr("Receive: keep this running.")};
        if (levels.size() >= 2)
            notes.push_back(tr("mosquitto_sub takes one QoS for every topic: here the highest."));
        blocks.push_back(shellComments(notes) + commandLine(parts));
    }
    // The reason takes the publisher's place as a comment. It counts as a block, so the hint for
    // an empty result does not appear.
    if (const auto* problem = std::get_if<Problem>(&message))
        blocks.push_back("# " + tr("Not sent: ") + commentText(problem->reason));
    else if (const auto* publish = publishOf(message)) {
        std::vector<std::string> parts {"mosquitto_pub"};
        parts.insert(parts.end(), common.begin(), common.end());
        parts.push_back("-t " + shellQuoted(publish->topic));
        if (publish->qos >= 1)
            parts.push_back("-q " + std::to_string(publish->qos));
        if (publish->retain)
            parts.push_back("-r");
        if (publish->contentType)
            parts.push_back("-D PUBLISH content-type " + shellQuoted(*publish->contentType));
        if (publish->responseTopic)
            parts.push_back("-D PUBLISH response-topic " + shellQuoted(*publish->responseTopic));
        if (publish->correlationData)
            parts.push_back("-D PUBLISH correlation-data " + shellQuoted(utf8Text(*publish->correlationData)));
        if (publish->messageExpiry)
            parts.push_back("-D PUBLISH message-expiry-interval " + std::to_string(*publish->messageExpiry));
        // The option takes name and value as two arguments, so each is quoted by itself. A
        // repeated name simply gives a repeated option.
        for (const auto& property : publish->userProperties)
            parts.push_back("-D PUBLISH user-property " + shellQuoted(property.name) + " " + shellQuoted(property.value));
        std::string prefix;
        // Bytes that cannot be written as text travel as hexadecimal digits, which xxd turns back
        // into bytes. With -s mosquitto_pub reads its whole standard input as a single message.
        if (!writtenAsText(publish->payload, binary)) {
            parts.push_back("-s");
            prefix = "printf '%s' " + shellQuoted(hexText(publish->payload)) + " | xxd -r -p | ";
        } else if (publish->payload.empty())
            parts.push_back("-n");
        else
            parts.push_back("-m " + shellQuoted(utf8Text(publish->payload)));
        // The heading is needed only when a subscriber comes first, since that command keeps its
        // terminal busy. The prefix stands directly before the command because it feeds it through
        // a pipe.
        blocks.push_back((blocks.empty() ? "" : "# " + tr("Send, from another terminal.") + "\n") + prefix + commandLine(parts));
    }
    if (blocks.empty())
        return "# " + tr("Switch on a topic or write a message to see the commands.");
    // Notes on shared options appear once above both commands.
    std::string text = shellComments(topNotes);
    for (std::size_t i = 0; i < blocks.size(); ++i)
        text += (i ? "\n\n" : "") + blocks[i];
    return text;
}

// Writes one script in which a single client both subscribes and publishes. Connection options are
// collected first, mostly leaving out values that match mqtt.js defaults, and then become the
// second argument of connect().
std::string nodeMQTTText(const ResolvedConnection& connection, const Outgoing& message, bool binary)
{
    const auto target = mqttTarget(connection);
    if (!connection.mqtt || !target)
        return invalidAddress(connection);
    const MQTTConnect& connect = *connection.mqtt;
    // mqtt.js names MQTT 3.1.1 by its protocol level, which is 4.
    std::vector<std::string> options {"protocolVersion: " + version(connect, "5", "4")};
    if (const auto id = mqttClientID(connection, connect))
        options.push_back("clientId: " + jsonStringLiteral(*id));
    if (!connect.cleanStart)
        options.push_back("clean: false");
    if (connect.keepAlive != 60)
        options.push_back("keepalive: " + std::to_string(connect.keepAlive));
    if (connect.username)
        options.push_back("username: " + jsonStringLiteral(*connect.username));
    if (connect.password)
        options.push_back("password: " + jsonStringLiteral(*connect.password));
    if (const auto& will = connect.will) {
        std::vector<std::string> pieces {"topic: " + jsonStringLiteral(will->topic), "payload: " + jsonStringLiteral(utf8Text(will->payload))};
        if (will->qos > 0)
            pieces.push_back("qos: " + std::to_string(will->qos));
        if (will->retain)
            pieces.push_back("retain: true");
        options.push_back("will: { " + TextScan::join(pieces, ", ") + " }");
    }
    // In MQTT 5 an absent session expiry means the same as 0, so 0 needs no entry.
    if (connect.version == MQTT::Version::v5 && connect.sessionExpiry != 0)
        options.push_back("properties: { sessionExpiryInterval: " + std::to_string(connect.sessionExpiry) + " }");
    if (mqttVerificationOff(connection, *target))
        options.push_back("rejectUnauthorized: false");

    // The URL carries scheme, port and path, so a WebSocket needs no option of its own here. The
    // subscribe and publish lines added below belong inside the connect handler opened at the end
    // of this list.
    std::vector<std::string> lines {"// npm install mqtt", "import mqtt from \"mqtt\";", "",
                                    "const client = mqtt.connect(" + jsonStringLiteral(target->url) + ", " + jsObjectLiteral(options, 0) + ");", "",
                                    "client.on(\"connect\", async () => {"};
    // Subscribing is awaited before the publish, so the client can receive its own message if a
    // filter matches. Unlike mosquitto_sub, every filter keeps its own QoS.
    if (!connect.subscriptions.empty()) {
        std::vector<std::string> pieces;
        for (const auto& subscription : connect.subscriptions)
            pieces.push_back(jsonStringLiteral(subscription.filter) + ": { qos: " + std::to_string(subscription.qos) + " }");
        lines.push_back("  await client.subscribeAsync({ " + TextScan::join(pieces, ", ") + " });");
    }
    if (const auto* problem = std::get_if<Problem>(&message))
        lines.push_back("  // Not sent: " + commentText(problem->reason));
    else if (const auto* publish = publishOf(message)) {
        // A payload that is not text becomes a Buffer made from hexadecimal digits, because a
        // JavaScript string would be encoded as UTF-8 and change the bytes.
        const std::string payload = writtenAsText(publish->payload, binary)
            ? jsonStringLiteral(utf8Text(publish->payload))
            : "Buffer.from(" + jsonStringLiteral(hexText(publish->payload)) + ", \"hex\")";
        // QoS is written even when it is 0, so the options object is never empty.
        std::vector<std::string> publishOptions {"qos: " + std::to_string(publish->qos)};
        if (publish->retain)
            publishOptions.push_back("retain: true");
        if (hasMessageProperties(*publish)) {
            std::vector<std::string> properties;
            if (publish->contentType)
                properties.push_back("contentType: " + jsonStringLiteral(*publish->contentType));
            if (publish->responseTopic)
                properties.push_back("responseTopic: " + jsonStringLiteral(*publish->responseTopic));
            if (publish->correlationData)
                properties.push_back("correlationData: Buffer.from(" + jsonStringLiteral(utf8Text(*publish->correlationData)) + ")");
            if (publish->messageExpiry)
                properties.push_back("messageExpiryInterval: " + std::to_string(*publish->messageExpiry));
            if (!publish->userProperties.empty()) {
                // Equal names make one key with a list of values, in order of first appearance.
                std::vector<std::pair<std::string, std::vector<std::string>>> groups;
                for (const auto& property : publish->userProperties) {
                    // A linear search in a vector keeps the order of first appearance, which a
                    // sorted map would lose. The properties a=1, b=2, a=3 become "a" with the list
                    // "1", "3" and then "b" with the plain string "2".
                    auto group = std::find_if(groups.begin(), groups.end(), [&](const auto& g) { return g.first == property.name; });
                    if (group == groups.end())
                        groups.push_back({property.name, {property.value}});
                    else
                        group->second.push_back(property.value);
                }
                std::vector<std::string> pieces;
                for (const auto& [name, values] : groups) {
                    std::vector<std::string> literals;
                    for (const auto& value : values)
                        literals.push_back(jsonStringLiteral(value));
                    // A single value is written as a plain string, and only a repeated name gets
                    // an array.
                    pieces.push_back(jsonStringLiteral(name) + ": "
                                     + (literals.size() == 1 ? literals.front() : "[" + TextScan::join(literals, ", ") + "]"));
                }
                properties.push_back("userProperties: { " + TextScan::join(pieces, ", ") + " }");
            }
            publishOptions.push_back("properties: " + jsObjectLiteral(properties, 2));
        }
        lines.push_back("  await client.publishAsync(" + jsonStringLiteral(publish->topic) + ", " + payload + ", "
                        + jsObjectLiteral(publishOptions, 1) + ");");
    }
    // Closes the connect handler. The two handlers that follow stay outside it, because mqtt.js
    // raises "connect" again after a reconnect and would otherwise register them once more each
    // time.
    lines.push_back("});");
    lines.push_back("client.on(\"message\", (topic, payload) => console.log(topic, payload.toString()));");
    lines.push_back("client.on(\"error\", (error) => console.error(error.message));");
    return joinLines(lines);
}

// Writes the script in the order Python needs: imports, the two callbacks, the client with its
// settings, then connect() and the loop. What depends on the protocol version is settled in the
// flags at the top, and the lines below follow them.
std::string pythonPahoText(const ResolvedConnection& connection, const Outgoing& message, bool binary)
{
    const auto target = mqttTarget(connection);
    if (!connection.mqtt || !target)
        return invalidAddress(connection);
    const MQTTConnect& connect = *connection.mqtt;
    const bool v5 = connect.version == MQTT::Version::v5;
    const MQTTPublish* publish = publishOf(message);
    // Message properties exist only in MQTT 5, so for 3.1.1 they are left out of this script.
    const bool messageProperties = v5 && publish && hasMessageProperties(*publish);
    // The imports of Properties and PacketTypes serve two separate uses, the published message and
    // the session expiry at connect, so either one brings them in.
    const bool propertiesNeeded = v5 && (messageProperties || connect.sessionExpiry != 0);
    const bool insecure = mqttVerificationOff(connection, *target);

    std::vector<std::string> lines {"# pip install paho-mqtt"};
    if (insecure)
        lines.push_back("import ssl");
    lines.push_back("import paho.mqtt.client as mqtt");
    if (propertiesNeeded) {
        lines.push_back("from paho.mqtt.packettypes import PacketTypes");
        lines.push_back("from paho.mqtt.properties import Properties");
    }
    // These five parameters belong to version 2 of paho's callback interface and must match the
    // CallbackAPIVersion passed to the client below. They hold for MQTT 3.1.1 as well.
    lines.insert(lines.end(), {"", "", "def on_connect(client, userdata, flags, reason_code, properties):", "    print(\"Connected:\", reason_code)"});
    if (!connect.subscriptions.empty()) {
        std::vector<std::string> pieces;
        // paho takes a list of pairs of filter and QoS, so one call covers topics with different
        // levels.
        for (const auto& subscription : connect.subscriptions)
            pieces.push_back("(" + jsonStringLiteral(subscription.filter) + ", " + std::to_string(subscription.qos) + ")");
        lines.push_back("    client.subscribe([" + TextScan::join(pieces, ", ") + "])");
    }
    if (const auto* problem = std::get_if<Problem>(&message))
        lines.push_back("    # Not sent: " + commentText(problem->reason));
    else if (publish) {
        if (messageProperties) {
            lines.push_back("    message_properties = Properties(PacketTypes.PUBLISH)");
            if (publish->contentType)
                lines.push_back("    message_properties.ContentType = " + jsonStringLiteral(*publish->contentType));
            if (publish->responseTopic)
                lines.push_back("    message_properties.ResponseTopic = " + jsonStringLiteral(*publish->responseTopic));
            // Correlation data is binary in MQTT 5, so the script encodes the text to bytes.
            if (publish->correlationData)
                lines.push_back("    message_properties.CorrelationData = " + jsonStringLiteral(utf8Text(*publish->correlationData)) + ".encode()");
            if (publish->messageExpiry)
                lines.push_back("    message_properties.MessageExpiryInterval = " + std::to_string(*publish->messageExpiry));
            if (!publish->userProperties.empty()) {
                std::vector<std::string> pairs;
                // A list of pairs may repeat a name, so no grouping is needed here as it is for
                // mqtt.js.
                for (const auto& property : publish->userProperties)
                    pairs.push_back("(" + jsonStringLiteral(property.name) + ", " + jsonStringLiteral(property.value) + ")");
                lines.push_back("    message_properties.UserProperty = [" + TextScan::join(pairs, ", ") + "]");
            }
        }
        // Topic and payload are positional and must come first. The named arguments after them are
        // added only where they differ from paho's defaults.
        std::vector<std::string> arguments {jsonStringLiteral(publish->topic),
                                            writtenAsText(publish->payload, binary)
                                                ? jsonStringLiteral(utf8Text(publish->payload))
                                                : "bytes.fromhex(" + jsonStringLiteral(hexText(publish->payload)) + ")"};
        if (publish->qos >= 1)
            arguments.push_back("qos=" + std::to_string(publish->qos));
        if (publish->retain)
            arguments.push_back("retain=True");
        if (messageProperties)
            arguments.push_back("properties=message_properties");
        lines.push_back("    client.publish(" + TextScan::join(arguments, ", ") + ")");
    }
    // Received payloads may be any bytes, and errors="replace" lets the callback print them
    // without raising an exception on invalid UTF-8.
    lines.insert(lines.end(), {"", "", "def on_message(client, userdata, message):",
                               "    print(message.topic, message.payload.decode(errors=\"replace\"))", "", ""});
    std::vector<std::string> clientArguments {"mqtt.CallbackAPIVersion.VERSION2"};
    if (const auto id = mqttClientID(connection, connect))
        clientArguments.push_back("client_id=" + jsonStringLiteral(*id));
    // clean_session belongs to MQTT 3.1.1. For version 5 paho takes clean_start in connect()
    // instead, which is written further down.
    if (!v5 && !connect.cleanStart)
        clientArguments.push_back("clean_session=False");
    clientArguments.push_back(v5 ? "protocol=mqtt.MQTTv5" : "protocol=mqtt.MQTTv311");
    if (target->webSocket)
        clientArguments.push_back("transport=\"websockets\"");
    lines.push_back("client = mqtt.Client(" + TextScan::join(clientArguments, ", ") + ")");
    // connect() receives only a host and a port, so the WebSocket path is set separately. A path
    // that cannot be percent-decoded is used as it stands.
    if (target->webSocket)
        lines.push_back("client.ws_set_options(path=" + jsonStringLiteral(KelvorPlatform::percentDecoded(target->path).value_or(target->path)) + ")");
    if (insecure) {
        // tls_set has to come first, because tls_insecure_set raises an error without a TLS
        // context. CERT_NONE turns off the check of the certificate, and the second call the check
        // of the host name.
        lines.push_back("client.tls_set(cert_reqs=ssl.CERT_NONE)");
        lines.push_back("client.tls_insecure_set(True)");
    } else if (target->secure)
        lines.push_back("client.tls_set()");
    // One call sets both values, so a password alone is sent with an empty user name, and a user
    // name alone with None as the password.
    if (connect.username || connect.password)
        lines.push_back("client.username_pw_set(" + jsonStringLiteral(connect.username.value_or("")) + ", "
                        + (connect.password ? jsonStringLiteral(*connect.password) : "None") + ")");
    // The will is part of the connect packet, so it must be set before connect() is called.
    if (const auto& will = connect.will) {
        std::vector<std::string> arguments {jsonStringLiteral(will->topic), jsonStringLiteral(utf8Text(will->payload))};
        if (will->qos > 0)
            arguments.push_back("qos=" + std::to_string(will->qos));
        if (will->retain)
            arguments.push_back("retain=True");
        lines.push_back("client.will_set(" + TextScan::join(arguments, ", ") + ")");
    }
    lines.push_back("client.on_connect = on_connect");
    lines.push_back("client.on_message = on_message");
    // These properties are separate from message_properties, since paho ties each Properties
    // object to one packet type.
    if (v5 && connect.sessionExpiry != 0) {
        lines.push_back("connect_properties = Properties(PacketTypes.CONNECT)");
        lines.push_back("connect_properties.SessionExpiryInterval = " + std::to_string(connect.sessionExpiry));
    }
    // The host is passed without brackets, also for IPv6, because the port is an argument of its
    // own.
    std::vector<std::string> connectArguments {jsonStringLiteral(target->host), std::to_string(target->port)};
    if (connect.keepAlive != 60)
        connectArguments.push_back("keepalive=" + std::to_string(connect.keepAlive));
    // Written for both values, because paho's default asks for a clean start only on the first
    // successful connect and not on reconnects.
    if (v5)
        connectArguments.push_back(std::string("clean_start=") + (connect.cleanStart ? "True" : "False"));
    if (v5 && connect.sessionExpiry != 0)
        connectArguments.push_back("properties=connect_properties");
    lines.push_back("client.connect(" + TextScan::join(connectArguments, ", ") + ")");
    // loop_forever blocks while it handles the network traffic and runs the callbacks, so it has
    // to be the last line.
    lines.push_back("client.loop_forever()");
    return joinLines(lines);
}

} // namespace TrevixKit::ConnectionCodeGeneration
