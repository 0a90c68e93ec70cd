// The code inspector over a real application model: targets by kind, the remembered choice,
// masked secrets on screen, and a copied cURL command that bash and curl run against a test
// server.
#include "SheetsFixture.h"

#include <KelvorTrevix/model/connection/ConnectionTab.h>
#include <KelvorTrevix/ui/foundation/Clipboard.h>
#include <KelvorTrevix/ui/shared/CodeTextView.h>
#include <KelvorTrevix/ui/shell/CodeSnippetView.h>
#include <tests/support/HTTPTestServer.h>

#include <QClipboard>
#include <QComboBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QToolButton>

#include <map>

using namespace std::chrono_literals;
using namespace KelvorTrevix;
using namespace KelvorTrevix::ui;
using namespace KelvorTrevix::ui::Testing;
using TrevixKit::Connection;

namespace {

// Drives the code inspector through the fixture's application model. A test opens tabs, switches
// showsCode on, lets the stage settle so the interface catches up, then reads the picker, the code
// text or the clipboard. One environment, seeded before the shell starts, supplies {{base}} and
// {{token}}, so the requests built on {{base}} point at the local test server. The token's value
// is distinctive enough to search for, which tells masked text on screen from the real value in a
// copied command.
constexpr const char* secretToken = "tok-Real-5ecret-777";

class CodePanelGui : public SheetsTest {
protected:
    void SetUp() override
    {
        // Seeded before start() and activated after it; the id given here must equal the one
        // passed to setActiveEnvironmentID, or {{base}} and {{token}} have no values to resolve
        // to.
        stage.seedEnvironment(TrevixKit::VariableEnvironment(
            "Local", {TrevixKit::KeyValue("token", secretToken, std::nullopt, true, "secret"), TrevixKit::KeyValue("base", server.url(""))},
            "env-local", "environment"));
        start();
        model().setActiveEnvironmentID(std::string("env-local"));
        stage.settle();
    }

    // Looks the view up afresh on each call and gives null until it has been built. findChild also
    // returns hidden widgets, so a non-null result does not mean the panel is on screen; tests
    // check isVisible() separately.
    CodeSnippetView* panel()
    {
        auto* inspector = window()->findChild<QWidget*>(QStringLiteral("inspector"));
        return inspector ? inspector->findChild<CodeSnippetView*>() : nullptr;
    }
    // A new connection tab of that kind with an address (and a gRPC method) to write code for.
    void connection(Connection::Kind kind)
    {
        // The new tab has to become the selected one, because the edit below goes to whatever tab
        // is selected.
        model().newConnectionTab(kind);
        const std::map<Connection::Kind, std::string> addresses {{Connection::Kind::websocket, "ws://127.0.0.1:9/chat"},
                                                                 {Connection::Kind::socketio, "http://127.0.0.1:9"},
                                                                 {Connection::Kind::mqtt, "mqtt://127.0.0.1:1883"},
                                                                 {Connection::Kind::grpc, "grpc://127.0.0.1:50051"}};
        // at() throws for a kind missing from the map, so a new kind needs an address here first.
        // Service and method are set whatever the kind.
        model().selectedTab()->connectionTab()->editConnection([&](Connection& connection) {
            connection.url = TrevixKit::RequestURL(addresses.at(kind));
            connection.service = "demo.Echo";
            connection.method = "Say";
        });
        stage.settle();
    }
    // Dereferences panel() unchecked, as the two helpers below do, so showsCode must have been on
    // and settled at least once before.
    std::string shownCode() { return panel()->codeView()->text(); }
    std::string pickerTitle() { return panel()->picker()->currentText().toStdString(); }
    void choose(const QString& title)
    {
        QComboBox* picker = panel()->picker();
        const int index = picker->findText(title);
        // A title not in the list gives -1. The assertion then leaves only this helper, and the
        // calling test runs on with the old choice.
        ASSERT_GE(index, 0) << title.toStdString();
        picker->setCurrentIndex(index);
        // QComboBox emits activated only for a user's choice, not for setCurrentIndex, so the
        // signal is sent by hand to act as a pick from the list.
        Q_EMIT picker->activated(index);
        stage.settle();
    }

    KtTest::HTTPTestServer server;
};

} // namespace

