#pragma once
#include <TrevixKit/connections/Connection.h>
#include <TrevixKit/model/Collection.h>
#include <TrevixKit/model/Item.h>
#include <TrevixKit/v3/CollectionV3.h>
#include <TrevixKit/v3/YAML.h>
#include <TrevixKit/v3/YAMLTree.h>

#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace TrevixKit {

struct EditedFile;

namespace CollectionV3 {

// Path relative to the collection folder to new bytes, or to none: delete the file.
using ChangeMap = std::map<std::string, std::optional<std::string>>;

// Order keys for a list: the keys that exist stay when they are finite and rising (or equal,
// with `allowingEqual`), each run of missing ones is filled between its neighbours, by 1000
// past the last; otherwise, or when a gap is too small, every entry is renumbered 1000, 2000...
std::vector<double> fillOrders(const std::vector<std::optional<double>>& orders, bool allowingEqual);

// The list under a Socket.IO message's "args": old entries kept where their argument stayed,
// changed ones edited in place (other keys kept), new ones with "content" and "contentType".
std::vector<YAMLTree> argumentsNode(const std::vector<MessageArgument>& arguments, const std::vector<YAMLTree>& oldItems);

} // namespace CollectionV3

// Brings the saved messages of a WebSocket, Socket.IO or MQTT request in line with its
// connection: inline under the request file's "messages" when that is a list, else one
// ".message.yaml" file per message in the messages folder. Works on bytes in memory only;
// every result is read back before it counts. Throws CollectionV3::WriteError. Any thread.
struct MessagesWriter {
    // A message file found in the messages folder.
    struct Saved {
        std::string fileName;                // without its folder
        std::string data;
        std::optional<YAMLTree> tree;        // none: the patch doesn't edit the file
        ConnectionMessage message;           // in its stored form
        double order = 0;                    // +infinity without a number
    };

    Connection connection;
    std::string path;   // of the request file, relative to the collection folder
    CollectionV3::FolderFiles files;

    // Changes the request file's bytes (a "messages" key set or removed, an inline list edited)
    // and adds the message files to write or delete to `changes`.
    void write(std::string& requestData, CollectionV3::ChangeMap& changes) const;

    // The readable message files of a folder, by order then name.
    static std::vector<Saved> saved(std::string_view folder, const CollectionV3::FolderFiles& files, Connection::Kind kind);
    // The mapping of one message: `old` (the file's own) kept where it still says the same.
    YAMLTree messageTree(const ConnectionMessage& message, const YAMLTree* old, const ConnectionMessage* oldMessage,
                         std::string_view stem, double order) const;
    static YAMLTree contentTypeNode(ConnectionMessage::Format format, ConnectionMessage::Encoding encoding, const YAMLTree* old);
    static std::optional<YAMLTree> propertiesNode(const MQTTMessageProperties& properties, const YAMLTree* old);
    // "messages" when the request file's inline list reads as other messages than expected.
    std::vector<std::string> listDifferences(const YAML& root, const std::vector<ConnectionMessage>& expected) const;

private:
    std::vector<ConnectionMessage> storedMessages() const;
    void writeFiles(const std::vector<ConnectionMessage>& messages, const std::vector<Saved>& saved, std::string_view folder,
                    CollectionV3::ChangeMap& changes) const;
    void writeList(const std::vector<ConnectionMessage>& messages, const EditedFile& file, std::string& requestData) const;
};

} // namespace TrevixKit

namespace TrevixKit::CollectionV3 {

// ---- Item files. New files start from a small skeleton and go through the same edit as
// existing ones, with every key forced. Throw WriteError; the files given are never changed.

// The change map of an existing request file (absent from it: unreadable, "there’s no file at
// <path>") and of its saved messages; empty when nothing changes.
ChangeMap editRequestFile(const Item& item, const std::string& path, const FolderFiles& files,
                          const std::set<std::string>& forced = {});
// The change map of a new request file; it always holds the file.
ChangeMap newRequestFile(const Item& item, const std::string& path, const FolderFiles& files, double order);
// The bytes of a new folder definition (no variables) and of a collection's root definition.
std::string newFolderDefinition(const Item& folder, std::string_view name, double order);
std::string collectionDefinition(const Collection& collection, std::string_view name);

} // namespace TrevixKit::CollectionV3
