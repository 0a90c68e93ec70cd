/*
 * Paints a checked segment by hand as a filled, rounded block with centred text and leaves an
 * unchecked one to the style.
 */
#include <KelvorTrevix/ui/shared/SegmentButton.h>

#include <KelvorTrevix/ui/shared/ThemeColors.h>

#include <QPainter>
#include <QStyleOptionFocusRect>

namespace KelvorTrevix::ui {

void SegmentButton::paintEvent(QPaintEvent* event)
{
    if (!isChecked()) {
        QToolButton::paintEvent(event);
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPalette& colours = palette();
    QColor fill = themeColor(KelvorDesign::KelvorTheme::accent, colours);
    QColor ink = themeColor(KelvorDesign::KelvorTheme::onAccent, colours);
    // Disabled, the fill fades more than the lettering, so the text stays readable on it.
    if (!isEnabled()) {
        fill.setAlphaF(0.45);
        ink.setAlphaF(0.7);
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
    painter.setPen(ink);
    painter.setFont(font());
    // TextShowMnemonic reads "&" as a shortcut mark: "&Raw" shows as "Raw".
    painter.drawText(rect(), Qt::AlignCenter | Qt::TextShowMnemonic, text());
    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = rect().adjusted(2, 2, -2, -2);
        // Tells the style what the focus frame lies on, so it can pick a contrast to the accent.
        focus.backgroundColor = fill;
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
    }
}

} // namespace KelvorTrevix::ui
