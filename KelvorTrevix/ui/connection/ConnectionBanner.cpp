/*
 * Shows a connection's state as a rounded, tinted banner: a symbol, a title, an optional detail
 * and, when a handshake response came with it, that response's headers and body in a scroll area.
 * The banner builds all of this once, in its constructor, and painting only adds the wash behind
 * it. Heights are worked out from the inside: the body's text box measures its wrapped text up to
 * a line limit, and the scroll area limits the whole response to 200 pixels. Both tell their
 * layout when they are resized, because a new width wraps the text differently and so changes the
 * height.
 */
#include <KelvorTrevix/ui/connection/ConnectionBanner.h>
#include <KelvorTrevix/ui/foundation/PlainToolTip.h>
#include <KelvorTrevix/ui/foundation/QtString.h>
#include <KelvorTrevix/ui/shared/ConnectionLabels.h>
#include <KelvorTrevix/ui/shared/FieldBox.h>
#include <KelvorTrevix/ui/shared/SymbolView.h>
#include <KelvorTrevix/ui/shared/ThemeColors.h>
#include <design/Readable.h>

#include <QAbstractTextDocumentLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextDocument>
#include <QVBoxLayout>

#include <cmath>

namespace KelvorTrevix::ui {

namespace {

// A label holding at most `lines` lines of its font.
void capLines(QLabel* label, int lines)
{
    // Reads the font the label has at this moment, so call it after setFont. With a line spacing
    // of 16, three lines give 16 * 3 + 2 = 50 pixels; text beyond that is cut off.
    label->setMaximumHeight(label->fontMetrics().lineSpacing() * lines + 2);
}

} // namespace

// ---- LogTextBox ----

LogTextBox::LogTextBox(const QString& text, int maxLines, QWidget* parent)
    : QTextEdit(parent)
    , m_maxLines(maxLines)
{
    setReadOnly(true);
    setAcceptRichText(false);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setFrameShape(QFrame::NoFrame);
    setLineWrapMode(QTextEdit::WidgetWidth);
    // There is no horizontal scroll bar, so a long run without spaces, such as a token, has to
    // break inside a word to stay readable.
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setFont(systemFont(12, QFont::Normal, true));
    // This margin lies above and below the text, and is the 16 added in heightForWidth and
    // minimumSizeHint; change them together.
    document()->setDocumentMargin(8);
    setPlainText(text);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Without this flag the layout would not ask heightForWidth and would go by the size hint
    // alone.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    viewport()->setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("QTextEdit { background: transparent; }"));
}

int LogTextBox::heightForWidth(int width) const
{
    // The height of the laid-out text at that width, capped at the line limit.
    QTextDocument* measured = document()->clone();
    measured->setDefaultFont(font());
    // The floor of 20 keeps the text width positive when the box is squeezed to almost nothing.
    measured->setTextWidth(std::max(width - 2 * frameWidth(), 20));
    const int content = static_cast<int>(std::ceil(measured->size().height()));
    delete measured;
    // With a line spacing of 15 and a limit of 20 lines the cap is 15 * 20 + 16 = 316: text 400
    // high gets 316 and scrolls, while text 100 high gets just its 100.
    const int cap = fontMetrics().lineSpacing() * m_maxLines + 16;
    return std::min(content, cap) + 2 * frameWidth();
}

QSize LogTextBox::sizeHint() const
{
    const int width = this->width() > 0 ? this->width() : 400;
    return {width, heightForWidth(width)};
}

QSize LogTextBox::minimumSizeHint() const
{
    return {60, fontMetrics().lineSpacing() + 16};
}

void LogTextBox::resizeEvent(QResizeEvent* event)
{
    QTextEdit::resizeEvent(event);
    // The new width may wrap the text into more or fewer lines, so the layout is told to ask for
    // the height again.
    updateGeometry();
}

// ---- HandshakeResponseView ----

HandshakeResponseView::HandshakeResponseView(const TrevixKit::HandshakeResponse& response, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("connection.handshakeResponse"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto* grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(2);
    const QFont mono = systemFont(10, QFont::Normal, true);
    int row = 0;
    // One row for each header, in the order of the response; a name that occurs twice gets two
    // rows.
    for (const auto& header : response.headers) {
        auto* name = plainLabel(exactText(header.name), this);
        name->setFont(mono);
        setSecondary(name);
        name->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        auto* value = plainLabel(exactText(header.value), this);
        value->setFont(mono);
        value->setWordWrap(true);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        value->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        capLines(value, 3);
        grid->addWidget(name, row, 0, Qt::AlignLeft | Qt::AlignTop);
        grid->addWidget(value, row, 1, Qt::AlignTop);
        // The labels are kept in step with the grid, so an index into either list is also the row
        // that headerName and headerValue take.
        m_names.push_back(name);
        m_values.push_back(value);
        ++row;
    }
    grid->setColumnStretch(1, 1);
    column->addLayout(grid);
    // A response without a body leaves m_body as it was and adds no card under the headers.
    if (response.body) {
        m_body = new LogTextBox(qString(handshakeBodyText(*response.body)), 20);
        m_body->setObjectName(QStringLiteral("connection.refusalBody"));
        column->addWidget(new CardBackground(m_body, this));
    }
}

QLabel* HandshakeResponseView::headerName(int row) const
{
    // The range is checked before the cast, as a negative row would turn into a huge index.
    // Outside the range the result is null.
    return row >= 0 && row < headerCount() ? m_names[static_cast<std::size_t>(row)] : nullptr;
}

QLabel* HandshakeResponseView::headerValue(int row) const
{
    return row >= 0 && row < headerCount() ? m_values[static_cast<std::size_t>(row)] : nullptr;
}

// ---- ConnectionBanner ----

namespace {

// A scroll area as tall as its content, never taller than `cap`.
class CappedScroll : public QScrollArea {
public:
    CappedScroll(int cap, QWidget* parent)
        : QScrollArea(parent)
        , m_cap(cap)
    {
    }
    QSize sizeHint() const override
    {
        // Before a widget is set the content height counts as 0. Content that wraps is measured at
        // the viewport's width, or at 400 while that is still 0; other content gives its size
        // hint. Content 350 high under a cap of 200 makes the area 200 and scrolls.
        const QWidget* content = widget();
        const int w = viewport()->width() > 0 ? viewport()->width() : 400;
        const int h = content ? (content->hasHeightForWidth() ? content->heightForWidth(w) : content->sizeHint().height()) : 0;
        return {QScrollArea::sizeHint().width(), std::min(h + 2 * frameWidth(), m_cap)};
    }
    // Lets the area shrink to 40 pixels, or to its content's height when that is less, so a short
    // response does not hold empty space.
    QSize minimumSizeHint() const override { return {40, std::min(sizeHint().height(), 40)}; }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QScrollArea::resizeEvent(event);
        updateGeometry();
    }

private:
    int m_cap;
};

} // namespace

ConnectionBanner::ConnectionBanner(const LogBanner& banner, QWidget* parent)
    : QWidget(parent)
    , m_banner(banner)
{
    setObjectName(QStringLiteral("connection.banner"));
    // Its colour tells a reconnect under way from an ending at a glance: the state, for the checks.
    setProperty("colourState", banner.colour == KelvorDesign::Shade::orange ? QStringLiteral("reconnecting") : QStringLiteral("ended"));
    auto* outer = new QHBoxLayout(this);
    // 16 and 8 outside the rounded box, 10 inside it.
    outer->setContentsMargins(26, 18, 26, 18);
    outer->setSpacing(8);
    outer->setAlignment(Qt::AlignTop);
    auto* symbol = new SymbolView(banner.symbol, 16, banner.colour, this);
    outer->addWidget(symbol, 0, Qt::AlignTop);
    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    m_title = plainLabel(qString(banner.title), this);
    m_title->setObjectName(QStringLiteral("connection.banner.title"));
    m_title->setFont(systemFont(13, QFont::DemiBold));
    m_title->setWordWrap(true);
    // Follows setFont, since the cap is worked out from the label's font.
    capLines(m_title, 2);
    column->addWidget(m_title);
    if (banner.detail) {
        m_detail = plainLabel(qString(*banner.detail), this);
        m_detail->setObjectName(QStringLiteral("connection.banner.detail"));
        m_detail->setFont(calloutFont());
        m_detail->setWordWrap(true);
        setSecondary(m_detail);
        capLines(m_detail, 2);
        column->addWidget(m_detail);
    }
    if (banner.response) {
        m_scroll = new CappedScroll(200, this);
        m_scroll->setFrameShape(QFrame::NoFrame);
        // Keeps the response as wide as the viewport, so long header values wrap instead of
        // running off to the side, where no scroll bar would reach them.
        m_scroll->setWidgetResizable(true);
        m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_scroll->setStyleSheet(QStringLiteral("QScrollArea, #qt_scrollarea_viewport, #qt_scrollarea_viewport > QWidget { background: transparent; }"));
        m_response = new HandshakeResponseView(*banner.response);
        m_scroll->setWidget(m_response);
        column->addSpacing(4);
        column->addWidget(m_scroll);
    }
    outer->addLayout(column, 1);
    // A title "Closed" with the detail "Timed out" is read as "Closed. Timed out"; without a
    // detail it is the title alone.
    setAccessibleName(qString(banner.title) + (banner.detail ? QStringLiteral(". ") + qString(*banner.detail) : QString()));
}

void ConnectionBanner::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A reconnect's wash and an ending's look apart (their orange and red symbols are close).
    const QColor fill = qColor(KelvorDesign::stateWash(m_banner.colour, appearanceOf(palette())));
    QPainterPath path;
    // These insets are the outer part of the layout's margins: 26 - 16 and 18 - 8 both leave 10
    // between the box's edge and the content. Changing one without the other moves the content off
    // centre in the box.
    path.addRoundedRect(QRectF(rect()).adjusted(16, 8, -16, -8), 8, 8);
    painter.fillPath(path, fill);
}

} // namespace KelvorTrevix::ui
