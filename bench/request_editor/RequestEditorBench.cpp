// Typing into the shared editors over a real request tab, against bare widgets given the same
// text and the same keys in the same run: 100 keys, each followed by the event loop running
// until idle (the model write, the observers' refresh, colouring and painting).
#include <KelvorTrevix/model/request/RequestTab.h>
#include <KelvorTrevix/model/request/ShownBodyText.h>
#include <KelvorTrevix/ui/foundation/Observe.h>
#include <KelvorTrevix/ui/foundation/screens/Stage.h>
#include <KelvorTrevix/ui/request/BodyEditor.h>
#include <KelvorTrevix/ui/request/RequestEditorView.h>
#include <KelvorTrevix/ui/request/ResponseBodyView.h>
#include <KelvorTrevix/ui/request/ResponseView.h>
#include <KelvorTrevix/ui/shared/ResponseSections.h>
#include <KelvorTrevix/ui/shared/CodeTextView.h>
#include <KelvorTrevix/ui/shared/KeyValueEditor.h>
#include <KelvorTrevix/ui/shared/VariableTextField.h>
#include <bench/support/StallMeter.h>
#include <bench/support/TypeKeys.h>
#include <bench/support/WindowBench.h>

#include <QApplication>
#include <QHelpEvent>
#include <QToolTip>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QTimer>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTextBlock>

#include <algorithm>
#include <functional>
#include <chrono>
#include <cstdlib>
#include <map>
#include <memory>

using namespace KelvorTrevix;
using namespace KelvorTrevix::ui;

namespace {

constexpr int keys = 100;
const std::string url = "{{scheme}}://{{host}}:{{port}}/v1/{{tenant}}/users?id={{userId}}&q=";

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
        KtBench::typeKeys(&field, keys);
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
        KtBench::typeKeys(&field, keys);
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
        KtBench::typeKeys(field, keys);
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
        KtBench::typeKeys(field, keys);
    }
}

// A raw JSON body of about `size` bytes: an array of records, with one empty string value
// (the place typed into) in the middle, so the text stays valid JSON while typing.
std::string jsonBody(std::size_t size)
{
    std::string text = "[\n";
    for (int index = 0; text.size() < size; ++index) {
        if (index)
            text += ",\n";
        text += "  {\"id\": " + std::to_string(index) + ", \"name\": \"user " + std::to_string(index)
              + "\", \"active\": true, \"score\": 12.5, \"tags\": [\"a\", \"b\"], \"note\": null}";
        if (index == 40)
            text += ",\n  {\"typed\": \"\"}";
    }
    return text + "\n]\n";
}

// The caret's place: inside the empty string value.
int typingPlace(const std::string& text)
{
    return int(QString::fromStdString(text.substr(0, text.find("\"typed\": \"") + 10)).size());
}

// The request page over a tab whose body is `text`, on its Body section, in a window the size
// of a real one; each repetition starts from the same text and caret and types with `type`.
void typingBody(benchmark::State& state, std::size_t size,
                const std::function<void(QPlainTextEdit*, benchmark::State&)>& type)
{
    Stage stage;
    const std::string text = jsonBody(size);
    auto tab = blankTab();
    tab->request.modify([&](TrevixKit::Request& request) {
        request.body.mode = TrevixKit::RequestBody::Mode::raw;
        request.body.language = TrevixKit::RequestBody::Language::json;
        request.body.raw = text;
    });
    tab->section.set(RequestSection::body);
    QWidget window;
    window.resize(1000, 800);
    auto* page = new RequestEditorView(stage.context(), tab, &window);
    page->resize(1000, 800);
    window.show();
    stage.settle();
    QPlainTextEdit* editor = page->bodyEditor()->rawView()->editor();
    editor->setFocus();
    for (auto _ : state) {
        state.PauseTiming();
        tab->request.modify([&](TrevixKit::Request& request) { request.body.raw = text; });
        stage.settle();
        QTextCursor cursor = editor->textCursor();
        cursor.setPosition(typingPlace(text));
        editor->setTextCursor(cursor);
        QCoreApplication::processEvents();
        state.ResumeTiming();
        type(editor, state);
    }
    if (tab->request->body.raw.size() != text.size() + keys)
        state.SkipWithError("the model did not get every keystroke");
}

