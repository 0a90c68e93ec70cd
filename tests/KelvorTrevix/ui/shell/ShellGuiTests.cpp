// The application shell over a real application model on temporary folders: the terms gate,
// the main window with its welcome view, tab strip and menus, the quit coordinator's questions
// and the problem report.
#include "../support/GuiTesting.h"

#include <KelvorTrevix/model/app/AppModel.h>
#include <KelvorTrevix/model/app/TermsAcceptance.h>
#include <KelvorTrevix/model/request/RequestTab.h>
#include <KelvorTrevix/model/shell/ShellTexts.h>
#include <KelvorTrevix/ui/foundation/Foundation.h>
#include <KelvorTrevix/ui/foundation/Presenter.h>
#include <KelvorTrevix/ui/foundation/screens/Stage.h>
#include <KelvorTrevix/ui/shared/TabStrip.h>
#include <KelvorTrevix/ui/shared/ThemeColors.h>
#include <KelvorTrevix/ui/shell/DetailArea.h>
#include <KelvorTrevix/ui/shell/MainWindow.h>
#include <KelvorTrevix/ui/shell/Shell.h>
#include <KelvorTrevix/ui/shell/ShellMenus.h>
#include <KelvorTrevix/ui/shell/StoreActivityLine.h>
#include <KelvorTrevix/ui/shared/ConnectionStatusView.h>
#include <KelvorTrevix/ui/shared/ElidedLabel.h>
#include <KelvorTrevix/ui/shell/TermsWindow.h>
#include <KelvorTrevix/ui/shell/WelcomeView.h>
#include <design/KelvorTheme.h>
#include <platform/UserDefaults.h>
#include <tests/support/HTTPTestServer.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QPointer>
#include <QProcess>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QToolButton>

using namespace std::chrono_literals;
using namespace KelvorTrevix;
using namespace KelvorTrevix::ui;

namespace {

// A shell over an application model whose terms record lives in the stage's user defaults.
class Shell : public Testing::GuiTest {
protected:
    void start(bool accepted)
    {
        terms = std::make_shared<TermsAcceptance>(stage.defaults());
        terms->isAccepted = accepted;
        AppModel::Services services {stage.executor(), stage.defaults()};
        model = std::make_unique<AppModel>(std::move(services), stage.space(), stage.files(), terms);
        ui::Shell::Options options;
        options.shortVersion = "1.2";
        options.build = "34";
        options.exit = [this](int status) { exits.push_back(status); };
        options.openURL = [this](const std::string& url) {
            opened.push_back(url);
            return true;
        };
        shell = std::make_unique<ui::Shell>(*model, stage.defaults(), std::move(options));
        shell->start();
        stage.settle();
    }

    void TearDown() override
    {
        shell.reset();
        model.reset();
        stage.settle();
    }

    Presenter& presenter() { return shell->mainWindow()->presenter(); }

    // The alert the main window shows now, once it is up.
    QMessageBox* alert(const std::string& name)
    {
        Testing::waitFor([&] { return presenter().currentName() == name; }, 3s);
        EXPECT_EQ(presenter().currentName(), name);
        return qobject_cast<QMessageBox*>(presenter().current());
    }

    void click(QDialog* dialog, const std::string& button)
    {
        ASSERT_NE(dialog, nullptr);
        auto* found = dialog->findChild<QPushButton*>(QString::fromStdString(button));
        ASSERT_NE(found, nullptr) << button;
        found->click();
        stage.settle();
    }

    std::shared_ptr<RequestTab> changedTab(const std::string& name)
    {
        openNewRequestTab(*model);
        auto tab = model->selectedTab()->requestTab();
        tab->name().set(name);
        auto request = tab->request.get();
        request.url = TrevixKit::RequestURL("https://api.example.test/" + name);
        tab->request.set(request);
        return tab;
    }

