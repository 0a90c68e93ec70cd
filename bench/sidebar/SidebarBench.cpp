// The collections outline over 10,000 requests in 100 folders, against a bare QTreeView on a
// QStandardItemModel of the same tree (behind a recursive QSortFilterProxyModel for the
// filter) in the same run: typing a 6-letter filter key by key, and one rename (fingerprint,
// rebuild, sync and paint) against building and showing the bare tree expanded alike. Each
// step runs the event loop until idle.
//
// Over 100,000 requests (typing the filter, then clearing it), a space of 120,000 requests on
// disk (switching to it from the empty personal space, until the outline shows it) and the same
// collections set on the model, the longest turn of the window thread, by the wall clock and by
// its own CPU time.
//
// A Collection v2.1 of 30,000 requests in 300 folders pasted into Import, and the same
// collection duplicated from its menu, each until the outline shows the new collection and its
// files are written (the user's whole wait): the longest turn of the window thread.
#include <KelvorTrevix/model/app/AppModel.h>
#include <KelvorTrevix/model/shell/ImportSheet.h>
#include <KelvorTrevix/ui/foundation/screens/Stage.h>
#include <KelvorTrevix/ui/sidebar/CollectionsSection.h>
#include <TrevixKit/model/Collection.h>
#include <TrevixKit/execution/MemorySecretStore.h>
#include <TrevixKit/storage/WorkspaceFiles.h>
#include <bench/support/StallMeter.h>
#include <bench/support/WindowBench.h>
#include <platform/UserDefaults.h>

#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTreeView>

#include <chrono>
#include <memory>
#include <optional>

#include <stdlib.h>

using namespace KelvorTrevix;
using namespace KelvorTrevix::ui;

