/*
 * Builds the sheet that stores a tab under a name, offering a list of destinations, a field for a
 * new collection, or an explanation. The SaveSheet functions decide which of these applies, which
 * rows exist and whether saving is allowed; the code here mirrors their answers in widgets. Edits
 * and selections end up in m_exactName and m_destination, and refreshSave reads both to enable the
 * button. Changes of the model's collections or space come in through refreshRows, which keeps the
 * chosen destination while it can.
 */
#include <KelvorTrevix/ui/shell/SaveRequestSheet.h>

#include <KelvorTrevix/model/app/AppModel.h>
#include <KelvorTrevix/model/shared/OutsideText.h>
#include <KelvorTrevix/ui/foundation/Icons.h>
#include <KelvorTrevix/ui/foundation/MarkedField.h>
#include <KelvorTrevix/ui/foundation/Observe.h>
#include <KelvorTrevix/ui/shared/PlainLabel.h>
#include <KelvorTrevix/ui/shared/ThemeColors.h>
#include <KelvorTrevix/ui/shared/SurfaceList.h>

#include <QApplication>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPushButton>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace KelvorTrevix::ui {

namespace {

// Left indent of a row in pixels: refreshRows stores it on the item, and the delegate reads it for
// painting and sizing.
constexpr int indentRole = Qt::UserRole + 1;

// Draws a row's selection across the whole width and its symbol and name indented by depth.
class SaveRowDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The option is const, so the row is drawn from copies: one at full width for the panel,
        // one narrowed for icon and text.
        QStyleOptionViewItem whole = option;
        initStyleOption(&whole, index);
        const QWidget* widget = option.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        style->drawPrimitive(QStyle::PE_PanelItemViewItem, &whole, painter, widget);
        QStyleOptionViewItem content = whole;
        // Moves only the left edge: with an indent of 16, a row from 0 to 400 gets its content
        // between 16 and 400.
        content.rect.adjust(index.data(indentRole).toInt(), 0, 0, 0);
        // The panel is drawn already: the content only.
        content.state &= ~QStyle::State_HasFocus;
        content.backgroundBrush = Qt::NoBrush;
        style->drawControl(QStyle::CE_ItemViewItem, &content, painter, widget);
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        size.rwidth() += index.data(indentRole).toInt();
        size.setHeight(std::max(size.height(), 24));
        return size;
    }
};

} // namespace

// m_connection is read from *m_tab because tab has been moved from by then, so m_tab must stay
// declared before m_connection in the class.
SaveRequestSheet::SaveRequestSheet(AppModel& model, std::shared_ptr<ItemTab> tab, QWidget* window)
    : ShellSheetFrame("save", 460, 14, window)
    , m_model(model)
    , m_tab(std::move(tab))
    , m_connection(SaveSheet::isConnectionSheet(*m_tab))
{
    const SaveSheet::Texts texts = SaveSheet::texts(m_connection);
    addTitle(QString::fromStdString(texts.title));

    m_name = new QLineEdit(this);
    m_name->setObjectName(childName("name"));
    m_name->setPlaceholderText(QString::fromStdString(texts.namePlaceholder));
    // The tab's name may come from outside: its invisible and bidi characters show as marks,
    // and those the user leaves alone are kept.
    m_exactName = m_tab->name().get();
    // Filled before textChanged is connected, so showing the marks isn't taken for an edit of the
    // exact name.
    showMarked(m_name, m_exactName);
    connect(m_name, &QLineEdit::textChanged, this, [this] {
        m_exactName = markedEdit(m_name, m_exactName);
        refreshSave();
    });
    copyExactText(m_name, [this] { return m_exactName; });
    column()->addWidget(m_name);

    // The destination list.
    m_listPart = new QWidget(this);
    auto* listLayout = new QVBoxLayout(m_listPart);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->setSpacing(6);
    QLabel* saveTo = plainLabel(QString::fromStdString(texts.saveTo), m_listPart);
    saveTo->setFont(systemFont(11, QFont::DemiBold));
    listLayout->addWidget(saveTo);
    m_list = new QListView(m_listPart);
    m_list->setObjectName(childName("destinations"));
    m_list->setFixedHeight(220);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setUniformItemSizes(true);
    m_list->setIconSize(QSize(16, 16));
    m_list->setItemDelegate(new SaveRowDelegate(m_list));
    showOnSurface(m_list);
    m_items = new QStandardItemModel(m_list);
    m_list->setModel(m_items);
    connect(m_list->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        const QModelIndexList selected = m_list->selectionModel()->selectedRows();
        // A row beyond m_rows counts as no selection, which keeps the index below in range.
        if (selected.isEmpty() || selected.front().row() >= static_cast<int>(m_rows.size()))
            m_destination.reset();
        else
            m_destination = m_rows[static_cast<std::size_t>(selected.front().row())].destination;
        refreshSave();
    });
    listLayout->addWidget(m_list);
    column()->addWidget(m_listPart);

    // No collection yet: one is made.
    m_newPart = new QWidget(this);
    auto* newLayout = new QVBoxLayout(m_newPart);
    newLayout->setContentsMargins(0, 0, 0, 0);
    newLayout->setSpacing(8);
    newLayout->addWidget(shellSecondaryLabel(QString::fromStdString(texts.createCollection), m_newPart));
    m_collectionName = new QLineEdit(m_newPart);
    m_collectionName->setObjectName(childName("collectionName"));
    m_collectionName->setPlaceholderText(QString::fromStdString(texts.collectionPlaceholder));
    m_collectionName->setText(QString::fromStdString(texts.defaultCollectionName));
    newLayout->addWidget(m_collectionName);
    column()->addWidget(m_newPart);

    m_explanation = shellSecondaryLabel(QString::fromStdString(texts.explanation), this);
    m_explanation->setObjectName(childName("explanation"));
    column()->addWidget(m_explanation);

    addCancelButton(QString::fromStdString(texts.cancel));
    m_save = addDefaultButton("confirm", QString::fromStdString(texts.save), [this] { save(); });

    // m_rows starts empty, so this first call fills the list if there is a row to offer, and sets
    // which part is visible in either case.
    refreshRows();
    // The first offered collection's top level, once, as the sheet opens.
    if (!m_rows.empty())
        selectRow(0);
    refreshSave();
    observe(this, model.collections.changed, [this] { refreshRows(); });
    observe(this, model.space.changed, [this] { refreshRows(); });
    m_name->setFocus();
    m_name->selectAll();
}

