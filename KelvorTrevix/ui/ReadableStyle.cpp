#include <KelvorTrevix/ui/ReadableStyle.h>

#include <QPainter>
#include <QProxyStyle>
#include <QStyleOption>

namespace KelvorTrevix::ui {
namespace {

class ReadableStyle final : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter, const QWidget* widget) const override
    {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        if (element != PE_IndicatorCheckBox && element != PE_IndicatorRadioButton)
            return;
        // The edge: the text colour at part strength, which keeps 3:1 on the window, the
        // surfaces and the text fields of both appearances.
        const QPalette::ColorGroup group = option->state & State_Enabled ? QPalette::Active : QPalette::Disabled;
        QColor edge = option->palette.color(group, QPalette::Text);
        edge.setAlphaF(group == QPalette::Active ? 0.6f : 0.35f);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setBrush(Qt::NoBrush);
        painter->setPen(QPen(edge, 1));
        const QRectF box = QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -0.5);
        if (element == PE_IndicatorRadioButton)
            painter->drawEllipse(box);
        else
            painter->drawRoundedRect(box, 2, 2);
        painter->restore();
    }
};

} // namespace

QStyle* readableStyle(const QString& base)
{
    return new ReadableStyle(base);
}

} // namespace KelvorTrevix::ui
