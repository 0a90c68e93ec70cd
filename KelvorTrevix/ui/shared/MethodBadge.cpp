#include <KelvorTrevix/model/shared/SharedViewTexts.h>
#include <KelvorTrevix/ui/shared/MethodBadge.h>
#include <KelvorTrevix/ui/shared/ThemeColors.h>
#include <design/Readable.h>

#include <QPainter>
#include <QStyle>

namespace KelvorTrevix::ui {

MethodBadge::MethodBadge(std::string method, std::optional<int> width, QWidget* parent)
    : QWidget(parent)
    , m_method(std::move(method))
    , m_width(width)
{
    setFont(systemFont(10, QFont::Bold, true));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(text());
}

void MethodBadge::setMethod(std::string method)
{
    m_method = std::move(method);
    setAccessibleName(text());
    updateGeometry();
    update();
}

QString MethodBadge::text() const
{
    return QString::fromStdString(methodAbbreviation(m_method));
}

QSize MethodBadge::sizeHint() const
{
    const QFontMetrics metrics = fontMetrics();
    // A little room for the bold glyphs' overhang, which the advance leaves out.
    return {m_width ? *m_width : metrics.horizontalAdvance(text()) + 1, metrics.height()};
}

void MethodBadge::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The method's colour, made to read on the window's surface and on the tab strip's canvas.
    painter.setPen(readableOnSurfaces(shadeColor(methodColor(m_method), palette()), palette()));
    // Only a badge given a width can be too narrow for its text.
    const QString shown = m_width ? fontMetrics().elidedText(text(), Qt::ElideRight, width()) : text();
    painter.drawText(rect(), int(QStyle::visualAlignment(layoutDirection(), Qt::AlignLeft | Qt::AlignVCenter)), shown);
}

} // namespace KelvorTrevix::ui
