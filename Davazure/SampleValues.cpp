// Strings, integers and numbers of samples.
#include <Davazure/SampleBuilder.h>

#include <platform/Base64.h>
#include <platform/NumberText.h>
#include <platform/Text.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

namespace Davazure {

namespace {

constexpr std::string_view documentationDomain = "example.com";
constexpr std::string_view documentationURL = "https://example.com";
// Caps the padding a minLength can ask for: a minLength of 1000000 pads to 10000 characters.
constexpr std::int64_t fillLimit = 10000;
// Well below 2^53, so whole numbers up to this size are exact in a double, adding or subtracting 1
// is exact too, and the casts in integerValue fit 64 bits.
constexpr double boundLimit = 1e15;

std::string twoDigits(std::int64_t value)
{
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "%02lld", static_cast<long long>(value));
    return buffer;
}

} // namespace

// The sample for a format when there is no random source. An unknown format gives nullopt, which
// lets stringValue fall back to the property's name.
std::optional<std::string> SampleBuilder::fixedFormatValue(std::string_view format)
{
    if (format == "date-time")
        return "2026-01-15T09:30:00Z";
    if (format == "date")
        return "2026-01-15";
    if (format == "time")
        return "09:30:00Z";
    if (format == "email" || format == "idn-email")
        return "user@" + std::string(documentationDomain);
    if (format == "uuid")
        return "3fa85f64-5717-4562-b3fc-2c963f66afa6";
    if (format == "uri" || format == "url" || format == "iri" || format == "uri-reference" || format == "iri-reference")
        return std::string(documentationURL);
    if (format == "uri-template")
        return std::string(documentationURL) + "/{id}";
    if (format == "hostname" || format == "idn-hostname")
        return std::string(documentationDomain);
    if (format == "ipv4")
        return "192.0.2.1";
    if (format == "ipv6")
        return "2001:db8::1";
    if (format == "byte")
        return "S2Vsdm9y";
    if (format == "password")
        return "password";
    if (format == "duration")
        return "P1D";
    if (format == "regex")
        return "^.*$";
    if (format == "int32" || format == "int64" || format == "integer" || format == "number" || format == "decimal"
        || format == "double" || format == "float")
        return "0";
    return std::nullopt;
}

// Pads first and cuts second, so maxLength wins when the two conflict: "ab" with minLength 5 and
// maxLength 3 becomes "abxxx", then "abx". Lengths are compared in characters as Text.h counts
// them, not in bytes.
std::string SampleBuilder::fitLength(std::string text, std::optional<std::int64_t> minLength, std::optional<std::int64_t> maxLength)
{
    if (minLength) {
        const auto wanted = static_cast<std::size_t>(std::clamp<std::int64_t>(*minLength, 0, fillLimit));
        const std::size_t length = KelvorPlatform::characterCount(text, wanted);
        if (length < wanted)
            text.append(wanted - length, 'x');
    }
    // A negative maxLength is ignored; zero is honoured and gives an empty text.
    if (maxLength && *maxLength >= 0) {
        const auto limit = static_cast<std::size_t>(*maxLength);
        if (KelvorPlatform::characterCount(text, limit + 1) > limit)
            text = KelvorPlatform::firstCharacters(text, limit);
    }
    return text;
}

std::string SampleBuilder::stringValue(const Shape& shape, const std::string* name)
{
    const auto* formatValue = shape.keywordValue("format");
    const std::string* format = formatValue ? formatValue->stringValue() : nullptr;
    std::string text;
    // Without a random source the result depends on the schema and name alone: the format's fixed
    // value, else the name, else "string". A "format" that isn't a text counts as none.
    if (!m_random) {
        const auto fixed = format ? fixedFormatValue(*format) : std::nullopt;
        text = fixed ? *fixed : name ? *name : std::string("string");
    } else {
        text = randomFormatValue(format, name);
    }
    return fitLength(std::move(text), shape.intKeyword("minLength"), shape.intKeyword("maxLength"));
}

