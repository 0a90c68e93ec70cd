/*
 * Turns the model's menu data into Qt actions and shares them between menu bars and further
 * windows. Both refresh and fill pass items to actionFor, which finds or makes the action in one
 * map and copies the item's title, shortcut and enabled state onto it. A trigger only calls the
 * perform callback with the command and kind, so a changed state shows once refresh has read the
 * inputs again. Bars and windows are held as plain pointers, taken off their lists by their
 * destroyed signals.
 */
#include <KelvorTrevix/ui/shell/ShellMenus.h>

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QWidget>

namespace KelvorTrevix::ui {

ShellMenus::ShellMenus(std::function<MenuInputs()> inputs, std::function<void(MenuCommand, int)> perform, QObject* parent)
    : QObject(parent)
    , m_inputs(std::move(inputs))
    , m_perform(std::move(perform))
{
    // The inputs callback runs already here, so what it reads must exist before the menus do. No
    // action is made yet: action() returns null until fill or refresh.
    m_menus = menuBar(m_inputs());
}

QAction* ShellMenus::actionFor(const MenuItem& item, int kind)
{
    // A new key gets a null entry, and the reference lets the new action be stored in it. The kind
    // keeps a submenu's choices apart: the third choice has kind 2, the submenu's own key -1.
    QAction*& action = m_actions[{static_cast<int>(item.command), kind}];
    if (!action) {
        action = new QAction(this);
        action->setShortcutContext(Qt::WindowShortcut);
        const MenuCommand command = item.command;
        connect(action, &QAction::triggered, this, [this, command, kind] { m_perform(command, kind); });
        // Windows added earlier get a late action here, while addShortcutsTo hands over those
        // already made, so either may come first.
        for (QWidget* window : m_windows)
            window->addAction(action);
    }
    action->setText(QString::fromStdString(item.title));
    action->setShortcut(QKeySequence(QString::fromStdString(item.shortcut)));
    action->setEnabled(item.enabled);
    action->setVisible(true);
    return action;
}

void ShellMenus::refresh()
{
    auto menus = menuBar(m_inputs());
    // Must be compared before m_menus is replaced below.
    const bool inPlace = !m_bars.empty() && sameLayout(menus, m_menus);
    m_menus = std::move(menus);
    if (inPlace) {
        // The bars' menus stay: one the user has open isn't closed under the pointer.
        for (const Menu& menu : m_menus)
            for (const MenuItem& item : menu.items) {
                if (item.command == MenuCommand::separator)
                    continue;
                if (item.submenu.empty() || !item.shortcut.empty())
                    actionFor(item, -1);
                for (std::size_t index = 0; index < item.submenu.size(); ++index)
                    actionFor(item.submenu[index], static_cast<int>(index));
            }
        return;
    }
    // Hide everything, then let actionFor show what the new menus still hold. A command that has
    // gone keeps its hidden action, whose shortcut Qt ignores.
    for (auto& [key, action] : m_actions)
        action->setVisible(false);
    std::erase_if(m_bars, [](QMenuBar* bar) { return bar == nullptr; });
    for (QMenuBar* bar : m_bars)
        fill(bar);
    if (m_bars.empty()) {
        // Without a bar the actions still follow the state.
        for (const Menu& menu : m_menus)
            for (const MenuItem& item : menu.items)
                if (item.command != MenuCommand::separator)
                    actionFor(item, -1);
    }
}

void ShellMenus::fill(QMenuBar* bar)
{
    if (std::find(m_bars.begin(), m_bars.end(), bar) == m_bars.end()) {
        m_bars.push_back(bar);
        connect(bar, &QObject::destroyed, this, [this, bar] { std::erase(m_bars, bar); });
    }
    for (QAction* old : bar->actions()) {
        bar->removeAction(old);
        // Deleted later because a refresh can start from an action of this very menu. The actions
        // belong to ShellMenus and outlive it.
        if (QMenu* menu = old->menu())
            menu->deleteLater();
    }
    for (const Menu& menu : m_menus) {
        auto* shown = new QMenu(QString::fromStdString(menu.title), bar);
        for (const MenuItem& item : menu.items) {
            if (item.command == MenuCommand::separator) {
                shown->addSeparator();
                continue;
            }
            if (!item.submenu.empty()) {
                // A submenu's own key opens its choices (the command with no kind); the menu
                // lists the key beside the submenu's title as it does beside an item's.
                QString title = QString::fromStdString(item.title);
                if (!item.shortcut.empty()) {
                    QAction* key = actionFor(item, -1);
                    // This action sits in no menu, so the window must hold it for its shortcut to
                    // work.
                    if (QWidget* window = bar->window())
                        window->addAction(key);
                    title += QLatin1Char('\t') + key->shortcut().toString(QKeySequence::NativeText);
                }
                auto* sub = shown->addMenu(title);
                sub->setEnabled(item.enabled);
                for (std::size_t index = 0; index < item.submenu.size(); ++index)
                    sub->addAction(actionFor(item.submenu[index], static_cast<int>(index)));
                continue;
            }
            shown->addAction(actionFor(item, -1));
        }
        bar->addMenu(shown);
    }
}

void ShellMenus::addShortcutsTo(QWidget* window)
{
    m_windows.push_back(window);
    connect(window, &QObject::destroyed, this, [this, window] { std::erase(m_windows, window); });
    for (auto& [key, action] : m_actions)
        window->addAction(action);
}

QAction* ShellMenus::action(MenuCommand command, int kind) const
{
    const auto found = m_actions.find({static_cast<int>(command), kind});
    return found == m_actions.end() ? nullptr : found->second;
}

} // namespace KelvorTrevix::ui
