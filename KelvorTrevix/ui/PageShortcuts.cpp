#include <KelvorTrevix/ui/PageShortcuts.h>

#include <QAction>
#include <QEvent>
#include <QShortcut>
#include <QWidget>

namespace KelvorTrevix::ui {

namespace {

bool windowHasActionFor(QWidget* page, const QKeySequence& key)
{
    const auto actions = page->window()->findChildren<QAction*>();
    for (QAction* action : actions) {
        // The page's own actions (context menus, fields) don't count: only the window's.
        for (QObject* owner = action->parent(); owner; owner = owner->parent())
            if (owner == page)
                goto next;
        if (action->shortcuts().contains(key))
            return true;
    next:;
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