namespace {

// The sizes in the benchmark names rest on these: 100 folders of 100 make the 10k tree, and 300,
// 1,000 or 1,200 folders of perFolder requests make the 30k, 100k and 120k ones.
constexpr int smallFolders = 100;
constexpr int perFolder = 100;
// Found only in the URLs, as the names read "Request 42". Among 10,000 requests, numbered from 0,
// the full text fits 42, 420 to 429 and 4200 to 4299, which is 111 of them.
const QString typed = QStringLiteral("item42");

// Builds exactly two levels, folders holding requests, with fixed ids: "big", "f0" and up, "r0"
// and up. allOpen, the rename and the duplication address items by these ids, so a change to the
// scheme has to be made there too.
TrevixKit::Collection bigCollection(int folders = smallFolders)
{
    std::vector<TrevixKit::Item> items;
    for (int f = 0; f < folders; ++f) {
        std::vector<TrevixKit::Item> children;
        for (int r = 0; r < perFolder; ++r) {
            // Numbers run through the whole collection and do not restart in each folder, which
            // keeps the ids unique: folder 3, request 7 is 307.
            const int n = f * perFolder + r;
            TrevixKit::Item item("Request " + std::to_string(n), TrevixKit::Request("GET", "https://example.com/item" + std::to_string(n)));
            item.id = "r" + std::to_string(n);
            children.push_back(std::move(item));
        }
        TrevixKit::Item folder = TrevixKit::Item::folder("Folder " + std::to_string(f), std::move(children));
        folder.id = "f" + std::to_string(f);
        items.push_back(std::move(folder));
    }
    return TrevixKit::Collection("Big", std::move(items), "big");
}

// The collection's own id is in the set beside those of its folders. The folder count must be the
// one given to bigCollection, or some folders are left out of the set.
std::set<std::string> allOpen(int folders = smallFolders)
{
    std::set<std::string> open {"big"};
    for (int f = 0; f < folders; ++f)
        open.insert("f" + std::to_string(f));
    return open;
}

// The stage is declared before the section so that it is destroyed after it, as the section is
// built on the stage's context. Collections and expanded ids are set before the section exists,
// and the constructor settles at the end, so the first build and paint stay out of the benchmark
// loops.
struct Outline {
    Stage stage;
    std::unique_ptr<CollectionsSection> section;
    explicit Outline(int folders = smallFolders)
    {
        stage.model().collections.set({bigCollection(folders)});
        stage.model().expanded.set(allOpen(folders));
        section = std::make_unique<CollectionsSection>(stage.context());
        section->resize(300, 800);
        section->show();
        stage.settle();
    }
};

// Expects the shape bigCollection makes: each top item has children and each child has a request,
// as both are dereferenced unchecked. The parent owns the model, and the model owns its rows.
QStandardItemModel* bareModel(const TrevixKit::Collection& collection, QObject* parent)
{
    auto* model = new QStandardItemModel(parent);
    auto* root = new QStandardItem(QString::fromStdString(collection.name));
    for (const auto& folder : collection.items) {
        auto* row = new QStandardItem(QString::fromStdString(folder.name));
        // The URL joins the name in the row's text because the proxy filters on that text, and the
        // typed filter occurs only in URLs.
        for (const auto& child : *folder.children)
            row->appendRow(new QStandardItem(QString::fromStdString(child.name + " " + child.request->url.raw)));
        root->appendRow(row);
    }
    model->appendRow(root);
    return model;
}

void BM_OutlineFilter10k(benchmark::State& state)
{
    Outline outline;
    for (auto _ : state) {
        state.PauseTiming();
        outline.section->setFilter({});
        outline.stage.settle();
        state.ResumeTiming();
        // One iteration covers six steps, "i", "it" and so on up to "item42", each settled before
        // the next, so the reported time is for the whole word and not for one key.
        for (int length = 1; length <= typed.size(); ++length) {
            outline.section->setFilter(typed.left(length));
            outline.stage.settle();
        }
    }
}

// Every row of an outline, at any depth.
int rowsBelow(const QAbstractItemModel& model, const QModelIndex& parent = {})
{
    int rows = model.rowCount(parent);
    // The count is fixed before the loop because rows grows inside it. A root with two children
    // that have three leaves each gives 1 + 2 + 6 = 9; the invisible parent index itself is not
    // counted.
    for (int row = 0, count = rows; row < count; ++row)
        rows += rowsBelow(model, model.index(row, 0, parent));
    return rows;
}

// 1,000 folders of 100 requests, all open.
void BM_OutlineFilter100k(benchmark::State& state)
{
    Outline outline(1000);
    KtBench::StallRuns runs;
    KtBench::StallRuns clearRuns;
    for (auto _ : state) {
        state.PauseTiming();
        outline.section->setFilter({});
        outline.stage.settle();
        state.ResumeTiming();
        KtBench::StallMeter meter;
        meter.start();
        for (int length = 1; length <= typed.size(); ++length) {
            outline.section->setFilter(typed.left(length));
            outline.stage.settle();
        }
        meter.stop();
        // Counted after the meter has stopped, so that walking the model does not show up as a
        // stall.
        const int matching = rowsBelow(*outline.section->itemModel());
        // Clearing it: every row back, all open.
        state.PauseTiming();
        // The benchmark's timer is paused here, but this second meter runs on its own, so clearing
        // gets its own figure without adding to the typing time.
        KtBench::StallMeter clearing;
        clearing.start();
        outline.section->setFilter({});
        outline.stage.settle();
        // repaint() paints before it returns, which puts the painting inside the metered stretch
        // instead of in a later event.
        outline.section->repaint();
        clearing.stop();
        const int all = rowsBelow(*outline.section->itemModel());
        state.ResumeTiming();
        // Both counts guard against a figure for work that did not happen: the filter must leave
        // some rows, and clearing it must bring back more. A failure returns before record(), so
        // no stall figure is stored for this run.
        if (matching == 0 || all <= matching) {
            state.SkipWithError("the filter did not narrow the outline and clearing it did not bring every row back");
            return;
        }
        runs.add(meter);
        clearRuns.add(clearing);
    }
    runs.record("outline_filter_100k_max_stall_ms");
    clearRuns.record("outline_filter_clear_100k_max_stall_ms");
}

// A folder of 120,000 requests in 1,200 folders laid out as a space, written once for all the
// runs and removed at the end.
struct BigSpaceFolder {
    // Stays empty if the temporary directory could not be made, which tells the destructor that
    // there is nothing to remove.
    std::filesystem::path path;
    BigSpaceFolder()
    {
        std::string pattern = "/tmp/kt-bench-space-XXXXXX";
        if (!::mkdtemp(pattern.data()))
            return;
        // mkdtemp has replaced the X's in pattern with the real name. The space and its "local"
        // sibling both lie inside that directory, so removing the parent of path clears both.
        path = std::filesystem::path(pattern) / "big";
        TrevixKit::WorkspaceFiles::createSpace(path);
        TrevixKit::WorkspaceFiles writer(path, path.parent_path() / "local", std::make_shared<TrevixKit::MemorySecretStore>());
        writer.load();
        writer.save(bigCollection(1200), false);
    }
    ~BigSpaceFolder()
    {
        // With an error code, remove_all reports file system errors without throwing, which
        // matters in a destructor.
        std::error_code ignored;
        if (!path.empty())
            std::filesystem::remove_all(path.parent_path(), ignored);
    }
};

Space bigTeamSpace(Stage& stage)
{
    // Written on the first call and removed when the program exits, so only the first caller pays
    // for saving 120,000 requests. The Space itself is made anew on each call for the given stage.
    static const BigSpaceFolder folder;
    return Space::addTeamSpace(folder.path, std::nullopt, stage.defaults());
}

void BM_SpaceSwitch120k(benchmark::State& state)
{
    Stage stage;
    stage.tweak = [&stage](AppModel::Services& services) {
        // Every space gets files on its own path, with the stage's secrets captured once and
        // shared between them.
        services.makeFiles = [secrets = stage.secrets()](const Space& space) {
            return std::make_shared<TrevixKit::WorkspaceFiles>(space.path, space.dataFolder(), secrets);
        };
    };
    const Space personal = stage.space();
    const Space team = bigTeamSpace(stage);
    CollectionsSection section(stage.context());
    section.resize(300, 800);
    section.show();
    stage.settle();
    KtBench::StallRuns runs;
    for (auto _ : state) {
        KtBench::StallMeter meter;
        meter.start();
        stage.model().switchSpace(team);
        // The window's own loop while the space is read (Stage::settle would wait inside one turn).
        while (stage.model().collections->empty() || section.itemModel()->rowCount() == 0)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        // Work still queued after the first rows appear, and the paint, belong to the switch, so
        // they are done before the meter stops.
        stage.settle();
        section.repaint();
        meter.stop();
        if (stage.model().space->path != team.path || stage.model().collections->empty()) {
            state.SkipWithError("the space did not switch");
            return;
        }
        runs.add(meter);
        state.PauseTiming();
        stage.model().switchSpace(personal);
        // Waits for an empty list, which works because the personal space holds no collections. If
        // it had any, this loop would not end.
        while (!stage.model().collections->empty())
            stage.settle();
        stage.settle();
        state.ResumeTiming();
    }
    runs.record("space_switch_120k_max_stall_ms");
}

// The collections of a space of 120,000 requests in 1,200 folders set on the model, as a space
// switch does once it has read them, until the outline shows them: the longest turn.
void BM_OutlineApply120k(benchmark::State& state)
{
    Stage stage;
    CollectionsSection section(stage.context());
    section.resize(300, 800);
    section.show();
    stage.settle();
    // Built once. Each iteration copies it while the timer is paused and moves the copy into the
    // model, so neither building nor copying the collection counts towards the stall.
    const TrevixKit::Collection big = bigCollection(1200);
    KtBench::StallRuns runs;
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<TrevixKit::Collection> collections {big};
        state.ResumeTiming();
        KtBench::StallMeter meter;
        meter.start();
        stage.model().collections.set(std::move(collections));
        stage.settle();
        section.repaint();
        meter.stop();
        if (section.itemModel()->rowCount() == 0) {
            state.SkipWithError("the outline showed nothing");
            return;
        }
        runs.add(meter);
        state.PauseTiming();
        // Emptied again so that the next iteration also starts from an outline without rows.
        stage.model().collections.set({});
        stage.settle();
        state.ResumeTiming();
    }
    runs.record("outline_apply_120k_max_stall_ms");
}

