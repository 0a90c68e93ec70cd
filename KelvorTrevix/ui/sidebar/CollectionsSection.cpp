#include <KelvorTrevix/model/app/AppModel.h>
#include <KelvorTrevix/model/shared/OutsideText.h>
#include <KelvorTrevix/model/shared/SharedViewTexts.h>
#include <KelvorTrevix/model/sidebar/SidebarLists.h>
#include <KelvorTrevix/model/sidebar/SidebarMenus.h>
#include <KelvorTrevix/ui/foundation/Clipboard.h>
#include <KelvorTrevix/ui/foundation/FileRevealer.h>
#include <KelvorTrevix/ui/foundation/FirstLayout.h>
#include <KelvorTrevix/ui/foundation/Icons.h>
#include <KelvorTrevix/ui/foundation/Observe.h>
#include <KelvorTrevix/ui/foundation/PlainToolTip.h>
#include <KelvorTrevix/ui/foundation/QtString.h>
#include <KelvorTrevix/ui/shared/Banner.h>
#include <KelvorTrevix/ui/shared/ConnectionBadge.h>
#include <KelvorTrevix/ui/shared/EmptyNote.h>
#include <KelvorTrevix/ui/shared/ThemeColors.h>
#include <KelvorTrevix/ui/sidebar/ChangeMarkPainter.h>
#include <KelvorTrevix/ui/sidebar/CollectionsSection.h>
#include <KelvorTrevix/ui/sidebar/SidebarMenu.h>
#include <KelvorTrevix/ui/sidebar/SidebarText.h>
#include <TrevixKit/importing/CodeGenerator.h>
#include <platform/LoopTurn.h>

#include <QApplication>
#include <QDrag>
#include <QDragMoveEvent>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <chrono>
#include <set>

namespace KelvorTrevix::ui {

namespace {

const char* identifierOf(const OutlineNode& node)
{
    switch (node.kind) {
    case OutlineNode::Kind::broken:
        return "sidebar.broken";
    case OutlineNode::Kind::unavailable:
        return "sidebar.unavailable";
    case OutlineNode::Kind::collection:
        return "sidebar.collection";
    case OutlineNode::Kind::folder:
        return "sidebar.folder";
    case OutlineNode::Kind::request:
        break;
    }
    return "sidebar.request";
}

QColor withOpacity(QColor colour, qreal opacity)
{
    colour.setAlphaF(colour.alphaF() * opacity);
    return colour;
}

} // namespace

// ---- Item model

OutlineItemModel::OutlineItemModel(AppModel& model, OutlineTree& tree, QObject* parent)
    : QAbstractItemModel(parent)
    , m_model(model)
    , m_tree(tree)
{
}

OutlineNode* OutlineItemModel::node(const QModelIndex& index)
{
    return index.isValid() ? static_cast<OutlineNode*>(index.internalPointer()) : nullptr;
}

QModelIndex OutlineItemModel::index(int row, int column, const QModelIndex& parent) const
{
    if (column != 0 || row < 0)
        return {};
    const auto& rows = parent.isValid() ? node(parent)->children : m_tree.roots();
    if (row >= int(rows.size()))
        return {};
    return createIndex(row, 0, rows[std::size_t(row)].get());
}

QModelIndex OutlineItemModel::parent(const QModelIndex& child) const
{
    const OutlineNode* held = node(child);
    if (!held || !held->parent)
        return {};
    return createIndex(held->parent->row, 0, held->parent);
}

int OutlineItemModel::rowCount(const QModelIndex& parent) const
{
    if (parent.column() > 0)
        return 0;
    return int(parent.isValid() ? node(parent)->children.size() : m_tree.roots().size());
}

QModelIndex OutlineItemModel::indexOf(const OutlineNode* held) const
{
    return held ? createIndex(held->row, 0, const_cast<OutlineNode*>(held)) : QModelIndex();
}

QVariant OutlineItemModel::data(const QModelIndex& index, int role) const
{
    const OutlineNode* held = node(index);
    if (!held)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        // As drawn: invisible and bidi characters as marks (the row isolates it).
        return qString(visibleText(held->name));
    case SidebarRole::identifier:
        return QString::fromLatin1(identifierOf(*held));
    case SidebarRole::kind:
        return int(held->kind);
    case Qt::ToolTipRole:
        if (held->kind == OutlineNode::Kind::broken && held->broken)
            return qString(held->broken->message());
        if (held->kind == OutlineNode::Kind::unavailable && held->item && held->item->unavailable)
            return qString(held->item->unavailable->message);
        if (held->kind == OutlineNode::Kind::collection) {
            if (auto saving = beingSavedLabel(m_model, held->collectionID))
                return qString(saving->tooltip);
            const std::string tip = collectionTooltip(m_model, held->collectionID);
            return tip.empty() ? QVariant() : QVariant(qString(tip));
        }
        if (held->kind == OutlineNode::Kind::request && held->item) {
            if (auto dot = liveDot(m_model, held->collectionID, held->item->id))
                return qString(dot->tooltip);
        }
        return {};
    case Qt::AccessibleTextRole:
        if (held->broken)
            return qString(BrokenFileLabel::of(*held->broken).accessibilityLabel);
        if (held->kind == OutlineNode::Kind::collection) {
            if (auto saving = beingSavedLabel(m_model, held->collectionID))
                return qString(held->name + ", " + saving->caption);
        }
        return qString(held->name);
    default:
        return {};
    }
}

