/*
 * Checks the size texts for binary units, the default, and for decimal ones.
 */
#include <platform/ByteCount.h>

#include <gtest/gtest.h>

TEST(ByteCount, BinaryUnitsWithTheirPrecision)
{
    struct Row { std::int64_t bytes; const char* text; };
    // In the last row 5 GiB / 4 * 9 / 5 is 2.25 GiB; the LL keeps the product from overflowing
    // int. 16777217 shows that fractions too small to display vanish.
    const Row rows[] = {
        {0, "Zero KB"},
        {1, "1 byte"},
        {512, "512 bytes"},
        {1023, "1,023 bytes"},
        {1024, "1 KB"},
        {1536, "2 KB"},                      // kilobytes show no fraction
        {1024 * 1024 + 512 * 1024, "1.5 MB"},
        {16777216, "16 MB"},                 // the MQTT packet limit
        {16777217, "16 MB"},
        {1024 * 1024 - 1, "1 MB"},           // rounds up into the next unit, not "1,024 KB"
        {5LL * 1024 * 1024 * 1024 / 4 * 9 / 5, "2.25 GB"},
    };
    for (const auto& [bytes, text] : rows) {
        SCOPED_TRACE(bytes);
        EXPECT_EQ(KelvorPlatform::formatByteCount(bytes), text);
    }
}

TEST(ByteCount, DecimalUnitsAsBrokersAnnounceLimits)
{
    // 268435455 / 1000000 is 268.435, shown with one decimal. 999999 would round to 1000 KB, so it
    // moves up to 1 MB.
    const std::pair<std::int64_t, std::string> rows[] = {
        {1, "1 byte"}, {999, "999 bytes"}, {1000, "1 KB"}, {1'000'000, "1 MB"},
        {268'435'455, "268.4 MB"}, {999'999, "1 MB"}, {2'500'000'000, "2.5 GB"},
    };
    for (const auto& [count, expected] : rows)
        EXPECT_EQ(KelvorPlatform::formatByteCount(count, KelvorPlatform::ByteUnits::decimal), expected) << count;
}
