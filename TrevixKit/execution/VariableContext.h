#pragma once
#include <TrevixKit/model/KeyValue.h>

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace TrevixKit {

// Every variable one send (or script run, or connection attempt) can see, and the one
// resolver of {{name}} references. Lookup order: local, data, environment, collection,
// globals, then the dynamic variables. Only switched-on rows count; of several rows with
// one key the last wins. A plain immutable value; any thread.
struct VariableContext {
    enum class Scope { local, data, environment, collection, global, dynamic };

    struct Found {
        std::string value;
        Scope scope;
        bool operator==(const Found&) const = default;
    };

    // One {{name}} reference: the name and the byte range [start, end) it covers in the
    // text, from the first "{" through the last "}".
    struct Reference {
        std::string name;
        std::size_t start = 0;
        std::size_t end = 0;
        bool operator==(const Reference&) const = default;
    };

    // Substitutions into one resolved text are capped, so that variables multiplying each
    // other ten levels deep cannot exhaust memory or time; past either cap references stay
    // as written.
    static constexpr std::size_t maxSubstitutedBytes = 32 * 1024 * 1024;
    static constexpr std::size_t maxSubstitutions = 100'000;

    std::vector<KeyValue> globals;
    std::vector<KeyValue> collection;
    std::vector<KeyValue> environment;
    std::map<std::string, std::string> data;
    std::map<std::string, std::string> local;

    static std::string_view rawValue(Scope);
    static std::optional<Scope> scope(std::string_view rawValue);

    // A hit may hold the empty text; a dynamic name gives the empty text with scope dynamic.
    std::optional<Found> lookup(std::string_view name) const;
    // Only a name found in environment, collection or globals whose winning row has type
    // exactly "secret".
    bool isSecret(std::string_view name) const;
    // The text with its references replaced: the top text and nine further levels of
    // values. Unknown references stay as written. Never fails.
    std::string resolve(std::string_view text, int depth = 0) const;
    // The references of a text in order; empty names are not listed.
    static std::vector<Reference> names(std::string_view text);

private:
    struct Budget {
        std::size_t bytes = maxSubstitutedBytes;
        std::size_t substitutions = maxSubstitutions;
    };
    void resolveInto(std::string& out, std::string_view text, int depth, Budget& budget) const;
};

} // namespace TrevixKit
