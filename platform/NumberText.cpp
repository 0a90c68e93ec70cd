#include <platform/NumberText.h>

#include <charconv>
#include <cmath>
#include <cstdint>

namespace KelvorPlatform {

std::string numberText(double value)
{
    // std::round rounds halves away from zero, so a value it leaves unchanged is whole.
    if (std::isfinite(value) && std::round(value) == value && std::fabs(value) < 1e15) {
        const auto whole = static_cast<std::int64_t>(value);   // exact below 10^15; -0.0 gives 0
        return std::to_string(whole);
    }
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

} // namespace KelvorPlatform
