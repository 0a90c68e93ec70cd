/*
 * Checks that the payload ff 00 counts as binary, "hi" doesn't, and the duplicate flag starts off.
 */
#include <TrevixKit/protocols/MQTTValues.h>

#include <gtest/gtest.h>

using namespace TrevixKit;

TEST(MQTTPublish, BinaryPayload)
{
    MQTTPublish text("t", {'h', 'i'}, 1, false);
    EXPECT_FALSE(text.isBinary());
    MQTTPublish binary("t", {0xff, 0x00}, 0, false);
    EXPECT_TRUE(binary.isBinary());
    EXPECT_NE(text, binary);
    EXPECT_FALSE(text.duplicate);
}
