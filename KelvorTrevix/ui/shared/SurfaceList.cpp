#include <KelvorTrevix/ui/shared/SurfaceList.h>

#include <QAbstractItemView>
#include <QHeaderView>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTableView>

#include <algorithm>

namespace KelvorTrevix::ui {
namespace {

// Gives each row at least the window's row height, and leaves the drawing to the delegate the
// view had (or the standard one).
class RoomyRows final : public QStyledItemDelegate {
public:
    RoomyRows(QAbstractItemDelegate* inner, QObject* parent)
        : QStyledItemDelegate(parent)
        , m_inner(inner)
    {
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        if (m_inner)
            m_inner->paint(painter, option, index);
        else
            QStyledItemDelegate::paint(painter, option, index);
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QSize size = m_inner ? m_inner->sizeHint(option, index) : QStyledItemDelegate::sizeHint(option, index);
        return {size.width(), std::max(size.height(), listRowHeight)};
    }

private:
    QPointer<QAbstractItemDelegate> m_inner;
};

} // namespace

void showOnSurface(QAbstractItemView* view)
{
    view->setAlternatingRowColors(false);
    view->setAutoFillBackground(false);
    view->viewport()->setAutoFillBackground(false);
    view->viewport()->setBackgroundRole(QPalette::Window);
    // A table's rows take their height from its vertical header, a list's from its delegate.
    if (auto* table = qobject_cast<QTableView*>(view)) {
        table->verticalHeader()->setMinimumSectionSize(listRowHeight);
        table->verticalHeader()->setDefaultSectionSize(listRowHeight);
        return;
    }
    // The delegate the view draws with now (its own default one, or one set before) keeps drawing.
    view->setItemDelegate(new RoomyRows(view->itemDelegate(), view));
}

} // namespace KelvorTrevix::ui
