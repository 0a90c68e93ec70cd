/*
 * Checks, repairs and writes UTF-8. Validation and repair both walk the input by the length that
 * utf8SequenceLength returns, so they agree on what is well formed. Where that length is 0,
 * validation stops, while repair writes a replacement and asks maximalSubpart how far to skip.
 */
#include <proto/Utf8.h>

namespace TrevixProto {

std::size_t utf8SequenceLength(const std::uint8_t* p, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::uint8_t b0 = p[0];
    if (b0 < 0x80)
        return 1;
    // The bound is tested before the byte is read, so a sequence cut off by the end of the input
    // counts as ill-formed.
    auto cont = [&](std::size_t i) { return i < size && (p[i] & 0xC0) == 0x80; };
    // C0 and C1 could start only overlong forms, so two-byte sequences begin at C2.
    if (b0 >= 0xC2 && b0 <= 0xDF)
        return cont(1) ? 2 : 0;
    if (b0 >= 0xE0 && b0 <= 0xEF) {
        if (size < 2)
            return 0;
        const std::uint8_t b1 = p[1];
        if (b0 == 0xE0 && b1 < 0xA0)
            return 0;   // overlong
        if (b0 == 0xED && b1 > 0x9F)
            return 0;   // surrogate
        return cont(1) && cont(2) ? 3 : 0;
    }
    if (b0 >= 0xF0 && b0 <= 0xF4) {
        if (size < 2)
            return 0;
        const std::uint8_t b1 = p[1];
        // F0 80 to F0 8F would be overlong, and F4 90 onwards lies past U+10FFFF.
        if (b0 == 0xF0 && b1 < 0x90)
            return 0;
        if (b0 == 0xF4 && b1 > 0x8F)
            return 0;
        return cont(1) && cont(2) && cont(3) ? 4 : 0;
    }
    return 0;
}

bool isValidUtf8(const std::uint8_t* data, std::size_t size)
{
    std::size_t i = 0;
    while (i < size) {
        if (data[i] < 0x80) {
            ++i;
            continue;
        }
        const std::size_t n = utf8SequenceLength(data + i, size - i);
        if (n == 0)
            return false;
        i += n;
    }
    return true;
}

// The length of the longest prefix of a valid sequence (the "maximal subpart"), at least 1,
// so that one U+FFFD stands for each maximal ill-formed subsequence as Unicode recommends.
static std::size_t maximalSubpart(const std::uint8_t* p, std::size_t size)
{
    const std::uint8_t b0 = p[0];
    std::size_t need;
    // These bounds narrow the second byte only; later bytes need just the continuation bits.
    std::uint8_t lo = 0x80, hi = 0xBF;
    if (b0 >= 0xC2 && b0 <= 0xDF)
        need = 2;
    else if (b0 >= 0xE0 && b0 <= 0xEF) {
        need = 3;
        if (b0 == 0xE0)
            lo = 0xA0;
        if (b0 == 0xED)
            hi = 0x9F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        need = 4;
        if (b0 == 0xF0)
            lo = 0x90;
        if (b0 == 0xF4)
            hi = 0x8F;
    } else
        return 1;
    std::size_t i = 1;
    // E2 82 41 gives 2: one replacement covers E2 82, and 41 is then read as "A". ED A0 80 gives
    // 1, as A0 is above 9F, so its three bytes become three replacements.
    if (i < size && i < need && p[i] >= lo && p[i] <= hi) {
        ++i;
        while (i < size && i < need && (p[i] & 0xC0) == 0x80)
            ++i;
    }
    return i;
}

std::string repairUtf8(const std::uint8_t* data, std::size_t size)
{
    std::string out;
    // A first guess only: one bad byte grows into three.
    out.reserve(size);
    std::size_t i = 0;
    while (i < size) {
        const std::uint8_t b = data[i];
        if (b < 0x80) {
            out.push_back(static_cast<char>(b));
            ++i;
            continue;
        }
        const std::size_t n = utf8SequenceLength(data + i, size - i);
        if (n != 0) {
            out.append(reinterpret_cast<const char*>(data + i), n);
            i += n;
        } else {
            out += "\xEF\xBF\xBD";
            i += maximalSubpart(data + i, size - i);
        }
    }
    return out;
}

// U+20AC becomes E2 82 AC: the top 4 bits, then 6 and 6. The range isn't checked, so the caller
// must pass a scalar value.
void appendUtf8(char32_t c, std::string& out)
{
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

} // namespace TrevixProto
