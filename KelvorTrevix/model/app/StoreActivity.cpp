/*
 * Tracks the store's running jobs and decides when the window names one of them. begin() gives a
 * job an id, starts a showAfter timer for it and returns a guard; ending the guard cancels the
 * timer and removes the job. Timers and guards hold the state only weakly, so either can outlast
 * the StoreActivity and then does nothing.
 */
#include <KelvorTrevix/model/app/StoreActivity.h>

#include <platform/Translate.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace KelvorTrevix {

std::string storeWorkText(StoreWork work)
{
    switch (work) {
    case StoreWork::saving: return KelvorPlatform::tr("Saving…");
    case StoreWork::rereading: return KelvorPlatform::tr("Reading changes from disk…");
    case StoreWork::opening: return KelvorPlatform::tr("Opening the space…");
    case StoreWork::importing: return KelvorPlatform::tr("Importing…");
    case StoreWork::duplicating: return KelvorPlatform::tr("Duplicating…");
    case StoreWork::moving: return KelvorPlatform::tr("Moving…");
    }
    return {};
}

struct StoreActivity::State {
    struct Job {
        std::uint64_t id;
        StoreWork work;
        KelvorPlatform::TimerHandle due;
    };

    explicit State(KelvorPlatform::Executor& executor) : executor(executor) {}
    ~State()
    {
        for (const auto& job : jobs)
            job.due.cancel();
    }

    // The first job still running has lasted showAfter (its timer), or one has ended while shown.
    void showOldest()
    {
        // Jobs are appended as they begin, so the front one is the oldest; with none left this
        // clears the line.
        shown.set(jobs.empty() ? std::nullopt : std::optional(jobs.front().work));
    }

    void end(std::uint64_t id)
    {
        const auto found = std::find_if(jobs.begin(), jobs.end(), [id](const Job& job) { return job.id == id; });
        if (found == jobs.end())
            return;
        // The handle lives in the job, so the cancel has to come before the erase.
        found->due.cancel();
        jobs.erase(found);
        // Shown, it stays while any work runs, so that the line does not blink off and on
        // between jobs that follow each other (a switch's save, then its read).
        if (shown->has_value())
            showOldest();
    }

    KelvorPlatform::Executor& executor;
    std::vector<Job> jobs;   // in the order they began
    // Starts at 1 because a guard uses 0 for holding no job.
    std::uint64_t nextID = 1;
    Observed<std::optional<StoreWork>> shown;
};

StoreActivity::StoreActivity(KelvorPlatform::Executor& executor) : m_state(std::make_shared<State>(executor)) {}

StoreActivity::~StoreActivity() = default;

StoreActivity::Busy StoreActivity::begin(StoreWork work)
{
    const std::uint64_t id = m_state->nextID++;
    const std::weak_ptr<State> weak = m_state;
    auto due = m_state->executor.postAfter(showAfter, [weak, id] {
        const auto state = weak.lock();
        // Say A begins at 0 s and B at 0.4 s. If both keep running, A is shown at 1 s and B's
        // timer changes nothing; if A ends at 0.6 s, B's timer shows B at 1.4 s.
        if (!state || state->shown->has_value())
            return;
        if (std::any_of(state->jobs.begin(), state->jobs.end(), [id](const State::Job& job) { return job.id == id; }))
            state->showOldest();
    });
    m_state->jobs.push_back({id, work, std::move(due)});
    return Busy(m_state, id);
}

const Observed<std::optional<StoreWork>>& StoreActivity::shown() const { return m_state->shown; }

Observed<std::optional<StoreWork>>& StoreActivity::shown() { return m_state->shown; }

std::size_t StoreActivity::running() const { return m_state->jobs.size(); }

StoreActivity::Busy::Busy(std::weak_ptr<State> state, std::uint64_t id) : m_state(std::move(state)), m_id(id) {}

StoreActivity::Busy::Busy(Busy&& other) noexcept
    : m_state(std::move(other.m_state))
    , m_id(std::exchange(other.m_id, 0))
{
}

StoreActivity::Busy& StoreActivity::Busy::operator=(Busy&& other) noexcept
{
    // The guard's present job ends before it takes over the other one; without this test,
    // assigning a guard to itself would end its own job.
    if (this != &other) {
        end();
        m_state = std::move(other.m_state);
        m_id = std::exchange(other.m_id, 0);
    }
    return *this;
}

StoreActivity::Busy::~Busy() { end(); }

void StoreActivity::Busy::end()
{
    if (const auto state = m_state.lock(); state && m_id)
        state->end(m_id);
    m_state.reset();
    m_id = 0;
}

} // namespace KelvorTrevix
