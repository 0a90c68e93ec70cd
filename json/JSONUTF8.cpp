/*
 * Walks UTF-8 text sequence by sequence, either to check it or to copy it with ill-formed parts
 * replaced by U+FFFD. Both walks step over ASCII themselves and ask sequenceLength about other
 * bytes. A 0 from it ends the check with false, while the repair asks invalidLength how far to
 * skip. No state is kept between calls.
 */
#include <json/JSONUTF8.h>

#include <platform/UTF8Scalars.h>

#include <cstring>

namespace KelvorJSON::jsonutf8 {

// Returns 0 for an ill-formed or cut-off sequence. i must be below text.size(), since the lead
// byte is read unchecked.
std::size_t sequenceLength(std::string_view text, std::size_t i)
{
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const std::size_t n = text.size();
    const unsigned char b0 = byte(i);
    if (b0 < 0x80)
        return 1;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        if (i + 1 < n && (byte(i + 1) & 0xC0) == 0x80)
            return 2;
        return 0;
    }
    if (b0 >= 0xE0 && b0 <= 0xEF) {
        if (i + 2 >= n)
            return 0;
        const unsigned char b1 = byte(i + 1);
        // Narrower bounds on the second byte refuse overlong forms after E0 (E0 80 80) and
        // surrogates after ED (ED A0 80 would be U+D800).
        const unsigned char lo = b0 == 0xE0 ? 0xA0 : 0x80;
        const unsigned char hi = b0 == 0xED ? 0x9F : 0xBF;
        if (b1 < lo || b1 > hi || (byte(i + 2) & 0xC0) != 0x80)
            return 0;
        return 3;
    }
    if (b0 >= 0xF0 && b0 <= 0xF4) {
        if (i + 3 >= n)
            return 0;
        const unsigned char b1 = byte(i + 1);
        // After F0 this keeps out overlong forms, after F4 anything above U+10FFFF, which is F4 8F
        // BF BF.
        const unsigned char lo = b0 == 0xF0 ? 0x90 : 0x80;
        const unsigned char hi = b0 == 0xF4 ? 0x8F : 0xBF;
        if (b1 < lo || b1 > hi || (byte(i + 2) & 0xC0) != 0x80 || (byte(i + 3) & 0xC0) != 0x80)
            return 0;
        return 4;
    }
    return 0;
}

namespace {

// Length of the maximal ill-formed prefix at i (at least 1): the lead byte and the
// continuation bytes that could still have belonged to it.
std::size_t invalidLength(std::string_view text, std::size_t i)
{
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char b0 = byte(i);
    std::size_t expected = 0;
    unsigned char lo = 0x80, hi = 0xBF;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        expected = 1;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        expected = 2;
        lo = b0 == 0xE0 ? 0xA0 : 0x80;
        hi = b0 == 0xED ? 0x9F : 0xBF;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        expected = 3;
        lo = b0 == 0xF0 ? 0x90 : 0x80;
        hi = b0 == 0xF4 ? 0x8F : 0xBF;
    }
    std::size_t length = 1;
    for (std::size_t k = 0; k < expected && i + length < text.size(); ++k) {
        const unsigned char b = byte(i + length);
        // Only the first continuation byte has bounds that depend on the lead. E2 82 41 gives 2,
        // so the 41 survives as a letter; ED A0 80 gives 1, so its bytes become three U+FFFD.
        if (k == 0 ? (b < lo || b > hi) : (b & 0xC0) != 0x80)
            break;
        ++length;
    }
    return length;
}

} // namespace

void appendRepaired(std::string& out, std::string_view text)
{
    std::size_t i = 0;
    std::size_t runStart = 0;
    const std::size_t n = text.size();
    while (i < n) {
        // Eight ASCII bytes at a time: kept text is mostly ASCII.
        if (i + 8 <= n) {
            // The copy avoids an unaligned read, and the mask tests every byte's top bit, so byte
            // order doesn't matter.
            std::uint64_t word;
            std::memcpy(&word, text.data() + i, 8);
            if ((word & 0x8080808080808080ULL) == 0) {
                i += 8;
                continue;
            }
        }
        if (static_cast<unsigned char>(text[i]) < 0x80) {
            ++i;
            continue;
        }
        std::size_t length = sequenceLength(text, i);
        if (length) {
            i += length;
            continue;
        }
        // Well-formed bytes are copied here and after the loop, as whole runs from runStart, so
        // steps over them must move only i.
        out.append(text.data() + runStart, i - runStart);
        out += "\xEF\xBF\xBD";
        i += invalidLength(text, i);
        runStart = i;
    }
    out.append(text.data() + runStart, n - runStart);
}

std::string repaired(const std::uint8_t* data, std::size_t size)
{
    std::string out;
    out.reserve(size);
    appendRepaired(out, std::string_view(reinterpret_cast<const char*>(data), size));
    return out;
}

bool isValid(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size()) {
        if (static_cast<unsigned char>(text[i]) < 0x80) {
            ++i;
            continue;
        }
        std::size_t length = sequenceLength(text, i);
        if (!length)
            return false;
        i += length;
    }
    return true;
}

void appendCodePoint(std::string& out, std::uint32_t cp)
{
    KelvorPlatform::appendScalar(out, static_cast<char32_t>(cp));
}

} // namespace KelvorJSON::jsonutf8
