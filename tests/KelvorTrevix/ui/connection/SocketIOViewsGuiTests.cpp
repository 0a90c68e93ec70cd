// The Socket.IO panes over a real AppModel on temporary folders and the npm socket.io server
// of tests/peers on loopback: Emit with an argument and an acknowledgement logs the request
// and the answer; a listed event switched off hides later arrivals, also when the server
// spells the name in another canonically equivalent form; the time-out's floor, the argument
// chips, and the handshake payload's warning.
#include "ConnectionEditing.h"

#include <KelvorTrevix/ui/connection/ProtocolPanes.h>
#include <KelvorTrevix/ui/connection/SocketIOViews.h>
#include <KelvorTrevix/ui/shared/CodeTextView.h>
#include <KelvorTrevix/ui/shared/FormatPicker.h>
#include <KelvorTrevix/ui/shared/OnThisMacMark.h>
#include <KelvorTrevix/ui/shared/ThemeColors.h>

#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <memory>

using namespace KelvorTrevix;
using namespace KelvorTrevix::ui;
using Testing::GuiTest;
using Testing::waitFor;
using TrevixKit::LogEntryKind;

namespace {

// The npm socket.io server of tests/peers on a free loopback port.
struct SocketIOPeer : Testing::NodePeer {
    SocketIOPeer()
        : NodePeer("socketio-server.js", "the socket.io server did not start")
    {
    }
    // Reads the inherited port at call time, so a peer must be constructed before the editing
    // stage that takes this string. The tests declare the two in that order, which also means the
    // peer is destroyed last.
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port) + "/"; }
};

// Opens the connection editor on one section of a Socket.IO connection and adds lookups in the
// session's log. The url may stay empty for tests that never connect, as in the handshake suite.
struct SocketIOEditing : Testing::ConnectionEditing {
    SocketIOEditing(ConnectionSection section, const std::string& url = {})
        : ConnectionEditing(TrevixKit::Connection::Kind::socketio, QSize(1000, 760), url, section)
    {
    }
    // Returns the entry after `skip` earlier matches, or null when there are too few. The counter
    // drops only on entries whose kind and label both match, because the && stops before `skip--`
    // otherwise. With skip 1 and the entries match, other, match, the first match lowers it to 0,
    // the other leaves it alone, and the third entry is returned. The pointer leads into the
    // session's own log, so use it before anything changes that log.
    const TrevixKit::LogEntry* find(LogEntryKind kind, TrevixKit::MessageLabel label, std::size_t skip = 0) const
    {
        for (const auto& entry : tab->session()->log().entries)
            if (entry.kind == kind && entry.label == label && skip-- == 0)
                return &entry;
        return nullptr;
    }
    // Adds one for each entry where kind and label both match. Labels compare by exact spelling,
    // not by canonical equivalence, so the two accented forms of one event name are counted apart;
    // the events test relies on this.
    int count(LogEntryKind kind, TrevixKit::MessageLabel label) const
    {
        int count = 0;
        for (const auto& entry : tab->session()->log().entries)
            count += entry.kind == kind && entry.label == label;
        return count;
    }
    // Emits `event` with one JSON argument, as the message editor would.
    void emit(const std::string& event, const std::string& json)
    {
        // Replaces the name and the whole argument list, so nothing from an earlier emit leaks in.
        // With the acknowledgement off, no answer is logged under an ack label and the tests can
        // count plain events. The method's name also needs Qt's `emit` keyword macro to be off in
        // this file.
        tab->editConnection([&](TrevixKit::Connection& c) {
            c.message.event = event;
            c.message.ack = false;
            c.message.args = {{TrevixKit::ConnectionMessage::Format::json, json, {}}};
        });
        // Sends through the model and not through a button, so it also works when the message
        // section is not the one shown.
        stage.model().sendConnectionMessage(tab);
    }
};

// Three empty fixtures, so that each pane gets a suite name of its own to filter by.
class SocketIOViewsMessage : public GuiTest {};
class SocketIOViewsEvents : public GuiTest {};
class SocketIOViewsHandshake : public GuiTest {};

