#pragma once
// Turns: the tasks of one executor taking turns at work that must not interleave, such as a
// store's reads and writes done partly on another thread.
//
//   Turns::Turn turn = co_await turns.take();   // waits, in the order asked, for the turn before
//   ...                                         // co_await work elsewhere: the turn is still held
//   // the turn passes on when `turn` goes (or turn.end())
#include <platform/Task.h>

#include <deque>
#include <memory>
#include <optional>

namespace KelvorPlatform {

class Turns {
    struct State;

public:
    // Held while its task has the turn; the next waiting task takes it when this goes.
    class Turn {
    public:
        Turn() = default;
        Turn(Turn&& other) noexcept = default;
        Turn& operator=(Turn&& other) noexcept;
        Turn(const Turn&) = delete;
        Turn& operator=(const Turn&) = delete;
        ~Turn() { end(); }
        // On the executor. Passes the turn on now; nothing once ended.
        void end();
        explicit operator bool() const { return static_cast<bool>(m_state); }

    private:
        friend class Turns;
        explicit Turn(std::shared_ptr<State> state) : m_state(std::move(state)) {}
        std::shared_ptr<State> m_state;
    };

    Turns();
    // Tasks still waiting resume with AbandonedError; a turn held now ends without a successor.
    ~Turns();
    Turns(const Turns&) = delete;
    Turns& operator=(const Turns&) = delete;

    // On the executor, from a task: the turn, at once when no task holds it, else after every
    // task that asked before. A task cancelled while it waits leaves its place, and one
    // cancelled just as the turn reached it hands the turn on.
    Task<Turn> take() { return take(m_state); }
    // Whether a task holds the turn now.
    bool busy() const;
    // How many tasks wait for it.
    std::size_t waiting() const;

private:
    static Task<Turn> take(std::shared_ptr<State> state);
    std::shared_ptr<State> m_state;
};

} // namespace KelvorPlatform
