// Feeds arbitrary server bytes through the reflection answer decoder and the collector.
#include <proto/ReflectionMessages.h>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace TrevixProto;
    try {
        ReflectionCollector collector;
        collector.handle(ReflectionResponse::decode(ByteSlice(data, size)));
        collector.schema();
    } catch (const ProtoWireError&) {
    } catch (const ReflectionLimitError&) {   // more services or files than one stream takes
    }
    return 0;
}