TEST_F(SocketIOViewsMessage, EmitWithAnArgumentAndAnAckLogsTheRequestAndTheAnswer)
{
    SocketIOPeer peer;
    SocketIOEditing editing(ConnectionSection::message, peer.url());
    auto* editor = editing.editor->findChild<SocketIOMessageEditor*>();
    ASSERT_TRUE(editor);
    // A new connection starts with one JSON argument. This is an assertion that stops the test,
    // because the next line indexes the list.
    ASSERT_EQ(editor->chips().size(), 1u);
    EXPECT_EQ(editor->chips()[0]->text(), "Argument 1 \u00B7 JSON");
    EXPECT_FALSE(editor->removeButton()->isVisible()) << "one argument: no minus button";
    EXPECT_EQ(editor->countLabel()->text(), "1 argument");
    // Emit needs an open connection; the tooltip gives the reason and later changes to the action
    // itself.
    EXPECT_FALSE(editor->emitButton()->isEnabled());
    EXPECT_EQ(editor->emitButton()->toolTip(), "Connect first (Ctrl+Return)");

    // Narrow: the format picker becomes a menu on a line of its own; back again when wide.
    editor->setProperty("narrow", true);
    // The editor reacts to the property inside setProperty: no turn of the event loop lies between
    // the store and this check.
    EXPECT_FALSE(editor->formatPicker()->isSegmented());
    editor->setProperty("narrow", false);
    EXPECT_TRUE(editor->formatPicker()->isSegmented());

    // Selecting first makes the typed name replace whatever the field already holds.
    editor->eventField()->selectAll();
    QTest::keyClicks(editor->eventField(), "echo");
    editor->argumentView()->editor()->setFocus();
    QTest::keyClicks(editor->argumentView()->editor(), "{\"room\":\"orders\"}");
    QTest::mouseClick(editor->ackBox(), Qt::LeftButton);
    // The time-out field belongs to the acknowledgement and shows only while its box is checked.
    // Its default is 5, which the log detail checked below repeats.
    ASSERT_TRUE(waitFor([&] { return editor->ackTimeoutField()->isVisible(); }));
    EXPECT_EQ(editor->ackTimeoutField()->text(), "5");
    EXPECT_TRUE(editor->beautifyButton()->isEnabled());

    editing.connect();
    // Connecting goes on in the event loop, so the button's state is waited for and not read at
    // once.
    ASSERT_TRUE(waitFor([&] { return editor->emitButton()->isEnabled(); }));
    EXPECT_EQ(editor->emitButton()->toolTip(), "Emit the event (Ctrl+Return)");
    QTest::mouseClick(editor->emitButton(), Qt::LeftButton);
    // The answer is logged under an ack label and the request under an event label of the same
    // name, so the two cannot be taken for each other.
    ASSERT_TRUE(waitFor([&] { return editing.find(LogEntryKind::received, TrevixKit::MessageLabel::ack("echo")) != nullptr; }));
    // No wait is needed here: the answer has arrived, so the request that caused it is already in
    // the log.
    const auto* sent = editing.find(LogEntryKind::sent, TrevixKit::MessageLabel::event("echo"));
    ASSERT_TRUE(sent);
    EXPECT_NE(std::find(sent->details.begin(), sent->details.end(), "Ack requested \u00B7 5 s"), sent->details.end());
    EXPECT_EQ(TrevixKit::MessageLabel::ack("echo").title(), "Ack \u00B7 echo");
    // The result may be dereferenced because the wait above has already found this entry. "orders"
    // comes from the typed argument, which shows that the answer carries it back.
    EXPECT_NE(editing.find(LogEntryKind::received, TrevixKit::MessageLabel::ack("echo"))->text.find("orders"), std::string::npos);

    // A time-out of 0 is held at 0.1 s.
    editor->ackTimeoutField()->setFocus();
    // Without the selection the 0 would be added to the 5 that is there. Return then commits the
    // edit, and the field is rewritten to the value that was stored.
    editor->ackTimeoutField()->selectAll();
    QTest::keyClicks(editor->ackTimeoutField(), "0");
    QTest::keyClick(editor->ackTimeoutField(), Qt::Key_Return);
    EXPECT_DOUBLE_EQ(editing.tab->connection()->message.ackTimeout, 0.1);
    // The expected text goes through the locale, since the decimal sign may be a comma. Twelve
    // significant digits give a plain 0.1 without the rounding tail of a double.
    EXPECT_EQ(editor->ackTimeoutField()->text(), QLocale().toString(0.1, 'g', 12));

    // Arguments A, B, C with C selected: minus removes C and selects B.
    QTest::mouseClick(editor->addButton(), Qt::LeftButton);
    QTest::mouseClick(editor->addButton(), Qt::LeftButton);
    // Lets the chip row catch up with the two added arguments before it is counted.
    QApplication::processEvents();
    ASSERT_EQ(editor->chips().size(), 3u);
    // The selected argument is a zero-based index, and adding selects the newcomer: one argument
    // plus two makes three, so the index is 2.
    EXPECT_EQ(*editing.tab->argument, 2);
    EXPECT_EQ(editor->countLabel()->text(), "3 arguments");
    EXPECT_TRUE(editor->removeButton()->isVisible());
    QTest::mouseClick(editor->removeButton(), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(editor->chips().size(), 2u);
    // Removing the last chip would leave index 2 pointing past the end, so the selection falls
    // back to 1.
    EXPECT_EQ(*editing.tab->argument, 1);
    // Calls the method directly because the minus button hides once a single argument is left. The
    // higher index goes first, so that the second call still names an existing argument.
    editor->removeArgument(1);
    editor->removeArgument(0);
    QApplication::processEvents();
    EXPECT_TRUE(editor->chips().empty());
    EXPECT_TRUE(editor->emptyNote()->isVisible());
    EXPECT_EQ(editor->emptyNote()->text(), "No arguments: the event goes alone. Add one with +.");
    EXPECT_EQ(editor->countLabel()->text(), "0 arguments");
    EXPECT_FALSE(editor->beautifyButton()->isVisible());

    // A refused emit shows its reason until the message changes.
    editor->eventField()->clear();
    // QLineEdit sends textEdited only for edits by the user, not for clear(), so the signal is
    // raised by hand to store the empty name.
    editor->eventField()->textEdited({});
    EXPECT_EQ(editing.tab->connection()->message.event, "") << "an emptied name is stored, not absent";
    // The button stays clickable with an empty name; the refusal comes after the click and is
    // shown in the label.
    QTest::mouseClick(editor->emitButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return editor->problemLabel()->isVisible(); }));
    // Toggling the acknowledgement is just a convenient change to the message. It is enough to
    // take the old reason away, although the name is still empty.
    QTest::mouseClick(editor->ackBox(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return !editor->problemLabel()->isVisible(); }));
}

