#pragma once
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>

// Marks a text kept in a table and handed to tr() later, so the catalogue's refresh finds it.
#define KT_TR_NOOP(english) english

namespace KelvorPlatform {

// Localisable core texts. The application binds a translator (Qt's) at start;
// until then, and in the helper programs and tests, the English source is returned.
using Translator = std::function<std::string(std::string_view english)>;

std::string tr(std::string_view english);
// tr(english) with "%1" … "%9" replaced by the arguments in turn, after translation, so a
// translation may move them. Inserted texts are not searched again.
std::string tr(std::string_view english, std::initializer_list<std::string_view> arguments);
void setTranslator(Translator);

} // namespace KelvorPlatform
