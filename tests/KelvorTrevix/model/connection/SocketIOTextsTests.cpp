// The Socket.IO panes' decisions as tables: event counts kept one entry at a time under
// canonical equivalence, adding events, the payload warning, the argument selection and its
// removal rule, chip and count texts, and the acknowledgement time-out's floor.
#include <KelvorTrevix/model/connection/SocketIOTexts.h>

#include <gtest/gtest.h>

#include <cmath>

using namespace KelvorTrevix;
using TrevixKit::ConnectionMessage;
using TrevixKit::LogEntry;
using TrevixKit::MessageArgument;

namespace {

// Appends one entry labelled with an event name. The kind defaults to received, so the single call
// that passes sent stands out; the payload is the same “[]” for each entry, since the tests here
// vary only the name, the kind and the label.
void receiveEvent(TrevixKit::ConnectionLog& log, const std::string& event, LogEntry::Kind kind = LogEntry::Kind::received)
{
    log.append(kind, "[]", false, 2, {}, std::nullopt, TrevixKit::MessageLabel::event(event), {});
}

TEST(SocketIOTextsEvents, CountsByCanonicallyEquivalentName)
{
    TrevixKit::ConnectionLog log;
    // The same word in two byte sequences: a precomposed é here, then an e followed by a combining
    // acute accent. Both entries belong to one count, so asking by either spelling gives 2, while
    // the plain “echo” keeps a count of its own.
    receiveEvent(log, "\u00e9cho");
    receiveEvent(log, "e\u0301cho");
    receiveEvent(log, "echo");
    receiveEvent(log, "echo", LogEntry::Kind::sent);
    // Received and named “echo” like the event above, so only the label's sort sets it apart.
    // Counting by name and kind alone would give 2 for “echo” instead of 1.
    log.append(LogEntry::Kind::received, "x", false, 1, {}, std::nullopt, TrevixKit::MessageLabel::ack("echo"), {});
    SocketIOEventCounts counts;
    counts.follow(log.entries);
    EXPECT_EQ(counts.count("\u00e9cho"), 2);
    EXPECT_EQ(counts.count("e\u0301cho"), 2);
    EXPECT_EQ(counts.count("echo"), 1) << "sent entries and acknowledgements are not counted";
    EXPECT_EQ(counts.count("Echo"), 0) << "case counts";

    // One new entry, then two calls over the same log: the second finds nothing it hasn't counted
    // already. Counting again what was seen would take “echo” past 2.
    receiveEvent(log, "echo");
    counts.follow(log.entries);
    counts.follow(log.entries);
    EXPECT_EQ(counts.count("echo"), 2);
    // Emptying the log has to take the counts back to 0 at the next follow, and the entry received
    // afterwards counts from 1, not on top of the old 2.
    log.clear();
    counts.follow(log.entries);
    EXPECT_EQ(counts.count("echo"), 0);
    receiveEvent(log, "echo");
    counts.follow(log.entries);
    EXPECT_EQ(counts.count("echo"), 1);
}

TEST(SocketIOTextsEvents, CountsDropWhatTheLogTrims)
{
    TrevixKit::ConnectionLog log;
    SocketIOEventCounts counts;
    receiveEvent(log, "first");
    counts.follow(log.entries);
    // With “first” already in the log, maxEntries more make one too many, so the oldest entry
    // goes. The next follow must take off an entry it counted earlier and add all the ticks in the
    // same call.
    for (std::size_t index = 0; index < TrevixKit::ConnectionLog::maxEntries; ++index)
        receiveEvent(log, "tick");
    counts.follow(log.entries);
    EXPECT_EQ(counts.count("first"), 0);
    EXPECT_EQ(counts.count("tick"), static_cast<int>(TrevixKit::ConnectionLog::maxEntries));
}

TEST(SocketIOTextsEvents, AddingTrimsAndSkipsEquivalentNames)
{
    std::vector<TrevixKit::ListenedEvent> events {{"chat", false}, {"\u00e9cho", true}};
    struct Case {
        std::string typed;
        bool added;
    };
    // The rows build on each other, as events is shared by all of them. Two names are there at the
    // start and two of the five tries add one, which gives the size of 4 checked below; the order
    // of the rows decides that “new message” lands at index 3.
    for (const auto& c : std::vector<Case> {{"  chat \n", false},
                                            {"Chat", true},
                                            {"e\u0301cho", false},
                                            {" \t", false},
                                            {"new message", true}}) {
        SCOPED_TRACE(c.typed);
        // A copy the call can write to. It comes back empty after a refused name too, whether that
        // was a duplicate or only blanks.
        auto field = c.typed;
        EXPECT_EQ(socketIOAddEvent(events, field), c.added);
        EXPECT_EQ(field, "");
    }
    ASSERT_EQ(events.size(), 4u);
    // Trimming touches the ends only: the space inside the name stays. A new event starts with its
    // flag set to true.
    EXPECT_EQ(events[3], (TrevixKit::ListenedEvent {"new message", true}));
}

TEST(SocketIOTextsEvents, MarkAndPayloadWarning)
{
    EXPECT_TRUE(socketIOAllEventsMarked(true, TrevixKit::ConnectionKind::socketio));
    EXPECT_FALSE(socketIOAllEventsMarked(false, TrevixKit::ConnectionKind::socketio));
    struct Case {
        std::string payload;
        bool warns;
    };
    // A warning needs a secret-like key with a literal string as its value. The key's case and
    // separators don't matter (access_token, Access-Token, accessToken), and nesting doesn't hide
    // it. A value holding a {{variable}} passes, even after “Bearer ”, and so do numbers and
    // booleans. The row starting with “token:” isn't valid JSON and still warns, so the check
    // can't depend on a successful parse.
    for (const auto& c : std::vector<Case> {{"", false},
                                            {"{ \"token\": \"{{access_token}}\" }", false},
                                            {"{\"token\":\"abc\"}", true},
                                            {"{\"access_token\": \"abc\"}", true},
                                            {"{\"Access-Token\": \"abc\"}", true},
                                            {"{\"accessToken\": \"abc\"}", true},
                                            {"{\"token\": \"Bearer {{t}}\"}", false},
                                            {"{\"token\": \"Bearer abc\"}", true},
                                            {"{\"token\": 42, \"secret\": true}", false},
                                            {"{\"a\": {\"password\": \"x\"}}", true},
                                            {"token: \"password\": \"x\"", true},
                                            {"{\"room\": \"orders\"}", false}}) {
        SCOPED_TRACE(c.payload);
        EXPECT_EQ(socketIOPayloadWarns(c.payload), c.warns);
    }
}

TEST(SocketIOTextsMessage, SelectionHeldToTheList)
{
    struct Case {
        int argument;
        std::size_t count;
        int selected;
    };
    // Past the end gives the last index (5 of 2 becomes 1) and below zero gives 0. An empty list
    // gives 0 as well, where no argument exists, so a caller has to look at the count before using
    // the index.
    for (const auto& c : std::vector<Case> {{0, 0, 0}, {3, 0, 0}, {5, 2, 1}, {-2, 3, 0}, {1, 3, 1}}) {
        EXPECT_EQ(socketIOSelectedIndex(c.argument, c.count), c.selected) << c.argument << " of " << c.count;
    }
}

TEST(SocketIOTextsMessage, RemovingAnArgument)
{
    const auto three = [] {
        return std::vector<MessageArgument> {{ConnectionMessage::Format::json, "A", {}},
                                             {ConnectionMessage::Format::json, "B", {}},
                                             {ConnectionMessage::Format::json, "C", {}}};
    };
    struct Case {
        int at;
        int argument;
        std::optional<int> selection;
        std::string left;
    };
    // The result is the selection to store, or nullopt when the old one can stay. Removing index 2
    // of three while it is selected leaves indexes 0 and 1, so 1 comes back. Removing index 0
    // while 1 is selected keeps the number, which now points at C. An index outside the list
    // removes nothing, and a stale selection of 7 is brought down to 1.
    for (const auto& c : std::vector<Case> {{2, 2, 1, "AB"},
                                            {0, 1, std::nullopt, "BC"},
                                            {1, 0, std::nullopt, "AC"},
                                            {3, 2, std::nullopt, "ABC"},
                                            {-1, 0, std::nullopt, "ABC"},
                                            {0, 7, 1, "BC"}}) {
        SCOPED_TRACE(c.at);
        auto args = three();
        EXPECT_EQ(socketIORemoveArgument(args, c.at, c.argument), c.selection);
        std::string left;
        for (const auto& arg : args)
            left += arg.text;
        EXPECT_EQ(left, c.left);
    }
    std::vector<MessageArgument> one {{ConnectionMessage::Format::json, "A", {}}};
    EXPECT_EQ(socketIORemoveArgument(one, 0, 0), std::nullopt) << "the only argument leaves the selection at 0";
    EXPECT_TRUE(one.empty());
    // Adding returns the new argument's index, ready to be used as the selection.
    EXPECT_EQ(socketIOAddArgument(one), 0);
    EXPECT_EQ(one[0], (MessageArgument {ConnectionMessage::Format::json, "", ConnectionMessage::Encoding::hex}));
}

TEST(SocketIOTextsMessage, TextsAndTimeOut)
{
    using F = ConnectionMessage::Format;
    using E = ConnectionMessage::Encoding;
    EXPECT_EQ(socketIOChipTitle(0, F::json), "Argument 1 \u00B7 JSON");
    EXPECT_EQ(socketIOChipTitle(1, F::binary), "Argument 2 \u00B7 Binary");
    EXPECT_EQ(socketIOArgumentCount(0), "0 arguments");
    EXPECT_EQ(socketIOArgumentCount(1), "1 argument");
    EXPECT_EQ(socketIOArgumentCount(2), "2 arguments");
    // JSON and XML are asked for with hex here and their texts name no encoding; for binary, the
    // encoding picks the example.
    EXPECT_EQ(socketIOArgumentPlaceholder(F::json, E::hex), "{ \"room\": \"orders\" } \u00B7 empty: not sent");
    EXPECT_EQ(socketIOArgumentPlaceholder(F::xml, E::hex), "A text, sent as a string \u00B7 empty: not sent");
    EXPECT_EQ(socketIOArgumentPlaceholder(F::binary, E::base64), "SGVsbG8=");
    EXPECT_EQ(socketIOArgumentPlaceholder(F::binary, E::hex), "48 65 6c 6c 6f");
    EXPECT_EQ(socketIOEmitHelp(true), "Emit the event (Ctrl+Return)");
    EXPECT_EQ(socketIOEmitHelp(false), "Connect first (Ctrl+Return)");

    struct Case {
        double typed;
        double stored;
    };
    // The floor is 0.1 and there is no ceiling in sight: 1e9 comes back as typed. NaN needs care
    // because every comparison with it is false: std::max(typed, 0.1) would hand NaN back, while
    // std::max(0.1, typed) gives 0.1.
    for (const auto& c : std::vector<Case> {{0, 0.1}, {-3, 0.1}, {0.05, 0.1}, {2.5, 2.5}, {0.1, 0.1}, {1e9, 1e9}, {std::nan(""), 0.1}})
        EXPECT_DOUBLE_EQ(socketIOAckTimeoutToStore(c.typed), c.stored) << c.typed;
}

} // namespace
