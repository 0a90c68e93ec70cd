// Arbitrary text through the cURL command reader: a request item or a CurlError, nothing else,
// and the words it splits are the ones the reader works on.
#include <TrevixKit/importing/CurlImporter.h>

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    bool split = true;
    try {
        (void)TrevixKit::CurlImporter::splitWords(text);
    } catch (const TrevixKit::CurlError& error) {
        if (error.kind() != TrevixKit::CurlError::Kind::unterminatedQuote)
            std::abort();
        split = false;
    }
    try {
        const auto item = TrevixKit::CurlImporter::parse(text);
        if (!split || !item.request || item.id.size() != 36)
            std::abort();
    } catch (const TrevixKit::CurlError& error) {
        if (split == (error.kind() == TrevixKit::CurlError::Kind::unterminatedQuote))
            std::abort();
    }
    return 0;
}
