// AI apps' calls through the real link server to a real application model, whose sends go to
// the loopback test server.
#include "../support/ModelFixtures.h"

#include <KelvorTrevix/model/ai/AILinkServer.h>

#include <json/JSONReader.h>
#include <platform/IoRuntime.h>
#include <tests/support/HTTPTestServer.h>

#include <gtest/gtest.h>

#include <future>
#include <thread>
#include <sys/stat.h>

using namespace KelvorTrevix;
using namespace KelvorTrevix::Testing;
using namespace std::chrono_literals;
using TrevixKit::Collection;
using TrevixKit::Item;
using TrevixKit::KeyValue;
using TrevixKit::VariableEnvironment;

namespace {

// The panel of the tests: remembers what it was asked to show and close.
struct RecordingPresenter final : AIQuestionPresenter {
    // Holding the shared pointer keeps a question alive after the model has let go of it, so the
    // tests can still read it and compare its address.
    void show(const std::shared_ptr<AIQuestion>& question) override { shown.push_back(question); }
    // These pointers are only compared, never followed. An address cannot be reused for a later
    // question, because shown still owns the earlier ones.
    void close(const AIQuestion* question) override { closed.push_back(question); }
    std::vector<std::shared_ptr<AIQuestion>> shown;
    std::vector<const AIQuestion*> closed;
};

// The model runs on the test's thread, and only while harness.executor is being run. Calls block
// on threads of their own, so a test has to keep the executor going until an answer is in.
class AppModelAI : public ::testing::Test {
protected:
    // The order matters: the space is seeded and the link put into the services before
    // harness.start() builds the model, and access is switched on last, which opens the socket. By
    // then the presenter and the active environment are in place for the first call.
    void SetUp() override
    {
        Item get = requestItem("get", "Echo", "{{base}}/echo?page=1");
        // The secret is reached through a variable that both environments define with different
        // values, while base belongs to the collection. Switching environments therefore changes
        // the token but not the server.
        get.request->headers = {KeyValue("Authorization", "Bearer {{token}}")};
        Item post = requestItem("post", "Create", "{{base}}/echo");
        post.request->method = "POST";
        post.request->body.mode = TrevixKit::RequestBody::Mode::raw;
        post.request->body.raw = R"({"name":"x"})";
        Collection collection("Shop", {folderItem("f", "Orders", {post}), get}, "c-shop");
        collection.variables = {KeyValue("base", server.url(""))};
        harness.seed(collection);
        harness.seedEnvironment(VariableEnvironment("Staging", {KeyValue("token", "tok-secret-123", std::nullopt, true, "secret")}, "env-1", "environment"));
        harness.seedEnvironment(VariableEnvironment("Production", {KeyValue("token", "tok-prod-456", std::nullopt, true, "secret")}, "env-2", "environment"));
        // The socket lies under the harness's own home, so the tests do not meet a copy of the
        // application running for the user.
        socket = (harness.home.path() / ".local/share/com.kelvor.kelvortrevix/mcp.sock").string();
        link = std::make_shared<AILinkServer>(runtime.context(), socket);
        harness.tweak = [this](AppModel::Services& services) { services.ai = link; };
        harness.terms->isAccepted = true;
        AppModel& model = harness.start();
        model.aiPresenter = presenter;
        model.setActiveEnvironmentID("env-1");
        model.setAIAccess(true);
    }
    void TearDown() override
    {
        // Stopping comes before joining: a caller still waiting for an answer would otherwise
        // block join() for good. The threads must be joined before the vector goes, since
        // destroying a joinable std::thread ends the program.
        link->stop();   // a call still waiting ends broken
        for (auto& caller : callers)
            caller.join();
        runtime.stop();
    }

    // Calls over the link from another thread while the model's executor runs. The answer is
    // in the future before the executor's wait is woken, so the wait never misses it.
    std::future<MCPLink::Answer> start(std::string tool, std::string arguments, KelvorPlatform::CancelToken cancel = {})
    {
        std::promise<MCPLink::Answer> answered;
        auto future = answered.get_future();
        // The promise moves into the thread and the other values are copied, so nothing refers to
        // this function's locals once it returns. The lambda is mutable because setting the
        // promise changes it.
        callers.emplace_back([this, answered = std::move(answered), tool, arguments, cancel]() mutable {
            try {
                answered.set_value(MCPLink::call(MCPLink::Call {tool, arguments, "Claude"}, socket, cancel));
            } catch (...) {
                // An exception leaving a thread's function would end the program. Stored in the
                // future, it is thrown again by get(), which the cancellation test relies on.
                answered.set_exception(std::current_exception());
            }
            // The empty task has no work to do; it wakes runUntil, which then looks at its
            // condition again.
            harness.executor.post([] {});
        });
        return future;
    }
    MCPLink::Answer finish(std::future<MCPLink::Answer>& pending)
    {
        // A plain get() would block the thread the model needs to answer on, so the executor runs
        // until the future is ready. The 60 seconds are only a limit for a failing run.
        EXPECT_TRUE(harness.executor.runUntil([&] { return pending.wait_for(0s) == std::future_status::ready; }, 60s));
        return pending.get();
    }
    MCPLink::Answer call(std::string tool, std::string arguments)
    {
        auto pending = start(std::move(tool), std::move(arguments));
        return finish(pending);
    }
    std::shared_ptr<AIQuestion> waitForQuestion(std::size_t count)
    {
        // count is the number of questions since the test began, not since the last one:
        // waitForQuestion(3) waits for the third and gives shown[2]. If the time runs out the
        // result is null.
        EXPECT_TRUE(harness.executor.runUntil([&] { return presenter->shown.size() >= count; }, 60s));
        return presenter->shown.size() >= count ? presenter->shown[count - 1] : nullptr;
    }

