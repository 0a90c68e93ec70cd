/*
 * Shows a connection tab's state as one line: a spinner or a dot beside a text cut to fit. Model
 * changes, a palette change, becoming visible and a one-second timer all lead to refresh(), which
 * composes the line with connectionStatusLine() and touches the widgets only when something shown
 * would differ. The tab is held weakly, so a refresh after its end leaves the last line standing.
 * This timer and the spinner's own run only while their widget is visible.
 */
#include <KelvorTrevix/model/connection/ConnectionTab.h>
#include <KelvorTrevix/ui/foundation/Observe.h>
#include <KelvorTrevix/ui/shared/ConnectionStatusView.h>
#include <KelvorTrevix/ui/shared/LiveDot.h>
#include <KelvorTrevix/ui/shared/ThemeColors.h>

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QTimer>

namespace KelvorTrevix::ui {

namespace {

// The closed text gets at most this width; the tooltip keeps the whole sentence.
constexpr int closedTextWidth = 180;

// A one-line label that asks for its whole text and shows it cut at the tail when it gets less.
class ElidingLabel : public QLabel {
public:
    using QLabel::QLabel;
    void setFullText(const QString& full)
    {
        m_full = full;
        elide();
        updateGeometry();
    }
    QSize sizeHint() const override
    {
        // Measured from the full text, not the cut one: a label that had once been cut would
        // otherwise never ask for its room back. The maximum width caps it, so a closed text 300
        // pixels wide asks for 180.
        const int width = std::min(fontMetrics().horizontalAdvance(m_full) + 2, maximumWidth());
        return {width, QLabel::sizeHint().height()};
    }
    // A minimum width of zero lets the layout squeeze the label below its text, which is then cut.
    QSize minimumSizeHint() const override { return {0, QLabel::minimumSizeHint().height()}; }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QLabel::resizeEvent(event);
        elide();
    }

private:
    void elide()
    {
        const QFontMetrics metrics(font());
        setText(metrics.horizontalAdvance(m_full) <= width() ? m_full : metrics.elidedText(m_full, Qt::ElideRight, width()));
    }
    QString m_full;
};

} // namespace


ConnectionStatusView::ConnectionStatusView(std::shared_ptr<ConnectionTab> tab, QWidget* parent)
    : QWidget(parent)
    , now([] { return std::chrono::system_clock::now(); })
    , m_tab(tab)
    , m_spinner(new StatusSpinner(this))
    , m_dot(new LiveDot(KelvorDesign::Shade::green, this))
    , m_text(new ElidingLabel(this))
    , m_timer(new QTimer(this))
{
    setObjectName(QStringLiteral("connection.status"));
    m_text->setObjectName(QStringLiteral("connection.statusText"));
    m_text->setTextFormat(Qt::PlainText);   // close reasons come from the peer
    m_text->setFont(calloutFont());
    m_text->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    row->addWidget(m_spinner);
    row->addWidget(m_dot);
    row->addWidget(m_text, 1);
    m_timer->setInterval(1000);
    connect(m_timer, &QTimer::timeout, this, [this] { refresh(); });

    const auto& session = tab->session();
    observe(this, session->stateChanged, [this] { refresh(); });
    observe(this, session->openedAtChanged, [this] { refresh(); });
    observe(this, session->callChanged, [this] { refresh(); });
    observe(this, tab->isLoadingDefinition.changed, [this] { refresh(); });
    observe(this, tab->definition.changed, [this] { refresh(); });
    // The line reads of the connection only its kind and gRPC method: a key in the composed
    // message (a write of its text alone) leaves it as it is.
    observe(this, tab->connectionChanged(), [this] {
        // otherWrites() unchanged since the last refresh means that only the message's text was
        // written. A tab that is gone falls through to refresh(), which returns at once.
        const auto tab = m_tab.lock();
        if (tab && tab->otherWrites() == m_seenOtherWrites)
            return;
        refresh();
    });
    refresh();
}

