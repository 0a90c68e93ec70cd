#pragma once
// The application's windows over one application model: the terms window until the terms are
// accepted, then the main window; the console and settings windows; the menus and their
// commands; and the one quit coordinator (AppDelegate) that the menu, the window's close
// button, signals and a relaunch all go through. GUI thread.
#include <KelvorTrevix/model/app/AppDelegate.h>
#include <KelvorTrevix/model/app/FrontWindow.h>
#include <KelvorTrevix/model/app/Observed.h>
#include <KelvorTrevix/model/shell/MenuCommands.h>
#include <KelvorTrevix/model/shell/TipPrompt.h>
#include <KelvorTrevix/model/shell/UpdateController.h>
#include <KelvorTrevix/ui/shell/MainWindow.h>
#include <KelvorTrevix/ui/shell/TermsWindow.h>

#include <boost/signals2/connection.hpp>

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QDialog;
class QWidget;

namespace KelvorPlatform {
class UserDefaults;
}

namespace KelvorTrevix::ui {

class ShellMenus;
struct ViewContext;

class Shell : public QObject {
public:
    struct Options {
        std::optional<std::string> shortVersion;
        std::optional<std::string> build;
        UpdateController::Settings updates;
        // The localization the texts are shown in ("en", "it").
        std::string runningLocalization = "en";
        // Ends the process (the program: QCoreApplication::exit).
        std::function<void(int status)> exit;
        // Starts this program again after exit (a language change).
        std::function<void()> relaunch;
        // Opens an address in the browser (UrlOpener by default).
        std::function<bool(const std::string& url)> openURL;
        // Started without coming forward (the AI bridge starts the application).
        bool background = false;
    };

    Shell(AppModel&, KelvorPlatform::UserDefaults&, Options);
    ~Shell() override;

    // Opens the first window (terms or main) and runs the launch steps.
    void start();

    // The window registry: "main", "terms", "console", "settings". Before acceptance only the
    // terms window opens; another is refused (logged) and the terms window shown. Whether it opened.
    bool openWindow(std::string_view identifier);
    void showMainWindow();
    void showTermsWindow();
    bool isTermsWindowVisible() const;
    // A second launch asked this one to come forward.
    void reopen(bool activate);

    // Runs a menu command (also from the shortcuts of the windows without a menu bar).
    void perform(MenuCommand, int kind = -1);
    // A quit from a source other than the windows' own controls (a signal, the session's end).
    void requestQuit(QuitSource);

    MainWindow* mainWindow() const { return m_main; }
    TermsWindow* termsWindow() const { return m_terms; }
    QWidget* consoleWindow() const { return m_console; }
    QWidget* settingsWindow() const { return m_settings; }
    AppDelegate& delegate() { return *m_delegate; }
    FrontWindow& frontWindow() { return m_front; }
    UpdateController& updates() { return m_updates; }
    TipPrompt& tips() { return *m_tips; }
    ShellMenus& menus() { return *m_menus; }
    const std::string& appVersion() const { return m_appVersion; }
    const std::string& runningLocalization() const { return m_options.runningLocalization; }
    // The shell over a model, for the windows the slots build; none when no shell has it.
    static Shell* of(const AppModel&);

    // The problem report's alert is up with these details (tests read it).
    Observed<std::optional<std::string>> problemReport;

    bool eventFilter(QObject*, QEvent*) override;

    // The tip panel a quit offers; `finish` learns whether the user chose to tip. The review
    // scenes show it on its own.
    void showTipPanel(std::function<void(bool)> finish);

private:
    void openMain();
    void openTerms();
    QWidget* openSecondary(const std::string& name, QPointer<QWidget>& slot, QSize size);
    void refreshMenus();
    void showAbout();
    void reportProblem();
    QWidget* frontWindowWidget() const;
    void watchActivation(QWidget*);

    AppModel& m_model;
    KelvorPlatform::UserDefaults& m_defaults;
    Options m_options;
    std::string m_appVersion;
    FrontWindow m_front;
    UpdateController m_updates;
    std::unique_ptr<TipPrompt> m_tips;
    std::unique_ptr<AppDelegate> m_delegate;
    std::unique_ptr<ViewContext> m_context;   // for windows other than the main one
    ShellMenus* m_menus = nullptr;
    QPointer<MainWindow> m_main;
    QPointer<TermsWindow> m_terms;
    QPointer<QWidget> m_console;
    QPointer<QWidget> m_settings;
    QPointer<QDialog> m_tipPanel;
    bool m_menusQueued = false;
    // The selected tab's sending or connection state, which the Request menu reads.
    std::vector<boost::signals2::scoped_connection> m_selectedWatch;
    // What the Git menu reads of the git model.
    std::vector<boost::signals2::scoped_connection> m_gitWatch;
};

} // namespace KelvorTrevix::ui
