// The MQTT panes over a real AppModel on temporary folders and a real mosquitto broker on
// loopback: a topic added in the topics pane subscribes at once and stops deliveries when
// switched off; the message editor publishes at QoS 1 with MQTT 5 properties and tests each
// edit for Beautify; the settings rows hide the session expiry for 3.1.1; the auth and will
// panes show their warnings.
#include "ConnectionEditing.h"

#include <KelvorTrevix/model/connection/ConnectionEditorTexts.h>
#include <KelvorTrevix/ui/connection/MQTTViews.h>
#include <KelvorTrevix/ui/connection/ProtocolPanes.h>
#include <KelvorTrevix/ui/shared/AuthEditor.h>
#include <KelvorTrevix/ui/shared/CodeTextView.h>
#include <KelvorTrevix/ui/shared/FormatPicker.h>
#include <tests/support/MosquittoPeer.h>
#include <tests/support/PeerProcess.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>

#include <memory>

using namespace KelvorTrevix;
using namespace KelvorTrevix::ui;
using Testing::GuiTest;
using Testing::waitFor;
using TrevixKit::LogEntryKind;

namespace {

// The two broker tests ask this first and then branch themselves: a CI run fails, a run elsewhere
// is skipped. FAIL and GTEST_SKIP return from the function they stand in, so the branch has to be
// in the test body; moved into a helper, it would leave only the helper.
bool brokerMissing()
{
    return !KtTest::MosquittoPeer::available();
}

// A new MQTT tab of a stage's model, its editor shown on a section.
struct MQTTEditing : Testing::ConnectionEditing {
    // With a port the tab points at the broker on loopback. Without one it gets no address, which
    // is enough for the tests that only edit the model and never call connect().
    MQTTEditing(ConnectionSection section, std::optional<unsigned short> port = std::nullopt)
        : ConnectionEditing(TrevixKit::Connection::Kind::mqtt, QSize(1000, 760),
                            port ? "mqtt://127.0.0.1:" + std::to_string(*port) : std::string(), section)
    {
    }
    // Counts by walking the whole log at each call, so the number is what the log holds now. The
    // topic must match exactly, not as a filter, and an entry without a label is passed over.
    int received(const std::string& topic) const
    {
        int count = 0;
        for (const auto& entry : tab->session()->log().entries)
            if (entry.kind == LogEntryKind::received && entry.label && entry.label->name == topic)
                ++count;
        return count;
    }
    // Goes through the tab's own message: topic and text are overwritten and stay that way, while
    // QoS, retain and properties keep their values. Nothing here waits or reports a result, so
    // callers have to watch received() to learn that the message came back.
    void publish(const std::string& topic, const std::string& text)
    {
        tab->editConnection([&](TrevixKit::Connection& c) {
            c.message.topic = topic;
            c.message.text = text;
        });
        stage.model().sendConnectionMessage(tab);
    }
};

// The three fixtures add nothing to GuiTest; they only sort the tests into suites by pane, so that
// one suite can be run alone.
class MQTTViewsTopics : public GuiTest {};
class MQTTViewsMessage : public GuiTest {};
class MQTTViewsPanes : public GuiTest {};

TEST_F(MQTTViewsTopics, AnAddedTopicSubscribesAtOnceAndSwitchedOffStopsDeliveries)
{
    if (brokerMissing()) {
        if (KtTest::underCI())
            FAIL() << "mosquitto is needed (scripts/setup.sh)";
        GTEST_SKIP() << "mosquitto is missing";
    }
    KtTest::MosquittoPeer broker;
    // Declared after the broker and so destroyed before it: the tab and its session go while the
    // broker is still running.
    MQTTEditing editing(ConnectionSection::topics, broker.port());
    auto* pane = editing.editor->findChild<MQTTTopicsView*>();
    ASSERT_TRUE(pane);
    EXPECT_EQ(pane->addField()->placeholderText(), "Add a topic and press Return");
    // Starts from an empty list, so that the two filters typed below are rows 0 and 1. The row
    // numbers in the rest of the test rest on this.
    editing.tab->editConnection([](TrevixKit::Connection& c) { c.topics.clear(); });
    editing.connect();

    // The probe topic is delivered after anything published before it on the same connection.
    for (const char* filter : {"probe/#", "  sensors/#  "}) {
        // Return must empty the field each time, since keyClicks adds to what is already there.
        // The second filter is typed with spaces around it to show that adding trims them: "
        // sensors/#  " is stored as "sensors/#".
        pane->addField()->setFocus();
        QTest::keyClicks(pane->addField(), filter);
        QTest::keyClick(pane->addField(), Qt::Key_Return);
    }
    EXPECT_EQ(pane->addField()->text(), "");
    ASSERT_EQ(editing.tab->connection()->topics.size(), 2u);
    EXPECT_EQ(editing.tab->connection()->topics[1], (TrevixKit::MQTTTopic {"sensors/#", 0, true}));
    // The connection holds the new topics as soon as Return is pressed; the table's model is read
    // after a turn of the event loop.
    QApplication::processEvents();
    EXPECT_EQ(pane->topicsModel()->rowCount(), 2);

    // No reconnect: the subscription goes on the open connection.
    const auto openedAt = editing.tab->session()->openedAt();
    // The subscription may not be in force when the first message goes out, and a message
    // published too early is not delivered later. So each round publishes again and waits 300 ms.
    // The number received is therefore one or more, and the checks below compare with received()
    // instead of a fixed count.
    ASSERT_TRUE(waitFor([&] {
        editing.publish("sensors/line-1/temperature", "21.5");
        return waitFor([&] { return editing.received("sensors/line-1/temperature") > 0; }, std::chrono::milliseconds(300));
    }));
    EXPECT_EQ(editing.tab->session()->openedAt(), openedAt);
    auto* model = pane->topicsModel();
    // Reads the count as the table shows it, from the display role. Row 0 is probe/# and row 1 is
    // sensors/#.
    const auto countOf = [&](int row) { return model->data(model->index(row, MQTTTopicsModel::received), Qt::DisplayRole).toInt(); };
    ASSERT_TRUE(waitFor([&] { return countOf(1) == editing.received("sensors/line-1/temperature"); }));
    EXPECT_EQ(countOf(0), 0);
    // Taken while the topic is still on; the check after switching off compares with this number,
    // as the log keeps the earlier deliveries.
    const int before = editing.received("sensors/line-1/temperature");

    // Switched off: unsubscribed at once.
    ASSERT_TRUE(model->setData(model->index(1, MQTTTopicsModel::toggle), Qt::Unchecked, Qt::CheckStateRole));
    EXPECT_FALSE(editing.tab->connection()->topics[1].isEnabled);
    EXPECT_EQ(model->data(model->index(1, MQTTTopicsModel::toggle), Qt::CheckStateRole).toInt(), Qt::Unchecked);
    // The same publish and wait rounds on the topic that is still on, to show that the connection
    // goes on delivering after the other one is switched off.
    ASSERT_TRUE(waitFor([&] {
        editing.publish("probe/ready", "1");
        return waitFor([&] { return editing.received("probe/ready") > 0; }, std::chrono::milliseconds(300));
    }));
    // Order matters: the sensor message goes first and the probe after it. Once probe/after has
    // arrived, a sensor message that was still subscribed would have arrived too, so its absence
    // can be checked without a fixed pause.
    editing.publish("sensors/line-1/temperature", "22.0");
    editing.publish("probe/after", "1");
    ASSERT_TRUE(waitFor([&] { return editing.received("probe/after") > 0; }));
    EXPECT_EQ(editing.received("sensors/line-1/temperature"), before) << "a switched-off topic receives nothing";
    // The counts follow the log on the next turn of the event loop.
    const auto probes = [&] { return editing.received("probe/ready") + editing.received("probe/after"); };
    EXPECT_TRUE(waitFor([&] { return countOf(0) == probes(); })) << countOf(0) << " of " << probes();
    EXPECT_EQ(countOf(1), before) << "its count keeps what the log holds";

    // A filter with a problem shows it under its text and counts nothing.
    ASSERT_TRUE(model->setData(model->index(1, MQTTTopicsModel::filter), "sensors/#/x", Qt::EditRole));
    EXPECT_EQ(model->data(model->index(1, MQTTTopicsModel::filter), MQTTTopicsModel::problemRole).toString(),
              "# must be a whole level at the end, as in sensors/#.");
    EXPECT_EQ(countOf(1), 0);

    // Removing a row moves the rows below up; a late write to a gone row changes nothing.
    model->remove(0);
    ASSERT_EQ(editing.tab->connection()->topics.size(), 1u);
    EXPECT_EQ(editing.tab->connection()->topics[0].filter, "sensors/#/x");
    // One row is left, so row 3 is past the end. This is the write of an editor that outlives its
    // row, and it has to answer false.
    EXPECT_FALSE(model->setData(model->index(0, MQTTTopicsModel::qos).siblingAtRow(3), 2, Qt::EditRole));
}

// Fills in the message while disconnected, checks what the tab stored, then connects and checks
// the log entry of the publish. A failure before connect() thus points to the editor's fields and
// one after it to the sending.
TEST_F(MQTTViewsMessage, PublishesAtQoS1WithMQTT5Properties)
{
    if (brokerMissing()) {
        if (KtTest::underCI())
            FAIL() << "mosquitto is needed (scripts/setup.sh)";
        GTEST_SKIP() << "mosquitto is missing";
    }
    KtTest::MosquittoPeer broker;
    MQTTEditing editing(ConnectionSection::message, broker.port());
    auto* editor = editing.editor->findChild<MQTTMessageEditor*>();
    ASSERT_TRUE(editor);
    EXPECT_FALSE(editor->publishButton()->isEnabled());
    EXPECT_EQ(editor->publishButton()->toolTip(), "Connect first (Ctrl+Return)");
    EXPECT_FALSE(editor->propertiesBlock()->isVisible()) << "a message without properties opens with the block closed";
    EXPECT_EQ(editor->propertiesSwitch()->text(), "Show MQTT 5 Properties");

    QTest::keyClicks(editor->topicField(), "sensors/line-1/command");
    editor->qosPicker()->activated(1);
    QTest::mouseClick(editor->propertiesSwitch(), Qt::LeftButton);
    EXPECT_TRUE(editor->propertiesBlock()->isVisible());
    QTest::keyClicks(editor->propertyField("contentType"), "application/json");
    QTest::keyClicks(editor->propertyField("responseTopic"), "replies/line-1");
    editor->expiryField()->setFocus();
    // Return commits the field. A negative number is raised to 0 and not rejected, so the property
    // is then present with the value 0.
    QTest::keyClicks(editor->expiryField(), "-5");
    QTest::keyClick(editor->expiryField(), Qt::Key_Return);
    EXPECT_EQ(editing.tab->connection()->message.properties.messageExpiry, 0) << "a negative expiry is stored as 0";
    // Cleared first, as the typed digits would otherwise be added to the text left by the first
    // entry.
    editor->expiryField()->clear();
    QTest::keyClicks(editor->expiryField(), "60");
    QTest::keyClick(editor->expiryField(), Qt::Key_Return);
    editor->formatPicker()->onFormat(TrevixKit::ConnectionMessage::Format::json);
    editor->payload()->editor()->setFocus();
    QTest::keyClicks(editor->payload()->editor(), "{\"command\":\"pause\"}");
    // The payload {"command":"pause"} is 19 characters of ASCII, so 19 bytes. The label is updated
    // some time after the keys, hence the wait.
    ASSERT_TRUE(waitFor([&] { return editor->sizeLabel()->text() == "19 B"; })) << editor->sizeLabel()->text().toStdString();
    EXPECT_TRUE(editor->beautifyButton()->isVisible());
    EXPECT_TRUE(editor->beautifyButton()->isEnabled());

    const auto& message = editing.tab->connection()->message;
    EXPECT_EQ(message.topic, "sensors/line-1/command");
    EXPECT_EQ(message.qos, 1);
    EXPECT_EQ(message.properties.contentType, "application/json");
    EXPECT_EQ(message.properties.messageExpiry, 60);

    editing.connect();
    ASSERT_TRUE(waitFor([&] { return editor->publishButton()->isEnabled(); }));
    EXPECT_EQ(editor->publishButton()->toolTip(), "Publish the message (Ctrl+Return)");
    QTest::mouseClick(editor->publishButton(), Qt::LeftButton);
    // Looks the entry up anew at each call and gives the first one sent, or null while there is
    // none. The wait below has to succeed before the result is dereferenced.
    const auto sentEntry = [&]() -> const TrevixKit::LogEntry* {
        for (const auto& entry : editing.tab->session()->log().entries)
            if (entry.kind == LogEntryKind::sent)
                return &entry;
        return nullptr;
    };
    ASSERT_TRUE(waitFor([&] { return sentEntry() != nullptr; }));
    const auto& details = sentEntry()->details;
    for (const char* line : {"QoS 1", "Content type application/json", "Response topic replies/line-1", "Expires after 60 s"})
        EXPECT_NE(std::find(details.begin(), details.end(), line), details.end()) << line;

    // A refused publish shows its reason until the message changes.
    editor->topicField()->clear();
    // + is a wildcard for subscriptions and can't stand in a topic to publish to. The button stays
    // usable with such a topic; the refusal comes from the click and is kept in the tab's
    // messageProblem.
    QTest::keyClicks(editor->topicField(), "a/+");
    QTest::mouseClick(editor->publishButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return editor->problemLabel()->isVisible(); }));
    EXPECT_TRUE(editor->problemLabel()->text().contains("can\u2019t contain + or #"));
    // Retain has nothing to do with the wildcard, and the topic is still a/+. A change to another
    // part of the message is enough to clear the reason.
    QTest::mouseClick(editor->retainBox(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return !editor->problemLabel()->isVisible(); }));
    EXPECT_FALSE(editing.tab->messageProblem->has_value());

    // MQTT 3.1.1 has no properties: the switch and the block go, the values stay.
    editing.tab->editConnection([](TrevixKit::Connection& c) { c.setSetting(TrevixKit::JSONValue("3.1.1"), "version"); });
    QApplication::processEvents();
    EXPECT_FALSE(editor->propertiesSwitch()->isVisible());
    EXPECT_FALSE(editor->propertiesBlock()->isVisible());
    EXPECT_EQ(editing.tab->connection()->message.properties.contentType, "application/json");
}

