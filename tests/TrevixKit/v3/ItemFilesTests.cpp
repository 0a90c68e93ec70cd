/*
 * Checks the YAML text that saving an item or a collection definition yields, comparing it byte
 * for byte. A save takes the item, its path and a map of the files already there, and gives back a
 * map of the changes alone, so an empty map means there is nothing to write. Refusals arrive as
 * WriteError, which the first helper catches and returns so that its parts can be checked. The
 * fixture test runs the same edit over every available request of a collection read from disk.
 */
#include "V3Support.h"

#include <TrevixKit/v3/CollectionV3.h>
#include <TrevixKit/v3/MessagesWriter.h>
#include <TrevixKit/v3/WriteError.h>

#include <filesystem>
#include <functional>

using namespace TrevixKit;
using CollectionV3::ChangeMap;
using CollectionV3::WriteError;

namespace {

// Returns a copy of the caught error, so the checks can run outside the handler. If nothing is
// thrown, the test is marked as failed but continues with a placeholder error; other exception
// types pass through.
WriteError failure(const std::function<void()>& write)
{
    try {
        write();
    } catch (const WriteError& error) {
        return error;
    }
    ADD_FAILURE() << "written";
    return WriteError(WriteError::Reason::readsBackDifferent, "");
}

} // namespace

TEST(V3ItemFiles, RequestFiles)
{
    Item item("Ping", Request("GET", "https://a.example"));
    // Editing needs the existing text to work on, so an empty file map is refused rather than
    // treated as a new file.
    const WriteError missing = failure([&] { CollectionV3::editRequestFile(item, "api/Ping.request.yaml", {}); });
    EXPECT_EQ(missing.reason(), WriteError::Reason::unreadable);
    EXPECT_EQ(missing.detail(), "there\u2019s no file at api/Ping.request.yaml");

    const std::string file = "$kind: http-request\nurl: https://a.example\nmethod: GET\n";
    EXPECT_TRUE(CollectionV3::editRequestFile(item, "api/Ping.request.yaml", {{"api/Ping.request.yaml", file}}).empty());
    item.request->method = "POST";
    EXPECT_EQ(CollectionV3::editRequestFile(item, "api/Ping.request.yaml", {{"api/Ping.request.yaml", file}}),
              (ChangeMap {{"api/Ping.request.yaml", "$kind: http-request\nurl: https://a.example\nmethod: POST\n"}}));

    // A new file is always written, even when the item adds nothing to its skeleton.
    const auto created = CollectionV3::newRequestFile(Item("Ping", Connection(Connection::Kind::grpc)), "Ping.request.yaml", {}, 1000);
    EXPECT_EQ(created, (ChangeMap {{"Ping.request.yaml", "$kind: grpc-request\norder: 1000\n"}}));

    // The copy still has a valid request, so the refusal can only come from the unavailable mark.
    Item kafka = item;
    kafka.unavailable = Item::Unavailable {"Kafka", ""};
    const WriteError unavailable = failure([&] { CollectionV3::newRequestFile(kafka, "Ping.request.yaml", {}, 1000); });
    EXPECT_EQ(unavailable.reason(), WriteError::Reason::unavailable);
    EXPECT_EQ(unavailable.description(), "It couldn\u2019t be written as Collection v3: Kafka requests aren\u2019t edited.");
}

TEST(V3ItemFiles, Definitions)
{
    Item folder = Item::folder("Orders");
    folder.variables = {KeyValue("a", "1")};
    folder.description = "All orders";
    // The name key is left out while the item's name equals the name passed in, and the folder's
    // variables do not appear in this text. Below, "Orders & more" differs from "Orders", so the
    // key is written.
    EXPECT_EQ(CollectionV3::newFolderDefinition(folder, "Orders", 1000), "$kind: collection\ndescription: All orders\norder: 1000\n");
    folder.name = "Orders & more";
    EXPECT_EQ(CollectionV3::newFolderDefinition(folder, "Orders", 2500.5),
              "$kind: collection\nname: Orders & more\ndescription: All orders\norder: 2500.5\n");

    Collection collection;
    collection.name = "Shop";
    collection.variables = {KeyValue("host", "shop.example")};
    EXPECT_EQ(CollectionV3::collectionDefinition(collection, "Shop"), "$kind: collection\nvariables:\n  host: shop.example\n");
    collection.variables.clear();
    EXPECT_EQ(CollectionV3::collectionDefinition(collection, "Shop"), "$kind: collection\n");
}

namespace {

// Walks depth first. An item whose children are set counts as a folder even when the list is
// empty, and is not visited itself.
void forEachRequest(const std::vector<Item>& items, const std::function<void(const Item&)>& visit)
{
    for (const auto& item : items) {
        if (item.children)
            forEachRequest(*item.children, visit);
        else
            visit(item);
    }
}

} // namespace

// Every request of the fixture collection, saved over the folder it was read from, changes
// nothing: neither its file nor its saved messages, inline or in files.
TEST(V3ItemFiles, ReadCollectionSavesUnchanged)
{
    const auto files = CollectionV3::readFolder(std::filesystem::path(KT_SOURCE_DIR) / "tests/fixtures/v3/space/postman/collections/Shop");
    const auto read = CollectionV3::read(files, "postman/collections/Shop");
    std::size_t seen = 0;
    forEachRequest(read.collection.items, [&](const Item& item) {
        // Leaves only this visit; the walk goes on and the item is not counted in seen.
        if (item.unavailable)
            return;
        const std::string& path = read.paths.at(item.id);
        SCOPED_TRACE(path);
        try {
            // The whole folder map is passed because saved messages can live in files other than
            // the request's own.
            EXPECT_EQ(CollectionV3::editRequestFile(item, path, files), ChangeMap());
        } catch (const WriteError& error) {
            ADD_FAILURE() << error.detail();
        }
        ++seen;
    });
    // Without a lower bound, a fixture that read as empty would pass with nothing compared.
    EXPECT_GE(seen, 8u);
}

TEST(V3ItemFiles, SocketIOMessageFiles)
{
    Connection connection(Connection::Kind::socketio, "https://a");
    connection.messages = {ConnectionMessage("Greet", std::string("greet"),
                                             {MessageArgument {ConnectionMessage::Format::json, "{}", ConnectionMessage::Encoding::hex}}, true)};
    const auto changes = CollectionV3::newRequestFile(Item("Ping", connection), "Ping.request.yaml", {}, 1000);
    // The argument's hex encoding leaves no trace in the file, since its format is json.
    EXPECT_EQ(changes.at(".resources/Ping.resources/messages/Greet.message.yaml"),
              "$kind: socket.io-message\neventName: greet\nacknowledgement: true\nargs:\n  - content: '{}'\n    contentType: json\norder: 1000\n");
    EXPECT_EQ(changes.at("Ping.request.yaml"), "$kind: socket.io-request\nurl: https://a\nmessages: .resources/Ping.resources/messages\norder: 1000\n");
}
