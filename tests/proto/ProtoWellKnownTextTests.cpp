/*
 * Checks the functions that convert timestamps, durations and field-mask paths to and from their
 * JSON text, without a codec or schema. Tables of rows give an input and the expected result,
 * where nullopt means that the value has no text form or that the text is refused. The last test
 * covers the calendar arithmetic between day numbers and dates, and the reading of digit pairs.
 */
#include <proto/ProtoWellKnown.h>

#include <gtest/gtest.h>

using namespace TrevixProto;
using namespace TrevixProto::ProtoWellKnown;

TEST(ProtoWellKnownText, TimestampPrinting)
{
    struct Row {
        std::int64_t seconds;
        std::int32_t nanos;
        std::optional<std::string> text;
    };
    // The valid range runs from the first second of year 1 to the last of year 9999, and the rows
    // one second outside it give nullopt. Nanos must lie in 0 to 999999999, also before the epoch.
    // For -1, rounding down gives day -1 with 86399 seconds left, hence 23:59:59 on 31 December
    // 1969.
    const Row rows[] = {
        {0, 0, "1970-01-01T00:00:00Z"},
        {-62135596800, 0, "0001-01-01T00:00:00Z"},
        {253402300799, 999999999, "9999-12-31T23:59:59.999999999Z"},
        {253402300800, 0, std::nullopt},
        {-62135596801, 0, std::nullopt},
        {0, -1, std::nullopt},
        {0, 1000000000, std::nullopt},
        {-1, 0, "1969-12-31T23:59:59Z"},   // days round down before the epoch
        {951782400, 0, "2000-02-29T00:00:00Z"},
        {1795513442, 500000000, "2026-11-24T09:44:02.500Z"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.seconds);
        EXPECT_EQ(timestampText(row.seconds, row.nanos), row.text);
    }
}

TEST(ProtoWellKnownText, Fractions)
{
    // The fraction has 0, 3, 6 or 9 digits, the fewest that lose nothing: 1000 ns is a whole
    // microsecond and needs six, while 1500 ns needs all nine.
    EXPECT_EQ(fractionText(0), "");
    EXPECT_EQ(fractionText(1000), ".000001");
    EXPECT_EQ(fractionText(1500), ".000001500");
    EXPECT_EQ(fractionText(120000000), ".120");
    EXPECT_EQ(fractionText(1), ".000000001");
}

