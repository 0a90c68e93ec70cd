#include <KelvorTrevix/ui/IconTint.h>

#include <QApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPalette>
#include <QPixmap>

#include <functional>

namespace KelvorTrevix::ui {
namespace {

// Draws the base icon as a mask filled, at paint time, with the colour its rule gives for the
// mode.
class TintEngine final : public QIconEngine {
public:
    using Colour = std::function<QColor(QIcon::Mode)>;

    TintEngine(QIcon base, Colour colour, QString key) : m_base(std::move(base)), m_colour(std::move(colour)), m_key(std::move(key)) {}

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
        QPainter painter(&shape);
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(QRect(QPoint(), shape.size()), m_colour(mode));
        return shape;
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return m_base.actualSize(size, mode, state);
    }
    QIconEngine* clone() const override { return new TintEngine(m_base, m_colour, m_key); }
    QString key() const override { return m_key; }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override { return m_base.availableSizes(mode, state); }
    QString iconName() override { return m_base.name(); }

private:
    QIcon m_base;
    Colour m_colour;
    QString m_key;
};

} // namespace

QIcon tintedIcon(const QIcon& icon, const QColor& colour)
{
    if (icon.isNull())
        return icon;
    auto rule = [colour](QIcon::Mode mode) {
        QColor shown = colour;
        if (mode == QIcon::Disabled)
            shown.setAlphaF(shown.alphaF() * 0.45f);
        return shown;
    };
    return QIcon(new TintEngine(icon, rule, QStringLiteral("KelvorFixedTintIcon")));
}

QIcon textTintedIcon(const QIcon& icon)
{
    auto rule = [](QIcon::Mode mode) {
        const QPalette palette = QApplication::palette();
        if (mode == QIcon::Disabled)
            return palette.color(QPalette::Disabled, QPalette::WindowText);
        if (mode == QIcon::Selected)
            return palette.color(QPalette::Active, QPalette::HighlightedText);
        return palette.color(QPalette::Active, QPalette::WindowText);
    };
    return QIcon(new TintEngine(icon, rule, QStringLiteral("KelvorTintedIcon")));
}

} // namespace KelvorTrevix::ui
