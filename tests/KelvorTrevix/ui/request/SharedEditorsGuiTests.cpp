// The shared editors over real models on temporary folders: colours of the code view and the
// variable field (positions in UTF-16 units), the key/value editor's draft row, the auth
// editor's inherited auth and written-secret note, paste and Return in one-line fields, and
// the hover card with its secrets.
#include "../support/GuiTesting.h"

#include <KelvorTrevix/model/request/RequestTab.h>
#include <KelvorTrevix/ui/foundation/Foundation.h>
#include <KelvorTrevix/ui/foundation/Observe.h>
#include <KelvorTrevix/ui/shared/AuthEditor.h>
#include <KelvorTrevix/ui/shared/CodeTextView.h>
#include <KelvorTrevix/ui/shared/KeyValueEditor.h>
#include <KelvorTrevix/ui/shared/OnThisMacMark.h>
#include <KelvorTrevix/ui/shared/ThemeColors.h>
#include <KelvorTrevix/ui/shared/VariableCard.h>
#include <KelvorTrevix/ui/shared/VariableTextField.h>
#include <TrevixKit/model/Item.h>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTableView>
#include <QPaintEvent>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <QToolButton>

#include <filesystem>
#include <functional>
#include <fstream>
#include <sys/stat.h>

using namespace KelvorTrevix;
using namespace KelvorTrevix::ui;
using KelvorDesign::Shade;
using Testing::GuiTest;
using Testing::waitFor;
using TrevixKit::KeyValue;

namespace {

// The five fixtures add nothing to GuiTest. They split the tests into suites, so a GoogleTest
// filter such as SharedEditorsCode.* runs one editor's tests alone.
class SharedEditorsCode : public GuiTest {};
class SharedEditorsKeyValue : public GuiTest {};
class SharedEditorsAuth : public GuiTest {};
class SharedEditorsVariableField : public GuiTest {};
class SharedEditorsCard : public GuiTest {};

// The colour the layout gives the character at a UTF-16 position of a document; the text
// colour where no format applies.
QColor colourAt(QTextDocument* document, int position, const QPalette& palette)
{
    // A layout's format ranges count from the start of their own line, so the document position is
    // first turned into an offset in its block. In "a\nconst b = 1;" position 2 falls in the
    // second block, which starts at 2, so the offset looked up is 0.
    const QTextBlock block = document->findBlock(position);
    const int inBlock = position - block.position();
    QColor found = palette.color(QPalette::Text);
    // The loop doesn't stop at the first hit: where ranges overlap, the last one with a foreground
    // decides. These are the layout's additional formats, so a colour written into the document's
    // own character formats would not be seen here.
    for (const auto& range : block.layout()->formats()) {
        // The range is half open: start 1 with length 2 covers offsets 1 and 2. A range without a
        // foreground, such as one that only sets a font, is passed over, because foreground()
        // would hand back a default brush and its black would look like a real colour.
        if (inBlock >= range.start && inBlock < range.start + range.length && range.format.hasProperty(QTextFormat::ForegroundBrush))
            found = range.format.foreground().color();
    }
    // QColor compares the colour's spec along with its channels, so this result and the expected
    // colours are both brought to RGB before they meet in EXPECT_EQ.
    return found.toRgb();
}

// The colour expected of string text: three quarters green and one quarter text colour, channel by
// channel. A green channel of 0.8 over a black label gives 0.8 * 0.75 + 0 * 0.25 = 0.6. The tests
// compare for equality, so a change to the blend in the view has to be made here as well.
QColor stringColour(const QPalette& palette)
{
    const QColor green = shadeColor(Shade::green, palette);
    const QColor label = palette.color(QPalette::Text);
    return QColor::fromRgbF(green.redF() * 0.75f + label.redF() * 0.25f, green.greenF() * 0.75f + label.greenF() * 0.25f,
                            green.blueF() * 0.75f + label.blueF() * 0.25f)
        .toRgb();
}

// A collection "Store" whose folder "Users" sets a bearer auth over the request "List", and
// an active environment "Staging" with a host and a secret token.
struct EditorsWorld {
    // Declared before the tab, so it is destroyed after it: the tab pointer held here is let go
    // while the stage and its model still exist.
    Stage stage;
    std::shared_ptr<RequestTab> tab;

    // The environment and the collection are seeded before the calls that refer to them by id, and
    // the tab is read last, once the request has been opened and the stage has settled.
    EditorsWorld()
    {
        // After the key and the value come the description, the enabled flag and the type. The
        // token is thus an enabled variable without a description and of type "secret"; the host
        // has no type given.
        stage.seedEnvironment(TrevixKit::VariableEnvironment(
            "Staging", {KeyValue("host", "https://staging.example.com"), KeyValue("token", "s3cr3t-value", std::nullopt, true, "secret")},
            "env-staging", "environment"));
        TrevixKit::Item request("List", TrevixKit::Request("GET", "{{host}}/users"));
        // A fixed id in place of whatever the constructor gave, since openItem below asks for
        // exactly "item-list". The request gets no auth of its own, which is what lets the auth
        // editor show the folder's.
        request.id = "item-list";
        auto folder = TrevixKit::Item::folder("Users", {request});
        folder.id = "folder-users";
        TrevixKit::Auth bearer("bearer");
        // The value comes first and the parameter's name second: the reference {{token}} is stored
        // under "token", and it names the secret variable of the environment above.
        bearer.setValue("{{token}}", "token");
        folder.auth = bearer;
        TrevixKit::Collection collection("Store", {folder}, "col-store");
        stage.seed(collection);
        stage.model().setActiveEnvironmentID(std::string("env-staging"));
        stage.model().openItem("item-list", "col-store");
        stage.settle();
        // Neither step is checked for null, so the item must have been opened and selected by now;
        // a wrong id above would show up here as a crash and not as a failed expectation.
        tab = stage.model().selectedTab()->requestTab();
    }
};

} // namespace

TEST_F(SharedEditorsCode, LanguagesColourByTheirRules)
{
    Stage stage;
    // One text under one language, with the part of it whose colour is checked.
    struct Case {
        const char* name;
        CodeLanguage language;
        QString text;
        QString part;   // the first occurrence of this text is checked, at its first and last character
        Shade shade;
        // Entries that set this still have to name a shade, because aggregate initialization fills
        // the members in order; the loop then ignores that shade.
        bool string = false;   // the blended string colour instead of the shade
    };
    // Several entries hold two rules that claim the same text, to fix which one wins: a comment or
    // string over a keyword, a comment over a tag, and a variable over both strings and comments.
    // The attribute entry includes the space before the name, so the range is expected to begin at
    // that space.
    const std::vector<Case> cases {
        {"json key after string", CodeLanguage::json, QStringLiteral("{\"name\": \"Ada\"}"), QStringLiteral("\"name\""), Shade::accent},
        {"json string value", CodeLanguage::json, QStringLiteral("{\"name\": \"Ada\"}"), QStringLiteral("\"Ada\""), Shade::accent, true},
        {"json variable in a string", CodeLanguage::json, QStringLiteral("{\"a\": \"x{{name}}\"}"), QStringLiteral("{{name}}"), Shade::orange},
        {"json literal", CodeLanguage::json, QStringLiteral("[true, null]"), QStringLiteral("null"), Shade::purple},
        {"number with sign and exponent", CodeLanguage::json, QStringLiteral("[-1.5e+3]"), QStringLiteral("-1.5e+3"), Shade::blue},
        {"comment wins over keyword", CodeLanguage::javascript, QStringLiteral("// return now"), QStringLiteral("return"), Shade::secondary},
        {"string wins over keyword", CodeLanguage::javascript, QStringLiteral("const a = \"if\";"), QStringLiteral("\"if\""), Shade::accent, true},
        {"keyword", CodeLanguage::javascript, QStringLiteral("const a = 1;"), QStringLiteral("const"), Shade::pink},
        {"variable in a comment", CodeLanguage::javascript, QStringLiteral("/* {{id}} */"), QStringLiteral("{{id}}"), Shade::orange},
        {"tag", CodeLanguage::html, QStringLiteral("<a href=\"x\">"), QStringLiteral("<a"), Shade::blue},
        {"attribute with its space", CodeLanguage::html, QStringLiteral("<a href=\"x\">"), QStringLiteral(" href"), Shade::accent},
        {"attribute value", CodeLanguage::xml, QStringLiteral("<a href=\"x\">"), QStringLiteral("\"x\""), Shade::accent, true},
        {"markup comment", CodeLanguage::xml, QStringLiteral("<!-- <b> -->"), QStringLiteral("<b>"), Shade::secondary},
        {"plain still colours variables", CodeLanguage::plain, QStringLiteral("see {{host}}"), QStringLiteral("{{host}}"), Shade::orange},
        // After non-ASCII text the ranges are UTF-16 positions.
        {"after é", CodeLanguage::json, QStringLiteral("[\"é\", 12]"), QStringLiteral("12"), Shade::blue},
        {"after e and a combining accent", CodeLanguage::json, QStringLiteral("[\"e\u0301\", 12]"), QStringLiteral("12"), Shade::blue},
        {"after an emoji", CodeLanguage::json, QStringLiteral("[\"🚀\", 12]"), QStringLiteral("12"), Shade::blue},
    };
    // A fresh view for each case, so no colours or language carry over from the one before.
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        CodeTextView view;
        // The language is set before the text. No event loop pass follows, so the colours have to
        // be in place by the time setText returns, on a view that was never shown.
        view.setLanguage(each.language);
        view.setText(each.text.toStdString());
        const QPalette palette = QApplication::palette();
        const QColor expected = each.string ? stringColour(palette) : shadeColor(each.shade, palette).toRgb();
        // QString counts UTF-16 units, as the document does. In ["🚀", 12] the number starts at
        // unit 7, since the emoji takes two units, but at byte 9 of the UTF-8 text, where it takes
        // four. Ranges left in bytes would colour the wrong characters.
        const int at = each.text.indexOf(each.part);
        // Guards the table itself: a part that doesn't occur in its text would give -1 and a
        // meaningless position.
        ASSERT_GE(at, 0);
        EXPECT_EQ(colourAt(view.editor()->document(), at, palette), expected);
        // The last character as well as the first, so a range that is too short fails. For
        // [-1.5e+3] the part starts at 1 and is 7 long, so the exponent's last digit at 1 + 7 - 1
        // = 7 is checked.
        EXPECT_EQ(colourAt(view.editor()->document(), at + each.part.size() - 1, palette), expected);
    }

    // Digits right after a letter are no number.
    CodeTextView plain;
    // In "x2 = 3" the 2 at position 1 belongs to the name and keeps the text colour, while the 3
    // at position 5 stands alone and is a number.
    plain.setLanguage(CodeLanguage::javascript);
    plain.setText("x2 = 3");
    const QPalette palette = QApplication::palette();
    EXPECT_EQ(colourAt(plain.editor()->document(), 1, palette), palette.color(QPalette::Text).toRgb());
    EXPECT_EQ(colourAt(plain.editor()->document(), 5, palette), shadeColor(Shade::blue, palette).toRgb());
}

