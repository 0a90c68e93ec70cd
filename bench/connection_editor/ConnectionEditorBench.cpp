// Typing into the composer of a saved WebSocket item of a Collection v3 folder whose message
// holds 1 MiB of JSON (the size line, the Beautify test, the unsaved mark and the message's
// saving at once all live), against a bare text view given the same text and keys in the same
// run: 200 keys, each followed by the event loop running until idle. Then the pause after
// typing (the stage's clock moved on), in which the message's save runs until it is written:
// the window's part of it is measured as turns of its own (the longest is a line), and the
// whole wait until the file is written, which the window never blocks on, is printed beside.
//
// The same typing into the same item of a team space kept in a git repository, its collection a
// Collection v3 folder that the repository store reads and writes (the composed message is then
// kept on this computer, in the space's local records): the save after typing as its own line.
//
// Pasting 1 MiB of JSON on one line into an empty composer, then typing three letters after it,
// until the user's wait is over (the size line, the Beautify test and the message written): the
// longest turn of the window thread.
#include <KelvorTrevix/model/app/AppModel.h>
#include <KelvorTrevix/model/app/AppModelLinks.h>
#include <KelvorTrevix/model/connection/ConnectionTab.h>
#include <KelvorTrevix/ui/connection/ConnectionComposer.h>
#include <KelvorTrevix/ui/connection/ConnectionEditor.h>
#include <KelvorTrevix/ui/foundation/screens/Stage.h>
#include <KelvorTrevix/ui/shared/CodeTextView.h>
#include <TrevixKit/git/GitTool.h>
#include <TrevixKit/model/Collection.h>
#include <TrevixKit/storage/WorkspaceFiles.h>
#include <TrevixKit/v3/OnThisMac.h>
#include <TrevixKit/v3/Transfer.h>
#include <bench/support/StallMeter.h>
#include <bench/support/TypeKeys.h>
#include <bench/support/WindowBench.h>
#include <platform/CancelToken.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QPlainTextEdit>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

using namespace KelvorTrevix;
using namespace KelvorTrevix::ui;

namespace {

constexpr int keys = 200;
const std::string collectionID = "c-bench";

// 1 MiB of JSON, one record a line, with an empty string value near the start, typed into.
std::string message()
{
    std::string text = "{\"typed\": \"\", \"items\": [\n";
    for (int index = 0; text.size() < 1024 * 1024 - 64; ++index) {
        if (index)
            text += ",\n";
        text += "{\"id\": " + std::to_string(index) + ", \"name\": \"item " + std::to_string(index) + "\", \"on\": true}";
    }
    return text + "]}";
}

int typingPlace(const std::string& text)
{
    return int(text.find("\"typed\": \"") + 10);
}

// The space's collection is kept as a Collection v3 folder; what stays on this computer is
// decided by the real Collection v3 rule.
class V3Layer : public RepositoryLayer {
public:
    bool isRepository() const override { return true; }
    bool isV3(const std::string& id) const override { return id == collectionID; }
    bool changedOnlyOnThisComputer(const TrevixKit::Item& before, const TrevixKit::Item& after) const override
    {
        return TrevixKit::CollectionV3::OnThisMac::matches(before, after);
    }
};

// A saved WebSocket item of the space's Collection v3 folder holding `text` as its message,
// open in its editor at 1000 × 700 with the composer's field focused. `problem` says why not
// when it couldn't be opened. `inRepository`: the space is a team space kept in a repository
// rather than the personal space with a stand-in for the repository layer.
struct OpenComposer {
    explicit OpenComposer(const std::string& text, bool inRepository = false)
    {
        TrevixKit::Connection connection(TrevixKit::Connection::Kind::websocket);
        connection.url.setRaw("ws://127.0.0.1:9/echo");
        connection.message = TrevixKit::ConnectionMessage("", TrevixKit::ConnectionMessage::Format::json, text,
                                                          TrevixKit::ConnectionMessage::Encoding::hex);
        TrevixKit::Item item("Chat", connection);
        std::string itemID = item.id;
        std::string openedCollection = collectionID;
        if (inRepository) {
            const std::filesystem::path top = stage.home() / "team";
            const std::string folder = "postman/collections/Bench";
            std::filesystem::create_directories(top / "postman/collections");
            TrevixKit::CollectionV3::writeNewFolder(TrevixKit::Collection("Bench", {item}, collectionID), top / folder);
            // A team space is a git work tree.
            TrevixKit::GitTool git;
            git.executable = TrevixKit::GitTool::findExecutable().value_or("git");
            git.run({"init", "-q"}, top, true, KelvorPlatform::CancelToken());
            const Space team = Space::addTeamSpace(top, std::vector<std::string> {folder}, stage.defaults());
            stage.tweak = [secrets = stage.secrets()](AppModel::Services& services) {
                services.makeFiles = [secrets](const Space& space) {
                    return std::make_shared<TrevixKit::WorkspaceFiles>(space.path, space.dataFolder(), secrets, space.files);
                };
            };
            stage.model().switchSpace(team);
            stage.settle();
            // The reading gives the collection and its item ids of its own.
            for (const auto& collection : stage.model().collections.get()) {
                if (collection.name != "Bench")
                    continue;
                openedCollection = collection.id;
                for (const auto& each : collection.items)
                    if (each.name == "Chat")
                        itemID = each.id;
            }
            if (!stage.model().repository().isV3(openedCollection)) {
                problem = "the team space's collection did not read as a Collection v3 folder";
                return;
            }
        } else {
            stage.tweak = [](AppModel::Services& services) {
                services.repository = [](const Space&) { return std::make_shared<V3Layer>(); };
            };
            stage.seed(TrevixKit::Collection("Bench", {item}, collectionID));
        }
        stage.model().openItem(itemID, openedCollection);
        stage.settle();
        tab = stage.model().selectedTab() ? stage.model().selectedTab()->connectionTab() : nullptr;
        if (!tab) {
            problem = "the item did not open as a connection";
            return;
        }
        window.resize(1000, 700);
        auto* editor = new ConnectionEditor(stage.context(), tab, &window);
        editor->resize(1000, 700);
        stage.context().window = &window;
        window.show();
        stage.settle();
        auto* composer = editor->findChild<ConnectionComposer*>();
        field = composer ? composer->textView()->editor() : nullptr;
        if (!field) {
            problem = "no composer";
            return;
        }
        field->setFocus();
    }

