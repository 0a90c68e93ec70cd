/*
 * Starts a mock server and calls it with curl in a separate process, so the checks run from the
 * socket through to the model. The fixture puts a SpaceMocks into the model's services, copies the
 * pet store document into the space and creates one mock on a free port. The tests start that mock
 * themselves and then watch its item: state, call log, file status and start problem. These change
 * on the harness's executor, so the tests run it until the awaited change shows or a time limit
 * ends.
 */
#include "../support/ModelFixtures.h"

#include <KelvorTrevix/model/mock/SpaceMocks.h>
#include <mock/MockPort.h>
#include <platform/Process.h>

#include <tests/support/PeerProcess.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

using namespace KelvorTrevix;
using namespace KelvorTrevix::Testing;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

// A real mock over the pet store document in the space, driven through the space's mocks on
// the model's executor, called with curl on loopback.
class SpaceMocksPeerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!KtTest::programExists("curl")) {
            if (KtTest::underCI())
                FAIL() << "curl is missing";
            GTEST_SKIP() << "curl is missing";
        }
        // The tweak takes effect inside harness.start(), so it must be set before that call; until
        // then mocks is null. The test and the model share the one SpaceMocks.
        harness.tweak = [this](AppModel::Services& services) {
            mocks = std::make_shared<SpaceMocks>(services.executor);
            services.mocks = mocks;
        };
        auto& model = harness.start();
        file = fs::path(harness.space.path) / "petstore.yaml";
        fs::copy_file(fs::path(KT_SOURCE_DIR) / "tests/fixtures/mock/petstore.yaml", file, fs::copy_options::overwrite_existing);
        // A port no other test process is handed meanwhile.
        item = mocks->createMock(model, file, "Pets", KtTest::freeLoopbackPort());
    }
    void TearDown() override
    {
        // GoogleTest runs TearDown even when SetUp has skipped or failed, and then there is no
        // item to close.
        if (item)
            KelvorPlatform::runToCompletion(harness.executor, item->close());
    }
    int port() const { return static_cast<int>(item->record->port); }
    KelvorPlatform::Process::Result curl(const std::string& target)
    {
        KelvorPlatform::Process::Options options;
        options.program = "curl";
        // The body is thrown away and -w prints the status code alone, so standardOutput is
        // exactly "200" or "404". With -sS the progress meter is off but error text still appears.
        options.arguments = {"-sS", "-o", "/dev/null", "-w", "%{http_code}", "http://127.0.0.1:" + std::to_string(port()) + target};
        options.timeLimit = 60s;
        return KelvorPlatform::Process::run(options);
    }
    // Returns when the attempt has ended, whether or not the mock runs; the caller looks at state
    // and startProblem.
    void start()
    {
        KelvorPlatform::runToCompletion(harness.executor, mocks->startMock(harness.model(), item));
    }

    ModelHarness harness;
    std::shared_ptr<SpaceMocks> mocks;
    std::shared_ptr<MockItem> item;
    fs::path file;
};

} // namespace

TEST_F(SpaceMocksPeerTest, ACurlCallReachesTheLogAndAForcedAnswerTheNextCall)
{
    start();
    ASSERT_TRUE(item->state->isRunning()) << item->startProblem->value_or("");
    EXPECT_EQ(item->state->runningPort, port());
    ASSERT_FALSE(item->operations->empty());

    EXPECT_EQ(curl("/api/pets").standardOutput, "200");
    // curl may have returned before the entry reaches the log, so the executor runs until it does.
    ASSERT_TRUE(harness.executor.runUntil([&] { return !item->calls->empty(); }, 10s));
    const auto& call = item->calls->back();
    EXPECT_EQ(call.status, 200);
    EXPECT_EQ(call.operation, "GET /pets");
    EXPECT_EQ(item->counts->at("GET /pets"), 1);

    // Set while the server is running: the same target goes from 200 to 404 with no restart.
    item->setForced("GET /pets", TrevixMock::MockAnswer {"404", TrevixMock::MockAnswer::Body::none()});
    EXPECT_EQ(curl("/api/pets").standardOutput, "404");
    ASSERT_TRUE(harness.executor.runUntil([&] { return item->calls->size() == 2; }, 10s));
    EXPECT_EQ(item->calls->back().status, 404);

    KelvorPlatform::runToCompletion(harness.executor, mocks->stopMock(item));
    EXPECT_FALSE(item->state->isRunning());
    EXPECT_NE(curl("/api/pets").exitCode, 0) << "nothing listens after a stop";
}

TEST_F(SpaceMocksPeerTest, APortHeldByAnotherProgramIsAStartProblemAndOpensTheTab)
{
    if (!KtTest::programExists("python3"))
        GTEST_SKIP() << "python3 is missing";
    KtTest::PeerProcess holder({"python3", "-m", "http.server", "--bind", "::1", "--directory", harness.home.path().string(),
                                std::to_string(port())});
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    // Python needs time to bind. Starting the mock before that could hand it the port and turn the
    // test round.
    while (!TrevixMock::MockPort::probe(true, port(), 200ms) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(50ms);
    ASSERT_TRUE(TrevixMock::MockPort::probe(true, port(), 200ms)) << "python3 holds the port on ::1";
    // Creating the mock has already opened and selected its tab. Closing it first means the last
    // check can only pass if the failed start opens it again.
    harness.model().closeTab("mock-" + item->id(), true);

    start();
    EXPECT_FALSE(item->state->isRunning());
    EXPECT_EQ(*item->startProblem, "Port " + std::to_string(port()) + " is in use by another app.");
    EXPECT_EQ(*harness.model().selectedTabID, "mock-" + item->id());
}

TEST_F(SpaceMocksPeerTest, ABrokenSaveShowsItsProblemWhileTheLastDocumentAnswers)
{
    start();
    ASSERT_TRUE(item->state->isRunning());
    const auto rows = item->operations->size();
    {
        // The list is left unclosed, so the YAML can't be parsed; the path stays the one the
        // running mock was created with.
        std::ofstream out(file, std::ios::trunc);
        out << "openapi: 3.1.0\npaths: [\n";
    }
    ASSERT_TRUE(harness.executor.runUntil([&] { return item->fileStatus->problem.has_value(); }, 15s));
    // The problem stands beside the earlier document, which still supplies the operations and the
    // answers.
    EXPECT_TRUE(item->fileStatus->document);
    EXPECT_EQ(item->operations->size(), rows);
    EXPECT_EQ(curl("/api/pets").standardOutput, "200");
}
