#pragma once
#include <initializer_list>
#include <string>
#include <string_view>

namespace TrevixProto {

// A localisable text with numbered places %1, %2… filled in after translation,
// so translators see the whole sentence.
std::string trFormat(std::string_view english, std::initializer_list<std::string_view> arguments);

} // namespace TrevixProto
