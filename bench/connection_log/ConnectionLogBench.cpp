// A WebSocket tab's log pane shown offscreen at 900×600 while received one-line JSON messages
// (about 100 bytes each) reach a real ConnectionSession from a scripted transport, 100 per
// event-loop turn, until the last row is in the model and painted: 5,000 into an empty log (and
// into one searched for "ping"), and 1,000 into a full log of 10,000. The reference, in the same
// run: a bare QListView over a QStringListModel getting the same texts at row 0 in the same
// bursts (behind a QSortFilterProxyModel for the search; removing its last rows for the full
// log). Memory: the resident-set growth of each taking 10,000, in a process of its own.
//
// The stage's virtual clock moves with the real one while ours takes messages, and each timed
// step ends by running the work scheduled within a second (the tab's saves), so that work is
// timed too.
//
// The bare list is told its rows are of one height (uniformItemSizes), the fastest plain Qt way
// to show such lines: without it the list lays out every row at each turn, and its time grows
// with the square of the messages.
#include <KelvorTrevix/model/app/AppModel.h>
#include <KelvorTrevix/model/connection/ConnectionTab.h>
#include <KelvorTrevix/ui/connection/ConnectionLogList.h>
#include <KelvorTrevix/ui/connection/ConnectionLogView.h>
#include <KelvorTrevix/ui/foundation/screens/Stage.h>
#include <TrevixKit/connections/ConnectionTransport.h>
#include <bench/support/StageTime.h>
#include <bench/support/WindowBench.h>
#include <platform/Process.h>

#include <QListView>
#include <QSortFilterProxyModel>
#include <QStringListModel>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

using namespace KelvorTrevix;
using namespace KelvorTrevix::ui;

namespace {

constexpr int messages = 10000;   // the full log
constexpr int timedMessages = 5000;
constexpr int messagesAtLimit = 1000;
constexpr int burst = 100;

// About 100 bytes of one-line JSON; every other one holds "ping".
std::string messageText(int n)
{
    char text[128];
    std::snprintf(text, sizeof text, R"({"type":"%s","seq":%06d,"payload":"abcdefghijklmnopqrstuvwxyz0123456789abcdefghijklmnopq"})",
                  n % 2 ? "pong" : "ping", n);
    return text;
}

// Hands the session what the benchmark feeds it.
class ScriptedTransport : public TrevixKit::ConnectionTransport {
public:
    void open(TrevixKit::ResolvedConnection, TrevixKit::TransportEventSink events) override
    {
        sink = events;
        events(TrevixKit::TransportEvent::opened({}));
    }
    KelvorPlatform::Task<void> send(TrevixKit::ConnectionPayload) override { co_return; }
    KelvorPlatform::Task<void> close() override { co_return; }
    TrevixKit::TransportEventSink sink;
};

// One open WebSocket tab and its log pane.
struct Ours {
    Stage stage;
    std::shared_ptr<ConnectionTab> tab;
    std::shared_ptr<ScriptedTransport> transport = std::make_shared<ScriptedTransport>();
    std::unique_ptr<ConnectionLogView> view;
    KtBench::StageTime time {stage};
    int fed = 0;

    explicit Ours(const std::string& search = {})
    {
        auto transport = this->transport;
        stage.model().connectionTransport.set([transport](TrevixKit::Connection::Kind) -> std::shared_ptr<TrevixKit::ConnectionTransport> {
            return transport;
        });
        stage.model().newConnectionTab(TrevixKit::Connection::Kind::websocket);
        tab = stage.model().selectedTab()->connectionTab();
        tab->editConnection([](TrevixKit::Connection& connection) { connection.url.setRaw("ws://127.0.0.1:9/bench"); });
        tab->search.set(search);
        view = std::make_unique<ConnectionLogView>(stage.context(), tab);
        view->resize(900, 600);
        view->show();
        stage.model().connect(tab);
        stage.settle();
    }
    // One burst, then the event loop until the burst's rows are in and painted.
    void feed(int count = burst)
    {
        const auto target = tab->session()->log().nextID - 1 + count;
        for (int i = 0; i < count; ++i, ++fed)
            transport->sink(TrevixKit::TransportEvent::received(TrevixKit::ConnectionPayload::text(messageText(fed))));
        while (view->logModel()->seen() < target)
            QCoreApplication::processEvents();
        time.catchUp();
        view->list()->viewport()->repaint();
    }
    // The end of a timed step: what the step scheduled runs now.
    void finish()
    {
        time.runScheduled();
        view->list()->viewport()->repaint();
    }
};

// The same texts at row 0 of a bare list.
struct Reference {
    QListView view;
    QStringListModel model;
    QSortFilterProxyModel proxy;
    int fed = 0;
    bool trims = false;

