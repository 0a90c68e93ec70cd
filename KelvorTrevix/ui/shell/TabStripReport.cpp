#include <KelvorTrevix/ui/shell/TabStripReport.h>

#include <KelvorTrevix/ui/shared/TabStrip.h>
#include <KelvorTrevix/ui/shell/ReportLine.h>

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QScrollArea>
#include <QToolButton>

#include <algorithm>
#include <tuple>
#include <utility>

namespace KelvorTrevix::ui {
namespace {

// One line, in the strip's coordinates: the tab count, the chosen tab's place among them (from
// 0; -1 without one), its left and right edges
// and those of the tab before it (-1 -1 without one), the part of the row the strip shows,
// the new-tab button's left edge, the strip's width as the window shows it, and where the
// strip lies in the window.
//   tabs 12 index 11 chosen 1604 1730 before 1478 1603 shown 0 985 new 991 strip 1027 at 290 48
// The line is written whole (saved over the file), so a reader never sees half of it.
class TabStripReport final : public QObject {
public:
    TabStripReport(QWidget* window, QString file) : QObject(window), m_window(window), m_file(std::move(file))
    {
        qApp->installEventFilter(this);
        writeLater();
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::ChildAdded:
        case QEvent::ChildRemoved:
            if (auto* widget = qobject_cast<QWidget*>(watched); widget && widget->window() == m_window)
                writeLater();
            break;
        default: break;
        }
        return false;
    }

private:
    void writeLater()
    {
        if (m_queued)
            return;
        m_queued = true;
        QMetaObject::invokeMethod(this, [this] {
            m_queued = false;
            write();
        }, Qt::QueuedConnection);
    }

    void write()
    {
        auto* strip = m_window ? dynamic_cast<TabStrip*>(m_window->findChild<QWidget*>(QStringLiteral("tabStrip"))) : nullptr;
        if (!strip)
            return;
        const auto buttons = strip->buttons();
        int chosen = -1, left = -1, right = -1, beforeLeft = -1, beforeRight = -1;
        QString chosenID;
        for (std::size_t index = 0; index < buttons.size(); ++index) {
            if (!buttons[index]->isSelected())
                continue;
            const auto edges = [strip](TabButton* button) {
                const int at = button->mapTo(strip, QPoint()).x();
                return std::pair(at, at + button->width());
            };
            chosen = static_cast<int>(index);
            chosenID = QString::fromStdString(buttons[index]->tabID());
            std::tie(left, right) = edges(buttons[index]);
            if (index > 0)
                std::tie(beforeLeft, beforeRight) = edges(buttons[index - 1]);
        }
        QWidget* viewport = strip->scrollArea()->viewport();
        const QPoint shown = viewport->mapTo(strip, QPoint());
        const int stripWidth = std::max(0, std::min(strip->width(), m_window->width() - strip->mapTo(m_window, QPoint()).x()));
        const QPoint place = strip->mapTo(m_window, QPoint());
        const QString line = QStringLiteral("tabs %1 index %2 chosen %3 %4 before %5 %6 shown %7 %8 new %9 strip %10 at %11 %12 id %13\n")
                                 .arg(buttons.size())
                                 .arg(chosen)
                                 .arg(left)
                                 .arg(right)
                                 .arg(beforeLeft)
                                 .arg(beforeRight)
                                 .arg(shown.x())
                                 .arg(shown.x() + viewport->width())
                                 .arg(strip->newTabButton()->mapTo(strip, QPoint()).x())
                                 .arg(stripWidth)
                                 .arg(place.x())
                                 .arg(place.y())
                                 // Last, as an id may hold spaces: which page the chosen tab shows.
                                 .arg(chosenID);
        if (line == m_written)
            return;
        if (writeReportLine(m_file, line))
            m_written = line;
    }

    QPointer<QWidget> m_window;
    QString m_file;
    QString m_written;
    bool m_queued = false;
};

} // namespace

void reportTabStripIfAsked(QWidget* window)
{
    const QString file = qEnvironmentVariable("KT_REPORT_TAB_STRIP");
    if (!file.isEmpty() && window)
        new TabStripReport(window, file);
}

} // namespace KelvorTrevix::ui
