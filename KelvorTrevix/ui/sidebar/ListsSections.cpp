/*
 * Builds two sidebar lists, one of environments and one of past requests and connections, and
 * draws the rows of both with a single delegate. Each refresh() asks the model layer for
 * ready-made rows, throws away the old items and writes new ones whose roles carry everything
 * ListDelegate needs to measure and paint. The identifier role decides which kind of row is drawn
 * and how clicks and menus treat it, so the strings written here must match those compared in the
 * delegate and the handlers. Model signals and setFilter() lead back to refresh(), while presses
 * and menus act on the model by the id stored in the row.
 */
#include <KelvorTrevix/model/app/AppModel.h>
#include <KelvorTrevix/model/shared/SharedViewTexts.h>
#include <KelvorTrevix/model/sidebar/SidebarLists.h>
#include <KelvorTrevix/model/sidebar/SidebarMenus.h>
#include <KelvorTrevix/ui/foundation/FileRevealer.h>
#include <KelvorTrevix/ui/foundation/Icons.h>
#include <KelvorTrevix/ui/foundation/Observe.h>
#include <KelvorTrevix/ui/foundation/PlainToolTip.h>
#include <KelvorTrevix/ui/foundation/QtString.h>
#include <KelvorTrevix/ui/shared/ConnectionBadge.h>
#include <KelvorTrevix/ui/shared/EmptyNote.h>
#include <KelvorTrevix/ui/shared/ThemeColors.h>
#include <KelvorTrevix/ui/sidebar/ChangeMarkPainter.h>
#include <KelvorTrevix/ui/sidebar/CollectionsSection.h>
#include <KelvorTrevix/ui/sidebar/ListsSections.h>
#include <KelvorTrevix/ui/sidebar/SidebarMenu.h>
#include <KelvorTrevix/ui/sidebar/SidebarText.h>
#include <TrevixKit/model/Connection.h>
#include <TrevixKit/storage/WorkspaceFiles.h>

#include <QApplication>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QStackedLayout>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTreeView>
#include <QVBoxLayout>

#include <chrono>