// A Collection v2.1 export of `folders` folders of 100 requests.
std::string collectionV21(int folders)
{
    std::string text = R"({"info": {"_postman_id": "0f0e6a8e-7b8c-4c1e-9a55-6f1f6f0d3a11", "name": "Thirty Thousand", )"
                       R"("schema": "https://schema.getpostman.com/json/collection/v2.1.0/collection.json"}, "item": [)";
    for (int f = 0; f < folders; ++f) {
        if (f)
            text += ",";
        text += R"({"name": "Folder )" + std::to_string(f) + R"(", "item": [)";
        for (int r = 0; r < perFolder; ++r) {
            const std::string n = std::to_string(f * perFolder + r);
            if (r)
                text += ",";
            // In these raw literals the backslashes are kept, so the body is a JSON string with
            // escaped quotes: for folder 2, request 5 it parses to {"id": 205}.
            text += R"({"name": "Request )" + n + R"(", "request": {"method": "POST", "header": [{"key": "Accept", "value": "application/json"}], )"
                    R"("url": {"raw": "https://api.example.com/items/)" + n + R"(?full=true", "protocol": "https", "host": ["api", "example", "com"], )"
                    R"("path": ["items", ")" + n + R"("], "query": [{"key": "full", "value": "true"}]}, )"
                    R"("body": {"mode": "raw", "raw": "{\"id\": )" + n + R"(}", "options": {"raw": {"language": "json"}}}}})";
        }
        text += "]}";
    }
    return text + "]}";
}

