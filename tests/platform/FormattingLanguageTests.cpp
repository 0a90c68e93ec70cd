// Dates, numbers and lists follow the language the window shows, not the process's locale.
#include <platform/ByteCount.h>
#include <platform/DateText.h>
#include <platform/FormattingLanguage.h>
#include <platform/ListFormat.h>

#include <gtest/gtest.h>

#include <chrono>

namespace {

class FormattingLanguage : public ::testing::Test {
protected:
    void TearDown() override { KelvorPlatform::setFormattingLanguage("en-US"); }
};

// Noon UTC on Monday 14 December 2026: the same day in every time zone but the farthest.
const auto monday = std::chrono::sys_days(std::chrono::year(2026) / 12 / 14) + std::chrono::hours(12);

} // namespace

TEST_F(FormattingLanguage, ItalianDatesNumbersAndLists)
{
    KelvorPlatform::setFormattingLanguage("it");
    EXPECT_EQ(KelvorPlatform::fullDateText(monday), "lunedì 14 dicembre 2026");
    EXPECT_EQ(KelvorPlatform::formattedList({"“A”", "“B”"}), "“A” e “B”");
    EXPECT_EQ(KelvorPlatform::formattedList({"a", "b", "c"}), "a, b e c");
    EXPECT_EQ(KelvorPlatform::formatByteCount(1024 * 1024 + 512 * 1024), "1,5 MB");
    EXPECT_EQ(KelvorPlatform::formatByteCount(1023), "1.023 bytes");   // the unit word is the catalogue's
    const auto separators = KelvorPlatform::numberSeparators();
    EXPECT_EQ(separators.decimal, ",");
    EXPECT_EQ(separators.grouping, ".");
}

TEST_F(FormattingLanguage, EnglishAgainAfterItalianAndAnUnknownTagChangesNothing)
{
    KelvorPlatform::setFormattingLanguage("it");
    KelvorPlatform::setFormattingLanguage("en-US");
    EXPECT_EQ(KelvorPlatform::fullDateText(monday), "Monday, December 14, 2026");
    EXPECT_EQ(KelvorPlatform::formattedList({"“A”", "“B”"}), "“A” and “B”");
    EXPECT_EQ(KelvorPlatform::formatByteCount(1024 * 1024 + 512 * 1024), "1.5 MB");
    KelvorPlatform::setFormattingLanguage("not a language tag!");
    EXPECT_EQ(KelvorPlatform::formatByteCount(1023), "1,023 bytes");
}
