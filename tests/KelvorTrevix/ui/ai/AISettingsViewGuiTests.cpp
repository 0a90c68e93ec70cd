// The AI settings pane over a real application model on a temporary home: its sections, the
// AI apps' settings files, copying, the grants and the problems.
#include "../support/GuiTesting.h"

#include <KelvorTrevix/model/ai/AILinkServer.h>
#include <KelvorTrevix/model/app/AppModel.h>
#include <KelvorTrevix/ui/ai/AISettingsView.h>
#include <KelvorTrevix/ui/foundation/Slots.h>
#include <KelvorTrevix/ui/shared/ThemeColors.h>
#include <TrevixKit/model/VariableEnvironment.h>
#include <platform/IoRuntime.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <cstdlib>
#include <fstream>
#include <sstream>

using namespace std::chrono_literals;
using namespace KelvorTrevix;
using namespace KelvorTrevix::ui;
using Testing::waitFor;
namespace fs = std::filesystem;

namespace {

// Each test drives the real view with clicks and reads the result back from widgets by object
// name, from the model, or from files under the stage's home. What a test does before make() is
// the state the view is built on; changes after it must pass through refreshed() or stage.settle()
// before the widgets are checked.
class AISettingsViewGui : public Testing::GuiTest {
protected:
    // The Codex tests look for config.toml under the stage's .codex folder. A CODEX_HOME inherited
    // from the developer's shell could point somewhere else.
    void SetUp() override { ::unsetenv("CODEX_HOME"); }
    AppModel& model() { return stage.model(); }
    // The program path goes into the model before the view is built, and the installation check is
    // replaced before the view is shown, so the first awaited refresh already sees both. The
    // answer is captured by value and stays fixed until a test assigns another function.
    AISettingsView& make(bool installed)
    {
        model().bridgeProgram = "/usr/libexec/kelvortrevix/kelvortrevix-mcp";
        view = std::make_unique<AISettingsView>(model());
        view->pane().installed = [installed] { return installed; };
        view->show();
        refreshed();
        return *view;
    }
    // Call this after a click that reads or writes a settings file: it polls until the pane
    // reports its refresh done, then lets the stage settle. ASSERT_TRUE needs a void function, and
    // on a timeout it leaves this helper alone, so the calling test carries on with the failure
    // recorded.
    void refreshed()
    {
        ASSERT_TRUE(waitFor([&] { return view->pane().refreshed(); }));
        stage.settle();
    }
    // Searches the whole widget tree below the view and gives null when no descendant has both the
    // name and the type. label() and usable() handle that null; a direct dereference relies on the
    // widget being there.
    template<class T = QWidget>
    T* find(const QString& name) const
    {
        return view->findChild<T*>(name);
    }
    QString label(const QString& name) const
    {
        auto* found = find<QLabel>(name);
        return found ? found->text() : QStringLiteral("<none>");
    }
    // Qt counts a widget as hidden or disabled when an ancestor is, so this also covers the state
    // of the section around it.
    bool usable(const QString& name) const
    {
        auto* widget = find(name);
        return widget && widget->isVisible() && widget->isEnabled();
    }
    // A missing file reads as an empty string. A check that some text is absent therefore needs a
    // second one that other text is present, as in the Codex removal below.
    static std::string read(const fs::path& file)
    {
        std::ifstream in(file);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // The stage is declared before the view because members are destroyed in reverse order: the
    // view goes first, while the model it was given still exists.
    Stage stage;
    std::unique_ptr<AISettingsView> view;
};

} // namespace

TEST_F(AISettingsViewGui, SectionsFollowAccessAndInstallation)
{
    AISettingsView& pane = make(false);
    // Off: the footer, and only the switch usable.
    EXPECT_FALSE(find<QCheckBox>("settings.aiAccess")->isChecked());
    EXPECT_EQ(label("settings.aiOffFooter"), "While this is off, an AI app only gets a message that says where to turn it on.");
    EXPECT_TRUE(find("settings.aiOffFooter")->isVisible());
    EXPECT_FALSE(find("settings.aiCapabilities")->isEnabled());
    EXPECT_FALSE(find("settings.aiConnect")->isEnabled());
    EXPECT_FALSE(find("settings.aiAllowed")->isEnabled());

    // On from the build tree: the install warning, and section 3 still disabled, copy too.
    QTest::mouseClick(find<QCheckBox>("settings.aiAccess"), Qt::LeftButton, {}, QPoint(8, 8));
    EXPECT_TRUE(model().aiAccess());
    stage.settle();
    EXPECT_FALSE(find("settings.aiOffFooter")->isVisible());
    EXPECT_TRUE(find("settings.aiCapabilities")->isEnabled());
    EXPECT_TRUE(find("settings.aiAllowed")->isEnabled());
    EXPECT_TRUE(find("settings.notInApplications")->isVisible());
    EXPECT_FALSE(find("settings.aiConnect")->isEnabled());
    EXPECT_FALSE(find<QPushButton>("settings.copy.code")->isEnabled());

    // Installed: section 3 can be used, and the warning is gone.
    pane.pane().installed = [] { return true; };
    // Assigning the function above is no event the pane can notice. Turning access off and on
    // gives it a change to respond to.
    model().setAIAccess(false);
    model().setAIAccess(true);
    stage.settle();
    EXPECT_FALSE(find("settings.notInApplications")->isVisible());
    EXPECT_TRUE(usable("settings.copy.code"));
    EXPECT_TRUE(usable("settings.addCodex"));
}

TEST_F(AISettingsViewGui, AddsAndRemovesTheEntriesOfCodexAndClaudeDesktop)
{
    model().setAIAccess(true);
    make(true);
    // Gathers the text of labels by content, hidden ones included, for messages checked without an
    // object name. contains() on the list compares whole strings, so a message must match in full.
    const auto labels = [&] {
        QStringList all;
        for (auto* l : view->findChildren<QLabel*>())
            all << l->text();
        return all;
    };
    const fs::path codex = stage.home() / ".codex/config.toml";
    EXPECT_EQ(find<QPushButton>("settings.addCodex")->text(), "Add to Codex");
    QTest::mouseClick(find<QPushButton>("settings.addCodex"), Qt::LeftButton);
    refreshed();
    EXPECT_TRUE(label("settings.aiSetupProblem").isEmpty());
    EXPECT_TRUE(labels().contains("Added to ~/.codex/config.toml. The Codex app, CLI and editor extension all read it."));
    EXPECT_FALSE(find("settings.addCodex")->isVisible());
    EXPECT_NE(read(codex).find("command = \"/usr/libexec/kelvortrevix/kelvortrevix-mcp\""), std::string::npos) << read(codex);
    // Remove takes out only our entry.
    {
        // Appending keeps our entry beside the foreign one, so the removal has something to spare.
        // The temporary stream closes at the end of the statement, which puts the text on disk
        // before the click.
        std::ofstream(codex, std::ios::app) << "\n[mcp_servers.other]\ncommand = \"/bin/other\"\n";
    }
    QTest::mouseClick(find<QPushButton>("settings.addCodex.remove"), Qt::LeftButton);
    refreshed();
    EXPECT_EQ(read(codex).find("kelvortrevix"), std::string::npos) << read(codex);
    EXPECT_NE(read(codex).find("[mcp_servers.other]"), std::string::npos);
    EXPECT_TRUE(find("settings.addCodex")->isVisible());

    // Claude Desktop: not installed until its folder exists and the application is active again.
    EXPECT_FALSE(find("settings.addClaudeDesktop")->isVisible());
    EXPECT_FALSE(find("settings.addClaudeDesktop.remove")->isVisible());
    EXPECT_TRUE(labels().contains("Claude Desktop isn\u2019t installed on this computer."));
    fs::create_directories(stage.home() / ".config/Claude");
    // Creating the folder changes nothing on screen by itself. The signal is emitted by hand to
    // act as the user coming back to the application, which makes the pane look again.
    Q_EMIT qGuiApp->applicationStateChanged(Qt::ApplicationActive);
    refreshed();
    ASSERT_TRUE(find("settings.addClaudeDesktop")->isVisible());
    EXPECT_EQ(find<QPushButton>("settings.addClaudeDesktop")->text(), "Add to Claude Desktop");
    QTest::mouseClick(find<QPushButton>("settings.addClaudeDesktop"), Qt::LeftButton);
    refreshed();
    EXPECT_NE(read(stage.home() / ".config/Claude/claude_desktop_config.json").find("/usr/libexec/kelvortrevix/kelvortrevix-mcp"),
              std::string::npos);
    EXPECT_TRUE(find("settings.addClaudeDesktop.remove")->isVisible());
    EXPECT_TRUE(labels().contains("Added to its settings file. Quit and reopen Claude Desktop to use it."));

    // Another copy's entry: Update, then Added.
    {
        // Opening without append replaces the file. The entry keeps our name but its command is
        // /opt/old/kelvortrevix-mcp, not the /usr/libexec path set in make(), and that difference
        // turns Add into Update.
        std::ofstream(stage.home() / ".config/Claude/claude_desktop_config.json")
            << R"({"mcpServers":{"kelvortrevix":{"command":"/opt/old/kelvortrevix-mcp"}}})";
    }
    Q_EMIT qGuiApp->applicationStateChanged(Qt::ApplicationActive);
    refreshed();
    EXPECT_EQ(find<QPushButton>("settings.addClaudeDesktop")->text(), "Update Claude Desktop");
    QTest::mouseClick(find<QPushButton>("settings.addClaudeDesktop"), Qt::LeftButton);
    refreshed();
    EXPECT_TRUE(find("settings.addClaudeDesktop.remove")->isVisible());
}

TEST_F(AISettingsViewGui, AFileTheModelRefusesShowsItsTextAndLeavesTheButtons)
{
    model().setAIAccess(true);
    const fs::path codex = stage.home() / ".codex/config.toml";
    fs::create_directories(codex.parent_path());
    // Broken TOML on purpose: the table header has no closing bracket and the command has no
    // value. It is written before make(), so the first refresh already meets it.
    std::ofstream(codex) << "[mcp_servers.kelvortrevix\ncommand = ";
    make(true);
    const QString before = find<QPushButton>("settings.addCodex")->text();
    QTest::mouseClick(find<QPushButton>("settings.addCodex"), Qt::LeftButton);
    refreshed();
    EXPECT_TRUE(find("settings.aiSetupProblem")->isVisible());
    EXPECT_TRUE(label("settings.aiSetupProblem").contains("config.toml")) << label("settings.aiSetupProblem").toStdString();
    EXPECT_EQ(find<QPushButton>("settings.addCodex")->text(), before);
    // The refused file must stay exactly as it was, since it may hold the user's own unfinished
    // edits.
    EXPECT_EQ(read(codex), "[mcp_servers.kelvortrevix\ncommand = ");
    fs::remove(codex);
    QTest::mouseClick(find<QPushButton>("settings.addCodex"), Qt::LeftButton);
    refreshed();
    EXPECT_FALSE(find("settings.aiSetupProblem")->isVisible());

    // The link's problem shows under the switch, in orange.
    model().aiProblem.set("Another copy of KelvorTrevix already answers the AI apps. Quit it, then turn this off and on again.");
    stage.settle();
    EXPECT_TRUE(find("settings.aiProblem")->isVisible());
    EXPECT_EQ(label("settings.aiProblem"),
              "Another copy of KelvorTrevix already answers the AI apps. Quit it, then turn this off and on again.");
    EXPECT_EQ(find<QLabel>("settings.aiProblem")->palette().color(QPalette::WindowText),
              shadeColor(KelvorDesign::Shade::orange, QApplication::palette()));
    // The orange follows a change to the dark desktop.
    const QPalette light = QApplication::palette();
    QApplication::setPalette(stagePalette(Appearance::dark));
    const QColor darkOrange = shadeColor(KelvorDesign::Shade::orange, stagePalette(Appearance::dark));
    // Were the two shades equal, the next check would pass even if the label had kept its old
    // colour.
    ASSERT_NE(darkOrange, shadeColor(KelvorDesign::Shade::orange, light));
    EXPECT_EQ(find<QLabel>("settings.aiProblem")->palette().color(QPalette::WindowText), darkOrange);
    // The palette belongs to the whole application, so the light one is put back for later tests
    // in this process.
    QApplication::setPalette(light);
}

TEST_F(AISettingsViewGui, CopyPutsTheSnippetOnTheClipboardAndMarksOnlyItsButton)
{
    model().setAIAccess(true);
    make(true);
    QTest::mouseClick(find<QPushButton>("settings.copy.code"), Qt::LeftButton);
    // The expected text comes from the pane's own entry, so this checks which snippet the button
    // copies, not its wording.
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), view->pane().entry().claudeCodeCommand());
    stage.settle();
    EXPECT_EQ(find<QPushButton>("settings.copy.code")->text(), "Copied");
    QTest::mouseClick(find<QPushButton>("settings.copy.json"), Qt::LeftButton);
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), view->pane().entry().mcpJSON());
    stage.settle();
    // The second copy takes the mark from the first button; the codex button was never pressed and
    // must not have changed.
    EXPECT_EQ(find<QPushButton>("settings.copy.code")->text(), "Copy");
    EXPECT_EQ(find<QPushButton>("settings.copy.codex")->text(), "Copy");
    EXPECT_EQ(find<QPushButton>("settings.copy.json")->text(), "Copied");
}

