// Texts of Qt's own file dialogs that Qt's Italian catalogue lacks (its file type column asks
// them under this context since Qt 6), listed here so that our catalogue carries their Italian.
#include <QtGlobal>

namespace {

[[maybe_unused]] const struct { const char* text; const char* comment; } qtFileDialogTextsWithComments[] = {
    QT_TRANSLATE_NOOP3("QAbstractFileIconProvider", "Folder", "All other platforms"),
    QT_TRANSLATE_NOOP3("QAbstractFileIconProvider", "Shortcut", "All other platforms"),
};

[[maybe_unused]] const char* const qtFileDialogTexts[] = {
    QT_TRANSLATE_NOOP("QAbstractFileIconProvider", "Drive"),
    QT_TRANSLATE_NOOP("QAbstractFileIconProvider", "File"),
    QT_TRANSLATE_NOOP("QAbstractFileIconProvider", "Unknown"),
};

} // namespace
