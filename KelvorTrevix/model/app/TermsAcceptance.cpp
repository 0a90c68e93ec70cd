/*
 * Holds whether the terms of use are accepted, read from the defaults at construction, and on the
 * first acceptance records it and tells the listeners.
 */
#include <KelvorTrevix/model/app/TermsAcceptance.h>

#include <platform/Error.h>
#include <platform/Log.h>
#include <platform/UserDefaults.h>

namespace KelvorTrevix {

TermsAcceptance::TermsAcceptance(KelvorPlatform::UserDefaults& defaults)
    : isAccepted(TrevixMCP::termsAccepted(defaults))
    , m_defaults(&defaults)
{
}

void TermsAcceptance::accept(std::chrono::system_clock::time_point at)
{
    if (isAccepted)
        return;
    if (m_defaults) {
        try {
            TrevixMCP::recordTermsAcceptance(*m_defaults, at);
        } catch (const KelvorPlatform::Error& error) {
            KelvorPlatform::log(KelvorPlatform::LogCategory::app, KelvorPlatform::LogLevel::error,
                                "The acceptance of the terms of use couldn’t be saved: " + error.description());
        }
    }
    // Set even after a failed save, so the acceptance holds for this run, and before the calls
    // below, so that they find it set.
    isAccepted = true;
    changed();
    if (onAccept)
        onAccept();
}

} // namespace KelvorTrevix