TEST_F(AISettingsViewGui, GrantsListSortedAndRevokeRemovesItsOwnRow)
{
    model().setAIAccess(true);
    make(true);
    EXPECT_EQ(label("settings.aiNoGrants"),
              "Nothing yet. When you choose Allow Until Quit, the request shows here until you quit KelvorTrevix.");
    // Given out of order, to be shown by name and then by environment. Both Alpha grants share
    // "i1" and differ in "e2" and "e1", so a revoke that matched on "i1" alone would remove two
    // rows.
    model().aiAllowed.set({{"s", "e3", "i2", "Beta", "Staging"}, {"s", "e2", "i1", "Alpha", "Production"}, {"s", "e1", "i1", "Alpha", "Dev"}});
    stage.settle();
    const auto rows = [&] {
        QStringList shown;
        for (auto* row : view->findChildren<QWidget*>(QStringLiteral("settings.grant")))
            shown << row->findChild<QLabel*>(QStringLiteral("settings.grant.name"))->text() + " in "
                         + row->findChild<QLabel*>(QStringLiteral("settings.grant.environment"))->text();
        return shown;
    };
    EXPECT_EQ(rows(), (QStringList {"Alpha in Dev", "Alpha in Production", "Beta in Staging"}));
    // Index 1 is "Alpha in Production" in the sorted list.
    QTest::mouseClick(view->findChildren<QWidget*>(QStringLiteral("settings.grant"))[1]->findChild<QPushButton*>(), Qt::LeftButton);
    stage.settle();
    EXPECT_EQ(rows(), (QStringList {"Alpha in Dev", "Beta in Staging"}));
    // The grant must leave the model too, not just the view.
    EXPECT_EQ(model().aiAllowed->size(), 2u);
}

