// Reads arbitrary text as YAML; whatever is read must write out as valid JSON (every number
// text has JSON syntax) that reads back to the same value.
#include <Davazure/JSONReader.h>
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
    return 0;
}
