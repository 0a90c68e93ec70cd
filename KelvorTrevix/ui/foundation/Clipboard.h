#pragma once
#include <string>

namespace KelvorTrevix::ui::Clipboard {

// The MIME type and value clipboard managers read to leave an entry out of their history.
inline constexpr const char* passwordManagerHint = "x-kde-passwordManagerHint";

// Puts plain text on the clipboard; a secret (a token, a password, a text holding one) also
// carries the hint, so clipboard histories skip it. GUI thread.
void copyText(const std::string& text, bool secret);

} // namespace KelvorTrevix::ui::Clipboard