void SaveRequestSheet::selectRow(std::optional<int> row)
{
    // No row, a negative one or one past the end clears the selection: with 3 rows, 0 to 2 are
    // accepted and 3 is not.
    if (!row || *row < 0 || *row >= m_items->rowCount()) {
        m_list->selectionModel()->clearSelection();
        return;
    }
    m_list->selectionModel()->select(m_items->index(*row, 0), QItemSelectionModel::ClearAndSelect);
    m_list->setCurrentIndex(m_items->index(*row, 0));
}

void SaveRequestSheet::refreshRows()
{
    std::vector<SaveSheet::Row> rows = SaveSheet::rows(m_model, m_connection);
    // An unchanged list is left alone, so a model signal that alters nothing here doesn't disturb
    // the selection or the scroll position.
    if (rows != m_rows) {
        // Keeps the selection handler from running while items are rebuilt and reselected, so
        // m_destination still holds the old choice for the search below.
        const QSignalBlocker blocker(m_list->selectionModel());
        m_rows = std::move(rows);
        m_items->clear();
        for (const auto& row : m_rows) {
            auto* item = new QStandardItem(Icons::icon(row.isCollection() ? "square.stack.3d.up" : "folder"),
                                           QString::fromStdString(visibleText(row.name)));
            item->setData(row.indent(), indentRole);
            item->setEditable(false);
            m_items->appendRow(item);
        }
        // The chosen place stays chosen while it is still offered.
        std::optional<int> keep;
        // Looks by destination, not by row number: a folder that moved from row 2 to row 4 is
        // selected again at 4.
        for (std::size_t index = 0; index < m_rows.size(); ++index)
            if (m_destination && m_rows[index].destination == *m_destination)
                keep = static_cast<int>(index);
        // With the handler blocked, a destination that is no longer listed must be dropped here by
        // hand, or m_destination would go on naming it.
        if (keep)
            selectRow(keep);
        else
            m_destination.reset();
    }
    refreshPlace();
    refreshSave();
}

void SaveRequestSheet::refreshPlace()
{
    const SaveSheet::Place place = SaveSheet::place(m_model, m_connection, !m_rows.empty());
    // At most one part is visible, and the sheet is then resized to fit what is shown.
    m_listPart->setVisible(place == SaveSheet::Place::list);
    m_newPart->setVisible(place == SaveSheet::Place::newCollection);
    m_explanation->setVisible(place == SaveSheet::Place::explanation);
    adjustSize();
}

void SaveRequestSheet::refreshSave()
{
    // Null until the constructor has added the button; the field and list handlers that call this
    // are connected before that.
    if (!m_save)
        return;
    const SaveSheet::Place place = SaveSheet::place(m_model, m_connection, !m_rows.empty());
    m_save->setEnabled(SaveSheet::canSave(place, m_exactName, m_destination));
}

void SaveRequestSheet::save()
{
    const SaveSheet::Place place = SaveSheet::place(m_model, m_connection, !m_rows.empty());
    if (!SaveSheet::canSave(place, m_exactName, m_destination))
        return;
    // A destination goes along only when the list is in use; otherwise nullopt is passed. The
    // collection's name is handed over in both cases.
    SaveSheet::save(m_model, m_tab, m_exactName, place == SaveSheet::Place::list ? m_destination : std::nullopt,
                    m_collectionName->text().toStdString());
    // Closes also after a refusal: the window's error alert says why.
    accept();
}

} // namespace KelvorTrevix::ui