TEST_F(SharedEditorsCode, TokensReplaceTheRulesAndLongTextsStayPlain)
{
    Stage stage;
    const QPalette palette = QApplication::palette();
    using Formatter = KelvorJSON::JSONFormatter;
    // The formatter returns the laid-out text together with the ranges of its tokens, so the view
    // can be given both and needn't find the tokens again.
    const auto formatted = Formatter::format("{\"a\":\"{{name}}\"}", 2);
    ASSERT_TRUE(formatted);
    CodeTextView view;
    view.setLanguage(CodeLanguage::json);
    // Given before the text they describe. Under the language's own rules the {{name}} inside the
    // string would be orange, as the case "json variable in a string" shows, so the string colour
    // proves that the ranges took over.
    view.setTokens(formatted->tokens);
    view.setText(formatted->text);
    const QString text = QString::fromStdString(formatted->text);
    // With ranges given, a reference inside a string takes the string colour, not orange.
    EXPECT_EQ(colourAt(view.editor()->document(), text.indexOf("{{name}}"), palette), stringColour(palette));
    // A range past the end is skipped; the others are still coloured.
    auto tokens = formatted->tokens;
    // The added range starts at size - 1 and is 5 long, so it ends at size + 4, while the text set
    // below is only size + 1 long. It reaches 3 units past the end and must be dropped without
    // harming the ranges before it.
    tokens.push_back({{static_cast<std::size_t>(text.size()) - 1, 5}, Formatter::Token::number});
    view.setTokens(tokens);
    view.setText(formatted->text + " ");
    EXPECT_EQ(colourAt(view.editor()->document(), text.indexOf("\"a\""), palette), shadeColor(Shade::accent, palette).toRgb());

    // 399,999 units are coloured; from 400,000 on nothing is, off screen.
    for (const auto& [length, coloured] : std::vector<std::pair<int, bool>> {{CodeTextView::colourLimit, true}, {CodeTextView::colourLimit + 1, false}}) {
        SCOPED_TRACE(length);
        CodeTextView big;
        big.setLanguage(CodeLanguage::json);
        // Two characters in front, length - 3 spaces and one bracket behind make exactly the
        // wanted length. The text is ASCII, so bytes and UTF-16 units agree, which the assertion
        // below confirms before the colour is judged.
        big.setText("[1" + std::string(length - 3, ' ') + "]");
        ASSERT_EQ(QString::fromStdString(big.text()).size(), length);
        const QColor expected = coloured ? shadeColor(Shade::blue, palette).toRgb() : palette.color(QPalette::Text).toRgb();
        // Position 1 holds the digit 1, which is blue when coloured. This view is never shown, so
        // nothing can come from the colouring of lines on screen.
        EXPECT_EQ(colourAt(big.editor()->document(), 1, palette), expected);
    }
}

TEST_F(SharedEditorsCode, AboveTheLimitAnEditableViewColoursTheLinesOnScreenAndAKeyOnlyItsLine)
{
    Stage stage;
    const QPalette palette = QApplication::palette();
    const QColor blue = shadeColor(Shade::blue, palette).toRgb();
    const QColor plainColour = palette.color(QPalette::Text).toRgb();
    std::string text;
    // Stops at the first length above the limit. A line is 14 characters with its break, so the
    // document has tens of thousands of lines and a window of 300 pixels shows just the first few.
    while (text.size() <= static_cast<std::size_t>(CodeTextView::colourLimit))
        text += "{\"n\": 12345},\n";
    CodeTextView view;
    view.setLanguage(CodeLanguage::json);
    view.setText(text);
    view.resize(420, 300);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    QTextDocument* document = view.editor()->document();
    // In {"n": 12345}, the digits stand at offsets 6 to 10, so 7 is inside the number.
    const int number = 7;   // the number's place in each line
    // Waited for, not checked at once: above the limit the colours come with the lines on screen
    // and not from setText.
    ASSERT_TRUE(waitFor([&] { return colourAt(document, number, palette) == blue; }));
    // The text ends in a line break, so the last block is empty and the one before it,
    // blockCount() - 2 counting from 0, is the last with a number in it.
    const int far = document->findBlockByNumber(document->blockCount() - 2).position() + number;
    // The far line is off screen and must still be plain; otherwise the scrolling check further
    // down would prove nothing.
    EXPECT_EQ(colourAt(document, far, palette), plainColour);

    // A key colours its own line and walks no further.
    view.editor()->setFocus();
    // colouredBlocks() is a running count, so its value before the keys is taken off afterwards.
    const auto coloured = view.colouredBlocks();
    QTest::keyClicks(view.editor(), QStringLiteral("[1, "));
    QApplication::processEvents();
    // Four keys at no more than two blocks each, so 8 at most. A key that coloured the whole
    // document, or even the visible part again, would go far beyond that.
    EXPECT_LE(view.colouredBlocks() - coloured, 4u * 2u);
    // The caret is still at the start of the document, so the typed 1 lands at position 1, where a
    // quote of the key stood before.
    EXPECT_EQ(colourAt(document, 1, palette), blue);

    // Lines coming on screen are coloured as they come.
    view.editor()->verticalScrollBar()->setValue(view.editor()->verticalScrollBar()->maximum());
    // The four characters typed at the top pushed the far line along, hence far + 4.
    ASSERT_TRUE(waitFor([&] { return colourAt(document, far + 4, palette) == blue; }));

    // A view that only shows stays plain above the limit.
    CodeTextView shown;
    shown.setLanguage(CodeLanguage::json);
    // This is the one difference from the first view, which had the same text, language and size.
    shown.setEditable(false);
    shown.setText(text);
    shown.resize(420, 300);
    shown.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&shown));
    // A colour that must not appear can't be waited for, so pending events are run once to give it
    // its chance.
    QApplication::processEvents();
    EXPECT_EQ(colourAt(shown.editor()->document(), number, palette), plainColour);
}

TEST_F(SharedEditorsCode, TypingRecoloursWithoutUndoStepsAndReachesTheOwner)
{
    Stage stage;
    const QPalette palette = QApplication::palette();
    CodeTextView view;
    std::vector<std::string> written;
    // Connected before setText, so that a write-back of the model's own text would be recorded.
    view.onTextChanged = [&](const std::string& text) { written.push_back(text); };
    view.setLanguage(CodeLanguage::json);
    view.setText("[1]");
    EXPECT_TRUE(written.empty());   // the model's own text is not written back
    view.show();
    view.editor()->setFocus();
    QTextCursor cursor = view.editor()->textCursor();
    // Between the 1 and the bracket of "[1]", so typing 2 makes "[12]" and the new digit sits at
    // position 2.
    cursor.setPosition(2);
    view.editor()->setTextCursor(cursor);
    QTest::keyClicks(view.editor(), "2");
    // One keystroke gives one call, and the owner receives the whole text, not the change.
    ASSERT_EQ(written, std::vector<std::string> {"[12]"});
    EXPECT_EQ(colourAt(view.editor()->document(), 2, palette), shadeColor(Shade::blue, palette).toRgb());
    // One keystroke, one undo step: colouring adds none.
    EXPECT_EQ(view.editor()->document()->availableUndoSteps(), 1);

    // A block comment opened on one line colours the lines after it.
    CodeTextView script;
    script.setLanguage(CodeLanguage::javascript);
    script.setText("a\nconst b = 1;");
    EXPECT_EQ(colourAt(script.editor()->document(), 2, palette), shadeColor(Shade::pink, palette).toRgb());
    QTextCursor start(script.editor()->document());
    start.insertText("/* ");
    // A new cursor stands at the start of the document and has to be moved to the end before the
    // comment is closed there. Until that happens the opener has no end and colours nothing as a
    // comment.
    QTextCursor end(script.editor()->document());
    end.movePosition(QTextCursor::End);
    end.insertText(" */");
    QApplication::processEvents();   // the lines from the opener on are recoloured after the edit
    EXPECT_EQ(colourAt(script.editor()->document(), 5, palette), shadeColor(Shade::secondary, palette).toRgb());

    // Closing a comment below recolours the lines above it, where it opened.
    CodeTextView open;
    open.setLanguage(CodeLanguage::javascript);
    // The opener is never closed at first, so const at position 3 is still a keyword and pink.
    // After the closing mark on the third line, const at 3 and let at 9 both belong to the
    // comment: an edit can change the colours of lines above it.
    open.setText("/* const\nlet\nvar");
    EXPECT_EQ(colourAt(open.editor()->document(), 3, palette), shadeColor(Shade::pink, palette).toRgb());
    QTextCursor last(open.editor()->document());
    last.movePosition(QTextCursor::End);
    last.insertText(" */");
    QApplication::processEvents();
    EXPECT_EQ(colourAt(open.editor()->document(), 3, palette), shadeColor(Shade::secondary, palette).toRgb());
    EXPECT_EQ(colourAt(open.editor()->document(), 9, palette), shadeColor(Shade::secondary, palette).toRgb());
}

