/*
 * Translates a sentence first and puts the arguments into its numbered places afterwards, in a
 * single pass over the translated pattern.
 */
#include <proto/Texts.h>

#include <platform/Translate.h>

#include <vector>

namespace TrevixProto {

std::string trFormat(std::string_view english, std::initializer_list<std::string_view> arguments)
{
    const std::string pattern = KelvorPlatform::tr(english);
    const std::vector<std::string_view> args(arguments);
    std::string out;
    out.reserve(pattern.size() + 16);
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        // With one argument, "%2" stays as written and "%12" is place 1 followed by a "2".
        // Inserted text isn't scanned again.
        if (pattern[i] == '%' && i + 1 < pattern.size() && pattern[i + 1] >= '1' && pattern[i + 1] <= '9') {
            const std::size_t index = static_cast<std::size_t>(pattern[i + 1] - '1');
            if (index < args.size()) {
                out += args[index];
                ++i;
                continue;
            }
        }
        out += pattern[i];
    }
    return out;
}

} // namespace TrevixProto
