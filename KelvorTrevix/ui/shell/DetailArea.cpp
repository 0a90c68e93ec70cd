/*
 * Switches between the welcome view and the open tabs, and builds, keeps and frees the tabs'
 * pages. Changes of the tab list and of the selection both lead to refresh, which compares m_built
 * with the open tabs: pages of closed tabs go to retire, and the selected tab's page is built when
 * first shown. Retired pages wait in m_retiring until the zero timer deletes them.
 */
#include <KelvorTrevix/ui/shell/DetailArea.h>

#include <KelvorTrevix/model/app/AppModel.h>
#include <KelvorTrevix/ui/foundation/FirstLayout.h>
#include <KelvorTrevix/ui/foundation/Observe.h>
#include <KelvorTrevix/ui/foundation/Slots.h>
#include <KelvorTrevix/ui/foundation/ViewContext.h>
#include <KelvorTrevix/ui/shared/TabStrip.h>
#include <KelvorTrevix/ui/shell/WelcomeView.h>

#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <set>

namespace KelvorTrevix::ui {

DetailArea::DetailArea(ViewContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
{
    setObjectName(QStringLiteral("detail"));
    m_retire = new QTimer(this);
    m_retire->setSingleShot(true);
    m_retire->setInterval(0);
    connect(m_retire, &QTimer::timeout, this, [this] {
        // The entries are QPointers, so a page deleted elsewhere in the meantime reads as null and
        // is skipped without using up a turn. Three closed tabs with live pages take three
        // timeouts.
        while (!m_retiring.empty() && !m_retiring.front())
            m_retiring.pop_front();
        if (m_retiring.empty())
            return;
        delete m_retiring.front().data();
        m_retiring.pop_front();
        if (!m_retiring.empty())
            m_retire->start();
    });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_stack = new QStackedWidget(this);
    layout->addWidget(m_stack);
    m_welcome = new WelcomeView(context.model, m_stack);
    // The first page of a stack is shown as it goes in.
    showLaidOutWithWindow(m_welcome, [this] { m_stack->addWidget(m_welcome); });
    m_tabs = new QWidget(m_stack);
    auto* tabs = new QVBoxLayout(m_tabs);
    tabs->setContentsMargins(0, 0, 0, 0);
    tabs->setSpacing(0);
    m_strip = new TabStrip(context.model, m_tabs);
    tabs->addWidget(m_strip);
    m_pages = new QStackedWidget(m_tabs);
    m_pages->setObjectName(QStringLiteral("detail.pages"));
    tabs->addWidget(m_pages, 1);
    m_stack->addWidget(m_tabs);

    observe(this, context.model.tabs.changed, [this] { refresh(); });
    observe(this, context.model.selectedTabID.changed, [this] { refresh(); });
    refresh();
}

bool DetailArea::showsWelcome() const
{
    return m_stack->currentWidget() == m_welcome;
}

QWidget* DetailArea::page(const std::string& tabID) const
{
    const auto found = m_built.find(tabID);
    return found == m_built.end() ? nullptr : found->second;
}

void DetailArea::refresh()
{
    AppModel& model = m_context.model;
    const auto& tabs = model.tabs.get();
    std::set<std::string> open;
    for (const Tab& tab : tabs)
        open.insert(tab.id());
    for (auto entry = m_built.begin(); entry != m_built.end();) {
        if (!open.contains(entry->first)) {
            retire(entry->second);
            entry = m_built.erase(entry);
        } else {
            ++entry;
        }
    }
    if (tabs.empty()) {
        m_stack->setCurrentWidget(m_welcome);
        return;
    }
    m_stack->setCurrentWidget(m_tabs);
    const auto selected = model.selectedTab();
    if (!selected)
        return;
    // The reference into the map stores the new page in place. A tab that was never selected has
    // no entry, and page() gives null for it.
    QWidget*& page = m_built[selected->id()];
    if (!page) {
        page = Slots::detailPage(m_context, *selected, m_pages);
        m_pages->addWidget(page);
    }
    m_pages->setCurrentWidget(page);
}

void DetailArea::retire(QWidget* page)
{
    m_pages->removeWidget(page);
    page->hide();
    // The page outlives its tab by some turns; without this, model changes in between would still
    // run its observers.
    stopObserving(page);
    m_retiring.emplace_back(page);
    // A timer already running is left alone; it starts itself again while pages remain.
    if (!m_retire->isActive())
        m_retire->start();
}

} // namespace KelvorTrevix::ui
