#pragma once
// The menu bar of the main window from the model's menu data, and the same commands as
// shortcuts of the other windows (console, settings, terms), which have no menu bar of their
// own. Each command keeps one action for the life of the menus, so a shortcut added to a
// window stays valid when the menus are rebuilt.
#include <KelvorTrevix/model/shell/MenuCommands.h>

#include <QObject>

#include <functional>
#include <map>
#include <utility>

class QAction;
class QMenuBar;
class QWidget;

namespace KelvorTrevix::ui {

class ShellMenus : public QObject {
public:
    // `inputs` reads the current state; `perform` runs a command (with the index of a
    // New Connection kind, -1 for any other item).
    ShellMenus(std::function<MenuInputs()> inputs, std::function<void(MenuCommand, int kind)> perform, QObject* parent = nullptr);

    // Fills the bar with the menus (again), from the current inputs.
    void fill(QMenuBar*);
    // Makes every command's shortcut work in a window without the menu bar.
    void addShortcutsTo(QWidget*);
    // Reads the inputs again and updates titles, enabled states and the bar.
    void refresh();

    // The action of a command (the first with that command); null when the menus have none.
    QAction* action(MenuCommand, int kind = -1) const;
    const std::vector<Menu>& menus() const { return m_menus; }

private:
    QAction* actionFor(const MenuItem&, int kind);

    std::function<MenuInputs()> m_inputs;
    std::function<void(MenuCommand, int)> m_perform;
    std::map<std::pair<int, int>, QAction*> m_actions;
    std::vector<Menu> m_menus;
    std::vector<QMenuBar*> m_bars;
    std::vector<QWidget*> m_windows;
};

} // namespace KelvorTrevix::ui
