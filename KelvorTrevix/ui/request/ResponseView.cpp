#include <KelvorTrevix/ui/request/ResponseView.h>

#include <KelvorTrevix/model/app/AppModel.h>
#include <KelvorTrevix/model/request/RequestTab.h>
#include <KelvorTrevix/model/request/ResponseMetricsText.h>
#include <KelvorTrevix/model/request/ResponsePaneText.h>
#include <KelvorTrevix/model/request/SectionLabel.h>
#include <KelvorTrevix/model/shared/OutsideText.h>
#include <KelvorTrevix/ui/foundation/Observe.h>
#include <KelvorTrevix/ui/foundation/QtString.h>
#include <KelvorTrevix/ui/foundation/ViewContext.h>
#include <KelvorTrevix/ui/request/ResponseBodyView.h>
#include <KelvorTrevix/ui/shared/EmptyNote.h>
#include <KelvorTrevix/ui/shared/PlainLabel.h>
#include <KelvorTrevix/ui/shared/ResponseSections.h>
#include <KelvorTrevix/ui/shared/SectionTabBar.h>
#include <KelvorTrevix/ui/shared/SymbolView.h>
#include <KelvorTrevix/ui/shared/ThemeColors.h>

#include <QCoreApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QResizeEvent>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace KelvorTrevix::ui {

namespace {

// A wrapped line of at most 420 points: as wide as its text needs, and as tall as its lines at
// that width, which a centred layout item would otherwise take from the one-line size hint.
// A failure's message, wrapped at the pane's width (420 px at most). Where it does not fit on
// one line, an address quoted in it takes a line of its own, shortened in the middle with "…"
// to that line, its quotes kept: never split over two lines, never cut at the edge.
class FailureMessage : public QLabel {
public:
    static constexpr int widest = 420;

    FailureMessage(const QString& message, QWidget* parent)
        : QLabel(parent), m_message(message)
    {
        setTextFormat(Qt::PlainText);
        setWordWrap(true);
        setText(message);
        const qsizetype open = message.indexOf(QChar(0x201C));
        const qsizetype close = message.lastIndexOf(QChar(0x201D));
        if (open >= 0 && close > open) {
            m_before = message.left(open).trimmed();
            m_quoted = message.mid(open + 1, close - open - 1);
            m_after = message.mid(close + 1).trimmed();
        }
    }

    QSize sizeHint() const override
    {
        const int width = preferredWidth();
        return {width, heightForWidth(width)};
    }
    QSize minimumSizeHint() const override { return {0, QLabel::minimumSizeHint().height()}; }
    // Centred in its column, the label is as wide as it prefers or the column, whichever is
    // less: its lines are those at that width.
    int heightForWidth(int width) const override { return QLabel::heightForWidth(std::min(width, preferredWidth())); }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QLabel::resizeEvent(event);
        lay();
    }

private:
    int preferredWidth() const { return std::min(widest, fontMetrics().horizontalAdvance(m_message) + 8); }

    void lay()
    {
        QString shown = m_message;
        if (!m_quoted.isNull() && fontMetrics().horizontalAdvance(m_message) > width() - 2) {
            const QString marks = QStringLiteral("“”");
            const QString quote = marks.at(0)
                + fontMetrics().elidedText(m_quoted, Qt::ElideMiddle, std::max(0, width() - 2 - fontMetrics().horizontalAdvance(marks)))
                + marks.at(1);
            QStringList lines;
            if (!m_before.isEmpty())
                lines << m_before;
            lines << quote;
            if (!m_after.isEmpty())
                lines << m_after;
            shown = lines.join(QLatin1Char('\n'));
        }
        if (shown == text())
            return;
        setText(shown);
        setToolTip(shown.contains(QChar(0x2026)) && !m_message.contains(QChar(0x2026)) ? m_message : QString());
        updateGeometry();
    }

    QString m_message, m_before, m_quoted, m_after;
};

void fitWrapped(QLabel* label)
{
    label->setFixedWidth(std::min(420, label->fontMetrics().horizontalAdvance(label->text()) + 8));
    label->setMinimumHeight(label->heightForWidth(label->width()));
}

QString sectionTitle(ResponseSection section)
{
    switch (section) {
    case ResponseSection::body:
        return QCoreApplication::translate("ResponseView", "Body");
    case ResponseSection::cookies:
        return QCoreApplication::translate("ResponseView", "Cookies");
    case ResponseSection::headers:
        return QCoreApplication::translate("ResponseView", "Headers");
    case ResponseSection::tests:
        return QCoreApplication::translate("ResponseView", "Test Results");
    }
    return {};
}