    Stage stage;
    std::shared_ptr<TermsAcceptance> terms;
    std::unique_ptr<AppModel> model;
    std::unique_ptr<ui::Shell> shell;
    std::vector<int> exits;
    std::vector<std::string> opened;
};

TEST_F(Shell, TermsComeFirstAndAcceptNeedsBothBoxesThenOpensTheWelcome)
{
    start(false);
    TermsWindow* window = shell->termsWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(shell->mainWindow(), nullptr);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Terms of Use"));

    // Return does nothing until both boxes are ticked.
    QTest::keyClick(window, Qt::Key_Return);
    EXPECT_FALSE(terms->isAccepted);
    window->acceptsBox()->click();
    EXPECT_FALSE(window->acceptButton()->isEnabled());
    window->acceptsBox()->click();
    window->approvesBox()->click();
    EXPECT_FALSE(window->acceptButton()->isEnabled());
    window->acceptsBox()->click();
    ASSERT_TRUE(window->acceptButton()->isEnabled());

    window->acceptButton()->click();
    stage.settle();
    EXPECT_TRUE(terms->isAccepted);
    EXPECT_EQ(stage.defaults().stringValue(TermsAcceptance::versionKey), std::optional<std::string>("2026-12-02"));
    const auto at = stage.defaults().stringValue(TermsAcceptance::dateKey);
    ASSERT_TRUE(at);
    EXPECT_TRUE(QDateTime::fromString(QString::fromStdString(*at), Qt::ISODate).isValid()) << *at;
    ASSERT_TRUE(Testing::waitFor([&] { return shell->mainWindow() && shell->mainWindow()->isVisible(); }, 3s));
    EXPECT_EQ(shell->mainWindow()->size(), QSize(1320, 840));
    EXPECT_TRUE(shell->mainWindow()->detail()->showsWelcome());
    EXPECT_FALSE(shell->termsWindow() && shell->termsWindow()->isVisible());
    EXPECT_TRUE(exits.empty());
}

TEST_F(Shell, BeforeAcceptanceOtherWindowsAreRefusedAndTheItemMenusDisabled)
{
    start(false);
    Testing::LogCapture log;
    shell->perform(MenuCommand::console);
    EXPECT_TRUE(log.contains("A window opened before the terms of use are accepted: closed, terms shown"));
    EXPECT_EQ(shell->consoleWindow(), nullptr);
    EXPECT_FALSE(shell->openWindow(mainWindowID));
    EXPECT_EQ(shell->mainWindow(), nullptr);

    // The terms window takes the menus' shortcuts; File, Request and Git wait for acceptance.
    for (const MenuCommand command : {MenuCommand::newRequestTab, MenuCommand::save, MenuCommand::sendOrConnect,
                                      MenuCommand::copyAsCurl, MenuCommand::pull, MenuCommand::commitAndPush}) {
        QAction* action = shell->menus().action(command);
        ASSERT_NE(action, nullptr) << static_cast<int>(command);
        EXPECT_FALSE(action->isEnabled()) << action->text().toStdString();
    }
    ASSERT_NE(shell->menus().action(MenuCommand::console), nullptr);
    EXPECT_EQ(shell->menus().action(MenuCommand::console)->shortcut(), QKeySequence(QStringLiteral("Ctrl+Alt+C")));
    EXPECT_TRUE(shell->termsWindow()->actions().contains(shell->menus().action(MenuCommand::quit)));
}

TEST_F(Shell, QuitFromTheTermsWindowEndsTheApplication)
{
    start(false);
    struct Case {
        const char* what;
        std::function<void(TermsWindow*)> act;
    };
    // Each way out of the terms window before acceptance quits.
    const std::vector<Case> cases {
        {"Quit", [](TermsWindow* window) { window->quitButton()->click(); }},
        {"Escape", [](TermsWindow* window) { QTest::keyClick(window, Qt::Key_Escape); }},
    };
    for (const auto& entry : cases) {
        exits.clear();
        shell.reset();
        model.reset();
        start(false);
        entry.act(shell->termsWindow());
        EXPECT_TRUE(Testing::waitFor([&] { stage.settle(); return !exits.empty(); }, 3s)) << entry.what;
    }
}

TEST_F(Shell, TheWelcomeGivesWayToTheStripAndComesBack)
{
    start(true);
    MainWindow* window = shell->mainWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("KelvorTrevix"));
    EXPECT_FALSE(window->codeButton()->isEnabled());
    DetailArea* detail = window->detail();
    detail->welcome()->newRequestButton()->click();
    stage.settle();
    ASSERT_EQ(model->tabs->size(), 1u);
    EXPECT_FALSE(detail->showsWelcome());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Untitled Request — KelvorTrevix"));
    // The title follows the tab's name, as a save under a name or a rename sets it.
    model->tabs->front().itemTab()->name().set("Get with header");
    stage.settle();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Get with header — KelvorTrevix"));
    EXPECT_TRUE(window->codeButton()->isEnabled());
    auto buttons = detail->strip()->buttons();
    ASSERT_EQ(buttons.size(), 1u);
    EXPECT_TRUE(buttons.front()->isSelected());

    // A second tab from the strip's own button; a click selects the first again.
    detail->strip()->newTabButton()->click();
    stage.settle();
    ASSERT_EQ(model->tabs->size(), 2u);
    buttons = detail->strip()->buttons();
    ASSERT_EQ(buttons.size(), 2u);
    QTest::mouseClick(buttons.front(), Qt::LeftButton, {}, QPoint(4, 4));
    stage.settle();
    EXPECT_EQ(model->selectedTabID.get(), std::optional<std::string>(model->tabs->front().id()));

