#pragma once
#include <TrevixKit/model/Forward.h>
#include <platform/UUID.h>

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace TrevixKit {

// The one row type of the model: headers, query and path variables, form fields,
// variables of collections, folders and environments.
struct KeyValue {
    KelvorPlatform::UUID id = KelvorPlatform::UUID::random();   // in memory only
    std::string key;
    std::string value;
    std::optional<std::string> description;
    bool isEnabled = true;
    std::optional<std::string> type;          // "file", "secret" or any text kept as read
    std::optional<std::string> src;           // file path of a form-data file field
    std::optional<std::string> contentType;   // content type of a form-data part

    KeyValue() = default;
    KeyValue(std::string key, std::string value, std::optional<std::string> description = std::nullopt,
             bool isEnabled = true, std::optional<std::string> type = std::nullopt,
             std::optional<std::string> src = std::nullopt);

    bool isBlank() const;
    bool isFile() const { return type && *type == "file"; }
    bool isSecret() const { return type && *type == "secret"; }

    // Lenient: only a value that is not an object fails.
    static KeyValue decode(const JSONValue&, const CodingOptions&);
    JSONValue encode(const CodingOptions&) const;

    // The id does not count.
    bool operator==(const KeyValue&) const;
    // Every field the same bytes, the id aside: == takes a text typed again in another Unicode
    // form as the same, which is still a change to save.
    bool sameBytes(const KeyValue&) const;

    // Row-list operations. Keys compare exactly (canonically equal texts are equal).
    static std::vector<KeyValue> enabled(const std::vector<KeyValue>& rows);
    static std::optional<std::string> valueOf(std::string_view name, const std::vector<KeyValue>& rows);
    static std::map<std::string, std::string> dictionary(const std::vector<KeyValue>& rows);
    static void setValue(std::string value, std::string_view key, std::vector<KeyValue>& rows);
    static void removeAll(std::string_view key, std::vector<KeyValue>& rows);
    // Carries the effect of a script run (rows before and after it) into the target rows.
    static std::vector<KeyValue> applyChanges(const std::vector<KeyValue>& before,
                                              const std::vector<KeyValue>& after,
                                              std::vector<KeyValue> target);
};

// Decodes a whole list of rows; one bad row fails the list.
std::vector<KeyValue> decodeRows(const JSONValue&, const CodingOptions&);
JSONValue encodeRows(const std::vector<KeyValue>&, const CodingOptions&);

} // namespace TrevixKit

template<>
struct std::hash<TrevixKit::KeyValue> {
    std::size_t operator()(const TrevixKit::KeyValue&) const noexcept;
};
