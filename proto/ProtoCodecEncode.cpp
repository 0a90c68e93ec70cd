/*
 * Turns JSON into protobuf wire bytes, following the message descriptions held in m_schema. encode
 * parses the text and looks up the root type, then encodeMessage matches members to fields and
 * sorts them, encodeField splits maps, lists and single values, and encodeValue writes the key and
 * payload. encodeValue calls back into encodeMessage for nested messages and groups, with a depth
 * count that bounds the recursion. Bytes are appended to an output buffer passed down the calls,
 * while a path such as a.b[2] is built alongside so that a ProtoCodecError can name the place that
 * failed. The anonymous-namespace helpers read characters and exact integers from text, so number
 * checks don't pass through floating point unless the field itself is a float or double.
 */
#include <proto/ProtoCodec.h>

#include <proto/Texts.h>
#include <json/JSONUTF8.h>

#include <platform/Base64.h>
#include <platform/Translate.h>

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <unordered_map>

namespace TrevixProto {

using KelvorPlatform::tr;
using Kind = ProtoField::Kind;

// MARK: - Paths and words

std::string ProtoCodec::memberPath(const std::string& path, std::string_view key)
{
    // The root has an empty path, so its members get no leading dot: "" and "a" give "a", then "a"
    // and "b" give "a.b".
    if (path.empty())
        return std::string(key);
    std::string out = path;
    out.push_back('.');
    out += key;
    return out;
}

std::string ProtoCodec::elementPath(const std::string& path, std::size_t index)
{
    return path + "[" + std::to_string(index) + "]";
}

std::string ProtoCodec::entryPath(const std::string& path, std::string_view key)
{
    // A map key can hold arbitrary text, dots included, so it goes through appendQuoted and into
    // brackets instead of after a dot. That keeps map entries distinct from the paths memberPath
    // builds.
    std::string out = path;
    out.push_back('[');
    ProtoJSON::appendQuoted(key, out);
    out.push_back(']');
    return out;
}

namespace {

// Decodes the scalar at p (valid UTF-8 assumed; an ill-formed byte counts as one character).
char32_t nextScalar(std::string_view text, std::size_t& i)
{
    const auto* data = reinterpret_cast<const std::uint8_t*>(text.data());
    const std::size_t n = KelvorJSON::jsonutf8::sequenceLength(text, i);
    // Even without a valid sequence, i moves on by one byte; the loops that call this until i
    // reaches the end depend on that progress. The caller must pass i < text.size().
    if (n == 0) {
        return static_cast<char32_t>(data[i++]);
    }
    UChar32 c = 0;
    std::int32_t offset = 0;
    // U8_NEXT works on its own offset and is bounded by n, so it can't read past this sequence.
    // The caller's index is advanced separately.
    U8_NEXT(data + i, offset, static_cast<std::int32_t>(n), c);
    i += n;
    return static_cast<char32_t>(c);
}

std::vector<char32_t> scalars(std::string_view text)
{
    std::vector<char32_t> out;
    // The byte count is an upper bound, since a character takes at least one byte.
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size())
        out.push_back(nextScalar(text, i));
    return out;
}

// Space separators and tab (line breaks do not count).
bool isSpace(char32_t c)
{
    return c == '\t' || c == ' ' || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x202F
        || c == 0x205F || c == 0x3000;
}

bool isSpaceOrNewline(char32_t c)
{
    // Wider than isSpace: trimming and Base64 cleaning use this one, where line breaks are padding
    // too, while numberText tests with isSpace.
    return isSpace(c) || (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029;
}

char32_t firstScalar(std::string_view text)
{
    // The text must not be empty; numberText checks that before calling.
    std::size_t i = 0;
    return nextScalar(text, i);
}

char32_t lastScalar(std::string_view text)
{
    // Needs non-empty text, or the subtraction wraps around. The loop steps back over continuation
    // bytes (10xxxxxx) to the lead byte: for "5" followed by U+00A0, stored as 35 C2 A0, it moves
    // from A0 to C2 and decodes U+00A0.
    std::size_t start = text.size() - 1;
    while (start > 0 && (static_cast<std::uint8_t>(text[start]) & 0xC0) == 0x80)
        --start;
    std::size_t i = start;
    return nextScalar(text, i);
}

std::string_view trimSpacesAndNewlines(std::string_view text)
{
    // Both loops narrow the view one whole character at a time, so a multi-byte space is removed
    // entirely or not at all. The result still points into the caller's buffer.
    while (!text.empty()) {
        std::size_t i = 0;
        const char32_t c = nextScalar(text, i);
        if (!isSpaceOrNewline(c))
            break;
        text.remove_prefix(i);
    }
    while (!text.empty()) {
        std::size_t start = text.size() - 1;
        while (start > 0 && (static_cast<std::uint8_t>(text[start]) & 0xC0) == 0x80)
            --start;
        std::size_t i = start;
        const char32_t c = nextScalar(text, i);
        if (!isSpaceOrNewline(c))
            break;
        text.remove_suffix(text.size() - start);
    }
    return text;
}

// Being noreturn lets callers use this as the last statement of a branch, or of a function that
// returns a value, with no dummy return after it.
[[noreturn]] void fail(const std::string& path, std::string reason) { throw ProtoCodecError(path, std::move(reason)); }

std::string numberText(const ProtoJSON& value, const std::string& path, std::string_view expected)
{
    // Numbers may also arrive as strings, so 12 and "12" both yield the text 12. Strings are
    // screened here just for emptiness and spaces at the ends; whether the text is a number at all
    // is left to the caller.
    if (value.kind() == ProtoJSON::Kind::number)
        return value.numberText();
    if (value.kind() == ProtoJSON::Kind::string) {
        const std::string& text = value.stringValue();
        if (!text.empty() && !isSpace(firstScalar(text)) && !isSpace(lastScalar(text)))
            return text;
    }
    // The expected argument is still the untranslated source phrase, marked with KT_TR_NOOP at the
    // call, and is translated here.
    fail(path, trFormat("expected %1, got %2", {tr(expected), ProtoCodec::describe(value)}));
}

bool isJSONNumber(const std::string& text)
{
    if (text.empty())
        return false;
    try {
        const ProtoJSON parsed = ProtoJSON::parse(text, 200);
        // Comparing with the original text refuses input where the parser skipped something around
        // the number. "5" followed by a line break gets past numberText, but parses to the text 5,
        // which differs.
        return parsed.kind() == ProtoJSON::Kind::number && parsed.numberText() == text;
    } catch (const ProtoJSONSyntaxError&) {
        return false;
    }
}

// An exact decimal from JSON number text: whether it is whole, and its value when it fits 128 bits.
struct ExactInteger {
    bool whole = false;
    bool fits = false;   // |value| < 2^127
    bool negative = false;
    // Meaningful only when fits is true; otherwise it stays 0.
    unsigned __int128 magnitude = 0;
};

// Expects text that isJSONNumber has accepted, because it reads the first character and the
// exponent digits without checking them. Digits are collected without the point and the power of
// ten is tracked apart: "1.50e1" gives digits 150, pointShift 2 and exponent 1, which becomes 15
// with scale 0, so the value is the whole number 15.
ExactInteger exactInteger(const std::string& text)
{
    ExactInteger out;
    std::size_t i = 0;
    if (text[i] == '-') {
        out.negative = true;
        ++i;
    }
    std::string digits;
    std::int64_t pointShift = 0;   // digits after the point
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        digits.push_back(text[i]);
    if (i < text.size() && text[i] == '.') {
        for (++i; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
            digits.push_back(text[i]);
            ++pointShift;
        }
    }
    std::int64_t exponent = 0;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        bool negativeExponent = false;
        if (text[i] == '+' || text[i] == '-')
            negativeExponent = text[i++] == '-';
        for (; i < text.size(); ++i) {
            // Capping the growth keeps the exponent below ten billion, so a long run of exponent
            // digits can't overflow the 64-bit counter.
            if (exponent < 1'000'000'000)
                exponent = exponent * 10 + (text[i] - '0');
        }
        if (negativeExponent)
            exponent = -exponent;
    }
    // Value = digits × 10^(exponent − pointShift).
    const std::size_t firstNonZero = digits.find_first_not_of('0');
    // Zero is whole whatever its exponent, so "0e-5" and "-0.0" end here with magnitude 0. Later
    // steps rely on a non-zero leading digit.
    if (firstNonZero == std::string::npos) {
        out.whole = true;
        out.fits = true;
        return out;
    }
    digits.erase(0, firstNonZero);
    std::int64_t scale = exponent - pointShift;
    // Trailing zeros move into the scale, so "100e-2" becomes digit 1 with scale 0. Afterwards the
    // last digit is non-zero, which is why a negative scale proves a fractional part: "1.5" ends
    // as 15 with scale -1.
    while (!digits.empty() && digits.back() == '0') {
        digits.pop_back();
        ++scale;
    }
    if (scale < 0) {
        out.whole = false;
        return out;
    }
    out.whole = true;
    // At most 38 decimal digits means a value below 10^38, which is under 2^127 (about 1.7 ×
    // 10^38), so the multiplications below can't overflow. A larger value returns with whole set
    // and fits unset, which readInteger reports as out of range.
    if (static_cast<std::int64_t>(digits.size()) + scale > 38)
        return out;   // far beyond any 64-bit range
    unsigned __int128 value = 0;
    for (char c : digits)
        value = value * 10 + static_cast<unsigned>(c - '0');
    for (std::int64_t k = 0; k < scale; ++k)
        value *= 10;
    out.magnitude = value;
    out.fits = true;
    return out;
}

// The quick form: optional sign and ASCII digits whose value fits a signed 64-bit integer.
std::optional<__int128> quickInteger(const std::string& text, bool allowPlus)
{
    // An empty result means "not handled here", not "invalid": readInteger then tries the exact
    // route. Leading zeros and an allowed plus sign, as in "007" or "+5", are accepted by this
    // form although JSON's number grammar has neither.
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || (allowPlus && text[i] == '+'))) {
        negative = text[i] == '-';
        ++i;
    }
    if (i >= text.size())
        return std::nullopt;
    __int128 value = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
        // Checking on each digit stops before the 128-bit value can overflow, however long the
        // text. The limit is one above the signed maximum because the sign isn't applied yet: the
        // digits of -9223372036854775808 must get through.
        if (value > static_cast<__int128>(std::numeric_limits<std::int64_t>::max()) + 1)
            return std::nullopt;
    }
    if (negative)
        value = -value;
    // Rejects +2^63, which the loop let through for the negative case. Plain digits above the
    // signed maximum then take the exact route, which is how the upper half of the uint64 range is
    // read.
    if (value > std::numeric_limits<std::int64_t>::max() || value < std::numeric_limits<std::int64_t>::min())
        return std::nullopt;
    return value;
}

