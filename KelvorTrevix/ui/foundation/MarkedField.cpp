#include <KelvorTrevix/model/shared/OutsideText.h>
#include <KelvorTrevix/ui/foundation/MarkedField.h>

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>

namespace KelvorTrevix::ui {

void showMarked(QLineEdit* field, std::string_view exact)
{
    const QString shown = QString::fromStdString(visibleText(exact));
    // Setting the same text again would move the caret to the end.
    if (field->text() != shown)
        field->setText(shown);
}

std::string markedEdit(QLineEdit* field, std::string_view before)
{
    const QString now = field->text();
    const std::size_t caret = static_cast<std::size_t>(QStringView(now).left(field->cursorPosition()).toUtf8().size());
    const auto edit = MarkedText::edited(before, now.toStdString(), caret);
    const std::string marked = visibleText(edit.exact);
    if (QString::fromStdString(marked) != now) {
        field->setText(QString::fromStdString(marked));
        const std::size_t at = MarkedText::shownOffset(edit.exact, edit.cursor);
        field->setCursorPosition(static_cast<int>(QString::fromUtf8(marked.data(), static_cast<qsizetype>(at)).size()));
    }
    return edit.exact;
}

namespace {

class ExactCopy final : public QObject {
public:
    ExactCopy(QLineEdit* field, std::function<std::string()> exact)
        : QObject(field)
        , m_field(field)
        , m_exact(std::move(exact))
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != m_field || m_field->echoMode() != QLineEdit::Normal)
            return false;
        if (event->type() == QEvent::ContextMenu)
            return showMenu(static_cast<QContextMenuEvent*>(event));
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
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

    // The field's own menu, whose Copy and Cut take the exact characters as the keys do.
    bool showMenu(QContextMenuEvent* event)
    {
        QMenu* menu = m_field->createStandardContextMenu();
        if (!menu)
            return false;
        // The menu's Copy and Cut, by name where Qt gives one, else by Qt's own titles.
        const auto titled = [](QAction* action, const char* title) {
            return action->text().section(QLatin1Char('\t'), 0, 0) == QLineEdit::tr(title);
        };
        for (QAction* action : menu->actions()) {
            const bool cut = action->objectName() == QLatin1String("edit-cut") || titled(action, "Cu&t");
            const bool copy = action->objectName() == QLatin1String("edit-copy") || titled(action, "&Copy");
            if (!cut && !copy)
                continue;
            action->setObjectName(QLatin1String(cut ? "edit-cut" : "edit-copy"));
            QObject::disconnect(action, &QAction::triggered, m_field, nullptr);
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

} // namespace

void copyExactText(QLineEdit* field, std::function<std::string()> exact)
{
    field->installEventFilter(new ExactCopy(field, std::move(exact)));
}

} // namespace KelvorTrevix::ui
