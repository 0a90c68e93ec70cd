// The code panel and Copy as cURL with a keyring that hasn't given its values: code that would
// carry a secret empty is not written, and the keyring is asked again, so the next look has it.
#include "../support/LateKeyring.h"

#include <gtest/gtest.h>

using namespace KelvorTrevix;
using namespace KelvorTrevix::Testing;
using namespace std::chrono_literals;
using TrevixKit::CodeGenerator;

TEST(LateKeyringCode, CodeNeverCarriesASecretTheKeyringHoldsBack)
{
    for (const auto layout : {KeyringLayout::personal, KeyringLayout::teamFolder}) {
        SCOPED_TRACE(layoutName(layout));
        ModelHarness harness;
        auto keyring = std::make_shared<LateKeyring>(LateKeyring::State::answering);
        seedKeyringSpace(harness, layout, "http://127.0.0.1:9", keyring);
        keyring->set(LateKeyring::State::locked);
        useKeyring(harness, keyring);
        AppModel& model = harness.start();
        ASSERT_FALSE(model.secretsLoaded.get());

        auto code = model.requestCode("c1", "r1", CodeGenerator::curl);
        ASSERT_TRUE(code);
        EXPECT_TRUE(code->isError) << code->text;
        EXPECT_EQ(code->text, "“q” is a secret variable whose value couldn’t be read from your keyring, so the code can’t be "
                              "written. Unlock your keyring, then try again.");
        harness.executor.runUntilIdle();
        EXPECT_FALSE(model.secretsLoaded.get());
        const auto plain = model.requestCode("c1", "r2", CodeGenerator::curl);
        ASSERT_TRUE(plain);
        EXPECT_FALSE(plain->isError) << "a request that uses no secret is written as ever: " << plain->text;

        // Unlocked: a look asks the keyring again (a read asked for while it was locked may
        // still be on its way), and a later look is written with the value.
        keyring->set(LateKeyring::State::answering);
        ASSERT_TRUE(harness.executor.runUntil(
            [&] {
                model.requestCode("c1", "r1", CodeGenerator::curl);
                return model.secretsLoaded.get();
            },
            20s))
            << "the keyring was not asked again";
        code = model.requestCode("c1", "r1", CodeGenerator::curl);
        ASSERT_TRUE(code);
        EXPECT_FALSE(code->isError) << code->text;
        EXPECT_NE(code->text.find("q=from-keyring"), std::string::npos) << code->text;
    }
}
