#include <KelvorTrevix/model/app/Tab.h>
#include <KelvorTrevix/model/mock/SpaceMocks.h>
#include <KelvorTrevix/ui/foundation/Clipboard.h>
#include <KelvorTrevix/ui/foundation/FileRevealer.h>
#include <KelvorTrevix/ui/foundation/MarkedField.h>
#include <KelvorTrevix/ui/foundation/PlainToolTip.h>
#include <KelvorTrevix/ui/foundation/Observe.h>
#include <KelvorTrevix/ui/mock/MockPanes.h>
#include <KelvorTrevix/ui/mock/MockViews.h>
#include <KelvorTrevix/ui/shared/Banner.h>
#include <KelvorTrevix/ui/shared/FieldBox.h>
#include <KelvorTrevix/ui/shared/SymbolView.h>
#include <KelvorTrevix/ui/shared/ThemeColors.h>
#include <design/KelvorTheme.h>

#include <QButtonGroup>
#include <QCheckBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QGridLayout>
#include <QPushButton>
#include <QStackedLayout>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace KelvorTrevix::ui {

namespace {

// The page of one mock: header, banners, address, settings, the page bar and the pane. Every
// control reads the item and writes through its setters; the page keeps nothing else.
class MockPage final : public QWidget {
public:
    MockPage(AppModel& model, SpaceMocks& mocks, std::shared_ptr<MockItem> item, QWidget* parent);
    ~MockPage() override { m_load.cancel(); }

private:
    void refresh();
    void refreshCalls()
    {
        m_logSegment->setText(QCoreApplication::translate("Mock", "Log · %1").arg(m_item->calls->size()));
        m_clear->setEnabled(!m_item->calls->empty());
    }
    void commitPort();
    void commitDelay();
    void setRecord(const std::function<void(MockRecord&)>& change)
    {
        auto record = *m_item->record;
        change(record);
        m_item->setRecord(std::move(record));
    }
    QWidget* buildSettings();
    void relayoutSettings();
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        relayoutSettings();
        elideFileLine();
    }
    // One line, cut in the middle: the file name's start and the read time stay visible.
    void elideFileLine()
    {
        const int available = std::max(80, width() - 40 - 36 - m_startStop->width() - 20);
        m_file->setText(m_file->fontMetrics().elidedText(m_fileLine, Qt::ElideMiddle, available));
    }
    QString m_fileLine;

    AppModel& m_model;
    std::shared_ptr<MockItem> m_item;
    KelvorPlatform::TaskHandle m_load;
    QLineEdit* m_name;
    QLabel* m_file;
    QPushButton* m_startStop;
    Banner* m_startProblem = nullptr;
    QWidget* m_startProblemHolder;
    Banner* m_fileProblem;
    QLabel* m_leftOut;
    QLabel* m_address;
    QPushButton* m_copy;
    QLineEdit* m_port;
    QLineEdit* m_delay;
    QCheckBox* m_dynamic;
    QCheckBox* m_check;
    QWidget* m_settings;
    QWidget* m_portGroup;
    QWidget* m_delayGroup;
    QGridLayout* m_settingsGrid = nullptr;
    bool m_wide = true;
    QPushButton* m_operationsSegment;
    QPushButton* m_logSegment;
    QPushButton* m_clear;
    QLineEdit* m_filter;
    QStackedLayout* m_panes;
};

