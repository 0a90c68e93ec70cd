// The connection editor over a real AppModel on temporary folders and a real npm ws server on
// loopback: the address bar's states from idle to closed and reconnecting, the composer's
// width classes and size line, saved messages through the naming alert, the settings view's
// writes, and the header's breadcrumb, unsaved mark and Save.
#include "ConnectionEditing.h"

#include <KelvorTrevix/model/app/AppModelLinks.h>
#include <KelvorTrevix/model/connection/ConnectionEditorTexts.h>
#include <KelvorTrevix/model/connection/ConnectionTab.h>
#include <KelvorTrevix/ui/connection/ConnectionComposer.h>
#include <KelvorTrevix/ui/shared/ThemeColors.h>
#include <KelvorTrevix/ui/connection/ConnectionSettingsView.h>
#include <KelvorTrevix/ui/shared/AuthEditor.h>
#include <KelvorTrevix/ui/shared/BeautifyCheck.h>
#include <KelvorTrevix/ui/shared/CodeTextView.h>
#include <KelvorTrevix/ui/shared/ConnectionStatusView.h>
#include <KelvorTrevix/ui/shared/FormatPicker.h>
#include <KelvorTrevix/ui/shared/KeyValueEditor.h>
#include <KelvorTrevix/ui/shared/OnThisMacMark.h>
#include <KelvorTrevix/ui/shared/SectionTabBar.h>
#include <KelvorTrevix/ui/shared/VariableTextField.h>
#include <KelvorTrevix/ui/shell/DetailArea.h>
#include <design/KelvorTheme.h>
#include <TrevixKit/model/ConnectionSettings.h>
#include <TrevixKit/v3/OnThisMac.h>
#include <tests/support/PeerProcess.h>

#include <QAbstractButton>
#include <QClipboard>
#include <QTextBlock>
#include <QComboBox>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QRegularExpression>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

using namespace KelvorTrevix;
using namespace KelvorTrevix::ui;
using Testing::GuiTest;
using Testing::waitFor;

namespace {

// The npm ws server of tests/peers on a free loopback port.
struct WebSocketPeer : Testing::NodePeer {
    // The base constructor has started the server and waited for its port before this body runs,
    // so a test can connect at once. A server that does not come up throws here, out of the test's
    // body, and the test fails with this text.
    WebSocketPeer()
        : NodePeer("ws-server.js", "the ws server did not start")
    {
    }
    // `path` is appended as it stands, so it needs its leading slash, and a query in it must
    // already be percent-encoded.
    std::string url(const std::string& path) const { return "ws://127.0.0.1:" + std::to_string(port) + path; }
};

// A new WebSocket tab of a stage's model and its editor, shown.
struct Editing : Testing::ConnectionEditing {
    // No address is given, so the tab starts with an empty field, as typeAddressAndReturn needs.
    explicit Editing(QSize size = QSize(1000, 700))
        : ConnectionEditing(TrevixKit::Connection::Kind::websocket, size)
    {
    }

    // Read from the line the view was given. The conversion takes the bytes as UTF-8, so the
    // middle dots and ellipses in the expected texts compare as characters.
    QString status() const { return editor->statusView()->line().text.c_str(); }
    // The window shows every tooltip as plain text: the tooltip is the text shown.
    QString statusTip() const { return editor->statusView()->toolTip(); }
    QString action() const { return editor->actionButton()->text(); }
    // Null when the editor holds no composer, so the tests assert on it before they go through it.
    ConnectionComposer* composer() const { return editor->findChild<ConnectionComposer*>(); }

    // Types at the caret without clearing the field, so it gives the whole address when the field
    // is empty. Return then asks for the connection. It comes back without waiting for it, and the
    // caller waits for the state it wants.
    void typeAddressAndReturn(const std::string& url)
    {
        auto* field = editor->addressField();
        field->setFocus();
        QTest::keyClicks(field, QString::fromStdString(url));
        QTest::keyClick(field, Qt::Key_Return);
    }
    // A case-sensitive search for a part of an entry's text, among entries of that kind. Tests
    // call it inside waitFor, since the log fills as the event loop runs.
    bool logHas(TrevixKit::LogEntryKind kind, const std::string& text) const
    {
        for (const auto& entry : tab->session()->log().entries)
            if (entry.kind == kind && entry.text.find(text) != std::string::npos)
                return true;
        return false;
    }
};

// The empty fixtures give the tests their suite names, so a test filter can run one area of the
// editor alone.
class ConnectionEditorAddressBar : public GuiTest {};
class ConnectionEditorComposer : public GuiTest {};
class ConnectionEditorSavedMessages : public GuiTest {};
class ConnectionEditorSettings : public GuiTest {};
class ConnectionEditorHeader : public GuiTest {};
class ConnectionFormatPicker : public GuiTest {};

// One line of about a mebibyte of JSON, as a minified payload is copied, with characters of
// two and four bytes in it.
std::string longLine()
{
    // The size is counted in UTF-8 bytes, so the loop stops with the first record that reaches
    // 1,048,576 and overshoots by less than a record. Each record carries its number twice, which
    // tells one stretch of the line from another when a test looks for a part of it.
    std::string line = "{\"items\": [";
    for (int index = 0; line.size() < 1024 * 1024; ++index)
        line += (index ? "," : "") + std::string("{\"id\": ") + std::to_string(index) + ", \"name\": \"\u00e9l\u00e8ve \U0001F600 "
                + std::to_string(index) + "\"}";
    return line + "]}";
}

// The text with one character less somewhere, which is where it differs from `text`.
bool lacksOneCharacter(const std::string& text, const std::string& shorter)
{
    // Finds the first byte where the two differ. In a run of equal characters that is the end of
    // the run: for "aab" and "ab" it stops at 1, and taking out that "a" gives the same text as
    // taking out the first.
    std::size_t at = 0;
    while (at < shorter.size() && text[at] == shorter[at])
        ++at;
    // From a lead byte, takes in the continuation bytes (10xxxxxx) that follow, so the length is
    // that of a whole character: 1 for a letter, 2 for "é", 4 for the emoji.
    std::size_t length = 1;
    while (at + length < text.size() && (static_cast<unsigned char>(text[at + length]) & 0xC0) == 0x80)
        ++length;
    // The sizes are compared first, and that also guards the rest: once they match, `at + length`
    // can't pass the end of `text`, so substr doesn't throw.
    return shorter.size() + length == text.size() && text.substr(0, at) + text.substr(at + length) == shorter;
}

// Drives the field by keys and the clipboard and compares the model's message with an expected
// string after each step. The steps share one document and one undo stack, so each edit is taken
// back to `typed` before the next one starts. A step added in between has to do the same, or the
// block numbers and the undo count further down no longer fit.
TEST_F(ConnectionEditorComposer, ALongPastedLineIsShownInPiecesAndGivenBackExactly)
{
    Editing editing;
    auto* composer = editing.composer();
    ASSERT_TRUE(composer);
    CodeTextView* view = composer->textView();
    QPlainTextEdit* field = view->editor();
    const std::string line = longLine();
    // Returns a copy of the model's text, so a value kept from one step, such as `split`, does not
    // change with the next.
    const auto kept = [&] { return editing.tab->connection()->message.text; };
    field->setFocus();
    QApplication::clipboard()->setText(QString::fromStdString(line));
    QTest::keySequence(field, QKeySequence::Paste);
    // A text this long goes in over some turns of the loop, the editor taking keys again after.
    ASSERT_TRUE(waitFor([&] { return kept() == line && !field->isReadOnly(); }));
    // The paste left the caret after its last character, so the letters extend the text at its
    // end. Keys sent while the field was still read-only would have been lost, hence the second
    // half of the wait above.
    QTest::keyClicks(field, QStringLiteral("abc"));
    const std::string typed = line + "abc";
    // Compared inside ASSERT_TRUE, since ASSERT_EQ would print both strings of a mebibyte when
    // they differ. The model is read with no wait: a key's edit has to be there when the key
    // returns.
    ASSERT_TRUE(kept() == typed);
    EXPECT_TRUE(view->text() == typed);
    // Shown as pieces a key lays out quickly, none of their breaks a character of the text.
    EXPECT_GT(view->shownBreaks(), 100u);
    // A block's length counts its separator too, hence the 1 taken off. The bound is twice the
    // longest shown line, so a piece may grow past that length by some typing without being broken
    // anew.
    for (QTextBlock block = field->document()->firstBlock(); block.isValid(); block = block.next())
        ASSERT_LE(block.length() - 1, 2 * CodeTextView::longestShownLine) << block.blockNumber();
    // The size text depends on the variables in reach, so the expected one is worked out with the
    // context of the tab's own collection.
    const auto variables = editing.stage.model().variableContext(*editing.tab->collectionID());
    ASSERT_TRUE(waitFor([&] { return composer->sizeLabel()->text().toStdString() == messageSizeText(editing.tab->connection()->message, variables); }));
    // Makes sure the wait above proved something: if a long message and an empty one gave the same
    // text, a label that had not been refreshed would have passed.
    EXPECT_NE(messageSizeText(editing.tab->connection()->message, variables), messageSizeText(TrevixKit::ConnectionMessage(), variables));

    // A copy of all of it, and of a part across breaks, is the exact text.
    QTest::keySequence(field, QKeySequence::SelectAll);
    QTest::keySequence(field, QKeySequence::Copy);
    EXPECT_TRUE(QApplication::clipboard()->text().toStdString() == typed);
    {
        // Blocks count from 0. The anchor goes ten steps back from the start of block 3: one over
        // the break and nine into block 2. The other end lies ten characters into block 6, so the
        // selection crosses four breaks, those before blocks 3, 4, 5 and 6.
        QTextCursor part(field->document()->findBlockByNumber(3));
        part.movePosition(QTextCursor::PreviousCharacter, QTextCursor::MoveAnchor, 10);
        // Without KeepAnchor the anchor would come along and the selection would be empty.
        part.setPosition(field->document()->findBlockByNumber(6).position(), QTextCursor::KeepAnchor);
        part.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor, 10);
        field->setTextCursor(part);
        QTest::keySequence(field, QKeySequence::Copy);
        const std::string copied = QApplication::clipboard()->text().toStdString();
        EXPECT_NE(typed.find(copied), std::string::npos);
        // Less the breaks before the pieces from the fourth to the seventh.
        EXPECT_EQ(QString::fromStdString(copied).size(), part.selectionEnd() - part.selectionStart() - 4);
    }

