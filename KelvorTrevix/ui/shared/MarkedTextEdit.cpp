/*
 * Keeps the range an insertion replaces while the base class carries it out, and turns a move
 * within the editor into a cut and an insertion. Typed and committed text come through event(),
 * pasted and dropped text through insertFromMimeData(); both hold an Inserting on the stack, so
 * the range is gone when they return.
 */
#include <KelvorTrevix/ui/shared/MarkedTextEdit.h>

#include <QDropEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QTextCursor>


namespace KelvorTrevix::ui {

MarkedTextEdit::Inserting::Inserting(MarkedTextEdit* editor)
    : m_editor(editor)
    , m_outermost(!editor->m_insertion)
{
    // An inner guard neither sets nor clears the range, so it keeps the selection as the outermost
    // one found it.
    if (m_outermost) {
        const QTextCursor cursor = editor->textCursor();
        editor->m_insertion = std::pair(cursor.selectionStart(), cursor.selectionEnd());
    }
}

MarkedTextEdit::Inserting::~Inserting()
{
    if (m_outermost)
        m_editor->m_insertion.reset();
}

bool MarkedTextEdit::event(QEvent* event)
{
    // A key that types text (Qt inserts a key's text that starts with a printable character or
    // a tab; with Ctrl, Alt or Meta it is a shortcut's) and an input method's committed text.
    bool inserts = false;
    if (event->type() == QEvent::KeyPress && !isReadOnly()) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const QString typed = key->text();
        inserts = !typed.isEmpty() && (typed.front() >= QChar(0x20) || typed.front() == QLatin1Char('\t')) && typed.front() != QChar(0x7F)
               && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    } else if (event->type() == QEvent::InputMethod && !isReadOnly()) {
        inserts = !static_cast<QInputMethodEvent*>(event)->commitString().isEmpty();
    }
    if (!inserts)
        return QPlainTextEdit::event(event);
    const Inserting inserting(this);
    return QPlainTextEdit::event(event);
}

void MarkedTextEdit::insertFromMimeData(const QMimeData* source)
{
    const Inserting inserting(this);
    insertMimeData(source);
}

void MarkedTextEdit::dropEvent(QDropEvent* event)
{
    const QTextCursor selection = textCursor();
    if (!showsMarks() || (event->source() != viewport() && event->source() != this) || event->dropAction() != Qt::MoveAction
        || isReadOnly() || !selection.hasSelection() || !canInsertFromMimeData(event->mimeData()))
        return QPlainTextEdit::dropEvent(event);
    QTextCursor at = cursorForPosition(event->position().toPoint());
    // A drop inside the selection or at either of its ends is left to Qt.
    if (at.position() >= selection.selectionStart() && at.position() <= selection.selectionEnd())
        return QPlainTextEdit::dropEvent(event);
    QDragLeaveEvent leave;
    QPlainTextEdit::dragLeaveEvent(&leave);   // takes down the drop's caret
    QTextCursor cut = selection;
    // The document shifts the other cursors with the cut: cutting 5 to 9 moves a drop place of 20
    // to 16.
    cut.removeSelectedText();
    setTextCursor(at);
    QTextCursor joined(document());
    // Joins the cut's undo step, so no other edit may come between the two.
    joined.joinPreviousEditBlock();
    insertFromMimeData(event->mimeData());
    joined.endEditBlock();
    event->setDropAction(Qt::MoveAction);
    event->accept();
}

}   // namespace KelvorTrevix::ui
