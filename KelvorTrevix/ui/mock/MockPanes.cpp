#include <KelvorTrevix/ui/mock/MockPanes.h>

#include <KelvorTrevix/model/shared/OutsideText.h>
#include <KelvorTrevix/model/shared/SharedViewTexts.h>
#include <KelvorTrevix/ui/foundation/Observe.h>
#include <KelvorTrevix/ui/foundation/PlainToolTip.h>
#include <KelvorTrevix/ui/mock/MockViews.h>
#include <KelvorTrevix/ui/shared/EmptyNote.h>
#include <KelvorTrevix/ui/shared/PlainLabel.h>
#include <KelvorTrevix/ui/shared/ThemeColors.h>
#include <KelvorTrevix/ui/shared/SurfaceList.h>
#include <design/KelvorTheme.h>
#include <mock/MockText.h>
#include <platform/DateText.h>

#include <QActionGroup>
#include <QCoreApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScrollArea>
#include <QPainter>
#include <QSplitter>
#include <QStackedLayout>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTextDocument>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>

namespace KelvorTrevix::ui {

using TrevixMock::MockText::label;

namespace {

// The row (in a table: the cell) under the pointer, washed with the text colour: the table lies on the page's surface,
// where the style itself marks no hover.
class HoverRowDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        if ((option.state & QStyle::State_MouseOver) && !(option.state & QStyle::State_Selected)) {
            QColor wash = option.palette.color(QPalette::Text);
            wash.setAlphaF(0.07f);
            painter->fillRect(option.rect, wash);
        }
        QStyledItemDelegate::paint(painter, option, index);
    }
};

// One surface with the page around it, not the desktop's field colour, nor two-toned rows; the
// chosen row keeps the accent and the row under the pointer a wash.
void onSurface(QAbstractItemView* view)
{
    view->setAlternatingRowColors(false);
    view->setFrameShape(QFrame::NoFrame);
    view->viewport()->setBackgroundRole(QPalette::Window);
    view->viewport()->setAttribute(Qt::WA_Hover);
    view->setMouseTracking(true);
    view->setItemDelegate(new HoverRowDelegate(view));
    showOnSurface(view);
}

} // namespace

// ---- Operations ----

MockOperationsModel::MockOperationsModel(std::shared_ptr<MockItem> item, QObject* parent)
    : QAbstractTableModel(parent), m_item(std::move(item))
{
    refresh();
}

void MockOperationsModel::refresh()
{
    beginResetModel();
    m_rows.clear();
    const auto filter = QString::fromStdString(*m_item->operationFilter);
    for (const auto& row : *m_item->operations)
        if (MockTexts::matches(row, filter))
            m_rows.push_back(row);
    endResetModel();
}

const MockOperationRow* MockOperationsModel::row(int index) const
{
    return index >= 0 && index < static_cast<int>(m_rows.size()) ? &m_rows[static_cast<std::size_t>(index)] : nullptr;
}

int MockOperationsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int MockOperationsModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : Column::columns;
}

QVariant MockOperationsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case method: return QCoreApplication::translate("Mock", "Method");
    case path: return QCoreApplication::translate("Mock", "Path");
    case summary: return QCoreApplication::translate("Mock", "Summary");
    case answer: return QCoreApplication::translate("Mock", "Answers with");
    case calls: return QCoreApplication::translate("Mock", "Calls");
    default: return {};
    }
}