// Edits of texts beyond ASCII: the owner gets the document's own text in UTF-8 after each,
// wherever the edit falls against characters of two, three and four bytes and surrogate pairs.
TEST_F(SharedEditorsCode, EditsOfTextsBeyondAsciiReachTheOwnerAsTheDocumentHoldsThem)
{
    Stage stage;
    // The offsets count UTF-16 units of the document, while the owner receives UTF-8, so a case
    // states where an edit falls against characters of different byte lengths.
    struct Case {
        const char* name;
        const char* text;
        // Equal ends mean a plain insertion. In "é😀x" the é is unit 0, the emoji units 1 and 2,
        // and the x unit 3: 1 to 3 selects the whole emoji, 2 to 2 lies inside it and 2 to 3 takes
        // its second half.
        int from;
        int to;   // the selection replaced
        QString typed;
    };
    // Some cases leave half of a surrogate pair in the document, by splitting one, removing one
    // half or typing a lone half. Such a half can't be turned into UTF-8 by itself, so an update
    // that converts just the inserted piece must still agree with a conversion of the whole text.
    const std::vector<Case> cases = {
        {"before everything", "é😀x", 0, 0, QStringLiteral("a")},
        {"after a pair", "é😀x", 3, 3, QStringLiteral("ü")},
        {"removing a pair", "é😀x", 1, 3, QString()},
        {"a pair for a pair", "é😀x€", 1, 3, QString::fromUtf8("😺")},
        {"inside a pair", "é😀x", 2, 2, QStringLiteral("b")},
        {"half a pair removed", "é😀x", 2, 3, QString()},
        {"a line break removed", "ä\n😀\n€", 1, 2, QString()},
        {"a pair typed in ASCII", "{\"a\": \"\"}", 7, 7, QString::fromUtf8("😀")},
        {"a lone high surrogate typed", "ab😀", 1, 1, QString(QChar(0xd83d))},
        {"a lone low surrogate typed", "ab", 1, 1, QString(QChar(0xde00))},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        CodeTextView view;
        std::vector<std::string> written;
        view.onTextChanged = [&](const std::string& text) { written.push_back(text); };
        view.setText(each.text);
        // A cursor of its own on the document, so the view needs neither focus nor to be shown;
        // the change reaches it through the document.
        QTextCursor cursor(view.editor()->document());
        cursor.setPosition(each.from);
        cursor.setPosition(each.to, QTextCursor::KeepAnchor);
        // The selection goes first and the typed text takes its place. With an empty string this
        // is a plain removal.
        cursor.insertText(each.typed);
        // The expected value comes from the document and isn't spelled out in the table, so the
        // test doesn't fix how a lone surrogate is encoded, just that the owner and view.text()
        // agree with the document about it.
        const std::string now = view.editor()->document()->toPlainText().toStdString();
        // Stops here when nothing was written, because back() on an empty vector is undefined.
        ASSERT_FALSE(written.empty());
        EXPECT_EQ(written.back(), now);
        EXPECT_EQ(view.text(), now);
        // A second key after the first follows from the kept text too.
        QTextCursor end(view.editor()->document());
        end.movePosition(QTextCursor::End);
        end.insertText(QStringLiteral("z"));
        // An update that left the kept text slightly off could still pass the first check by luck;
        // the next edit builds on that text and would show the drift.
        EXPECT_EQ(written.back(), view.editor()->document()->toPlainText().toStdString());
    }
}

TEST_F(SharedEditorsCode, TypingInAColouredLineRepaintsThatLineAndAWrapMovesTheLinesBelow)
{
    Stage stage;
    const QPalette palette = QApplication::palette();
    CodeTextView view;
    view.setLanguage(CodeLanguage::json);
    std::string text = "[\n";
    for (int line = 0; line < 40; ++line)
        text += "  {\"key\": \"value\", \"n\": " + std::to_string(line) + "},\n";
    view.setText(text + "  {}\n]");
    view.resize(420, 300);
    view.show();
    QApplication::processEvents();

    // Records the area of each paint the viewport gets, to tell a repaint of one line from one of
    // the whole view.
    struct PaintSpy : QObject {
        std::vector<QRect> rects;
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::Paint)
                rects.push_back(static_cast<QPaintEvent*>(event)->rect());
            // False lets the event go on to the viewport, so it paints as usual and the spy merely
            // watches.
            return false;
        }
    } spy;
    // A QPlainTextEdit paints its text on the viewport inside it, so the filter has to sit there
    // and not on the editor.
    QWidget* viewport = view.editor()->viewport();
    viewport->installEventFilter(&spy);
    QTextDocument* document = view.editor()->document();
    // Block 0 is the opening bracket, so block 3 is the array's third row, with "n": 2.
    const QTextBlock third = document->findBlockByNumber(3);
    QTextCursor cursor(third);
    // One character into value, at column 12: the word starts at 11, after two spaces, the brace,
    // the key and the opening quote. The key then falls inside a string that is already coloured.
    cursor.setPosition(third.position() + third.text().indexOf("value") + 1);
    view.editor()->setFocus();
    view.editor()->setTextCursor(cursor);
    // Taking the focus and moving the caret cause repaints of their own. They are let through and
    // forgotten before the key is pressed, so what remains belongs to the keystroke.
    QApplication::processEvents();
    spy.rects.clear();
    QTest::keyClicks(view.editor(), "x");
    QApplication::processEvents();
    ASSERT_FALSE(spy.rects.empty());
    // A third of the viewport leaves room for the caret's line and its neighbours but not for a
    // full repaint.
    for (const QRect& rect : spy.rects)
        EXPECT_LT(rect.height(), viewport->height() / 3) << "a keystroke repainted the whole view";

    // Typing until the line wraps moves the lines below it down, coloured as before.
    const auto topOf = [&](int blockNumber) {
        // The caret's rectangle is in viewport coordinates, so the top of a line grows when the
        // line is pushed down.
        return view.editor()->cursorRect(QTextCursor(document->findBlockByNumber(blockNumber))).top();
    };
    const int fourth = topOf(4);
    // Sixty more characters can't fit beside the rest of the row in a window 420 pixels wide, so
    // the line has to wrap and take a second row on screen.
    QTest::keyClicks(view.editor(), QString(60, u'x'));
    QApplication::processEvents();
    EXPECT_GT(topOf(4), fourth);
    // Looks the block up again, because its text has changed, and finds the run of typed letters
    // inside the string value.
    const int typed = document->findBlockByNumber(3).position() + document->findBlockByNumber(3).text().indexOf("xxxx");
    EXPECT_EQ(colourAt(document, typed, palette), stringColour(palette));
    // Column 3 of a row is the opening quote of "key", so the line below must still have its key
    // colour after being moved.
    EXPECT_EQ(colourAt(document, document->findBlockByNumber(4).position() + 3, palette), shadeColor(Shade::accent, palette).toRgb());
}

