#include <KelvorTrevix/model/shared/OutsideText.h>
#include <KelvorTrevix/ui/foundation/MarkedField.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>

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
        if (watched != m_field || (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride))
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        const bool copy = key->matches(QKeySequence::Copy);
        const bool cut = key->matches(QKeySequence::Cut);
        if ((!copy && !cut) || !m_field->hasSelectedText() || m_field->echoMode() != QLineEdit::Normal)
            return false;
        if (event->type() == QEvent::ShortcutOverride) {
            event->accept();   // the key is the field's, not a window shortcut's
            return false;
        }
        const QString shown = m_field->text();
        const int start = m_field->selectionStart();
        const int end = start + static_cast<int>(m_field->selectedText().size());
        const auto offset = [&shown](int position) { return static_cast<std::size_t>(QStringView(shown).left(position).toUtf8().size()); };
        QGuiApplication::clipboard()->setText(QString::fromStdString(MarkedText::exactPart(m_exact(), offset(start), offset(end))));
        if (cut && !m_field->isReadOnly())
            m_field->del();
        return true;
    }

private:
    QLineEdit* m_field;
    std::function<std::string()> m_exact;
};

} // namespace

void copyExactText(QLineEdit* field, std::function<std::string()> exact)
{
    field->installEventFilter(new ExactCopy(field, std::move(exact)));
}

} // namespace KelvorTrevix::ui