Qt::ItemFlags OutlineItemModel::flags(const QModelIndex& index) const
{
    const OutlineNode* held = node(index);
    if (!held)
        return Qt::ItemIsDropEnabled;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (CollectionsOutline::canDrag(*held))
        flags |= Qt::ItemIsDragEnabled;
    if (held->isContainer())
        flags |= Qt::ItemIsDropEnabled;
    return flags;
}

QStringList OutlineItemModel::mimeTypes() const
{
    return {QString::fromLatin1(CollectionsOutline::itemType)};
}

QMimeData* OutlineItemModel::mimeData(const QModelIndexList& indexes) const
{
    if (indexes.size() != 1)
        return nullptr;
    const OutlineNode* held = node(indexes.front());
    const auto payload = held ? CollectionsOutline::dragPayload(*held) : std::nullopt;
    if (!payload)
        return nullptr;
    auto* data = new QMimeData;
    data->setData(QString::fromLatin1(CollectionsOutline::itemType), QByteArray::fromStdString(*payload));
    return data;
}

void OutlineItemModel::reload()
{
    beginResetModel();
    endResetModel();
}

// ---- View

OutlineTreeView::OutlineTreeView(AppModel& model, OutlineTree& tree, QWidget* parent)
    : QTreeView(parent)
    , m_model(model)
    , m_tree(tree)
{
    setHeaderHidden(true);
    setUniformRowHeights(false);
    setFrameShape(QFrame::NoFrame);
    // On the sidebar's surface, not the desktop's field colour: one surface, the chosen row in
    // the accent.
    viewport()->setBackgroundRole(QPalette::Window);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::MoveAction);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setContextMenuPolicy(Qt::CustomContextMenu);
    setAttribute(Qt::WA_MacShowFocusRect, false);
    setIndentation(14);
    setObjectName(QStringLiteral("sidebar.outline"));
}

std::optional<OutlineTree::DropTarget> OutlineTreeView::dropTargetAt(const QPoint& point, const QByteArray& payload) const
{
    const QModelIndex at = indexAt(point);
    OutlineNode* proposed = nullptr;
    int childIndex = -1;
    bool lowerHalf = false;
    if (at.isValid()) {
        OutlineNode* node = OutlineItemModel::node(at);
        const QRect rect = visualRect(at);
        lowerHalf = point.y() > rect.center().y();
        if (node->isContainer()) {
            // The outer quarters place the row beside the container, the middle goes into it.
            const int quarter = rect.height() / 4;
            if (point.y() < rect.top() + quarter || (point.y() > rect.bottom() - quarter && !isExpanded(at))) {
                proposed = node->parent;
                childIndex = node->row + (point.y() > rect.center().y() ? 1 : 0);
            } else {
                proposed = node;
            }
        } else {
            // On a leaf: the tree puts the row before or after it by the half it is over.
            proposed = node;
        }
    }
    const auto expanded = [this](const OutlineNode& node) {
        return isExpanded(static_cast<const OutlineItemModel*>(model())->indexOf(&node));
    };
    return m_tree.validateDrop(m_model, payload.toStdString(), proposed, childIndex, lowerHalf, expanded);
}

void OutlineTreeView::startDrag(Qt::DropActions supported)
{
    const QModelIndex current = currentIndex();
    const OutlineNode* node = OutlineItemModel::node(current);
    if (!node || !CollectionsOutline::canDrag(*node))
        return;
    m_tree.beginDrag(*node);
    QTreeView::startDrag(supported);
    // Updates that arrived during the drag apply now.
    m_tree.endDrag();
    Q_EMIT dropped();
}

