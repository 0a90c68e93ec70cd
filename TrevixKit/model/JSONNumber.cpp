#include <TrevixKit/model/JSONNumber.h>

#include <algorithm>
#include <charconv>
#include <limits>

namespace TrevixKit::jsonnumber {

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

} // namespace TrevixKit::jsonnumber
