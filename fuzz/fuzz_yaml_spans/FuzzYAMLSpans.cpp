// Arbitrary bytes through the span scanner: it gives spans inside the text, in order, or a
// failure with an offset inside the text; never a crash.
#include <TrevixKit/v3/YAMLSpans.h>

#include <cstdint>
#include <cstdlib>
#include <string>

using namespace TrevixKit;

namespace {

void check(const YAMLSpan& span, std::size_t size)
{
    if (span.start > span.end || span.end > size)
        std::abort();
    for (const auto& member : span.members) {
        if (member.keyStart >= member.colonEnd || member.colonEnd > size || member.keyStart < span.start)
            std::abort();
        check(member.value, size);
    }
    for (const auto& item : span.items) {
        if (item.dash >= size || item.dash < span.start)
            std::abort();
        check(item.value, size);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const YAMLSpans spans(std::string(reinterpret_cast<const char*>(data), size));
    try {
        if (const auto root = spans.root())
            check(*root, size);
    } catch (const YAMLSpans::Failure& failure) {
        if (failure.offset() > size)
            std::abort();
    }
    return 0;
}
