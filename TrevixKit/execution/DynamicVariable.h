#pragma once
#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace TrevixKit {

// Names that make a fresh value each time a reference to them is resolved.
struct DynamicVariable {
    enum class Case { guid, randomUUID, timestamp, isoTimestamp, randomInt, randomBoolean, randomAlphaNumeric };
    static constexpr std::array allCases {Case::guid,         Case::randomUUID, Case::timestamp,
                                          Case::isoTimestamp, Case::randomInt,  Case::randomBoolean,
                                          Case::randomAlphaNumeric};

    Case value;

    // From the name written between the braces ("$guid"); none for any other text.
    static std::optional<DynamicVariable> fromName(std::string_view name);
    std::string_view name() const;
    // A fresh value from the system's secure random source or clock. Any thread.
    std::string makeValue() const;

    bool operator==(const DynamicVariable&) const = default;
};

} // namespace TrevixKit
