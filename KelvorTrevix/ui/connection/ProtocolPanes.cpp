/*
 * Builds the small widgets of the connection panes and the table that lists and edits rows of a
 * connection. In that table, a click on the remove column goes to the model's remove and a check
 * box change to its setData; both write to the tab's connection and then call the subclass's
 * refresh. Received counts travel the other way, from the session's log through followLog. Rows
 * are addressed by position, so each write first checks the position against the stored list. A
 * model reset makes the table work out its height again.
 */
#include <KelvorTrevix/model/app/AppModel.h>
#include <KelvorTrevix/model/connection/ConnectionTab.h>
#include <KelvorTrevix/ui/connection/ProtocolPanes.h>
#include <KelvorTrevix/ui/foundation/IconTint.h>
#include <KelvorTrevix/ui/foundation/Icons.h>
#include <KelvorTrevix/ui/foundation/Observe.h>
#include <KelvorTrevix/ui/foundation/PlainToolTip.h>
#include <KelvorTrevix/ui/shared/ConnectionLabels.h>
#include <KelvorTrevix/ui/shared/ShellStyle.h>
#include <KelvorTrevix/ui/shared/ThemeColors.h>

#include <QCoreApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace KelvorTrevix::ui {

// Works on its own copy of the font, so size and weight carry over and only the family changes.
// The style hint steers Qt to a fixed-width substitute where no family called monospace exists.
QFont protocolMonospaced(QFont font)
{
    font.setFamilies({QStringLiteral("monospace")});
    font.setStyleHint(QFont::Monospace);
    return font;
}


// The same function is handed to four separate observers, so it has to be repeatable and must not
// depend on which source changed.
void observeVariables(QObject* owner, AppModel& model, std::function<void()> refresh)
{
    observe(owner, model.collections.changed, refresh);
    observe(owner, model.environments.changed, refresh);
    observe(owner, model.globals.changed, refresh);
    observe(owner, model.activeEnvironmentIDChanged(), refresh);
}

