// The settings window opened through the shell over a real application model on temporary
// folders: the General pane's sections and stored settings, the language choice with its
// relaunch row (a real WebSocket connection open meanwhile), Relaunch Now through the quit
// coordinator, Clear History after a real send, the stored tab, and the AI tab at work.
#include "../support/GuiTesting.h"

#include <KelvorTrevix/model/ai/AILinkServer.h>
#include <KelvorTrevix/model/app/AppModel.h>
#include <KelvorTrevix/model/app/TermsAcceptance.h>
#include <KelvorTrevix/model/connection/ConnectionTab.h>
#include <KelvorTrevix/model/request/RequestTab.h>
#include <KelvorTrevix/model/shell/ShellTexts.h>
#include <KelvorTrevix/ui/ai/AISettingsView.h>
#include <KelvorTrevix/ui/shared/ThemeColors.h>
#include <KelvorTrevix/ui/shell/SettingsWindow.h>
#include <KelvorTrevix/ui/shell/Shell.h>
#include <KelvorTrevix/ui/shell/ShellMenus.h>
#include <TrevixKit/connections/ConnectionSession.h>
#include <platform/IoRuntime.h>
#include <platform/UserDefaults.h>
#include <tests/support/HTTPTestServer.h>
#include <tests/support/PeerProcess.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <cstdlib>
#include <fstream>

using namespace std::chrono_literals;
using namespace KelvorTrevix;
using namespace KelvorTrevix::ui;
namespace fs = std::filesystem;

namespace {

// A shell over a model whose terms are accepted, with its relaunch and exit recorded.
class SettingsGui : public Testing::GuiTest {
protected:
    // Codex takes its folder from CODEX_HOME when that is set. Without this, a value from the
    // environment of whoever runs the tests could lead the AI tab away from .codex in the stage's
    // home, where its test reads the file.
    void SetUp() override { ::unsetenv("CODEX_HOME"); }

    // Builds the model and the shell over the stage. A test that needs other services sets tweak
    // before calling this, and a setting to be read at start or when the window opens goes into
    // the stage's defaults beforehand.
    void start()
    {
        terms = std::make_shared<TermsAcceptance>(stage.defaults());
        terms->isAccepted = true;
        AppModel::Services services {stage.executor(), stage.defaults()};
        // The last moment to change the services, as they are moved into the model just below.
        // Tests that need no change leave the function empty.
        if (tweak)
            tweak(services);
        model = std::make_unique<AppModel>(std::move(services), stage.space(), stage.files(), terms);
        Shell::Options options;
        options.shortVersion = "1.2";
        options.build = "34";
        // The language the shell takes as running. It makes Italian a change that needs a relaunch
        // and English a choice that needs none.
        options.runningLocalization = "en";
        // Exit and relaunch are only recorded, or a quit under test would end the test process
        // itself.
        options.exit = [this](int status) { exits.push_back(status); };
        options.relaunch = [this] { ++relaunches; };
        // Returning true tells the shell that the page was opened, though no browser is started.
        options.openURL = [this](const std::string& url) {
            opened.push_back(url);
            return true;
        };
        shell = std::make_unique<Shell>(*model, stage.defaults(), std::move(options));
        shell->start();
        stage.settle();
    }

    void TearDown() override
    {
        // The shell was built on a reference to the model, so it goes first. Settling afterwards
        // lets work that was still queued run while the stage exists.
        shell.reset();
        model.reset();
        stage.settle();
    }

    // Ctrl+, : the menus' Settings command.
    SettingsWindow& openSettings()
    {
        QAction* command = shell->menus().action(MenuCommand::settings);
        EXPECT_NE(command, nullptr);
        // The shortcut is only compared; the command is then triggered directly, so the test
        // doesn't depend on which window has the keyboard focus.
        EXPECT_EQ(command->shortcut(), QKeySequence(QStringLiteral("Ctrl+,")));
        command->trigger();
        stage.settle();
        SettingsWindow* window = findSettings();
        EXPECT_NE(window, nullptr);
        return *window;
    }

