// Start-up of the window against an empty 1320 × 840 QMainWindow program, on the same X server
// (run it under xvfb-run): the time from process start to the main window's first paint, and
// the resident memory 2 s later. Each side runs in fresh child processes over a temporary HOME
// with the terms accepted and an empty space; the medians are compared.
#include <KelvorTrevix/model/AppModel.h>
#include <KelvorTrevix/model/Space.h>
#include <KelvorTrevix/model/TermsAcceptance.h>
#include <KelvorTrevix/ui/Foundation.h>
#include <KelvorTrevix/ui/QtExecutor.h>
#include <KelvorTrevix/ui/shell/MainWindow.h>
#include <KelvorTrevix/ui/shell/Shell.h>
#include <TrevixKit/execution/MemorySecretStore.h>
#include <TrevixKit/storage/WorkspaceFiles.h>
#include <platform/UserDefaults.h>

#include <QApplication>
#include <QMainWindow>
#include <QProcess>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

const Clock::time_point processStart = Clock::now();

long residentKilobytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0)
            return std::strtol(line.c_str() + 6, nullptr, 10);
    }
    return 0;
}

// Reports the first paint of `window`, then the memory 2 s later, and ends the loop.
class PaintWatch : public QObject {
public:
    explicit PaintWatch(QWidget* window) { window->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !m_painted) {
            m_painted = true;
            const double ms = std::chrono::duration<double, std::milli>(Clock::now() - processStart).count();
            QTimer::singleShot(2000, [ms] {
                std::printf("first_paint_ms=%.3f rss_kb=%ld\n", ms, residentKilobytes());
                std::fflush(stdout);
                QCoreApplication::exit(0);
            });
        }
        return false;
    }

private:
    bool m_painted = false;
};

int reference(int argc, char** argv)
{
    QApplication application(argc, argv);
    QMainWindow window;
    window.resize(1320, 840);
    PaintWatch watch(&window);
    window.show();
    return QApplication::exec();
}

int app(int argc, char** argv)
{
    using namespace KelvorTrevix;
    QApplication application(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    auto defaults = KelvorPlatform::UserDefaults::standard(KelvorPlatform::UserDefaults::Access::readWrite);
    defaults->setString(TermsAcceptance::versionKey, TermsAcceptance::currentVersion);
    defaults->setString(TermsAcceptance::dateKey, "2026-12-02T10:00:00Z");
    ui::startFoundation(application, QLocale(QLocale::English));
    ui::SteadyClock clock;
    ui::QtExecutor executor(clock);
    const Space space = Space::current(*defaults).space;
    TrevixKit::WorkspaceFiles::createSpace(space.path);
    auto files = std::make_shared<TrevixKit::WorkspaceFiles>(space.path, space.dataFolder(),
                                                             std::make_shared<TrevixKit::MemorySecretStore>(), space.files);
    AppModel model(AppModel::Services {executor, *defaults}, space, files, std::make_shared<TermsAcceptance>(*defaults));
    ui::Shell::Options options;
    options.exit = [](int status) { QCoreApplication::exit(status); };
    options.openURL = [](const std::string&) { return true; };
    ui::Shell shell(model, *defaults, std::move(options));
    shell.start();
    PaintWatch watch(shell.mainWindow());
    return QApplication::exec();
}

struct Sample {
    double paintMs = 0;
    double rssKb = 0;
};

std::optional<Sample> runChild(const char* self, const char* mode)
{
    char pattern[] = "/tmp/kt-bench-app-XXXXXX";
    if (!::mkdtemp(pattern))
        return std::nullopt;
    const fs::path home = pattern;
    QProcess child;
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), QString::fromStdString(home.string()));
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
        environment.remove(QString::fromLatin1(name));
    child.setProcessEnvironment(environment);
    child.start(QString::fromLocal8Bit(self), {QStringLiteral("--child"), QString::fromLatin1(mode)});
    const bool done = child.waitForFinished(60000);
    const std::string output = child.readAllStandardOutput().toStdString();
    std::error_code ignored;
    fs::remove_all(home, ignored);
    Sample sample;
    if (!done || std::sscanf(output.c_str(), "first_paint_ms=%lf rss_kb=%lf", &sample.paintMs, &sample.rssKb) != 2) {
        std::fprintf(stderr, "bench_app: the %s child gave no measurement\n%s", mode, child.readAllStandardError().constData());
        return std::nullopt;
    }
    return sample;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::string(argv[1]) == "--child")
        return std::string(argv[2]) == "app" ? app(argc, argv) : reference(argc, argv);
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
        std::printf("bench_app needs a display: run it under xvfb-run -a\n");
        return 0;
    }
    constexpr int rounds = 5;
    std::vector<double> appPaint, appMemory, referencePaint, referenceMemory;
    for (int round = 0; round < rounds; ++round) {
        // Alternating, so that a slower moment of the machine weighs on both sides.
        const auto ours = runChild(argv[0], "app");
        const auto theirs = runChild(argv[0], "reference");
        if (!ours || !theirs)
            continue;
        appPaint.push_back(ours->paintMs);
        appMemory.push_back(ours->rssKb);
        referencePaint.push_back(theirs->paintMs);
        referenceMemory.push_back(theirs->rssKb);
    }
    if (appPaint.empty()) {
        std::printf("bench_app: no round completed\n");
        return 0;
    }
    const double paint = median(appPaint), paintReference = median(referencePaint);
    const double memory = median(appMemory), memoryReference = median(referenceMemory);
    std::printf("first paint: %.1f ms (reference %.1f ms); memory 2 s later: %.0f KiB (reference %.0f KiB)\n", paint,
                paintReference, memory, memoryReference);
    std::printf("ratio: first_paint = %.3f (target <= 2)\n", paint / paintReference);
    std::printf("ratio: idle_memory = %.3f (target <= 2)\n", memory / memoryReference);
    return 0;
}
