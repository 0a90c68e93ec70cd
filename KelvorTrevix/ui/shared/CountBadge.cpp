#include <KelvorTrevix/model/shared/SharedViewTexts.h>
#include <KelvorTrevix/ui/shared/CountBadge.h>
#include <KelvorTrevix/ui/shared/ThemeColors.h>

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
    return {std::max(minimumSide, metrics.horizontalAdvance(text()) + 2 * countPadding),
            std::max(minimumSide, metrics.height())};
}

void CountBadge::paintEvent(QPaintEvent*)
{
    const QSize size = sizeHint();
    const QRectF capsule(QPointF((width() - size.width()) / 2.0, (height() - size.height()) / 2.0), size);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(shadeColor(KelvorDesign::Shade::accent, palette()));
    painter.drawRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);
    painter.setPen(shadeColor(KelvorDesign::Shade::white, palette()));
    painter.drawText(capsule, Qt::AlignCenter, text());
}

} // namespace KelvorTrevix::ui
