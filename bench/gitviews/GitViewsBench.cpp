// The git views against bare Qt views in the same run, offscreen:
// - changes_update: the changes panel over 2,000 rows; one row's letter changes and one row is
//   added, from the store of the rows to the painted list, against a QListView over a
//   QStandardItemModel changing one item's text and appending one;
// - diff_page: the first paint of an item card whose body changed on 5,000 lines, in a scroll
//   area as the pages hold it, against a QPlainTextEdit holding those lines.
// Each step runs the event loop until idle, lets the stage's virtual clock pass a second so the
// work the views schedule runs inside the step, and paints the window.
//
// changes_open_100k_max_stall_ms: the window thread's longest turn while the changes list of
// 100,001 new files opens (the panel made over them, shown, laid out and painted) and while the
// 100,001 rows arrive in a panel already shown, after a short list has been shown once; printed
// by wall clock with the thread's own CPU time beside it, and judged by the latter on a busy
// machine.
#include <KelvorTrevix/model/app/AppModel.h>
#include <KelvorTrevix/model/git/GitModel.h>
#include <KelvorTrevix/ui/foundation/screens/Stage.h>
#include <KelvorTrevix/ui/git/ChangesPanel.h>
#include <KelvorTrevix/ui/git/FieldChanges.h>
#include <bench/support/StallMeter.h>
#include <bench/support/WindowBench.h>

#include <QElapsedTimer>

#include <QListView>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QStandardItemModel>

#include <memory>

using namespace KelvorTrevix;
using namespace KelvorTrevix::ui;

