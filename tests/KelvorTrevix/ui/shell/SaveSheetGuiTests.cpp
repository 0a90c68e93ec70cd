// The Save sheet over a real application model: the personal space, and team spaces kept in
// git repositories with chosen Collection v2.1 files and a Collection v3 folder.
#include "SheetsFixture.h"

#include <KelvorTrevix/ui/shared/TabStrip.h>
#include <KelvorTrevix/ui/shell/DetailArea.h>
#include <KelvorTrevix/ui/shell/SaveRequestSheet.h>
#include <KelvorTrevix/ui/shell/ShellMenus.h>
#include <TrevixKit/git/GitTool.h>
#include <TrevixKit/storage/WorkspaceFiles.h>
#include <TrevixKit/v3/Transfer.h>
#include <platform/CancelToken.h>

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QTest>

using namespace std::chrono_literals;
using namespace KelvorTrevix;
using namespace KelvorTrevix::ui;
using namespace KelvorTrevix::ui::Testing;
using TrevixKit::Item;
namespace fs = std::filesystem;

namespace {

// A minimal Collection v2.1 document: one collection, "Orders", with one request and no folders.
// In a list of save destinations it can therefore give one row only, which the row counts in the
// repository test rest on.
const char* const ordersJSON = R"({"info": {"_postman_id": "orders-id", "name": "Orders",
 "schema": "https://schema.getpostman.com/json/collection/v2.1.0/collection.json"},
 "item": [{"name": "List", "request": {"method": "GET", "url": "https://shop.example.test/orders"}}]})";

// The stage, the shell, model(), sheet() and sheetClosed() come from SheetsTest. Tests prepare
// what the model will load, through stage.seed() or repositorySpace(), before they call start().
class SaveSheetGui : public SheetsTest {
protected:
    // Runs Save through the menu command and returns the sheet that opens for "saveTarget". The
    // checks are EXPECT, since ASSERT can't be used in a function that returns a value; callers
    // assert the returned pointer themselves before they use it.
    SaveRequestSheet* saveSelected()
    {
        // A tab may have been opened or a space switched just before, so pending work runs first
        // and the action's enabled state is read after it.
        stage.settle();
        QAction* save = shell->menus().action(MenuCommand::save);
        EXPECT_TRUE(save && save->isEnabled());
        if (save)
            save->trigger();
        return sheet<SaveRequestSheet>("saveTarget");
    }

    // Names and indents of the listed rows, as drawn.
    std::vector<std::pair<std::string, int>> listed(SaveRequestSheet* view)
    {
        std::vector<std::pair<std::string, int>> rows;
        auto* list = view->destinations();
        for (int row = 0; row < list->model()->rowCount(); ++row) {
            // The name is the row's display text and the indent is the number kept under
            // Qt::UserRole + 1. A row without that number would read as 0, the same as a
            // collection's own row.
            const QModelIndex index = list->model()->index(row, 0);
            rows.emplace_back(index.data().toString().toStdString(), index.data(Qt::UserRole + 1).toInt());
        }
        return rows;
    }

    // A team space at the top of a git work tree, with these chosen files made first.
    Space repositorySpace(const std::string& name, bool withV3)
    {
        const fs::path top = stage.home() / name;
        fs::create_directories(top / "api");
        // The stream is a temporary, so the file is flushed and closed when this statement ends,
        // before the space or git looks at the folder.
        std::ofstream(top / "api/orders.json") << ordersJSON;
        std::vector<std::string> files {"api/orders.json"};
        if (withV3) {
            fs::create_directories(top / "postman/collections");
            // A v3 collection is a folder on disk, so its parent is made first and the folder
            // itself is what joins the chosen files, beside the path of the v2.1 file. "Streams"
            // is an empty folder that gives the list a second row under "Live".
            TrevixKit::CollectionV3::exportCollection(
                TrevixKit::Collection("Live", {Item::folder("Streams", {})}, "c-live"), top / "postman/collections/Live", std::nullopt);
            files.push_back("postman/collections/Live");
        }
        TrevixKit::GitTool tool;
        // The result is dereferenced without a test, so a caller must already know that git is
        // there. The test that uses this helper skips itself first when git isn't found.
        tool.executable = *TrevixKit::GitTool::findExecutable();
        // git init leaves files that are already in the folder alone, so it can come after they
        // are written.
        tool.run({"init", "-q"}, top, true, KelvorPlatform::CancelToken());
        return Space::addTeamSpace(top, files, stage.defaults());
    }