// Needs m_random to be set. Tries the format, then the name, then a plain numbered text.
std::string SampleBuilder::randomFormatValue(const std::string* format, const std::string* name)
{
    const std::string_view f = format ? std::string_view(*format) : std::string_view();
    if (format) {
        if (f == "date-time") {
            // Drawn in a statement of its own because the operands of + have no set order of
            // evaluation; a fixed seed must give the same date and time everywhere. The "uri"
            // branch draws its word first for the same reason.
            std::string date = randomDate();
            return date + "T" + randomTime();
        }
        if (f == "date")
            return randomDate();
        if (f == "time")
            return randomTime();
        if (f == "email" || f == "idn-email")
            return currentPerson().email;
        if (f == "uuid")
            return randomUUID();
        if (f == "uri" || f == "url" || f == "iri" || f == "uri-reference" || f == "iri-reference") {
            std::string word = loremWord();
            return std::string(documentationURL) + "/" + word + "/" + std::to_string(m_random->uniform(1, 999));
        }
        if (f == "hostname" || f == "idn-hostname")
            return loremWord() + "." + std::string(documentationDomain);
        if (f == "ipv4") {
            // The three networks are reserved for documentation, and 1 to 254 leaves out the first
            // and last address of each.
            const std::string network = *randomElement({"192.0.2", "198.51.100", "203.0.113"});
            return network + "." + std::to_string(m_random->uniform(1, 254));
        }
        if (f == "ipv6") {
            // The largest draw, 65535, prints as "ffff", so four digits and the terminator fit.
            char buffer[8];
            std::snprintf(buffer, sizeof buffer, "%llx", static_cast<unsigned long long>(m_random->uniform(1, 65535)));
            return std::string("2001:db8::") + buffer;
        }
        if (f == "byte")
            return KelvorPlatform::base64Encoded(loremWord());
        if (f == "duration")
            return "P" + std::to_string(m_random->uniform(1, 30)) + "D";
        if (f == "int32" || f == "int64" || f == "integer")
            return std::to_string(m_random->uniform(1, 100000));
        // Drawn in hundredths to get at most two decimals: 12345 becomes 123.45, and the range is
        // 1 to 1000.
        if (f == "number" || f == "decimal" || f == "double" || f == "float")
            return KelvorPlatform::numberText(static_cast<double>(m_random->uniform(100, 100000)) / 100.0);
    }
    // Formats without a branch above, such as "password" or "regex", also end up here. A name that
    // valueByName doesn't know still shows in the text, with a number after it.
    if (name) {
        if (auto byName = valueByName(*name))
            return *byName;
        return *name + "-" + std::to_string(m_random->uniform(1, 9999));
    }
    return "text-" + std::to_string(m_random->uniform(1, 9999));
}

std::string SampleBuilder::randomDate()
{
    // Day 19723 after 1970-01-01 is 2024-01-01. The three years from there have 366 + 365 + 365 =
    // 1096 days, so offsets 0 to 1095 reach exactly to 2026-12-31.
    const auto date = civilDate(19723 + m_random->uniform(0, 1095));
    return std::to_string(date.year) + "-" + twoDigits(date.month) + "-" + twoDigits(date.day);
}

std::string SampleBuilder::randomTime()
{
    // A second of the day, split into parts: 34200 gives 34200 / 3600 = 9 hours, 570 % 60 = 30
    // minutes and 0 seconds, so "09:30:00Z".
    const std::int64_t s = m_random->uniform(0, 86399);
    return twoDigits(s / 3600) + ":" + twoDigits((s / 60) % 60) + ":" + twoDigits(s % 60) + "Z";
}

std::string SampleBuilder::randomUUID()
{
    std::uint64_t high = m_random->next();
    std::uint64_t low = m_random->next();
    // Overwrites the 13th hex digit with 4, the version of a random UUID. The next line sets the
    // top two bits of the low half to 10, the variant, so the 17th digit is 8, 9, a or b. The
    // other 122 bits stay random.
    high = (high & ~std::uint64_t(0xF000)) | 0x4000;
    low = (low & ~(std::uint64_t(3) << 62)) | (std::uint64_t(2) << 62);
    char hex[33];
    std::snprintf(hex, sizeof hex, "%016llx%016llx", static_cast<unsigned long long>(high), static_cast<unsigned long long>(low));
    const std::string digits(hex, 32);
    return digits.substr(0, 8) + "-" + digits.substr(8, 4) + "-" + digits.substr(12, 4) + "-" + digits.substr(16, 4) + "-" + digits.substr(20);
}

