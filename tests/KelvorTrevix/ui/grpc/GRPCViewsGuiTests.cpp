// The gRPC sections of the connection editor over a real AppModel on temporary folders, the
// npm gRPC peer on loopback and the real protoc: a definition by reflection and from imported
// .proto files, the method picker and example message, unary responses with metadata,
// trailers and failures, a bidirectional stream ended by the user, and the settings rows.
#include "../support/GuiTesting.h"
#include "tests/grpc/GRPCTestPeer.h"

#include <KelvorTrevix/model/connection/ConnectionTab.h>
#include <KelvorTrevix/ui/connection/ConnectionEditor.h>
#include <KelvorTrevix/ui/grpc/GRPCViews.h>
#include <KelvorTrevix/ui/shared/CodeTextView.h>
#include <KelvorTrevix/ui/shared/FormatPicker.h>
#include <KelvorTrevix/ui/shared/ScriptsEditor.h>
#include <KelvorTrevix/ui/shared/SectionTabBar.h>
#include <TrevixKit/model/ConnectionSettings.h>
#include <TrevixKit/model/Event.h>

#include <QAbstractButton>
#include <QFontInfo>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>

using namespace KelvorTrevix;
using namespace KelvorTrevix::ui;
using Testing::GuiTest;
using Testing::waitFor;
namespace fs = std::filesystem;

namespace {

// Answers every open panel with the files a test put in.
class ChosenFiles : public Panels {
public:
    // Empty until a test fills it, which has to happen before the click that opens the panel.
    std::vector<fs::path> next;
    // Answers at once and ignores the request. The list is copied out, not moved, so another open
    // gets the same files until a test changes them.
    KelvorPlatform::Task<std::vector<fs::path>> open(OpenPanelRequest) override { co_return next; }
};

// A new gRPC tab of a stage's model in a shown connection editor.
struct Editing {
    // The members are destroyed from the last to the first: the editor goes before the tab and the
    // stage it was built from, and the panels outlast the model that uses them.
    std::shared_ptr<ChosenFiles> panels = std::make_shared<ChosenFiles>();
    std::unique_ptr<Stage> stage;
    std::shared_ptr<ConnectionTab> tab;
    std::unique_ptr<ConnectionEditor> editor;

