/*
 * Recolours an existing icon by using its shape as a mask, so one image can serve different
 * palettes. Both public functions pair the icon with a rule from mode to colour and hand the two
 * to the same engine. When Qt asks for a drawing, the engine gets the colour from the rule, looks
 * for a finished pixmap with the same size, scale, state and colour, and draws one if none is
 * kept.
 */
#include <KelvorTrevix/ui/foundation/IconTint.h>

#include <QApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPalette>
#include <QPixmap>

#include <functional>
#include <utility>
#include <vector>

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
        // A painter without a device counts as scale 1. Otherwise the device's ratio goes into the
        // request, so a 16-unit icon at ratio 2 is asked for at 32 pixels.
        const qreal scale = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        painter->drawPixmap(rect, scaledPixmap(rect.size(), mode, state, scale));
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return scaledPixmap(size, mode, state, 1.0);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        const QColor colour = m_colour(mode);
        // The key holds the colour and not the mode: the base is asked for in Normal whatever the
        // mode, so the colour is all the mode changes. A new palette colour simply misses the old
        // entries.
        const Drawn key {size.width(), size.height(), scale, state, colour.rgba()};
        // A theme icon follows a change of theme.
        if (const QString theme = QIcon::themeName(); theme != m_drawnTheme) {
            m_drawn.clear();
            m_drawnTheme = theme;
        }
        for (const auto& [drawn, pixmap] : m_drawn) {
            if (drawn == key)
                return pixmap;
        }
        QPixmap shape = m_base.pixmap(size, scale, QIcon::Normal, state);
        if (shape.isNull())
            return shape;
        {
            QPainter painter(&shape);
            // SourceIn takes the new colour but multiplies it by the shape's alpha, so soft edges
            // survive and the background stays clear.
            painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
            painter.fillRect(QRect(QPoint(), shape.size()), colour);
        }
        // A few sizes and colours per symbol (normal, disabled, selected; a palette change):
        // kept until the list is full, then begun again.
        if (m_drawn.size() >= keptPixmaps)
            m_drawn.clear();
        m_drawn.emplace_back(key, shape);
        return shape;
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return m_base.actualSize(size, mode, state);
    }
    // The copy starts with no kept pixmaps and fills its own list.
    QIconEngine* clone() const override { return new TintEngine(m_base, m_colour, m_key); }
    QString key() const override { return m_key; }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override { return m_base.availableSizes(mode, state); }
    QString iconName() override { return m_base.name(); }

private:
    struct Drawn {
        int width;
        int height;
        qreal scale;
        QIcon::State state;
        QRgb colour;
        bool operator==(const Drawn&) const = default;
    };
    static constexpr std::size_t keptPixmaps = 8;

    QIcon m_base;
    Colour m_colour;
    QString m_key;
    std::vector<std::pair<Drawn, QPixmap>> m_drawn;
    QString m_drawnTheme;
};

} // namespace

QIcon tintedIcon(const QIcon& icon, const QColor& colour)
{
    if (icon.isNull())
        return icon;
    auto rule = [colour](QIcon::Mode mode) {
        QColor shown = colour;
        // Scales the colour's own alpha: opaque 1.0 becomes 0.45, and 0.5 becomes 0.225.
        if (mode == QIcon::Disabled)
            shown.setAlphaF(shown.alphaF() * 0.45f);
        return shown;
    };
    return QIcon(new TintEngine(icon, rule, QStringLiteral("KelvorFixedTintIcon")));
}

QIcon textTintedIcon(const QIcon& icon)
{
    auto rule = [](QIcon::Mode mode) {
        // Read inside the rule, not captured, so each request sees the current palette.
        // QIcon::Active falls through to the normal text colour.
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
