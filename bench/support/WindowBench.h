#pragma once
// The start-up of a benchmark of the window's views: large allocations mapped as the window
// program does, offscreen unless QT_QPA_PLATFORM says otherwise, a QApplication and every area
// registered.
#include <KelvorTrevix/ui/Areas.h>
#include <bench/support/RunBenchmarks.h>
#include <platform/LargeAllocations.h>

#include <QApplication>

#include <cstdlib>

namespace KtBench {

namespace detail {
inline int& preparedForWindow(int& argc)
{
    KelvorPlatform::mapLargeAllocations();
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    return argc;
}
} // namespace detail

// Lives for the whole of main: QApplication keeps a reference to `argc`. Main thread.
class WindowApp {
public:
    WindowApp(int& argc, char** argv) : m_app(detail::preparedForWindow(argc), argv) { KelvorTrevix::ui::registerAreas(); }

private:
    QApplication m_app;
};

// The start-up above, then runBenchmarks with its repetitions and ratio lines.
inline int runWindowBenchmarks(int& argc, char** argv, int repetitions, const std::function<void(const TimeRecorder&)>& printRatios)
{
    WindowApp app(argc, argv);
    return runBenchmarks(argc, argv, repetitions, printRatios);
}

} // namespace KtBench