    // Return in the middle of a piece starts a line of the text; Backspace takes it again.
    QTextCursor caret(field->document()->findBlockByNumber(10));
    // Seven characters into the piece, away from both of its ends, so the key meets plain text and
    // no break.
    caret.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, 7);
    field->setTextCursor(caret);
    QTest::keyClick(field, Qt::Key_Return);
    const std::string split = kept();
    // Here `split` is the longer text: it has the line feed that `typed` lacks.
    EXPECT_TRUE(lacksOneCharacter(split, typed));
    // `typed` has no line feed of its own, so the count of 1 also shows that none of the breaks
    // made for display got into the model.
    EXPECT_EQ(std::count(split.begin(), split.end(), '\n'), 1);
    QTest::keyClick(field, Qt::Key_Backspace);
    EXPECT_TRUE(kept() == typed);

    // Backspace at the start of a piece takes the character before its break; Delete at the
    // end of one the character after it.
    field->setTextCursor(QTextCursor(field->document()->findBlockByNumber(20)));
    // The caret stands at the start of block 20, right after a break that is no character of the
    // text. Taking out just that break would leave the model as it was, so the text has to become
    // one character shorter.
    QTest::keyClick(field, Qt::Key_Backspace);
    EXPECT_TRUE(lacksOneCharacter(typed, kept()));
    QTest::keySequence(field, QKeySequence::Undo);
    EXPECT_TRUE(kept() == typed);
    QTextCursor end(field->document()->findBlockByNumber(30));
    // The end of the block is the place before its break, the mirror of the case above: Delete has
    // to reach over the break to the first character of block 31.
    end.movePosition(QTextCursor::EndOfBlock);
    field->setTextCursor(end);
    QTest::keyClick(field, Qt::Key_Delete);
    EXPECT_TRUE(lacksOneCharacter(typed, kept()));
    QTest::keySequence(field, QKeySequence::Undo);
    EXPECT_TRUE(kept() == typed);

    // A cut of a part across breaks, its undo and redo.
    QTextCursor cut(field->document()->findBlockByNumber(40));
    // The cut runs from five characters into block 40 to five characters into block 44, over four
    // breaks, and the clipboard must hold none of them.
    cut.movePosition(QTextCursor::NextCharacter, QTextCursor::MoveAnchor, 5);
    cut.setPosition(field->document()->findBlockByNumber(44).position(), QTextCursor::KeepAnchor);
    cut.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor, 5);
    field->setTextCursor(cut);
    QTest::keySequence(field, QKeySequence::Cut);
    const std::string taken = QApplication::clipboard()->text().toStdString();
    // The exact text of the cut has to be found in `typed`. A break left in the clipboard would
    // make the search fail, and the assert stops the test before `erase` is given npos.
    const std::size_t takenAt = typed.find(taken);
    ASSERT_NE(takenAt, std::string::npos);
    std::string afterCut = typed;
    afterCut.erase(takenAt, taken.size());
    EXPECT_TRUE(kept() == afterCut);
    // Undo, redo and undo again, so that both directions are tried across breaks and the text ends
    // as `typed` for the steps below.
    QTest::keySequence(field, QKeySequence::Undo);
    EXPECT_TRUE(kept() == typed);
    QTest::keySequence(field, QKeySequence::Redo);
    EXPECT_TRUE(kept() == afterCut);
    QTest::keySequence(field, QKeySequence::Undo);
    EXPECT_TRUE(kept() == typed);

    // Back to before the paste, and the paste again (with the letters, when Qt took them into
    // its undo step).
    std::string beforeUndo;
    // At most four steps are left on the stack: the Backspace and the Return tried in block 10,
    // the letters, and the paste. The later edits were undone, and the edits after them took their
    // place. With the letters in a step of their own, the last text before the empty one is
    // `line`; taken into the paste's step, it is `typed`.
    for (int step = 0; step < 4 && !kept().empty(); ++step) {
        beforeUndo = kept();
        QTest::keySequence(field, QKeySequence::Undo);
    }
    EXPECT_TRUE(kept() == "");
    // An empty document has nothing to break, so the count has to fall back to 0 and not keep that
    // of the pasted line.
    EXPECT_EQ(view->shownBreaks(), 0u);
    // One redo brings back what the last undo took, so the text must be the one kept in
    // `beforeUndo`, and it must be broken for display again.
    QTest::keySequence(field, QKeySequence::Redo);
    EXPECT_TRUE(beforeUndo == line || beforeUndo == typed);
    EXPECT_TRUE(kept() == beforeUndo);
    EXPECT_TRUE(view->text() == beforeUndo);
    EXPECT_GT(view->shownBreaks(), 100u);

    // A long text from the model is shown in pieces too.
    editing.tab->editConnection([&](TrevixKit::Connection& connection) { connection.message.text = "x\n" + line; });
    // A write to the model reaches the view through the event loop, so this waits, unlike the
    // checks after keys.
    ASSERT_TRUE(waitFor([&] { return view->text() == "x\n" + line; }));
    EXPECT_GT(view->shownBreaks(), 100u);
    // The end of the document is the end of its last piece. A key there has to land after the
    // whole line in the model, with the real line feed after "x" kept.
    field->moveCursor(QTextCursor::End);
    QTest::keyClicks(field, QStringLiteral("z"));
    EXPECT_TRUE(kept() == "x\n" + line + "z");
}

// One line of JSON of at least `bytes` bytes; `name` goes in each record.
std::string jsonLine(std::size_t bytes, const std::string& name)
{
    // Grows record by record until the size in bytes is reached, the first one without a comma.
    // `name` goes in unescaped, so it must hold no quote or backslash.
    std::string line = "[";
    for (int index = 0; line.size() < bytes; ++index)
        line += (index ? "," : "") + std::string("{\"id\": ") + std::to_string(index) + ", \"name\": \"" + name + "\"}";
    return line + "]";
}

