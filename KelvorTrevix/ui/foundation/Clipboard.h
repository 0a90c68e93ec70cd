#pragma once
#include <QString>

#include <functional>
#include <optional>
#include <string>

class QObject;

namespace KelvorTrevix::ui::Clipboard {

// The MIME type and value clipboard managers read to leave an entry out of their history.
inline constexpr const char* passwordManagerHint = "x-kde-passwordManagerHint";

// Puts plain text on the clipboard; a secret (a token, a password, a text holding one) also
// carries the hint, so clipboard histories skip it. GUI thread.
void copyText(const std::string& text, bool secret);

// The clipboard's text for `done`, on the GUI thread while `context` lives; none when it holds
// no text. Reading another program's clipboard is a round trip to that program, which may be
// slow to answer and sends a large text in pieces: on X11 the text is asked for on a connection
// of its own, on a worker, and `done` runs in a later turn of the event loop. Otherwise (this
// program's own clipboard, another platform, an owner that offers no UTF-8 text) it is Qt's
// reading, and `done` runs before this returns. GUI thread.
void readText(QObject* context, std::function<void(std::optional<QString>)> done);

} // namespace KelvorTrevix::ui::Clipboard
