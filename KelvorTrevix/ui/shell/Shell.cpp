/*
 * Builds and runs the application's windows on top of one AppModel, and carries out the menu
 * commands. The constructor wires the model, the updates, the tip prompt, the quit and launch
 * delegate and the menus together. start() must follow it to open the first window, which is the
 * terms window until the terms are accepted. Signals from the model, the selected tab and the git
 * model all end in refreshMenus, while menu choices come back through perform. Windows are built
 * on first need, and each has its activation watched so that the menus know which one is in front.
 */
#include <KelvorTrevix/ui/shell/Shell.h>

#include <KelvorTrevix/model/app/AppLanguage.h>
#include <KelvorTrevix/model/app/AppModel.h>
#include <KelvorTrevix/model/app/TermsAcceptance.h>
#include <KelvorTrevix/model/connection/ConnectionTab.h>
#include <KelvorTrevix/model/git/GitModel.h>
#include <KelvorTrevix/model/request/RequestTab.h>
#include <KelvorTrevix/model/shell/ShellTexts.h>
#include <KelvorTrevix/model/shell/WindowPlacement.h>
#include <KelvorTrevix/ui/foundation/Clipboard.h>
#include <KelvorTrevix/ui/foundation/Observe.h>
#include <KelvorTrevix/ui/foundation/Presenter.h>
#include <KelvorTrevix/ui/foundation/Slots.h>
#include <KelvorTrevix/ui/foundation/UrlOpener.h>
#include <KelvorTrevix/ui/foundation/ViewContext.h>
#include <KelvorTrevix/ui/shared/AppMark.h>
#include <KelvorTrevix/ui/shared/ShellStyle.h>
#include <KelvorTrevix/ui/shared/ThemeColors.h>
#include <KelvorTrevix/ui/shell/MainWindow.h>
#include <KelvorTrevix/ui/shell/ShellDialogs.h>
#include <KelvorTrevix/ui/shell/ShellMenus.h>
#include <KelvorTrevix/ui/shell/ShellSheets.h>
#include <KelvorTrevix/ui/shell/TermsWindow.h>
#include <TrevixKit/connections/ConnectionSession.h>
#include <platform/Log.h>
#include <platform/Task.h>

#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>

#include <map>

namespace KelvorTrevix::ui {
namespace {

// The object name serves as the window's identifier. A null window and an unnamed one both give
// the empty string, which eventFilter turns into no identifier.
std::string windowIdentifier(const QWidget* window)
{
    return window ? window->objectName().toStdString() : std::string();
}

// The open-source notices shipped beside the program, when the installation has them.
std::optional<std::string> thirdPartyNotices()
{
    // The order matters: the share/doc folder next to the program's own folder is tried first,
    // then the program's folder itself, and the first file that opens wins. With neither readable
    // the result is nullopt, which aboutCredits takes as it is.
    for (const QString& path : {QCoreApplication::applicationDirPath() + QStringLiteral("/../share/doc/kelvortrevix/ThirdPartyNotices.txt"),
                                QCoreApplication::applicationDirPath() + QStringLiteral("/ThirdPartyNotices.txt")}) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            return file.readAll().toStdString();
    }
    return std::nullopt;
}

// The shell of each model, for Shell::of.
std::map<const AppModel*, Shell*>& shellsByModel()
{
    // The map is built on first use. It holds plain pointers and owns neither models nor shells,
    // so the constructor's entry has to be taken out again by the destructor.
    static std::map<const AppModel*, Shell*> shells;
    return shells;
}

} // namespace

// Gives null for a model that has no living shell, so callers have to test the result.
Shell* Shell::of(const AppModel& model)
{
    const auto found = shellsByModel().find(&model);
    return found == shellsByModel().end() ? nullptr : found->second;
}

