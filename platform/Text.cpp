/*
 * Compares, hashes, orders, maps, converts and measures UTF-8 text on top of ICU. Many entry
 * points first try an ASCII shortcut that needs no ICU; other texts become UTF-16 strings, are
 * normalised or case-mapped there and come back as UTF-8, while the offset and counting functions
 * walk the bytes in place. The normalizers are looked up once for the process, whereas collators
 * and break iterators are kept per thread. When an ICU service cannot be had, the helpers fall
 * back to unnormalised text, code point order or code points as characters instead of reporting an
 * error. Shortcut and full path must agree, because one text may take the first and its equal the
 * second.
 */
#include <platform/Text.h>

#include <unicode/brkiter.h>
#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/ubrk.h>
#include <unicode/unistr.h>
#include <unicode/utext.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>

namespace KelvorPlatform {

namespace {

icu::UnicodeString unicode(std::string_view text)
{
    // fromUTF8 replaces each maximal ill-formed subsequence with U+FFFD.
    return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<std::int32_t>(text.size())));
}

std::string utf8(const icu::UnicodeString& text)
{
    std::string result;
    text.toUTF8String(result);
    return result;
}

// ICU owns the instance, so the raw pointer is never deleted. The static initialiser runs once
// even with several threads, and a failed lookup is remembered as null, which normalized()
// accepts.
const icu::Normalizer2* nfdNormalizer()
{
    static const icu::Normalizer2* const instance = [] {
        UErrorCode status = U_ZERO_ERROR;
        const icu::Normalizer2* normalizer = icu::Normalizer2::getNFDInstance(status);
        return U_SUCCESS(status) ? normalizer : nullptr;
    }();
    return instance;
}

const icu::Normalizer2* nfcNormalizer()
{
    static const icu::Normalizer2* const instance = [] {
        UErrorCode status = U_ZERO_ERROR;
        const icu::Normalizer2* normalizer = icu::Normalizer2::getNFCInstance(status);
        return U_SUCCESS(status) ? normalizer : nullptr;
    }();
    return instance;
}

// With no normalizer, or when normalising fails, the input comes back unchanged, so comparisons
// built on this then see the code units as given.
icu::UnicodeString normalized(const icu::Normalizer2* normalizer, const icu::UnicodeString& text)
{
    if (!normalizer)
        return text;
    UErrorCode status = U_ZERO_ERROR;
    icu::UnicodeString result = normalizer->normalize(text, status);
    return U_SUCCESS(status) ? result : text;
}

icu::UnicodeString decomposed(std::string_view text)
{
    return normalized(nfdNormalizer(), unicode(text));
}

// Unicode's canonical caseless match: NFD(fold(NFD(text))).
icu::UnicodeString caselessKey(std::string_view text)
{
    // Decomposing first lets folding act on base letters: U+00C9 becomes E plus U+0301, then e
    // plus U+0301. Folding does not promise normalised output, hence the second pass before keys
    // may be compared unit by unit.
    icu::UnicodeString folded = decomposed(text);
    folded.foldCase(U_FOLD_CASE_DEFAULT);
    return normalized(nfdNormalizer(), folded);
}

// A plain range test does not depend on the C locale, and bytes above 0x7F fall outside it whether
// char is signed or not, so UTF-8 sequences pass through intact.
char asciiLower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

