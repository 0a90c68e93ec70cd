// kelvortrevix: the application's window. One process per user: a second launch asks the first
// to come forward and exits.
#include <KelvorTrevix/model/ai/AILinkServer.h>
#include <KelvorTrevix/model/app/AppLanguage.h>
#include <KelvorTrevix/model/app/AppModel.h>
#include <KelvorTrevix/model/app/PrefetchedSecretStore.h>
#include <KelvorTrevix/model/app/Relauncher.h>
#include <KelvorTrevix/model/app/Space.h>
#include <KelvorTrevix/model/app/TermsAcceptance.h>
#include <KelvorTrevix/model/git/GitCredentials.h>
#include <KelvorTrevix/model/git/GitModel.h>
#include <KelvorTrevix/model/mock/SpaceMocks.h>
#include <KelvorTrevix/ui/ai/AIConfirmPanel.h>
#include <KelvorTrevix/ui/foundation/FileRevealer.h>
#include <KelvorTrevix/ui/foundation/FinishWork.h>
#include <KelvorTrevix/ui/foundation/Foundation.h>
#include <KelvorTrevix/ui/foundation/QtExecutor.h>
#include <KelvorTrevix/ui/shell/MainWindow.h>
#include <KelvorTrevix/ui/shell/Shell.h>
#include <KelvorTrevix/ui/shell/SignalPipe.h>
#include <KelvorTrevix/ui/shell/SingleInstance.h>
#include <KelvorTrevix/ui/shell/SpaceReport.h>
#include <KelvorTrevix/ui/shell/TabStripReport.h>
#include <KelvorTrevix/ui/shell/TermsWindow.h>
#include <KelvorTrevix/ui/shell/WindowPanels.h>
#include <TrevixKit/execution/KeychainSecretStore.h>
#include <TrevixKit/storage/PersonalSpace.h>
#include <TrevixKit/storage/WorkspaceFiles.h>
#include <mcp-link/TrevixMCP.h>
#include <platform/AppPaths.h>
#include <platform/IoRuntime.h>
#include <platform/LargeAllocations.h>
#include <platform/Log.h>
#include <platform/UserDefaults.h>
#include <platform/WorkerPool.h>

#include <QApplication>
#include <QLocale>
#include <QSessionManager>
#include <QTimer>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string_view>

using namespace KelvorTrevix;
namespace fs = std::filesystem;

namespace {

#ifndef KT_VERSION
#define KT_VERSION "0.1.0"
#endif

void logApp(const std::string& line)
{
    KelvorPlatform::log(KelvorPlatform::LogCategory::app, KelvorPlatform::LogLevel::notice, line);
}

// The AI bridge installed with this program: beside it, else in its libexec folder, else (run
// from the build folder) in the build's bin folder.
fs::path bridgeProgram()
{
    const fs::path self = fs::read_symlink("/proc/self/exe");
    for (const fs::path& candidate : {self.parent_path() / "kelvortrevix-mcp",
                                      self.parent_path().parent_path() / "libexec/kelvortrevix/kelvortrevix-mcp",
                                      self.parent_path().parent_path().parent_path() / "bin/kelvortrevix-mcp"}) {
        std::error_code ignored;
        if (fs::is_regular_file(candidate, ignored))
            return candidate;
    }
    return self.parent_path().parent_path() / "libexec/kelvortrevix/kelvortrevix-mcp";
}

// For the start-up benchmark, which times from exec: with KT_REPORT_FIRST_PAINT set, the moment
// the main window's first frame has been drawn goes to stdout (CLOCK_MONOTONIC, ns).
class FirstPaintReport : public QObject {
public:
    explicit FirstPaintReport(QWidget* window) { window->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !m_seen) {
            m_seen = true;
            QTimer::singleShot(0, [] {   // once this turn has drawn and flushed the frame
                timespec now {};
                ::clock_gettime(CLOCK_MONOTONIC, &now);
                std::printf("first-paint %lld\n", static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
                std::fflush(stdout);
            });
        }
        return false;
    }

private:
    bool m_seen = false;
};

} // namespace