    // Builds the stage, the tab and the editor in the order they depend on each other, and shows
    // the editor so that clicks and focus work as for a user.
    Editing()
    {
        stage = std::make_unique<Stage>();
        // Set before the first call to model(), so that the model's services already have the
        // test's panels. The lambda keeps a pointer to this object, so an Editing must stay where
        // it was built.
        stage->tweak = [this](AppModel::Services& services) { services.panels = panels; };
        stage->model().newConnectionTab(TrevixKit::Connection::Kind::grpc);
        tab = stage->model().selectedTab()->connectionTab();
        editor = std::make_unique<ConnectionEditor>(stage->context(), tab);
        stage->context().window = editor.get();
        editor->resize(1100, 800);
        editor->show();
        QApplication::processEvents();
    }
    void setAddress(const std::string& address)
    {
        tab->editConnection([&](TrevixKit::Connection& c) { c.url.setRaw(address); });
    }
    // Runs the event loop twice, so that work queued during the first round is also done before
    // the caller looks for the new section's widgets.
    void showSection(ConnectionSection section)
    {
        tab->section.set(section);
        QApplication::processEvents();
        QApplication::processEvents();
    }
    // With no name given, Qt matches any child of the type, which is enough for views that occur
    // once. Hidden widgets are found too, and null means there is none.
    template<class T>
    T* find(const QString& name = {}) const
    {
        return editor->findChild<T*>(name);
    }
    QString text(const QString& name) const
    {
        auto* label = find<QLabel>(name);
        return label ? label->text() : QStringLiteral("<none>");
    }
    // Asks whether the widget would show if the editor did, so a hidden box between the two counts
    // as hidden, and the state of the editor's own window plays no part.
    bool has(const QString& name) const
    {
        auto* widget = editor->findChild<QWidget*>(name);
        return widget && widget->isVisibleTo(editor.get());
    }
    GRPCMessageEditor* messageEditor() const { return find<GRPCMessageEditor>(); }
    // Picks a method by the item's data, such as "peer.Echo/Say", so the definition has to be
    // loaded first. A tag that isn't listed ends only this helper, with a recorded failure.
    void chooseMethod(const QString& tag)
    {
        auto* picker = messageEditor()->methodPicker();
        const int index = picker->findData(tag);
        ASSERT_GE(index, 0) << tag.toStdString();
        picker->setCurrentIndex(index);
        // QComboBox emits activated only for a choice made by the user, not for setCurrentIndex,
        // so the signal is sent by hand.
        Q_EMIT picker->activated(index);
        QApplication::processEvents();
    }
    // Runs the load to its end and returns whether it ended within 30 seconds, not whether it
    // succeeded: the outcome is ignored. The test with a broken .proto file relies on this and
    // looks at the shown problem instead.
    bool load()
    {
        bool done = false;
        KelvorPlatform::spawn(stage->model().executor(), stage->model().loadGRPCDefinition(tab, true),
                              [&](KelvorPlatform::Outcome<bool>) { done = true; });
        return waitFor([&] { return done; }, std::chrono::seconds(30));
    }
    // The same button makes a unary call and starts a stream, depending on the method chosen.
    void invoke() { QTest::mouseClick(editor->actionButton(), Qt::LeftButton); }
};

bool peersAvailable() { return KtTest::GRPCPeer::available() && KtTest::programExists("protoc"); }

class GRPCViews : public GuiTest {
protected:
    // Runs before each test here, including those that need no peer. Missing tools fail the run
    // under CI, where a skip could go unnoticed, and skip the test elsewhere. After either one
    // GoogleTest does not run the test's body.
    void SetUp() override
    {
        if (!peersAvailable()) {
            if (KtTest::underCI())
                FAIL() << "node, openssl, protoc and the npm gRPC packages are needed (scripts/setup.sh)";
            GTEST_SKIP() << "the gRPC peer or protoc is missing";
        }
    }
};

std::string peerProtoText()
{
    // Read from the source tree. A file that can't be opened gives an empty string, not an error.
    std::ifstream in(fs::path(KT_SOURCE_DIR) / "tests/fixtures/proto/grpc/peer.proto");
    return std::string(std::istreambuf_iterator<char>(in), {});
}

} // namespace