std::string int128Text(__int128 value)
{
    // The digit loop writes nothing for zero, so it needs its own case.
    if (value == 0)
        return "0";
    const bool negative = value < 0;
    // Adding 1 before negating avoids overflow at the lowest 128-bit value, which has no positive
    // counterpart. For -5 this is -(-4) + 1 = 5.
    unsigned __int128 magnitude = negative ? static_cast<unsigned __int128>(-(value + 1)) + 1
                                           : static_cast<unsigned __int128>(value);
    std::string out;
    // Digits come out lowest first and the sign is added last, so the final reverse puts both in
    // place.
    while (magnitude) {
        out.push_back(static_cast<char>('0' + static_cast<int>(magnitude % 10)));
        magnitude /= 10;
    }
    if (negative)
        out.push_back('-');
    std::reverse(out.begin(), out.end());
    return out;
}

// Reads an integer by the rules of both signed and unsigned fields.
__int128 readInteger(const ProtoJSON& value, const std::string& path, __int128 min, __int128 max, bool isUnsigned)
{
    // Two stages: plain digits go through quickInteger, and everything else must be a JSON number
    // whose exact value is whole. "1e3" and "1000.0" therefore both read as 1000, while "1.5" is
    // refused without being rounded.
    const std::string text = numberText(value, path, KT_TR_NOOP("an integer"));
    auto outOfRange = [&]() -> std::string {
        if (isUnsigned)
            return trFormat("%1 is out of range (0…%2)", {text, int128Text(max)});
        return trFormat("%1 is out of range (%2…%3)", {text, int128Text(min), int128Text(max)});
    };
    if (auto quick = quickInteger(text, true)) {
        // An unsigned field takes "-" only for zero; any other negative is simply out of range.
        if (*quick < min || *quick > max)
            fail(path, outOfRange());
        return *quick;
    }
    if (!isJSONNumber(text))
        fail(path, trFormat("expected an integer, got %1", {ProtoCodec::describe(value)}));
    const ExactInteger exact = exactInteger(text);
    if (!exact.whole)
        fail(path, trFormat("expected an integer, got %1", {text}));
    // The 2^100 ceiling keeps the signed conversions below within range, and lies far above the
    // 64-bit limits that the callers pass, so nothing valid is lost.
    if (!exact.fits || exact.magnitude > (static_cast<unsigned __int128>(1) << 100))
        fail(path, outOfRange());
    const __int128 signedValue = exact.negative ? -static_cast<__int128>(exact.magnitude)
                                                : static_cast<__int128>(exact.magnitude);
    if (signedValue < min || signedValue > max)
        fail(path, outOfRange());
    return signedValue;
}

} // namespace

