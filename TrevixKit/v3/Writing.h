#pragma once
#include <TrevixKit/connections/Connection.h>
#include <TrevixKit/model/Auth.h>
#include <TrevixKit/model/Event.h>
#include <TrevixKit/model/JSONValue.h>
#include <TrevixKit/model/KeyValue.h>
#include <TrevixKit/model/RequestBody.h>
#include <TrevixKit/v3/YAMLTree.h>

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Node builders the Collection v3 writers share. Each takes the old node of the same key, so
// a value that did not change keeps its node, and with it its quoting and style. Any thread.
namespace TrevixKit::CollectionV3 {

// The old node when it is a scalar whose text (empty when tagged null) is `text`, else a new
// string scalar.
YAMLTree textNode(std::string_view text, const YAMLTree* old);
// As textNode, but an empty text never adds a key: an absent node or one that is not a scalar
// is returned as it is (none stays none), an empty or null scalar is kept.
std::optional<YAMLTree> optionalStringScalar(std::string_view text, const YAMLTree* old);
// No description removes a non-empty scalar and keeps anything else; a description keeps a
// scalar with the same text, else is a new string scalar.
std::optional<YAMLTree> descriptionScalar(const std::optional<std::string>& description, const YAMLTree* old);

// A tree read as JSON: str-tagged scalars are strings, null-tagged null; "true"/"True"/"TRUE"
// and "false"/"False"/"FALSE" booleans; JSON-shaped number texts numbers; other scalars text.
JSONValue jsonValue(const YAMLTree& tree);
// A JSON value as a tree: booleans and nulls tagged as such, whole numbers below 10^15 in
// magnitude as int, other numbers as float, objects with their keys in ascending order. The
// old node is kept when it reads as the same value.
YAMLTree yamlValue(const JSONValue& value, const YAMLTree* old);

// The key/value rows of a node: a list row by row, a map as key to value text.
std::vector<KeyValue> rows(const YAMLTree* node);
// One row map, starting from the old one: "disabled"/"secret" written as "true" where needed.
YAMLTree variableRowTree(const KeyValue& row, const YAMLTree* old);
// The node of a row list: none removes the key. The map form {key: value} where every row is
// plain and the old node is a map (or absent, unless `listOnly`); else a list aligned with the
// old list.
std::optional<YAMLTree> rowsTree(const std::vector<KeyValue>& rows, const YAMLTree* old, bool listOnly);

// One form-data row map, starting from the old one: "type", "value", "src", "contentType",
// "description" and "disabled" written only where the row reads otherwise.
YAMLTree formDataRowTree(const KeyValue& row, const YAMLTree* old);
// The items of a form-data list aligned with the old items; old items that are not row maps
// stay where they were.
std::vector<YAMLTree> formRowsList(const std::vector<KeyValue>& rows, const std::vector<YAMLTree>& oldItems);
// A list item as a form-data row; none for an item that is not a map.
std::optional<KeyValue> formDataRow(const YAMLTree& item);

// ---- Sections of request files: each takes the new value and the node the file has under
// the key (none when absent) and returns the node to store (none removes the key).

// "body" by mode; a map whose "type" already says the mode keeps its other keys.
std::optional<YAMLTree> bodyTree(const RequestBody& body, const YAMLTree* old);
// "auth": credentials as a map when the keys differ and the file has no list, else a list.
std::optional<YAMLTree> authTree(const std::optional<Auth>& auth, const YAMLTree* old, bool hadAuth);
// "pathVariables": rows of the URL's ":name" segments replaced in file order, other rows kept.
std::optional<YAMLTree> pathVariablesTree(std::string_view url, const std::vector<KeyValue>& rows, const YAMLTree* old);
// "settings" of an HTTP request: the behaviour values (booleans and numbers) by name.
std::optional<YAMLTree> behaviorSettingsTree(const std::map<std::string, JSONValue>& values, const YAMLTree* old);
// The gRPC "url": the file's own node (none stays none) where it reads as the address, else
// without the scheme when the file's text has none.
std::optional<YAMLTree> grpcURLScalar(std::string_view raw, const YAMLTree* old, std::optional<bool> secure);
// "methodPath" in the form the file has: "/service/method", "service/method" or "service.method".
std::optional<YAMLTree> methodPathScalar(std::string_view service, std::string_view method, const YAMLTree* old);
// "lastWill" of an MQTT request; an empty will removes it.
std::optional<YAMLTree> lastWillTree(const MQTTWill& will, const YAMLTree* old);

// Readers of tree nodes.
// A scalar's text trimmed and read as a number: 0 to 2, fractions cut; 0 for anything else.
int qos(const YAMLTree* node);
MQTTWill lastWill(const YAMLTree& node);

// ---- Scripts, listened events and topics. A non-empty result is a list; an empty one
// removes a list that had entries and keeps anything else.

// Whether a script text is only white space: a file reads an entry with such code as no script.
bool isBlankScript(std::string_view code);
// "scripts" of a request file of `kind`. Throws WriteError (notWritten) for an event the kind
// has no place for.
std::optional<YAMLTree> requestScriptsTree(const std::vector<Event>& events, const YAMLTree* old, std::string_view kind);
// "scripts" of a definition file ("http:", "grpc:" and "graphql:" words). Throws WriteError.
std::optional<YAMLTree> definitionScriptsTree(const std::vector<Event>& events, const YAMLTree* old);
std::optional<YAMLTree> socketIOEventsTree(const std::vector<ListenedEvent>& events, const YAMLTree* old);
std::optional<YAMLTree> mqttTopicsTree(const std::vector<MQTTTopic>& topics, const YAMLTree* old);
YAMLTree socketIOEventTree(const ListenedEvent& event, const YAMLTree* old);
YAMLTree mqttTopicTree(const MQTTTopic& topic, const YAMLTree* old);
std::optional<ListenedEvent> socketIOEvent(const YAMLTree& item);
std::optional<MQTTTopic> mqttTopic(const YAMLTree& item);

// Whether (position, key) `a` goes before `b`: by the key's rank in `order` (keys outside it
// last), then by position.
bool keyOrderPrecedes(const std::pair<std::size_t, std::string>& a, const std::pair<std::size_t, std::string>& b,
                      const std::vector<std::string>& order);

} // namespace TrevixKit::CollectionV3