    // Closing both brings the welcome back.
    for (int round = 0; round < 2; ++round) {
        buttons = detail->strip()->buttons();
        ASSERT_FALSE(buttons.empty());
        buttons.front()->closeButton()->click();
        stage.settle();
    }
    EXPECT_TRUE(model->tabs->empty());
    EXPECT_TRUE(detail->showsWelcome());
}

// A space switch closes every tab at once: their pages go one turn of the loop at a time (a
// request's page takes the window milliseconds to free), and none of them refreshes any more.
TEST_F(Shell, TabsClosedAtOnceFreeTheirPagesOneTurnAtATime)
{
    start(true);
    DetailArea* detail = shell->mainWindow()->detail();
    std::vector<QPointer<QWidget>> pages;
    for (int opened = 0; opened < 6; ++opened) {
        changedTab("Tab " + std::to_string(opened));
        stage.settle();
        pages.emplace_back(detail->page(model->selectedTab()->id()));
        ASSERT_TRUE(pages.back());
    }
    const std::vector<Tab> tabs = model->tabs.get();
    model->tabs.set({});
    // Each tab's model goes on changing while its page waits to be freed.
    for (const Tab& tab : tabs)
        tab.requestTab()->name().set("Renamed");
    int turns = 0;
    const auto alive = [&] { return std::ranges::count_if(pages, [](const QPointer<QWidget>& page) { return !page.isNull(); }); };
    while (alive() > 0 && turns < 100) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ++turns;
        for (const auto& page : pages)
            EXPECT_TRUE(page.isNull() || !page->isVisible());
    }
    EXPECT_EQ(alive(), 0);
    EXPECT_GE(turns, 6);
    EXPECT_TRUE(detail->showsWelcome());
}

// The space store's work that lasts a second is named at the sidebar's foot, with a spinner,
// until it ends; shorter work shows nothing.
TEST_F(Shell, StoreWorkThatLastsASecondIsShownUnderTheSidebarUntilItEnds)
{
    start(true);
    MainWindow* window = shell->mainWindow();
    ASSERT_NE(window, nullptr);
    window->show();
    stage.settle();
    auto* line = window->findChild<StoreActivityLine*>(QStringLiteral("store.activity"));
    ASSERT_NE(line, nullptr);
    EXPECT_FALSE(line->isVisible());

    auto busy = model->storeActivity().begin(StoreWork::duplicating);
    stage.advance(StoreActivity::showAfter - 1ms);
    stage.settle();
    EXPECT_FALSE(line->isVisible());
    stage.advance(1ms);
    stage.settle();
    ASSERT_TRUE(line->isVisible());
    EXPECT_EQ(line->textLabel()->fullText(), QStringLiteral("Duplicating…"));
    auto* spinner = line->findChild<StatusSpinner*>();
    ASSERT_NE(spinner, nullptr);
    EXPECT_TRUE(spinner->isVisible());
    // At the foot of the sidebar, whole inside it.
    QWidget* sidebar = window->findChild<QWidget*>(QStringLiteral("sidebar"));
    ASSERT_NE(sidebar, nullptr);
    const QRect inSidebar(line->mapTo(sidebar, QPoint(0, 0)), line->size());
    EXPECT_TRUE(sidebar->rect().contains(inSidebar));
    EXPECT_EQ(inSidebar.bottom(), sidebar->rect().bottom());

    busy.end();
    stage.settle();
    EXPECT_FALSE(line->isVisible());
}

TEST_F(Shell, TheWelcomeNewRequestShowsItsPlusInTheLabelColour)
{
    start(true);
    QPushButton* button = shell->mainWindow()->detail()->welcome()->newRequestButton();
    ASSERT_FALSE(button->icon().isNull());
    const QImage symbol = button->icon().pixmap(button->iconSize()).toImage();
    const QColor onAccent = themeColor(KelvorDesign::KelvorTheme::onAccent, button->parentWidget()->palette());
    int inked = 0;
    for (int y = 0; y < symbol.height(); ++y) {
        for (int x = 0; x < symbol.width(); ++x) {
            const QColor pixel = symbol.pixelColor(x, y);
            if (pixel.alpha() < 200)
                continue;
            ++inked;
            EXPECT_EQ(pixel.rgb(), onAccent.rgb()) << x << "," << y;
        }
    }
    EXPECT_GT(inked, 4);
}