// A key lays out, places the caret on and paints the caret's line: that line and those beside
// it (which the caret's repaint reaches) keep their shaped text, and no other line does, however
// the lines are split, joined, removed or replaced.
TEST_F(SharedEditorsCode, OnlyTheCaretsLineAndThoseBesideItKeepTheirShapedText)
{
    Stage stage;
    CodeTextView view;
    view.setLanguage(CodeLanguage::json);
    std::string text = "[\n";
    for (int line = 0; line < 30; ++line)
        text += "  {\"key\": \"value\", \"n\": " + std::to_string(line) + "},\n";
    view.setText(text + "  {}\n]");
    view.resize(420, 300);
    view.show();
    QPlainTextEdit* editor = view.editor();
    editor->setFocus();
    QTextDocument* document = editor->document();
    // Puts the editor's own caret at a column of a line, counted from 0. The block is looked up by
    // number at the time of the call, so the edits of earlier steps are taken into account.
    const auto caretAt = [&](int blockNumber, int column) {
        QTextCursor cursor(document->findBlockByNumber(blockNumber));
        cursor.setPosition(cursor.position() + column);
        editor->setTextCursor(cursor);
    };
    // A named action on the one shared editor.
    struct Step {
        const char* name;
        std::function<void()> act;
    };
    // The steps run in this order on the same document and build on one another, so the line
    // numbers in later steps refer to the text as the earlier ones left it. A block's length()
    // counts its line break, hence length() - 1 for the column at a line's end.
    const std::vector<Step> steps {
        {"caret on a middle line", [&] { caretAt(10, 4); }},
        {"a key", [&] { QTest::keyClicks(editor, "x"); }},
        {"caret on the first line", [&] { caretAt(0, 0); }},
        {"caret on the last line", [&] { caretAt(document->blockCount() - 1, 0); }},
        {"Return within a line", [&] { caretAt(12, 6); QTest::keyClick(editor, Qt::Key_Return); }},
        {"Return at a line's start", [&] { caretAt(15, 0); QTest::keyClick(editor, Qt::Key_Return); }},
        {"Return at a line's end", [&] { caretAt(18, int(document->findBlockByNumber(18).length()) - 1); QTest::keyClick(editor, Qt::Key_Return); }},
        {"Backspace joining two lines", [&] { caretAt(20, 0); QTest::keyClick(editor, Qt::Key_Backspace); }},
        {"Delete joining two lines", [&] { caretAt(8, int(document->findBlockByNumber(8).length()) - 1); QTest::keyClick(editor, Qt::Key_Delete); }},
        {"lines removed around the caret's lines", [&] {
             caretAt(5, 2);
             QTextCursor cursor = editor->textCursor();
             cursor.setPosition(document->findBlockByNumber(3).position());
             cursor.setPosition(document->findBlockByNumber(9).position(), QTextCursor::KeepAnchor);
             editor->setTextCursor(cursor);
             QTest::keyClick(editor, Qt::Key_Delete);
         }},
        {"lines pasted", [&] { caretAt(6, 3); editor->insertPlainText(QStringLiteral("a\nb\nc\nd\n")); }},
        {"the owner's new text", [&] { view.setText("{\n  \"a\": 1,\n  \"b\": 2\n}"); }},
        {"caret after the new text", [&] { caretAt(2, 3); }},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        step.act();
        QApplication::processEvents();
        // Read after the step, since most of the steps move the caret to another line.
        const int caret = editor->textCursor().blockNumber();
        // Goes over the whole document and checks both directions: the caret's line and its
        // neighbours must have the cache on, and a line left behind by an earlier step must have
        // it off again.
        for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
            const bool beside = std::abs(block.blockNumber() - caret) <= 1;
            EXPECT_EQ(block.layout()->cacheEnabled(), beside) << "line " << block.blockNumber() << ", caret on " << caret;
        }
    }
    // After all the splitting, joining and replacing, the text the view keeps for its owner must
    // still equal the document's.
    EXPECT_EQ(view.text(), document->toPlainText().toStdString());
}

TEST_F(SharedEditorsCode, SelectionSurvivesAReplacedTextOnlyWhenEditable)
{
    Stage stage;
    // The same steps for both kinds of view, with the flag itself as the expected outcome below.
    for (const bool editable : {true, false}) {
        SCOPED_TRACE(editable);
        CodeTextView view;
        view.setEditable(editable);
        view.setText("hello world");
        QTextCursor cursor = view.editor()->textCursor();
        // Selects 6 to 11, the word "world".
        cursor.setPosition(6);
        cursor.setPosition(11, QTextCursor::KeepAnchor);
        view.editor()->setTextCursor(cursor);
        view.setText("hello there, world");
        // Positions are what is kept, not words: in the new text 6 to 11 covers "there". In a view
        // that can't be edited the selection must not be there after the replacement.
        EXPECT_EQ(view.editor()->textCursor().selectionStart() == 6 && view.editor()->textCursor().selectionEnd() == 11, editable);
        // A shorter text than the selection's end does not restore it.
        view.setText("hi");
        EXPECT_FALSE(view.editor()->textCursor().hasSelection());
    }
    CodeTextView empty;
    empty.setPlaceholder(QStringLiteral("Describe this folder"));
    EXPECT_EQ(empty.editor()->placeholderText(), "Describe this folder");
}

TEST_F(SharedEditorsCode, CtrlFFindsInUtf16PositionsAndWraps)
{
    Stage stage;
    CodeTextView view;
    // Counted in UTF-16 units "needle" starts at 8: one for é, two for e with its accent, two for
    // the rocket and three spaces. In UTF-8 bytes it would be 12, so a find that mixed up the two
    // would select the wrong place.
    const QString text = QStringLiteral("é e\u0301 🚀 needle, and NEEDLE");
    view.setText(text.toStdString());
    view.resize(500, 300);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    view.editor()->setFocus();
    // The shortcut has to open the bar and move the focus into its field as well, since the typing
    // that follows goes there.
    QTest::keyClick(view.editor(), Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(view.findBar()->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), view.findBar()->field());
    QTest::keyClicks(view.findBar()->field(), "needle");
    // No wait is needed: a short text is searched as the keys arrive. The count of 2 shows that
    // the search ignores case, as the other match is "NEEDLE".
    EXPECT_EQ(view.editor()->textCursor().selectionStart(), text.indexOf("needle"));
    EXPECT_EQ(view.findBar()->countLabel()->text(), "1 of 2");
    QTest::keyClick(view.findBar()->field(), Qt::Key_Return);
    EXPECT_EQ(view.editor()->textCursor().selectionStart(), text.indexOf("NEEDLE"));
    QTest::keyClick(view.findBar()->field(), Qt::Key_Return);   // wraps to the first again
    EXPECT_EQ(view.editor()->textCursor().selectionStart(), text.indexOf("needle"));
    // Turns the search text into "needlex", which occurs nowhere.
    QTest::keyClicks(view.findBar()->field(), "x");
    EXPECT_EQ(view.findBar()->countLabel()->text(), "No matches");
    QTest::keyClick(view.findBar()->field(), Qt::Key_Escape);
    EXPECT_FALSE(view.findBar()->isVisible());
    EXPECT_EQ(view.editor()->toPlainText(), text);   // finding never edits
}

