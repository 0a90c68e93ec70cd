#include <KelvorTrevix/model/shared/OutsideText.h>
#include <KelvorTrevix/ui/foundation/MarkedField.h>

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

} // namespace KelvorTrevix::ui
