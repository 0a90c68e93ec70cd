// The sidebar over a real application model on a temporary personal space: the outline's
// filter and expansion, its rebuilds, its menus and drops, the environments and history lists,
// and the column's section buttons and filter field.
#include "../support/GuiTesting.h"
#include "../git/GitHome.h"

#include <KelvorTrevix/model/app/AppModel.h>
#include <KelvorTrevix/model/sidebar/SidebarLists.h>
#include <KelvorTrevix/model/shared/SharedViewTexts.h>
#include <KelvorTrevix/ui/shared/CodeTextView.h>
#include <KelvorTrevix/ui/shared/ConnectionBadge.h>
#include <KelvorTrevix/ui/shared/ThemeColors.h>
#include <KelvorTrevix/ui/shared/ScriptsEditor.h>
#include <KelvorTrevix/ui/sidebar/CollectionsSection.h>
#include <KelvorTrevix/ui/sidebar/DetailPages.h>
#include <KelvorTrevix/ui/sidebar/ListsSections.h>
#include <KelvorTrevix/ui/sidebar/SidebarFixture.h>
#include <KelvorTrevix/ui/sidebar/SidebarView.h>
#include <QListWidget>
#include <QPlainTextEdit>
#include <KelvorTrevix/model/connection/ConnectionTab.h>
#include <TrevixKit/model/Collection.h>
#include <TrevixKit/model/LocalValues.h>
#include <tests/support/HTTPTestServer.h>
#include <tests/support/PeerProcess.h>

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QProcess>
#include <KelvorTrevix/model/git/GitModel.h>
#include <KelvorTrevix/ui/shared/AppMark.h>
#include <KelvorTrevix/ui/shared/CountBadge.h>
#include <KelvorTrevix/ui/shared/SurfaceList.h>
#include <QPushButton>
#include <TrevixKit/storage/WorkspaceFiles.h>
#include <filesystem>
#include <fstream>

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

using namespace KelvorTrevix;
using namespace KelvorTrevix::ui;
using Testing::GuiTest;
using Testing::waitFor;
namespace Fixture = KelvorTrevix::ui::SidebarFixture;

namespace {

// The empty fixtures just sort the tests into suites. Each test builds a Stage of its own, by
// itself or inside Shown, so rows, tabs and filters set by one test aren't there for the next.
class SidebarOutline : public GuiTest {};
class SidebarLists : public GuiTest {};
class SidebarColumn : public GuiTest {};
class SidebarPages : public GuiTest {};

// The stage is declared first because members are destroyed in reverse order: the sidebar goes
// while the model behind its context still exists. `collections` is borrowed from the sidebar and
// must not be deleted or used after it.
struct Shown {
    Stage stage;
    std::unique_ptr<SidebarView> sidebar;
    CollectionsSection* collections = nullptr;

    Shown()
    {
        // The model is filled and its folders opened before the sidebar is built. settle() comes
        // last, so a test that asks for a row straight after construction finds the outline
        // already caught up with the model.
        Fixture::seed(stage);
        Fixture::expand(stage);
        sidebar = std::make_unique<SidebarView>(stage.context());
        sidebar->resize(300, 700);
        sidebar->show();
        collections = qobject_cast<CollectionsSection*>(sidebar->section(SidebarSection::collections));
        stage.settle();
    }

