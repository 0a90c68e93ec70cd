#pragma once
// The environments and history sections of the sidebar: grouped lists drawn by one tree view
// each over a standard item model (group headers at the top level, rows below), rebuilt from
// the application model whenever what they show changes.
#include <KelvorTrevix/ui/foundation/ViewContext.h>

#include <QWidget>

class QMenu;
class QPushButton;
class QStackedLayout;
class QStandardItemModel;
class QTreeView;

namespace KelvorTrevix::ui {

// Roles of the list rows (SidebarRole::identifier names the row kind).
namespace ListRole {
inline constexpr int id = Qt::UserRole + 10;            // environment id or history entry id
inline constexpr int badge = Qt::UserRole + 11;         // the key badge's count text
inline constexpr int active = Qt::UserRole + 12;        // the active environment's check mark
inline constexpr int status = Qt::UserRole + 13;        // history: the status text
inline constexpr int statusColour = Qt::UserRole + 14;  // history: a KelvorDesign::Shade
inline constexpr int method = Qt::UserRole + 15;        // history: badge text
inline constexpr int methodColour = Qt::UserRole + 16;  // history: badge Shade
inline constexpr int secondary = Qt::UserRole + 17;     // a broken row: secondary (else red)
inline constexpr int caption = Qt::UserRole + 18;       // a broken row's status line
inline constexpr int sentBy = Qt::UserRole + 19;        // history: the AI app's name, drawn as its mark
inline constexpr int connection = Qt::UserRole + 20;    // history: a connection's TrevixKit::ConnectionKind
} // namespace ListRole

class EnvironmentsSection : public QWidget {
    Q_OBJECT
public:
    EnvironmentsSection(ViewContext& context, QWidget* parent = nullptr);
    QTreeView* view() const { return m_view; }
    QStandardItemModel* items() const { return m_items; }
    QMenu* menuFor(const QModelIndex& index, QWidget* parent);

public Q_SLOTS:
    void setFilter(const QString& text);

private:
    void refresh();

    ViewContext& m_context;
    QString m_filter;
    QTreeView* m_view;
    QStandardItemModel* m_items;
    bool m_syncing = false;
};

class HistorySection : public QWidget {
    Q_OBJECT
public:
    HistorySection(ViewContext& context, QWidget* parent = nullptr);
    QTreeView* view() const { return m_view; }
    QStandardItemModel* items() const { return m_items; }
    QMenu* menuFor(const QModelIndex& index, QWidget* parent);

public Q_SLOTS:
    void setFilter(const QString& text);

private:
    void refresh();

    ViewContext& m_context;
    QString m_filter;
    QStackedLayout* m_stack;
    QWidget* m_list;
    QWidget* m_empty;
    QTreeView* m_view;
    QStandardItemModel* m_items;
};

} // namespace KelvorTrevix::ui