    // Starts the model with a file store built for each space from that space's own path, data
    // folder and chosen files. The tweak is set before start(), because that is when the services
    // are handed to the model.
    void startWithTeamStores()
    {
        auto secrets = stage.secrets();
        // Both lambdas hold the secrets by value: they are kept and can run after this function
        // has returned, for instance when a test switches to another space.
        stage.tweak = [secrets](AppModel::Services& services) {
            services.makeFiles = [secrets](const Space& space) {
                return std::make_shared<TrevixKit::WorkspaceFiles>(space.path, space.dataFolder(), secrets, space.files);
            };
        };
        start();
    }
};

// Copies the field's selection through the Copy of its context menu, as a right click does.
QString copiedFromMenu(QLineEdit* field)
{
    // The event goes straight to the field, with the same point given in the field's coordinates
    // and in the screen's.
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(4, 4), field->mapToGlobal(QPoint(4, 4)));
    QApplication::sendEvent(field, &event);
    QMenu* menu = nullptr;
    // The menu is a window of its own and not a child that the field hands out, so it is looked
    // for among the visible top-level widgets until it appears or the wait ends.
    waitFor([&] {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* shown = qobject_cast<QMenu*>(widget); shown && shown->isVisible())
                menu = shown;
        return menu != nullptr;
    });
    if (!menu)
        return QStringLiteral("(no menu)");
    // The clipboard is emptied first so that an earlier copy can't pass for this one. The rename
    // test below needs this: it presses Ctrl+C on the same text just before it calls this
    // function.
    QApplication::clipboard()->clear();
    QString listed;
    for (QAction* action : menu->actions()) {
        // Gathers the entries passed on the way, for the failure text. Finding "edit-copy" empties
        // the string again, so a non-empty string after the loop means there was no such entry,
        // and the result then names those that were there, as in "(not in the menu: edit-undo=Undo
        // )".
        listed += action->objectName() + QLatin1Char('=') + action->text() + QLatin1Char(' ');
        if (action->objectName() == QLatin1String("edit-copy")) {
            action->trigger();
            listed.clear();
            break;
        }
    }
    // Closed before returning, or the next call could find this menu still visible and take it for
    // its own.
    menu->close();
    return listed.isEmpty() ? QApplication::clipboard()->text() : QStringLiteral("(not in the menu: ") + listed + QLatin1Char(')');
}

} // namespace

