#pragma once
#include <TrevixKit/model/JSONValue.h>
#include <TrevixKit/model/KeyValue.h>
#include <TrevixKit/v3/YAMLTree.h>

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

// Whether (position, key) `a` goes before `b`: by the key's rank in `order` (keys outside it
// last), then by position.
bool keyOrderPrecedes(const std::pair<std::size_t, std::string>& a, const std::pair<std::size_t, std::string>& b,
                      const std::vector<std::string>& order);

} // namespace TrevixKit::CollectionV3