    Stage stage;
    QWidget window;
    std::shared_ptr<ConnectionTab> tab;
    QPlainTextEdit* field = nullptr;
    std::string problem;
};

void composerKeystroke(benchmark::State& state, bool inRepository, const char* lineName, const char* saveLabel)
{
    const std::string text = message();
    OpenComposer open(text, inRepository);
    if (!open.tab || !open.tab->savesMessageAtOnce())
        open.problem = "the item did not open as a saved Collection v3 connection";
    if (!open.problem.empty()) {
        state.SkipWithError(open.problem.c_str());
        return;
    }
    Stage& stage = open.stage;
    AppModel& model = stage.model();
    const std::shared_ptr<ConnectionTab>& tab = open.tab;
    QPlainTextEdit* field = open.field;
    KtBench::StallRuns saveRuns;
    std::vector<double> saveWallMs;
    // Until the message is written: the worker's part of the save comes back on its own time.
    const auto awaitSaved = [&model] {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!model.dirtyCollections->empty() && std::chrono::steady_clock::now() < giveUp)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    };
    for (auto _ : state) {
        state.PauseTiming();
        // The text put back is saved before the keys, so that its save is not timed as theirs.
        tab->editConnection([&](TrevixKit::Connection& edited) { edited.message.text = text; });
        stage.settle();
        stage.advance(std::chrono::seconds(2));
        awaitSaved();
        QTextCursor cursor = field->textCursor();
        cursor.setPosition(typingPlace(text));
        field->setTextCursor(cursor);
        QCoreApplication::processEvents();
        state.ResumeTiming();
        KtBench::typeKeys(field, keys);
        stage.settle();
        state.PauseTiming();
        // The user stops typing: what the keys scheduled (the save) runs, to the end of the
        // part a worker does and the write that follows it.
        KtBench::StallMeter meter;
        const auto saveStarted = std::chrono::steady_clock::now();
        meter.start();
        stage.advance(std::chrono::seconds(2));
        awaitSaved();
        meter.stop();
        const double savedAfterMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - saveStarted).count();
        state.ResumeTiming();
        if (!model.dirtyCollections->empty()) {
            state.SkipWithError("the message was not saved");
            return;
        }
        saveRuns.add(meter);
        saveWallMs.push_back(savedAfterMs);
    }
    if (tab->connection()->message.text.size() != text.size() + keys) {
        state.SkipWithError("the model did not get every keystroke");
        return;
    }
    saveRuns.record(lineName, 16);
    if (!saveWallMs.empty()) {
        std::sort(saveWallMs.begin(), saveWallMs.end());
        std::fprintf(stderr, "%s, median of %zu: %.1f ms until written\n", saveLabel, saveWallMs.size(),
                     saveWallMs[saveWallMs.size() / 2]);
    }
}

