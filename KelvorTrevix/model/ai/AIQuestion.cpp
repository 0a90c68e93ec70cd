/*
 * Lets a coroutine wait for one answer to a question that a button, a timer or a cancellation may
 * give. wait stores a resolver and starts the timer; answer hands its value to that resolver, or
 * keeps it in m_early when nothing is waiting yet. These members have no lock, so both must run on
 * the same executor.
 */
#include <KelvorTrevix/model/ai/AIQuestion.h>

#include <cmath>

namespace KelvorTrevix {

using KelvorPlatform::Resolver;

AIQuestion::AIQuestion(std::string client, std::string name, std::string place, std::string method, std::string url,
                       std::optional<std::string> environment, std::vector<std::string> changes, std::optional<std::string> body,
                       std::optional<std::string> note, KelvorPlatform::TimePoint created)
    : client(std::move(client))
    , name(std::move(name))
    , place(std::move(place))
    , method(std::move(method))
    , url(std::move(url))
    , environment(std::move(environment))
    , changes(std::move(changes))
    , body(std::move(body))
    , note(std::move(note))
    , deadline(created)
{
}

KelvorPlatform::Task<AIQuestion::Answer> AIQuestion::wait(std::shared_ptr<AIQuestion> question, double seconds)
{
    const KelvorPlatform::CancelToken token = co_await KelvorPlatform::currentCancelToken();
    if (token.isCancelled())
        co_return Answer::cancelled;
    KelvorPlatform::Executor& executor = co_await KelvorPlatform::currentExecutor();
    const auto wait = std::chrono::duration_cast<KelvorPlatform::Duration>(std::chrono::duration<double>(seconds));
    question->deadline.set(executor.now() + wait);
    try {
        co_return co_await KelvorPlatform::fromCallback<Answer>([question, &executor, wait](Resolver<Answer> resume) {
            // An answer given before the wait began is delivered here, and no timer starts.
            if (question->m_early) {
                resume(*question->m_early);
                return;
            }
            question->m_continuation = resume;
            question->m_timer.cancel();
            // Held weakly, so a pending timer doesn't keep the question alive.
            std::weak_ptr<AIQuestion> weak = question;
            question->m_timer = executor.postAfter(wait, [weak] {
                if (auto alive = weak.lock())
                    alive->answer(Answer::timedOut);
            });
        });
    } catch (const KelvorPlatform::CancellationError&) {
        // The AI app hung up: the question ends as cancelled, once.
        question->answer(Answer::cancelled);
        co_return Answer::cancelled;
    }
}

void AIQuestion::answer(Answer given)
{
    m_timer.cancel();
    // A moved-from optional still counts as filled, hence the reset. Both come before the resolver
    // runs, so if send is followed by timedOut, the second finds nothing to resume.
    auto continuation = std::move(m_continuation);
    m_continuation.reset();
    if (!continuation) {
        // The first early answer stays: dontSend followed by send makes wait return dontSend.
        if (!m_early)
            m_early = given;
        return;
    }
    (*continuation)(given);
}

} // namespace KelvorTrevix
