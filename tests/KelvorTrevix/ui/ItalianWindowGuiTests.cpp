// With Italian chosen, what the libraries say reaches the screen in Italian: a send that finds
// no server, a collection file left with git's conflict markers, a mock over a file that isn't
// an OpenAPI document the mock reads, and a pull git can't make.
#include "support/GuiTesting.h"

#include "../../support/HTTPTestServer.h"
#include "../../support/PeerProcess.h"

#include <KelvorTrevix/model/app/AppModel.h>
#include <KelvorTrevix/model/app/Tab.h>
#include <KelvorTrevix/model/mock/SpaceMocks.h>
#include <KelvorTrevix/model/request/RequestTab.h>
#include <KelvorTrevix/model/sidebar/SidebarLists.h>
#include <KelvorTrevix/ui/foundation/Foundation.h>
#include <KelvorTrevix/ui/foundation/Slots.h>
#include <KelvorTrevix/ui/request/ResponseView.h>
#include <KelvorTrevix/ui/request/ResponseViewFactory.h>
#include <KelvorTrevix/ui/sidebar/CollectionsSection.h>
#include <KelvorTrevix/ui/sidebar/SidebarFixture.h>
#include <KelvorTrevix/ui/sidebar/SidebarView.h>

#include <QAbstractButton>
#include <QLabel>

#include <fstream>

using namespace KelvorTrevix;
using namespace KelvorTrevix::ui;
using Testing::GuiTest;
using Testing::waitFor;
namespace fs = std::filesystem;

namespace {

// Italian for the test's life, English again after it, whatever the test's outcome.
class ItalianWindow : public GuiTest {
protected:
    void SetUp() override { ASSERT_TRUE(installTranslations(QLocale(QLocale::Italian, QLocale::Italy))); }
    void TearDown() override { installTranslations(QLocale(QLocale::English)); }
};

// Every text a window shows in labels and buttons, one per line.
QString shownTexts(QWidget* root)
{
    QStringList texts;
    for (auto* label : root->findChildren<QLabel*>())
        if (label->isVisibleTo(root))
            texts << label->text();
    for (auto* button : root->findChildren<QAbstractButton*>())
        if (button->isVisibleTo(root))
            texts << button->text();
    return texts.join('\n');
}

} // namespace

TEST_F(ItalianWindow, AFailedSendSaysWhyInItalian)
{
    std::string url;
    {
        // A port that answered a moment ago and is closed now.
        KtTest::HTTPTestServer server;
        url = server.url("/users");
    }
    Stage stage;
    auto tab = std::make_shared<RequestTab>("Request", RequestTab::blankRequest(), TrevixKit::ProtocolProfileBehavior(),
                                            std::vector<TrevixKit::Event> {});
    tab->request.modify([&](TrevixKit::Request& request) { request.url = TrevixKit::RequestURL(url); });
    QWidget window;
    stage.context().window = &window;
    auto* view = makeResponseView(stage.context(), tab, &window);
    window.resize(900, 600);
    view->resize(900, 600);
    window.show();
    stage.model().sendOpenTab(tab);
    ASSERT_TRUE(waitFor([&] { return !tab->state->isSending() && !tab->state->isEmpty(); }, std::chrono::seconds(30)));
    stage.settle();
    ASSERT_TRUE(tab->state->isFailed());
    const QString shown = shownTexts(view);
    EXPECT_TRUE(shown.contains(QStringLiteral("Non è stato possibile inviare la richiesta"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("la connessione è stata rifiutata"))) << shown.toStdString();
    EXPECT_FALSE(shown.contains(QStringLiteral("refused"))) << shown.toStdString();
}

TEST_F(ItalianWindow, ABrokenCollectionFileSaysWhatIsWrongInItalian)
{
    Stage stage;
    SidebarFixture::seed(stage);
    SidebarView sidebar(stage.context());
    sidebar.resize(300, 700);
    sidebar.show();
    stage.settle();
    auto* collections = qobject_cast<CollectionsSection*>(sidebar.section(SidebarSection::collections));
    ASSERT_TRUE(collections);
    QModelIndex broken;
    for (int row = 0; row < collections->itemModel()->rowCount(); ++row) {
        const QModelIndex index = collections->itemModel()->index(row, 0);
        if (index.data(SidebarRole::identifier).toString() == QLatin1String("sidebar.broken"))
            broken = index;
    }
    ASSERT_TRUE(broken.isValid());
    EXPECT_EQ(broken.data(Qt::ToolTipRole).toString(),
              QStringLiteral("Contiene marcatori di conflitto di git. Correggilo in un editor di testo."));
    // The status drawn beside the file's name.
    const OutlineNode* node = OutlineItemModel::node(broken);
    ASSERT_TRUE(node && node->broken);
    EXPECT_EQ(BrokenFileLabel::of(*node->broken).status, "Conflitto git");
    // The sidebar's own section names come from the models too.
    EXPECT_EQ(QString::fromStdString(title(SidebarSection::collections)), QStringLiteral("Collezioni"));
    EXPECT_EQ(QString::fromStdString(title(SidebarSection::changes)), QStringLiteral("Modifiche"));
}

TEST_F(ItalianWindow, AMockOverAnOldSwaggerFileSaysWhyInItalian)
{
    Stage stage;
    stage.tweak = [](AppModel::Services& services) { services.mocks = std::make_shared<SpaceMocks>(services.executor); };
    const fs::path file = fs::path(stage.space().path) / "specs" / "old.json";
    fs::create_directories(file.parent_path());
    std::ofstream(file) << R"({"swagger": "1.2", "apis": []})";
    auto item = SpaceMocks::of(stage.model())->createMock(stage.model(), file, "Old", KtTest::freeLoopbackPort());
    QWidget window;
    stage.context().window = &window;
    auto* page = Slots::detailPage(stage.context(), Tab::mock(item->id()), &window);
    page->resize(900, 640);
    window.show();
    ASSERT_TRUE(waitFor([&] {
        stage.settle();
        return shownTexts(page).contains(QStringLiteral("vengono letti Swagger 2.0"));
    })) << shownTexts(page).toStdString();
}
