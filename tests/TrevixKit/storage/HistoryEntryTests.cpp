/*
 * Checks that history entries survive being written as JSON and read back, and that a damaged
 * record costs only itself, not the list. Round trips put the written text in brackets, so they
 * pass through the same lenient list reading as the damaged records. The date functions these
 * records depend on are tested at the end, limits included.
 */
#include <TrevixKit/storage/HistoryEntry.h>

#include <TrevixKit/model/JSONWriter.h>
#include <TrevixKit/model/Lossy.h>
#include <platform/ISODate.h>

#include <gtest/gtest.h>

using namespace TrevixKit;

namespace {

std::vector<HistoryEntry> read(const std::string& text)
{
    const JSONValue list = JSONValue::parse(text);
    return decodeLossyList<HistoryEntry>(&list, CodingOptions {});
}

// This is 2023-11-14T22:13:20Z, the instant most records below spell out.
const auto date = std::chrono::system_clock::from_time_t(1700000000);

} // namespace

TEST(HistoryEntry, LenientRecords)
{
    // A record is dropped for a missing id, an unreadable date, a name that isn't text, or not
    // being an object. Of the nine, ids 1, 4, 5, 6 and 7 remain, at indexes 0 to 4.
    const auto entries = read(R"([
        {"id": "1", "date": "2023-11-14T22:13:20Z", "name": "kept"},
        {"id": "2", "date": "yesterday", "name": "bad date"},
        {"id": "3", "date": "2023-11-14T22:13:20Z", "name": 5},
        {"id": "4", "date": "2023-11-14T23:13:20+01:00"},
        {"id": "5", "date": "2023-11-14T22:13:20Z", "connectionKind": "websocket"},
        {"id": "6", "date": "2023-11-14T22:13:20Z", "connectionKind": "kafka", "connection": {}},
        {"id": "7", "date": "2023-11-14T22:13:20Z", "failed": "yes", "statusCode": "200", "changes": ["a", 1], "Date": 1, "note": 2},
        {"date": "2023-11-14T22:13:20Z"},
        "not a record"
    ])");
    ASSERT_EQ(entries.size(), 5u);
    EXPECT_EQ(entries[0].name, "kept");
    EXPECT_EQ(entries[0].date, date);
    EXPECT_EQ(entries[1].id, "4");
    EXPECT_EQ(entries[1].name, "");
    EXPECT_EQ(entries[1].date, date);   // the offset is taken into account
    ASSERT_TRUE(entries[2].connection);
    // The kind alone is enough for a connection, while the unknown kind in the next record leaves
    // the entry without one.
    EXPECT_EQ(entries[2].connection->kind(), Connection::Kind::websocket);
    EXPECT_FALSE(entries[3].connection);
    EXPECT_FALSE(entries[4].failed);
    EXPECT_FALSE(entries[4].statusCode);
    // One wrong element empties the whole list; "a" isn't kept.
    EXPECT_TRUE(entries[4].changes.empty());
}

TEST(HistoryEntry, WrittenFormsReadBack)
{
    HistoryEntry http("Get", Request("GET", "https://a/b"), 200, 0.25, date);
    http.sentBy = "Claude";
    const std::string text = JSONWriter::write(http.encode(CodingOptions {}));
    // Default values aren't written, so reading must fill in the same defaults or the comparison
    // below would fail.
    EXPECT_EQ(text.find("changes"), std::string::npos);
    EXPECT_EQ(text.find("failed"), std::string::npos);
    EXPECT_EQ(read("[" + text + "]"), std::vector<HistoryEntry> {http});

    ConnectionSummary summary;
    summary.duration = 3;
    summary.messages = 4;
    summary.ending = ConnectionEnding::lost();
    HistoryEntry socket("Socket", Connection(Connection::Kind::websocket, "ws://a"), summary, date);
    // The constructor derives this from the ending in the summary.
    EXPECT_TRUE(socket.failed);
    const std::string socketText = JSONWriter::write(socket.encode(CodingOptions {}));
    EXPECT_EQ(socketText.find("\"request\""), std::string::npos);
    const auto back = read("[" + socketText + "]");
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0], socket);
    // No request is written for a connection, so reading has to supply a default one for the
    // entries to be equal.
    EXPECT_EQ(back[0].request, Request());
}

TEST(HistoryEntry, FailedByEnding)
{
    struct Row {
        ConnectionEnding ending;
        bool failed;
    };
    // A finished call is judged by its status code: 0 is no failure, 14 is one. A close by either
    // side or a cancellation doesn't count as failure.
    const Row rows[] = {
        {ConnectionEnding::byServer(1000, "bye"), false}, {ConnectionEnding::failed("refused"), true},
        {ConnectionEnding::call(GRPCStatus {0, ""}), false}, {ConnectionEnding::call(GRPCStatus {14, "unavailable"}), true},
        {ConnectionEnding::byYou(), false},                 {ConnectionEnding::lost(), true},
        {ConnectionEnding::cancelled(), false},
    };
    for (const auto& [ending, failed] : rows) {
        ConnectionSummary summary;
        summary.ending = ending;
        EXPECT_EQ(HistoryEntry("c", Connection(Connection::Kind::grpc), summary, date).failed, failed) << ending.text();
    }
}

TEST(HistoryEntry, EqualityCountsTheOrderOfChanges)
{
    HistoryEntry a("Get", Request(), 200, 1, date);
    HistoryEntry b = a;
    a.changes = {"x", "y"};
    b.changes = {"y", "x"};
    EXPECT_NE(a, b);
    b.changes = a.changes;
    // Equal entries must hash alike, or hashed containers couldn't find them.
    EXPECT_EQ(std::hash<HistoryEntry> {}(a), std::hash<HistoryEntry> {}(b));
}

TEST(ISODate, TextAndReading)
{
    EXPECT_EQ(KelvorPlatform::isoDateText(date), "2023-11-14T22:13:20Z");
    // A time, whole seconds and an offset are required, the offset being Z or written with a
    // colon. The day must exist, so 30 February is refused.
    for (const std::string bad : {"2023-11-14", "2023-11-14T22:13:20", "2023-11-14T22:13:20.5Z", "2023-13-14T22:13:20Z",
                                  "2023-02-30T00:00:00Z", "2023-11-14T22:13:20+0100",
                                  // Beyond what the clock can hold: an error, not a wrapped date.
                                  "3641-11-14T22:13:20Z", "9999-12-31T23:59:59Z", "0001-01-01T00:00:00Z"}) {
        EXPECT_FALSE(KelvorPlatform::isoDate(bad)) << bad;
    }
    for (const std::string good : {"1700-01-01T00:00:00Z", "2200-12-31T23:59:59+01:00"}) {
        const auto read = KelvorPlatform::isoDate(good);
        ASSERT_TRUE(read) << good;
        // Instants are compared, not texts: the +01:00 example is written back as 22:59:59Z.
        EXPECT_EQ(KelvorPlatform::isoDate(KelvorPlatform::isoDateText(*read)), read) << good;
    }
}
