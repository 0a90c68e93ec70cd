#pragma once
#include <platform/Task.h>

#include <deque>
#include <functional>
#include <memory>
#include <optional>

namespace KelvorTrevix {

// One git process per repository: every git step of a model awaits this gate, first come first
// served, on the model's executor; the blocking run itself goes to the worker pool, so no worker
// ever waits for the gate. A background fetch that holds the gate is cancelled as soon as other
// work queues behind it; nothing else is ever cancelled by the gate. A fetch that gave way to a
// read is owed: the gate says so once it is free again, so the check isn't lost.
class GitGate : public std::enable_shared_from_this<GitGate> {
public:
    struct Ticket {
        std::optional<KelvorPlatform::Resolver<void>> resolver;
        KelvorPlatform::CancelToken token;
        bool background = false;
        // A read between operations: a background fetch giving way to it is owed a new turn.
        bool owesTurn = false;
        bool granted = false;
    };

    // Executor only. Resumes once the ticket holds the gate; on cancellation while queued the
    // ticket is taken out of the queue (or, when the gate was just handed over, passed on).
    KelvorPlatform::Task<void> enter(std::shared_ptr<Ticket> ticket);
    // Executor only. Hands the gate to the oldest waiter that is still waiting.
    void leave(const std::shared_ptr<Ticket>& ticket);

    bool isHeld() const { return m_holder != nullptr; }
    std::size_t waiting() const { return m_queue.size(); }

    // Called (on the executor, from leave) when the gate is free with nobody waiting and a
    // background fetch gave way to a read since the last call.
    void setOnOwedTurn(std::function<void()> owed) { m_onOwedTurn = std::move(owed); }
    void forgetOwedTurn() { m_owed = false; }

private:
    void giveWay(const std::shared_ptr<Ticket>& background, const Ticket& waiter);

    std::shared_ptr<Ticket> m_holder;
    std::deque<std::shared_ptr<Ticket>> m_queue;
    std::function<void()> m_onOwedTurn;
    bool m_owed = false;
};

namespace detail {
struct GateLease {
    std::shared_ptr<GitGate> gate;
    std::shared_ptr<GitGate::Ticket> ticket;
    ~GateLease()
    {
        if (gate && ticket && ticket->granted)
            gate->leave(ticket);
    }
};
} // namespace detail

// Runs one blocking git step (work(const CancelToken&)) through the gate on the worker pool.
template<class F>
KelvorPlatform::Task<KelvorPlatform::detail::WorkResult<F>> gated(std::shared_ptr<GitGate> gate, F work,
                                                                   bool backgroundFetch = false, bool owesTurn = false)
{
    auto ticket = std::make_shared<GitGate::Ticket>();
    ticket->background = backgroundFetch;
    ticket->owesTurn = owesTurn;
    ticket->token = co_await KelvorPlatform::currentCancelToken();
    detail::GateLease lease {gate, ticket};
    co_await gate->enter(ticket);
    co_return co_await KelvorPlatform::onWorker(std::move(work));
}

} // namespace KelvorTrevix