namespace KelvorTrevix::ui {

using KelvorDesign::Shade;

namespace {

// Enabled but not selectable, so a heading can't become the chosen row. It carries no
// ListRole::id, which is how the press handlers know to ignore it.
QStandardItem* headerItem(const QString& title)
{
    auto* item = new QStandardItem(title);
    item->setFlags(Qt::ItemIsEnabled);
    item->setData(QStringLiteral("sidebar.header"), SidebarRole::identifier);
    return item;
}

// The row can't be selected, yet it still answers a right click. Its path goes into ListRole::id,
// where other rows keep an id, and EnvironmentsSection::menuFor() joins that path to the root of
// the files.
QStandardItem* brokenItem(const TrevixKit::BrokenFile& file)
{
    const BrokenFileLabel label = BrokenFileLabel::of(file);
    auto* item = new QStandardItem(qString(label.name));
    item->setFlags(Qt::ItemIsEnabled);
    item->setData(QStringLiteral("sidebar.broken"), SidebarRole::identifier);
    // The symbol's name travels in this unnamed role; ListDelegate::paint() and
    // EnvironmentsSection::refresh() use the same number, so all of them have to change together.
    item->setData(qString(label.symbol), Qt::UserRole + 30);
    item->setData(qString(label.status), ListRole::caption);
    item->setData(label.isSecondary, ListRole::secondary);
    item->setData(qString(label.tooltip), Qt::ToolTipRole);
    item->setData(qString(label.accessibilityLabel), Qt::AccessibleTextRole);
    item->setData(qString(file.path), ListRole::id);
    return item;
}

// Draws one line of text, cut with an ellipsis at the right to fit the rectangle. Measuring uses
// the same font as drawing, or the cut would fall in the wrong place. The painter keeps this font
// and pen afterwards.
void elided(QPainter* painter, const QRect& in, const QString& text, const QFont& font, const QColor& colour, int align)
{
    painter->setFont(font);
    painter->setPen(colour);
    painter->drawText(in, align | Qt::TextSingleLine, QFontMetrics(font).elidedText(nameText(text.toStdString()), Qt::ElideRight, in.width()));
}

QFont aiMarkFont()
{
    return systemFont(10, QFont::DemiBold);
}

// Where the sent-by mark sits in a row: its ideal size, at the left of the room, centred in height.
QRect aiMarkRect(const QRect& room, const QString& app)
{
    const QFontMetrics metrics(aiMarkFont());
    const int height = metrics.height() + 4;
    // Left padding 5, sparkle 12, gap 3, the name, right padding 5: a name 40 wide gives a mark 65
    // wide. paintAIMark() repeats these numbers, so both must change together.
    const int width = 5 + 12 + 3 + metrics.horizontalAdvance(isolatedText(app)) + 5;
    return {room.left(), room.center().y() - height / 2 + 1, width, height};
}

// The sent-by mark: the AI app's name after a sparkle, purple on a light purple ground.
void paintAIMark(QPainter* painter, const QRect& mark, const QString& app, const QPalette& palette)
{
    const QColor purple = shadeColor(Shade::purple, palette);
    QColor ground = purple;
    // Only the copy is made see-through; the sparkle and the name keep the full purple.
    ground.setAlphaF(0.12);
    painter->setPen(Qt::NoPen);
    painter->setBrush(ground);
    painter->drawRoundedRect(mark, 4, 4);
    paintSymbol(painter, "sparkles", QRect(mark.left() + 5, mark.center().y() - 6, 12, 12), purple);
    // Takes the 20 before the name and the 5 after it off the mark, so a mark 65 wide leaves 40
    // for the text, the width measured for it.
    elided(painter, mark.adjusted(5 + 12 + 3, 0, -5, 0), app, aiMarkFont(), purple, Qt::AlignLeft | Qt::AlignVCenter);
}

// Draws the rows of both lists from their roles: group headers, environment, history and broken-file rows.
class ListDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The width is a fixed 100 whatever the text, since paint() shortens text to the room it gets.
    // Heights follow the fonts, so larger system fonts make taller rows.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QString kind = index.data(SidebarRole::identifier).toString();
        const int line = option.fontMetrics.height();
        if (kind == QLatin1String("sidebar.header"))
            return {100, QFontMetrics(captionFont()).height() + 12};
        // Two lines of text with 3 above and 3 below, the same 3 that paint() starts from. With a
        // line of 17 and a caption of 14 the row is 37 high.
        if (kind == QLatin1String("sidebar.broken"))
            return {100, line + QFontMetrics(captionFont()).height() + 6};
        // Four above and below the line, but at least 24: a font 17 high gives 25, one 14 high
        // gives 24.
        return {100, std::max(24, line + 8)};
    }