void setShade(QLabel* label, KelvorDesign::Shade shade)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, shadeColor(shade, label->palette()));
    label->setPalette(palette);
}

KelvorDesign::Shade statusShade(int code)
{
    using ResponseMetricsText::StatusColor;
    switch (ResponseMetricsText::statusColor(code)) {
    case StatusColor::green:
        return KelvorDesign::Shade::green;
    case StatusColor::blue:
        return KelvorDesign::Shade::blue;
    case StatusColor::orange:
        return KelvorDesign::Shade::orange;
    case StatusColor::red:
        return KelvorDesign::Shade::red;
    }
    return KelvorDesign::Shade::red;
}

// The status text on a capsule of its own colour at 14 % opacity.
class StatusChip : public QLabel {
public:
    StatusChip(const QString& text, KelvorDesign::Shade shade, QWidget* parent) : QLabel(text, parent), m_shade(shade)
    {
        setTextFormat(Qt::PlainText);
        setFont(systemFont(12, QFont::DemiBold));
        setContentsMargins(8, 2, 8, 2);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        applyColour();
    }

protected:
    void changeEvent(QEvent* event) override
    {
        QLabel::changeEvent(event);
        if (event->type() == QEvent::PaletteChange && !m_applying)
            applyColour();
    }
    void paintEvent(QPaintEvent* event) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor fill = shadeColor(m_shade, palette());
        fill.setAlphaF(0.14);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        painter.drawRoundedRect(box, box.height() / 2, box.height() / 2);
        painter.end();
        QLabel::paintEvent(event);
    }

private:
    void applyColour()
    {
        m_applying = true;
        QPalette colours = palette();
        QColor fill = shadeColor(m_shade, colours);
        fill.setAlphaF(0.14);
        colours.setColor(QPalette::WindowText, inkOnWash(shadeColor(m_shade, colours), fill, colours));
        setPalette(colours);
        m_applying = false;
    }
    KelvorDesign::Shade m_shade;
    bool m_applying = false;
};

// A phase's bar: an accent capsule of a given width inside a fixed track.
class TimingBar : public QWidget {
public:
    TimingBar(double width, QWidget* parent) : QWidget(parent), m_width(width)
    {
        setFixedSize(int(ResponseMetricsText::timingTrackWidth), 6);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(shadeColor(KelvorDesign::Shade::accent, palette()));
        const qreal width = std::min<qreal>(m_width, this->width());
        painter.drawRoundedRect(QRectF(0, 0, width, height()), 3, 3);
    }

private:
    double m_width;
};

// A one-pixel line in the separator colour of the current palette.
class Separator : public QWidget {
public:
    explicit Separator(QWidget* parent = nullptr) : QWidget(parent) { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), separatorColor(palette())); }
};

QFrame* popoverFrame(QWidget* anchor)
{
    auto* frame = new QFrame(anchor, Qt::Popup);
    frame->setAttribute(Qt::WA_DeleteOnClose);
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setAutoFillBackground(true);
    return frame;
}

void placeBelow(QWidget* popover, QWidget* anchor)
{
    popover->adjustSize();
    const QPoint bottom = anchor->mapToGlobal(QPoint(anchor->width() / 2, anchor->height()));
    popover->move(bottom.x() - popover->width() / 2, bottom.y() + 4);
    popover->show();
}

// The interface font's digits are of equal width already; kept as one place to say so.
QFont monospacedDigits(QFont font)
{
    return font;
}

} // namespace

