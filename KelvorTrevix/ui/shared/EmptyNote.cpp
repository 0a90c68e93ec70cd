#include <KelvorTrevix/ui/shared/EmptyNote.h>
#include <KelvorTrevix/ui/shared/PlainLabel.h>
#include <KelvorTrevix/ui/shared/SymbolView.h>
#include <KelvorTrevix/ui/shared/ThemeColors.h>

#include <QEvent>
#include <QResizeEvent>

#include <algorithm>
#include <QLabel>
#include <QVBoxLayout>

namespace KelvorTrevix::ui {

namespace {
constexpr int spacing = 8;
constexpr int padding = 16;
constexpr int symbolSize = 36;
constexpr int messageWidth = 360;

QLabel* noteLabel(const QString& text, const QFont& font, QWidget* parent)
{
    auto* label = plainLabel(text, parent);
    label->setFont(font);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    return label;
}
} // namespace

EmptyNote::EmptyNote(std::string symbol, QString title, std::optional<QString> message, QWidget* parent)
    : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto* column = new QVBoxLayout(this);
    // The message's width follows the note's (fitMessage), so it never holds the pane wide.
    column->setSizeConstraint(QLayout::SetNoConstraint);
    column->setContentsMargins(padding, padding, padding, padding);
    column->setSpacing(spacing);
    column->addStretch(1);

    m_symbol = new SymbolView(std::move(symbol), symbolSize, KelvorDesign::Shade::tertiary, this);
    column->addWidget(m_symbol, 0, Qt::AlignHCenter);

    m_title = noteLabel(title, headlineFont(), this);
    m_title->setObjectName(QStringLiteral("emptyNote.title"));
    column->addWidget(m_title, 0, Qt::AlignHCenter);

    if (message) {
        m_message = noteLabel(*message, calloutFont(), this);
        m_message->setObjectName(QStringLiteral("emptyNote.message"));
        m_message->setWordWrap(true);
        m_message->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        m_message->setTextInteractionFlags(Qt::TextSelectableByMouse);
        column->addWidget(m_message, 0, Qt::AlignHCenter);
    }
    column->addStretch(1);
    applyColours();
    fitMessage(messageWidth + 2 * padding);
}

QSize EmptyNote::minimumSizeHint() const
{
    return {0, QWidget::minimumSizeHint().height()};
}

void EmptyNote::resizeEvent(QResizeEvent* event)
{
    fitMessage(width());
    QWidget::resizeEvent(event);
}

void EmptyNote::fitMessage(int available)
{
    // A centred, wrapped label in a column gets no height for its width from the layout, so
    // the message is given both: at most 360 wide, and as tall as its lines need.
    if (!m_message)
        return;
    const int natural = m_message->fontMetrics().horizontalAdvance(m_message->text()) + 2;
    const int lineWidth = std::max(1, std::min({messageWidth, available - 2 * padding, natural}));
    if (m_message->width() == lineWidth && m_message->height() == m_message->heightForWidth(lineWidth))
        return;
    // The width first: a selectable label answers for the width it is laid out at.
    m_message->setFixedWidth(lineWidth);
    m_message->setFixedHeight(m_message->heightForWidth(lineWidth));
}

void EmptyNote::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::PaletteChange)
        applyColours();
    QWidget::changeEvent(event);
}

void EmptyNote::applyColours()
{
    const QColor secondary = shadeColor(KelvorDesign::Shade::secondary, palette());
    for (QLabel* label : {m_title, m_message}) {
        if (!label)
            continue;
        QPalette colours = label->palette();
        colours.setColor(QPalette::WindowText, secondary);
        label->setPalette(colours);
    }
}

} // namespace KelvorTrevix::ui
