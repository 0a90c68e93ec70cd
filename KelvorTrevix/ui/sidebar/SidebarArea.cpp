// The sidebar area: its sections (collections, environments, history), its symbols and its
// review scenes over the example space.
#include <KelvorTrevix/model/app/AppModel.h>
#include <KelvorTrevix/ui/Areas.h>
#include <KelvorTrevix/ui/foundation/Icons.h>
#include <KelvorTrevix/ui/foundation/Slots.h>
#include <KelvorTrevix/ui/foundation/screens/Screens.h>
#include <KelvorTrevix/ui/shared/ScriptsEditor.h>
#include <KelvorTrevix/ui/shared/SurfaceWidget.h>
#include <KelvorTrevix/ui/sidebar/CollectionsSection.h>
#include <KelvorTrevix/ui/sidebar/DetailPages.h>
#include <KelvorTrevix/ui/sidebar/ListsSections.h>
#include <KelvorTrevix/ui/sidebar/SidebarFixture.h>
#include <KelvorTrevix/ui/sidebar/SidebarView.h>

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QListWidget>
#include <QLineEdit>
#include <QMenu>
#include <QTreeView>

#include <TrevixKit/model/LocalValues.h>
#include <TrevixKit/storage/WorkspaceFiles.h>

#include <filesystem>