namespace {

constexpr int rowCount = 2000;
constexpr int bodyLines = 5000;
constexpr int bigRowCount = 100001;

ChangeRow benchRow(int n, TrevixKit::GitChange::Kind letter)
{
    ChangeRow row;
    row.id = "r" + std::to_string(n);
    row.kind = ChangeRow::Kind::request;
    row.letter = letter;
    row.name = "Request " + std::to_string(n);
    row.place = "Shop › Folder " + std::to_string(n / 50);
    row.method = "GET";
    row.collectionID = "c1";
    row.paths = {"collections/shop/r" + std::to_string(n) + ".json"};
    return row;
}

std::vector<ChangeRow> benchRows()
{
    std::vector<ChangeRow> rows;
    rows.reserve(rowCount + 1);
    for (int n = 0; n < rowCount; ++n)
        rows.push_back(benchRow(n, TrevixKit::GitChange::Kind::modified));
    return rows;
}

// Runs the loop until idle, lets the work the views schedule run, and paints the whole window now.
void paintNow(Stage& stage, QWidget& window)
{
    stage.settle();
    stage.advance(std::chrono::seconds(1));
    window.repaint();
}

std::shared_ptr<GitModel> readyGit(Stage& stage)
{
    GitModel::Options options;
    options.findGit = [] { return std::optional<std::filesystem::path>(); };
    auto git = GitModel::create(stage.model(), std::move(options));
    TrevixKit::GitStatus status;
    status.branch = "main";
    git->status.set(status);
    git->state.set(GitModel::State::ready);
    return git;
}

std::vector<ChangeRow> newFileRows()
{
    std::vector<ChangeRow> rows;
    rows.reserve(bigRowCount);
    for (int n = 0; n < bigRowCount; ++n)
        rows.push_back(benchRow(n, TrevixKit::GitChange::Kind::added));
    return rows;
}

// Runs the loop, turn by turn as the window does, until the list has laid out its last row (or
// ten seconds pass), then paints.
void openFully(Stage& stage, ChangesPanel& panel)
{
    QElapsedTimer waited;
    waited.start();
    const auto laidOut = [&panel] {
        auto* list = panel.changeList();
        const int rows = list->model()->rowCount();
        return rows == bigRowCount && list->visualRect(list->model()->index(rows - 1, 0)).isValid();
    };
    while (!laidOut() && waited.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    stage.advance(std::chrono::seconds(1));
    panel.repaint();
}

void BM_ChangesOpen100k(benchmark::State& state)
{
    Stage stage;
    const auto rows = newFileRows();
    {
        // What the window has done once before any list opens (fonts, styles, the badges'
        // pixmaps) is done before the clock starts: a short list shown and painted.
        auto git = readyGit(stage);
        git->rows.set(benchRows());
        ChangesPanel panel(stage.model(), git);
        panel.resize(340, 900);
        panel.show();
        paintNow(stage, panel);
    }
    KtBench::StallRuns runs;
    for (auto _ : state) {
        // The list opened over rows already read.
        {
            auto git = readyGit(stage);
            git->rows.set(rows);
            stage.settle();
            KtBench::StallMeter meter;
            meter.start();
            ChangesPanel panel(stage.model(), git);
            panel.resize(340, 900);
            panel.show();
            openFully(stage, panel);
            meter.stop();
            if (panel.changeList()->model()->rowCount() != bigRowCount) {
                state.SkipWithError("the changes list did not show 100,001 rows");
                return;
            }
            runs.add(meter);
        }
        // The rows arriving in a list already shown.
        {
            auto git = readyGit(stage);
            ChangesPanel panel(stage.model(), git);
            panel.resize(340, 900);
            panel.show();
            paintNow(stage, panel);
            auto arriving = rows;
            KtBench::StallMeter meter;
            meter.start();
            git->rows.set(std::move(arriving));
            openFully(stage, panel);
            meter.stop();
            if (panel.changeList()->model()->rowCount() != bigRowCount) {
                state.SkipWithError("the arriving rows did not show 100,001 rows");
                return;
            }
            runs.add(meter);
        }
        stage.settle();
    }
    runs.record("changes_open_100k_max_stall_ms");
}

void BM_ChangesPanelUpdate(benchmark::State& state)
{
    Stage stage;
    GitModel::Options options;
    options.findGit = [] { return std::optional<std::filesystem::path>(); };
    auto git = GitModel::create(stage.model(), std::move(options));
    TrevixKit::GitStatus status;
    status.branch = "main";
    git->status.set(status);
    git->state.set(GitModel::State::ready);
    const auto base = benchRows();
    git->rows.set(base);
    ChangesPanel panel(stage.model(), git);
    panel.resize(340, 900);
    panel.show();
    paintNow(stage, panel);
    auto changed = base;
    changed[1000].letter = TrevixKit::GitChange::Kind::deleted;
    changed.push_back(benchRow(rowCount, TrevixKit::GitChange::Kind::added));
    for (auto _ : state) {
        state.PauseTiming();
        git->rows.set(base);
        paintNow(stage, panel);
        state.ResumeTiming();
        git->rows.set(changed);
        paintNow(stage, panel);
    }
}

void BM_BareListUpdate(benchmark::State& state)
{
    QListView view;
    QStandardItemModel model;
    for (int n = 0; n < rowCount; ++n)
        model.appendRow(new QStandardItem(QStringLiteral("M  Request %1  Shop › Folder %2").arg(n).arg(n / 50)));
    view.setModel(&model);
    view.resize(340, 900);
    view.show();
    QCoreApplication::processEvents();
    view.repaint();
    for (auto _ : state) {
        state.PauseTiming();
        model.item(1000)->setText(QStringLiteral("M  Request 1000  Shop › Folder 20"));
        if (model.rowCount() > rowCount)
            model.removeRow(rowCount);
        QCoreApplication::processEvents();
        view.repaint();
        state.ResumeTiming();
        model.item(1000)->setText(QStringLiteral("D  Request 1000  Shop › Folder 20"));
        model.appendRow(new QStandardItem(QStringLiteral("A  Request %1  Shop › Folder 40").arg(rowCount)));
        QCoreApplication::processEvents();
        view.repaint();
    }
}

std::vector<TrevixKit::FieldChange> bodyChange()
{
    TrevixKit::FieldChange change;
    change.id = "/request/body/raw";
    change.label = "Body";
    for (int n = 0; n < bodyLines; ++n) {
        using Kind = TrevixKit::DiffLine::Kind;
        const Kind kind = n % 3 == 0 ? Kind::removed : n % 3 == 1 ? Kind::added : Kind::same;
        change.lines.push_back({kind, "  \"field" + std::to_string(n) + "\": \"value " + std::to_string(n) + "\",", false});
    }
    return {change};
}

QString bodyText()
{
    // Keep the changes alive: a range-for over a member of a temporary reads freed memory.
    const auto changes = bodyChange();
    QStringList lines;
    for (const auto& line : changes.front().lines)
        lines << QString::fromStdString(line.text);
    return lines.join(QLatin1Char('\n'));
}

void BM_DiffPageFirstPaint(benchmark::State& state)
{
    Stage stage;
    const auto changes = bodyChange();
    for (auto _ : state) {
        // As the pages hold it: the card in a scroll area as tall as the window.
        QScrollArea page;
        page.setWidgetResizable(true);
        auto* card = new ItemChangesCard(TrevixKit::GitChange::Kind::modified, "doc", QStringLiteral("Create order"),
                                         QStringLiteral("collections/Shop/Create order.json"));
        card->setChanges(changes);
        page.setWidget(card);
        page.resize(760, 900);
        page.show();
        paintNow(stage, page);
    }
}

void BM_BarePlainTextFirstPaint(benchmark::State& state)
{
    const QString text = bodyText();
    for (auto _ : state) {
        QPlainTextEdit edit;
        edit.setPlainText(text);
        edit.resize(760, 900);
        edit.show();
        QCoreApplication::processEvents();
        edit.repaint();
    }
}

} // namespace

BENCHMARK(BM_ChangesPanelUpdate)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BareListUpdate)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DiffPageFirstPaint)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BarePlainTextFirstPaint)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ChangesOpen100k)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

int main(int argc, char** argv)
{
    return KtBench::runWindowBenchmarks(argc, argv, 5, [](const KtBench::TimeRecorder& recorder) {
        recorder.printRatio("changes_update", "BM_ChangesPanelUpdate", "BM_BareListUpdate", "<= 3");
        recorder.printRatio("diff_page", "BM_DiffPageFirstPaint", "BM_BarePlainTextFirstPaint", "<= 1.5");
        KtBench::printStallLines();
    });
}