QHBoxLayout* row(int spacing)
{
    auto* layout = new QHBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

MockPage::MockPage(AppModel& model, SpaceMocks& mocks, std::shared_ptr<MockItem> item, QWidget* parent)
    : QWidget(parent), m_model(model), m_item(std::move(item))
{
    (void)mocks;
    setObjectName(QStringLiteral("mock.page"));
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(20, 20, 20, 20);
    page->setSpacing(12);

    // 1. Header.
    auto* header = row(10);
    header->addWidget(accentSymbol("play.rectangle", 26, this), 0, Qt::AlignVCenter);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("mock.name"));
    m_name->setPlaceholderText(QCoreApplication::translate("Mock", "Name"));
    m_name->setFrame(false);
    m_name->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; padding: 0; }"));
    m_name->setFont(systemFont(17, QFont::DemiBold));
    // The name may come from a document's title: shown with its marks, the edit mapped back
    // onto the exact name.
    connect(m_name, &QLineEdit::textEdited, this, [this] {
        const std::string name = markedEdit(m_name, m_item->record->name);
        setRecord([&](MockRecord& record) { record.name = name; });
    });
    copyExactText(m_name, [this] { return m_item->record->name; });
    titles->addWidget(m_name);
    m_file = new QLabel(this);
    m_file->setObjectName(QStringLiteral("mock.file"));
    m_file->setTextFormat(Qt::PlainText);
    m_file->setFont(calloutFont());
    m_file->setForegroundRole(QPalette::PlaceholderText);
    m_file->setMinimumWidth(80);
    titles->addWidget(m_file);
    header->addLayout(titles, 1);
    m_startStop = new QPushButton(this);
    m_startStop->setObjectName(QStringLiteral("mock.startStop"));
    m_startStop->setMinimumSize(88, 32);
    connect(m_startStop, &QPushButton::clicked, this, [this] {
        auto* mocks = SpaceMocks::of(m_model);
        if (!mocks)
            return;
        if (m_item->state->isRunning())
            runTask(m_model, mocks->stopMock(m_item));
        else
            runTask(m_model, mocks->startMock(m_model, m_item));
    });
    header->addWidget(m_startStop, 0, Qt::AlignVCenter);
    page->addLayout(header);

    // 2, 3. Banners.
    m_startProblemHolder = new QWidget(this);
    auto* holder = new QVBoxLayout(m_startProblemHolder);
    holder->setContentsMargins(0, 0, 0, 0);
    page->addWidget(m_startProblemHolder);
    auto* problemContent = new QWidget(this);
    auto* problemColumn = new QVBoxLayout(problemContent);
    problemColumn->setContentsMargins(0, 0, 0, 0);
    auto* problemText = new QLabel(problemContent);
    problemText->setObjectName(QStringLiteral("mock.fileProblemText"));
    problemText->setTextFormat(Qt::PlainText);
    problemText->setWordWrap(true);
    problemColumn->addWidget(problemText);
    auto* problemButtons = row(8);
    auto* reveal = new QPushButton(QCoreApplication::translate("Mock", "Show in File Manager"), problemContent);
    auto* again = new QPushButton(QCoreApplication::translate("Mock", "Read Again"), problemContent);
    connect(reveal, &QPushButton::clicked, this, [this] { FileRevealer {}(SpaceMocks::revealedPath(*m_item)); });
    connect(again, &QPushButton::clicked, this, [this] { runTask(m_model, m_item->reload()); });
    problemButtons->addWidget(reveal);
    problemButtons->addWidget(again);
    problemButtons->addStretch();
    problemColumn->addLayout(problemButtons);
    m_fileProblem = new Banner(Banner::Style::bad, "exclamationmark.triangle", problemContent, this);
    m_fileProblem->setObjectName(QStringLiteral("mock.fileProblem"));
    page->addWidget(m_fileProblem);

    // 4. Left-out parts.
    m_leftOut = new QLabel(this);
    m_leftOut->setObjectName(QStringLiteral("mock.leftOut"));
    m_leftOut->setTextFormat(Qt::PlainText);
    m_leftOut->setFont(calloutFont());
    m_leftOut->setForegroundRole(QPalette::PlaceholderText);
    page->addWidget(m_leftOut);

    // 5. Address bar.
    auto* addressContent = new QWidget(this);
    auto* addressRow = row(0);
    addressContent->setLayout(addressRow);
    m_address = new QLabel(addressContent);
    m_address->setTextFormat(Qt::PlainText);
    m_address->setObjectName(QStringLiteral("mock.addressText"));
    addressRow->addWidget(m_address, 1);
    m_copy = new QPushButton(QCoreApplication::translate("Mock", "Copy"), addressContent);
    m_copy->setObjectName(QStringLiteral("mock.copy"));
    connect(m_copy, &QPushButton::clicked, this, [this] { Clipboard::copyText(m_item->address(), false); });
    addressRow->addWidget(m_copy);
    auto* address = new FieldBox(addressContent, this);
    address->setObjectName(QStringLiteral("mock.address"));
    addressContent->setContentsMargins(10, 4, 6, 4);
    page->addWidget(address);

    // 6. Settings.
    m_settings = buildSettings();
    page->addWidget(m_settings);

    // 7. Page bar.
    auto* bar = row(10);
    auto* segments = new QWidget(this);
    segments->setObjectName(QStringLiteral("mock.page"));
    auto* segmentRow = row(0);
    segments->setLayout(segmentRow);
    auto* group = new QButtonGroup(segments);
    m_operationsSegment = new QPushButton(segments);
    m_logSegment = new QPushButton(segments);
    for (auto* segment : {m_operationsSegment, m_logSegment}) {
        segment->setCheckable(true);
        group->addButton(segment);
        segmentRow->addWidget(segment);
    }
    connect(m_operationsSegment, &QPushButton::clicked, this, [this] { m_item->page.set(MockItem::Page::operations); });
    connect(m_logSegment, &QPushButton::clicked, this, [this] { m_item->page.set(MockItem::Page::log); });
    bar->addWidget(segments);
    bar->addStretch();
    m_clear = new QPushButton(QCoreApplication::translate("Mock", "Clear"), this);
    m_clear->setObjectName(QStringLiteral("mock.clear"));
    connect(m_clear, &QPushButton::clicked, this, [this] { m_item->clearLog(); });
    bar->addWidget(m_clear);
    m_filter = new QLineEdit(this);
    m_filter->setObjectName(QStringLiteral("mock.filter"));
    m_filter->setPlaceholderText(QCoreApplication::translate("Mock", "Filter"));
    m_filter->setFixedWidth(180);
    m_filter->setClearButtonEnabled(true);
    connect(m_filter, &QLineEdit::textEdited, this, [this](const QString& text) { m_item->operationFilter.set(text.toStdString()); });
    bar->addWidget(m_filter);
    page->addLayout(bar);

    // 8. The pane.
    m_panes = new QStackedLayout;
    m_panes->addWidget(new MockOperationsPane(m_item, this));
    m_panes->addWidget(new MockLogPane(m_item, this));
    page->addLayout(m_panes, 1);

    for (auto* signal : {&m_item->record.changed, &m_item->state.changed, &m_item->fileStatus.changed, &m_item->isReading.changed,
                         &m_item->isStarting.changed, &m_item->startProblem.changed, &m_item->operations.changed,
                         &m_item->page.changed, &m_item->operationFilter.changed})
        observe(this, *signal, [this] { refresh(); });
    // Calls come in bursts while the mock is busy: only what counts them follows.
    auto* callsBeat = new QTimer(this);
    callsBeat->setSingleShot(true);
    callsBeat->setInterval(100);
    auto callsDirty = std::make_shared<bool>(false);
    connect(callsBeat, &QTimer::timeout, this, [this, callsDirty] {
        if (std::exchange(*callsDirty, false))
            refreshCalls();
    });
    observeEach(this, m_item->calls.changed, [this, callsBeat, callsDirty] {
        if (m_item->calls->empty() || !callsBeat->isActive()) {
            *callsDirty = false;
            QTimer::singleShot(0, this, [this] { refreshCalls(); });
            callsBeat->start();
        } else {
            *callsDirty = true;
        }
    });
    refresh();

    // Reading the file whenever the page is shown; cancelled with the page.
    m_load = KelvorPlatform::spawn(m_model.executor(), m_item->load(), [](KelvorPlatform::Outcome<void>) {});
}