char asciiUpper(char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// Walks UTF-8 the way the conversions above read it: one code point per well-formed
// sequence, one U+FFFD (a single UTF-16 unit) per maximal ill-formed subsequence.
template<typename Visit>
void forEachCodePoint(std::string_view text, Visit visit)
{
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    const std::int64_t length = static_cast<std::int64_t>(text.size());
    std::int64_t index = 0;
    while (index < length) {
        const std::int64_t start = index;
        UChar32 c;
        U8_NEXT(bytes, index, length, c);
        // U8_NEXT gives a negative value for an ill-formed sequence, which lands on one unit, the
        // width of U+FFFD. U+1F600 gives two.
        const std::size_t units = (c >= 0x10000) ? 2 : 1;
        // The visitor gets the byte where the code point starts, the byte just after it and its
        // UTF-16 width; returning false ends the walk.
        if (!visit(static_cast<std::size_t>(start), static_cast<std::size_t>(index), units))
            return;
    }
}

// Orders follow the user's language; the POSIX locale's tailoring sorts by code point
// ("Beta" before "alpha"), so it falls back to the root order.
icu::Locale collationLocale()
{
    icu::Locale locale = icu::Locale::getDefault();
    if (std::string_view(locale.getVariant()) == "POSIX" || std::string_view(locale.getLanguage()).empty())
        locale = icu::Locale::getRoot();
    return locale;
}

enum class Order { fileBrowser, caseInsensitive };

// Returns null if the collator cannot be created or configured. ICU calls do nothing once status
// holds a failure, so a single check after the attributes covers them all.
std::unique_ptr<icu::Collator> makeCollator(Order order)
{
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Collator> collator(icu::Collator::createInstance(collationLocale(), status));
    if (U_FAILURE(status))
        return nullptr;
    // Makes canonically equivalent spellings collate alike even when their combining marks come in
    // an unusual order.
    collator->setAttribute(UCOL_NORMALIZATION_MODE, UCOL_ON, status);
    if (order == Order::fileBrowser)
        collator->setAttribute(UCOL_NUMERIC_COLLATION, UCOL_ON, status);
    else
        collator->setAttribute(UCOL_STRENGTH, UCOL_SECONDARY, status);   // accents count, case does not
    if (U_FAILURE(status))
        return nullptr;
    return collator;
}

// Collators are not thread-safe to share; each thread builds its own once.
icu::Collator* collator(Order order)
{
    // The first call on a thread builds both collators, whichever order was asked for. The
    // returned pointer is borrowed from that thread's storage; a failed build stays null for the
    // life of the thread.
    thread_local const std::unique_ptr<icu::Collator> fileBrowser = makeCollator(Order::fileBrowser);
    thread_local const std::unique_ptr<icu::Collator> caseInsensitive = makeCollator(Order::caseInsensitive);
    return order == Order::fileBrowser ? fileBrowser.get() : caseInsensitive.get();
}

// An empty result means that no collation took place, which is different from UCOL_EQUAL; the
// callers then use their own code point comparison.
std::optional<UCollationResult> collate(Order order, std::string_view a, std::string_view b)
{
    icu::Collator* instance = collator(order);
    if (!instance)
        return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    const UCollationResult result = instance->compareUTF8(
        icu::StringPiece(a.data(), static_cast<std::int32_t>(a.size())),
        icu::StringPiece(b.data(), static_cast<std::int32_t>(b.size())), status);
    if (U_FAILURE(status))
        return std::nullopt;
    return result;
}

// The offset counts UTF-16 units. Without an iterator every offset passes, leaving the prefix test
// to the matching units alone.
bool isCharacterBoundary(const icu::UnicodeString& text, std::int32_t offset)
{
    thread_local const std::unique_ptr<icu::BreakIterator> characters = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::BreakIterator> iterator(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
        return U_SUCCESS(status) ? std::move(iterator) : nullptr;
    }();
    if (!characters)
        return true;
    // The kept iterator still refers to the text of an earlier call, which may be gone, so it must
    // be given the new text before it is asked anything.
    characters->setText(text);
    return characters->isBoundary(offset);
}

} // namespace

