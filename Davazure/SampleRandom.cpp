/*
 * Turns raw 64-bit draws from next() into even picks from a range and into fractions built on such
 * picks, and seeds a generator from the platform's secure random bytes.
 */
#include <Davazure/SampleRandom.h>

#include <platform/Crypto.h>

#include <limits>

namespace Davazure {

std::int64_t SampleRandom::uniform(std::int64_t low, std::int64_t high)
{
    if (high <= low)
        return low;
    // Unsigned subtraction wraps, so the distance is right even from the lowest to the highest
    // signed value.
    const std::uint64_t span = static_cast<std::uint64_t>(high) - static_cast<std::uint64_t>(low);
    // The full range takes the draw as it comes: span + 1 would wrap to zero, and the remainder
    // below would divide by it.
    if (span == std::numeric_limits<std::uint64_t>::max())
        return static_cast<std::int64_t>(next());
    const std::uint64_t count = span + 1;
    // Reject the top values that would favour the low residues.
    const std::uint64_t limit = std::numeric_limits<std::uint64_t>::max() - std::numeric_limits<std::uint64_t>::max() % count;
    std::uint64_t draw = next();
    while (draw >= limit)
        draw = next();
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(low) + draw % count);
}

double SampleRandom::unit()
{
    constexpr std::int64_t top = std::int64_t(1) << 53;
    return static_cast<double>(uniform(0, top)) / static_cast<double>(top);
}

SeededRandom SeededRandom::fromSystem()
{
    std::uint64_t seed = 0;
    KelvorPlatform::fillSecureRandom(reinterpret_cast<std::uint8_t*>(&seed), sizeof seed);
    return SeededRandom(seed);
}

} // namespace Davazure