// An owner that takes the edits leaves the view's copy of a long text open where the keys go:
// the text it reads whole is still the document's, and a find after the keys searches the text
// as typed, not the one a search before them made searchable.
TEST_F(SharedEditorsCode, ALongTextTypedIntoIsReadAndSearchedAsTyped)
{
    // Above the limit the search runs on a worker, so the answers have to be waited for, unlike in
    // the test before.
    CodeTextView view;
    view.setEditable(true);
    view.resize(800, 500);
    view.show();
    // The é makes units and bytes differ from the first line on. The empty value's closing quote
    // is unit 7 but byte 8.
    std::string text = "{\"\u00e9\": \"\", \"rows\": [\n";
    // Each row adds 10 UTF-16 units and 12 bytes, as the rocket takes two units but four bytes.
    // The loop counts units, the measure colourLimit is in, and ends about 50,000 above it.
    for (int units = 0; units < CodeTextView::colourLimit + 50'000; units += 10)   // searched on a worker
        text += "\"row \U0001F680\",\n";
    text += "0]}";
    view.setText(text);
    int edits = 0;
    // This owner listens for the fact of an edit, without being handed the text, so nothing but
    // the calls to text() below asks for the whole of it.
    view.onEdited = [&] { ++edits; };
    CodeFindBar& find = *view.findBar();
    // A search counts as answered when the bar no longer reports one running; labels and selection
    // are read after that.
    const auto answered = [&] { return waitFor([&] { return !find.isSearching(); }); };
    view.showFind();
    // A first search that finds nothing, run before the typing. If its searchable text were used
    // again later, the "zq" typed into the document would stay unfound.
    QTest::keyClicks(find.field(), "zq");
    ASSERT_TRUE(answered());
    EXPECT_EQ(find.countLabel()->text(), "No matches");

    view.editor()->setFocus();
    QTextCursor cursor = view.editor()->textCursor();
    // Between the two quotes of the first value, in UTF-16 units.
    cursor.setPosition(7);   // in the empty value, after a character of two bytes
    view.editor()->setTextCursor(cursor);
    QTest::keyClicks(view.editor(), "zqx");
    QTest::keyClick(view.editor(), Qt::Key_Backspace);
    // A key event with no key code and just the text é, sent straight to the editor, as an input
    // method or another keyboard layout could produce it.
    QKeyEvent accent(QEvent::KeyPress, 0, Qt::NoModifier, QStringLiteral("\u00e9"));   // QTest's keys are ASCII only
    QApplication::sendEvent(view.editor(), &accent);
    // characterCount() includes the closing paragraph mark, so the end of the text is one less,
    // and two more go back over "]}". The next keys land right after the final 0, far from the
    // first edit.
    cursor.setPosition(view.editor()->document()->characterCount() - 3);   // elsewhere: the gap moves
    view.editor()->setTextCursor(cursor);
    QTest::keyClicks(view.editor(), "1,");
    // Three letters, one Backspace, one é and two more characters make 7 edits, each reported
    // once.
    EXPECT_EQ(edits, 7);
    std::string typed = text;
    // The expected text is built in bytes: size() - 2 is the place before "]}", and byte 8 is unit
    // 7 behind the two-byte é. The x doesn't appear, because Backspace took it away.
    typed.insert(typed.size() - 2, "1,");
    typed.insert(8, "zq\u00e9");
    EXPECT_EQ(view.textSize(), typed.size());
    // Compared inside EXPECT_TRUE, so a failure doesn't print two texts of several hundred
    // thousand characters.
    EXPECT_TRUE(view.text() == typed);
    EXPECT_TRUE(QString::fromStdString(view.text()) == view.editor()->toPlainText());

    find.field()->setFocus();
    // The field still holds "zq", so Return searches for the same words again, this time in the
    // changed document.
    QTest::keyClick(find.field(), Qt::Key_Return);
    ASSERT_TRUE(answered());
    EXPECT_EQ(find.countLabel()->text(), "1 of 1");
    // The match is selected in units of the document, at 7, and not at byte 8.
    EXPECT_EQ(view.editor()->textCursor().selectionStart(), 7);
}

TEST_F(SharedEditorsKeyValue, DraftRowBecomesARowWithoutLosingFocusOrCaret)
{
    EditorsWorld world;
    auto& tab = world.tab;
    // Of the four flags only the third is set. In these tests it goes with the Description column,
    // the first with file rows and the second with the Type column. The first function reads the
    // rows and the second takes the changed list whole.
    KeyValueEditor editor({QStringLiteral("Key"), QStringLiteral("Value"), false, false, true, false},
                          [&] { return tab->request->headers; },
                          [&](std::vector<KeyValue> rows) { tab->request.modify([&](auto& request) { request.headers = std::move(rows); }); });
    // The editor's own writes change the request too and so come back as a refresh while a field
    // is open. That round trip is what could cost the field its focus or caret, which the checks
    // below rule out.
    observe(&editor, tab->request.changed, [&] { editor.refresh(); });
    editor.resize(700, 300);
    editor.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
    auto* model = editor.model();
    ASSERT_EQ(model->rowCount(), 1);   // the draft row alone
    // Kept for the comparison after the first key, when the draft has turned into a real row and a
    // new draft has taken its place.
    const auto draft = model->draftID();

    const int keyColumn = model->columnOf(KeyValueEditor::Model::Column::key);
    editor.table()->setFocus();
    editor.table()->setCurrentIndex(model->index(0, keyColumn));
    editor.table()->edit(model->index(0, keyColumn));
    // Opening the cell puts the focus into the delegate's line edit, so the focus widget is the
    // field to type in.
    auto* field = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_TRUE(field);
    QTest::keyClick(field, Qt::Key_A);
    // The first keystroke appends a row with the draft's id; a new draft row follows.
    ASSERT_EQ(tab->request->headers.size(), 1u);
    EXPECT_EQ(tab->request->headers[0].key, "a");
    // Keeping the draft's id is what lets the open field go on belonging to the same row once it
    // is real.
    EXPECT_EQ(tab->request->headers[0].id, draft);
    EXPECT_TRUE(tab->request->headers[0].isEnabled);
    EXPECT_NE(model->draftID(), draft);
    // The written row and the new draft row.
    EXPECT_EQ(model->rowCount(), 2);
    // Typing goes on in the same field, the caret where it was; the model gets every keystroke.
    EXPECT_EQ(QApplication::focusWidget(), field);
    EXPECT_EQ(field->cursorPosition(), 1);
    // Settling after each letter lets the refresh run before the next one, and the same field must
    // still have the focus.
    for (const char* next : {"b", "c"}) {
        QTest::keyClicks(field, next);
        world.stage.settle();
        EXPECT_EQ(QApplication::focusWidget(), field);
    }
    // Still one row: the later letters change the row made by the first one and don't append
    // others.
    EXPECT_EQ(tab->request->headers.size(), 1u);
    EXPECT_EQ(tab->request->headers[0].key, "abc");
    EXPECT_EQ(field->cursorPosition(), 3);
    EXPECT_TRUE(tab->isDirty());

    // The description of the new draft row also makes a row, with empty key and value.
    const int descriptionColumn = model->columnOf(KeyValueEditor::Model::Column::description);
    // Row 1 is now the draft, below the header "abc".
    editor.table()->setCurrentIndex(model->index(1, descriptionColumn));
    editor.table()->edit(model->index(1, descriptionColumn));
    QTest::keyClicks(QApplication::focusWidget(), "why");
    ASSERT_EQ(tab->request->headers.size(), 2u);
    EXPECT_EQ(tab->request->headers[1].key, "");
    EXPECT_EQ(tab->request->headers[1].description, std::optional<std::string>("why"));
    // Emptying the description makes it absent, not empty.
    auto* description = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_TRUE(description);
    description->selectAll();
    QTest::keyClick(description, Qt::Key_Backspace);
    EXPECT_EQ(tab->request->headers[1].description, std::nullopt);
    EXPECT_EQ(tab->request->headers.size(), 2u);   // an emptied row stays

    // A change made elsewhere shows at once.
    tab->request.modify([](auto& request) { request.headers[0].value = "from elsewhere"; });
    world.stage.settle();
    EXPECT_EQ(model->index(0, model->columnOf(KeyValueEditor::Model::Column::value)).data().toString(), "from elsewhere");
}

// A cell edit that hands back the row as it is (a field opened and left, the same text put
// again, Text chosen for a text row) reaches nobody: the owner would mark the tab unsaved or
// record an undo step for it.
TEST_F(SharedEditorsKeyValue, AWriteThatChangesNothingReachesNobody)
{
    // "Café" with é as a single code point, the bytes C3 A9. Further down the same word is written
    // with a plain e and a combining accent.
    const std::string composed = "Caf\xC3\xA9";
    // A full row: description, enabled, type "text". Each of the no-change edits below hands back
    // one of these values.
    std::vector<KeyValue> rows {KeyValue("Accept", composed, std::string("why"), true, std::string("text"))};
    // Counts the calls to the owner, which is what the test is about; the rows alone couldn't show
    // a write of equal data.
    int writes = 0;
    KeyValueEditor editor({QStringLiteral("Key"), QStringLiteral("Value"), true, false, true, false}, [&] { return rows; },
                          [&](std::vector<KeyValue> written) {
                              ++writes;
                              rows = std::move(written);
                          });
    editor.resize(700, 300);
    editor.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
    auto* model = editor.model();
    const int key = model->columnOf(KeyValueEditor::Model::Column::key);
    const int value = model->columnOf(KeyValueEditor::Model::Column::value);
    const int description = model->columnOf(KeyValueEditor::Model::Column::description);
    const int enabled = model->columnOf(KeyValueEditor::Model::Column::enabled);

    for (const int column : {key, value, description}) {
        editor.table()->setFocus();
        editor.table()->setCurrentIndex(model->index(0, column));
        editor.table()->edit(model->index(0, column));
        auto* field = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_TRUE(field);
        field->clearFocus();   // left as it was: the delegate commits what it shows
        editor.table()->setFocus();
        QApplication::processEvents();
    }
    // The model reports success even though nothing is written: the value asked for is the one it
    // has.
    EXPECT_TRUE(model->setData(model->index(0, value), QString::fromStdString(composed), Qt::EditRole));
    EXPECT_TRUE(model->setData(model->index(0, enabled), Qt::Checked, Qt::CheckStateRole));
    model->setFile(0, false);
    EXPECT_EQ(writes, 0);

    // A real change still goes out, one write each.
    EXPECT_TRUE(model->setData(model->index(0, value), QStringLiteral("Cafe\u0301"), Qt::EditRole));
    EXPECT_EQ(writes, 1);
    EXPECT_EQ(rows[0].value, "Cafe\xCC\x81");
    EXPECT_TRUE(model->setData(model->index(0, enabled), Qt::Unchecked, Qt::CheckStateRole));
    EXPECT_EQ(writes, 2);
    EXPECT_FALSE(rows[0].isEnabled);
}

// The Type column is as wide as the picker that opens in it needs for its longest choice, in
// each language: in Italian the opened picker read "Predefi…".
TEST_F(SharedEditorsKeyValue, TheTypePickerShowsItsChoiceWholeInEachLanguage)
{
    for (const bool italian : {false, true}) {
        SCOPED_TRACE(italian ? "it" : "en");
        // Installed before the editor is built, so the column is measured with the words of that
        // language.
        installTranslations(italian ? QLocale(QLocale::Italian, QLocale::Italy) : QLocale(QLocale::English));
        std::vector<KeyValue> rows {KeyValue("host", "https://staging.example.test"), KeyValue("token", "abc123", std::nullopt, true, "secret")};
        KeyValueEditor editor({QStringLiteral("Variable"), QStringLiteral("Value"), false, true, false, false}, [&] { return rows; },
                              [&](std::vector<KeyValue> changed) { rows = std::move(changed); });
        editor.resize(700, 240);
        editor.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
        const int type = editor.model()->columnOf(KeyValueEditor::Model::Column::type);
        editor.table()->edit(editor.model()->index(0, type));
        QApplication::processEvents();
        // The delegate's picker is a child of the table's viewport, and it exists because edit()
        // has just opened it.
        auto* picker = editor.table()->viewport()->findChild<QComboBox*>();
        ASSERT_TRUE(picker);
        EXPECT_EQ(picker->currentText(), italian ? "Predefinito" : "Default");
        // sizeHint() is the width the picker wants for its choices; a cell narrower than that
        // would cut the text.
        EXPECT_GE(picker->width(), picker->sizeHint().width()) << "the picker cuts its choice";
    }
    // Translations belong to the whole application, so English is put back for later tests, which
    // compare English texts.
    installTranslations(QLocale(QLocale::English));
}

TEST_F(SharedEditorsKeyValue, SecretsMaskedDeleteByIdAndLongListsHaveOneField)
{
    EditorsWorld world;
    std::vector<KeyValue> rows {KeyValue("token", "abc123", std::nullopt, true, "secret"), KeyValue("plain", "1")};
    // The copy carries the id of the row it was made from, which matters for the removal further
    // down.
    rows.push_back(rows[1]);   // two rows sharing one id
    KeyValueEditor editor({QStringLiteral("Variable"), QStringLiteral("Value"), false, true, false, false}, [&] { return rows; },
                          [&](std::vector<KeyValue> changed) { rows = std::move(changed); });
    auto* model = editor.model();
    const int value = model->columnOf(KeyValueEditor::Model::Column::value);
    const int type = model->columnOf(KeyValueEditor::Model::Column::type);
    EXPECT_EQ(model->index(0, value).data().toString(), "••••••");
    // The mask must hold for screen readers as well, or the secret would be read aloud while
    // hidden on screen.
    EXPECT_EQ(model->index(0, value).data(Qt::AccessibleTextRole).toString(), "••••••");
    EXPECT_EQ(model->index(0, type).data().toString(), "Secret");
    EXPECT_EQ(model->index(1, type).data().toString(), "Default");
    // Revealing belongs to this editor and isn't stored in the row, which is why a second editor
    // on the same rows starts masked.
    model->toggleReveal(0);
    EXPECT_EQ(model->index(0, value).data().toString(), "abc123");
    // A new editor masks it again.
    KeyValueEditor again({QStringLiteral("Variable"), QStringLiteral("Value"), false, true, false, false}, [&] { return rows; },
                         [&](std::vector<KeyValue> changed) { rows = std::move(changed); });
    EXPECT_EQ(again.model()->index(0, value).data().toString(), "••••••");
    // The type picker is not editable on the draft row, and the checkbox there shows nothing.
    EXPECT_FALSE(model->flags(model->index(3, type)) & Qt::ItemIsEditable);
    // There are three rows, so index 3 above was the draft; row 1 is a real one and takes the new
    // type, by its stored name "secret" and not by the word shown.
    EXPECT_TRUE(model->setData(model->index(1, type), QStringLiteral("secret"), Qt::EditRole));
    EXPECT_EQ(rows[1].type, std::optional<std::string>("secret"));
    // Space on the checkbox switches the row off and on.
    editor.show();
    const int enabled = model->columnOf(KeyValueEditor::Model::Column::enabled);
    editor.table()->setFocus();
    editor.table()->setCurrentIndex(model->index(1, enabled));
    // Pressed twice, to go off and on again through the owner's rows.
    QTest::keyClick(editor.table(), Qt::Key_Space);
    EXPECT_FALSE(rows[1].isEnabled);
    QTest::keyClick(editor.table(), Qt::Key_Space);
    EXPECT_TRUE(rows[1].isEnabled);
    model->removeRow(1);
    // Rows are removed by id, so the copy made above goes together with row 1 and just the token
    // row is left.
    ASSERT_EQ(rows.size(), 1u);   // both rows with that id went
    EXPECT_EQ(rows[0].key, "token");

    // A thousand rows: typing into the last value reaches the model, with one field in all.
    std::vector<KeyValue> many;
    for (int index = 0; index < 1000; ++index)
        many.emplace_back("h" + std::to_string(index), "v");
    KeyValueEditor big({QStringLiteral("Key"), QStringLiteral("Value"), false, false, false, false}, [&] { return many; },
                       [&](std::vector<KeyValue> changed) { many = std::move(changed); });
    big.resize(600, 400);
    big.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&big));
    // The value column was asked of the first editor, which also has a Type column, so it must
    // have the same index in this layout.
    const QModelIndex last = big.model()->index(999, value);
    big.table()->scrollTo(last);
    big.table()->setCurrentIndex(last);
    big.table()->edit(last);
    auto* field = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_TRUE(field);
    // Moves the caret to the end and drops a selection. If the text were selected, typing would
    // replace it and give "xy" instead of "vxy".
    field->end(false);
    QTest::keyClicks(field, "xy");
    EXPECT_EQ(many[999].value, "vxy");
    EXPECT_EQ(many.size(), 1000u);
    // A field exists for the cell being edited and not for each cell, which would make two
    // thousand of them here.
    EXPECT_LE(big.table()->findChildren<QLineEdit*>().size(), 1);
}

