#pragma once
#include <KelvorTrevix/model/app/AppLanguage.h>
#include <KelvorTrevix/model/app/Observed.h>
#include <platform/Executor.h>
#include <platform/Task.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace KelvorTrevix {

class AppModel;
class TipPrompt;

// Where a quit was asked for. Only the menu's Quit offers the tip prompt; a relaunch starts
// the application again once this process has ended.
enum class QuitSource { menu, windowClose, signal, logout, relaunch };

// The answers of the quit question.
enum class QuitAnswer { saveAll, quitWithoutSaving, cancel };

struct AlertText;
// The alert of a quit while git works: Cancel, Stop Git and Quit.
AlertText stopGitAlert();

// The application's side of launch, activation, reopening, the terms gate and quitting, over
// the application model. The window binds the hooks; everything runs on the model's executor.
//
// Quitting: every request enters requestQuit() with its source. Git at work (anything but a
// check) is asked about first ("Stop Git and Quit?"; a signal stops it unasked): its steps
// end as their Cancel would end them, and the quit goes on once git has stopped, or after
// `gitStopWait` without it (a pull cut short is put back at the next start). The model decides next
// (AppModel::mayQuit(): a disk question, git at work, unsaved tabs or unwritten files stop
// the quit and set what the window shows; its save runs on the store's thread while the window
// answers, and a request meanwhile is the same quit; a logout's is decided at once, with
// AppModel::shouldQuit(), as the session manager waits for it); then the tip prompt for a quit from the menu,
// after which everything is decided again (the panel may have stood a while); then live connections end and the quit waits for their transports at most
// `connectionsWait` on the executor's clock; then the model terminates, a relaunch starts
// when one was asked for, and the process exits.
class AppDelegate {
public:
    struct Hooks {
        std::function<void()> showMainWindow;
        std::function<bool()> isTermsWindowVisible;
        std::function<void()> showTermsWindow;
        // The application became active: the git model's refresh.
        std::function<void()> becameActive;
        // Starts the relauncher; called after the model terminated, before exit.
        std::function<void()> relaunch;
        // Ends the process with this status.
        std::function<void(int status)> exit;
    };

    static constexpr auto termsWindowDelay = std::chrono::seconds(1);
    static constexpr auto connectionsWait = std::chrono::seconds(3);
    // How long a quit waits for git to stop; a cancelled git run ends within its grace period.
    static constexpr auto gitStopWait = std::chrono::seconds(3);

    AppDelegate(AppModel&, TipPrompt&, Hooks);
    ~AppDelegate();
    AppDelegate(const AppDelegate&) = delete;
    AppDelegate& operator=(const AppDelegate&) = delete;

    // Launch: logs the languages, starts the AI link (it waits for the terms itself) and,
    // before acceptance, arranges what acceptance starts and shows the terms window after
    // `termsWindowDelay` when it is not on screen by then.
    void didFinishLaunching(std::string_view runningLocalization, AppLanguage choice);
    // Activation: the terms window comes back before acceptance; files changed on disk are
    // read again; git refreshes.
    void didBecomeActive();
    // A second launch asked this one to come forward: the terms window before acceptance, else
    // the main window when no window is visible. Whether the reopen is handled.
    bool shouldHandleReopen(bool hasVisibleWindows);
    // The gate of the window registry: before acceptance only the terms window may open; any
    // other is refused with a log line and the terms window is shown.
    bool mayOpenWindow(std::string_view identifier);

    // Asks to quit. Ignored while a quit is already on its way out.
    void requestQuit(QuitSource);
    // The desktop session is ending: the quit of a logout. Whether the session end must be held
    // (the session manager is told to cancel it) because the quit stopped at something the
    // user has to see, like the question about unsaved tabs; a quit that goes ahead lets the
    // logout go on.
    bool holdsSessionEnd();
    // The user answered the quit question; the question is cleared. Save All saves the tabs of
    // items and quits, or, with a tab that no collection holds, selects it and says so, and the
    // quit is given up; Quit Without Saving lets the next check through; Cancel gives the quit
    // (and a relaunch) up.
    void answerQuitQuestion(QuitAnswer);
    // A quit has passed the model's checks and is on its way out.
    bool isQuitting() const { return m_quitting; }
    // The source whose quit waits for the quit question's answer.
    std::optional<QuitSource> pendingQuit() const { return m_pending; }
    // The tip panel of a quit from the menu is up; the quit is decided again when it is answered.
    bool isOfferingTip() const { return m_offeringTip; }

    // The question of a quit that met git at work; shown while true.
    Observed<bool> stopGitQuestion {false};
    // Stop Git and Quit stops git, then quits; false gives the quit (and a relaunch) up.
    void answerStopGitQuestion(bool stop);
    // Git is being stopped for a quit that goes on when it has.
    bool isStoppingGit() const { return m_stoppingGit; }

private:
    // withoutGit: git was told to stop for this quit and did not within `gitStopWait`; it no
    // longer holds this pass back.
    void runQuit(QuitSource, bool offerTip, bool withoutGit = false);
    // The rest of a quit once the model has decided: the tip panel, then the way out.
    void decideQuit(bool mayQuit, QuitSource, bool offerTip);
    void saveAllThenQuit(QuitSource);
    // An operation other than a check is running.
    bool gitIsWorking() const;
    void stopGitThenQuit(QuitSource, bool offerTip);
    KelvorPlatform::Task<void> finishQuit(QuitSource source);
    bool termsAccepted() const;

    AppModel& m_model;
    TipPrompt& m_tips;
    Hooks m_hooks;
    bool m_quitting = false;
    std::optional<QuitSource> m_pending;
    bool m_stoppingGit = false;
    bool m_pendingTip = false;
    bool m_offeringTip = false;
    // The quit's save runs on the store's thread; a request meanwhile only updates the source.
    bool m_saving = false;
    QuitSource m_savingSource = QuitSource::windowClose;
    std::uint64_t m_saveAttempt = 0;
    KelvorPlatform::TaskHandle m_save;
    bool m_signalDuringTip = false;
    boost::signals2::scoped_connection m_gitEnded;
    KelvorPlatform::TimerHandle m_gitStopTimer;
    KelvorPlatform::TaskHandle m_tip;
    KelvorPlatform::TaskHandle m_quit;
    KelvorPlatform::TimerHandle m_termsTimer;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace KelvorTrevix
