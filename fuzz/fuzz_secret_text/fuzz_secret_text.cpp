// Texts from collections and payloads through the secret finders, the mask and the resolver.
// Input: a secret value on the first line, variables as name=value lines up to an empty
// line, then the text.
#include <TrevixKit/execution/SecretMask.h>
#include <TrevixKit/execution/VariableContext.h>
#include <TrevixKit/execution/WrittenSecrets.h>
#include <platform/Text.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view input(reinterpret_cast<const char*>(data), size);
    const auto takeLine = [&input] {
        const auto end = input.find('\n');
        const std::string_view line = input.substr(0, end);
        input.remove_prefix(end == std::string_view::npos ? input.size() : end + 1);
        return line;
    };
    const std::string secret(takeLine());
    TrevixKit::VariableContext context;
    for (std::string_view line = takeLine(); !line.empty(); line = takeLine()) {
        const auto equals = line.find('=');
        context.environment.emplace_back(std::string(line.substr(0, equals)),
                                         equals == std::string_view::npos ? "" : std::string(line.substr(equals + 1)));
    }
    const std::string text(input);

    const auto masked = TrevixKit::SecretMask({{"name", secret}, {std::nullopt, text.substr(0, 8)}}).mask(text);
    // A text left alone stays as it came; a masked one is always valid UTF-8.
    if ((!masked.hidden.empty() || KelvorPlatform::isValidUTF8(text)) && !KelvorPlatform::isValidUTF8(masked.text))
        std::abort();
    (void)context.resolve(text);
    (void)TrevixKit::VariableContext::names(text);
    (void)TrevixKit::WrittenSecrets::hasLiteralValue(text);
    (void)TrevixKit::WrittenSecrets::payloadFindings(text);
    std::string replaced = text;
    (void)TrevixKit::WrittenSecrets::replaceValue("token", replaced, "{{token}}");
    return 0;
}
