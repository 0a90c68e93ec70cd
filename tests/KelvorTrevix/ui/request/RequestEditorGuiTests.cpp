// The request page over a real model on temporary folders, sending to a test server on
// loopback: section badges, rows typed in place, cURL paste, the keys that send and save,
// and the body, scripts and settings sections writing through the tab.
#include "../support/GuiTesting.h"

#include <KelvorTrevix/model/app/AppModel.h>
#include <KelvorTrevix/model/connection/ConnectionEditorTexts.h>
#include <KelvorTrevix/model/request/RequestTab.h>
#include <KelvorTrevix/model/shell/GeneralSettings.h>
#include <KelvorTrevix/ui/request/BodyEditor.h>
#include <KelvorTrevix/ui/request/RequestEditorView.h>
#include <KelvorTrevix/ui/request/RequestSettingsView.h>
#include <KelvorTrevix/ui/shared/BeautifyCheck.h>
#include <KelvorTrevix/ui/shared/CodeTextView.h>
#include <KelvorTrevix/ui/shared/KeyValueEditor.h>
#include <KelvorTrevix/ui/shared/ScriptsEditor.h>
#include <KelvorTrevix/ui/shared/SectionTabBar.h>
#include <KelvorTrevix/ui/shared/VariableTextField.h>
#include <TrevixKit/model/Item.h>
#include <tests/support/HTTPTestServer.h>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <QToolButton>

#include <atomic>
#include <future>
#include <mutex>
#include <thread>

using namespace KelvorTrevix;
using namespace KelvorTrevix::ui;
using Testing::GuiTest;
using Testing::waitFor;
using TrevixKit::Event;
using TrevixKit::KeyValue;
using TrevixKit::RequestBody;

namespace {

// The fixtures add nothing to GuiTest. They only split the tests into named groups, and each test
// builds its own World, so no page or tab is carried from one test to the next.
class RequestEditorPage : public GuiTest {};
class RequestEditorSending : public GuiTest {};
class RequestEditorBody : public GuiTest {};
class RequestEditorScripts : public GuiTest {};
class RequestEditorSettings : public GuiTest {};

// A window showing the page of one tab: a new, never saved tab unless a collection "Store"
// with the request "List" is asked for.
struct World {
    // Declaration order matters: members are destroyed in reverse, so the window, and the view
    // inside it, go before the tab and the stage whose model and context the view was built on.
    Stage stage;
    std::shared_ptr<RequestTab> tab;
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    // Owned by the window through Qt's parent link, so it must not be deleted here.
    RequestEditorView* view = nullptr;

