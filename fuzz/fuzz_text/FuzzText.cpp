// Arbitrary bytes through the text rules: no crash, and the rules agree with each other.
#include <platform/Text.h>
#include <platform/UUID.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

using namespace KelvorPlatform;

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

void checkOne(const std::string& text)
{
    const std::string repaired = repairedUTF8(text);
    check(isValidUTF8(repaired));
    check(textEqual(text, repaired) && textHash(text) == textHash(repaired));
    check(foldedEqual(text, text) && !fileBrowserLess(text, text) && !caseInsensitiveLess(text, text));
    check(textHasPrefix(text, text) && textHasPrefix(text, ""));
    check(foldedEqual(uppercased(text), lowercased(text)) == (foldedKey(uppercased(text)) == foldedKey(lowercased(text))));

    const std::size_t length = utf16Length(text);
    check(length == toUTF16(text).size());
    check(fromUTF16(toUTF16(text)) == repaired);
    // Every offset at once, in reverse order: the one-walk conversion agrees with one at a time.
    std::vector<std::size_t> offsets(text.size() + 2);
    for (std::size_t byte = 0; byte < offsets.size(); ++byte)
        offsets[byte] = offsets.size() - 1 - byte;
    const auto units = utf16OffsetsFromUTF8(text, offsets);
    for (std::size_t byte = 0; byte <= text.size() + 1; ++byte) {
        const std::size_t unit = utf16OffsetFromUTF8(text, byte);
        check(units[offsets.size() - 1 - byte] == unit);
        check(unit <= length);
        const std::size_t back = utf8OffsetFromUTF16(text, unit);
        check(back <= std::min(byte, text.size()));
        check(utf16OffsetFromUTF8(text, back) == unit);
    }

    if (auto uuid = UUID::fromString(text))
        check(uuid->string() == asciiLowercased(text));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::size_t half = size / 2;
    const std::string a = input.substr(0, half);
    const std::string b = input.substr(half);
    checkOne(a);
    checkOne(b);

    const bool equal = textEqual(a, b);
    check(equal == textEqual(b, a));
    check(equal == (toNFD(a) == toNFD(b)));
    if (equal) {
        check(textHash(a) == textHash(b));
        check(foldedEqual(a, b));
        check(!fileBrowserLess(a, b) && !fileBrowserLess(b, a));
    }
    check(!(fileBrowserLess(a, b) && fileBrowserLess(b, a)));
    check(foldedEqual(a, b) == foldedEqual(b, a));
    check(foldedEqual(a, b) == (foldedKey(a) == foldedKey(b)));
    check(!(caseInsensitiveLess(a, b) && caseInsensitiveLess(b, a)));
    if (textHasPrefix(a, b))
        check(textHasPrefix(a + "x", b) || b.empty() || !isValidUTF8(a));
    return 0;
}
