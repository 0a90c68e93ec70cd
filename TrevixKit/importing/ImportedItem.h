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

    // A collection or an environment whose name the space already uses takes the name followed
    // by " 2", " 3" and so on, the first that is free, so two imports of one document can be
    // told apart. A request, which opens in a tab of its own, keeps its name.
    void nameApart(const std::vector<std::string>& collectionNames, const std::vector<std::string>& environmentNames);
    // The name itself when it is not among `taken` (compared as texts), else the first free
    // numbered form.
    static std::string freeName(const std::string& name, const std::vector<std::string>& taken);
};

} // namespace TrevixKit