TimingPopover::TimingPopover(const TrevixKit::HTTPResponse& response, QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("response.timing"));
    setFixedWidth(380);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(10);

    auto* head = new QHBoxLayout;
    auto* title = plainLabel(QCoreApplication::translate("ResponseView", "Response Time"));
    title->setFont(headlineFont());
    head->addWidget(title);
    head->addStretch(1);
    auto* total = plainLabel(qString(ResponseMetricsText::timeText(response.duration)));
    total->setFont(monospacedDigits(total->font()));
    head->addWidget(total);
    column->addLayout(head);

    for (const auto& phase : ResponseMetricsText::timingPhases(response)) {
        auto* row = new QHBoxLayout;
        row->setSpacing(10);
        auto* label = plainLabel(qString(phase.label));
        label->setObjectName(QStringLiteral("response.timing.phase"));
        label->setFont(calloutFont());
        label->setFixedWidth(120);
        row->addWidget(label);
        row->addWidget(new TimingBar(phase.barWidth, this), 0, Qt::AlignVCenter);
        auto* time = plainLabel(qString(phase.time));
        time->setFont(monospacedDigits(calloutFont()));
        time->setFixedWidth(64);
        time->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        setShade(time, KelvorDesign::Shade::secondary);
        row->addWidget(time);
        row->addStretch(1);
        column->addLayout(row);
    }
    const auto protocol = ResponseMetricsText::protocolLine(response);
    if (protocol) {
        column->addWidget(new Separator(this));
        auto* label = plainLabel(qString(*protocol));
        label->setFont(captionFont());
        setShade(label, KelvorDesign::Shade::secondary);
        column->addWidget(label);
    }
    if (const auto remote = ResponseMetricsText::remoteAddressLine(response)) {
        auto* label = plainLabel(qString(*remote));
        label->setFont(captionFont());
        setShade(label, KelvorDesign::Shade::secondary);
        column->addWidget(label);
    }
}

namespace {

TrevixKit::HTTPResponse withoutBody(const TrevixKit::HTTPResponse& response)
{
    TrevixKit::HTTPResponse copy;
    copy.statusCode = response.statusCode;
    copy.url = response.url;
    copy.duration = response.duration;
    copy.headerBytes = response.headerBytes;
    copy.bodyBytes = response.bodyBytes;
    copy.timing = response.timing;
    copy.protocolName = response.protocolName;
    copy.remoteAddress = response.remoteAddress;
    return copy;
}

} // namespace

ResponseMetrics::ResponseMetrics(const TrevixKit::HTTPResponse& response, QWidget* parent)
    : QWidget(parent), m_response(withoutBody(response))
{
    for (auto& row : ResponseMetricsText::sizeRows(response))
        m_sizeRows.emplace_back(std::move(row.label), std::move(row.size));
    setObjectName(QStringLiteral("response.metrics"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);

    m_status = new StatusChip(qString(ResponseMetricsText::statusChipText(m_response)), statusShade(m_response.statusCode), this);
    m_status->setObjectName(QStringLiteral("response.status"));
    m_status->setToolTip(qString(visibleText(m_response.url)));
    m_status->setToolTipDuration(-1);
    row->addWidget(m_status);

    auto flat = [this](const QString& text, const QString& help, const char* name) {
        auto* button = new QToolButton(this);
        button->setAutoRaise(true);
        button->setText(text);
        button->setToolTip(help);
        button->setObjectName(QLatin1String(name));
        button->setFont(monospacedDigits(calloutFont()));
        QPalette colours = button->palette();
        colours.setColor(QPalette::ButtonText, shadeColor(KelvorDesign::Shade::secondary, colours));
        button->setPalette(colours);
        return button;
    };
    m_time = flat(qString(ResponseMetricsText::timeText(m_response.duration)), QCoreApplication::translate("ResponseView", "Show where the time went"), "response.time");
    m_size = flat(qString(ResponseMetricsText::totalSizeText(m_response)), QCoreApplication::translate("ResponseView", "Show the response size"), "response.size");
    row->addWidget(m_time);
    row->addWidget(m_size);
    connect(m_time, &QToolButton::clicked, this, &ResponseMetrics::showTiming);
    connect(m_size, &QToolButton::clicked, this, &ResponseMetrics::showSize);
}

void ResponseMetrics::showTiming()
{
    if (m_timingPopover)
        return;   // the action only opens it
    auto* frame = popoverFrame(m_time);
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new TimingPopover(m_response, frame));
    m_timingPopover = frame;
    connect(frame, &QObject::destroyed, this, [this] { m_timingPopover = nullptr; });
    placeBelow(frame, m_time);
}

void ResponseMetrics::showSize()
{
    if (m_sizePopover)
        return;
    auto* frame = popoverFrame(m_size);
    frame->setObjectName(QStringLiteral("response.sizes"));
    auto* grid = new QGridLayout(frame);
    grid->setContentsMargins(14, 14, 14, 14);
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(6);
    int line = 0;
    for (const auto& [label, text] : m_sizeRows) {
        grid->addWidget(plainLabel(qString(label)), line, 0);
        auto* size = plainLabel(qString(text));
        size->setFont(monospacedDigits(size->font()));
        grid->addWidget(size, line, 1);
        ++line;
    }
    m_sizePopover = frame;
    connect(frame, &QObject::destroyed, this, [this] { m_sizePopover = nullptr; });
    placeBelow(frame, m_size);
}