void OutlineTreeView::dragEnterEvent(QDragEnterEvent* event)
{
    // Only a drag from this outline, in this process, carrying our type.
    if (event->source() != this || !event->mimeData()->hasFormat(QString::fromLatin1(CollectionsOutline::itemType))) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::MoveAction);
    event->accept();
}

void OutlineTreeView::dragMoveEvent(QDragMoveEvent* event)
{
    const QByteArray payload = event->mimeData()->data(QString::fromLatin1(CollectionsOutline::itemType));
    if (event->source() != this || !dropTargetAt(event->position().toPoint(), payload)) {
        event->ignore();
        return;
    }
    QTreeView::dragMoveEvent(event);
    event->setDropAction(Qt::MoveAction);
    event->accept();
}

void OutlineTreeView::dropEvent(QDropEvent* event)
{
    const QByteArray payload = event->mimeData()->data(QString::fromLatin1(CollectionsOutline::itemType));
    const auto target = event->source() == this ? dropTargetAt(event->position().toPoint(), payload) : std::nullopt;
    if (!target || !m_tree.acceptDrop(m_model, payload.toStdString(), target->container, target->childIndex)) {
        event->ignore();
        return;
    }
    // The model made the move; the rows follow from its change, not from the view's own move.
    event->setDropAction(Qt::CopyAction);
    event->accept();
    setState(NoState);
    viewport()->update();
}

// ---- Delegate

OutlineDelegate::OutlineDelegate(AppModel& model, QObject* parent)
    : QStyledItemDelegate(parent)
    , m_model(model)
{
}

QSize OutlineDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const OutlineNode* node = OutlineItemModel::node(index);
    const int line = option.fontMetrics.height();
    if (node && node->kind == OutlineNode::Kind::broken)
        return {120, line + QFontMetrics(captionFont()).height() + 6};
    return {120, std::max(24, line + 8)};
}

void OutlineDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const OutlineNode* node = OutlineItemModel::node(index);
    if (!node)
        return;
    QStyleOptionViewItem base = option;
    initStyleOption(&base, index);
    base.text.clear();
    base.icon = {};
    QStyle* style = base.widget ? base.widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &base, painter, base.widget);

    const bool selected = option.state & QStyle::State_Selected;
    const QPalette& palette = option.palette;
    const QColor text = selected ? palette.color(QPalette::HighlightedText) : palette.color(QPalette::Text);
    QRect rect = option.rect.adjusted(4, 0, -6, 0);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const auto drawSymbol = [&](const char* symbol, QColor colour) {
        const QRect box(rect.left(), rect.center().y() - 8, 16, 16);
        paintSymbol(painter, symbol, box, selected ? text : colour);
        rect.setLeft(rect.left() + 22);
    };
    const auto drawName = [&](const QString& name, QColor colour, const QFont& font, const QRect& in, int align) {
        painter->setFont(font);
        painter->setPen(colour);
        const QString shown = QFontMetrics(font).elidedText(nameText(name.toStdString()), Qt::ElideRight, in.width());
        painter->drawText(in, align | Qt::TextSingleLine, shown);
    };

    switch (node->kind) {
    case OutlineNode::Kind::collection:
    case OutlineNode::Kind::folder: {
        drawSymbol(node->kind == OutlineNode::Kind::collection ? "square.stack.3d.up" : "folder",
                   shadeColor(KelvorDesign::Shade::accent, palette));
        if (node->item) {
            const bool open = !option.widget || static_cast<const QTreeView*>(option.widget)->isExpanded(index);
            paintChangeMark(painter, rect, palette, m_model, node->item->id, open, selected);
        }
        // An import not on disk yet says so at the row's end.
        if (node->kind == OutlineNode::Kind::collection) {
            if (auto saving = beingSavedLabel(m_model, node->collectionID)) {
                const QFont font = captionFont();
                const QString caption = qString(saving->caption);
                const int width = std::min(QFontMetrics(font).horizontalAdvance(caption) + 2, rect.width() / 2);
                painter->setFont(font);
                painter->setPen(selected ? text : shadeColor(KelvorDesign::Shade::secondary, palette));
                painter->drawText(QRect(rect.right() - width, rect.top(), width, rect.height()),
                                  Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, caption);
                rect.setRight(rect.right() - width - 6);
            }
        }
        drawName(index.data().toString(), text, option.font, rect, Qt::AlignLeft | Qt::AlignVCenter);
        break;
    }
    case OutlineNode::Kind::request: {
        if (node->item) {
            const auto choice = itemBadgeChoice(*node->item);
            const QRect badgeRoom(rect.left(), rect.top(), 40, rect.height());
            if (const auto* method = std::get_if<std::string>(&choice)) {
                drawName(qString(methodAbbreviation(*method)), selected ? text : shadeColor(methodColor(*method), palette),
                         systemFont(10, QFont::Bold, true), badgeRoom, Qt::AlignLeft | Qt::AlignVCenter);
            } else {
                // A connection's tag is drawn as the tab strip draws it.
                const auto kind = std::get<TrevixKit::ConnectionKind>(choice);
                ConnectionBadge::paint(*painter, badgeRoom, kind, selected ? text : shadeColor(connectionBadgeLook(kind).colour, palette),
                                       option.direction);
            }
            rect.setLeft(rect.left() + 46);
            paintChangeMark(painter, rect, palette, m_model, node->item->id, true, selected);
            if (auto dot = liveDot(m_model, node->collectionID, node->item->id)) {
                const QColor fill = shadeColor(dot->colour == KelvorTrevix::LiveDot::Colour::green ? KelvorDesign::Shade::green : KelvorDesign::Shade::orange,
                                               palette);
                painter->setPen(Qt::NoPen);
                painter->setBrush(fill);
                painter->drawEllipse(QRectF(rect.right() - 7, rect.center().y() - 3.5, 7, 7));
                rect.setRight(rect.right() - 13);
            }
        }
        drawName(index.data().toString(), text, option.font, rect, Qt::AlignLeft | Qt::AlignVCenter);
        break;
    }
    case OutlineNode::Kind::unavailable: {
        const QColor faint = selected ? text : shadeColor(KelvorDesign::Shade::tertiary, palette);
        const QString kind = node->item && node->item->unavailable ? qString(node->item->unavailable->kind).toUpper() : QString();
        const QFont small = systemFont(9, QFont::Bold, true);
        const int width = QFontMetrics(small).horizontalAdvance(kind) + 6;
        const QRect frame(rect.left(), rect.center().y() - 7, std::min(width, 40), 14);
        painter->setPen(QPen(faint, 1));
        painter->setBrush(Qt::NoBrush);
        painter->drawRoundedRect(QRectF(frame).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
        drawName(kind, faint, small, frame, Qt::AlignCenter);
        rect.setLeft(rect.left() + 46);
        drawName(index.data().toString(), faint, option.font, rect, Qt::AlignLeft | Qt::AlignVCenter);
        break;
    }
    case OutlineNode::Kind::broken: {
        if (!node->broken)
            break;
        const BrokenFileLabel label = BrokenFileLabel::of(*node->broken);
        const QColor colour = selected ? text
                                       : shadeColor(label.isSecondary ? KelvorDesign::Shade::secondary : KelvorDesign::Shade::red, palette);
        drawSymbol(label.symbol.c_str(), colour);
        const int line = option.fontMetrics.height();
        drawName(qString(label.name), colour, option.font, QRect(rect.left(), rect.top() + 3, rect.width(), line), Qt::AlignLeft | Qt::AlignVCenter);
        drawName(qString(label.status), colour, captionFont(), QRect(rect.left(), rect.top() + 3 + line, rect.width(), rect.height() - line - 3),
                 Qt::AlignLeft | Qt::AlignTop);
        break;
    }
    }
    (void)withOpacity;
    painter->restore();
}

// ---- Section

