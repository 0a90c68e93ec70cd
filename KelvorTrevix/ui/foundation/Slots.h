#pragma once
// The places of the window that areas fill: each registry is empty until an area registers
// an entry from its registration block, and a missing entry builds a placeholder note, so a
// window always shows something. GUI thread.
#include <KelvorTrevix/model/app/AppModel.h>
#include <KelvorTrevix/model/app/Tab.h>
#include <KelvorTrevix/ui/foundation/ViewContext.h>
#include <TrevixKit/model/Connection.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>

class QString;
class QWidget;

namespace KelvorTrevix {
class ConnectionTab;
class RequestTab;
} // namespace KelvorTrevix

namespace KelvorTrevix::ui {
class Presenter;
}

namespace KelvorTrevix::ui::Slots {

// The page of a tab in the detail area, by Tab::Kind.
using DetailPage = std::function<QWidget*(ViewContext&, const Tab&, QWidget* parent)>;
// The content of a sidebar section.
using SidebarPage = std::function<QWidget*(ViewContext&, QWidget* parent)>;
// The git group of the toolbar.
using ToolbarGroup = std::function<QWidget*(ViewContext&, QWidget* parent)>;
// The git strip of a request page.
using RequestStrip = std::function<QWidget*(ViewContext&, const std::shared_ptr<RequestTab>&, QWidget* parent)>;
// A pane of the connection editor, by connection kind and slot name ("settings", "message", …).
using ConnectionPane = std::function<QWidget*(ViewContext&, const std::shared_ptr<ConnectionTab>&, QWidget* parent)>;
// A settings tab, by name ("general", "ai").
using SettingsTab = std::function<QWidget*(ViewContext&, QWidget* parent)>;
// A separate window, by name ("console", "settings"); parent is the main window.
using Window = std::function<QWidget*(ViewContext&, QWidget* parent)>;
// The whole sidebar of the main window.
using Sidebar = std::function<QWidget*(ViewContext&, QWidget* parent)>;
// An area's sheets, registered on the main window's presenter, by name ("git", "newMock").
using Sheets = std::function<void(Presenter&, ViewContext&)>;
// How a missing entry's note looks: a title and what is missing.
using MissingNote = std::function<QWidget*(const QString& title, const QString& what, QWidget* parent)>;

void addDetailPage(Tab::Kind, DetailPage);
void addSidebarSection(SidebarSection, SidebarPage);
void setGitToolbarGroup(ToolbarGroup);
void setRequestGitStrip(RequestStrip);
void addConnectionPane(TrevixKit::ConnectionKind, const std::string& slot, ConnectionPane);
void addSettingsTab(const std::string& name, SettingsTab);
void addWindow(const std::string& name, Window);
void setSidebar(Sidebar);
void addSheets(const std::string& name, Sheets);
void setMissingNote(MissingNote);

// Builders: the registered view, or the placeholder note naming what is missing.
QWidget* detailPage(ViewContext&, const Tab&, QWidget* parent);
QWidget* sidebarSection(ViewContext&, SidebarSection, QWidget* parent);
QWidget* gitToolbarGroup(ViewContext&, QWidget* parent);
QWidget* requestGitStrip(ViewContext&, const std::shared_ptr<RequestTab>&, QWidget* parent);
QWidget* connectionPane(ViewContext&, TrevixKit::ConnectionKind, const std::string& slot,
                        const std::shared_ptr<ConnectionTab>&, QWidget* parent);
QWidget* settingsTab(ViewContext&, const std::string& name, QWidget* parent);
QWidget* window(ViewContext&, const std::string& name, QWidget* parent);
QWidget* sidebar(ViewContext&, QWidget* parent);
// Registers the named sheets on the presenter; a missing name registers nothing and logs.
void sheets(const std::string& name, Presenter&, ViewContext&);

// Whether an entry is registered (a window shows a menu item only for a registered window).
bool hasDetailPage(Tab::Kind);
bool hasSidebarSection(SidebarSection);
bool hasConnectionPane(TrevixKit::ConnectionKind, const std::string& slot);
bool hasSettingsTab(const std::string& name);
bool hasWindow(const std::string& name);

// The note shown for a missing entry; objectName "slot.missing".
QWidget* missing(const QString& what, QWidget* parent);

} // namespace KelvorTrevix::ui::Slots