// The welcome's guidance is as tall as its wrapped lines at any font and in any language: with
// the desktop's larger font (the GTK theme's) and the longer Italian its first and last lines
// were cut off.
TEST_F(Shell, TheWelcomeGuidanceShowsEveryLineInAnyFontAndLanguage)
{
    start(true);
    const QFont before = QApplication::font();
    for (const bool italian : {false, true}) {
        for (const qreal size : {before.pointSizeF(), 13.0}) {
            SCOPED_TRACE(std::string(italian ? "it " : "en ") + std::to_string(size));
            installTranslations(italian ? QLocale(QLocale::Italian, QLocale::Italy) : QLocale(QLocale::English));
            QFont font = before;
            font.setPointSizeF(size);
            QApplication::setFont(font);
            WelcomeView welcome(*model);
            welcome.resize(900, 700);
            welcome.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&welcome));
            auto* guidance = welcome.findChild<QLabel*>(QStringLiteral("welcome.guidance"));
            ASSERT_TRUE(guidance);
            const int lines = guidance->heightForWidth(guidance->width()) / guidance->fontMetrics().lineSpacing();
            EXPECT_GE(lines, 2);
            EXPECT_GE(guidance->height(), guidance->heightForWidth(guidance->width())) << "the lines are cut";
        }
    }
    QApplication::setFont(before);
    installTranslations(QLocale(QLocale::English));
}

TEST_F(Shell, QuitWithChangedTabsAsksOnceWhateverTheSource)
{
    start(true);
    changedTab("A");
    changedTab("B");
    struct Case {
        const char* what;
        std::function<void()> ask;
    };
    const std::vector<Case> sources {
        {"Ctrl+Q", [this] { shell->menus().action(MenuCommand::quit)->trigger(); }},
        {"window close", [this] { shell->mainWindow()->close(); }},
        {"SIGTERM", [this] { shell->requestQuit(QuitSource::signal); }},
    };
    for (const auto& source : sources) {
        source.ask();
        stage.settle();
        QMessageBox* box = alert("quitQuestion");
        ASSERT_NE(box, nullptr) << source.what;
        EXPECT_EQ(box->text(), QStringLiteral("2 tabs have changes that aren’t saved.")) << source.what;
        EXPECT_EQ(box->informativeText(), QStringLiteral("“A” and “B”\n\nYour changes will be lost if you don’t save them."));
        EXPECT_EQ(box->defaultButton()->text(), QStringLiteral("Save All and Quit"));
        EXPECT_TRUE(exits.empty()) << source.what;
        click(box, "alert.quitQuestion.cancel");
        EXPECT_FALSE(model->quitQuestion.get());
    }

    shell->requestQuit(QuitSource::signal);
    stage.settle();
    click(alert("quitQuestion"), "alert.quitQuestion.quitWithoutSaving");
    ASSERT_TRUE(Testing::waitFor([&] { stage.settle(); return !exits.empty(); }, 3s));
    EXPECT_EQ(exits, std::vector<int> {0});
}

TEST_F(Shell, ADiskQuestionOffersKeepMyEditsFirstAndAnswersTheModel)
{
    start(true);
    auto tab = changedTab("Get user");
    model->askDiskQuestion(DiskQuestion {.kind = DiskQuestion::TabChange {tab, tab->newItem("Get user")}});
    stage.settle();
    QMessageBox* box = alert("diskQuestion");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), QStringLiteral("“Get user” changed on disk"));
    EXPECT_EQ(box->defaultButton()->text(), QStringLiteral("Keep My Edits"));
    // A quit while it waits brings it back and quits nothing.
    shell->requestQuit(QuitSource::menu);
    stage.settle();
    EXPECT_TRUE(exits.empty());
    click(box, "alert.diskQuestion.keep");
    EXPECT_FALSE(model->diskQuestion.get());
    EXPECT_EQ(presenter().current(), nullptr);
}

TEST_F(Shell, CloseOnAChangedTabAsksAndDontSaveCloses)
{
    start(true);
    changedTab("Orders");
    shell->perform(MenuCommand::close);
    stage.settle();
    QMessageBox* box = alert("closeTarget");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), QStringLiteral("Do you want to save the changes to “Orders”?"));
    click(box, "alert.closeTarget.dontSave");
    EXPECT_TRUE(model->tabs->empty());
}

TEST_F(Shell, TheProblemReportShowsThreeLinesAndWritesTheMail)
{
    start(true);
    shell->perform(MenuCommand::reportProblem);
    QMessageBox* box = alert("problemReport");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), QStringLiteral("Report a Problem"));
    auto* details = box->findChild<QLabel*>(QStringLiteral("alert.problemReport.details"));
    ASSERT_NE(details, nullptr);
    const QStringList lines = details->text().split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 3) << details->text().toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("KelvorTrevix 1.2 (34)"));
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("Linux "))) << lines[1].toStdString();
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("git"))) << lines[2].toStdString();
    click(box, "alert.problemReport.writeEmail");
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_TRUE(opened.front().starts_with("mailto:support@kelvor.com?subject=")) << opened.front();
}