ResponseView::ResponseView(ViewContext& context, std::shared_ptr<RequestTab> tab, QWidget* parent)
    : SurfaceWidget(parent), m_context(context), m_tab(std::move(tab))
{
    setObjectName(QStringLiteral("response"));
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);

    auto* header = new QWidget(this);
    header->setFixedHeight(36);
    m_header = new QHBoxLayout(header);
    m_header->setContentsMargins(16, 0, 16, 0);
    m_header->setSpacing(14);
    std::vector<std::string> items;
    for (ResponseSection section : allResponseSections)
        items.emplace_back(rawValue(section));
    std::weak_ptr<RequestTab> weak = m_tab;
    m_bar = new SectionTabBar("response.section", items, [weak](const std::string& raw) {
        SectionTabBar::Label label;
        const auto tab = weak.lock();
        const auto section = responseSection(raw);
        if (!tab || !section)
            return label;
        const SectionLabel texts = sectionLabel(*tab, *section);
        label.title = sectionTitle(*section);
        if (texts.badge)
            label.badge = QString::fromStdString(*texts.badge);
        return label;
    }, header);
    m_header->addWidget(m_bar);
    m_header->addStretch(1);
    stack->addWidget(header);

    stack->addWidget(new Separator(this));

    m_body = new QVBoxLayout;
    m_body->setContentsMargins(0, 0, 0, 0);
    stack->addLayout(m_body, 1);

    connect(m_bar, &SectionTabBar::selected, this, [this](const QString& raw) {
        if (const auto section = responseSection(raw.toStdString()))
            m_tab->responseSection.set(*section);
    });
    observe(this, m_tab->state.changed, [this] {
        ++m_stateGeneration;
        render();
    });
    for (auto* signal : {&m_tab->responseSection.changed, &m_tab->tests.changed, &m_tab->scriptErrors.changed, &m_tab->behavior.changed})
        observe(this, *signal, [this] { render(); });
    render();
}

void ResponseView::render()
{
    m_bar->setSelection(std::string(rawValue(*m_tab->responseSection)));
    m_bar->relabel();

    const ResponseState& state = *m_tab->state;
    // Metrics: made anew for each state stored, so a new response has its popovers closed.
    if (m_metricsGeneration != m_stateGeneration) {
        m_metricsGeneration = m_stateGeneration;
        delete m_metrics;
        m_metrics = nullptr;
        m_response.reset();
        if (const auto* response = state.response()) {
            m_response = state.sharedResponse();
            m_metrics = new ResponseMetrics(*response, m_bar->parentWidget());
            m_header->addWidget(m_metrics, 0, Qt::AlignVCenter);
        }
    }

    // The content is rebuilt only when something it shows changed: a behaviour edit leaves a
    // received body's mode alone, and a new response always gets fresh views.
    std::string key = std::to_string(m_stateGeneration);
    if (state.isReceived()) {
        key += "/" + std::string(rawValue(*m_tab->responseSection));
        if (*m_tab->responseSection == ResponseSection::tests)
            key += "/" + std::to_string(m_tab->tests.writes()) + "/" + std::to_string(m_tab->scriptErrors.writes());
    } else if (state.isFailed()) {
        key += "/" + std::to_string(m_tab->scriptErrors.writes()) + "/"
            + std::to_string(ResponsePaneText::offersSSLRetry(*state.failure(), *m_tab->behavior));
    }
    if (m_contentKey == key)
        return;
    m_contentKey = key;
    QWidget* next = buildContent();
    if (m_content)
        m_content->deleteLater();
    m_content = next;
    m_body->addWidget(m_content, 1);
}