    // Looks the row up afresh on each call: a QModelIndex isn't meant to be kept over a model
    // change, so ask again after an edit. A collection's own row goes by "collection:" plus the
    // collection's id, under that same id.
    QModelIndex index(const char* collectionID, const std::string& rowID)
    {
        return collections->itemModel()->indexOf(collections->tree().node({collectionID, rowID}));
    }
    // The names of the rows shown (every container above them open), depth first.
    std::vector<std::string> shownNames()
    {
        std::vector<std::string> names;
        QTreeView* view = collections->view();
        // indexBelow() steps to the next row that isn't inside a closed branch and returns an
        // invalid index after the last, which ends the walk. With no rows at all the first index
        // is already invalid and the list comes back empty.
        for (QModelIndex at = view->model()->index(0, 0); at.isValid(); at = view->indexBelow(at))
            names.push_back(at.data().toString().toStdString());
        return names;
    }
};

// Titles come back in menu order, so comparing with a list checks the order too. Separators are
// left out, and "&&", Qt's way of writing a plain ampersand in an action's text, is turned back
// into one.
std::vector<std::string> menuTitles(QMenu* menu)
{
    std::vector<std::string> titles;
    for (QAction* action : menu->actions())
        if (!action->isSeparator())
            titles.push_back(action->text().replace(QStringLiteral("&&"), QStringLiteral("&")).toStdString());
    return titles;
}

// Searches depth first, an item before its children; `children` is unset on items that hold none.
// The pointer goes into the vector passed in, so it lasts only until that vector changes, and it
// is null when the id isn't found.
const TrevixKit::Item* findItem(const std::vector<TrevixKit::Item>& items, const std::string& id)
{
    for (const auto& item : items) {
        if (item.id == id)
            return &item;
        if (item.children)
            if (const auto* found = findItem(*item.children, id))
                return found;
    }
    return nullptr;
}

TEST_F(SidebarOutline, filterKeepsMatchesOpenAndRefusesCollapseUntilCleared)
{
    Shown shown;
    // The rows before filtering are kept for the last check. That check means something because
    // one folder is closed at the start: opening everything once the filter is cleared would add
    // "Sales reports" and fail the comparison.
    const auto before = shown.shownNames();
    ASSERT_NE(std::find(before.begin(), before.end(), "Get receipt"), before.end());
    EXPECT_EQ(std::find(before.begin(), before.end(), "Sales reports"), before.end()) << "Admin is closed";

    // Typed in capitals and found in no shown name: "Get receipt" stays because the filter also
    // looks at more than the name and ignores case. Its containers "Shop API" and "Billing" stay
    // so that the match has its place in the tree.
    QTest::keyClicks(shown.sidebar->filterField(), QStringLiteral("INVOICES"));
    shown.stage.settle();
    // Unreadable files stay whatever the filter.
    EXPECT_EQ(shown.shownNames(), (std::vector<std::string> {"Shop API", "Billing", "Get receipt", "Legacy"}));

    const QModelIndex billing = shown.index(Fixture::shopID, Fixture::billingID);
    shown.collections->view()->collapse(billing);
    // The branch is looked at after the pending work has run, so it has to be open in the settled
    // view. The model's stored set is checked apart from that, since it is what the tree goes back
    // to when the filter is cleared.
    shown.stage.settle();
    EXPECT_TRUE(shown.collections->view()->isExpanded(billing)) << "a filtered tree can't be folded";
    EXPECT_TRUE(shown.stage.model().expanded->count(Fixture::billingID)) << "the stored expansion is untouched";

    shown.sidebar->filterField()->clear();
    shown.stage.settle();
    EXPECT_EQ(shown.shownNames(), before) << "the stored expansion comes back";
}

TEST_F(SidebarOutline, rowsCarryTheirKindAndAnEditThatShowsNothingNewKeepsTheTree)
{
    Shown shown;
    EXPECT_EQ(shown.index(Fixture::shopID, Fixture::receiptID).data(SidebarRole::identifier).toString(), QStringLiteral("sidebar.request"));
    // The conflicted collection file is a broken row at the top level, with its status.
    QModelIndex broken;
    // The broken row is found by its identifier among the top-level rows, as the test has no id
    // for it. If none matches, the index stays invalid and the assertion below stops the test
    // before the node is read.
    for (int row = 0; row < shown.collections->itemModel()->rowCount(); ++row) {
        const QModelIndex index = shown.collections->itemModel()->index(row, 0);
        if (index.data(SidebarRole::identifier).toString() == QLatin1String("sidebar.broken"))
            broken = index;
    }
    ASSERT_TRUE(broken.isValid());
    const OutlineNode* node = OutlineItemModel::node(broken);
    ASSERT_TRUE(node->broken);
    EXPECT_EQ(BrokenFileLabel::of(*node->broken).status, "Git conflict");
    EXPECT_FALSE(BrokenFileLabel::of(*node->broken).isSecondary) << "drawn in red";
    // A short column, scrolled part-way down.
    shown.sidebar->resize(300, 260);
    shown.stage.settle();
    QScrollBar* bar = shown.collections->view()->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    // One or two steps down, whichever the range allows: a maximum of 1 gives 1, a maximum of 40
    // gives 2. The assertion above rules out 0, so a rebuild that jumps back to the top can't pass
    // as having kept the position.
    const int scrolled = std::min(bar->maximum(), 2);
    bar->setValue(scrolled);
    // Taken once, before both edits: the URL edit has to leave this number as it is and the rename
    // has to raise it by exactly one.
    const auto generation = shown.collections->tree().generation();

    // A URL edit: the fingerprint is unchanged, no reload.
    shown.stage.model().collections.modify([](auto& collections) {
        for (auto& collection : collections)
            if (auto* item = TrevixKit::Item::find(Fixture::receiptID, collection.items))
                item->request->url = TrevixKit::RequestURL("https://example.com/invoices/1");
    });
    shown.stage.settle();
    EXPECT_EQ(shown.collections->tree().generation(), generation);

    // A rename reloads once, keeping the expansion.
    shown.stage.model().collections.modify([](auto& collections) {
        for (auto& collection : collections)
            if (auto* item = TrevixKit::Item::find(Fixture::receiptID, collection.items))
                item->name = "Fetch receipt";
    });
    shown.stage.settle();
    // Exactly one more, not merely a higher number: a rename that rebuilt the tree twice would
    // give generation + 2 and fail here.
    EXPECT_EQ(shown.collections->tree().generation(), generation + 1);
    EXPECT_EQ(shown.collections->view()->verticalScrollBar()->value(), scrolled) << "the rebuild keeps the scroll position";
    const auto names = shown.shownNames();
    EXPECT_NE(std::find(names.begin(), names.end(), "Fetch receipt"), names.end());
    // "List orders" sits in a folder the rename didn't touch. It is among the shown names only
    // while that folder is open, so this is the check that the rebuild kept the expansion.
    EXPECT_NE(std::find(names.begin(), names.end(), "List orders"), names.end());
}

TEST_F(SidebarOutline, requestMenuReadsAsTheUserExpects)
{
    Shown shown;
    // The menu is made without a parent, so no other object deletes it and the unique_ptr has to.
    std::unique_ptr<QMenu> menu(shown.collections->menuFor(shown.index(Fixture::shopID, Fixture::receiptID), nullptr));
    EXPECT_EQ(menuTitles(menu.get()),
              (std::vector<std::string> {"Open in Tab", "Copy as cURL", "Rename…", "Duplicate", "Move To", "Delete…"}));
}

TEST_F(SidebarOutline, copiedCurlCommandReachesTheServerWithTheResolvedSecret)
{
    KtTest::HTTPTestServer server;
    Stage stage;
    Fixture::seed(stage);
    // Both variables sit in places the copy has to resolve: the host in the URL and the token in a
    // header. The token's value contains a space, so the command works in a shell only if the
    // header is quoted.
    TrevixKit::Item echo("Echo", TrevixKit::Request("POST", "{{host}}/echo", {TrevixKit::KeyValue("Authorization", "Bearer {{token}}")}));
    // The id is set by hand so that the row can be asked for by a known id further down.
    echo.id = "fixture-echo";
    stage.seed(TrevixKit::Collection("Echo", {echo}, "fixture-echo-collection"));
    stage.seedEnvironment(TrevixKit::VariableEnvironment(
        "Local", {TrevixKit::KeyValue("host", server.url("")), TrevixKit::KeyValue("token", "s3cr3t value", std::nullopt, true, "secret")},
        "fixture-local", "environment"));
    // The two variables are defined in this environment, so it has to be the active one by the
    // time the command is built.
    stage.model().setActiveEnvironmentID(std::string("fixture-local"));
    SidebarView sidebar(stage.context());
    auto* collections = qobject_cast<CollectionsSection*>(sidebar.section(SidebarSection::collections));
    stage.settle();
    const QModelIndex index = collections->itemModel()->indexOf(collections->tree().node({"fixture-echo-collection", "fixture-echo"}));
    std::unique_ptr<QMenu> menu(collections->menuFor(index, nullptr));
    QAction* copy = nullptr;
    for (QAction* action : menu->actions())
        if (action->text() == QStringLiteral("Copy as cURL"))
            copy = action;
    ASSERT_TRUE(copy);
    // No settle() stands between the trigger and the reading of the clipboard: the action has to
    // have put the whole command there by the time trigger() returns.
    copy->trigger();
    const QString command = QApplication::clipboard()->text();
    ASSERT_TRUE(command.startsWith(QStringLiteral("curl"))) << command.toStdString();

    QProcess shell;
    // Running the text through a real shell tests its quoting as a user's paste would. curl gives
    // up after 10 seconds, inside the 15 the test waits, so a server that doesn't answer ends in a
    // readable failure. --silent leaves out the progress meter.
    shell.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), command + QStringLiteral(" --silent --max-time 10")});
    // waitForFinished() blocks this thread without running the application's event loop, so the
    // test server has to answer without help from that loop.
    ASSERT_TRUE(shell.waitForFinished(15000));
    const std::string echoed = shell.readAllStandardOutput().toStdString();
    EXPECT_NE(echoed.find("POST /echo"), std::string::npos) << echoed;
    EXPECT_NE(echoed.find("Bearer s3cr3t value"), std::string::npos) << echoed;
}