// Open properties are as tall as their rows, whatever the room: no frame of their own cuts
// them (one 70 px tall showed two rows and a half; in a 140 px scroll area of their own the
// correlation data was cut through and the payload kept 90 px). In a wide composer they stand
// beside the payload, whole, and the payload takes the height; in a narrow one the rows above
// the payload scroll, and the payload stays in view below them.
TEST_F(MQTTViewsMessage, OpenPropertiesShowEveryRowWholeAndThePayloadKeepsItsRoom)
{
    MQTTEditing editing(ConnectionSection::message);
    auto* editor = editing.editor->findChild<MQTTMessageEditor*>();
    ASSERT_TRUE(editor);
    QTest::mouseClick(editor->propertiesSwitch(), Qt::LeftButton);
    // Starts at the parent, so a scroll area given to it is not its own answer. Null means that no
    // scroll area encloses the widget at any level up to the window.
    const auto nearestScroll = [](QWidget* widget) -> QScrollArea* {
        for (QWidget* up = widget->parentWidget(); up; up = up->parentWidget())
            if (auto* area = qobject_cast<QScrollArea*>(up))
                return area;
        return nullptr;
    };
    QWidget* block = editor->propertiesBlock();
    for (const int height : {1200, 760, 700}) {
        SCOPED_TRACE(height);
        editing.editor->resize(1000, height);
        QApplication::processEvents();
        // visibleRegion leaves out what the ancestors clip, so equal heights mean that nothing
        // cuts the block. The wait gives the layout time to settle after the resize.
        ASSERT_TRUE(waitFor([&] { return block->isVisible() && block->visibleRegion().boundingRect().height() == block->height(); }))
            << "the block shows " << block->visibleRegion().boundingRect().height() << " px of " << block->height();
        // A block squeezed by its layout would still be visible in full at its smaller height, so
        // its height is also held against the size hint.
        EXPECT_GE(block->height(), block->sizeHint().height()) << "the block is cut to " << block->height() << " px";
        EXPECT_FALSE(nearestScroll(block)) << "the properties scroll in a frame of their own";
        // Both rectangles are mapped into the editor's coordinates, as the two widgets may have
        // different parents. QRect::right() is the last pixel inside: a payload at 0 and 600 wide
        // ends at 599, and a block starting at 600 passes.
        const QRect payload(editor->payload()->mapTo(editor, QPoint()), editor->payload()->size());
        const QRect beside(block->mapTo(editor, QPoint()), block->size());
        EXPECT_LE(payload.right(), beside.left()) << "the properties stand beside the payload";
        // Allows 8 px of difference: beside a block 200 px high the payload must show at least
        // 192.
        EXPECT_GE(editor->payload()->visibleRegion().boundingRect().height(), block->height() - 8) << "the payload is squeezed";
    }
    // The same editor at 560 px wide, where the properties move into a scroll area. The lower
    // height checks that the payload still keeps 60 px when there is little room.
    for (const int height : {760, 460}) {
        SCOPED_TRACE("narrow " + std::to_string(height));
        editing.editor->resize(560, height);
        QApplication::processEvents();
        ASSERT_TRUE(waitFor([&] { return block->isVisible() && nearestScroll(block); })) << "narrow, the properties go above the payload";
        EXPECT_GE(block->height(), block->sizeHint().height()) << "the block is cut to " << block->height() << " px";
        QScrollArea* scroll = nearestScroll(block);
        EXPECT_FALSE(scroll->widget()->isAncestorOf(editor->payload())) << "the payload scrolls with the rows above it";
        EXPECT_GE(editor->payload()->visibleRegion().boundingRect().height(), 60) << "the payload is out of sight";
        // Scrolled to, each row reads whole.
        for (const char* name : {"contentType", "responseTopic", "correlationData", "messageExpiry"}) {
            SCOPED_TRACE(name);
            QLineEdit* field = editor->propertyField(name);
            ASSERT_TRUE(field);
            // A row needs its own height and 8 px above and below: a field of 30 px needs a
            // viewport of 46. With less, the row can't be shown with its margins and is passed
            // over.
            if (scroll->viewport()->height() < field->height() + 16)
                continue;
            scroll->ensureWidgetVisible(field, 0, 8);
            QApplication::processEvents();
            EXPECT_EQ(field->visibleRegion().boundingRect().height(), field->height());
        }
    }
}