    // Returns the settings window only while it is visible, so a window that was closed but still
    // exists is not mistaken for an open one. Gives null when there is none.
    static SettingsWindow* findSettings()
    {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* settings = dynamic_cast<SettingsWindow*>(widget); settings && settings->isVisible())
                return settings;
        return nullptr;
    }

    // Finds a descendant at any depth by its object name, and gives null when the name is absent
    // or the widget has another type. The default type lets a test reach a row or section without
    // naming its class.
    template<class T = QWidget>
    static T* find(QWidget* root, const char* name)
    {
        return root->findChild<T*>(QLatin1String(name));
    }

    static QString label(QWidget* root, const char* name)
    {
        auto* found = find<QLabel>(root, name);
        return found ? found->text() : QStringLiteral("<none>");
    }

    // Declared first and so destroyed last: the model and the shell below use its defaults, files
    // and executor.
    Stage stage;
    std::function<void(AppModel::Services&)> tweak;
    std::shared_ptr<TermsAcceptance> terms;
    std::unique_ptr<AppModel> model;
    std::unique_ptr<Shell> shell;
    std::vector<int> exits;
    int relaunches = 0;
    std::vector<std::string> opened;
};

// The npm ws server of tests/peers on a free loopback port.
struct WebSocketPeer {
    // Set before the constructor body runs, so the server's argument, the wait and url() all use
    // the same port.
    unsigned short port = KtTest::freeLoopbackPort();
    std::unique_ptr<KtTest::PeerProcess> process;
    WebSocketPeer()
    {
        process = std::make_unique<KtTest::PeerProcess>(
            std::vector<std::string> {"node", std::string(KT_SOURCE_DIR) + "/tests/peers/ws-server.js", std::to_string(port)});
        // Returns once the server can be reached, so a test may connect at once. A constructor
        // can't use ASSERT, so a failed start is thrown, which GoogleTest reports as a failure of
        // the test.
        if (!process->waitForPort(port))
            throw std::runtime_error("the ws server did not start");
    }
    std::string url(const std::string& path) const { return "ws://127.0.0.1:" + std::to_string(port) + path; }
};

} // namespace

