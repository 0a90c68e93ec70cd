// Every field that shows outside text with marks, against every way the user puts a text in:
// what is put in stands as written, a mark's letters among them, though over the mark they
// leave the text shown as it was, and what the user didn't touch keeps its controls.
#include "../support/GuiTesting.h"

#include <KelvorTrevix/model/shared/OutsideText.h>
#include <KelvorTrevix/ui/foundation/MarkedField.h>
#include <KelvorTrevix/ui/shared/CodeTextView.h>
#include <KelvorTrevix/ui/shared/KeyValueEditor.h>
#include <KelvorTrevix/ui/shared/VariableTextField.h>

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTest>

#include <functional>
#include <memory>
#include <optional>

using namespace KelvorTrevix;
using namespace KelvorTrevix::ui;
using Testing::waitFor;

namespace {

using MarkedInsertion = Testing::GuiTest;

QString q(const std::string& text)
{
    return QString::fromStdString(text);
}

// A field under test: the widget shown, the one that takes keys and the one that takes the
// pointer (a drop, a click, a context menu), and its exact text.
struct Field {
    std::shared_ptr<QWidget> shown;
    QWidget* keys = nullptr;
    QWidget* pointer = nullptr;
    std::function<void(int, int)> select;
    std::function<std::optional<QPoint>(int)> pointAt;   // in `pointer`, where a click puts the caret
    std::function<std::string()> exact;
    std::function<QString()> text;
    // Once shown: a table's cell opens its field.
    std::function<bool(Field&)> open = [](Field&) { return true; };
};

// A line edit over outside text, its owner following its edits or every change of its text.
Field markedLine(const std::string& exact, bool everyChange)
{
    auto field = std::make_shared<QLineEdit>();
    auto kept = std::make_shared<std::string>(exact);
    showMarked(field.get(), exact);
    copyExactText(field.get(), [kept] { return *kept; });
    if (everyChange)
        followEveryChange(field.get(), kept);
    else
        QObject::connect(field.get(), &QLineEdit::textEdited, field.get(), [line = field.get(), kept] { *kept = markedEdit(line, *kept); });
    QLineEdit* line = field.get();
    return {field, line, line, [line](int from, int to) { line->setSelection(from, to - from); },
            [line](int position) -> std::optional<QPoint> {
                for (int x = 0; x < line->width(); ++x)
                    if (line->cursorPositionAt(QPoint(x, line->height() / 2)) == position)
                        return QPoint(x, line->height() / 2);
                return std::nullopt;
            },
            [kept] { return *kept; }, [line] { return line->text(); }};
}

// Where in a plain text editor's viewport a click puts the caret at `position`.
std::optional<QPoint> pointIn(QPlainTextEdit* editor, int position)
{
    QTextCursor at(editor->document());
    at.setPosition(position);
    const QRect caret = editor->cursorRect(at);
    for (int x = caret.x() - 4; x <= caret.x() + 4; ++x) {
        const QPoint point(x, caret.center().y());
        if (editor->cursorForPosition(point).position() == position)
            return point;
    }
    return std::nullopt;
}

void selectIn(QPlainTextEdit* editor, int from, int to)
{
    QTextCursor cursor = editor->textCursor();
    cursor.setPosition(from);
    cursor.setPosition(to, QTextCursor::KeepAnchor);
    editor->setTextCursor(cursor);
}

Field addressField(const std::string& exact)
{
    auto field = std::make_shared<VariableTextField>();
    field->setText(exact);
    VariableTextField* edit = field.get();
    return {field, edit, edit->viewport(), [edit](int from, int to) { selectIn(edit, from, to); },
            [edit](int position) { return pointIn(edit, position); }, [edit] { return edit->text(); },
            [edit] { return edit->toPlainText(); }};
}

Field codeEditor(const std::string& exact)
{
    auto view = std::make_shared<CodeTextView>();
    view->setEditable(true);
    view->setText(exact);
    view->resize(400, 200);
    QPlainTextEdit* editor = view->editor();
    CodeTextView* code = view.get();
    return {view, editor, editor->viewport(), [editor](int from, int to) { selectIn(editor, from, to); },
            [editor](int position) { return pointIn(editor, position); }, [code] { return code->text(); },
            [editor] { return editor->toPlainText(); }};
}

// A cell of a table of keys and values (the headers, the variables), its field open: its owner
// hears of each edit through the table's model.
Field tableCell(const std::string& exact)
{
    auto rows = std::make_shared<KeyValueEditor::Rows>(KeyValueEditor::Rows {TrevixKit::KeyValue {"X-Check", exact}});
    auto editor = std::make_shared<KeyValueEditor>(KeyValueEditor::Options {QStringLiteral("Key"), QStringLiteral("Value")},
                                                   [rows] { return *rows; }, [rows](KeyValueEditor::Rows written) { *rows = std::move(written); });
    editor->resize(500, 200);
    KeyValueEditor* table = editor.get();
    Field field {editor, nullptr, nullptr, {}, {}, [rows] { return rows->empty() ? std::string() : rows->front().value; }, {}};
    field.open = [table](Field& opened) {
        const QModelIndex cell = table->model()->index(0, table->model()->columnOf(KeyValueEditor::Model::Column::value));
        table->table()->setFocus();
        table->table()->setCurrentIndex(cell);
        table->table()->edit(cell);
        auto* line = table->table()->findChild<QLineEdit*>(QStringLiteral("kv.value"));
        if (!line)
            return false;
        opened.keys = opened.pointer = line;
        opened.select = [line](int from, int to) { line->setSelection(from, to - from); };
        opened.pointAt = [line](int position) -> std::optional<QPoint> {
            for (int x = 0; x < line->width(); ++x)
                if (line->cursorPositionAt(QPoint(x, line->height() / 2)) == position)
                    return QPoint(x, line->height() / 2);
            return std::nullopt;
        };
        opened.text = [line] { return line->text(); };
        return true;
    };
    return field;
}

// The field's context menu on show (Qt's, or the window's own made like it), and its Paste.
bool pasteFromMenu(Field& field)
{
    const QPoint at(2, 2);
    QContextMenuEvent open(QContextMenuEvent::Mouse, at, field.pointer->mapToGlobal(at));
    QApplication::sendEvent(field.pointer, &open);
    QAction* paste = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* menu = qobject_cast<QMenu*>(widget); menu && menu->isVisible())
            for (QAction* action : menu->actions())
                if (action->objectName() == QLatin1String("edit-paste")
                    || action->text().section(QLatin1Char('\t'), 0, 0) == QLineEdit::tr("&Paste"))   // Qt's line edit names none
                    paste = action;
    if (!paste)
        return false;
    paste->trigger();
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* menu = qobject_cast<QMenu*>(widget); menu && menu->isVisible())
            menu->close();
    return true;
}