std::string ProtoCodec::describe(const ProtoJSON& value)
{
    switch (value.kind()) {
    case ProtoJSON::Kind::array: return tr("an array");
    case ProtoJSON::Kind::object: return tr("an object");
    case ProtoJSON::Kind::null: return tr("null");
    case ProtoJSON::Kind::bool_: return tr("a boolean");
    case ProtoJSON::Kind::number: return value.numberText();
    case ProtoJSON::Kind::string: {
        const std::string& text = value.stringValue();
        // The cut is made after 40 characters, not bytes, so the excerpt in an error message can't
        // end in the middle of a UTF-8 sequence.
        std::size_t i = 0;
        std::size_t count = 0;
        while (i < text.size() && count < 40) {
            nextScalar(text, i);
            ++count;
        }
        if (i < text.size())
            return "“" + text.substr(0, i) + "…”";
        return "“" + text + "”";
    }
    }
    return {};
}

std::int64_t ProtoCodec::integer(const ProtoJSON& value, const std::string& path, std::int64_t min, std::int64_t max)
{
    // readInteger has already enforced min and max, so the narrowing cast loses nothing. The same
    // holds for unsignedInteger, where the 128-bit result can carry values up to 2^64 - 1.
    return static_cast<std::int64_t>(readInteger(value, path, min, max, false));
}

std::uint64_t ProtoCodec::unsignedInteger(const ProtoJSON& value, const std::string& path, std::uint64_t max)
{
    return static_cast<std::uint64_t>(readInteger(value, path, 0, max, true));
}

