/*
 * Checks, repairs and writes UTF-8. Checking and repairing share sequenceLength, which either
 * measures a sequence or tells how many bytes to give up on; isValidUTF8 stops at the first
 * failure, while appendRepairedUTF8 puts in a replacement and goes on. Both step over ASCII bytes
 * without calling it. appendCodePoint is independent of them and encodes one scalar.
 */
#include <Davazure/UTF8.h>

namespace Davazure {

namespace {

// Length of the well-formed sequence that starts at bytes[i], or 0 with `bad` set to the length
// of its maximal subpart (the bytes that one U+FFFD replaces).
std::size_t sequenceLength(std::string_view bytes, std::size_t i, std::size_t& bad)
{
    // Plain char may be signed, and then a byte such as 0xE2 would compare as negative.
    const auto at = [&](std::size_t k) { return static_cast<unsigned char>(bytes[k]); };
    const unsigned char lead = at(i);
    std::size_t need = 0;
    unsigned char low = 0x80, high = 0xBF;
    if (lead < 0x80)
        return 1;
    if (lead >= 0xC2 && lead <= 0xDF) {
        need = 1;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        need = 2;
        // Only the second byte has narrower bounds: E0 80 would start an overlong form, ED A0 a
        // surrogate.
        if (lead == 0xE0)
            low = 0xA0;
        else if (lead == 0xED)
            high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        need = 3;
        // Likewise F0 80 would be overlong, and F4 90 would lie above U+10FFFF.
        if (lead == 0xF0)
            low = 0x90;
        else if (lead == 0xF4)
            high = 0x8F;
    } else {
        bad = 1;
        return 0;
    }
    for (std::size_t k = 1; k <= need; ++k) {
        if (i + k >= bytes.size()) {
            // Cut off by the end of the text: E2 82 gives 2, so both bytes share one U+FFFD.
            bad = k;
            return 0;
        }
        const unsigned char c = at(i + k);
        const unsigned char lo = k == 1 ? low : 0x80;
        const unsigned char hi = k == 1 ? high : 0xBF;
        if (c < lo || c > hi) {
            // The offending byte isn't counted, as it may start a sequence itself: E2 41 gives 1
            // and the "A" survives.
            bad = k;
            return 0;
        }
    }
    return need + 1;
}

} // namespace

bool isValidUTF8(std::string_view bytes)
{
    std::size_t i = 0;
    while (i < bytes.size()) {
        if (static_cast<unsigned char>(bytes[i]) < 0x80) {
            ++i;
            continue;
        }
        std::size_t bad = 0;
        const auto length = sequenceLength(bytes, i, bad);
        if (length == 0)
            return false;
        i += length;
    }
    return true;
}

void appendRepairedUTF8(std::string_view bytes, std::string& into)
{
    std::size_t i = 0;
    std::size_t runStart = 0;
    while (i < bytes.size()) {
        if (static_cast<unsigned char>(bytes[i]) < 0x80) {
            ++i;
            continue;
        }
        std::size_t bad = 0;
        const auto length = sequenceLength(bytes, i, bad);
        if (length) {
            i += length;
            continue;
        }
        // Well-formed bytes are copied as one run, flushed only here and at the end. Since bad is
        // at least 1, the loop moves on.
        into.append(bytes.substr(runStart, i - runStart));
        into.append("\xEF\xBF\xBD");
        i += bad;
        runStart = i;
    }
    into.append(bytes.substr(runStart));
}

void appendCodePoint(char32_t c, std::string& into)
{
    if (c < 0x80) {
        into.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        into.push_back(static_cast<char>(0xC0 | (c >> 6)));
        into.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        // U+20AC gives E2 82 AC: the top 4 bits, then two groups of 6.
        into.push_back(static_cast<char>(0xE0 | (c >> 12)));
        into.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        into.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        into.push_back(static_cast<char>(0xF0 | (c >> 18)));
        into.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        into.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        into.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

} // namespace Davazure