// The About window is wide enough for its whole title in a window manager's bar, and tall enough
// for all of its credits: the title in a
// bold font a quarter larger than the window's, beside an icon and three buttons on each side.
TEST_F(Shell, TheAboutWindowHasRoomForItsWholeTitle)
{
    start(true);
    shell->perform(MenuCommand::about);
    QDialog* about = nullptr;
    ASSERT_TRUE(Testing::waitFor([&] {
        for (auto* widget : QApplication::topLevelWidgets())
            if (widget->objectName() == QStringLiteral("about") && widget->isVisible())
                about = qobject_cast<QDialog*>(widget);
        return about != nullptr;
    }));
    EXPECT_EQ(about->windowTitle(), QStringLiteral("About KelvorTrevix"));
    QFont barFont = QApplication::font();
    barFont.setBold(true);
    if (barFont.pointSizeF() > 0)
        barFont.setPointSizeF(barFont.pointSizeF() * 1.25);
    else
        barFont.setPixelSize(barFont.pixelSize() * 5 / 4);
    const int beside = 3 * 24 + 16;
    EXPECT_GE(about->width(), QFontMetrics(barFont).horizontalAdvance(about->windowTitle()) + 2 * beside) << about->width();
    // The credits show all their lines.
    auto* credits = about->findChild<QLabel*>(QStringLiteral("about.credits"));
    ASSERT_TRUE(credits);
    EXPECT_GE(credits->height(), credits->heightForWidth(credits->width()));
    about->close();
}

TEST_F(Shell, TheMenuBarNamesTheApplicationAndEveryShortcutIsAnAction)
{
    start(true);
    QMenuBar* bar = shell->mainWindow()->menuBar();
    ASSERT_NE(bar, nullptr);
    QStringList titles;
    for (QAction* menu : bar->actions())
        titles << menu->text();
    EXPECT_EQ(titles, (QStringList {"KelvorTrevix", "File", "Request", "Git", "Window", "Help"}));
    std::set<QString> shortcuts;
    for (const Menu& menu : shell->menus().menus()) {
        for (const MenuItem& item : menu.items) {
            if (item.shortcut.empty())
                continue;
            const QString shortcut = QString::fromStdString(item.shortcut);
            EXPECT_TRUE(shortcuts.insert(shortcut).second) << "shortcut used twice: " << item.shortcut;
            QAction* action = shell->menus().action(item.command);
            ASSERT_NE(action, nullptr) << item.title;
            EXPECT_EQ(action->shortcut(), QKeySequence(shortcut)) << item.title;
        }
    }
    EXPECT_TRUE(shortcuts.contains(QStringLiteral("Ctrl+Q")));
    EXPECT_TRUE(shortcuts.contains(QStringLiteral("Ctrl+,")));
    EXPECT_TRUE(shortcuts.contains(QStringLiteral("F1")));
    // No menu key is one a text field or a find bar answers on this desktop.
    using K = QKeySequence::StandardKey;
    for (const K editing : {K::Copy, K::Cut, K::Paste, K::Undo, K::Redo, K::SelectAll, K::Deselect, K::Delete, K::Backspace,
                            K::DeleteStartOfWord, K::DeleteEndOfWord, K::DeleteEndOfLine, K::DeleteCompleteLine, K::InsertLineSeparator,
                            K::InsertParagraphSeparator, K::MoveToNextWord, K::MoveToPreviousWord, K::MoveToStartOfLine,
                            K::MoveToEndOfLine, K::MoveToStartOfDocument, K::MoveToEndOfDocument, K::SelectNextWord,
                            K::SelectPreviousWord, K::SelectStartOfLine, K::SelectEndOfLine, K::SelectStartOfDocument,
                            K::SelectEndOfDocument, K::Find, K::FindNext, K::FindPrevious, K::Replace, K::Bold, K::Italic, K::Underline}) {
        for (const QKeySequence& key : QKeySequence::keyBindings(editing))
            EXPECT_FALSE(shortcuts.contains(key.toString())) << key.toString().toStdString() << " is a text field's key";
    }
    // A submenu's key is listed beside its title, and opens its choices.
    QMenu* file = bar->actions().at(1)->menu();
    ASSERT_NE(file, nullptr);
    QAction* connections = nullptr;
    for (QAction* entry : file->actions())
        if (entry->menu() && entry->text().startsWith(QStringLiteral("New Connection")))
            connections = entry;
    ASSERT_NE(connections, nullptr);
    EXPECT_EQ(connections->text(), QStringLiteral("New Connection\t") + QKeySequence(QStringLiteral("Ctrl+Alt+N")).toString(QKeySequence::NativeText));
    shell->menus().action(MenuCommand::newConnection)->trigger();
    QMenu* kinds = nullptr;
    ASSERT_TRUE(Testing::waitFor([&] {
        stage.settle();
        return (kinds = shell->mainWindow()->findChild<QMenu*>(QStringLiteral("menu.newConnection"))) && kinds->isVisible();
    }, 3s));
    QStringList offered;
    for (QAction* kind : kinds->actions())
        offered << kind->text();
    EXPECT_EQ(offered.size(), connections->menu()->actions().size());
    kinds->actions().front()->trigger();
    kinds->close();
    stage.settle();
    ASSERT_TRUE(model->selectedTab());
    EXPECT_TRUE(model->selectedTab()->connectionTab()) << "the first kind opens a connection tab";
    model->closeTab(model->selectedTab()->id(), true);
    stage.settle();

    // Ctrl+T through the window's own shortcut map opens a tab.
    shell->mainWindow()->activateWindow();
    QTest::keyClick(shell->mainWindow(), Qt::Key_T, Qt::ControlModifier);
    stage.settle();
    EXPECT_EQ(model->tabs->size(), 1u);
}

} // namespace