// The version text and the updates read m_options, not the parameter, because the parameter has
// been moved from by then. The menus come after the delegate and the tip prompt, since the
// commands they trigger use both.
Shell::Shell(AppModel& model, KelvorPlatform::UserDefaults& defaults, Options options)
    : m_model(model)
    , m_defaults(defaults)
    , m_options(std::move(options))
    , m_appVersion(appVersionText(m_options.shortVersion, m_options.build))
    , m_updates(defaults, m_options.updates)
{
    // With a default in place here, the rest of the class can call openURL without testing it. The
    // relaunch and exit options get no default and are tested where they are called.
    if (!m_options.openURL)
        m_options.openURL = [](const std::string& url) { return UrlOpener::open(url); };
    // A second shell for the same model replaces the first one's entry, which is why the
    // destructor compares before it erases.
    shellsByModel()[&model] = this;
    // TipPrompt decides when the panel is wanted and the shell draws it. Closing the panel through
    // the last hook destroys the dialog, and that answers a still waiting finish with false.
    m_tips = std::make_unique<TipPrompt>(
        defaults, TipPrompt::versionText(m_options.shortVersion, m_options.build),
        TipPrompt::Hooks {[this](std::function<void(bool)> finish) { showTipPanel(std::move(finish)); },
                          [this](const std::string& url) { m_options.openURL(url); },
                          [this] {
                              if (m_tipPanel)
                                  m_tipPanel->close();
                          }});
    AppDelegate::Hooks hooks;
    hooks.showMainWindow = [this] { showMainWindow(); };
    hooks.isTermsWindowVisible = [this] { return isTermsWindowVisible(); };
    hooks.showTermsWindow = [this] { showTermsWindow(); };
    hooks.becameActive = [this] {
        if (auto git = gitModelOf(m_model))
            git->appDidBecomeActive();
    };
    hooks.relaunch = [this] {
        if (m_options.relaunch)
            m_options.relaunch();
    };
    hooks.exit = [this](int status) {
        if (m_options.exit)
            m_options.exit(status);
    };
    m_delegate = std::make_unique<AppDelegate>(model, *m_tips, std::move(hooks));
    m_context = std::make_unique<ViewContext>(ViewContext {model, nullptr, nullptr});

    // The first function is a fresh reading of the model, not a stored state, so a refresh needs
    // no arguments. The second brings each chosen command back to perform. As a child of the
    // shell, the menus object is deleted with it.
    m_menus = new ShellMenus(
        [this] {
            // Without a git model the GitMenuState keeps its default values.
            GitMenuState git;
            if (auto gitModel = gitModelOf(m_model)) {
                git.canCommit = gitModel->canCommit();
                git.canSwitchBranch = gitModel->canSwitchBranch.get();
                git.stoppedPull = gitModel->savedPull.get().has_value();
            }
            return menuInputs(m_model, m_front.isMain.get(), m_updates.isConfigured(), git, "KelvorTrevix");
        },
        [this](MenuCommand command, int kind) { perform(command, kind); }, this);
    // These are the sources that live as long as the model or the shell. The state inside the
    // selected tab and inside the git model changes owner, so it is watched separately below.
    for (auto* signal : {&model.tabs.changed, &model.selectedTabID.changed, &model.git.changed, &model.space.changed,
                         &m_front.isMain.changed, &model.terms()->changed})
        observe(this, *signal, [this] { refreshMenus(); });
    // The menus also depend on whether the selected request is sending or its connection is open.
    // Clearing first drops the connections to the tab that was left, so its later changes no
    // longer refresh the menus. A tab that is neither a request nor a connection leaves the list
    // empty.
    observe(this, model.selectedTabID.changed, [this] {
        m_selectedWatch.clear();
        if (const auto tab = m_model.selectedTab()) {
            if (const auto& request = tab->requestTab())
                m_selectedWatch.emplace_back(request->state.changed.connect([this] { refreshMenus(); }));
            if (const auto& connection = tab->connectionTab())
                m_selectedWatch.emplace_back(connection->session()->stateChanged.connect([this] { refreshMenus(); }));
        }
    });
    // The git model can be replaced or go away, so its signals are connected anew each time
    // model.git changes, after the old connections are dropped.
    const auto watchGit = [this] {
        m_gitWatch.clear();
        if (auto git = gitModelOf(m_model)) {
            for (auto* signal : {&git->state.changed, &git->operation.changed, &git->canSwitchBranch.changed, &git->savedPull.changed,
                                 &git->summary.changed, &git->included.changed, &git->rows.changed, &git->status.changed,
                                 &git->tokensAllowed.changed, &git->letters.changed, &git->fileSecrets.changed, &git->secretsFound.changed})
                m_gitWatch.emplace_back(signal->connect([this] { refreshMenus(); }));
        }
    };
    observe(this, model.git.changed, watchGit);
    // Called once by hand for a git model that is already there, since the observer above is tied
    // to later changes.
    watchGit();
    // This first refresh is direct, not queued, so the menus are filled before start() opens a
    // window.
    m_menus->refresh();

    // Coming back to the application: files changed meanwhile are read again, git refreshes.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        // Becoming inactive, hidden or suspended does nothing here; the return to the active state
        // is what counts.
        if (state == Qt::ApplicationActive)
            m_delegate->didBecomeActive();
    });
}

