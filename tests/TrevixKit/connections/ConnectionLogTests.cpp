/*
 * Checks the log behind a connection: what is kept, what is dropped, and how entries are found
 * again. Appending gives each entry the next id and may push out the oldest ones, by number of
 * entries or by bytes of text. Because ids only grow and survive trimming and clearing, a view can
 * hold on to ids, ask for those after the last one it has, and learn how many of its own are gone.
 * The last part checks the sentences for the ways a connection ends.
 */
#include <TrevixKit/connections/ConnectionLog.h>
#include <TrevixKit/connections/TransportEvent.h>
#include <platform/ByteCount.h>

#include <gtest/gtest.h>

using namespace TrevixKit;
using Kind = LogEntry::Kind;

namespace {

// A fixed time keeps the entries independent of the clock.
const auto date = std::chrono::system_clock::time_point(std::chrono::seconds(1700000000));

// Returns the id that append gave the entry, which the tests keep to say what they expect. The
// entry is plain text, without a response.
std::int64_t line(ConnectionLog& log, Kind kind, std::string text, std::vector<std::string> details = {},
                  std::optional<MessageLabel> label = {})
{
    return log.append(kind, std::move(text), false, 0, std::move(details), std::nullopt, std::move(label), date);
}

// Keeps the order of the entries, so comparisons check sorting as well as content.
std::vector<std::int64_t> ids(const std::vector<LogEntry>& entries)
{
    std::vector<std::int64_t> result;
    for (const auto& entry : entries)
        result.push_back(entry.id);
    return result;
}

} // namespace

TEST(ConnectionLog, CutsTextsAtScalarBoundaries)
{
    // 1048576 bytes is exactly the limit, and a text of that length is kept whole with nothing
    // added.
    const std::string exact(1048576, 'a');
    EXPECT_EQ(ConnectionLog::cutText(exact, ConnectionLog::maxTextBytes), exact);

    const std::string longer(1048580, 'a');
    EXPECT_EQ(ConnectionLog::cutText(longer, ConnectionLog::maxTextBytes),
              exact + " \u2026 " + KelvorPlatform::formatByteCount(4) + " more");

    // "é" (2 bytes) straddling the limit is left out whole.
    const std::string straddling = std::string(1048575, 'a') + "\u00e9" + "bc";
    // The text has 1048575 + 2 + 2 = 1048579 bytes and the limit falls in the middle of é. Cutting
    // there would leave half a character, so the cut moves back one byte and 4 bytes are reported
    // as left out: two of é and two of "bc".
    EXPECT_EQ(ConnectionLog::cutText(straddling, ConnectionLog::maxTextBytes),
              std::string(1048575, 'a') + " \u2026 " + KelvorPlatform::formatByteCount(4) + " more");

    ConnectionLog log;
    line(log, Kind::received, longer);
    EXPECT_EQ(log.entries[0].text.substr(0, 1048576), exact);
    // The counter holds the size of the stored text, including the added " … more" part, so it can
    // go slightly past the limit for one text.
    EXPECT_EQ(log.keptBytes, static_cast<std::int64_t>(log.entries[0].text.size()));
}

TEST(ConnectionLog, KeepsTenThousandEntriesAndNeverReusesIds)
{
    ConnectionLog log;
    // Ids start at 1. The 10001st entry pushes out id 1, the only one with six bytes, so the 10000
    // left have one byte each.
    for (int i = 0; i < 10001; ++i)
        line(log, Kind::sent, i == 0 ? "first!" : "x");
    EXPECT_EQ(log.entries.size(), 10000u);
    EXPECT_EQ(log.entries.front().id, 2);
    EXPECT_EQ(log.entries.back().id, 10001);
    EXPECT_EQ(log.keptBytes, 10000);   // the dropped entry's six bytes are gone
    EXPECT_EQ(log.messageCount(), 10000u);

    // Clearing empties the log but does not restart the ids. Otherwise a view holding old ids
    // could take a new entry for one it has already shown.
    log.clear();
    EXPECT_TRUE(log.entries.empty());
    EXPECT_EQ(log.keptBytes, 0);
    EXPECT_EQ(line(log, Kind::event, "after"), 10002);
}