QWidget* MockPage::buildSettings()
{
    auto* settings = new QWidget(this);
    settings->setObjectName(QStringLiteral("mock.settings"));
    m_portGroup = new QWidget(settings);
    auto* portRow = row(6);
    m_portGroup->setLayout(portRow);
    portRow->addWidget(new QLabel(QCoreApplication::translate("Mock", "Port"), m_portGroup));
    m_port = new QLineEdit(m_portGroup);
    m_port->setObjectName(QStringLiteral("mock.port"));
    m_port->setPlaceholderText(QCoreApplication::translate("Mock", "Port"));
    m_port->setFixedWidth(64);
    connect(m_port, &QLineEdit::editingFinished, this, [this] { commitPort(); });
    portRow->addWidget(m_port);

    m_delayGroup = new QWidget(settings);
    m_delayGroup->setToolTip(QCoreApplication::translate("Mock", "Waited before each answer, to try a slow server"));
    auto* delayRow = row(6);
    m_delayGroup->setLayout(delayRow);
    delayRow->addWidget(new QLabel(QCoreApplication::translate("Mock", "Delay"), m_delayGroup));
    m_delay = new QLineEdit(m_delayGroup);
    m_delay->setObjectName(QStringLiteral("mock.delay"));
    m_delay->setPlaceholderText(QCoreApplication::translate("Mock", "Delay"));
    m_delay->setFixedWidth(64);
    connect(m_delay, &QLineEdit::editingFinished, this, [this] { commitDelay(); });
    delayRow->addWidget(m_delay);
    auto* ms = new QLabel(QCoreApplication::translate("Mock", "ms"), m_delayGroup);
    ms->setForegroundRole(QPalette::PlaceholderText);
    delayRow->addWidget(ms);

    m_dynamic = new QCheckBox(QCoreApplication::translate("Mock", "Different data on every call"), settings);
    m_dynamic->setObjectName(QStringLiteral("mock.dynamic"));
    m_dynamic->setToolTip(QCoreApplication::translate("Mock", "Bodies built from the schema get new values on every call. The file’s examples stay as written."));
    connect(m_dynamic, &QCheckBox::toggled, this, [this](bool on) { setRecord([on](MockRecord& record) { record.dynamic = on; }); });
    m_check = new QCheckBox(QCoreApplication::translate("Mock", "Check requests against the file"), settings);
    m_check->setObjectName(QStringLiteral("mock.check"));
    m_check->setToolTip(QCoreApplication::translate("Mock", "A request that doesn’t match the file gets 422, with what is wrong"));
    connect(m_check, &QCheckBox::toggled, this, [this](bool on) { setRecord([on](MockRecord& record) { record.checkRequests = on; }); });
    m_settingsGrid = new QGridLayout(settings);
    m_settingsGrid->setContentsMargins(0, 0, 0, 0);
    m_settingsGrid->setHorizontalSpacing(18);
    m_settingsGrid->setVerticalSpacing(8);
    m_wide = false;   // forces the first layout
    relayoutSettings();
    return settings;
}