// Beautify has two separate states: it is visible when the format is JSON and enabled when the
// text parses. The test moves each one while the other stays.
TEST_F(MQTTViewsMessage, BeautifyFollowsEachEditAndIndents)
{
    using Format = TrevixKit::ConnectionMessage::Format;
    MQTTEditing editing(ConnectionSection::message);
    auto* editor = editing.editor->findChild<MQTTMessageEditor*>();
    ASSERT_TRUE(editor);
    editor->formatPicker()->onFormat(Format::json);
    editor->payload()->editor()->setFocus();
    // Half an object doesn't parse, so the button shows but is disabled. The next keys complete it
    // to {"a":[1,2]}.
    QTest::keyClicks(editor->payload()->editor(), "{\"a\":");
    ASSERT_TRUE(waitFor([&] { return editor->beautifyButton()->isVisible() && !editor->beautifyButton()->isEnabled(); }));
    QTest::keyClicks(editor->payload()->editor(), "[1,2]}");
    ASSERT_TRUE(waitFor([&] { return editor->beautifyButton()->isEnabled(); }));

    // Plain text hides it; back on JSON it still knows the text parses.
    editor->formatPicker()->onFormat(Format::text);
    ASSERT_TRUE(waitFor([&] { return !editor->beautifyButton()->isVisible(); }));
    // The text was not edited between the two switches, so the button can't count on a keystroke
    // to be enabled again.
    editor->formatPicker()->onFormat(Format::json);
    ASSERT_TRUE(waitFor([&] { return editor->beautifyButton()->isVisible(); }));
    EXPECT_TRUE(editor->beautifyButton()->isEnabled());

    QTest::mouseClick(editor->beautifyButton(), Qt::LeftButton);
    // The tab's message has the indented text right after the click; the payload editor takes it
    // over from there, which is why only that check waits.
    EXPECT_EQ(editing.tab->connection()->message.text, beautified("{\"a\":[1,2]}").value_or(""));
    ASSERT_TRUE(waitFor([&] { return editor->payload()->text() == editing.tab->connection()->message.text; }));

    // A text changed from outside the editor is tested again.
    editing.tab->editConnection([](TrevixKit::Connection& c) { c.message.text = "[1,"; });
    ASSERT_TRUE(waitFor([&] { return !editor->beautifyButton()->isEnabled(); }));
}

