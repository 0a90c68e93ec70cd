// Which received Socket.IO events a connection shows: the first listed event of an equal name
// decides, names compare under canonical equivalence and case, and unlisted ones follow the
// "allEvents" setting.
#include <TrevixKit/model/Connection.h>
#include <TrevixKit/model/ConnectionSettings.h>

#include <gtest/gtest.h>

using namespace TrevixKit;

namespace {

TEST(ConnectionListens, ListedNamesDecideUnderCanonicalEquivalence)
{
    Connection connection(ConnectionKind::socketio);
    // The first and third names are the same word, spelled with one precomposed character and with
    // a letter plus combining accent. They count as duplicates, so the earlier, switched-off entry
    // silences both spellings even when allEvents is on.
    connection.events = {{"\u00e9cho", false}, {"chat", true}, {"e\u0301cho", true}, {"news", false}};
    struct Case {
        std::string name;
        bool allEvents;
        bool listens;
    };
    for (const auto& c : std::vector<Case> {{"\u00e9cho", true, false},
                                            {"e\u0301cho", true, false},
                                            {"chat", false, true},
                                            {"Chat", false, false},
                                            {"Chat", true, true},
                                            {"news", true, false},
                                            {"other", true, true},
                                            {"other", false, false}}) {
        SCOPED_TRACE(c.name);
        // The connection is reused across cases, so each one must overwrite the setting left by
        // the case before. "Chat" differs from the listed "chat" in case and therefore just
        // follows this value.
        connection.setSetting(JSONValue(c.allEvents), SocketIOSettings::allEventsKey);
        EXPECT_EQ(connection.listens(c.name), c.listens);
    }
}

TEST(ConnectionListens, UnlistedNamesFollowAllEventsDefaultingToOn)
{
    Connection connection(ConnectionKind::socketio);
    EXPECT_TRUE(connection.listens("anything"));
    // The text "false" is not the boolean false, so it must not switch events off.
    connection.setSetting(JSONValue("false"), SocketIOSettings::allEventsKey);
    EXPECT_TRUE(connection.listens("anything")) << "a non-boolean reads as on";
}

} // namespace
