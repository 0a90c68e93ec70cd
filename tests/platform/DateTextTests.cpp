// The time of day as the mock's call log shows it: the language's standard time style with
// seconds, so that a morning and an evening call never read alike.
#include <platform/DateText.h>
#include <platform/FormattingLanguage.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace {

// 07:51:51 and 19:51:51 UTC on Monday 14 December 2026.
const auto morning = std::chrono::sys_days(std::chrono::year(2026) / 12 / 14) + std::chrono::hours(7)
    + std::chrono::minutes(51) + std::chrono::seconds(51);
const auto evening = morning + std::chrono::hours(12);

bool contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

} // namespace

TEST(MockCallTime, TheLanguagesStandardTimeWithSeconds)
{
    struct Row {
        const char* tag;
        std::string morning;   // a part the morning's text holds
        std::string evening;
    };
    const Row rows[] = {
        {"en-US", "7:51:51", "7:51:51"},   // the twelve-hour clock: AM and PM tell them apart
        {"it-IT", "07:51:51", "19:51:51"},
        {"de-DE", "07:51:51", "19:51:51"},
        {"en-GB", "07:51:51", "19:51:51"},
    };
    for (const auto& [tag, early, late] : rows) {
        SCOPED_TRACE(tag);
        const std::string a = KelvorPlatform::timeOfDayText(morning, tag, "UTC");
        const std::string b = KelvorPlatform::timeOfDayText(evening, tag, "UTC");
        EXPECT_TRUE(contains(a, early)) << a;
        EXPECT_TRUE(contains(b, late)) << b;
        EXPECT_NE(a, b);
        EXPECT_FALSE(contains(a, "2026") || contains(a, "14")) << "no date: " << a;
    }
    const std::string a = KelvorPlatform::timeOfDayText(morning, "en-US", "UTC");
    const std::string b = KelvorPlatform::timeOfDayText(evening, "en-US", "UTC");
    EXPECT_TRUE(contains(a, "AM")) << a;
    EXPECT_TRUE(contains(b, "PM")) << b;
    EXPECT_EQ(KelvorPlatform::timeOfDayText(morning, "it-IT", "UTC"), "07:51:51");
    // The zone counts: 07:51:51 UTC is 08:51:51 in Rome in December.
    EXPECT_EQ(KelvorPlatform::timeOfDayText(morning, "it-IT", "Europe/Rome"), "08:51:51");
}

// Without a tag, the language the window shows decides.
TEST(MockCallTime, FollowsTheFormattingLanguage)
{
    KelvorPlatform::setFormattingLanguage("it");
    EXPECT_EQ(KelvorPlatform::timeOfDayText(morning, {}, "UTC"), "07:51:51");
    KelvorPlatform::setFormattingLanguage("en-US");
    EXPECT_TRUE(contains(KelvorPlatform::timeOfDayText(evening, {}, "UTC"), "PM"));
}