// The entry is erased only while it still points to this shell, so an older shell going away does
// not unregister a newer one for the same model.
Shell::~Shell()
{
    if (const auto found = shellsByModel().find(&m_model); found != shellsByModel().end() && found->second == this)
        shellsByModel().erase(found);
    // A window that owns the shell (a scene's) is on its way out already.
    for (QWidget* window : {static_cast<QWidget*>(m_main.data()), static_cast<QWidget*>(m_terms.data()), m_console.data(), m_settings.data()}) {
        // Deleting the parent here would delete a window whose own destructor is already running,
        // since that is what destroys the shell as its child. A window closed and freed earlier
        // reads as null.
        if (window && window != parent())
            delete window;
    }
}

// The window comes first and the delegate hears of the launch afterwards, so whatever it does then
// finds a window already open. It gets both the language the program runs in and the one stored in
// the defaults.
void Shell::start()
{
    if (m_model.terms()->isAccepted)
        openMain();
    else
        openTerms();
    m_delegate->didFinishLaunching(m_options.runningLocalization, storedLanguage(m_defaults));
}

// Many signals in one turn of the event loop lead to one refresh: if git changes its status, rows
// and summary together, the first call queues the work and the other two return at once.
void Shell::refreshMenus()
{
    if (m_menusQueued)
        return;
    m_menusQueued = true;
    QMetaObject::invokeMethod(this, [this] {
        // Cleared before the refresh, so that a change arriving while the menus are being
        // refreshed queues another round and is not lost. With the shell as the context object, a
        // call still queued when the shell dies is dropped.
        m_menusQueued = false;
        m_menus->refresh();
    }, Qt::QueuedConnection);
}

// The delegate is asked before anything opens. False means that it refused or that the identifier
// is unknown. True means that the request was passed on, which does not promise a new window:
// showTermsWindow, for one, opens nothing once the terms are accepted.
bool Shell::openWindow(std::string_view identifier)
{
    if (!m_delegate->mayOpenWindow(identifier))
        return false;
    if (identifier == mainWindowID)
        showMainWindow();
    else if (identifier == termsWindowID)
        showTermsWindow();
    else if (identifier == consoleWindowID)
        openSecondary("console", m_console, QSize(820, 380));
    else if (identifier == "settings")
        openSecondary("settings", m_settings, QSize());
    else
        return false;
    return true;
}

void Shell::watchActivation(QWidget* window)
{
    window->installEventFilter(this);
}

bool Shell::eventFilter(QObject* watched, QEvent* event)
{
    // The cast relies on watchActivation, which installs this filter on widgets. The event is
    // passed on afterwards, so the window still handles its own activation.
    if (event->type() == QEvent::WindowActivate) {
        auto* window = static_cast<QWidget*>(watched);
        const std::string id = windowIdentifier(window);
        m_front.windowBecameActive(id.empty() ? std::nullopt : std::optional<std::string>(id));
    }
    return QObject::eventFilter(watched, event);
}

// Does not check the terms itself: start and showMainWindow do so before they call it. The window
// is built once and then shown again by later calls.
void Shell::openMain()
{
    if (!m_main) {
        MainWindow::Actions actions;
        // Closing the main window is a request to quit, so the delegate decides what happens and
        // the window does not simply vanish.
        actions.closeAsked = [this] { m_delegate->requestQuit(QuitSource::windowClose); };
        actions.openConsole = [this] { openWindow(consoleWindowID); };
        m_main = new MainWindow(m_model, std::move(actions));
        // The sheets first, then the window's questions.
        registerImportSheet(m_main->presenter(), m_main->context());
        Slots::sheets("git", m_main->presenter(), m_main->context());
        registerSaveAndCookiesSheets(m_main->presenter(), m_main->context());
        Slots::sheets("newMock", m_main->presenter(), m_main->context());
        registerWindowDialogs(m_main->presenter(), m_model, *m_delegate, &m_updates);
        // reportProblem sets problemReport once the details are gathered, and the presenter then
        // builds this alert over the main window. The details are captured by value because the
        // e-mail is written later, when the button is pressed.
        m_main->presenter().add<std::string>("problemReport", problemReport, [this](const std::string& details, QWidget* window) {
            auto* box = static_cast<QMessageBox*>(shellAlert(
                window, "problemReport", problemAlert(),
                {{"writeEmail", [this, details] { m_options.openURL(supportMailURL(details, m_appVersion)); }},
                 {"copyAddress", [] { Clipboard::copyText(std::string(supportAddress), false); }},
                 {"cancel", {}}}));
            box->setIconPixmap(appIcon().pixmap(64, 64));
            // The details go under the message, in small monospaced secondary text.
            auto* grid = qobject_cast<QGridLayout*>(box->layout());
            // The message box has no place for extra text, so its own grid is rearranged. The
            // pieces are looked up in Qt's internal layout, and if one of them is not found the
            // alert appears without the details.
            auto* buttons = box->findChild<QDialogButtonBox*>();
            auto* informative = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"));
            if (grid && buttons && informative) {
                int row = 0, column = 0, rows = 0, columns = 0;
                grid->getItemPosition(grid->indexOf(informative), &row, &column, &rows, &columns);
                int buttonRow = 0, buttonColumn = 0, buttonRows = 0, buttonColumns = 0;
                grid->getItemPosition(grid->indexOf(buttons), &buttonRow, &buttonColumn, &buttonRows, &buttonColumns);
                // The buttons leave their row before the label takes it. If the informative text
                // sits in column 2 and the buttons in row 2, the details go to row 2, column 2,
                // and the buttons move to row 3 with their column and spans unchanged.
                grid->removeWidget(buttons);
                auto* label = new QLabel(QString::fromStdString(details), box);
                label->setObjectName(QStringLiteral("alert.problemReport.details"));
                // Plain text keeps Qt from reading angle brackets in the details as markup.
                label->setTextFormat(Qt::PlainText);
                label->setTextInteractionFlags(Qt::TextSelectableByMouse);
                label->setWordWrap(true);
                QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
                // Scaled from the application's font: at 10 points the details are set in 8.5.
                mono.setPointSizeF(QApplication::font().pointSizeF() * 0.85);
                label->setFont(mono);
                QPalette secondary = label->palette();
                QColor text = secondary.color(QPalette::WindowText);
                text.setAlphaF(0.7);
                secondary.setColor(QPalette::WindowText, text);
                label->setPalette(secondary);
                grid->addWidget(label, buttonRow, column, 1, columns);
                grid->addWidget(buttons, buttonRow + 1, buttonColumn, buttonRows, buttonColumns);
            }
            return box;
        });
        m_main->setMenuBar(new QMenuBar(m_main));
        m_menus->fill(m_main->menuBar());
        watchActivation(m_main);
    }
    m_main->show();
    // In background mode the window is shown but does not push itself in front of other work or
    // take the keyboard.
    if (!m_options.background) {
        m_main->raise();
        m_main->activateWindow();
    }
}