// Walks one editor through three sections. Each pane is looked up after its section is set and the
// events have run.
TEST_F(MQTTViewsPanes, SettingsAuthAndWill)
{
    MQTTEditing editing(ConnectionSection::settings);
    auto* rows = editing.editor->findChild<MQTTSettingsRows*>();
    ASSERT_TRUE(rows);
    EXPECT_EQ(rows->rowTitles(), (QStringList {"MQTT version", "Client ID", "Clean start", "Session expires after", "Keep alive"}));
    auto* clientID = rows->findChild<QLineEdit*>("connection.setting.clientId");
    ASSERT_TRUE(clientID);
    EXPECT_EQ(clientID->text(), "trevix-{{$randomUUID}}") << "shown as text, not as placeholder";
    auto* version = rows->findChild<QComboBox*>("connection.setting.version");
    ASSERT_TRUE(version);
    // Setting a combo box's index from code doesn't emit activated, the signal of a user's choice,
    // so the test emits it with the index of 3.1.1.
    version->activated(1);
    EXPECT_EQ(editing.tab->connection()->settings.at("version"), TrevixKit::JSONValue("3.1.1"));
    QApplication::processEvents();
    EXPECT_EQ(rows->rowTitles(), (QStringList {"MQTT version", "Client ID", "Clean start", "Keep alive"}));
    auto* keepAlive = rows->findChild<QLineEdit*>("connection.setting.keepAlive");
    keepAlive->setFocus();
    // Selected first so that the keys replace the present value. As with the message expiry, -5 is
    // stored as 0.
    keepAlive->selectAll();
    QTest::keyClicks(keepAlive, "-5");
    QTest::keyClick(keepAlive, Qt::Key_Return);
    EXPECT_EQ(editing.tab->connection()->settings.at("keepAlive"), TrevixKit::JSONValue(0.0));

    editing.tab->section.set(ConnectionSection::auth);
    QApplication::processEvents();
    auto* auth = editing.editor->findChild<MQTTAuthView*>();
    ASSERT_TRUE(auth);
    EXPECT_FALSE(auth->passwordWarning()->isVisible());
    // A password that is only a variable reference gives no warning. Typing it with no user name
    // is already enough to create the auth, of type basic.
    QTest::keyClicks(auth->passwordField()->field(), "{{mqtt_password}}");
    EXPECT_FALSE(auth->passwordWarning()->isVisible());
    ASSERT_TRUE(editing.tab->connection()->auth);
    EXPECT_EQ(editing.tab->connection()->auth->type, "basic");
    // The field now holds {{mqtt_password}}x. A reference with literal text next to it counts as
    // written out, and the warning appears.
    QTest::keyClicks(auth->passwordField()->field(), "x");
    ASSERT_TRUE(waitFor([&] { return auth->passwordWarning()->isVisible(); }));
    // Reads the last label found under the warning, so a label added after the text would be read
    // instead of it.
    EXPECT_EQ(auth->passwordWarning()->findChildren<QLabel*>().back()->text(),
              "Saved in the file as written. Use a secret variable, such as {{mqtt_password}}.");
    auth->passwordField()->field()->clear();
    // QLineEdit::clear() emits textChanged but not textEdited, so the edit is signalled by hand.
    auth->passwordField()->field()->textEdited({});
    EXPECT_FALSE(editing.tab->connection()->auth) << "both fields empty: no auth";

    editing.tab->section.set(ConnectionSection::will);
    QApplication::processEvents();
    auto* will = editing.editor->findChild<MQTTWillView*>();
    ASSERT_TRUE(will);
    EXPECT_FALSE(will->problemLabel()->isVisible());
    // An untouched will has no problem; a payload without a topic makes it one.
    QTest::keyClicks(will->textField(), "offline");
    ASSERT_TRUE(waitFor([&] { return will->problemLabel()->isVisible(); }));
    EXPECT_TRUE(will->problemLabel()->text().endsWith("Enter a topic to publish to."));
    // The spaces don't count as a fault and are not removed on storing, unlike those of a filter
    // added in the topics pane.
    QTest::keyClicks(will->topicField(), " client/status ");
    ASSERT_TRUE(waitFor([&] { return !will->problemLabel()->isVisible(); }));
    EXPECT_EQ(editing.tab->connection()->will.topic, " client/status ") << "stored as typed";
}

} // namespace