void MockPage::relayoutSettings()
{
    if (!m_settingsGrid)
        return;
    const int needed = m_portGroup->sizeHint().width() + m_delayGroup->sizeHint().width() + m_dynamic->sizeHint().width()
                     + m_check->sizeHint().width() + 3 * 18;
    const bool wide = width() - 40 >= needed || width() == 0;
    if (wide == m_wide && m_settingsGrid->count() > 0)
        return;
    m_wide = wide;
    for (auto* widget : std::initializer_list<QWidget*> {m_portGroup, m_delayGroup, m_dynamic, m_check})
        m_settingsGrid->removeWidget(widget);
    if (wide) {
        m_settingsGrid->addWidget(m_portGroup, 0, 0);
        m_settingsGrid->addWidget(m_delayGroup, 0, 1);
        m_settingsGrid->addWidget(m_dynamic, 0, 2);
        m_settingsGrid->addWidget(m_check, 0, 3);
        m_settingsGrid->setColumnStretch(4, 1);
    } else {
        m_settingsGrid->addWidget(m_portGroup, 0, 0, 1, 2, Qt::AlignLeft);
        m_settingsGrid->addWidget(m_delayGroup, 1, 0, 1, 2, Qt::AlignLeft);
        m_settingsGrid->addWidget(m_dynamic, 2, 0);
        m_settingsGrid->addWidget(m_check, 2, 1);
        m_settingsGrid->setColumnStretch(4, 0);
    }
}

void MockPage::commitPort()
{
    if (const auto port = MockTexts::parsePort(m_port->text()))
        setRecord([&](MockRecord& record) { record.port = *port; });
    // An unusable value commits nothing: the field shows the kept port again.
    m_port->setText(QLocale().toString(static_cast<qlonglong>(m_item->record->port)).remove(QLocale().groupSeparator()));
}

void MockPage::commitDelay()
{
    QLocale locale;
    bool ok = false;
    const auto value = locale.toLongLong(m_delay->text().trimmed().remove(locale.groupSeparator()), &ok);
    if (ok)
        setRecord([&](MockRecord& record) { record.delay = std::clamp<qlonglong>(value, 0, 60000); });
    m_delay->setText(QString::number(m_item->record->delay));
}