void Shell::openTerms()
{
    if (!m_terms) {
        TermsWindow::Actions actions;
        // Queued, so the main window opens from the event loop after the terms window's own
        // handler has returned. Going through openWindow asks the delegate once more.
        actions.accepted = [this] { QMetaObject::invokeMethod(this, [this] { openWindow(mainWindowID); }, Qt::QueuedConnection); };
        actions.quit = [this] { m_delegate->requestQuit(QuitSource::menu); };
        actions.readTerms = [this] { m_options.openURL(webPageURL(WebPage::terms, m_options.runningLocalization)); };
        m_terms = new TermsWindow(m_model, std::move(actions));
        // Closing frees the window, and the next openTerms builds a new one.
        m_terms->setAttribute(Qt::WA_DeleteOnClose);
        // The terms window takes the menus' shortcuts without a menu bar of its own.
        m_menus->addShortcutsTo(m_terms);
        watchActivation(m_terms);
    }
    m_terms->show();
    if (!m_options.background) {
        m_terms->raise();
        m_terms->activateWindow();
    }
}

namespace {

// A new secondary window opens centred over the main window and wholly inside the usable part
// of its screen: left to itself the window manager may put it half off screen. Before the
// window is first shown its frame is not known; the main window's, from the same window
// manager, stands for it.
void placeSecondary(QWidget* window, QWidget* main)
{
    // Qt sets WA_Resized on an explicit resize, so the console keeps the size it was given, while
    // a window without one is fitted to its contents first. The computation below needs a final
    // size.
    if (!window->testAttribute(Qt::WA_Resized))
        window->adjustSize();
    // A hidden or minimized main window says nothing useful about where the user is looking, so
    // the primary screen is used and no window to centre over.
    const bool overMain = main && main->isVisible() && !main->isMinimized();
    QScreen* screen = overMain ? main->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    std::optional<ScreenRect> over;
    QMargins frame;
    if (overMain) {
        const QRect outer = main->frameGeometry();
        const QRect inner = main->geometry();
        over = ScreenRect {outer.x(), outer.y(), outer.width(), outer.height()};
        // The margins are what the window manager adds around the contents. An outer frame at 100,
        // 100 of 808 by 640 around contents at 104, 132 of 800 by 604 gives 4 on the left, 32 on
        // top, 4 on the right and 4 at the bottom. Without the main window they stay zero.
        frame = QMargins(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                         outer.bottom() - inner.bottom());
    }
    const QRect available = screen->availableGeometry();
    // The placement works on whole frames, so the margins are added to the size here and taken off
    // again below, because setGeometry takes the contents alone. With the margins above, an 820 by
    // 380 console asks for 828 by 416; placed at 200, 150, its contents start at 204, 182.
    const ScreenRect placed = secondaryWindowFrame(over, window->width() + frame.left() + frame.right(),
                                                   window->height() + frame.top() + frame.bottom(),
                                                   {available.x(), available.y(), available.width(), available.height()});
    window->setGeometry(placed.x + frame.left(), placed.y + frame.top(), placed.width - frame.left() - frame.right(),
                        placed.height - frame.top() - frame.bottom());
}

} // namespace