QWidget* ResponseView::buildContent()
{
    const ResponseState& state = *m_tab->state;
    if (const auto note = ResponsePaneText::stateNote(state)) {
        QString title = state.isSkipped() ? QCoreApplication::translate("ResponseView", "Request skipped") : QCoreApplication::translate("ResponseView", "No response yet");
        QString message = state.isSkipped() ? QCoreApplication::translate("ResponseView", "A pre-request script called pm.execution.skipRequest().")
                                            : QCoreApplication::translate("ResponseView", "Enter a URL and click Send to see the response here.");
        return new EmptyNote(note->symbol, title, message, this);
    }
    if (state.isSending())
        return buildSending();
    if (const auto* failure = state.failure())
        return buildFailure(*failure);
    const auto* response = state.response();
    if (!response)
        return new QWidget(this);
    switch (*m_tab->responseSection) {
    case ResponseSection::body:
        return new ResponseBodyView(m_response ? m_response : state.sharedResponse(), m_context, this);
    case ResponseSection::cookies:
        return new CookiesTable(response->cookies, this);
    case ResponseSection::headers:
        return new HeadersPane(*response, this);
    case ResponseSection::tests:
        return new TestResultsView(*m_tab->tests, *m_tab->scriptErrors,
                                   QCoreApplication::translate("ResponseView", "Write tests with pm.test in the Post-response script of the request."), this);
    }
    return new QWidget(this);
}

QWidget* ResponseView::buildSending()
{
    auto* view = new QWidget(this);
    view->setObjectName(QStringLiteral("response.sending"));
    auto* column = new QVBoxLayout(view);
    column->setSpacing(12);
    column->addStretch(1);
    auto* progress = new QProgressBar(view);
    progress->setRange(0, 0);
    progress->setTextVisible(false);
    progress->setFixedWidth(160);
    column->addWidget(progress, 0, Qt::AlignHCenter);
    auto* text = plainLabel(QCoreApplication::translate("ResponseView", "Sending request…"), view);
    setShade(text, KelvorDesign::Shade::secondary);
    column->addWidget(text, 0, Qt::AlignHCenter);
    auto* cancel = new QPushButton(QCoreApplication::translate("ResponseView", "Cancel"), view);
    cancel->setObjectName(QStringLiteral("response.cancel"));
    connect(cancel, &QPushButton::clicked, this, [this] { m_tab->cancelSend(); });
    column->addWidget(cancel, 0, Qt::AlignHCenter);
    column->addStretch(1);
    return view;
}

QWidget* ResponseView::buildFailure(const std::string& message)
{
    auto* view = new QWidget(this);
    view->setObjectName(QStringLiteral("response.failure"));
    auto* column = new QVBoxLayout(view);
    column->setSpacing(10);
    column->addStretch(1);
    column->addWidget(new SymbolView("exclamationmark.triangle", 30, KelvorDesign::Shade::orange, view), 0, Qt::AlignHCenter);
    auto* title = plainLabel(qString(ResponsePaneText::failureTitle(message)), view);
    title->setObjectName(QStringLiteral("response.failure.title"));
    title->setFont(headlineFont());
    column->addWidget(title, 0, Qt::AlignHCenter);
    // The message is the client's or the server's text: plain, selectable, wrapped.
    auto* text = new FailureMessage(qString(message), view);
    text->setObjectName(QStringLiteral("response.failure.message"));
    text->setAlignment(Qt::AlignHCenter);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setShade(text, KelvorDesign::Shade::secondary);
    column->addWidget(text, 0, Qt::AlignHCenter);
    if (ResponsePaneText::offersSSLRetry(message, *m_tab->behavior)) {
        auto* retry = new QPushButton(QCoreApplication::translate("ResponseView", "Turn Off SSL Verification and Retry"), view);
        retry->setObjectName(QStringLiteral("response.retryWithoutSSL"));
        connect(retry, &QPushButton::clicked, this, [this] { retryWithoutSSLVerification(); });
        column->addWidget(retry, 0, Qt::AlignHCenter);
    }
    for (const auto& error : *m_tab->scriptErrors) {
        auto* line = plainLabel(qString(error), view);
        line->setObjectName(QStringLiteral("response.failure.scriptError"));
        line->setFont(captionFont());
        line->setWordWrap(true);
        fitWrapped(line);
        setShade(line, KelvorDesign::Shade::red);
        column->addWidget(line, 0, Qt::AlignHCenter);
    }
    column->addStretch(1);
    return view;
}

void ResponseView::retryWithoutSSLVerification()
{
    m_tab->behavior.modify([](TrevixKit::ProtocolProfileBehavior& behavior) { ResponsePaneText::turnOffSSLVerification(behavior); });
    m_context.model.sendOpenTab(m_tab);
}

} // namespace KelvorTrevix::ui
