/*
 * Shows the model's open tabs as a sideways-scrolling row and sends clicks back to the model. Data
 * runs in a circle: a button changes the model, the model's signals queue a rebuild, and the
 * rebuild replaces the row with new buttons made from the current tabs. Buttons are therefore
 * snapshots that are not updated in place, apart from their hover look. Scroll position and
 * selection visibility have to be read from the old row before it is replaced.
 */
#include <KelvorTrevix/ui/shared/TabStrip.h>

#include <KelvorTrevix/model/app/AppModel.h>
#include <KelvorTrevix/model/connection/ConnectionTab.h>
#include <KelvorTrevix/model/mock/SpaceMocks.h>
#include <KelvorTrevix/model/request/RequestTab.h>
#include <KelvorTrevix/model/shared/OutsideText.h>
#include <KelvorTrevix/ui/foundation/Icons.h>
#include <KelvorTrevix/ui/foundation/Observe.h>
#include <KelvorTrevix/ui/shared/ChangeLetter.h>
#include <KelvorTrevix/ui/shared/ConnectionBadge.h>
#include <KelvorTrevix/ui/shared/LiveDot.h>
#include <KelvorTrevix/ui/shared/MethodBadge.h>
#include <KelvorTrevix/ui/shared/SymbolView.h>
#include <KelvorTrevix/ui/shared/ThemeColors.h>
#include <design/KelvorTheme.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QWheelEvent>

#include <cstdlib>

namespace KelvorTrevix::ui {
namespace {

constexpr int stripHeight = 36;

// The unsaved dot: a 7 × 7 accent circle.
class UnsavedDot : public QWidget {
public:
    explicit UnsavedDot(QWidget* parent) : QWidget(parent) { setFixedSize(7, 7); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(themeColor(KelvorDesign::KelvorTheme::accent, palette()));
        painter.drawEllipse(rect());
    }
};

// The caller adds the result to a layout, so a kind that matches no case still yields an empty
// widget, not null. A connection mark without a connection kind is drawn as a websocket.
QWidget* markView(const TabMark& mark, QWidget* parent)
{
    switch (mark.kind) {
    case TabMark::Kind::method:
        return new MethodBadge(mark.text, std::nullopt, parent);
    case TabMark::Kind::changeLetter:
        return new ChangeLetter(TrevixKit::GitChange::Kind::conflicted, parent);
    case TabMark::Kind::connection:
        return new ConnectionBadge(mark.connection.value_or(TrevixKit::ConnectionKind::websocket), std::nullopt, parent);
    case TabMark::Kind::symbol: {
        auto* symbol = new SymbolView(mark.text, 14, KelvorDesign::Shade::accent, parent);
        return symbol;
    }
    }
    return new QWidget(parent);
}

// The strip's scroll area. Without a trackpad the wheel is how the row scrolls on Linux: a
// vertical wheel as well as a horizontal one moves it sideways.
class StripScroll : public QScrollArea {
public:
    explicit StripScroll(QWidget* parent) : QScrollArea(parent) {}

protected:
    void wheelEvent(QWheelEvent* event) override
    {
        QScrollBar* bar = horizontalScrollBar();
        // Pixel deltas win when the device reports them. Otherwise a notch is converted: an angle
        // of 120 with 3 wheel lines gives 120 * 3 * 20 / 120 = 60 pixels.
        const QPoint pixels = event->pixelDelta();
        const QPoint angle = event->angleDelta();
        // One notch of 120 eighths of a degree moves as far as the desktop's wheel lines would.
        const QPoint steps = !pixels.isNull() ? pixels : angle * QApplication::wheelScrollLines() * 20 / 120;
        // The axis with the larger movement decides, and a tie goes to the vertical one.
        const int delta = std::abs(steps.x()) > std::abs(steps.y()) ? steps.x() : steps.y();
        // With nothing to scroll, the event is left to the parent widgets.
        if (bar->maximum() <= bar->minimum() || delta == 0) {
            event->ignore();
            return;
        }
        // Down and right-to-left (negative) go towards the end of the row.
        bar->setValue(bar->value() - delta);
        event->accept();
    }
};

} // namespace

// Keeps its own copies of the tab and its id, and takes title, mark and unsaved state from the
// label once. A later change of the label shows only through a new button from the strip.
TabButton::TabButton(AppModel& model, const Tab& tab, const TabLabel& label, bool selected, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_tab(tab)
    , m_id(tab.id())
    , m_selected(selected)
    , m_unsaved(label.unsaved)
{
    setObjectName(QStringLiteral("tab"));
    setFixedHeight(stripHeight);
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::NoFocus);
    setAccessibleName(QString::fromStdString(label.title));
    setAccessibleDescription(label.unsaved ? QStringLiteral("unsaved") : QString());
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 0, 8, 0);
    row->setSpacing(6);
    auto* markRow = new QHBoxLayout;
    markRow->setSpacing(4);
    markRow->addWidget(markView(label.mark, this), 0, Qt::AlignVCenter);
    if (label.mark.dot != TabMark::Dot::none)
        markRow->addWidget(new LiveDot(label.mark.dot == TabMark::Dot::green ? KelvorDesign::Shade::green : KelvorDesign::Shade::orange, this),
                           0, Qt::AlignVCenter);
    row->addLayout(markRow);
    auto* title = new QLabel(this);
    title->setObjectName(QStringLiteral("tab.title"));
    // Plain text keeps a title containing markup characters from being rendered as rich text.
    title->setTextFormat(Qt::PlainText);
    const QString text = QString::fromStdString(label.title);   // marked and isolated by the model
    // The title is cut to 170 pixels with an ellipsis; the tooltip carries the whole text.
    title->setText(title->fontMetrics().elidedText(text, Qt::ElideRight, 170));
    title->setToolTip(text);
    title->setMaximumWidth(170);
    row->addWidget(title, 0, Qt::AlignVCenter);

