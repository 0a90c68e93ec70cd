#pragma once
#include <functional>
#include <string>
#include <string_view>

namespace KelvorPlatform {

// Localisable core texts. The application binds a translator (Qt's) at start;
// until then, and in the helper programs and tests, the English source is returned.
using Translator = std::function<std::string(std::string_view english)>;

std::string tr(std::string_view english);
void setTranslator(Translator);

} // namespace KelvorPlatform
