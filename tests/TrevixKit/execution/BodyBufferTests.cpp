#include <TrevixKit/execution/BodyBuffer.h>

#include <gtest/gtest.h>

using namespace TrevixKit;

namespace {

// The byte at position i of a body: a period of 251 tells misplaced blocks apart.
std::uint8_t byteAt(std::size_t i) { return static_cast<std::uint8_t>(i % 251); }

// Appends the pattern in pieces of `piece` bytes until the buffer refuses one or `total` is in.
std::size_t fill(BodyBuffer& buffer, std::size_t total, std::size_t piece)
{
    std::vector<std::uint8_t> source(piece + 251);
    for (std::size_t i = 0; i < source.size(); ++i)
        source[i] = byteAt(i);
    std::size_t at = 0;
    while (at < total) {
        const auto n = std::min(piece, total - at);
        if (!buffer.append(source.data() + at % 251, n))
            break;
        at += n;
    }
    return at;
}

} // namespace

// A body of unknown length (chunked, or decoded) that grows to the limit, or runs into it, never
// holds much more than the limit: growing copies nothing. (A block that doubled would hold the
// old half and the new whole at once: one and a half times the limit, and more.)
TEST(BodyBuffer, GrowingToTheLimitNeedsLittleMoreThanTheLimit)
{
    constexpr std::size_t limit = std::size_t(64) << 20;
    const std::size_t bound = limit + BodyBuffer::maximumBlockBytes;
    struct Row {
        const char* name;
        std::size_t total, piece;
        bool fits;
    };
    const Row rows[] = {
        {"runs into the limit in small pieces", limit + 100'000, 16'384, false},
        {"runs into the limit in odd pieces", limit * 3 / 2, 1'000'003, false},
        {"exactly the limit", limit, 65'536, true},
        {"a little over half the limit", limit / 2 + 1, 16'384, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        BodyBuffer buffer(limit);
        const auto taken = fill(buffer, row.total, row.piece);
        EXPECT_EQ(taken == row.total, row.fits);
        EXPECT_LE(buffer.size(), limit);
        EXPECT_LE(buffer.peakReservedBytes(), bound);
        if (!row.fits) {
            // What came before the refused piece is kept whole.
            EXPECT_EQ(buffer.size(), taken);
            EXPECT_GT(taken + row.piece, limit);
            continue;
        }
        // Joining gives each block back once copied.
        const auto body = buffer.take();
        EXPECT_LE(buffer.peakReservedBytes(), bound);
        ASSERT_EQ(body.size(), row.total);
        for (std::size_t i = 0; i < body.size(); i += 4093)
            ASSERT_EQ(body[i], byteAt(i)) << i;
        EXPECT_EQ(body.back(), byteAt(body.size() - 1));
        EXPECT_EQ(buffer.size(), 0u);
        EXPECT_EQ(buffer.reservedBytes(), 0u);
    }
}

// An announced length is held in one block of that size, handed over without a copy; a length
// past the limit is refused before anything is reserved.
TEST(BodyBuffer, AnnouncedLengths)
{
    BodyBuffer buffer(1000);
    EXPECT_FALSE(buffer.expect(1001));
    EXPECT_EQ(buffer.reservedBytes(), 0u);

    ASSERT_TRUE(buffer.expect(600));
    EXPECT_EQ(fill(buffer, 600, 7), 600u);
    EXPECT_EQ(buffer.peakReservedBytes(), 600u);
    const auto body = buffer.take();
    EXPECT_EQ(body.size(), 600u);
    EXPECT_EQ(body.capacity(), 600u);
    EXPECT_EQ(body[599], byteAt(599));

    // A body that sends more than it announced still stops at the limit.
    BodyBuffer longer(1000);
    ASSERT_TRUE(longer.expect(10));
    EXPECT_EQ(fill(longer, 2000, 100), 1000u);
    EXPECT_EQ(longer.take().size(), 1000u);

    // Emptied, it starts anew.
    longer.clear();
    EXPECT_EQ(longer.size(), 0u);
    EXPECT_TRUE(longer.take().empty());
}
