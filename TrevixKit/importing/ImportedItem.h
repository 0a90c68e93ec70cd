#pragma once
#include <TrevixKit/model/Collection.h>
#include <TrevixKit/model/Item.h>
#include <TrevixKit/model/VariableEnvironment.h>

#include <string>
#include <variant>
#include <vector>

namespace TrevixKit {

// What an import gives the open space: a collection, a collection built from an OpenAPI
// document (with the reading issues that did not stop it), an environment, or one request.
struct ImportedItem {
    enum class Kind { collection, openAPI, environment, request };

    struct CollectionFile {
        Collection collection;
    };
    struct OpenAPI {
        Collection collection;
        std::vector<std::string> issues;
    };
    struct Environment {
        VariableEnvironment environment;
    };
    struct RequestItem {
        Item item;
    };

    std::variant<CollectionFile, OpenAPI, Environment, RequestItem> value;

    Kind kind() const { return static_cast<Kind>(value.index()); }
    // The payload of each case; nullptr for the others.
    const Collection* collection() const;   // the collection and the openAPI cases
    const std::vector<std::string>* issues() const;
    const VariableEnvironment* environment() const;
    const Item* request() const;
};

} // namespace TrevixKit