TEST_F(SidebarOutline, liveDotFollowsTheConnectionOfTheRowsTab)
{
    // The WebSocket peer is a node script that needs the ws package. On a developer's machine a
    // missing one skips the test; under CI it fails, so the test can't drop out there unnoticed.
    if (!KtTest::programExists("node") || !std::filesystem::exists(std::string(KT_SOURCE_DIR) + "/tests/peers/node_modules/ws")) {
        if (KtTest::underCI())
            FAIL() << "node and the npm ws package are needed (scripts/setup.sh)";
        GTEST_SKIP() << "node or the npm ws package is missing";
    }
    const unsigned short port = KtTest::freeLoopbackPort();
    // Held by pointer so that the test can end the peer half-way by resetting it. A started
    // process isn't listening yet, hence the wait for the port before anything connects to it.
    auto server = std::make_unique<KtTest::PeerProcess>(
        std::vector<std::string> {"node", std::string(KT_SOURCE_DIR) + "/tests/peers/ws-server.js", std::to_string(port)});
    ASSERT_TRUE(server->waitForPort(port));

    Stage stage;
    TrevixKit::Item live("Live", TrevixKit::Connection(TrevixKit::ConnectionKind::websocket, "ws://127.0.0.1:" + std::to_string(port) + "/echo"));
    live.id = "fixture-live-echo";
    stage.seed(TrevixKit::Collection("Live", {live}, "fixture-live-collection"));
    stage.model().expanded.set({"fixture-live-collection"});
    SidebarView sidebar(stage.context());
    auto* collections = qobject_cast<CollectionsSection*>(sidebar.section(SidebarSection::collections));
    stage.settle();
    // Reads the dot by the row's tool tip, which is empty when there is no dot. Node and index are
    // looked up on each call, so nothing kept from before an update of the tree is used.
    const auto dot = [&] {
        const OutlineNode* node = collections->tree().node({"fixture-live-collection", "fixture-live-echo"});
        return collections->itemModel()->indexOf(node).data(Qt::ToolTipRole).toString();
    };
    EXPECT_TRUE(dot().isEmpty()) << "no tab, no dot";

    stage.model().openItem("fixture-live-echo", "fixture-live-collection");
    stage.settle();
    // The shared pointer keeps the tab usable after the loop. One connection has been opened, so
    // at most one tab can match; request and page tabs give no connection tab and are passed over.
    std::shared_ptr<ConnectionTab> tab;
    for (const Tab& open : *stage.model().tabs)
        if (open.connectionTab())
            tab = open.connectionTab();
    ASSERT_TRUE(tab);
    stage.model().connect(tab);
    // The connection is made over a real socket and its state arrives some time later, so the test
    // polls, settling each time to let the news reach the row.
    EXPECT_TRUE(waitFor([&] { stage.settle(); return dot() == QStringLiteral("Connected"); })) << dot().toStdString();

    // Resetting the pointer takes the peer away while the connection is open. The tab stays, so
    // the dot doesn't vanish: it has to change to the reconnecting state.
    server.reset();
    EXPECT_TRUE(waitFor([&] { stage.settle(); return dot() == QStringLiteral("Trying to connect again"); })) << dot().toStdString();
    // The session is still trying to reconnect at this point. It is told to stop while the stage
    // and its model exist, rather than being left to run into their end.
    tab->session()->disconnect();
    stage.settle();
}

// The rows of the pixels near `colour` in the image's `area`: how tall what is drawn in it stands.
int inkHeight(const QImage& image, const QRect& area, const QColor& colour)
{
    // -1 stands for no matching pixel yet. It can't be mistaken for a real row, since the clipped
    // area starts at 0 or below.
    int top = -1, bottom = -1;
    // Clipping to the image keeps pixelColor() within bounds. An area wholly outside gives an
    // empty rectangle, the loops don't run and the height is 0.
    const QRect inside = area.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            // The differences of the three channels are added, so the sum runs from 0 to 765.
            // Being off by 19 in each gives 57 and counts as the colour, by 20 gives 60 and
            // doesn't: smoothed edges count while they are still close to it.
            const int distance = std::abs(pixel.red() - colour.red()) + std::abs(pixel.green() - colour.green())
                                 + std::abs(pixel.blue() - colour.blue());
            if (distance < 60) {
                top = top < 0 ? y : top;
                bottom = y;
            }
        }
    }
    // Both ends belong to the height, hence the one added: first row 10 and last row 27 give 18.
    // Rows in between without the colour are counted too, as in an outline with a hollow middle.
    return top < 0 ? 0 : bottom - top + 1;
}

TEST_F(SidebarOutline, aConnectionRowDrawsTheTabStripsOutlinedTag)
{
    Stage stage;
    const TrevixKit::Connection connection(TrevixKit::ConnectionKind::websocket, "ws://127.0.0.1:9/echo");
    TrevixKit::Item socket("Echo", connection);
    socket.id = "fixture-tag-echo";
    stage.seed(TrevixKit::Collection("Tags", {socket}, "fixture-tag-collection"));
    stage.model().expanded.set({"fixture-tag-collection"});
    // The history entry is built from a plain GET request and becomes a connection's entry by the
    // `connection` set on it below. It carries the same connection as the collection's item, so
    // both lists should draw the same tag.
    TrevixKit::HistoryEntry ended("Echo", TrevixKit::Request("GET", "ws://127.0.0.1:9/echo"), std::nullopt, 0.5,
                                  std::chrono::system_clock::now());
    ended.connection = connection;
    stage.model().addHistoryEntry(ended);
    SidebarView sidebar(stage.context());
    sidebar.resize(300, 400);
    sidebar.show();
    stage.settle();
    // The badge's colour is worked out against the sidebar's own palette, so that the pixels
    // searched for are those drawn under the theme in use.
    const QColor colour = shadeColor(connectionBadgeLook(TrevixKit::ConnectionKind::websocket).colour, sidebar.palette());
    // The capsule's outline makes the tag as tall as the tab strip's badge, where the letters
    // alone stand only as tall as capitals.
    const int tagHeight = ConnectionBadge(TrevixKit::ConnectionKind::websocket).sizeHint().height();

    auto* collections = qobject_cast<CollectionsSection*>(sidebar.section(SidebarSection::collections));
    const QModelIndex row = collections->itemModel()->indexOf(collections->tree().node({"fixture-tag-collection", "fixture-tag-echo"}));
    ASSERT_TRUE(row.isValid());
    // visualRect() is in the viewport's coordinates, so it is the viewport that is grabbed, not
    // the view with its frame. One pixel either way is allowed for the outline's smoothed edges.
    EXPECT_NEAR(inkHeight(collections->view()->viewport()->grab().toImage(), collections->view()->visualRect(row), colour), tagHeight, 1)
        << "in the collections tree";

    // History has to be the chosen section before its rows are measured and grabbed. In the list
    // the day headings are rows as well, so the entry is picked by its identifier and not by its
    // position.
    stage.model().sidebarSection.set(SidebarSection::history);
    stage.settle();
    auto* history = qobject_cast<HistorySection*>(sidebar.section(SidebarSection::history));
    ASSERT_TRUE(history);
    QModelIndex entry;
    for (int at = 0; at < history->items()->rowCount(); ++at)
        if (history->items()->index(at, 0).data(SidebarRole::identifier).toString() == QLatin1String("history.row"))
            entry = history->items()->index(at, 0);
    ASSERT_TRUE(entry.isValid());
    EXPECT_NEAR(inkHeight(history->view()->viewport()->grab().toImage(), history->view()->visualRect(entry), colour), tagHeight, 1)
        << "in history";
}

