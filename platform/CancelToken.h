#pragma once
#include <platform/Error.h>

#include <functional>
#include <memory>
#include <stop_token>

namespace KelvorPlatform {

// Thrown where cancelled work stops: at a task's next suspension point, or by
// CancelToken::throwIfCancelled() inside blocking work.
class CancellationError : public Error {
public:
    std::string description() const override;   // "Cancelled"
};

// Keeps a cancellation callback registered; destroying it unregisters the callback.
// If the callback is running on another thread at that moment, the destructor waits
// for it to return, so whatever the callback uses may be freed right after.
class CancelRegistration {
public:
    CancelRegistration() = default;
    CancelRegistration(CancelRegistration&&) noexcept = default;
    CancelRegistration& operator=(CancelRegistration&&) noexcept = default;
    ~CancelRegistration() = default;
    void reset() { m_callback.reset(); }

private:
    friend class CancelToken;
    std::unique_ptr<std::stop_callback<std::function<void()>>> m_callback;
};

// A shared cancellation flag. Copies share one flag: any copy may cancel, every copy sees it.
// A default-constructed token is a new, independent flag that is not cancelled.
// All members are safe to call from any thread.
class CancelToken {
public:
    CancelToken() = default;

    // Sets the flag (once) and runs the registered callbacks on the calling thread.
    void cancel() const { m_source.request_stop(); }
    bool isCancelled() const { return m_source.stop_requested(); }
    void throwIfCancelled() const;

    // Runs `callback` once when the token is cancelled, on the cancelling thread;
    // at once, on this thread, when it is cancelled already. Keep callbacks short
    // and non-blocking (post work elsewhere).
    [[nodiscard]] CancelRegistration onCancel(std::function<void()> callback) const;

    // Same flag?
    bool operator==(const CancelToken& other) const { return m_source == other.m_source; }

private:
    mutable std::stop_source m_source;
};

} // namespace KelvorPlatform