void ConnectionStatusView::refresh()
{
    const auto tab = m_tab.lock();
    if (!tab)
        return;
    // Noted before the early return below, so that a write which changes nothing in the line still
    // counts as seen.
    m_seenOtherWrites = tab->otherWrites();
    const auto& session = *tab->session();
    std::optional<TrevixKit::GRPCCallKind> call;
    std::optional<TrevixKit::ConnectionSession::Date> callStart;
    if (tab->connection()->kind() == TrevixKit::ConnectionKind::grpc) {
        // A gRPC connection whose call kind isn't known counts as unary; for the other kinds call
        // stays empty.
        call = tab->callKind().value_or(TrevixKit::GRPCCallKind::unary);
        if (session.call())
            callStart = session.call()->startedAt;
    }
    auto line = connectionStatusLine(session.state(), session.openedAt(), call, *tab->isLoadingDefinition, callStart, now());
    const bool closed = session.state().kind == TrevixKit::ConnectionSession::State::Kind::closed;
    // The same line in the same palette: nothing to set, and no layout pass (the timer ticks
    // every second; most ticks change nothing).
    if (m_shown && line == m_line && closed == m_shownClosed && palette().cacheKey() == m_shownPalette)
        return;
    // The flag lets the first refresh through even if its line equals the default one. The closed
    // state is remembered beside the line because it alone decides the text's width limit and
    // alignment below.
    m_shown = true;
    m_shownClosed = closed;
    m_shownPalette = palette().cacheKey();
    m_line = std::move(line);
    m_spinner->setVisible(m_line.look == ConnectionStatusLine::Look::spinner);
    m_dot->setVisible(m_line.look == ConnectionStatusLine::Look::dot);
    m_dot->setColour(m_line.colour);
    // The label's sizeHint() reads this maximum, so the limit has to be lifted again once the
    // connection is no longer closed.
    m_text->setMaximumWidth(closed ? closedTextWidth : QWIDGETSIZE_MAX);
    m_text->setAlignment(closed ? Qt::AlignRight | Qt::AlignVCenter : Qt::AlignLeft | Qt::AlignVCenter);
    QPalette palette = m_text->palette();
    // Beside a green dot the text keeps the primary colour; otherwise it takes the line's colour.
    // The shade is resolved from this view's palette, as the label's own already carries the
    // colour set by an earlier refresh.
    palette.setColor(QPalette::WindowText, shadeColor(m_line.look == ConnectionStatusLine::Look::dot && m_line.colour == KelvorDesign::Shade::green
                                                          ? KelvorDesign::Shade::primary
                                                          : m_line.colour,
                                                      this->palette()));
    m_text->setPalette(palette);
    setToolTip(plainToolTip(QString::fromStdString(m_line.tooltip)));
    m_text->setAccessibleName(QString::fromStdString(m_line.text));
    elide();
    updateGeometry();
}

void ConnectionStatusView::elide()
{
    static_cast<ElidingLabel*>(m_text)->setFullText(QString::fromStdString(m_line.text));
}

void ConnectionStatusView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The timer stood still while the view was hidden, so the line may be out of date; without
    // this it would stay so until the first tick, a second later.
    refresh();
    m_timer->start();
}

void ConnectionStatusView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_timer->stop();
}

void ConnectionStatusView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The label holds a resolved colour, which doesn't follow a new palette by itself. The changed
    // cache key gets refresh() past its early return, and setting the label's palette doesn't
    // change this view's, so the two don't loop.
    if (event->type() == QEvent::PaletteChange)
        refresh();
}

void ConnectionStatusView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
}

StatusSpinner::StatusSpinner(QWidget* parent)
    : QWidget(parent)
    , m_timer(new QTimer(this))
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_timer->setInterval(80);
    connect(m_timer, &QTimer::timeout, this, [this] {
        // Twelve steps of 30 degrees make a turn, at 80 ms each about 0.96 seconds; the remainder
        // keeps the angle between 0 and 330.
        m_angle = (m_angle + 30) % 360;
        update();
    });
}

void StatusSpinner::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(shadeColor(KelvorDesign::Shade::secondary, palette()), 1.6);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    // The pen reaches 0.8 pixels to either side of the arc, so an inset of 1.5 keeps the stroke
    // from being clipped at the widget's edge.
    const QRectF box = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
    // Qt counts arc angles in sixteenths of a degree, counter-clockwise, so the negative start
    // turns the arc clockwise: an angle of 30 starts at -480 and spans 4320, three quarters of the
    // circle.
    painter.drawArc(box, -m_angle * 16, 270 * 16);
}

void StatusSpinner::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_timer->start();
}

void StatusSpinner::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_timer->stop();
}

} // namespace KelvorTrevix::ui
