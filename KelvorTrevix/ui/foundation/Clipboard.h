#pragma once
#include <QClipboard>
#include <QString>

#include <functional>
#include <optional>
#include <string>

class QApplication;
class QMenu;
class QObject;
class QWidget;

namespace KelvorTrevix::ui::Clipboard {

// The MIME type and value clipboard managers read to leave an entry out of their history.
inline constexpr const char* passwordManagerHint = "x-kde-passwordManagerHint";

// Puts plain text on the clipboard; a secret (a token, a password, a text holding one) also
// carries the hint, so clipboard histories skip it. GUI thread.
void copyText(const std::string& text, bool secret);

// What a reading of the clipboard gave: its text, none (no text there), or why the owner's text
// was not taken (a user text; PasteLimits).
struct Pasted {
    std::optional<QString> text;
    std::optional<std::string> problem;
};

// The clipboard's text for `done`, on the GUI thread while `context` lives. Reading another
// program's clipboard is a round trip to that program, which may never answer, stop half-way
// or send without end: on X11 the text is asked for on a connection of its own, on a worker,
// within PasteLimits' size and time, and `done` runs in a later turn of the event loop; nothing
// of it is read on the GUI thread. Otherwise (this program's own clipboard, another platform)
// it is Qt's reading, and `done` runs before this returns. The selection (a middle click's) is
// read the same way. GUI thread.
void readText(QObject* context, std::function<void(Pasted)> done, QClipboard::Mode = QClipboard::Clipboard);

// Says beside the field why its paste inserted nothing.
void tellPasteProblem(QWidget* field, const std::string& problem);

// Every editable text field's paste (its key, its context menu's action and a middle click's
// paste of the selection) reads another
// program's clipboard through readText, never through Qt's reading on the GUI thread. A field
// whose paste key reads through readText itself says so with the property below. Once, at start.
void installPasteReading(QApplication&);
inline constexpr const char* readsOwnPaste = "ktReadsOwnPaste";
// Every drop target's drop of another program's drag (a text field's own, Qt's included, the
// import's drop zone) takes its data as a paste takes the clipboard's: on X11 it is asked from
// the drag's source on a connection of its own, on a worker, within PasteLimits, while the
// window goes on; before the drop, targets see only the kinds of data the drag carries. A drop
// whose data doesn't come says why beside its target and drops nothing. Drags within this
// program stay Qt's. Once, at start.
void installDropReading(QApplication&);
// A field that shows a context menu of its own (made with standardMenu) says so with this one.
inline constexpr const char* keepsOwnMenu = "ktKeepsOwnMenu";

// A text field's standard context menu (`field` a QLineEdit, QPlainTextEdit or QTextEdit), Qt's
// own, or, while another program holds the clipboard, the same entries made without asking it
// whether it holds text (Qt's asks on the GUI thread), its Paste read as the key's is.
QMenu* standardMenu(QWidget* field);

} // namespace KelvorTrevix::ui::Clipboard
