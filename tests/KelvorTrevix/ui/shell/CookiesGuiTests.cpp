// The Cookies sheet over the real HTTP client's store, filled by Set-Cookie answers of test
// servers on two loopback addresses.
#include "SheetsFixture.h"

#include <KelvorTrevix/ui/shared/EmptyNote.h>
#include <KelvorTrevix/ui/shared/ThemeColors.h>
#include <KelvorTrevix/ui/shell/CookiesView.h>
#include <TrevixKit/execution/HTTPClient.h>
#include <tests/support/HTTPTestServer.h>

#include <QAbstractItemModel>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>

using namespace std::chrono_literals;
using namespace KelvorTrevix;
using namespace KelvorTrevix::ui;
using namespace KelvorTrevix::ui::Testing;

namespace {

// Works the Cookies sheet the way a user does, by clicks on the toolbar, the trash cells and the
// buttons, and compares what it shows with what the HTTP client holds. Tests fill the store
// through setCookies, then open the sheet and read its table back as text. The order matters: the
// sheet shows the store as it was at its last read, so a cookie set afterwards stays out of the
// table until a deletion reads the store again.
class CookiesGui : public SheetsTest {
protected:
    void SetUp() override
    {
        KtTest::HTTPTestServer::Options second;
        second.address = "127.0.0.2";
        other = std::make_unique<KtTest::HTTPTestServer>(second);
        start();
    }

    // Sends a request whose answer sets these cookies.
    void setCookies(KtTest::HTTPTestServer& server, const std::vector<std::string>& lines)
    {
        std::string query;
        // The first line goes in after "?c=" and each later one after "&c=". Encoding keeps the
        // "=" and ";" inside a cookie line from being read as part of the query.
        for (const auto& line : lines)
            query += (query.empty() ? "?c=" : "&c=") + KtTest::queryEncoded(line);
        const auto* response = send(requestTab(server.url("/set-cookie" + query)));
        // A failed ASSERT leaves only this helper; the calling test goes on with the store
        // unfilled.
        ASSERT_TRUE(response);
        EXPECT_EQ(response->statusCode, 200);
    }

    CookiesView* open()
    {
        // ASSERT can't be used in a function that returns a value, so a missing button is recorded
        // as a failure and the click skipped. Callers check the returned view themselves.
        auto* button = qobject_cast<QToolButton*>(window()->findChild<QWidget*>(QStringLiteral("toolbar.cookies")));
        EXPECT_TRUE(button);
        if (button)
            button->click();
        return sheet<CookiesView>("showsCookies");
    }

    // Every row as "domain name value path", in table order.
    static std::vector<std::string> rows(CookiesView* view)
    {
        std::vector<std::string> shown;
        // Reading the model instead of the painted cells counts rows scrolled out of sight too.
        QAbstractItemModel* items = view->table()->model();
        for (int row = 0; row < items->rowCount(); ++row) {
            std::string line;
            for (int column = 0; column < 4; ++column)
                line += (column ? " " : "") + items->index(row, column).data().toString().toStdString();
            shown.push_back(line);
        }
        return shown;
    }

    // Clicks the trash of a row.
    static void trash(CookiesView* view, int row)
    {
        QTableView* table = view->table();
        const QModelIndex index = table->model()->index(row, CookiesView::trashColumn);
        EXPECT_EQ(index.data(Qt::ToolTipRole).toString(), QStringLiteral("Delete this cookie"));
        // visualRect answers in viewport coordinates, so the click has to go to the viewport and
        // not to the table around it.
        QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, table->visualRect(index).center());
    }

    KtTest::HTTPTestServer server;
    // Built in SetUp because its options must be filled in first.
    std::unique_ptr<KtTest::HTTPTestServer> other;
};

} // namespace

TEST_F(CookiesGui, AnEmptyStoreShowsTheNoteAndDeleteAllOff)
{
    CookiesView* view = open();
    ASSERT_TRUE(view);
    EXPECT_EQ(view->width(), 640);
    EXPECT_TRUE(view->emptyNote()->isVisible());
    EXPECT_FALSE(view->table()->isVisible());
    EXPECT_EQ(view->emptyNote()->titleLabel()->text(), QStringLiteral("No cookies yet"));
    EXPECT_FALSE(view->deleteAllButton()->isEnabled());
    // Off, it greys like any button rather than staying red.
    EXPECT_NE(view->deleteAllButton()->palette().color(QPalette::Disabled, QPalette::ButtonText),
              shadeColor(KelvorDesign::Shade::red, view->palette()));
    view->doneButton()->click();
    ASSERT_TRUE(sheetClosed());
    EXPECT_FALSE(model().showsCookies.get());
}