// Each case builds the expected text by hand: the start up to the caret, what is kept of the
// paste, and the rest. It is compared with the model right after the key, with no wait, so pastes
// of these sizes have to be complete when the key returns.
TEST_F(ConnectionEditorComposer, APasteOfLongLinesIntoATextIsOneStepAndTypingGoesOnAfterIt)
{
    const std::string ascii = jsonLine(40'000, "plain");
    const std::string wide = jsonLine(30'000, "\u00e9l\u00e8ve \U0001F600");
    const std::string broken = jsonLine(20'000, "kept");
    // The caret is worked out from the document and not given as a number, since the breaks exist
    // only once the text is shown. It has two values because each break before it takes a place in
    // the document and none in the text.
    struct Case {
        const char* what;
        std::string start;
        std::string pasted;
        std::string kept;   // what the model gets of the paste: the document's line breaks are line feeds
        // The caret in the document, and where that is in the exact text.
        std::function<std::pair<int, std::size_t>(QTextDocument*)> caret;
    };
    // In an ASCII first line with no break before the caret, the two values are the same. 5 falls
    // after the colon of {"a": 1}, 8 at its end and 0 at its start. The inner lambda holds `at` by
    // value, as the outer call is over when it runs.
    const auto inFirstLine = [](int at) { return [at](QTextDocument*) { return std::pair<int, std::size_t>(at, std::size_t(at)); }; };
    const Case cases[] = {
        {"a line of ASCII into the middle of a line", "{\"a\": 1}\n{\"b\": 2}", ascii, ascii, inFirstLine(5)},
        {"lines of other characters", "{\"a\": 1}", "x\n" + wide + "\n" + wide, "x\n" + wide + "\n" + wide, inFirstLine(8)},
        {"lines with carriage returns", "{\"a\": 1}", "one\r\n" + ascii + "\r\n" + wide + "\rtwo", "one\n" + ascii + "\n" + wide + "\ntwo",
         inFirstLine(0)},
        // The caret in the third piece of a line shown broken: the lines the paste starts there are lines.
        {"lines into a piece of a broken line", broken, ascii + "\n" + ascii, ascii + "\n" + ascii, [](QTextDocument* document) {
             // Block 2 has two breaks before it, each one place in the document, so the offset is
             // two less: were the pieces 1000 long, the block would start at 2002, the caret stand
             // at 2012 and the offset be 2010. The line is ASCII, so positions and bytes agree.
             const int position = document->findBlockByNumber(2).position() + 10;
             return std::pair<int, std::size_t>(position, std::size_t(position - 2));
         }},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.what);
        // A new editor for each case, so that the undo steps below are those of this case alone.
        Editing editing;
        editing.tab->setMessageText(each.start);
        // Lets the view take the text before its breaks are counted and the caret is worked out
        // from its blocks.
        QApplication::processEvents();
        CodeTextView* view = editing.composer()->textView();
        QPlainTextEdit* field = view->editor();
        const auto kept = [&] { return editing.tab->connection()->message.text; };
        ASSERT_TRUE(view->text() == each.start);
        // The last case starts with a line that is already broken, so the count is compared with
        // this one and not with 0.
        const std::size_t breaksBefore = view->shownBreaks();
        field->setFocus();
        const auto [position, offset] = each.caret(field->document());
        QTextCursor caret(field->document());
        caret.setPosition(position);
        field->setTextCursor(caret);
        QApplication::clipboard()->setText(QString::fromStdString(each.pasted));
        QTest::keySequence(field, QKeySequence::Paste);
        // `offset` counts bytes of the exact text, which is what substr needs. In the third case
        // "one\r\n" went into the clipboard and "one\n" is expected here: a pair of carriage
        // return and line feed makes one line break, not two.
        const std::string pasted = each.start.substr(0, offset) + each.kept + each.start.substr(offset);
        ASSERT_TRUE(kept() == pasted);
        EXPECT_TRUE(view->text() == pasted);
        EXPECT_GT(view->shownBreaks(), breaksBefore);
        for (QTextBlock block = field->document()->firstBlock(); block.isValid(); block = block.next())
            ASSERT_LE(block.length() - 1, 2 * CodeTextView::longestShownLine) << block.blockNumber();
        // Keys typed then go in after the pasted text, which a copy gives back without breaks.
        QTest::keyClicks(field, QStringLiteral("xyz"));
        // The letters belong between the paste and the rest of the start text, so a caret left at
        // the wrong end of the paste shows up here.
        const std::string typed = each.start.substr(0, offset) + each.kept + "xyz" + each.start.substr(offset);
        EXPECT_TRUE(kept() == typed);
        QTest::keySequence(field, QKeySequence::SelectAll);
        QTest::keySequence(field, QKeySequence::Copy);
        EXPECT_TRUE(QApplication::clipboard()->text().toStdString() == typed);
        // The paste is one undo step (the letters one of their own or in it, as Qt takes them).
        std::string beforeUndo;
        // Two steps should do, the letters and the paste; the third round is slack. `beforeUndo`
        // ends as the text the last undo was pressed on.
        for (int step = 0; step < 3 && kept() != each.start; ++step) {
            beforeUndo = kept();
            QTest::keySequence(field, QKeySequence::Undo);
        }
        EXPECT_TRUE(kept() == each.start);
        EXPECT_TRUE(view->text() == each.start);
        // This is what proves the single step: a paste taken back in parts would leave a partly
        // pasted text here, which is neither of the two.
        EXPECT_TRUE(beforeUndo == pasted || beforeUndo == typed);
        // Taking the paste out has to join the pieces it split, giving back the breaks the start
        // text had.
        EXPECT_EQ(view->shownBreaks(), breaksBefore);
        QTest::keySequence(field, QKeySequence::Redo);
        EXPECT_TRUE(kept() == beforeUndo);
    }
}

TEST_F(ConnectionEditorAddressBar, ConnectsSendsAndDisconnects)
{
    // The server is declared before the editor and so destroyed after it: the client goes first,
    // and the test's end is not a dropped connection.
    WebSocketPeer peer;
    Editing editing;
    EXPECT_EQ(editing.editor->nameField()->text(), "Untitled WebSocket");
    EXPECT_EQ(editing.status(), "Not connected");
    EXPECT_EQ(editing.action(), "Connect");
    EXPECT_EQ(editing.editor->kindLabel()->text(), "WebSocket");
    EXPECT_EQ(editing.editor->actionButton()->toolTip(), "Connect (Ctrl+Return)");

    editing.typeAddressAndReturn(peer.url("/echo"));
    EXPECT_EQ(editing.tab->connection()->url.raw, peer.url("/echo"));
    // On loopback the connection can be open before the first look at it, so either state passes.
    // Waiting for the connecting text alone would fail on a quick machine.
    ASSERT_TRUE(waitFor([&] { return editing.status() == "Connecting\u2026" || editing.tab->session()->isOpen(); }));
    ASSERT_TRUE(waitFor([&] { return editing.tab->session()->isOpen(); }));
    // The button's text follows the session through the event loop, so an open session does not
    // yet mean a refreshed button.
    ASSERT_TRUE(waitFor([&] { return editing.action() == "Disconnect"; }));
    // The line counts the seconds since the connection opened, so this read has to come within the
    // first of them.
    EXPECT_EQ(editing.status(), "Connected \u00B7 0 s");
    EXPECT_EQ(editing.editor->statusView()->line().look, ConnectionStatusLine::Look::dot);
    EXPECT_EQ(editing.editor->statusView()->line().colour, KelvorDesign::Shade::green);

    // Return in the address of an open connection does nothing.
    QTest::keyClick(editing.editor->addressField(), Qt::Key_Return);
    // The button now stands for Disconnect, and Return in the field must not be taken for a press
    // of it.
    EXPECT_TRUE(editing.tab->session()->isOpen());

    auto* composer = editing.composer();
    ASSERT_TRUE(composer);
    auto* text = composer->textView()->editor();
    text->setFocus();
    QTest::keyClicks(text, "{\"type\":\"ping\"}");
    // The size in bytes of {"type":"ping"}: two braces, a colon and two quoted words of six
    // characters each, 15 in all.
    ASSERT_TRUE(waitFor([&] { return composer->sizeLabel()->text() == "15 B"; }));
    ASSERT_TRUE(waitFor([&] { return composer->sendButton()->isEnabled(); }));
    EXPECT_EQ(composer->sendButton()->toolTip(), "Send the message (Ctrl+Return)");
    QTest::mouseClick(composer->sendButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] {
        // Both entries are needed: the first shows that the message left, the second that the
        // server's echo came back.
        return editing.logHas(TrevixKit::LogEntryKind::sent, "ping") && editing.logHas(TrevixKit::LogEntryKind::received, "ping");
    }));

    // The same button as before, which now reads Disconnect, so the click closes the connection
    // from this side. The tooltip then names the user and no close code.
    QTest::mouseClick(editing.editor->actionButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return editing.action() == "Connect Again"; }));
    EXPECT_EQ(editing.status(), "Closed");
    EXPECT_EQ(editing.statusTip(), "Closed by you");
    // With the connection closed, the text still stands in the editor and yet can't be sent; the
    // tooltip gives the reason.
    EXPECT_FALSE(composer->sendButton()->isEnabled());
    EXPECT_EQ(composer->sendButton()->toolTip(), "Connect first (Ctrl+Return)");
}

TEST_F(ConnectionEditorAddressBar, ShowsTheServersCloseAndAPlainTextReason)
{
    WebSocketPeer peer;
    Editing editing;
    // The code and the reason travel in the query. The status line shows the code alone and the
    // tooltip adds who closed and why.
    editing.typeAddressAndReturn(peer.url("/close?code=1000&reason=bye"));
    ASSERT_TRUE(waitFor([&] { return editing.status() == "Closed \u00B7 1000"; }));
    EXPECT_EQ(editing.statusTip(), "Closed by the server \u00B7 1000 \u00B7 \u201Cbye\u201D");
    EXPECT_EQ(editing.action(), "Connect Again");

    // A reason that looks like markup shows as its characters.
    editing.tab->editConnection([&](TrevixKit::Connection& connection) {
        // The reason is percent-encoded for the address; decoded it reads <a href=x>click</a>, the
        // characters expected in the tooltip.
        connection.url.setRaw(peer.url("/close?code=4000&reason=%3Ca%20href%3Dx%3Eclick%3C%2Fa%3E"));
    });
    // The button reads Connect Again, so the click uses the address just written. Waiting for 4000
    // then tells the new close from the old one, whose 1000 is still on show.
    QTest::mouseClick(editing.editor->actionButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return editing.status() == "Closed \u00B7 4000"; }));
    EXPECT_EQ(editing.statusTip(), "Closed by the server \u00B7 4000 \u00B7 \u201C<a href=x>click</a>\u201D");
    // A QLabel's default format guesses, and would take this reason for rich text and draw a link.
    // Plain text has to be set on the label.
    EXPECT_EQ(editing.editor->statusView()->textLabel()->textFormat(), Qt::PlainText);
}

