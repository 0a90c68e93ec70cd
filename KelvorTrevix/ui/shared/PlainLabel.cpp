/*
 * Sets the plain format before the text, so Qt doesn't guess at markup.
 */
#include <KelvorTrevix/ui/shared/PlainLabel.h>

#include <QLabel>

namespace KelvorTrevix::ui {

QLabel* plainLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    return label;
}

} // namespace KelvorTrevix::ui
