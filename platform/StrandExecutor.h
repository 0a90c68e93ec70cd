#pragma once
// Lets code confined to an asio strand own EventSinks and run Tasks there, and lets a Task
// wait for a coroutine that runs on a strand.
#include <platform/Executor.h>
#include <platform/Task.h>

#include <boost/asio/async_result.hpp>
#include <boost/asio/awaitable.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/use_awaitable.hpp>

#include <memory>
#include <mutex>

namespace KelvorPlatform {

// An executor whose work and timers run on one asio strand, so that a transport living on
// that strand can hand it to anything that wants an Executor (an EventSink for a carrier's
// events, a spawned Task). Work still queued when the executor goes is dropped, never run.
class StrandExecutor final : public Executor {
public:
    using Strand = boost::asio::strand<boost::asio::io_context::executor_type>;

    explicit StrandExecutor(Strand strand);
    // Any thread, also from work running on the strand.
    ~StrandExecutor() override;

    void post(std::function<void()> work) override;                              // any thread
    TimerHandle postAfter(Duration delay, std::function<void()> work) override;  // any thread
    TimePoint now() const override { return std::chrono::steady_clock::now(); }

    const Strand& strand() const { return m_strand; }
    bool isCurrentThread() const { return m_strand.running_in_this_thread(); }

private:
    struct State;
    Strand m_strand;
    std::shared_ptr<State> m_state;
};

namespace detail {

template<class T>
using OutcomeHandler = void(std::shared_ptr<Outcome<T>>);

} // namespace detail

// From an asio coroutine running on `executor`'s strand: runs `task` on that executor and
// gives back its value or rethrows its error. If the executor goes away first, the
// coroutine is never resumed (its owner is gone too).
template<class T>
boost::asio::awaitable<T> awaitTask(StrandExecutor& executor, Task<T> task)
{
    auto initiate = [&executor, task = std::make_shared<Task<T>>(std::move(task))](auto handler) mutable {
        auto shared = std::make_shared<decltype(handler)>(std::move(handler));
        spawn(executor, std::move(*task), [shared](Outcome<T> outcome) {
            auto handlerExecutor = boost::asio::get_associated_executor(*shared);
            boost::asio::post(handlerExecutor, [shared, result = std::make_shared<Outcome<T>>(std::move(outcome))]() mutable {
                std::move (*shared)(std::move(result));
            });
        });
    };
    auto outcome = co_await boost::asio::async_initiate<const boost::asio::use_awaitable_t<>&, detail::OutcomeHandler<T>>(
        std::move(initiate), boost::asio::use_awaitable);
    co_return outcome->get();
}

// From a Task: runs `work` on `strand` and waits for it; its exception is rethrown here.
// Write `work` as a coroutine function taking its arguments by value (a capturing lambda
// would leave its captures behind when it returns). Cancelling the waiting task resumes it
// with CancellationError at once; `work` itself runs on until it ends.
template<class T>
Task<T> awaitOn(StrandExecutor::Strand strand, boost::asio::awaitable<T> work)
{
    auto shared = std::make_shared<boost::asio::awaitable<T>>(std::move(work));
    co_return co_await fromCallback<T>([strand, shared](Resolver<T> done) {
        if constexpr (std::is_void_v<T>) {
            boost::asio::co_spawn(strand, std::move(*shared), [done](std::exception_ptr error) {
                if (error)
                    done.fail(error);
                else
                    done();
            });
        } else {
            boost::asio::co_spawn(strand, std::move(*shared), [done](std::exception_ptr error, T value) {
                if (error)
                    done.fail(error);
                else
                    done(std::move(value));
            });
        }
    });
}

} // namespace KelvorPlatform