    // The trailing area: the unsaved dot under the close button.
    auto* trailing = new QWidget(this);
    trailing->setFixedSize(16, 16);
    if (label.unsaved) {
        // Stays null for a saved tab, which showHover() checks. At (4, 4) the 7 pixel dot sits
        // roughly in the middle of the 16 pixel area.
        m_dot = new UnsavedDot(trailing);
        m_dot->move(4, 4);
    }
    // Created after the dot, so it is stacked above it and receives the clicks.
    m_close = new QToolButton(trailing);
    m_close->setObjectName(QStringLiteral("tab.close"));
    m_close->setAutoRaise(true);
    m_close->setFixedSize(16, 16);
    m_close->setIcon(Icons::icon("xmark"));
    m_close->setIconSize(QSize(10, 10));
    m_close->setToolTip(QString::fromStdString(closeTabHelp()));
    m_close->setFocusPolicy(Qt::NoFocus);
    connect(m_close, &QToolButton::clicked, this, [this] { m_model.closeTab(m_id, false); });
    row->addWidget(trailing, 0, Qt::AlignVCenter);
    // Has to come last: it uses m_close, which has no value until the button is created above.
    showHover();
}

// Chooses what the trailing area shows. An unsaved tab that is neither selected nor under the
// pointer shows its dot; once the pointer enters, the dot gives way to the cross. A saved one
// shows nothing until then.
void TabButton::showHover()
{
    const bool closeShown = m_hovering || m_selected;
    // Transparent but in place: the button keeps its room either way.
    m_close->setStyleSheet(closeShown ? QString() : QStringLiteral("QToolButton { border: none; background: transparent; }"));
    m_close->setIcon(closeShown ? Icons::icon("xmark") : QIcon());
    // This is the exact opposite of closeShown, so dot and cross do not appear together.
    if (m_dot)
        m_dot->setVisible(!m_hovering && !m_selected);
}

// An unselected tab paints nothing and lets the strip's canvas show through. The selected one is
// as tall as the strip, so its fill also lies over the separator line the strip draws at its
// bottom edge.
void TabButton::paintEvent(QPaintEvent*)
{
    if (!m_selected)
        return;
    QPainter painter(this);
    painter.fillRect(rect(), themeColor(KelvorDesign::KelvorTheme::surface, palette()));
    // Drawn after the fill, which would otherwise cover this 2 pixel bar.
    painter.fillRect(QRect(0, 0, width(), 2), themeColor(KelvorDesign::KelvorTheme::accent, palette()));
}

void TabButton::mousePressEvent(QMouseEvent* event)
{
    // Selection happens on press, not on release. The button's own look does not change here; it
    // follows when the strip rebuilds from the model's signal.
    if (event->button() == Qt::LeftButton)
        m_model.selectedTabID.set(m_id);
    else if (event->button() == Qt::MiddleButton)
        m_model.closeTab(m_id, false);
    QWidget::mousePressEvent(event);
}

// Moving on to the close button does not end the hover, since Qt sends no leave event to a parent
// when the pointer enters its child.
void TabButton::enterEvent(QEnterEvent* event)
{
    m_hovering = true;
    showHover();
    QWidget::enterEvent(event);
}

void TabButton::leaveEvent(QEvent* event)
{
    m_hovering = false;
    showHover();
    QWidget::leaveEvent(event);
}

