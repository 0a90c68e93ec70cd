/*
 * Checks the form of CollectionV3::settings that reads a single key path from a tree node, with
 * all cases using the WebSocket kind. The result is a map holding the matching setting, or an
 * empty map when the path is unknown or the node has no usable value.
 */
#include "V3Support.h"

#include <TrevixKit/v3/CollectionV3.h>
#include <TrevixKit/v3/YAMLTree.h>

using namespace TrevixKit;
namespace CollectionV3 = TrevixKit::CollectionV3;

TEST(V3SettingsTable, OneKeyPathReadFromATreeValue)
{
    using Settings = std::map<std::string, JSONValue>;
    const auto kind = Connection::Kind::websocket;
    const std::vector<std::string> timeout {"settings", "handshakeTimeout"};
    const std::vector<std::string> retries {"settings", "retryCount"};
    const std::vector<std::string> strict {"settings", "strictSSL"};
    struct Row {
        const char* name;
        std::vector<std::string> path;
        std::optional<YAMLTree> value;
        Settings expected;
    };
    // File values are milliseconds and settings are seconds, so 2500 gives 2.5, and the quoted "
    // 1000 " is trimmed and gives 1.0. A null or a map must not read as zero. A retry count of 0
    // sets a different key, reconnect, to false.
    const Row rows[] = {
        {"milliseconds to seconds", timeout, YAMLTree::scalar("2500", YAMLTree::intTag), {{"handshakeTimeout", JSONValue(2.5)}}},
        {"a quoted number still reads", timeout, YAMLTree::str(" 1000 "), {{"handshakeTimeout", JSONValue(1.0)}}},
        {"no value at the path", timeout, std::nullopt, {}},
        {"a null scalar", timeout, YAMLTree::scalar("", YAMLTree::nullTag), {}},
        {"a map", timeout, YAMLTree::map(), {}},
        {"zero tries turn reconnecting off", retries, YAMLTree::scalar("0", YAMLTree::intTag), {{"reconnect", JSONValue(false)}}},
        {"yes is true", strict, YAMLTree::str("yes"), {{"verifyTLS", JSONValue(true)}}},
        {"a path no row has", {"settings", "other"}, YAMLTree::scalar("1", YAMLTree::intTag), {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // A null pointer stands for a path without a node, which is a separate case from a node
        // holding null.
        EXPECT_EQ(CollectionV3::settings(kind, row.path, row.value ? &*row.value : nullptr), row.expected);
    }
}