// Reads the General pane from top to bottom, then changes its controls and looks in the stage's
// defaults straight away, with no Apply step and no closing of the window in between.
TEST_F(SettingsGui, CtrlCommaOpensGeneralWithFiveSectionsAndItsSettingsAreStoredAtOnce)
{
    start();
    SettingsWindow& window = openSettings();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Settings"));
    ASSERT_NE(window.tabs(), nullptr);
    EXPECT_EQ(window.tabs()->currentWidget(), window.general());
    EXPECT_EQ(window.tabs()->tabText(0), QStringLiteral("General"));
    EXPECT_EQ(window.tabs()->tabText(1), QStringLiteral("AI"));

    // This build has no update feed: Language, Requests, History, Data, Application.
    QStringList sections;
    // Sections are known by the prefix of their object names. It is 17 characters long, so
    // "settings.section.history" leaves "history". The comparison below takes the order into
    // account as well as the names.
    for (QWidget* child : window.general()->findChildren<QWidget*>())
        if (child->objectName().startsWith(QStringLiteral("settings.section.")))
            sections << child->objectName().mid(17);
    EXPECT_EQ(sections, (QStringList {"language", "requests", "history", "data", "application"}));
    // No footer about the system's own language setting.
    for (auto* footer : window.general()->findChildren<QLabel*>(QStringLiteral("settings.footer")))
        EXPECT_FALSE(footer->text().contains(QStringLiteral("System Settings"))) << footer->text().toStdString();

    auto* language = find<QComboBox>(&window, "settings.language");
    ASSERT_NE(language, nullptr);
    // These positions are relied on by the tests below, which choose a language by index: 1 is
    // English and 2 is Italiano.
    EXPECT_EQ(language->itemText(0), QStringLiteral("Same as Linux"));
    EXPECT_EQ(language->itemText(1), QStringLiteral("English"));
    EXPECT_EQ(language->itemText(2), QStringLiteral("Italiano"));
    EXPECT_EQ(label(&window, "settings.version"), QStringLiteral("1.2 (34)"));
    EXPECT_EQ(label(&window, "settings.spaceTitle"), QStringLiteral("Personal space folder"));
    EXPECT_EQ(label(&window, "settings.spaceFolder"), QString::fromStdString(stage.space().path));

    // Each control writes its user default as it changes.
    find<QCheckBox>(&window, "settings.followRedirects")->click();
    find<QCheckBox>(&window, "settings.verifySSL")->click();
    // The expected false values further down also show that both boxes were checked at first, as
    // one click on each turned it off.
    auto* keep = find<QComboBox>(&window, "settings.historyLimit");
    EXPECT_EQ(keep->currentText(), QStringLiteral("200 requests"));
    keep->setCurrentIndex(2);
    // Qt sends activated only for a choice made by the user, not for setCurrentIndex, so the test
    // sends it itself. Index 2 is then stored as 1000.
    Q_EMIT keep->activated(2);
    auto* timeout = find<QLineEdit>(&window, "settings.timeout");
    EXPECT_EQ(timeout->text(), QStringLiteral("0"));
    // With the "0" selected, the typed text replaces it; otherwise the digits would join and give
    // another number. No Enter follows, so the value has to be stored while it is typed.
    timeout->selectAll();
    QTest::keyClicks(timeout, QStringLiteral("2.5"));
    EXPECT_EQ(stage.defaults().boolValue("followRedirects"), false);
    EXPECT_EQ(stage.defaults().boolValue("verifySSL"), false);
    EXPECT_EQ(stage.defaults().integerValue("historyLimit"), 1000);
    EXPECT_EQ(stage.defaults().numberValue("requestTimeoutSeconds"), 2.5);

    // The tip button stores the version and opens the tip page.
    find<QPushButton>(&window, "settings.tip")->click();
    EXPECT_EQ(stage.defaults().stringValue("tipPageOpenedVersion"), std::optional<std::string>("1.2 (34)"));
    ASSERT_EQ(opened.size(), 1u);
}