TEST_F(SocketIOViewsEvents, ASwitchedOffEventIsHiddenUnderEveryCanonicalSpelling)
{
    SocketIOPeer peer;
    SocketIOEditing editing(ConnectionSection::events, peer.url());
    auto* pane = editing.editor->findChild<SocketIOEventsView*>();
    ASSERT_TRUE(pane);
    EXPECT_EQ(pane->addField()->placeholderText(), "Add an event and press Return");
    // Unlisted events are shown by default; the "marker" step further down depends on it.
    EXPECT_TRUE(pane->allEventsBox()->isChecked());
    EXPECT_FALSE(pane->mark()->isVisible());
    for (const char* name : {"  echo ", "\u00e9cho", "e\u0301cho", "echo"}) {
        pane->addField()->setFocus();
        // Typed text that QTest cannot type key by key (accents) goes in as one edit.
        pane->addField()->setText(QString::fromUtf8(name));
        QTest::keyClick(pane->addField(), Qt::Key_Return);
        // The field empties after a refused name as well as after an added one.
        EXPECT_EQ(pane->addField()->text(), "");
    }
    ASSERT_EQ(editing.tab->connection()->events.size(), 2u) << "blank and equivalent names are not added twice";
    EXPECT_EQ(editing.tab->connection()->events[0].name, "echo");
    EXPECT_EQ(editing.tab->connection()->events[1].name, "\u00e9cho");
    editing.connect();

    // The label keeps the spelling the server used, so this finds entries by the decomposed form,
    // although the listed row holds the precomposed one.
    const auto decomposed = TrevixKit::MessageLabel::event("e\u0301cho");
    const auto echo = TrevixKit::MessageLabel::event("echo");
    // "say" makes the peer send back an event whose name is the argument, which is how the test
    // chooses the spelling that arrives.
    editing.emit("say", "\"e\u0301cho\"");
    ASSERT_TRUE(waitFor([&] { return editing.count(LogEntryKind::received, decomposed) == 1; }));
    editing.emit("echo", "1");
    ASSERT_TRUE(waitFor([&] { return editing.count(LogEntryKind::received, echo) == 1; }));
    auto* model = pane->eventsModel();
    // Reads the number shown in the received column. Row 0 is "echo" and row 1 the accented name,
    // until rows are removed.
    const auto countOf = [&](int row) { return model->data(model->index(row, SocketIOEventsModel::received), Qt::DisplayRole).toInt(); };
    // The table may follow the log a little later, so the counts are waited for even though the
    // entries are already there.
    ASSERT_TRUE(waitFor([&] { return countOf(0) == 1 && countOf(1) == 1; })) << "the decomposed name counts in the precomposed row";

    // Switched off: later arrivals are neither logged nor counted, under either spelling.
    ASSERT_TRUE(model->setData(model->index(1, SocketIOEventsModel::toggle), Qt::Unchecked, Qt::CheckStateRole));
    // Both listed events are off from here on, while unlisted ones still come through.
    ASSERT_TRUE(model->setData(model->index(0, SocketIOEventsModel::toggle), Qt::Unchecked, Qt::CheckStateRole));
    EXPECT_FALSE(editing.tab->connection()->events[1].isEnabled);
    editing.emit("say", "\"e\u0301cho\"");
    editing.emit("say", "\"\u00e9cho\"");
    editing.emit("echo", "2");
    // A hidden event leaves nothing to wait for. The marker is sent last and is unlisted, hence
    // shown; once it is logged, the three emits before it have had their turn and the counts below
    // mean something.
    editing.emit("say", "\"marker\"");
    ASSERT_TRUE(waitFor([&] { return editing.count(LogEntryKind::received, TrevixKit::MessageLabel::event("marker")) == 1; }));
    EXPECT_EQ(editing.count(LogEntryKind::received, decomposed), 1);
    // Zero although one decomposed entry is in the log, because labels compare by spelling. An
    // entry here would mean that the precomposed arrival slipped through.
    EXPECT_EQ(editing.count(LogEntryKind::received, TrevixKit::MessageLabel::event("\u00e9cho")), 0);
    EXPECT_EQ(editing.count(LogEntryKind::received, echo), 1);
    EXPECT_EQ(countOf(1), 1) << "the count keeps the entries already logged";

    // Unlisted events follow the check box, which stores a boolean.
    QTest::keyClicks(pane->addField(), "ping");
    // Adds a third row, switched on, so "ping" stays visible when unlisted events are hidden.
    QTest::keyClick(pane->addField(), Qt::Key_Return);
    QTest::mouseClick(pane->allEventsBox(), Qt::LeftButton);
    // `at` throws when the key is missing, so this also checks that the choice is written down and
    // not merely implied by absence.
    EXPECT_EQ(editing.tab->connection()->settings.at("allEvents"), TrevixKit::JSONValue(false));
    editing.emit("say", "\"other\"");
    editing.emit("say", "\"e\u0301cho\"");
    // Three cases in one go: "other" is unlisted, the accented name is listed but off, and "ping"
    // is listed and on. "ping" goes last and so serves as the marker for the two that must stay
    // hidden.
    editing.emit("say", "\"ping\"");
    ASSERT_TRUE(waitFor([&] { return editing.count(LogEntryKind::received, TrevixKit::MessageLabel::event("ping")) == 1; }));
    EXPECT_EQ(editing.count(LogEntryKind::received, TrevixKit::MessageLabel::event("other")), 0);
    EXPECT_EQ(editing.count(LogEntryKind::received, decomposed), 1);
    model->setData(model->index(1, SocketIOEventsModel::toggle), Qt::Checked, Qt::CheckStateRole);
    editing.emit("say", "\"e\u0301cho\"");
    // The count goes from 1 to 2: the arrivals hidden in the meantime are not brought back when
    // the event is switched on again.
    ASSERT_TRUE(waitFor([&] { return editing.count(LogEntryKind::received, decomposed) == 2; }));

    // Removing "echo" leaves two of three rows and moves the accented event from row 1 to row 0.
    // Its count of 2 must move with it, so counts belong to the name and not to the row number.
    model->remove(0);
    ASSERT_EQ(editing.tab->connection()->events.size(), 2u);
    EXPECT_EQ(model->rowCount(), 2);
    ASSERT_TRUE(waitFor([&] { return countOf(0) == 2; }));
}