// The result is a view into the caller's bytes and lives no longer than they do. A text of blanks
// alone gives an empty view.
std::string_view trimmedHorizontal(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

bool isASCII(std::string_view text)
{
    // Eight bytes at a time: most texts checked are short ASCII names and values.
    std::size_t i = 0;
    // Gathers the bits of all bytes and tests the top ones once at the end. For 11 bytes the first
    // loop reads one word and the second the last three bytes, which land in the low byte of the
    // same mask. An empty text counts as ASCII.
    std::uint64_t high = 0;
    for (; i + 8 <= text.size(); i += 8) {
        std::uint64_t word;
        // Copying avoids an unaligned read; byte order does not matter, since the mask is the same
        // for each byte.
        std::memcpy(&word, text.data() + i, sizeof word);
        high |= word;
    }
    for (; i < text.size(); ++i)
        high |= static_cast<unsigned char>(text[i]);
    return (high & 0x8080808080808080ULL) == 0;
}

bool textEqual(std::string_view a, std::string_view b)
{
    if (a == b)
        return true;
    // Both sides must be ASCII for differing bytes to settle it: U+212A is not ASCII, yet it
    // decomposes to "K" and so equals it.
    if (isASCII(a) && isASCII(b))
        return false;
    return decomposed(a) == decomposed(b);
}

std::size_t textHash(std::string_view text)
{
    // An ASCII text is its own decomposition, so both paths hash the same bytes for equal texts.
    if (isASCII(text))
        return std::hash<std::string_view>()(text);
    // Must give the value the ASCII branch would: U+212A decomposes to "K", and the standard
    // library hashes a string and a string_view of the same characters alike.
    return std::hash<std::string>()(utf8(decomposed(text)));
}

bool foldedEqual(std::string_view a, std::string_view b)
{
    if (isASCII(a) && isASCII(b))
        return asciiEqualIgnoringCase(a, b);
    return caselessKey(a) == caselessKey(b);
}

bool textHasPrefix(std::string_view text, std::string_view prefix)
{
    if (isASCII(text) && isASCII(prefix)) {
        // CR LF is one character, the only ASCII pair that is.
        return text.starts_with(prefix)
            && !(!prefix.empty() && prefix.back() == '\r' && text.size() > prefix.size() && text[prefix.size()] == '\n');
    }
    // Both sides are decomposed so that a composed prefix can match a decomposed text, and the
    // other way round.
    const icu::UnicodeString whole = decomposed(text);
    const icu::UnicodeString start = decomposed(prefix);
    if (!whole.startsWith(start))
        return false;
    return start.length() == 0 || start.length() == whole.length() || isCharacterBoundary(whole, start.length());
}

std::string foldedKey(std::string_view text)
{
    // Folding only lowercases ASCII letters and NFC leaves them alone, so this gives the same key
    // as the full path: "K" and U+212A both yield "k".
    if (isASCII(text))
        return asciiLowercased(text);
    return utf8(normalized(nfcNormalizer(), caselessKey(text)));
}

std::string uppercased(std::string_view text)
{
    if (isASCII(text))
        return asciiUppercased(text);
    icu::UnicodeString mapped = unicode(text);
    mapped.toUpper(icu::Locale::getRoot());
    return utf8(mapped);
}

std::string lowercased(std::string_view text)
{
    if (isASCII(text))
        return asciiLowercased(text);
    // Lowercasing is not folding: "ß" stays "ß" here, while foldedKey turns it into "ss". Use the
    // key, not this, to match names.
    icu::UnicodeString mapped = unicode(text);
    mapped.toLower(icu::Locale::getRoot());
    return utf8(mapped);
}

bool fileBrowserLess(std::string_view a, std::string_view b)
{
    if (a == b)
        return false;
    // Both an equal result and a missing collator fall through to the code point comparison.
    if (auto result = collate(Order::fileBrowser, a, b); result && *result != UCOL_EQUAL)
        return *result == UCOL_LESS;
    // Collated alike ("Item 02" and "Item 2"): code point order of the decompositions keeps
    // the order strict while canonically equivalent texts stay unordered.
    return decomposed(a).compareCodePointOrder(decomposed(b)) < 0;
}

bool caseInsensitiveLess(std::string_view a, std::string_view b)
{
    if (a == b)
        return false;
    // Unlike fileBrowserLess, an equal result is final here and gives false in both directions, so
    // "alpha" and "Alpha" stay unordered. Only a missing collator reaches the folded comparison.
    if (auto result = collate(Order::caseInsensitive, a, b))
        return *result == UCOL_LESS;
    return caselessKey(a).compareCodePointOrder(caselessKey(b)) < 0;
}

std::string toNFC(std::string_view text)
{
    if (isASCII(text))
        return std::string(text);
    return utf8(normalized(nfcNormalizer(), unicode(text)));
}

std::string toNFD(std::string_view text)
{
    if (isASCII(text))
        return std::string(text);
    return utf8(decomposed(text));
}

bool isValidUTF8(std::string_view text)
{
    bool valid = true;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    const std::int64_t length = static_cast<std::int64_t>(text.size());
    std::int64_t index = 0;
    while (valid && index < length) {
        UChar32 c;
        U8_NEXT(bytes, index, length, c);
        // Only an ill-formed sequence is negative. A U+FFFD properly encoded in the text is an
        // ordinary code point and stays valid.
        valid = c >= 0;
    }
    return valid;
}

std::string repairedUTF8(std::string_view text)
{
    // Valid text is copied byte for byte without a trip through UTF-16. Otherwise the text may
    // grow: 'a', 0xFF, 'b' goes from 3 bytes to 5, as U+FFFD takes three.
    if (isValidUTF8(text))
        return std::string(text);
    return utf8(unicode(text));
}

std::u16string toUTF16(std::string_view text)
{
    const icu::UnicodeString converted = unicode(text);
    // The length is passed because the buffer of a UnicodeString need not end in a null.
    return std::u16string(converted.getBuffer(), static_cast<std::size_t>(converted.length()));
}

std::string fromUTF16(std::u16string_view text)
{
    // toUTF8String replaces unpaired surrogates with U+FFFD.
    return utf8(icu::UnicodeString(text.data(), static_cast<std::int32_t>(text.size())));
}

std::size_t utf16Length(std::string_view text)
{
    if (isASCII(text))
        return text.size();
    std::size_t total = 0;
    forEachCodePoint(text, [&](std::size_t, std::size_t, std::size_t units) {
        total += units;
        return true;
    });
    return total;
}

std::size_t utf16OffsetFromUTF8(std::string_view text, std::size_t utf8Offset)
{
    // In "a€b" the euro sign fills bytes 1 to 3. Offset 2 stops there with 1 unit counted, offset
    // 4 gives 2, and anything from 5 up gives the whole length, 3.
    std::size_t units = 0;
    forEachCodePoint(text, [&](std::size_t, std::size_t end, std::size_t width) {
        if (utf8Offset < end)
            return false;   // at or inside this character: its start
        units += width;
        return true;
    });
    return units;
}

std::vector<std::size_t> utf16OffsetsFromUTF8(std::string_view text, std::span<const std::size_t> utf8Offsets)
{
    std::vector<std::size_t> result(utf8Offsets.size(), 0);
    if (utf8Offsets.empty())
        return result;
    // Visit the offsets in ascending order while walking the text once.
    std::vector<std::size_t> order(utf8Offsets.size());
    // Holds indices into utf8Offsets, not offsets, so each answer can be written to the place its
    // question came from. For offsets {4, 1} into "a€b" the sorted order is {1, 0} and the result
    // {2, 1}.
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    if (!std::is_sorted(utf8Offsets.begin(), utf8Offsets.end())) {
        std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
            return utf8Offsets[a] != utf8Offsets[b] ? utf8Offsets[a] < utf8Offsets[b] : a < b;
        });
    }
    std::size_t next = 0;
    std::size_t units = 0;
    forEachCodePoint(text, [&](std::size_t, std::size_t end, std::size_t width) {
        // Offsets at or inside this character take its start.
        while (next < order.size() && utf8Offsets[order[next]] < end)
            result[order[next++]] = units;
        units += width;
        // Ends the walk once the last offset is placed, leaving the rest of the text unread.
        return next < order.size();
    });
    while (next < order.size())   // at or past the end
        result[order[next++]] = units;
    return result;
}