void typingBody(benchmark::State& state, std::size_t size)
{
    typingBody(state, size, [](QPlainTextEdit* editor, benchmark::State&) { KtBench::typeKeys(editor, keys); });
}

void bareBody(benchmark::State& state, std::size_t size)
{
    const QString text = QString::fromStdString(jsonBody(size));
    QWidget window;
    window.resize(1000, 800);
    auto* editor = new QPlainTextEdit(&window);
    editor->setGeometry(16, 300, 968, 480);
    window.show();
    editor->setFocus();
    for (auto _ : state) {
        state.PauseTiming();
        editor->setPlainText(text);
        QTextCursor cursor = editor->textCursor();
        cursor.setPosition(typingPlace(text.toStdString()));
        editor->setTextCursor(cursor);
        QCoreApplication::processEvents();
        state.ResumeTiming();
        KtBench::typeKeys(editor, keys);
    }
}

void BM_TypingBody20k(benchmark::State& state) { typingBody(state, 20'000); }
void BM_BareBody20k(benchmark::State& state) { bareBody(state, 20'000); }
void BM_TypingBody300k(benchmark::State& state) { typingBody(state, 300'000); }
void BM_BareBody300k(benchmark::State& state) { bareBody(state, 300'000); }

// Typing in a 5 MB body: each key's own time (the model write, the refresh, colouring, painting
// and any timer that fires meanwhile), since a user feels each key. Every tenth key is followed
// by a pause, so the debounced checks of the whole text run between keys as they do for a user.
std::vector<double>& keyTimes5MB()
{
    static std::vector<double> times;
    return times;
}

void BM_TypingBody5MB(benchmark::State& state)
{
    typingBody(state, 5'000'000, [](QPlainTextEdit* editor, benchmark::State& state) {
        for (int index = 0; index < keys; ++index) {
            const auto start = std::chrono::steady_clock::now();
            KtBench::typeKey(editor, index);
            keyTimes5MB().push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
            if (index % 10 == 9) {
                state.PauseTiming();
                const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(250);
                while (std::chrono::steady_clock::now() < until)
                    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
                state.ResumeTiming();
            }
        }
    });
}

// The 99th percentile of the keys' times, in milliseconds; 0 when none ran.
double p99(std::vector<double> times)
{
    if (times.empty())
        return 0;
    std::sort(times.begin(), times.end());
    return times[std::min(times.size() - 1, static_cast<std::size_t>(static_cast<double>(times.size()) * 0.99))];
}

// Received bodies are compact JSON, typed, as servers send them.
std::string compactJSON(std::size_t size)
{
    std::string compact;
    compact.reserve(size + 200);
    for (char c : jsonBody(size))
        if (c != '\n')
            compact += c;
    return compact;
}

TrevixKit::HTTPResponse typedJSON(const std::string& body)
{
    TrevixKit::HTTPResponse response;
    response.statusCode = 200;
    response.headers = {{"Content-Type", "application/json"}};
    response.body.assign(body.begin(), body.end());
    response.bodyBytes = std::int64_t(response.body.size());
    response.url = "http://127.0.0.1/users";
    return response;
}

// The reference's view of a body: a read-only plain text view where the response view sits.
QPlainTextEdit* bareBodyView(QWidget* window, const QString& text)
{
    auto* editor = new QPlainTextEdit(window);
    editor->setGeometry(12, 40, 976, 748);
    editor->setReadOnly(true);
    editor->setPlainText(text);
    return editor;
}

// A received 1.9 MB JSON body shown in Pretty until painted, against a bare text view given the
// formatted text.
TrevixKit::HTTPResponse jsonResponse()
{
    return typedJSON(compactJSON(1'900'000));
}

// Until the whole text is in the view (it fills in steps after the first paint), then painted.
void waitShown(ResponseBodyView& view)
{
    while (view.isPreparing() || (view.codeView() && view.codeView()->isFilling()))
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    QCoreApplication::processEvents();
}

void BM_ResponsePretty2MB(benchmark::State& state)
{
    Stage stage;
    auto response = std::make_shared<const TrevixKit::HTTPResponse>(jsonResponse());
    for (auto _ : state) {
        QWidget window;
        window.resize(1000, 800);
        auto* view = new ResponseBodyView(response, stage.context(), &window);
        view->resize(1000, 800);
        window.show();
        waitShown(*view);
        window.repaint();
        if (!view->codeView()) {
            state.SkipWithError("no code view");
            break;
        }
        state.PauseTiming();
        window.hide();
        state.ResumeTiming();
    }
}

void BM_BarePretty2MB(benchmark::State& state)
{
    auto response = jsonResponse();
    const auto formatted = KelvorJSON::JSONFormatter::format(response.bodyText(), 2);
    const QString text = QString::fromStdString(formatted ? formatted->text : std::string());
    for (auto _ : state) {
        QWidget window;
        window.resize(1000, 800);
        bareBodyView(&window, text);
        window.show();
        QCoreApplication::processEvents();
        window.repaint();
        state.PauseTiming();
        window.hide();
        state.ResumeTiming();
    }
}

// Opening large received bodies: how long until the whole text is in the view and painted,
// and the longest turn of the window's event loop meanwhile (a zero timer ticks once a turn).

// Opens `response` in a window, in each of `modes` in turn, until shown, and closes it; the
// longest turn of all the runs, the close included, goes to `stallLine`.
void openResponse(benchmark::State& state, const std::shared_ptr<const TrevixKit::HTTPResponse>& response,
                  std::vector<BodyMode> modes, const char* stallLine)
{
    Stage stage;
    KtBench::StallRuns runs;
    for (auto _ : state) {
        QWidget window;
        window.resize(1000, 800);
        window.show();
        QCoreApplication::processEvents();
        KtBench::StallMeter meter;
        meter.start();
        auto* view = new ResponseBodyView(response, stage.context(), &window);
        view->resize(1000, 800);
        view->show();
        for (BodyMode mode : modes) {
            view->setMode(mode);
            waitShown(*view);
        }
        window.repaint();
        const bool shown = view->codeView() && view->codeView()->editor()->document()->characterCount() >= 1000;
        state.PauseTiming();
        // The close (or a new answer over this one) is a turn the user waits through too.
        delete view;
        QCoreApplication::processEvents();
        window.repaint();
        meter.stop();
        state.ResumeTiming();
        if (!shown) {
            state.SkipWithError("no text shown");
            return;
        }
        runs.add(meter);
    }
    runs.record(stallLine);
}

const std::shared_ptr<const TrevixKit::HTTPResponse>& compact10MB()
{
    static const auto response = std::make_shared<const TrevixKit::HTTPResponse>(typedJSON(compactJSON(10'000'000)));
    return response;
}

void BM_ResponseOpen10MBCompact(benchmark::State& state)
{
    openResponse(state, compact10MB(), {BodyMode::pretty}, "response_open_10mb_compact_max_stall_ms");
}

void BM_BareOpen10MBCompact(benchmark::State& state)
{
    const std::string body = compactJSON(10'000'000);
    const QString text = QString::fromStdString(ShownBodyText::reindentedJSON(body, 2).value_or(""));
    for (auto _ : state) {
        QWidget window;
        window.resize(1000, 800);
        window.show();
        QCoreApplication::processEvents();
        auto* editor = bareBodyView(&window, text);
        editor->show();
        QCoreApplication::processEvents();
        window.repaint();
        state.PauseTiming();
        delete editor;
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}

const std::shared_ptr<const TrevixKit::HTTPResponse>& line20MB()
{
    static const auto response = std::make_shared<const TrevixKit::HTTPResponse>(typedJSON(compactJSON(20'000'000)));
    return response;
}

// One line of 20 MB (16 MB of it shown), in Pretty and then in Raw.
void BM_ResponseOpen20MBLine(benchmark::State& state)
{
    openResponse(state, line20MB(), {BodyMode::pretty, BodyMode::raw}, "response_open_20mb_line_max_stall_ms");
}

// The 20 MB line shown in Pretty, then switched to Raw until shown: the switch's longest turn.
void BM_ResponseRawSwitch20MB(benchmark::State& state)
{
    Stage stage;
    KtBench::StallRuns runs;
    for (auto _ : state) {
        state.PauseTiming();
        QWidget window;
        window.resize(1000, 800);
        auto* view = new ResponseBodyView(line20MB(), stage.context(), &window);
        view->resize(1000, 800);
        window.show();
        view->setMode(BodyMode::pretty);
        waitShown(*view);
        state.ResumeTiming();
        KtBench::StallMeter meter;
        meter.start();
        view->setMode(BodyMode::raw);
        waitShown(*view);
        window.repaint();
        meter.stop();
        const bool shown = view->codeView() && view->codeView()->editor()->document()->characterCount() >= 1000;
        state.PauseTiming();
        delete view;
        QCoreApplication::processEvents();
        state.ResumeTiming();
        if (!shown) {
            state.SkipWithError("no text shown in Raw");
            return;
        }
        runs.add(meter);
    }
    runs.record("response_raw_switch_20mb_max_stall_ms");
}

// The 20 MB line in Raw: Find opened and a word typed into it key by key, each key followed by
// the event loop until idle, and then until the match is selected and counted.
void BM_ResponseFind20MB(benchmark::State& state)
{
    Stage stage;
    KtBench::StallRuns runs;
    QWidget window;
    window.resize(1000, 800);
    auto* view = new ResponseBodyView(line20MB(), stage.context(), &window);
    view->resize(1000, 800);
    window.show();
    view->setMode(BodyMode::raw);
    waitShown(*view);
    if (!view->codeView()) {
        state.SkipWithError("no code view");
        return;
    }
    CodeTextView* code = view->codeView();
    for (auto _ : state) {
        state.PauseTiming();
        code->showFind();
        code->findBar()->field()->clear();
        QCoreApplication::processEvents();
        state.ResumeTiming();
        KtBench::StallMeter meter;
        meter.start();
        for (const QChar letter : QStringLiteral("name")) {
            code->findBar()->field()->insert(QString(letter));
            QCoreApplication::processEvents();
        }
        while (code->findBar()->isSearching())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        QCoreApplication::processEvents();
        window.repaint();
        const bool counted = code->findBar()->countLabel()->text().contains(QStringLiteral(" of "));
        meter.stop();
        if (!counted) {
            state.SkipWithError("no match counted");
            return;
        }
        runs.add(meter);
    }
    runs.record("response_find_20mb_max_stall_ms");
}

// Twenty pages down the shown 10 MB body, each painted, from a third of the way down (where
// each iteration starts again, untimed).
void scrollPages(benchmark::State& state, QPlainTextEdit* editor)
{
    auto* bar = editor->verticalScrollBar();
    for (auto _ : state) {
        state.PauseTiming();
        bar->setValue(bar->maximum() / 3);
        QCoreApplication::processEvents();
        editor->viewport()->repaint();
        state.ResumeTiming();
        for (int page = 0; page < 20; ++page) {
            bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
            QCoreApplication::processEvents();
            editor->viewport()->repaint();
        }
    }
}

void BM_Scroll10MBPage(benchmark::State& state)
{
    Stage stage;
    QWidget window;
    window.resize(1000, 800);
    auto* view = new ResponseBodyView(compact10MB(), stage.context(), &window);
    view->resize(1000, 800);
    window.show();
    waitShown(*view);
    if (!view->codeView()) {
        state.SkipWithError("no code view");
        return;
    }
    QPlainTextEdit* editor = view->codeView()->editor();
    scrollPages(state, editor);
    state.SetItemsProcessed(state.iterations() * 20);
}

void BM_BareScroll10MBPage(benchmark::State& state)
{
    const QString text = QString::fromStdString(ShownBodyText::reindentedJSON(compactJSON(10'000'000), 2).value_or(""));
    QWidget window;
    window.resize(1000, 800);
    auto* editor = bareBodyView(&window, text);
    window.show();
    QCoreApplication::processEvents();
    scrollPages(state, editor);
}

// A response with a header value of 100 KB (a cookie jar, a signed token): its Headers tab
// opened until painted, then the value's tooltip asked for until shown, and the tab left for the
// body again; the longest turn of the window thread meanwhile.
void BM_HeadersOpen100KB(benchmark::State& state)
{
    Stage stage;
    TrevixKit::HTTPResponse response;
    response.statusCode = 200;
    std::string value;
    for (int index = 0; value.size() < 100 * 1024; ++index)
        value += "k" + std::to_string(index) + "=" + std::string(24, char('a' + index % 26)) + "; ";
    response.headers = {{"Content-Type", "application/json"}, {"Set-Cookie", value}, {"X-Request-Id", "42"}};
    const std::string body = "{\"ok\": true}";
    response.body.assign(body.begin(), body.end());
    response.bodyBytes = std::int64_t(body.size());
    response.url = "http://127.0.0.1/users";
    auto tab = blankTab();
    tab->state.set(ResponseState::received(response));
    KtBench::StallRuns runs;
    for (auto _ : state) {
        state.PauseTiming();
        tab->responseSection.set(ResponseSection::body);
        QWidget window;
        window.resize(1000, 800);
        auto* view = new ResponseView(stage.context(), tab, &window);
        view->resize(1000, 800);
        window.show();
        stage.settle();
        QCoreApplication::processEvents();
        state.ResumeTiming();
        KtBench::StallMeter meter;
        meter.start();
        tab->responseSection.set(ResponseSection::headers);
        stage.settle();
        QCoreApplication::processEvents();
        window.repaint();
        auto* pane = dynamic_cast<HeadersPane*>(view->content());
        if (!pane) {
            meter.stop();
            state.SkipWithError("no headers pane");
            return;
        }
        HeaderTable* table = pane->responseTable();
        const QRect cell = table->visualRect(table->model()->index(1, 1));
        QHelpEvent ask(QEvent::ToolTip, cell.topLeft() + QPoint(20, 8), table->viewport()->mapToGlobal(cell.topLeft() + QPoint(20, 8)));
        QCoreApplication::sendEvent(table->viewport(), &ask);
        QCoreApplication::processEvents();
        const bool tip = QToolTip::isVisible();
        QToolTip::hideText();
        QCoreApplication::processEvents();
        tab->responseSection.set(ResponseSection::body);
        stage.settle();
        QCoreApplication::processEvents();
        window.repaint();
        meter.stop();
        if (!tip) {
            state.SkipWithError("no tooltip");
            return;
        }
        runs.add(meter);
    }
    runs.record("headers_100kb_open_max_stall_ms");
}

} // namespace

BENCHMARK(BM_HeadersOpen100KB)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(BM_ResponseOpen10MBCompact)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(BM_BareOpen10MBCompact)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(BM_ResponseOpen20MBLine)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_ResponseRawSwitch20MB)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_ResponseFind20MB)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_Scroll10MBPage)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BareScroll10MBPage)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TypingBody20k)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BareBody20k)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TypingBody300k)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BareBody300k)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TypingBody5MB)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(BM_ResponsePretty2MB)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BarePretty2MB)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TypingURL)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BareURL)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TypingHeaders1000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BareLineEdit)->Unit(benchmark::kMillisecond)->UseRealTime();