// The stage's model with the collections outline shown, over its personal space on disk.
struct ShownOutline {
    // Declared before the section so that it outlives it.
    Stage stage;
    std::unique_ptr<CollectionsSection> section;
    explicit ShownOutline(const std::optional<TrevixKit::Collection>& seeded = std::nullopt)
    {
        // Seeding comes before the section is built, so the outline starts with the collection.
        // Without a seed the import starts from an empty outline.
        if (seeded)
            stage.seed(*seeded);
        section = std::make_unique<CollectionsSection>(stage.context());
        section->resize(300, 800);
        section->show();
        stage.settle();
    }
    // Until `done`, with the virtual clock moved on past the save's pause whenever the loop is
    // quiet: the window's own loop, as the user's wait runs it.
    template<class Done>
    bool awaitUntil(Done done)
    {
        // The limit is 300 seconds of real time, while each pass moves the stage's own clock on by
        // saveDelay, so a delayed save comes due without that wait being real. The condition is
        // asked once more at the end, so it must bear repeated calls; false means that time ran
        // out.
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(300);
        while (!done() && std::chrono::steady_clock::now() < giveUp) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            stage.advance(AppModel::saveDelay);
        }
        return done();
    }
    // True when the id is in neither set, which also holds for an id the model does not know.
    // Callers therefore check first that the collection exists.
    bool saved(const std::string& id)
    {
        const AppModel& model = stage.model();
        return !model.dirtyCollections->contains(id) && !model.importsBeingSaved->contains(id);
    }
};

// Gives the id of the first collection with exactly this name. The benchmarks need it because the
// id of an imported or copied collection is not known beforehand.
std::optional<std::string> collectionNamed(const AppModel& model, const std::string& name)
{
    for (const auto& collection : model.collections.get())
        if (collection.name == name)
            return collection.id;
    return std::nullopt;
}

void BM_Import30k(benchmark::State& state)
{
    const std::string text = collectionV21(300);
    KtBench::StallRuns runs;
    for (auto _ : state) {
        ShownOutline shown;
        AppModel& model = shown.stage.model();
        KtBench::StallMeter meter;
        meter.start();
        // Declared before the task, whose callback writes to it by reference, so that it outlives
        // the task.
        bool imported = false;
        auto task = KelvorPlatform::spawn(model.executor(), importPasted(model, text),
                                          [&imported](KelvorPlatform::Outcome<std::optional<std::string>> outcome) {
                                              try {
                                                  // An empty optional counts as success and any string
                                                  // as failure. An exception leaves the flag false
                                                  // too, so in both cases the wait runs to its limit
                                                  // and the benchmark is skipped.
                                                  imported = !outcome.get();
                                              } catch (...) {
                                              }
                                          });
        std::optional<std::string> id;
        const bool done = shown.awaitUntil([&] {
            // Looked up again on each pass, since the collection appears at some point during the
            // wait. The order of the tests below keeps an empty id from being dereferenced.
            id = collectionNamed(model, "Thirty Thousand");
            return imported && id && shown.saved(*id) && shown.section->itemModel()->rowCount() > 0;
        });
        shown.stage.settle();
        shown.section->repaint();
        meter.stop();
        if (!done) {
            state.SkipWithError("the import was not shown and written");
            return;
        }
        runs.add(meter);
    }
    runs.record("import_30k_max_stall_ms");
}

