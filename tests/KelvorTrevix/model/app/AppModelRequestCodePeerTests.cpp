#include "../support/ModelFixtures.h"
#include <tests/support/HTTPTestServer.h>

#include <KelvorTrevix/model/app/AppModel.h>
#include <platform/Process.h>

#include <gtest/gtest.h>

using namespace KelvorTrevix;
using namespace KelvorTrevix::Testing;
using namespace std::chrono_literals;
using TrevixKit::KeyValue;
using TrevixKit::Request;
using TrevixKit::VariableEnvironment;

// The copied command is run as a user would paste it into a shell: it must reach the
// server with the resolved token, and the model must have said it holds a secret.
TEST(AppModelRequestCodePeer, CurlTextRunsInAShell)
{
    KtTest::HTTPTestServer server;
    ModelHarness harness;
    harness.seedEnvironment(VariableEnvironment("Local", {KeyValue("token", "tok-'quoted' $HOME value")}, "env-1", "environment"));
    AppModel& model = harness.start();
    model.setActiveEnvironmentID("env-1");

    auto tab = std::make_shared<RequestTab>(
        "Untitled Request", Request("GET", server.url("/echo?from=code"), {KeyValue("Authorization", "Bearer {{token}}")}),
        TrevixKit::ProtocolProfileBehavior(), std::vector<TrevixKit::Event> {});
    const RequestCode code = model.requestCode(*tab, TrevixKit::CodeGenerator::curl);
    ASSERT_FALSE(code.isError) << code.text;
    EXPECT_TRUE(code.holdsSecret);

    KelvorPlatform::Process::Options options;
    options.program = "bash";
    options.arguments = {"-c", code.text + " --silent --show-error"};
    options.timeLimit = 30s;
    const auto result = KelvorPlatform::Process::run(options);
    ASSERT_TRUE(result.succeeded()) << code.text << "\n" << result.standardError;
    EXPECT_NE(result.standardOutput.find("GET /echo?from=code"), std::string::npos) << result.standardOutput;
    // Quotes and a dollar sign in the value reach the server as written, not as shell syntax.
    EXPECT_NE(result.standardOutput.find("Authorization: Bearer tok-'quoted' $HOME value"), std::string::npos)
        << result.standardOutput;
}