QVariant MockOperationsModel::data(const QModelIndex& index, int role) const
{
    const auto* row = this->row(index.row());
    if (!row)
        return {};
    const auto shown = m_item->shownAnswer(*row);
    if (role == Qt::DisplayRole) {
        switch (index.column()) {
        case method: return QString::fromStdString(methodAbbreviation(row->method));
        case path: return QString::fromStdString(visibleText(row->path));
        case summary: return QString::fromStdString(visibleText(row->summary));
        case answer: return MockTexts::answerLabel(shown) + QStringLiteral("  ▾");
        case calls: {
            const auto found = m_item->counts->find(row->id);
            return QString::number(found == m_item->counts->end() ? 0 : found->second);
        }
        default: return {};
        }
    }
    if (role == Qt::ToolTipRole && index.column() == method && methodAbbreviation(row->method) != row->method)
        return QString::fromStdString(row->method);
    if (role == Qt::ToolTipRole && (index.column() == path || index.column() == summary))
        return QString::fromStdString(visibleText(index.column() == path ? row->path : row->summary));
    if (role == Qt::FontRole) {
        if (index.column() == path || index.column() == calls)
            return systemFont(12, QFont::Normal, true);
        if (index.column() == method)
            return systemFont(11, QFont::Bold, true);
        if (index.column() == answer && shown.isForced) {
            QFont font;
            font.setWeight(QFont::DemiBold);
            return font;
        }
    }
    if (role == Qt::ForegroundRole) {
        const QPalette palette;
        if (index.column() == method)
            return shadeColor(methodColor(row->method), palette);
        if (index.column() == summary || index.column() == calls)
            return shadeColor(KelvorDesign::Shade::secondary, palette);
        if (index.column() == answer && shown.isForced)
            return themeColor(KelvorDesign::KelvorTheme::accent, palette);
    }
    if (role == Qt::TextAlignmentRole && index.column() == calls)
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

MockOperationsPane::MockOperationsPane(std::shared_ptr<MockItem> item, QWidget* parent)
    : QWidget(parent), m_item(std::move(item)), m_model(new MockOperationsModel(m_item, this))
{
    setObjectName(QStringLiteral("mock.operationsPane"));
    m_stack = new QStackedLayout(this);
    m_reading = new QLabel(this);
    m_reading->setAlignment(Qt::AlignCenter);
    m_reading->setTextFormat(Qt::PlainText);
    m_stack->addWidget(m_reading);

    m_tablePage = new QWidget(this);
    auto* column = new QVBoxLayout(m_tablePage);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    m_table = new QTableView(m_tablePage);
    m_table->setObjectName(QStringLiteral("mock.operations"));
    m_table->setModel(m_model);
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setShowGrid(false);
    onSurface(m_table);
    m_table->verticalHeader()->hide();
    m_table->setWordWrap(false);
    m_table->setTextElideMode(Qt::ElideRight);
    auto* header = m_table->horizontalHeader();
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    header->setSectionResizeMode(MockOperationsModel::path, QHeaderView::Stretch);
    header->setSectionResizeMode(MockOperationsModel::summary, QHeaderView::Stretch);
    // Each column at least as wide as its title, which is longer in some languages.
    const auto setWidth = [header](int column, int width) { header->resizeSection(column, std::max(width, header->sectionSizeHint(column))); };
    setWidth(MockOperationsModel::method, 64);
    setWidth(MockOperationsModel::answer, 310);
    setWidth(MockOperationsModel::calls, 52);
    connect(m_table, &QTableView::clicked, this, [this](const QModelIndex& index) {
        if (index.column() == MockOperationsModel::answer)
            openAnswerMenu(index.row(), m_table->viewport()->mapToGlobal(m_table->visualRect(index).bottomLeft()));
    });
    column->addWidget(m_table, 1);
    auto* note = new QLabel(QCoreApplication::translate(
                                "Mock", "Automatic: the response asked for with Prefer: code=…, example=…, else the lowest 2xx, with its first example or a body built from the schema. A forced answer stays until you change it or quit."),
                            m_tablePage);
    note->setWordWrap(true);
    note->setFont(captionFont());
    note->setForegroundRole(QPalette::PlaceholderText);
    column->addWidget(note);
    m_stack->addWidget(m_tablePage);

    m_emptyHolder = new QWidget(this);
    new QVBoxLayout(m_emptyHolder);
    m_stack->addWidget(m_emptyHolder);

    for (auto* signal : {&m_item->isReading.changed, &m_item->operations.changed, &m_item->operationFilter.changed,
                         &m_item->forced.changed, &m_item->fileStatus.changed})
        observe(this, *signal, [this] { refresh(); });
    // Counts change with every call: only their column is redrawn.
    observe(this, m_item->counts.changed, [this] {
        if (m_model->rowCount() > 0)
            Q_EMIT m_model->dataChanged(m_model->index(0, MockOperationsModel::calls),
                                        m_model->index(m_model->rowCount() - 1, MockOperationsModel::calls));
    });
    refresh();
}

void MockOperationsPane::refresh()
{
    if (*m_item->isReading) {
        m_reading->setText(QCoreApplication::translate("Mock", "Reading %1…").arg(nameText(m_item->fileName())));
        m_stack->setCurrentWidget(m_reading);
        return;
    }
    if (!m_item->operations->empty()) {
        m_model->refresh();
        m_stack->setCurrentWidget(m_tablePage);
        return;
    }
    delete m_empty;
    std::optional<QString> message;
    if (m_item->fileStatus->document)
        message = QCoreApplication::translate("Mock", "The file has no paths the mock can answer.");
    m_empty = new EmptyNote("play.rectangle", QCoreApplication::translate("Mock", "No operations"), message, m_emptyHolder);
    m_emptyHolder->layout()->addWidget(m_empty);
    m_stack->setCurrentWidget(m_emptyHolder);
}

void MockOperationsPane::openAnswerMenu(int rowIndex, const QPoint& where)
{
    const auto* found = m_model->row(rowIndex);
    if (!found)
        return;
    const auto row = *found;
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("mock.answer"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->addSection(QCoreApplication::translate("Mock", "Always %1 with").arg(nameText(row.id)));
    auto* group = new QActionGroup(menu);
    const auto forced = m_item->forced->find(row.id);
    const auto automaticLabel = row.automatic ? QString::fromStdString(label(*row.automatic))
                                              : QCoreApplication::translate("Mock", "no response");
    auto* automatic = menu->addAction(QCoreApplication::translate("Mock", "Automatic (%1)").arg(automaticLabel));
    automatic->setCheckable(true);
    automatic->setChecked(forced == m_item->forced->end());
    group->addAction(automatic);
    std::weak_ptr<MockItem> weak = m_item;
    connect(automatic, &QAction::triggered, menu, [weak, id = row.id] {
        if (auto item = weak.lock())
            item->setForced(id, std::nullopt);
    });
    for (const auto& answer : row.answers) {
        auto* action = menu->addAction(QString::fromStdString(label(answer)));
        action->setCheckable(true);
        action->setChecked(forced != m_item->forced->end() && forced->second == answer);
        group->addAction(action);
        connect(action, &QAction::triggered, menu, [weak, id = row.id, answer] {
            if (auto item = weak.lock())
                item->setForced(id, answer);
        });
    }
    menu->popup(where);
}

// ---- Call log ----

MockCallsModel::MockCallsModel(std::shared_ptr<MockItem> item, QObject* parent) : QAbstractTableModel(parent), m_item(std::move(item))
{
    for (const auto& call : *m_item->calls)
        m_ids.push_back(call.id);
}

void MockCallsModel::refresh()
{
    // Usually newer calls were appended and the oldest dropped: rows go in at the top and out
    // at the bottom, so the view keeps its selection and redraws little. Anything else (a late
    // call placed among the others, a cleared log) resets.
    const auto& calls = *m_item->calls;
    std::size_t kept = 0;   // how many of the shown ids are still the oldest of the list
    if (!m_ids.empty() && !calls.empty()) {
        const auto first = std::find(m_ids.begin(), m_ids.end(), calls.front().id);
        if (first != m_ids.end()) {
            const auto dropped = static_cast<std::size_t>(first - m_ids.begin());
            kept = m_ids.size() - dropped;
            for (std::size_t index = 0; index < kept && kept <= calls.size(); ++index)
                if (calls[index].id != m_ids[dropped + index]) {
                    kept = 0;
                    break;
                }
            if (kept > calls.size())
                kept = 0;
            if (kept > 0) {
                // Old rows sit at the bottom (newest first).
                if (dropped > 0) {
                    beginRemoveRows({}, static_cast<int>(m_ids.size() - dropped), static_cast<int>(m_ids.size() - 1));
                    m_ids.erase(m_ids.begin(), m_ids.begin() + static_cast<std::ptrdiff_t>(dropped));
                    endRemoveRows();
                }
                const auto added = calls.size() - kept;
                if (added > 0) {
                    beginInsertRows({}, 0, static_cast<int>(added - 1));
                    for (std::size_t index = kept; index < calls.size(); ++index)
                        m_ids.push_back(calls[index].id);
                    endInsertRows();
                }
                return;
            }
        }
    }
    beginResetModel();
    m_ids.clear();
    for (const auto& call : calls)
        m_ids.push_back(call.id);
    endResetModel();
}

const TrevixMock::MockCall* MockCallsModel::call(int row) const
{
    if (row < 0 || static_cast<std::size_t>(row) >= m_ids.size())
        return nullptr;
    // The item may have moved on since the last refresh: the row's call is found by its id.
    const auto id = m_ids[m_ids.size() - 1 - static_cast<std::size_t>(row)];
    const auto& calls = *m_item->calls;
    const auto found = std::lower_bound(calls.begin(), calls.end(), id, [](const auto& call, std::int64_t value) { return call.id < value; });
    return found != calls.end() && found->id == id ? &*found : nullptr;
}

int MockCallsModel::rowOf(std::int64_t id) const
{
    const auto found = std::find(m_ids.begin(), m_ids.end(), id);
    return found == m_ids.end() ? -1 : static_cast<int>(m_ids.end() - found - 1);
}

int MockCallsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_ids.size());
}

int MockCallsModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : Column::columns;
}

QVariant MockCallsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case time: return QCoreApplication::translate("Mock", "Time");
    case method: return QCoreApplication::translate("Mock", "Method");
    case target: return QCoreApplication::translate("Mock", "Path");
    case status: return QCoreApplication::translate("Mock", "Status");
    case summary: return QCoreApplication::translate("Mock", "Answer");
    case duration: return QCoreApplication::translate("Mock", "Took");
    default: return {};
    }
}

QVariant MockCallsModel::data(const QModelIndex& index, int role) const
{
    const auto* call = this->call(index.row());
    if (!call)
        return {};
    // Every text here comes from the client or the document: shown as plain text by the view.
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole) {
        switch (index.column()) {
        case time: {
            // Calls of a busy mock share their second: its local time is worked out once.
            const auto second = std::chrono::duration_cast<std::chrono::seconds>(call->date.time_since_epoch()).count();
            if (m_timeText.first != second || m_timeText.second.isEmpty())
                m_timeText = {second, QString::fromStdString(KelvorPlatform::timeOfDayText(call->date))};
            return m_timeText.second;
        }
        case method:
            // The badge's short form in the row; the method as sent in its tooltip.
            return QString::fromStdString(visibleText(role == Qt::ToolTipRole ? call->request.method : methodAbbreviation(call->request.method)));
        case target: return QString::fromStdString(visibleText(TrevixMock::MockText::target(call->request.target)));
        case status: return QString::number(call->status);
        case summary: return QString::fromStdString(TrevixMock::MockText::summary(call->outcome));
        case duration: return QString::fromStdString(TrevixMock::MockText::duration(call->duration));
        default: return {};
        }
    }
    if (role == Qt::FontRole) {
        if (index.column() == target)
            return systemFont(12, QFont::Normal, true);
        if (index.column() == status)
            return systemFont(12, QFont::DemiBold, true);
        if (index.column() == method)
            return systemFont(11, QFont::Bold, true);
    }
    if (role == Qt::ForegroundRole) {
        const QPalette palette;
        if (index.column() == status)
            return shadeColor(call->status < 400 ? KelvorDesign::Shade::green : KelvorDesign::Shade::red, palette);
        if (index.column() == method)
            return shadeColor(methodColor(call->request.method), palette);
        if (index.column() == time || index.column() == duration)
            return shadeColor(KelvorDesign::Shade::secondary, palette);
    }
    return {};
}