namespace {

TEST_F(MQTTViewsPanes, TopicFilterPickerAndTheNarrowMessageEditor)
{
    MQTTEditing editing(ConnectionSection::message);
    editing.tab->editConnection([](TrevixKit::Connection& c) {
        // The picker's list comes from these five: the blank filter is dropped, the two b/# become
        // one entry although their QoS differs, the switched-off A/+ stays, and the result is
        // sorted behind "All topics".
        c.topics = {{"b/#", 0, true}, {"A/+", 0, false}, {"a/1", 0, true}, {"  ", 0, true}, {"b/#", 1, true}};
    });
    MQTTTopicFilterPicker picker(editing.stage.context(), editing.tab);
    QStringList items;
    for (int index = 0; index < picker.count(); ++index)
        items << picker.itemText(index);
    EXPECT_EQ(items, (QStringList {"All topics", "A/+", "a/1", "b/#"}));
    // Index 2 is a/1 in the sorted list, not the third topic of the connection. Index 0 removes
    // the filter, leaving no value instead of a text.
    picker.activated(2);
    EXPECT_EQ(*editing.tab->topicFilter, "a/1");
    picker.activated(0);
    EXPECT_FALSE(editing.tab->topicFilter->has_value());
    picker.setCompact(true);
    EXPECT_LE(picker.maximumWidth(), 130);

    auto* editor = editing.editor->findChild<MQTTMessageEditor*>();
    ASSERT_TRUE(editor);
    editing.tab->editConnection([](TrevixKit::Connection& c) { c.message.format = TrevixKit::ConnectionMessage::Format::binary; });
    QApplication::processEvents();
    EXPECT_EQ(editor->encodingPicker()->itemText(0), "Hexadecimal");
    // The narrow form is set through a property by name and takes effect after the events have
    // run. Labels get shorter, and the switch's tool tip carries the words its label drops.
    editor->setProperty("narrow", true);
    QApplication::processEvents();
    EXPECT_EQ(editor->encodingPicker()->itemText(0), "Hex");
    EXPECT_EQ(editor->propertiesSwitch()->text(), "Properties");
    EXPECT_EQ(editor->propertiesSwitch()->toolTip(), "Show the MQTT 5 properties");
    EXPECT_EQ(editor->payload()->editor()->placeholderText(), "48 65 6c 6c 6f");
}

} // namespace

