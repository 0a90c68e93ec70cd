// Reads arbitrary text as YAML and as an OpenAPI document. A YAML value must write out as
// valid JSON (every number text has JSON syntax) that reads back to the same value.
#include <Davazure/JSONReader.h>
#include <Davazure/OpenAPIDocument.h>
#include <Davazure/YAMLReader.h>

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        const auto value = Davazure::YAMLReader::parse(text);
        const auto json = value.jsonText(false);
        if (json.size() < (std::size_t(64) << 20) && !(Davazure::JSONReader::parse(json) == value))
            std::abort();
    } catch (const Davazure::YAMLReader::Failure&) {
    }
    // The whole read: version check and both builders, never failing past the parse.
    try {
        const auto document = Davazure::OpenAPIDocument::read(text, std::nullopt);
        for (const auto& issue : document.issues)
            (void)issue.description();
    } catch (const Davazure::OpenAPIError& error) {
        (void)error.description();
    }
    return 0;
}
