// The one-line preview of saved messages: line breaks of every kind, blank pieces, Socket.IO
// events with their arguments and MQTT topics.
#include <TrevixKit/model/Connection.h>

#include <gtest/gtest.h>

using TrevixKit::ConnectionMessage;
using TrevixKit::MessageArgument;

namespace {

ConnectionMessage text(std::string body)
{
    ConnectionMessage message;
    message.text = std::move(body);
    return message;
}

// Each argument gets only its text, in the order given; the preview joins them after the event
// name.
ConnectionMessage event(std::string name, std::vector<std::string> arguments)
{
    ConnectionMessage message;
    message.event = std::move(name);
    for (auto& argument : arguments) {
        MessageArgument made;
        made.text = std::move(argument);
        message.args.push_back(std::move(made));
    }
    return message;
}

// The topic is set even when empty, which lets a case tell an empty topic from a filled one.
ConnectionMessage published(std::string topic, std::string body)
{
    auto message = text(std::move(body));
    message.topic = std::move(topic);
    return message;
}

TEST(PreviewLine, FlattensTextsEventsAndTopics)
{
    struct Case {
        const char* name;
        ConnectionMessage message;
        std::string line;
    };
    // Empty pieces are dropped before trimming, so a line of two spaces survives as an empty word:
    // "a", "" and "b" join to "a  b". The ellipsis and the no-break space share lead bytes with
    // U+2028 and U+0085 in UTF-8, so a check of the first byte alone would break lines at them.
    // Empty arguments, topics and texts leave no separator behind.
    const std::vector<Case> cases {
        {"three lines, blanks trimmed, empty line dropped", text("a\n  b  \n\n"), "a b"},
        {"a piece of spaces stays as an empty word", text("a\n  \nb"), "a  b"},
        {"CR LF is one break", text("a\r\nb"), "a b"},
        {"CR, VT and FF break", text("a\rb\vc\fd"), "a b c d"},
        {"NEL breaks", text("a\u0085b"), "a b"},
        {"line separator breaks", text("a\u2028b"), "a b"},
        {"paragraph separator breaks", text("a\u2029b"), "a b"},
        {"tabs are trimmed, inner spaces kept", text("\ta  b\t"), "a  b"},
        {"only line breaks", text("\n\r\n\u2028"), ""},
        {"other characters of the same lead byte stay", text("a\u2026b\u00A0c"), "a\u2026b\u00A0c"},
        {"event with an empty argument", event("join", {"room 1", ""}), "join \u00B7 room 1"},
        {"event arguments are flattened", event("say", {"hi\nthere", "2"}), "say \u00B7 hi there \u00B7 2"},
        {"event alone", event("ping", {}), "ping"},
        {"topic with an empty text", published("sensors/t", ""), "sensors/t"},
        {"topic and text", published("sensors/t", "21"), "sensors/t \u00B7 21"},
        {"an empty topic gives the text", published("", "21"), "21"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.message.previewLine(), c.line) << c.name;
}

TEST(PreviewLine, KeepsAVeryLongTextWhole)
{
    const std::string body(100000, 'x');
    // Two bodies of 100000 and the one space that replaces the break make 200001, so nothing is
    // cut off.
    EXPECT_EQ(text(body + "\n" + body).previewLine().size(), 200001u);
}

} // namespace