TEST_F(SidebarOutline, selectingARowOpensItsTabAndTheSelectionFollowsTheTab)
{
    Shown shown;
    // Makes the row current without a mouse. The index is compared again after the tab has opened,
    // because the selection also follows the tab and must come back to this same row.
    shown.collections->view()->setCurrentIndex(shown.index(Fixture::shopID, Fixture::receiptID));
    shown.stage.settle();
    ASSERT_TRUE(shown.stage.model().selectedTabID->has_value());
    EXPECT_EQ(shown.collections->view()->currentIndex(), shown.index(Fixture::shopID, Fixture::receiptID));

    // The other direction: the tab is opened through the model, with the tree left alone, and the
    // tree has to move to the row of that collection itself.
    shown.stage.model().openTab(Tab::collection(Fixture::usersID));
    shown.stage.settle();
    EXPECT_EQ(shown.collections->view()->currentIndex(), shown.index(Fixture::usersID, std::string("collection:") + Fixture::usersID));
}

// A space big enough that the outline's update takes many slices: what is shown at the end is
// the model's latest state, even when it changes while the slices run.
TEST_F(SidebarOutline, aBigSpaceFilteredInSlicesEndsWithTheLatestRows)
{
    std::vector<TrevixKit::Item> folders;
    // Each folder's id is added here with the collection's, so the whole tree is open and all its
    // rows count as shown.
    std::set<std::string> open {"c-big"};
    for (int f = 0; f < 60; ++f) {
        std::vector<TrevixKit::Item> requests;
        for (int r = 0; r < 500; ++r) {
            // Numbers run on from folder to folder, which makes ids and addresses unique: folder 5
            // with r = 499 gives 2999, folder 59 with r = 490 gives 29990. The expected rows below
            // rest on this.
            const int n = f * 500 + r;
            TrevixKit::Item item("Request " + std::to_string(n), TrevixKit::Request("GET", "https://big.test/item" + std::to_string(n)));
            item.id = "r" + std::to_string(n);
            requests.push_back(std::move(item));
        }
        TrevixKit::Item folder = TrevixKit::Item::folder("Folder " + std::to_string(f), std::move(requests));
        folder.id = "f" + std::to_string(f);
        open.insert(folder.id);
        folders.push_back(std::move(folder));
    }
    Stage stage;
    stage.model().collections.set({TrevixKit::Collection("Big", std::move(folders), "c-big")});
    stage.model().expanded.set(open);
    CollectionsSection section(stage.context());
    section.resize(300, 600);
    section.show();
    stage.settle();
    const auto shownCount = [&] {
        int count = 0;
        for (QModelIndex at = section.view()->model()->index(0, 0); at.isValid(); at = section.view()->indexBelow(at))
            ++count;
        return count;
    };
    // One collection, 60 folders and 60 times 500 requests. Counting them all first shows that the
    // filter starts from a complete tree.
    ASSERT_EQ(shownCount(), 1 + 60 + 30000);

    // The filter, then a rename of a matching row and a new matching row before the slices end.
    section.setFilter(QStringLiteral("item2999"));
    // There is no settle() between the filter and these edits, so they reach the outline while its
    // update is still under way. Rows worked out from the earlier state have to be replaced, not
    // shown.
    stage.model().collections.modify([](auto& collections) {
        // The renamed request no longer has its number in its name but still matches by its
        // address. Request 12 is given an address that contains "item2999", since 29990 begins
        // with those digits, and so comes into the result.
        collections.front().updateItem("r2999", [](TrevixKit::Item& item) { item.name = "Renamed"; });
        collections.front().updateItem("r12", [](TrevixKit::Item& item) { item.request->url = TrevixKit::RequestURL("https://big.test/item29990"); });
    });
    stage.settle();
    EXPECT_FALSE(section.tree().updating());
    // Folder 0 holds the edited request, folder 5 the renamed one, folder 59 the rest; all open.
    std::vector<std::string> names;
    for (QModelIndex at = section.view()->model()->index(0, 0); at.isValid(); at = section.view()->indexBelow(at))
        names.push_back(at.data().toString().toStdString());
    // "item2999" is found in item2999 itself and in item29990 to item29999. With the edited
    // request 12 that makes twelve requests, shown under three folders and the collection, in the
    // model's order: 16 rows.
    std::vector<std::string> expected {"Big", "Folder 0", "Request 12", "Folder 5", "Renamed", "Folder 59"};
    for (int n = 29990; n <= 29999; ++n)
        expected.push_back("Request " + std::to_string(n));
    EXPECT_EQ(names, expected);

    // Cleared: every row back, open as stored.
    section.setFilter({});
    stage.settle();
    // The same count as at the start: the edits changed a name and an address but added and
    // removed nothing, and filtering must not have closed any folder.
    EXPECT_EQ(shownCount(), 1 + 60 + 30000);
}

TEST_F(SidebarOutline, dropsAreValidatedAndMoveInTheSavedModel)
{
    Shown shown;
    OutlineTreeView* view = shown.collections->view();
    const QModelIndex receipt = shown.index(Fixture::shopID, Fixture::receiptID);
    // mimeData() hands over a new object, so the test has to delete it. The payload is the
    // collection's id, a newline and the item's id.
    std::unique_ptr<QMimeData> data(shown.collections->itemModel()->mimeData({receipt}));
    ASSERT_TRUE(data);
    const QByteArray payload = data->data(QStringLiteral("application/x-kelvortrevix-sidebar-item"));
    EXPECT_EQ(payload.toStdString(), std::string(Fixture::shopID) + "\n" + Fixture::receiptID);

    // The drag is started by hand, without a mouse. The tree has to know the dragged row before
    // targets are asked for, because a payload is checked against that row.
    shown.collections->tree().beginDrag(*shown.collections->tree().node({Fixture::shopID, Fixture::receiptID}));
    const QRect listOrders = view->visualRect(shown.index(Fixture::shopID, Fixture::listOrdersID));
    // Two pixels above the row's lower edge, which means the place after the row. The receipt
    // therefore ends up as child 1, right behind "List orders" at 0.
    const QPoint lowerHalf(listOrders.center().x(), listOrders.bottom() - 2);
    // Payloads that don't name the dragged row, or don't parse, are refused.
    for (const char* bad : {"", "garbage", "fixture-shop\nnot-an-item", "gone\nfixture-get-receipt"})
        EXPECT_FALSE(view->dropTargetAt(lowerHalf, QByteArray(bad))) << bad;
    // Not into its own folder's own row.
    const auto target = view->dropTargetAt(lowerHalf, payload);
    ASSERT_TRUE(target);
    // Container and position are taken from the target just found, as a real drop would pass them
    // on. A refused drop returns false and stops the test before the model is read.
    ASSERT_TRUE(shown.collections->tree().acceptDrop(shown.stage.model(), payload.toStdString(), target->container, target->childIndex));
    shown.collections->tree().endDrag();
    shown.stage.settle();

    // The result is read from the model first, since that is what gets saved; the shown rows are
    // compared after it. A tree that moved its rows without changing the model would fail here.
    const auto& collections = *shown.stage.model().collections;
    const auto shop = std::find_if(collections.begin(), collections.end(), [](const auto& c) { return c.id == Fixture::shopID; });
    const auto* orders = findItem(shop->items, Fixture::ordersID);
    ASSERT_TRUE(orders && orders->children);
    ASSERT_GE(orders->children->size(), 2u);
    EXPECT_EQ((*orders->children)[0].id, Fixture::listOrdersID);
    EXPECT_EQ((*orders->children)[1].id, Fixture::receiptID) << "after the row it was dropped under";
    const auto names = shown.shownNames();
    const auto at = std::find(names.begin(), names.end(), "List orders");
    ASSERT_NE(at, names.end());
    EXPECT_EQ(*(at + 1), "Get receipt");
}