// A name from outside, in the Save sheet and the rename alert: its controls show as marks,
// and what is saved, renamed and copied keeps the exact characters.
TEST_F(SaveSheetGui, ANameFromOutsideShowsItsMarksAndKeepsItsCharacters)
{
    // U+202E turns the text after it right to left, so a plain drawing of this name would look
    // like "Get user exe.png". In the marked string the backslash is escaped: there the control is
    // six visible characters, not one invisible one.
    const std::string name = "Get user \u202Egnp.exe";
    const QString marked = QStringLiteral("Get user \\u202Egnp.exe");
    stage.seed(TrevixKit::Collection("Shop", {}, "c-shop"));
    start();
    openNewRequestTab(model());
    auto tab = model().selectedTab()->requestTab();
    // Set on the tab's model and not typed, so the field has to turn the stored name into its
    // marked form by itself.
    tab->name().set(name);
    SaveRequestSheet* view = saveSelected();
    ASSERT_TRUE(view);
    QLineEdit* field = view->nameField();
    EXPECT_EQ(field->text(), marked);
    field->setFocus();
    // Puts the cursor at the end with nothing selected, so the typed text is added and doesn't
    // replace the name.
    field->end(false);
    QTest::keyClicks(field, QStringLiteral(" v2"));
    EXPECT_EQ(field->text(), marked + QStringLiteral(" v2"));
    field->selectAll();
    EXPECT_EQ(copiedFromMenu(field), QString::fromStdString(name + " v2"));
    view->saveButton()->click();
    ASSERT_TRUE(sheetClosed());
    ASSERT_EQ(model().collections->front().items.size(), 1u);
    // A copy, since the rename below changes the collection while the id and the old name are
    // still needed.
    const Item saved = model().collections->front().items.front();
    EXPECT_EQ(saved.name, name + " v2");

    // The rename alert starts from the same name, marks and all.
    PendingEdit edit;
    edit.target = PendingEdit::ItemTarget {"c-shop", saved.id};
    edit.name = saved.name;
    model().renameTarget.set(edit);
    QDialog* alert = sheet<QDialog>("renameTarget");
    ASSERT_TRUE(alert);
    auto* renamed = alert->findChild<QLineEdit*>(QStringLiteral("alert.renameTarget.name"));
    ASSERT_TRUE(renamed);
    EXPECT_EQ(renamed->text(), marked + QStringLiteral(" v2"));
    renamed->setFocus();
    renamed->home(false);
    // This edit goes in before the control character, the earlier one after it, so the exact text
    // has to survive changes on both sides.
    QTest::keyClicks(renamed, QStringLiteral("A "));
    renamed->selectAll();
    // The shortcut and the menu entry are two ways to copy, and each must give the real character
    // in place of its mark.
    QTest::keyClick(renamed, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QString::fromStdString("A " + name + " v2"));
    EXPECT_EQ(copiedFromMenu(renamed), QString::fromStdString("A " + name + " v2"));
    alert->findChild<QPushButton*>(QStringLiteral("alert.renameTarget.rename"))->click();
    ASSERT_TRUE(sheetClosed());
    EXPECT_EQ(model().collections->front().items.front().name, "A " + name + " v2");
}

