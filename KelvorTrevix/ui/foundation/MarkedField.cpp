#include <KelvorTrevix/model/shared/MarkedHistory.h>
#include <KelvorTrevix/model/shared/OutsideText.h>
#include <KelvorTrevix/ui/foundation/Clipboard.h>
#include <KelvorTrevix/ui/foundation/MarkedField.h>

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>

#include <optional>
#include <utility>

namespace KelvorTrevix::ui {

namespace {

// Beside the field, what the owner's exact text needs from it: the exact characters for a copy
// or a cut, and a history of exact texts for undo and redo.
class ExactKeeper final : public QObject {
public:
    ExactKeeper(QLineEdit* field, std::function<std::string()> exact)
        : QObject(field)
        , m_field(field)
        , m_exact(std::move(exact))
    {
        field->setProperty(Clipboard::keepsOwnMenu, true);   // showMenu below
    }

    MarkedHistory history;
    // The text an undo or redo hands the owner, while the field's edit that shows it runs.
    std::optional<std::string> restoring;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != m_field)
            return false;
        if (event->type() == QEvent::ContextMenu)
            return showMenu(static_cast<QContextMenuEvent*>(event));
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        // The field's own undo and redo never run: they would bring back the marks' letters.
        const bool undo = key->matches(QKeySequence::Undo);
        const bool redo = key->matches(QKeySequence::Redo);
        if ((undo || redo) && !m_field->isReadOnly()) {
            if (event->type() == QEvent::ShortcutOverride) {
                event->accept();
                return false;
            }
            step(redo);
            return true;
        }
        if (m_field->echoMode() != QLineEdit::Normal)
            return false;
        const bool copy = key->matches(QKeySequence::Copy);
        const bool cut = key->matches(QKeySequence::Cut);
        if ((!copy && !cut) || !m_field->hasSelectedText())
            return false;
        if (event->type() == QEvent::ShortcutOverride) {
            event->accept();   // the key is the field's, not a window shortcut's
            return false;
        }
        copySelection(cut);
        return true;
    }

private:
    // The selection's exact characters go to the clipboard; a cut then removes the selection.
    void copySelection(bool cut)
    {
        if (!m_field->hasSelectedText())
            return;
        const QString shown = m_field->text();
        const int start = m_field->selectionStart();
        const int end = start + static_cast<int>(m_field->selectedText().size());
        const auto offset = [&shown](int position) { return static_cast<std::size_t>(QStringView(shown).left(position).toUtf8().size()); };
        QGuiApplication::clipboard()->setText(QString::fromStdString(MarkedText::exactPart(m_exact(), offset(start), offset(end))));
        if (cut && !m_field->isReadOnly())
            m_field->del();   // an edit: the owner maps it back onto the exact text
    }

    // An undo or a redo: the exact text it brings back reaches the owner through an edit of the
    // field, as the user's own edits do (markedEdit hands it over whole).
    void step(bool redo)
    {
        const std::string current = m_exact();
        auto restored = redo ? history.redo(current) : history.undo(current);
        if (!restored)
            return;
        const std::string marked = visibleText(restored->exact);
        restoring = restored->exact;
        m_field->selectAll();
        m_field->insert(QString::fromStdString(marked));
        restoring.reset();
        const std::size_t at = MarkedText::shownOffset(restored->exact, restored->cursor);
        m_field->setCursorPosition(static_cast<int>(QString::fromUtf8(marked.data(), static_cast<qsizetype>(at)).size()));
    }

    // The field's own menu, whose Copy and Cut take the exact characters as the keys do, and
    // whose Undo and Redo step through the exact texts.
    bool showMenu(QContextMenuEvent* event)
    {
        QMenu* menu = Clipboard::standardMenu(m_field);
        if (!menu)
            return false;
        // The menu's entries, by name where Qt gives one, else by Qt's own titles.
        const auto titled = [](QAction* action, const char* title) {
            return action->text().section(QLatin1Char('\t'), 0, 0) == QLineEdit::tr(title);
        };
        const bool normal = m_field->echoMode() == QLineEdit::Normal;
        const std::string current = m_exact();
        for (QAction* action : menu->actions()) {
            const bool cut = normal && (action->objectName() == QLatin1String("edit-cut") || titled(action, "Cu&t"));
            const bool copy = normal && (action->objectName() == QLatin1String("edit-copy") || titled(action, "&Copy"));
            const bool undo = action->objectName() == QLatin1String("edit-undo") || titled(action, "&Undo");
            const bool redo = action->objectName() == QLatin1String("edit-redo") || titled(action, "&Redo");
            if (!cut && !copy && !undo && !redo)
                continue;
            QObject::disconnect(action, &QAction::triggered, m_field, nullptr);
            if (undo || redo) {
                action->setObjectName(QLatin1String(undo ? "edit-undo" : "edit-redo"));
                action->setEnabled(!m_field->isReadOnly() && (undo ? history.canUndo(current) : history.canRedo(current)));
                QObject::connect(action, &QAction::triggered, m_field, [this, redo] { step(redo); });
                continue;
            }
            action->setObjectName(QLatin1String(cut ? "edit-cut" : "edit-copy"));
            QObject::connect(action, &QAction::triggered, m_field, [this, cut] { copySelection(cut); });
        }
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(event->globalPos());
        event->accept();
        return true;
    }

    QLineEdit* m_field;
    std::function<std::string()> m_exact;
};

ExactKeeper* keeperOf(QLineEdit* field)
{
    for (QObject* child : field->children())
        if (auto* keeper = dynamic_cast<ExactKeeper*>(child))
            return keeper;
    return nullptr;
}

