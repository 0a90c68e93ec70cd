/*
 * Builds a small fixed-size card for one variable and paints its rounded box. The constructor does
 * nearly all the work: it copies the card, creates the labels its state calls for, then measures
 * their text to fix the width and, from that, the height. Long plain values are first cut to a few
 * lines, so the measuring sees the text as it will be shown. Labels that a state doesn't need stay
 * null, and the measuring allows for that. Painting draws only the background and outline; the
 * child labels draw themselves on top.
 */
#include <KelvorTrevix/ui/shared/VariableCard.h>
#include <KelvorTrevix/ui/shared/PlainLabel.h>
#include <KelvorTrevix/ui/shared/ThemeColors.h>

#include <QHBoxLayout>
#include <algorithm>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <QVBoxLayout>

namespace KelvorTrevix::ui {

using KelvorDesign::Shade;

namespace {

// Used for the layout's margins and again in the width sums below, so both change together.
constexpr int margin = 12;
constexpr int valueLines = 4;

// Changes a copy of the label's palette and sets it back, so the other colour roles stay as they
// were.
void colour(QLabel* label, const QColor& colour)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
}

// A long value on at most four lines, its middle cut with an ellipsis: the first lines as
// they wrap, then the last line taken from the end of the value.
QString fittedValue(const QString& value, const QFont& font, int width)
{
    const QFontMetrics metrics(font);
    QTextLayout layout(value, font);
    layout.beginLayout();
    std::vector<std::pair<int, int>> lines;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // The width must be set before the line is read: it decides how much text the line takes.
        line.setLineWidth(width);
        lines.emplace_back(line.textStart(), line.textLength());
    }
    layout.endLayout();
    // A value that fits is returned uncut, and the label wraps it itself.
    if (static_cast<int>(lines.size()) <= valueLines)
        return value;
    QStringList shown;
    for (int index = 0; index < valueLines - 1; ++index)
        shown << value.mid(lines[index].first, lines[index].second).trimmed();
    // The last line ends with the value's own end, after an ellipsis.
    QString tail;
    // Grows the tail backwards from the value's end, one UTF-16 unit at a time, and keeps the last
    // candidate that fits beside the ellipsis. With ten wrapped lines, the first three show, then
    // this tail; what lies between is dropped.
    for (int at = value.size() - 1; at >= 0; --at) {
        const QString candidate = QStringLiteral("…") + value.mid(at);
        if (metrics.horizontalAdvance(candidate) > width)
            break;
        tail = candidate;
    }
    shown << tail;
    return shown.join(QLatin1Char('\n'));
}

} // namespace