namespace {

// The texts the models give the shell come in Italian when Italian is installed.
TEST_F(Shell, TheTermsWindowSpeaksItalianWhenItalianIsInstalled)
{
    ASSERT_TRUE(installTranslations(QLocale(QLocale::Italian, QLocale::Italy)));
    start(false);
    TermsWindow* window = shell->termsWindow();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Condizioni d’uso"));
    EXPECT_EQ(window->acceptButton()->text(), QStringLiteral("Accetta"));
    EXPECT_EQ(QString::fromStdString(menuBar(MenuInputs {}).at(1).title), QStringLiteral("File"));
    EXPECT_EQ(QString::fromStdString(quitAlert(QuitQuestion {.names = {"A", "B"}}).buttons.front().title),
              QStringLiteral("Salva tutto ed esci"));
    installTranslations(QLocale(QLocale::English));
}

} // namespace

namespace {

// Copy as cURL puts the real command on the clipboard; bash runs it against a real server.
TEST_F(Shell, CopyAsCurlGivesACommandThatReachesTheServer)
{
    KtTest::HTTPTestServer server;
    start(true);
    openNewRequestTab(*model);
    auto tab = model->selectedTab()->requestTab();
    auto request = tab->request.get();
    request.url = TrevixKit::RequestURL(server.url("/echo"));
    tab->request.set(request);
    stage.settle();
    QAction* copy = shell->menus().action(MenuCommand::copyAsCurl);
    ASSERT_NE(copy, nullptr);
    ASSERT_TRUE(Testing::waitFor([&] { return copy->isEnabled(); }, 2s));
    copy->trigger();
    const QString command = QGuiApplication::clipboard()->text();
    ASSERT_TRUE(command.startsWith(QStringLiteral("curl"))) << command.toStdString();

    QProcess bash;
    bash.start(QStringLiteral("bash"), {QStringLiteral("-c"), command});
    ASSERT_TRUE(bash.waitForFinished(15000));
    EXPECT_EQ(bash.exitCode(), 0) << bash.readAllStandardError().toStdString();
    const QByteArray output = bash.readAllStandardOutput();
    EXPECT_TRUE(output.startsWith("GET /echo")) << command.toStdString() << "\n" << output.toStdString();
}

} // namespace

namespace {

// The console in front turns the window commands to it: Close closes the console, not a tab.
TEST_F(Shell, WithTheConsoleInFrontCloseReadsCloseAndClosesIt)
{
    start(true);
    openNewRequestTab(*model);
    ASSERT_TRUE(shell->openWindow(consoleWindowID));
    QWidget* console = shell->consoleWindow();
    ASSERT_NE(console, nullptr);
    // 820 × 380, narrowed to the screen where that is smaller (the offscreen one is 800 wide).
    const int frameWidth = console->frameGeometry().width() - console->width();
    EXPECT_EQ(console->size(), QSize(std::min(820, console->screen()->availableGeometry().width() - frameWidth), 380));
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(console, &activate);
    stage.settle();
    EXPECT_FALSE(shell->frontWindow().isMain.get());
    ASSERT_TRUE(Testing::waitFor([&] { return shell->menus().action(MenuCommand::close)->text() == QStringLiteral("Close"); }, 2s));
    QApplication::sendEvent(shell->mainWindow(), &activate);
    stage.settle();
    EXPECT_TRUE(shell->frontWindow().isMain.get());
    ASSERT_TRUE(Testing::waitFor([&] { return shell->menus().action(MenuCommand::close)->text() == QStringLiteral("Close Tab"); }, 2s));
    EXPECT_EQ(model->tabs->size(), 1u);
}

// The settings and console windows open centred over the main window and wholly inside its
// screen, whatever the window manager would choose; Escape closes the settings.
TEST_F(Shell, SettingsAndConsoleOpenCentredOverTheMainWindowOnItsScreen)
{
    start(true);
    MainWindow* main = shell->mainWindow();
    const QRect available = main->screen()->availableGeometry();
    main->move(available.topLeft() + QPoint(-300, -120));
    stage.settle();
    const QPoint centre = main->frameGeometry().center();
    for (const std::string_view name : {std::string_view("settings"), consoleWindowID}) {
        ASSERT_TRUE(shell->openWindow(name));
        stage.settle();
        QWidget* window = name == consoleWindowID ? shell->consoleWindow() : shell->settingsWindow();
        ASSERT_NE(window, nullptr);
        const QRect frame = window->frameGeometry();
        EXPECT_TRUE(available.contains(frame)) << name << ": on screen";
        EXPECT_NEAR(frame.center().y(), centre.y(), 1) << name << ": centred over the main window";
        if (frame.width() < available.width())
            EXPECT_NEAR(frame.center().x(), centre.x(), 1) << name;
    }

    QWidget* settings = shell->settingsWindow();
    settings->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(settings));
    QTest::keyClick(settings, Qt::Key_Escape);
    stage.settle();
    EXPECT_TRUE(!shell->settingsWindow() || !shell->settingsWindow()->isVisible()) << "Escape closes the settings";
}

} // namespace