namespace {

TEST_F(MQTTViewsPanes, EveryTopicRowHasAQoSPickerThatWritesItsChoice)
{
    MQTTEditing editing(ConnectionSection::topics);
    // The QoS of each topic equals its row number, so the loop below can compare the two directly.
    editing.tab->editConnection([](TrevixKit::Connection& c) { c.topics = {{"a/#", 0, true}, {"b/#", 1, true}, {"c/#", 2, false}}; });
    QApplication::processEvents();
    auto* pane = editing.editor->findChild<MQTTTopicsView*>();
    ASSERT_TRUE(pane);
    // Collected anew at each call, since adding and removing topics changes the set. Hidden
    // pickers are left out, and sorting by height on the screen makes the index equal to the row,
    // whatever order they were created in.
    const auto pickers = [&] {
        std::vector<QoSPicker*> shown;
        for (auto* picker : pane->findChildren<QoSPicker*>(QStringLiteral("connection.topic.qos")))
            if (picker->isVisible())
                shown.push_back(picker);
        std::ranges::sort(shown, {}, [](QoSPicker* picker) { return picker->mapToGlobal(QPoint()).y(); });
        return shown;
    };
    ASSERT_EQ(pickers().size(), 3u) << "a picker in every row, not only in the one being edited";
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ(pickers()[row]->qos(), row);

    // A choice from the keyboard is written at once.
    pickers()[0]->setFocus();
    // Moves the first picker from 0 to 1; the connection is read right after the key, with no
    // events run and no commit by Return.
    QTest::keyClick(pickers()[0], Qt::Key_Down);
    EXPECT_EQ(editing.tab->connection()->topics[0].qos, 1);

    // A topic added from the field gets its picker; one removed takes its picker along.
    pane->addField()->setFocus();
    QTest::keyClicks(pane->addField(), "d/#");
    QTest::keyClick(pane->addField(), Qt::Key_Return);
    QApplication::processEvents();
    // The new topic is the last row and starts at QoS 0.
    ASSERT_EQ(pickers().size(), 4u);
    EXPECT_EQ(pickers()[3]->qos(), 0);
    // Leaves b/#, c/# and d/#, and the pickers must drop from four to three with them.
    pane->topicsModel()->remove(0);
    QApplication::processEvents();
    ASSERT_EQ(pickers().size(), 3u);
    EXPECT_EQ(pickers()[0]->qos(), 1) << "the rows below moved up with their pickers' values";
}

} // namespace
