/*
 * Loads the application icon and paints it as a widget, either in its own colours or as one flat
 * shape in the accent. Each paint renders the SVG again into an off-screen image, so a change of
 * palette or screen density shows at the next repaint.
 */
#include <KelvorTrevix/ui/shared/AppMark.h>

#include <KelvorTrevix/ui/shared/ThemeColors.h>

#include <QPainter>
#include <QSvgRenderer>

namespace KelvorTrevix::ui {

namespace {
const QString builtInIcon = QStringLiteral(":/shell/kelvortrevix.svg");
const QString markShape = QStringLiteral(":/shell/kelvortrevix-mark.svg");
}

QIcon appIcon()
{
    return QIcon::fromTheme(QStringLiteral("com.kelvor.kelvortrevix"), QIcon(builtInIcon));
}

AppMark::AppMark(int side, bool tinted, QWidget* parent)
    : QWidget(parent)
    , m_side(side)
    , m_tinted(tinted)
{
    setFixedSize(side, side);
    setAccessibleName(QString());
    setFocusPolicy(Qt::NoFocus);
}

void AppMark::paintEvent(QPaintEvent*)
{
    QSvgRenderer renderer(m_tinted ? markShape : builtInIcon);
    const qreal ratio = devicePixelRatioF();
    // Sized in device pixels for a sharp result: side 24 at ratio 1.5 gives a 36 by 36 image.
    QImage image(QSize(m_side, m_side) * ratio, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter drawing(&image);
        renderer.render(&drawing);
        if (m_tinted) {
            // The mark is the icon's glyph alone, in the accent.
            drawing.setCompositionMode(QPainter::CompositionMode_SourceIn);
            // SourceIn keeps the fill only where the glyph already left alpha, so the render has
            // to come first.
            drawing.fillRect(image.rect(), shadeColor(KelvorDesign::Shade::accent, palette()));
        }
    }
    image.setDevicePixelRatio(ratio);
    QPainter painter(this);
    painter.drawImage(QPoint(0, 0), image);
}

} // namespace KelvorTrevix::ui
