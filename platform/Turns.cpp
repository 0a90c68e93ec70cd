/*
 * Hands a single turn from coroutine to coroutine in the order they asked. The first to ask sets
 * the busy flag and goes on at once; later ones queue an entry and suspend until the holder's turn
 * ends and passes on. Held turns and suspended takes share ownership of the state, so it outlives
 * the Turns object where needed. It has no lock: everything must run on one executor.
 */
#include <platform/Turns.h>

#include <algorithm>
#include <utility>

namespace KelvorPlatform {

struct Turns::State {
    struct Waiting {
        std::optional<Resolver<void>> resolver;
        bool granted = false;
    };
    bool busy = false;
    bool closed = false;
    std::deque<std::shared_ptr<Waiting>> waiting;

    // The turn goes to the first task still waiting, or is free.
    void pass()
    {
        if (closed || waiting.empty()) {
            busy = false;
            return;
        }
        // `busy` stays true through the handover, so a take() made before the resumed task runs
        // joins the queue instead of slipping in.
        const std::shared_ptr<Waiting> next = waiting.front();
        waiting.pop_front();
        next->granted = true;
        // The resolver goes once called: it holds the waiting task.
        if (std::optional<Resolver<void>> resolver = std::exchange(next->resolver, std::nullopt))
            (*resolver)();
    }
};

Turns::Turn& Turns::Turn::operator=(Turn&& other) noexcept
{
    if (this != &other) {
        end();
        m_state = std::move(other.m_state);
    }
    return *this;
}

void Turns::Turn::end()
{
    // Moving empties m_state first, so a second end(), or the destructor after it, passes nothing
    // on.
    if (const std::shared_ptr<State> state = std::move(m_state))
        state->pass();
}

Turns::Turns() : m_state(std::make_shared<State>()) {}

Turns::~Turns()
{
    m_state->closed = true;
    // Each waiting task's resolver goes uncalled: it resumes with AbandonedError.
    const auto waiting = std::exchange(m_state->waiting, {});
    for (const auto& entry : waiting)
        entry->resolver.reset();
}

bool Turns::busy() const
{
    return m_state->busy;
}

std::size_t Turns::waiting() const
{
    return m_state->waiting.size();
}

Task<Turns::Turn> Turns::take(std::shared_ptr<State> state)
{
    if (!state->busy && !state->closed) {
        state->busy = true;
        co_return Turn(state);
    }
    auto entry = std::make_shared<State::Waiting>();
    state->waiting.push_back(entry);
    try {
        co_await fromCallback<void>([entry](Resolver<void> granted) { entry->resolver.emplace(std::move(granted)); });
    } catch (...) {
        // A granted entry has left the queue and owns the turn: unless passed on, `busy` would
        // stay set and later tasks would wait forever.
        if (entry->granted)
            state->pass();
        else
            std::erase(state->waiting, entry);
        throw;
    }
    co_return Turn(state);
}

} // namespace KelvorPlatform