TEST_F(ConnectionEditorAddressBar, ADroppedSocketCountsDownAndStops)
{
    WebSocketPeer peer;
    Editing editing;
    editing.typeAddressAndReturn(peer.url("/drop"));
    ASSERT_TRUE(waitFor([&] { return editing.action() == "Stop Trying"; }));
    // Read as soon as the button has changed, while the first wait still shows its full 3 s.
    EXPECT_EQ(editing.status(), "Reconnecting \u00B7 try 1/5 in 3 s");
    EXPECT_EQ(editing.editor->statusView()->line().colour, KelvorDesign::Shade::orange);
    EXPECT_EQ(editing.editor->actionButton()->toolTip(), "Stop (Ctrl+.)");
    // The line counts down with the wall clock.
    editing.editor->statusView()->now = [] { return std::chrono::system_clock::now() + std::chrono::milliseconds(1500); };
    // Redraws with the replaced clock at once, without waiting for the view's next tick.
    editing.editor->statusView()->refresh();
    // With the clock 1.5 s ahead, at most 1.5 s of the 3 s are left. Whether that shows as 2 or 1
    // depends on how long the test took to get here, so both are accepted.
    EXPECT_TRUE(editing.status() == "Reconnecting \u00B7 try 1/5 in 2 s" || editing.status() == "Reconnecting \u00B7 try 1/5 in 1 s")
        << editing.status().toStdString();
    QTest::mouseClick(editing.editor->actionButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return editing.action() == "Connect Again"; }));
}

TEST_F(ConnectionEditorAddressBar, AnEmptyAddressIsLoggedAndCtrlReturnConnects)
{
    Editing editing;
    editing.editor->addressField()->setFocus();
    // Ctrl+Return is pressed with the address field empty. The attempt must end in the log and
    // nowhere else.
    QTest::keyClick(editing.editor->addressField(), Qt::Key_Return, Qt::ControlModifier);
    ASSERT_TRUE(waitFor([&] { return editing.logHas(TrevixKit::LogEntryKind::error, "Enter an address to connect to."); }));
    // Still Connect and not Connect Again: an attempt with no address does not count as a
    // connection that was closed.
    EXPECT_EQ(editing.action(), "Connect");
    EXPECT_EQ(editing.status(), "Not connected");
}

TEST_F(ConnectionEditorComposer, WidthClassesAndTheNarrowEditor)
{
    // Wider than the other tests' window, so that the composer itself gets at least 1000 of it,
    // which the wait below asks for.
    Editing editing(QSize(1100, 700));
    auto* composer = editing.composer();
    ASSERT_TRUE(composer);
    ASSERT_TRUE(waitFor([&] { return composer->width() >= 1000; }));
    EXPECT_FALSE(composer->isNarrow());
    EXPECT_TRUE(composer->savedList()->isVisible());
    EXPECT_FALSE(composer->savedMenu()->isVisible());
    EXPECT_TRUE(composer->formatPicker()->isSegmented());

    // Between two thresholds: the composer is narrow here and folds its list and its format
    // segments into menus, while the header, which goes by the editor's own isNarrow, still spells
    // out the kind.
    editing.editor->resize(640, 700);
    ASSERT_TRUE(waitFor([&] { return composer->isNarrow(); }));
    EXPECT_FALSE(composer->savedList()->isVisible());
    EXPECT_TRUE(composer->savedMenu()->isVisible());
    EXPECT_EQ(composer->savedMenu()->text(), "Saved Messages");
    EXPECT_FALSE(composer->formatPicker()->isSegmented());
    EXPECT_EQ(editing.editor->kindLabel()->text(), "WebSocket");

    // Below the editor's threshold too, and now the kind is shortened.
    editing.editor->resize(470, 700);
    ASSERT_TRUE(waitFor([&] { return editing.editor->isNarrow(); }));
    EXPECT_EQ(editing.editor->kindLabel()->text(), "WS");
}

TEST_F(ConnectionEditorComposer, SendIsFilledWithTheAccentAsPublishAndEmitAreAndGreysWhenOff)
{
    Editing editing;
    auto* send = editing.editor->findChild<QPushButton*>(QStringLiteral("connection.send"));
    ASSERT_TRUE(send);
    // The button needs a size before it is grabbed, since an empty picture would have no pixels to
    // compare.
    ASSERT_TRUE(waitFor([&] { return send->isVisible() && send->width() > 0; }));
    const QColor accent = themeColor(KelvorDesign::KelvorTheme::accent, editing.editor->palette());
    // Draws the button into a picture and counts the pixels close to the accent. It gives the
    // count with the total, so the checks are on shares and hold at any screen scale.
    const auto accentPixels = [&] {
        const QImage image = send->grab().toImage();
        int filled = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor pixel = image.pixelColor(x, y);
                // The differences of the three channels are added up and must stay below 30: a
                // pixel off by 10, 10 and 9 counts, one off by 10 in each does not. The comparison
                // is a bool, so it adds 1 or 0.
                filled += std::abs(pixel.red() - accent.red()) + std::abs(pixel.green() - accent.green()) + std::abs(pixel.blue() - accent.blue()) < 30;
            }
        return std::pair(filled, image.width() * image.height());
    };
    // Not connected yet: off, it gives up the accent so it does not read as one to press.
    ASSERT_FALSE(send->isEnabled());
    const auto [off, area] = accentPixels();
    // Not zero, as the edges or the title may come near the accent by chance; below a tenth there
    // is no accent fill.
    EXPECT_LT(off, area / 10) << "a disabled Send is not drawn on the accent";
    // Switched on by hand, with no connection behind it, since the look alone is tested. The
    // picture is taken before the event loop turns, so the composer gets no chance to set the
    // button by the connection again.
    send->setEnabled(true);
    const auto [on, whole] = accentPixels();
    // A third and not nearly all of it, as the title and the edges take up part of the button.
    EXPECT_GT(on, whole / 3) << "the button is drawn on the accent";
    // Its title in the theme's colour for text on the accent, not the window's text colour.
    const QString sheet = send->styleSheet();
    const QColor onAccent = themeColor(KelvorDesign::KelvorTheme::onAccent, editing.editor->palette());
    // The colour is looked for in the form #aarrggbb, so the sheet has to write it with its alpha.
    EXPECT_TRUE(sheet.contains(QStringLiteral("color: ") + onAccent.name(QColor::HexArgb))) << sheet.toStdString();
}

TEST_F(ConnectionEditorComposer, FormatsPlaceholdersBeautifyAndTheBinaryProblem)
{
    WebSocketPeer peer;
    Editing editing;
    auto* composer = editing.composer();
    auto* picker = composer->formatPicker();
    QTest::mouseClick(picker->segment(3), Qt::LeftButton);   // Binary
    EXPECT_EQ(editing.tab->connection()->message.format, TrevixKit::ConnectionMessage::Format::binary);
    // The choice of encoding belongs to the binary format, and its picker shows once the composer
    // has followed the model.
    ASSERT_TRUE(waitFor([&] { return composer->encodingPicker()->isVisible(); }));
    EXPECT_EQ(composer->encodingPicker()->itemText(0), "Hexadecimal");
    EXPECT_EQ(composer->textView()->editor()->placeholderText(), "48 65 6c 6c 6f");

    editing.tab->editConnection([&](TrevixKit::Connection& connection) {
        connection.url.setRaw(peer.url("/echo"));
        // Five hexadecimal digits, so the last byte is half there and the message can't be turned
        // into bytes.
        connection.message.text = "48 65 6";
    });
    // Seven is the length of the text itself, spaces included. As bytes, even the two complete
    // pairs would come to 2.
    ASSERT_TRUE(waitFor([&] { return composer->sizeLabel()->text() == "7 B"; }));
    editing.stage.model().connect(editing.tab);
    // Send is on although the message is faulty: the text is checked when it is sent, and the
    // click below brings up the problem.
    ASSERT_TRUE(waitFor([&] { return composer->sendButton()->isEnabled(); }));
    QTest::mouseClick(composer->sendButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return composer->problemLabel()->isVisible(); }));
    EXPECT_TRUE(composer->problemLabel()->text().contains("hexadecimal"));
    composer->textView()->editor()->setFocus();
    // A key in the message is enough to take the problem away; it need not be sent again first.
    QTest::keyClick(composer->textView()->editor(), Qt::Key_F);
    ASSERT_TRUE(waitFor([&] { return !composer->problemLabel()->isVisible(); }));

    QTest::mouseClick(picker->segment(1), Qt::LeftButton);   // JSON
    ASSERT_TRUE(waitFor([&] { return composer->beautifyButton()->isVisible(); }));
    // What stands in the editor now is left from the binary step and is no JSON, so the button
    // shows but is off.
    EXPECT_FALSE(composer->beautifyButton()->isEnabled());
    editing.tab->editConnection([](TrevixKit::Connection& connection) { connection.message.text = "{\"a\":[1]}"; });
    // Whether the text can be beautified is found out in the background, so the button comes on
    // some time after the write.
    ASSERT_TRUE(waitFor([&] { return composer->beautifyButton()->isEnabled(); }));
    QTest::mouseClick(composer->beautifyButton(), Qt::LeftButton);
    EXPECT_EQ(editing.tab->connection()->message.text, "{\n  \"a\": [\n    1\n  ]\n}");
}

