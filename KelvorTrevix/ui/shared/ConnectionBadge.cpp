/*
 * Draws a connection kind as an outlined tag, both as a widget and, through the static paint(),
 * into rows painted by others. Text, colour and help come from connectionBadgeLook() for the kind;
 * only the tooltip and accessible name are stored, so describe() must run again whenever the kind
 * changes. Measuring and drawing share tagFont() and tagSize(), which keeps the frame and its text
 * in step.
 */
#include <KelvorTrevix/model/shared/SharedViewTexts.h>
#include <KelvorTrevix/ui/shared/ConnectionBadge.h>
#include <KelvorTrevix/ui/shared/ThemeColors.h>

#include <QPainter>
#include <QStyle>
#include <QPainterPath>

namespace KelvorTrevix::ui {

namespace {
constexpr int horizontalPadding = 3;
constexpr int verticalPadding = 1;
constexpr qreal cornerRadius = 3;
} // namespace

ConnectionBadge::ConnectionBadge(TrevixKit::ConnectionKind kind, std::optional<int> width, QWidget* parent)
    : QWidget(parent)
    , m_kind(kind)
    , m_width(width)
{
    setFont(tagFont());
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    describe();
}

void ConnectionBadge::setKind(TrevixKit::ConnectionKind kind)
{
    m_kind = kind;
    describe();
    // Another kind can have a text of another width, so the layout has to ask sizeHint() again;
    // update() alone would repaint in the old size.
    updateGeometry();
    update();
}

void ConnectionBadge::describe()
{
    const auto look = connectionBadgeLook(m_kind);
    setToolTip(QString::fromStdString(look.help));
    setAccessibleName(QString::fromStdString(look.help));
}

QString ConnectionBadge::text() const
{
    return QString::fromStdString(connectionBadgeLook(m_kind).text);
}

QFont ConnectionBadge::tagFont()
{
    return systemFont(9, QFont::Bold, true);
}

QSize ConnectionBadge::tagSize(const QString& text)
{
    const QFontMetrics metrics(tagFont());
    return {metrics.horizontalAdvance(text) + 2 * horizontalPadding, metrics.height() + 2 * verticalPadding};
}

QSize ConnectionBadge::sizeHint() const
{
    const QSize tag = tagSize(text());
    // The given width is a minimum: with 40, a tag of 26 gets 40, while one of 50 gets 50 and
    // isn't cut.
    return {m_width ? std::max(*m_width, tag.width()) : tag.width(), tag.height()};
}

int ConnectionBadge::paint(QPainter& painter, const QRect& room, TrevixKit::ConnectionKind kind, const QColor& colour,
                           Qt::LayoutDirection direction)
{
    const QString text = QString::fromStdString(connectionBadgeLook(kind).text);
    const QSize tag = tagSize(text);
    QRect frame(QPoint(room.left(), room.top() + (room.height() - tag.height()) / 2), tag);
    // The frame was placed for left-to-right; in a right-to-left layout this mirrors it within the
    // room, so a 26-pixel tag in a room of 100 starts at 74.
    frame = QStyle::visualRect(direction, room, frame);

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The outline lies inside the tag's edge: a 1-pixel pen centred half a pixel in.
    painter.setPen(QPen(colour, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(frame).adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius, cornerRadius);
    painter.setFont(tagFont());
    painter.setPen(colour);
    painter.drawText(frame, Qt::AlignCenter, text);
    painter.restore();
    return tag.width();
}

void ConnectionBadge::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paint(painter, rect(), m_kind, shadeColor(connectionBadgeLook(m_kind).colour, palette()), layoutDirection());
}

} // namespace KelvorTrevix::ui