TEST_F(SharedEditorsAuth, ShowsTheInheritedAuthAndWarnsOfATypedPassword)
{
    EditorsWorld world;
    auto& tab = world.tab;
    // forRequest returns a plain pointer, and the unique_ptr deletes the editor when the test
    // ends.
    std::unique_ptr<AuthEditor> editor(AuthEditor::forRequest(world.stage.model(), tab));
    editor->show();
    editor->activateWindow();
    // The window must be active before the typing below, as the focus checks depend on it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(editor.get()));
    EXPECT_EQ(editor->typePicker()->currentText(), "Inherit auth from parent");
    EXPECT_EQ(editor->caption()->text(), "The request uses the auth of its folder or collection.");
    ASSERT_TRUE(editor->inheritedLine());
    // The request has no auth, so the line names the kind and the folder where it was found: the
    // bearer auth set on "Users" by EditorsWorld.
    EXPECT_EQ(editor->inheritedLine()->text(), "This request uses Bearer Token from “Users”.");

    // Basic Auth: a typed password is saved as written and says so; a reference does not.
    editor->typePicker()->setCurrentIndex(2);
    // QComboBox emits activated for a user's choice and not for setCurrentIndex, so the signal is
    // sent by hand. In a request's editor index 0 is inherit, 2 is basic and 3 is bearer.
    Q_EMIT editor->typePicker()->activated(2);
    ASSERT_TRUE(tab->request->auth);
    EXPECT_EQ(tab->request->auth->type, "basic");
    EXPECT_EQ(editor->caption()->text(), "Sends the username and password in the Authorization header.");
    auto* password = editor->field("password");
    ASSERT_TRUE(password);
    EXPECT_EQ(password->field()->echoMode(), QLineEdit::Password);
    EXPECT_EQ(password->field()->objectName(), "auth.password");
    password->field()->setFocus();
    QTest::keyClicks(password->field(), "hunter2");
    EXPECT_EQ(tab->request->auth->value("password"), "hunter2");
    // Each letter changes the request. If the rows were rebuilt in answer, the focus or the caret,
    // at 7 after seven letters, would be lost.
    EXPECT_EQ(QApplication::focusWidget(), password->field());
    EXPECT_EQ(password->field()->cursorPosition(), 7);
    QLabel* note = editor->warning("password");
    ASSERT_TRUE(note);
    EXPECT_EQ(note->objectName(), "auth.password.written");
    EXPECT_EQ(note->text(), "Saved in the file as written. Use a secret variable, such as {{token}}.");
    // Asked relative to the editor, so the answer depends on the note's own visibility and not on
    // the window's state.
    EXPECT_TRUE(note->isVisibleTo(editor.get()));
    password->field()->clear();
    // Typed key by key, so the text passes through unfinished stages; the note is judged once the
    // reference is complete.
    QTest::keyClicks(password->field(), "{{password}}");
    EXPECT_FALSE(note->isVisibleTo(editor.get()));
    // The user name never warns.
    QTest::keyClicks(editor->field("username")->field(), "ada");
    // The user name has a note label too, but plain text in that field doesn't bring it up.
    EXPECT_FALSE(editor->warning("username")->isVisibleTo(editor.get()));
    // The eye reveals, then offers to hide.
    ASSERT_TRUE(password->revealButton());
    EXPECT_EQ(password->revealButton()->toolTip(), "Show");
    password->revealButton()->click();
    EXPECT_EQ(password->field()->echoMode(), QLineEdit::Normal);
    EXPECT_EQ(password->revealButton()->toolTip(), "Hide");

    // Bearer and back keeps the basic rows; inherit and back empties them.
    Q_EMIT editor->typePicker()->activated(3);
    EXPECT_EQ(tab->request->auth->type, "bearer");
    // The bearer token's field has no eye, unlike the password's.
    EXPECT_EQ(editor->field("token")->revealButton(), nullptr);
    Q_EMIT editor->typePicker()->activated(2);
    // The auth keeps the rows of a type when another one is chosen, so "ada" is back after a visit
    // to bearer.
    EXPECT_EQ(editor->field("username")->field()->text(), "ada");
    Q_EMIT editor->typePicker()->activated(0);
    // Inherit means that the request has no auth object at all. The kept rows go with it, which is
    // why choosing basic afterwards starts with an empty name.
    EXPECT_FALSE(tab->request->auth);
    EXPECT_EQ(editor->inheritedLine()->text(), "This request uses Bearer Token from “Users”.");
    Q_EMIT editor->typePicker()->activated(2);
    EXPECT_EQ(editor->field("username")->field()->text(), "");
}

