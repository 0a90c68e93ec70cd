/*
 * Answers a check for updates with a fixed text, contacting no server, and keeps the
 * automatic-checks switch in the user defaults. The constructor decides once whether the build has
 * a feed, and both the switch and the notice depend on that.
 */
#include <KelvorTrevix/model/shell/UpdateController.h>

#include <platform/Error.h>
#include <platform/Log.h>
#include <platform/Translate.h>
#include <platform/UserDefaults.h>

namespace KelvorTrevix {

UpdateController::UpdateController(KelvorPlatform::UserDefaults& defaults, Settings settings)
    : m_defaults(defaults)
    , m_configured(!settings.feedURL.empty() && !settings.publicKey.empty())
{
    // Without a feed the stored value is not even read, so a switch saved as on still reads false.
    // With one, a missing value counts as off.
    if (m_configured)
        m_automaticallyChecks.set(m_defaults.boolValue(automaticChecksKey).value_or(false));
}

void UpdateController::setAutomaticallyChecks(bool on)
{
    if (!m_configured)
        return;
    // A failed save is only logged: the switch below still changes, but for this run only.
    try {
        m_defaults.setBool(automaticChecksKey, on);
    } catch (const KelvorPlatform::Error& error) {
        KelvorPlatform::log(KelvorPlatform::LogCategory::updates, KelvorPlatform::LogLevel::error,
                            "The automatic-checks setting couldn’t be saved: " + error.description());
    }
    m_automaticallyChecks.set(on);
}

void UpdateController::checkForUpdates()
{
    KelvorPlatform::log(KelvorPlatform::LogCategory::updates, KelvorPlatform::LogLevel::notice, "Check for Updates chosen");
    if (m_configured)
        notice.set(noticeText());
}

std::string UpdateController::menuTitle()
{
    return KelvorPlatform::tr("Check for Updates…");
}

std::string UpdateController::noticeTitle()
{
    return KelvorPlatform::tr("Check for Updates");
}

std::string UpdateController::noticeText()
{
    return KelvorPlatform::tr("KelvorTrevix gets its updates from your system’s package manager. Update it there to get the newest version.");
}

} // namespace KelvorTrevix
