#include <KelvorTrevix/model/app/AppDelegate.h>

#include <KelvorTrevix/model/app/AppModel.h>
#include <KelvorTrevix/model/app/FrontWindow.h>
#include <KelvorTrevix/model/git/GitModel.h>
#include <KelvorTrevix/model/shell/ShellTexts.h>
#include <KelvorTrevix/model/shell/TipPrompt.h>
#include <platform/Log.h>
#include <platform/Translate.h>

namespace KelvorTrevix {

namespace {

void logApp(const std::string& line)
{
    KelvorPlatform::log(KelvorPlatform::LogCategory::app, KelvorPlatform::LogLevel::notice, line);
}

// Awaits `work` for at most `limit` on the executor's clock: true when it ended in time. Work
// still going on then is left to run.
KelvorPlatform::Task<bool> waitAtMost(KelvorPlatform::Task<void> work, KelvorPlatform::Duration limit)
{
    KelvorPlatform::Executor& executor = co_await KelvorPlatform::currentExecutor();
    auto timer = std::make_shared<KelvorPlatform::TimerHandle>();
    const bool finished = co_await KelvorPlatform::fromCallback<bool>([&](KelvorPlatform::Resolver<bool> done) {
        KelvorPlatform::spawn(executor, std::move(work), [done](KelvorPlatform::Outcome<void>) { done(true); });
        *timer = executor.postAfter(limit, [done] { done(false); });
    });
    timer->cancel();
    co_return finished;
}

} // namespace

AlertText stopGitAlert()
{
    using KelvorPlatform::tr;
    return AlertText {tr("Stop Git and Quit?"),
                      tr("Git is still working. Stopping it puts everything back as it was before this step; your changes stay on this computer."),
                      {{tr("Cancel"), AlertButton::Role::cancel}, {tr("Stop Git and Quit"), AlertButton::Role::destructive}}};
}

AppDelegate::AppDelegate(AppModel& model, TipPrompt& tips, Hooks hooks)
    : m_model(model)
    , m_tips(tips)
    , m_hooks(std::move(hooks))
{
}

AppDelegate::~AppDelegate()
{
    *m_alive = false;
    m_termsTimer.cancel();
    m_gitStopTimer.cancel();
    m_tip.cancel();
    m_save.cancel();
    m_quit.cancel();
    if (m_model.terms()->onAccept)
        m_model.terms()->onAccept = nullptr;
}

bool AppDelegate::termsAccepted() const
{
    return m_model.terms()->isAccepted;
}

void AppDelegate::didFinishLaunching(std::string_view runningLocalization, AppLanguage choice)
{
    logApp("Launch: language " + std::string(runningLocalization) + ", choice " + std::string(rawValue(choice)));
    m_model.updateAILink();
    if (termsAccepted())
        return;
    logApp("Terms of use " + std::string(TermsAcceptance::currentVersion) + " not accepted yet: git and the AI apps wait");
    m_model.terms()->onAccept = [this, alive = std::weak_ptr<bool>(m_alive)] {
        if (alive.lock())
            m_model.termsAccepted();
    };
    m_termsTimer = m_model.executor().postAfter(termsWindowDelay, [this, alive = std::weak_ptr<bool>(m_alive)] {
        if (!alive.lock() || termsAccepted())
            return;
        if (!(m_hooks.isTermsWindowVisible && m_hooks.isTermsWindowVisible()) && m_hooks.showTermsWindow)
            m_hooks.showTermsWindow();
    });
}

void AppDelegate::didBecomeActive()
{
    if (!termsAccepted() && !(m_hooks.isTermsWindowVisible && m_hooks.isTermsWindowVisible()) && m_hooks.showTermsWindow)
        m_hooks.showTermsWindow();
    m_model.rereadChangedFiles();
    if (m_hooks.becameActive)
        m_hooks.becameActive();
}

bool AppDelegate::shouldHandleReopen(bool hasVisibleWindows)
{
    if (!termsAccepted()) {
        if (m_hooks.showTermsWindow)
            m_hooks.showTermsWindow();
        return false;
    }
    if (!hasVisibleWindows && m_hooks.showMainWindow)
        m_hooks.showMainWindow();
    return true;
}

bool AppDelegate::mayOpenWindow(std::string_view identifier)
{
    if (termsAccepted() || identifier == termsWindowID)
        return true;
    logApp("A window opened before the terms of use are accepted: closed, terms shown");
    if (m_hooks.showTermsWindow)
        m_hooks.showTermsWindow();
    return false;
}

void AppDelegate::requestQuit(QuitSource source)
{
    if (source == QuitSource::relaunch)
        logApp("Relaunch asked");
    // A signal has nobody to answer the tip panel: it goes, and the signal's quit goes on.
    if (m_offeringTip && source == QuitSource::signal) {
        m_signalDuringTip = true;
        m_tips.closePanel();
        return;
    }
    if (m_quitting || m_stoppingGit || m_offeringTip)
        return;
    // The quit is saving: it goes on once the save is in, for the latest source asked. The
    // session's end can't wait for it: that quit is decided now, the rest saved here.
    if (m_saving) {
        m_savingSource = source;
        if (source != QuitSource::logout)
            return;
        m_saving = false;
        m_save.cancel();
        runQuit(source, false);
        return;
    }
    // A signal while git is asked about has nobody to answer: it stops git.
    if (source == QuitSource::signal && stopGitQuestion.get()) {
        stopGitQuestion.set(false);
        stopGitThenQuit(source, false);
        return;
    }
    // The quit question is up already: it answers for this request too, asked once.
    if (m_pending && (m_model.quitQuestion.get() || stopGitQuestion.get())) {
        m_pending = source;
        if (m_hooks.showMainWindow)
            m_hooks.showMainWindow();
        return;
    }
    runQuit(source, source == QuitSource::menu);
}

bool AppDelegate::holdsSessionEnd()
{
    requestQuit(QuitSource::logout);
    return !m_quitting;
}

void AppDelegate::answerQuitQuestion(QuitAnswer answer)
{
    const QuitSource source = m_pending.value_or(QuitSource::windowClose);
    m_pending.reset();
    m_model.quitQuestion.set(std::nullopt);
    switch (answer) {
    case QuitAnswer::saveAll:
        saveAllThenQuit(source);
        return;
    case QuitAnswer::quitWithoutSaving:
        m_model.quitWithoutSaving.set(true);
        runQuit(source, false);
        return;
    case QuitAnswer::cancel:
        return;
    }
}

void AppDelegate::saveAllThenQuit(QuitSource source)
{
    // A tab that no collection holds is selected and named by the model; the quit is given up.
    if (m_model.saveDirtyTabsForQuit())
        runQuit(source, false);
}

void AppDelegate::answerStopGitQuestion(bool stop)
{
    const QuitSource source = m_pending.value_or(QuitSource::windowClose);
    m_pending.reset();
    stopGitQuestion.set(false);
    const bool offerTip = std::exchange(m_pendingTip, false);
    if (stop)
        stopGitThenQuit(source, offerTip);
}

bool AppDelegate::gitIsWorking() const
{
    const auto& link = m_model.git.get();
    const auto operation = link ? link->operation() : std::nullopt;
    return operation && *operation != GitLink::Operation::fetch;
}

void AppDelegate::stopGitThenQuit(QuitSource source, bool offerTip)
{
    const auto link = std::dynamic_pointer_cast<GitModelLink>(m_model.git.get());
    if (!link || !gitIsWorking()) {
        runQuit(source, offerTip);
        return;
    }
    logApp("Quit: stopping git");
    m_stoppingGit = true;
    const auto git = link->model();
    // The quit goes on once the stopped step has ended (a pull has put the changes back).
    m_gitEnded = git->operation.changed.connect([this, source, offerTip, alive = std::weak_ptr<bool>(m_alive)] {
        if (!alive.lock() || gitIsWorking())
            return;
        m_gitEnded.disconnect();
        m_gitStopTimer.cancel();
        m_model.executor().post([this, source, offerTip, alive] {
            if (!alive.lock() || !m_stoppingGit)
                return;
            m_stoppingGit = false;
            runQuit(source, offerTip);
        });
    });
    // A step whose worker never comes back would hold the quit for good.
    m_gitStopTimer = m_model.executor().postAfter(gitStopWait, [this, source, alive = std::weak_ptr<bool>(m_alive)] {
        if (!alive.lock() || !m_stoppingGit)
            return;
        m_gitEnded.disconnect();
        m_stoppingGit = false;
        logApp("Quit: git did not stop within " + std::to_string(gitStopWait.count()) + " s; quitting without waiting for it");
        runQuit(source, false, true);
    });
    git->stopAll();
}

void AppDelegate::runQuit(QuitSource source, bool offerTip, bool withoutGit)
{
    m_pending.reset();
    if (!withoutGit && gitIsWorking()) {
        if (source == QuitSource::signal) {
            stopGitThenQuit(source, false);
            return;
        }
        stopGitQuestion.set(true);
        m_pending = source;
        m_pendingTip = offerTip;
        if (termsAccepted() && m_hooks.showMainWindow)
            m_hooks.showMainWindow();
        return;
    }
    if (source != QuitSource::logout && m_model.saveMustWait()) {
        // Saved on the store's thread: the window answers meanwhile, and the quit goes on
        // from what the save left.
        m_saving = true;
        m_savingSource = source;
        const std::uint64_t attempt = ++m_saveAttempt;
        m_save = KelvorPlatform::spawn(m_model.executor(), m_model.mayQuit(withoutGit),
                                       [this, offerTip, attempt, alive = std::weak_ptr<bool>(m_alive)](KelvorPlatform::Outcome<bool> outcome) {
                                           if (!alive.lock() || !m_saving || attempt != m_saveAttempt)
                                               return;
                                           m_saving = false;
                                           bool mayQuit = false;
                                           try {
                                               mayQuit = outcome.get();
                                           } catch (const KelvorPlatform::Error&) {
                                               return;   // the model is going away
                                           }
                                           const QuitSource latest = m_savingSource;
                                           decideQuit(mayQuit, latest, offerTip && latest == QuitSource::menu);
                                       });
        return;
    }
    decideQuit(m_model.shouldQuit(withoutGit), source, offerTip);
}

void AppDelegate::decideQuit(bool mayQuit, QuitSource source, bool offerTip)
{
    if (!mayQuit) {
        // The model has set what stops the quit; the main window shows it. Only the quit
        // question keeps the request (and a relaunch) waiting for an answer.
        if (m_model.quitQuestion.get())
            m_pending = source;
        if (termsAccepted() && m_hooks.showMainWindow)
            m_hooks.showMainWindow();
        return;
    }
    if (offerTip && m_tips.wouldOffer(termsAccepted())) {
        // The panel is modal, yet the model may change behind it (a file changed on disk, git
        // started): the quit is decided again once it is answered, without a second panel.
        m_offeringTip = true;
        m_tip = KelvorPlatform::spawn(m_model.executor(), m_tips.offerAtQuit(termsAccepted()),
                                      [this, source, alive = std::weak_ptr<bool>(m_alive)](KelvorPlatform::Outcome<void>) {
                                          if (!alive.lock())
                                              return;
                                          m_offeringTip = false;
                                          runQuit(std::exchange(m_signalDuringTip, false) ? QuitSource::signal : source, false);
                                      });
        return;
    }
    m_quitting = true;
    m_quit = KelvorPlatform::spawn(m_model.executor(), finishQuit(source), [](KelvorPlatform::Outcome<void>) {});
}

KelvorPlatform::Task<void> AppDelegate::finishQuit(QuitSource source)
{
    if (auto closing = m_model.closeConnectionsForQuit()) {
        const auto unfinished = closing->unfinished;
        const bool finished = co_await waitAtMost(std::move(closing->closed), connectionsWait);
        if (!finished && *unfinished > 0) {
            const std::size_t count = *unfinished;
            logApp("Quit: " + std::to_string(count) + (count == 1 ? " transport" : " transports")
                   + " did not finish closing within 3 s");
        }
    }
    m_model.terminate();
    if (source == QuitSource::relaunch && m_hooks.relaunch)
        m_hooks.relaunch();
    if (m_hooks.exit)
        m_hooks.exit(0);
}

} // namespace KelvorTrevix