TEST_F(SharedEditorsAuth, KeptTypesAndApiKeyPlacement)
{
    Stage stage;
    // A type the picker doesn't offer by itself. It has to be shown, and its parameters must
    // survive.
    std::optional<TrevixKit::Auth> auth = TrevixKit::Auth("oauth2");
    auth->setValue("abc", "accessToken");
    const auto kept = auth;
    // The false leaves out the inherit choice, so the indexes are one lower than in a request's
    // editor: 0 is No Auth, 1 basic, 3 API Key, and the kept type follows at 4.
    AuthEditor editor([&] { return auth; }, [&](std::optional<TrevixKit::Auth> changed) { auth = std::move(changed); }, false);
    EXPECT_EQ(editor.typePicker()->count(), 5);   // no inherit; the four kinds; the kept type
    EXPECT_EQ(editor.typePicker()->currentText(), "oauth2");
    EXPECT_EQ(editor.caption()->text(), "Kept from the import. KelvorTrevix doesn’t send this type yet.");
    Q_EMIT editor.typePicker()->activated(4);
    EXPECT_EQ(auth, kept);   // choosing it again writes nothing

    Q_EMIT editor.typePicker()->activated(3);   // API Key
    ASSERT_TRUE(editor.placementPicker());
    EXPECT_EQ(editor.placementPicker()->currentText(), "Header");
    // The picker shows "Header" as the default, while value("in") gives an empty string because no
    // such row exists yet. Showing a default must not change the auth.
    EXPECT_EQ(auth->value("in"), "");   // nothing stored until the user picks
    Q_EMIT editor.placementPicker()->activated(1);
    EXPECT_EQ(auth->value("in"), "query");
    // The placement was the last row added, so back() finds it, and it carries the type "string".
    EXPECT_EQ(auth->parameters.at("apikey").back().type, std::optional<std::string>("string"));
    EXPECT_EQ(auth->parameters.at("oauth2"), kept->parameters.at("oauth2"));   // the imported rows stay

    // Starts from no auth, where choosing "No Auth" must leave the optional empty and not store an
    // object meaning none.
    std::optional<TrevixKit::Auth> none;
    AuthEditor bare([&] { return none; }, [&](std::optional<TrevixKit::Auth> changed) { none = std::move(changed); }, false);
    EXPECT_EQ(bare.typePicker()->currentText(), "No Auth");
    EXPECT_EQ(bare.caption()->text(), "The request is sent without auth.");
    Q_EMIT bare.typePicker()->activated(0);   // "No Auth" again: still no auth at all
    EXPECT_FALSE(none);
    Q_EMIT bare.typePicker()->activated(1);
    EXPECT_EQ(none, TrevixKit::Auth("basic"));
}

TEST_F(SharedEditorsVariableField, ReferencesTakeAccentOrRedAtUtf16Positions)
{
    EditorsWorld world;
    const QPalette palette = QApplication::palette();
    // The prefixes are 0, 1, 2 and 2 units long but 0, 2, 3 and 4 bytes, so a mix-up of bytes and
    // units would show in all but the first.
    for (const QString& prefix : {QString(), QStringLiteral("é"), QStringLiteral("e\u0301"), QStringLiteral("🚀")}) {
        SCOPED_TRACE(prefix.toStdString());
        VariableTextField field;
        // The function says which collection the references are looked up in; the active
        // environment comes from the model.
        field.followVariables(world.stage.model(), [] { return std::optional<std::string>("col-store"); });
        const QString text = prefix + QStringLiteral("{{host}}/users/{{nobody}}");
        field.setText(text.toStdString());
        const int host = text.indexOf("{{host}}");
        const int nobody = text.indexOf("{{nobody}}");
        auto* document = field.document();
        EXPECT_EQ(colourAt(document, host, palette), shadeColor(Shade::accent, palette).toRgb());
        // {{host}} is 8 units long: host + 7 is its last brace and host + 8 the slash after it.
        // {{nobody}} has 10, hence + 9 below. It is red because neither the environment nor the
        // collection defines it.
        EXPECT_EQ(colourAt(document, host + 7, palette), shadeColor(Shade::accent, palette).toRgb());
        EXPECT_EQ(colourAt(document, host + 8, palette), palette.color(QPalette::Text).toRgb());   // "/users" stays plain
        EXPECT_EQ(colourAt(document, nobody, palette), shadeColor(Shade::red, palette).toRgb());
        EXPECT_EQ(colourAt(document, nobody + 9, palette), shadeColor(Shade::red, palette).toRgb());
        // Without a prefix position 0 is already part of the reference, so there is no plain text
        // to check.
        if (!prefix.isEmpty())
            EXPECT_EQ(colourAt(document, 0, palette), palette.color(QPalette::Text).toRgb());
        // Hover hits count the same units: the pointer over the "h" of host finds it.
        field.resize(600, field.height());
        field.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&field));
        QTextCursor at(document);
        // Skips the two braces, so the position is the h. The extra 2 pixels below put the pointer
        // inside that letter and not on the edge before it.
        at.setPosition(host + 2);
        const auto index = field.characterIndexAt(field.cursorRect(at).x() + 2);
        ASSERT_TRUE(index);
        EXPECT_EQ(*index, host + 2);
        EXPECT_FALSE(field.characterIndexAt(field.width() - 2));   // past the text's end
    }
}

TEST_F(SharedEditorsVariableField, ReturnSubmitsAndPasteMakesOneLine)
{
    EditorsWorld world;
    VariableTextField field;
    // Counts the submits. The two lists below tell a text change from a pasted command, so a case
    // can show that one happened without the other.
    int submits = 0;
    std::vector<std::string> written;
    std::vector<std::string> curls;
    field.onSubmit = [&] { ++submits; };
    field.onTextChanged = [&](const std::string& text) { written.push_back(text); };
    field.setText("{{host}}");
    EXPECT_TRUE(written.empty());
    field.show();
    field.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&field));
    field.setFocus();
    field.moveCursor(QTextCursor::End);
    // Return, Enter on the keypad and Return with Shift each submit once, making 3. With Ctrl the
    // count stays at 3 and no line break gets in.
    QTest::keyClick(&field, Qt::Key_Return);
    QTest::keyClick(&field, Qt::Key_Enter);
    QTest::keyClick(&field, Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(submits, 3);
    QTest::keyClick(&field, Qt::Key_Return, Qt::ControlModifier);   // the window's, never a line break
    EXPECT_EQ(submits, 3);
    EXPECT_EQ(field.toPlainText(), "{{host}}");
    EXPECT_EQ(field.document()->blockCount(), 1);
    EXPECT_TRUE(field.hasFocus());

    struct Case {
        const char* pasted;
        bool takesCurl;
        const char* text;                 // the field's text afterwards
        std::optional<const char*> curl;  // what the cURL action got
    };
    // Each break character becomes one space, so "\r\n" gives two, and the Unicode line separator
    // and next-line character count as breaks too. A command is recognized by "curl" and a space
    // after leading blanks, whatever its case; it is handed over trimmed, and the field stays
    // empty. A prompt sign in front or a tab after the word leaves it ordinary text.
    const std::vector<Case> cases {
        {"a\nb", false, "a b", std::nullopt},
        {"a\r\nb", false, "a  b", std::nullopt},
        {"a\u2028b\u0085c", false, "a b c", std::nullopt},
        {"  CURL -X POST http://127.0.0.1/x -d x \n", true, "", "CURL -X POST http://127.0.0.1/x -d x"},
        {"$ curl http://x", true, "$ curl http://x", std::nullopt},
        {"curl\thttp://x", true, "curl\thttp://x", std::nullopt},
        {"curl http://x\n", false, "curl http://x ", std::nullopt},   // no cURL action: pasted as text, on one line
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.pasted);
        field.setText("");
        written.clear();
        curls.clear();
        // The lambda is wrapped in std::function so that both arms of the conditional have a
        // common type. A null function stands for a field without a cURL action.
        field.onPasteCurl = each.takesCurl ? std::function<void(const std::string&)>([&](const std::string& command) { curls.push_back(command); })
                                           : nullptr;
        QApplication::clipboard()->setText(QString::fromUtf8(each.pasted));
        field.paste();
        EXPECT_EQ(field.toPlainText(), QString::fromUtf8(each.text));
        EXPECT_EQ(field.document()->blockCount(), 1);
        if (each.curl) {
            EXPECT_EQ(curls, std::vector<std::string> {*each.curl});
            // A paste that went to the cURL action must not also be reported as a text change.
            EXPECT_TRUE(written.empty());
        } else {
            EXPECT_TRUE(curls.empty());
            // One paste makes one report, already with the line breaks replaced.
            EXPECT_EQ(written, std::vector<std::string> {each.text});
        }
    }
}

