/*
 * Checks that copies of a CancelToken share one cancelled state, and when and on which thread its
 * callbacks run. A callback stays registered only as long as the object onCancel returns, so the
 * tests hold that object until after cancel.
 */
#include <platform/CancelToken.h>

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using namespace KelvorPlatform;

TEST(CancelToken, CopiesShareOneFlagAndCallbacksRunOnce)
{
    // Even const tokens can be cancelled, since the flag is shared state outside the token itself.
    const CancelToken token;
    const CancelToken copy = token;
    const CancelToken other;
    int calls = 0;
    auto registration = copy.onCancel([&] { ++calls; });

    EXPECT_FALSE(token.isCancelled());
    token.cancel();
    token.cancel();   // a second cancel changes nothing
    EXPECT_TRUE(copy.isCancelled());
    EXPECT_FALSE(other.isCancelled());
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(token == copy);
    EXPECT_FALSE(token == other);
}

TEST(CancelToken, RegistrationRulesAroundCancel)
{
    // Registered after cancel: runs at once, on the registering thread.
    const CancelToken cancelled;
    cancelled.cancel();
    bool ranAtOnce = false;
    auto late = cancelled.onCancel([&] { ranAtOnce = true; });
    EXPECT_TRUE(ranAtOnce);

    // Reset (or destroyed) before cancel: never runs.
    const CancelToken token;
    bool ran = false;
    auto registration = token.onCancel([&] { ran = true; });
    // Dropping the registration removes the callback; the scoped one below does the same through
    // its destructor.
    registration.reset();
    { auto scoped = token.onCancel([&] { ran = true; }); }
    token.cancel();
    EXPECT_FALSE(ran);
}

TEST(CancelToken, CancelFromAnotherThreadRunsCallbacksThere)
{
    const CancelToken token;
    std::thread::id callbackThread;
    auto registration = token.onCancel([&] { callbackThread = std::this_thread::get_id(); });
    // The lambda holds its own copy of the token, which still cancels the one outside.
    std::thread canceller([token] { token.cancel(); });
    // Read before join, because a joined thread no longer has an id.
    const auto cancellerId = canceller.get_id();
    // The join also makes the callback's write to callbackThread visible here.
    canceller.join();
    EXPECT_TRUE(token.isCancelled());
    EXPECT_EQ(callbackThread, cancellerId);
}

TEST(CancelToken, ThrowIfCancelledThrowsAUserFacingCancellationError)
{
    const CancelToken token;
    EXPECT_NO_THROW(token.throwIfCancelled());
    token.cancel();
    try {
        token.throwIfCancelled();
        FAIL() << "no exception";
    } catch (const Error& error) {
        // Caught as Error, so the cast is what proves the more specific type.
        EXPECT_NE(dynamic_cast<const CancellationError*>(&error), nullptr);
        EXPECT_EQ(error.description(), "Cancelled");
    }
}
