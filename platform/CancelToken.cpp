/*
 * Turns the shared stop state into an exception or a callback registration.
 */
#include <platform/CancelToken.h>
#include <platform/Translate.h>

namespace KelvorPlatform {

std::string CancellationError::description() const
{
    return tr("Cancelled");
}

void CancelToken::throwIfCancelled() const
{
    if (isCancelled())
        throw CancellationError();
}

CancelRegistration CancelToken::onCancel(std::function<void()> callback) const
{
    CancelRegistration registration;
    // A stop_callback can be neither copied nor moved; on the heap, its registration can still
    // move.
    registration.m_callback =
        std::make_unique<std::stop_callback<std::function<void()>>>(m_source.get_token(), std::move(callback));
    return registration;
}

} // namespace KelvorPlatform