namespace {

QDialog* tipPanel()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->objectName() == QStringLiteral("tip") && widget->isVisible())
            return qobject_cast<QDialog*>(widget);
    return nullptr;
}

// Only a quit from the menu offers the tip panel; the tip button opens the page, and closing
// the panel through the window manager counts as Not Now. Either way the quit goes on.
TEST_F(Shell, AQuitFromTheMenuOffersTheTipPanelAndGoesOnWhateverTheAnswer)
{
    struct Case {
        const char* what;
        std::function<void(QDialog*)> answer;
        bool opensPage;
    };
    const std::vector<Case> cases {
        {"tip button", [](QDialog* panel) { panel->findChild<QPushButton*>(QStringLiteral("tip.buymeacoffee"))->click(); }, true},
        {"window manager close", [](QDialog* panel) { panel->close(); }, false},
    };
    for (const auto& entry : cases) {
        shell.reset();
        model.reset();
        exits.clear();
        opened.clear();
        stage.defaults().remove(TipPrompt::openedVersionKey);
        start(true);
        shell->perform(MenuCommand::quit);
        QDialog* panel = nullptr;
        ASSERT_TRUE(Testing::waitFor([&] { stage.settle(); return (panel = tipPanel()) != nullptr; }, 3s)) << entry.what;
        EXPECT_TRUE(exits.empty());
        entry.answer(panel);
        ASSERT_TRUE(Testing::waitFor([&] { stage.settle(); return !exits.empty(); }, 3s)) << entry.what;
        EXPECT_EQ(!opened.empty() && opened.front() == TipPrompt::tipPageURL, entry.opensPage) << entry.what;
    }

    // A signal's quit never shows it.
    shell.reset();
    model.reset();
    exits.clear();
    stage.defaults().remove(TipPrompt::openedVersionKey);
    start(true);
    shell->requestQuit(QuitSource::signal);
    ASSERT_TRUE(Testing::waitFor([&] { stage.settle(); return !exits.empty(); }, 3s));
    EXPECT_EQ(tipPanel(), nullptr);
}

class TipPanelGui : public Shell {};

// The panel holds the whole application while it stands: it is application-modal, a second
// launch leaves it in front, and Return is Not Now, never the browser. A tab changed behind it
// (by anything but the user, who can't reach the window) is asked about when it is answered.
TEST_F(TipPanelGui, ThePanelHoldsTheApplicationAndTheQuitIsDecidedAfterIt)
{
    start(true);
    shell->perform(MenuCommand::quit);
    QDialog* panel = nullptr;
    ASSERT_TRUE(Testing::waitFor([&] { stage.settle(); return (panel = tipPanel()) != nullptr; }, 3s));
    EXPECT_EQ(panel->windowModality(), Qt::ApplicationModal);
    EXPECT_EQ(QApplication::activeModalWidget(), panel);
    EXPECT_EQ(panel->parentWidget(), shell->mainWindow()) << "kept over the main window";

    shell->reopen(true);
    stage.settle();
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(QApplication::activeWindow(), panel) << "a second launch leaves the panel in front";

    changedTab("Edited behind the panel");
    stage.settle();
    QTest::keyClick(panel, Qt::Key_Return);
    stage.settle();
    EXPECT_TRUE(opened.empty()) << "Return does not open the tip page";
    EXPECT_FALSE(stage.defaults().stringValue(TipPrompt::openedVersionKey));
    EXPECT_EQ(tipPanel(), nullptr);
    QMessageBox* question = alert("quitQuestion");
    EXPECT_TRUE(exits.empty());
    ASSERT_NE(question, nullptr);
    EXPECT_TRUE(question->text().contains(QStringLiteral("Edited behind the panel")));
    click(question, "alert.quitQuestion.quitWithoutSaving");
    ASSERT_TRUE(Testing::waitFor([&] { stage.settle(); return !exits.empty(); }, 3s));
    EXPECT_EQ(tipPanel(), nullptr) << "no second panel";
}

