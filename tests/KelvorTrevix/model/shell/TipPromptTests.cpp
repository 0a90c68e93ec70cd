// The thank-you panel at a quit from the menu: shown until the tip page has been opened for
// the running version, never when the terms wait, and a panel that goes away unanswered is a
// Not Now.
#include "../support/ModelFixtures.h"

#include <KelvorTrevix/model/shell/TipPrompt.h>
#include <platform/ManualExecutor.h>

#include <gtest/gtest.h>

using namespace KelvorTrevix;
using KelvorTrevix::Testing::AppHome;

namespace {

struct Prompt {
    AppHome home;
    KelvorPlatform::ManualExecutor executor;
    std::vector<std::function<void(bool)>> panels;
    std::vector<std::string> opened;

    TipPrompt make(std::string version)
    {
        return TipPrompt(home.defaults(), std::move(version),
                         {.showPanel = [this](std::function<void(bool)> finish) { panels.push_back(std::move(finish)); },
                          .openURL = [this](const std::string& url) { opened.push_back(url); }});
    }
    // Runs one offer; `answer` answers its panel, if one shows. Whether a panel showed.
    bool offer(TipPrompt& prompt, bool accepted, std::optional<bool> answer)
    {
        const auto before = panels.size();
        bool ended = false;
        KelvorPlatform::spawn(executor, prompt.offerAtQuit(accepted), [&](KelvorPlatform::Outcome<void> outcome) {
            outcome.get();
            ended = true;
        });
        executor.runUntilIdle();
        const bool shown = panels.size() > before;
        if (shown) {
            EXPECT_FALSE(ended) << "the quit waits for the answer";
            if (answer)
                panels.back()(*answer);
            else
                panels.back() = nullptr;   // the panel went away without an answer
            executor.runUntilIdle();
        }
        EXPECT_TRUE(ended);
        return shown;
    }
};

} // namespace

TEST(TipPrompt, VersionTextShowsTheBuildNumberOnlyWhenThereIsOne)
{
    struct Case {
        std::optional<std::string> version, build;
        std::string text;
    };
    for (const Case& each : {Case {"1.2", "34", "1.2 (34)"}, Case {std::nullopt, "34", "? (34)"},
                             Case {"1.2", std::nullopt, "1.2"}, Case {std::nullopt, std::nullopt, "?"}})
        EXPECT_EQ(TipPrompt::versionText(each.version, each.build), each.text) << each.text;
}

TEST(TipPrompt, ComesBackUntilThePageIsOpenedForThisVersion)
{
    Prompt fixture;
    auto prompt = fixture.make("1.2 (34)");
    EXPECT_FALSE(fixture.offer(prompt, false, true)) << "not before the terms are accepted";

    EXPECT_TRUE(fixture.offer(prompt, true, false));
    EXPECT_FALSE(fixture.home.defaults().contains("tipPageOpenedVersion")) << "Not Now stores nothing";
    EXPECT_TRUE(fixture.offer(prompt, true, std::nullopt));
    EXPECT_TRUE(fixture.opened.empty());

    EXPECT_TRUE(fixture.offer(prompt, true, true));
    EXPECT_EQ(fixture.opened, std::vector<std::string> {"https://www.buymeacoffee.com/kelvortrevix"});
    EXPECT_EQ(fixture.home.defaults().stringValue("tipPageOpenedVersion"), "1.2 (34)");
    EXPECT_FALSE(fixture.offer(prompt, true, true)) << "opened for this version";

    // Another build number, or the unknown version, is another version.
    auto next = fixture.make("1.2 (35)");
    EXPECT_TRUE(fixture.offer(next, true, false));
    auto unknown = fixture.make(TipPrompt::versionText(std::nullopt, std::nullopt));
    unknown.openTipPage();
    EXPECT_EQ(fixture.home.defaults().stringValue("tipPageOpenedVersion"), "?");
    EXPECT_FALSE(fixture.offer(unknown, true, true));
}

TEST(TipPrompt, TheHelpMenusItemKeepsThePanelAwayForThisVersion)
{
    Prompt fixture;
    auto prompt = fixture.make("2.0 (1)");
    prompt.openTipPage();
    EXPECT_EQ(fixture.opened.size(), 1u);
    EXPECT_FALSE(prompt.wouldOffer(true));
    EXPECT_FALSE(fixture.offer(prompt, true, true));
}

TEST(TipPrompt, PanelTexts)
{
    const auto texts = TipPrompt::texts();
    EXPECT_EQ(texts.windowTitle, "Thank you for using KelvorTrevix");
    EXPECT_EQ(texts.body, "KelvorTrevix is free. If you find it useful, you can support the project by buying me a coffee.");
    EXPECT_EQ(texts.caption, "Opens Buy Me a Coffee in your browser.");
    EXPECT_EQ(texts.tipLabel, "Buy me a coffee: leave a tip on Buy Me a Coffee");
    // The button shows the service's own words; the longer label is only read out.
    EXPECT_EQ(texts.tipFace, "Buy Me a Coffee");
    EXPECT_EQ(texts.tipIdentifier, "tip.buymeacoffee");
    EXPECT_EQ(texts.notNow, "Not Now");
    EXPECT_EQ(texts.notNowIdentifier, "tip.notNow");
}
