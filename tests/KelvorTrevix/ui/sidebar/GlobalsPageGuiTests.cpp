// The globals page of a team space whose repository keeps a globals file: the page follows the
// file as pulls and branch switches take it away and bring it back, and an edit that can't be
// written is kept and reported. A real git work tree and the real file store.
#include "../support/GuiTesting.h"

#include <KelvorTrevix/model/app/AppModel.h>
#include <KelvorTrevix/ui/shared/KeyValueEditor.h>
#include <KelvorTrevix/ui/sidebar/DetailPages.h>
#include <TrevixKit/git/GitTool.h>
#include <TrevixKit/storage/WorkspaceFiles.h>
#include <platform/CancelToken.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QTableView>

#include <filesystem>
#include <fstream>

using namespace KelvorTrevix;
using namespace KelvorTrevix::ui;
using namespace KelvorTrevix::ui::Testing;
namespace fs = std::filesystem;

namespace {

constexpr const char* globalsFile = "postman/globals/workspace.globals.yaml";
constexpr const char* globalsYAML = "values:\n  - key: region\n    value: eu\n";

class GlobalsPageGui : public GuiTest {
protected:
    Stage stage;
    fs::path top;

    void SetUp() override
    {
        auto secrets = stage.secrets();
        stage.tweak = [secrets](AppModel::Services& services) {
            services.makeFiles = [secrets](const Space& space) {
                return std::make_shared<TrevixKit::WorkspaceFiles>(space.path, space.dataFolder(), secrets, space.files);
            };
        };
        top = stage.home() / "team";
        fs::create_directories(top / "postman/globals");
        writeGlobals();
        TrevixKit::GitTool tool;
        tool.executable = *TrevixKit::GitTool::findExecutable();
        tool.run({"init", "-q"}, top, true, KelvorPlatform::CancelToken());
        const Space team = Space::addTeamSpace(top, std::vector<std::string> {globalsFile}, stage.defaults());
        stage.model().teamSpaces.set(Space::teamSpaces(stage.defaults()));
        stage.model().switchSpace(team);
        stage.settle();
        ASSERT_EQ(stage.model().space->id, team.id);
    }

    void writeGlobals() { std::ofstream(top / globalsFile) << globalsYAML; }
    // What a pull or a checkout does to the work tree, then the reread that follows it.
    void reread()
    {
        stage.model().reloadFromDisk(true);
        stage.settle();
    }
};

TEST_F(GlobalsPageGui, ThePageFollowsTheFileAsItGoesAndComesBack)
{
    EnvironmentPage page(stage.context(), "globals");
    page.resize(700, 500);
    page.show();
    stage.settle();
    KeyValueEditor* values = page.variables();
    ASSERT_EQ(stage.model().globals->values.size(), 1u);
    EXPECT_TRUE(values->isEnabled());
    EXPECT_EQ(values->model()->rowCount(), 2) << "the region row and the draft row";

    fs::remove(top / globalsFile);
    reread();
    EXPECT_FALSE(values->isEnabled()) << "an edit would have nowhere to go";
    EXPECT_EQ(values->model()->rowCount(), 1) << "no draft row while the file is missing";
    EXPECT_EQ(page.note()->text(), QStringLiteral("The repository’s globals file isn’t on this branch, or can’t be read. Its globals come back with it."));

    writeGlobals();
    reread();
    EXPECT_TRUE(values->isEnabled()) << "a page opened while the file was missing becomes editable when it is back";
    EXPECT_EQ(values->model()->rowCount(), 2);
}

TEST_F(GlobalsPageGui, APageOpenedWhileTheFileIsMissingTurnsEditableWhenItComesBack)
{
    fs::remove(top / globalsFile);
    reread();
    EnvironmentPage page(stage.context(), "globals");
    page.show();
    stage.settle();
    EXPECT_FALSE(page.variables()->isEnabled());

    writeGlobals();
    reread();
    EXPECT_TRUE(page.variables()->isEnabled());
    EXPECT_TRUE(page.note()->text().contains(QString::fromUtf8(globalsFile)));
}

TEST_F(GlobalsPageGui, AnEditLeftUnwrittenWhenTheFileGoesIsKeptAndReported)
{
    EnvironmentPage page(stage.context(), "globals");
    page.show();
    stage.settle();
    auto* rows = page.variables()->model();
    const int key = rows->columnOf(KeyValueEditor::Model::Column::key);
    ASSERT_TRUE(rows->setData(rows->index(rows->rowCount() - 1, key), QStringLiteral("zone"), Qt::EditRole));
    stage.settle();
    ASSERT_EQ(stage.model().globals->values.size(), 2u);

    // A pull takes the file away before the save pass runs.
    fs::remove(top / globalsFile);
    reread();
    stage.model().saveWorkspace(false);
    stage.settle();
    ASSERT_TRUE(stage.model().errorMessage.get());
    EXPECT_NE(stage.model().errorMessage.get()->find("globals weren’t saved"), std::string::npos) << *stage.model().errorMessage.get();
    EXPECT_TRUE(stage.model().dirtyEnvironments->contains("globals")) << "the edit waits for the next save";
    EXPECT_EQ(stage.model().globals->values.size(), 2u);
    EXPECT_FALSE(fs::exists(top / globalsFile));
}

// The page's open field hands back the rows it shows when the page goes (a pull that stops shows
// the changes instead): nothing changed, so nothing is saved, and once the pull has taken the file
// away no save is said to fail.
TEST_F(GlobalsPageGui, AFieldLeftOpenWhenThePageGoesMarksNothingToSave)
{
    QWidget window;
    auto* elsewhere = new QLineEdit(&window);
    auto* page = new EnvironmentPage(stage.context(), "globals", &window);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(elsewhere);
    layout->addWidget(page);
    window.show();
    stage.settle();
    auto* rows = page->variables()->model();
    auto* table = page->variables()->table();
    table->setFocus();
    table->setCurrentIndex(rows->index(0, rows->columnOf(KeyValueEditor::Model::Column::value)));
    stage.settle();
    ASSERT_TRUE(QApplication::focusWidget() && table->viewport()->isAncestorOf(QApplication::focusWidget())) << "the value's field is open";

    page->hide();
    stage.settle();
    EXPECT_FALSE(stage.model().dirtyEnvironments->contains("globals"));
    fs::remove(top / globalsFile);
    reread();
    stage.model().saveWorkspace(false);
    stage.settle();
    EXPECT_EQ(stage.model().errorMessage.get(), std::nullopt);
}

} // namespace