double ProtoCodec::doubleNumber(const ProtoJSON& value, const std::string& path)
{
    // JSON has no number literals for these three values, so they come as strings with exactly
    // this spelling. They must be matched before the JSON number check, which would refuse them.
    if (value.kind() == ProtoJSON::Kind::string) {
        const std::string& s = value.stringValue();
        if (s == "NaN")
            return std::numeric_limits<double>::quiet_NaN();
        if (s == "Infinity")
            return std::numeric_limits<double>::infinity();
        if (s == "-Infinity")
            return -std::numeric_limits<double>::infinity();
    }
    const std::string text = numberText(value, path, KT_TR_NOOP("a number"));
    // This check has to come before from_chars, which also accepts words such as "inf" and "nan".
    if (!isJSONNumber(text))
        fail(path, trFormat("expected a number, got %1", {describe(value)}));
    double result = 0;
    const auto parsed = std::from_chars(text.data(), text.data() + text.size(), result);
    if (parsed.ec == std::errc::result_out_of_range) {
        // from_chars leaves the value alone on overflow; tell overflow from underflow.
        result = std::strtod(text.c_str(), nullptr);
    } else if (parsed.ec != std::errc() || parsed.ptr != text.data() + text.size()) {
        fail(path, trFormat("expected a number, got %1", {describe(value)}));
    }
    // The string "Infinity" has already returned, so an infinite result here means the number
    // overflowed: "1e400" fails, whereas "1e-400" underflows towards zero and is accepted.
    if (std::isinf(result))
        fail(path, trFormat("%1 is too large", {text}));
    return result;
}

