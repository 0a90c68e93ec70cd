#include <KelvorTrevix/ui/shared/FieldBox.h>
#include <KelvorTrevix/ui/shared/ThemeColors.h>

#include <QAbstractScrollArea>
#include <QEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPaintEvent>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace KelvorTrevix::ui {

RoundedBox::RoundedBox(QWidget* content, qreal radius, qreal fillOpacity, QWidget* parent)
    : QWidget(parent)
    , m_content(content)
    , m_radius(radius)
    , m_fillOpacity(fillOpacity)
{
    auto* layout = new QVBoxLayout(this);
    // One pixel for the line, so the content never covers it.
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
    layout->addWidget(content);
    // The box grows the way its content does: a one-line field keeps its height.
    setSizePolicy(content->sizePolicy());
    if (auto* field = qobject_cast<QLineEdit*>(content))
        field->setFrame(false);
    if (auto* area = qobject_cast<QAbstractScrollArea*>(content))
        area->setFrameShape(QFrame::NoFrame);
    clearContentBackground();
}

void RoundedBox::clearContentBackground()
{
    // Only the fill role is set on the content: its text colours keep following the palette.
    QPalette clear = m_content->palette();
    clear.setColor(QPalette::Base, Qt::transparent);
    m_content->setPalette(clear);
    if (auto* area = qobject_cast<QAbstractScrollArea*>(m_content))
        area->viewport()->setAutoFillBackground(false);
}

void RoundedBox::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::PaletteChange)
        update();
    QWidget::changeEvent(event);
}

void RoundedBox::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    QColor fill = textBackgroundColor(palette());
    fill.setAlphaF(static_cast<float>(fill.alphaF() * m_fillOpacity));
    // Clear of the line and the corners the box is fill alone, and the rounded path costs far
    // more than a fill over a large area (a scrolled or retyped content): the path is drawn
    // only over the parts of the repaint that reach the line or a corner.
    const int corner = static_cast<int>(std::ceil(m_radius)) + 1;
    const QRegion inside = QRegion(rect().adjusted(1, corner, -1, -corner)) | QRegion(rect().adjusted(corner, 1, -corner, -1));
    // In bands of fewer rows than the painter hands to its worker threads: waking them for
    // each translucent fill of a large area costs more than the fill itself.
    constexpr int bandRows = 64;
    for (const QRect& part : event->region() & inside) {
        for (int top = part.top(); top <= part.bottom(); top += bandRows)
            painter.fillRect(QRect(part.left(), top, part.width(), std::min(bandRows, part.bottom() + 1 - top)), fill);
    }
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF outline = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(separatorColor(palette()), 1));
    painter.setBrush(fill);
    // One rectangle at a time: a plain rectangle is the clip the painter handles fastest.
    for (const QRect& part : event->region() - inside) {
        painter.setClipRect(part);
        painter.drawRoundedRect(outline, m_radius, m_radius);
    }
}

FieldBox::FieldBox(QWidget* field, QWidget* parent)
    : RoundedBox(field, 8, 1.0, parent)
{
}

CardBackground::CardBackground(QWidget* content, QWidget* parent)
    : RoundedBox(content, 6, 0.6, parent)
{
}

} // namespace KelvorTrevix::ui
