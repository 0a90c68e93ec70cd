#pragma once
#include <array>
#include <compare>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace KelvorPlatform {

// A 128-bit identifier. Text form is the canonical 8-4-4-4-12 hex, lower case.
// A default-constructed UUID is the nil UUID (all zero), not a random one: use random().
class UUID {
public:
    using Octets = std::array<std::uint8_t, 16>;

    constexpr UUID() = default;
    constexpr explicit UUID(const Octets& octets) : m_octets(octets) {}

    // A new version 4 UUID from the system's secure random source.
    [[nodiscard]] static UUID random();
    // Parses "xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx" with hex digits in either case;
    // anything else (braces, missing hyphens, spaces) gives none.
    [[nodiscard]] static std::optional<UUID> fromString(std::string_view text);

    std::string string() const;   // lower case
    const Octets& octets() const { return m_octets; }
    bool isNil() const;

    friend constexpr bool operator==(const UUID&, const UUID&) = default;
    friend constexpr std::strong_ordering operator<=>(const UUID&, const UUID&) = default;

private:
    Octets m_octets {};
};

} // namespace KelvorPlatform

template<>
struct std::hash<KelvorPlatform::UUID> {
    std::size_t operator()(const KelvorPlatform::UUID& uuid) const noexcept;
};