TEST_F(SidebarLists, historyGroupsByDayAndFiltersWithTheSidebar)
{
    Shown shown;
    Fixture::addHistory(shown.stage);
    shown.stage.model().sidebarSection.set(SidebarSection::history);
    shown.stage.settle();
    auto* history = qobject_cast<HistorySection*>(shown.sidebar->section(SidebarSection::history));
    ASSERT_TRUE(history);
    // Headings and entries are rows of one flat list. Entries get two spaces in front here, so the
    // expected lists show which is which and an entry can't pass for a heading.
    const auto rows = [&] {
        std::vector<std::string> out;
        for (int row = 0; row < history->items()->rowCount(); ++row) {
            const QModelIndex index = history->items()->index(row, 0);
            out.push_back((index.data(SidebarRole::identifier).toString() == QLatin1String("history.row") ? "  " : "") +
                          index.data().toString().toStdString());
        }
        return out;
    };
    const auto all = rows();
    ASSERT_GE(all.size(), 8u);
    EXPECT_EQ(all[0], "Today");
    EXPECT_EQ(all[1], "  List orders");
    EXPECT_NE(std::find(all.begin(), all.end(), "Yesterday"), all.end());
    EXPECT_NE(std::find(all.begin(), all.end(), "  Get user"), all.end());

    QTest::keyClicks(shown.sidebar->filterField(), QStringLiteral("users/42"));
    shown.stage.settle();
    // "Get user" doesn't contain the typed text, so it matches by something other than its name. A
    // day left without entries loses its heading too: "Today" is gone.
    EXPECT_EQ(rows(), (std::vector<std::string> {"Yesterday", "  Get user"}));
}

TEST_F(SidebarLists, environmentsFollowTheActiveEnvironmentAndOpenTheirTab)
{
    Shown shown;
    shown.stage.model().sidebarSection.set(SidebarSection::environments);
    shown.stage.model().setActiveEnvironmentID(std::string(Fixture::productionID));
    shown.stage.settle();
    auto* environments = qobject_cast<EnvironmentsSection*>(shown.sidebar->section(SidebarSection::environments));
    ASSERT_TRUE(environments);
    QStandardItemModel* items = environments->items();
    QModelIndex production;
    std::vector<std::string> texts;
    for (int row = 0; row < items->rowCount(); ++row) {
        const QModelIndex index = items->index(row, 0);
        texts.push_back(index.data().toString().toStdString());
        // The row is found by the environment's id and not by its label, as labels are shown to
        // the user and can be changed.
        if (index.data(ListRole::id).toString() == QLatin1String(Fixture::productionID))
            production = index;
    }
    EXPECT_EQ(texts, (std::vector<std::string> {"This computer", "Globals", "Environments", "Production", "Staging", "Old"}));
    ASSERT_TRUE(production.isValid());
    EXPECT_TRUE(production.data(ListRole::active).toBool());

    std::unique_ptr<QMenu> menu(environments->menuFor(production, nullptr));
    // The first entry depends on the state set above: Production is the active environment, so the
    // menu offers to deactivate it.
    EXPECT_EQ(menuTitles(menu.get()), (std::vector<std::string> {"Deactivate", "Rename…", "Duplicate", "Export…", "Delete…"}));

    environments->view()->setCurrentIndex(production);
    shown.stage.settle();
    EXPECT_EQ(shown.stage.model().selectedTabID.get(), std::optional<std::string>(Tab::environment(Fixture::productionID).id()));
}

TEST_F(SidebarColumn, personalSpaceShowsFourSectionsAndTheFilterStaysAcrossSections)
{
    Shown shown;
    // Four sections without a repository. The button for Changes exists all the same and is merely
    // hidden, so it can be asked for; isVisible() says something here because the sidebar has been
    // shown.
    EXPECT_EQ(shown.sidebar->visibleSections().size(), 4u);
    EXPECT_FALSE(shown.sidebar->sectionButton(SidebarSection::changes)->isVisible());
    EXPECT_EQ(shown.sidebar->sectionButton(SidebarSection::environments)->toolTip(), QStringLiteral("Environments"));
    EXPECT_FALSE(shown.sidebar->sectionButton(SidebarSection::collections)->icon().isNull());

    // The text is typed while the collections are shown and the section is changed afterwards. The
    // environments list has to apply a filter it didn't see being typed, and the collections have
    // to keep theirs.
    QTest::keyClicks(shown.sidebar->filterField(), QStringLiteral("prod"));
    QTest::mouseClick(shown.sidebar->sectionButton(SidebarSection::environments), Qt::LeftButton);
    shown.stage.settle();
    EXPECT_EQ(*shown.stage.model().sidebarSection, SidebarSection::environments);
    auto* environments = qobject_cast<EnvironmentsSection*>(shown.sidebar->section(SidebarSection::environments));
    std::vector<std::string> texts;
    for (int row = 0; row < environments->items()->rowCount(); ++row)
        texts.push_back(environments->items()->index(row, 0).data().toString().toStdString());
    // "prod" keeps "Production" whatever its case and drops "Staging". The headings stay although
    // they don't match, unlike the day headings in history.
    EXPECT_EQ(texts, (std::vector<std::string> {"This computer", "Globals", "Environments", "Production", "Old"}))
        << "broken files are never filtered out";
    EXPECT_EQ(shown.collections->filter(), QStringLiteral("prod"));

    // The column closes with the application's logo and its name.
    auto* footer = shown.sidebar->findChild<QWidget*>(QStringLiteral("sidebar.footer"));
    ASSERT_TRUE(footer);
    EXPECT_TRUE(footer->findChild<AppMark*>());
    auto* name = footer->findChild<QLabel*>();
    ASSERT_TRUE(name);
    EXPECT_EQ(name->text(), QStringLiteral("KelvorTrevix"));
}