TEST_F(SharedEditorsCard, RestingOnAReferenceOpensItsCardOnlyInTheActiveWindow)
{
    EditorsWorld world;
    QWidget window;
    auto* field = new VariableTextField(&window);
    field->followVariables(world.stage.model(), [] { return std::optional<std::string>("col-store"); });
    field->setText("{{host}}/users?token={{token}}&x={{nobody}}");
    field->setGeometry(10, 10, 560, field->height());
    window.resize(600, 80);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // Gives an x just inside the fourth character of a part, such as the o in {{host}}, so the
    // pointer is well within the reference and not on its border.
    const auto xOf = [&](const QString& part) {
        QTextCursor at(field->document());
        at.setPosition(field->toPlainText().indexOf(part) + 3);
        return field->cursorRect(at).x() + 1;
    };

    // Taken before the hover, so the time measured can't come out shorter than the real wait. The
    // 20 ms of slack below allow for a timer that fires a little early.
    const auto opened = std::chrono::steady_clock::now();
    field->hoverAt(xOf("{{host}}"));
    // No card right away: the pointer has to rest first.
    EXPECT_FALSE(field->shownCard());
    ASSERT_TRUE(waitFor([&] { return field->shownCard() != nullptr; }));
    EXPECT_GE(std::chrono::steady_clock::now() - opened, std::chrono::milliseconds(VariableTextField::hoverDelayMs - 20));
    ui::VariableCard* card = field->shownCard();
    EXPECT_TRUE(card->windowFlags() & Qt::ToolTip);
    ASSERT_TRUE(card->sourceBadge());
    EXPECT_EQ(card->sourceBadge()->text(), "Environment “Staging”");
    EXPECT_EQ(card->detailLabel()->text(), "https://staging.example.com");
    EXPECT_GE(card->width(), ui::VariableCard::minimumCardWidth);
    EXPECT_LE(card->width(), ui::VariableCard::maximumCardWidth);
    // Moving along the same reference keeps the card; plain text closes it at once.
    field->hoverAt(xOf("{{host}}") + 3);
    // The very same card object, not an equal one opened anew.
    EXPECT_EQ(field->shownCard(), card);
    field->hoverAt(xOf("/users"));
    EXPECT_FALSE(field->shownCard());

    // A secret: eight bullets and "Secret value, hidden"; the value is nowhere.
    field->hoverAt(xOf("{{token}}"));
    ASSERT_TRUE(waitFor([&] { return field->shownCard() != nullptr; }));
    card = field->shownCard();
    ASSERT_TRUE(card->maskLabel());
    EXPECT_EQ(card->maskLabel()->text(), "••••••••");
    EXPECT_EQ(card->detailLabel()->text(), "Secret value, hidden");
    // Goes through each label of the card, so the secret can't hide in one that has no accessor.
    // The accessible descriptions of card and field are checked too, as screen readers take their
    // text from there.
    for (const QLabel* label : card->findChildren<QLabel*>())
        EXPECT_FALSE(label->text().contains("s3cr3t")) << label->text().toStdString();
    EXPECT_FALSE(card->accessibleDescription().contains("s3cr3t"));
    EXPECT_FALSE(field->accessibleDescription().contains("s3cr3t"));
    EXPECT_TRUE(field->accessibleDescription().contains("token: Secret value, hidden (Environment “Staging”)"));
    EXPECT_TRUE(field->accessibleDescription().contains("nobody: Not defined"));

    // Straight onto another reference: swapped without a new wait.
    field->hoverAt(xOf("{{nobody}}"));
    QApplication::processEvents();
    // The name is part of the condition because the token's card may still be the one shown. The
    // pointer check comes first, as there may be no card for a moment during the swap.
    ASSERT_TRUE(waitFor([&] { return field->shownCard() && field->shownCard()->card().name == "nobody"; }, std::chrono::milliseconds(300)));
    EXPECT_EQ(field->shownCard()->detailLabel()->text(), "Not defined. Add it to the collection, the environment or Globals.");
    // A variable that isn't defined has no source to name.
    EXPECT_FALSE(field->shownCard()->sourceBadge());
    // Typing closes it.
    field->setFocus();
    QTest::keyClicks(field, "z");
    EXPECT_FALSE(field->shownCard());

    // In a window that is not the active one no card opens.
    QWidget other;
    other.resize(100, 100);
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    field->hoverAt(xOf("{{host}}"));
    // Waits past the hover delay with 150 ms to spare, since a card that must not open can be
    // ruled out only after it would have appeared.
    QTest::qWait(VariableTextField::hoverDelayMs + 150);
    EXPECT_FALSE(field->shownCard());
}

TEST_F(SharedEditorsCard, OnThisComputerMarkKeepsItsSize)
{
    Stage stage;
    OnThisMacMark mark;
    EXPECT_EQ(mark.text(), "On this computer");
    EXPECT_EQ(mark.objectName(), "onThisMac");
    EXPECT_EQ(mark.toolTip(), "A Collection v3 file has no place for this setting: it stays on this computer, and teammates don’t get it.");
    EXPECT_EQ(mark.sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
    // Room for the whole text plus at least 12 pixels. With a fixed horizontal policy and a
    // minimum equal to the hint, a layout can neither stretch the mark nor cut its text.
    EXPECT_GE(mark.sizeHint().width(), mark.fontMetrics().horizontalAdvance(mark.text()) + 12);
    EXPECT_EQ(mark.minimumSizeHint(), mark.sizeHint());
}

TEST_F(SharedEditorsCode, ColoursFollowASwitchToDark)
{
    EditorsWorld world;
    CodeTextView code;
    code.setLanguage(CodeLanguage::json);
    code.setText("{\"id\": 1}");
    VariableTextField field;
    field.followVariables(world.stage.model(), [] { return std::optional<std::string>("col-store"); });
    field.setText("{{host}}");
    // Kept for the checks before the switch and to restore the application's palette at the end;
    // later tests share the application.
    const QPalette light = QApplication::palette();
    ASSERT_EQ(colourAt(code.editor()->document(), 1, light), shadeColor(Shade::accent, light).toRgb());
    QApplication::setPalette(stagePalette(Appearance::dark));
    // Lets the palette change reach the widgets. Neither text is set again, so new colours can
    // come only from the switch itself.
    QApplication::processEvents();
    const QPalette dark = QApplication::palette();
    // If both palettes had the same accent, the two checks below would pass without any
    // recolouring.
    ASSERT_NE(shadeColor(Shade::accent, dark).toRgb(), shadeColor(Shade::accent, light).toRgb());
    EXPECT_EQ(colourAt(code.editor()->document(), 1, dark), shadeColor(Shade::accent, dark).toRgb());
    EXPECT_EQ(colourAt(field.document(), 0, dark), shadeColor(Shade::accent, dark).toRgb());
    QApplication::setPalette(light);
}

TEST_F(SharedEditorsKeyValue, FileRowsChooseTheirFileAndWarnWhenUnreadable)
{
    EditorsWorld world;
    Testing::TempFolder folder;
    const auto readable = folder.path() / "avatar.png";
    // The stream is a temporary and closes at the end of the statement, so the file is complete on
    // disk before the editor looks at it.
    std::ofstream(readable) << "png";
    std::vector<KeyValue> rows;
    KeyValueEditor editor({QStringLiteral("Key"), QStringLiteral("Value"), true, false, false, false}, [&] { return rows; },
                          [&](std::vector<KeyValue> changed) { rows = std::move(changed); });
    int asked = 0;
    // Stands in for the file dialog: it counts the calls and returns a path at once.
    editor.chooseFile = [&]() -> std::optional<std::string> {
        ++asked;
        return readable.string();
    };
    auto* model = editor.model();
    const int value = model->columnOf(KeyValueEditor::Model::Column::value);
    // "File" on the draft row makes a file row with empty key and value.
    model->setFile(0, true);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].type, std::optional<std::string>("file"));
    EXPECT_EQ(rows[0].key, "");
    EXPECT_EQ(model->rowCount(), 2);
    EXPECT_FALSE(model->flags(model->index(0, value)) & Qt::ItemIsEditable);   // the file button, not a field

    editor.resize(600, 200);
    editor.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
    // visualRect is in viewport coordinates, so the click goes to the viewport. The cell is not
    // editable, which leaves the click to the file button.
    const QRect cell = editor.table()->visualRect(model->index(0, value));
    QTest::mouseClick(editor.table()->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(asked, 1);
    ASSERT_TRUE(rows[0].src);
    EXPECT_EQ(*rows[0].src, readable.string());
    EXPECT_EQ(rows[0].key, "file");   // an empty key becomes "file"
    EXPECT_EQ(model->index(0, value).data(Qt::ToolTipRole).toString().toStdString(), readable.string());

    std::filesystem::remove(readable);
    // Nothing is refreshed after the removal, so the file has to be looked at when the tooltip is
    // asked for.
    EXPECT_EQ(model->index(0, value).data(Qt::ToolTipRole).toString(), "This file can’t be read. Choose it again.");
    // Nor can a FIFO in its place: the send refuses what isn't a regular file.
    ASSERT_EQ(::mkfifo(readable.c_str(), 0600), 0);
    EXPECT_EQ(model->index(0, value).data(Qt::ToolTipRole).toString(), "This file can’t be read. Choose it again.");
    std::filesystem::remove(readable);
    // "Text" drops the file again.
    model->setFile(0, false);
    EXPECT_EQ(rows[0].type, std::optional<std::string>("text"));
    EXPECT_FALSE(rows[0].src);
    // "Text" on the draft row writes nothing.
    model->setFile(1, false);
    EXPECT_EQ(rows.size(), 1u);

    // Rows that change while the file dialog is open: the file still goes to its own row.
    model->setFile(0, true);
    editor.chooseFile = [&]() -> std::optional<std::string> {
        // While the choice is being made a row goes in at the top, which moves the file row from
        // index 0 to 1. An editor that remembered the index would give the path to the new row;
        // the checks below expect it on rows[1] and no file on rows[0].
        rows.insert(rows.begin(), KeyValue("added", "meanwhile"));
        editor.refresh();
        return std::string("/tmp/chosen.txt");
    };
    QTest::mouseClick(editor.table()->viewport(), Qt::LeftButton, {}, cell.center());
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_FALSE(rows[0].src);
    EXPECT_EQ(rows[1].src, std::optional<std::string>("/tmp/chosen.txt"));
}
