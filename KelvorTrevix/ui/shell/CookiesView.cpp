/*
 * Shows the cookie jar as a table and deletes from it, one row or all at once. The work centres on
 * reload, which reads the jar into m_cookies, rebuilds the table from that list and picks the
 * table or the empty note. The constructor ends with it, and both ways of deleting change the jar
 * first and then call it, so the rows follow the jar and not the click. The list and the table
 * rows have to stay in the same order, because a click arrives as a row number.
 */
#include <KelvorTrevix/ui/shell/CookiesView.h>

#include <KelvorTrevix/model/app/AppModel.h>
#include <KelvorTrevix/model/shared/OutsideText.h>
#include <KelvorTrevix/model/shell/CookiesSheet.h>
#include <KelvorTrevix/ui/foundation/Icons.h>
#include <KelvorTrevix/ui/foundation/PlainToolTip.h>
#include <KelvorTrevix/ui/shared/EmptyNote.h>
#include <KelvorTrevix/ui/shared/ThemeColors.h>
#include <KelvorTrevix/ui/shared/SurfaceList.h>
#include <TrevixKit/execution/HTTPClient.h>

#include <QEvent>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace KelvorTrevix::ui {

CookiesView::CookiesView(AppModel& model, QWidget* window)
    : ShellSheetFrame("cookies", 640, 12, window)
    , m_model(model)
{
    const CookiesSheet::Texts texts = CookiesSheet::texts();
    addTitle(QString::fromStdString(texts.title));
    QLabel* note = shellSecondaryLabel(QString::fromStdString(texts.note), this);
    note->setFont(calloutFont());
    column()->addWidget(note);

    m_stack = new QStackedWidget(this);
    m_empty = new EmptyNote("list.bullet.rectangle", QString::fromStdString(texts.empty), std::nullopt, m_stack);
    m_empty->setObjectName(childName("empty"));
    m_empty->setFixedHeight(220);
    m_stack->addWidget(m_empty);

    m_table = new QTableView(m_stack);
    m_table->setObjectName(childName("table"));
    m_table->setFixedHeight(260);
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Sorting would reorder the rows but not m_cookies, and deleteRow would then take another
    // cookie than the one clicked.
    m_table->setSortingEnabled(false);
    m_table->setFocusPolicy(Qt::NoFocus);
    m_table->setShowGrid(false);
    m_table->setWordWrap(false);
    m_table->setTextElideMode(Qt::ElideMiddle);
    m_table->verticalHeader()->hide();
    showOnSurface(m_table);
    m_items = new QStandardItemModel(0, 5, m_table);
    m_items->setHorizontalHeaderLabels({QString::fromStdString(texts.domain), QString::fromStdString(texts.name),
                                        QString::fromStdString(texts.value), QString::fromStdString(texts.path), QString()});
    m_table->setModel(m_items);
    QHeaderView* header = m_table->horizontalHeader();
    header->setSectionsClickable(false);
    header->setHighlightSections(false);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The mode for all sections comes first, as it would overwrite the two single ones. A single
    // section can be set only once its column exists, hence after setModel. The given widths add
    // up to 140 + 120 + 80 + 28 = 368; the value column takes what is left.
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->setSectionResizeMode(2, QHeaderView::Stretch);
    header->setSectionResizeMode(trashColumn, QHeaderView::Fixed);
    m_table->setColumnWidth(0, 140);
    m_table->setColumnWidth(1, 120);
    m_table->setColumnWidth(3, 80);
    m_table->setColumnWidth(trashColumn, 28);
    // The row goes on as a number, since deleteRow rebuilds the rows and the index is stale after
    // that.
    connect(m_table, &QTableView::clicked, this, [this](const QModelIndex& index) {
        if (index.column() == trashColumn)
            deleteRow(index.row());
    });
    m_stack->addWidget(m_table);
    column()->addWidget(m_stack);

    m_deleteAll = addLeadingButton("deleteAll", QString::fromStdString(texts.deleteAll), [this] {
        m_model.client()->clearCookies();
        reload();
    });
    applyShades();
    m_done = addPlainDefaultButton("done", QString::fromStdString(texts.done), [this] { accept(); });
    reload();
}

void CookiesView::applyShades()
{
    // A button that throws data away reads in red while it can be pressed; disabled, it greys.
    QPalette red = m_deleteAll->palette();
    // The red brightened (dark) just enough to read on the button's face, which the style draws a
    // little lighter than the palette's button colour.
    const QColor destructive = inkOnWash(shadeColor(KelvorDesign::Shade::red, palette()), red.color(QPalette::Button).lighter(125), palette());
    // The disabled group is left as it was, so setEnabled alone switches between red and grey.
    red.setColor(QPalette::Active, QPalette::ButtonText, destructive);
    red.setColor(QPalette::Inactive, QPalette::ButtonText, destructive);
    m_deleteAll->setPalette(red);
}

void CookiesView::changeEvent(QEvent* event)
{
    ShellSheetFrame::changeEvent(event);
    // A switch between light and dark: the red is made again for the new face, once the new
    // palette has reached every widget: the button's own update comes after this one.
    if (m_deleteAll && (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange))
        QMetaObject::invokeMethod(this, [this] { applyShades(); }, Qt::QueuedConnection);
}

void CookiesView::deleteRow(int row)
{
    // Checked against the list last read: with 3 cookies, 0 to 2 pass, while -1 and 3 do nothing.
    if (row < 0 || row >= static_cast<int>(m_cookies.size()))
        return;
    // The stored cookie is handed over, not the cell texts, which visibleText may have altered for
    // display.
    m_model.client()->deleteCookie(m_cookies[static_cast<std::size_t>(row)]);
    reload();
}

void CookiesView::reload()
{
    m_cookies = CookiesSheet::rows(m_model.client()->cookies());
    const CookiesSheet::Texts texts = CookiesSheet::texts();
    // Takes out the rows but keeps the column headers, which clear() would drop as well.
    m_items->setRowCount(0);
    for (const auto& cookie : m_cookies) {
        QList<QStandardItem*> row;
        // The order is that of columns 0 to 3; the trash item is pushed fifth and so lands in
        // trashColumn, 4.
        for (const std::string* text : {&cookie.domain, &cookie.name, &cookie.value, &cookie.path}) {
            // Texts from servers: shown as written, their tooltips too.
            auto* item = new QStandardItem(QString::fromStdString(visibleText(*text)));
            item->setToolTip(item->text());
            row.push_back(item);
        }
        auto* trash = new QStandardItem(Icons::icon("trash"), QString());
        trash->setToolTip(QString::fromStdString(texts.deleteHelp));
        // The trash cell has no text of its own, so assistive tools are given the help text.
        trash->setData(QString::fromStdString(texts.deleteHelp), Qt::AccessibleTextRole);
        row.push_back(trash);
        m_items->appendRow(row);
    }
    m_stack->setCurrentWidget(m_cookies.empty() ? static_cast<QWidget*>(m_empty) : m_table);
    // Both pages have fixed heights, and the stack takes that of the page shown; adjustSize then
    // fits the sheet to it.
    m_stack->setFixedHeight(m_cookies.empty() ? 220 : 260);
    adjustSize();
    m_deleteAll->setEnabled(!m_cookies.empty());
}

} // namespace KelvorTrevix::ui