VariableCard::VariableCard(const KelvorTrevix::VariableCard& card, QWidget* parent)
    : QFrame(parent)
    , m_card(card)
    , m_name(plainLabel(QString::fromStdString(card.name)))
{
    setObjectName(QStringLiteral("variable.card"));
    // Leaves the corners outside the rounded box see-through when the card is a window of its own.
    setAttribute(Qt::WA_TranslucentBackground);
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(margin, margin, margin, margin);
    stack->setSpacing(6);

    const QFont body = systemFont(13);
    const QFont code = systemFont(13, QFont::Normal, true);
    auto* header = new QHBoxLayout;
    header->setSpacing(10);
    m_name->setFont(systemFont(13, QFont::DemiBold, true));
    m_name->setObjectName(QStringLiteral("variable.card.name"));
    header->addWidget(m_name);
    header->addStretch(1);
    if (const auto source = card.sourceText()) {
        m_source = plainLabel(QString::fromStdString(*source));
        m_source->setObjectName(QStringLiteral("variable.card.source"));
        QFont badge = captionFont();
        badge.setWeight(QFont::Medium);
        m_source->setFont(badge);
        colour(m_source, shadeColor(Shade::secondary, palette()));
        QColor fill = palette().color(QPalette::Text);
        fill.setAlphaF(0.1f);
        m_source->setStyleSheet(QStringLiteral("QLabel { background: %1; border-radius: 8px; padding: 2px 6px; }")
                                    .arg(fill.name(QColor::HexArgb)));
        header->addWidget(m_source);
    }
    stack->addLayout(header);

    // 380 - 2 * 12 = 356 pixels, the most a line of the detail may take.
    const int textWidth = maximumCardWidth - 2 * margin;
    // Makes the detail label and keeps it in m_detail, but leaves adding it to a layout to the
    // caller, since a secret puts it in a row beside the mask.
    const auto detail = [&](const QString& text, const QFont& font, const QColor& shade) {
        m_detail = plainLabel(text);
        m_detail->setObjectName(QStringLiteral("variable.card.detail"));
        m_detail->setFont(font);
        m_detail->setWordWrap(true);
        m_detail->setMaximumWidth(textWidth);
        colour(m_detail, shade);
    };
    const QColor secondary = shadeColor(Shade::secondary, palette());
    using State = KelvorTrevix::VariableCard::State;
    if (card.state == State::secret) {
        auto* row = new QHBoxLayout;
        row->setSpacing(6);
        m_mask = plainLabel(QString::fromStdString(card.detailText()));
        m_mask->setObjectName(QStringLiteral("variable.card.mask"));
        m_mask->setFont(code);
        row->addWidget(m_mask);
        detail(QString::fromStdString(card.stateText()), captionFont(), secondary);
        m_detail->setWordWrap(false);   // short: it stays on the mask's line
        row->addWidget(m_detail);
        row->addStretch(1);
        stack->addLayout(row);
    } else if (card.state == State::generated) {
        detail(QString::fromStdString(card.stateText()), calloutFont(), secondary);
        stack->addWidget(m_detail);
    } else if (card.state == State::missing) {
        detail(QString::fromStdString(card.detailText()), calloutFont(), shadeColor(Shade::red, palette()));
        stack->addWidget(m_detail);
    } else {
        const auto& value = card.value;
        if (value.empty()) {
            detail(QString::fromStdString(card.stateText()), calloutFont(), secondary);
        } else {
            // Cut with the same font and width the label gets, so the line breaks chosen here
            // match those on screen.
            detail(fittedValue(QString::fromStdString(value), code, textWidth), code, palette().color(QPalette::Text));
            m_detail->setToolTip(QString());
        }
        stack->addWidget(m_detail);
    }
    // Assistive tools read the card as one element; a secret's value is never part of it.
    setAccessibleName(m_name->text());
    setAccessibleDescription(QString::fromStdString(card.stateText())
                             + (card.sourceText() ? QStringLiteral(" (") + QString::fromStdString(*card.sourceText()) + QStringLiteral(")")
                                                  : QString()));
    // As wide as the content on one line, between the two limits; as tall as it then wraps.
    const auto natural = [](const QLabel* label) {
        if (!label)
            return 0;
        int widest = 0;
        for (const QString& line : label->text().split(QLatin1Char('\n')))
            widest = std::max(widest, label->fontMetrics().horizontalAdvance(line));
        return widest + 2;
    };
    // The 10 here and the 6 below repeat the spacings of the header and the mask's row, and must
    // follow them. The badge is measured by its size hint, which includes its padding.
    const int headerWidth = natural(m_name) + (m_source ? 10 + m_source->sizeHint().width() : 0);
    const int detailWidth = (m_mask ? natural(m_mask) + 6 : 0) + natural(m_detail);
    // A content width of 100 gives 124 and is raised to 220; one of 400 gives 424 and is held at
    // 380, where the detail wraps.
    const int width = std::clamp(std::max(headerWidth, detailWidth) + 2 * margin, minimumCardWidth, maximumCardWidth);
    setFixedWidth(width);
    // Comes after the width is known, because wrapped text grows taller as the card gets narrower.
    setFixedHeight(stack->hasHeightForWidth() ? stack->totalHeightForWidth(width) : stack->totalSizeHint().height());
}

void VariableCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half a pixel inwards, so the one-pixel outline falls on whole pixels and isn't clipped at
    // the widget's edge.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(box, 8, 8);
    painter.fillPath(path, palette().color(QPalette::Window));
    painter.setPen(separatorColor(palette()));
    painter.drawPath(path);
}

} // namespace KelvorTrevix::ui
