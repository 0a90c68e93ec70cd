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
    setTranslator({});
    EXPECT_EQ(tr("Send"), "Send");
}