std::size_t utf8OffsetFromUTF16(std::string_view text, std::size_t utf16Offset)
{
    std::size_t units = 0;
    // Stands when the walk finds no character holding the offset, that is, at or past the end.
    std::size_t result = text.size();
    forEachCodePoint(text, [&](std::size_t start, std::size_t, std::size_t width) {
        // In "a😀b" the emoji covers units 1 and 2, so offset 2, between its surrogates, gives byte
        // 1, its start; offset 3 gives byte 5.
        if (utf16Offset < units + width) {
            result = start;
            return false;
        }
        units += width;
        return true;
    });
    return result;
}

std::string asciiLowercased(std::string_view text)
{
    std::string result(text);
    std::transform(result.begin(), result.end(), result.begin(), asciiLower);
    return result;
}

std::string asciiUppercased(std::string_view text)
{
    std::string result(text);
    std::transform(result.begin(), result.end(), result.begin(), asciiUpper);
    return result;
}

bool asciiEqualIgnoringCase(std::string_view a, std::string_view b)
{
    // The sizes must be compared first, because std::equal reads as many bytes from b as a has.
    return a.size() == b.size()
        && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return asciiLower(x) == asciiLower(y); });
}

bool asciiLessIgnoringCase(std::string_view a, std::string_view b)
{
    // Comparing as unsigned puts bytes above 0x7F after ASCII on every platform. A text that is a
    // prefix of another, ignoring case, comes first.
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return static_cast<unsigned char>(asciiLower(x)) < static_cast<unsigned char>(asciiLower(y));
    });
}

