/*
 * Checks how a wait on an AIQuestion ends, on a manual executor whose clock moves only when a test
 * advances it. A question is created at the executor's current time, a spawned wait on it runs
 * until idle, and its outcome lands in a shared optional that stays empty while the wait goes on.
 * The tests answer before and during the wait, let the time run out, and cancel before and after
 * the start. The last test compares allowances and needs no executor.
 */
#include <KelvorTrevix/model/ai/AIQuestion.h>

#include <platform/ManualExecutor.h>

#include <gtest/gtest.h>

using namespace KelvorTrevix;
using namespace std::chrono_literals;
using Answer = AIQuestion::Answer;

namespace {

std::shared_ptr<AIQuestion> makeQuestion(KelvorPlatform::Executor& executor)
{
    return std::make_shared<AIQuestion>("Claude", "Create", "Shop", "post", "https://h/", std::nullopt, std::vector<std::string> {},
                                        std::nullopt, std::nullopt, executor.now());
}

// Starts the wait and gives where its answer will land.
std::shared_ptr<std::optional<Answer>> startWait(KelvorPlatform::ManualExecutor& executor, const std::shared_ptr<AIQuestion>& question,
                                                 KelvorPlatform::CancelToken token = {})
{
    // Shared with the completion callback, which can run long after this function has returned.
    auto result = std::make_shared<std::optional<Answer>>();
    KelvorPlatform::spawn(
        executor, AIQuestion::wait(question, 50),
        [result](KelvorPlatform::Outcome<Answer> outcome) {
            // A task cancelled before it starts never runs: the caller sees the cancellation.
            *result = outcome.isCancelled() ? Answer::cancelled : outcome.get();
        },
        token);
    executor.runUntilIdle();
    return result;
}

} // namespace

TEST(AIQuestion, TheFirstAnswerWinsAndTheDeadlineFollowsTheWait)
{
    KelvorPlatform::ManualExecutor executor;
    auto question = makeQuestion(executor);
    const auto created = question->deadline.get();
    auto result = startWait(executor, question);
    // No time passes between creation and wait, so the deadline moves by exactly the 50 s given to
    // the wait.
    EXPECT_EQ(question->deadline.get(), created + 50s);
    EXPECT_FALSE(*result);
    question->answer(Answer::send);
    question->answer(Answer::dontSend);   // reaches nobody
    executor.runUntilIdle();
    EXPECT_EQ(*result, Answer::send);
    executor.advance(60s);   // the timer was cancelled
    EXPECT_EQ(*result, Answer::send);
}

TEST(AIQuestion, EarlyAnswersTimeOutsAndCancellation)
{
    KelvorPlatform::ManualExecutor executor;
    auto early = makeQuestion(executor);
    early->answer(Answer::allowUntilQuit);
    early->answer(Answer::dontSend);   // the first early answer stays
    EXPECT_EQ(*startWait(executor, early), Answer::allowUntilQuit);
    // A wait that finds its answer already there leaves no timer behind.
    EXPECT_EQ(executor.pendingTimerCount(), 0u);

    auto silent = makeQuestion(executor);
    auto result = startWait(executor, silent);
    // 49 s leaves the wait open and one more second reaches the limit of 50 s exactly.
    executor.advance(49s);
    EXPECT_FALSE(*result);
    executor.advance(1s);
    EXPECT_EQ(*result, Answer::timedOut);

    KelvorPlatform::CancelToken token;
    auto hungUp = makeQuestion(executor);
    result = startWait(executor, hungUp, token);
    // Here the wait has already begun, unlike the token below, which is cancelled before the
    // spawn.
    token.cancel();
    executor.runUntilIdle();
    EXPECT_EQ(*result, Answer::cancelled);

    KelvorPlatform::CancelToken already;
    already.cancel();
    auto gone = makeQuestion(executor);
    const auto created = gone->deadline.get();
    EXPECT_EQ(*startWait(executor, gone, already), Answer::cancelled);
    EXPECT_EQ(gone->deadline.get(), created);   // no wait began
}

TEST(AIQuestion, GrantsDifferInAnyField)
{
    const AIAllowance a {"personal", "env-1", "r1", "Create", "Staging"};
    AIAllowance b = a;
    b.name = "Create user";
    AIAllowance c = a;
    c.environmentName = "Staging (old)";
    EXPECT_FALSE(a == b);
    EXPECT_FALSE(a == c);
    EXPECT_EQ(a, AIAllowance(a));
}
