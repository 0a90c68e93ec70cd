/*
 * Draws a separator as a widget one pixel thick, filled anew at each paint.
 */
#include <KelvorTrevix/ui/shared/SeparatorLine.h>
#include <KelvorTrevix/ui/shared/ThemeColors.h>

#include <QPainter>

namespace KelvorTrevix::ui {

SeparatorLine::SeparatorLine(Qt::Orientation orientation, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("separator"));
    // Only the thickness is fixed; the length is left to the layout.
    if (orientation == Qt::Horizontal)
        setFixedHeight(1);
    else
        setFixedWidth(1);
}

void SeparatorLine::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), separatorColor(palette()));
}

} // namespace KelvorTrevix::ui
