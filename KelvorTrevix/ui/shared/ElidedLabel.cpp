/*
 * Keeps the full text apart from the text QLabel shows, and cuts the shown one again whenever the
 * full text, the width or the font changes.
 */
#include <KelvorTrevix/ui/shared/ElidedLabel.h>

#include <QEvent>

namespace KelvorTrevix::ui {

ElidedLabel::ElidedLabel(const QString& text, QWidget* parent)
    : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    setFullText(text);
}

void ElidedLabel::setFullText(const QString& text)
{
    m_full = text;
    setToolTip(text);
    cut();
    updateGeometry();
}

QSize ElidedLabel::sizeHint() const
{
    // Measured on the full text: measured on the cut one, a label once narrowed would ask only for
    // its narrow width and not grow back.
    return {fontMetrics().horizontalAdvance(m_full) + 2, QLabel::sizeHint().height()};
}

QSize ElidedLabel::minimumSizeHint() const
{
    return {0, QLabel::minimumSizeHint().height()};
}

void ElidedLabel::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    cut();
}

void ElidedLabel::changeEvent(QEvent* event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        cut();
}

void ElidedLabel::cut()
{
    const QString shown = fontMetrics().elidedText(m_full, Qt::ElideRight, std::max(width(), 0));
    if (shown != text())
        setText(shown);
}

} // namespace KelvorTrevix::ui
