// Reads arbitrary bytes as a JSON value and as an OpenAPI document. A value must write back as
// JSON that reads to the same value.
#include <Davazure/JSONReader.h>
#include <Davazure/OpenAPIDocument.h>

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    try {
        const auto value = Davazure::JSONReader::parse(bytes);
        const auto again = Davazure::JSONReader::parse(value.jsonText(false));
        if (!(again == value))
            std::abort();
        (void)value.jsonText(true);
    } catch (const Davazure::JSONReader::Failure& failure) {
        (void)Davazure::JSONReader::position(failure.offset, bytes);
    }
    // The whole read: version check and both builders, never failing past the parse.
    try {
        const auto document = Davazure::OpenAPIDocument::read(bytes, std::nullopt);
        for (const auto& issue : document.issues)
            (void)issue.description();
    } catch (const Davazure::OpenAPIError& error) {
        (void)error.description();
    }
    return 0;
}
