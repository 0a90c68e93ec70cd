// A send that needs a secret value the keyring hasn't given says so and sends nothing: the test
// server on loopback sees no connection. Once the keyring answers, the send reads it and goes.
#include "../support/LateKeyring.h"

#include <tests/support/HTTPTestServer.h>

#include <gtest/gtest.h>

using namespace KelvorTrevix;
using namespace KelvorTrevix::Testing;
using namespace std::chrono_literals;

namespace {

std::shared_ptr<RequestTab> openLateTab(AppModel& model, const std::string& itemID)
{
    model.openItem(itemID, "c1");
    return model.selectedTab()->requestTab();
}

void sendLateTab(ModelHarness& harness, const std::shared_ptr<RequestTab>& tab)
{
    harness.model().sendOpenTab(tab);
    ASSERT_TRUE(harness.executor.runUntil([&] { return tab->task.get() && tab->task->value().isDone(); }, 60s));
    harness.executor.runUntilIdle();
}

std::string lateBodyText(const TrevixKit::HTTPResponse& response)
{
    return std::string(response.body.begin(), response.body.end());
}

} // namespace

TEST(LateKeyringSend, ASecretTheKeyringHoldsBackIsNeverSentEmpty)
{
    for (const auto layout : {KeyringLayout::personal, KeyringLayout::teamFolder}) {
        SCOPED_TRACE(layoutName(layout));
        KtTest::HTTPTestServer server;
        ModelHarness harness;
        auto keyring = std::make_shared<LateKeyring>(LateKeyring::State::answering);
        seedKeyringSpace(harness, layout, server.url(""), keyring);
        keyring->set(LateKeyring::State::locked);
        useKeyring(harness, keyring);
        AppModel& model = harness.start();
        ASSERT_FALSE(model.secretsLoaded.get());
        model.setActiveEnvironmentID("env-1");

        auto secret = openLateTab(model, "r1");
        sendLateTab(harness, secret);
        ASSERT_TRUE(secret->state->failure()) << "the request went out with its secrets empty";
        EXPECT_EQ(*secret->state->failure(),
                  "“q” is a secret variable whose value couldn’t be read from your keyring, so the request wasn’t sent. "
                  "Unlock your keyring, then send again.");
        EXPECT_FALSE(secret->sent.get());
        EXPECT_EQ(server.connectionCount(), 0u) << "a request reached the server";

        // A request that uses no secret goes as ever.
        auto plain = openLateTab(model, "r2");
        sendLateTab(harness, plain);
        ASSERT_TRUE(plain->state->isReceived()) << (plain->state->failure() ? *plain->state->failure() : "");

        // Unlocked: the send reads the keyring again and goes with the values.
        keyring->set(LateKeyring::State::answering);
        sendLateTab(harness, secret);
        ASSERT_TRUE(secret->state->isReceived()) << (secret->state->failure() ? *secret->state->failure() : "");
        EXPECT_NE(lateBodyText(*secret->state->response()).find("/echo?q=from-keyring&e=env-secret"), std::string::npos)
            << lateBodyText(*secret->state->response());
        EXPECT_TRUE(model.secretsLoaded.get());
    }
}
