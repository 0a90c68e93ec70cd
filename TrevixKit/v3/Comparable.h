#pragma once
#include <TrevixKit/model/Collection.h>
#include <TrevixKit/model/Item.h>
#include <TrevixKit/v3/YAML.h>
#include <TrevixKit/v3/YAMLMapping.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The comparable form of items: what a Collection v3 file gives back for an item, so that
// two versions are compared only in what the files hold. Pure; any thread.
namespace TrevixKit::CollectionV3 {

// The item as a v3 file would give it back: no id, order, children or saved responses,
// settled rows, authorization, events, body and connection.
Item comparable(const Item& item);
Item comparable(Item&& item);
YAMLMapping::Definition comparableDefinition(const YAMLMapping::Definition& definition);
std::optional<Auth> comparableAuth(const std::optional<Auth>& auth);
RequestBody comparableBody(const RequestBody& body);
RequestBody comparableBody(RequestBody&& body);
// Empty descriptions and content types as none; a type only when "secret".
std::vector<KeyValue> comparableRows(const std::vector<KeyValue>& rows);
// Stably by kind: prerequest, test, beforeInvoke, onIncomingMessage, afterResponse, others.
std::vector<Event> writtenEvents(const std::vector<Event>& events);
inline std::vector<Event> comparableEvents(const std::vector<Event>& events) { return writtenEvents(events); }

// The names of the differing fields of two comparable items, in declaration order: the
// item's own, then "request" or "request.<field>", then "connection" or "connection.<field>".
std::vector<std::string> changedFields(const Item& a, const Item& b);
std::vector<std::string> fieldDifferences(const Item& a, const Item& b, std::string_view prefix,
                                          const std::vector<std::string_view>& skipping);
std::vector<std::string> fieldDifferences(const Request& a, const Request& b, std::string_view prefix);
std::vector<std::string> fieldDifferences(const Connection& a, const Connection& b, std::string_view prefix);
std::vector<std::string> fieldDifferences(const YAMLMapping::Definition& a, const YAMLMapping::Definition& b,
                                          std::string_view prefix);

// The JSON bytes (space-file form) that stand for an item, a folder or the collection in
// field comparisons and merges; none when they can't be encoded.
std::optional<std::string> comparableData(const Item& item, std::string_view id);
std::optional<std::string> comparableData(const Collection& collection, std::string_view id);
// The same from one file's parsed root (a mapping).
std::optional<std::string> comparableRequest(const YAML& root, std::string_view name);
std::optional<std::string> comparableFolder(const YAML& root, std::string_view name);
std::optional<std::string> comparableCollection(const YAML& root);

} // namespace TrevixKit::CollectionV3