std::int32_t ProtoCodec::enumNumber(const ProtoJSON& value, const ProtoField& field, const std::string& path) const
{
    // For NullValue, JSON null is the enum's value 0. It is tested first because null matches
    // neither branch below and would end in the final error.
    if (field.typeName && *field.typeName == "google.protobuf.NullValue" && value.isNull())
        return 0;
    // The description may be missing. A number can still be encoded then, but a name can't be
    // resolved without it.
    const ProtoEnumType* type = field.typeName ? m_schema->enumType(*field.typeName) : nullptr;
    if (value.kind() == ProtoJSON::Kind::number) {
        const auto number = static_cast<std::int32_t>(
            integer(value, path, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
        // A closed enum accepts just the numbers it declares; for an open one an unknown number
        // passes through unchanged.
        if (type && type->isClosed && !type->name(number))
            fail(path, trFormat("%1 isn’t a value of %2", {std::to_string(number), type->fullName}));
        return number;
    }
    if (value.kind() == ProtoJSON::Kind::string) {
        if (!type)
            fail(path, trFormat("the description of %1 is missing",
                                {field.typeName ? std::string_view(*field.typeName) : std::string_view(tr("the enum"))}));
        if (auto number = type->number(value.stringValue()))
            return *number;
        std::string names;
        // Lists at most six names, to keep the message short for large enums.
        for (std::size_t i = 0; i < type->values.size() && i < 6; ++i) {
            if (i)
                names += ", ";
            names += type->values[i].name;
        }
        fail(path, trFormat("“%1” isn’t a value of %2 (%3)", {value.stringValue(), type->fullName, names}));
    }
    fail(path, trFormat("expected an enum value’s name, got %1", {describe(value)}));
}

std::optional<Bytes> ProtoCodec::base64Bytes(std::string_view text)
{
    // Accepts both the standard and the URL-safe alphabet, with or without padding, and ignores
    // whitespace. "-_8" is cleaned to "+/8", padded to "+/8=" and decodes to the bytes FB FF.
    std::string cleaned;
    cleaned.reserve(text.size() + 3);
    std::size_t i = 0;
    while (i < text.size()) {
        const auto b = static_cast<std::uint8_t>(text[i]);
        if (b < 0x80) {
            ++i;
            if (b == ' ' || (b >= '\t' && b <= '\r'))
                continue;
            cleaned.push_back(b == '-' ? '+' : b == '_' ? '/' : static_cast<char>(b));
            continue;
        }
        const std::size_t start = i;
        const char32_t c = nextScalar(text, i);
        if (isSpaceOrNewline(c))
            continue;
        // Other non-ASCII characters are kept, not dropped, so they reach the decoder instead of
        // vanishing from the input unnoticed.
        cleaned.append(text.data() + start, i - start);
    }
    switch (cleaned.size() % 4) {
    // One character left over carries six bits, too few for a byte, so no padding can complete it.
    case 1: return std::nullopt;
    case 2: cleaned += "=="; break;
    case 3: cleaned += "="; break;
    default: break;
    }
    return KelvorPlatform::base64Decoded(cleaned);
}

std::size_t ProtoCodec::editDistance(std::string_view a, std::string_view b)
{
    // Levenshtein distance counted in characters, not bytes, using a single row. After pass i,
    // row[j] is the distance between the first i characters of a and the first j of b. Swapped
    // letters count as two edits, so "nmae" and "name" are 2 apart.
    const std::vector<char32_t> x = scalars(a);
    const std::vector<char32_t> y = scalars(b);
    std::vector<std::size_t> row(y.size() + 1);
    for (std::size_t j = 0; j <= y.size(); ++j)
        row[j] = j;
    for (std::size_t i = 1; i <= x.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= y.size(); ++j) {
            // row[j] is about to be overwritten, but its old value is the diagonal neighbour for
            // the next column, so it is saved first.
            const std::size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (x[i - 1] == y[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[y.size()];
}

namespace {
std::string lowercased(std::string_view text)
{
    std::string out;
    std::size_t i = 0;
    // u_tolower maps one code point to one code point, so the lowercased text keeps its character
    // count and the distances stay comparable with the key length.
    while (i < text.size())
        KelvorJSON::jsonutf8::appendCodePoint(out, static_cast<std::uint32_t>(u_tolower(static_cast<UChar32>(nextScalar(text, i)))));
    return out;
}
} // namespace

std::string ProtoCodec::noFieldReason(std::string_view key, const ProtoMessageType& type)
{
    const std::string lowerKey = lowercased(key);
    const std::size_t keyLength = scalars(key).size();
    const std::string* best = nullptr;
    std::size_t bestDistance = 0;
    for (const ProtoField& field : type.fields) {
        const std::size_t distance = editDistance(lowerKey, lowercased(field.jsonName));
        // The strict comparison keeps the field listed first when several are equally close.
        if (!best || distance < bestDistance) {
            best = &field.jsonName;
            bestDistance = distance;
        }
    }
    // Short keys may differ by two edits, longer ones by a third of their length: a 5-character
    // key allows 2, a 12-character key allows 4. Beyond that a suggestion would be more misleading
    // than useful. Case differences don't count, since both sides were lowercased.
    const bool suggest = best && (keyLength < 6 ? bestDistance <= 2 : bestDistance <= keyLength / 3);
    if (suggest)
        return trFormat("%1 has no field “%2”: did you mean “%3”?", {type.fullName, key, *best});
    return trFormat("%1 has no field “%2”", {type.fullName, key});
}

// MARK: - Encoding

Bytes ProtoCodec::encode(std::string_view jsonText, std::string_view typeName) const
{
    const std::string_view trimmed = trimSpacesAndNewlines(jsonText);
    // Blank text stands for an empty object instead of being a syntax error. It still goes through
    // encodeMessage, so missing required fields are reported.
    if (trimmed.empty())
        return encode(ProtoJSON::object(), typeName);
    return encode(ProtoJSON::parse(trimmed, 200), typeName);
}

Bytes ProtoCodec::encode(const ProtoJSON& value, std::string_view typeName) const
{
    const ProtoMessageType* type = m_schema->message(typeName);
    if (!type)
        throw ProtoCodecError("", trFormat("The description of %1 is missing.", {typeName}));
    // The buffer is local, so when something below throws, the bytes written so far are discarded
    // and the caller gets no partial message.
    Bytes out;
    encodeMessage(value, *type, "", 0, out);
    return out;
}

namespace {
bool acceptsNull(const ProtoField& field)
{
    // For these two types null is a real value to encode; for other fields it means "not set". A
    // repeated field is excluded, so null in place of its list also counts as not set.
    return !field.isRepeated && field.typeName
        && (*field.typeName == "google.protobuf.Value" || *field.typeName == "google.protobuf.NullValue");
}

// Borrows the field from the message type and the value from the parsed JSON, so an entry must not
// outlive the encodeMessage call that made it. Just the path is owned.
struct Entry {
    const ProtoField* field;
    const ProtoJSON* value;
    std::string path;
};
} // namespace

void ProtoCodec::encodeMessage(const ProtoJSON& value, const ProtoMessageType& type, const std::string& path, int depth,
                               Bytes& out) const
{
    // The root is at depth 0, so levels 0 to 99 pass and the hundredth nested level fails. This
    // bounds the recursion through encodeValue.
    if (depth > 99)
        fail(path, tr("nested too deep"));
    // Must come before the object check, because the JSON form of a well-known type need not be an
    // object; a Timestamp, for example, is a string.
    if (auto kind = wellKnownTypeFromName(type.fullName)) {
        encodeWellKnown(*kind, value, path, depth, out);
        return;
    }
    if (value.kind() != ProtoJSON::Kind::object)
        fail(path, trFormat("expected an object, got %1", {describe(value)}));
    const ProtoJSON::Object& members = value.objectValue();
    std::vector<Entry> entries;
    entries.reserve(members.size());
    std::vector<std::pair<int, const std::string*>> keysByNumber;
    std::vector<std::pair<int, const std::string*>> keysByOneof;
    for (const ProtoJSON::Member& member : members) {
        std::string path1 = memberPath(path, member.key);
        const ProtoField* field = type.field(std::string_view(member.key));
        if (!field)
            fail(path1, noFieldReason(member.key, type));
        // Compares field numbers instead of keys, so two different keys that resolve to the same
        // field are caught as well.
        for (const auto& [number, key] : keysByNumber)
            if (number == field->number)
                fail(path1, trFormat("set twice, also as “%1”", {*key}));
        // Recorded before the null test, so a field given once as null and once with a value still
        // counts as set twice.
        keysByNumber.emplace_back(field->number, &member.key);
        // A skipped null claims no place in its oneof, so {"a": null, "b": 1} is fine when both
        // belong to one. It also makes no entry, so a required field set to null is reported as
        // missing below.
        if (member.value.isNull() && !acceptsNull(*field))
            continue;
        if (field->oneof) {
            for (const auto& [oneof, key] : keysByOneof)
                if (oneof == *field->oneof) {
                    // The index is checked against the list of names, so a bad one gives an empty
                    // name in the message instead of an out-of-bounds read.
                    const std::string oneofName = *field->oneof >= 0
                            && static_cast<std::size_t>(*field->oneof) < type.oneofs.size()
                        ? type.oneofs[static_cast<std::size_t>(*field->oneof)]
                        : std::string();
                    fail(path1, trFormat("only one of “%1” and “%2” can be set (oneof %3)",
                                         {*key, member.key, oneofName}));
                }
            keysByOneof.emplace_back(*field->oneof, &member.key);
        }
        // Moves path1 away, so this has to stay its last use.
        entries.push_back({field, &member.value, std::move(path1)});
    }
    // Fields are written in number order, so the order of this object's members in the JSON
    // doesn't affect the order of its fields in the output.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry& a, const Entry& b) { return a.field->number < b.field->number; });
    for (const Entry& entry : entries)
        encodeField(*entry.field, *entry.value, entry.path, depth, out);
    // Runs after encoding, so an error inside a field that is present is reported before a missing
    // one. It looks at entries, not at the JSON keys, so that skipped nulls count as absent.
    for (const ProtoField& field : type.fields) {
        if (!field.isRequired)
            continue;
        const bool present = std::any_of(entries.begin(), entries.end(),
                                         [&](const Entry& e) { return e.field->number == field.number; });
        if (!present)
            fail(memberPath(path, field.jsonName), tr("this field is required"));
    }
}

void ProtoCodec::encodeField(const ProtoField& field, const ProtoJSON& value, const std::string& path, int depth,
                             Bytes& out) const
{
    // Maps are handled first because their JSON form is an object, which the array check for
    // repeated fields would refuse.
    if (const ProtoMessageType* entryType = mapEntryType(field)) {
        encodeMap(value, field, *entryType, path, depth, out);
        return;
    }
    if (!field.isRepeated) {
        // hasPresence becomes the always argument: a field that tracks presence is written even at
        // its default, while one that doesn't is left out then, since a reader couldn't tell the
        // difference.
        encodeValue(value, field, path, depth, field.hasPresence, out);
        return;
    }
    if (value.kind() != ProtoJSON::Kind::array)
        fail(path, trFormat("expected an array, got %1", {describe(value)}));
    const ProtoJSON::Array& elements = value.arrayValue();
    // A packed list has one key and one byte length, followed by the bare values. Field 1 with
    // varints [1, 300] becomes 0A 03 01 AC 02. The values are collected in run first because the
    // length precedes them, and an empty list writes nothing at all.
    if (field.isPacked) {
        Bytes run;
        for (std::size_t i = 0; i < elements.size(); ++i)
            encodeScalar(elements[i], field, elementPath(path, i), run);
        if (!run.empty()) {
            appendKey(field.number, WireType::lengthDelimited, out);
            appendVarint(run.size(), out);
            out.insert(out.end(), run.begin(), run.end());
        }
        return;
    }
    const bool nullAllowed = field.typeName && *field.typeName == "google.protobuf.Value";
    for (std::size_t i = 0; i < elements.size(); ++i) {
        if (elements[i].isNull() && !nullAllowed)
            fail(elementPath(path, i), tr("null isn’t allowed in a list"));
        // Passing true for always writes elements that equal the default. Otherwise [0, 5] would
        // lose its first element and decode as [5].
        encodeValue(elements[i], field, elementPath(path, i), depth, true, out);
    }
}

void ProtoCodec::encodeValue(const ProtoJSON& value, const ProtoField& field, const std::string& path, int depth,
                             bool always, Bytes& out) const
{
    switch (field.kind) {
    case Kind::string: {
        if (value.kind() != ProtoJSON::Kind::string)
            fail(path, trFormat("expected a string, got %1", {describe(value)}));
        const std::string& text = value.stringValue();
        if (always || !text.empty()) {
            appendKey(field.number, WireType::lengthDelimited, out);
            // The length prefix counts bytes, not characters, which is what size() gives for UTF-8
            // text.
            appendVarint(text.size(), out);
            out.insert(out.end(), text.begin(), text.end());
        }
        return;
    }
    case Kind::bytes: {
        if (value.kind() != ProtoJSON::Kind::string)
            fail(path, trFormat("expected Base64 text, got %1", {describe(value)}));
        const std::optional<Bytes> bytes = base64Bytes(value.stringValue());
        if (!bytes)
            fail(path, tr("this isn’t valid Base64"));
        if (always || !bytes->empty()) {
            appendKey(field.number, WireType::lengthDelimited, out);
            appendVarint(bytes->size(), out);
            out.insert(out.end(), bytes->begin(), bytes->end());
        }
        return;
    }
    case Kind::message:
    case Kind::group: {
        if (!field.typeName)
            fail(path, trFormat("the description of %1 is missing", {tr("its type")}));
        const ProtoMessageType* type = m_schema->message(*field.typeName);
        if (!type)
            fail(path, trFormat("the description of %1 is missing", {*field.typeName}));
        if (field.kind == Kind::group) {
            // A group has no length prefix, so its content can go straight into out between a
            // start key and an end key with the same field number.
            appendKey(field.number, WireType::startGroup, out);
            encodeMessage(value, *type, path, depth + 1, out);
            appendKey(field.number, WireType::endGroup, out);
            return;
        }
        // The length comes before the body and is itself a varint of varying size, so the body is
        // built in its own buffer. An empty message is still written, as a key and length 0,
        // whatever always says, because its presence carries meaning.
        Bytes body;
        encodeMessage(value, *type, path, depth + 1, body);
        appendKey(field.number, WireType::lengthDelimited, out);
        appendVarint(body.size(), out);
        out.insert(out.end(), body.begin(), body.end());
        return;
    }
    default: {
        // Whether the value is the default is known only after encoding, so the bytes wait here
        // until the key is written. Ten bytes is the longest a 64-bit varint can be.
        Bytes scalar;
        scalar.reserve(10);
        const bool isDefault = encodeScalar(value, field, path, scalar);
        if (always || !isDefault) {
            // The wire type must match the bytes encodeScalar produces for the same kind, or a
            // reader would lose its place in the message. A new fixed-width kind needs a case in
            // both switches.
            WireType wire = WireType::varint;
            switch (field.kind) {
            case Kind::float_: case Kind::fixed32: case Kind::sfixed32: wire = WireType::fixed32; break;
            case Kind::double_: case Kind::fixed64: case Kind::sfixed64: wire = WireType::fixed64; break;
            default: break;
            }
            appendKey(field.number, wire, out);
            out.insert(out.end(), scalar.begin(), scalar.end());
        }
        return;
    }
    }
}

// Appends the bare value without a key and returns whether it is the kind's default. encodeValue
// uses the result to omit fields; the packed loop ignores it, since each element must be kept.
bool ProtoCodec::encodeScalar(const ProtoJSON& value, const ProtoField& field, const std::string& path,
                              Bytes& out) const
{
    constexpr auto int32Min = std::numeric_limits<std::int32_t>::min();
    constexpr auto int32Max = std::numeric_limits<std::int32_t>::max();
    constexpr auto int64Min = std::numeric_limits<std::int64_t>::min();
    constexpr auto int64Max = std::numeric_limits<std::int64_t>::max();
    switch (field.kind) {
    case Kind::double_: {
        const double d = doubleNumber(value, path);
        std::uint64_t bits;
        std::memcpy(&bits, &d, sizeof bits);
        appendFixed64(bits, out);
        // Testing the bits instead of the number keeps -0.0 from counting as the default: it
        // equals 0.0 but has its sign bit set, so it is written.
        return bits == 0;
    }
    case Kind::float_: {
        const double d = doubleNumber(value, path);
        // Past the largest float by half a step or more rounds to infinity; anything closer (such as the
        // "3.4028235e+38" printed for the largest float) rounds to the largest float.
        constexpr double roundsToInfinity = double(std::numeric_limits<float>::max()) + 0x1p103;
        // Infinity and NaN skip this test, as they have float counterparts and were asked for by
        // name.
        if (std::isfinite(d) && std::fabs(d) >= roundsToInfinity)
            fail(path, tr("too large for a float"));
        const auto f = static_cast<float>(d);
        std::uint32_t bits;
        std::memcpy(&bits, &f, sizeof bits);
        appendFixed32(bits, out);
        // Judged after narrowing, so a tiny double such as 1e-60, which becomes 0 as a float,
        // counts as the default.
        return bits == 0;
    }
    case Kind::int64: {
        const std::int64_t v = integer(value, path, int64Min, int64Max);
        appendVarint(static_cast<std::uint64_t>(v), out);
        return v == 0;
    }
    case Kind::sfixed64: {
        const std::int64_t v = integer(value, path, int64Min, int64Max);
        appendFixed64(static_cast<std::uint64_t>(v), out);
        return v == 0;
    }
    case Kind::sint64: {
        const std::int64_t v = integer(value, path, int64Min, int64Max);
        // Zigzag puts small negative numbers on short varints: 0, -1, 1, -2 become 0, 1, 2, 3. v
        // >> 63 is all ones for a negative v and zero otherwise, and the left shift is done
        // unsigned so that large values can't overflow.
        appendVarint((static_cast<std::uint64_t>(v) << 1) ^ static_cast<std::uint64_t>(v >> 63), out);
        return v == 0;
    }
    case Kind::uint64: {
        const std::uint64_t v = unsignedInteger(value, path, std::numeric_limits<std::uint64_t>::max());
        appendVarint(v, out);
        return v == 0;
    }
    case Kind::fixed64: {
        const std::uint64_t v = unsignedInteger(value, path, std::numeric_limits<std::uint64_t>::max());
        appendFixed64(v, out);
        return v == 0;
    }
    case Kind::int32: {
        const auto v = static_cast<std::int32_t>(integer(value, path, int32Min, int32Max));
        // Widening to 64 bits with the sign first is what the wire format requires: -1 takes ten
        // bytes, and a reader that treats the field as int64 still sees -1.
        appendVarint(static_cast<std::uint64_t>(static_cast<std::int64_t>(v)), out);
        return v == 0;
    }
    case Kind::sfixed32: {
        const auto v = static_cast<std::int32_t>(integer(value, path, int32Min, int32Max));
        appendFixed32(static_cast<std::uint32_t>(v), out);
        return v == 0;
    }
    case Kind::sint32: {
        const auto v = static_cast<std::int32_t>(integer(value, path, int32Min, int32Max));
        // The zigzag is done in 32 bits, so the result stays within five varint bytes: -2147483648
        // becomes 4294967295.
        appendVarint((static_cast<std::uint32_t>(v) << 1) ^ static_cast<std::uint32_t>(v >> 31), out);
        return v == 0;
    }
    case Kind::uint32: {
        const std::uint64_t v = unsignedInteger(value, path, std::numeric_limits<std::uint32_t>::max());
        appendVarint(v, out);
        return v == 0;
    }
    case Kind::fixed32: {
        const std::uint64_t v = unsignedInteger(value, path, std::numeric_limits<std::uint32_t>::max());
        appendFixed32(static_cast<std::uint32_t>(v), out);
        return v == 0;
    }
    case Kind::bool_: {
        // Strict on purpose of the type: neither the string "true" nor the number 1 is taken as a
        // boolean.
        if (value.kind() != ProtoJSON::Kind::bool_)
            fail(path, trFormat("expected true or false, got %1", {describe(value)}));
        out.push_back(value.boolValue() ? 1 : 0);
        return !value.boolValue();
    }
    case Kind::enumeration: {
        const std::int32_t v = enumNumber(value, field, path);
        // Negative enum numbers are sign-extended to ten bytes, just like int32.
        appendVarint(static_cast<std::uint64_t>(static_cast<std::int64_t>(v)), out);
        return v == 0;
    }
    // encodeValue handles these four kinds itself, so they get here only as elements of a list
    // marked as packed.
    case Kind::string:
    case Kind::group:
    case Kind::message:
    case Kind::bytes:
        break;
    }
    fail(path, tr("this field can’t be in a packed list"));
}

void ProtoCodec::encodeMap(const ProtoJSON& value, const ProtoField& field, const ProtoMessageType& entryType,
                           const std::string& path, int depth, Bytes& out) const
{
    // On the wire a map is a repeated message with the key as field 1 and the value as field 2.
    // For map field 3 with string keys and int32 values, {"a": 0} becomes 1A 05 0A 01 61 10 00.
    // Entries keep the order of the JSON members.
    if (value.kind() != ProtoJSON::Kind::object)
        fail(path, trFormat("expected an object, got %1", {describe(value)}));
    const ProtoField* keyField = entryType.field(1);
    const ProtoField* valueField = entryType.field(2);
    if (!keyField || !valueField)
        return;
    // The views point at the keys inside value, which outlives this loop, so nothing is copied.
    std::unordered_map<std::string_view, bool> seen;
    Bytes entry;
    for (const ProtoJSON::Member& member : value.objectValue()) {
        const std::string path1 = entryPath(path, member.key);
        if (!seen.emplace(member.key, true).second)
            fail(path1, tr("the key is there twice"));
        // JSON object keys are text, so the key is rebuilt as the JSON kind its field expects.
        // encodeValue then applies its usual checks: the key "12" of an int32 map is parsed and
        // range-checked like the number 12.
        ProtoJSON key;
        if (keyField->kind == Kind::bool_) {
            if (member.key == "true")
                key = ProtoJSON::boolean(true);
            else if (member.key == "false")
                key = ProtoJSON::boolean(false);
            else
                fail(path1, tr("a key must be “true” or “false”"));
        } else if (keyField->kind == Kind::string) {
            key = ProtoJSON::string(member.key);
        } else {
            key = ProtoJSON::number(member.key);
        }
        // One buffer serves all entries, so it has to be emptied before each one.
        entry.clear();
        // Key and value are both written with always set, so a key of 0 or an empty string still
        // appears in its entry.
        encodeValue(key, *keyField, path1, depth, true, entry);
        if (member.value.isNull() && !(valueField->typeName && *valueField->typeName == "google.protobuf.Value"))
            fail(path1, tr("null isn’t allowed as a map value"));
        // The depth is passed on unchanged; encodeValue adds the level when the map value is
        // itself a message.
        encodeValue(member.value, *valueField, path1, depth, true, entry);
        appendKey(field.number, WireType::lengthDelimited, out);
        appendVarint(entry.size(), out);
        out.insert(out.end(), entry.begin(), entry.end());
    }
}

} // namespace TrevixProto