TEST_F(GRPCViews, ReflectionLoadsTheServicesAndAUnaryCallShowsItsResponse)
{
    KtTest::GRPCPeer peer("both", KtTest::GRPCPeer::Security::plain);
    Editing editing;
    editing.showSection(ConnectionSection::definition);
    auto* view = editing.find<GRPCDefinitionView>();
    ASSERT_TRUE(view);
    // A new connection lists no .proto files, so the view starts with server reflection.
    EXPECT_FALSE(view->usesProtoFiles());
    EXPECT_TRUE(waitFor([&] { return editing.editor->findChild<QLabel*>() && editing.has(QStringLiteral("grpc.refresh")); }));
    const auto labels = editing.editor->findChildren<QLabel*>();
    EXPECT_TRUE(std::any_of(labels.begin(), labels.end(), [](QLabel* l) { return l->text() == "No services yet"; }));

    editing.setAddress(peer.address(false));
    QTest::mouseClick(editing.find<QPushButton>(QStringLiteral("grpc.refresh")), Qt::LeftButton);
    // The tab gets the definition first and the view follows at a later turn of the loop, hence
    // two waits. The long one covers the network.
    ASSERT_TRUE(waitFor([&] { return editing.tab->definition.get().has_value(); }, std::chrono::seconds(30)));
    ASSERT_TRUE(waitFor([&] { return editing.text(QStringLiteral("grpc.servicesTitle")) == "1 service"; }));
    // Only the start is compared, because the rest of the line is not fixed by this test.
    EXPECT_TRUE(editing.text(QStringLiteral("grpc.loadedLine")).startsWith("\u00B7 reflection v1 \u00B7 "));
    auto* services = editing.find<QWidget>(QStringLiteral("grpc.services"));
    ASSERT_TRUE(services);
    // Collects the labels in child order, the service's name and then its methods. The exact list
    // also shows that nothing else is offered.
    QStringList serviceTexts;
    for (auto* label : services->findChildren<QLabel*>())
        serviceTexts << label->text();
    EXPECT_EQ(serviceTexts, (QStringList {"peer.Echo", "Say, Repeat, Collect, Chat, Fail, Slow, Garbage, Big"}))
        << "the reflection service is not listed";

    // The message editor: pick a unary method, fill the example, invoke.
    editing.showSection(ConnectionSection::message);
    auto* editor = editing.messageEditor();
    ASSERT_TRUE(editor);
    ASSERT_TRUE(waitFor([&] { return editor->methodPicker()->isVisibleTo(editing.editor.get()); }));
    EXPECT_EQ(editor->methodPicker()->currentText(), "Choose a method");
    EXPECT_FALSE(editor->exampleButton()->isEnabled());
    EXPECT_FALSE(editor->callKindBadge()->isVisibleTo(editing.editor.get()));
    editing.chooseMethod("peer.Echo/Say");
    // The picked tag is stored as two fields, split at the slash: peer.Echo/Say gives the service
    // peer.Echo and the method Say.
    EXPECT_EQ(editing.tab->connection()->service, "peer.Echo");
    EXPECT_EQ(editing.tab->connection()->method, "Say");
    ASSERT_TRUE(waitFor([&] { return editor->callKindBadge()->isVisibleTo(editing.editor.get()); }));
    EXPECT_EQ(editor->callKindBadge()->text(), "Unary");
    EXPECT_FALSE(editor->sendButton()->isVisibleTo(editing.editor.get())) << "no stream controls for a unary call";
    ASSERT_TRUE(editor->exampleButton()->isEnabled());
    QTest::mouseClick(editor->exampleButton(), Qt::LeftButton);
    // Looks only for the name of a field, so the test does not depend on the values the example
    // puts in.
    ASSERT_TRUE(waitFor([&] { return editing.tab->connection()->message.text.find("\"text\"") != std::string::npos; }));
    // The editor follows the model at a later turn of the loop.
    EXPECT_TRUE(waitFor([&] { return editor->messageText()->text() == editing.tab->connection()->message.text; }))
        << editor->messageText()->text();

    editing.tab->editConnection([](TrevixKit::Connection& c) { c.message.text = R"({"text":"hello","count":2})"; });
    // One check passes and one fails on purpose, which gives the "Tests 1/2" awaited below. The
    // first also proves that the script sees the call's status code, 0 for OK.
    editing.tab->events.set({TrevixKit::Event(TrevixKit::Event::Listen::afterResponse(), R"(
        pm.test("answered", function () { pm.expect(pm.response.statusCode).to.equal(0); });
        pm.test("fails", function () { pm.expect(1).to.equal(2); });)")});
    ASSERT_TRUE(waitFor([&] { return editing.find<GRPCResponseView>() != nullptr; }));
    ASSERT_TRUE(waitFor([&] { return editing.has(QStringLiteral("grpc.beforeCall")); }));
    editing.invoke();
    ASSERT_TRUE(waitFor([&] { return editing.text(QStringLiteral("grpc.status")) == "0 OK"; }, std::chrono::seconds(30)));
    auto* status = editing.find<QLabel>(QStringLiteral("grpc.status"));
    // Compares the colour's channels instead of an exact value, so any shade that is clearly green
    // passes. The failed call below is checked for red in the same way.
    EXPECT_GT(status->palette().color(QPalette::WindowText).green(), status->palette().color(QPalette::WindowText).red());
    EXPECT_TRUE(editing.text(QStringLiteral("grpc.info")).contains(" \u00B7 ")) << editing.text(QStringLiteral("grpc.info")).toStdString();
    auto* message = editing.find<QPlainTextEdit>(QStringLiteral("grpc.responseMessage"));
    ASSERT_TRUE(message);
    // The peer sends back the text and count it got, and the view shows them as JSON with two
    // spaces of indent.
    EXPECT_EQ(message->toPlainText(), "{\n  \"text\": \"hello\",\n  \"count\": 2\n}");

    // Metadata and trailers as received; the part stays chosen.
    auto* parts = editing.find<SegmentedOrMenu>(QStringLiteral("grpc.responsePart"));
    ASSERT_TRUE(parts);
    EXPECT_EQ(parts->segment(2)->text(), "Trailers 1");
    // The expected number is read from the call itself, so the test holds whatever number of
    // metadata entries arrives.
    EXPECT_EQ(parts->segment(1)->text(), "Metadata " + QString::number(editing.tab->session()->call()->metadata.size()));
    // The scripts finish after the response is shown, so this waits for them, and looks the
    // control up again at each poll in case the view has been rebuilt.
    ASSERT_TRUE(waitFor([&] {
        auto* shown = editing.find<SegmentedOrMenu>(QStringLiteral("grpc.responsePart"));
        return shown && shown->segment(3)->text() == "Tests 1/2";
    })) << editing.tab->scripts->tests.size() << " tests, " << editing.tab->scripts->errors.size() << " errors "
        << (editing.tab->scripts->errors.empty() ? "" : editing.tab->scripts->errors.front()) << " pending "
        << editing.tab->scripts->pending << " queued " << editing.tab->hasQueuedScripts();
    // Takes the scripts away, so the calls that follow run no tests.
    editing.tab->events.set({});
    editing.tab->responsePart.set(GRPCResponsePart::trailers);
    ASSERT_TRUE(waitFor([&] { return editing.find<QTableView>(QStringLiteral("grpc.headers")) != nullptr; }));
    auto* trailers = editing.find<QTableView>(QStringLiteral("grpc.headers"));
    EXPECT_EQ(trailers->model()->index(0, 0).data().toString(), "done");
    EXPECT_EQ(trailers->model()->index(0, 1).data().toString(), "yes");

    // A status other than OK: red, with the server's message.
    editing.tab->editConnection([](TrevixKit::Connection& c) {
        c.method = "Fail";
        c.message.text = R"({"text":"no such order","count":5})";
    });
    editing.invoke();
    ASSERT_TRUE(waitFor([&] { return editing.text(QStringLiteral("grpc.status")) == "5 NOT_FOUND"; }, std::chrono::seconds(30)));
    status = editing.find<QLabel>(QStringLiteral("grpc.status"));
    EXPECT_GT(status->palette().color(QPalette::WindowText).red(), status->palette().color(QPalette::WindowText).green());
    // The trailers were chosen before this call, so the message part here shows that a new call
    // resets the choice.
    EXPECT_EQ(*editing.tab->responsePart, GRPCResponsePart::message) << "a new call shows the message part";
    EXPECT_EQ(editing.text(QStringLiteral("grpc.statusMessage")), "no such order");

    // Nothing listens: the failure and its sentence.
    peer.process.reset();
    editing.tab->editConnection([](TrevixKit::Connection& c) { c.method = "Say"; });
    editing.invoke();
    ASSERT_TRUE(waitFor([&] { return editing.has(QStringLiteral("grpc.failure")); }, std::chrono::seconds(30)));
    EXPECT_EQ(editing.text(QStringLiteral("grpc.failureTitle")), "Couldn’t call");
    EXPECT_FALSE(editing.text(QStringLiteral("grpc.failure")).isEmpty());
}

TEST_F(GRPCViews, ImportedProtoFilesShowTheirMethodsAndProtocErrors)
{
    Editing editing;
    // The original lies outside the space, so finding the file in the space's proto folder proves
    // that the import copied it.
    Testing::TempFolder outside;
    const fs::path orders = outside.path() / "orders.proto";
    // The stream is a temporary object: it is flushed and closed at the end of this statement,
    // before anything reads the file.
    std::ofstream(orders) << peerProtoText();
    editing.showSection(ConnectionSection::definition);
    auto* view = editing.find<GRPCDefinitionView>();
    ASSERT_TRUE(view);
    // Segment 1 stands for .proto files and segment 0 for server reflection.
    view->sourcePicker()->segment(1)->click();
    ASSERT_TRUE(waitFor([&] { return editing.has(QStringLiteral("grpc.importFiles")); }));
    EXPECT_FALSE(editing.has(QStringLiteral("grpc.services")));

    editing.panels->next = {orders};
    QTest::mouseClick(editing.find<QPushButton>(QStringLiteral("grpc.importFiles")), Qt::LeftButton);
    // The connection keeps the name relative to the space's proto folder, not the path the file
    // was picked from.
    ASSERT_TRUE(waitFor([&] { return editing.tab->connection()->protoFiles == std::vector<std::string> {"orders.proto"}; }));
    EXPECT_TRUE(fs::exists(editing.stage->model().protoFolder() / "orders.proto"));
    ASSERT_TRUE(waitFor([&] { return editing.text(QStringLiteral("grpc.filesTitle")) == "1 file in this space"; }));
    EXPECT_EQ(editing.text(QStringLiteral("grpc.file")), "proto/orders.proto");
    ASSERT_TRUE(editing.load());
    // The same eight methods as reflection lists for this service, here read from the file by
    // protoc.
    ASSERT_TRUE(waitFor([&] { return editing.text(QStringLiteral("grpc.fileMethods")) == "8 methods"; }));
    // A box put in a shown layout shows on the next turn of the event loop.
    EXPECT_TRUE(waitFor([&] { return editing.has(QStringLiteral("grpc.services")); }));

    // Server Reflection picked on a connection with files: only the notice; the definition stays.
    view = editing.find<GRPCDefinitionView>();
    view->sourcePicker()->segment(0)->click();
    ASSERT_TRUE(waitFor([&] { return editing.has(QStringLiteral("grpc.reflectionBox")); }));
    EXPECT_FALSE(editing.has(QStringLiteral("grpc.refresh")));
    EXPECT_FALSE(editing.has(QStringLiteral("grpc.services")));
    const auto notices = editing.find<QWidget>(QStringLiteral("grpc.reflectionBox"))->findChildren<QLabel*>();
    EXPECT_TRUE(std::any_of(notices.begin(), notices.end(), [](QLabel* l) {
        return l->text() == "This connection uses its .proto files. Remove them all to ask the server instead.";
    }));
    // Changing the picker alone must not cost the user the loaded definition, since the files
    // still decide where it comes from.
    EXPECT_TRUE(editing.tab->definition.get().has_value());
    view->sourcePicker()->segment(1)->click();
    ASSERT_TRUE(waitFor([&] { return editing.has(QStringLiteral("grpc.fileBox")); }));

    // A syntax error: protoc's own line, in red monospace.
    std::ofstream(editing.stage->model().protoFolder() / "orders.proto") << "syntax = \"proto3\";\nmessage Broken {\n";
    editing.load();
    ASSERT_TRUE(waitFor([&] { return editing.has(QStringLiteral("grpc.definitionProblem")); }));
    auto* problem = editing.find<QLabel>(QStringLiteral("grpc.definitionProblem"));
    // Checks only the file name and colon that start protoc's line, not its wording.
    EXPECT_TRUE(problem->text().contains("orders.proto:")) << problem->text().toStdString();
    EXPECT_TRUE(QFontInfo(problem->font()).fixedPitch());
    EXPECT_GT(problem->palette().color(QPalette::WindowText).red(), 150);

    // Stop using the file: it stays in the space.
    QTest::mouseClick(editing.find<QToolButton>(QStringLiteral("grpc.removeFile")), Qt::LeftButton);
    // Removing a file edits the connection's list and leaves the copy on disk, where other
    // connections can still use it.
    ASSERT_TRUE(waitFor([&] { return editing.tab->connection()->protoFiles.empty(); }));
    EXPECT_TRUE(fs::exists(editing.stage->model().protoFolder() / "orders.proto"));
    ASSERT_TRUE(waitFor([&] { return editing.has(QStringLiteral("grpc.importFolder")); }));
}

TEST_F(GRPCViews, EndingABidirectionalStreamDisablesSend)
{
    KtTest::GRPCPeer peer("both", KtTest::GRPCPeer::Security::plain);
    Editing editing;
    editing.setAddress(peer.address(false));
    // Loads the definition before the section is shown, because the method picker appears only
    // with one.
    ASSERT_TRUE(editing.load());
    editing.showSection(ConnectionSection::message);
    auto* editor = editing.messageEditor();
    ASSERT_TRUE(waitFor([&] { return editor->methodPicker()->isVisibleTo(editing.editor.get()); }));
    editing.chooseMethod("peer.Echo/Chat");
    ASSERT_TRUE(waitFor([&] { return editor->sendButton()->isVisibleTo(editing.editor.get()); }));
    EXPECT_EQ(editor->callKindBadge()->text(), "Bidirectional");
    // Visible but off: a streaming method shows the Send button, and an open stream is needed to
    // enable it.
    EXPECT_FALSE(editor->sendButton()->isEnabled());
    EXPECT_EQ(editor->sendButton()->toolTip(), "Click Start first (Ctrl+Return)");

    editing.tab->editConnection([](TrevixKit::Connection& c) { c.message.text = R"({"text":"one"})"; });
    editing.invoke();
    ASSERT_TRUE(waitFor([&] { return editor->sendButton()->isEnabled(); }, std::chrono::seconds(30)));
    EXPECT_EQ(editor->sendButton()->toolTip(), "Send the message on the stream (Ctrl+Return)");
    EXPECT_TRUE(editor->endStreamButton()->isEnabled());
    // Ends only the user's side of the stream. Nothing more can be sent, while the server may
    // still answer, so the session can stay open for a moment.
    QTest::mouseClick(editor->endStreamButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return !editor->sendButton()->isEnabled(); }));
    // The peer may finish before this line is reached, and the tooltip is then already the one for
    // a closed stream. The text in between is therefore checked only while the session is open.
    if (editing.tab->session()->isOpen())
        EXPECT_EQ(editor->sendButton()->toolTip(), "You ended the stream: the server is answering");
    // The session closes first and the button follows it later, so each gets its own wait.
    // Afterwards the editor offers Start again.
    ASSERT_TRUE(waitFor([&] { return !editing.tab->session()->isOpen(); }, std::chrono::seconds(30)));
    ASSERT_TRUE(waitFor([&] { return editor->sendButton()->toolTip() == "Click Start first (Ctrl+Return)"; }));
}