TEST_F(SocketIOViewsHandshake, LiteralCredentialsWarn)
{
    // No url and no peer: the payload is judged while it is typed, without a connection.
    SocketIOEditing editing(ConnectionSection::auth);
    auto* payload = editing.editor->findChild<HandshakePayloadEditor*>();
    ASSERT_TRUE(payload);
    EXPECT_FALSE(payload->warning()->isVisible());
    EXPECT_FALSE(payload->mark()->isVisible());
    payload->textView()->editor()->setFocus();
    QTest::keyClicks(payload->textView()->editor(), "{\"token\":\"{{access_token}}\"}");
    EXPECT_EQ(editing.tab->connection()->handshakePayload, "{\"token\":\"{{access_token}}\"}");
    // Gives a warning that is shown late the chance to appear; without this turn the negative
    // check below could pass too early. A variable reference is not a literal credential.
    QApplication::processEvents();
    EXPECT_FALSE(payload->warning()->isVisible());
    // Replaces the whole payload, so the literal "abc" is the only value left to judge.
    payload->textView()->editor()->selectAll();
    QTest::keyClicks(payload->textView()->editor(), "{\"token\":\"abc\"}");
    ASSERT_TRUE(waitFor([&] { return payload->warning()->isVisible(); }));
    // Takes the last label inside the warning as its text. A label added after it would change
    // what this line reads.
    EXPECT_EQ(payload->warning()->findChildren<QLabel*>().back()->text(), "Saved in the file as written. Use a secret variable, such as {{token}}.");
}