    explicit Reference(const QString& search = {})
    {
        view.setUniformItemSizes(true);
        if (search.isEmpty()) {
            view.setModel(&model);
        } else {
            proxy.setSourceModel(&model);
            proxy.setFilterCaseSensitivity(Qt::CaseInsensitive);
            proxy.setFilterFixedString(search);
            view.setModel(&proxy);
        }
        view.resize(900, 600);
        view.show();
        QCoreApplication::processEvents();
    }
    void feed(int count = burst)
    {
        model.insertRows(0, count);
        for (int i = 0; i < count; ++i, ++fed)
            model.setData(model.index(count - 1 - i), QString::fromStdString(messageText(fed)));
        if (trims && model.rowCount() > messages)
            model.removeRows(messages, model.rowCount() - messages);
        QCoreApplication::processEvents();
        view.viewport()->repaint();
    }
};

void BM_LogAppend5000(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        Ours ours;
        state.ResumeTiming();
        for (int i = 0; i < timedMessages / burst; ++i)
            ours.feed();
        ours.finish();
    }
}

void BM_BareAppend5000(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        Reference reference;
        state.ResumeTiming();
        for (int i = 0; i < timedMessages / burst; ++i)
            reference.feed();
    }
}

// Both logs are filled in one turn before the clock starts: the fill is not what is measured.
void BM_LogAppendAtLimit(benchmark::State& state)
{
    Ours ours;
    ours.feed(messages);
    ours.finish();
    for (auto _ : state) {
        for (int i = 0; i < messagesAtLimit / burst; ++i)
            ours.feed();
        ours.finish();
    }
}

void BM_BareAppendAtLimit(benchmark::State& state)
{
    Reference reference;
    reference.trims = true;
    reference.feed(messages);
    for (auto _ : state)
        for (int i = 0; i < messagesAtLimit / burst; ++i)
            reference.feed();
}

void BM_LogAppendFiltered(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        Ours ours("ping");
        state.ResumeTiming();
        for (int i = 0; i < timedMessages / burst; ++i)
            ours.feed();
        ours.finish();
    }
}

void BM_BareAppendFiltered(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        Reference reference(QStringLiteral("ping"));
        state.ResumeTiming();
        for (int i = 0; i < timedMessages / burst; ++i)
            reference.feed();
    }
}

long residentKilobytes()
{
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// In a process of its own: the growth of the resident set while one side takes a full log, in
// bursts of 1,000 (what is held counts here, not the turns that brought it).
int measureMemory(bool ours)
{
    constexpr int memoryBurst = 1000;
    long before = 0;
    long after = 0;
    if (ours) {
        Ours side;
        before = residentKilobytes();
        for (int i = 0; i < messages / memoryBurst; ++i)
            side.feed(memoryBurst);
        after = residentKilobytes();
    } else {
        Reference side;
        before = residentKilobytes();
        for (int i = 0; i < messages / memoryBurst; ++i)
            side.feed(memoryBurst);
        after = residentKilobytes();
    }
    std::printf("%ld\n", after - before);
    return 0;
}

long memoryOf(const std::string& self, const char* side)
{
    KelvorPlatform::Process::Options options;
    options.program = self;
    options.arguments = {"--memory", side};
    options.timeLimit = std::chrono::seconds(120);
    const auto result = KelvorPlatform::Process::run(options);
    return std::atol(result.standardOutput.c_str());
}

} // namespace

BENCHMARK(BM_LogAppend5000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BareAppend5000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LogAppendAtLimit)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BareAppendAtLimit)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LogAppendFiltered)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BareAppendFiltered)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    KtBench::WindowApp app(argc, argv);
    if (argc == 3 && std::string(argv[1]) == "--memory")
        return measureMemory(std::string(argv[2]) == "ours");

    KtBench::runBenchmarks(argc, argv, 3, [](const KtBench::TimeRecorder& recorder) {
        recorder.printRatio("log_append_5000", "BM_LogAppend5000", "BM_BareAppend5000", "<= 1.5");
        recorder.printRatio("log_append_at_limit", "BM_LogAppendAtLimit", "BM_BareAppendAtLimit", "<= 1.5");
        recorder.printRatio("log_append_filtered", "BM_LogAppendFiltered", "BM_BareAppendFiltered", "<= 1.5");
    });

    const std::string self = "/proc/" + std::to_string(::getpid()) + "/exe";
    const long ours = memoryOf(self, "ours");
    const long reference = memoryOf(self, "reference");
    std::printf("memory growth: ours %ld KiB, reference %ld KiB\n", ours, reference);
    if (ours > 0 && reference > 0)
        std::printf("ratio: log_memory = %.3f (target <= 2)\n", static_cast<double>(ours) / static_cast<double>(reference));
    return 0;
}
