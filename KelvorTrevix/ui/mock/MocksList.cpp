/*
 * Shows the space's mocks as a list of rows, opens a mock's tab when its row becomes current and
 * offers its actions in a context menu. Rows are snapshots: a change of the mocks, the selected
 * tab, the filter, the palette or a shown mock's record or state leads to rebuild, which throws
 * the rows away and makes new ones. Entries carry the mock's id, through which clicks and the menu
 * find their mock again. Rename and delete are not done here but handed to the model as pending
 * edits.
 */
#include <KelvorTrevix/model/app/Tab.h>
#include <KelvorTrevix/model/mock/SpaceMocks.h>
#include <KelvorTrevix/ui/foundation/Clipboard.h>
#include <KelvorTrevix/ui/foundation/FileRevealer.h>
#include <KelvorTrevix/ui/foundation/Icons.h>
#include <KelvorTrevix/ui/foundation/Observe.h>
#include <KelvorTrevix/ui/foundation/PlainToolTip.h>
#include <KelvorTrevix/ui/foundation/Slots.h>
#include <KelvorTrevix/ui/mock/MockViews.h>
#include <KelvorTrevix/ui/mock/MocksList.h>
#include <KelvorTrevix/ui/shared/LiveDot.h>
#include <KelvorTrevix/ui/shared/SymbolView.h>
#include <KelvorTrevix/ui/shared/ThemeColors.h>

#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace KelvorTrevix::ui {

namespace {

// The outlined dot of a stopped mock.
class OffDot final : public QWidget {
public:
    explicit OffDot(QWidget* parent) : QWidget(parent)
    {
        setFixedSize(7, 7);
        setToolTip(QCoreApplication::translate("Mock", "Off", "mock.off"));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(shadeColor(KelvorDesign::Shade::tertiary, palette()), 1));
        // The inset of half a pixel keeps the pen, 1 wide, inside the widget: the outline runs
        // from 0.5 to 6.5 in a square of 7, where the full rectangle would have its edge cut off.
        painter.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    }
};

// Builds the widget for one mock from its state at this moment and connects nothing; rebuild does
// the watching and replaces the row when something changes.
QWidget* mockRow(const MockItem& item, QWidget* parent)
{
    auto* row = new QWidget(parent);
    row->setObjectName(QStringLiteral("mocks.row"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(6, 4, 8, 4);
    layout->setSpacing(8);
    layout->addWidget(accentSymbol("play.rectangle", 16, row));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    auto* name = new QLabel(nameText(item.record->name), row);
    // The name is the user's text, so a label must not take tags in it for formatting.
    name->setTextFormat(Qt::PlainText);
    texts->addWidget(name);
    const bool running = item.state->isRunning();
    const auto port = QString::number(item.record->port);
    auto* state = new QLabel(running ? QCoreApplication::translate("Mock", "Running · %1").arg(port)
                                     : QCoreApplication::translate("Mock", "Off · %1").arg(port),
                             row);
    state->setObjectName(QStringLiteral("mocks.state"));
    state->setFont(captionFont());
    // The secondary text colour, not the hint grey: it also reads on the chosen row's grey.
    QPalette secondary = state->palette();
    secondary.setColor(QPalette::WindowText, shadeColor(KelvorDesign::Shade::secondary, secondary));
    state->setPalette(secondary);
    texts->addWidget(state);
    layout->addLayout(texts, 1);
    if (running) {
        auto* dot = new LiveDot(KelvorDesign::Shade::green, row);
        dot->setToolTip(QCoreApplication::translate("Mock", "Running"));
        layout->addWidget(dot);
    } else {
        layout->addWidget(new OffDot(row));
    }
    // Mouse events pass through the row to the list beneath, which needs them to select the entry
    // and to open the context menu.
    row->setAttribute(Qt::WA_TransparentForMouseEvents);
    return row;
}

} // namespace

MocksList::MocksList(AppModel& model, SpaceMocks& mocks, QWidget* parent) : QWidget(parent), m_model(model), m_mocks(mocks)
{
    setObjectName(QStringLiteral("mocks.list"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(8, 8, 8, 8);
    column->setSpacing(6);
    auto* header = new QLabel(QCoreApplication::translate("Mock", "Mocks"), this);
    header->setFont(headlineFont());
    column->addWidget(header);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("mocks.rows"));
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    m_list->viewport()->setAutoFillBackground(false);
    // The row's secondary line stays readable on the selection.
    m_list->setStyleSheet(QStringLiteral("QListWidget::item:selected { background: rgba(128, 128, 128, 60); border-radius: 6px; }"));
    connect(m_list, &QListWidget::customContextMenuRequested, this, [this](const QPoint& where) { showMenu(where); });
    connect(m_list, &QListWidget::currentItemChanged, this, [this](QListWidgetItem* current) {
        // Clearing and refilling the list also moves the current item. Without the flag rebuild
        // would open tabs by itself; the null check covers a list left with no current entry.
        if (m_building || !current)
            return;
        m_model.openTab(Tab::mock(current->data(Qt::UserRole).toString().toStdString()));
    });
    column->addWidget(m_list, 1);
    m_explanation = new QLabel(QCoreApplication::translate("Mock", "A mock answers like the API an OpenAPI file describes, on this computer only."), this);
    m_explanation->setWordWrap(true);
    m_explanation->setFont(calloutFont());
    m_explanation->setForegroundRole(QPalette::PlaceholderText);
    column->addWidget(m_explanation);
    m_add = new QToolButton(this);
    m_add->setObjectName(QStringLiteral("mocks.new"));
    m_add->setText(QCoreApplication::translate("Mock", "New Mock…"));
    m_add->setIcon(Icons::icon("plus"));
    m_add->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_add->setAutoRaise(true);
    // Needs m_add, so it comes after the button is made.
    applyShades();
    connect(m_add, &QToolButton::clicked, this, [this] { m_model.showsNewMock.set(true); });
    column->addWidget(m_add, 0, Qt::AlignLeft);
    column->addStretch();

    observe(this, m_mocks.mocks.changed, [this] { rebuild(); });
    observe(this, m_model.selectedTabID.changed, [this] { rebuild(); });
    // Fills the list for the first time, as the observers above are there for later changes.
    rebuild();
}

void MocksList::applyShades()
{
    QPalette secondaryText = m_add->palette();
    // The shade is read from the list's own palette, which follows the theme, not from the
    // button's, which an earlier call has already altered.
    secondaryText.setColor(QPalette::ButtonText, palette().color(QPalette::PlaceholderText));
    m_add->setPalette(secondaryText);
}

void MocksList::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (!m_add)
        return;   // still being made
    // A switch between light and dark: the rows' state lines are made in the new colours.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange) {
        applyShades();
        rebuild();
    }
}