TEST_F(SidebarColumn, teamSpaceWithEmptySecretsShowsBannerBadgeAndTooltip)
{
    Stage stage;
    const auto folder = stage.home() / "team";
    std::filesystem::create_directories(folder);
    TrevixKit::WorkspaceFiles::createSpace(folder);
    // The space is added to the settings first, then the model's list is read again from there,
    // and only then is the space switched to. The assertion below makes sure that what follows
    // happens in the team space.
    const Space team = Space::addTeamSpace(folder, std::nullopt, stage.defaults());
    stage.model().teamSpaces.set(Space::teamSpaces(stage.defaults()));
    stage.model().switchSpace(team);
    stage.settle();
    ASSERT_EQ(stage.model().space->id, team.id);
    stage.model().newEnvironment();
    stage.settle();
    ASSERT_EQ(stage.model().environments->size(), 1u);
    // A new environment's id isn't known beforehand, so it is read from the model and used to find
    // the row and the tab later.
    const std::string id = stage.model().environments->front().id;
    // Three empty secrets, of which "off" is disabled. A disabled value isn't one to enter, so the
    // tool tip, the banner and the badge all have to say 2, not 3.
    stage.model().changeEnvironment(id, [](TrevixKit::VariableEnvironment& environment) {
        environment.name = "Staging";
        environment.values = {TrevixKit::KeyValue("token", "", std::nullopt, true, "secret"),
                              TrevixKit::KeyValue("clientSecret", "", std::nullopt, true, "secret"),
                              TrevixKit::KeyValue("off", "", std::nullopt, false, "secret")};
    });
    SidebarView sidebar(stage.context());
    sidebar.resize(300, 700);
    sidebar.show();
    // Collections is chosen on purpose, so that the move to the environments after the click is a
    // real change.
    stage.model().sidebarSection.set(SidebarSection::collections);
    stage.settle();
    EXPECT_EQ(sidebar.sectionButton(SidebarSection::environments)->toolTip(), QStringLiteral("Environments · 2 secret values to enter"));
    auto* banner = sidebar.findChild<QWidget*>(QStringLiteral("sidebar.secrets"));
    ASSERT_TRUE(banner);
    auto* text = banner->findChild<QLabel*>();
    ASSERT_TRUE(text);
    EXPECT_EQ(text->text(), QStringLiteral("2 secret values are empty on this computer. Requests that use them won’t work until you enter them."));

    auto* environments = qobject_cast<EnvironmentsSection*>(sidebar.section(SidebarSection::environments));
    QModelIndex staging;
    for (int row = 0; row < environments->items()->rowCount(); ++row)
        if (environments->items()->index(row, 0).data(ListRole::id).toString() == QString::fromStdString(id))
            staging = environments->items()->index(row, 0);
    ASSERT_TRUE(staging.isValid());
    EXPECT_EQ(staging.data(ListRole::badge).toString(), QStringLiteral("2"));

    // One click does two things: it switches to the environments and opens the tab of the
    // environment whose secrets are empty.
    QTest::mouseClick(sidebar.findChild<QPushButton*>(QStringLiteral("sidebar.secrets.enter")), Qt::LeftButton);
    stage.settle();
    EXPECT_EQ(*stage.model().sidebarSection, SidebarSection::environments);
    EXPECT_EQ(stage.model().selectedTabID.get(), std::optional<std::string>(Tab::environment(id).id()));
}

TEST_F(SidebarColumn, repositoryGivesTheChangesButtonItsBadgeAndTheNewFilesNotice)
{
    Shown shown;
    // The returned git model is kept so that the test can change the repository's state itself,
    // with no work tree behind it.
    auto git = Fixture::fakeRepository(shown.stage);
    shown.stage.settle();
    EXPECT_EQ(shown.sidebar->visibleSections().size(), 5u);
    EXPECT_TRUE(shown.sidebar->sectionButton(SidebarSection::changes)->isVisible());
    EXPECT_EQ(shown.sidebar->sectionButton(SidebarSection::changes)->toolTip(), QStringLiteral("Changes · 3 not committed"));
    auto* badge = shown.sidebar->findChild<CountBadge*>(QStringLiteral("sidebar.changesBadge"));
    ASSERT_TRUE(badge);
    EXPECT_TRUE(badge->isVisible());
    EXPECT_EQ(badge->count(), 3);
    EXPECT_TRUE(shown.sidebar->newFilesNotice()->isVisible());
    auto* hide = shown.sidebar->newFilesNotice()->findChild<QToolButton*>(QStringLiteral("git.newFiles.hide"));
    ASSERT_TRUE(hide);
    EXPECT_EQ(hide->toolTip(), QStringLiteral("Hide: they stay out of this space"));
    auto* space = shown.sidebar->findChild<QToolButton*>(QStringLiteral("sidebar.space"));
    ASSERT_TRUE(space);
    EXPECT_EQ(space->toolTip(), QStringLiteral("Switch space or add a team space")) << "what the button offers, not where the folder is";

    // Git goes away while Changes is chosen: the collections come back.
    shown.stage.model().sidebarSection.set(SidebarSection::changes);
    shown.stage.settle();
    // Without a repository the Changes button is hidden, so staying in that section would leave
    // the user in a place no button shows. The chosen section in the model has to fall back, not
    // just the view.
    git->state.set(GitModel::State::none);
    shown.stage.settle();
    EXPECT_EQ(*shown.stage.model().sidebarSection, SidebarSection::collections);
    EXPECT_FALSE(badge->isVisible());
    git->newFiles.set({});
    shown.stage.settle();
    EXPECT_FALSE(shown.sidebar->newFilesNotice()->isVisible());
}

TEST_F(SidebarPages, localValuesListInPlainTextOrderWithSecretsHiddenAndResetRemovesThem)
{
    Stage stage;
    Fixture::seed(stage);
    // The values are given as b, A, a, token and expected as A, a, b, token, with the capital
    // before the small letter.
    stage.model().localValues.set(TrevixKit::LocalValues({{Fixture::stagingID, {{"b", "2"}, {"A", "1"}, {"a", "3"}, {"token", "fresh-token"}}}}, {}));
    EnvironmentPage page(stage.context(), Fixture::stagingID);
    stage.settle();
    const auto rows = [&] {
        std::vector<std::string> out;
        for (int row = 0; row < page.localValues()->rowCount(); ++row)
            out.push_back(page.localValues()->item(row, 0)->text().toStdString() + "=" + page.localValues()->item(row, 1)->text().toStdString());
        return out;
    };
    // The hidden value has eleven characters and is shown as eight dots, so the dots don't tell
    // its length. The other values are listed as they are.
    EXPECT_EQ(rows(), (std::vector<std::string> {"A=1", "a=3", "b=2", "token=••••••••"}));
    // Its rows as tall as the window's other lists' and every one in sight: the page scrolls.
    QTreeView* list = page.localValuesView();
    EXPECT_GE(list->sizeHintForRow(0), listRowHeight);
    // Room for all four values at once: the list is to show them without scrolling by itself.
    EXPECT_GE(list->height(), 4 * listRowHeight);
    // A name keeps a gap before its value (the secret's dots touched "token").
    list->resize(600, list->height());
    page.show();
    stage.settle();
    // Row 3 is the secret's. The column must be as wide as the name in the row's own font plus 16
    // pixels, measured once the page is shown and laid out at its final width.
    const QRect name = list->visualRect(page.localValues()->index(3, 0));
    EXPECT_GE(name.width(), QFontMetrics(page.localValues()->item(3, 0)->font()).horizontalAdvance(QStringLiteral("token")) + 16);
    page.hide();

    // Each value is reset by itself, as the page's rows offer no common id. When the last one
    // goes, the environment's own entry has to go from the stored map as well, not stay behind
    // empty.
    for (const char* name : {"A", "a", "b", "token"})
        stage.model().resetLocalValue(name, Fixture::stagingID);
    stage.settle();
    EXPECT_TRUE(rows().empty());
    EXPECT_FALSE(stage.model().localValues->values.count(Fixture::stagingID));
}