// What the field showed and had selected before its latest edit. QLineEdit tells of an edit
// once it is made, and from the texts alone a mark's letters typed or pasted over the mark
// can't be told from the mark left as it was. Qt tells of the text, the caret and the
// selection as they change; the last state of each text shown is kept, so the state an edit
// started from is at hand whichever of its signals the owner follows.
class ShownSelection final : public QObject {
public:
    struct State {
        QString text;
        int begin = 0;
        int end = 0;
    };

    explicit ShownSelection(QLineEdit* field)
        : QObject(field)
        , m_field(field)
    {
        record();
        QObject::connect(field, &QLineEdit::cursorPositionChanged, this, [this] { record(); });
        QObject::connect(field, &QLineEdit::selectionChanged, this, [this] { record(); });
        QObject::connect(field, &QLineEdit::textChanged, this, [this] { record(); });
        // An edit is told to the owners in the same turn: one an owner heard of before this did
        // goes no further than the turn.
        QObject::connect(field, &QLineEdit::textEdited, this, [this] {
            m_editedUntold = true;
            QMetaObject::invokeMethod(this, [this] { m_editedUntold = false; }, Qt::QueuedConnection);
        });
    }

    // Whether the user edited the field since this was last asked. An edit that left the text
    // as it was (the shown text pasted over itself) is one; a field handing back its text
    // unedited (a cell's editor closing) is none, and its selection replaced nothing.
    bool takeEdited() { return std::exchange(m_editedUntold, false); }

    // The part of `shown` an edit from it replaced, in UTF-8 bytes.
    std::optional<MarkedText::Replaced> replaced(const QString& shown) const
    {
        const State* from = m_current.text == shown ? &m_current : m_previous.text == shown ? &m_previous : nullptr;
        if (!from)
            return std::nullopt;
        const auto offset = [&](int position) { return static_cast<std::size_t>(QStringView(shown).left(position).toUtf8().size()); };
        return MarkedText::Replaced {offset(from->begin), offset(from->end)};
    }

private:
    void record()
    {
        State now {m_field->text(), m_field->cursorPosition(), m_field->cursorPosition()};
        if (m_field->hasSelectedText()) {
            now.begin = m_field->selectionStart();
            now.end = now.begin + static_cast<int>(m_field->selectedText().size());
        }
        if (now.text != m_current.text)
            m_previous = std::move(m_current);
        m_current = std::move(now);
    }

    QLineEdit* m_field;
    State m_current;
    State m_previous;
    bool m_editedUntold = false;
};

ShownSelection* shownSelection(QLineEdit* field)
{
    for (QObject* child : field->children())
        if (auto* tracked = dynamic_cast<ShownSelection*>(child))
            return tracked;
    return new ShownSelection(field);
}

} // namespace

void showMarked(QLineEdit* field, std::string_view exact)
{
    shownSelection(field);
    const QString shown = QString::fromStdString(visibleText(exact));
    // Setting the same text again would move the caret to the end.
    if (field->text() != shown)
        field->setText(shown);
}

std::string markedEdit(QLineEdit* field, std::string_view owned)
{
    // A copy: the owner's text it views may change meanwhile, as the owner that follows every
    // change of the text hears of the marks put in below.
    const std::string before(owned);
    ExactKeeper* keeper = keeperOf(field);
    const QString now = field->text();
    // An undo or a redo: the exact text it brings back, whole.
    if (keeper && keeper->restoring && now == QString::fromStdString(visibleText(*keeper->restoring)))
        return *keeper->restoring;
    const std::size_t caret = static_cast<std::size_t>(QStringView(now).left(field->cursorPosition()).toUtf8().size());
    // The part the edit replaced, where the field made the edit itself: a text set by the
    // program, which clears the field's undo, replaced nothing the user chose.
    std::optional<MarkedText::Replaced> replaced;
    ShownSelection* shown = shownSelection(field);
    const bool edited = shown->takeEdited();
    const QString beforeShown = QString::fromStdString(visibleText(before));
    if (field->isUndoAvailable() && (edited || now != beforeShown))
        replaced = shown->replaced(beforeShown);
    const auto edit = MarkedText::edited(before, now.toStdString(), caret, replaced);
    const std::string marked = visibleText(edit.exact);
    if (QString::fromStdString(marked) != now) {
        // An owner that follows every change of the text hears of this one too: it is the same edit.
        std::optional<std::string> outer;
        if (keeper)
            outer = std::exchange(keeper->restoring, edit.exact);
        field->setText(QString::fromStdString(marked));
        if (keeper)
            keeper->restoring = std::move(outer);
        const std::size_t at = MarkedText::shownOffset(edit.exact, edit.cursor);
        field->setCursorPosition(static_cast<int>(QString::fromUtf8(marked.data(), static_cast<qsizetype>(at)).size()));
    }
    if (keeper)
        keeper->history.edited(before, edit.exact, edit.cursor);
    return edit.exact;
}

void followEveryChange(QLineEdit* field, std::shared_ptr<std::string> exact)
{
    QObject::connect(field, &QLineEdit::textEdited, field, [field, exact] { *exact = markedEdit(field, *exact); });
    QObject::connect(field, &QLineEdit::textChanged, field, [field, exact] {
        if (field->text() != QString::fromStdString(visibleText(*exact)))
            *exact = markedEdit(field, *exact);
    });
}

void copyExactText(QLineEdit* field, std::function<std::string()> exact)
{
    shownSelection(field);
    field->installEventFilter(new ExactKeeper(field, std::move(exact)));
}

} // namespace KelvorTrevix::ui