namespace {

// ASCII without a CR LF pair: every byte is one character.
bool isPlainASCII(std::string_view text)
{
    return isASCII(text) && text.find("\r\n") == std::string_view::npos;
}

// Calls `step` with the byte offset after each character of the text until it returns false.
template<class Step>
void eachCharacterEnd(std::string_view text, Step step)
{
    // Each lambda type makes its own instantiation and so its own iterator per thread. A step must
    // not re-enter the same instantiation, as that would move the iterator under the running loop.
    thread_local const std::unique_ptr<UBreakIterator, decltype(&ubrk_close)> characters = [] {
        UErrorCode status = U_ZERO_ERROR;
        UBreakIterator* iterator = ubrk_open(UBRK_CHARACTER, "", nullptr, 0, &status);
        return std::unique_ptr<UBreakIterator, decltype(&ubrk_close)>(U_SUCCESS(status) ? iterator : nullptr, &ubrk_close);
    }();
    UErrorCode status = U_ZERO_ERROR;
    // The UText reads the caller's UTF-8 directly, so the boundaries reported are byte offsets and
    // can be used to cut the text as they are.
    UText* utext = utext_openUTF8(nullptr, text.data(), static_cast<int64_t>(text.size()), &status);
    const std::unique_ptr<UText, decltype(&utext_close)> utextGuard(utext, &utext_close);
    if (characters)
        ubrk_setUText(characters.get(), utext, &status);
    if (!characters || U_FAILURE(status)) {
        // Without ICU's rules, code points stand in for characters.
        std::int32_t offset = 0;
        const auto length = static_cast<std::int32_t>(text.size());
        while (offset < length) {
            UChar32 c;
            U8_NEXT(text.data(), offset, length, c);
            if (!step(static_cast<std::size_t>(offset)))
                return;
        }
        return;
    }
    ubrk_first(characters.get());
    for (std::int32_t end = ubrk_next(characters.get()); end != UBRK_DONE; end = ubrk_next(characters.get())) {
        if (!step(static_cast<std::size_t>(end)))
            break;
    }
}

} // namespace

std::size_t characterCount(std::string_view text, std::size_t limit)
{
    if (isPlainASCII(text))
        return std::min(text.size(), limit);
    std::size_t count = 0;
    // The step counts before it compares, so a limit of 0 would otherwise return 1.
    if (limit == 0)
        return 0;
    eachCharacterEnd(text, [&](std::size_t) { return ++count < limit; });
    return count;
}

std::string firstCharacters(std::string_view text, std::size_t count)
{
    if (isPlainASCII(text))
        return std::string(text.substr(0, count));
    if (count == 0)
        return {};
    std::size_t taken = 0;
    // Kept when the text holds fewer than count characters, so the whole text is returned.
    std::size_t cut = text.size();
    eachCharacterEnd(text, [&](std::size_t end) {
        if (++taken < count)
            return true;
        cut = end;
        return false;
    });
    return std::string(text.substr(0, cut));
}

// The views point into the caller's bytes, which must outlive the vector.
std::vector<std::string_view> characters(std::string_view text)
{
    std::vector<std::string_view> result;
    if (isPlainASCII(text)) {
        result.reserve(text.size());
        for (std::size_t index = 0; index < text.size(); ++index)
            result.push_back(text.substr(index, 1));
        return result;
    }
    std::size_t start = 0;
    eachCharacterEnd(text, [&](std::size_t end) {
        result.push_back(text.substr(start, end - start));
        start = end;
        return true;
    });
    return result;
}

std::size_t scalarCount(std::string_view text)
{
    if (isASCII(text))
        return text.size();
    std::size_t count = 0;
    std::int32_t offset = 0;
    const auto length = static_cast<std::int32_t>(text.size());
    while (offset < length) {
        UChar32 c;
        U8_NEXT(text.data(), offset, length, c);
        ++count;
    }
    return count;
}

namespace {

// None of these values is ASCII, which is what lets withoutInvisibleMarks return ASCII text at
// once. The first range includes the joiner U+200D, so emoji joined by it come apart into separate
// ones.
bool invisibleMark(UChar32 c)
{
    return c == 0xAD || c == 0x61C || c == 0x180E || (c >= 0x200B && c <= 0x200F) || (c >= 0x202A && c <= 0x202E)
        || (c >= 0x2060 && c <= 0x206F) || c == 0xFEFF;
}

} // namespace

std::string withoutInvisibleMarks(std::string_view text)
{
    if (isASCII(text))
        return std::string(text);
    std::string result;
    result.reserve(text.size());
    std::int32_t offset = 0;
    const auto length = static_cast<std::int32_t>(text.size());
    while (offset < length) {
        const std::int32_t start = offset;
        UChar32 c;
        U8_NEXT(text.data(), offset, length, c);
        // An ill-formed sequence reads as negative, matches no mark and is copied with its
        // original bytes, not repaired.
        if (!invisibleMark(c))
            result.append(text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(offset - start)));
    }
    return result;
}

} // namespace KelvorPlatform
