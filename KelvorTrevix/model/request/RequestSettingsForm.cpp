/*
 * Maps two request settings between their stored optional flags and the three choices a menu
 * offers. The application's settings affect only the wording of the first choice; the request's
 * behaviour holds the override. Reading goes through value() to selected(), writing through
 * choose(), and the same optional flag is used in both directions.
 */
#include <KelvorTrevix/model/request/RequestSettingsForm.h>

#include <platform/Translate.h>

using KelvorPlatform::tr;
using TrevixKit::ProtocolProfileBehavior;
using TrevixKit::RequestSettings;

namespace KelvorTrevix {

std::string RequestSettingsForm::title(Setting setting)
{
    switch (setting) {
    case Setting::redirects: return tr("Automatically follow redirects");
    case Setting::certificates: return tr("Enable SSL certificate verification");
    }
    return {};
}

std::string RequestSettingsForm::description(Setting setting)
{
    switch (setting) {
    case Setting::redirects: return tr("Follow 3xx responses to their new location.");
    case Setting::certificates: return tr("Refuse servers whose certificate can’t be verified.");
    }
    return {};
}

std::array<RequestSettingsForm::Choice, 3> RequestSettingsForm::choices(Setting setting, const RequestSettings& settings)
{
    const bool application = setting == Setting::redirects ? settings.followRedirects : settings.verifyTLS;
    const std::string on = tr("On");
    const std::string off = tr("Off");
    // With followRedirects true the texts are "App setting (On)", "On" and "Off". The first
    // carries no flag, so picking it stores no override even though its text names a value.
    return {Choice {tr("App setting (%1)", {application ? on : off}), std::nullopt}, Choice {on, true},
            Choice {off, false}};
}

std::optional<bool> RequestSettingsForm::value(Setting setting, const ProtocolProfileBehavior& behavior)
{
    return setting == Setting::redirects ? behavior.followRedirects() : behavior.strictSSL();
}

RequestSettingsForm::Choice RequestSettingsForm::selected(Setting setting, const ProtocolProfileBehavior& behavior,
                                                          const RequestSettings& settings)
{
    const auto stored = value(setting, behavior);
    for (const auto& choice : choices(setting, settings)) {
        // Compares optionals, so an absent flag equals only the first choice's absent one and is
        // never taken for false. A stored false selects "Off" whatever the application's setting
        // is.
        if (choice.stored == stored)
            return choice;
    }
    // The three choices cover absent, true and false, so the loop finds a match; this return
    // completes the function.
    return choices(setting, settings).front();
}

// An absent flag is passed on as it is, which is how an override is taken back.
void RequestSettingsForm::choose(Setting setting, std::optional<bool> stored, ProtocolProfileBehavior& behavior)
{
    if (setting == Setting::redirects)
        behavior.setFollowRedirects(stored);
    else
        behavior.setStrictSSL(stored);
}

std::string RequestSettingsForm::footer()
{
    return tr("“App setting” follows KelvorTrevix › Settings.");
}

} // namespace KelvorTrevix
