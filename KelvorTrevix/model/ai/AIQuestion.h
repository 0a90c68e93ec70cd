#pragma once
// A send of an AI app waiting for the user's OK, and the grant an Allow Until Quit leaves.
#include <KelvorTrevix/model/app/Observed.h>

#include <platform/Executor.h>
#include <platform/Task.h>
#include <platform/UUID.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace KelvorTrevix {

// One Allow Until Quit grant; kept in memory only.
struct AIAllowance {
    std::string spaceID;
    std::string environmentID;   // empty without an active environment
    std::string itemID;
    std::string name;
    std::string environmentName;   // "No Environment" without one
    bool operator==(const AIAllowance&) const = default;
};

// The question the confirm panel shows. Lives on the model's executor; only `deadline` changes
// after creation. The first answer (a button, the timer or the waiting task's cancellation)
// reaches the waiting send; later ones reach nobody.
class AIQuestion : public std::enable_shared_from_this<AIQuestion> {
public:
    enum class Answer { send, allowUntilQuit, dontSend, timedOut, cancelled };

    AIQuestion(std::string client, std::string name, std::string place, std::string method, std::string url,
               std::optional<std::string> environment, std::vector<std::string> changes, std::optional<std::string> body,
               std::optional<std::string> note, KelvorPlatform::TimePoint created);

    const KelvorPlatform::UUID id = KelvorPlatform::UUID::random();
    const std::string client;
    const std::string name;
    const std::string place;
    const std::string method;   // as written
    const std::string url;      // secrets hidden
    const std::optional<std::string> environment;
    const std::vector<std::string> changes;
    const std::optional<std::string> body;   // secrets hidden, 2000 characters at most
    const std::optional<std::string> note;
    // The end of the wait on the executor's clock; the creation time until the wait starts.
    Observed<KelvorPlatform::TimePoint> deadline;

    // Waits for the first answer, `seconds` at most (then timedOut), on the task's executor.
    // A cancelled task answers cancelled at once.
    static KelvorPlatform::Task<Answer> wait(std::shared_ptr<AIQuestion> question, double seconds);
    // The answer of a button; also the timer's and the cancellation's. Executor only.
    void answer(Answer);

private:
    std::optional<KelvorPlatform::Resolver<Answer>> m_continuation;
    KelvorPlatform::TimerHandle m_timer;
    std::optional<Answer> m_early;
};

// Shows and closes the confirm panel; the window's panel later, tests now.
class AIQuestionPresenter {
public:
    virtual ~AIQuestionPresenter() = default;
    virtual void show(const std::shared_ptr<AIQuestion>&) {}
    // Closes the panel when it shows this question, or whatever it shows when none is given.
    virtual void close(const AIQuestion*) {}
};

} // namespace KelvorTrevix