QoSPicker::QoSPicker(const QString& identifier, QWidget* parent)
    : QComboBox(parent)
{
    setObjectName(identifier);
    setAccessibleName(QCoreApplication::translate("ProtocolPanes", "QoS"));
    // The digits are the protocol's numbers, not words to translate.
    addItems({QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2")});
    setToolTip(QCoreApplication::translate("ProtocolPanes", "QoS 0: at most once. QoS 1: at least once. QoS 2: exactly once."));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Qt sends activated for a user's choice but not for setCurrentIndex, so showing a stored
    // value through setQoS is not reported back as an edit. Picking the current item again does
    // send it, so onQoS can receive an unchanged value.
    connect(this, &QComboBox::activated, this, [this](int index) {
        if (onQoS)
            onQoS(index);
    });
}

void QoSPicker::setQoS(int qos)
{
    // The items are 0, 1 and 2 in that order, so the index is the QoS itself. A value outside that
    // range, such as 3, leaves the selection as it was.
    if (qos >= 0 && qos <= 2 && qos != currentIndex())
        setCurrentIndex(qos);
}

QLabel* protocolProblemLabel(QWidget* parent)
{
    auto* label = plainLabel({}, parent);
    label->setFont(captionFont());
    QPalette red = label->palette();
    red.setColor(QPalette::WindowText, shadeColor(KelvorDesign::Shade::red, label->palette()));
    label->setPalette(red);
    label->hide();
    return label;
}

void setProtocolProblem(QLabel* label, const std::optional<std::string>& problem)
{
    label->setVisible(problem.has_value());
    // Hiding leaves the last text and tooltip in the label, so whether a problem exists can be
    // read from its visibility, not from its text.
    if (!problem)
        return;
    const QString text = QString::fromStdString(*problem);
    label->setText(QStringLiteral("\u26A0 ") + text);
    label->setToolTip(plainToolTip(text));
}

void setProtocolProminent(QPushButton* button)
{
    makeProminent(button);
    // Raises a smaller minimum but keeps a larger one: 40 becomes 56, while 80 stays 80.
    button->setMinimumWidth(std::max(button->minimumWidth(), 56));
    button->setAutoDefault(false);
}

QLabel* protocolMessageProblemLabel(QWidget* parent)
{
    auto* label = protocolProblemLabel(parent);
    label->setObjectName(QStringLiteral("connection.messageProblem"));
    // Ignored makes the layout disregard the width of the text, so a long problem cannot widen the
    // footer; the line gets its room from the stretch it is added with.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return label;
}

QPushButton* protocolSendButton(const QString& title, std::weak_ptr<ConnectionTab> tab, AppModel& model, QWidget* parent)
{
    auto* button = new QPushButton(Icons::icon("paperplane.fill"), title, parent);
    button->setObjectName(QStringLiteral("connection.send"));
    setProtocolProminent(button);
    // The weak pointer keeps the button from prolonging the tab's life, and a click after the tab
    // is gone does nothing. The model is captured by reference, so it must outlive the button.
    QObject::connect(button, &QPushButton::clicked, button, [tab = std::move(tab), &model] {
        if (auto open = tab.lock())
            model.sendConnectionMessage(open);
    });
    return button;
}

QScrollArea* protocolScrolled(QWidget* content, QWidget* parent)
{
    auto* scroll = new QScrollArea(parent);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The scroll area takes ownership of the content here, which is why callers may create it
    // without a parent.
    scroll->setWidget(content);
    // See-through: the pane's surface shows, not the toolkit's grey.
    scroll->viewport()->setAutoFillBackground(false);
    // This has to follow setWidget, which switches the content's automatic background filling on.
    content->setAutoFillBackground(false);
    return scroll;
}

ProtocolListTable::ProtocolListTable(int removeColumn, QWidget* parent)
    : QTableView(parent)
    , m_removeColumn(removeColumn)
{
    setShowGrid(false);
    verticalHeader()->hide();
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    QFont header = captionFont();
    header.setWeight(QFont::DemiBold);
    horizontalHeader()->setFont(header);
    setSelectionMode(QAbstractItemView::NoSelection);
    setFocusPolicy(Qt::StrongFocus);
    // CurrentChanged opens the editor as soon as a cell becomes current, so a single click or an
    // arrow key is enough. The flags of the model limit this to the columns given as editable.
    setEditTriggers(QAbstractItemView::CurrentChanged | QAbstractItemView::SelectedClicked | QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // One line of the callout font plus 12 pixels: a font 16 high gives rows of 28. fitRows uses
    // this as the lowest row height.
    verticalHeader()->setDefaultSectionSize(QFontMetrics(calloutFont()).height() + 12);
    // The rows sit on the pane itself, under a header line like the pane's other titles.
    // Only the header is styled: a style sheet on the table itself would draw the rows' check
    // boxes as plain squares. The viewport is left unfilled instead.
    horizontalHeader()->setStyleSheet(
        QStringLiteral("QHeaderView { background: transparent; }"
                       "QHeaderView::section { background: transparent; border: none; border-bottom: 1px solid %1; padding: 2px 4px; }")
            .arg(separatorColor(palette()).name(QColor::HexArgb)));
    viewport()->setAutoFillBackground(false);
    connect(this, &QTableView::clicked, this, [this](const QModelIndex& index) {
        if (index.column() == m_removeColumn && onRemove)
            onRemove(index.row());
    });
}

QSize ProtocolListTable::sizeHint() const
{
    // Adds the header, the frame and the current row heights: a header of 24, no frame and three
    // rows of 28 give 108. Without a model only the header and frame count.
    int height = horizontalHeader()->height() + 2 * frameWidth();
    for (int row = 0; model() && row < model()->rowCount(); ++row)
        height += rowHeight(row);
    return {QTableView::sizeHint().width(), height};
}

void ProtocolListTable::fitRows()
{
    // A row grows beyond the default when its content asks for more: with a default of 28, a hint
    // of 40 gives 40. The heights must be set before sizeHint adds them up for the fixed height
    // below.
    for (int row = 0; model() && row < model()->rowCount(); ++row)
        setRowHeight(row, std::max(verticalHeader()->defaultSectionSize(), sizeHintForRow(row)));
    updateGeometry();
    setFixedHeight(sizeHint().height());
}

// ---- List rows ----

ProtocolListModel::ProtocolListModel(std::shared_ptr<ConnectionTab> tab, ListAccess rows, Texts texts, int receivedColumn,
                                     std::vector<int> editable, QObject* parent)
    : QAbstractTableModel(parent)
    , m_tab(tab)
    , m_rows(std::move(rows))
    , m_texts(std::move(texts))
    , m_received(receivedColumn)
    , m_editable(std::move(editable))
{
}

// Answers for the switch, received and remove columns here, including an empty value for roles
// they don't use, so rowData is asked only about the kind's own columns.
QVariant ProtocolListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    if (index.column() == toggleColumn) {
        if (role == Qt::CheckStateRole)
            return rowEnabled(index.row()) ? Qt::Checked : Qt::Unchecked;
        if (role == Qt::AccessibleTextRole || role == Qt::ToolTipRole)
            return QCoreApplication::translate(m_texts.context, m_texts.toggle);
        return {};
    }
    if (index.column() == m_received) {
        if (role == Qt::DisplayRole)
            return receivedCount(index.row());
        if (role == Qt::FontRole)
            return protocolMonospaced(calloutFont());
        if (role == Qt::ForegroundRole)
            return shadeColor(KelvorDesign::Shade::secondary, QPalette());
        return {};
    }
    if (index.column() == removalColumn()) {
        if (role == Qt::DecorationRole)
            return Icons::icon("minus.circle");
        if (role == Qt::ToolTipRole || role == Qt::AccessibleTextRole)
            return QCoreApplication::translate(m_texts.context, m_texts.removal);
        return {};
    }
    return rowData(index, role);
}

bool ProtocolListModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    // Everything except a check state in the first column is the subclass's to write, and it then
    // does its own checking of the index.
    if (index.column() != toggleColumn || role != Qt::CheckStateRole)
        return setRowData(index, value, role);
    auto tab = m_tab.lock();
    // A switch whose row has left the list writes nothing.
    if (!tab || !index.isValid() || index.row() >= static_cast<int>(m_rows.size(*tab->connection())))
        return false;
    const auto row = static_cast<std::size_t>(index.row());
    const bool on = value.toInt() == Qt::Checked;
    // Only a real change is written. The refresh below runs either way, so the shown rows are read
    // again even when the stored switch already had this value.
    if (m_rows.enabled(*tab->connection(), row) != on)
        tab->editConnection([&](TrevixKit::Connection& connection) { m_rows.setEnabled(connection, row, on); });
    refresh();
    return true;
}

Qt::ItemFlags ProtocolListModel::flags(const QModelIndex& index) const
{
    // Enabled is all the remove column needs for the view to report clicks on it. With {1, 2} as
    // the editable columns, column 0 can be checked, 1 and 2 can be edited and selected, and the
    // others only clicked.
    Qt::ItemFlags flags = Qt::ItemIsEnabled;
    if (index.column() == toggleColumn)
        flags |= Qt::ItemIsUserCheckable;
    if (std::ranges::find(m_editable, index.column()) != m_editable.end())
        flags |= Qt::ItemIsEditable | Qt::ItemIsSelectable;
    return flags;
}

QVariant ProtocolListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return {};
    if (role == Qt::DisplayRole) {
        // The range test has to come before the lookup in headers. A null title stands for an
        // untitled column and gives an empty string instead of being passed to translate.
        if (section < 0 || section >= columnCount() || !m_texts.headers[section])
            return QString();
        return QCoreApplication::translate(m_texts.context, m_texts.headers[section]);
    }
    if (role == Qt::ForegroundRole)
        return shadeColor(KelvorDesign::Shade::secondary, QPalette());
    return {};
}