    // Works inwards from both ends of the row: each symbol, badge or status is drawn at an edge
    // and then cut off the rectangle, and the title takes what is left. Drawing the title earlier
    // would let it run under the others.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QString kind = index.data(SidebarRole::identifier).toString();
        const QPalette& palette = option.palette;
        QRect rect = option.rect.adjusted(4, 0, -8, 0);
        // Headings are finished here, before the style draws a background, so they show no hover
        // or selection.
        if (kind == QLatin1String("sidebar.header")) {
            QFont font = captionFont();
            font.setBold(true);
            elided(painter, rect.adjusted(0, 4, 0, 0), index.data().toString(), font, shadeColor(Shade::secondary, palette),
                   Qt::AlignLeft | Qt::AlignVCenter);
            return;
        }
        // The style draws only the row's ground, such as its selection and hover.
        // initStyleOption() fills in the text and icon from the index, so both have to be cleared
        // after it, or they would appear a second time under the ones drawn below.
        QStyleOptionViewItem base = option;
        initStyleOption(&base, index);
        base.text.clear();
        base.icon = {};
        // An option may come without a widget; the application's style then stands in.
        QStyle* style = base.widget ? base.widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &base, painter, base.widget);
        const bool selected = option.state & QStyle::State_Selected;
        // On a selected row, texts and symbols take this one colour, because their own shades
        // could vanish against the highlight.
        const QColor text = selected ? palette.color(QPalette::HighlightedText) : palette.color(QPalette::Text);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        // Draws a 16 by 16 symbol, centred in height, with its left edge at the given x. It reads
        // the row's rectangle by reference, so later changes to its left and right edges don't
        // move it up or down.
        const auto symbol = [&](const QString& name, int at, Shade shade) {
            paintSymbol(painter, name.toStdString(), QRect(at, rect.center().y() - 8, 16, 16), selected ? text : shadeColor(shade, palette));
        };
        if (kind == QLatin1String("sidebar.broken")) {
            const QColor colour = selected ? text : shadeColor(index.data(ListRole::secondary).toBool() ? Shade::secondary : Shade::red, palette);
            symbol(index.data(Qt::UserRole + 30).toString(), rect.left(),
                   index.data(ListRole::secondary).toBool() ? Shade::secondary : Shade::red);
            rect.setLeft(rect.left() + 22);
            const int line = option.fontMetrics.height();
            elided(painter, QRect(rect.left(), rect.top() + 3, rect.width(), line), index.data().toString(), option.font, colour,
                   Qt::AlignLeft | Qt::AlignVCenter);
            // The caption gets the rest of the row: in one 37 high with a line of 17 it starts 20
            // down and has 17 left.
            elided(painter, QRect(rect.left(), rect.top() + 3 + line, rect.width(), rect.height() - line - 3),
                   index.data(ListRole::caption).toString(), captionFont(), colour, Qt::AlignLeft | Qt::AlignTop);
        } else if (kind == QLatin1String("history.row")) {
            const QString badge = index.data(ListRole::method).toString();
            const QColor badgeColour = selected ? text : shadeColor(Shade(index.data(ListRole::methodColour).toInt()), palette);
            // Badges share a column 40 wide and titles start at 46, so titles line up whatever the
            // badge. For a connection, the test below asks whether the role was set at all, not
            // for its value, so a kind whose number is 0 still counts.
            const QRect badgeRoom(rect.left(), rect.top(), 40, rect.height());
            // A connection's tag is drawn as the tab strip draws it.
            if (const QVariant connection = index.data(ListRole::connection); connection.isValid())
                ConnectionBadge::paint(*painter, badgeRoom, TrevixKit::ConnectionKind(connection.toInt()), badgeColour, option.direction);
            else
                elided(painter, badgeRoom, badge, systemFont(10, QFont::Bold, true), badgeColour, Qt::AlignLeft | Qt::AlignVCenter);
            rect.setLeft(rect.left() + 46);
            const QString status = index.data(ListRole::status).toString();
            const QFont small = captionFont();
            // An empty status is shown as a warning triangle in place of text; it takes 22 off the
            // title's room, 16 for the symbol and 6 for the gap.
            if (status.isEmpty()) {
                symbol(QStringLiteral("exclamationmark.triangle.fill"), rect.right() - 16, Shade::orange);
                rect.setRight(rect.right() - 22);
            } else {
                // The 2 extra keep rounding from cutting the text short. A status 30 wide gets 32,
                // and with the gap of 6 the title loses 38.
                const int width = QFontMetrics(small).horizontalAdvance(status) + 2;
                const QColor colour = selected ? text : shadeColor(Shade(index.data(ListRole::statusColour).toInt()), palette);
                elided(painter, QRect(rect.right() - width, rect.top(), width, rect.height()), status, small, colour,
                       Qt::AlignRight | Qt::AlignVCenter);
                rect.setRight(rect.right() - width - 6);
            }
            const QString app = index.data(ListRole::sentBy).toString();
            if (app.isEmpty()) {
                elided(painter, rect, index.data().toString(), option.font, text, Qt::AlignLeft | Qt::AlignVCenter);
            } else {
                // The mark keeps its whole size; the title gives way to it.
                const QRect mark = aiMarkRect(rect, app);
                const QString title = index.data().toString();
                // In a room 200 wide with a mark of 65, the title may take at most 129: one
                // measuring 90 gets 92, one of 300 is cut to 129. Where the mark alone fills the
                // room, the lower bound gives a width of 0 instead of a negative one.
                const int titleWidth = std::min(QFontMetrics(option.font).horizontalAdvance(isolatedText(title)) + 2,
                                                std::max(0, rect.width() - mark.width() - 6));
                elided(painter, QRect(rect.left(), rect.top(), titleWidth, rect.height()), title, option.font, text,
                       Qt::AlignLeft | Qt::AlignVCenter);
                // The mark was measured at the left of the room; this moves it to 6 after the
                // title, so it follows a short title closely instead of sitting at the far edge.
                paintAIMark(painter, mark.translated(rect.left() + titleWidth + 6 - mark.left(), 0), app, palette);
            }
        } else {
            // An environment or the globals.
            symbol(index.data(Qt::UserRole + 30).toString(), rect.left(), Shade::accent);
            rect.setLeft(rect.left() + 22);
            // The tick takes the outermost place and shrinks the rectangle first, so the badge and
            // its key move inwards by 22 on the active row.
            if (index.data(ListRole::active).toBool()) {
                symbol(QStringLiteral("checkmark.circle.fill"), rect.right() - 16, Shade::accent);
                rect.setRight(rect.right() - 22);
            }
            const QString badge = index.data(ListRole::badge).toString();
            if (!badge.isEmpty()) {
                const QFont small = captionFont();
                const int width = QFontMetrics(small).horizontalAdvance(badge) + 2;
                // The count's orange in its small letters, made to read on the sidebar.
                const QColor orange = selected ? text : readableOnSurfaces(shadeColor(Shade::orange, palette), palette);
                elided(painter, QRect(rect.right() - width, rect.top(), width, rect.height()), badge, small, orange,
                       Qt::AlignRight | Qt::AlignVCenter);
                // The key goes left of the number with a gap of 2. For a number 7 wide, the width
                // is 9, the key starts 27 in from the right edge and the name loses 33.
                symbol(QStringLiteral("key"), rect.right() - width - 18, Shade::orange);
                rect.setRight(rect.right() - width - 24);
            }
            elided(painter, rect, index.data().toString(), option.font, text, Qt::AlignLeft | Qt::AlignVCenter);
        }
        // Undoes the font, pen, brush and antialiasing set since save(), so they don't carry over
        // into the next row.
        painter->restore();
    }
};

