#pragma once
#include <TrevixKit/connections/Connection.h>
#include <TrevixKit/model/Auth.h>
#include <TrevixKit/model/Event.h>
#include <TrevixKit/model/KeyValue.h>
#include <TrevixKit/model/Request.h>
#include <TrevixKit/v3/CollectionV3.h>
#include <TrevixKit/v3/SavedMessage.h>
#include <TrevixKit/v3/YAML.h>

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Readers of the sections of Collection v3 files. None fails: what a file lacks, or holds in
// the wrong form, reads as the default. Any thread.
namespace TrevixKit::YAMLMapping {

// What a definition file says about the collection or a folder.
struct Definition {
    std::optional<std::string> name;
    std::optional<std::string> description;   // never empty
    std::optional<Auth> auth;                 // none: inherit
    std::vector<Event> events;
    std::vector<KeyValue> variables;
    bool operator==(const Definition&) const = default;
};

Definition definition(const YAML& root);

// None means inherit.
std::optional<Auth> auth(const YAML& value);
// Definition files write "protocol:event" types (`prefixed`); request files the event alone,
// of gRPC when `grpc`, else of HTTP.
std::vector<Event> scripts(const YAML& value, bool prefixed, bool grpc);
std::vector<KeyValue> rows(const YAML& value);
RequestBody body(const YAML& value);
// The URL text with the switched-on query rows it lacks appended.
std::string urlText(std::string_view url, const std::vector<KeyValue>& query);
RequestURL requestURL(std::string_view url, const YAML& queryParams, const YAML& pathVariables);

// Request kinds.
Request httpRequest(const YAML& root);
std::map<std::string, JSONValue> behavior(const YAML& settings);
Request graphQLRequest(const YAML& root);
Connection webSocket(const YAML& root, const std::vector<SavedMessage>& messages);
Connection socketIO(const YAML& root, const std::vector<SavedMessage>& messages);
Connection mqtt(const YAML& root, const std::vector<SavedMessage>& messages);
MQTTWill will(const YAML& value);
Connection grpc(const YAML& root);
std::string grpcAddress(std::string_view url, bool secure);
// The display word of a kind the application does not read, and the sentence shown for it.
std::pair<std::string, std::string> unsupported(std::string_view kind);

// Saved messages: inline under `messages`, or the ".message.yaml" files of the messages folder
// (the default one unless `messages` names another, relative to the request's folder), ordered
// by "order" then name. Unreadable message files are left out.
std::vector<SavedMessage> savedMessages(const YAML& messages, std::string_view requestFolder,
                                        std::string_view defaultFolder, const CollectionV3::FolderFiles& files,
                                        const CollectionV3::FolderIndex& index);
ConnectionMessage message(const SavedMessage& saved, Connection::Kind kind);
std::pair<ConnectionMessage::Format, ConnectionMessage::Encoding> messageFormat(const std::optional<std::string>& word);
// 0, 1 or 2.
int qos(const YAML& value);

} // namespace TrevixKit::YAMLMapping
