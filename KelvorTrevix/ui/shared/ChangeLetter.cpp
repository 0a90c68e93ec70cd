#include <KelvorTrevix/model/git/GitMarkTexts.h>
#include <KelvorTrevix/ui/shared/ChangeLetter.h>
#include <KelvorTrevix/ui/shared/ThemeColors.h>

#include <QPainter>

namespace KelvorTrevix::ui {

ChangeLetter::ChangeLetter(TrevixKit::GitChange::Kind kind, QWidget* parent)
    : QWidget(parent)
    , m_kind(kind)
{
    setFont(systemFont(10, QFont::Bold, true));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    describe();
}

void ChangeLetter::setKind(TrevixKit::GitChange::Kind kind)
{
    m_kind = kind;
    describe();
    update();
}

void ChangeLetter::describe()
{
    const auto look = changeLetterLook(m_kind);
    setObjectName(QString::fromStdString(look.identifier));
    setToolTip(QString::fromStdString(look.help));
    setAccessibleName(QString::fromStdString(look.help));
}

QString ChangeLetter::letter() const
{
    return QString::fromStdString(changeLetterLook(m_kind).letter);
}

void ChangeLetter::paintEvent(QPaintEvent*)
{
    const auto look = changeLetterLook(m_kind);
    QColor fill = shadeColor(look.fill, palette());
    fill.setAlphaF(static_cast<float>(fill.alphaF() * look.fillOpacity));
    const QRectF square((width() - 16) / 2.0, (height() - 16) / 2.0, 16, 16);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(square, 4, 4);
    painter.setPen(shadeColor(look.colour, palette()));
    painter.drawText(square, Qt::AlignCenter, QString::fromStdString(look.letter));
}

} // namespace KelvorTrevix::ui