TEST_F(CookiesGui, RowsGoDomainByDomainAndATrashRemovesOnePathOnly)
{
    setCookies(*other, {"zeta=9; Path=/"});
    // curl's cookie engine matches names without regard to case at one domain and path, so
    // the two names that differ in case live on two paths.
    setCookies(server, {"sid=lower; Path=/x", "Sid=upper; Path=/", "theme=light; Path=/a", "theme=dark; Path=/b"});
    CookiesView* view = open();
    ASSERT_TRUE(view);
    ASSERT_TRUE(view->table()->isVisible());
    // Rows are ordered by domain, then name, then path, whatever the order of arrival: zeta was
    // set first but comes last, "Sid" precedes "sid" because capitals sort first, and theme at /a
    // precedes /b.
    const std::vector<std::string> expected {"127.0.0.1 Sid upper /", "127.0.0.1 sid lower /x", "127.0.0.1 theme light /a",
                                             "127.0.0.1 theme dark /b", "127.0.0.2 zeta 9 /"};
    EXPECT_EQ(rows(view), expected);
    EXPECT_TRUE(view->deleteAllButton()->isEnabled());

    // A cookie set while the sheet is open waits for the next read.
    setCookies(server, {"late=1; Path=/"});
    EXPECT_EQ(rows(view), expected);

    // Row 2 of the list on screen is theme at /a. The store already holds late, which would make
    // sid the third row of a fresh read, so the deletion has to go by the cookie shown and not by
    // its position.
    trash(view, 2);
    stage.settle();
    const std::vector<std::string> after {"127.0.0.1 Sid upper /", "127.0.0.1 late 1 /", "127.0.0.1 sid lower /x",
                                          "127.0.0.1 theme dark /b", "127.0.0.2 zeta 9 /"};
    EXPECT_EQ(rows(view), after) << "only /a went; the deletion read the store again";

    // The store itself lost exactly that cookie.
    int themes = 0;
    for (const auto& cookie : model().client()->cookies()) {
        if (cookie.name == "theme") {
            ++themes;
            EXPECT_EQ(cookie.path, "/b");
        }
    }
    // Two would mean that nothing was deleted, none that the path was ignored.
    EXPECT_EQ(themes, 1);
}

TEST_F(CookiesGui, DeleteAllStaysRedAcrossASwitchToDark)
{
    setCookies(server, {"sid=1; Path=/"});
    CookiesView* view = open();
    ASSERT_TRUE(view);
    // QColor compares the colour spec as well as the channels, so both sides are converted to RGB.
    const auto shown = [&] { return view->deleteAllButton()->palette().color(QPalette::Active, QPalette::ButtonText).toRgb(); };
    // Both palettes are read at each call, so the expected red follows the theme.
    const auto red = [&] {
        const QPalette palette = view->palette();
        return inkOnWash(shadeColor(KelvorDesign::Shade::red, palette), view->deleteAllButton()->palette().color(QPalette::Button).lighter(125), palette)
            .toRgb();
    };
    // The application palette is shared by the whole process, so it is kept here and put back at
    // the end.
    const QPalette light = QApplication::palette();
    const QColor lightRed = shown();
    ASSERT_EQ(lightRed, red());
    QApplication::setPalette(stagePalette(Appearance::dark));
    stage.settle();
    // The colour must have moved with the theme, and the next check shows that it landed on the
    // dark theme's red.
    EXPECT_NE(shown(), lightRed);
    EXPECT_EQ(shown(), red());
    QApplication::setPalette(light);
}

TEST_F(CookiesGui, DeleteAllEmptiesTheStoreAndTheNextSendCarriesNoCookie)
{
    setCookies(server, {"sid=1; Path=/"});
    setCookies(*other, {"sid=2; Path=/"});
    // Shows that the cookie is sent at first; without this, its absence later would prove nothing.
    const std::string before = bodyOf(send(requestTab(server.url("/echo"))));
    ASSERT_NE(before.find("sid=1"), std::string::npos) << before;

    CookiesView* view = open();
    ASSERT_TRUE(view);
    view->deleteAllButton()->click();
    stage.settle();
    EXPECT_TRUE(view->cookies().empty());
    EXPECT_TRUE(view->emptyNote()->isVisible());
    EXPECT_FALSE(view->deleteAllButton()->isEnabled());
    EXPECT_EQ(presenter().current(), view) << "the sheet stays open";
    view->doneButton()->click();
    ASSERT_TRUE(sheetClosed());

    for (auto* peer : {&server, other.get()}) {
        const std::string echoed = bodyOf(send(requestTab(peer->url("/echo"))));
        // An empty body would pass the search below without showing anything.
        ASSERT_FALSE(echoed.empty());
        EXPECT_EQ(echoed.find("sid="), std::string::npos) << echoed;
    }
    EXPECT_TRUE(model().client()->cookies().empty());
}
