#pragma once
#include <cstddef>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace TrevixKit {

// Hides secret values in texts that leave the user's control (answers to AI apps,
// confirm questions). Each value is also found percent-encoded (with "%20" or "+" for a
// space) and JSON-escaped (with "/" escaped or not, non-ASCII as written or as \u
// escapes); every occurrence becomes "{{name}}", or "[hidden]" for a value without a
// name. Values of fewer than four characters are never masked. Immutable once built;
// any thread.
class SecretMask {
public:
    struct Secret {
        std::optional<std::string> name;
        std::string value;
        bool operator==(const Secret&) const = default;
    };

    struct Masked {
        std::string text;
        // The label of every secret hidden at least once: its name, or the unnamed label.
        std::set<std::string> hidden;
        bool operator==(const Masked&) const = default;
    };

    // `unnamed` stands in for a value without a name: "[hidden]" in texts for AI apps, the
    // window's own word where a person reads it.
    explicit SecretMask(std::vector<Secret> secrets, std::string unnamed = "[hidden]");

    [[nodiscard]] Masked mask(std::string_view text) const;

    // The forms in which a value is searched for, in order, without duplicates.
    [[nodiscard]] static std::vector<std::string> encodedForms(std::string_view value);

    [[nodiscard]] const std::vector<Secret>& secrets() const { return m_secrets; }

private:
    struct Target {
        std::string bytes;
        std::string replacement;
        std::string label;
    };
    std::vector<Target> m_targets;   // longest first
    std::vector<Secret> m_secrets;   // in the caller's order
};

} // namespace TrevixKit

template<>
struct std::hash<TrevixKit::SecretMask::Secret> {
    std::size_t operator()(const TrevixKit::SecretMask::Secret& secret) const noexcept
    {
        const std::size_t name = secret.name ? std::hash<std::string>()(*secret.name) : 0x9e3779b9u;
        return name ^ (std::hash<std::string>()(secret.value) + 0x9e3779b97f4a7c15ull + (name << 6) + (name >> 2));
    }
};
