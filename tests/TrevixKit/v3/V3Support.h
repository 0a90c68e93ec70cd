#pragma once
#include <TrevixKit/v3/YAML.h>

#include <gtest/gtest.h>

#include <string_view>

namespace V3Test {

// The root of a document that must parse.
inline TrevixKit::YAML yaml(std::string_view text)
{
    auto parsed = TrevixKit::YAML::parse(text);
    EXPECT_TRUE(parsed) << text;
    return parsed ? *parsed.yaml : TrevixKit::YAML();
}

} // namespace V3Test
