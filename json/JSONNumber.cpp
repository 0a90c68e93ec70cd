#include <json/JSONNumber.h>

#include <algorithm>
#include <charconv>
#include <limits>
#include <string>

namespace KelvorJSON::jsonnumber {

// Whether a number literal reads completely as a double in the C locale's decimal syntax
// (an optional sign, digits with an optional point, an optional exponent).
bool readsAsDouble(std::string_view text, double& value)
{
    std::string_view body = text;
    bool negative = false;
    if (!body.empty() && (body[0] == '+' || body[0] == '-')) {
        negative = body[0] == '-';
        body.remove_prefix(1);
        if (!body.empty() && (body[0] == '+' || body[0] == '-'))
            return false;
    }
    // from_chars refuses a sign of its own, and a leading '+' in any case.
    auto result = std::from_chars(body.data(), body.data() + body.size(), value, std::chars_format::general);
    if (result.ptr != body.data() + body.size() || body.empty())
        return false;
    if (result.ec == std::errc::result_out_of_range) {
        // Decide between overflow and underflow from the decimal exponent.
        long exponent = 0;
        std::size_t e = body.find_first_of("eE");
        if (e != std::string_view::npos) {
            auto tail = body.substr(e + 1);
            bool negativeExponent = !tail.empty() && tail[0] == '-';
            if (!tail.empty() && (tail[0] == '+' || tail[0] == '-'))
                tail.remove_prefix(1);
            for (char c : tail)
                exponent = std::min(exponent * 10 + (c - '0'), 100000L);
            if (negativeExponent)
                exponent = -exponent;
        }
        std::string_view mantissa = body.substr(0, e);
        std::size_t point = mantissa.find('.');
        std::string_view whole = mantissa.substr(0, point);
        std::size_t leading = whole.find_first_not_of('0');
        long magnitude;
        if (leading != std::string_view::npos) {
            magnitude = static_cast<long>(whole.size() - leading) - 1 + exponent;
        } else {
            std::string_view fraction = point == std::string_view::npos ? std::string_view() : mantissa.substr(point + 1);
            std::size_t firstDigit = fraction.find_first_not_of('0');
            magnitude = (firstDigit == std::string_view::npos ? -1000000L : -static_cast<long>(firstDigit) - 1) + exponent;
        }
        value = magnitude >= 0 ? std::numeric_limits<double>::infinity() : 0.0;
    } else if (result.ec != std::errc()) {
        return false;
    }
    if (negative)
        value = -value;
    return true;
}

namespace {

// A literal as sign, significant digits (no leading or trailing zeros) and the decimal
// exponent of the first of them; zero of either sign has no digits.
struct Decimal {
    bool negative = false;
    std::string digits;
    long exponent = 0;
    bool operator==(const Decimal&) const = default;
};

Decimal decimalOf(std::string_view text)
{
    Decimal result;
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        result.negative = text[i++] == '-';
    long pointPosition = -1;   // digits before the point
    long digitCount = 0;
    long firstSignificant = -1;
    for (; i < text.size() && text[i] != 'e' && text[i] != 'E'; ++i) {
        if (text[i] == '.') {
            pointPosition = digitCount;
            continue;
        }
        if (text[i] != '0' && firstSignificant < 0)
            firstSignificant = digitCount;
        if (firstSignificant >= 0)
            result.digits += text[i];
        ++digitCount;
    }
    if (pointPosition < 0)
        pointPosition = digitCount;
    long exponent = 0;
    if (i < text.size()) {
        ++i;
        bool negativeExponent = false;
        if (i < text.size() && (text[i] == '-' || text[i] == '+'))
            negativeExponent = text[i++] == '-';
        for (; i < text.size(); ++i)
            exponent = std::min(exponent * 10 + (text[i] - '0'), 100000000L);
        if (negativeExponent)
            exponent = -exponent;
    }
    while (!result.digits.empty() && result.digits.back() == '0')
        result.digits.pop_back();
    if (result.digits.empty())
        return Decimal {};
    result.exponent = pointPosition - firstSignificant - 1 + exponent;
    return result;
}

} // namespace

bool sameDecimalValue(std::string_view a, std::string_view b)
{
    return a == b || decimalOf(a) == decimalOf(b);
}

bool isIntegerLiteral(std::string_view text)
{
    if (!text.empty() && text.front() == '-')
        text.remove_prefix(1);
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

} // namespace KelvorJSON::jsonnumber