TEST(ConnectionLog, BoundsTheTextOfAllEntriesButKeepsTheNewest)
{
    ConnectionLog log;
    const std::string mebibyte(1048576, 'm');
    // 200 texts of 1 MiB fill the limit exactly, and nothing is dropped until it is exceeded.
    for (int i = 0; i < 200; ++i)
        line(log, Kind::received, mebibyte);
    EXPECT_EQ(log.entries.size(), 200u);
    EXPECT_EQ(log.keptBytes, ConnectionLog::maxKeptBytes);

    line(log, Kind::received, "tail");   // 4 bytes over: the oldest entry goes
    EXPECT_EQ(log.entries.size(), 200u);
    EXPECT_EQ(log.entries.front().id, 2);
    // Whole entries are dropped, not parts of them: going over by 4 bytes frees 1048576, and 199
    // large texts plus "tail" remain.
    EXPECT_EQ(log.keptBytes, ConnectionLog::maxKeptBytes - 1048576 + 4);
    // Adds the sizes up afresh, because the counter is updated step by step and could drift from
    // the entries.
    std::int64_t sum = 0;
    for (const auto& entry : log.entries)
        sum += static_cast<std::int64_t>(entry.text.size());
    EXPECT_EQ(sum, log.keptBytes);
}

TEST(ConnectionLog, AddsDetailsByID)
{
    ConnectionLog log;
    const auto first = line(log, Kind::sent, "a", {"one"});
    line(log, Kind::sent, "b");
    // The new lines go behind the existing one, and the entry is found by id although a newer one
    // follows it.
    log.addDetails({"two", "three"}, first);
    EXPECT_EQ(log.entries[0].details, (std::vector<std::string> {"one", "two", "three"}));
    const auto before = log;
    // An unknown id is ignored. This can happen in normal use, when an entry has been trimmed
    // before its details arrive.
    log.addDetails({"lost"}, 99);
    EXPECT_EQ(log, before);
}

TEST(ConnectionLog, MessagesFromPayloads)
{
    ConnectionLog log;
    // With no label and no size given, both come from the payload: the topic and its 2 bytes. The
    // bytes are not valid UTF-8, so the text is their hexadecimal form.
    log.appendMessage(Kind::received, ConnectionPayload::publish(MQTTPublish("a/b", {0xFF, 0x00}, 0, false)), {},
                      std::nullopt, std::nullopt, date);
    const auto& entry = log.entries.back();
    EXPECT_EQ(entry.text, "ff 00");
    EXPECT_TRUE(entry.isBinary);
    EXPECT_EQ(entry.label, MessageLabel::topic("a/b"));
    EXPECT_EQ(entry.size, 2);
    EXPECT_FALSE(entry.response);

    // A label and a size that are given win over the payload's own, which here would be no label
    // and 2 bytes.
    log.appendMessage(Kind::sent, ConnectionPayload::text("hi"), {"d"}, MessageLabel::ack("e"), 40, date);
    EXPECT_EQ(log.entries.back().label, MessageLabel::ack("e"));
    EXPECT_EQ(log.entries.back().size, 40);
    EXPECT_FALSE(log.entries.back().isBinary);
}

TEST(ConnectionLog, FiltersNewestFirst)
{
    ConnectionLog log;
    const auto sent = line(log, Kind::sent, "hello", {"QoS 1"}, MessageLabel::topic("a/b"));
    const auto deep = line(log, Kind::received, "deep", {}, MessageLabel::topic("a/b/c"));
    const auto ack = line(log, Kind::received, "[1]", {}, MessageLabel::ack("ping"));
    const auto event = line(log, Kind::event, "Connected to x");
    const auto error = line(log, Kind::error, "Couldn\u2019t send");

    using Ids = std::vector<std::int64_t>;
    EXPECT_EQ(ids(log.filtered(LogFilter::all, "", std::nullopt)), (Ids {error, event, ack, deep, sent}));
    // The events filter takes errors in as well, so a failure is not hidden from someone looking
    // at events.
    EXPECT_EQ(ids(log.filtered(LogFilter::events, "", std::nullopt)), (Ids {error, event}));
    EXPECT_EQ(ids(log.filtered(LogFilter::sent, "", std::nullopt)), (Ids {sent}));
    EXPECT_EQ(ids(log.filtered(LogFilter::received, "", std::nullopt)), (Ids {ack, deep}));
    // The search text is trimmed first, so blanks alone filter nothing out.
    EXPECT_EQ(ids(log.filtered(LogFilter::all, "   ", std::nullopt)).size(), 5u);
    // Detail lines are searched too, in any case: the match is in "QoS 1", not in "hello".
    EXPECT_EQ(ids(log.filtered(LogFilter::all, "QOS", std::nullopt)), (Ids {sent}));
    EXPECT_EQ(ids(log.filtered(LogFilter::all, " ack ", std::nullopt)), (Ids {ack}));   // "Ack · ping"
    // The + stands for exactly one level, so a/b fits and a/b/c does not. Entries without a topic
    // label are left out too.
    EXPECT_EQ(ids(log.filtered(LogFilter::all, "", std::string("a/+"))), (Ids {sent}));
}