void MockPage::refresh()
{
    const auto& record = *m_item->record;
    const bool running = m_item->state->isRunning();
    const auto& status = *m_item->fileStatus;

    if (!m_name->hasFocus())
        showMarked(m_name, record.name);
    const auto line = MockTexts::fileLine(*m_item);
    m_fileLine = line;
    elideFileLine();
    m_file->setToolTip(line);

    m_startStop->setText(running ? QCoreApplication::translate("Mock", "Stop") : QCoreApplication::translate("Mock", "Start"));
    m_startStop->setEnabled(running || (!*m_item->isStarting && !*m_item->isReading));
    if (running) {
        m_startStop->setStyleSheet({});
    } else {
        const auto accent = themeColor(KelvorDesign::KelvorTheme::accent, palette());
        const auto onAccent = themeColor(KelvorDesign::KelvorTheme::onAccent, palette());
        m_startStop->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border-radius: 6px; padding: 6px 18px; font-weight: 600; }"
                                                  "QPushButton:disabled { background: %3; }")
                                       .arg(accent.name(), onAccent.name(), accent.lighter(140).name()));
    }

    delete m_startProblem;
    m_startProblem = nullptr;
    if (const auto& problem = *m_item->startProblem) {
        m_startProblem = new Banner(Banner::Style::bad, "exclamationmark.octagon", QString::fromStdString(*problem), m_startProblemHolder);
        m_startProblem->setObjectName(QStringLiteral("mock.startProblem"));
        m_startProblemHolder->layout()->addWidget(m_startProblem);
    }
    m_startProblemHolder->setVisible(m_startProblem != nullptr);

    m_fileProblem->setVisible(status.problem.has_value());
    if (status.problem) {
        m_fileProblem->setStyle(status.document ? Banner::Style::warn : Banner::Style::bad);
        m_fileProblem->findChild<QLabel*>(QStringLiteral("mock.fileProblemText"))->setText(MockTexts::fileProblem(*m_item));
    }

    const auto issues = status.document ? status.document->issues.size() : 0;
    m_leftOut->setVisible(issues > 0);
    if (issues > 0) {
        m_leftOut->setText(QStringLiteral("ⓘ ") + MockTexts::leftOut(issues));
        QStringList lines;
        for (std::size_t index = 0; index < std::min<std::size_t>(issues, 12); ++index)
            lines << exactText(status.document->issues[index].description());   // names and paths of the file
        m_leftOut->setToolTip(lines.join(u'\n'));
    }

    const auto address = QString::fromStdString(m_item->address());
    if (running) {
        m_address->setText(address);
        m_address->setFont(systemFont(13, QFont::Normal, true));
        m_address->setForegroundRole(QPalette::WindowText);
        m_address->setTextInteractionFlags(Qt::TextSelectableByMouse);
    } else {
        m_address->setText(QCoreApplication::translate("Mock", "Off. Start it to answer on %1").arg(address));
        m_address->setFont(font());
        m_address->setForegroundRole(QPalette::PlaceholderText);
        m_address->setTextInteractionFlags(Qt::NoTextInteraction);
    }
    m_copy->setEnabled(running);

    if (!m_port->hasFocus())
        m_port->setText(QString::number(record.port));
    m_port->setEnabled(!running);
    m_port->setToolTip(running ? QCoreApplication::translate("Mock", "Stop the mock to change its port")
                               : QCoreApplication::translate("Mock", "The port on 127.0.0.1"));
    if (!m_delay->hasFocus())
        m_delay->setText(QString::number(record.delay));
    const QSignalBlocker blockDynamic(m_dynamic);
    const QSignalBlocker blockCheck(m_check);
    m_dynamic->setChecked(record.dynamic);
    m_check->setChecked(record.checkRequests);

    const bool log = *m_item->page == MockItem::Page::log;
    m_operationsSegment->setText(QCoreApplication::translate("Mock", "Operations · %1").arg(m_item->operations->size()));
    refreshCalls();
    m_operationsSegment->setChecked(!log);
    m_logSegment->setChecked(log);
    m_clear->setVisible(log);
    m_filter->setVisible(!log);
    if (!m_filter->hasFocus() && m_filter->text() != QString::fromStdString(*m_item->operationFilter))
        m_filter->setText(QString::fromStdString(*m_item->operationFilter));
    m_panes->setCurrentIndex(log ? 1 : 0);
}

} // namespace

QWidget* makeMockPage(ViewContext& context, const Tab& tab, QWidget* parent)
{
    auto* mocks = SpaceMocks::of(context.model);
    auto item = mocks ? mocks->mock(tab.key()) : nullptr;
    if (!item) {
        // No such mock (deleted, or another space): an empty, transparent area.
        auto* empty = new QWidget(parent);
        empty->setObjectName(QStringLiteral("mock.none"));
        return empty;
    }
    return new MockPage(context.model, *mocks, std::move(item), parent);
}

} // namespace KelvorTrevix::ui
