// Arbitrary bytes as a collection file: reading never crashes, an unchanged model is
// written back byte for byte, and a changed one is written as a file that reads again.
#include <TrevixKit/model/CollectionFile.h>

#include <cstdint>
#include <cstdlib>
#include <string>

using namespace TrevixKit;

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    try {
        CollectionFile::decodeItem(bytes);
    } catch (const KelvorPlatform::Error&) {
    }
    try {
        auto environment = CollectionFile::readEnvironment(bytes, "e.json");
        check(CollectionFile::writeEnvironment(environment, bytes, environment) == bytes);
    } catch (const KelvorPlatform::Error&) {
    }

    Collection collection;
    try {
        collection = CollectionFile::read(bytes, "f.json");
    } catch (const KelvorPlatform::Error&) {
        return 0;
    }
    try {
        check(CollectionFile::write(collection, bytes, collection) == bytes);
        auto changed = collection;
        changed.name += " 2";
        changed.items.push_back(Item("Added", Request("POST", "h/x")));
        if (!changed.items.empty() && changed.items.front().request)
            changed.items.front().request->method = "PATCH";
        auto written = CollectionFile::write(changed, bytes, collection);
        auto reread = CollectionFile::read(written, "f.json");
        check(reread.name == changed.name);
    } catch (const CollectionFile::HasConnections&) {
    } catch (const CollectionFile::UnreadableRows&) {
    }
    return 0;
}