// Merges the inclusive and exclusive keywords into one limit per side, with a flag for exclusive.
// Both forms of the exclusive keywords are read: a number of its own, or a boolean that changes
// the meaning of "minimum" or "maximum".
SampleBuilder::Bounds SampleBuilder::bounds(const Shape& shape)
{
    Bounds result;
    result.minimum = shape.numberKeyword("minimum");
    result.maximum = shape.numberKeyword("maximum");
    // NaN has to go before the comparisons and the clamp: it compares false with everything, would
    // pass through both, and has no valid cast to an integer.
    if (result.minimum && std::isnan(*result.minimum))
        result.minimum.reset();
    if (result.maximum && std::isnan(*result.maximum))
        result.maximum.reset();
    if (const auto* exclusive = shape.keywordValue("exclusiveMinimum")) {
        if (const auto x = exclusive->doubleValue(); x && !std::isnan(*x)) {
            // The tighter limit wins, and on a tie the exclusive one: minimum 3 with
            // exclusiveMinimum 3 means above 3, while minimum 5 with exclusiveMinimum 3 stays at
            // 5, included.
            if (!result.minimum || *x >= *result.minimum) {
                result.minimum = *x;
                result.minimumExclusive = true;
            }
        } else if (exclusive->boolValue() == true && result.minimum) {
            result.minimumExclusive = true;
        }
    }
    if (const auto* exclusive = shape.keywordValue("exclusiveMaximum")) {
        if (const auto y = exclusive->doubleValue(); y && !std::isnan(*y)) {
            if (!result.maximum || *y <= *result.maximum) {
                result.maximum = *y;
                result.maximumExclusive = true;
            }
        } else if (exclusive->boolValue() == true && result.maximum) {
            result.maximumExclusive = true;
        }
    }
    // Clamped last, so that limits taken from the exclusive keywords, infinite ones included, are
    // brought into range as well.
    if (result.minimum)
        result.minimum = std::clamp(*result.minimum, -boundLimit, boundLimit);
    if (result.maximum)
        result.maximum = std::clamp(*result.maximum, -boundLimit, boundLimit);
    return result;
}

std::string SampleBuilder::integerValue(const Shape& shape)
{
    const auto b = bounds(shape);
    std::optional<std::int64_t> lower;
    std::optional<std::int64_t> upper;
    // The smallest whole number allowed: a minimum of 2.5 gives 3, and an exclusive 2 gives
    // floor(2) + 1 = 3. The upper side mirrors it, so an exclusive maximum of 7 gives 6 and one of
    // 7.5 gives 7.
    if (b.minimum)
        lower = static_cast<std::int64_t>(b.minimumExclusive ? std::floor(*b.minimum) + 1 : std::ceil(*b.minimum));
    if (b.maximum)
        upper = static_cast<std::int64_t>(b.maximumExclusive ? std::ceil(*b.maximum) - 1 : std::floor(*b.maximum));
    std::int64_t v = 0;
    if (m_random) {
        std::int64_t low = 1;
        std::int64_t high = 1000;
        if (lower && upper) {
            low = *lower;
            high = *upper;
        } else if (lower) {
            low = *lower;
            high = *lower + 999;
        } else if (upper) {
            // With only an upper limit the draw runs from 1 up to it; a limit below 1 leaves just
            // the limit itself, so -5 gives -5.
            low = std::min<std::int64_t>(*upper, 1);
            high = *upper;
        }
        v = m_random->uniform(low, std::max(high, low));
    } else {
        // Without a random source, zero is moved only as far as the limits require: a lower limit
        // of 5 gives 5, one of -3 leaves 0, and an upper limit of -4 gives -4.
        v = lower ? std::max<std::int64_t>(*lower, 0) : 0;
        if (upper && *upper < v)
            v = *upper;
    }
    // Moves up to the next multiple, or one step back down if that passes the upper limit: 7 with
    // multipleOf 5 has remainder 2 and becomes 10, or 5 when the limit is 8. The remainder is made
    // non-negative first, so -7 moves up to -5.
    if (const auto m = shape.intKeyword("multipleOf"); m && *m > 1) {
        // In 128 bits: a multipleOf near the 64-bit limit must not overflow; a result outside 64
        // bits leaves the value as it was.
        const std::int64_t r = ((v % *m) + *m) % *m;
        __int128 next = v;
        if (r != 0)
            next = next + *m - r;
        if (upper && next > *upper)
            next -= *m;
        if (next >= INT64_MIN && next <= INT64_MAX)
            v = static_cast<std::int64_t>(next);
    }
    return std::to_string(v);
}