CollectionsSection::CollectionsSection(ViewContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_model(context.model)
{
    setObjectName(QStringLiteral("sidebar.collections"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_bannerHolder = new QVBoxLayout;
    m_bannerHolder->setContentsMargins(8, 6, 8, 6);
    column->addLayout(m_bannerHolder);

    auto* body = new QWidget(this);
    m_stack = new QStackedLayout(body);
    column->addWidget(body, 1);

    m_items = new OutlineItemModel(m_model, m_tree, this);
    m_view = new OutlineTreeView(m_model, m_tree, body);
    m_view->setModel(m_items);
    m_view->setItemDelegate(new OutlineDelegate(m_model, m_view));
    m_stack->addWidget(m_view);
    m_empty = emptyState(body);
    m_stack->addWidget(m_empty);

    connect(m_view, &QTreeView::expanded, this, [this](const QModelIndex& index) {
        if (!m_syncing)
            if (const OutlineNode* node = OutlineItemModel::node(index))
                m_tree.recordExpansion(m_model, *node, true);
    });
    connect(m_view, &QTreeView::collapsed, this, [this](const QModelIndex& index) {
        if (m_syncing)
            return;
        if (!m_tree.canCollapse()) {
            // A filtered tree shows every match: it can't be folded.
            m_syncing = true;
            m_view->expand(index);
            m_syncing = false;
            return;
        }
        if (const OutlineNode* node = OutlineItemModel::node(index))
            m_tree.recordExpansion(m_model, *node, false);
    });
    connect(m_view->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& current) {
        if (m_syncing)
            return;
        if (const OutlineNode* node = OutlineItemModel::node(current))
            m_tree.openRow(m_model, *node);
    });
    connect(m_view, &QWidget::customContextMenuRequested, this, [this](const QPoint& point) {
        const QModelIndex index = m_view->indexAt(point);
        if (!index.isValid())
            return;
        QMenu* menu = menuFor(index, this);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(m_view->viewport()->mapToGlobal(point));
    });
    connect(m_view, &OutlineTreeView::dropped, this, [this] { refresh(); });

    for (auto* signal : {&m_model.collections.changed, &m_model.broken.changed, &m_model.expanded.changed, &m_model.tabs.changed,
                         &m_model.selectedTabID.changed})
        observe(this, *signal, [this] { refresh(); });
    for (auto* signal : {&m_model.environments.changed, &m_model.space.changed})
        observe(this, *signal, [this] { refreshBanner(); });
    followChangeMarks(this, m_model, [this] { m_view->viewport()->update(); });
    for (auto* signal : {&m_model.importsBeingSaved.changed, &m_model.dirtyCollections.changed})
        observe(this, *signal, [this] { m_view->viewport()->update(); });
    observe(this, m_model.filesPaused.changed, [this] { m_view->viewport()->update(); });
    refreshBanner();
    refresh();
}

QWidget* CollectionsSection::emptyState(QWidget* parent)
{
    const EmptyOutline texts = emptyOutline();
    auto* state = new QWidget(parent);
    state->setObjectName(QStringLiteral("sidebar.collections.empty"));
    auto* column = new QVBoxLayout(state);
    column->setSpacing(10);
    column->addStretch(1);
    auto* note = new EmptyNote(texts.symbol, qString(texts.title), qString(texts.message), state);
    note->setMaximumHeight(200);
    column->addWidget(note);
    auto* create = new QPushButton(qString(texts.newCollection), state);
    create->setObjectName(QStringLiteral("sidebar.collections.new"));
    connect(create, &QPushButton::clicked, this, [this, name = texts.newCollection] { m_model.newCollection(name); });
    column->addWidget(create, 0, Qt::AlignHCenter);
    auto* import = new QPushButton(qString(texts.importLink), state);
    import->setObjectName(QStringLiteral("sidebar.collections.import"));
    import->setFlat(true);
    import->setCursor(Qt::PointingHandCursor);
    import->setStyleSheet(QStringLiteral("QPushButton { color: palette(link); padding: 0 2px; border: none; }"));
    connect(import, &QPushButton::clicked, this, [this] { m_model.showsImport.set(true); });
    column->addWidget(import, 0, Qt::AlignHCenter);
    column->addStretch(1);
    return state;
}

QMenu* CollectionsSection::menuFor(const QModelIndex& index, QWidget* parent)
{
    auto* menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("sidebar.outline.menu"));
    const OutlineNode* node = OutlineItemModel::node(index);
    if (!node)
        return menu;
    AppModel* model = &m_model;
    OutlineMenuServices services;
    services.copyAsCURL = [model](const std::string& itemID, const std::string& collectionID) {
        // The command must run as the app's own send does, so it holds the resolved secrets.
        const auto code = model->requestCode(collectionID, itemID, TrevixKit::CodeGenerator::curl);
        if (code && !code->isError)
            Clipboard::copyText(code->text, code->holdsSecret);
    };
    services.showInFileManager = [](const std::filesystem::path& file) { FileRevealer()(file); };
    fillMenu(menu, outlineMenu(m_model, *node, services));
    return menu;
}

void CollectionsSection::setFilter(const QString& text)
{
    if (text == m_filter)
        return;
    m_filter = text;
    refresh();
}

void CollectionsSection::refresh()
{
    QWidget* page = showsEmptyOutline(m_model) ? m_empty : static_cast<QWidget*>(m_view);
    showLaidOutWithWindow(page, [this, page] { m_stack->setCurrentWidget(page); });
    if (const auto update = m_tree.start(m_model, m_filter.toStdString())) {
        if (*update != OutlineTree::Update::held)
            showUpdate(*update);
        return;
    }
    continueUpdate();
}

void CollectionsSection::continueUpdate()
{
    if (!m_tree.updating())
        return;
    // A big space is narrowed and rebuilt a slice of a frame at a time, the old rows shown meanwhile.
    constexpr auto slice = std::chrono::milliseconds(5);
    const auto update = m_tree.step(m_model, KelvorPlatform::LoopTurn::sliceEnd(slice));
    if (!update) {
        if (!m_slicePosted) {
            m_slicePosted = true;
            QMetaObject::invokeMethod(
                this,
                [this] {
                    m_slicePosted = false;
                    continueUpdate();
                },
                Qt::QueuedConnection);
        }
        return;
    }
    if (*update != OutlineTree::Update::held)
        showUpdate(*update);
}

void CollectionsSection::showUpdate(OutlineTree::Update update)
{
    // A drop rebuilds the tree itself, so the generation, not the update, says what is shown.
    if (update == OutlineTree::Update::rebuilt || m_tree.generation() != m_shownGeneration) {
        m_shownGeneration = m_tree.generation();
        const int scroll = m_view->verticalScrollBar()->value();
        m_syncing = true;
        m_items->reload();
        m_syncing = false;
        m_tree.releaseDropped();
        syncExpansionAndSelection();
        if (scroll > 0) {
            m_view->layOutNow();
            m_view->verticalScrollBar()->setValue(scroll);
        }
    } else {
        syncExpansionAndSelection();
    }
    // Dots and tooltips read live state: repaint without reloading.
    m_view->viewport()->update();
}

void CollectionsSection::syncExpansionAndSelection()
{
    m_syncing = true;
    const std::set<std::string>& expanded = *m_model.expanded;
    const auto open = m_tree.openContainers(expanded);
    const std::set<OutlineNode*> opened(open.begin(), open.end());
    std::vector<std::pair<QModelIndex, bool>> changes;
    std::function<void(const std::vector<std::shared_ptr<OutlineNode>>&)> walk = [&](const auto& rows) {
        for (const auto& node : rows) {
            if (!node->isContainer())
                continue;
            const QModelIndex index = m_items->indexOf(node.get());
            const bool shouldOpen = opened.count(node.get()) > 0;
            if (m_view->isExpanded(index) != shouldOpen)
                changes.emplace_back(index, shouldOpen);
            walk(node->children);
        }
    };
    walk(m_tree.roots());
    // With a layout pending the view only marks each row, then lays the rows out once (opening
    // every row at once would also mark each leaf, which makes the next reload slow).
    if (!changes.empty())
        m_view->layOutLater();
    for (const auto& [index, open] : changes)
        m_view->setExpanded(index, open);
    if (OutlineNode* row = m_tree.rowToSelect(selectedRowID(m_model), expanded)) {
        const QModelIndex index = m_items->indexOf(row);
        if (m_view->currentIndex() != index)
            m_view->setCurrentIndex(index);
    } else {
        m_view->selectionModel()->clear();
    }
    m_syncing = false;
}

void CollectionsSection::refreshBanner()
{
    const int count = emptySecretCount(m_model);
    if (count == m_bannerCount)
        return;
    m_bannerCount = count;
    delete m_banner;
    m_banner = nullptr;
    const auto text = emptySecretsBannerText(count);
    if (!text)
        return;
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto* message = new QLabel(qString(*text));
    message->setTextFormat(Qt::PlainText);
    message->setWordWrap(true);
    column->addWidget(message);
    auto* enter = new QPushButton(SidebarText::tr("Enter Values"));
    enter->setObjectName(QStringLiteral("sidebar.secrets.enter"));
    AppModel* model = &m_model;
    connect(enter, &QPushButton::clicked, this, [model] { enterEmptySecrets(*model); });
    column->addWidget(enter, 0, Qt::AlignLeft);
    m_banner = new Banner(Banner::Style::warn, "key", content, this);
    m_banner->setObjectName(QStringLiteral("sidebar.secrets"));
    m_bannerHolder->addWidget(m_banner);
}

} // namespace KelvorTrevix::ui
