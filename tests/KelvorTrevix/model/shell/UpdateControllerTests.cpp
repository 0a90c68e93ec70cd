// Updates on Linux: a build without an update feed has no updater and no menu item; a build
// with one tells the user that updates come from the system's package manager.
#include "../support/ModelFixtures.h"

#include <KelvorTrevix/model/shell/UpdateController.h>
#include <platform/Log.h>

#include <gtest/gtest.h>

using namespace KelvorTrevix;
using KelvorTrevix::Testing::AppHome;

// The two settings are tried in each combination: a feed URL alone or a key alone leaves the
// controller as unconfigured as neither.
TEST(UpdateController, ConfiguredOnlyWithBothSettings)
{
    struct Row {
        UpdateController::Settings settings;
        bool configured;
    };
    const Row rows[] = {
        {{"", ""}, false},
        {{"https://updates.example.test/feed.xml", ""}, false},
        {{"", "key"}, false},
        {{"https://updates.example.test/feed.xml", "key"}, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.settings.feedURL + "|" + row.settings.publicKey);
        AppHome home;
        // The switch is stored as on before the controller is built, so a false answer in the
        // first three rows comes from the missing setting and not from an absent key.
        home.defaults().setBool(UpdateController::automaticChecksKey, true);
        UpdateController updates(home.defaults(), row.settings);
        EXPECT_EQ(updates.isConfigured(), row.configured);
        EXPECT_EQ(updates.automaticallyChecks(), row.configured) << "the stored switch counts only with a feed";
    }
}

TEST(UpdateController, WithoutAFeedNothingIsKeptOrShown)
{
    AppHome home;
    std::vector<std::string> logged;
    // The sink holds the local vector by reference. It has to be taken out before the test
    // returns, or a later log line would write into a vector that is gone.
    KelvorPlatform::setLogSink([&](KelvorPlatform::LogLevel, std::string_view line) { logged.emplace_back(line); });
    UpdateController updates(home.defaults(), {});
    // Without a feed the setter writes nothing at all, not even false, so the key stays absent
    // from the defaults.
    updates.setAutomaticallyChecks(true);
    EXPECT_FALSE(updates.automaticallyChecks());
    EXPECT_FALSE(home.defaults().contains(UpdateController::automaticChecksKey));
    updates.checkForUpdates();
    KelvorPlatform::setLogSink({});
    EXPECT_FALSE(updates.notice.get());
    EXPECT_EQ(logged, std::vector<std::string> {"[updates] Check for Updates chosen"});
}

TEST(UpdateController, WithAFeedTheCheckPointsToThePackageManager)
{
    AppHome home;
    UpdateController updates(home.defaults(), {"https://updates.example.test/feed.xml", "key"});
    int changes = 0;
    updates.automaticallyChecksChanged().connect([&] { ++changes; });
    updates.setAutomaticallyChecks(true);
    // The second call sets the value already stored, so the count stays at 1.
    updates.setAutomaticallyChecks(true);
    EXPECT_EQ(changes, 1) << "observers hear of a change only";
    EXPECT_EQ(home.defaults().boolValue(UpdateController::automaticChecksKey), true);
    updates.setAutomaticallyChecks(false);
    EXPECT_EQ(home.defaults().boolValue(UpdateController::automaticChecksKey), false);

    int notices = 0;
    // Both checks set the same text, so this signal has to fire for an equal value too, unlike the
    // switch above.
    updates.notice.changed.connect([&] { ++notices; });
    updates.checkForUpdates();
    updates.checkForUpdates();
    EXPECT_EQ(notices, 2) << "every check is answered";
    EXPECT_EQ(updates.notice.get(), UpdateController::noticeText());
    EXPECT_EQ(UpdateController::menuTitle(), "Check for Updates…");
}