TEST_F(GRPCViews, TheMessageProblemClearsWhenTheMessageOrMethodChanges)
{
    Editing editing;
    editing.showSection(ConnectionSection::message);
    auto* editor = editing.messageEditor();
    ASSERT_TRUE(editor);
    // No definition: the stored choice and Load instead of the picker.
    editing.tab->editConnection([](TrevixKit::Connection& c) {
        c.service = "pkg.Svc";
        c.method = "Get";
    });
    ASSERT_TRUE(waitFor([&] { return editing.text(QStringLiteral("grpc.selection")) == "pkg.Svc/Get"; }));
    EXPECT_TRUE(QFontInfo(editing.find<QLabel>(QStringLiteral("grpc.selection"))->font()).fixedPitch());
    EXPECT_EQ(editor->loadButton()->text(), "Load");
    EXPECT_FALSE(editor->methodPicker()->isVisibleTo(editing.editor.get()));

    // The host's width class: the picker may shrink to 120 only when narrow.
    editor->setProperty("narrow", true);
    EXPECT_EQ(editor->methodPicker()->minimumWidth(), 120);
    editor->setProperty("narrow", false);
    EXPECT_EQ(editor->methodPicker()->minimumWidth(), 220);

    // Set by hand in place of a refused call, so the test needs no peer.
    editing.tab->messageProblem.set("Choose a method first.");
    ASSERT_TRUE(waitFor([&] { return editor->problemLabel()->text() == "Choose a method first."; }));
    // Checks the label's parent, because the whole row with the problem has to show, not just hold
    // the text.
    EXPECT_TRUE(editor->problemLabel()->parentWidget()->isVisibleTo(editing.editor.get()));
    // A single brace is an edit and also broken JSON: the edit clears the problem, and the broken
    // text turns Beautify off.
    editing.tab->editConnection([](TrevixKit::Connection& c) { c.message.text = "{"; });
    ASSERT_TRUE(waitFor([&] { return !editing.tab->messageProblem.get(); }));
    EXPECT_FALSE(editor->beautifyButton()->isEnabled());
    editing.tab->editConnection([](TrevixKit::Connection& c) { c.message.text = R"({"a":[1]})"; });
    ASSERT_TRUE(waitFor([&] { return editor->beautifyButton()->isEnabled(); }));
    QTest::mouseClick(editor->beautifyButton(), Qt::LeftButton);
    // Each level is indented by two spaces, so the one line {"a":[1]} becomes five. The click
    // writes the result to the model at once, so no wait is needed.
    EXPECT_EQ(editing.tab->connection()->message.text, "{\n  \"a\": [\n    1\n  ]\n}");
}

