#include <KelvorTrevix/ui/IconTint.h>

#include <QIconEngine>
#include <QPainter>
#include <QPixmap>

namespace KelvorTrevix::ui {
namespace {

class FixedTintEngine final : public QIconEngine {
public:
    FixedTintEngine(QIcon base, QColor colour) : m_base(std::move(base)), m_colour(colour) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        const qreal scale = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        painter->drawPixmap(rect, scaledPixmap(rect.size(), mode, state, scale));
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return scaledPixmap(size, mode, state, 1.0);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        QPixmap shape = m_base.pixmap(size, scale, QIcon::Normal, state);
        if (shape.isNull())
            return shape;
        QColor colour = m_colour;
        if (mode == QIcon::Disabled)
            colour.setAlphaF(colour.alphaF() * 0.45f);
        QPainter painter(&shape);
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(QRect(QPoint(), shape.size()), colour);
        return shape;
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return m_base.actualSize(size, mode, state);
    }
    QIconEngine* clone() const override { return new FixedTintEngine(m_base, m_colour); }
    QString key() const override { return QStringLiteral("KelvorFixedTintIcon"); }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override { return m_base.availableSizes(mode, state); }
    QString iconName() override { return m_base.name(); }

private:
    QIcon m_base;
    QColor m_colour;
};

} // namespace

QIcon tintedIcon(const QIcon& icon, const QColor& colour)
{
    if (icon.isNull())
        return icon;
    return QIcon(new FixedTintEngine(icon, colour));
}

} // namespace KelvorTrevix::ui