TEST_F(ConnectionEditorComposer, TypingAMessageTestsBeautifyOnAWorkerOncePerPause)
{
    Editing editing;
    auto* composer = editing.composer();
    QTest::mouseClick(composer->formatPicker()->segment(1), Qt::LeftButton);   // JSON
    // The check started by choosing JSON has to be over before the hook is replaced below, so that
    // it neither runs beside the assignment nor counts as a run.
    ASSERT_TRUE(waitFor([&] { return composer->beautifyButton()->isVisible() && !composer->beautifyCheck()->isPending(); }));

    // Written on the worker and read by the test, hence the mutex. The hook owns it through a
    // shared pointer, so it lives as long as the hook can still be called.
    struct Runs {
        std::mutex mutex;
        std::vector<std::thread::id> threads;
    };
    auto runs = std::make_shared<Runs>();
    // Notes the thread and then gives the real answer, so the button's state further down is still
    // that of the text.
    composer->beautifyCheck()->test = [runs](const std::string& text) {
        std::lock_guard lock(runs->mutex);
        runs->threads.push_back(std::this_thread::get_id());
        return KelvorTrevix::canBeautify(text);
    };
    auto* field = composer->textView()->editor();
    field->setFocus();
    const QString typed = QStringLiteral("{\"text\": \"typed key by key\"}");
    // 28 keys sent without a pause between them, for which a single run is expected.
    QTest::keyClicks(field, typed);
    EXPECT_EQ(editing.tab->connection()->message.text, typed.toStdString());
    // Pending has to cover the pause after the last key as well as the run itself; otherwise this
    // would return before the test had been made.
    ASSERT_TRUE(waitFor([&] { return !composer->beautifyCheck()->isPending(); }));
    EXPECT_TRUE(composer->beautifyButton()->isEnabled());
    std::lock_guard lock(runs->mutex);
    ASSERT_EQ(runs->threads.size(), 1u);
    // A different thread from this one, the GUI thread, which the check must not hold up while the
    // user types.
    EXPECT_NE(runs->threads.front(), std::this_thread::get_id());
}

// A key in the message refreshes only what shows the text; any other write in the same turn of
// the event loop, before or after the key, still reaches every view, and so does a text
// written from elsewhere.
TEST_F(ConnectionEditorComposer, WritesBesideAKeyInOneTurnAllShow)
{
    using Connection = TrevixKit::Connection;
    using Format = TrevixKit::ConnectionMessage::Format;
    const auto binary = [](ConnectionTab& tab) { tab.editConnection([](Connection& c) { c.message.format = Format::binary; }); };
    const auto address = [](ConnectionTab& tab) { tab.editConnection([](Connection& c) { c.url.setRaw("ws://127.0.0.1:7/elsewhere"); }); };
    // An empty function means no write on that side of the key, which the loop tests for before it
    // calls.
    struct Row {
        const char* what;
        std::function<void(ConnectionTab&)> before;
        std::function<void(ConnectionTab&)> after;
        std::function<bool(Editing&)> shown;
    };
    const auto binaryShown = [](Editing& e) { return e.composer()->encodingPicker()->isVisible(); };
    const auto addressShown = [](Editing& e) { return e.editor->addressField()->text() == "ws://127.0.0.1:7/elsewhere"; };
    const Row rows[] = {
        {"a format chosen before the key", binary, {}, binaryShown},
        {"a format chosen after the key", {}, binary, binaryShown},
        {"an address written before the key", address, {}, addressShown},
        {"an address written after the key", {}, address, addressShown},
        {"a text written from elsewhere after the key", {}, [](ConnectionTab& tab) { tab.setMessageText("from elsewhere"); },
         [](Editing& e) { return e.composer()->textView()->text() == "from elsewhere"; }},
    };
    for (const auto& [what, before, after, shown] : rows) {
        SCOPED_TRACE(what);
        Editing editing;
        // The picker must start hidden, or its being visible later would not show that the write
        // arrived.
        ASSERT_FALSE(binaryShown(editing));
        auto* field = editing.composer()->textView()->editor();
        field->setFocus();
        // A first key in a turn of its own, so that the refreshes it causes are done before the
        // turn under test begins.
        QTest::keyClick(field, Qt::Key_A);
        QApplication::processEvents();
        // From here to the write after the key nothing turns the event loop, so the write and the
        // edit are handled together. A processEvents in between would take the point out of the
        // test.
        if (before)
            before(*editing.tab);
        // Typed through the document, as a key is, with no turn of the event loop on the way.
        field->textCursor().insertText(QStringLiteral("b"));
        if (after)
            after(*editing.tab);
        EXPECT_TRUE(waitFor([&] { return shown(editing); }));
        QApplication::processEvents();
        // Whatever was written, the view and the model must end with the same text, also in the
        // last row, where the text from elsewhere replaces the one typed.
        EXPECT_EQ(editing.composer()->textView()->text(), editing.tab->connection()->message.text);
    }
}

// Keys reach the model as their edits alone: after every kind of edit, in any text, the model
// holds exactly the text the view hands back, also when a text of the same size was written
// from elsewhere between two keys and when the stored bytes aren't UTF-8 (shown otherwise).
TEST_F(ConnectionEditorComposer, EveryEditReachesTheModelExactly)
{
    using Step = std::pair<const char*, std::function<void(QPlainTextEdit*, ConnectionTab&)>>;
    // Makes a step from a key. The values are captured by copy, since the step runs long after
    // this call is over.
    const auto key = [](Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        return [k, modifiers](QPlainTextEdit* field, ConnectionTab&) { QTest::keyClick(field, k, modifiers); };
    };
    const auto typed = [](const char* text) {
        return [text](QPlainTextEdit* field, ConnectionTab&) {
            // A key a character, as a keyboard layout types it (QTest's keys are ASCII only).
            const QString all = QString::fromUtf8(text);
            // Sends one event per character and not per UTF-16 unit: "é" and the emoji are three
            // units and two events. For a pair, `at` moves on one more here and the loop's own
            // step does the rest. Half a pair sent alone would be no character.
            for (qsizetype at = 0; at < all.size(); ++at) {
                const qsizetype length = all[at].isHighSurrogate() ? 2 : 1;
                QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, all.mid(at, length));
                QApplication::sendEvent(field, &press);
                at += length - 1;
            }
        };
    };
    // Puts the anchor first and then the caret. With no anchor both go to the same place and
    // nothing is selected; caretAt(6, 1) selects the five characters from 1 to 6, with the caret
    // at their end.
    const auto caretAt = [](int position, int anchorAt = -1) {
        return [position, anchorAt](QPlainTextEdit* field, ConnectionTab&) {
            QTextCursor cursor = field->textCursor();
            cursor.setPosition(anchorAt < 0 ? position : anchorAt);
            cursor.setPosition(position, QTextCursor::KeepAnchor);
            field->setTextCursor(cursor);
        };
    };
    // The steps run in this order in one editor, and later ones build on earlier ones: the emoji
    // is typed before Backspace takes it, the lines are pasted before they are undone. A step put
    // in between changes what those after it act on.
    const std::vector<Step> steps = {
        {"typed in the middle", [&](QPlainTextEdit* f, ConnectionTab& t) { caretAt(3)(f, t); typed("ab")(f, t); }},
        {"an accent and an emoji", typed("\u00E9\U0001F600")},
        {"backspace over the emoji", key(Qt::Key_Backspace)},
        {"delete forward", [&](QPlainTextEdit* f, ConnectionTab& t) { caretAt(0)(f, t); key(Qt::Key_Delete)(f, t); }},
        {"a selection typed over", [&](QPlainTextEdit* f, ConnectionTab& t) { caretAt(6, 1)(f, t); typed("Z")(f, t); }},
        {"a line break", key(Qt::Key_Return)},
        {"lines pasted", [](QPlainTextEdit* f, ConnectionTab&) { f->insertPlainText(QStringLiteral("one\ntwo\u00FC\nthree")); }},
        {"undone", key(Qt::Key_Z, Qt::ControlModifier)},
        {"undone again", key(Qt::Key_Z, Qt::ControlModifier)},
        {"redone", key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier)},
        {"a same-size text written from elsewhere, then a key",
         [&](QPlainTextEdit* f, ConnectionTab& t) {
             // As many bytes as the message has now, so a comparison of sizes alone would take the
             // old text and the new one for the same. The key follows with no turn of the event
             // loop after the write.
             std::string other(t.connection()->message.text.size(), 'x');
             t.setMessageText(other);
             caretAt(2)(f, t);
             typed("k")(f, t);
         }},
        {"everything deleted", [](QPlainTextEdit* f, ConnectionTab&) {
             f->selectAll();
             QTest::keyClick(f, Qt::Key_Backspace);
         }},
    };
    // The second text's stray bytes show as U+FFFD while the exact bytes are kept.
    const std::pair<std::string, bool> starts[] = {{"{\"greeting\": \"h\u00E9llo\"}", true}, {"ab\xFF\xFE cd \xC3", false}};
    // Both texts go through all the steps, each in an editor of its own.
    for (const auto& [start, shownAsStored] : starts) {
        SCOPED_TRACE(start);
        Editing editing;
        editing.tab->setMessageText(start);
        QApplication::processEvents();
        CodeTextView* view = editing.composer()->textView();
        QPlainTextEdit* field = view->editor();
        field->setFocus();
        for (const auto& [what, step] : steps) {
            SCOPED_TRACE(what);
            step(field, *editing.tab);
            // Checked after every step and with no wait, so a slip is reported under the name of
            // the edit that caused it, before a later edit can cover it.
            EXPECT_EQ(editing.tab->connection()->message.text, view->text());
            // For the text with stray bytes this can't hold: the field has U+FFFD for them, three
            // bytes in UTF-8 where one is stored.
            if (shownAsStored)
                EXPECT_EQ(view->text(), field->toPlainText().toStdString());
        }
    }
}

