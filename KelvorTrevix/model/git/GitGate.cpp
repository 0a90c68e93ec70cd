#include <KelvorTrevix/model/git/GitGate.h>

#include <algorithm>

namespace KelvorTrevix {

using namespace KelvorPlatform;

Task<void> GitGate::enter(std::shared_ptr<Ticket> ticket)
{
    if (!m_holder) {
        ticket->granted = true;
        m_holder = ticket;
        co_return;
    }
    // A fetch the user did not ask for gives way to anything that waits.
    if (m_holder->background && !ticket->background)
        giveWay(m_holder, *ticket);
    for (const auto& queued : m_queue) {
        if (queued->background && !ticket->background)
            giveWay(queued, *ticket);
    }
    auto self = shared_from_this();
    try {
        co_await fromCallback<void>([self, ticket](Resolver<void> resolver) {
            ticket->resolver = std::move(resolver);
            self->m_queue.push_back(ticket);
        });
    } catch (const CancellationError&) {
        if (!ticket->granted)
            std::erase(m_queue, ticket);
        // A granted ticket is left by its lease.
        throw;
    }
}

void GitGate::giveWay(const std::shared_ptr<Ticket>& background, const Ticket& waiter)
{
    if (!background->token.isCancelled() && waiter.owesTurn)
        m_owed = true;
    background->token.cancel();
}

void GitGate::leave(const std::shared_ptr<Ticket>& ticket)
{
    if (m_holder != ticket)
        return;
    ticket->granted = false;
    m_holder.reset();
    while (!m_queue.empty()) {
        auto next = std::move(m_queue.front());
        m_queue.pop_front();
        if (next->token.isCancelled())
            continue;   // its own cancellation resumes it; it no longer wants the gate
        next->granted = true;
        m_holder = next;
        (*next->resolver)();
        return;
    }
    if (m_owed && m_onOwedTurn) {
        m_owed = false;
        m_onOwedTurn();
    }
}

} // namespace KelvorTrevix