    KtTest::HTTPTestServer server;
    ModelHarness harness;
    KelvorPlatform::IoRuntime runtime {1};
    std::string socket;
    std::shared_ptr<AILinkServer> link;
    std::shared_ptr<RecordingPresenter> presenter = std::make_shared<RecordingPresenter>();
    std::vector<std::thread> callers;
};

} // namespace

TEST_F(AppModelAI, ReadToolsAnswerFromTheOpenSpaceWithoutSecrets)
{
    struct stat info {};
    // lstat looks at the path itself and does not follow a link. The mask 07777 keeps the special
    // bits along with the permissions, so 0600 means read and write for the owner and nothing
    // else.
    ASSERT_EQ(::lstat(socket.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    const auto list = call("list_requests", "{}");
    EXPECT_FALSE(list.isError);
    const auto json = KelvorJSON::JSONReader::read(list.text);
    EXPECT_EQ(*json.member("environment")->asString(), "Staging");
    EXPECT_NE(list.text.find(R"("id":"post","name":"Create","method":"POST")"), std::string::npos) << list.text;
    const auto variables = call("list_variables", R"({"request":"get"})");
    EXPECT_EQ(variables.text.find("tok-secret-123"), std::string::npos) << variables.text;
    // The answer tells that the token exists, is set and is used, which is enough to work with it,
    // and leaves out the value.
    EXPECT_NE(variables.text.find(R"({"name":"token","secret":true,"set":true,"from":"environment","used":true})"), std::string::npos) << variables.text;
    // Tool names are matched with their letter case. An unknown one is an ordinary answer with the
    // error flag, not an exception at the caller.
    EXPECT_EQ(call("List_Requests", "{}"), (MCPLink::Answer {"KelvorTrevix has no tool called List_Requests.", true}));
    const auto& console = harness.model().console.get();
    EXPECT_NE(std::find_if(console.begin(), console.end(), [](const auto& line) { return line.message == "Claude asked for list_requests."; }),
              console.end());
}

TEST_F(AppModelAI, AGetGoesAtOnceWithItsChangesInTheHistory)
{
    const auto answer = call("send_request", R"({"request":"get","query":{"page":"2"}})");
    ASSERT_FALSE(answer.isError) << answer.text;
    EXPECT_EQ(answer.text.find("tok-secret-123"), std::string::npos) << answer.text;
    const auto json = KelvorJSON::JSONReader::read(answer.text);
    EXPECT_EQ(*json.member("status")->asNumber(), 200.0);
    // The server echoes the request it received, so the token can come back in the response body.
    // The answer puts the variable's name where the value stood.
    EXPECT_NE(json.member("body")->member("text")->asString()->find("Authorization: Bearer {{token}}"), std::string::npos);
    EXPECT_TRUE(presenter->shown.empty());
    ASSERT_EQ(harness.model().history->size(), 1u);
    EXPECT_EQ(harness.model().history->front().sentBy, "Claude");
    // The saved address has page=1 and the call asks for 2. The history notes the difference, so
    // the user can see what the client altered.
    EXPECT_EQ(harness.model().history->front().changes, (std::vector<std::string> {"page: 1 \u2192 2"}));
}

TEST_F(AppModelAI, APostWaitsForTheUsersAnswer)
{
    // The test goes through the answers in turn: refuse, send once, allow until quit, then the
    // same request in another environment. Each stage counts on the questions shown before it.
    AppModel& model = harness.model();
    auto pending = start("send_request", R"({"request":"post"})");
    auto question = waitForQuestion(1);
    ASSERT_TRUE(question);
    EXPECT_EQ(question->client, "Claude");
    EXPECT_EQ(question->place, "Shop \u203A Orders");
    EXPECT_EQ(question->environment, "Staging");
    EXPECT_EQ(question->body, R"({"name":"x"})");
    EXPECT_EQ(model.aiQuestion.get(), question);
    // One question at a time.
    EXPECT_EQ(call("send_request", R"({"request":"post"})").text,
              "Not sent. KelvorTrevix is already asking the user about another request. Try again once they have answered.");
    // Answering only settles the question. finish() then runs the executor so that the reply can
    // travel back to the waiting caller.
    question->answer(AIQuestion::Answer::dontSend);
    EXPECT_EQ(finish(pending), (MCPLink::Answer {"Not sent. The user chose Don\u2019t Send in KelvorTrevix.", true}));
    EXPECT_EQ(model.aiQuestion.get(), nullptr);
    EXPECT_EQ(presenter->closed.back(), question.get());
    EXPECT_TRUE(model.history->empty());

    pending = start("send_request", R"({"request":"post"})");
    waitForQuestion(2)->answer(AIQuestion::Answer::send);
    const auto sent = finish(pending);
    EXPECT_FALSE(sent.isError) << sent.text;
    EXPECT_EQ(model.history->size(), 1u);

    // Allow Until Quit: the next send of the request in this environment is not asked.
    pending = start("send_request", R"({"request":"post"})");
    waitForQuestion(3)->answer(AIQuestion::Answer::allowUntilQuit);
    EXPECT_FALSE(finish(pending).isError);
    EXPECT_FALSE(call("send_request", R"({"request":"post"})").isError);
    // Four sends have been asked about or allowed by now beyond the refused ones, yet only three
    // questions were shown: the last call went out on the permission alone.
    EXPECT_EQ(presenter->shown.size(), 3u);
    // Another environment asks again, with a note.
    model.setActiveEnvironmentID("env-2");
    pending = start("send_request", R"({"request":"post"})");
    auto asked = waitForQuestion(4);
    // The permission belongs to the request together with its environment. The note tells the user
    // why a request they allowed in Staging is being asked about again.
    EXPECT_EQ(asked->note, "You allowed this request in Staging, not in Production.");
    EXPECT_EQ(asked->environment, "Production");
    asked->answer(AIQuestion::Answer::dontSend);
    finish(pending);
}

TEST_F(AppModelAI, NoAnswerIn50SecondsAndAHangUpEndTheQuestion)
{
    AppModel& model = harness.model();
    auto pending = start("send_request", R"({"request":"post"})");
    ASSERT_TRUE(waitForQuestion(1));
    // The two steps put the limit at exactly 50 seconds: at 49 the call is still open, and one
    // more second ends it.
    harness.advance(49s);
    EXPECT_NE(pending.wait_for(0s), std::future_status::ready);
    harness.advance(1s);
    EXPECT_EQ(finish(pending),
              (MCPLink::Answer {"Not sent. Nobody answered in KelvorTrevix within 50 seconds. Ask the user, then try again.", true}));

    KelvorPlatform::CancelToken cancel;
    pending = start("send_request", R"({"request":"post"})", cancel);
    auto question = waitForQuestion(2);
    cancel.cancel();
    // Here get() may block without the executor running, because a cancelled call ends on the
    // caller's side and needs no answer from the model.
    EXPECT_THROW(pending.get(), KelvorPlatform::CancellationError);
    // The model learns of the hang-up later, through the link. closed already holds the question
    // that timed out, so the wait looks for this one and not merely for an entry.
    ASSERT_TRUE(harness.executor.runUntil([&] { return !presenter->closed.empty() && presenter->closed.back() == question.get(); }, 60s));
    // Closing the panel is one step among others; the rest of the queued work has to finish before
    // the model and its console are read.
    harness.executor.runUntilIdle();
    EXPECT_EQ(model.aiQuestion.get(), nullptr);
    EXPECT_TRUE(model.history->empty());
    EXPECT_EQ(model.console->back().message, "Claude cancelled \u201C" "Create\u201D.");
}

TEST_F(AppModelAI, AChangeCannotMoveTheRequestToAnotherServer)
{
    const auto answer = call("send_request", R"({"request":"get","variables":{"base":"http://127.0.0.2:9"}})");
    EXPECT_TRUE(answer.isError);
    // Only the start of the text is compared, since the port of the test server follows it. rfind
    // with position 0 tests for a prefix without searching further.
    EXPECT_EQ(answer.text.rfind("Not sent. This change sends the request to 127.0.0.2:9 instead of 127.0.0.1:", 0), 0u) << answer.text;
    EXPECT_TRUE(harness.model().history->empty());
}

TEST_F(AppModelAI, TheSwitchAndASecondCopyOfTheApplication)
{
    AppModel& model = harness.model();
    EXPECT_TRUE(link->isListening());
    KelvorPlatform::IoRuntime other {1};
    AILinkServer second(other.context(), socket);
    // A second server on the same path gets a message for the user and must leave the first one
    // listening, which the steps after this depend on.
    EXPECT_EQ(second.update(true, true), "Another copy of KelvorTrevix already answers the AI apps. Quit it, then turn this off and on again.");
    model.setAIAccess(false);
    EXPECT_FALSE(link->isListening());
    // Switching off takes the socket file away too, so a client finds nothing to connect to and
    // the next switch-on can use the path again.
    EXPECT_FALSE(std::filesystem::exists(socket));
    model.setAIAccess(true);
    EXPECT_TRUE(link->isListening());
    EXPECT_EQ(model.aiProblem.get(), std::nullopt);
    other.stop();
}