// Another program's drag of a text, dropped where a click would put the caret at `position`.
bool dropAt(Field& field, int position, const QString& text)
{
    const auto point = field.pointAt(position);
    if (!point)
        return false;
    QMimeData data;
    data.setText(text);
    QDragEnterEvent enter(*point, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(field.pointer, &enter);
    QDragMoveEvent move(*point, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(field.pointer, &move);
    QDropEvent drop(QPointF(*point), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(field.pointer, &drop);
    return drop.isAccepted();
}

} // namespace

// Each field, each way of putting a text in: the six letters of a mark typed (as one key's text
// or an input method's), pasted (by key, from the context menu) over the selected mark, or the
// shown text pasted over all of it, which the field shows just as before; a middle click's paste
// and another program's drop inside a mark, which go after it. Each then undone: the control
// the user had comes back.
TEST_F(MarkedInsertion, WhatTheUserPutsInStandsAsWrittenInEveryMarkedField)
{
    const std::string override = "\u202E";
    const std::string before = "a" + override + "b";   // shown "a\u202Eb", the mark at 1 to 7
    const QString letters = QStringLiteral("\\u202E");
    struct FieldKind {
        const char* name;
        std::function<Field(const std::string&)> make;
    };
    const FieldKind fields[] = {
        {"a marked line, its edits followed", [](const std::string& exact) { return markedLine(exact, false); }},
        {"a marked line, every change followed", [](const std::string& exact) { return markedLine(exact, true); }},
        {"an address field", addressField},
        {"a code editor", codeEditor},
        {"a cell of a table of values", tableCell},
    };
    struct Way {
        const char* name;
        std::function<bool(Field&)> insert;   // false: not possible on this platform
        std::string expected;
    };
    const auto selecting = [](int from, int to, std::function<bool(Field&)> then) {
        return [=](Field& field) {
            field.select(from, to);
            return then(field);
        };
    };
    const auto typedAsOneKey = [](const QString& text) {
        return [text](Field& field) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, text);
            QApplication::sendEvent(field.keys, &press);
            QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, text);
            QApplication::sendEvent(field.keys, &release);
            return true;
        };
    };
    const auto fromInputMethod = [](const QString& text) {
        return [text](Field& field) {
            QInputMethodEvent commit;
            commit.setCommitString(text);
            QApplication::sendEvent(field.keys, &commit);
            return true;
        };
    };
    const auto pastedByKey = [](const QString& text) {
        return [text](Field& field) {
            QGuiApplication::clipboard()->setText(text);
            QTest::keySequence(field.keys, QKeySequence::Paste);
            return true;
        };
    };
    const auto pastedFromMenu = [](const QString& text) {
        return [text](Field& field) {
            QGuiApplication::clipboard()->setText(text);
            return pasteFromMenu(field);
        };
    };
    const auto middleClicked = [](int position, const QString& text) {
        return [=](Field& field) {
            if (!QGuiApplication::clipboard()->supportsSelection())
                return false;
            QGuiApplication::clipboard()->setText(text, QClipboard::Selection);
            const auto point = field.pointAt(position);
            if (!point)
                return false;
            QTest::mouseClick(field.pointer, Qt::MiddleButton, Qt::NoModifier, *point);
            return true;
        };
    };
    const auto dropped = [](int position, const QString& text) { return [=](Field& field) { return dropAt(field, position, text); }; };
    const std::string asWritten = "a\\u202Eb";
    const Way ways[] = {
        {"typed over the selected mark as one key's text", selecting(1, 7, typedAsOneKey(letters)), asWritten},
        {"an input method's text over the selected mark", selecting(1, 7, fromInputMethod(letters)), asWritten},
        {"pasted over the selected mark by key", selecting(1, 7, pastedByKey(letters)), asWritten},
        {"pasted over the selected mark from the context menu", selecting(1, 7, pastedFromMenu(letters)), asWritten},
        {"the shown text pasted over all of it", selecting(0, 8, pastedByKey(q(visibleText(before)))), asWritten},
        {"a middle click's paste inside the mark", middleClicked(3, letters), "a" + override + "\\u202Eb"},
        {"another program's drop inside the mark", dropped(3, letters), "a" + override + "\\u202Eb"},
    };
    for (const FieldKind& kind : fields) {
        for (const Way& way : ways) {
            SCOPED_TRACE(std::string(kind.name) + ": " + way.name);
            Field field = kind.make(before);
            field.shown->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(field.shown.get()));
            ASSERT_TRUE(field.open(field));
            field.keys->activateWindow();
            field.keys->setFocus();
            ASSERT_EQ(field.text(), q(visibleText(before)));
            if (!way.insert(field)) {
                // Offscreen there is no selection to paste: the foundation's tests middle-click on X11.
                EXPECT_STREQ(way.name, "a middle click's paste inside the mark");
                continue;
            }
            EXPECT_TRUE(waitFor([&] { return field.exact() == way.expected; }, std::chrono::seconds(2))) << visibleText(field.exact());
            EXPECT_EQ(field.text(), q(visibleText(way.expected)));
            QTest::keySequence(field.keys, QKeySequence::Undo);
            EXPECT_TRUE(waitFor([&] { return field.exact() == before; }, std::chrono::seconds(2)))
                << "undone: " << visibleText(field.exact());
            EXPECT_EQ(field.text(), q(visibleText(before)));
        }
    }
}