// Follows one save from the list of folders to the disk: which rows are offered, when Save is on,
// where the item lands, how the tab changes and what is written.
TEST_F(SaveSheetGui, ANewRequestSavesIntoAFolderListedInPreOrder)
{
    // The nesting tells pre-order from level order: "Refunds", three levels down, must come before
    // "Drafts", which is only two levels down. "Health" is a request, so it must not be listed at
    // all.
    stage.seed(TrevixKit::Collection(
        "Shop",
        {Item("Health", TrevixKit::Request("GET", "https://shop.example.test/health")),
         Item::folder("Orders", {Item::folder("Returns", {Item::folder("Refunds", {})}), Item::folder("Drafts", {})}),
         Item::folder("Customers", {})},
        "c-shop"));
    start();
    openNewRequestTab(model());
    auto tab = model().selectedTab()->requestTab();
    SaveRequestSheet* view = saveSelected();
    ASSERT_TRUE(view);
    EXPECT_EQ(view->width(), 460);
    EXPECT_EQ(view->findChild<QLabel*>(QStringLiteral("save.title"))->text(), QStringLiteral("Save Request"));
    EXPECT_EQ(view->nameField()->objectName(), QStringLiteral("save.name"));
    EXPECT_EQ(view->nameField()->text(), QStringLiteral("Untitled Request"));
    EXPECT_EQ(view->nameField()->placeholderText(), QStringLiteral("Request name"));
    EXPECT_FALSE(view->explanation()->isVisible());
    EXPECT_FALSE(view->collectionNameField()->isVisible());

    // Each level adds 16: "Refunds" lies under Shop, Orders and Returns, so its indent is 3 × 16 =
    // 48.
    const std::vector<std::pair<std::string, int>> expected {{"Shop", 0},     {"Orders", 16}, {"Returns", 32},
                                                             {"Refunds", 48}, {"Drafts", 32}, {"Customers", 16}};
    EXPECT_EQ(listed(view), expected);
    // The collection's top level is chosen as the sheet opens.
    ASSERT_TRUE(view->destination());
    EXPECT_EQ(view->destination()->collectionID, "c-shop");
    EXPECT_FALSE(view->destination()->folderID);

    // No row, or a blank name: Save is off.
    view->selectRow(std::nullopt);
    EXPECT_FALSE(view->destination());
    EXPECT_FALSE(view->saveButton()->isEnabled());
    // Rows count from zero and include the collection: Shop 0, Orders 1, Returns 2, Refunds 3.
    view->selectRow(3);
    EXPECT_TRUE(view->saveButton()->isEnabled());
    view->nameField()->setText(QStringLiteral(" \t "));
    EXPECT_FALSE(view->saveButton()->isEnabled());
    // White space around a name doesn't block Save but is cut off: the tab's name is checked below
    // as "Refund order".
    view->nameField()->setText(QStringLiteral("  Refund order\t"));
    ASSERT_TRUE(view->saveButton()->isEnabled());
    EXPECT_EQ(view->saveButton()->objectName(), QStringLiteral("save.confirm"));

    view->saveButton()->click();
    ASSERT_TRUE(sheetClosed());
    EXPECT_FALSE(model().saveTarget.get());
    EXPECT_EQ(tab->name().get(), "Refund order");
    EXPECT_FALSE(tab->isDirty());
    const auto shop = model().collection("c-shop");
    ASSERT_TRUE(shop && tab->itemID().get());
    // The path holds the folders that lead to the item and not the item itself, so its last entry
    // is the folder chosen in the sheet.
    const auto path = shop->path(*tab->itemID().get());
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path.back().name, "Refunds");
    // The strip's dot is gone and the item reaches the disk.
    for (TabButton* button : window()->detail()->strip()->buttons())
        EXPECT_TRUE(button->accessibleDescription().isEmpty());
    // Writing waits for AppModel::saveDelay after a change, so the stage's time is moved on by
    // that much before the files are read.
    stage.advance(AppModel::saveDelay);
    bool written = false;
    // Looks through every regular file for the name, so the check doesn't depend on how the space
    // lays out its files.
    for (const auto& entry : fs::recursive_directory_iterator(stage.space().path)) {
        if (!entry.is_regular_file())
            continue;
        std::ifstream in(entry.path());
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        written = written || text.find("Refund order") != std::string::npos;
    }
    EXPECT_TRUE(written);
}

// Nothing is seeded, so there is no destination to list and the sheet asks for a collection name
// in its place. Both names are left as proposed, which shows that one click is enough to save.
TEST_F(SaveSheetGui, WithoutCollectionsSaveMakesMyCollection)
{
    start();
    openNewRequestTab(model());
    SaveRequestSheet* view = saveSelected();
    ASSERT_TRUE(view);
    EXPECT_FALSE(view->destinations()->isVisible());
    ASSERT_TRUE(view->collectionNameField()->isVisible());
    EXPECT_EQ(view->collectionNameField()->objectName(), QStringLiteral("save.collectionName"));
    EXPECT_EQ(view->collectionNameField()->text(), QStringLiteral("My Collection"));
    view->saveButton()->click();
    ASSERT_TRUE(sheetClosed());
    ASSERT_EQ(model().collections->size(), 1u);
    EXPECT_EQ(model().collections->front().name, "My Collection");
    ASSERT_EQ(model().collections->front().items.size(), 1u);
    EXPECT_EQ(model().collections->front().items.front().name, "Untitled Request");
}