// In a collection kept as one file the message counts as an unsaved change: each key shows
// or hides the mark, typing back to the saved text too.
TEST_F(ConnectionEditorComposer, TheUnsavedMarkFollowsKeysInTheMessage)
{
    // Built from a stage and not from Editing, since the mark needs an item with a saved text to
    // compare with, and a new tab has none.
    Stage stage;
    TrevixKit::Item item("Lobby", TrevixKit::Connection(TrevixKit::Connection::Kind::websocket, "ws://127.0.0.1:9/"));
    item.connection->message.text = "hello";
    // Taken before the item is copied into the collection, as the tab is opened by it afterwards.
    const std::string itemID = item.id;
    stage.seed(TrevixKit::Collection("Demo", {item}, "demo"));
    stage.model().openItem(itemID, "demo");
    ASSERT_TRUE(stage.model().selectedTab() && stage.model().selectedTab()->connectionTab());
    auto tab = stage.model().selectedTab()->connectionTab();
    // The condition the test stands on: where a message were saved at once, no key would leave an
    // unsaved change behind.
    ASSERT_FALSE(tab->savesMessageAtOnce());
    ConnectionEditor editor(stage.context(), tab);
    stage.context().window = &editor;
    editor.resize(1000, 700);
    editor.show();
    QApplication::processEvents();
    auto* field = editor.findChild<ConnectionComposer*>()->textView()->editor();
    field->setFocus();
    // Sets the caret after "hello", so the keys add to its end and take from it.
    field->moveCursor(QTextCursor::End);
    EXPECT_FALSE(editor.unsavedMark()->isVisible());
    struct Key {
        Qt::Key key;
        const char* text;
        bool unsaved;
    };
    // The mark goes by the text and not by whether a key was pressed: "hellox" differs from the
    // saved "hello" and marks, Backspace gives "hello" back and clears it, and "hell" and "hellp"
    // mark until the O completes the word again.
    const Key keys[] = {{Qt::Key_X, "hellox", true}, {Qt::Key_Backspace, "hello", false},
                        {Qt::Key_Backspace, "hell", true}, {Qt::Key_P, "hellp", true}, {Qt::Key_Backspace, "hell", true},
                        {Qt::Key_O, "hello", false}};
    for (const auto& [key, text, unsaved] : keys) {
        SCOPED_TRACE(text);
        QTest::keyClick(field, key);
        EXPECT_EQ(tab->connection()->message.text, text);
        EXPECT_TRUE(waitFor([&] { return editor.unsavedMark()->isVisible() == unsaved; }));
        // Read without a wait of its own, so the button has to change together with the mark.
        EXPECT_EQ(editor.saveButton()->isEnabled(), unsaved);
    }
}

TEST_F(ConnectionFormatPicker, TheChosenSegmentStandsOutInBothPalettes)
{
    // The mean lightness of a segment as drawn; its text is a few pixels of it, its fill the rest.
    const auto lightnessOf = [](QWidget* segment) {
        // Measures the picture the widget really draws, whatever palette or style sheet its
        // colours come from.
        const QImage image = segment->grab().toImage();
        long sum = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                sum += image.pixelColor(x, y).lightness();
        // Lightness runs from 0 to 255, so the mean does too, and the 60 asked for below is about
        // a quarter of that range.
        return double(sum) / (image.width() * image.height());
    };
    for (const Appearance appearance : {Appearance::light, Appearance::dark}) {
        SCOPED_TRACE(appearance == Appearance::dark ? "dark" : "light");
        // The stage comes before the picker in each round, so the picker is made under the
        // appearance being tested.
        Stage stage(appearance);
        FormatPicker picker;
        picker.setFormat(TrevixKit::ConnectionMessage::Format::json);
        picker.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&picker));
        const double chosen = lightnessOf(picker.segment(1));
        // JSON is segment 1 and is compared with each of the others. The difference is taken
        // without its sign, as the chosen one may be the lighter in one palette and the darker in
        // the other.
        for (const int other : {0, 2, 3})
            EXPECT_GT(std::abs(chosen - lightnessOf(picker.segment(other))), 60) << "segment " << other;
    }
}

TEST_F(ConnectionEditorSavedMessages, SaveRenameDeleteAndTheHighlight)
{
    Editing editing;
    auto* composer = editing.composer();
    // The middle line holds two spaces and nothing else, which tries out how a message of several
    // lines is put into one for its row.
    editing.tab->editConnection([](TrevixKit::Connection& connection) { connection.message.text = "a\n  \nb"; });
    // Opens the alert and returns while it is still open, so the test can work its fields from
    // here.
    composer->saveCurrent();
    auto* alert = composer->namingAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->windowTitle(), "Save Message");
    auto* name = alert->findChild<QLineEdit*>("alert.messageName.name");
    ASSERT_TRUE(name);
    EXPECT_EQ(name->text(), "New Message");
    QTest::mouseClick(alert->findChild<QPushButton*>("alert.messageName.confirm"), Qt::LeftButton);
    ASSERT_EQ(editing.tab->connection()->messages.size(), 1u);
    EXPECT_EQ(editing.tab->connection()->messages[0].name, "New Message");
    // The model has the message as soon as the alert is confirmed; its row appears after a turn of
    // the event loop.
    ASSERT_TRUE(waitFor([&] { return composer->savedRows().size() == 1; }));
    auto* row = composer->savedRows()[0];
    EXPECT_EQ(row->accessibleName(), "New Message");
    // Neither line break shows: the three lines come out as one, with two spaces between the
    // letters.
    EXPECT_EQ(row->accessibleDescription(), "a  b");
    EXPECT_TRUE(row->toolTip() == "Put this message in the editor");
    EXPECT_TRUE(editing.tab->isDirty());

    // Current while equal to the composed message; a typed character ends it.
    auto isCurrent = [&] { return composer->savedRows()[0]->property("current").toBool(); };
    ASSERT_TRUE(waitFor(isCurrent));
    composer->textView()->editor()->setFocus();
    composer->textView()->editor()->moveCursor(QTextCursor::End);
    QTest::keyClick(composer->textView()->editor(), Qt::Key_X);
    EXPECT_EQ(editing.tab->connection()->message.text, "a\n  \nbx");
    ASSERT_TRUE(waitFor([&] { return !isCurrent(); }));
    // Planted so that it can be seen to go: putting a saved message back has to clear the problem
    // of the text it replaces.
    editing.tab->messageProblem.set(std::string("old problem"));
    // `row` was taken before the key, so this relies on the list keeping its row when nothing but
    // the highlight changes.
    QTest::mouseClick(row, Qt::LeftButton);   // puts it back
    EXPECT_EQ(editing.tab->connection()->message.text, "a\n  \nb");
    // The text is taken over and the saved name is not: the message in the editor stays without
    // one.
    EXPECT_EQ(editing.tab->connection()->message.name, "");
    EXPECT_FALSE(editing.tab->messageProblem->has_value());
    ASSERT_TRUE(waitFor(isCurrent));

    composer->rename(0);
    alert = composer->namingAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->windowTitle(), "Rename Message");
    name = alert->findChild<QLineEdit*>("alert.messageName.name");
    name->selectAll();
    // The spaces around the name are cut off on confirming, and the one expected is "Greeting".
    QTest::keyClicks(name, "  Greeting ");
    QTest::mouseClick(alert->findChild<QPushButton*>("alert.messageName.confirm"), Qt::LeftButton);
    EXPECT_EQ(editing.tab->connection()->messages[0].name, "Greeting");

    // Cancel changes nothing.
    composer->saveCurrent();
    QTest::mouseClick(composer->namingAlert()->findChild<QPushButton*>("alert.messageName.cancel"), Qt::LeftButton);
    EXPECT_EQ(editing.tab->connection()->messages.size(), 1u);

    // Takes the position in the saved list and removes the message straight away, with no alert to
    // confirm.
    composer->deleteMessage(0);
    EXPECT_TRUE(editing.tab->connection()->messages.empty());
    ASSERT_TRUE(waitFor([&] { return composer->savedRows().empty(); }));
}

