/*
 * Decides whether a text fits a named string format such as a date, an email address or Base64,
 * and describes the expected form when it doesn't. formatProblem picks the check by name from a
 * table, and each check can also be called alone. The checks work on bytes where only ASCII can
 * pass, and go by Unicode scalars where white space or character positions matter. They share only
 * constant tables, so they can run in any order; the small digit helpers rely on their callers
 * having tested the characters first.
 */
#include <Davazure/FormatChecks.h>

#include <Davazure/TextPieces.h>
#include <platform/Text.h>

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

namespace Davazure {
namespace {

constexpr bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool isLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

constexpr bool isHexDigit(char c)
{
    return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// An empty text passes, so callers settle the length themselves.
bool allDigits(std::string_view text)
{
    for (char c : text) {
        if (!isDigit(c))
            return false;
    }
    return true;
}

// Both characters must already be known as digits: neither they nor the bounds are checked. "2026"
// at 2 gives 26.
int twoDigits(std::string_view text, std::size_t at)
{
    return (text[at] - '0') * 10 + (text[at + 1] - '0');
}

// Calls the step with each scalar; an ill-formed sequence reads as U+FFFD.
template<class Step>
bool allScalars(std::string_view text, Step step)
{
    std::int32_t offset = 0;
    const auto length = static_cast<std::int32_t>(text.size());
    while (offset < length) {
        UChar32 c;
        U8_NEXT(text.data(), offset, length, c);
        // U8_NEXT moves past ill-formed bytes too and gives a negative value for them, so the loop
        // always ends. A false from the step stops the walk early.
        if (!step(c < 0 ? 0xFFFD : c))
            return false;
    }
    return true;
}

bool isWhiteSpace(UChar32 c)
{
    // The ASCII members of White_Space are tab to carriage return and the space.
    if (c < 0x80)
        return c == ' ' || (c >= '\t' && c <= '\r');
    return u_hasBinaryProperty(c, UCHAR_WHITE_SPACE);
}

bool hasWhiteSpace(std::string_view text)
{
    // The cast keeps a byte from turning into a negative scalar where char is signed.
    if (KelvorPlatform::isASCII(text))
        return std::any_of(text.begin(), text.end(), [](char c) { return isWhiteSpace(static_cast<unsigned char>(c)); });
    // The step fails at the first white space, so the negated result means that one was found.
    return !allScalars(text, [](UChar32 c) { return !isWhiteSpace(c); });
}

std::vector<UChar32> scalars(std::string_view text)
{
    std::vector<UChar32> result;
    allScalars(text, [&](UChar32 c) {
        result.push_back(c);
        return true;
    });
    return result;
}

bool scalarDigit(UChar32 c)
{
    return c >= '0' && c <= '9';
}

template<class Scalars>
int scalarTwoDigits(const Scalars& s, std::size_t at)
{
    return (s[at] - '0') * 10 + (s[at + 1] - '0');
}

// An ASCII text indexed as its scalars.
struct ASCIIScalars {
    // Only a view, so the text must outlive it. It lets isTimeOf index ASCII text without building
    // a vector.
    std::string_view text;
    std::size_t size() const { return text.size(); }
    UChar32 operator[](std::size_t at) const { return static_cast<unsigned char>(text[at]); }
};


// Byte offset of the scalar after the first `count` scalars; npos when the text is shorter.
std::size_t offsetAfterScalars(std::string_view text, std::size_t count)
{
    // A text of exactly `count` scalars gives its own size, not npos. For "é1" and a count of 1
    // the result is 2, as "é" takes two bytes.
    std::int32_t offset = 0;
    const auto length = static_cast<std::int32_t>(text.size());
    for (std::size_t i = 0; i < count; ++i) {
        if (offset >= length)
            return std::string_view::npos;
        UChar32 c;
        U8_NEXT(text.data(), offset, length, c);
    }
    return static_cast<std::size_t>(offset);
}

} // namespace

bool isDate(std::string_view text)
{
    // Three runs of digits (4, 2, 2) between two hyphens.
    if (text.size() != 10 || text[4] != '-' || text[7] != '-')
        return false;
    if (!allDigits(text.substr(0, 4)) || !allDigits(text.substr(5, 2)) || !allDigits(text.substr(8, 2)))
        return false;
    // Built from two pairs: 20 * 100 + 26 is 2026.
    const int year = twoDigits(text, 0) * 100 + twoDigits(text, 2);
    const int month = twoDigits(text, 5);
    const int day = twoDigits(text, 8);
    if (month < 1 || month > 12 || day < 1)
        return false;
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Centuries are leap years only when 400 divides them: 2000 is one, 1900 isn't.
    const bool leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
    // 2024-02-29 passes with 28 + 1 days, 2023-02-29 fails with 28. The month was checked above,
    // so the table index is in range.
    return day <= days[month - 1] + (month == 2 && leap ? 1 : 0);
}

namespace {

// The time rules over a text's scalars (a vector of them, or an ASCII text as its own bytes).
template<class Scalars>
bool isTimeOf(const Scalars& s, bool requireOffset)
{
    // Eight scalars are the shortest time, "09:30:00", and the test must come before the indexing.
    if (s.size() < 8 || s[2] != ':' || s[5] != ':')
        return false;
    for (std::size_t i : {0, 1, 3, 4, 6, 7}) {
        if (!scalarDigit(s[i]))
            return false;
    }
    // Second 60 is let through for leap seconds, at any hour and minute.
    if (scalarTwoDigits(s, 0) > 23 || scalarTwoDigits(s, 3) > 59 || scalarTwoDigits(s, 6) > 60)
        return false;
    if (s.size() == 8)
        return !requireOffset;
    std::size_t i = 8;
    if (s[i] == '.') {
        ++i;
        const std::size_t digits = i;
        while (i < s.size() && scalarDigit(s[i]))
            ++i;
        // A dot needs at least one digit after it, so "09:30:00." fails.
        if (i == digits)
            return false;
        // The time ended with its fraction. Returning here also keeps s[i] below within the text.
        if (i == s.size())
            return !requireOffset;
    }
    // "Z" counts only as the last scalar.
    if ((s[i] == 'Z' || s[i] == 'z') && i + 1 == s.size())
        return true;
    // Exactly six scalars must be left, as in "+05:30", which keeps s[i + 5] in range.
    if ((s[i] == '+' || s[i] == '-') && s.size() - i == 6) {
        if (!scalarDigit(s[i + 1]) || !scalarDigit(s[i + 2]) || s[i + 3] != ':' || !scalarDigit(s[i + 4]) || !scalarDigit(s[i + 5]))
            return false;
        return scalarTwoDigits(s, i + 1) <= 23 && scalarTwoDigits(s, i + 4) <= 59;
    }
    return false;
}

} // namespace

bool isTime(std::string_view text, bool requireOffset)
{
    if (KelvorPlatform::isASCII(text))
        return isTimeOf(ASCIIScalars{text}, requireOffset);
    return isTimeOf(scalars(text), requireOffset);
}

bool isDateTime(std::string_view text)
{
    // Characters here are scalars: the date part must be ASCII to pass anyway.
    if (KelvorPlatform::isASCII(text)) {
        // Ten for the date, one for the separator and at least one for the time.
        if (text.size() < 12)
            return false;
    } else {
        const std::size_t afterDate = offsetAfterScalars(text, 10);
        // An offset other than 10 means a wider character among the first ten, which no date has.
        // When it is 10, byte 10 is where the separator starts.
        if (afterDate == std::string_view::npos || afterDate != 10 || offsetAfterScalars(text, 12) == std::string_view::npos)
            return false;
    }
    if (!isDate(text.substr(0, 10)))
        return false;
    const char separator = text[10];
    // A small "t" and a space are accepted beside "T".
    if (separator != 'T' && separator != 't' && separator != ' ')
        return false;
    // The offset is required here: "2026-01-15T09:30:00" fails and passes once "Z" is added.
    return isTime(text.substr(11), true);
}

bool isEmail(std::string_view text)
{
    // The last "@" divides the text, so the part before it may contain others.
    const auto at = text.rfind('@');
    if (at == std::string_view::npos || at == 0 || at + 1 == text.size() || hasWhiteSpace(text))
        return false;
    const auto domain = text.substr(at + 1);
    // The domain isn't empty here, so front and back are valid. It needs no dot: "user@localhost"
    // passes.
    return domain.front() != '.' && domain.back() != '.' && domain.find("..") == std::string_view::npos;
}

bool isUUID(std::string_view text)
{
    // Runs of 8, 4, 4, 4 and 12 hex digits between hyphens.
    if (text.size() != 36 || text[8] != '-' || text[13] != '-' || text[18] != '-' || text[23] != '-')
        return false;
    // Computed at compile time, which is why isDigit and isHexDigit are constexpr. It has an entry
    // for each byte value, so the lookup needs no bounds test.
    static constexpr auto hex = [] {
        std::array<bool, 256> table{};
        for (int c = 0; c < 256; ++c)
            table[static_cast<std::size_t>(c)] = isHexDigit(static_cast<char>(c));
        return table;
    }();
    // Runs over all 36 bytes without leaving early. The four hyphen places were checked above and
    // are exempt here; version and variant digits aren't looked at.
    bool fits = true;
    for (std::size_t i = 0; i < text.size(); ++i)
        fits &= hex[static_cast<unsigned char>(text[i])] || i == 8 || i == 13 || i == 18 || i == 23;
    return fits;
}

bool isURI(std::string_view text)
{
    // Only the scheme is checked in detail; the rest must merely be free of white space. "mailto:"
    // passes, and "/a/b" fails for want of a scheme.
    const auto colon = text.find(':');
    if (colon == std::string_view::npos || colon == 0 || hasWhiteSpace(text))
        return false;
    if (!isLetter(text.front()))
        return false;
    for (char c : text.substr(0, colon)) {
        if (!isLetter(c) && !isDigit(c) && c != '+' && c != '-' && c != '.')
            return false;
    }
    return true;
}

bool isIPv4(std::string_view text)
{
    const auto parts = splitAll(text, ".");
    if (parts.size() != 4)
        return false;
    for (const auto part : parts) {
        // A leading zero is refused, so "01" fails while "0" passes. At most three digits also
        // keep the sum below at 999 or less.
        if (part.empty() || part.size() > 3 || !allDigits(part) || (part.size() > 1 && part.front() == '0'))
            return false;
        int value = 0;
        for (char c : part)
            value = value * 10 + (c - '0');
        if (value > 255)
            return false;
    }
    return true;
}

bool isIPv6(std::string_view text)
{
    // A zone is cut off unread: "fe80::1%eth0" is judged as "fe80::1".
    const auto percent = text.find('%');
    if (percent != std::string_view::npos)
        text = text.substr(0, percent);
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    // Splits at each "::". "2001:db8::1" gives "2001:db8" and "1"; "::" alone gives two empty
    // pieces.
    while (true) {
        const auto gap = text.find("::", start);
        pieces.push_back(text.substr(start, gap == std::string_view::npos ? std::string_view::npos : gap - start));
        if (gap == std::string_view::npos)
            break;
        start = gap + 2;
    }
    // A second "::" would leave open how many zeros each one stands for.
    if (pieces.size() > 2)
        return false;
    std::size_t groups = 0;
    for (std::size_t p = 0; p < pieces.size(); ++p) {
        if (pieces[p].empty())
            continue;
        const auto parts = splitAll(pieces[p], ":");
        for (std::size_t g = 0; g < parts.size(); ++g) {
            const auto group = parts[g];
            if (p + 1 == pieces.size() && g + 1 == parts.size() && group.find('.') != std::string_view::npos) {
                if (!isIPv4(group))
                    return false;
                groups += 2;
                continue;
            }
            if (group.empty() || group.size() > 4)
                return false;
            for (char c : group) {
                if (!isHexDigit(c))
                    return false;
            }
            ++groups;
        }
    }
    // With "::" at least one group must be left for it to stand for, hence seven at most. Without
    // it all eight must be written.
    return pieces.size() == 2 ? groups <= 7 : groups == 8;
}

bool isBase64(std::string_view text)
{
    std::string compact;
    compact.reserve(text.size());
    std::int32_t offset = 0;
    const auto length = static_cast<std::int32_t>(text.size());
    while (offset < length) {
        const std::int32_t start = offset;
        UChar32 c;
        U8_NEXT(text.data(), offset, length, c);
        // White space is dropped wherever it stands. Ill-formed bytes are kept, so the alphabet
        // test below refuses them.
        if (c >= 0 && isWhiteSpace(c))
            continue;
        compact.append(text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(offset - start)));
    }
    // The fill counts towards the length: "aGVsbG8=" has 8 characters. An empty text passes.
    if (compact.size() % 4 != 0)
        return false;
    std::size_t end = compact.size();
    // Takes off two "=" at most; a third stays in and fails the alphabet test, as in "a===".
    for (int fill = 0; fill < 2 && end > 0 && compact[end - 1] == '='; ++fill)
        --end;
    for (std::size_t i = 0; i < end; ++i) {
        const char c = compact[i];
        // Both the standard "+" and "/" and the URL form's "-" and "_" are accepted, even mixed in
        // one text.
        if (!isLetter(c) && !isDigit(c) && c != '+' && c != '/' && c != '-' && c != '_')
            return false;
    }
    return true;
}

// No value means either that the text fits or that the format isn't in the table, so an unknown
// format never counts as a problem.
std::optional<std::string> formatProblem(std::string_view text, std::string_view format)
{
    struct Check {
        std::string_view format;
        // A plain function pointer: the lambda for "time" captures nothing and so converts to one,
        // while fixing requireOffset to false.
        bool (*fits)(std::string_view);
        std::string_view description;
    };
    static const Check checks[] = {
        {"date-time", isDateTime, "a date-time like 2026-01-15T09:30:00Z"},
        {"date", isDate, "a date like 2026-01-15"},
        {"time", [](std::string_view t) { return isTime(t, false); }, "a time like 09:30:00"},
        {"email", isEmail, "an email address like user@example.com"},
        {"uuid", isUUID, "a UUID like 3fa85f64-5717-4562-b3fc-2c963f66afa6"},
        {"uri", isURI, "an absolute URI like https://example.com/a"},
        {"ipv4", isIPv4, "an IPv4 address like 192.168.1.10"},
        {"ipv6", isIPv6, "an IPv6 address like 2001:db8::1"},
        {"byte", isBase64, "Base64 text like aGVsbG8="},
    };
    for (const auto& check : checks) {
        // Names are compared exactly, case included.
        if (check.format == format)
            return check.fits(text) ? std::nullopt : std::optional<std::string>(check.description);
    }
    return std::nullopt;
}

} // namespace Davazure
