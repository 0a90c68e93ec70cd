/*
 * Formats byte counts and durations as short texts. A byte count climbs the decimal units until
 * its rounded value stays below 1,000, loses trailing zeros after the point and gets commas in its
 * whole part.
 */
#include <TrevixKit/transports/MQTTTransportText.h>

#include <array>
#include <cmath>
#include <cstdio>

namespace TrevixKit {

namespace {

std::string groupedThousands(std::int64_t value)
{
    const std::string digits = std::to_string(value);
    std::string text;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in where a multiple of three digits remains: "12345" gets it before index
        // 2, as 5 - 2 = 3. Expects no minus sign, which would count as a digit.
        if (i > 0 && (digits.size() - i) % 3 == 0)
            text += ',';
        text += digits[i];
    }
    return text;
}

} // namespace

std::string decimalByteCount(std::int64_t bytes)
{
    if (bytes <= 0)
        return "Zero KB";
    if (bytes == 1)
        return "1 byte";
    if (bytes < 1000)
        return std::to_string(bytes) + " bytes";

    struct Unit { const char* name; int fractionDigits; };
    static constexpr std::array<Unit, 6> units {{{"KB", 0}, {"MB", 1}, {"GB", 2}, {"TB", 2}, {"PB", 2}, {"EB", 2}}};
    double value = static_cast<double>(bytes) / 1000.0;
    std::size_t index = 0;
    // 999,499 bytes round to 999 and stay KB; 999,500 round to 1,000 and become 1.0 MB. The last
    // unit has no way up.
    while (index + 1 < units.size()) {
        // Move up when the value would round to 1,000 of this unit at its shown precision.
        const double scale = std::pow(10.0, units[index].fractionDigits);
        if (std::round(value * scale) / scale < 1000.0)
            break;
        value /= 1000.0;
        ++index;
    }
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*f", units[index].fractionDigits, value);
    std::string text = buffer;
    // Without a point nothing is trimmed, so "100" keeps its zeros; "1.0" becomes "1".
    if (text.find('.') != std::string::npos) {
        while (text.back() == '0')
            text.pop_back();
        if (text.back() == '.')
            text.pop_back();
    }
    const auto dot = text.find('.');
    const std::string whole = text.substr(0, dot);
    const std::string fraction = dot == std::string::npos ? std::string() : text.substr(dot);
    return groupedThousands(std::stoll(whole)) + fraction + " " + units[index].name;
}

std::string elapsedMillisecondsText(KelvorPlatform::Duration elapsed)
{
    const auto milliseconds = std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count();
    return std::to_string(milliseconds < 0 ? 0 : milliseconds) + " ms";
}

} // namespace TrevixKit
