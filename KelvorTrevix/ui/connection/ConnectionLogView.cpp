/*
 * Builds the log pane of a connection tab: a header with count, filter and search, a banner slot,
 * a stack of pages and a footer. Controls write only to the tab's observable values or its
 * session; observers set up in the constructor then bring the model, count, banner and pages up to
 * date, so a change made elsewhere takes the same path as a click. The tab is held weakly, and
 * handlers that need it lock it first and do nothing once it is gone. The model has to be updated
 * before the count and the page are refreshed, because both read its row count. Header parts are
 * shown or hidden by measured width, so a new count text or a resize leads to a new fit.
 */
#include <KelvorTrevix/model/connection/ConnectionTab.h>
#include <KelvorTrevix/ui/connection/ConnectionBanner.h>
#include <KelvorTrevix/ui/connection/ConnectionLogList.h>
#include <KelvorTrevix/ui/connection/ConnectionLogView.h>
#include <KelvorTrevix/ui/foundation/Icons.h>
#include <KelvorTrevix/ui/foundation/Observe.h>
#include <KelvorTrevix/ui/foundation/QtString.h>
#include <KelvorTrevix/ui/foundation/Slots.h>
#include <KelvorTrevix/ui/shared/ConnectionLabels.h>
#include <KelvorTrevix/ui/shared/EmptyNote.h>
#include <KelvorTrevix/ui/shared/FormatPicker.h>
#include <KelvorTrevix/ui/shared/ResponseSections.h>
#include <KelvorTrevix/ui/shared/ThemeColors.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace KelvorTrevix::ui {

using TrevixKit::ConnectionKind;
using TrevixKit::LogFilter;

namespace {

// The texts the log's Qt-free functions give, so this area's catalogue holds them.
[[maybe_unused]] const char* const logCoreTexts[] = {
    QT_TRANSLATE_NOOP("KelvorTrevix", "%1 of %2 shown"),
    QT_TRANSLATE_NOOP("KelvorTrevix", "1 message"),
    QT_TRANSLATE_NOOP("KelvorTrevix", "%1 messages"),
    QT_TRANSLATE_NOOP("KelvorTrevix", "All"),
    QT_TRANSLATE_NOOP("KelvorTrevix", "Sent"),
    QT_TRANSLATE_NOOP("KelvorTrevix", "Received"),
    QT_TRANSLATE_NOOP("KelvorTrevix", "Events"),
    QT_TRANSLATE_NOOP("KelvorTrevix", "Binary, shown as hexadecimal"),
    QT_TRANSLATE_NOOP("KelvorTrevix", "Its tests passed"),
    QT_TRANSLATE_NOOP("KelvorTrevix", "Failed: "),
    QT_TRANSLATE_NOOP("KelvorTrevix", "Connection lost. Trying again, %1 of %2."),
    QT_TRANSLATE_NOOP("KelvorTrevix", "Settings \u203A Reconnect sets the tries."),
    QT_TRANSLATE_NOOP("KelvorTrevix", "Closed by the server"),
    QT_TRANSLATE_NOOP("KelvorTrevix", "Reason from the server: \u201C%1\u201D"),
    QT_TRANSLATE_NOOP("KelvorTrevix", "Check Authorization and the variables it uses."),
    QT_TRANSLATE_NOOP("KelvorTrevix", "Connection lost"),
    QT_TRANSLATE_NOOP("KelvorTrevix", "Nothing matches."),
    QT_TRANSLATE_NOOP("KelvorTrevix", "No call yet"),
    QT_TRANSLATE_NOOP("KelvorTrevix", "Click Start (Ctrl+Return). The messages of the stream appear here, newest first."),
    QT_TRANSLATE_NOOP("KelvorTrevix", "Click Invoke (Ctrl+Return). The messages of the call appear here, newest first."),
    QT_TRANSLATE_NOOP("KelvorTrevix", "Not connected"),
    QT_TRANSLATE_NOOP("KelvorTrevix", "Click Connect (Ctrl+Return). Messages and connection events appear here, newest first."),
    QT_TRANSLATE_NOOP("KelvorTrevix", "Keeps the last 10,000 messages while the tab is open."),
    QT_TRANSLATE_NOOP("KelvorTrevix", "Click a line to open it"),
    QT_TRANSLATE_NOOP("KelvorTrevix", "Show Messages"),
    QT_TRANSLATE_NOOP("KelvorTrevix", "Tests"),
    QT_TRANSLATE_NOOP("KelvorTrevix", "Tests %1/%2"),
    QT_TRANSLATE_NOOP("KelvorTrevix", "Write tests with pm.test in the On message or After response script of the call."),
};

// The search field: its ideal width is the header's, not the line edit's default.
class LogSearchField : public QLineEdit {
public:
    using QLineEdit::QLineEdit;
    // Has to be set before the maximum width is taken from it in makeHeader; 180 stays in force
    // unless the header picks another value.
    int ideal = 180;
    QSize sizeHint() const override { return {ideal, QLineEdit::sizeHint().height()}; }
};

// A one-line label cut at its end where the pane is narrow.
class LogElidedLabel : public QLabel {
public:
    // The label's own text is a cut copy, while m_full keeps the whole string for measuring, for
    // cutting again and for the tooltip.
    explicit LogElidedLabel(const QString& text, QWidget* parent)
        : QLabel(parent)
        , m_full(text)
    {
        setTextFormat(Qt::PlainText);
        // With the Ignored policy the layout may make the label narrower than its hint, which is
        // what lets the text be cut instead of widening the pane.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        setToolTip(text);
        setText(text);
    }
    const QString& fullText() const { return m_full; }
    // Measured on the full text, not the cut one. Otherwise each cut would lower the wanted width
    // and the label would not ask for its room back.
    QSize sizeHint() const override { return {fontMetrics().horizontalAdvance(m_full) + 2, QLabel::sizeHint().height()}; }
    QSize minimumSizeHint() const override { return {0, QLabel::minimumSizeHint().height()}; }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QLabel::resizeEvent(event);
        // Cuts from m_full each time, so a label that grows again regains the words it lost. The
        // width hint does not depend on the cut text, so setting it here does not change the
        // wanted width.
        setText(fontMetrics().elidedText(m_full, Qt::ElideRight, width()));
    }

private:
    QString m_full;
};

