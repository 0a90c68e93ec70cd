#pragma once
#include <TrevixKit/execution/RequestSettings.h>
#include <TrevixKit/model/ProtocolProfileBehavior.h>

#include <array>
#include <optional>
#include <string>

namespace KelvorTrevix {

// The request's Settings section: two application settings that one request may override.
// Each is a three-way choice stored as an optional flag of the request's behaviour: absent
// follows the application, true is "On", false is "Off".
struct RequestSettingsForm {
    enum class Setting { redirects, certificates };
    static constexpr std::array allSettings {Setting::redirects, Setting::certificates};

    struct Choice {
        std::string text;           // "App setting (On)", "On", "Off"
        std::optional<bool> stored;
        bool operator==(const Choice&) const = default;
    };

    static std::string title(Setting);
    static std::string description(Setting);
    // The three choices, the first naming the application's value.
    static std::array<Choice, 3> choices(Setting, const TrevixKit::RequestSettings&);
    // The stored flag, read leniently (a JSON boolean or the texts "true" and "false").
    static std::optional<bool> value(Setting, const TrevixKit::ProtocolProfileBehavior&);
    // The choice shown: the one whose stored value equals the flag.
    static Choice selected(Setting, const TrevixKit::ProtocolProfileBehavior&, const TrevixKit::RequestSettings&);
    // Writes a JSON boolean, or removes the key for the application setting; other keys stay.
    static void choose(Setting, std::optional<bool>, TrevixKit::ProtocolProfileBehavior&);
    // "“App setting” follows KelvorTrevix › Settings."
    static std::string footer();
};

} // namespace KelvorTrevix
