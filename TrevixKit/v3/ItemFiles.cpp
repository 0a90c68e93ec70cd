/*
 * Produces the bytes of request and definition files from items, as changes for the caller to
 * apply. A new file is a small skeleton run through the same editing as an existing one with every
 * key forced, so both take one path.
 */
#include <TrevixKit/v3/MessagesWriter.h>

#include <TrevixKit/storage/SpaceLayout.h>
#include <TrevixKit/v3/EditedFile.h>
#include <TrevixKit/v3/FileEdit.h>
#include <TrevixKit/v3/WriteError.h>
#include <TrevixKit/v3/Writing.h>

namespace TrevixKit::CollectionV3 {

namespace {

std::string requestKindWord(const Item& item)
{
    if (!item.connection)
        return "http-request";
    switch (item.connection->kind()) {
    case Connection::Kind::websocket: return "websocket-request";
    case Connection::Kind::socketio: return "socket.io-request";
    case Connection::Kind::mqtt: return "mqtt-request";
    case Connection::Kind::grpc: break;
    }
    return "grpc-request";
}

std::string skeleton(std::string kind, double order)
{
    return YAMLTree::map({{"$kind", YAMLTree::str(std::move(kind))}, {"order", yamlValue(JSONValue(order), nullptr)}}).text();
}

// A definition written into `start` with every key forced.
std::string writtenDefinition(const std::string& start, const YAMLMapping::Definition& definition, std::string_view name, bool variables)
{
    const EditedFile file {start};
    YAMLMapping::Definition old = YAMLMapping::definition(file.yaml);
    // An unnamed file already stands for this name, so the comparison has to start from it.
    if (!old.name)
        old.name = std::string(name);
    FileEdit edit {file.patch.tree(), "definition", {"*"}};
    editDefinition(old, definition, name, variables, edit);
    // None means the bytes wouldn't change, so the start text is the result.
    return file.finished(edit.tree, definition, name, variables).value_or(start);
}

} // namespace

ChangeMap editRequestFile(const Item& item, const std::string& path, const FolderFiles& files, const std::set<std::string>& forced)
{
    const auto found = files.find(path);
    if (found == files.end())
        throw WriteError(WriteError::Reason::unreadable, "there\u2019s no file at " + path);
    const std::string& old = found->second;
    std::string data = editedRequestFile(item, old, SpaceLayout::lastComponent(path), forced).value_or(old);
    ChangeMap changes;
    // Runs on the data edited above, not on the old bytes, so that both edits end up in one text.
    // gRPC messages aren't handled by MessagesWriter::write.
    if (item.connection && item.connection->kind() != Connection::Kind::grpc)
        MessagesWriter {*item.connection, path, files}.write(data, changes);
    if (data != old)
        changes[path] = std::move(data);
    return changes;
}

ChangeMap newRequestFile(const Item& item, const std::string& path, const FolderFiles& files, double order)
{
    if (item.unavailable)
        throw WriteError(WriteError::Reason::unavailable, item.unavailable->kind + " requests aren\u2019t edited");
    const std::string start = skeleton(requestKindWord(item), order);
    FolderFiles projected = files;
    // Lets editRequestFile find the new file as if it existed already.
    projected[path] = start;
    ChangeMap changes = editRequestFile(item, path, projected, {"*"});
    // When the edit left the skeleton as it was, there is no entry yet and the file would never be
    // made; an entry already there isn't replaced.
    changes.try_emplace(path, start);
    return changes;
}

std::string newFolderDefinition(const Item& folder, std::string_view name, double order)
{
    return writtenDefinition(skeleton("collection", order), definitionOf(folder), name, false);
}

std::string collectionDefinition(const Collection& collection, std::string_view name)
{
    return writtenDefinition("$kind: collection\n", definitionOf(collection), name, true);
}

} // namespace TrevixKit::CollectionV3
