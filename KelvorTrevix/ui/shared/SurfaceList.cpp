#include <KelvorTrevix/ui/shared/SurfaceList.h>

#include <QAbstractItemView>
#include <QFocusEvent>
#include <QHeaderView>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTableView>

#include <algorithm>

namespace KelvorTrevix::ui {
namespace {

// Gives each row at least the window's row height, and leaves the drawing to the delegate the
// view had (or the standard one). A list that allows no selection marks its current row only
// while the keyboard moves in it: framed as soon as the list has focus, the first row reads as
// chosen although nothing can be.
class RoomyRows final : public QStyledItemDelegate {
public:
    static constexpr int columnGap = 16;

    RoomyRows(QAbstractItemDelegate* inner, QAbstractItemView* view)
        : QStyledItemDelegate(view)
        , m_inner(inner)
        , m_view(view)
    {
        view->installEventFilter(this);
        view->viewport()->installEventFilter(this);
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem shown = option;
        if (m_view && m_view->selectionMode() == QAbstractItemView::NoSelection && !m_byKeyboard)
            shown.state &= ~QStyle::State_HasFocus;
        if (m_inner)
            m_inner->paint(painter, shown, index);
        else
            QStyledItemDelegate::paint(painter, shown, index);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The editors it makes are watched by the standard delegate's own filter.
        if (!m_view || (watched != m_view && watched != m_view->viewport()))
            return QStyledItemDelegate::eventFilter(watched, event);
        switch (event->type()) {
        case QEvent::FocusIn: {
            const auto reason = static_cast<QFocusEvent*>(event)->reason();
            setByKeyboard(reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason);
            break;
        }
        case QEvent::KeyPress: setByKeyboard(true); break;
        case QEvent::MouseButtonPress: setByKeyboard(false); break;
        default: break;
        }
        return false;
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // A column as wide as its texts keeps a gap before the next one's (a name before its
        // value's dots).
        const QSize size = m_inner ? m_inner->sizeHint(option, index) : QStyledItemDelegate::sizeHint(option, index);
        return {size.width() + columnGap, std::max(size.height(), listRowHeight)};
    }

private:
    void setByKeyboard(bool byKeyboard)
    {
        if (m_byKeyboard == byKeyboard)
            return;
        m_byKeyboard = byKeyboard;
        if (m_view)
            m_view->viewport()->update();
    }

    QPointer<QAbstractItemDelegate> m_inner;
    QPointer<QAbstractItemView> m_view;
    bool m_byKeyboard = false;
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