TEST_F(CodePanelGui, TheCopiedCurlCommandReachesTheServerWithTheRealSecret)
{
    auto tab = requestTab("{{base}}/echo?from=inspector");
    tab->request.modify([](TrevixKit::Request& request) {
        TrevixKit::Auth bearer("bearer");
        bearer.setValue("{{token}}", "token");
        request.auth = bearer;
    });
    model().showsCode.set(true);
    stage.settle();
    ASSERT_TRUE(panel());
    ASSERT_TRUE(panel()->isVisible());
    EXPECT_EQ(panel()->picker()->objectName(), QStringLiteral("code.language"));
    EXPECT_EQ(pickerTitle(), "cURL");
    EXPECT_EQ(panel()->codeView()->editor()->objectName(), QStringLiteral("code.text"));
    EXPECT_TRUE(panel()->codeView()->editor()->isReadOnly());
    const std::string shown = shownCode();
    // Both variables are handled in the same text: {{base}} becomes the server's address while
    // {{token}} stays as its placeholder.
    EXPECT_NE(shown.find("Bearer {{token}}"), std::string::npos) << shown;
    EXPECT_EQ(shown.find(secretToken), std::string::npos) << shown;
    EXPECT_NE(shown.find(server.url("/echo")), std::string::npos) << "variables are filled in";

    panel()->copyButton()->click();
    const QMimeData* copied = QApplication::clipboard()->mimeData();
    ASSERT_TRUE(copied);
    EXPECT_TRUE(copied->hasFormat(QString::fromLatin1(Clipboard::passwordManagerHint)));
    const QString command = QApplication::clipboard()->text();
    // Asserted rather than expected, since running a command without the real token would prove
    // nothing about the header.
    ASSERT_TRUE(command.contains(QString::fromLatin1(secretToken))) << command.toStdString();

    const QString bash = QStandardPaths::findExecutable(QStringLiteral("bash"));
    const QString curl = QStandardPaths::findExecutable(QStringLiteral("curl"));
    // Without the tools the checks above still count: the test is skipped on a developer's machine
    // but fails where CI is exactly "true", so a build server can't silently lose this part.
    if (bash.isEmpty() || curl.isEmpty()) {
        if (qEnvironmentVariable("CI") == QStringLiteral("true"))
            FAIL() << "bash and curl are needed";
        GTEST_SKIP() << "no bash or curl";
    }
    QProcess run;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // curl reads proxy settings from the environment; "*" in both spellings makes it connect
    // directly, so a machine's proxy can't swallow a request to the local server.
    environment.insert(QStringLiteral("NO_PROXY"), QStringLiteral("*"));
    environment.insert(QStringLiteral("no_proxy"), QStringLiteral("*"));
    run.setProcessEnvironment(environment);
    // The options are appended to the end of the copied text, so they reach curl only while its
    // arguments come last. They drop the progress meter but keep error messages for the failure
    // output below.
    run.start(bash, {QStringLiteral("-c"), command + QStringLiteral(" --silent --show-error")});
    ASSERT_TRUE(run.waitForFinished(20'000));
    EXPECT_EQ(run.exitCode(), 0) << run.readAllStandardError().toStdString();
    const std::string echoed = run.readAllStandardOutput().toStdString();
    // Exit code 0 only says that the transfer ran; the echoed request line and header show what
    // the server received.
    EXPECT_NE(echoed.find("GET /echo?from=inspector"), std::string::npos) << echoed;
    EXPECT_NE(echoed.find(std::string("Bearer ") + secretToken), std::string::npos) << echoed;
}

TEST_F(CodePanelGui, EachKindShowsItsOwnTargetAndPahoSticksForMQTT)
{
    model().showsCode.set(true);
    struct Case {
        Connection::Kind kind;
        const char* title;
        const char* inCode;
    };
    const std::vector<Case> cases {{Connection::Kind::websocket, "websocat", "websocat"},
                                   {Connection::Kind::socketio, "JavaScript – socket.io-client", "socket.io-client"},
                                   {Connection::Kind::mqtt, "mosquitto", "mosquitto_"},
                                   {Connection::Kind::grpc, "grpcurl", "grpcurl"}};
    // Tabs pile up over the loop, each new one taking the selection, so the panel has to change
    // its target on every pass.
    for (const auto& c : cases) {
        connection(c.kind);
        ASSERT_TRUE(panel()->isVisible());
        EXPECT_EQ(pickerTitle(), c.title);
        EXPECT_NE(shownCode().find(c.inCode), std::string::npos) << c.title << ":\n" << shownCode();
    }

    // Python – paho-mqtt for an MQTT tab is every MQTT tab's choice from now on.
    connection(Connection::Kind::mqtt);
    choose(QStringLiteral("Python – paho-mqtt"));
    EXPECT_NE(shownCode().find("paho"), std::string::npos);
    // A second, fresh MQTT tab shows that the choice belongs to the kind and not to the tab it was
    // made in.
    connection(Connection::Kind::mqtt);
    EXPECT_EQ(pickerTitle(), "Python – paho-mqtt");
    EXPECT_NE(shownCode().find("paho"), std::string::npos);
    connection(Connection::Kind::websocket);
    EXPECT_EQ(pickerTitle(), "websocat");

    // Requests keep their own choice; JavaScript – fetch colours the code.
    requestTab("{{base}}/echo");
    stage.settle();
    EXPECT_EQ(pickerTitle(), "cURL");
    choose(QStringLiteral("JavaScript – fetch"));
    EXPECT_EQ(panel()->codeView()->language(), CodeLanguage::javascript);
    EXPECT_NE(shownCode().find("fetch("), std::string::npos);
    choose(QStringLiteral("HTTP"));
    EXPECT_EQ(panel()->codeView()->language(), CodeLanguage::plain);
}

TEST_F(CodePanelGui, AnEmptyURLShowsTheSentenceAndCopyCopiesIt)
{
    requestTab("");
    model().showsCode.set(true);
    stage.settle();
    EXPECT_EQ(shownCode(), "Enter a URL to send the request.");
    panel()->copyButton()->click();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("Enter a URL to send the request."));
}

TEST_F(CodePanelGui, CodeIsMadeOncePerTurnOnlyWhileShownAndSetOnlyOnAChange)
{
    auto tab = requestTab("{{base}}/echo");
    stage.settle();
    // The panel is built when the inspector first shows, and stays once hidden again.
    EXPECT_FALSE(panel());
    model().showsCode.set(true);
    stage.settle();
    // Kept so that the later comparison can show that hiding and showing reuse this same object,
    // and so its made() count carries on.
    CodeSnippetView* view = panel();
    ASSERT_TRUE(view);
    model().showsCode.set(false);
    stage.settle();
    ASSERT_EQ(panel(), view);
    EXPECT_FALSE(view->isVisible());
    const int hidden = view->made();
    // Hidden: edits make nothing.
    for (int i = 0; i < 5; ++i)
        tab->request.modify([i](TrevixKit::Request& request) { request.url = TrevixKit::RequestURL("{{base}}/echo?n=" + std::to_string(i)); });
    stage.settle();
    EXPECT_EQ(view->made(), hidden);

    model().showsCode.set(true);
    stage.settle();
    // The five hidden edits cost one making when the panel shows again, and it uses the last of
    // them, n=4.
    EXPECT_EQ(view->made(), hidden + 1);
    EXPECT_NE(shownCode().find("n=4"), std::string::npos);

    int textChanges = 0;
    // The view is the connection's context, so the lambda is disconnected if the view is
    // destroyed.
    QObject::connect(view->codeView()->editor(), &QPlainTextEdit::textChanged, view, [&] { ++textChanges; });
    // Five edits in one turn: one new code.
    const int before = view->made();
    for (int i = 5; i < 10; ++i)
        tab->request.modify([i](TrevixKit::Request& request) { request.url = TrevixKit::RequestURL("{{base}}/echo?n=" + std::to_string(i)); });
    // The only settle after the loop, so all five edits fall in one turn; settling inside the loop
    // would allow a making for each.
    stage.settle();
    EXPECT_EQ(view->made(), before + 1);
    EXPECT_EQ(textChanges, 1);
    EXPECT_NE(shownCode().find("n=9"), std::string::npos);

    // A change that leaves the code as it was does not touch the text.
    tab->request.modify([](TrevixKit::Request& request) { request.description = "Only a description"; });
    stage.settle();
    // One making for the five edits and one for the description give before + 2, yet textChanges
    // stays at 1 because the second result equals the text already shown.
    EXPECT_EQ(view->made(), before + 2);
    EXPECT_EQ(textChanges, 1);

    // Another kind of tab hides the inspector without turning it off.
    model().openTab(Tab::collection(model().newCollection("Shop")));
    stage.settle();
    EXPECT_FALSE(window()->findChild<QWidget*>(QStringLiteral("inspector"))->isVisible());
    EXPECT_TRUE(model().showsCode.get());
}