namespace {

QPlainTextEdit* textBlock(QWidget* parent, const char* name)
{
    auto* block = new QPlainTextEdit(parent);
    block->setObjectName(QString::fromLatin1(name));
    block->setReadOnly(true);
    block->setFont(systemFont(12, QFont::Normal, true));
    block->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    block->setMinimumHeight(90);
    return block;
}

QLabel* blockTitle(const QString& text, QWidget* parent)
{
    auto* title = plainLabel(text, parent);
    QFont font = title->font();
    font.setWeight(QFont::DemiBold);
    title->setFont(font);
    return title;
}

} // namespace

namespace {
constexpr int logShare = 1000;   // the splitter's sizes are shares: it scales them to its height
} // namespace

MockLogPane::MockLogPane(std::shared_ptr<MockItem> item, QWidget* parent)
    : QWidget(parent), m_item(std::move(item)), m_model(new MockCallsModel(m_item, this))
{
    setObjectName(QStringLiteral("mock.logPane"));
    m_stack = new QStackedLayout(this);
    m_emptyHolder = new QWidget(this);
    new QVBoxLayout(m_emptyHolder);
    m_stack->addWidget(m_emptyHolder);

    auto* split = new QSplitter(Qt::Vertical, this);
    m_list = new QTreeView(split);
    m_list->setObjectName(QStringLiteral("mock.log"));
    m_list->setModel(m_model);
    m_list->setRootIsDecorated(false);
    m_list->setUniformRowHeights(true);
    onSurface(m_list);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setTextElideMode(Qt::ElideMiddle);
    m_list->setMinimumHeight(100);
    m_list->header()->setStretchLastSection(false);
    m_list->header()->setSectionResizeMode(MockCallsModel::summary, QHeaderView::Stretch);
    // Each column at least as wide as its title, which is longer in some languages.
    const auto setWidth = [header = m_list->header()](int column, int width) {
        header->resizeSection(column, std::max(width, header->sectionSizeHint(column)));
    };
    // The time in the locale's own style: wide enough for its longest form (hours of two
    // digits, an AM or PM where the language writes one).
    int timeWidth = 76;
    for (const auto hours : {10, 22}) {
        const auto sample = std::chrono::system_clock::time_point(std::chrono::hours(hours) + std::chrono::minutes(58) + std::chrono::seconds(58));
        timeWidth = std::max(timeWidth, m_list->fontMetrics().horizontalAdvance(QString::fromStdString(KelvorPlatform::timeOfDayText(sample))) + 16);
    }
    setWidth(MockCallsModel::time, timeWidth);
    setWidth(MockCallsModel::method, 64);
    setWidth(MockCallsModel::target, 220);
    setWidth(MockCallsModel::status, 52);
    setWidth(MockCallsModel::duration, 70);
    connect(m_list->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (m_selecting)
            return;
        const auto rows = m_list->selectionModel()->selectedRows();
        const auto* call = rows.isEmpty() ? nullptr : m_model->call(rows.front().row());
        m_item->selectedCall.set(call ? std::optional<std::int64_t>(call->id) : std::nullopt);
    });

    auto* scroll = new QScrollArea(split);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    m_detail = new QWidget;
    m_detail->setObjectName(QStringLiteral("mock.detail"));
    auto* column = new QVBoxLayout(m_detail);
    column->setContentsMargins(0, 10, 0, 10);
    column->setSpacing(4);
    auto* whyTitle = new QLabel(QCoreApplication::translate("Mock", "Why this answer"), m_detail);
    whyTitle->setFont(headlineFont());
    column->addWidget(whyTitle);
    m_why = new QLabel(m_detail);
    m_why->setObjectName(QStringLiteral("mock.why"));
    m_why->setTextFormat(Qt::PlainText);
    m_why->setWordWrap(true);
    m_why->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(m_why);
    column->addSpacing(6);
    m_receivedTitle = blockTitle({}, m_detail);
    m_receivedTitle->setObjectName(QStringLiteral("mock.receivedTitle"));
    column->addWidget(m_receivedTitle);
    m_received = textBlock(m_detail, "mock.received");
    column->addWidget(m_received);
    column->addSpacing(6);
    column->addWidget(blockTitle(QCoreApplication::translate("Mock", "Sent"), m_detail));
    m_sent = textBlock(m_detail, "mock.sent");
    column->addWidget(m_sent);
    scroll->setWidget(m_detail);
    // The calls and the chosen call's detail share the height evenly, whatever their hints (the
    // detail's tall blocks left the list two calls and a half); the detail scrolls.
    scroll->setMinimumHeight(160);
    split->setChildrenCollapsible(false);
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 1);
    split->setSizes({logShare, logShare});
    m_stack->addWidget(split);

    // A busy mock logs thousands of calls a second: the list follows at most every 100 ms.
    auto* pending = new QTimer(this);
    pending->setSingleShot(true);
    pending->setInterval(100);
    auto dirty = std::make_shared<bool>(false);
    connect(pending, &QTimer::timeout, this, [this, dirty] {
        if (std::exchange(*dirty, false))
            refresh();
    });
    observeEach(this, m_item->calls.changed, [this, pending, dirty] {
        // The first change after a quiet beat shows at once; the rest of a burst waits for the
        // end of the beat. A cleared log shows at once.
        if (m_item->calls->empty() || !pending->isActive()) {
            *dirty = false;
            QTimer::singleShot(0, this, [this] { refresh(); });
            pending->start();
        } else {
            *dirty = true;
        }
    });
    observe(this, m_item->record.changed, [this] { refresh(); });
    observe(this, m_item->selectedCall.changed, [this] { showDetail(); });
    refresh();
}