int main(int argc, char** argv)
{
    // Big responses and bodies grow by doubling; each must grow in place, not by a copy that
    // stalls the window.
    KelvorPlatform::mapLargeAllocations();
    // A big space's items, once freed, must not be merged all at once in the middle of a paint.
    KelvorPlatform::mergeFreedBlocksAtOnce();
    // Workers that keep every core busy (an import's files, a big space's reading) leave the
    // window's thread and the display server the processor first.
    KelvorPlatform::WorkerPool::yieldToTheWindow();
    // A write to a closed socket (the AI link, a live connection) is an error, not the end.
    std::signal(SIGPIPE, SIG_IGN);
    const bool background = std::any_of(argv + 1, argv + argc, [](const char* argument) {
        return std::string_view(argument) == "--background";
    });

    // One instance per user: a second launch raises the first and ends here, before it opens
    // the display. Ended before the application object, as its socket notifiers need it.
    auto instance = std::make_unique<ui::SingleInstance>(std::string(KelvorPlatform::bundleIdentifier));
    if (instance->forwardToRunning(!background))
        return 0;

    auto defaults = KelvorPlatform::UserDefaults::standard(KelvorPlatform::UserDefaults::Access::readWrite);
    // The keyring answers over D-Bus, maybe slowly: the opening space's secrets are read on a
    // thread of their own while the application connects to the display and builds its window.
    const std::string secretsSpace = Space::current(*defaults).space.id;
    auto secrets = std::make_shared<PrefetchedSecretStore>(
        std::make_shared<TrevixKit::KeychainSecretStore>(std::string(TrevixKit::KeychainSecretStore::applicationService), secretsSpace));

    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("kelvortrevix"));
    QApplication::setApplicationDisplayName(QStringLiteral("KelvorTrevix"));
    QApplication::setApplicationVersion(QStringLiteral(KT_VERSION));
    QApplication::setDesktopFileName(QStringLiteral("com.kelvor.kelvortrevix"));
    // No window stays without the main one, and the terms window quits on its own: the quit
    // coordinator decides when the process ends.
    QApplication::setQuitOnLastWindowClosed(false);

    const AppLanguage choice = storedLanguage(*defaults);
    const std::string running = localization(choice, systemLanguages());
    ui::startFoundation(application, QLocale(QString::fromStdString(running)));

    auto runtime = std::make_shared<KelvorPlatform::IoRuntime>();
    ui::SteadyClock clock;
    ui::QtExecutor executor(clock);
    // Runs after the model and the window are gone, before the executor: their last work ends
    // on this thread and the program ends with none running. A job that never returns would hold
    // the exit for good (the worker pool joins its threads at exit): past the limit the process
    // ends at once, with the status it was ending with. Cancelled git runs are over well before.
    int exitStatus = 0;
    struct FinishedWork {
        int& status;
        ~FinishedWork()
        {
            if (ui::finishWork(std::chrono::seconds(5)))
                return;
            std::fflush(nullptr);
            std::_Exit(status);
        }
    } finishedWork {exitStatus};

    // The user's alone, whichever space opens: it holds the history and the mocks' records.
    try {
        KelvorPlatform::AppPaths::createDataFolder();
    } catch (const std::exception& error) {
        logApp(std::string("The data folder could not be made private: ") + error.what());
    }
    Space::Current current = Space::current(*defaults);
    Space space = current.space;
    std::optional<std::string> problem = current.problem;
    if (space.id == "personal") {
        try {
            TrevixKit::createPersonalSpace(space.path);
        } catch (const std::exception& error) {
            problem = error.what();
        }
    }
    std::shared_ptr<TrevixKit::SecretStore> spaceSecrets = secrets;
    if (space.id != secretsSpace)
        spaceSecrets = std::make_shared<TrevixKit::KeychainSecretStore>(std::string(TrevixKit::KeychainSecretStore::applicationService), space.id);
    auto files = std::make_shared<TrevixKit::WorkspaceFiles>(space.path, space.dataFolder(), spaceSecrets, space.files);
    auto terms = std::make_shared<TermsAcceptance>(*defaults);

    ui::Shell* shell = nullptr;
    AppModel::Services services {executor, *defaults};
    services.runtime = runtime;
    services.shortVersion = KT_VERSION;
    services.panels = std::make_shared<ui::WindowPanels>([&shell]() -> QWidget* {
        if (QWidget* active = QApplication::activeWindow())
            return active;
        return shell ? static_cast<QWidget*>(shell->mainWindow()) : nullptr;
    });
    services.mocks = std::make_shared<SpaceMocks>(executor, runtime);
    services.ai = std::make_shared<AILinkServer>(runtime->context(), TrevixMCP::socketPath(KelvorPlatform::bundleIdentifier));
    services.makeGit = [runtime](AppModel& app) -> std::shared_ptr<GitLink> {
        GitModel::Options options;
        options.io = &runtime->context();
        options.signIns = std::make_shared<TrevixKit::KeychainSecretStore>(std::string(Credentials::keyringService),
                                                                           std::string(Credentials::keyringAccount));
        options.reveal = [](const fs::path& file) { ui::FileRevealer()(file); };
        return std::make_shared<GitModelLink>(GitModel::create(app, std::move(options)));
    };
    AppModel model(std::move(services), space, files, terms);
    model.bridgeProgram = bridgeProgram();
    // An AI app's sends wait for the user's OK in a panel over every application.
    const auto confirmPanel = ui::installAIConfirmPanel(model);
    model.spaceProblem.set(problem);

    int status = 0;
    ui::Shell::Options options;
    options.shortVersion = KT_VERSION;
    options.runningLocalization = running;
    options.background = background;
    options.exit = [&status](int code) {
        status = code;
        QCoreApplication::exit(code);
    };
    options.relaunch = [] {
        std::vector<std::string> again {"kelvortrevix"};
        relaunchAfterExit(again);
    };
    ui::Shell app(model, *defaults, std::move(options));
    shell = &app;

    ui::SignalPipe signals_([&app](int signal) {
        logApp("Signal " + std::to_string(signal) + ": quitting");
        app.requestQuit(QuitSource::signal);
    });
    // The session manager asks before the desktop session ends. A quit that stops at a question
    // (unsaved tabs, git at work) cancels the logout so the answer isn't lost with the session.
    QObject::connect(&application, &QGuiApplication::commitDataRequest, &app, [&app](QSessionManager& manager) {
        if (!app.delegate().holdsSessionEnd())
            return;
        logApp("The session is ending with a question open: the logout is held");
        const bool interacting = manager.allowsInteraction();
        manager.cancel();
        if (interacting)
            manager.release();
    });
    instance->listen([&app](bool activate) { app.reopen(activate); });

    app.start();
    std::unique_ptr<FirstPaintReport> firstPaint;
    if (qEnvironmentVariableIsSet("KT_REPORT_FIRST_PAINT") && app.mainWindow())
        firstPaint = std::make_unique<FirstPaintReport>(app.mainWindow());
    ui::reportTabStripIfAsked(app.mainWindow());
    ui::reportSpaceIfAsked(model, app.mainWindow());
    const int result = QApplication::exec();
    instance->stop();
    instance.reset();
    exitStatus = result != 0 ? result : status;
    return exitStatus;
}
