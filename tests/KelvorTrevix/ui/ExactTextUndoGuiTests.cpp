// Every field that shows invisible and bidi characters as marks gives back the exact characters
// on every editing path: a cut, a delete, a paste and a drop, then undo and redo. The field's
// own history holds the marks' letters, which an undo must never hand back as typed text.
#include "connection/ConnectionEditing.h"
#include "support/GuiTesting.h"

#include <KelvorTrevix/model/app/AppModel.h>
#include <KelvorTrevix/model/connection/ConnectionTab.h>
#include <KelvorTrevix/model/request/RequestTab.h>
#include <KelvorTrevix/model/shared/OutsideText.h>
#include <KelvorTrevix/ui/connection/ConnectionEditor.h>
#include <KelvorTrevix/ui/connection/MQTTViews.h>
#include <KelvorTrevix/ui/request/BodyEditor.h>
#include <KelvorTrevix/ui/request/RequestEditorView.h>
#include <KelvorTrevix/ui/shared/AuthEditor.h>
#include <KelvorTrevix/ui/shared/CodeTextView.h>
#include <KelvorTrevix/ui/shared/KeyValueEditor.h>
#include <KelvorTrevix/ui/shared/VariableTextField.h>

#include <QClipboard>
#include <QDropEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTest>

#include <functional>
#include <memory>
#include <string>
#include <tuple>

using namespace KelvorTrevix;
using namespace KelvorTrevix::ui;
using Testing::waitFor;

// Named, not anonymous: the test program's files are compiled a few at a time as one.
namespace ExactTextUndoCases {

QString q(const std::string& text)
{
    return QString::fromStdString(text);
}

enum class Field { url, requestName, headerValue, authToken, requestBody, connectionAddress, mqttTopic, mqttMessage, websocketMessage };
enum class Path { cut, deletion, paste, pasteAtCaret, typedControl, drop };

// A field over outside text as its view shows it, with the owners that keep it alive.
struct Scene {
    std::shared_ptr<void> owners;
    QLineEdit* line = nullptr;
    QPlainTextEdit* plain = nullptr;
    std::function<std::string()> kept;   // the exact text as the field's owner keeps it

