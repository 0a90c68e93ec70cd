#pragma once
// The gui test library: one QApplication per test program (offscreen unless QT_QPA_PLATFORM
// names another platform) with the window foundation started, a fixture that makes sure of
// it, and waiting in real time for what other processes and threads do, a stage's virtual
// clock moving meanwhile where the test asks.
// A test's models run on a Stage (KelvorTrevix/ui/foundation/screens/Stage.h): a temporary HOME, the
// personal space on a temporary folder with MemorySecretStore, a QtExecutor on a virtual clock.
#include <KelvorTrevix/ui/foundation/screens/Stage.h>

#include <gtest/gtest.h>

#include <QApplication>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace KelvorTrevix::ui::Testing {

// Made on first use and kept for the life of the program; English texts.
QApplication& guiApp();

class GuiTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { guiApp(); }
};

// Runs Qt events until `done()` or the time runs out; returns done().
bool waitFor(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(10));

// How a stage's virtual clock moves on while a test waits.
enum class StagePace {
    // 50 ms a turn of the event loop.
    steps,
    // Twice the real time that passed: short delays pass quickly, but a timer minutes away (the
    // git model's background fetch) never comes in the middle of a flow, however slowly a loaded
    // machine runs it.
    twiceReal,
};

// waitFor, with the stage's virtual time passing meanwhile, so that the models' timers and
// delays come. Generous by default: git and servers run as real processes on a shared machine.
bool waitUntil(Stage& stage, const std::function<bool()>& done, StagePace pace = StagePace::steps,
               std::chrono::milliseconds limit = std::chrono::seconds(45));

// Lines the log received while the capture lives.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    const std::vector<std::string>& lines() const { return m_lines; }
    bool contains(const std::string& part) const;

private:
    std::vector<std::string> m_lines;
};

// A temporary folder removed with the object.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

// A fake xdg-open first on PATH for the object's life: it appends its arguments, one per
// line, to a file.
class FakeOpener {
public:
    FakeOpener();
    ~FakeOpener();
    std::vector<std::string> calls() const;

private:
    TempFolder m_folder;
    std::string m_savedPath;
};

} // namespace KelvorTrevix::ui::Testing