TEST(ProtoWellKnownText, TimestampParsing)
{
    struct Row {
        const char* text;
        std::optional<SecondsNanos> value;
    };
    // The range is checked on the instant after the offset is removed, not on the written date. So
    // 01:00 at +01:00 on the first day of year 1 is just valid, and 00:30 at +01:00 is half an
    // hour too early. A negative offset adds time: 00:00 at -00:30 is 1800 seconds. Lower-case t
    // and z are accepted, while second 60, a missing zone and more than nine fraction digits are
    // not.
    const Row rows[] = {
        {"2026-11-24T10:44:02.5+01:00", SecondsNanos{1795513442, 500000000}},
        {"1970-01-01t00:00:00z", SecondsNanos{0, 0}},
        {"2024-02-29T00:00:00Z", SecondsNanos{1709164800, 0}},
        {"1970-01-01T00:00:00.123456789Z", SecondsNanos{0, 123456789}},
        {"1970-01-01T00:00:00-00:30", SecondsNanos{1800, 0}},
        {"0001-01-01T01:00:00+01:00", SecondsNanos{-62135596800, 0}},
        {"2023-02-29T00:00:00Z", std::nullopt},
        {"2024-02-30T00:00:00Z", std::nullopt},
        {"2024-04-31T00:00:00Z", std::nullopt},
        {"2024-13-01T00:00:00Z", std::nullopt},
        {"2024-01-01T24:00:00Z", std::nullopt},
        {"2024-01-01T00:00:60Z", std::nullopt},
        {"2024-01-01T00:00:00", std::nullopt},
        {"2024-01-01 00:00:00Z", std::nullopt},
        {"2024-01-01T00:00:00.Z", std::nullopt},
        {"2024-01-01T00:00:00.1234567891Z", std::nullopt},
        {"2024-01-01T00:00:00Zx", std::nullopt},
        {"2024-01-01T00:00:00+24:00", std::nullopt},
        {"2024-01-01T00:00:00+01:60", std::nullopt},
        {"2024-01-01T00:00:00+0100", std::nullopt},
        {"9999-12-31T23:59:59-01:00", std::nullopt},   // the instant is after the last valid one
        {"0001-01-01T00:30:00+01:00", std::nullopt},
        {"1900-02-29T00:00:00Z", std::nullopt},   // not a leap year
        {"2000-02-29T00:00:00Z", SecondsNanos{951782400, 0}},
        {"2024-0a-01T00:00:00Z", std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(parseTimestamp(row.text), row.value);
    }
}

TEST(ProtoWellKnownText, Durations)
{
    struct Print {
        std::int64_t seconds;
        std::int32_t nanos;
        std::optional<std::string> text;
    };
    // Seconds and nanos may not have opposite signs; either may be zero. With zero seconds the
    // minus sign comes from the nanos, as in -0.000000001s.
    const Print prints[] = {
        {1, 500000000, "1.500s"},
        {0, -1, "-0.000000001s"},
        {0, 0, "0s"},
        {-3, -250000000, "-3.250s"},
        {5, -1, std::nullopt},
        {-5, 1, std::nullopt},
        {315576000001, 0, std::nullopt},
        {-315576000000, 0, "-315576000000s"},
    };
    for (const Print& row : prints)
        EXPECT_EQ(durationText(row.seconds, row.nanos), row.text) << row.seconds;

    struct Parse {
        const char* text;
        std::optional<SecondsNanos> value;
    };
    // A digit is needed before the point, and one after it if there is a point. The closing s must
    // be lower case, and a plus sign is refused. For -0.5s the sign ends up in the nanos.
    const Parse parses[] = {
        {"1.5s", SecondsNanos{1, 500000000}},
        {"-0.5s", SecondsNanos{0, -500000000}},
        {"0s", SecondsNanos{0, 0}},
        {"315576000000s", SecondsNanos{315576000000, 0}},
        {"-315576000000s", SecondsNanos{-315576000000, 0}},
        {"315576000001s", std::nullopt},
        {".5s", std::nullopt},
        {"1.s", std::nullopt},
        {"1.2.3s", std::nullopt},
        {"1.5S", std::nullopt},
        {"1.1234567891s", std::nullopt},
        {"+1s", std::nullopt},
        {"1", std::nullopt},
        {"s", std::nullopt},
        {"99999999999999999999999s", std::nullopt},   // overflow, not a wrapped value
    };
    for (const Parse& row : parses) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(parseDuration(row.text), row.value);
    }
}

TEST(ProtoWellKnownText, FieldMaskPaths)
{
    EXPECT_EQ(jsonPath("user_id"), "userId");
    EXPECT_EQ(jsonPath("_a"), "A");
    EXPECT_EQ(jsonPath("address.zip_code"), "address.zipCode");
    // These are refused because the way back would not restore them: a_1 would turn into a1, and
    // userId would return as user_id.
    for (const char* bad : {"a_1", "user__id", "user_", "userId"})
        EXPECT_EQ(jsonPath(bad), std::nullopt) << bad;
    EXPECT_EQ(protoPath("userId"), "user_id");
    EXPECT_EQ(protoPath(""), "");
    // An underscore in the JSON form is refused, since it could not be told apart from one made
    // out of a capital letter.
    EXPECT_EQ(protoPath("user_id"), std::nullopt);
}

TEST(ProtoWellKnownText, CalendarRoundTrips)
{
    // Both directions agree over leap days, era boundaries and the ends of the valid range.
    for (std::int64_t days : {-719162LL, -719162LL + 59, -1LL, 0LL, 11016LL, 11017LL, 2932896LL}) {
        // Day -719162 is 1 January of year 1, and 59 days later is 1 March. Days 11016 and 11017
        // lie on either side of the end of February 2000, and 2932896 is the last day of 9999.
        const CivilDate date = civilDate(days);
        EXPECT_EQ(daysFromCivil(date.year, date.month, date.day), days) << days;
    }
    EXPECT_EQ(civilDate(0), (CivilDate{1970, 1, 1}));
    EXPECT_EQ(civilDate(11016), (CivilDate{2000, 2, 29}));
    EXPECT_EQ(civilDate(-719162), (CivilDate{1, 1, 1}));
    EXPECT_EQ(twoDigits("a12", 1), 12);
    // The second digit would lie past the end of the text, so the result is nullopt and not a
    // one-digit number.
    EXPECT_EQ(twoDigits("a1", 1), std::nullopt);
    EXPECT_EQ(twoDigits("1x", 0), std::nullopt);
}
