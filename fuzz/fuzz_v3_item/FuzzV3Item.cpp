// Arbitrary bytes as the item files of a v3 collection folder (a request file, a folder's
// definition and a saved message): reading never crashes and always gives a collection.
#include <TrevixKit/v3/CollectionV3.h>

#include <cstdint>
#include <string>

using namespace TrevixKit;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::string definition = "$kind: collection\nname: Fuzz\n";
    const std::string socket = "$kind: websocket-request\nurl: ws://127.0.0.1/\n";
    const CollectionV3::FolderFiles files{
        {".resources/definition.yaml", definition},
        {"Item.request.yaml", bytes},
        {"Folder/.resources/definition.yaml", bytes},
        {"Folder/Inside.request.yaml", socket},
        {"Folder/.resources/Inside.resources/messages/Fuzz.message.yaml", bytes},
    };
    try {
        (void)CollectionV3::read(files, "postman/collections/Fuzz");
        (void)CollectionV3::requestName(bytes, CollectionV3::Owner::request("Item.request.yaml"));
        (void)CollectionV3::requestPath(bytes, {"Item.request.yaml", "Other.request.yaml"}, "");
        if (const auto parsed = YAML::parse(bytes); parsed && parsed.yaml->isMapping()) {
            (void)CollectionV3::requestItem(*parsed.yaml, "Item");
            (void)CollectionV3::sameRequest(*parsed.yaml, *parsed.yaml);
        }
    } catch (const KelvorPlatform::Error&) {
        // A clear error is fine; a crash is not.
    }
    return 0;
}
