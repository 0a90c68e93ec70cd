#pragma once
// Runs a connection's own completions on its strand without a trip through the io runtime's
// queue for each. Beast posts a completion it has at once (a message already read, a write
// set aside) to the handler's executor; posted to a strand that is running, it would go back
// to the runtime's queue and wake another io thread for every message. Handlers bound to
// `executor()` run on the strand as before, but what they post there while they run waits in
// the loop's own queue and runs right after them, in order, in the same turn on the strand.
// `onIdle` runs once that queue is empty: the owner hands on what the turn gathered.
#include <boost/asio/dispatch.hpp>
#include <boost/asio/execution.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/strand.hpp>

#include <deque>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace TrevixKit {

class StrandLoop : public std::enable_shared_from_this<StrandLoop> {
public:
    using Strand = boost::asio::strand<boost::asio::io_context::executor_type>;

    static std::shared_ptr<StrandLoop> make(Strand strand) { return std::shared_ptr<StrandLoop>(new StrandLoop(std::move(strand))); }

    // On the strand, after each turn's last handler (also when nothing was posted).
    std::function<void()> onIdle;

    class Executor {
    public:
        Executor(StrandLoop* loop, bool never) : m_loop(loop), m_never(never) {}

        boost::asio::execution_context& query(boost::asio::execution::context_t) const noexcept
        {
            return boost::asio::query(m_loop->m_strand, boost::asio::execution::context);
        }
        boost::asio::execution::blocking_t query(boost::asio::execution::blocking_t) const noexcept
        {
            return m_never ? boost::asio::execution::blocking_t(boost::asio::execution::blocking.never)
                           : boost::asio::execution::blocking_t(boost::asio::execution::blocking.possibly);
        }
        Executor require(boost::asio::execution::blocking_t::never_t) const { return Executor(m_loop, true); }
        Executor require(boost::asio::execution::blocking_t::possibly_t) const { return Executor(m_loop, false); }

        template<class F>
        void execute(F&& f) const
        {
            m_loop->take(std::forward<F>(f), m_never);
        }

        bool operator==(const Executor& other) const noexcept { return m_loop == other.m_loop && m_never == other.m_never; }
        bool operator!=(const Executor& other) const noexcept { return !(*this == other); }

    private:
        StrandLoop* m_loop;
        bool m_never;
    };

    Executor executor() { return Executor(this, false); }

    // On the strand: runs `f` as one turn.
    template<class F>
    void run(F&& f)
    {
        turn(std::make_unique<WorkOf<std::decay_t<F>>>(std::forward<F>(f)));
    }

private:
    explicit StrandLoop(Strand strand) : m_strand(std::move(strand)) {}

    struct Work {
        virtual ~Work() = default;
        virtual void run() = 0;
    };
    template<class F>
    struct WorkOf final : Work {
        explicit WorkOf(F&& f) : f(std::move(f)) {}
        explicit WorkOf(const F& f) : f(f) {}
        void run() override { std::move(f)(); }
        F f;
    };

    template<class F>
    void take(F&& f, bool never)
    {
        auto work = std::make_unique<WorkOf<std::decay_t<F>>>(std::forward<F>(f));
        if (m_strand.running_in_this_thread() && m_turning) {
            m_ready.push_back(std::move(work));
            return;
        }
        auto turn = [self = shared_from_this(), work = std::move(work)]() mutable { self->turn(std::move(work)); };
        if (never)
            boost::asio::post(m_strand, std::move(turn));
        else
            boost::asio::dispatch(m_strand, std::move(turn));
    }

    void turn(std::unique_ptr<Work> first)
    {
        if (m_turning) {   // already inside a turn further up this thread's stack
            m_ready.push_back(std::move(first));
            return;
        }
        const auto keep = shared_from_this();
        struct Turning {
            bool& flag;
            ~Turning() { flag = false; }
        } turning {m_turning};
        m_turning = true;
        first->run();
        first.reset();
        while (!m_ready.empty()) {
            auto next = std::move(m_ready.front());
            m_ready.pop_front();
            next->run();
        }
        m_turning = false;
        if (onIdle)
            onIdle();
    }

    Strand m_strand;
    bool m_turning = false;   // a turn runs (on the strand)
    std::deque<std::unique_ptr<Work>> m_ready;
};

} // namespace TrevixKit