namespace KelvorTrevix::ui {

namespace {

// Sets the scene's window in the shared context before the view is built, so that whatever the
// view and its sections read from the context while they are made is already this window. The
// fixed 300 pixels lie above the view's own minimum of 230 and keep the scenes alike.
SidebarView* sidebarOn(Stage& stage, QWidget* window)
{
    stage.context().window = window;
    auto* sidebar = new SidebarView(stage.context(), window);
    sidebar->setFixedWidth(300);
    return sidebar;
}

// Seeds files and environments first, because the fixture asks for that before stage.model() is
// used, then fills the model, and only then builds the view. The view's constructor therefore
// meets a finished space and draws the chosen section at once. A filter, when given, is typed into
// the field last, so it takes the same path as a user's typing.
QWidget* sidebarScene(Stage& stage, SidebarSection section, const QString& filter = {})
{
    SidebarFixture::seed(stage);
    SidebarFixture::expand(stage);
    SidebarFixture::addHistory(stage);
    stage.model().sidebarSection.set(section);
    if (section == SidebarSection::environments) {
        // A team space, where empty secrets count.
        SidebarFixture::openTeamSpace(stage);
        // Chosen again after the switch of space, so the view built below opens on the asked
        // section whatever the switch left in the model.
        stage.model().sidebarSection.set(section);
    }
    auto* window = new SurfaceWidget;
    auto* row = new QHBoxLayout(window);
    // No margins, and a stretch after the sidebar: the view sits at the window's left edge over
    // its full height, and the space to its right stays free for menus that a scene opens there.
    row->setContentsMargins(0, 0, 0, 0);
    SidebarView* sidebar = sidebarOn(stage, window);
    row->addWidget(sidebar);
    row->addStretch(1);
    if (!filter.isEmpty())
        sidebar->filterField()->setText(filter);
    return window;
}

// A new space with nothing in it: the collections outline's empty state.
QWidget* emptySidebarScene(Stage& stage)
{
    // Skips the fixture altogether, so the model is whatever the stage starts with. A call to seed
    // or addHistory here would put rows into what has to be an empty outline.
    auto* window = new SurfaceWidget;
    auto* row = new QHBoxLayout(window);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(sidebarOn(stage, window));
    row->addStretch(1);
    return window;
}

// A team space holding the seeded collections, opened.
void teamSpaceWithTheSeed(Stage& stage)
{
    // The order matters: the folder is made into a space and given its files before the model
    // switches to it, so the switch reads the copied collections. The source is the space that is
    // open on entry, so the caller has to have seeded that one first.
    const auto folder = stage.home() / "Shop API";
    std::filesystem::create_directories(folder);
    TrevixKit::WorkspaceFiles::createSpace(folder);
    // Copies the whole tree, nested folders and the unreadable Legacy collection included.
    // Overwriting lets the copy go on where createSpace has already put a file of the same name;
    // without it, an existing file would make the copy throw.
    std::filesystem::copy(std::filesystem::path(stage.space().path) / "collections", folder / "collections",
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    AppModel& model = stage.model();
    // The new space is stored in the stage's defaults, and the model's list is then read back from
    // them. Setting the list before the switch means the space is already among the known team
    // spaces when it becomes the open one.
    const Space team = Space::addTeamSpace(folder, std::nullopt, stage.defaults());
    model.teamSpaces.set(Space::teamSpaces(stage.defaults()));
    model.switchSpace(team);
    // Settled before the rows are opened and again afterwards, so the switch has finished when the
    // expanded ids are set, and the outline has taken them in when the caller goes on. The ids
    // still match because the collection files were copied with them.
    stage.settle();
    SidebarFixture::expand(stage);
    stage.settle();
}

// The sidebar with a request row's menu open beside it.
QWidget* outlineMenuScene(Stage& stage)
{
    // The menu is made by the section itself from a real row, so it has the entries a user would
    // get. The stage is settled before the lookup because the node and its index have to exist in
    // the tree by then.
    QWidget* window = sidebarScene(stage, SidebarSection::collections);
    auto* sidebar = window->findChild<SidebarView*>();
    auto* collections = qobject_cast<CollectionsSection*>(sidebar->section(SidebarSection::collections));
    stage.settle();
    // The path gives the collection and then the request, leaving out the Billing folder between
    // them. That folder is among those the fixture opens, so the row is on show in the outline.
    const OutlineNode* node = collections->tree().node({SidebarFixture::shopID, SidebarFixture::receiptID});
    const QModelIndex index = collections->itemModel()->indexOf(node);
    collections->view()->setCurrentIndex(index);
    QMenu* menu = collections->menuFor(index, window);
    // A menu is normally a popup with a window of its own. Plain widget flags make it a child
    // drawn inside the scene's window, where a picture of that window includes it. Changing the
    // flags hides a widget, so show() has to come after this.
    menu->setWindowFlags(Qt::Widget);
    menu->adjustSize();
    // Starts 50 pixels inside the 300 pixel sidebar, so the menu overlaps the row's end as an
    // opened menu would, and is raised to lie over the view.
    menu->move(250, 120);
    menu->show();
    menu->raise();
    return window;
}

// Builds a sidebar whose model knows two team spaces of the same name and opens the space menu
// over it, with the submenus that have entries laid open beside it. Both menus are turned into
// child widgets of the window, as in the outline menu scene.
QWidget* spaceMenuScene(Stage& stage)
{
    // One team folder on disk and one whose folder was deleted, both named "api".
    std::filesystem::create_directories(stage.home() / "shop/api");
    TrevixKit::WorkspaceFiles::createSpace(stage.home() / "shop/api");
    Space shop;
    shop.id = "6f1c2b1e-0000-4000-8000-000000000001";
    shop.path = (stage.home() / "shop/api").string();
    // No directory is made for this path, which is what sets the second space apart: both end in
    // "api", and only the first is there when the menu looks on disk.
    Space old;
    old.id = "6f1c2b1e-0000-4000-8000-000000000002";
    old.path = (stage.home() / "old/api").string();
    QWidget* window = sidebarScene(stage, SidebarSection::collections);
    // Set after sidebarScene, which has seeded and first used the model by then, and before
    // spaceMenu, which reads the list as it builds its entries.
    stage.model().teamSpaces.set({shop, old});
    auto* sidebar = window->findChild<SidebarView*>();
    QMenu* menu = sidebar->spaceMenu(window);
    for (QAction* action : menu->actions()) {
        if (action->menu() && !action->menu()->actions().isEmpty()) {
            // Shows the removal list open beside the menu.
            QMenu* sub = action->menu();
            // A submenu belongs to its parent menu, so it is moved to the window first. Left
            // inside the menu it would be cut at the menu's edge.
            sub->setParent(window);
            sub->setWindowFlags(Qt::Widget);
            sub->adjustSize();
            // The menu has to have its size before its width and the action's rectangle are read
            // on the next line. With a menu 240 wide and an action 90 down, the submenu goes to x
            // = 20 + 240 - 4 = 256 and y = 56 + 90 = 146.
            menu->adjustSize();
            sub->move(20 + menu->width() - 4, 56 + menu->actionGeometry(action).top());
            sub->show();
            sub->raise();
        }
    }
    menu->setWindowFlags(Qt::Widget);
    menu->adjustSize();
    // The same 20 and 56 stand in the submenu's position above; change them together. Raising the
    // menu last puts it over the submenu in the 4 pixels where the two overlap.
    menu->move(20, 56);
    menu->show();
    menu->raise();
    return window;
}

// Shows a collection's own page without the sidebar. The description and variables are added
// through the model after seeding, and the missing folder id makes ContainerPage show the
// collection rather than one of its folders.
QWidget* collectionPage(Stage& stage)
{
    SidebarFixture::seed(stage);
    stage.model().changeCollection(SidebarFixture::shopID, [](TrevixKit::Collection& collection) {
        collection.description = "The shop's public API: orders, billing and live order updates.";
        // These are the two names that the seeded Billing requests use in their URLs, as
        // {{invoiceId}} and {{paymentId}}.
        collection.variables = {TrevixKit::KeyValue("invoiceId", "9"), TrevixKit::KeyValue("paymentId", "77")};
    });
    auto* window = new SurfaceWidget;
    stage.context().window = window;
    auto* row = new QHBoxLayout(window);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(new ContainerPage(stage.context(), SidebarFixture::shopID, std::nullopt, window));
    return window;
}

// A folder's page on its Scripts section, its tests script shown.
QWidget* folderScripts(Stage& stage)
{
    SidebarFixture::seed(stage);
    stage.model().changeCollection(SidebarFixture::shopID, [](TrevixKit::Collection& collection) {
        // The folder is changed from inside the collection's change, since items are reached
        // through the collection that holds them. Both scripts are written into the same event
        // list, one for each kind.
        collection.updateItem(SidebarFixture::billingID, [](TrevixKit::Item& folder) {
            TrevixKit::Event::setScript("pm.environment.set(\"startedAt\", Date.now());", TrevixKit::Event::Listen::prerequest(), folder.events);
            TrevixKit::Event::setScript("pm.test(\"Billing answers 200\", () => {\n    pm.response.to.have.status(200);\n});",
                                        TrevixKit::Event::Listen::test(), folder.events);
        });
    });
    auto* window = new SurfaceWidget;
    stage.context().window = window;
    auto* row = new QHBoxLayout(window);
    row->setContentsMargins(0, 0, 0, 0);
    // The folder id makes this the page of Billing; the shop id only says where to find it.
    auto* page = new ContainerPage(stage.context(), SidebarFixture::shopID, std::string(SidebarFixture::billingID), window);
    row->addWidget(page);
    if (auto* button = page->findChild<QAbstractButton*>(QStringLiteral("section.scripts")))
        button->click();
    // Row 1 is the second kind, the tests script. It is chosen after the click has opened the
    // Scripts section, so the scene ends on that script and not on the one before requests.
    if (auto* kinds = page->scripts()->kindList())
        kinds->setCurrentRow(1);
    return window;
}

// Shows Staging's page with values that exist only on this computer. They are given out of order
// on purpose: by character code "A" (65) comes before "a" (97) and "b" (98), so the list should
// read A, a, b, token. The token row is a secret in the seeded environment, which gives the page a
// value to show as bullets.
QWidget* environmentPage(Stage& stage)
{
    SidebarFixture::seed(stage);
    // Values scripts set on this computer: listed in plain text order, a secret as bullets.
    stage.model().localValues.set(TrevixKit::LocalValues(
        {{SidebarFixture::stagingID, {{"b", "second"}, {"A", "upper"}, {"a", "lower"}, {"token", "fresh-token-value"}}}},
        {{SidebarFixture::stagingID, {"a"}}}));
    // Staging is made the active environment before the page is built, so the page is drawn in
    // that state from the start.
    stage.model().setActiveEnvironmentID(std::string(SidebarFixture::stagingID));
    auto* window = new SurfaceWidget;
    stage.context().window = window;
    auto* row = new QHBoxLayout(window);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(new EnvironmentPage(stage.context(), SidebarFixture::stagingID, window));
    return window;
}

// The globals' page: variables every environment sees.
QWidget* globalsPage(Stage& stage)
{
    SidebarFixture::seed(stage);
    AppModel& model = stage.model();
    // The id is copied out, because the globals object is about to be changed through the model
    // and the same id is needed again for the page. Globals go through changeEnvironment and
    // EnvironmentPage just as a named environment does.
    const std::string globals = model.globals->id;
    model.changeEnvironment(globals, [](TrevixKit::VariableEnvironment& environment) {
        // Replaces the whole list. The rows differ in kind: two plain values, a secret with
        // nothing in it, and one built with its flag set to false.
        environment.values = {TrevixKit::KeyValue("apiVersion", "v2"), TrevixKit::KeyValue("timeoutMs", "5000"),
                              TrevixKit::KeyValue("adminToken", "", std::nullopt, true, "secret"),
                              TrevixKit::KeyValue("legacyHost", "https://old.example.com", std::nullopt, false)};
    });
    // Lets the change work its way through the model before the page reads it.
    stage.settle();
    auto* window = new SurfaceWidget;
    stage.context().window = window;
    auto* row = new QHBoxLayout(window);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(new EnvironmentPage(stage.context(), globals, window));
    return window;
}

} // namespace

// Runs as the area is set up and builds no widgets: it hands over functions that make them later.
// SidebarView asks Slots for a section when that section is first shown, and these functions
// answer for collections, environments and history. Its other two sections, mocks and changes, are
// asked for in the same way but are not given here.
KT_UI_AREA(sidebar)
{
    Slots::setSidebar([](ViewContext& context, QWidget* parent) -> QWidget* { return new SidebarView(context, parent); });
    // Maps the symbol names used in code to icon names of the desktop theme. Two symbols may share
    // one icon, as both "person.2" names do. "clock" is the name SidebarView gives its history
    // button, so the two places have to agree.
    Icons::add("sidebar", {
                              {"clock", "document-open-recent-symbolic"},
                              {"doc.badge.ellipsis", "x-office-document-symbolic"},
                              {"person.crop.circle", "avatar-default-symbolic"},
                              {"person.2", "system-users-symbolic"},
                              {"person.2.circle", "system-users-symbolic"},
                              {"square.and.arrow.up", "document-send-symbolic"},
                          });
    Slots::addSidebarSection(SidebarSection::collections, [](ViewContext& context, QWidget* parent) -> QWidget* {
        return new CollectionsSection(context, parent);
    });
    Slots::addSidebarSection(SidebarSection::environments, [](ViewContext& context, QWidget* parent) -> QWidget* {
        return new EnvironmentsSection(context, parent);
    });
    Slots::addSidebarSection(SidebarSection::history, [](ViewContext& context, QWidget* parent) -> QWidget* {
        return new HistorySection(context, parent);
    });

    // For a collection tab the key is the collection's id, and no folder is named. A folder tab
    // needs both ids, with the folder's as its key. An environment tab needs only its key.
    Slots::addDetailPage(Tab::Kind::collection, [](ViewContext& context, const Tab& tab, QWidget* parent) -> QWidget* {
        return new ContainerPage(context, tab.key(), std::nullopt, parent);
    });
    Slots::addDetailPage(Tab::Kind::folder, [](ViewContext& context, const Tab& tab, QWidget* parent) -> QWidget* {
        return new ContainerPage(context, tab.collectionID(), tab.key(), parent);
    });
    Slots::addDetailPage(Tab::Kind::environment, [](ViewContext& context, const Tab& tab, QWidget* parent) -> QWidget* {
        return new EnvironmentPage(context, tab.key(), parent);
    });

    // The sidebar takes 300 of the 560 pixels, which leaves 260 beside it for the menu scenes. The
    // pages further down have no sidebar and get wider sizes of their own.
    const QSize size(560, 640);
    registerScene("sidebar", {"sidebar-collections", [](Stage& s) { return sidebarScene(s, SidebarSection::collections); }, Appearance::light, size});
    registerScene("sidebar", {"sidebar-collections-dark", [](Stage& s) { return sidebarScene(s, SidebarSection::collections); }, Appearance::dark, size});
    registerScene("sidebar", {"sidebar-empty", emptySidebarScene, Appearance::light, size});
    registerScene("sidebar", {"sidebar-empty-dark", emptySidebarScene, Appearance::dark, size});
    // No seeded name holds this word. It stands only in Get receipt's URL, in small letters, so
    // the scene shows that row only if the filter looks into URLs and ignores case.
    registerScene("sidebar", {"sidebar-filtered", [](Stage& s) { return sidebarScene(s, SidebarSection::collections, QStringLiteral("INVOICES")); },
                              Appearance::light, size});
    registerScene("sidebar", {"outline-menu", outlineMenuScene, Appearance::light, size});
    registerScene("sidebar", {"sidebar-environments", [](Stage& s) { return sidebarScene(s, SidebarSection::environments); }, Appearance::light, size});
    registerScene("sidebar", {"sidebar-environments-dark", [](Stage& s) { return sidebarScene(s, SidebarSection::environments); }, Appearance::dark, size});
    registerScene("sidebar", {"sidebar-history", [](Stage& s) { return sidebarScene(s, SidebarSection::history); }, Appearance::light, size});
    registerScene("sidebar", {"sidebar-history-dark", [](Stage& s) { return sidebarScene(s, SidebarSection::history); }, Appearance::dark, size});
    registerScene("sidebar", {"space-menu", spaceMenuScene, Appearance::light, size});
    registerScene("sidebar", {"sidebar-git", [](Stage& s) {
                                  // The window is built on the stage's first space, and the model
                                  // then changes beneath it. The sidebar follows through its
                                  // observers, so the scene also goes through the switch of space
                                  // and the arrival of git.
                                  QWidget* window = sidebarScene(s, SidebarSection::collections);
                                  // Only a team space has a repository: the example collections in one.
                                  teamSpaceWithTheSeed(s);
                                  // Comes after the switch, so the git link is set while the team
                                  // space is the open one. The ids it marks are those of the
                                  // copied collections.
                                  auto git = SidebarFixture::fakeRepository(s);
                                  // The window keeps the git model alive while its rows watch it.
                                  QObject::connect(window, &QObject::destroyed, [git] {});
                                  return window;
                              }, Appearance::light, size});
    // An import made while git changes the space's files: listed, and saying it is being saved.
    const auto importSaving = [](Stage& s) {
        // The window exists before the import, so the new collection reaches the outline as a
        // change to the model. Files are paused first; otherwise the import could be saved at once
        // and there would be no saving state to show.
        QWidget* window = sidebarScene(s, SidebarSection::collections);
        s.model().filesPaused.set(true);
        std::vector<TrevixKit::Item> items;
        for (const char* name : {"List pets", "Create pet", "Show pet"})
            items.emplace_back(name, TrevixKit::Request("GET", "https://petstore.example.test/pets"));
        // The collection gets a fixed id, so the scene does not depend on a generated one.
        s.model().addImported(TrevixKit::ImportedItem {TrevixKit::ImportedItem::CollectionFile {TrevixKit::Collection("Petstore", items, "c-petstore")}});
        return window;
    };
    registerScene("sidebar", {"sidebar-import-saving", importSaving, Appearance::light, size});
    registerScene("sidebar", {"sidebar-import-saving-dark", importSaving, Appearance::dark, size});
    // Goes by way of the environments section because that path opens the team space with two
    // empty secrets. It then returns to the collections, where the secrets can be told only by the
    // section buttons and not by environment rows.
    registerScene("sidebar", {"sidebar-secrets", [](Stage& s) {
                                  QWidget* window = sidebarScene(s, SidebarSection::environments);
                                  s.model().sidebarSection.set(SidebarSection::collections);
                                  return window;
                              }, Appearance::light, size});
    // These pages fill the window by themselves, without a sidebar. The light and dark versions
    // call the same function, so a change to a scene reaches both.
    registerScene("sidebar", {"collection-page", collectionPage, Appearance::light, QSize(760, 560)});
    registerScene("sidebar", {"folder-scripts", folderScripts, Appearance::light, QSize(760, 560)});
    registerScene("sidebar", {"folder-scripts-dark", folderScripts, Appearance::dark, QSize(760, 560)});
    registerScene("sidebar", {"environment-page", environmentPage, Appearance::light, QSize(760, 600)});
    registerScene("sidebar", {"environment-page-dark", environmentPage, Appearance::dark, QSize(760, 600)});
    registerScene("sidebar", {"globals-page", globalsPage, Appearance::light, QSize(760, 600)});
    registerScene("sidebar", {"globals-page-dark", globalsPage, Appearance::dark, QSize(760, 600)});
}

} // namespace KelvorTrevix::ui
