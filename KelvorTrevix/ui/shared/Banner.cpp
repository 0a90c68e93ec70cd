/*
 * Shows a message on a rounded, tinted background, with a symbol at the left and a column of
 * content beside it. The style decides three things that have to agree: the symbol's shade, the
 * background wash and the colourState property. The first and last are set when the style is,
 * while the wash is looked up at each paint.
 */
#include <KelvorTrevix/ui/shared/Banner.h>
#include <KelvorTrevix/ui/shared/PlainLabel.h>
#include <KelvorTrevix/ui/shared/SymbolView.h>
#include <KelvorTrevix/ui/shared/ThemeColors.h>

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace KelvorTrevix::ui {

namespace {
constexpr int inset = 8;
constexpr int bannerSpacing = 8;
constexpr int contentSpacing = 6;
constexpr int bannerSymbolSize = 16;
constexpr qreal radius = 8;

KelvorDesign::Shade shadeOf(Banner::Style style)
{
    switch (style) {
    case Banner::Style::warn: return KelvorDesign::Shade::orange;
    case Banner::Style::bad: return KelvorDesign::Shade::red;
    case Banner::Style::ok: return KelvorDesign::Shade::green;
    }
    // Reached only by a value outside the three styles, which then looks like a warning.
    return KelvorDesign::Shade::orange;
}

QLabel* plainMessage(const QString& text)
{
    auto* label = plainLabel(text);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}
// A warning and an error differ by their wash above all (their symbols are close): the state its
// colour shows, for the checks that they look apart.
void nameColourState(QWidget* banner, Banner::Style style)
{
    banner->setProperty("colourState", style == Banner::Style::warn ? QStringLiteral("warn")
                                       : style == Banner::Style::bad ? QStringLiteral("bad")
                                                                     : QStringLiteral("ok"));
}
} // namespace

Banner::Banner(Style style, std::string symbol, QWidget* content, QWidget* parent)
    : QWidget(parent)
    , m_style(style)
{
    setObjectName(QStringLiteral("banner"));
    nameColourState(this, style);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(inset, inset, inset, inset);
    row->setSpacing(bannerSpacing);
    m_symbol = new SymbolView(std::move(symbol), bannerSymbolSize, shadeOf(style), this);
    row->addWidget(m_symbol, 0, Qt::AlignTop);
    m_column = new QVBoxLayout;
    m_column->setSpacing(contentSpacing);
    m_column->setContentsMargins(0, 0, 0, 0);
    row->addLayout(m_column, 1);
    // Only now does the column exist for addContent to fill.
    addContent(content);
    // Maximum makes the height hint an upper limit, so spare room in a tall layout does not
    // stretch the banner.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
}

Banner::Banner(Style style, std::string symbol, const QString& message, QWidget* parent)
    : Banner(style, std::move(symbol), plainMessage(message), parent)
{
    // The first item is the label that plainMessage made and the other constructor added, so the
    // cast holds. Parts added later go below it.
    m_message = static_cast<QLabel*>(m_column->itemAt(0)->widget());
}

// The banner takes ownership of the widget, which must not be null, and replaces its font with the
// callout font.
void Banner::addContent(QWidget* content)
{
    content->setParent(this);
    content->setFont(calloutFont());
    m_column->addWidget(content);
}

// Recolours the banner in place: from warn to bad, the symbol turns from orange to red and the
// property reads "bad". The symbol itself and the content stay as they were.
void Banner::setStyle(Style style)
{
    m_style = style;
    m_symbol->setShade(shadeOf(style));
    nameColourState(this, style);
    update();
}

void Banner::paintEvent(QPaintEvent*)
{
    const auto tone = m_style == Style::warn ? KelvorDesign::BannerTone::warn
                      : m_style == Style::bad ? KelvorDesign::BannerTone::bad
                                              : KelvorDesign::BannerTone::ok;
    // Asked for at each paint with the current palette, so a switch between light and dark needs
    // no stored colour to be renewed.
    const auto wash = KelvorDesign::bannerWash(tone, appearanceOf(palette()));
    QColor fill(wash.red, wash.green, wash.blue);
    fill.setAlphaF(static_cast<float>(wash.alpha));
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(QRectF(rect()), radius, radius);
}

} // namespace KelvorTrevix::ui