void MockLogPane::refresh()
{
    if (m_item->calls->empty()) {
        delete m_empty;
        m_empty = new EmptyNote("list.bullet.rectangle", QCoreApplication::translate("Mock", "No calls yet"),
                                QCoreApplication::translate("Mock", "Call %1 from your app, from curl or with a request of this space.")
                                    .arg(QString::fromStdString(m_item->address())),
                                m_emptyHolder);
        m_emptyHolder->layout()->addWidget(m_empty);
        m_stack->setCurrentWidget(m_emptyHolder);
        m_model->refresh();
        showDetail();
        return;
    }
    m_model->refresh();
    m_stack->setCurrentIndex(1);
    showDetail();
}

void MockLogPane::showDetail()
{
    const auto& selected = *m_item->selectedCall;
    const TrevixMock::MockCall* call = nullptr;
    if (selected)
        for (const auto& each : *m_item->calls)
            if (each.id == *selected) {
                call = &each;
                break;
            }
    m_selecting = true;
    const int row = call ? m_model->rowOf(call->id) : -1;
    if (row >= 0)
        m_list->selectionModel()->select(m_model->index(row, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    else
        m_list->selectionModel()->clearSelection();
    m_selecting = false;
    m_detail->parentWidget()->parentWidget()->setVisible(call != nullptr);
    if (!call)
        return;
    m_why->setText(QString::fromStdString(TrevixMock::MockText::explanation(*call)));
    const auto client = TrevixMock::MockText::client(call->request);
    m_receivedTitle->setText(client ? QCoreApplication::translate("Mock", "Received · %1").arg(nameText(*client))
                                    : QCoreApplication::translate("Mock", "Received", "mock.received"));
    // What the client sent and what the document answers with, every character as it came.
    m_received->setPlainText(QString::fromStdString(visibleText(TrevixMock::MockText::requestText(*call))));
    m_sent->setPlainText(QString::fromStdString(visibleText(TrevixMock::MockText::responseText(*call))));
    // Each block as tall as its text, within reason; longer ones scroll inside.
    for (auto* block : {m_received, m_sent}) {
        const int lines = std::min(block->document()->blockCount(), 16);
        block->setFixedHeight(lines * block->fontMetrics().lineSpacing() + 2 * static_cast<int>(block->document()->documentMargin()) + 8);
    }
}

} // namespace KelvorTrevix::ui