// The slot is the caller's guarded pointer: it turns null when the window is closed and freed, so
// the next call builds a new window, while an open one is just brought to the front.
QWidget* Shell::openSecondary(const std::string& name, QPointer<QWidget>& slot, QSize size)
{
    if (!slot) {
        QWidget* made = Slots::window(*m_context, name, nullptr);
        // Makes the view a top-level window, whatever window flags it was built with. Changing the
        // parent hides a widget, which does no harm before the show() at the end.
        made->setParent(nullptr, Qt::Window);
        // The object name is what eventFilter reports as the active window, so it must not stay
        // empty or keep the placeholder's name. A name the view chose for itself is kept.
        if (made->objectName().isEmpty() || made->objectName() == QStringLiteral("slot.missing"))
            made->setObjectName(QString::fromStdString(name));
        made->setAttribute(Qt::WA_DeleteOnClose);
        if (made->windowTitle().isEmpty())
            made->setWindowTitle(QString::fromStdString(name == "console" ? toolbarTexts().consoleLabel : name));
        if (size.isValid())
            made->resize(size);
        made->setWindowIcon(appIcon());
        // Has to come after the resize and before the first show, so that the window appears at
        // its final place.
        placeSecondary(made, m_main);
        m_menus->addShortcutsTo(made);
        watchActivation(made);
        slot = made;
    }
    slot->show();
    slot->raise();
    slot->activateWindow();
    return slot;
}

// The gate to the main window: until the terms are accepted, each request for it leads to the
// terms window instead.
void Shell::showMainWindow()
{
    if (!m_model.terms()->isAccepted) {
        showTermsWindow();
        return;
    }
    openMain();
    // show() leaves a minimized window minimized, so it is restored explicitly.
    if (m_main->isMinimized())
        m_main->showNormal();
}

// Once the terms are accepted there is nothing left to ask, so the call is ignored. This is the
// reverse of the test in showMainWindow, so the two cannot send each other in circles.
void Shell::showTermsWindow()
{
    if (m_model.terms()->isAccepted)
        return;
    openTerms();
}

bool Shell::isTermsWindowVisible() const
{
    return m_terms && m_terms->isVisible();
}

void Shell::reopen(bool activate)
{
    if (!activate)
        return;
    bool visible = false;
    // Popups such as an open menu do not count as a visible window, and neither do minimized
    // windows.
    for (QWidget* window : QApplication::topLevelWidgets())
        visible = visible || (window->isVisible() && !window->isMinimized() && window->windowType() != Qt::Popup);
    // The tip panel of a quit stays in front: the main window behind it takes no input.
    if (m_tipPanel && m_tipPanel->isVisible()) {
        m_tipPanel->raise();
        m_tipPanel->activateWindow();
        return;
    }
    // The delegate decides from that answer whether anything is to be brought forward. Without a
    // main window this step does nothing more.
    if (m_delegate->shouldHandleReopen(visible)) {
        QWidget* front = m_main ? static_cast<QWidget*>(m_main) : nullptr;
        if (front) {
            if (front->isMinimized())
                front->showNormal();
            front->raise();
            front->activateWindow();
        }
    }
}

void Shell::requestQuit(QuitSource source)
{
    m_delegate->requestQuit(source);
}

// Used as the parent for dialogs. The result is null when no window is active and neither the main
// nor the terms window exists, and the dialog then stands alone.
QWidget* Shell::frontWindowWidget() const
{
    if (QWidget* active = QApplication::activeWindow())
        return active;
    if (m_main)
        return m_main;
    return m_terms;
}

