/*
 * Draws a count as centred text on an accent-coloured capsule and reports that text for
 * inspection. Measuring, painting and reporting all start from text() and capsule(), so what
 * paintedTexts() returns matches what paintEvent() draws. The capsule takes its size from
 * sizeHint(), not from the widget, and so keeps its shape when a layout gives other room.
 */
#include <KelvorTrevix/model/shared/SharedViewTexts.h>
#include <KelvorTrevix/ui/shared/CountBadge.h>
#include <KelvorTrevix/ui/shared/ThemeColors.h>
#include <design/KelvorTheme.h>

#include <QPainter>

namespace KelvorTrevix::ui {

namespace {
constexpr int minimumSide = 14;
constexpr int countPadding = 4;
} // namespace

CountBadge::CountBadge(std::int64_t count, QWidget* parent)
    : QWidget(parent)
    , m_count(count)
{
    setFont(systemFont(9, QFont::DemiBold));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(text());
}

void CountBadge::setCount(std::int64_t count)
{
    m_count = count;
    setAccessibleName(text());
    // The hint depends on the digits shown, so the layout is told; update() is still needed, as a
    // new count of equal width changes no geometry.
    updateGeometry();
    update();
}

QString CountBadge::text() const
{
    return QString::fromStdString(countBadgeText(m_count));
}

QSize CountBadge::sizeHint() const
{
    const QFontMetrics metrics(font());
    // With a text 20 wide the capsule is 20 + 2 * 4 = 28; with one 5 wide the sum is 13 and the
    // minimum of 14 applies.
    return {std::max(minimumSide, metrics.horizontalAdvance(text()) + 2 * countPadding),
            std::max(minimumSide, metrics.height())};
}

QRect CountBadge::capsule() const
{
    const QSize size = sizeHint();
    return {QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size};
}

std::vector<KelvorDesign::PlacedText> CountBadge::paintedTexts() const
{
    const std::string shown = text().toStdString();
    const QRect box = capsule();
    const QFontInfo info(font());
    return {{shown, shown, double(QFontMetricsF(font()).horizontalAdvance(text())), double(box.width()), {},
             KelvorDesign::TextBox{box.x(), box.y(), box.width(), box.height(), double(info.pixelSize()), info.bold()}}};
}

void CountBadge::paintEvent(QPaintEvent*)
{
    const QRectF capsule = this->capsule();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(themeColor(KelvorDesign::KelvorTheme::accent, palette()));
    painter.drawRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);
    // The theme's colour for text on the accent: white would fade on the dark palette's light accent.
    painter.setPen(themeColor(KelvorDesign::KelvorTheme::onAccent, palette()));
    painter.drawText(capsule, Qt::AlignCenter, text());
}

} // namespace KelvorTrevix::ui
