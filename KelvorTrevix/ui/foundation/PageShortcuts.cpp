#include <KelvorTrevix/ui/foundation/PageShortcuts.h>

#include <QAction>
#include <QEvent>
#include <QMenu>
#include <QMenuBar>
#include <QShortcut>
#include <QWidget>

namespace KelvorTrevix::ui {

namespace {

bool holdsKey(const QList<QAction*>& actions, const QKeySequence& key)
{
    for (QAction* action : actions) {
        if (action->shortcuts().contains(key))
            return true;
        if (QMenu* menu = action->menu(); menu && holdsKey(menu->actions(), key))
            return true;
    }
    return false;
}

// Whether the window answers the key itself: an action added to the window (the menus'
// shortcuts in windows without a bar) or an item of its menu bar. The window's actions are
// owned elsewhere and only added, so they are found where they are added, not as children.
bool windowHasActionFor(QWidget* page, const QKeySequence& key)
{
    QWidget* window = page->window();
    if (window == page)
        return false;
    if (holdsKey(window->actions(), key))
        return true;
    for (QMenuBar* bar : window->findChildren<QMenuBar*>()) {
        if (bar->window() == window && !page->isAncestorOf(bar) && holdsKey(bar->actions(), key))
            return true;
    }
    return false;
}

class ShortcutYielder final : public QObject {
public:
    explicit ShortcutYielder(QWidget* page) : QObject(page), m_page(page) { }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_page && (event->type() == QEvent::Show || event->type() == QEvent::ParentChange))
            update();
        return false;
    }

    void update()
    {
        for (QShortcut* shortcut : m_page->findChildren<QShortcut*>(Qt::FindDirectChildrenOnly))
            shortcut->setEnabled(!windowHasActionFor(m_page, shortcut->key()));
    }

private:
    QWidget* m_page;
};

} // namespace

void yieldShortcutsToWindowActions(QWidget* page)
{
    auto* yielder = new ShortcutYielder(page);
    page->installEventFilter(yielder);
    yielder->update();
}

} // namespace KelvorTrevix::ui
