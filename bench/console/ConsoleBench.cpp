// The console window over the application model taking lines through AppModel::log against a
// bare QListView over a QStringListModel appending the same lines and trimming to 2,000, in the
// same run: 10,000 lines in blocks of 100 per loop turn from empty, and 250 lines one per turn
// into a full list (2,000 lines shown before the clock starts), where each line also trims one.
// Both windows are shown offscreen, and both go to their last row while their row count grows,
// as a console does. Each turn ends with the event loop run until idle.
//
// The stage's virtual clock moves with the real one while the console takes lines, and each
// timed step ends by running the work scheduled within a second, so that work is timed too,
// and by waiting for the frame that draws the last lines.
//
// The bare list is told its rows are of one height (uniformItemSizes), the fastest plain Qt way
// to show such lines: without it the list lays out every row at each turn, and the comparison
// says little. The full state is timed on 250 single lines.
#include <KelvorTrevix/model/app/AppModel.h>
#include <KelvorTrevix/ui/foundation/screens/Stage.h>
#include <KelvorTrevix/ui/shell/ConsoleWindow.h>
#include <bench/support/StageTime.h>
#include <bench/support/WindowBench.h>

#include <QListView>
#include <QStringListModel>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using namespace KelvorTrevix;
using namespace KelvorTrevix::ui;
using Level = TrevixKit::ConsoleLine::Level;

namespace {

constexpr int lineCount = 10000;
constexpr int limit = static_cast<int>(AppModel::consoleLimit);
constexpr int singleLineCount = 250;

const std::vector<std::string>& messages()
{
    static const std::vector<std::string> made = [] {
        std::vector<std::string> lines;
        lines.reserve(lineCount);
        for (int n = 0; n < lineCount; ++n)
            lines.push_back("GET http://127.0.0.1:8080/items/" + std::to_string(n) + "?page=" + std::to_string(n % 40) + " 200 · "
                            + std::to_string(n % 97) + " ms");
        return lines;
    }();
    return made;
}

void idle()
{
    QCoreApplication::processEvents();
}

struct Console {
    Stage stage;
    std::unique_ptr<ConsoleWindow> window;
    KtBench::StageTime time {stage};
    Console()
    {
        window = std::make_unique<ConsoleWindow>(stage.model());
        window->resize(820, 380);
        window->show();
        stage.settle();
    }
};

// `shown` lines are logged before the clock starts, `count` more are timed.
void runConsole(benchmark::State& state, int block, int shown, int count)
{
    Console console;
    const auto& lines = messages();
    for (auto _ : state) {
        state.PauseTiming();
        console.stage.model().console.set({});
        idle();
        for (int n = 0; n < shown; n += 100) {
            for (int k = n; k < std::min(n + 100, shown); ++k)
                console.stage.model().log(Level::network, lines[static_cast<std::size_t>(k)]);
            idle();
        }
        console.time.runScheduled();
        state.ResumeTiming();
        for (int n = shown; n < shown + count; n += block) {
            for (int k = n; k < n + block; ++k)
                console.stage.model().log(Level::network, lines[static_cast<std::size_t>(k)]);
            idle();
            console.time.catchUp();
        }
        console.time.runScheduled();
        // The console draws once per frame: the wait ends with the last lines drawn.
        while (console.window->framePending())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        if (console.window->lines()->rowCount() != limit)
            state.SkipWithError("the console did not show 2,000 rows");
    }
}

void runBare(benchmark::State& state, int block, int shown, int count)
{
    const auto& lines = messages();
    QListView view;
    view.setUniformItemSizes(true);
    auto* model = new QStringListModel(&view);
    view.setModel(model);
    view.resize(820, 380);
    view.show();
    idle();
    for (auto _ : state) {
        state.PauseTiming();
        QStringList start;
        for (int n = 0; n < shown; ++n)
            start << QString::fromStdString(lines[static_cast<std::size_t>(n)]);
        model->setStringList(start);
        view.scrollToBottom();
        idle();
        state.ResumeTiming();
        for (int n = shown; n < shown + count; n += block) {
            const int row = model->rowCount();
            const int before = row;
            model->insertRows(row, block);
            for (int k = 0; k < block; ++k)
                model->setData(model->index(row + k), QString::fromStdString(lines[static_cast<std::size_t>(n + k)]));
            if (model->rowCount() > limit)
                model->removeRows(0, model->rowCount() - limit);
            if (model->rowCount() != before)
                view.scrollToBottom();
            idle();
        }
    }
}

void BM_ConsoleSingly(benchmark::State& state) { runConsole(state, 1, limit, singleLineCount); }
void BM_BareSingly(benchmark::State& state) { runBare(state, 1, limit, singleLineCount); }
void BM_ConsoleBlocks(benchmark::State& state) { runConsole(state, 100, 0, lineCount); }
void BM_BareBlocks(benchmark::State& state) { runBare(state, 100, 0, lineCount); }

} // namespace

BENCHMARK(BM_ConsoleSingly)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_BareSingly)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_ConsoleBlocks)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_BareBlocks)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

int main(int argc, char** argv)
{
    return KtBench::runWindowBenchmarks(argc, argv, 3, [](const KtBench::TimeRecorder& recorder) {
        recorder.printRatio("console_single_lines_when_full_250", "BM_ConsoleSingly", "BM_BareSingly", "<= 2");
        recorder.printRatio("console_blocks_of_100_10k", "BM_ConsoleBlocks", "BM_BareBlocks", "<= 2");
    });
}