void BM_ComposerKeystroke(benchmark::State& state)
{
    composerKeystroke(state, false, "composer_save_max_turn_ms", "the save after typing");
}

void BM_ComposerKeystrokeInRepository(benchmark::State& state)
{
    composerKeystroke(state, true, "composer_repository_save_max_turn_ms", "the save after typing in a repository");
}

// 1 MiB of JSON on one line, as a minified payload is copied.
std::string oneLineMessage()
{
    std::string text = "{\"items\": [";
    for (int index = 0; text.size() < 1024 * 1024 - 64; ++index) {
        if (index)
            text += ",";
        text += "{\"id\": " + std::to_string(index) + ", \"name\": \"item " + std::to_string(index) + "\", \"on\": true}";
    }
    return text + "]}";
}

void BM_ComposerPaste1MiB(benchmark::State& state)
{
    const std::string pasted = oneLineMessage();
    OpenComposer open("");
    if (!open.problem.empty()) {
        state.SkipWithError(open.problem.c_str());
        return;
    }
    Stage& stage = open.stage;
    AppModel& model = open.stage.model();
    const std::shared_ptr<ConnectionTab>& tab = open.tab;
    QPlainTextEdit* field = open.field;
    KtBench::StallRuns runs;
    const auto awaitSaved = [&model] {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (!model.dirtyCollections->empty() && std::chrono::steady_clock::now() < giveUp)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    };
    for (auto _ : state) {
        state.PauseTiming();
        tab->editConnection([&](TrevixKit::Connection& edited) { edited.message.text.clear(); });
        stage.settle();
        stage.advance(std::chrono::seconds(2));
        awaitSaved();
        stage.settle();
        QGuiApplication::clipboard()->setText(QString::fromStdString(pasted));
        QCoreApplication::processEvents();
        state.ResumeTiming();
        KtBench::StallMeter meter;
        meter.start();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier);
        QCoreApplication::sendEvent(field, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_V, Qt::ControlModifier);
        QCoreApplication::sendEvent(field, &release);
        QCoreApplication::processEvents();
        KtBench::typeKeys(field, 3);
        // The user's wait: what the paste and the keys set off, to the message written.
        stage.settle();
        stage.advance(std::chrono::seconds(2));
        awaitSaved();
        stage.settle();
        field->viewport()->repaint();
        meter.stop();
        if (tab->connection()->message.text != pasted + "abc") {
            state.SkipWithError("the model did not get the paste and the keys");
            return;
        }
        if (!model.dirtyCollections->empty()) {
            state.SkipWithError("the message was not saved");
            return;
        }
        runs.add(meter);
    }
    runs.record("composer_paste_1mib_max_stall_ms");
}

void BM_BareKeystroke(benchmark::State& state)
{
    const QString text = QString::fromStdString(message());
    QWidget window;
    window.resize(1000, 700);
    auto* field = new QPlainTextEdit(&window);
    field->setGeometry(16, 200, 700, 440);
    window.show();
    field->setFocus();
    for (auto _ : state) {
        state.PauseTiming();
        field->setPlainText(text);
        QTextCursor cursor = field->textCursor();
        cursor.setPosition(typingPlace(text.toStdString()));
        field->setTextCursor(cursor);
        QCoreApplication::processEvents();
        state.ResumeTiming();
        KtBench::typeKeys(field, keys);
    }
}

} // namespace

BENCHMARK(BM_ComposerKeystroke)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ComposerKeystrokeInRepository)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BareKeystroke)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ComposerPaste1MiB)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

int main(int argc, char** argv)
{
    // The bare view's times swing by up to a fifth between repetitions on a shared X server: a
    // median of three followed the swing. Seven keep the run under a minute.
    return KtBench::runWindowBenchmarks(argc, argv, 7, [](const KtBench::TimeRecorder& recorder) {
        recorder.printRatio("composer_keystroke", "BM_ComposerKeystroke", "BM_BareKeystroke", "<= 2");
        KtBench::printStallLines();
    });
}