// The panel shows the service's name on its button (the long label is only read out), its
// caption in the tertiary colour and the sentence in the secondary one, on the theme's surface.
TEST_F(TipPanelGui, TheButtonShowsTheServiceAndTheCaptionIsTertiaryOnTheSurface)
{
    start(true);
    shell->perform(MenuCommand::quit);
    QDialog* panel = nullptr;
    ASSERT_TRUE(Testing::waitFor([&] { stage.settle(); return (panel = tipPanel()) != nullptr; }, 3s));
    const TipPrompt::Texts texts = TipPrompt::texts();
    auto* tip = panel->findChild<QPushButton*>(QString::fromStdString(texts.tipIdentifier));
    auto* caption = panel->findChild<QLabel*>(QStringLiteral("tip.caption"));
    auto* body = panel->findChild<QLabel*>(QStringLiteral("tip.body"));
    ASSERT_TRUE(tip && caption && body);
    EXPECT_EQ(tip->text().toStdString(), texts.tipFace);
    EXPECT_EQ(tip->accessibleName().toStdString(), texts.tipLabel);
    EXPECT_EQ(tip->height(), 44);
    EXPECT_EQ(caption->palette().color(QPalette::WindowText), shadeColor(KelvorDesign::Shade::tertiary, panel->palette()));
    EXPECT_EQ(body->palette().color(QPalette::WindowText), shadeColor(KelvorDesign::Shade::secondary, panel->palette()));
    EXPECT_EQ(panel->palette().color(QPalette::Window), themeColor(KelvorDesign::KelvorTheme::surface, panel->palette()));
    EXPECT_TRUE(panel->autoFillBackground());
    QTest::keyClick(panel, Qt::Key_Escape);
    stage.settle();
}

using SaveAllAtQuitGui = Shell;

// Save All at quit with a tab that no collection holds: the others are saved, that tab is
// selected and the error alert names it; no Save sheet opens and the application stays.
TEST_F(SaveAllAtQuitGui, SaveAllNamesTheTabInNoCollectionAndStays)
{
    start(true);
    auto first = changedTab("First");
    changedTab("Second");
    shell->requestQuit(QuitSource::windowClose);
    click(alert("quitQuestion"), "alert.quitQuestion.saveAll");
    ASSERT_TRUE(Testing::waitFor([&] { stage.settle(); return presenter().currentName() == "errorMessage"; }, 3s))
        << "now showing: " << presenter().currentName();
    const auto* shown = dynamic_cast<QMessageBox*>(presenter().current());
    ASSERT_NE(shown, nullptr);
    const QString said = shown->text() + QLatin1Char('\n') + shown->informativeText();
    EXPECT_TRUE(said.contains(QStringLiteral("“First” isn’t in a collection yet"))) << said.toStdString();
    EXPECT_EQ(model->selectedTab()->itemTab(), first);
    EXPECT_TRUE(exits.empty());
    EXPECT_TRUE(first->isDirty());
}

} // namespace

// A refresh that changes only the items' titles and states updates them where they are: the Git
// menu the user has open stays open over a git refresh, its Pull now enabled. One that changes
// what the menus hold fills the bar again.
class ShellMenusGui : public Testing::GuiTest {};

TEST_F(ShellMenusGui, ARefreshOfTheItemsStatesLeavesAnOpenMenuOpen)
{
    MenuInputs in;
    in.termsAccepted = true;
    ShellMenus menus([&] { return in; }, [](MenuCommand, int) {});
    QWidget window;
    auto* bar = new QMenuBar(&window);
    menus.fill(bar);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const auto menuTitled = [&](const QString& title) -> QMenu* {
        for (QAction* action : bar->actions())
            if (action->text() == title)
                return action->menu();
        return nullptr;
    };
    QPointer<QMenu> git = menuTitled(QStringLiteral("Git"));
    ASSERT_TRUE(git);
    git->popup(window.mapToGlobal(QPoint(0, 0)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return git->isVisible(); }));
    ASSERT_FALSE(menus.action(MenuCommand::pull)->isEnabled());

    in.gitState = GitLink::State::ready;
    menus.refresh();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(git);
    EXPECT_TRUE(git->isVisible());
    EXPECT_TRUE(menus.action(MenuCommand::pull)->isEnabled());
    EXPECT_TRUE(git->actions().contains(menus.action(MenuCommand::pull)));

    // Before acceptance the Window menu lists the terms too: the bar is filled again.
    in.termsAccepted = false;
    menus.refresh();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(git);
    QMenu* windowMenu = menuTitled(QStringLiteral("Window"));
    ASSERT_TRUE(windowMenu);
    EXPECT_TRUE(windowMenu->actions().contains(menus.action(MenuCommand::termsWindow)));
}
