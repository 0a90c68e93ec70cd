#include <KelvorTrevix/ui/shared/MarkedTextEdit.h>

#include <QDropEvent>
#include <QMimeData>
#include <QTextCursor>

namespace KelvorTrevix::ui {

void MarkedTextEdit::dropEvent(QDropEvent* event)
{
    const QTextCursor selection = textCursor();
    if (!showsMarks() || (event->source() != viewport() && event->source() != this) || event->dropAction() != Qt::MoveAction
        || isReadOnly() || !selection.hasSelection() || !canInsertFromMimeData(event->mimeData()))
        return QPlainTextEdit::dropEvent(event);
    QTextCursor at = cursorForPosition(event->position().toPoint());
    if (at.position() >= selection.selectionStart() && at.position() <= selection.selectionEnd())
        return QPlainTextEdit::dropEvent(event);
    QDragLeaveEvent leave;
    QPlainTextEdit::dragLeaveEvent(&leave);   // takes down the drop's caret
    QTextCursor cut = selection;
    cut.removeSelectedText();
    setTextCursor(at);
    QTextCursor joined(document());
    joined.joinPreviousEditBlock();
    insertFromMimeData(event->mimeData());
    joined.endEditBlock();
    event->setDropAction(Qt::MoveAction);
    event->accept();
}

}   // namespace KelvorTrevix::ui