    QWidget* widget() const { return line ? static_cast<QWidget*>(line) : plain; }
    QString shown() const { return line ? line->text() : plain->toPlainText(); }
    void select(int from, int to) const
    {
        if (line) {
            line->setSelection(from, to - from);
            return;
        }
        QTextCursor cursor = plain->textCursor();
        cursor.setPosition(from);
        cursor.setPosition(to, QTextCursor::KeepAnchor);
        plain->setTextCursor(cursor);
    }
    void keys(QKeySequence::StandardKey key) const { QTest::keySequence(widget(), QKeySequence(key)); }
    // Drops `text` at the end of the field, as a drag from another field or program does.
    void dropAtEnd(const QString& text) const
    {
        QWidget* target = line ? static_cast<QWidget*>(line) : plain->viewport();
        // The caret at the end first, so that the end is in view where the drop lands.
        QPoint at(line ? line->width() - 3 : 0, line ? line->height() / 2 : 0);
        if (line) {
            line->end(false);
            line->repaint();   // a line edit scrolls to its caret when it paints
            // Between the first point that is the end and the field's edge: clear of the last
            // character and of a margin the field may not count as text.
            int first = line->width() - 1;
            while (first > 0 && line->cursorPositionAt(QPoint(first - 1, at.y())) == line->text().size())
                --first;
            at.setX((first + line->width()) / 2);
        } else {
            plain->moveCursor(QTextCursor::End);
            at = plain->cursorRect().center();
        }
        QMimeData data;
        data.setText(text);
        const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction;
        QDragEnterEvent enter(at, actions, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        QDragMoveEvent move(at, actions, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &move);
        QDropEvent drop(QPointF(at), actions, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &drop);
    }
};

// Outside text with two controls, an override and an isolate: one inside what each path edits,
// one beside it.
const std::string lineText = "http://127.0.0.1:8080/html?q=\u202Ex&r=\u2067y";
const std::string codeText = "{\"q\": \"\u202Ex\",\n \"r\": \"\u2067y\"}";

// The window shown and active, the focus in the field (when it has one yet).
void focus(Scene& scene, QWidget* window)
{
    window->show();
    QApplication::setActiveWindow(window);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    if (scene.widget())
        scene.widget()->setFocus();
    QApplication::processEvents();
}

// A request tab whose URL, name, header and body are outside text, in its editor view.
Scene requestScene(Field field, RequestSection section)
{
    struct Owners {
        Stage stage;
        std::shared_ptr<RequestTab> tab;
        std::unique_ptr<QWidget> window;
    };
    auto owners = std::make_shared<Owners>();
    TrevixKit::Request request("POST", lineText);
    request.headers = {TrevixKit::KeyValue("X-Check", lineText)};
    request.body.mode = TrevixKit::RequestBody::Mode::raw;
    request.body.language = TrevixKit::RequestBody::Language::json;
    request.body.raw = codeText;
    TrevixKit::Item item(lineText, request);
    item.id = "item";
    owners->stage.seed(TrevixKit::Collection("Shop", {item}, "shop"));
    owners->stage.model().openItem("item", "shop");
    owners->stage.settle();
    owners->tab = owners->stage.model().selectedTab()->requestTab();
    owners->tab->section.set(section);
    owners->window = std::make_unique<QWidget>();
    owners->window->resize(1000, 760);
    owners->stage.context().window = owners->window.get();
    auto* view = new RequestEditorView(owners->stage.context(), owners->tab, owners->window.get());
    view->resize(1000, 760);
    Scene scene;
    scene.owners = owners;
    const auto tab = owners->tab;
    switch (field) {
    case Field::url:
        scene.plain = view->urlField();
        scene.kept = [tab] { return tab->request->url.raw; };
        break;
    case Field::requestName:
        scene.line = view->findChild<QLineEdit*>(QStringLiteral("request.name"));
        scene.kept = [tab] { return tab->name().get(); };
        break;
    case Field::requestBody:
        scene.plain = view->bodyEditor()->rawView()->editor();
        scene.kept = [tab] { return tab->request->body.raw; };
        break;
    default:
        scene.kept = [tab] { return tab->request->headers.empty() ? std::string("(none)") : tab->request->headers.at(0).value; };
        break;
    }
    focus(scene, owners->window.get());
    owners->stage.settle();
    if (field == Field::headerValue) {
        // The value cell's field, as a click into the cell opens it.
        KeyValueEditor* headers = view->headersEditor();
        auto* model = headers->model();
        const QModelIndex value = model->index(0, model->columnOf(KeyValueEditor::Model::Column::value));
        QTableView* table = headers->table();
        table->setFocus();
        table->setCurrentIndex(value);
        table->edit(value);
        scene.line = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    }
    return scene;
}

// A bearer token from outside in the auth editor.
Scene authScene()
{
    struct Owners {
        std::optional<TrevixKit::Auth> auth = TrevixKit::Auth("bearer");
        std::unique_ptr<AuthEditor> editor;
    };
    auto owners = std::make_shared<Owners>();
    owners->auth->setValue(lineText, "token");
    Owners* raw = owners.get();
    owners->editor = std::make_unique<AuthEditor>([raw] { return raw->auth; },
                                                  [raw](std::optional<TrevixKit::Auth> changed) { raw->auth = std::move(changed); }, false);
    Scene scene;
    scene.owners = owners;
    scene.line = owners->editor->field("token")->field();
    scene.kept = [raw] { return raw->auth ? raw->auth->value("token") : std::string("(none)"); };
    focus(scene, owners->editor.get());
    return scene;
}

// A connection tab's address, or an MQTT topic and message, from outside.
Scene connectionScene(Field field)
{
    using Kind = TrevixKit::Connection::Kind;
    auto editing = std::make_shared<Testing::ConnectionEditing>(field == Field::connectionAddress ? Kind::websocket : Kind::mqtt,
                                                                QSize(1000, 760), std::string(), ConnectionSection::message);
    editing->tab->editConnection([](TrevixKit::Connection& c) {
        c.url.setRaw("ws://127.0.0.1:8080/live?q=\u202Ex&r=\u2067y");
        c.message.topic = lineText;
        c.message.text = codeText;
    });
    Scene scene;
    scene.owners = editing;
    const auto tab = editing->tab;
    QWidget* editor = editing->editor.get();
    switch (field) {
    case Field::connectionAddress:
        waitFor([&] { return (scene.plain = editor->findChild<QPlainTextEdit*>(QStringLiteral("connection.url"))) != nullptr; });
        scene.kept = [tab] { return tab->connection()->url.raw; };
        break;
    case Field::mqttTopic:
        waitFor([&] { return (scene.line = editor->findChild<QLineEdit*>(QStringLiteral("connection.topic"))) != nullptr; });
        scene.kept = [tab] { return tab->connection()->message.topic.value_or("(none)"); };
        break;
    default:
        waitFor([&] { return (scene.plain = editor->findChild<QPlainTextEdit*>(QStringLiteral("connection.message"))) != nullptr; });
        scene.kept = [tab] { return tab->connection()->message.text; };
        break;
    }
    if (scene.widget())
        focus(scene, editor);
    return scene;
}

Scene sceneOf(Field field)
{
    switch (field) {
    case Field::url:
    case Field::requestName: return requestScene(field, RequestSection::params);
    case Field::headerValue: return requestScene(field, RequestSection::headers);
    case Field::requestBody: return requestScene(field, RequestSection::body);
    case Field::authToken: return authScene();
    case Field::connectionAddress:
    case Field::mqttTopic:
    case Field::mqttMessage: return connectionScene(field);
    case Field::websocketMessage: return {};   // only new, below
    }
    return {};
}

const char* nameOf(Field field)
{
    switch (field) {
    case Field::url: return "URL";
    case Field::requestName: return "RequestName";
    case Field::headerValue: return "HeaderValue";
    case Field::authToken: return "AuthToken";
    case Field::requestBody: return "RequestBody";
    case Field::connectionAddress: return "ConnectionAddress";
    case Field::mqttTopic: return "MQTTTopic";
    case Field::mqttMessage: return "MQTTMessage";
    case Field::websocketMessage: return "WebSocketMessage";
    }
    return "";
}

const char* nameOf(Path path)
{
    switch (path) {
    case Path::cut: return "Cut";
    case Path::deletion: return "Delete";
    case Path::paste: return "Paste";
    case Path::pasteAtCaret: return "PasteAtCaret";
    case Path::typedControl: return "TypedControl";
    case Path::drop: return "Drop";
    }
    return "";
}

class ExactTextUndo : public ::testing::TestWithParam<std::tuple<Field, Path>> {
protected:
    static void SetUpTestSuite() { Testing::guiApp(); }
};

TEST_P(ExactTextUndo, UndoAndRedoGiveBackTheExactCharacters)
{
    const auto [field, path] = GetParam();
    Scene scene = sceneOf(field);
    ASSERT_TRUE(scene.widget()) << "no field";
    const std::string exact = scene.kept();
    ASSERT_TRUE(exact.find("\u202Ex") != std::string::npos) << exact;
    ASSERT_EQ(scene.shown(), q(visibleText(exact)));

    // The part each path edits: the override's mark and a character either side of it.
    const int mark = static_cast<int>(scene.shown().indexOf(QStringLiteral("\\u202E")));
    ASSERT_GT(mark, 0);
    const int from = mark - 1;
    const int to = mark + 7;
    const std::string before = exact.substr(0, exact.find("\u202Ex") - 1);
    const std::string part = exact.substr(before.size(), 5);   // "=", the override, "x"
    const std::string after = exact.substr(before.size() + part.size());
    ASSERT_EQ(before + part + after, exact);

    std::string edited;
    switch (path) {
    case Path::cut:
        scene.keys(QKeySequence::SelectAll);
        scene.keys(QKeySequence::Cut);
        EXPECT_EQ(QApplication::clipboard()->text(), q(exact)) << "cut exact";
        edited = "";
        break;
    case Path::deletion:
        scene.select(from, to);
        QTest::keyClick(scene.widget(), Qt::Key_Delete);
        edited = before + after;
        break;
    case Path::paste:
        QApplication::clipboard()->setText(QStringLiteral("\u2066z"));
        scene.select(from, to);
        scene.keys(QKeySequence::Paste);
        edited = before + "\u2066z" + after;
        break;
    case Path::pasteAtCaret:
        // Nothing selected, the caret at the end: the override pasted between two letters.
        QApplication::clipboard()->setText(QStringLiteral("P\u202EQ"));
        if (scene.line)
            scene.line->end(false);
        else
            scene.plain->moveCursor(QTextCursor::End);
        scene.keys(QKeySequence::Paste);
        edited = exact + "P\u202EQ";
        break;
    case Path::typedControl: {
        // An override typed at the end, as an input method hands it over: a key with its text.
        if (scene.line)
            scene.line->end(false);
        else
            scene.plain->moveCursor(QTextCursor::End);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QStringLiteral("\u202E"));
        QApplication::sendEvent(scene.widget(), &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QStringLiteral("\u202E"));
        QApplication::sendEvent(scene.widget(), &release);
        edited = exact + "\u202E";
        break;
    }
    case Path::drop:
        // What a drag of the part carries (the field's copy and drag take the same characters),
        // dropped at the end.
        scene.select(from, to);
        scene.keys(QKeySequence::Copy);
        ASSERT_EQ(QApplication::clipboard()->text(), q(part));
        scene.dropAtEnd(QApplication::clipboard()->text());
        edited = exact + part;
        break;
    }
    EXPECT_EQ(scene.kept(), edited) << "the edit";
    EXPECT_EQ(scene.shown(), q(visibleText(edited)));

