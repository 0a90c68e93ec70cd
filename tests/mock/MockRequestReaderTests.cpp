/*
 * Feeds raw HTTP bytes to the request reader, cut at chosen places, and checks which events,
 * requests and failures come out. Most cases go through readAll, which acts like a connection: it
 * keeps the bytes not yet consumed, offers them again and takes each finished request before going
 * on. The cases about the head alone call feed themselves, because they need the reader's state
 * between the head event and the request event.
 */
#include <mock/MockRequestReader.h>

#include <gtest/gtest.h>

using namespace TrevixMock;
using Event = MockRequestReader::Event;

namespace {

// Feeds the bytes in pieces of `piece` bytes and collects the complete requests, answering
// nothing; stops at a failure.
struct Collected {
    std::vector<MockRequest> requests;
    // Filled together with requests, so the same index means the same request. Kept apart from the
    // stored body because the size counts dropped bytes too.
    std::vector<std::int64_t> bodySizes;
    // Counted on its own event, which shows that each request is announced by one head.
    int heads = 0;
    bool failed = false;
};

// The default piece of 1 MiB hands a short input over in one go.
Collected readAll(std::string_view bytes, std::size_t piece = 1 << 20)
{
    MockRequestReader reader;
    Collected collected;
    std::string pending;
    std::size_t offset = 0;
    while (true) {
        // The first round feeds an empty string, so the reader has to take empty input without
        // failing.
        auto step = reader.feed(pending);
        // A step may stop at an event before the end of the input; what it didn't consume stays in
        // front of the next piece.
        pending.erase(0, step.consumed);
        if (step.event == Event::failed) {
            collected.failed = true;
            return collected;
        }
        if (step.event == Event::head) {
            ++collected.heads;
            // Goes round without adding bytes: the rest of pending may already hold the body, and
            // a request without body needs no more input at all.
            continue;
        }
        if (step.event == Event::request) {
            // Read before takeRequest, so the size belongs to the request about to be taken,
            // whatever taking it does to the reader.
            collected.bodySizes.push_back(reader.bodySize());
            collected.requests.push_back(reader.takeRequest());
            continue;
        }
        // Reached when the reader reports neither an event nor a failure. A request cut off at the
        // end of the bytes is then missing from the result, with failed still false.
        if (offset >= bytes.size())
            return collected;
        pending.append(bytes.substr(offset, piece));
        // May run past the end, hence the >= above: 10 bytes in pieces of 7 give offsets 0, 7 and
        // 14, and substr shortens the last piece.
        offset += piece;
    }
}

TEST(MockRequestReader, ReadsPipelinedRequestsWholeInAnyPieces)
{
    // One request without body, one with a declared length and one in chunks of 3 and 2 bytes,
    // which must come out as "abcde" with size 5, chunk framing not counted.
    const std::string bytes = "GET /pets?limit=2 HTTP/1.1\r\nHost: x\r\nAccept: a\r\naccept: b\r\n\r\n"
                              "POST /pets HTTP/1.1\r\nContent-Length: 5\r\n\r\nhello"
                              "PUT /p HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n2\r\nde\r\n0\r\n\r\n";
    // Pieces of one byte cut at every possible place, also between \r and \n; the full size puts
    // the three requests into a single feed.
    for (std::size_t piece : {std::size_t(1), std::size_t(3), std::size_t(7), bytes.size()}) {
        SCOPED_TRACE(piece);
        auto collected = readAll(bytes, piece);
        ASSERT_FALSE(collected.failed);
        ASSERT_EQ(collected.requests.size(), 3u);
        EXPECT_EQ(collected.heads, 3);
        EXPECT_EQ(collected.requests[0].method, "GET");
        EXPECT_EQ(collected.requests[0].target, "/pets?limit=2");
        // Repeated headers keep their order and spelling and aren't joined here.
        EXPECT_EQ(collected.requests[0].headers,
                  (std::vector<MockHeader>{{"Host", "x"}, {"Accept", "a"}, {"accept", "b"}}));
        EXPECT_EQ(textOf(collected.requests[1].body), "hello");
        EXPECT_EQ(textOf(collected.requests[2].body), "abcde");
        EXPECT_EQ(collected.bodySizes[2], 5);
    }
}

TEST(MockRequestReader, MalformedRequestLineFails)
{
    // In turn: a request line that ends after the method, a method with a character HTTP doesn't
    // allow there, and a header line without a colon.
    EXPECT_TRUE(readAll("GET\r\n\r\n").failed);
    EXPECT_TRUE(readAll("G@T / HTTP/1.1\r\n\r\n").failed);
    EXPECT_TRUE(readAll("GET / HTTP/1.1\r\nBad Header\r\n\r\n").failed);
    // Without a version (HTTP/0.9 to llhttp, which still reads headers), and versions other than 1.x.
    EXPECT_TRUE(readAll("GET /\r\n\r\n").failed);
    EXPECT_TRUE(readAll("GET / HTTP/2.0\r\n\r\n").failed);
    EXPECT_TRUE(readAll("GET / HTTP/0.9\r\n\r\n").failed);
}

TEST(MockRequestReader, HeadOverSixtyFourKiBFails)
{
    // 60 KiB of value plus the short rest stays below 65536 bytes, while 65 KiB is past it by
    // itself. The long one is fed both in pieces and whole, as the limit mustn't depend on how the
    // bytes arrive.
    const std::string within = "GET / HTTP/1.1\r\nX: " + std::string(60 * 1024, 'a') + "\r\n\r\n";
    const std::string over = "GET / HTTP/1.1\r\nX: " + std::string(65 * 1024, 'a') + "\r\n\r\n";
    EXPECT_EQ(readAll(within, 4096).requests.size(), 1u);
    EXPECT_TRUE(readAll(over, 4096).failed);
    EXPECT_TRUE(readAll(over).failed);
    // Many small headers count the same.
    std::string many = "GET / HTTP/1.1\r\n";
    // 12000 lines of 6 bytes make 72000. Names and values alone would come to 24000, so counting
    // just those would miss the limit.
    for (int index = 0; index < 12000; ++index)
        many += "A: b\r\n";
    EXPECT_TRUE(readAll(many + "\r\n", 1000).failed);
}

TEST(MockRequestReader, BodyPastTheLimitIsCountedAndDropped)
{
    // One byte past the limit: the request still completes and reports its full size, but the
    // stored body stays within the limit. How much of it is kept is left open.
    const auto limit = static_cast<std::size_t>(MockRequestReader::bodyLimit);
    const std::string head = "POST /u HTTP/1.1\r\nContent-Length: " + std::to_string(limit + 1) + "\r\n\r\n";
    auto collected = readAll(head + std::string(limit + 1, 'x'), 1 << 16);
    ASSERT_EQ(collected.requests.size(), 1u);
    EXPECT_EQ(collected.bodySizes[0], static_cast<std::int64_t>(limit + 1));
    EXPECT_LE(collected.requests[0].body.size(), limit);
}

TEST(MockRequestReader, KeepAliveExpectAndLength)
{
    struct Row {
        std::string head;
        bool keepsAlive;
        bool expectsContinue;
        std::optional<std::int64_t> length;
    };
    // Close and 100-Continue match in any case, Expect is searched as a comma list, and HTTP/1.0
    // closes unless it asks for keep-alive. A missing length is nullopt, not 0.
    const Row rows[] = {
        {"GET / HTTP/1.1\r\n\r\n", true, false, std::nullopt},
        {"GET / HTTP/1.1\r\nConnection: Close\r\n\r\n", false, false, std::nullopt},
        {"GET / HTTP/1.0\r\n\r\n", false, false, std::nullopt},
        {"GET / HTTP/1.0\r\nConnection: keep-alive\r\n\r\n", true, false, std::nullopt},
        {"POST / HTTP/1.1\r\nExpect: 100-Continue\r\nContent-Length: 3\r\n\r\n", true, true, 3},
        {"POST / HTTP/1.1\r\nExpect: foo, 100-continue\r\nContent-Length: 3\r\n\r\n", true, true, 3},
        {"POST / HTTP/1.1\r\nExpect: foo\r\n\r\n", true, false, std::nullopt},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.head);
        MockRequestReader reader;
        auto step = reader.feed(row.head);
        // The rows with a length send no body bytes, so the values below have to be known from the
        // head alone.
        ASSERT_EQ(step.event, Event::head);
        EXPECT_EQ(reader.keepsAlive(), row.keepsAlive);
        EXPECT_EQ(reader.expectsContinue(), row.expectsContinue);
        EXPECT_EQ(reader.declaredLength(), row.length);
    }
}

TEST(MockRequestReader, RequestWithoutBodyCompletesWithoutMoreInput)
{
    MockRequestReader reader;
    const std::string head = "GET / HTTP/1.1\r\n\r\n";
    auto step = reader.feed(head);
    ASSERT_EQ(step.event, Event::head);
    EXPECT_EQ(step.consumed, head.size());
    // The whole head is consumed already, so an empty feed has to bring the request. Otherwise a
    // caller that waits for more bytes first would never answer a plain GET.
    step = reader.feed({});
    EXPECT_EQ(step.event, Event::request);
}

} // namespace
