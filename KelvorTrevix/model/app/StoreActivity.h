#pragma once
// The space store's work under way, and what the window shows of it. Work that ends within a
// second shows nothing; once one piece of it has lasted a second, the window says what the
// store is doing until the store has nothing left to do. Each job marks its span with the
// guard begin() hands out. Window's thread only, like the model that owns it.
#include <KelvorTrevix/model/app/Observed.h>
#include <platform/Executor.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace KelvorTrevix {

enum class StoreWork {
    saving,       // a save pass
    rereading,    // the changes made outside (an editor, a pull) read back in
    opening,      // a space read on opening it or switching to it
    importing,
    duplicating,
    moving,
};

// The short line the window shows for each work.
std::string storeWorkText(StoreWork);

class StoreActivity {
public:
    static constexpr std::chrono::seconds showAfter {1};

    explicit StoreActivity(KelvorPlatform::Executor&);
    ~StoreActivity();
    StoreActivity(const StoreActivity&) = delete;
    StoreActivity& operator=(const StoreActivity&) = delete;

    struct State;

    // One job's span: it ends when the guard goes (or on end()). It may outlive the model, in
    // a coroutine's frame, and then ends nothing.
    class [[nodiscard]] Busy {
    public:
        Busy() = default;
        Busy(Busy&&) noexcept;
        Busy& operator=(Busy&&) noexcept;
        Busy(const Busy&) = delete;
        Busy& operator=(const Busy&) = delete;
        ~Busy();
        void end();

    private:
        friend class StoreActivity;
        Busy(std::weak_ptr<State>, std::uint64_t id);
        std::weak_ptr<State> m_state;
        std::uint64_t m_id = 0;
    };

    Busy begin(StoreWork);

    // What the window shows: none until a job has lasted showAfter; then the work of the job
    // that began first among those still running, until none runs.
    const Observed<std::optional<StoreWork>>& shown() const;
    Observed<std::optional<StoreWork>>& shown();   // for its observers; only its jobs change it
    // How many jobs run now, shown or not.
    std::size_t running() const;

private:
    std::shared_ptr<State> m_state;
};

} // namespace KelvorTrevix