TEST_F(ConnectionEditorSavedMessages, TheNamingAlertClosesWithItsTab)
{
    // As in the window: the detail column builds the tab's page, and the alert sits on the
    // window, outside the page.
    Stage stage;
    QWidget window;
    stage.context().window = &window;
    // Owned by the window, which destroys it at the end of the test.
    auto* detail = new DetailArea(stage.context(), &window);
    detail->resize(1000, 700);
    window.resize(1000, 700);
    window.show();
    stage.model().newConnectionTab(TrevixKit::Connection::Kind::websocket);
    const std::string id = stage.model().selectedTab()->id();
    ASSERT_TRUE(waitFor([&] { return detail->page(id); }));
    // A QPointer turns null when the widget is destroyed, which is how the test sees the page go.
    // A plain pointer could not tell.
    QPointer<QWidget> page = detail->page(id);
    auto* composer = page->findChild<ConnectionComposer*>();
    ASSERT_TRUE(composer);
    composer->saveCurrent();
    QPointer<QDialog> alert = composer->namingAlert();
    ASSERT_TRUE(alert);
    // The alert has to be open on screen before the tab closes, or the test would not meet the
    // case it is about.
    ASSERT_TRUE(waitFor([&] { return alert->isVisible(); }));

    // The tab closes while the alert is open (as when its file is deleted on disk).
    stage.model().closeTab(id, true);
    ASSERT_TRUE(waitFor([&] { return !page; }));
    // Entered when the alert has outlived the page at this point. Confirming it then makes it act
    // on the composer, so a leftover alert shows itself by more than the two checks below.
    if (alert) {
        // Left behind, the alert would edit a composer that is gone.
        auto* name = alert->findChild<QLineEdit*>("alert.messageName.name");
        QTest::keyClicks(name, "Orphan");
        QTest::mouseClick(alert->findChild<QPushButton*>("alert.messageName.confirm"), Qt::LeftButton);
    }
    EXPECT_TRUE(waitFor([&] { return !alert; }));
    // Asks the window itself, so that a second alert under the same name, which the pointer does
    // not know of, is noticed too.
    EXPECT_FALSE(window.findChild<QDialog*>("alert.messageName"));
}

TEST_F(ConnectionEditorSettings, RowsInOrderAndNumberWrites)
{
    Editing editing;
    editing.tab->section.set(ConnectionSection::settings);
    ConnectionSettingsView* view = nullptr;
    // The settings view is made after its section is chosen, so the search is repeated until it
    // finds one, and the assignment inside keeps it.
    ASSERT_TRUE(waitFor([&] { return (view = editing.editor->findChild<ConnectionSettingsView*>()) != nullptr; }));
    EXPECT_EQ(view->rowTitles(), (QStringList {"Subprotocols", "Handshake timeout", "Reconnect", "Tries", "Every", "Ping every",
                                               "Largest message", "Verify the server\u2019s certificate"}));
    EXPECT_EQ(view->footer()->text(), "Saved in the connection\u2019s file only when you change them.");

    auto* timeout = view->findChild<QLineEdit*>("connection.setting.handshakeTimeout");
    ASSERT_TRUE(timeout);
    // Replaces the whole value and commits it with Return, then lets the event loop turn so that
    // what follows from the write is done before the checks.
    const auto typeInto = [&](QLineEdit* field, const QString& value) {
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, value);
        QTest::keyClick(field, Qt::Key_Return);
        QApplication::processEvents();
    };
    // Sets the point that isDirty is measured from, so that a change seen below comes from the
    // typed values.
    editing.tab->markSaved();
    // 10 is the timeout that holds without an entry, so typing it stores nothing and the tab stays
    // unchanged. This keeps plain defaults out of the file, as the footer promises.
    typeInto(timeout, "10");
    EXPECT_TRUE(editing.tab->connection()->settings.empty());
    EXPECT_FALSE(editing.tab->isDirty());
    // A number below the range is brought up to its lower end: -5 is stored as 0.
    typeInto(timeout, "-5");
    EXPECT_EQ(TrevixKit::ConnectionSettings(editing.tab->connection()->settings).handshakeTimeout, 0);
    const auto before = editing.tab->connection()->settings;
    // Text that is no number leaves the settings as they were, with the 0 from the step before.
    typeInto(timeout, "abc");
    EXPECT_EQ(editing.tab->connection()->settings, before);

    auto* reconnect = view->findChild<QAbstractButton*>("connection.settingSwitch.reconnect");
    ASSERT_TRUE(reconnect);
    // Reconnect is on at first, so the click turns it off, and the number of tries, which then
    // means nothing, can't be edited.
    QTest::mouseClick(reconnect, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return !view->findChild<QLineEdit*>("connection.setting.reconnectTries")->isEnabled(); }));
}

} // namespace