// Takes the relaunch row through its states: hidden, shown, with the added note while a connection
// is open, hidden again, and at last pressed.
TEST_F(SettingsGui, ItalianAsksARelaunchNotesAnOpenConnectionAndRelaunchNowGoesThroughTheQuit)
{
    // Started first, so a missing server ends the test before any window is opened.
    WebSocketPeer peer;
    start();
    SettingsWindow& window = openSettings();
    auto* language = find<QComboBox>(&window, "settings.language");
    QWidget* row = find(&window, "settings.relaunchRow");
    ASSERT_NE(row, nullptr);
    EXPECT_FALSE(row->isVisible());

    language->setCurrentIndex(2);
    Q_EMIT language->activated(2);
    stage.settle();
    // The choice is stored as a list with one language code. The running language doesn't change,
    // which is why the row has to appear.
    EXPECT_EQ(stage.defaults().stringListValue("AppleLanguages"), (std::vector<std::string> {"it"}));
    EXPECT_TRUE(row->isVisible());
    EXPECT_EQ(label(&window, "settings.relaunchNote"), QStringLiteral("KelvorTrevix changes language when it relaunches."));

    // A live WebSocket connection: a relaunch would close it.
    model->newConnectionTab(TrevixKit::Connection::Kind::websocket);
    auto tab = model->selectedTab()->connectionTab();
    tab->editConnection([&](TrevixKit::Connection& connection) { connection.url.setRaw(peer.url("/echo")); });
    model->connect(tab);
    // A real handshake with another process takes its own time, so the session is polled for up to
    // 15 seconds and only then is the note read.
    ASSERT_TRUE(Testing::waitFor([&] { return tab->session()->isOpen(); }, 15s));
    stage.settle();
    EXPECT_EQ(label(&window, "settings.relaunchNote"),
              QStringLiteral("KelvorTrevix changes language when it relaunches.\nOpen connections close and running mocks stop."));
    tab->session()->disconnect();
    // disconnect() may return before the session has ended, so the shorter note is expected only
    // once the session is no longer active.
    ASSERT_TRUE(Testing::waitFor([&] { return !tab->session()->isActive(); }, 15s));
    stage.settle();
    EXPECT_EQ(label(&window, "settings.relaunchNote"), QStringLiteral("KelvorTrevix changes language when it relaunches."));

    // Back to the language in use: no row.
    language->setCurrentIndex(1);
    // English is picked by name and not through "Same as Linux", so a language is still stored,
    // "en", and the row hides because that equals the running one.
    Q_EMIT language->activated(1);
    stage.settle();
    EXPECT_FALSE(row->isVisible());
    EXPECT_EQ(stage.defaults().stringListValue("AppleLanguages"), (std::vector<std::string> {"en"}));
    // Italian once more, to bring back the row that holds the Relaunch Now button.
    language->setCurrentIndex(2);
    Q_EMIT language->activated(2);
    stage.settle();

    // Relaunch Now: the quit coordinator ends the process and starts it again.
    model->closeTab(model->selectedTab()->id(), true);
    // The connection tab was edited and never saved. It is closed first so that the quit has no
    // unsaved tab to ask about; the next test covers the case where it has.
    stage.settle();
    find<QPushButton>(&window, "settings.relaunch")->click();
    ASSERT_TRUE(Testing::waitFor([&] { return !exits.empty(); }, 10s));
    EXPECT_EQ(exits, (std::vector<int> {0}));
    // Exactly one relaunch, with one exit of status 0: the button must neither quit without
    // starting again nor start a second copy.
    EXPECT_EQ(relaunches, 1);
}

// Relaunch Now meets a changed tab. The quit has to stop at its question with nothing ended, and
// still remember after the answer that it was a relaunch.
TEST_F(SettingsGui, ARelaunchStoppedByUnsavedTabsAsksFirst)
{
    start();
    openNewRequestTab(*model);
    auto tab = model->selectedTab()->requestTab();
    tab->name().set("Changed");
    // A copy is taken, changed and set back, since a change made to the copy alone would not reach
    // the tab.
    auto request = tab->request.get();
    request.url = TrevixKit::RequestURL("https://api.example.test/x");
    tab->request.set(request);
    SettingsWindow& window = openSettings();
    auto* language = find<QComboBox>(&window, "settings.language");
    language->setCurrentIndex(2);
    Q_EMIT language->activated(2);
    stage.settle();
    find<QPushButton>(&window, "settings.relaunch")->click();
    stage.settle();
    // The question is read from the model and answered through the shell's delegate, so no dialog
    // has to be found and clicked.
    EXPECT_TRUE(model->quitQuestion.get().has_value());
    EXPECT_TRUE(exits.empty());
    EXPECT_EQ(relaunches, 0);
    // Quit Without Saving lets the relaunch through.
    shell->delegate().answerQuitQuestion(QuitAnswer::quitWithoutSaving);
    ASSERT_TRUE(Testing::waitFor([&] { return !exits.empty(); }, 10s));
    EXPECT_EQ(relaunches, 1);
}