// The parts of the selected tab are fetched up front and are null when the tab is of another kind
// or none is selected. Commands that need one test it and otherwise do nothing. The kind matters
// to newConnection alone.
void Shell::perform(MenuCommand command, int kind)
{
    using C = MenuCommand;
    AppModel& model = m_model;
    const auto selected = model.selectedTab();
    const auto request = selected ? selected->requestTab() : nullptr;
    const auto connection = selected ? selected->connectionTab() : nullptr;
    const auto item = selected ? selected->itemTab() : nullptr;
    const std::string localization = m_options.runningLocalization;
    switch (command) {
    case C::separator:
        return;
    case C::about:
        showAbout();
        return;
    case C::checkForUpdates:
        m_updates.checkForUpdates();
        return;
    case C::settings:
        openWindow("settings");
        return;
    case C::quit:
        m_delegate->requestQuit(QuitSource::menu);
        return;
    case C::help:
        m_options.openURL(webPageURL(WebPage::guide, localization));
        return;
    case C::reportProblem:
        reportProblem();
        return;
    case C::tip:
        m_tips->openTipPage();
        return;
    case C::privacy:
        m_options.openURL(webPageURL(WebPage::privacy, localization));
        return;
    case C::termsPage:
        m_options.openURL(webPageURL(WebPage::terms, localization));
        return;
    case C::mainWindow:
        openWindow(mainWindowID);
        return;
    case C::termsWindow:
        openWindow(termsWindowID);
        return;
    case C::console:
        openWindow(consoleWindowID);
        return;
    case C::newRequestTab:
        openNewRequestTab(model);
        return;
    case C::newConnection: {
        const auto kinds = connectionKindItems();
        // The kind is an index into connectionKindItems: with three kinds, 0 to 2 open a tab at
        // once, while -1 or 3 falls through to the chooser below.
        if (kind >= 0 && kind < static_cast<int>(kinds.size())) {
            model.newConnectionTab(kinds[static_cast<std::size_t>(kind)].first);
            return;
        }
        // Its key: the kinds to choose from, at the pointer, as the menu lists them.
        auto* choices = new QMenu(m_main);
        choices->setObjectName(QStringLiteral("menu.newConnection"));
        choices->setAttribute(Qt::WA_DeleteOnClose);
        for (int index = 0; index < static_cast<int>(kinds.size()); ++index) {
            // The chooser borrows the actions that m_menus already has. A QMenu does not own
            // actions added this way, so they outlive it.
            if (QAction* choice = m_menus->action(C::newConnection, index))
                choices->addAction(choice);
        }
        choices->popup(QCursor::pos());
        return;
    }
    case C::newCollection:
        model.newCollection(welcomeTexts().newCollection);
        return;
    case C::newEnvironment:
        model.newEnvironment();
        return;
    case C::addTeamSpace:
        model.showsAddSpace.set(true);
        return;
    case C::import:
        model.showsImport.set(true);
        return;
    case C::importV3Folder:
        model.chooseCollectionV3Folders();
        return;
    case C::close:
        // In the main window the command closes the selected tab and, with no tab left, does
        // nothing; the window itself stays. In another window it closes that window.
        if (m_front.isMain.get()) {
            if (selected)
                model.closeTab(selected->id(), false);
        } else if (QWidget* window = QApplication::activeWindow()) {
            window->close();
        }
        return;
    case C::save:
        if (item)
            model.saveTab(item);
        return;
    case C::saveAs:
        if (item)
            model.saveTarget.set(SaveTarget {item, item->id()});
        return;
    case C::sendOrConnect:
        if (request)
            model.sendOpenTab(request);
        else if (connection)
            model.connectOrSend(connection);
        return;
    case C::cancelOrDisconnect:
        if (request)
            request->cancelSend();
        else if (connection)
            connection->session()->disconnect();
        return;
    case C::showCode:
        model.showsCode.set(true);
        return;
    case C::copyAsCurl:
        if (request) {
            const RequestCode code = model.requestCode(*request, TrevixKit::CodeGenerator::curl);
            // A failed generation returns its message in the same text field, so it goes to the
            // error message and not to the clipboard. The clipboard is also told whether the text
            // holds a secret.
            if (code.isError)
                model.errorMessage.set(code.text);
            else
                Clipboard::copyText(code.text, code.holdsSecret);
        }
        return;
    case C::manageCookies:
        model.showsCookies.set(true);
        return;
    case C::commitAndPush:
    case C::commitOnly:
        // Both commands share this call, and the argument is true when a push is to follow the
        // commit.
        if (auto git = gitModelOf(model))
            git->commit(command == C::commitAndPush);
        return;
    case C::pull:
        // Runs on the model's executor, so the menu returns at once. The outcome is dropped here;
        // the menus follow the git model through the signals watched since the constructor.
        if (auto git = gitModelOf(model))
            KelvorPlatform::spawn(model.executor(), git->pull(), [](KelvorPlatform::Outcome<void>) {});
        return;
    case C::push:
        if (auto git = gitModelOf(model))
            KelvorPlatform::spawn(model.executor(), git->push(), [](KelvorPlatform::Outcome<void>) {});
        return;
    case C::newBranch:
        if (auto git = gitModelOf(model))
            git->showsNewBranch.set(true);
        return;
    case C::showChanges:
        model.sidebarSection.set(SidebarSection::changes);
        showMainWindow();
        return;
    }
}