TEST_F(AISettingsViewGui, SentenceNamesSpaceAndEnvironmentAsText)
{
    // The name holds markup because the sentence itself uses bold tags: unescaped, it would be
    // shown in italics and not as typed.
    stage.seedEnvironment(TrevixKit::VariableEnvironment("<i>Dev</i>", {}, "env-dev", "environment"));
    model().setAIAccess(true);
    make(true);
    EXPECT_TRUE(label("settings.aiSentence").contains("<b>Personal</b> · <b>No Environment</b>")) << label("settings.aiSentence").toStdString();
    model().setActiveEnvironmentID("env-dev");
    stage.settle();
    EXPECT_TRUE(label("settings.aiSentence").contains("<b>&lt;i&gt;Dev&lt;/i&gt;</b>.")) << label("settings.aiSentence").toStdString();
}

TEST_F(AISettingsViewGui, IsTheSettingsTabAi)
{
    ASSERT_TRUE(Slots::hasSettingsTab("ai"));
    QWidget parent;
    QWidget* tab = Slots::settingsTab(stage.context(), "ai", &parent);
    // The cast also gives null for a null tab, so this covers both a missing widget and one of the
    // wrong type.
    EXPECT_TRUE(dynamic_cast<AISettingsView*>(tab));
}

TEST_F(AISettingsViewGui, AnotherCopyAnsweringTheLinkShowsTheModelsTextInOrange)
{
    // Another process already answers at the link's socket.
    KelvorPlatform::IoRuntime runtime {1};
    const std::string socket = (stage.home() / ".local/share/com.kelvor.kelvortrevix/mcp.sock").string();
    auto other = std::make_shared<AILinkServer>(runtime.context(), socket);
    // The other server must take the socket first; no returned problem means it now answers there.
    ASSERT_EQ(other->update(true, true), std::nullopt);
    auto ours = std::make_shared<AILinkServer>(runtime.context(), socket);
    // Set before the first call to model(), so that the model is given this link.
    stage.tweak = [ours](AppModel::Services& services) { services.ai = ours; };
    model().terms()->isAccepted = true;
    make(true);
    EXPECT_FALSE(find("settings.aiProblem")->isVisible());
    // A click goes to the widget's centre by default, which can miss the box and its text in a
    // wide row; this point lies near the left edge.
    QTest::mouseClick(find<QCheckBox>("settings.aiAccess"), Qt::LeftButton, {}, QPoint(8, 8));
    stage.settle();
    EXPECT_TRUE(find<QCheckBox>("settings.aiAccess")->isChecked());   // the switch stays as set
    EXPECT_TRUE(find("settings.aiProblem")->isVisible());
    EXPECT_EQ(label("settings.aiProblem"),
              "Another copy of KelvorTrevix already answers the AI apps. Quit it, then turn this off and on again.");
    EXPECT_EQ(find<QLabel>("settings.aiProblem")->palette().color(QPalette::WindowText),
              shadeColor(KelvorDesign::Shade::orange, QApplication::palette()));
    // The tweak's captured pointer keeps this link alive beyond the function, while the runtime is
    // local. Both links are therefore stopped here, before the runtime whose context they use.
    ours->stop();
    other->stop();
    runtime.stop();
}
