// Arbitrary bytes as the files of a personal workspace (settings, folder, request and
// environment files) and as the history file: reading never crashes, and what it reads
// can be split into units and put together again.
#include <TrevixKit/storage/HistoryEntry.h>
#include <TrevixKit/model/Lossy.h>
#include <TrevixKit/storage/SpaceLayout.h>

#include <cstdint>
#include <string>

using namespace TrevixKit;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const SpaceLayout::FileMap files {
        {"collections/A/_collection.json", bytes},
        {"collections/A/F/_folder.json", bytes},
        {"collections/A/F/r.json", bytes},
        {"collections/A/r.json", bytes},
        {"collections/B/r.json", bytes},
        {"environments/e.json", bytes},
    };
    const auto result = SpaceLayout::read(files);
    for (const auto& collection : result.collections) {
        try {
            (void)SpaceLayout::collection(SpaceLayout::units(collection), collection.id);
        } catch (const KelvorPlatform::Error&) {
        }
    }
    try {
        const JSONValue list = JSONValue::parse(bytes);
        (void)decodeLossyList<HistoryEntry>(&list, CodingOptions {});
    } catch (const KelvorPlatform::Error&) {
    }
    return 0;
}