// The rule above the handshake payload is drawn in the separator colour, not the text colour.
TEST_F(SocketIOViewsHandshake, TheDividerAboveThePayloadIsASeparator)
{
    SocketIOEditing editing(ConnectionSection::auth);
    // The divider is found by its object name, which must therefore stay as it is.
    auto* divider = editing.editor->findChild<QWidget*>(QStringLiteral("connection.handshakeDivider"));
    ASSERT_TRUE(divider);
    ASSERT_TRUE(divider->isVisible());
    const QImage image = divider->grab().toImage();
    ASSERT_FALSE(image.isNull());
    // The image is in device pixels, so the middle is taken from the image's width and not the
    // widget's. Row 0 is read because a thin line may have no second row.
    const QColor drawn = image.pixelColor(image.width() / 2, 0);
    // A faint line: nearer the surface than the text colour.
    const int text = divider->palette().color(QPalette::WindowText).lightness();
    const int surface = divider->palette().color(QPalette::Window).lightness();
    // Compares distances in lightness. With a surface of 255 and text of 0, a line drawn at 230 is
    // 25 from the surface and 230 from the text, and passes; one drawn in the text colour would be
    // 255 and 0, and fail.
    EXPECT_LT(std::abs(drawn.lightness() - surface), std::abs(drawn.lightness() - text)) << drawn.name().toStdString();
    // Below half opacity, a colour blended over the surface stays nearer to the surface than to
    // the pure line colour.
    EXPECT_LT(separatorColor(divider->palette()).alphaF(), 0.5);
}

} // namespace
