/*
 * Checks the table that links connection settings to key paths in request files, in both
 * directions. The helper fromYAML reads a text into settings, and written turns settings into file
 * values and picks out one path. The two sides use different units, seconds against milliseconds
 * and mebibytes against bytes, so many cases check conversion, rounding and limits. The last check
 * writes settings and reads them back.
 */
#include "V3Support.h"

#include <TrevixKit/v3/CollectionV3.h>

using namespace TrevixKit;
using Kind = Connection::Kind;
using Settings = std::map<std::string, JSONValue>;
using V3Test::yaml;

namespace {

// The settings function drives the reading: it calls back with a path and a conversion, and the
// lambda looks these up in the parsed root.
Settings fromYAML(Kind kind, std::string_view text)
{
    const YAML root = yaml(text);
    return CollectionV3::settings(kind, [&](const std::vector<std::string>& path, CollectionV3::SettingConversion conversion) {
        return CollectionV3::settingValue(root, path, conversion);
    });
}

// No value means that the path was not written at all, which the tests must tell apart from a
// written 0.
std::optional<JSONValue> written(Kind kind, const Settings& settings, std::vector<std::string> path)
{
    const auto values = CollectionV3::fileValues(kind, settings);
    const auto found = values.find(path);
    return found == values.end() ? std::nullopt : std::optional<JSONValue>(found->second);
}

} // namespace

TEST(V3SettingsTable, ReadsFromRequestFiles)
{
    struct Row { Kind kind; std::string_view text; Settings expected; };
    // A retry count of 0 or less gives reconnect false, while 4 gives only the number of tries.
    // Sizes divide by 1048576, so 2097152 gives 2, and a size of 0 gives no setting. Padding
    // around a number is fine but a unit is not: "5000ms" is dropped. FALSE and 'On' are accepted
    // in any case, but '1' is not a boolean here.
    const Row rows[] = {
        {Kind::websocket, "settings:\n  retryCount: 0\n", {{"reconnect", false}}},
        {Kind::websocket, "settings:\n  retryCount: -3\n", {{"reconnect", false}}},
        {Kind::websocket, "settings:\n  retryCount: 4\n", {{"reconnectTries", 4}}},
        {Kind::websocket, "settings:\n  handshakeTimeout: 2500\n  maxPayload: 0\n", {{"handshakeTimeout", 2.5}}},
        {Kind::websocket, "settings:\n  maxPayload: 1048576\n  retryDelay: '  5000 '\n", {{"maxMessageSize", 1}, {"reconnectDelay", 5}}},
        {Kind::websocket, "settings:\n  retryDelay: 5000ms\n", {}},
        {Kind::mqtt, "version: 3\nclientId: ''\n", {}},
        {Kind::mqtt, "version: 5\nproperties:\n  sessionExpiryInterval: 30\n", {{"version", "5"}, {"sessionExpiry", 30}}},
        {Kind::mqtt, "settings:\n  strictSSL: FALSE\n", {{"verifyTLS", false}}},
        {Kind::grpc, "settings:\n  strictSSL: 'On'\n  maxResponseMessageSize: 2097152\n", {{"verifyTLS", true}, {"maxMessageSize", 2}}},
        {Kind::grpc, "settings:\n  strictSSL: '1'\n", {}},
        {Kind::socketio, "settings:\n  path: ''\n", {}},
        {Kind::socketio, "settings: [a, b]\n", {}},
    };
    for (const auto& [kind, text, expected] : rows) {
        SCOPED_TRACE(std::string(text));
        EXPECT_EQ(fromYAML(kind, text), expected);
    }
}

