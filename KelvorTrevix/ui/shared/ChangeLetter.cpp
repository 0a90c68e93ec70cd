#include <KelvorTrevix/model/git/GitMarkTexts.h>
#include <KelvorTrevix/ui/shared/ChangeLetter.h>
#include <KelvorTrevix/ui/shared/ThemeColors.h>
#include <design/Readable.h>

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

void ChangeLetter::setBackdrop(const QColor& wash)
{
    m_backdrop = wash;
    update();
}

void ChangeLetter::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QColor window = palette().color(QPalette::Window);
    const qreal cover = m_backdrop.alphaF();
    const QColor under = QColor::fromRgbF(m_backdrop.redF() * cover + window.redF() * (1 - cover),
                                          m_backdrop.greenF() * cover + window.greenF() * (1 - cover),
                                          m_backdrop.blueF() * cover + window.blueF() * (1 - cover));
    // On whole pixels: a letter's strokes land on the pixel grid and keep their full ink.
    paintChangeLetter(&painter, QRectF((width() - 16) / 2, (height() - 16) / 2, 16, 16), m_kind, palette(), under);
}

void paintChangeLetter(QPainter* painter, const QRectF& square, TrevixKit::GitChange::Kind kind, const QPalette& palette, const QColor& under)
{
    const auto look = changeLetterLook(kind);
    const auto design = [](const QColor& colour) {
        return KelvorDesign::Color {static_cast<std::uint8_t>(colour.red()), static_cast<std::uint8_t>(colour.green()),
                                    static_cast<std::uint8_t>(colour.blue()), colour.alphaF()};
    };
    QColor fill = shadeColor(look.fill, palette);
    fill.setAlphaF(static_cast<float>(fill.alphaF() * look.fillOpacity));
    // The letter reads on its square as it shows: its colour, deepened (or brightened) just
    // enough, or the dark or white ink on a solid square.
    const auto shown = KelvorDesign::over(design(fill), design(under).opacity(1.0));
    const QColor ink = qColor(KelvorDesign::markInk(design(shadeColor(look.colour, palette)), shown));
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(fill);
    painter->drawRoundedRect(square, 4, 4);
    painter->setPen(ink);
    // A lone "!" is a thin stroke: drawn heavier and larger than the letters, so it keeps its ink.
    painter->setFont(look.fillOpacity >= 1 ? systemFont(12, QFont::Black) : systemFont(10, QFont::Bold, true));
    painter->drawText(square, Qt::AlignCenter, QString::fromStdString(look.letter));
    painter->restore();
}

} // namespace KelvorTrevix::ui
