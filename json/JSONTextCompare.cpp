/*
 * Hands comparison and hashing to the platform's paired text functions; equal texts must hash
 * alike.
 */
#include <json/JSONTextCompare.h>

#include <platform/Text.h>

namespace KelvorJSON::jsontext {

bool equal(std::string_view a, std::string_view b)
{
    return KelvorPlatform::textEqual(a, b);
}

std::size_t hash(std::string_view text)
{
    return KelvorPlatform::textHash(text);
}

} // namespace KelvorJSON::jsontext
