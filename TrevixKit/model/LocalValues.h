#pragma once
#include <TrevixKit/model/KeyValue.h>

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace TrevixKit {

// This computer's values of shared variables, and the variables it switches on although
// the shared file keeps them off; kept outside the shared files. No owner entry is ever
// left empty.
struct LocalValues {
    using Values = std::map<std::string, std::string>;
    std::map<std::string, Values> values;                     // owner -> name -> value
    std::map<std::string, std::vector<std::string>> switchedOn;   // owner -> names

    LocalValues() = default;
    LocalValues(std::map<std::string, Values> values, std::map<std::string, std::vector<std::string>> switchedOn)
        : values(std::move(values)), switchedOn(std::move(switchedOn)) {}

    static std::string collectionOwner(std::string_view collectionID) { return "collection:" + std::string(collectionID); }

    Values valuesFor(std::string_view owner) const;
    void setValues(Values map, std::string_view owner);   // an empty map removes the owner

    // The shared rows with this computer's adjustments laid over them.
    std::vector<KeyValue> overlay(std::vector<KeyValue> rows, std::string_view owner, bool keepingSecrets) const;
    // Splits rows changed after an overlay back into local values and the shared rows.
    void split(const std::vector<KeyValue>& rows, std::vector<KeyValue>& shared, std::string_view owner, bool keepingSecrets);
    void forget(std::string_view name, std::string_view owner);

    static LocalValues decode(const JSONValue&, const CodingOptions&);
    JSONValue encode(const CodingOptions&) const;
    // The bytes of "values.json" (the space-file flag set); throws the writer's error.
    std::string spaceFileData() const;

    bool operator==(const LocalValues&) const = default;
};

} // namespace TrevixKit