TEST(V3SettingsTable, WritesFileValues)
{
    const std::vector<std::string> retry = {"settings", "retryCount"};
    struct Row { Settings settings; std::optional<JSONValue> expected; };
    // Switching reconnect off wins over the 7 tries and writes 0. Otherwise tries are rounded and
    // held within 1 to 10000: 2.5 gives 3, and 0.4 is raised to 1 because 0 would read back as
    // reconnecting switched off. With reconnect true and no count, nothing is written.
    const Row tries[] = {
        {{{"reconnect", false}, {"reconnectTries", 7}}, 0},
        {{{"reconnect", false}}, 0},
        {{{"reconnectTries", 0.4}}, 1},
        {{{"reconnectTries", 2.5}}, 3},
        {{{"reconnectTries", 12000}}, 10000},
        {{{"reconnect", true}}, std::nullopt},
    };
    for (const auto& [settings, expected] : tries)
        EXPECT_EQ(written(Kind::websocket, settings, retry), expected);

    const std::vector<std::string> handshake = {"settings", "handshakeTimeout"};
    // Seconds are multiplied by 1000. A duration of 0.0001 s is 0.1 ms and goes up to 1, so it
    // does not turn into 0. A negative one becomes 0, and 40000000 s is capped at 31536000000 ms,
    // which is 365 days.
    const std::pair<double, double> durations[] = {{10, 10000}, {0, 0}, {-1, 0}, {0.0001, 1}, {40000000, 31536000000.0}};
    for (const auto& [seconds, ms] : durations)
        EXPECT_EQ(written(Kind::websocket, {{"handshakeTimeout", seconds}}, handshake), JSONValue(ms)) << seconds;

    const std::vector<std::string> payload = {"settings", "maxPayload"};
    // 16 times 1048576 is 16777216. The size 5000 would be 5242880000 and is capped at 4294967296,
    // or 4096 units. A size of 0 is left out, unlike a handshake timeout of 0, which is written.
    EXPECT_EQ(written(Kind::websocket, {{"maxMessageSize", 16}}, payload), JSONValue(16777216));
    EXPECT_EQ(written(Kind::websocket, {{"maxMessageSize", 5000}}, payload), JSONValue(4294967296.0));
    EXPECT_EQ(written(Kind::websocket, {{"maxMessageSize", 0}}, payload), std::nullopt);

    const std::vector<std::string> keepAlive = {"settings", "keepAlive"};
    // Keep-alive uses the same unit on both sides, so 60 stays 60; only the range 0 to 4294967295
    // is enforced.
    EXPECT_EQ(written(Kind::mqtt, {{"keepAlive", 60}}, keepAlive), JSONValue(60));
    EXPECT_EQ(written(Kind::mqtt, {{"keepAlive", -5}}, keepAlive), JSONValue(0));
    EXPECT_EQ(written(Kind::mqtt, {{"keepAlive", 5000000000.0}}, keepAlive), JSONValue(4294967295.0));
    EXPECT_EQ(written(Kind::mqtt, {{"sessionExpiry", 9}}, {"properties", "sessionExpiryInterval"}), JSONValue(9));
    // The setting holds a version name and the file a protocol number, so "3.1.1" is written as 4.
    // The text "4" is not such a name and writes nothing.
    EXPECT_EQ(written(Kind::mqtt, {{"version", "3.1.1"}}, {"version"}), JSONValue(4));
    EXPECT_EQ(written(Kind::mqtt, {{"version", "5"}}, {"version"}), JSONValue(5));
    EXPECT_EQ(written(Kind::mqtt, {{"version", "4"}}, {"version"}), std::nullopt);

    // Settings no row covers are never written.
    EXPECT_TRUE(CollectionV3::fileValues(Kind::grpc, {{"deadline", 5}}).empty());
    EXPECT_TRUE(CollectionV3::fileValues(Kind::websocket, {{"pingInterval", 5}}).empty());
    EXPECT_FALSE(CollectionV3::coveredSettings(Kind::grpc).contains("deadline"));
    EXPECT_FALSE(CollectionV3::coveredSettings(Kind::websocket).contains("pingInterval"));
    // The whole set is compared, so adding or removing a Socket.IO row in the table means changing
    // this list too.
    EXPECT_EQ(CollectionV3::coveredSettings(Kind::socketio),
              (std::set<std::string> {"handshakePath", "handshakeTimeout", "reconnectTries", "reconnect", "reconnectDelay", "verifyTLS"}));

    // Written and read back: whole milliseconds, bytes and tries.
    const Settings settings = {{"handshakeTimeout", 1.0004}, {"maxMessageSize", 1.5}, {"reconnectTries", 3.4}, {"verifyTLS", false}};
    const Settings back = {{"handshakeTimeout", 1.0}, {"maxMessageSize", 1.5}, {"reconnectTries", 3}, {"verifyTLS", false}};
    // The map from fileValues goes straight into settings, so this checks the two conversions
    // against each other without any YAML text in between.
    EXPECT_EQ(CollectionV3::settings(Kind::websocket, CollectionV3::fileValues(Kind::websocket, settings)), back);
}
