#pragma once
#include <TrevixKit/model/Collection.h>
#include <TrevixKit/model/Item.h>
#include <TrevixKit/v3/YAML.h>
#include <TrevixKit/v3/YAMLMapping.h>
#include <TrevixKit/v3/YAMLTree.h>

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

// Editing request and definition files of a Collection v3 folder key by key: only what the
// item changed (or the caller forces) is written, in the form the file already has. Pure;
// any thread. Failures are CollectionV3::WriteError.
namespace TrevixKit::CollectionV3 {

// The top-level keys of a file of a "$kind" ("definition" for definition files) in the order
// new keys are placed; empty for a kind outside the table.
const std::vector<std::string>& keyOrder(std::string_view kind);
// The changed fields (in the names of changedFields) an existing request file of a kind can
// take; empty for a kind outside the table.
const std::set<std::string>& editableFields(std::string_view kind);

// One file being edited: its tree, changed in place by every key write, its "$kind" and the
// keys written even when unchanged ("*": every key).
struct FileEdit {
    YAMLTree tree;
    std::string kind;
    std::set<std::string> forced;

    bool isForced(std::string_view key) const;
    // Whether a key is to be written: its value changed, or it is forced.
    bool isDue(std::string_view key, bool changed) const { return changed || isForced(key); }
    // Sets (none: removes) a top-level key, placed by the kind's key order.
    void set(std::string_view key, std::optional<YAMLTree> value);
    // The same at a path of one or two keys; the parent map of two is made when needed.
    void set(const std::vector<std::string>& path, std::optional<YAMLTree> value);

    // The editors take the comparable forms of the item as the file held it and as it is to be.
    void setName(const std::string& oldName, const std::string& newName, std::string_view fileName);
    // "url" and "queryParams" of HTTP, WebSocket and Socket.IO files.
    void editURL(const RequestURL& before, const RequestURL& after);
    void editHTTP(const Item& oldItem, const Item& newItem);
    void editGraphQL(const Item& oldItem, const Item& newItem);
    void editWebSocket(const Connection& oldConnection, const Connection& newConnection);
    void editMQTT(const Connection& oldConnection, const Connection& newConnection);
    void editGRPC(const Item& oldItem, const Item& newItem);
    void editScripts(const std::vector<Event>& oldEvents, const std::vector<Event>& newEvents);
    // Every setting of the kind's settings table that the file reads otherwise.
    void editConnectionSettings(const Connection& connection);
};

// Edits the tree from the item as the file last held it to the edited item; `fileName` is
// the name a file without "name" stands for. Refuses (notWritten) a changed field the kind
// has no place for, leaving the tree as it was.
void editRequest(const Item& oldItem, const Item& newItem, std::string_view fileName, FileEdit& edit);
// Name, description, authorization, scripts and, with `variables` (the collection's root
// definition), variables of a definition file. A missing name stands for `fileName`.
void editDefinition(const YAMLMapping::Definition& oldDefinition, const YAMLMapping::Definition& newDefinition,
                    std::string_view fileName, bool variables, FileEdit& edit);
// The fields in which a read-back definition file differs from the expected definition.
std::vector<std::string> definitionDifferences(const YAML& root, std::string_view fileName,
                                               const YAMLMapping::Definition& expected, bool variables);

// The new bytes of a request file for the item, or none when they would not change.
// `fileName` is the file's name (".request.yaml" is dropped for the name it stands for).
std::optional<std::string> editedRequestFile(const Item& item, std::string_view data, std::string_view fileName,
                                             const std::set<std::string>& forcing = {});
// The same for a folder's ".resources/definition.yaml" (its variables are not written) and the
// collection's root one (variables written); `fallbackName` is what a file without "name"
// stands for.
std::optional<std::string> editedFolderDefinition(const Item& folder, std::string_view data, std::string_view fallbackName);
std::optional<std::string> editedCollectionDefinition(const Collection& collection, std::string_view data,
                                                      std::string_view fallbackName);
// What a folder or the collection says in its definition file.
YAMLMapping::Definition definitionOf(const Item& folder);
YAMLMapping::Definition definitionOf(const Collection& collection);

} // namespace TrevixKit::CollectionV3
