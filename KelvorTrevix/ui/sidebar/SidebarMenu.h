#pragma once
// Qt menus from the sidebar's menu entries, built afresh each time a menu opens.
#include <KelvorTrevix/model/sidebar/SidebarMenus.h>

#include <vector>

class QMenu;

namespace KelvorTrevix::ui {

// Appends the entries to the menu: actions run their entry's action, submenus nest, notes
// are switched-off lines, choices are checkable. Entry texts are shown as written.
void fillMenu(QMenu* menu, const std::vector<MenuEntry>& entries);

} // namespace KelvorTrevix::ui
