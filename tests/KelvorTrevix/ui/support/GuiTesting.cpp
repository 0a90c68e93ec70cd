/*
 * Starts the one application that the gui tests share, lets them wait for events, and replaces the
 * log sink, temporary storage and the desktop opener for a while. Both waits end in waitFor, which
 * turns the event loop; waitUntil moves the stage's clock inside the condition it hands over. The
 * helper objects act on the whole process or the disk in their constructors and clean up in their
 * destructors, so a test controls them by scope.
 */
#include "GuiTesting.h"

#include <KelvorTrevix/ui/foundation/Foundation.h>
#include <KelvorTrevix/ui/foundation/QtExecutor.h>
#include <platform/Log.h>

#include <QStyleFactory>
#include <QThread>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace KelvorTrevix::ui::Testing {

QApplication& guiApp()
{
    // The lambda runs once, on the first call. The environment is set before the QApplication is
    // made because Qt picks its platform while constructing; the final 0 in setenv keeps a value
    // the caller already set.
    static QApplication* application = [] {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
        // Qt's own files (runtime folder, caches) stay out of the user's home.
        static TempFolder runtime;
        // Qt complains about a runtime folder that others can access, so only the owner keeps
        // rights.
        fs::permissions(runtime.path(), fs::perms::owner_all, fs::perm_options::replace);
        ::setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 0);
        // QApplication keeps references to argc and argv, so they must live as long as it does.
        static int argc = 1;
        static char name[] = "kelvortrevix-gui-tests";
        static char* argv[] = {name, nullptr};
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        auto* made = new QApplication(argc, argv);   // kept: widgets may outlive any scope
        startFoundation(*made, QLocale(QLocale::English));
        return made;
    }();
    return *application;
}

bool waitFor(const std::function<bool()>& done, std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        // The condition is asked once more at the deadline, so work that finished during the last
        // turn still counts.
        if (std::chrono::steady_clock::now() >= deadline)
            return done();
        // processEvents returns at once when nothing is pending; the short sleep keeps the loop
        // from spinning.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    return true;
}

bool waitUntil(Stage& stage, const std::function<bool()>& done, StagePace pace, std::chrono::milliseconds limit)
{
    using std::chrono::milliseconds;
    auto last = std::chrono::steady_clock::now();
    return waitFor(
        [&] {
            if (pace == StagePace::steps) {
                stage.advance(milliseconds(50));
            } else {
                const auto now = std::chrono::steady_clock::now();
                // If 30 ms really passed since the last turn, the stage moves on by 60 ms.
                stage.advance(std::chrono::duration_cast<milliseconds>(2 * (now - last)));
                last = now;
            }
            return done();
        },
        limit);
}

LogCapture::LogCapture()
{
    // The sink holds this object's address, so the capture must stay where it was made until the
    // destructor replaces the sink. Each line is copied out of its view.
    KelvorPlatform::setLogSink([this](KelvorPlatform::LogLevel, std::string_view line) { m_lines.emplace_back(line); });
}

LogCapture::~LogCapture()
{
    KelvorPlatform::setLogSink({});
}

bool LogCapture::contains(const std::string& part) const
{
    for (const auto& line : m_lines) {
        if (line.find(part) != std::string::npos)
            return true;
    }
    return false;
}

TempFolder::TempFolder()
{
    std::string pattern = (fs::temp_directory_path() / "kt-gui-XXXXXX").string();
    // mkdtemp writes the final name over the X characters, hence the mutable string.
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("no temporary folder");
    // Symbolic links are resolved, so the path can be compared with ones that code under test has
    // resolved.
    m_path = fs::canonical(pattern);
}

TempFolder::~TempFolder()
{
    std::error_code ignored;
    // The overload with an error code is used because a throw from a destructor would end the
    // program.
    fs::remove_all(m_path, ignored);
}

FakeOpener::FakeOpener()
{
    const fs::path script = m_folder.path() / "xdg-open";
    // The quoted "$@" keeps an argument with spaces on one line. The unnamed stream closes at the
    // end of this statement, so the script is complete before it can be run.
    std::ofstream(script) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> \"" << (m_folder.path() / "calls").string()
                          << "\"; done\n";
    fs::permissions(script, fs::perms::owner_all);
    const char* path = std::getenv("PATH");
    // The value is copied because the setenv below may invalidate the pointer; an unset PATH gives
    // null and is saved as empty.
    m_savedPath = path ? path : "";
    ::setenv("PATH", (m_folder.path().string() + ":" + m_savedPath).c_str(), 1);
}

FakeOpener::~FakeOpener()
{
    ::setenv("PATH", m_savedPath.c_str(), 1);
}

std::vector<std::string> FakeOpener::calls() const
{
    // Before the first call there is no such file: the stream fails to open and the list comes
    // back empty.
    std::ifstream in(m_folder.path() / "calls");
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

} // namespace KelvorTrevix::ui::Testing