void TabButton::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu menu(this);
    const auto titles = tabContextMenu(m_tab);
    const std::string id = m_id;
    AppModel& model = m_model;
    const auto request = m_tab.requestTab();
    // Actions are matched to titles by position: the first closes this tab, the second closes the
    // others, and later ones duplicate the request. On a tab without a request, a third title
    // would do nothing. A change to the order in tabContextMenu() needs the same change here.
    for (std::size_t index = 0; index < titles.size(); ++index) {
        QAction* action = menu.addAction(QString::fromStdString(titles[index]));
        if (index == 0)
            connect(action, &QAction::triggered, &menu, [&model, id] { model.closeTab(id, false); });
        else if (index == 1)
            connect(action, &QAction::triggered, &menu, [&model, id] { model.closeOtherTabs(id); });
        else if (request)
            connect(action, &QAction::triggered, &menu, [&model, request] { model.duplicateTab(*request); });
    }
    menu.exec(event->globalPos());
}

TabStrip::TabStrip(AppModel& model, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
{
    setObjectName(QStringLiteral("tabStrip"));
    setFixedHeight(stripHeight);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_scroll = new StripScroll(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Lets the row grow to the view's width when the tabs need less; the stretch at its end takes
    // the spare room.
    m_scroll->setWidgetResizable(true);
    m_scroll->setAutoFillBackground(false);
    m_scroll->viewport()->setAutoFillBackground(false);
    layout->addWidget(m_scroll, 1);
    // Sits beside the scroll area, not in it, so it stays in place however far the tabs are
    // scrolled.
    m_newTab = new QToolButton(this);
    m_newTab->setObjectName(QStringLiteral("tab.new"));
    m_newTab->setAutoRaise(true);
    m_newTab->setFixedSize(30, 30);
    m_newTab->setIcon(Icons::icon("plus"));
    m_newTab->setToolTip(QString::fromStdString(newTabHelp()));
    m_newTab->setAccessibleName(QString::fromStdString(newTabHelp()));
    connect(m_newTab, &QToolButton::clicked, this, [this] { openNewRequestTab(m_model); });
    auto* padded = new QHBoxLayout;
    padded->setContentsMargins(6, 0, 6, 0);
    padded->addWidget(m_newTab);
    layout->addLayout(padded);

    // These model-wide signals are observed once for the strip's life. Signals of single tabs are
    // connected anew in each rebuild().
    for (auto* signal : {&model.tabs.changed, &model.selectedTabID.changed, &model.collections.changed,
                         &model.environments.changed, &model.globals.changed, &model.reloads.changed})
        observe(this, *signal, [this] { rebuildLater(); });
    // The first build runs directly, so buttons() is filled as soon as the constructor returns.
    rebuild();
}

// The row also holds its layout and the dividers, which the cast filters out. Children are listed
// in the order they were created, which is the order of the tabs.
std::vector<TabButton*> TabStrip::buttons() const
{
    std::vector<TabButton*> found;
    if (m_row) {
        for (QObject* child : m_row->children())
            if (auto* button = dynamic_cast<TabButton*>(child))
                found.push_back(button);
    }
    return found;
}

// Folds a burst of signals into one rebuild. If the tabs and the selection change in the same
// handler, the second call returns early and the row is built once from the final values. The
// delay also matters for lifetime: a rebuild deletes the buttons, and the signal may have come
// from a click one of them is still handling.
void TabStrip::rebuildLater()
{
    if (m_queued)
        return;
    m_queued = true;
    QMetaObject::invokeMethod(this, [this] {
        // Cleared before rebuilding, so a change that arrives meanwhile queues another pass.
        m_queued = false;
        rebuild();
    }, Qt::QueuedConnection);
}

void TabStrip::rebuild()
{
    // The scoped connections disconnect as they are destroyed. Without this, each rebuild would
    // add another set and closed tabs would go on triggering rebuilds.
    m_tabConnections.clear();
    const int scrolled = m_scroll->horizontalScrollBar()->value();
    // A chosen tab in sight stays in sight when a tab before it grows (a live dot, a rename).
    const bool selectedInSight = selectedIsInSight();
    auto* row = new QWidget;
    row->setAutoFillBackground(false);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    const auto& selected = m_model.selectedTabID.get();
    // A mock tab is titled with the mock's name and marked while it runs.
    SpaceMocks* mocks = SpaceMocks::of(m_model);
    // Without a mock store both lookups stay unset.
    TabLookups lookups;
    if (mocks) {
        lookups.mockName = [mocks](const std::string& id) -> std::optional<std::string> {
            const auto item = mocks->mock(id);
            return item ? std::optional<std::string>(item->record->name) : std::nullopt;
        };
        lookups.mockRunning = [mocks](const std::string& id) {
            const auto item = mocks->mock(id);
            return item && item->state->isRunning();
        };
    }
    bool showsMock = false;
    for (const Tab& tab : m_model.tabs.get()) {
        const TabLabel label = tabLabel(m_model, tab, lookups);
        // The row is the parent of buttons and dividers, so they are deleted together with it.
        layout->addWidget(new TabButton(m_model, tab, label, selected && *selected == tab.id(), row));
        auto* divider = new QFrame(row);
        divider->setFrameShape(QFrame::VLine);
        divider->setFixedSize(1, 20);
        divider->setStyleSheet(QStringLiteral("background: %1; border: none;").arg(separatorColor(palette()).name(QColor::HexArgb)));
        layout->addWidget(divider, 0, Qt::AlignVCenter);
        // What a label reads of the tab itself.
        if (const auto& item = tab.itemTab())
            m_tabConnections.emplace_back(item->name().changed.connect([this] { rebuildLater(); }));
        if (const auto& request = tab.requestTab()) {
            for (auto* signal : {&request->request.changed, &request->behavior.changed, &request->events.changed})
                m_tabConnections.emplace_back(signal->connect([this] { rebuildLater(); }));
        }
        if (tab.kind() == Tab::Kind::mock && mocks) {
            showsMock = true;
            // The mock may not be there yet. Then only the connection to the whole list, made
            // after the loop, brings the label up to date.
            if (const auto item = mocks->mock(tab.key())) {
                m_tabConnections.emplace_back(item->record.changed.connect([this] { rebuildLater(); }));
                m_tabConnections.emplace_back(item->state.changed.connect([this] { rebuildLater(); }));
            }
        }
        if (const auto& connection = tab.connectionTab()) {
            m_tabConnections.emplace_back(connection->connectionChanged().connect([this] { rebuildLater(); }));
            m_tabConnections.emplace_back(connection->session()->stateChanged.connect([this] { rebuildLater(); }));
        }
    }
    // A mock that loads or goes after its tab opened.
    if (showsMock)
        m_tabConnections.emplace_back(mocks->mocks.changed.connect([this] { rebuildLater(); }));
    layout->addStretch(1);
    // The scroll area deletes the previous row here, and with it the old buttons.
    m_scroll->setWidget(row);
    // setWidget() fills the row's background; the strip paints it.
    row->setAutoFillBackground(false);
    // From here on buttons() returns the new ones.
    m_row = row;
    m_scroll->horizontalScrollBar()->setValue(scrolled);
    // A tab opened or chosen (from the keyboard, a menu or the sidebar) comes into view; the
    // row stays where the user scrolled it otherwise.
    if (selected != m_shownSelection || selectedInSight) {
        m_shownSelection = selected;
        bringSelectedIntoView();
    }
}

// Only a tab that is wholly visible counts: in a view 300 wide, a tab 100 wide starting at 250 is
// cut off and gives false. The same goes for a strip without a selected tab.
bool TabStrip::selectedIsInSight() const
{
    for (TabButton* button : buttons()) {
        if (!button->isSelected())
            continue;
        const QRect shown(button->mapTo(m_scroll->viewport(), QPoint()), button->size());
        return m_scroll->viewport()->rect().contains(shown);
    }
    return false;
}

void TabStrip::bringSelectedIntoView()
{
    // Now, and again once the scroll area has laid the new row out at its full width: before
    // that the row may still be as wide as the view and nothing scrolls.
    const auto bring = [this] {
        // The buttons are looked up on each run, because the queued run may meet a newer row than
        // the direct one.
        for (TabButton* button : buttons()) {
            if (!button->isSelected())
                continue;
            // Forces the pending layout, so the button has its real position before it is scrolled
            // to.
            m_row->layout()->activate();
            m_scroll->ensureWidgetVisible(button, 0, 0);
            return;
        }
    };
    bring();
    QMetaObject::invokeMethod(this, bring, Qt::QueuedConnection);
}

// Runs on any resize, so a selected tab the user had scrolled away comes back into view too.
void TabStrip::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // A narrower window keeps the chosen tab in sight.
    bringSelectedIntoView();
}

// Visible between and behind the tabs because the scroll area, its viewport and the row leave
// their backgrounds unfilled.
void TabStrip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), themeColor(KelvorDesign::KelvorTheme::canvas, palette()));
    painter.setPen(separatorColor(palette()));
    painter.drawLine(rect().bottomLeft(), rect().bottomRight());
}

} // namespace KelvorTrevix::ui