// Follows the button from disabled with an empty history, to enabled and red after a request to a
// local server, and back to disabled once pressed.
TEST_F(SettingsGui, ClearHistoryAfterARealSendEmptiesItAndTurnsItselfOff)
{
    KtTest::HTTPTestServer server;
    start();
    SettingsWindow& window = openSettings();
    auto* clear = find<QPushButton>(&window, "settings.clearHistory");
    ASSERT_NE(clear, nullptr);
    EXPECT_FALSE(clear->isEnabled());
    // Red only while it can be pressed: disabled, it greys like the buttons around it.
    const QColor red = shadeColor(KelvorDesign::Shade::red, QApplication::palette());
    // The disabled colour is compared both with the red and with the application's own, since a
    // colour that merely differs from red could still stand out from the other disabled buttons.
    EXPECT_NE(clear->palette().color(QPalette::Disabled, QPalette::ButtonText), red);
    EXPECT_EQ(clear->palette().color(QPalette::Disabled, QPalette::ButtonText),
              QApplication::palette().color(QPalette::Disabled, QPalette::ButtonText));

    openNewRequestTab(*model);
    auto tab = model->selectedTab()->requestTab();
    auto request = tab->request.get();
    request.url = TrevixKit::RequestURL(server.url("/echo"));
    tab->request.set(request);
    model->sendOpenTab(tab);
    // The entry appears only after the exchange with the server, so the history itself is what is
    // waited for.
    ASSERT_TRUE(Testing::waitFor([&] { return !model->history->empty(); }, 30s));
    stage.settle();
    EXPECT_TRUE(clear->isEnabled());
    EXPECT_EQ(clear->palette().color(QPalette::Active, QPalette::ButtonText), red);
    clear->click();
    stage.settle();
    EXPECT_TRUE(model->history->empty());
    EXPECT_FALSE(clear->isEnabled());
}

// Builds the pane alone, outside the settings window, so that it can be given a reveal function
// that records the folder and opens no file manager.
TEST_F(SettingsGui, ShowInFileManagerMakesTheFolderAndRevealsIt)
{
    start();
    std::vector<fs::path> revealed;
    SettingsServices services;
    services.reveal = [&](const fs::path& folder) { revealed.push_back(folder); };
    GeneralSettingsView view(*model, std::move(services));
    // Removed after the pane was built, so only the click can have made the folder that is checked
    // at the end.
    fs::remove_all(stage.space().path);
    find<QPushButton>(&view, "settings.showFolder")->click();
    ASSERT_EQ(revealed.size(), 1u);
    EXPECT_EQ(revealed.front(), fs::path(stage.space().path));
    EXPECT_TRUE(fs::is_directory(stage.space().path));
}

// Chooses the AI tab, closes the window and opens it again, which must bring back the same tab
// from the stored setting.
TEST_F(SettingsGui, TheChosenTabIsKeptAndReopensTheAIPane)
{
    start();
    SettingsWindow& first = openSettings();
    first.tabs()->setCurrentIndex(1);
    EXPECT_EQ(stage.defaults().stringValue("settingsTab"), std::optional<std::string>("ai"));
    // From here on the test uses only the window found anew: openSettings() looks for a visible
    // one, and the closed one may be gone.
    first.close();
    stage.settle();
    SettingsWindow& again = openSettings();
    EXPECT_EQ(again.tabs()->currentWidget(), again.aiTab());
    EXPECT_TRUE(dynamic_cast<AISettingsView*>(again.aiPane()));
}