TEST_F(SidebarPages, anEnvironmentWithNoLocalValuesOpensWithAnEmptyHiddenList)
{
    Stage stage;
    Fixture::seed(stage);
    EnvironmentPage page(stage.context(), Fixture::productionID);
    page.resize(700, 500);
    page.show();
    stage.settle();
    EXPECT_EQ(page.localValues()->rowCount(), 0);
    // The columns are there even with no rows, so code that addresses a column works on an empty
    // list too.
    EXPECT_EQ(page.localValues()->columnCount(), 3);
}

TEST_F(SidebarPages, typingANameRenamesTheFolderAndAGonePageSaysSo)
{
    Stage stage;
    Fixture::seed(stage);
    // The third argument chooses what the page shows: an item's id makes it a folder's page, and
    // no value makes it the collection's own.
    ContainerPage page(stage.context(), Fixture::shopID, std::string(Fixture::billingID));
    stage.settle();
    EXPECT_EQ(page.nameField()->text(), QStringLiteral("Billing"));
    EXPECT_EQ(page.countLine()->text(), QStringLiteral("3 requests"));
    // Selecting first makes the typed text replace "Billing" instead of being added to it. No
    // Enter and no change of focus follows, so the model has to take the name over while it is
    // typed.
    page.nameField()->selectAll();
    QTest::keyClicks(page.nameField(), QStringLiteral("Payments"));
    stage.settle();
    const auto shop = stage.model().collection(std::string(Fixture::shopID));
    ASSERT_TRUE(shop);
    EXPECT_EQ(shop->item(Fixture::billingID)->name, "Payments");

    stage.model().changeCollection(Fixture::shopID, [](TrevixKit::Collection& collection) {
        std::erase_if(collection.items, [](const TrevixKit::Item& item) { return item.id == Fixture::billingID; });
    });
    stage.settle();
    EXPECT_FALSE(page.nameField()->isVisible());
}

TEST_F(SidebarPages, scriptsOfAFolderAndOfItsCollectionAreWrittenApart)
{
    Stage stage;
    Fixture::seed(stage);
    ContainerPage folderPage(stage.context(), Fixture::shopID, std::string(Fixture::billingID));
    ContainerPage collectionPage(stage.context(), Fixture::shopID, std::nullopt);
    // Just the folder's page is shown, as it is the one clicked and typed into. The other can be
    // searched for its parts and follows the model while hidden.
    folderPage.show();
    stage.settle();
    // A folder offers Overview, Authorization and Scripts; a collection adds Variables.
    EXPECT_TRUE(folderPage.findChild<QWidget*>(QStringLiteral("section.scripts")));
    EXPECT_FALSE(folderPage.findChild<QWidget*>(QStringLiteral("section.variables")));
    EXPECT_TRUE(collectionPage.findChild<QWidget*>(QStringLiteral("section.scripts")));
    EXPECT_TRUE(collectionPage.findChild<QWidget*>(QStringLiteral("section.variables")));

    auto* button = folderPage.findChild<QAbstractButton*>(QStringLiteral("section.scripts"));
    ASSERT_TRUE(button);
    button->click();
    stage.settle();
    ScriptsEditor* scripts = folderPage.scripts();
    ASSERT_TRUE(scripts->isVisible());
    ASSERT_EQ(scripts->kindList()->count(), 2);   // Pre-request and Tests
    // Row 1 is Tests. The kind has to be chosen before typing, because the one editor serves both
    // kinds and writes to the chosen one.
    scripts->kindList()->setCurrentRow(1);
    stage.settle();
    QTest::keyClicks(scripts->editor()->editor(), QStringLiteral("pm.test('ok')"));
    stage.settle();

    const auto shop = stage.model().collection(std::string(Fixture::shopID));
    ASSERT_TRUE(shop);
    const auto& events = shop->item(Fixture::billingID)->events;
    // Exactly one event: typing a test script must not leave an empty pre-request script beside
    // it. The folder's edit still marks the collection to be saved, since the folder is part of
    // it.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events.front().listen, TrevixKit::Event::Listen::test());
    EXPECT_EQ(events.front().script, "pm.test('ok')");
    EXPECT_TRUE(shop->events.empty()) << "the collection's own scripts stay as they were";
    EXPECT_TRUE(stage.model().dirtyCollections->contains(Fixture::shopID));

    // The collection page shows its own (empty) pre-request script; a change underneath shows at once.
    EXPECT_EQ(collectionPage.scripts()->editor()->text(), "");
    // The change is made straight in the model, as another page would make it. It goes to the
    // collection's own events, so the collection's page has to follow while the folder's editor
    // keeps its text.
    stage.model().changeCollection(Fixture::shopID, [](TrevixKit::Collection& collection) {
        TrevixKit::Event::setScript("console.log(1)", TrevixKit::Event::Listen::prerequest(), collection.events);
    });
    stage.settle();
    EXPECT_EQ(collectionPage.scripts()->editor()->text(), "console.log(1)");
    EXPECT_EQ(scripts->editor()->text(), "pm.test('ok')") << "the folder page still shows the folder's test script";
}

} // namespace

namespace {

class ChangeBadgeGui : public GuiTest {};

// The badge sits over the Changes button, whatever brought its count: a first count, a count
// that grows to two and three digits, and a sidebar made narrower and wider.
TEST_F(ChangeBadgeGui, TheBadgeFollowsTheChangesButtonAtEveryCountAndWidth)
{
    Shown shown;
    auto git = Fixture::fakeRepository(shown.stage);
    shown.stage.settle();
    auto* badge = shown.sidebar->findChild<CountBadge*>(QStringLiteral("sidebar.changesBadge"));
    ASSERT_TRUE(badge);
    QToolButton* changes = shown.sidebar->sectionButton(SidebarSection::changes);
    // An assertion that fails in here leaves the lambda and not the test, so the remaining counts
    // and widths are still tried. `when` says in the output which of them failed.
    const auto expectOverChanges = [&](const std::string& when) {
        ASSERT_TRUE(badge->isVisible()) << when;
        // Both rectangles are mapped to the sidebar's coordinates, since the positions of two
        // widgets can be compared only within a common ancestor.
        const QRect button(changes->mapTo(shown.sidebar.get(), QPoint(0, 0)), changes->size());
        const QRect placed(badge->mapTo(shown.sidebar.get(), QPoint(0, 0)), badge->size());
        EXPECT_TRUE(button.intersects(placed)) << when << ": badge at " << placed.x() << "," << placed.y() << ", button at "
                                               << button.x() << "," << button.y();
        EXPECT_GE(placed.center().x(), button.center().x()) << when << ": right of the button's centre";
        EXPECT_TRUE(shown.sidebar->rect().contains(placed)) << when << ": wholly inside the sidebar";
    };
    expectOverChanges("3 rows at start");
    // One, two and three digits, each making the badge wider. A wider badge has to be placed anew,
    // or it would slide off the button or out of the sidebar.
    for (const int count : {4, 57, 120}) {
        std::vector<ChangeRow> rows(static_cast<std::size_t>(count));
        // Each row gets an id of its own; left as built, all of them would have the same one.
        for (int index = 0; index < count; ++index)
            rows[static_cast<std::size_t>(index)].id = "row-" + std::to_string(index);
        git->rows.set(rows);
        shown.stage.settle();
        expectOverChanges(std::to_string(count) + " rows");
    }
    // The 120 rows from the last round are still there, so the narrower and the wider sidebar,
    // either side of the 300 it started with, are tried with the widest badge.
    for (const int width : {240, 420}) {
        shown.sidebar->resize(width, 700);
        shown.stage.settle();
        expectOverChanges("width " + std::to_string(width));
    }
}

} // namespace

