/*
 * Paints its whole rectangle in one colour, looked up from the widget's palette inside the paint
 * handler, with nothing cached.
 */
#include <KelvorTrevix/ui/shared/SurfaceWidget.h>
#include <KelvorTrevix/ui/shared/ThemeColors.h>

#include <QPainter>

namespace KelvorTrevix::ui {

SurfaceWidget::SurfaceWidget(QWidget* parent)
    : QWidget(parent)
{
}

void SurfaceWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), themeColor(KelvorDesign::KelvorTheme::surface, palette()));
}

} // namespace KelvorTrevix::ui
