#include <platform/ByteCount.h>

#include <platform/FormattingLanguage.h>
#include <platform/Translate.h>

#include <array>
#include <charconv>
#include <cmath>

namespace KelvorPlatform {
namespace {

std::string groupThousands(std::int64_t value, const std::string& separator)
{
    std::string digits = std::to_string(value < 0 ? -value : value);
    std::string out;
    int count = 0;
    for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
        if (count > 0 && count % 3 == 0)
            out.insert(0, separator);
        out.insert(out.begin(), *it);
        ++count;
    }
    if (value < 0)
        out.insert(out.begin(), '-');
    return out;
}

std::string trimmedFraction(double value, int fractionDigits, const NumberSeparators& separators)
{
    // to_chars, not printf: the C library's numbers follow the process's locale, which Qt sets
    // from the environment.
    char buffer[64];
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, fractionDigits);
    std::string text(buffer, written.ptr);
    if (text.find('.') != std::string::npos) {
        while (!text.empty() && text.back() == '0')
            text.pop_back();
        if (!text.empty() && text.back() == '.')
            text.pop_back();
    }
    // Group the whole part the same way as plain counts.
    auto dot = text.find('.');
    std::string whole = text.substr(0, dot);
    std::string rest = dot == std::string::npos ? std::string() : separators.decimal + text.substr(dot + 1);
    return groupThousands(std::stoll(whole), separators.grouping) + rest;
}

} // namespace

std::string formatByteCount(std::int64_t bytes, ByteUnits units)
{
    const double base = units == ByteUnits::binary ? 1024.0 : 1000.0;
    // Separators of the language the window shows: "1,5 MB" in Italian.
    const NumberSeparators separators = numberSeparators();
    if (bytes == 0)
        return tr("Zero KB");
    const std::int64_t magnitude = bytes < 0 ? -bytes : bytes;
    if (magnitude == 1)
        return tr("%1 byte", {bytes < 0 ? "-1" : "1"});
    if (static_cast<double>(magnitude) < base)
        return tr("%1 bytes", {groupThousands(bytes, separators.grouping)});

    struct Unit { const char* name; int fractionDigits; };
    static constexpr std::array<Unit, 6> steps {{{"KB", 0}, {"MB", 1}, {"GB", 2}, {"TB", 2}, {"PB", 2}, {"EB", 2}}};
    double value = static_cast<double>(bytes) / base;
    std::size_t index = 0;
    while (index + 1 < steps.size()) {
        // Move up when the value would round to a whole next unit at this unit's precision.
        const double scale = std::pow(10.0, steps[index].fractionDigits);
        if (std::fabs(std::round(value * scale) / scale) < base)
            break;
        value /= base;
        ++index;
    }
    return trimmedFraction(value, steps[index].fractionDigits, separators) + " " + steps[index].name;
}

} // namespace KelvorPlatform