TEST_F(GRPCViews, SettingsRowsStoreWhatTheyShow)
{
    Editing editing;
    editing.showSection(ConnectionSection::settings);
    auto* deadline = editing.find<QLineEdit>(QStringLiteral("connection.setting.deadline"));
    auto* size = editing.find<QLineEdit>(QStringLiteral("connection.setting.maxMessageSize"));
    auto* serverName = editing.find<QLineEdit>(QStringLiteral("connection.setting.serverName"));
    ASSERT_TRUE(deadline && size && serverName);
    // A new connection shows these defaults. The checks on maxMessageSize below prove that a
    // default can be shown without being stored.
    EXPECT_EQ(deadline->text(), "10");
    EXPECT_EQ(size->text(), "4");
    EXPECT_EQ(serverName->placeholderText(), "From the address");

    // Throws when the key is missing, so the deadline's presence is asserted before its first use.
    const auto setting = [&](const char* key) { return editing.tab->connection()->settings.at(key); };
    deadline->setFocus();
    deadline->selectAll();
    // A negative deadline is stored as 0, not refused: -5 becomes the number 0.
    QTest::keyClicks(deadline, "-5");
    QTest::keyClick(deadline, Qt::Key_Return);
    ASSERT_TRUE(editing.tab->connection()->settings.count("deadline"));
    EXPECT_EQ(setting("deadline"), TrevixKit::JSONValue(0.0));
    // Moves the focus away from the deadline field, which then has to show the stored 0 in place
    // of the typed -5.
    size->setFocus();
    ASSERT_TRUE(waitFor([&] { return deadline->text() == "0"; }));

    // Text that is no number commits nothing; the shown value comes back.
    size->selectAll();
    QTest::keyClicks(size, "lots");
    QTest::keyClick(size, Qt::Key_Return);
    EXPECT_FALSE(editing.tab->connection()->settings.count("maxMessageSize"));
    EXPECT_EQ(size->text(), "4");
    // The value already shown writes nothing.
    size->selectAll();
    QTest::keyClicks(size, "4");
    QTest::keyClick(size, Qt::Key_Return);
    EXPECT_FALSE(editing.tab->connection()->settings.count("maxMessageSize"));

    serverName->setFocus();
    QTest::keyClicks(serverName, "grpc.test");
    // No Return is pressed here: the name is stored as it is typed, while the number fields above
    // are committed with Return.
    EXPECT_EQ(setting("serverName"), TrevixKit::JSONValue(std::string("grpc.test")));
    serverName->selectAll();
    QTest::keyClick(serverName, Qt::Key_Backspace);
    EXPECT_EQ(setting("serverName"), TrevixKit::JSONValue(std::string())) << "an empty name is stored, not removed";

    auto* certificate = editing.find<QComboBox>(QStringLiteral("connection.setting.clientCertificate"));
    ASSERT_TRUE(certificate);
    EXPECT_EQ(certificate->itemText(0), "None");
    // The last entry is found by the count, so the test does not depend on how many certificates
    // are listed between the two fixed ones.
    EXPECT_EQ(certificate->itemText(certificate->count() - 1), "Add from File…");
}