namespace {

int aboutWindowWidth(const QString& title)
{
    // The window manager draws the title centred in a bar that also holds the window's icon on
    // one side and its buttons on the other, often in a bold and larger font than the window's:
    // room for the whole title in such a font beside them on both sides, and for the credits.
    QFont titleFont = QApplication::font();
    titleFont.setBold(true);
    // A font set in pixels reports a point size of -1, so it is scaled by its pixel size instead:
    // 16 pixels become 20.
    if (titleFont.pointSizeF() > 0)
        titleFont.setPointSizeF(titleFont.pointSizeF() * 1.25);
    else
        titleFont.setPixelSize(titleFont.pixelSize() * 5 / 4);
    constexpr int besideTitle = 100;
    // The first value is the credits' width with both side margins, 408. A title 120 wide needs
    // 320 and leaves the window at 408; one 260 wide needs 460 and widens it.
    return std::max(24 + 360 + 24, QFontMetrics(titleFont).horizontalAdvance(title) + 2 * besideTitle);
}

} // namespace

void Shell::showAbout()
{
    auto* dialog = new QDialog(frontWindowWidget());
    dialog->setObjectName(QStringLiteral("about"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    const QString name = QStringLiteral("KelvorTrevix");
    // Taken from the first item of the first menu, so the window's title and the menu item share
    // one wording.
    dialog->setWindowTitle(QString::fromStdString(menuBar(MenuInputs {}).front().items.front().title));
    auto* layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(24, 20, 24, 16);
    layout->setSpacing(8);
    layout->addWidget(new AppMark(64, false, dialog), 0, Qt::AlignHCenter);
    auto* title = new QLabel(name, dialog);
    QFont bold = title->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.3);
    title->setFont(bold);
    layout->addWidget(title, 0, Qt::AlignHCenter);
    auto* version = new QLabel(QString::fromStdString(m_appVersion), dialog);
    version->setObjectName(QStringLiteral("about.version"));
    version->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(version, 0, Qt::AlignHCenter);
    auto* credits = new QLabel(QString::fromStdString(aboutCredits(thirdPartyNotices())), dialog);
    credits->setObjectName(QStringLiteral("about.credits"));
    credits->setTextFormat(Qt::PlainText);
    credits->setWordWrap(true);
    credits->setAlignment(Qt::AlignHCenter);
    // At its one width, all its lines: a window does not ask a wrapped label for its height.
    credits->setFixedWidth(360);
    // Must come after the text, the font and the wrapping are set, since the height is computed
    // from them.
    credits->setMinimumHeight(credits->heightForWidth(360));
    layout->addWidget(credits, 0, Qt::AlignHCenter);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, dialog);
    // The Close button has the reject role, so its click arrives as rejected. Calling close()
    // makes the delete-on-close attribute take effect.
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::close);
    layout->addWidget(buttons);
    dialog->setMinimumWidth(aboutWindowWidth(dialog->windowTitle()));
    dialog->show();
}

void Shell::reportProblem()
{
    // The details are gathered asynchronously and the shell may be gone when they arrive, so the
    // callback holds a guarded pointer. A failed gathering ends without an alert.
    QPointer<Shell> self(this);
    KelvorPlatform::spawn(m_model.executor(), problemReportDetails(m_appVersion),
                          [self](KelvorPlatform::Outcome<std::string> outcome) {
                              if (!self || !outcome.succeeded())
                                  return;
                              const std::string details = outcome.get();
                              // Tested on arrival, not when the command was given, so a main
                              // window opened in the meantime gets the report through its
                              // presenter.
                              if (!self->m_main) {
                                  // Before the main window exists the report goes over the front window.
                                  QDialog* alert = shellAlert(self->frontWindowWidget(), "problemReport", problemAlert(),
                                                              {{"writeEmail", [self, details] {
                                                                    // Tested again, because the alert stays open after
                                                                    // this callback has ended and the shell may go away
                                                                    // before the button is pressed.
                                                                    if (self)
                                                                        self->m_options.openURL(supportMailURL(details, self->m_appVersion));
                                                                }},
                                                               {"copyAddress", [] { Clipboard::copyText(std::string(supportAddress), false); }},
                                                               {"cancel", {}}});
                                  // This alert keeps the box's own layout, so the details are
                                  // appended to the informative text after a blank line.
                                  static_cast<QMessageBox*>(alert)->setInformativeText(
                                      static_cast<QMessageBox*>(alert)->informativeText() + QStringLiteral("\n\n")
                                      + QString::fromStdString(details));
                                  settleAlert(alert);
                                  alert->setAttribute(Qt::WA_DeleteOnClose);
                                  alert->open();
                                  return;
                              }
                              self->problemReport.set(details);
                          });
}

