/*
 * Checks that an error's description is also its what() text, and that tr gives the English source
 * unless a translator is set. The translator is shared by the whole process, so each test that
 * sets one clears it again.
 */
#include <platform/Error.h>
#include <platform/Translate.h>

#include <gtest/gtest.h>

using namespace KelvorPlatform;

TEST(Error, WhatCarriesTheDescription)
{
    const MessageError error("The file could not be read.");
    EXPECT_EQ(error.description(), "The file could not be read.");
    EXPECT_STREQ(error.what(), "The file could not be read.");
}

TEST(Translate, BoundTranslatorReplacesTheEnglishSource)
{
    EXPECT_EQ(tr("Send"), "Send");
    setTranslator([](std::string_view english) { return english == "Send" ? std::string("Invia") : std::string(english); });
    EXPECT_EQ(tr("Send"), "Invia");
    EXPECT_EQ(tr("Cancel"), "Cancel");
    // An empty function brings the English back; without it, later tests would see "Invia".
    setTranslator({});
    EXPECT_EQ(tr("Send"), "Send");
}

TEST(Translate, ArgumentsFillPlaceholdersAfterTranslation)
{
    EXPECT_EQ(tr("Port %1 is in use by another app.", {"4010"}), "Port 4010 is in use by another app.");
    // A translation may move the values; inserted text is never searched again; a missing argument stays as written.
    setTranslator([](std::string_view english) {
        return english == "%1 of %2" ? std::string("%2 con %1") : std::string(english);
    });
    // %2 becomes b and %1 becomes "a%2", whose own %2 is left alone.
    EXPECT_EQ(tr("%1 of %2", {"a%2", "b"}), "b con a%2");
    setTranslator({});
    EXPECT_EQ(tr("%1 and %3", {"x"}), "x and %3");
}
