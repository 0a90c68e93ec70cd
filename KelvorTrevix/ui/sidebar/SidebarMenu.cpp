#include <KelvorTrevix/ui/foundation/Icons.h>
#include <KelvorTrevix/ui/sidebar/SidebarMenu.h>

#include <QAction>
#include <QMenu>

namespace KelvorTrevix::ui {

namespace {

// A menu text is plain: an ampersand in a name must not become a mnemonic.
QString menuText(const std::string& title)
{
    return QString::fromStdString(title).replace(QLatin1Char('&'), QStringLiteral("&&"));
}

} // namespace

void fillMenu(QMenu* menu, const std::vector<MenuEntry>& entries)
{
    for (const MenuEntry& entry : entries) {
        switch (entry.kind) {
        case MenuEntry::Kind::separator:
            menu->addSeparator();
            break;
        case MenuEntry::Kind::submenu: {
            QMenu* sub = menu->addMenu(menuText(entry.title));
            sub->setEnabled(entry.isEnabled);
            fillMenu(sub, entry.entries);
            break;
        }
        case MenuEntry::Kind::note: {
            QAction* note = menu->addAction(menuText(entry.title));
            note->setEnabled(false);
            break;
        }
        case MenuEntry::Kind::action:
        case MenuEntry::Kind::choice: {
            QAction* action = menu->addAction(menuText(entry.title));
            action->setEnabled(entry.isEnabled);
            if (!entry.symbol.empty())
                action->setIcon(Icons::icon(entry.symbol));
            if (entry.kind == MenuEntry::Kind::choice) {
                action->setCheckable(true);
                action->setChecked(entry.isChecked);
            }
            if (entry.run) {
                auto run = entry.run;
                // The entry holds copies of the ids it needs, so the model may change under it.
                QObject::connect(action, &QAction::triggered, menu, [run] { run(); });
            }
            break;
        }
        }
    }
}

} // namespace KelvorTrevix::ui
