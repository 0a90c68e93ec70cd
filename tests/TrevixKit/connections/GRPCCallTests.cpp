/*
 * Pins down the value types behind a gRPC call: the text forms of kinds and statuses, equality and
 * hashing of calls and their readers, and the settings parsed from a loosely typed dictionary.
 * Everything runs in memory, with no server or channel. The last test joins the pieces, storing a
 * setting on a connection and reading it back through the parsed settings.
 */
#include <TrevixKit/model/Connection.h>
#include <TrevixKit/model/ConnectionSettings.h>
#include <TrevixKit/connections/GRPCCall.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace TrevixKit;

TEST(GRPCCall, KindRawValues)
{
    // Round trip: the raw text of each listed kind must parse back to the same kind, so a spelling
    // changed on one side alone fails here.
    for (auto kind : {GRPCCallKind::unary, GRPCCallKind::serverStreaming, GRPCCallKind::clientStreaming,
                      GRPCCallKind::bidirectional})
        EXPECT_EQ(grpcCallKindFrom(rawValue(kind)), kind);
    EXPECT_EQ(rawValue(GRPCCallKind::serverStreaming), "serverStreaming");
    EXPECT_EQ(grpcCallKindFrom("Unary"), std::nullopt);     // case-sensitive
    EXPECT_EQ(grpcCallKindFrom(" unary"), std::nullopt);    // not trimmed
    EXPECT_TRUE(sendsStream(GRPCCallKind::clientStreaming));
    EXPECT_FALSE(sendsStream(GRPCCallKind::serverStreaming));
    EXPECT_EQ(title(GRPCCallKind::serverStreaming), "Server streaming");
}

TEST(GRPCCall, StatusTexts)
{
    struct Row { int code; const char* text; };
    // Codes 17 and -1 lie just outside the named range 0 to 16, so their text is the bare number,
    // with no trailing space.
    const Row rows[] = {{0, "0 OK"}, {14, "14 UNAVAILABLE"}, {16, "16 UNAUTHENTICATED"}, {17, "17"}, {-1, "-1"}};
    for (const auto& [code, text] : rows)
        EXPECT_EQ(GRPCStatus::codeText(code), text);
    EXPECT_EQ(GRPCStatus::codeName(99), "");

    // The extra parentheses are needed: the preprocessor doesn't treat braces as grouping, so the
    // comma inside them would split the macro's arguments.
    EXPECT_EQ((GRPCStatus {5, ""}).summary(), "5 NOT_FOUND");
    EXPECT_EQ((GRPCStatus {5, std::nullopt}).summary(), "5 NOT_FOUND");
    EXPECT_EQ((GRPCStatus {5, "no such cart"}).summary(), "5 NOT_FOUND \u00B7 \u201Cno such cart\u201D");
    // An absent message differs from an empty one.
    EXPECT_NE((GRPCStatus {5, ""}), (GRPCStatus {5, std::nullopt}));
    // Stricter than a hash has to be, since unequal values may collide: the hash must take in
    // whether a message is present, not just its text.
    EXPECT_NE(std::hash<GRPCStatus>()({5, ""}), std::hash<GRPCStatus>()({5, std::nullopt}));
}

TEST(GRPCCall, ReadersCompareByIdentity)
{
    GRPCResponseReader reader([](const KelvorPlatform::Bytes& bytes) { return std::to_string(bytes.size()); });
    const GRPCResponseReader copy = reader;
    // A std::function can't be compared with another, so equality rests on an identity that copies
    // share.
    EXPECT_EQ(copy, reader);
    EXPECT_EQ(copy.read({1, 2, 3}), "3");

    GRPCCall a;
    a.path = "/shop.Cart/Add";
    a.responses = reader;
    GRPCCall b = a;
    EXPECT_EQ(a, b);
    EXPECT_EQ(std::hash<GRPCCall>()(a), std::hash<GRPCCall>()(b));
    // The same function in a reader made separately is another reader.
    b.responses = GRPCResponseReader([](const KelvorPlatform::Bytes& bytes) { return std::to_string(bytes.size()); });
    EXPECT_NE(a, b);

    b = a;
    b.serverName = "";
    EXPECT_NE(a, b);   // presence counts
}

TEST(GRPCCall, SettingsFromTheDictionary)
{
    const double infinity = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Row {
        SettingsDictionary settings;
        double deadline;
        std::string serverName;
        double maxMessageSize;
    };
    // A number is clamped, while a value of the wrong type keeps the default. Deadlines stay
    // within 0 to 31536000, so -5 gives 0 and infinity the upper bound; NaN lands on the lower
    // bound, not on the default 10. Message sizes have a floor of 1, so 0.25 gives 1.
    const Row rows[] = {
        {{}, 10, "", 4},
        {{{"deadline", JSONValue(-5.0)}}, 0, "", 4},
        {{{"deadline", JSONValue(-0.0)}}, 0, "", 4},
        {{{"deadline", JSONValue(nan)}}, 0, "", 4},
        {{{"deadline", JSONValue(100000000.0)}}, 31536000, "", 4},
        {{{"deadline", JSONValue(infinity)}}, 31536000, "", 4},
        {{{"deadline", JSONValue(std::string("30"))}}, 10, "", 4},   // text keeps the default
        {{{"deadline", JSONValue(2.5)}}, 2.5, "", 4},
        {{{"maxMessageSize", JSONValue(0.0)}}, 10, "", 1},
        {{{"maxMessageSize", JSONValue(0.25)}}, 10, "", 1},
        {{{"maxMessageSize", JSONValue(nan)}}, 10, "", 1},
        {{{"maxMessageSize", JSONValue(64.0)}}, 10, "", 64},
        {{{"serverName", JSONValue(42.0)}}, 10, "", 4},
        {{{"serverName", JSONValue(std::string("  api.test "))}}, 10, "  api.test ", 4},   // untrimmed here
    };
    for (const auto& [settings, deadline, serverName, maxMessageSize] : rows) {
        const GRPCSettings parsed(settings);
        // NaN never equals anything, itself included, so the NaN rows also prove that none leaks
        // through.
        EXPECT_EQ(parsed.deadline, deadline);
        EXPECT_EQ(parsed.serverName, serverName);
        EXPECT_EQ(parsed.maxMessageSize, maxMessageSize);
    }
}

TEST(GRPCCall, ConnectionMethod)
{
    Connection connection(Connection::Kind::grpc);
    connection.service = "shop.Cart";
    // A method needs both names: a service alone yields nothing, nor does a method whose service
    // was cleared.
    EXPECT_FALSE(connection.grpcMethod());
    connection.method = "Add";
    EXPECT_EQ(connection.grpcMethod(), std::pair(std::string("shop.Cart"), std::string("Add")));
    connection.service.clear();
    EXPECT_FALSE(connection.grpcMethod());
    connection.setSetting(JSONValue(3.0), GRPCSettings::deadlineKey);
    EXPECT_EQ(connection.grpcSettings().deadline, 3);
}