namespace {

class SidebarNewFiles : public GuiTest {};

// The smallest collection text that carries an id, a name and the schema, with no requests. Both
// arguments go in without escaping, so they must not contain quotes or backslashes.
std::string v21Collection(const std::string& id, const std::string& name)
{
    return R"({"info": {"_postman_id": ")" + id + R"(", "name": ")" + name
           + R"(", "schema": "https://schema.getpostman.com/json/collection/v2.1.0/collection.json"}, "item": []})";
}

void writeText(const std::filesystem::path& file, const std::string& text)
{
    std::filesystem::create_directories(file.parent_path());
    // An existing file is replaced. The stream is a temporary, closed at the end of the statement,
    // so a git command run next sees the whole text.
    std::ofstream(file) << text;
}

// A code repository of which the space shows one collection, over the real git model: a
// collection a teammate commits later comes up in the notice from the real scan; Hide sends it
// away for good, and the files stay out at the next scans.
TEST_F(SidebarNewFiles, TheScanOfferedFileShowsInTheNoticeAndHideKeepsItOut)
{
    // The home and the git pointer are declared before the stage because the stage's callbacks
    // refer to them: destroyed in reverse order, they outlast it.
    Testing::TempFolder tempHome;
    const std::filesystem::path home = tempHome.path();
    KtTest::writeGitHome(home);
    Stage stage;
    std::shared_ptr<GitModel> git;
    stage.tweak = [&](AppModel::Services& services) {
        services.makeGit = [&](AppModel& app) {
            GitModel::Options options;
            // The model's git commands run with the same home as the test's own, so both work
            // under the same settings and not those of whoever runs the tests.
            options.environment = KtTest::gitHomeEnvironment(home);
            git = GitModel::create(app, std::move(options));
            return std::make_shared<GitModelLink>(git);
        };
    };
    // The first call builds the model and with it runs makeGit, so the tweak has to be set before
    // this line. The assertion below confirms that it was used.
    stage.model();
    ASSERT_TRUE(git);
    const std::filesystem::path folder = stage.space().path;
    writeText(folder / "api/orders.json", v21Collection("orders", "Orders"));
    // A second collection is in the repository from the start but not in the space's list. It
    // tells apart files that are merely not shown from files that are new: it must not come up in
    // the notice.
    writeText(folder / "api/legacy.json", v21Collection("legacy", "Legacy"));
    writeText(folder / "src/main.c", "int main(void) { return 0; }\n");
    KtTest::homeGit(home, folder, "init -q -b main");
    KtTest::homeGit(home, folder, "add -A");
    KtTest::homeGit(home, folder, "commit -q -m Start");
    const Space space {"6f2a9c1e-4b3d-4e8f-a1c2-7d5e9b0f3a21", folder.string(), std::vector<std::string> {"api/orders.json"}};
    git->open(space);
    // Two conditions: more refreshes finished than before, and none running now. The count alone
    // could be met while a later read is still changing the lists.
    const auto readsAfter = [&](std::int64_t done) { return git->refreshesDone.get() > done && !git->reading.get(); };
    ASSERT_TRUE(Testing::waitUntil(stage, [&] { return git->state.get() == GitModel::State::ready && readsAfter(0); }));

    SidebarView sidebar(stage.context());
    sidebar.resize(300, 700);
    sidebar.show();
    stage.settle();
    EXPECT_FALSE(sidebar.newFilesNotice()->isVisible()) << "the first scan counts what is there as seen";

    writeText(folder / "api/users.json", v21Collection("users", "Users"));
    KtTest::homeGit(home, folder, "add -A");
    KtTest::homeGit(home, folder, "commit -q -m Users");
    auto done = git->refreshesDone.get();
    // The commit was made outside the application, so the model is told to look again. The wait
    // below is for the notice itself, the last thing to change.
    git->scheduleRefresh();
    ASSERT_TRUE(Testing::waitUntil(stage, [&] { return sidebar.newFilesNotice()->isVisible(); }));
    QStringList texts;
    for (auto* label : sidebar.newFilesNotice()->findChildren<QLabel*>())
        texts << label->text();
    EXPECT_TRUE(texts.contains(QStringLiteral("1 new collection in this repository"))) << texts.join(" | ").toStdString();
    // Just the file that was committed later. Its name comes from inside the collection, "Users",
    // and not from the file, which is called users.json.
    ASSERT_EQ(git->newFiles->size(), 1u);
    EXPECT_EQ(git->newFiles->front().path, "api/users.json");
    EXPECT_EQ(git->newFiles->front().name, "Users");

    auto* hide = sidebar.newFilesNotice()->findChild<QToolButton*>(QStringLiteral("git.newFiles.hide"));
    ASSERT_TRUE(hide);
    QTest::mouseClick(hide, Qt::LeftButton);
    stage.settle();
    EXPECT_FALSE(sidebar.newFilesNotice()->isVisible());
    EXPECT_TRUE(git->newFiles->empty());
    // Asked of the space and not of the git model: the hidden file has to be recorded as seen
    // there, otherwise emptying the model's list would hide it just until the next scan.
    const auto seen = space.seenFiles();
    ASSERT_TRUE(seen);
    EXPECT_TRUE(seen->contains("api/users.json"));

    // The next scan (HEAD moved again) leaves the hidden file out.
    writeText(folder / "src/main.c", "int main(void) { return 1; }\n");
    KtTest::homeGit(home, folder, "commit -q -am Code");
    // Read before the refresh is asked for. Taken afterwards, it could already include that
    // refresh, and the wait would then be for another one.
    done = git->refreshesDone.get();
    git->scheduleRefresh();
    // Waiting for the notice would prove nothing here, as it is hidden already. The test waits for
    // a finished read and then checks that the read brought nothing back.
    ASSERT_TRUE(Testing::waitUntil(stage, [&] { return readsAfter(done); }));
    stage.settle();
    EXPECT_FALSE(sidebar.newFilesNotice()->isVisible());
    EXPECT_TRUE(git->newFiles->empty());
}

} // namespace
