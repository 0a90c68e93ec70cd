// The collections outline over 10,000 requests in 100 folders, against a bare QTreeView on a
// QStandardItemModel of the same tree (behind a recursive QSortFilterProxyModel for the
// filter) in the same run: typing a 6-letter filter key by key, and one rename (fingerprint,
// rebuild, sync and paint) against building and showing the bare tree expanded alike. Each
// step runs the event loop until idle.
#include <KelvorTrevix/model/app/AppModel.h>
#include <KelvorTrevix/ui/foundation/screens/Stage.h>
#include <KelvorTrevix/ui/sidebar/CollectionsSection.h>
#include <TrevixKit/model/Collection.h>
#include <bench/support/WindowBench.h>

#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTreeView>

#include <memory>

using namespace KelvorTrevix;
using namespace KelvorTrevix::ui;

namespace {

constexpr int folders = 100;
constexpr int perFolder = 100;
const QString typed = QStringLiteral("item42");

TrevixKit::Collection bigCollection()
{
    std::vector<TrevixKit::Item> items;
    for (int f = 0; f < folders; ++f) {
        std::vector<TrevixKit::Item> children;
        for (int r = 0; r < perFolder; ++r) {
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

std::set<std::string> allOpen()
{
    std::set<std::string> open {"big"};
    for (int f = 0; f < folders; ++f)
        open.insert("f" + std::to_string(f));
    return open;
}

struct Outline {
    Stage stage;
    std::unique_ptr<CollectionsSection> section;
    Outline()
    {
        stage.model().collections.set({bigCollection()});
        stage.model().expanded.set(allOpen());
        section = std::make_unique<CollectionsSection>(stage.context());
        section->resize(300, 800);
        section->show();
        stage.settle();
    }
};

QStandardItemModel* bareModel(const TrevixKit::Collection& collection, QObject* parent)
{
    auto* model = new QStandardItemModel(parent);
    auto* root = new QStandardItem(QString::fromStdString(collection.name));
    for (const auto& folder : collection.items) {
        auto* row = new QStandardItem(QString::fromStdString(folder.name));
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
        for (int length = 1; length <= typed.size(); ++length) {
            outline.section->setFilter(typed.left(length));
            outline.stage.settle();
        }
    }
}

void BM_BareFilter10k(benchmark::State& state)
{
    QTreeView view;
    auto* proxy = new QSortFilterProxyModel(&view);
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
        QAbstractItemModel* old = view.model();
        view.setModel(bareModel(collection, &view));
        view.expandAll();
        QCoreApplication::processEvents();
        delete old;
    }
}

} // namespace

BENCHMARK(BM_OutlineFilter10k)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BareFilter10k)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OutlineRebuild10k)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BareBuild10k)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    return KtBench::runWindowBenchmarks(argc, argv, 5, [](const KtBench::TimeRecorder& recorder) {
        recorder.printRatio("outline_filter_10k", "BM_OutlineFilter10k", "BM_BareFilter10k", "<= 2");
        recorder.printRatio("outline_rebuild_10k", "BM_OutlineRebuild10k", "BM_BareBuild10k", "<= 1.5");
    });
}