    scene.keys(QKeySequence::Undo);
    EXPECT_EQ(scene.kept(), exact) << "undo";
    EXPECT_EQ(scene.shown(), q(visibleText(exact)));
    scene.keys(QKeySequence::Redo);
    EXPECT_EQ(scene.kept(), edited) << "redo";
    EXPECT_EQ(scene.shown(), q(visibleText(edited)));
    scene.keys(QKeySequence::Undo);
    EXPECT_EQ(scene.kept(), exact) << "undo after redo";

    // A letter typed after it all is a letter, and its undo takes only it.
    if (scene.line)
        scene.line->end(false);
    else
        scene.plain->moveCursor(QTextCursor::End);
    QTest::keyClicks(scene.widget(), QStringLiteral("k"));
    EXPECT_EQ(scene.kept(), exact + "k");
    scene.keys(QKeySequence::Undo);
    EXPECT_EQ(scene.kept(), exact) << "undo of a typed letter";
}

// A control typed among letters into an editor that held none (a new message's): A, the override,
// BCD. One undo takes the control with its mark and the letters typed after it, never the mark
// alone: nothing the editor doesn't show is kept, or sent.
class ExactTextUndoTypedAmongLetters : public ::testing::TestWithParam<Field> {
protected:
    static void SetUpTestSuite() { Testing::guiApp(); }
};

// A new connection tab's message editor, empty.
Scene newMessageScene(Field field)
{
    using Kind = TrevixKit::Connection::Kind;
    auto editing = std::make_shared<Testing::ConnectionEditing>(field == Field::websocketMessage ? Kind::websocket : Kind::mqtt,
                                                                QSize(1000, 760), std::string(), ConnectionSection::message);
    Scene scene;
    scene.owners = editing;
    const auto tab = editing->tab;
    QWidget* editor = editing->editor.get();
    waitFor([&] { return (scene.plain = editor->findChild<QPlainTextEdit*>(QStringLiteral("connection.message"))) != nullptr; });
    scene.kept = [tab] { return tab->connection()->message.text; };
    if (scene.widget())
        focus(scene, editor);
    return scene;
}

TEST_P(ExactTextUndoTypedAmongLetters, TheControlLeavesWithItsMark)
{
    Scene scene = newMessageScene(GetParam());
    ASSERT_TRUE(scene.plain) << "no editor";
    ASSERT_EQ(scene.kept(), "");
    const auto typeControl = [&] {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QStringLiteral("\u202E"));
        QApplication::sendEvent(scene.widget(), &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QStringLiteral("\u202E"));
        QApplication::sendEvent(scene.widget(), &release);
    };
    QTest::keyClicks(scene.widget(), QStringLiteral("A"));
    typeControl();
    QTest::keyClicks(scene.widget(), QStringLiteral("BCD"));
    EXPECT_EQ(scene.kept(), "A\u202EBCD");
    EXPECT_EQ(scene.shown(), q(visibleText("A\u202EBCD")));

