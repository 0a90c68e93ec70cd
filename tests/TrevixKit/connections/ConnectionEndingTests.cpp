// The short title and the sentence of every way a connection ends.
#include <TrevixKit/connections/TransportEvent.h>

#include <gtest/gtest.h>

using TrevixKit::ConnectionEnding;
using TrevixKit::GRPCStatus;

TEST(ConnectionEnding, ShortTitleAndSentence)
{
    struct Case {
        ConnectionEnding ending;
        std::string title;
        std::string text;
        bool failure;
    };
    // The short title keeps the code and drops the reason, so 1000 with "bye" gives "Closed ·
    // 1000". For a failed connection the title is fixed and the sentence is the given message. A
    // call counts as a failure when its status is not 0, yet cancelling does not, although its
    // sentence names status 1.
    const std::vector<Case> cases {
        {ConnectionEnding::byServer(1000, "bye"), "Closed \u00B7 1000", "Closed by the server \u00B7 1000 \u00B7 \u201Cbye\u201D", false},
        {ConnectionEnding::byServer(std::nullopt, std::nullopt), "Closed by the server", "Closed by the server", false},
        {ConnectionEnding::failed("Connection refused"), "Couldn\u2019t connect", "Connection refused", true},
        {ConnectionEnding::call(GRPCStatus {14, std::string("down")}), "14 UNAVAILABLE", "14 UNAVAILABLE \u00B7 \u201Cdown\u201D", true},
        {ConnectionEnding::call(GRPCStatus {0, std::nullopt}), "0 OK", "0 OK", false},
        {ConnectionEnding::byYou(), "Closed", "Closed by you", false},
        {ConnectionEnding::lost(), "Connection lost", "Connection lost", true},
        {ConnectionEnding::cancelled(), "Cancelled", "Cancelled by you \u00B7 1 CANCELLED", false},
    };
    for (const auto& c : cases) {
        // Each check prints the other text of its row, which identifies the row even when the
        // compared one is wrong.
        EXPECT_EQ(c.ending.shortTitle(), c.title) << c.text;
        EXPECT_EQ(c.ending.text(), c.text) << c.title;
        EXPECT_EQ(c.ending.isFailure(), c.failure) << c.title;
    }
}