TEST(ConnectionLog, FilterTables)
{
    EXPECT_EQ(rawValue(LogFilter::events), "events");
    EXPECT_EQ(title(LogFilter::all), "All");
    EXPECT_EQ(LogEntry::kindFrom("error"), Kind::error);
    // The name must match completely, and an unknown one gives no value instead of a default kind.
    EXPECT_FALSE(LogEntry::kindFrom("errors"));
    EXPECT_EQ(MessageLabel::ack("e").title(), "Ack \u00B7 e");
    EXPECT_EQ(MessageLabel::topic("t").title(), "t");
}

TEST(ConnectionEnding, TextsAndFailures)
{
    struct Row {
        ConnectionEnding ending;
        std::string text;
        bool failure;
    };
    // An empty reason counts as none, so no empty quotation marks appear. A status without a known
    // name, such as 99, shows its number alone and still counts as a failure.
    const Row rows[] = {
        {ConnectionEnding::byServer(std::nullopt, std::nullopt), "Closed by the server", false},
        {ConnectionEnding::byServer(1000, ""), "Closed by the server \u00B7 1000", false},
        {ConnectionEnding::byServer(std::nullopt, "bye"), "Closed by the server \u00B7 \u201Cbye\u201D", false},
        {ConnectionEnding::byServer(4000, "x"), "Closed by the server \u00B7 4000 \u00B7 \u201Cx\u201D", false},
        {ConnectionEnding::failed("No answer within 10 s."), "No answer within 10 s.", true},
        {ConnectionEnding::call({0, std::nullopt}), "0 OK", false},
        {ConnectionEnding::call({5, ""}), "5 NOT_FOUND", true},
        {ConnectionEnding::call({14, "down"}), "14 UNAVAILABLE \u00B7 \u201Cdown\u201D", true},
        {ConnectionEnding::call({99, std::nullopt}), "99", true},
        {ConnectionEnding::byYou(), "Closed by you", false},
        {ConnectionEnding::lost(), "Connection lost", true},
        {ConnectionEnding::cancelled(), "Cancelled by you \u00B7 1 CANCELLED", false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(row.ending.text(), row.text);
        EXPECT_EQ(row.ending.isFailure(), row.failure);
    }
    EXPECT_EQ((HandshakeResponse {101, {}, std::nullopt}).statusLine(), "101 Switching Protocols");
    // 299 has no standard phrase, so only the code and the space after it are checked.
    EXPECT_EQ((HandshakeResponse {299, {}, std::nullopt}).statusLine().substr(0, 4), "299 ");
}

TEST(ConnectionLog, FollowsTheLogByIds)
{
    ConnectionLog log;
    const auto sent = line(log, Kind::sent, "{\"type\":\"PING\"}", {}, MessageLabel::topic("plant/a/temperature"));
    const auto event = line(log, Kind::event, "Connected to x");
    const auto received = line(log, Kind::received, "pong", {"QoS 1"}, MessageLabel::topic("sensors/1"));
    const auto error = line(log, Kind::error, "Stra\u00DFe closed");

    using Ids = std::vector<std::int64_t>;
    struct Case {
        const char* name;
        LogQuery query;
        std::int64_t after;
        Ids ids;
    };
    // The result runs oldest first, the reverse of filtered, so it can be added to the end of a
    // list. The id given is itself excluded. Search folds case over the whole text, where ß
    // becomes ss: "Straße" is found by "STRASSE". In the last row kind, text and topic must all
    // fit.
    const Case cases[] = {
        {"everything, oldest first", LogQuery(LogFilter::all, "", std::nullopt), 0, {sent, event, received, error}},
        {"only after the id", LogQuery(LogFilter::all, "", std::nullopt), event, {received, error}},
        {"after the newest", LogQuery(LogFilter::all, "", std::nullopt), error, {}},
        {"kind filter", LogQuery(LogFilter::events, "", std::nullopt), 0, {event, error}},
        {"search in the text, any case", LogQuery(LogFilter::all, " ping\t", std::nullopt), 0, {sent}},
        {"search in a detail line", LogQuery(LogFilter::all, "qos", std::nullopt), 0, {received}},
        {"search in the label", LogQuery(LogFilter::all, "TEMPERATURE", std::nullopt), 0, {sent}},
        {"search folds the whole text", LogQuery(LogFilter::all, "STRASSE", std::nullopt), 0, {error}},
        {"topic filter", LogQuery(LogFilter::all, "", std::string("plant/#")), 0, {sent}},
        {"all three", LogQuery(LogFilter::received, "pong", std::string("sensors/+")), 0, {received}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(log.matchingIDs(c.query, c.after), c.ids) << c.name;
    // The incremental form agrees with the copying one.
    EXPECT_EQ(ids(log.filtered(LogFilter::all, "ping", std::nullopt)), (Ids {sent}));

    // The pointer is null for an id the log doesn't hold, so it is checked before it is read.
    ASSERT_NE(log.entry(received), nullptr);
    EXPECT_EQ(log.entry(received)->text, "pong");
    EXPECT_EQ(log.entry(99), nullptr);

    // Details added later are searched (the folded text is made again).
    const LogQuery late(LogFilter::all, "acknowledged", std::nullopt);
    // This search has to come before the edit, so that a folded text already exists and would hide
    // the new detail if it were kept.
    EXPECT_EQ(log.matchingIDs(late), Ids {});
    const auto edits = log.detailEdits;
    log.addDetails({"Acknowledged"}, sent);
    // The counter lets a view notice that an old entry changed, which the ids can't tell it.
    EXPECT_EQ(log.detailEdits, edits + 1);
    EXPECT_EQ(log.matchingIDs(late), Ids {sent});
}

TEST(ConnectionLog, TellsWhichShownIdsWereTrimmedOrCleared)
{
    ConnectionLog log;
    // Ids are i + 1, so the pings have the even ids 2 to 10000, 5000 in all, and the log is
    // exactly full.
    for (int i = 0; i < 10000; ++i)
        line(log, i % 2 ? Kind::received : Kind::sent, i % 2 ? "ping" : "pong");
    const LogQuery pings(LogFilter::all, "ping", std::nullopt);
    std::deque<std::int64_t> shown;
    for (auto id : log.matchingIDs(pings))
        shown.push_back(id);
    ASSERT_EQ(shown.size(), 5000u);
    EXPECT_EQ(log.trimmedCount(shown), 0u);

    // Three more: the three oldest go, of which one (id 2) was shown.
    for (int i = 0; i < 3; ++i)
        line(log, Kind::received, "ping");
    // The ids 1, 2 and 3 are gone. 1 and 3 were pongs and not in the shown list, so only one of
    // its ids counts as trimmed.
    EXPECT_EQ(log.firstID(), 4);
    EXPECT_EQ(log.trimmedCount(shown), 1u);
    EXPECT_EQ(log.matchingIDs(pings, shown.back()), (std::vector<std::int64_t> {10001, 10002, 10003}));
    // The second argument is a position in the entries and not an id: position 0 is now id 4.
    EXPECT_TRUE(log.matches(pings, 0));    // id 4, "ping"
    EXPECT_FALSE(log.matches(pings, 1));   // id 5, "pong"

    const auto clears = log.clears;
    log.clear();
    EXPECT_EQ(log.clears, clears + 1);
    // An empty log reports the id that its next entry will get. All shown ids lie below it, so the
    // whole list counts as trimmed.
    EXPECT_EQ(log.firstID(), 10004);
    EXPECT_EQ(log.trimmedCount(shown), shown.size());
    const auto next = line(log, Kind::received, "ping");
    EXPECT_EQ(next, 10004);
    // The last shown id, 10000, no longer exists but still works as a starting point, because ids
    // are compared and not looked up.
    EXPECT_EQ(log.matchingIDs(pings, shown.back()), (std::vector<std::int64_t> {next}));
}
