#include <TrevixKit/connections/ConnectionText.h>

#include <vector>

namespace TrevixKit {
namespace {

struct Scalar {
    std::size_t offset;
    std::size_t length;
    char32_t value;   // U+FFFD stands for a byte that starts no valid sequence
};

// The scalar that starts at byte i (i < text.size()).
Scalar scalarAt(std::string_view text, std::size_t i)
{
    const auto c = static_cast<unsigned char>(text[i]);
    std::size_t length = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    bool valid = length > 0 && i + length <= text.size();
    for (std::size_t k = 1; valid && k < length; ++k)
        valid = (static_cast<unsigned char>(text[i + k]) & 0xC0) == 0x80;
    if (!valid)
        return {i, 1, 0xFFFD};
    char32_t value = length == 1 ? c : c & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k)
        value = (value << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    return {i, length, value};
}

std::vector<Scalar> scalars(std::string_view text)
{
    std::vector<Scalar> result;
    for (std::size_t i = 0; i < text.size();) {
        result.push_back(scalarAt(text, i));
        i += result.back().length;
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

// Only the ends are decoded, so trimming a long text costs what its blank ends cost. Every
// character a test accepts starts with a byte that always begins a scalar, so reading one
// backwards agrees with reading the text forwards.
template<class Test>
std::string trimmed(std::string_view text, Test test)
{
    std::size_t begin = 0;
    while (begin < text.size()) {
        const Scalar scalar = scalarAt(text, begin);
        if (!test(scalar.value))
            break;
        begin += scalar.length;
    }
    std::size_t end = text.size();
    while (end > begin) {
        bool trimmedOne = false;
        for (std::size_t length = 1; length <= 4 && length <= end - begin && !trimmedOne; ++length) {
            const Scalar scalar = scalarAt(text, end - length);
            if (scalar.length == length && scalar.value != 0xFFFD && test(scalar.value)) {
                end -= length;
                trimmedOne = true;
            }
        }
        if (!trimmedOne)
            break;
    }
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
