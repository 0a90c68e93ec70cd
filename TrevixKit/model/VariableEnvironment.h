#pragma once
#include <TrevixKit/model/KeyValue.h>

#include <string>
#include <vector>

namespace TrevixKit {

// An environment the user can choose for sending, or the globals; its JSON form is the
// Postman environment file.
struct VariableEnvironment {
    std::string id;
    std::string name;
    std::vector<KeyValue> values;
    std::string scope = "environment";   // "environment" or "globals"

    VariableEnvironment() = default;
    VariableEnvironment(std::string name, std::vector<KeyValue> values, std::string id, std::string scope)
        : id(std::move(id)), name(std::move(name)), values(std::move(values)), scope(std::move(scope)) {}
    static VariableEnvironment globals(std::vector<KeyValue> values);

    // "values" is required; other members fall back to their defaults.
    static VariableEnvironment decode(const JSONValue&, const CodingOptions&);
    // With isExport, the export time and the exporting application are written too.
    JSONValue encode(const CodingOptions&) const;
    // The bytes of a space's environment file (the space-file flag set); throws the writer's error.
    std::string spaceFileData() const;

    bool operator==(const VariableEnvironment&) const = default;
};

} // namespace TrevixKit

template<>
struct std::hash<TrevixKit::VariableEnvironment> { std::size_t operator()(const TrevixKit::VariableEnvironment&) const noexcept; };