    scene.keys(QKeySequence::Undo);
    EXPECT_EQ(scene.shown(), q(visibleText(scene.kept()))) << "a character the editor doesn't show";
    EXPECT_EQ(scene.kept().find("\u202E"), std::string::npos) << "the undo left the control";
    EXPECT_EQ(scene.kept(), "A");
    scene.keys(QKeySequence::Redo);
    EXPECT_EQ(scene.kept(), "A\u202EBCD") << "redo";
    EXPECT_EQ(scene.shown(), q(visibleText("A\u202EBCD")));
}

INSTANTIATE_TEST_SUITE_P(MultiLineEditors, ExactTextUndoTypedAmongLetters,
                         ::testing::Values(Field::mqttMessage, Field::websocketMessage),
                         [](const ::testing::TestParamInfo<Field>& info) { return std::string(nameOf(info.param)); });

INSTANTIATE_TEST_SUITE_P(Fields, ExactTextUndo,
                         ::testing::Combine(::testing::Values(Field::url, Field::requestName, Field::headerValue, Field::authToken,
                                                              Field::requestBody, Field::connectionAddress, Field::mqttTopic,
                                                              Field::mqttMessage),
                                            ::testing::Values(Path::cut, Path::deletion, Path::paste, Path::pasteAtCaret, Path::drop)),
                         [](const ::testing::TestParamInfo<std::tuple<Field, Path>>& info) {
                             return std::string(nameOf(std::get<0>(info.param))) + nameOf(std::get<1>(info.param));
                         });

// A control typed at the end of a one-line field.
INSTANTIATE_TEST_SUITE_P(LineFields, ExactTextUndo,
                         ::testing::Combine(::testing::Values(Field::url, Field::requestName, Field::headerValue, Field::authToken,
                                                              Field::connectionAddress, Field::mqttTopic),
                                            ::testing::Values(Path::typedControl)),
                         [](const ::testing::TestParamInfo<std::tuple<Field, Path>>& info) {
                             return std::string(nameOf(std::get<0>(info.param))) + nameOf(std::get<1>(info.param));
                         });

} // namespace ExactTextUndoCases
