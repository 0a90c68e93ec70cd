#pragma once
#include <boost/asio/async_result.hpp>
#include <boost/asio/awaitable.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/thread_pool.hpp>
#include <boost/asio/use_awaitable.hpp>

#include <exception>
#include <optional>
#include <type_traits>
#include <utility>

namespace TrevixMock {

// The threads on which running mocks check requests and build answers, so that the io threads
// only read and write and one slow answer never holds up another connection. A pool of the
// mocks' own: clients flooding a mock can't take the workers that file reads and scripts need.
boost::asio::thread_pool& mockWorkers();

// In a coroutine on an io executor: runs `work` on mockWorkers(), then resumes on the coroutine's
// executor with its result, or rethrows what it threw. The work owns its inputs, and the coroutine
// waits for it whatever happens (a listener's stop waits for answers being built).
template<class Work>
boost::asio::awaitable<std::invoke_result_t<Work&>> onMockWorkers(Work work)
{
    using Result = std::invoke_result_t<Work&>;
    auto executor = co_await boost::asio::this_coro::executor;
    auto result = co_await boost::asio::async_initiate<decltype(boost::asio::use_awaitable),
                                                       void(std::exception_ptr, std::optional<Result>)>(
        [&work, executor](auto handler) {
            boost::asio::post(mockWorkers(), [work = std::move(work), handler = std::move(handler), executor]() mutable {
                std::exception_ptr error;
                std::optional<Result> made;
                try {
                    made.emplace(work());
                } catch (...) {
                    error = std::current_exception();
                }
                boost::asio::post(executor, [handler = std::move(handler), error, made = std::move(made)]() mutable {
                    std::move(handler)(error, std::move(made));
                });
            });
        },
        boost::asio::use_awaitable);
    co_return std::move(*result);
}

} // namespace TrevixMock
