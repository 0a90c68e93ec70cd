/*
 * Draws one icon, centred at a fixed logical size, and recolours it during painting when a shade
 * is set. The setters only store a value and request a repaint; icon and colour are looked up
 * afresh each time.
 */
#include <KelvorTrevix/ui/foundation/Icons.h>
#include <KelvorTrevix/ui/shared/SymbolView.h>
#include <KelvorTrevix/ui/shared/ThemeColors.h>

#include <QPainter>

namespace KelvorTrevix::ui {

SymbolView::SymbolView(std::string symbol, int size, std::optional<KelvorDesign::Shade> shade, QWidget* parent)
    : QWidget(parent)
    , m_symbol(std::move(symbol))
    , m_size(size)
    , m_shade(shade)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void SymbolView::setSymbol(std::string symbol)
{
    m_symbol = std::move(symbol);
    update();
}

void SymbolView::setShade(std::optional<KelvorDesign::Shade> shade)
{
    m_shade = shade;
    update();
}

QSize SymbolView::sizeHint() const
{
    return {m_size, m_size};
}

void SymbolView::paintEvent(QPaintEvent*)
{
    const qreal ratio = devicePixelRatioF();
    QPixmap pixmap = Icons::icon(m_symbol).pixmap(QSize(m_size, m_size), ratio);
    if (pixmap.isNull())
        return;
    QPainter painter(this);
    // In a widget 20 wide, a symbol of 14 starts at (20 - 14) / 2 = 3.
    const QRect target((width() - m_size) / 2, (height() - m_size) / 2, m_size, m_size);
    if (!m_shade) {
        painter.drawPixmap(target, pixmap);
        return;
    }
    // Recolour the symbol's shape: the shade where the icon has ink, its alpha kept.
    QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    {
        // SourceIn replaces the colour and keeps the alpha. The inner scope ends this painter
        // before the image is drawn below.
        QPainter tint(&image);
        tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
        tint.fillRect(image.rect(), shadeColor(*m_shade, palette()));
    }
    painter.drawImage(target, image);
}

} // namespace KelvorTrevix::ui