TEST_F(SaveSheetGui, AConnectionInACodeRepositoryGoesOnlyIntoCollectionV3)
{
    // Must come before repositorySpace(), which takes it for granted that git is found.
    if (!TrevixKit::GitTool::findExecutable())
        GTEST_SKIP() << "no git";
    // Both spaces are added through the stage's defaults before the model starts, so the model can
    // switch to either of them later.
    const Space onlyV21 = repositorySpace("plain-repo", false);
    const Space withV3 = repositorySpace("live-repo", true);
    startWithTeamStores();

    // A new WebSocket tab carried into a repository of Collection v2.1 files only.
    model().newConnectionTab(TrevixKit::Connection::Kind::websocket);
    // This one tab serves both halves of the test: it stays unsaved in the first repository and is
    // saved in the second.
    auto connection = model().selectedTab()->connectionTab();
    ASSERT_TRUE(connection);
    model().switchSpace(onlyV21);
    stage.settle();
    ASSERT_EQ(model().space->id, onlyV21.id);
    // The one collection is "Orders", a v2.1 file, so a connection has nowhere to go here although
    // the space isn't empty.
    ASSERT_EQ(model().collections->size(), 1u);
    SaveRequestSheet* view = saveSelected();
    ASSERT_TRUE(view);
    EXPECT_EQ(view->findChild<QLabel*>(QStringLiteral("save.title"))->text(), QStringLiteral("Save Connection"));
    EXPECT_EQ(view->nameField()->placeholderText(), QStringLiteral("Connection name"));
    EXPECT_TRUE(view->explanation()->isVisible());
    EXPECT_EQ(view->explanation()->text().toStdString(),
              "Collection v2.1 files in a code repository can’t hold connections. Add them to a Collection v3, in a team space or in Personal.");
    EXPECT_FALSE(view->destinations()->isVisible());
    EXPECT_FALSE(view->collectionNameField()->isVisible());
    // Even a good name such as "Chat" leaves Save off, so it is the lack of a destination that
    // blocks it and not the name.
    for (const char* name : {"Chat", "", " "}) {
        view->nameField()->setText(QString::fromUtf8(name));
        EXPECT_FALSE(view->saveButton()->isEnabled()) << name;
    }
    // Leaves the sheet without saving, which keeps the connection unsaved for the second
    // repository.
    QTest::keyClick(view, Qt::Key_Escape);
    ASSERT_TRUE(sheetClosed());
    EXPECT_TRUE(model().collections->size() == 1u) << "no collection was made";

    // With a Collection v3 among the files, only it and its folders are offered.
    model().switchSpace(withV3);
    stage.settle();
    // "Orders" and "Live" are both loaded, so the shorter list below comes from the sheet's choice
    // and not from a file that failed to load.
    ASSERT_EQ(model().collections->size(), 2u);
    view = saveSelected();
    ASSERT_TRUE(view);
    EXPECT_FALSE(view->explanation()->isVisible());
    EXPECT_EQ(listed(view), (std::vector<std::pair<std::string, int>> {{"Live", 0}, {"Streams", 16}}));
    ASSERT_TRUE(view->saveButton()->isEnabled());
    // No row was picked by hand: Save is already on because a destination is chosen as the sheet
    // opens, and the checks below show it was "Live".
    view->saveButton()->click();
    ASSERT_TRUE(sheetClosed());
    EXPECT_FALSE(model().errorMessage.get());
    const auto live = model().collection(connection->collectionID().get());
    ASSERT_TRUE(live);
    EXPECT_EQ(live->name, "Live");
    EXPECT_FALSE(connection->isDirty());

    // A request in the same space is offered every collection.
    openNewRequestTab(model());
    view = saveSelected();
    ASSERT_TRUE(view);
    // Orders, Live and Streams: the v2.1 collection is held back from connections only.
    EXPECT_EQ(listed(view).size(), 3u);
}
