// The connection editor's decisions as tables: kind labels, the action button's variant, the
// status line at a given moment, section labels, the composer's width classes, its
// placeholder and size line, Beautify, and what a settings number field commits.
#include <KelvorTrevix/model/connection/ConnectionEditorTexts.h>

#include <gtest/gtest.h>

#include <map>
#include <vector>

using namespace KelvorTrevix;
using KelvorDesign::Shade;
using TrevixKit::ConnectionEnding;
using TrevixKit::ConnectionKind;
using TrevixKit::ConnectionMessage;
using TrevixKit::GRPCCallKind;
using Look = ConnectionStatusLine::Look;
using State = TrevixKit::ConnectionSession::State;
using namespace std::chrono_literals;

namespace {

// A fixed instant stands in for the clock, so every elapsed or remaining time below is exact. The
// status line takes the current moment as an argument, which is what makes this possible.
const auto now = TrevixKit::ConnectionSession::Date(std::chrono::seconds(1'800'000'000));

TEST(ConnectionEditorTexts, KindLabelsAndWidthClasses)
{
    // The second argument picks the short form: the same kind gives "WebSocket" with false and
    // "WS" with true.
    EXPECT_EQ(connectionKindLabel(ConnectionKind::websocket, false), "WebSocket");
    EXPECT_EQ(connectionKindLabel(ConnectionKind::websocket, true), "WS");
    EXPECT_EQ(connectionKindLabel(ConnectionKind::socketio, true), "SIO");
    EXPECT_EQ(connectionKindLabel(ConnectionKind::mqtt, true), "MQTT");
    EXPECT_EQ(connectionKindLabel(ConnectionKind::grpc, false), "gRPC");
    // Both sides of the limit are pinned: 479 is still narrow, 480 no longer is.
    EXPECT_TRUE(isNarrowEditor(479));
    EXPECT_FALSE(isNarrowEditor(480));

    struct Case {
        ConnectionKind kind;
        int width;
        bool narrow;
    };
    // The limit depends on the kind. WebSocket stops being narrow at 665 and gRPC at 715, while
    // 690 is narrow for Socket.IO but not for MQTT. A failure prints only the width, so the two
    // 690 rows have to be told apart by the value they expected.
    for (const auto& c : std::vector<Case> {{ConnectionKind::websocket, 664, true},
                                            {ConnectionKind::websocket, 665, false},
                                            {ConnectionKind::socketio, 690, true},
                                            {ConnectionKind::mqtt, 690, false},
                                            {ConnectionKind::grpc, 714, true},
                                            {ConnectionKind::grpc, 715, false}})
        EXPECT_EQ(isNarrowComposer(c.kind, c.width), c.narrow) << c.width;
}

TEST(ConnectionEditorTexts, ActionButtonFollowsTheState)
{
    // One row holds the four arguments of connectionAction in their order, then the action
    // expected. An empty call means that no call kind is given.
    struct Case {
        ConnectionKind kind;
        State state;
        bool active;
        std::optional<GRPCCallKind> call;
        ConnectionAction action;
    };
    // A lost and a failed connection both lead to connectAgain, while a session that is idle gets
    // connect. For gRPC an empty call kind is read in two ways: idle it acts like a unary call and
    // gives invoke, but while connecting it gives cancelStream, not cancelCall.
    const std::vector<Case> cases {
        {ConnectionKind::websocket, State::idle(), false, std::nullopt, ConnectionAction::connect},
        {ConnectionKind::websocket, State::closed(ConnectionEnding::lost()), false, std::nullopt, ConnectionAction::connectAgain},
        {ConnectionKind::mqtt, State::closed(ConnectionEnding::failed("x")), false, std::nullopt, ConnectionAction::connectAgain},
        {ConnectionKind::socketio, State::connecting(), true, std::nullopt, ConnectionAction::cancel},
        {ConnectionKind::websocket, State::reconnecting(1, 5, now), true, std::nullopt, ConnectionAction::stopTrying},
        {ConnectionKind::websocket, State::open(), true, std::nullopt, ConnectionAction::disconnect},
        {ConnectionKind::grpc, State::idle(), false, std::nullopt, ConnectionAction::invoke},
        {ConnectionKind::grpc, State::idle(), false, GRPCCallKind::unary, ConnectionAction::invoke},
        {ConnectionKind::grpc, State::idle(), false, GRPCCallKind::serverStreaming, ConnectionAction::start},
        {ConnectionKind::grpc, State::open(), true, GRPCCallKind::unary, ConnectionAction::cancelCall},
        {ConnectionKind::grpc, State::open(), true, GRPCCallKind::bidirectional, ConnectionAction::cancelStream},
        {ConnectionKind::grpc, State::connecting(), true, std::nullopt, ConnectionAction::cancelStream},
    };
    for (std::size_t index = 0; index < cases.size(); ++index) {
        const auto& c = cases[index];
        // The rows have no names, so a failure prints the index, counted from 0: index 4 is the
        // reconnecting row.
        EXPECT_EQ(connectionAction(c.kind, c.state, c.active, c.call), c.action) << index;
    }
    // Trying again counts as starting a connection; stopping the tries does not.
    EXPECT_TRUE(startsConnection(ConnectionAction::connectAgain));
    EXPECT_FALSE(startsConnection(ConnectionAction::stopTrying));
}

TEST(ConnectionEditorTexts, StatusLineAtAMoment)
{
    // The fields between the name and the expected line follow the argument order of
    // connectionStatusLine; the moment itself is passed separately and is the same for every row.
    struct Case {
        const char* name;
        State state;
        // Start of the "Connected" time. When it is empty on an open connection the line counts
        // from zero and still says "0 s".
        std::optional<TrevixKit::ConnectionSession::Date> openedAt;
        // A call kind switches the wording to gRPC: idle reads "Ready" instead of "Not connected",
        // and open reads "Calling…" for a unary call or "Streaming" for the two stream kinds tried
        // here.
        std::optional<GRPCCallKind> call;
        // While this is set, an idle gRPC tab shows the spinner and "Loading the service…" instead
        // of "Ready".
        bool loading;
        // Streams count from here and not from openedAt: the "stream 4 s" row leaves openedAt
        // empty and sets only this one.
        std::optional<TrevixKit::ConnectionSession::Date> callStart;
        // The tooltip is filled in the closed rows only, where it tells how the connection ended.
        // It can say more than the text, as with the server's reason "bye".
        ConnectionStatusLine line;
    };
    // Elapsed time splits into minutes: 65 s gives "1 min 5 s". The wait before a try rounds up,
    // so 2.2 s shows as 3 s, and a planned time already past stops at 0 s instead of going
    // negative. Without a planned time the "in … s" part goes and the dot becomes a spinner. Among
    // the closed rows, a lost connection and gRPC status 14 are red, while code 1000, status 0 and
    // a close by the user stay secondary.
    const std::vector<Case> cases {
        {"idle", State::idle(), std::nullopt, std::nullopt, false, std::nullopt, {Look::plain, Shade::secondary, "Not connected", ""}},
        {"connecting", State::connecting(), std::nullopt, std::nullopt, false, std::nullopt,
         {Look::spinner, Shade::secondary, "Connecting\u2026", ""}},
        {"just opened", State::open(), now, std::nullopt, false, std::nullopt, {Look::dot, Shade::green, "Connected \u00B7 0 s", ""}},
        {"open without a date", State::open(), std::nullopt, std::nullopt, false, std::nullopt,
         {Look::dot, Shade::green, "Connected \u00B7 0 s", ""}},
        {"open 65 s", State::open(), now - 65s, std::nullopt, false, std::nullopt,
         {Look::dot, Shade::green, "Connected \u00B7 1 min 5 s", ""}},
        {"reconnect 2.2 s ahead rounds up", State::reconnecting(1, 5, now + 2200ms), std::nullopt, std::nullopt, false, std::nullopt,
         {Look::dot, Shade::orange, "Reconnecting \u00B7 try 1/5 in 3 s", ""}},
        {"second try", State::reconnecting(2, 5, now + 3s), std::nullopt, std::nullopt, false, std::nullopt,
         {Look::dot, Shade::orange, "Reconnecting \u00B7 try 2/5 in 3 s", ""}},
        {"past the planned time", State::reconnecting(1, 5, now - 1s), std::nullopt, std::nullopt, false, std::nullopt,
         {Look::dot, Shade::orange, "Reconnecting \u00B7 try 1/5 in 0 s", ""}},
        {"reconnecting without a time", State::reconnecting(3, 5, std::nullopt), std::nullopt, std::nullopt, false, std::nullopt,
         {Look::spinner, Shade::orange, "Reconnecting \u00B7 try 3/5\u2026", ""}},
        {"closed by you", State::closed(ConnectionEnding::byYou()), std::nullopt, std::nullopt, false, std::nullopt,
         {Look::plain, Shade::secondary, "Closed", "Closed by you"}},
        {"closed by the server", State::closed(ConnectionEnding::byServer(1000, "bye")), std::nullopt, std::nullopt, false, std::nullopt,
         {Look::plain, Shade::secondary, "Closed \u00B7 1000", "Closed by the server \u00B7 1000 \u00B7 \u201Cbye\u201D"}},
        {"lost", State::closed(ConnectionEnding::lost()), std::nullopt, std::nullopt, false, std::nullopt,
         {Look::plain, Shade::red, "Connection lost", "Connection lost"}},
        {"gRPC loading", State::idle(), std::nullopt, GRPCCallKind::unary, true, std::nullopt,
         {Look::spinner, Shade::secondary, "Loading the service\u2026", ""}},
        {"gRPC ready", State::idle(), std::nullopt, GRPCCallKind::unary, false, std::nullopt, {Look::plain, Shade::secondary, "Ready", ""}},
        {"unary call", State::open(), now - 10s, GRPCCallKind::unary, false, now - 10s, {Look::spinner, Shade::secondary, "Calling\u2026", ""}},
        {"stream without a result", State::open(), std::nullopt, GRPCCallKind::serverStreaming, false, std::nullopt,
         {Look::dot, Shade::green, "Streaming \u00B7 0 s", ""}},
        {"stream 4 s", State::open(), std::nullopt, GRPCCallKind::bidirectional, false, now - 4s,
         {Look::dot, Shade::green, "Streaming \u00B7 4 s", ""}},
        {"gRPC status 0", State::closed(ConnectionEnding::call({0, std::nullopt})), std::nullopt, GRPCCallKind::unary, false, std::nullopt,
         {Look::plain, Shade::secondary, "0 OK", "0 OK"}},
        {"gRPC status 14", State::closed(ConnectionEnding::call({14, std::nullopt})), std::nullopt, GRPCCallKind::unary, false,
         std::nullopt, {Look::plain, Shade::red, "14 UNAVAILABLE", "14 UNAVAILABLE"}},
    };
    for (const auto& c : cases) {
        // The result is compared field by field, so a failure shows which part of the line
        // differs, and the later rows still run.
        const auto line = connectionStatusLine(c.state, c.openedAt, c.call, c.loading, c.callStart, now);
        EXPECT_EQ(line.look, c.line.look) << c.name;
        EXPECT_EQ(line.colour, c.line.colour) << c.name;
        EXPECT_EQ(line.text, c.line.text) << c.name;
        EXPECT_EQ(line.tooltip, c.line.tooltip) << c.name;
    }
}

TEST(ConnectionEditorTexts, SectionTitlesBadgesAndMarks)
{
    // The headers section is the same section for both kinds; only its title changes, to
    // "Metadata" for gRPC.
    EXPECT_EQ(connectionSectionTitle(ConnectionSection::headers, ConnectionKind::grpc), "Metadata");
    EXPECT_EQ(connectionSectionTitle(ConnectionSection::headers, ConnectionKind::websocket), "Headers");
    EXPECT_EQ(connectionSectionTitle(ConnectionSection::definition, ConnectionKind::grpc), "Service Definition");

    // The query gives three pairs: a, one with an empty name, and b. With b switched off the badge
    // is 1, because neither a pair without a name nor one that is off is counted.
    TrevixKit::Connection connection(ConnectionKind::websocket, "ws://h/p?a=1&=2&b=3");
    connection.url.query[2].isEnabled = false;   // b, switched off
    EXPECT_EQ(connectionSectionBadge(ConnectionSection::params, connection), std::optional<std::string>("1"));
    // An empty list has no badge at all, rather than a "0".
    EXPECT_EQ(connectionSectionBadge(ConnectionSection::message, connection), std::nullopt);
    // The new entries are default-constructed, and the message badge counts all three; it does not
    // ask for a name as the params badge does.
    connection.messages.resize(3);
    EXPECT_EQ(connectionSectionBadge(ConnectionSection::message, connection), std::optional<std::string>("3"));
    // Three headers again give 1: the one with the empty key and the one built with a false last
    // argument drop out.
    connection.headers = {TrevixKit::KeyValue("A", "1"), TrevixKit::KeyValue("", "2"), TrevixKit::KeyValue("C", "3", std::nullopt, false)};
    EXPECT_EQ(connectionSectionBadge(ConnectionSection::headers, connection), std::optional<std::string>("1"));
    // Authorization never gets a count in this test, since it is marked instead, as the next
    // checks show.
    EXPECT_EQ(connectionSectionBadge(ConnectionSection::auth, connection), std::nullopt);

    // The same connection is changed step by step from here on. No authorization and an explicit
    // "noauth" both leave the section unmarked, so the mark means that something will be applied,
    // not that the field was touched.
    EXPECT_FALSE(connectionSectionMarked(ConnectionSection::auth, connection, {}));
    connection.auth = TrevixKit::Auth("noauth");
    EXPECT_FALSE(connectionSectionMarked(ConnectionSection::auth, connection, {}));
    connection.auth = TrevixKit::Auth("basic");
    EXPECT_TRUE(connectionSectionMarked(ConnectionSection::auth, connection, {}));
    // A type name outside the usual ones is marked just like "basic"; of the types tried, only
    // "noauth" is exempt.
    connection.auth = TrevixKit::Auth("somethingNew");
    EXPECT_TRUE(connectionSectionMarked(ConnectionSection::auth, connection, {}));

    EXPECT_FALSE(connectionSectionMarked(ConnectionSection::will, connection, {}));
    // One changed setting is enough for the mark; the will's other fields keep their initial
    // values here.
    connection.will.qos = 1;
    EXPECT_TRUE(connectionSectionMarked(ConnectionSection::will, connection, {}));

    using TrevixKit::Event;
    // Scripts arrive as a separate argument, not as part of the connection. A script made only of
    // white space does not count, and neither does one under the test event, which this WebSocket
    // tab leaves unmarked even with code in it.
    EXPECT_FALSE(connectionSectionMarked(ConnectionSection::scripts, connection, {Event(Event::Listen::beforeInvoke(), " \n\t")}));
    EXPECT_FALSE(connectionSectionMarked(ConnectionSection::scripts, connection, {Event(Event::Listen::test(), "x()")}));
    EXPECT_TRUE(connectionSectionMarked(ConnectionSection::scripts, connection, {Event(Event::Listen::onIncomingMessage(), "x()")}));
}

// Every section a kind offers, with the note under it: the params and headers tables and the
// general authorization editor say where their values go; MQTT's own authorization and the
// other sections have none.
TEST(ConnectionEditorTexts, SectionNotesSayWhereTheValuesGo)
{
    // Shared by the WebSocket and Socket.IO rows, so both must show the same words. The apostrophe
    // is the typographic one, and a plain one in the produced text would fail the comparison.
    const std::string handshake = "Sent in the handshake. The handshake’s own headers, such as Sec-WebSocket-Key, are added by the app.";
    const std::string metadata = "Sent with every call. Keys are lowercase; keys ending in -bin take Base64 values.";
    struct Case {
        ConnectionKind kind;
        // Holds only the sections that should have a note. A section left out is expected to give
        // none, which is why the MQTT row is an empty map.
        std::map<ConnectionSection, std::string> notes;
    };
    const std::vector<Case> cases {
        {ConnectionKind::websocket,
         {{ConnectionSection::params, "Added to the address of the handshake."},
          {ConnectionSection::headers, handshake},
          {ConnectionSection::auth, "Sent in the handshake."}}},
        {ConnectionKind::socketio,
         {{ConnectionSection::params, "Added to the address of the handshake."},
          {ConnectionSection::headers, handshake},
          {ConnectionSection::auth, "Sent in the handshake."}}},
        {ConnectionKind::mqtt, {}},
        {ConnectionKind::grpc, {{ConnectionSection::headers, metadata}, {ConnectionSection::auth, "Sent as metadata with every call."}}},
    };
    for (const auto& c : cases) {
        // Collects what the sections offered for this kind really return. Comparing whole maps
        // catches a missing note, a wrong one and one too many, and the order in which the
        // sections are offered does not matter.
        std::map<ConnectionSection, std::string> shown;
        for (const auto section : sections(c.kind))
            if (const auto note = connectionSectionNote(section, c.kind))
                shown[section] = *note;
        EXPECT_EQ(shown, c.notes) << connectionKindLabel(c.kind, false);
    }
}

TEST(ConnectionEditorTexts, ComposerPlaceholderSizeAndBeautify)
{
    using Format = ConnectionMessage::Format;
    using Encoding = ConnectionMessage::Encoding;
    // The encoding picks the sample only for the binary format. JSON ignores the hex passed here,
    // and XML falls back to the general sentence although base64 is passed.
    EXPECT_EQ(messagePlaceholder(Format::json, Encoding::hex), "{ \"type\": \"ping\" }");
    EXPECT_EQ(messagePlaceholder(Format::binary, Encoding::hex), "48 65 6c 6c 6f");
    EXPECT_EQ(messagePlaceholder(Format::binary, Encoding::base64), "SGVsbG8=");
    EXPECT_EQ(messagePlaceholder(Format::xml, Encoding::base64), "Write a message");

    // An empty set of variables, so the sizes below come from the text as it is written.
    const TrevixKit::VariableContext none;
    struct Case {
        ConnectionMessage message;
        std::string size;
    };
    // Binary text is measured by the bytes it stands for: five hex pairs are 5 B. "48 65 6" ends
    // in half a pair and cannot be read as bytes, so its 7 typed characters are counted instead.
    for (const auto& c : std::vector<Case> {{ConnectionMessage("", Format::json, "{\"type\":\"ping\"}", Encoding::hex), "15 B"},
                                            {ConnectionMessage("", Format::binary, "48 65 6c 6c 6f", Encoding::hex), "5 B"},
                                            {ConnectionMessage("", Format::binary, "48 65 6", Encoding::hex), "7 B"},
                                            {ConnectionMessage("", Format::text, "", Encoding::hex), "0 B"}})
        EXPECT_EQ(messageSizeText(c.message, none), c.size) << c.message.text;

    // Valid JSON is not enough: a bare number or string is refused, as only objects and arrays
    // have a layout to improve. An opening brace is not enough either, since the unclosed object
    // is refused too.
    for (const char* text : {"", "42", "{nope", "  \"a\"", "{\"a\":1"})
        EXPECT_FALSE(canBeautify(text)) << text;
    // The test reads by the value reader's rules: what it accepts, Beautify formats.
    for (const char* text : {"{} x", "[1e999]", "[\"\\ud800\"]", "[\"\xff\"]", "[01]", "{\"a\":1,}", "[\"tab\there\"]"}) {
        // These start like an object or array but break a rule further in: text after the end, a
        // number too large for a double, half a surrogate pair, a byte that is not UTF-8, a
        // leading zero, a trailing comma, a raw tab in a string. Both functions must refuse them,
        // so that Beautify is not offered where it would give nothing.
        EXPECT_FALSE(canBeautify(text)) << text;
        EXPECT_EQ(beautified(text), std::nullopt) << text;
    }
    // White space before the first bracket is allowed.
    for (const char* text : {"{\"a\":1}", " [1,2]"})
        EXPECT_TRUE(canBeautify(text)) << text;
    // Two spaces per level, one array element per line, and no line break at the end.
    EXPECT_EQ(beautified("{\"a\":[1]}"), std::optional<std::string>("{\n  \"a\": [\n    1\n  ]\n}"));
    EXPECT_EQ(beautified("{nope"), std::nullopt);
}

TEST(ConnectionEditorTexts, NamesAndNumbers)
{
    using Format = ConnectionMessage::Format;
    TrevixKit::Connection connection(ConnectionKind::websocket);
    connection.message = ConnectionMessage("", Format::text, "hi", ConnectionMessage::Encoding::hex);
    // For a message with an empty name, the name offered when saving and the title shown in the
    // list are different words.
    EXPECT_EQ(proposedMessageName(connection.message), "New Message");
    EXPECT_EQ(savedMessageTitle(connection.message), "Untitled");

    // An empty index means saving the composed message. A name of white space alone is refused and
    // nothing is added; otherwise the name is trimmed, so "  Hello  " is stored as "Hello".
    EXPECT_FALSE(commitMessageName(connection, std::nullopt, " \n "));
    EXPECT_TRUE(connection.messages.empty());
    EXPECT_TRUE(commitMessageName(connection, std::nullopt, "  Hello  "));
    // An ASSERT, because the following lines index the list and would read past its end if the
    // save had failed.
    ASSERT_EQ(connection.messages.size(), 1u);
    EXPECT_EQ(connection.messages[0].name, "Hello");
    EXPECT_TRUE(isComposedMessage(connection.messages[0], connection.message));
    // The saved entry keeps its own copy of the text. Editing the composer does not reach it, so
    // the two stop matching.
    connection.message.text = "other";
    EXPECT_FALSE(isComposedMessage(connection.messages[0], connection.message));
    EXPECT_TRUE(commitMessageName(connection, std::nullopt, "hello"));   // other case: a new entry
    EXPECT_TRUE(commitMessageName(connection, std::nullopt, "Hello"));   // same name: replaced in place
    // Three successful saves leave two entries. The last one found "Hello" at position 0, gave it
    // the current text "other" and kept its place in front of "hello".
    ASSERT_EQ(connection.messages.size(), 2u);
    EXPECT_EQ(connection.messages[0].text, "other");
    EXPECT_EQ(connection.messages[1].name, "hello");
    // With an index the call renames that entry and leaves the list's length alone. Names are not
    // unique after this, so a name cannot serve as a key.
    EXPECT_TRUE(commitMessageName(connection, 1, "Hello"));   // renames may duplicate
    EXPECT_EQ(connection.messages[1].name, "Hello");
    // Index 5 is past the end of a list of two, and the call returns false instead of touching the
    // list. A blank new name is refused in the same way and the old one stays.
    EXPECT_FALSE(commitMessageName(connection, 5, "Gone"));
    EXPECT_FALSE(commitMessageName(connection, 0, "  "));
    EXPECT_EQ(connection.messages[0].name, "Hello");

    struct Case {
        // Empty when the field holds no number; nothing is written then and the setting keeps its
        // value.
        std::optional<double> typed;
        double shown;
        // Empty means that there is nothing to write.
        std::optional<double> written;
    };
    // A negative number is raised to 0 before it is compared with the value shown. So -5 over 10
    // writes 0, while -5 over 0 writes nothing, because the setting is already 0. Fractions such
    // as 2.5 are kept.
    for (const auto& c : std::vector<Case> {{10.0, 10, std::nullopt},
                                            {-5.0, 10, 0.0},
                                            {-5.0, 0, std::nullopt},
                                            {std::nullopt, 10, std::nullopt},
                                            {2.5, 10, 2.5}})
        EXPECT_EQ(settingNumberToWrite(c.typed, c.shown), c.written);
}

} // namespace
