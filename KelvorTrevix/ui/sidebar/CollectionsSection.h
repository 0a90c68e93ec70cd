#pragma once
// The collections section of the sidebar: the empty-secrets banner over the outline of the
// open space (collections, folders, requests, unreadable items and files), or a note when the
// space has no collections. The outline is one tree view over an item model of the outline
// tree's nodes, reloaded only when the tree's fingerprint changes.
#include <KelvorTrevix/model/sidebar/CollectionsOutline.h>
#include <KelvorTrevix/ui/foundation/ViewContext.h>

#include <QAbstractItemModel>
#include <QStyledItemDelegate>
#include <QTreeView>
#include <QWidget>

class QStackedLayout;
class QVBoxLayout;

namespace KelvorTrevix::ui {

class Banner;

// Roles of the sidebar's item models.
namespace SidebarRole {
// "sidebar.broken", "sidebar.unavailable", "history.row", "outline.row"…: what tests and
// accessibility find a row by.
inline constexpr int identifier = Qt::UserRole + 1;
// The row's kind (OutlineNode::Kind as an int) in the outline.
inline constexpr int kind = Qt::UserRole + 2;
} // namespace SidebarRole

// The outline's rows: each index points at its OutlineNode, which the tree keeps across rebuilds.
class OutlineItemModel : public QAbstractItemModel {
    Q_OBJECT
public:
    OutlineItemModel(AppModel& model, OutlineTree& tree, QObject* parent = nullptr);

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& = {}) const override { return 1; }
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    Qt::DropActions supportedDragActions() const override { return Qt::MoveAction; }
    Qt::DropActions supportedDropActions() const override { return Qt::MoveAction; }

    static OutlineNode* node(const QModelIndex& index);
    QModelIndex indexOf(const OutlineNode* node) const;
    // The tree was rebuilt: every row is read again.
    void reload();

private:
    AppModel& m_model;
    OutlineTree& m_tree;
};

// The tree view: drags carry the sidebar item type and drops go only where the outline tree allows.
class OutlineTreeView : public QTreeView {
    Q_OBJECT
public:
    OutlineTreeView(AppModel& model, OutlineTree& tree, QWidget* parent = nullptr);

    // Where a drop at the point would go, none when nothing is offered (the drag data is the payload).
    std::optional<OutlineTree::DropTarget> dropTargetAt(const QPoint& point, const QByteArray& payload) const;
    // Many rows open or close at once: each is only marked until the one layout.
    void layOutLater() { scheduleDelayedItemsLayout(); }
    void layOutNow() { executeDelayedItemsLayout(); }

Q_SIGNALS:
    void dropped();

protected:
    void startDrag(Qt::DropActions supported) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    AppModel& m_model;
    OutlineTree& m_tree;
};

// Draws a row: symbol, badge, name, the live dot, the broken file's status.
class OutlineDelegate : public QStyledItemDelegate {
public:
    OutlineDelegate(AppModel& model, QObject* parent);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    AppModel& m_model;
};

class CollectionsSection : public QWidget {
    Q_OBJECT
public:
    CollectionsSection(ViewContext& context, QWidget* parent = nullptr);

    OutlineTreeView* view() const { return m_view; }
    OutlineItemModel* itemModel() const { return m_items; }
    OutlineTree& tree() { return m_tree; }
    const QString& filter() const { return m_filter; }
    // The context menu of a row, as the view would show it.
    QMenu* menuFor(const QModelIndex& index, QWidget* parent);

public Q_SLOTS:
    void setFilter(const QString& text);

private:
    void refresh();
    // One slice of the tree's update; the next is posted while work is left.
    void continueUpdate();
    void showUpdate(OutlineTree::Update update);
    void syncExpansionAndSelection();
    void refreshBanner();
    QWidget* emptyState(QWidget* parent);

    ViewContext& m_context;
    AppModel& m_model;
    OutlineTree m_tree;
    QString m_filter;
    OutlineItemModel* m_items;
    OutlineTreeView* m_view;
    QStackedLayout* m_stack;
    QWidget* m_empty;
    QVBoxLayout* m_bannerHolder;
    Banner* m_banner = nullptr;
    int m_bannerCount = 0;
    bool m_syncing = false;
    bool m_slicePosted = false;
    std::uint64_t m_shownGeneration = 0;
};

} // namespace KelvorTrevix::ui