void MocksList::setFilter(const QString& text)
{
    if (text == m_filter)
        return;
    m_filter = text;
    rebuild();
}

// Makes every row anew from the mocks that pass the filter and marks the one whose tab is
// selected. m_building stays set from the clearing to the last row, so that marking a row does not
// count as the user choosing it. Anything that holds an entry or row pointer across this call is
// left with a deleted object.
void MocksList::rebuild()
{
    m_building = true;
    m_list->clear();
    const auto selected = *m_model.selectedTabID;
    int height = 0;
    for (const auto& item : m_mocks.shownMocks(m_filter.toStdString())) {
        auto* entry = new QListWidgetItem(m_list);
        entry->setData(Qt::UserRole, QString::fromStdString(item->id()));
        auto* row = mockRow(*item, m_list);
        // The entry has no text of its own to be measured by, so it takes its height from the row
        // widget laid over it.
        entry->setSizeHint(row->sizeHint());
        m_list->setItemWidget(entry, row);
        height += row->sizeHint().height();
        // Must match the form of a mock tab's id: for the mock "a1" the selected tab is "mock-a1".
        // When another kind of tab is selected no row is marked.
        if (selected == "mock-" + item->id())
            m_list->setCurrentItem(entry);
        // A row follows its mock's name and state.
        observe(row, item->record.changed, [this] { rebuild(); });
        observe(row, item->state.changed, [this] { rebuild(); });
    }
    // The list is as tall as its rows together, plus 4: two rows of 40 make 84, and no rows leave
    // 4.
    m_list->setFixedHeight(height + 4);
    // Depends on the whole set of mocks, not on the rows shown, so a filter that matches nothing
    // does not bring the explanation up.
    m_explanation->setVisible(m_mocks.mocks->empty());
    m_building = false;
}

void MocksList::showMenu(const QPoint& where)
{
    auto* entry = m_list->itemAt(where);
    if (!entry)
        return;
    // The mock is looked up by id when the menu opens, and there is no menu if it can't be found.
    // The actions below capture this item and not the entry, because a rebuild while the menu is
    // open deletes the entries.
    auto item = m_mocks.mock(entry->data(Qt::UserRole).toString().toStdString());
    if (!item)
        return;
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("mocks.menu"));
    // The state is read once, as the menu is put together. The address can be copied only from a
    // mock that was running then.
    if (!item->state->isRunning()) {
        // Start and stop run as tasks after the menu closes. A failure that ends the task is
        // logged by runTask; the row changes when the item's state does.
        menu.addAction(QCoreApplication::translate("Mock", "Start"), this, [this, item] { runTask(m_model, m_mocks.startMock(m_model, item)); });
    } else {
        menu.addAction(QCoreApplication::translate("Mock", "Stop"), this, [this, item] { runTask(m_model, m_mocks.stopMock(item)); });
        menu.addAction(QCoreApplication::translate("Mock", "Copy Address"), this, [item] { Clipboard::copyText(item->address(), false); });
    }
    menu.addAction(QCoreApplication::translate("Mock", "Show File in File Manager"), this, [item] { FileRevealer {}(SpaceMocks::revealedPath(*item)); });
    menu.addSeparator();
    menu.addAction(QCoreApplication::translate("Mock", "Rename…"), this, [this, item] {
        // Nothing is renamed yet: the edit names the mock by id, carries its present name and is
        // left in renameTarget for the model's observers.
        PendingEdit edit;
        edit.target = PendingEdit::MockTarget {item->id()};
        edit.name = item->record->name;
        m_model.renameTarget.set(edit);
    });
    menu.addAction(QCoreApplication::translate("Mock", "Delete…"), this, [this, item] {
        // Choosing the entry deletes nothing by itself; it only sets deleteTarget, with the name
        // at hand for whoever handles the edit.
        PendingEdit edit;
        edit.target = PendingEdit::MockTarget {item->id()};
        edit.name = item->record->name;
        m_model.deleteTarget.set(edit);
    });
    // The position came in the viewport's coordinates, so the viewport maps it, not the list. The
    // call blocks until the menu closes, which lets the menu live on the stack.
    menu.exec(m_list->viewport()->mapToGlobal(where));
}

QWidget* makeMocksList(ViewContext& context, QWidget* parent)
{
    auto* mocks = SpaceMocks::of(context.model);
    // A model without mocks gets a placeholder widget, so the constructor can take SpaceMocks by
    // reference.
    if (!mocks)
        return Slots::missing(QCoreApplication::translate("Mock", "Mocks"), parent);
    return new MocksList(context.model, *mocks, parent);
}

} // namespace KelvorTrevix::ui