// Shows the panel and returns at once; the answer comes later through finish, true for the tip
// button and false for everything else, and at most once.
void Shell::showTipPanel(std::function<void(bool)> finish)
{
    const TipPrompt::Texts texts = TipPrompt::texts();
    // Over the main window, which the window manager then keeps beneath it.
    auto* dialog = new QDialog(m_main ? static_cast<QWidget*>(m_main) : nullptr);
    dialog->setObjectName(QStringLiteral("tip"));
    dialog->setWindowTitle(QString::fromStdString(texts.windowTitle));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The quit waits on it: nothing else of the application takes input meanwhile.
    dialog->setWindowModality(Qt::ApplicationModal);
    // On the theme's surface, whatever the palette of the window behind it.
    QPalette surface = dialog->palette();
    surface.setColor(QPalette::Window, themeColor(KelvorDesign::KelvorTheme::surface, surface));
    dialog->setPalette(surface);
    dialog->setAutoFillBackground(true);
    const auto shaded = [](QLabel* label, KelvorDesign::Shade shade) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, shadeColor(shade, palette));
        label->setPalette(palette);
    };
    const auto centredText = [dialog](const std::string& text) {
        auto* label = new QLabel(QString::fromStdString(text), dialog);
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        label->setAlignment(Qt::AlignHCenter);
        return label;
    };
    auto* layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(32, 32, 32, 24);
    layout->setSpacing(18);
    layout->addWidget(new AppMark(64, false, dialog), 0, Qt::AlignHCenter);
    auto* words = new QVBoxLayout;
    words->setSpacing(6);
    auto* heading = centredText(texts.heading);
    heading->setObjectName(QStringLiteral("tip.heading"));
    heading->setFont(systemFont(15, QFont::DemiBold));
    words->addWidget(heading);
    auto* body = centredText(texts.body);
    body->setObjectName(QStringLiteral("tip.body"));
    shaded(body, KelvorDesign::Shade::secondary);
    words->addWidget(body);
    layout->addLayout(words);
    auto* tipping = new QVBoxLayout;
    tipping->setSpacing(10);
    // The button shows the service's name; its longer label is what a screen reader says.
    auto* tip = new QPushButton(QString::fromStdString(texts.tipFace), dialog);
    tip->setObjectName(QString::fromStdString(texts.tipIdentifier));
    tip->setAccessibleName(QString::fromStdString(texts.tipLabel));
    tip->setFixedHeight(44);
    tip->setMinimumWidth(200);
    makeProminent(tip);
    // Return, pressed to get past the panel, must not open the browser: only a deliberate
    // click or Space on this button does.
    tip->setAutoDefault(false);
    tipping->addWidget(tip, 0, Qt::AlignHCenter);
    auto* caption = centredText(texts.caption);
    caption->setObjectName(QStringLiteral("tip.caption"));
    caption->setFont(captionFont());
    shaded(caption, KelvorDesign::Shade::tertiary);
    tipping->addWidget(caption);
    layout->addLayout(tipping);
    auto* notNow = new QPushButton(QString::fromStdString(texts.notNow), dialog);
    notNow->setObjectName(QString::fromStdString(texts.notNowIdentifier));
    notNow->setDefault(true);
    notNow->setMinimumHeight(30);
    layout->addWidget(notNow, 0, Qt::AlignHCenter);
    // With side margins of 32 this leaves 296 for the wrapped texts.
    dialog->setFixedWidth(360);
    // Both handlers below copy the answer function, so the callback sits in a shared holder: once
    // one copy has used it, the other finds it empty.
    auto answered = std::make_shared<std::function<void(bool)>>(std::move(finish));
    const auto answer = [answered](bool tipped) {
        if (*answered) {
            // Moved out and emptied before the call, so that a finish which itself closes the
            // panel cannot be called a second time.
            auto once = std::move(*answered);
            *answered = nullptr;
            once(tipped);
        }
    };
    QObject::connect(tip, &QPushButton::clicked, dialog, [dialog, answer] {
        // The answer is given before the close. Closing destroys the dialog, and its destroyed
        // handler would otherwise count the click as Not Now.
        answer(true);
        dialog->close();
    });
    QObject::connect(notNow, &QPushButton::clicked, dialog, [dialog] { dialog->close(); });
    // Closing the panel any other way (the window manager, Escape) is Not Now.
    QObject::connect(dialog, &QObject::destroyed, [answer] { answer(false); });
    // The panel's first focus is Not Now too, so Space does not open the browser either.
    QWidget::setTabOrder(notNow, tip);
    // Kept so that reopen can bring the panel forward and TipPrompt's hook can close it.
    m_tipPanel = dialog;
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
    notNow->setFocus();
}

} // namespace KelvorTrevix::ui