void ProtocolListModel::followLog()
{
    auto tab = m_tab.lock();
    if (!tab)
        return;
    // The counts are compared row by row, so countLog must not change the number of rows. With 3,
    // 0, 5 before and 3, 1, 5 after, the second row differs and one signal refreshes the whole
    // column; with no difference the view is left alone.
    std::vector<int> before;
    for (int row = 0; row < rowCount(); ++row)
        before.push_back(receivedCount(row));
    countLog(tab->session()->log().entries);
    for (int row = 0; row < rowCount(); ++row)
        if (before[row] != receivedCount(row)) {
            Q_EMIT dataChanged(index(0, m_received), index(rowCount() - 1, m_received), {Qt::DisplayRole});
            return;
        }
}

void ProtocolListModel::remove(int row)
{
    auto tab = m_tab.lock();
    // Checked against the stored list, not the rows on show, because the two can differ until the
    // next refresh.
    if (!tab || row < 0 || row >= static_cast<int>(m_rows.size(*tab->connection())))
        return;
    tab->editConnection([&](TrevixKit::Connection& connection) { m_rows.erase(connection, static_cast<std::size_t>(row)); });
    refresh();
}

// The caller has to compare the old and new row counts before calling, as the reset must begin
// while the old rows are still in place. Going from 3 rows to 4 resets the model, which also
// refits the table's height; 3 to 3 leaves the height alone. An empty list with an unchanged count
// sends nothing, since there is no last cell to name.
void ProtocolListModel::replaceRows(bool sameCount, const std::function<void()>& assign)
{
    if (!sameCount)
        beginResetModel();
    assign();
    if (!sameCount)
        endResetModel();
    else if (rowCount() > 0)
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

ProtocolListPane::ProtocolListPane(const QString& identifier, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(identifier);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // Has no parent yet; protocolScrolled below hands it to the scroll area.
    m_content = new QWidget;
    m_column = new QVBoxLayout(m_content);
    m_column->setContentsMargins(16, 16, 16, 16);
    m_column->setSpacing(10);
    outer->addWidget(protocolScrolled(m_content, this));
}

void ProtocolListPane::setUpList(std::shared_ptr<ConnectionTab> tab, ProtocolListModel* model, const QString& tableIdentifier,
                                 const std::vector<int>& widths, const QString& addIdentifier)
{
    m_listModel = model;
    // The table keeps this column number from now on, so the model must already have its full set
    // of headers.
    m_table = new ProtocolListTable(model->removalColumn(), m_content);
    m_table->setObjectName(tableIdentifier);
    // The header has no sections until a model is set, so this comes before the widths, which must
    // not name more columns than the model has.
    m_table->setModel(model);
    auto* header = m_table->horizontalHeader();
    for (int column = 0; column < static_cast<int>(widths.size()); ++column) {
        // For example, {30, 0, 60} fixes the first column at 30 and the third at 60, and the
        // second takes the rest.
        if (widths[column] == 0) {
            header->setSectionResizeMode(column, QHeaderView::Stretch);
            continue;
        }
        header->setSectionResizeMode(column, QHeaderView::Fixed);
        header->resizeSection(column, widths[column]);
    }
    // Captures a bare pointer, so the model has to live as long as the table can be clicked.
    m_table->onRemove = [model](int row) { model->remove(row); };
    connect(model, &QAbstractItemModel::modelReset, m_table, &ProtocolListTable::fitRows);
    m_column->addWidget(m_table);

    m_add = new QLineEdit(m_content);
    m_add->setObjectName(addIdentifier);
    m_column->addWidget(m_add);

    // Log changes are skipped while the pane is hidden, which saves counting for a table nobody
    // sees; countLog therefore has to cope with many new entries at once.
    observe(this, tab->session()->logChanged, [this] {
        if (isVisible())
            m_listModel->followLog();
    });
}

void ProtocolListPane::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The list model is used without a test, so a subclass must call setUpList before the pane is
    // first shown.
    m_listModel->followLog();
}

} // namespace KelvorTrevix::ui