// The AI pane as the settings window shows it: access off, on from the build tree, installed
// (Codex and Claude Desktop entries read by python3 and jq, the copy buttons), and another copy
// already answering the AI apps.
TEST_F(SettingsGui, TheAITabWorksInTheSettingsWindow)
{
    // Runs the input and output of both link servers below. It is local to this test, so they must
    // be stopped before it is, which the last lines see to.
    KelvorPlatform::IoRuntime runtime {1};
    // Lies in the stage's home, so a copy of the application running on the same machine is not
    // disturbed. Both servers get this one path, which is what sets them against each other at the
    // end.
    const std::string socket = (stage.home() / ".local/share/com.kelvor.kelvortrevix/mcp.sock").string();
    auto ours = std::make_shared<AILinkServer>(runtime.context(), socket);
    // Gives the model a server the test holds too, so that the test can stop it by hand. It has to
    // be set before start().
    tweak = [ours](AppModel::Services& services) { services.ai = ours; };
    start();
    // The program that the entries for the AI apps must name; the Codex and Claude Desktop files
    // are both checked for this path.
    model->bridgeProgram = "/usr/libexec/kelvortrevix/kelvortrevix-mcp";
    // Stored before the window opens, so the window comes up on the AI tab by itself.
    stage.defaults().setString("settingsTab", "ai");
    SettingsWindow& window = openSettings();
    auto* pane = dynamic_cast<AISettingsView*>(window.aiPane());
    ASSERT_NE(pane, nullptr);
    ASSERT_EQ(window.tabs()->currentWidget(), window.aiTab());
    // The pane gathers its state in the background, so nothing in it is read until a refresh has
    // finished.
    ASSERT_TRUE(Testing::waitFor([&] { return pane->pane().refreshed(); }));
    stage.settle();

    // Off: the footer, sections 2–4 disabled.
    EXPECT_EQ(label(pane, "settings.aiOffFooter"), QStringLiteral("While this is off, an AI app only gets a message that says where to turn it on."));
    EXPECT_FALSE(find(pane, "settings.aiCapabilities")->isEnabled());
    EXPECT_FALSE(find(pane, "settings.aiConnect")->isEnabled());
    EXPECT_FALSE(find(pane, "settings.aiAllowed")->isEnabled());

    // On, from the build tree: the install warning; section 3 and its copy buttons stay off.
    QTest::mouseClick(find<QCheckBox>(pane, "settings.aiAccess"), Qt::LeftButton, {}, QPoint(8, 8));
    // The click above was aimed near the left edge, at the box itself. The middle of a wide check
    // box can lie beyond its text, where Qt would ignore the click.
    stage.settle();
    EXPECT_TRUE(model->aiAccess());
    EXPECT_TRUE(find(pane, "settings.notInApplications")->isVisible());
    EXPECT_FALSE(find(pane, "settings.aiConnect")->isEnabled());
    // Access alone isn't enough: until the application counts as installed, the connect section
    // and its buttons stay disabled.
    EXPECT_FALSE(find<QPushButton>(pane, "settings.copy.code")->isEnabled());

    // Installed.
    pane->pane().installed = [] { return true; };
    // Replacing the function changes nothing on screen by itself; switching access off and on
    // makes the pane look again.
    model->setAIAccess(false);
    model->setAIAccess(true);
    // Both conditions are needed, as refreshed() may still be true from the earlier round while
    // the section has yet to be enabled.
    ASSERT_TRUE(Testing::waitFor([&] { return pane->pane().refreshed() && find(pane, "settings.aiConnect")->isEnabled(); }));
    stage.settle();
    EXPECT_FALSE(find(pane, "settings.notInApplications")->isVisible());

    QTest::mouseClick(find<QPushButton>(pane, "settings.addCodex"), Qt::LeftButton);
    ASSERT_TRUE(Testing::waitFor([&] { return pane->pane().refreshed(); }));
    stage.settle();
    QStringList labels;
    for (auto* shown : pane->findChildren<QLabel*>())
        labels << shown->text();
    EXPECT_TRUE(labels.contains(QStringLiteral("Added to ~/.codex/config.toml. The Codex app, CLI and editor extension all read it.")));
    // Python's own TOML reader opens the file, so the test shows that it is valid TOML with the
    // entry in the right table, which a search for the text would not.
    QProcess python;
    python.start(QStringLiteral("python3"),
                 {QStringLiteral("-c"), QStringLiteral("import tomllib,sys; print(tomllib.load(open(sys.argv[1],'rb'))['mcp_servers']['kelvortrevix']['command'])"),
                  QString::fromStdString((stage.home() / ".codex/config.toml").string())});
    ASSERT_TRUE(python.waitForFinished(15000));
    EXPECT_EQ(python.readAllStandardOutput().trimmed(), QByteArray("/usr/libexec/kelvortrevix/kelvortrevix-mcp"))
        << python.readAllStandardError().toStdString();

    // Claude Desktop: installed once its folder exists and the application is active again.
    EXPECT_FALSE(find(pane, "settings.addClaudeDesktop")->isVisible());
    // The button was hidden until now because this folder is how the pane tells that Claude
    // Desktop is there.
    fs::create_directories(stage.home() / ".config/Claude");
    // Sent by hand to stand for the user coming back from another program, which is when the pane
    // looks again for installed apps.
    Q_EMIT qGuiApp->applicationStateChanged(Qt::ApplicationActive);
    ASSERT_TRUE(Testing::waitFor([&] { return pane->pane().refreshed() && find(pane, "settings.addClaudeDesktop")->isVisible(); }));
    QTest::mouseClick(find<QPushButton>(pane, "settings.addClaudeDesktop"), Qt::LeftButton);
    ASSERT_TRUE(Testing::waitFor([&] { return pane->pane().refreshed(); }));
    // jq is optional: without it only the reading of the written JSON file is left out, while the
    // click on the button is still tested.
    if (KtTest::programExists("jq")) {
        QProcess jq;
        // With -r the string is printed without its JSON quotes, so once trimmed it can be
        // compared with the plain path.
        jq.start(QStringLiteral("jq"), {QStringLiteral("-r"), QStringLiteral(".mcpServers.kelvortrevix.command"),
                                        QString::fromStdString((stage.home() / ".config/Claude/claude_desktop_config.json").string())});
        ASSERT_TRUE(jq.waitForFinished(15000));
        EXPECT_EQ(jq.readAllStandardOutput().trimmed(), QByteArray("/usr/libexec/kelvortrevix/kelvortrevix-mcp"));
    }

    // Copy: exactly the Claude Code command; copying the JSON leaves only that button "Copied".
    QTest::mouseClick(find<QPushButton>(pane, "settings.copy.code"), Qt::LeftButton);
    // Compared with the command the pane's entry builds, so the clipboard has to hold that text
    // and nothing around it.
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), pane->pane().entry().claudeCodeCommand());
    QTest::mouseClick(find<QPushButton>(pane, "settings.copy.json"), Qt::LeftButton);
    stage.settle();
    EXPECT_EQ(find<QPushButton>(pane, "settings.copy.json")->text(), QStringLiteral("Copied"));
    // The first button went back to "Copy" when the second was pressed, so the mark always stands
    // for what the clipboard holds now.
    EXPECT_EQ(find<QPushButton>(pane, "settings.copy.code")->text(), QStringLiteral("Copy"));

    // Another process answers at the link's socket: switching on shows the model's text in orange.
    QTest::mouseClick(find<QCheckBox>(pane, "settings.aiAccess"), Qt::LeftButton, {}, QPoint(8, 8));
    stage.settle();
    // Access has to be off first: while it is on, our own server answers at the socket and the
    // other one could not take it.
    EXPECT_FALSE(model->aiAccess());
    auto other = std::make_shared<AILinkServer>(runtime.context(), socket);
    // An empty result means the other server now has the socket. Without that, switching access on
    // below would succeed and there would be no problem to show.
    ASSERT_EQ(other->update(true, true), std::nullopt);
    QTest::mouseClick(find<QCheckBox>(pane, "settings.aiAccess"), Qt::LeftButton, {}, QPoint(8, 8));
    stage.settle();
    EXPECT_TRUE(find(pane, "settings.aiProblem")->isVisible());
    EXPECT_EQ(label(pane, "settings.aiProblem"),
              QStringLiteral("Another copy of KelvorTrevix already answers the AI apps. Quit it, then turn this off and on again."));
    // The shade is worked out from the application's palette, so the comparison holds in a light
    // and in a dark theme.
    EXPECT_EQ(find<QLabel>(pane, "settings.aiProblem")->palette().color(QPalette::WindowText),
              shadeColor(KelvorDesign::Shade::orange, QApplication::palette()));
    // The order matters: both servers stop while the runtime still runs, then the shell and the
    // model go, and the runtime stops last. It can't be left to TearDown, which runs after the
    // locals of this test are gone. TearDown resets the two pointers again, which does nothing
    // once they are empty.
    ours->stop();
    other->stop();
    shell.reset();
    model.reset();
    runtime.stop();
}
