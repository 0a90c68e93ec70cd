// Samples every component of a document made from the input (first line the version, the rest
// the components' schemas as a JSON object), fixed and random, in both directions. A fixed sample
// must be the same twice and write as JSON that reads back.
#include <Davazure/JSONReader.h>
#include <Davazure/OpenAPIDocument.h>
#include <Davazure/SampleBuilder.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

using namespace Davazure;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto lineBreak = bytes.find('\n');
    if (lineBreak == std::string_view::npos)
        return 0;
    const std::string version(bytes.substr(0, lineBreak));
    if (version.find_first_of("\"\\") != std::string::npos)
        return 0;
    const std::string text = R"({"openapi":")" + version + R"(","info":{"title":"f","version":"1"},"paths":{},"components":{"schemas":)"
        + std::string(bytes.substr(lineBreak + 1)) + "}}";
    OpenAPIDocument document;
    try {
        document = OpenAPIDocument::read(text, std::nullopt);
    } catch (const KelvorPlatform::Error&) {
        return 0;
    }
    const auto* components = document.rootValue().valueAtPointer("/components/schemas");
    if (!components || !components->isObject())
        return 0;
    SeededRandom random(size);
    for (const auto& entry : *components->objectValue()) {
        const OpenAPISchema schema{entry.value, OpenAPIPlace{0, "/components/schemas/" + entry.key}};
        for (const auto direction : {OpenAPISampleOptions::Direction::response, OpenAPISampleOptions::Direction::request}) {
            const OpenAPISampleOptions options{direction, {{"id", "7"}}, 32, 2000};
            const auto fixed = SampleBuilder::sample(schema, document, options);
            if (!(fixed == SampleBuilder::sample(schema, document, options)))
                std::abort();
            if (!(JSONReader::parse(fixed.jsonText(false)) == fixed))
                std::abort();
            (void)SampleBuilder::sample(schema, document, options, random);
        }
    }
    return 0;
}