namespace {

void printResponseLines(const KtBench::TimeRecorder& recorder)
{
    KtBench::printStallLines();
    recorder.printRatio("response_open_10mb_compact", "BM_ResponseOpen10MBCompact", "BM_BareOpen10MBCompact", "<= 1.5");
    recorder.printRatio("scroll_10mb_page", "BM_Scroll10MBPage", "BM_BareScroll10MBPage", "<= 1.5");
}

} // namespace

int main(int argc, char** argv)
{
    // Three repetitions keep the run under a minute on a busy machine.
    return KtBench::runWindowBenchmarks(argc, argv, 3, [](const KtBench::TimeRecorder& recorder) {
        recorder.printRatio("typing_url", "BM_TypingURL", "BM_BareURL", "<= 2");
        recorder.printRatio("typing_body_20k", "BM_TypingBody20k", "BM_BareBody20k", "<= 2");
        recorder.printRatio("typing_body_300k", "BM_TypingBody300k", "BM_BareBody300k", "<= 3");
        if (!keyTimes5MB().empty())
        {
            auto times = keyTimes5MB();
            std::sort(times.begin(), times.end());
            std::printf("typing in 5 MB: %zu keys, median %.2f ms, p90 %.2f ms, max %.2f ms\n", times.size(), times[times.size() / 2],
                        times[times.size() * 9 / 10], times.back());
            std::printf("ratio: typing_body_5mb_p99_ms = %.2f (target <= 16)\n", p99(keyTimes5MB()));
        }
        recorder.printRatio("typing_headers_1000", "BM_TypingHeaders1000", "BM_BareLineEdit", "<= 3");
        recorder.printRatio("response_pretty_2mb", "BM_ResponsePretty2MB", "BM_BarePretty2MB", "<= 3");
        printResponseLines(recorder);
    });
}
