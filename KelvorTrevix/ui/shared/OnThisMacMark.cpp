/*
 * Sizes itself to one fixed text and draws it centred on a faint orange capsule. sizeHint() and
 * paintEvent() use the same font and text, so the margins added to the hint are the room left
 * around the letters.
 */
#include <KelvorTrevix/ui/shared/OnThisMacMark.h>
#include <KelvorTrevix/ui/shared/ThemeColors.h>
#include <design/Readable.h>

#include <QCoreApplication>
#include <QPainter>
#include <QPainterPath>

namespace KelvorTrevix::ui {

namespace {
constexpr int horizontalMargin = 6;
constexpr int verticalMargin = 2;
} // namespace

OnThisMacMark::OnThisMacMark(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("onThisMac"));
    setAccessibleName(text());
    setFont(systemFont(10, QFont::DemiBold));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setToolTip(QCoreApplication::translate(
        "OnThisMacMark", "A Collection v3 file has no place for this setting: it stays on this computer, and teammates don’t get it."));
    // Reads the tooltip back, so it has to come after the tooltip is set.
    setAccessibleDescription(toolTip());
}

QString OnThisMacMark::text() const
{
    return QCoreApplication::translate("OnThisMacMark", "On this computer");
}

QSize OnThisMacMark::sizeHint() const
{
    const QFontMetrics metrics(font());
    // A text 90 wide in a font 13 high gives a mark of 102 × 17.
    return {metrics.horizontalAdvance(text()) + 2 * horizontalMargin, metrics.height() + 2 * verticalMargin};
}

void OnThisMacMark::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor orange = shadeColor(KelvorDesign::Shade::orange, palette());
    QColor fill = orange;
    fill.setAlphaF(0.14f);
    // Half a pixel in on each side: a mark 17 high gets a capsule 16 high with a corner radius of
    // 8, which makes the ends half circles.
    const QRectF capsule = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);
    painter.fillPath(path, fill);
    // The text reads on the wash as it shows over the window: the orange, deepened (light) or
    // brightened (dark) just enough.
    const auto design = [](const QColor& colour) {
        return KelvorDesign::Color {static_cast<std::uint8_t>(colour.red()), static_cast<std::uint8_t>(colour.green()),
                                    static_cast<std::uint8_t>(colour.blue()), colour.alphaF()};
    };
    // The wash is mostly transparent, so it is laid over the window's colour first; the ink is
    // chosen against that result.
    const auto shown = KelvorDesign::over(design(fill), design(palette().color(QPalette::Window)).opacity(1.0));
    painter.setPen(qColor(KelvorDesign::markInk(design(orange), shown)));
    painter.setFont(font());
    painter.drawText(rect(), Qt::AlignCenter, text());
}

} // namespace KelvorTrevix::ui