// Position of the filter in allLogFilters, which is also its index in the header's picker. A
// filter that is not in the list gives 0, the first choice.
int indexOf(LogFilter filter)
{
    for (std::size_t i = 0; i < TrevixKit::allLogFilters.size(); ++i)
        if (TrevixKit::allLogFilters[i] == filter)
            return static_cast<int>(i);
    return 0;
}

} // namespace

// The tab must not be null: its connection, session and call kind are read here directly. The kind
// is read once and decides which parts exist, such as the tests button for gRPC.
ConnectionLogView::ConnectionLogView(ViewContext& context, std::shared_ptr<ConnectionTab> tab, QWidget* parent)
    : SurfaceWidget(parent)
    , m_context(context)
    , m_tab(tab)
    , m_kind(tab->connection()->kind())
{
    setObjectName(QStringLiteral("connection.logView"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The header gives way as the pane narrows (count, segments, title) rather than holding
    // the pane wide.
    column->setSizeConstraint(QLayout::SetNoConstraint);
    // Each line is also kept in m_dividers, since its colour comes from a style sheet that
    // changeEvent has to write again when the palette changes.
    const auto divider = [this] {
        auto* line = new QFrame(this);
        line->setFrameShape(QFrame::HLine);
        line->setFrameShadow(QFrame::Plain);
        line->setFixedHeight(1);
        m_dividers.push_back(line);
        return line;
    };
    column->addWidget(makeHeader());
    column->addWidget(divider());
    // Stays empty, and so takes no height, until refreshBanner puts a banner into it.
    m_bannerHolder = new QVBoxLayout;
    m_bannerHolder->setContentsMargins(0, 0, 0, 0);
    column->addLayout(m_bannerHolder);

    m_content = new QStackedWidget(this);
    m_model = new ConnectionLogModel(tab, this);
    m_list = new ConnectionLogList(tab, m_model, m_content);
    m_content->addWidget(m_list);
    // The second argument tells the two empty cases apart: true for a log without entries, false
    // for a log whose entries are all filtered out.
    const auto empty = logEmptyState(m_kind, true, tab->callKind());
    m_empty = new EmptyNote(empty.symbol, qString(empty.title), qString(empty.message), m_content);
    m_empty->setObjectName(QStringLiteral("connection.logEmpty"));
    m_content->addWidget(m_empty);
    m_nothingPage = new QWidget(m_content);
    auto* nothing = new QVBoxLayout(m_nothingPage);
    nothing->setSpacing(8);
    nothing->addStretch(1);
    m_nothing = plainLabel(qString(logEmptyState(m_kind, false).title), m_nothingPage);
    m_nothing->setObjectName(QStringLiteral("connection.nothingMatches"));
    setSecondary(m_nothing);
    nothing->addWidget(m_nothing, 0, Qt::AlignHCenter);
    m_showAll = new QPushButton(QCoreApplication::translate("ConnectionLogView", "Show All"), m_nothingPage);
    m_showAll->setObjectName(QStringLiteral("connection.showAll"));
    m_showAll->setAutoDefault(false);
    connect(m_showAll, &QPushButton::clicked, this, [this] { showAll(); });
    nothing->addWidget(m_showAll, 0, Qt::AlignHCenter);
    nothing->addStretch(1);
    m_content->addWidget(m_nothingPage);
    column->addWidget(m_content, 1);
    column->addWidget(divider());
    column->addWidget(makeFooter());
    // Colours the dividers for the first time. It has to come after both of them are made, as it
    // only reaches lines already in m_dividers.
    changeEvent(nullptr);

    const auto& session = tab->session();
    // The model takes in the new entries first; the count and the choice of page then read its new
    // row count.
    observe(this, session->logChanged, [this] {
        m_model->follow();
        refreshCount();
        refreshContent();
    });
    // Copies the tab's values back into the controls before filtering, because they can change
    // without the controls being touched, as showAll does.
    const auto refilter = [this] {
        if (auto tab = m_tab.lock()) {
            m_filter->setCurrentIndex(indexOf(*tab->filter));
            // Setting the same text again would move the cursor to the end while the user types in
            // the middle of a word. setText does not emit textEdited, so this does not write back
            // to the tab.
            if (m_search->text().toStdString() != *tab->search)
                m_search->setText(qString(*tab->search));
        }
        m_model->refilter();
        refreshCount();
        refreshContent();
    };
    observe(this, tab->filter.changed, refilter);
    observe(this, tab->search.changed, refilter);
    if (m_kind == ConnectionKind::mqtt)
        observe(this, tab->topicFilter.changed, refilter);
    observe(this, tab->openEntries.changed, [this] { m_list->syncOpenRows(); });
    observe(this, session->stateChanged, [this] { refreshBanner(); });
    observe(this, session->refusalChanged, [this] { refreshBanner(); });
    if (m_kind == ConnectionKind::grpc) {
        // The note for an empty log depends on the call kind, which can change with the
        // connection.
        observe(this, tab->connectionChanged(), [this] { refreshContent(); });
        observe(this, tab->scripts.changed, [this] {
            m_model->testsChanged();
            refreshTests();
        });
        // refreshTests adds or removes the results page; the header is fitted afterwards because
        // its look also depends on whether tests are shown.
        observe(this, tab->showsTests.changed, [this] {
            refreshTests();
            fitHeader();
        });
    }
    // The tab may already hold a filter, a search and opened rows when the view is made, so the
    // first state is read from it without waiting for a change.
    m_filter->setCurrentIndex(indexOf(*tab->filter));
    m_search->setText(qString(*tab->search));
    refreshCount();
    refreshBanner();
    refreshTests();
    refreshContent();
    m_list->syncOpenRows();
}

QWidget* ConnectionLogView::makeHeader()
{
    m_header = new QWidget(this);
    m_header->setObjectName(QStringLiteral("connection.logHeader"));
    m_header->setFixedHeight(36);
    // The header's own width hint is ignored, so its parts cannot hold the pane wide; fitHeader
    // hides what does not fit.
    m_header->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(m_header);
    row->setContentsMargins(16, 0, 16, 0);
    row->setSpacing(12);
    m_title = plainLabel(QCoreApplication::translate("ConnectionLogView", "Messages"), m_header);
    m_title->setObjectName(QStringLiteral("connection.logTitle"));
    m_title->setFont(headlineFont());
    m_title->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    row->addWidget(m_title);
    m_count = plainLabel({}, m_header);
    m_count->setObjectName(QStringLiteral("connection.count"));
    m_count->setFont(calloutFont());
    m_count->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    setSecondary(m_count);
    row->addWidget(m_count);
    row->addStretch(1);
    // For other kinds there is no tests button, so code that uses m_tests checks it first.
    if (m_kind == ConnectionKind::grpc) {
        m_tests = new QPushButton(m_header);
        m_tests->setObjectName(QStringLiteral("grpc.streamTests"));
        m_tests->setAutoDefault(false);
        m_tests->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        connect(m_tests, &QPushButton::clicked, this, [this] { toggleTests(); });
        row->addWidget(m_tests);
    }
    QStringList titles;
    // The titles must be in the order of allLogFilters, since a chosen index is looked up there
    // and not in these options.
    for (const auto& option : logFilterOptions())
        titles << qString(option.title);
    m_filter = new SegmentedOrMenu(titles, QCoreApplication::translate("ConnectionLogView", "Show"), m_header);
    m_filter->setObjectName(QStringLiteral("connection.filter"));
    // Only sets the tab's filter; the rows follow through the observer of filter.changed. An index
    // out of range, such as -1, is ignored.
    m_filter->onChosen = [this](int index) {
        if (auto tab = m_tab.lock())
            if (index >= 0 && index < static_cast<int>(TrevixKit::allLogFilters.size()))
                tab->filter.set(TrevixKit::allLogFilters[static_cast<std::size_t>(index)]);
    };
    row->addWidget(m_filter);
    // MQTT's topic filter picker belongs to the MQTT area, which fills the slot.
    if (m_kind == ConnectionKind::mqtt && Slots::hasConnectionPane(m_kind, topicFilterSlot)) {
        m_topic = Slots::connectionPane(m_context, m_kind, topicFilterSlot, m_tab.lock(), m_header);
        row->addWidget(m_topic);
    }
    auto* search = new LogSearchField(m_header);
    // MQTT gets the narrower field because its header may also hold the topic picker. This width
    // is the upper limit, and fitHeader sets the lower one.
    search->ideal = m_kind == ConnectionKind::mqtt ? 130 : 180;
    search->setObjectName(QStringLiteral("connection.search"));
    search->setPlaceholderText(QCoreApplication::translate("ConnectionLogView", "Search messages"));
    search->setAccessibleName(QCoreApplication::translate("ConnectionLogView", "Search messages"));
    search->setClearButtonEnabled(true);
    search->setMaximumWidth(search->ideal);
    // textEdited fires for the user's edits and not for setText, so text copied from the tab does
    // not come back here as a new search.
    connect(search, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (auto tab = m_tab.lock())
            tab->search.set(text.toStdString());
    });
    m_search = search;
    row->addWidget(m_search);
    m_clear = new QToolButton(m_header);
    m_clear->setObjectName(QStringLiteral("connection.clearLog"));
    m_clear->setIcon(Icons::icon("trash"));
    m_clear->setAutoRaise(true);
    m_clear->setToolTip(QCoreApplication::translate("ConnectionLogView", "Clear the log"));
    m_clear->setAccessibleName(QCoreApplication::translate("ConnectionLogView", "Clear the log"));
    connect(m_clear, &QToolButton::clicked, this, [this] { clear(); });
    row->addWidget(m_clear);
    return m_header;
}

QWidget* ConnectionLogView::makeFooter()
{
    auto* footer = new QWidget(this);
    footer->setFixedHeight(24);
    auto* row = new QHBoxLayout(footer);
    row->setContentsMargins(16, 0, 16, 0);
    row->setSpacing(0);
    m_footer = new LogElidedLabel(qString(logFooterText()), footer);
    m_footer->setObjectName(QStringLiteral("connection.logFooter"));
    m_footer->setFont(captionFont());
    setSecondary(m_footer);
    // This label takes all spare width while the hint keeps its fixed size, so in a narrow pane
    // the footer text is cut before the hint.
    row->addWidget(m_footer, 1);
    row->addSpacing(8);
    auto* hint = plainLabel(qString(logFooterHint()), footer);
    hint->setFont(captionFont());
    hint->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    setSecondary(hint);
    row->addWidget(hint);
    return footer;
}

// Measures every header part, lets logHeadFit choose a step for the current width and applies the
// look that logHeadLook gives for it. Texts must be set before this runs, because the widths come
// from size hints.
void ConnectionLogView::fitHeader()
{
    const auto tab = m_tab.lock();
    if (!tab)
        return;
    const bool showsTests = *tab->showsTests;
    LogHeadWidths widths;
    widths.title = m_title->sizeHint().width();
    widths.count = m_count->sizeHint().width();
    widths.testsButton = m_tests ? m_tests->sizeHint().width() : 0;
    // Asks the holder of the segments for its width, not the picker, so the segmented form can be
    // measured while the menu is showing. It needs at least one segment.
    widths.segmentedFilter = m_filter->segment(0)->parentWidget()->sizeHint().width();
    widths.menuFilter = m_filter->menu()->sizeHint().width();
    if (m_topic) {
        widths.topicRegular = m_topic->sizeHint().width();
        widths.topicCompact = m_topic->minimumSizeHint().width();
    }
    widths.clearButton = m_clear->sizeHint().width();
    m_fit = logHeadFit(width(), m_kind, showsTests, widths);
    const auto look = logHeadLook(m_fit, m_kind, showsTests);
    m_title->setVisible(look.title);
    m_count->setVisible(look.count);
    if (m_tests)
        m_tests->setVisible(look.testsButton);
    m_filter->setVisible(look.filters);
    m_filter->setSegmented(look.segmentedFilter);
    // As wide as the form shown (the stack would keep the segments' width for the menu).
    m_filter->setFixedWidth(look.segmentedFilter ? widths.segmentedFilter : widths.menuFilter);
    if (m_topic) {
        m_topic->setVisible(look.filters);
        // Passed on as a dynamic property, since the picker comes from a slot and is known here
        // only as a plain widget.
        m_topic->setProperty("compact", look.compactTopic);
    }
    m_search->setVisible(look.filters);
    m_search->setMinimumWidth(look.searchMinimum);
}

// Must run after the model has changed. With 12 of 200 entries shown, logCountText gets 12, 200
// and 0; with all 200 shown it gets 200, 200 and the real message count.
void ConnectionLogView::refreshCount()
{
    const auto tab = m_tab.lock();
    if (!tab)
        return;
    const auto& log = tab->session()->log();
    const auto shown = static_cast<std::size_t>(m_model->rowCount());
    // The message count is only worked out when every entry shows.
    const auto messages = shown == log.entries.size() ? log.messageCount() : 0;
    m_count->setText(qString(logCountText(shown, log.entries.size(), messages)));
    m_clear->setEnabled(!log.entries.empty());
    // The new text may be wider or narrower than the old one, which can change what fits.
    fitHeader();
}

void ConnectionLogView::refreshBanner()
{
    const auto tab = m_tab.lock();
    if (!tab)
        return;
    const auto banner = logBanner(tab->session()->state(), tab->session()->refusal());
    // An equal banner is left in place, so a state change that gives the same content does not
    // rebuild the widget.
    if (m_banner && banner && m_banner->banner() == *banner)
        return;
    if (m_banner) {
        // deleteLater waits for the event loop, so the old banner is hidden now to keep it from
        // showing beside its replacement.
        m_banner->hide();
        m_banner->deleteLater();
        m_banner = nullptr;
    }
    if (banner) {
        m_banner = new ConnectionBanner(*banner, this);
        m_bannerHolder->addWidget(m_banner);
    }
}

// Updates the button and rebuilds the results page from the tab's scripts. Whether m_results
// exists afterwards is what refreshContent goes by, so that call comes last.
void ConnectionLogView::refreshTests()
{
    const auto tab = m_tab.lock();
    if (!tab || !m_tests)
        return;
    const auto button = logTestsButton(*tab->scripts, *tab->showsTests);
    m_tests->setText(qString(button.title));
    m_tests->setIcon(Icons::icon(button.symbol));
    QPalette palette = m_tests->palette();
    // The colour is worked out from the view's palette and not the button's, whose text colour an
    // earlier call has already replaced.
    palette.setColor(QPalette::ButtonText, shadeColor(button.colour, this->palette()));
    m_tests->setPalette(palette);
    if (m_results) {
        // Taken out of the stack at once, because the deletion itself happens later and the old
        // page could otherwise still be current.
        m_content->removeWidget(m_results);
        m_results->deleteLater();
        m_results = nullptr;
    }
    if (*tab->showsTests) {
        m_results = new TestResultsView(tab->scripts->tests, tab->scripts->errors, qString(logTestsEmptyMessage()), m_content);
        m_results->setObjectName(QStringLiteral("connection.logTests"));
        m_content->addWidget(m_results);
    }
    refreshContent();
}

// Picks one page in a fixed order: test results, rows, the note for an empty log, then the page
// with Show All. With 200 entries and a search that matches none, the row count is 0 but the log
// is not empty, so the last one shows.
void ConnectionLogView::refreshContent()
{
    const auto tab = m_tab.lock();
    if (!tab)
        return;
    if (m_results) {
        m_content->setCurrentWidget(m_results);
        return;
    }
    if (m_model->rowCount() > 0)
        m_content->setCurrentWidget(m_list);
    else if (tab->session()->log().entries.empty()) {
        // A gRPC note names the button the address bar offers now (Invoke or Start).
        if (auto* message = m_empty->messageLabel())
            message->setText(qString(logEmptyState(m_kind, true, tab->callKind()).message));
        m_content->setCurrentWidget(m_empty);
    }
    else
        m_content->setCurrentWidget(m_nothingPage);
}

QWidget* ConnectionLogView::currentContent() const
{
    return m_content->currentWidget();
}

void ConnectionLogView::toggle(std::int64_t id)
{
    m_list->toggle(id);
}

// Also empties the list of opened entries, so no ids of removed entries stay marked as open. The
// rows and the count follow through the observers.
void ConnectionLogView::clear()
{
    const auto tab = m_tab.lock();
    if (!tab)
        return;
    tab->session()->clearLog();
    tab->openEntries.set({});
}

// Resets all three conditions the model filters by; leaving one set could keep rows hidden. No
// refresh is needed here, as the observers filter again.
void ConnectionLogView::showAll()
{
    const auto tab = m_tab.lock();
    if (!tab)
        return;
    tab->filter.set(LogFilter::all);
    tab->search.set({});
    tab->topicFilter.set(std::nullopt);
}

void ConnectionLogView::toggleTests()
{
    if (const auto tab = m_tab.lock())
        tab->showsTests.set(!*tab->showsTests);
}

// The header fit depends on the width of the whole view, so it is worked out again at each new
// size.
void ConnectionLogView::resizeEvent(QResizeEvent* event)
{
    SurfaceWidget::resizeEvent(event);
    fitHeader();
}

// Accepts null, which the constructor passes to colour the dividers without a real event; the base
// class is then not called.
void ConnectionLogView::changeEvent(QEvent* event)
{
    if (event)
        SurfaceWidget::changeEvent(event);
    if (!event || event->type() == QEvent::PaletteChange) {
        // The colour is written into the style as fixed text, so it does not follow the palette by
        // itself. HexArgb keeps the alpha part, which a plain hex name would drop.
        const QString style = QStringLiteral("color: %1; background: %1; border: none;").arg(separatorColor(palette()).name(QColor::HexArgb));
        for (auto* line : m_dividers)
            line->setStyleSheet(style);
    }
}

} // namespace KelvorTrevix::ui