std::string SampleBuilder::numberValue(const Shape& shape)
{
    const auto b = bounds(shape);
    double c = 0;
    if (m_random) {
        // With only a maximum the range starts at zero or 1000 below the maximum, whichever is
        // lower: 50 gives -950 to 50, and 5000 gives 0 to 5000.
        const double lo = b.minimum ? *b.minimum : !b.maximum ? 0.0 : std::min(*b.maximum - 1000, 0.0);
        const double hi = b.maximum ? *b.maximum : lo + 1000;
        c = lo + (std::max(lo, hi) - lo) * m_random->unit();
        // Rounding to two decimals can carry the value past a limit, so it has to come before the
        // limit checks.
        c = std::round(c * 100) / 100;
    }
    if (b.minimum) {
        const double gap = (b.maximum ? *b.maximum : *b.minimum + 2) - *b.minimum;
        // How far to move off an exclusive limit: half the room, at most 1. Between an exclusive 0
        // and a maximum of 0.5 the step is 0.25; with no maximum the gap counts as 2 and the step
        // is 1.
        const double step = std::min(gap * 0.5, 1.0);
        if (c < *b.minimum)
            c = b.minimumExclusive ? *b.minimum + step : *b.minimum;
        else if (c == *b.minimum && b.minimumExclusive)
            c = *b.minimum + step;
    }
    if (b.maximum) {
        const double gap = *b.maximum - (b.minimum ? *b.minimum : *b.maximum - 2);
        const double step = std::min(gap * 0.5, 1.0);
        if (c > *b.maximum)
            c = b.maximumExclusive ? *b.maximum - step : *b.maximum;
        else if (c == *b.maximum && b.maximumExclusive)
            c = *b.maximum - step;
    }
    if (const auto m = shape.numberKeyword("multipleOf"); m && *m > 0) {
        // The next multiple at or above c, rounded to ten decimals to drop binary noise: 0.25 with
        // multipleOf 0.1 is 3 * 0.1 = 0.30000000000000004, which becomes 0.3.
        const double f = std::round(std::ceil(c / *m) * *m * 1e10) / 1e10;
        c = b.maximum && f > *b.maximum ? f - *m : f;
    }
    if (!std::isfinite(c))
        c = 0;   // a multipleOf too small for doubles
    return KelvorPlatform::numberText(c);
}

// Turns days since 1970-01-01 into a calendar date by counting years from 1 March, which puts the
// leap day at the end of a year. Day 19723 gives z = 739191, era 5, doe 8706, yoe 23, doy 306 and
// mp 10, hence 2024-01-01.
CivilDate civilDate(std::int64_t days)
{
    const std::int64_t z = days + 719468;
    // Division truncates toward zero, so negative z is shifted first to round down; doe then stays
    // within 0 to 146096, the days of a 400-year cycle.
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t doe = z - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Five months from March on have 153 days, and this maps the day of the year to a month with 0
    // for March.
    const std::int64_t mp = (5 * doy + 2) / 153;
    const auto day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    const auto month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    // January and February close a year that began in March, so they belong to the next calendar
    // year.
    const std::int64_t year = yoe + era * 400 + (month <= 2 ? 1 : 0);
    return CivilDate{year, month, day};
}

} // namespace Davazure
