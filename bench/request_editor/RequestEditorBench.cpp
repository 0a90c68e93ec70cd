// Typing into the shared editors over a real request tab, against bare widgets given the same
// text and the same keys in the same run: 100 keys, each followed by the event loop running
// until idle (the model write, the observers' refresh, colouring and painting).
#include <KelvorTrevix/model/RequestTab.h>
#include <KelvorTrevix/ui/Areas.h>
#include <KelvorTrevix/ui/Observe.h>
#include <KelvorTrevix/ui/request/KeyValueEditor.h>
#include <KelvorTrevix/ui/request/VariableTextField.h>
#include <KelvorTrevix/ui/screens/Stage.h>
#include <bench/support/TimeRecorder.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableView>

#include <cstdlib>
#include <memory>

using namespace KelvorTrevix;
using namespace KelvorTrevix::ui;

namespace {

constexpr int keys = 100;
const std::string url = "{{scheme}}://{{host}}:{{port}}/v1/{{tenant}}/users?id={{userId}}&q=";

void typeKeys(QWidget* target)
{
    for (int index = 0; index < keys; ++index) {
        const QChar letter(u'a' + index % 26);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A + index % 26, Qt::NoModifier, QString(letter));
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_A + index % 26, Qt::NoModifier, QString(letter));
        QCoreApplication::sendEvent(target, &press);
        QCoreApplication::sendEvent(target, &release);
        QCoreApplication::processEvents();
    }
}

std::shared_ptr<RequestTab> blankTab()
{
    return std::make_shared<RequestTab>("New Request", RequestTab::blankRequest(), TrevixKit::ProtocolProfileBehavior(),
                                        std::vector<TrevixKit::Event>());
}

void BM_TypingURL(benchmark::State& state)
{
    Stage stage;
    auto tab = blankTab();
    VariableTextField field;
    field.followVariables(stage.model(), [] { return std::nullopt; });
    field.onTextChanged = [tab](const std::string& text) {
        tab->request.modify([&](TrevixKit::Request& request) { request.url = TrevixKit::RequestURL(text); });
    };
    observe(&field, tab->request.changed, [&field, tab] { field.setText(tab->request->url.raw); });
    field.resize(700, field.height());
    field.show();
    for (auto _ : state) {
        state.PauseTiming();
        field.setText(url);
        field.moveCursor(QTextCursor::End);
        QCoreApplication::processEvents();
        state.ResumeTiming();
        typeKeys(&field);
    }
}

void BM_BareURL(benchmark::State& state)
{
    QPlainTextEdit field;
    field.resize(700, 30);
    field.show();
    for (auto _ : state) {
        state.PauseTiming();
        field.setPlainText(QString::fromStdString(url));
        field.moveCursor(QTextCursor::End);
        QCoreApplication::processEvents();
        state.ResumeTiming();
        typeKeys(&field);
    }
}

void BM_TypingHeaders1000(benchmark::State& state)
{
    auto tab = blankTab();
    tab->request.modify([](TrevixKit::Request& request) {
        for (int index = 0; index < 1000; ++index)
            request.headers.emplace_back("X-Header-" + std::to_string(index), "value");
    });
    KeyValueEditor editor({QStringLiteral("Key"), QStringLiteral("Value"), false, false, true, false},
                          [tab] { return tab->request->headers; },
                          [tab](std::vector<TrevixKit::KeyValue> rows) {
                              tab->request.modify([&](TrevixKit::Request& request) { request.headers = std::move(rows); });
                          });
    observe(&editor, tab->request.changed, [&editor] { editor.refresh(); });
    editor.resize(800, 500);
    editor.show();
    auto* model = editor.model();
    const QModelIndex last = model->index(999, model->columnOf(KeyValueEditor::Model::Column::value));
    for (auto _ : state) {
        state.PauseTiming();
        tab->request.modify([](TrevixKit::Request& request) { request.headers[999].value = "value"; });
        editor.refresh();
        QCoreApplication::processEvents();
        editor.table()->scrollTo(last);
        editor.table()->setCurrentIndex(last);
        editor.table()->edit(last);
        QWidget* field = editor.table()->indexWidget(last) ? editor.table()->indexWidget(last) : QApplication::focusWidget();
        if (!qobject_cast<QLineEdit*>(field))
            field = editor.table()->findChild<QLineEdit*>();
        if (auto* line = qobject_cast<QLineEdit*>(field))
            line->end(false);
        QCoreApplication::processEvents();
        state.ResumeTiming();
        if (!field) {
            state.SkipWithError("no field opened on the last row");
            break;
        }
        typeKeys(field);
    }
    if (tab->request->headers[999].value.size() != 5 + keys)
        state.SkipWithError("the model did not get every keystroke");
}

void BM_BareLineEdit(benchmark::State& state)
{
    // In a window of the table's size, so both pay the same for the window's backing store.
    QWidget window;
    window.resize(800, 500);
    auto* field = new QLineEdit(&window);
    field->setGeometry(300, 460, 300, 30);
    window.show();
    for (auto _ : state) {
        state.PauseTiming();
        field->setText(QStringLiteral("value"));
        field->setFocus();
        QCoreApplication::processEvents();
        state.ResumeTiming();
        typeKeys(field);
    }
}

} // namespace

BENCHMARK(BM_TypingURL)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BareURL)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TypingHeaders1000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BareLineEdit)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    registerAreas();
    // The machine is shared: repetitions interleaved at random, each ratio from medians.
    std::string repetitions = "--benchmark_repetitions=5";
    std::string interleaving = "--benchmark_enable_random_interleaving=true";
    std::string aggregates = "--benchmark_display_aggregates_only=true";
    std::vector<char*> args(argv, argv + argc);
    args.insert(args.begin() + 1, {repetitions.data(), interleaving.data(), aggregates.data()});
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    KtBench::TimeRecorder recorder;
    benchmark::RunSpecifiedBenchmarks(&recorder);
    recorder.printRatio("typing_url", "BM_TypingURL", "BM_BareURL", "<= 2");
    recorder.printRatio("typing_headers_1000", "BM_TypingHeaders1000", "BM_BareLineEdit", "<= 3");
    benchmark::Shutdown();
    return 0;
}
