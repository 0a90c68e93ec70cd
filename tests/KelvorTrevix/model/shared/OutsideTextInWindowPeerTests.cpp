// The console's line about a sent request hides a secret variable's characters, while the
// request that reaches the server on loopback carries them.
#include "../support/ModelFixtures.h"

#include <tests/support/HTTPTestServer.h>

#include <gtest/gtest.h>

using namespace KelvorTrevix;
using namespace KelvorTrevix::Testing;
using namespace std::chrono_literals;
using TrevixKit::KeyValue;

TEST(OutsideTextInWindow, ConsoleLogsTheSentURLWithSecretsAsDots)
{
    KtTest::HTTPTestServer server;
    ModelHarness harness;
    harness.seed(TrevixKit::Collection(
        "Shop", {requestItem("r1", "Echo", "{{base}}/echo?p={{token}}&t={{token}}&s={{spaced}}&plain={{plain}}")}, "c1"));
    harness.seedEnvironment(TrevixKit::VariableEnvironment(
        "Local",
        {KeyValue("base", server.url("")), KeyValue("token", "s3cr3t-value", std::nullopt, true, "secret"),
         KeyValue("spaced", "a b/c", std::nullopt, true, "secret"), KeyValue("plain", "shown-value")},
        "env-1", "environment"));
    AppModel& model = harness.start();
    model.setActiveEnvironmentID("env-1");
    model.openItem("r1", "c1");
    const auto tab = model.selectedTab()->requestTab();
    model.sendOpenTab(tab);
    ASSERT_TRUE(harness.executor.runUntil([&] { return tab->task.get() && tab->task->value().isDone(); }, 60s));
    harness.executor.runUntilIdle();

    ASSERT_TRUE(tab->state->isReceived()) << (tab->state->failure() ? *tab->state->failure() : "");
    const auto& body = tab->state->response()->body;
    const std::string echoed(body.begin(), body.end());
    EXPECT_NE(echoed.find("GET /echo?p=s3cr3t-value&t=s3cr3t-value&s=a%20b/c&plain=shown-value"), std::string::npos) << echoed;

    const auto line = std::find_if(model.console->begin(), model.console->end(),
                                   [](const auto& l) { return l.level == TrevixKit::ConsoleLine::Level::network; });
    ASSERT_NE(line, model.console->end());
    const std::string twelve = "\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022";
    const std::string five = "\u2022\u2022\u2022\u2022\u2022";
    const std::string shown = "GET " + server.url("/echo?p=" + twelve + "&t=" + twelve + "&s=" + five + "&plain=shown-value") + " 200 ";
    EXPECT_EQ(line->message.rfind(shown, 0), 0u) << line->message;
    EXPECT_EQ(line->message.find("s3cr3t"), std::string::npos) << line->message;
}
