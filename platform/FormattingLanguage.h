#pragma once
#include <string>

namespace KelvorPlatform {

// The language dates, numbers and lists are written in (fullDateText, formattedList,
// formatByteCount…), as a BCP 47 tag ("it", "en-US"). The window sets it to the language it
// shows, at start, before other threads format; until then the process's locale decides.
void setFormattingLanguage(const std::string& tag);

// The decimal and grouping separators of that language ("." and "," in English).
struct NumberSeparators {
    std::string decimal;
    std::string grouping;
};
NumberSeparators numberSeparators();

} // namespace KelvorPlatform