    // With `saved` the request "List" sits in the folder "Users" of "Store" and is opened by its
    // id. The tab then comes from the model, so test and page share one object. Without it the tab
    // is built here and handed to the model.
    explicit World(bool saved = false)
    {
        if (saved) {
            TrevixKit::Item item("List", TrevixKit::Request("GET", "https://example.com/users"));
            item.id = "item-list";
            stage.seed(TrevixKit::Collection("Store", {TrevixKit::Item::folder("Users", {item})}, "col-store"));
            stage.model().openItem("item-list", "col-store");
            // The tab is read from the model only after this, once the opening has been given time
            // to finish.
            stage.settle();
            tab = stage.model().selectedTab()->requestTab();
        } else {
            tab = std::make_shared<RequestTab>("New Request", RequestTab::blankRequest(), TrevixKit::ProtocolProfileBehavior(),
                                               std::vector<Event>());
            stage.model().openTab(Tab::request(tab));
        }
        // Set before the view is built, because the view gets this context in its constructor.
        stage.context().window = window.get();
        view = new RequestEditorView(stage.context(), tab, window.get());
        window->resize(1000, 760);
        view->resize(1000, 760);
        window->show();
        // Qt reports a focus widget only for the active window. Without this the tests that type
        // into a focused field or read QApplication::focusWidget() could find none.
        QApplication::setActiveWindow(window.get());
        // EXPECT, not ASSERT: GoogleTest's fatal checks return from the function and can't be used
        // in a constructor.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    // Reads what the tab button shows, not what the request holds, so a test sees whether the page
    // has followed the model. No badge is nullopt, which differs from a badge reading "0".
    std::optional<QString> badge(RequestSection section) const
    {
        auto* button = static_cast<SectionTab*>(view->sectionBar()->button(std::string(rawValue(section))));
        return button->label().badge;
    }
    bool marked(RequestSection section) const
    {
        return static_cast<SectionTab*>(view->sectionBar()->button(std::string(rawValue(section))))->label().marked;
    }
    // Selects the old text first, so the first key replaces it. The keys arrive one by one, so the
    // page also goes through every half-typed URL before the final one is checked.
    void typeURL(const QString& text)
    {
        view->urlField()->setFocus();
        view->urlField()->selectAll();
        QTest::keyClicks(view->urlField(), text);
    }
    // Goes through a real click and then checks that the tab took the section. A failed ASSERT
    // leaves only this helper, not the test that called it.
    void showSection(RequestSection section)
    {
        QTest::mouseClick(view->sectionBar()->button(std::string(rawValue(section))), Qt::LeftButton);
        ASSERT_EQ(tab->section.get(), section);
    }
};

TEST_F(RequestEditorPage, ParamsBadgeCountsEnabledQueryRowsWithAKey)
{
    World world;
    EXPECT_EQ(world.badge(RequestSection::params), std::nullopt);
    struct Case {
        QString url;
        std::optional<QString> badge;
    };
    const std::vector<Case> cases {
        {QStringLiteral("http://127.0.0.1:1/echo?a=1&b=2"), QStringLiteral("2")},
        {QStringLiteral("http://127.0.0.1:1/echo?a=1&b=2&c="), QStringLiteral("3")},   // an empty value counts
        {QStringLiteral("http://127.0.0.1:1/echo?=x"), std::nullopt},                   // an empty key does not
        {QStringLiteral("http://127.0.0.1:1/users/:id"), std::nullopt},                  // nor a path variable
    };
    // The cases run on one page, so each also checks that the badge of the case before is
    // replaced. The last case, with ":id", leaves the path variable that the checks after the loop
    // need.
    for (const auto& test : cases) {
        world.typeURL(test.url);
        EXPECT_EQ(world.tab->request->url.raw, test.url.toStdString());
        EXPECT_EQ(world.badge(RequestSection::params), test.badge) << test.url.toStdString();
    }
    // The path segment brings the heading and one fixed-key row; switching a query row off
    // takes it out of the count.
    EXPECT_TRUE(world.view->pathVariablesHeading()->isVisibleTo(world.view));
    ASSERT_EQ(world.tab->request->url.pathVariables.size(), 1u);
    world.typeURL(QStringLiteral("http://127.0.0.1:1/echo?a=1&b=2"));
    EXPECT_FALSE(world.view->pathVariablesHeading()->isVisibleTo(world.view));
    // This is a copy, so switching the row off changes nothing until modify() writes it back. With
    // a=1 off only b=2 counts, and the badge falls from 2 to 1.
    auto rows = world.tab->request->url.query;
    rows.at(0).isEnabled = false;
    world.tab->request.modify([&](TrevixKit::Request& request) { request.url.setQuery(rows); });
    EXPECT_EQ(world.badge(RequestSection::params), QStringLiteral("1"));
}

TEST_F(RequestEditorPage, TypingIntoTheHeadersDraftRowMakesARowWithoutLosingFocus)
{
    World world;
    world.showSection(RequestSection::headers);
    auto* table = world.view->headersEditor()->table();
    auto* model = world.view->headersEditor()->model();
    // The draft is the last row of the table. The column is looked up by its role, so the test
    // doesn't depend on the order of columns.
    const QModelIndex draftKey = model->index(model->rowCount() - 1, model->columnOf(KeyValueEditor::Model::Column::key));
    ASSERT_TRUE(model->isDraft(draftKey.row()));
    table->setFocus();
    table->setCurrentIndex(draftKey);
    table->edit(draftKey);
    // edit() opens the cell's editor and gives it the focus, so the line edit is found as the
    // focus widget.
    auto* field = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(field, nullptr);
    QTest::keyClicks(field, QStringLiteral("X-Id"));
    // Four keys must give one row. The first turns the draft into a real header and the other
    // three must land in that same row, not start new ones.
    ASSERT_EQ(world.tab->request->headers.size(), 1u);
    EXPECT_EQ(world.tab->request->headers.at(0).key, "X-Id");
    // Comparing the pointer shows that the cell's editor survived the new row. A table reset would
    // close it, and the keys after the first would be lost.
    EXPECT_EQ(QApplication::focusWidget(), field);
    EXPECT_EQ(field->text(), QStringLiteral("X-Id"));
    // Four letters typed, so the cursor stands after the fourth. Text written back into the field
    // from the model could have moved it.
    EXPECT_EQ(field->cursorPosition(), 4);
    EXPECT_EQ(world.badge(RequestSection::headers), QStringLiteral("1"));
    EXPECT_TRUE(world.tab->isDirty());
}

TEST_F(RequestEditorPage, PastingACurlCommandImportsItAndOpensBody)
{
    World world;
    world.view->urlField()->setFocus();
    // The spaces around the command, the line break and the capitals are deliberate: the field
    // must still see a cURL command and not a URL.
    QApplication::clipboard()->setText(QStringLiteral("  CURL -X POST http://127.0.0.1:1/echo -d x \n"));
    world.view->urlField()->paste();
    EXPECT_EQ(world.tab->request->method, "POST");
    EXPECT_EQ(world.tab->request->url.raw, "http://127.0.0.1:1/echo");
    EXPECT_NE(world.tab->request->body.mode, RequestBody::Mode::none);
    EXPECT_EQ(world.tab->section.get(), RequestSection::body);
    EXPECT_EQ(world.view->methodButton()->text(), QStringLiteral("POST"));
    // The section value alone could change while the page still shows Params, so this looks for
    // the body editor inside the content on show.
    EXPECT_EQ(world.view->sectionContent()->findChild<BodyEditor*>(), world.view->bodyEditor());
    EXPECT_TRUE(world.marked(RequestSection::body));

    // A command the importer can't read leaves the tab as it was and tells the user.
    QApplication::clipboard()->setText(QStringLiteral("curl -X 'POST"));
    world.view->urlField()->paste();
    EXPECT_TRUE(world.stage.model().errorMessage->has_value());
    EXPECT_EQ(world.tab->request->url.raw, "http://127.0.0.1:1/echo");
}

TEST_F(RequestEditorPage, SaveFollowsTheUnsavedStateAndTheMethodMenuWritesTheMethod)
{
    {
        // The inner block ends this page before the second World is built, so two windows don't
        // compete for being the active one.
        World fresh;
        EXPECT_TRUE(fresh.view->saveButton()->isEnabled());   // never placed: always savable
        EXPECT_FALSE(fresh.view->placeLabel()->isVisibleTo(fresh.view));
        EXPECT_EQ(fresh.view->saveButton()->toolTip(), QStringLiteral("Save the request (Ctrl+S)"));
        EXPECT_EQ(fresh.view->sendButton()->toolTip(), QStringLiteral("Send the request (Ctrl+Return)"));
    }
    World world(true);
    EXPECT_FALSE(world.view->saveButton()->isEnabled());
    EXPECT_FALSE(world.view->unsavedMark()->isVisibleTo(world.view));
    EXPECT_EQ(world.view->placeLabel()->toolTip(), QStringLiteral("Store / Users /"));

    world.view->nameField()->setFocus();
    // Moves the cursor to the end without selecting, so the typed text is added to "List" and
    // doesn't replace it. "List all" has 8 characters, which is the cursor position checked below.
    world.view->nameField()->end(false);
    QTest::keyClicks(world.view->nameField(), QStringLiteral(" all"));
    EXPECT_EQ(world.tab->name().get(), "List all");
    EXPECT_EQ(world.view->nameField()->cursorPosition(), 8);
    // Waits, since the button may follow the edit a little later, through the event loop.
    ASSERT_TRUE(waitFor([&] { return world.view->saveButton()->isEnabled(); }));
    EXPECT_TRUE(world.view->unsavedMark()->isVisibleTo(world.view));

    auto* menu = world.view->methodButton()->menu();
    // The action is found by its text. If no entry matched, nothing would be triggered and the
    // method check below would fail.
    for (auto* action : menu->actions()) {
        if (action->text() == QStringLiteral("DELETE"))
            action->trigger();
    }
    EXPECT_EQ(world.tab->request->method, "DELETE");
    EXPECT_EQ(world.view->methodButton()->text(), QStringLiteral("DELETE"));

    // Ctrl+S saves into the collection.
    QTest::keyClick(world.view->nameField(), Qt::Key_S, Qt::ControlModifier);
    // The tab stops being dirty once the save has gone through, so the stored collection is read
    // only after that.
    ASSERT_TRUE(waitFor([&] { return !world.tab->isDirty(); }));
    const auto stored = world.stage.model().collection(std::string("col-store"));
    ASSERT_TRUE(stored.has_value());
    ASSERT_NE(stored->item("item-list"), nullptr);
    EXPECT_EQ(stored->item("item-list")->name, "List all");
    EXPECT_TRUE(waitFor([&] { return !world.view->saveButton()->isEnabled(); }));
}

TEST_F(RequestEditorPage, TabGoesThroughTheControlsAsTheEyeReads)
{
    World world;
    const std::vector<QWidget*> expected {world.view->nameField(),  world.view->saveButton(), world.view->codeButton(),
                                          world.view->methodButton(), world.view->urlField(),  world.view->sendButton(),
                                          world.view->sectionBar()->button("params")};
    std::vector<QWidget*> seen;
    QWidget* widget = expected.front();
    // Qt's focus chain is a ring, so the walk needs its own end: all controls found, or 200 steps
    // if one is missing. Other widgets in between are passed over, and a control counts at its
    // first visit, which leaves just the relative order to compare.
    for (int step = 0; step < 200 && seen.size() < expected.size(); ++step, widget = widget->nextInFocusChain()) {
        if (std::find(expected.begin(), expected.end(), widget) != expected.end()
            && std::find(seen.begin(), seen.end(), widget) == seen.end())
            seen.push_back(widget);
    }
    EXPECT_EQ(seen, expected);
    // The chain also holds widgets that the Tab key skips, so the right order alone doesn't prove
    // that each control can be reached.
    for (auto* control : expected)
        EXPECT_TRUE(control->focusPolicy() & Qt::TabFocus) << control->objectName().toStdString();
}

TEST_F(RequestEditorSending, CtrlReturnSendsAndTheSendButtonCancels)
{
    KtTest::HTTPTestServer server;
    World world;
    world.typeURL(QString::fromStdString(server.url("/echo?a=1&b=2")));
    EXPECT_EQ(world.badge(RequestSection::params), QStringLiteral("2"));
    EXPECT_EQ(world.view->sendButton()->text(), QStringLiteral("Send"));
    QTest::keyClick(world.view->urlField(), Qt::Key_Return, Qt::ControlModifier);
    // Either state is right here: an answer over loopback may already be in when the key click
    // returns.
    EXPECT_TRUE(world.tab->state->isSending() || world.tab->state->isReceived());
    ASSERT_TRUE(waitFor([&] { return world.tab->state->isReceived(); }, std::chrono::seconds(30)));
    EXPECT_EQ(world.tab->state->response()->statusCode, 200);
    EXPECT_EQ(world.tab->request->url.raw, server.url("/echo?a=1&b=2"));

    // While a slow answer is awaited the button reads "Cancel" and cancels; Return in the
    // URL field starts the request again.
    world.typeURL(QString::fromStdString(server.url("/slow?ms=5000")));
    QTest::mouseClick(world.view->sendButton(), Qt::LeftButton);
    ASSERT_TRUE(world.tab->state->isSending());
    EXPECT_EQ(world.view->sendButton()->text(), QStringLiteral("Cancel"));
    // Still sending after Return means that the key starts the request again, where a click on the
    // button would cancel it.
    QTest::keyClick(world.view->urlField(), Qt::Key_Return);
    EXPECT_TRUE(world.tab->state->isSending());
    QTest::mouseClick(world.view->sendButton(), Qt::LeftButton);
    // Checked without waiting, so the cancel must take effect within the click. It leaves the
    // empty state, not the answer of the first request.
    EXPECT_TRUE(world.tab->state->isEmpty());
    EXPECT_EQ(world.view->sendButton()->text(), QStringLiteral("Send"));
}

TEST_F(RequestEditorBody, ModesKeepTheirContentAndBeautifyFollowsTheText)
{
    World world;
    world.showSection(RequestSection::body);
    auto* body = world.view->bodyEditor();
    EXPECT_FALSE(body->languagePicker()->isVisibleTo(body));
    EXPECT_FALSE(body->beautifyButton()->isVisibleTo(body));

    QTest::mouseClick(body->modeButton(RequestBody::Mode::raw), Qt::LeftButton);
    EXPECT_EQ(world.tab->request->body.mode, RequestBody::Mode::raw);
    EXPECT_TRUE(body->languagePicker()->isVisibleTo(body));
    body->languagePicker()->setCurrentIndex(0);
    // QComboBox emits activated() for a user's choice but not for setCurrentIndex(), so the test
    // sends it by hand to act as the user.
    Q_EMIT body->languagePicker()->activated(0);
    EXPECT_EQ(world.tab->request->body.language, RequestBody::Language::text);
    EXPECT_FALSE(body->beautifyButton()->isVisibleTo(body));   // Text: no Beautify
    body->languagePicker()->setCurrentIndex(2);
    Q_EMIT body->languagePicker()->activated(2);
    EXPECT_EQ(world.tab->request->body.language, RequestBody::Language::json);
    EXPECT_TRUE(body->beautifyButton()->isVisibleTo(body));
    EXPECT_FALSE(body->beautifyButton()->isEnabled());   // empty text

    auto* editor = body->rawView()->editor();
    editor->setFocus();
    // The closing brace is left out on purpose, so this is not yet valid JSON.
    QTest::keyClicks(editor, QStringLiteral("{\"a\":[1,2]"));
    // Waiting for the check to finish gives the next line its meaning: before that, a disabled
    // button could just mean that the text hasn't been tested yet.
    ASSERT_TRUE(waitFor([&] { return !body->beautifyCheck()->isPending(); }));
    EXPECT_FALSE(body->beautifyButton()->isEnabled());
    QTest::keyClicks(editor, QStringLiteral("}"));
    ASSERT_TRUE(waitFor([&] { return body->beautifyButton()->isEnabled(); }));
    QTest::mouseClick(body->beautifyButton(), Qt::LeftButton);
    // Beautify must write the tab and the editor alike. The next line compares the two, so neither
    // can keep the old one-line text.
    EXPECT_EQ(world.tab->request->body.raw, "{\n  \"a\": [\n    1,\n    2\n  ]\n}");
    EXPECT_EQ(body->rawView()->text(), world.tab->request->body.raw);

    // Another mode and back shows the same text; binary chooses and removes a file.
    QTest::mouseClick(body->modeButton(RequestBody::Mode::file), Qt::LeftButton);
    EXPECT_EQ(body->fileButton()->text(), QStringLiteral("Select File"));
    EXPECT_FALSE(body->removeFileButton()->isVisibleTo(body));
    // Stands in for the file dialog, which would block the test. A path means a file was chosen,
    // an empty optional that the user cancelled.
    body->chooseFile = [] { return std::optional<std::string>("/tmp/reports/q1 report.pdf"); };
    QTest::mouseClick(body->fileButton(), Qt::LeftButton);
    EXPECT_EQ(world.tab->request->body.file, std::optional<std::string>("/tmp/reports/q1 report.pdf"));
    EXPECT_EQ(body->fileButton()->text(), QStringLiteral("q1 report.pdf"));
    EXPECT_TRUE(body->removeFileButton()->isVisibleTo(body));
    QTest::mouseClick(body->removeFileButton(), Qt::LeftButton);
    EXPECT_EQ(world.tab->request->body.file, std::nullopt);
    // Removing the file clears the choice but keeps the mode, so the page stays on the file
    // section and another file can be chosen.
    EXPECT_EQ(world.tab->request->body.mode, RequestBody::Mode::file);
    body->chooseFile = [] { return std::optional<std::string>(); };   // cancelled
    QTest::mouseClick(body->fileButton(), Qt::LeftButton);
    EXPECT_EQ(world.tab->request->body.file, std::nullopt);

    QTest::mouseClick(body->modeButton(RequestBody::Mode::raw), Qt::LeftButton);
    EXPECT_EQ(body->rawView()->text(), "{\n  \"a\": [\n    1,\n    2\n  ]\n}");
    QTest::mouseClick(body->modeButton(RequestBody::Mode::none), Qt::LeftButton);
    EXPECT_FALSE(world.marked(RequestSection::body));
}

namespace {

// A raw JSON body of many lines, about `size` bytes, with an empty string value in the middle.
std::string largeBody(std::size_t size)
{
    std::string text = "[\n";
    // The loop ends with the first line that reaches `size`, so the text is a little longer than
    // asked. The "typed" line follows the entry with id 1000, after about 43,000 bytes, so a
    // smaller `size` would leave it out.
    for (int index = 0; text.size() < size; ++index) {
        text += "  {\"id\": " + std::to_string(index) + ", \"name\": \"user\", \"on\": true},\n";
        if (index == 1000)
            text += "  {\"typed\": \"\"},\n";
    }
    // Each line before ends in a comma, and the empty object takes up the last one, so the array
    // stays valid JSON.
    return text + "  {}\n]\n";
}

} // namespace

TEST_F(RequestEditorBody, AKeyInALargeBodyWritesItOnceAndRecoloursOnlyItsLine)
{
    World world;
    const std::string text = largeBody(300'000);
    // The body is set in one write before its section is shown, so the editor starts with the
    // whole text and no key has been counted.
    world.tab->request.modify([&](TrevixKit::Request& request) {
        request.body.mode = RequestBody::Mode::raw;
        request.body.language = RequestBody::Language::json;
        request.body.raw = text;
    });
    world.showSection(RequestSection::body);
    QApplication::processEvents();
    auto* view = world.view->bodyEditor()->rawView();
    ASSERT_EQ(view->text(), text);
    auto* editor = view->editor();
    editor->setFocus();
    QTextCursor cursor = editor->textCursor();
    // The searched text is 10 characters long, so the cursor lands between the two quotes of the
    // empty string. The byte offset can serve as a document position because the text is plain
    // ASCII.
    cursor.setPosition(int(text.find("\"typed\": \"") + 10));
    editor->setTextCursor(cursor);
    // Lets the work of showing the text and moving the cursor finish before the counters are read.
    // Otherwise it would be counted against the keys.
    QApplication::processEvents();

    // Both counters run on from earlier work, so the checks below compare differences, not totals.
    const auto writes = world.tab->request.writes();
    const auto coloured = view->colouredBlocks();
    QTest::keyClicks(editor, QStringLiteral("abc"));
    QApplication::processEvents();
    std::string expected = text;
    expected.insert(text.find("\"typed\": \"") + 10, "abc");
    EXPECT_EQ(world.tab->request->body.raw, expected);
    EXPECT_EQ(view->text(), expected);
    EXPECT_EQ(world.tab->request.writes() - writes, 3u);   // one write a key
    // Each key colours its own line (a few at most), not the text's thousands.
    EXPECT_LE(view->colouredBlocks() - coloured, 3u * 3u);
    const QTextBlock line = editor->textCursor().block();
    bool stringColoured = false;
    // Syntax colours lie in the line's layout, not in the text. A range covers start up to but not
    // including start + length, and one must cover the "a" of "abc": the typed letters have been
    // coloured and not left plain.
    for (const auto& range : line.layout()->formats())
        stringColoured |= range.start <= line.text().indexOf("abc") && line.text().indexOf("abc") < range.start + range.length;
    EXPECT_TRUE(stringColoured);
}

TEST_F(RequestEditorBody, BeautifysTestRunsOnAWorkerOncePerPauseAndDropsStaleResults)
{
    World world;
    world.showSection(RequestSection::body);
    auto* body = world.view->bodyEditor();
    QTest::mouseClick(body->modeButton(RequestBody::Mode::raw), Qt::LeftButton);
    body->languagePicker()->setCurrentIndex(2);
    Q_EMIT body->languagePicker()->activated(2);
    // Lets the check started by the mode and language choices end first, so it can't be counted as
    // a run of the test installed below.
    ASSERT_TRUE(waitFor([&] { return !body->beautifyCheck()->isPending(); }));

    // Many keys without a pause: the test runs once, and never on the window's thread.
    struct Runs {
        // The worker fills the lists and the test's thread reads them, so both take this lock.
        std::mutex mutex;
        std::vector<std::thread::id> threads;
        std::vector<std::string> texts;
    };
    auto runs = std::make_shared<Runs>();
    // The function holds a share of `runs`, so the lists stay alive even if a worker is still
    // running it after the test has let go of its own pointer.
    body->beautifyCheck()->test = [runs](const std::string& text) {
        std::lock_guard lock(runs->mutex);
        runs->threads.push_back(std::this_thread::get_id());
        runs->texts.push_back(text);
        return KelvorTrevix::canBeautify(text);
    };
    auto* editor = body->rawView()->editor();
    editor->setFocus();
    QTest::keyClicks(editor, QStringLiteral("{\"name\": \"a long value typed key by key\"}"));
    ASSERT_TRUE(waitFor([&] { return !body->beautifyCheck()->isPending(); }));
    EXPECT_TRUE(body->beautifyButton()->isEnabled());
    {
        std::lock_guard lock(runs->mutex);
        // One run for all those keys: each key must put the test off until typing pauses. The text
        // it got is checked below to be the finished one, not a half-typed state.
        ASSERT_EQ(runs->threads.size(), 1u);
        EXPECT_NE(runs->threads.front(), std::this_thread::get_id());
        EXPECT_EQ(runs->texts.front(), world.tab->request->body.raw);
    }

    // A result that comes back after the text changed again is dropped: the slow test of the
    // valid text ends after the quick one of the broken text.
    auto gate = std::make_shared<std::promise<void>>();
    // A plain future can only be moved, while the function below has to be copyable, so the shared
    // form is captured.
    auto opened = gate->get_future().share();
    auto calls = std::make_shared<std::atomic<int>>(0);
    // The first call counts itself and then waits for the gate; later calls go straight through.
    // The second run must therefore be able to start while the first still waits.
    body->beautifyCheck()->test = [opened, calls](const std::string& text) {
        if (calls->fetch_add(1) == 0)
            opened.wait();
        return KelvorTrevix::canBeautify(text);
    };
    QTest::keyClick(editor, Qt::Key_End);
    QTest::keyClick(editor, Qt::Key_Space);   // still valid
    // The next key must wait until the first run has begun. Typed sooner, it would fall into the
    // same pause, and one run would test only the broken text.
    ASSERT_TRUE(waitFor([&] { return calls->load() == 1; }));
    QTest::keyClicks(editor, QStringLiteral("x"));   // broken
    ASSERT_TRUE(waitFor([&] { return !body->beautifyCheck()->isPending(); }));
    EXPECT_FALSE(body->beautifyButton()->isEnabled());
    // Read while the first run still hangs at the gate, so the rise by one below can come from its
    // late result.
    const auto dropped = body->beautifyCheck()->dropped();
    gate->set_value();
    // The late result must have arrived and been dropped before the button is looked at again.
    // Checked earlier, the button would be disabled simply because nothing had come back.
    ASSERT_TRUE(waitFor([&] { return body->beautifyCheck()->dropped() == dropped + 1; }));
    EXPECT_FALSE(body->beautifyButton()->isEnabled());
}

TEST_F(RequestEditorScripts, TypingAndSnippetsWriteTheEventsOfTheSelectedKind)
{
    World world;
    world.showSection(RequestSection::scripts);
    auto* scripts = world.view->scriptsEditor();
    EXPECT_EQ(scripts->kindList()->count(), 2);
    EXPECT_EQ(scripts->kindList()->width(), 170);
    EXPECT_EQ(scripts->explanation()->text(), QStringLiteral("Runs before the request is sent."));

    scripts->kindList()->setCurrentRow(1);
    EXPECT_EQ(world.tab->scriptListen.get(), Event::Listen::test());
    // Choosing a kind is not an edit: the section stays unmarked until something is typed.
    EXPECT_FALSE(world.marked(RequestSection::scripts));
    auto* editor = scripts->editor()->editor();
    editor->setFocus();
    QTest::keyClicks(editor, QStringLiteral("x"));
    ASSERT_EQ(world.tab->events->size(), 1u);
    EXPECT_EQ(world.tab->events->at(0).listen, Event::Listen::test());
    EXPECT_TRUE(world.marked(RequestSection::scripts));
    QTest::keyClick(editor, Qt::Key_Backspace);
    // Emptying the script removes its event, so the tab is back to having no scripts and doesn't
    // keep an event with empty text.
    EXPECT_TRUE(world.tab->events->empty());

    const auto insert = [&](const QString& title) {
        for (auto* action : scripts->snippetsButton()->menu()->actions()) {
            if (action->text() == title)
                action->trigger();
        }
    };
    EXPECT_EQ(scripts->snippetsButton()->menu()->actions().size(), 10);
    // Inserted twice to check the joint: the first snippet goes into the empty editor with no line
    // break before it, the second starts on a new line.
    insert(QStringLiteral("Log to the console"));
    insert(QStringLiteral("Log to the console"));
    const std::string log = "console.log(pm.variables.get(\"variable_key\"));";
    EXPECT_EQ(Event::scriptFor(Event::Listen::test(), world.tab->events.get()), log + "\n" + log);
    EXPECT_EQ(scripts->editor()->text(), log + "\n" + log);
}

TEST_F(RequestEditorSettings, ChoicesWriteTheFlagAndTheAppSettingRemovesIt)
{
    World world;
    world.showSection(RequestSection::settings);
    auto* picker = world.view->settingsView()->picker(RequestSettingsForm::Setting::certificates);
    EXPECT_EQ(picker->currentText(), QStringLiteral("App setting (On)"));
    // A copy of the whole behavior. The last check compares against it, so going back to the app
    // setting must remove the flag and not store its current value.
    const auto before = world.tab->behavior.get();
    picker->setCurrentIndex(2);
    Q_EMIT picker->activated(2);
    // "Off" must be stored as an explicit false. A missing value would mean following the app
    // setting, which is on here.
    EXPECT_EQ(RequestSettingsForm::value(RequestSettingsForm::Setting::certificates, world.tab->behavior.get()),
              std::optional<bool>(false));
    EXPECT_EQ(picker->currentText(), QStringLiteral("Off"));
    picker->setCurrentIndex(0);
    Q_EMIT picker->activated(0);
    EXPECT_EQ(world.tab->behavior.get(), before);
}

// The first choice names the application's value: it follows the settings window while the
// page is open, without touching the request.
TEST_F(RequestEditorSettings, TheAppSettingChoiceFollowsTheSettingsWindow)
{
    World world;
    world.showSection(RequestSection::settings);
    GeneralSettings settings(world.stage.model(), "en", {"en"});
    const auto before = world.tab->behavior.get();
    for (const auto setting : RequestSettingsForm::allSettings) {
        auto* picker = world.view->settingsView()->picker(setting);
        // Each picker still reads On at its turn, so switching off the app setting of the one
        // before must not have touched it.
        EXPECT_EQ(picker->currentText(), QStringLiteral("App setting (On)"));
        if (setting == RequestSettingsForm::Setting::redirects)
            settings.setFollowRedirects(false);
        else
            settings.setVerifyTLS(false);
        // Gives the change time to reach the open page.
        world.stage.settle();
        EXPECT_EQ(picker->currentText(), QStringLiteral("App setting (Off)"));
        // Only the wording of the first choice changes. The choice itself stays, so the request
        // goes on following the app setting.
        EXPECT_EQ(picker->currentIndex(), 0);
    }
    // Switched back on to show that the label follows in both directions, after which the
    // request's own behavior must still equal the copy taken at the start.
    settings.setFollowRedirects(true);
    world.stage.settle();
    EXPECT_EQ(world.view->settingsView()->picker(RequestSettingsForm::Setting::redirects)->currentText(),
              QStringLiteral("App setting (On)"));
    EXPECT_EQ(world.tab->behavior.get(), before);
}

} // namespace
