/*
 * Paints a circle 7 across in the middle of the widget, looking its colour up from the shade and
 * the current palette at each paint.
 */
#include <KelvorTrevix/ui/shared/LiveDot.h>
#include <KelvorTrevix/ui/shared/ThemeColors.h>

#include <QPainter>

namespace KelvorTrevix::ui {

LiveDot::LiveDot(KelvorDesign::Shade colour, QWidget* parent)
    : QWidget(parent)
    , m_colour(colour)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void LiveDot::setColour(KelvorDesign::Shade colour)
{
    m_colour = colour;
    update();
}

void LiveDot::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(shadeColor(m_colour, palette()));
    // Halves stay fractions: in a widget 10 wide the circle starts at 1.5.
    painter.drawEllipse(QRectF((width() - 7) / 2.0, (height() - 7) / 2.0, 7, 7));
}

} // namespace KelvorTrevix::ui
