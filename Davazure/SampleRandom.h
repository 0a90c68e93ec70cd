#pragma once
#include <cstdint>
#include <random>
#include <span>
#include <string>

namespace Davazure {

// A source of uniformly distributed 64-bit values for random samples, with the unbiased draws
// the sample builder needs. One caller at a time.
class SampleRandom {
public:
    virtual ~SampleRandom() = default;
    virtual std::uint64_t next() = 0;

    // Uniform in low…high, both included; low when high < low.
    std::int64_t uniform(std::int64_t low, std::int64_t high);
    // k / 2^53 with k uniform in 0…2^53: a number in [0, 1].
    double unit();
    bool boolean() { return (next() >> 63) != 0; }
};

// A seeded generator: tests fix the seed; the mock seeds it from the system's secure generator.
class SeededRandom final : public SampleRandom {
public:
    explicit SeededRandom(std::uint64_t seed) : m_engine(seed) {}
    // Seeded from the system's cryptographically secure generator.
    [[nodiscard]] static SeededRandom fromSystem();
    std::uint64_t next() override { return m_engine(); }

private:
    std::mt19937_64 m_engine;
};

} // namespace Davazure