TEST_F(GRPCViews, TheScriptsSectionEditsTheThreeCallScripts)
{
    Editing editing;
    editing.showSection(ConnectionSection::scripts);
    // The cast is not checked at run time, so the name "grpc.scripts" has to stay on a
    // ScriptsEditor.
    auto* scripts = static_cast<ScriptsEditor*>(editing.find<QWidget>(QStringLiteral("grpc.scripts")));
    ASSERT_TRUE(scripts);
    ASSERT_EQ(scripts->kindList()->count(), 3);
    // Row 1 is the script for incoming messages, so the order of the rows matters to this test.
    scripts->kindList()->setCurrentRow(1);
    EXPECT_EQ(editing.tab->scriptListen.get(), TrevixKit::Event::Listen::onIncomingMessage());
    // Calls the editor's change handler directly, as typing would. No script existed before, so
    // the text must create exactly one event, for the kind chosen in the list.
    scripts->editor()->onTextChanged("pm.test(\"seen\", function () {});");
    ASSERT_EQ(editing.tab->events->size(), 1u);
    EXPECT_EQ(editing.tab->events->front().listen, TrevixKit::Event::Listen::onIncomingMessage());
}

TEST_F(GRPCViews, ALoadDisablesRefreshAndReloadButNotTheImports)
{
    Editing editing;
    editing.showSection(ConnectionSection::definition);
    ASSERT_TRUE(waitFor([&] { return editing.has(QStringLiteral("grpc.refresh")); }));
    // Sets the flag by hand, so the loading state lasts as long as the test needs it and no server
    // or protoc takes part.
    editing.tab->isLoadingDefinition.set(true);
    ASSERT_TRUE(waitFor([&] { return !editing.has(QStringLiteral("grpc.refresh")); }));
    const auto asking = editing.find<QWidget>(QStringLiteral("grpc.reflectionBox"))->findChildren<QLabel*>();
    EXPECT_TRUE(std::any_of(asking.begin(), asking.end(), [](QLabel* l) { return l->text() == "Asking the server for its services…"; }));

    editing.tab->editConnection([](TrevixKit::Connection& c) { c.protoFiles = {"a.proto"}; });
    // Goes by way of the message section, because the definition section is already the chosen one
    // and has to be entered anew.
    editing.tab->section.set(ConnectionSection::message);
    editing.showSection(ConnectionSection::definition);   // a new view follows the files
    ASSERT_TRUE(waitFor([&] { return editing.has(QStringLiteral("grpc.reload")); }));
    EXPECT_FALSE(editing.find<QPushButton>(QStringLiteral("grpc.reload"))->isEnabled());
    // Importing stays possible during a load; only asking for the same definition again is held
    // back.
    EXPECT_TRUE(editing.find<QPushButton>(QStringLiteral("grpc.importFiles"))->isEnabled());
    EXPECT_TRUE(editing.find<QPushButton>(QStringLiteral("grpc.importFolder"))->isEnabled());
    EXPECT_EQ(editing.text(QStringLiteral("grpc.fileMethods")), "") << "no count without a definition";

    // The message editor's Load button says so, and waits.
    editing.showSection(ConnectionSection::message);
    auto* editor = editing.messageEditor();
    ASSERT_TRUE(waitFor([&] { return editor->loadButton()->text() == "Loading…"; }));
    EXPECT_FALSE(editor->loadButton()->isEnabled());
    // The connection names no method and has no definition, so the line gives a hint where the
    // earlier test saw "pkg.Svc/Get".
    EXPECT_EQ(editing.text(QStringLiteral("grpc.selection")), "Load the service definition first");
    // Clearing the flag must bring back both the button's text and its use, and one poll has to
    // see the two together.
    editing.tab->isLoadingDefinition.set(false);
    ASSERT_TRUE(waitFor([&] { return editor->loadButton()->text() == "Load" && editor->loadButton()->isEnabled(); }));
}