// A tree view made to look like a flat list: no header, no branch marks, no indentation and
// nothing to expand. The caller still has to set a model.
QTreeView* makeListView(QWidget* parent, const QString& name)
{
    auto* view = new QTreeView(parent);
    view->setObjectName(name);
    view->setHeaderHidden(true);
    view->setRootIsDecorated(false);
    view->setItemsExpandable(false);
    view->setIndentation(0);
    view->setFrameShape(QFrame::NoFrame);
    // On the sidebar's surface, not the desktop's field colour: one surface, the chosen row in
    // the accent.
    view->viewport()->setBackgroundRole(QPalette::Window);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    // setItemDelegate() doesn't take ownership, so the view is made the delegate's parent and
    // deletes it.
    view->setItemDelegate(new ListDelegate(view));
    return view;
}

} // namespace

// ---- Environments

EnvironmentsSection::EnvironmentsSection(ViewContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
{
    // The order below matters: the view gets its model first, then the handlers are connected, and
    // the first refresh() comes last, when everything it touches exists.
    setObjectName(QStringLiteral("sidebar.environments"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_items = new QStandardItemModel(this);
    m_view = makeListView(this, QStringLiteral("sidebar.environments.list"));
    m_view->setModel(m_items);
    column->addWidget(m_view, 1);
    auto* add = new QPushButton(Icons::icon("plus"), SidebarText::tr("New Environment"), this);
    add->setObjectName(QStringLiteral("sidebar.environments.new"));
    add->setFlat(true);
    add->setStyleSheet(QStringLiteral("text-align: left; padding: 4px 10px;"));
    // The handlers keep a plain pointer to the model, so the model must outlive this section.
    AppModel* model = &context.model;
    connect(add, &QPushButton::clicked, this, [model] { model->newEnvironment(); });
    column->addWidget(add);

    // Connected after setModel(), because setting a model gives the view a new selection model and
    // a connection to the former one would stay silent.
    connect(m_view->selectionModel(), &QItemSelectionModel::currentChanged, this, [this, model](const QModelIndex& current) {
        // refresh() moves the current row itself; without this check each rebuild that selects a
        // row would also open its tab.
        if (m_syncing)
            return;
        const QString id = current.data(ListRole::id).toString();
        const QString kind = current.data(SidebarRole::identifier).toString();
        // The globals row carries the same identifier with the id "globals", so choosing it opens
        // a tab by this path too.
        if (!id.isEmpty() && kind == QLatin1String("sidebar.environment"))
            model->openTab(Tab::environment(id.toStdString()));
    });
    connect(m_view, &QWidget::customContextMenuRequested, this, [this](const QPoint& point) {
        const QModelIndex index = m_view->indexAt(point);
        if (!index.isValid())
            return;
        QMenu* menu = menuFor(index, this);
        // Headings and the globals row give an empty menu. It is deleted by hand, since a menu
        // that is never shown never closes and would stay until the section goes.
        if (menu->isEmpty()) {
            delete menu;
            return;
        }
        // popup() returns at once, so the menu can't be deleted here and has to do it itself when
        // it closes.
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(m_view->viewport()->mapToGlobal(point));
    });
    // Tabs and the selected tab are watched as well as the data, because the marked row depends on
    // the model's selection and not only on clicks in this list.
    for (auto* signal : {&model->environments.changed, &model->globals.changed, &model->broken.changed, &model->space.changed,
                         &model->files.changed, &model->tabs.changed, &model->selectedTabID.changed, &model->activeEnvironmentIDChanged()})
        observe(this, *signal, [this] { refresh(); });
    refresh();
}

void EnvironmentsSection::setFilter(const QString& text)
{
    // The same text again would rebuild the list for nothing.
    if (text == m_filter)
        return;
    m_filter = text;
    refresh();
}

// Gives back a new menu, empty when the row has no actions; the caller shows it or deletes it. The
// parent is only the fallback owner.
QMenu* EnvironmentsSection::menuFor(const QModelIndex& index, QWidget* parent)
{
    auto* menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("sidebar.environments.menu"));
    const QString kind = index.data(SidebarRole::identifier).toString();
    const std::string id = index.data(ListRole::id).toString().toStdString();
    if (kind == QLatin1String("sidebar.broken")) {
        AppModel* model = &m_context.model;
        QAction* show = menu->addAction(SidebarText::tr("Show in File Manager"));
        // The path is captured as a copy and not read from the index, because a refresh while the
        // menu is open destroys the row. The files are looked up only when the action runs, since
        // the model may have none by then.
        connect(show, &QAction::triggered, menu, [model, id] {
            if (const auto& files = model->files.get())
                FileRevealer()(files->root() / id);
        });
    } else if (kind == QLatin1String("sidebar.environment") && id != "globals") {
        fillMenu(menu, environmentMenu(m_context.model, id));
    }
    return menu;
}

// Rebuilds the list from nothing: globals under their heading, then the environments, then the
// broken files. Indexes held from before are invalid afterwards.
void EnvironmentsSection::refresh()
{
    const EnvironmentsList list = environmentsList(m_context.model, m_filter.toStdString());
    // Must be set before the items go and stay set until the selection is back, as both can change
    // the current row and the handler would take that for a click.
    m_syncing = true;
    m_items->clear();
    m_items->appendRow(headerItem(qString(list.globalsHeader)));
    auto* globals = new QStandardItem(SidebarText::tr("Globals"));
    globals->setData(QStringLiteral("sidebar.environment"), SidebarRole::identifier);
    globals->setData(QStringLiteral("globals"), ListRole::id);
    globals->setData(QStringLiteral("globe"), Qt::UserRole + 30);
    m_items->appendRow(globals);
    m_items->appendRow(headerItem(qString(list.environmentsHeader)));
    QModelIndex selected;
    // An item has a valid index only once it is in the model, so this comes after appendRow(); the
    // same order holds for the rows below.
    if (list.selectedID && *list.selectedID == "globals")
        selected = globals->index();
    for (const EnvironmentRow& row : list.rows) {
        auto* item = new QStandardItem(qString(row.name));
        item->setData(QStringLiteral("sidebar.environment"), SidebarRole::identifier);
        item->setData(qString(row.id), ListRole::id);
        item->setData(QStringLiteral("server.rack"), Qt::UserRole + 30);
        // The role is left unset without a badge, and the delegate reads the missing value as an
        // empty string and draws neither number nor key.
        if (row.showsBadge) {
            item->setData(QString::number(row.secretsToEnter), ListRole::badge);
            item->setData(qString(row.badgeHelp), Qt::ToolTipRole);
        }
        item->setData(row.isActive, ListRole::active);
        // A row has one tooltip. On an active environment with a badge, the badge's help stays and
        // the tick alone shows that it is active.
        if (row.isActive && !row.showsBadge)
            item->setData(SidebarText::tr("Active environment"), Qt::ToolTipRole);
        m_items->appendRow(item);
        if (list.selectedID && *list.selectedID == row.id)
            selected = item->index();
    }
    for (const auto& file : list.broken)
        m_items->appendRow(brokenItem(file));
    // The chosen environment may be missing from the rows, for instance when the filter leaves it
    // out; the list then shows no chosen row.
    if (selected.isValid())
        m_view->setCurrentIndex(selected);
    else
        m_view->selectionModel()->clear();
    m_syncing = false;
}

// ---- History

HistorySection::HistorySection(ViewContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
{
    setObjectName(QStringLiteral("sidebar.history"));
    // Shows one of two pages, the list with its button or the empty note; refresh() picks which.
    m_stack = new QStackedLayout(this);
    m_list = new QWidget(this);
    auto* column = new QVBoxLayout(m_list);
    column->setContentsMargins(0, 0, 0, 6);
    column->setSpacing(0);
    m_items = new QStandardItemModel(this);
    m_view = makeListView(m_list, QStringLiteral("sidebar.history.list"));
    // Rows act on a press and are never marked as chosen, so this list needs no guard like
    // m_syncing when it is rebuilt.
    m_view->setSelectionMode(QAbstractItemView::NoSelection);
    m_view->setModel(m_items);
    column->addWidget(m_view, 1);
    auto* clear = new QPushButton(SidebarText::tr("Clear History"), m_list);
    clear->setObjectName(QStringLiteral("sidebar.history.clear"));
    clear->setFlat(true);
    // Starts from the button's own palette and replaces just the text colour, so the rest keeps
    // following the theme.
    QPalette red = clear->palette();
    red.setColor(QPalette::ButtonText, shadeColor(KelvorDesign::Shade::red, red));
    clear->setPalette(red);
    AppModel* model = &context.model;
    connect(clear, &QPushButton::clicked, this, [model] { model->clearHistory(); });
    column->addWidget(clear, 0, Qt::AlignHCenter);
    m_stack->addWidget(m_list);
    m_empty = new EmptyNote("clock", SidebarText::tr("No history"), SidebarText::tr("Requests you send and connections you close appear here."), this);
    m_empty->setObjectName(QStringLiteral("sidebar.history.empty"));
    m_stack->addWidget(m_empty);

    // The row holds only an id, so the entry is looked up in the history as it stands now; if it
    // is gone, the press does nothing.
    connect(m_view, &QTreeView::clicked, this, [this](const QModelIndex& index) {
        const QString id = index.data(ListRole::id).toString();
        if (id.isEmpty())
            return;
        for (const auto& entry : *m_context.model.history) {
            if (entry.id == id.toStdString()) {
                // Pressing a row does what "Open in Tab" does.
                auto entries = historyMenu(m_context.model, entry);
                // The first menu entry is taken by position, so reordering historyMenu() would
                // change what a press does.
                if (!entries.empty() && entries.front().run)
                    entries.front().run();
                // Leaves right after the action, so the loop doesn't step on through a history
                // that the action may have changed.
                return;
            }
        }
    });
    connect(m_view, &QWidget::customContextMenuRequested, this, [this](const QPoint& point) {
        const QModelIndex index = m_view->indexAt(point);
        if (!index.isValid())
            return;
        QMenu* menu = menuFor(index, this);
        if (menu->isEmpty()) {
            delete menu;
            return;
        }
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(m_view->viewport()->mapToGlobal(point));
    });
    observe(this, model->history.changed, [this] { refresh(); });
    refresh();
}

void HistorySection::setFilter(const QString& text)
{
    if (text == m_filter)
        return;
    m_filter = text;
    refresh();
}

// An id that matches no entry, as on a heading, leaves the menu empty, and the handler above then
// deletes it unshown.
QMenu* HistorySection::menuFor(const QModelIndex& index, QWidget* parent)
{
    auto* menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("sidebar.history.menu"));
    const std::string id = index.data(ListRole::id).toString().toStdString();
    for (const auto& entry : *m_context.model.history) {
        if (entry.id == id) {
            fillMenu(menu, historyMenu(m_context.model, entry));
            break;
        }
    }
    return menu;
}

void HistorySection::refresh()
{
    const auto& history = *m_context.model.history;
    // Decided by the whole history and not by the filtered rows: a filter that matches nothing
    // leaves an empty list with its button, not a note saying there is no history.
    m_stack->setCurrentWidget(history.empty() ? m_empty : m_list);
    m_items->clear();
    // The time is read once per rebuild, so the entries are sorted into days against the same
    // moment.
    for (const HistoryDayGroup& group : historyDayGroups(history, m_filter.toStdString(), std::chrono::system_clock::now())) {
        m_items->appendRow(headerItem(qString(group.title)));
        for (const HistoryRow& row : group.rows) {
            auto* item = new QStandardItem(qString(row.title));
            // Enabled is needed for the press to arrive; leaving out the selectable flag keeps the
            // row from being chosen.
            item->setFlags(Qt::ItemIsEnabled);
            item->setData(QStringLiteral("history.row"), SidebarRole::identifier);
            item->setData(qString(row.entry->id), ListRole::id);
            item->setData(qString(row.status), ListRole::status);
            // Turns the model's colour into the palette's shade and stores it as an int, which
            // paint() casts back to Shade. A colour not named here becomes the secondary shade.
            item->setData(int(row.colour == StatusColour::green    ? Shade::green
                              : row.colour == StatusColour::blue   ? Shade::blue
                              : row.colour == StatusColour::orange ? Shade::orange
                              : row.colour == StatusColour::red    ? Shade::red
                                                                   : Shade::secondary),
                          ListRole::statusColour);
            // Only connections get ListRole::connection; its mere presence makes paint() draw a
            // connection's tag instead of the method's short name.
            if (row.entry->connection) {
                const auto look = connectionBadgeLook(row.entry->connection->kind());
                item->setData(qString(look.text), ListRole::method);
                item->setData(int(look.colour), ListRole::methodColour);
                item->setData(int(row.entry->connection->kind()), ListRole::connection);
            } else {
                item->setData(qString(methodAbbreviation(row.entry->request.method)), ListRole::method);
                item->setData(int(methodColor(row.entry->request.method)), ListRole::methodColour);
            }
            item->setData(qString(row.help), Qt::ToolTipRole);
            // The mark is painted and not part of the row's text, so a screen reader would miss
            // it; the accessible text joins the title and the label with a comma.
            if (row.sentBy) {
                item->setData(qString(*row.sentBy), ListRole::sentBy);
                item->setData(qString(row.title + ", " + row.sentByLabel), Qt::AccessibleTextRole);
            }
            m_items->appendRow(item);
        }
    }
}

} // namespace KelvorTrevix::ui
