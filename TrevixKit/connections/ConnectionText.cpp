#include <TrevixKit/connections/ConnectionText.h>

#include <vector>

namespace TrevixKit {
namespace {

struct Scalar {
    std::size_t offset;
    std::size_t length;
    char32_t value;   // U+FFFD stands for a byte that starts no valid sequence
};

std::vector<Scalar> scalars(std::string_view text)
{
    std::vector<Scalar> result;
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        std::size_t length = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        bool valid = length > 0 && i + length <= text.size();
        for (std::size_t k = 1; valid && k < length; ++k)
            valid = (static_cast<unsigned char>(text[i + k]) & 0xC0) == 0x80;
        if (!valid) {
            result.push_back({i, 1, 0xFFFD});
            ++i;
            continue;
        }
        char32_t value = length == 1 ? c : c & (0x7F >> length);
        for (std::size_t k = 1; k < length; ++k)
            value = (value << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        result.push_back({i, length, value});
        i += length;
    }
    return result;
}

bool isSpaceSeparator(char32_t c)
{
    return c == U' ' || c == U'\t' || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x202F
        || c == 0x205F || c == 0x3000;
}

bool isWhitespace(char32_t c)
{
    return isSpaceSeparator(c) || (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029;
}

template<class Test>
std::string trimmed(std::string_view text, Test test)
{
    const auto all = scalars(text);
    std::size_t first = 0, last = all.size();
    while (first < last && test(all[first].value))
        ++first;
    while (last > first && test(all[last - 1].value))
        --last;
    if (first == last)
        return {};
    const std::size_t begin = all[first].offset;
    const std::size_t end = all[last - 1].offset + all[last - 1].length;
    return std::string(text.substr(begin, end - begin));
}

} // namespace

std::string trimSpaceSeparators(std::string_view text)
{
    return trimmed(text, isSpaceSeparator);
}

std::string trimWhitespace(std::string_view text)
{
    return trimmed(text, isWhitespace);
}

std::string trimSpacesAndTabs(std::string_view text)
{
    return trimmed(text, [](char32_t c) { return c == U' ' || c == U'\t'; });
}

std::string removingWhitespace(std::string_view text)
{
    std::string result;
    for (const auto& scalar : scalars(text))
        if (!isWhitespace(scalar.value))
            result.append(text.substr(scalar.offset, scalar.length));
    return result;
}

} // namespace TrevixKit
