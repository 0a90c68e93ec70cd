/*
 * Looks at the window five times a second and writes a status line when it differs from the last
 * one saved. The reporter is created as a child of the window, which therefore owns it. The counts
 * over the collections are cached: a change to the collections or the space only marks them stale,
 * and the next look takes them again. The values read from widgets are found by object name at
 * each look, so renaming such a widget leaves its value at -1.
 */
#include <KelvorTrevix/ui/shell/SpaceReport.h>

#include <KelvorTrevix/model/app/AppModel.h>
#include <KelvorTrevix/model/app/CollectionLookup.h>
#include <KelvorTrevix/ui/foundation/Observe.h>
#include <KelvorTrevix/ui/shared/CountBadge.h>
#include <KelvorTrevix/ui/shell/ReportLine.h>

#include <QListView>
#include <QPointer>
#include <QTimer>
#include <QWidget>


namespace KelvorTrevix::ui {
namespace {

// Counts an item and then, by recursion, what lies below it; an item without children ends its
// branch. A folder "a" that holds requests "a" and "b" gives 2 for the name "a".
int named(const std::vector<TrevixKit::Item>& items, const std::string& name)
{
    int count = 0;
    for (const auto& item : items) {
        if (item.name == name)
            ++count;
        if (item.children)
            count += named(*item.children, name);
    }
    return count;
}

class SpaceReport final : public QObject {
public:
    SpaceReport(AppModel& model, QWidget* window, QString file)
        : QObject(window), m_model(model), m_window(window), m_file(std::move(file)),
          m_name(qEnvironmentVariable("KT_REPORT_SPACE_NAME").toStdString())
    {
        // The counts are taken again only when the collections change: a walk of 100,000
        // requests is not for every look.
        observe(this, m_model.collections.changed, [this] { m_counted = false; });
        observe(this, m_model.space.changed, [this] { m_counted = false; });
        auto* looks = new QTimer(this);
        looks->setInterval(200);
        connect(looks, &QTimer::timeout, this, [this] { write(); });
        looks->start();
    }

private:
    void write()
    {
        if (!m_counted) {
            const auto& collections = m_model.collections.get();
            m_requests = 0;
            m_named = 0;
            for (const auto& collection : collections) {
                m_requests += requestCount(collection.items);
                // Without a name to look for, the second walk is skipped and the count stays 0. A
                // collection's own name counts as well: a collection "x" with one item "x" in it
                // adds 2.
                if (!m_name.empty())
                    m_named += (collection.name == m_name ? 1 : 0) + named(collection.items, m_name);
            }
            m_collections = static_cast<int>(collections.size());
            m_counted = true;
        }
        // Each look starts from -1, so a page or list that has gone since the last look does not
        // leave its old value behind.
        int commitRows = -1;
        long changes = -1;
        QPoint oldest(-1, -1);
        if (m_window) {
            // The change rows the sidebar's Changes button counts (its badge shows "99+" above 99).
            for (auto* widget : m_window->findChildren<QWidget*>(QStringLiteral("sidebar.changesBadge")))
                if (auto* badge = dynamic_cast<CountBadge*>(widget))
                    changes = badge->isHidden() ? 0 : badge->count();
            for (auto* list : m_window->findChildren<QListView*>(QStringLiteral("commit.items")))
                if (list->isVisible() && list->model())
                    commitRows = list->model()->rowCount();
            // Where the Changes panel shows the branch's oldest commit listed, to be clicked.
            for (auto* list : m_window->findChildren<QListView*>(QStringLiteral("changes.commits"))) {
                if (!list->isVisible() || !list->model() || list->model()->rowCount() == 0)
                    continue;
                // The last row is taken as the oldest commit: of 40 rows, index 39. Its centre is
                // reported only while it lies inside the viewport, because a row scrolled out of
                // sight has a rectangle outside it and a click there would miss the row.
                const QRect row = list->visualRect(list->model()->index(list->model()->rowCount() - 1, 0));
                if (list->viewport()->rect().contains(row.center()))
                    oldest = list->viewport()->mapTo(m_window, row.center());
            }
        }
        const QString line = QStringLiteral("space %1 collections %2 requests %3 named %4 commit %5 oldest %6 %7 changes %8\n")
                                 .arg(QString::fromStdString(m_model.space->id))
                                 .arg(m_collections)
                                 .arg(m_requests)
                                 .arg(m_named)
                                 .arg(commitRows)
                                 .arg(oldest.x())
                                 .arg(oldest.y())
                                 .arg(changes);
        if (line == m_written)
            return;
        // The line is remembered only once it is saved, so a failed write is tried again at the
        // next look even when nothing has changed.
        if (writeReportLine(m_file, line))
            m_written = line;
    }

    AppModel& m_model;
    QPointer<QWidget> m_window;
    QString m_file;
    std::string m_name;
    bool m_counted = false;
    int m_collections = 0, m_requests = 0, m_named = 0;
    QString m_written;
};

} // namespace

void reportSpaceIfAsked(AppModel& model, QWidget* window)
{
    const QString file = qEnvironmentVariable("KT_REPORT_SPACE");
    if (!file.isEmpty() && window)
        new SpaceReport(model, window, file);
}

} // namespace KelvorTrevix::ui
