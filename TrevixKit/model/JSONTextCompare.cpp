#include <TrevixKit/model/JSONTextCompare.h>

#include <functional>

namespace TrevixKit::jsontext {

// Byte equality is exact for texts in one normal form; canonical equivalence across forms
// comes with the platform's Unicode text rules.
bool equal(std::string_view a, std::string_view b)
{
    return a == b;
}

std::size_t hash(std::string_view text)
{
    return std::hash<std::string_view>{}(text);
}

} // namespace TrevixKit::jsontext