namespace {

// The space's repository keeps the "v3" collection as a Collection v3 folder; what stays on
// this computer is decided by the real Collection v3 rule.
class V3Repository : public RepositoryLayer {
public:
    bool isRepository() const override { return true; }
    // Both rounds of the test use this repository, so this answer is what sets the "v3" collection
    // apart from the "v2" one.
    bool isV3(const std::string& id) const override { return id == "v3"; }
    bool changedOnlyOnThisComputer(const TrevixKit::Item& before, const TrevixKit::Item& after) const override
    {
        return TrevixKit::CollectionV3::OnThisMac::matches(before, after);
    }
};

// Records the notices the window would show.
class NoticeRecorder : public GitLink {
public:
    // Keeps the notices in the order they come, so a test can compare the whole list and see a
    // repeated or an unexpected one.
    void showNotice(const std::string& text) override { notices.push_back(text); }
    std::vector<std::string> notices;
};

TEST_F(ConnectionEditorSettings, CollectionV3MarksWhatStaysOnThisComputerAndSaysSoOnSave)
{
    for (const char* collectionID : {"v3", "v2"}) {
        SCOPED_TRACE(collectionID);
        const bool v3 = std::string(collectionID) == "v3";
        // Shared between the test and the stage's services, so the notices can be read here after
        // the save.
        auto notices = std::make_shared<NoticeRecorder>();
        Stage stage;
        stage.tweak = [notices](AppModel::Services& services) {
            services.repository = [](const Space&) { return std::make_shared<V3Repository>(); };
            services.git = notices;
        };
        TrevixKit::Item lobby("Lobby", TrevixKit::Connection(TrevixKit::Connection::Kind::websocket, "wss://chat.example.com/socket"));
        const std::string lobbyID = lobby.id;
        stage.seed(TrevixKit::Collection("Team", {lobby}, collectionID));
        stage.model().openItem(lobbyID, collectionID);
        ASSERT_TRUE(stage.model().selectedTab() && stage.model().selectedTab()->connectionTab());
        auto tab = stage.model().selectedTab()->connectionTab();
        tab->section.set(ConnectionSection::settings);
        ConnectionEditor editor(stage.context(), tab);
        stage.context().window = &editor;
        editor.resize(1000, 700);
        editor.show();
        stage.settle();
        ConnectionSettingsView* view = nullptr;
        ASSERT_TRUE(waitFor([&] { return (view = editor.findChild<ConnectionSettingsView*>()) != nullptr; }));

        // Each row's field with the mark beside it: the marked ones are those a Collection v3 file has no place for.
        QStringList marked;
        // The escaped dot after "setting" keeps out names such as
        // connection.settingSwitch.reconnect. For each field left, the widgets directly beside it
        // are searched for a visible mark, as a hidden one doesn't count.
        for (auto* field : view->findChildren<QWidget*>(QRegularExpression("^connection\\.setting\\.")))
            for (auto* sibling : field->parentWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
                if (dynamic_cast<OnThisMacMark*>(sibling) && sibling->isVisible())
                    marked << field->objectName().mid(int(std::strlen("connection.setting.")));
        // The names are those of the fields without their first part:
        // connection.setting.pingInterval gives "pingInterval". They are compared in order, that
        // of the search through the view.
        const QStringList expected = v3 ? QStringList {"subprotocols", "pingInterval"} : QStringList {};
        EXPECT_EQ(marked, expected);
        if (v3)
            EXPECT_TRUE(view->footer()->text().contains("On this computer")) << view->footer()->text().toStdString();

        auto* ping = view->findChild<QLineEdit*>(QStringLiteral("connection.setting.pingInterval"));
        ASSERT_TRUE(ping);
        ping->setFocus();
        ping->selectAll();
        // The ping interval is one of the two marked settings, so with this single change the save
        // of the "v3" item touches nothing but what stays on this computer.
        QTest::keyClicks(ping, "45");
        QTest::keyClick(ping, Qt::Key_Return);
        ASSERT_TRUE(waitFor([&] { return tab->isDirty(); }));
        QTest::keyClick(&editor, Qt::Key_S, Qt::ControlModifier);
        ASSERT_TRUE(waitFor([&] { return !tab->isDirty(); }));
        // Gives a notice time to arrive before the list is compared, which matters most for "v2",
        // where the list has to stay empty.
        stage.settle();
        const std::vector<std::string> wanted =
            v3 ? std::vector<std::string> {"Saved on this computer. These settings have no place in a Collection v3 file, so teammates don’t get them."}
               : std::vector<std::string> {};
        EXPECT_EQ(notices->notices, wanted);
    }
}

TEST_F(ConnectionEditorHeader, BreadcrumbUnsavedMarkAndSave)
{
    Stage stage;
    TrevixKit::Item lobby("Lobby", TrevixKit::Connection(TrevixKit::Connection::Kind::websocket, "wss://chat.example.com/socket"));
    const std::string lobbyID = lobby.id;
    // The item lies in a folder, so the breadcrumb has both a collection and a folder to show. It
    // ends in a slash because the name follows it in a field of its own.
    stage.seed(TrevixKit::Collection("Demo", {TrevixKit::Item::folder("Chat", {lobby})}, "demo"));
    stage.model().openItem(lobbyID, "demo");
    ASSERT_TRUE(stage.model().selectedTab() && stage.model().selectedTab()->connectionTab());
    auto tab = stage.model().selectedTab()->connectionTab();
    ConnectionEditor editor(stage.context(), tab);
    stage.context().window = &editor;
    editor.resize(1000, 700);
    editor.show();
    QApplication::processEvents();

    EXPECT_EQ(editor.breadcrumb()->accessibleName(), "Demo / Chat /");
    EXPECT_EQ(editor.nameField()->text(), "Lobby");
    EXPECT_FALSE(editor.unsavedMark()->isVisible());
    EXPECT_FALSE(editor.saveButton()->isEnabled());
    EXPECT_EQ(editor.saveButton()->toolTip(), "Save the connection (Ctrl+S)");

    editor.nameField()->setFocus();
    // Typed after the name the field already holds, which makes "Lobby2".
    QTest::keyClicks(editor.nameField(), "2");
    EXPECT_EQ(*tab->name(), "Lobby2");
    ASSERT_TRUE(waitFor([&] { return editor.unsavedMark()->isVisible() && editor.saveButton()->isEnabled(); }));

    // Pressed in the name field and not in the window, so the shortcut has to work while a text
    // field has the keys.
    QTest::keyClick(editor.nameField(), Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(waitFor([&] { return !tab->isDirty(); }));
    ASSERT_TRUE(waitFor([&] { return !editor.unsavedMark()->isVisible() && !editor.saveButton()->isEnabled(); }));
}

TEST_F(ConnectionEditorHeader, SectionsOfTheKindAndTheirBadges)
{
    Stage stage;
    stage.model().newConnectionTab(TrevixKit::Connection::Kind::websocket);
    auto tab = stage.model().selectedTab()->connectionTab();
    // Neither shown nor sized: the section bar, its badges and the table's model can be read
    // without that.
    ConnectionEditor editor(stage.context(), tab);
    EXPECT_EQ(editor.sectionBar()->items(), (std::vector<std::string> {"message", "params", "headers", "auth", "settings"}));
    tab->editConnection([](TrevixKit::Connection& connection) { connection.url.setRaw("wss://h/p?a=1&b=2"); });
    // Takes the bar's button for a SectionTab, and so needs the name of a section that is in the
    // bar.
    auto badge = [&](const char* section) { return static_cast<SectionTab*>(editor.sectionBar()->button(section))->label().badge; };
    EXPECT_EQ(badge("message"), std::nullopt);
    // The address has two parameters, a and b, hence "2". The message section has no count to show
    // and so no badge.
    ASSERT_TRUE(waitFor([&] { return badge("params") == std::optional<QString>("2"); }));
    // Editing the Params table rewrites the address.
    // Choosing a section by the bar stores it in the tab.
    QTest::mouseClick(editor.sectionBar()->button("params"), Qt::LeftButton);
    EXPECT_EQ(*tab->section, ConnectionSection::params);
    // Goes by the C++ type and gives back the first table found, or null while the section's
    // content is not there yet, which the wait below relies on.
    const auto findTable = [&]() -> KeyValueEditor* {
        for (auto* widget : editor.findChildren<QWidget*>())
            if (auto* table = dynamic_cast<KeyValueEditor*>(widget))
                return table;
        return nullptr;
    };
    ASSERT_TRUE(waitFor([&] { return findTable() != nullptr; }));
    auto* table = findTable();
    auto* model = table->model();
    // The column is asked for by its meaning, so the test does not depend on where the table puts
    // it.
    const int value = model->columnOf(KeyValueEditor::Model::Column::value);
    // Writes as an edited cell does. Row 0 is the parameter a, and in the address its value alone
    // may change, with b left in place.
    ASSERT_TRUE(model->setData(model->index(0, value), QStringLiteral("9"), Qt::EditRole));
    EXPECT_EQ(tab->connection()->url.raw, "wss://h/p?a=9&b=2");
}

} // namespace

namespace {

class ConnectionEditorNotes : public GuiTest {};

// Each section of each kind, chosen in the tab, shows the note the model gives it, and only
// that: under the table or the authorization editor, in the caption font and the secondary
// colour, wrapped over as many lines as it needs.
TEST_F(ConnectionEditorNotes, EachSectionShowsItsNoteUnderItsContent)
{
    using Kind = TrevixKit::Connection::Kind;
    for (const Kind kind : {Kind::websocket, Kind::socketio, Kind::mqtt, Kind::grpc}) {
        // One editor serves all the sections of a kind, so a note of the section before that stays
        // visible is caught as well.
        Testing::ConnectionEditing editing(kind, QSize(1000, 700));
        ConnectionEditor& editor = *editing.editor;
        for (const ConnectionSection section : sections(kind)) {
            const std::string name(rawValue(section));
            SCOPED_TRACE(connectionKindLabel(kind, false) + " " + name);
            editing.tab->section.set(section);
            // Empty for a section without a note, in which case no note may be visible at all.
            const auto expected = connectionSectionNote(section, kind);
            std::vector<QLabel*> shown;
            // Collects the visible notes anew on every call, so `shown` holds what the last look
            // found and no label from an earlier section.
            const auto notesShown = [&] {
                shown.clear();
                for (auto* label : editor.findChildren<QLabel*>(QStringLiteral("connection.note")))
                    if (label->isVisible())
                        shown.push_back(label);
                return expected ? shown.size() == 1u && shown.front()->text().toStdString() == *expected : shown.empty();
            };
            // The result is left unused: when the time runs out, the checks below tell what was
            // found instead, which says more than a failed wait.
            waitFor(notesShown, std::chrono::seconds(2));
            if (!expected) {
                // The streamed text is worked out only when the check fails, and then the list
                // isn't empty and has a front.
                EXPECT_TRUE(shown.empty()) << shown.front()->text().toStdString();
                continue;
            }
            ASSERT_EQ(shown.size(), 1u);
            QLabel* note = shown.front();
            EXPECT_EQ(note->text().toStdString(), *expected);
            // A font has its size either in pixels or in points and gives -1 for the other, so
            // comparing both covers either way of setting it.
            EXPECT_EQ(note->font().pixelSize(), captionFont().pixelSize());
            EXPECT_EQ(note->font().pointSizeF(), captionFont().pointSizeF());
            // Worked out from the parent's palette, since the note's own already carries the
            // colour under test.
            EXPECT_EQ(note->palette().color(QPalette::WindowText), shadeColor(KelvorDesign::Shade::secondary, note->parentWidget()->palette()));
            EXPECT_TRUE(note->wordWrap());
            // The note's right edge, turned into the editor's coordinates, must lie within its
            // width.
            EXPECT_LE(note->mapTo(&editor, QPoint(note->width(), 0)).x(), editor.width()) << "cut at the editor's edge";
            // Under what it explains: the table, or the authorization editor.
            QWidget* above = nullptr;
            // Of the visible widgets beside the note that start higher than it, keeps the lowest,
            // which is the one right above it.
            for (auto* widget : note->parentWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
                if (widget != note && widget->isVisible() && widget->y() < note->y() && (!above || widget->y() > above->y()))
                    above = widget;
            ASSERT_TRUE(above) << "nothing above the note";
            EXPECT_TRUE(dynamic_cast<KeyValueEditor*>(above) || dynamic_cast<AuthEditor*>(above)) << above->metaObject()->className();
        }
    }
}

} // namespace
