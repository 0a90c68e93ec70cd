#include <KelvorTrevix/ui/foundation/SheetEdges.h>

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QPainter>
#include <QPointer>

namespace KelvorTrevix::ui {
namespace {

constexpr const char* edgeName = "sheet.edge";

// The ring: a child the size of its sheet, on top of the others, that lets every press through.
class SheetEdge final : public QWidget {
public:
    explicit SheetEdge(QDialog* sheet) : QWidget(sheet), m_sheet(sheet)
    {
        setObjectName(QString::fromLatin1(edgeName));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
        sheet->installEventFilter(this);
        follow();
        show();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_sheet) {
            switch (event->type()) {
            case QEvent::Resize:
            case QEvent::Show:
            case QEvent::ChildAdded:
            case QEvent::LayoutRequest:
                follow();
                break;
            default:
                break;
            }
        }
        return false;
    }

    void paintEvent(QPaintEvent*) override
    {
        // As a dark menu's edge: the text colour at part strength, which stands out from the
        // surface of either appearance and from the window around the sheet.
        QColor edge = palette().color(QPalette::Active, QPalette::WindowText);
        edge.setAlphaF(0.32f);
        QPainter painter(this);
        painter.setPen(QPen(edge, 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }

private:
    void follow()
    {
        if (!m_sheet)
            return;
        if (geometry() != m_sheet->rect())
            setGeometry(m_sheet->rect());
        raise();
    }

    QPointer<QDialog> m_sheet;
};

class SheetEdgeFilter final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Show)
            return false;
        auto* sheet = qobject_cast<QDialog*>(watched);
        if (!sheet || !sheet->isWindow() || !sheet->parentWidget()
            || sheet->findChild<QWidget*>(QString::fromLatin1(edgeName), Qt::FindDirectChildrenOnly))
            return false;
        new SheetEdge(sheet);
        return false;
    }
};

} // namespace

void drawSheetEdges(QApplication& application)
{
    static SheetEdgeFilter* installed = nullptr;
    if (installed)
        return;
    installed = new SheetEdgeFilter(&application);
    application.installEventFilter(installed);
}

} // namespace KelvorTrevix::ui