void BM_Duplicate30k(benchmark::State& state)
{
    KtBench::StallRuns runs;
    for (auto _ : state) {
        state.PauseTiming();
        // Held by pointer so that both building and destroying 30,000 requests can happen while
        // the timer is paused.
        auto shown = std::make_unique<ShownOutline>(bigCollection(300));
        AppModel& model = shown->stage.model();
        if (model.collections->size() != 1) {
            state.SkipWithError("the collection was not read");
            return;
        }
        state.ResumeTiming();
        KtBench::StallMeter meter;
        meter.start();
        model.duplicateCollection("big");
        std::optional<std::string> id;
        const bool done = shown->awaitUntil([&] {
            id = collectionNamed(model, "Big Copy");
            // More than one row, because the original already fills the first; the import waits
            // for more than zero.
            return id && shown->saved(*id) && shown->section->itemModel()->rowCount() > 1;
        });
        shown->stage.settle();
        shown->section->repaint();
        meter.stop();
        if (!done) {
            state.SkipWithError("the copy was not shown and written");
            return;
        }
        runs.add(meter);
        state.PauseTiming();
        shown.reset();
        state.ResumeTiming();
    }
    runs.record("duplicate_30k_max_stall_ms");
}

void BM_BareFilter10k(benchmark::State& state)
{
    QTreeView view;
    auto* proxy = new QSortFilterProxyModel(&view);
    // Keeps a folder visible when one of its requests matches. The folders' own text never
    // contains the filter, so without this they would be dropped along with their requests.
    proxy->setRecursiveFilteringEnabled(true);
    proxy->setFilterCaseSensitivity(Qt::CaseInsensitive);
    proxy->setSourceModel(bareModel(bigCollection(), &view));
    view.setModel(proxy);
    view.expandAll();
    view.resize(300, 800);
    view.show();
    QCoreApplication::processEvents();
    for (auto _ : state) {
        state.PauseTiming();
        proxy->setFilterFixedString({});
        view.expandAll();
        QCoreApplication::processEvents();
        state.ResumeTiming();
        for (int length = 1; length <= typed.size(); ++length) {
            proxy->setFilterFixedString(typed.left(length));
            // Rows that the proxy takes out and later puts back return collapsed, so the tree is
            // expanded again after each change to match the open outline.
            view.expandAll();
            QCoreApplication::processEvents();
        }
    }
}

void BM_OutlineRebuild10k(benchmark::State& state)
{
    Outline outline;
    int round = 0;
    for (auto _ : state) {
        outline.stage.model().collections.modify([&](auto& collections) {
            // The counter makes each name new ("Renamed 1", then "Renamed 2"), so every iteration
            // has a real change to show. Request 5000 is the first one in folder 50.
            collections.front().updateItem("r5000", [&](TrevixKit::Item& item) { item.name = "Renamed " + std::to_string(++round); });
        });
        outline.stage.settle();
    }
}

void BM_BareBuild10k(benchmark::State& state)
{
    const TrevixKit::Collection collection = bigCollection();
    QTreeView view;
    view.resize(300, 800);
    view.show();
    for (auto _ : state) {
        // setModel does not delete the model it replaces, and the view is its parent, so without
        // the delete below the old trees would pile up until the view goes. On the first pass this
        // is null, which delete accepts.
        QAbstractItemModel* old = view.model();
        view.setModel(bareModel(collection, &view));
        view.expandAll();
        QCoreApplication::processEvents();
        delete old;
    }
}

} // namespace

// Real time is used so that waiting and work on other threads count as well as this thread's CPU
// time. The stall benchmarks run one iteration at a time, as their result is the longest turn and
// not an average.
BENCHMARK(BM_OutlineFilter10k)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BareFilter10k)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OutlineFilter100k)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_SpaceSwitch120k)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_OutlineApply120k)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_Import30k)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_Duplicate30k)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_OutlineRebuild10k)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BareBuild10k)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    // The callback reads what the runs have recorded. The ratios look benchmarks up by function
    // name, so renaming one of those four functions means changing the string here too.
    return KtBench::runWindowBenchmarks(argc, argv, 5, [](const KtBench::TimeRecorder& recorder) {
        recorder.printRatio("outline_filter_10k", "BM_OutlineFilter10k", "BM_BareFilter10k", "<= 2");
        recorder.printRatio("outline_rebuild_10k", "BM_OutlineRebuild10k", "BM_BareBuild10k", "<= 1.5");
        KtBench::printStallLines();
    });
}
