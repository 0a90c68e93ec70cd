#include <platform/Task.h>
#include <platform/Translate.h>

namespace KelvorPlatform {

std::string AbandonedError::description() const
{
    return tr("The operation ended without a result.");
}

namespace detail {

void SleepAwaiter::await_suspend(std::coroutine_handle<> handle)
{
    m_waiter = std::make_shared<Waiter<void>>();
    m_waiter->handle = handle;
    auto owner = root->shared_from_this();
    const Duration delay = m_deadline ? *m_deadline - root->executor.now() : m_delay;
    // The timer fires on the executor, so it resumes the task directly.
    m_timer = root->executor.postAfter(delay, [owner, waiter = m_waiter] {
        if (waiter->claim())
            waiter->handle.resume();
    });
    // Cancellation may come from any thread: post the wake-up, then drop the timer.
    m_registration = root->token.onCancel([weak = std::weak_ptr<Root>(owner), waiter = m_waiter, timer = m_timer] {
        if (!waiter->claim())
            return;
        waiter->cancelled = true;
        if (auto locked = weak.lock())
            resumeOnExecutor(std::move(locked), waiter->handle);
        timer.cancel();
    });
}

void SleepAwaiter::await_resume() const
{
    if (!m_waiter || m_waiter->cancelled)
        throw CancellationError();
}

} // namespace detail
} // namespace KelvorPlatform
