// The AI confirm panel: what it shows, when it closes, its answers, and the whole path from an
// AI app's call over the real link to a send on the loopback test server.
#include "../support/GuiTesting.h"

#include <KelvorTrevix/model/ai/AILinkServer.h>
#include <KelvorTrevix/model/app/AppModel.h>
#include <KelvorTrevix/ui/ai/AIConfirmPanel.h>
#include <KelvorTrevix/ui/ai/AISettingsView.h>
#include <TrevixKit/model/Collection.h>
#include <TrevixKit/model/VariableEnvironment.h>
#include <json/JSONReader.h>
#include <platform/IoRuntime.h>
#include <tests/support/HTTPTestServer.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include <future>
#include <thread>

using namespace std::chrono_literals;
using namespace KelvorTrevix;
using namespace KelvorTrevix::ui;
using Testing::waitFor;
using Answer = AIQuestion::Answer;

namespace {

// Drives the panel directly with hand-made questions on the stage's clock; no AI app, link or
// server takes part. Each test gets a fresh stage and panel, and TearDown() closes whatever is
// still showing.
class AIConfirmPanelGui : public Testing::GuiTest {
protected:
    void TearDown() override
    {
        // Closing comes first, because it may leave the window to a deferred delete. The next line
        // then runs those deletes for all receivers, as no event loop turns between the end of the
        // test and the destruction of the stage.
        panel->close(nullptr);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Only the parts that differ between tests are parameters. The method is passed in lower case
    // and the URL keeps its {{api_key}} placeholder, so a test can check that the panel shows it
    // unresolved.
    std::shared_ptr<AIQuestion> question(std::string client, std::optional<std::string> environment,
                                         std::vector<std::string> changes = {}, std::optional<std::string> body = std::nullopt,
                                         std::optional<std::string> note = std::nullopt)
    {
        auto made = std::make_shared<AIQuestion>(std::move(client), "Create user", "Users \u203A Admin", "post",
                                                 "http://127.0.0.1:1/users?key={{api_key}}", std::move(environment),
                                                 std::move(changes), std::move(body), std::move(note), stage.executor().now());
        // Gives the countdown 50 s to show even though nothing waits on the question yet.
        made->deadline.set(stage.executor().now() + 50s);
        return made;
    }
    QString text(const char* name) const
    {
        auto* label = panel->window() ? panel->window()->findChild<QLabel*>(QString::fromLatin1(name)) : nullptr;
        return label ? label->text() : QStringLiteral("<none>");
    }
    // Unlike text(), this needs an open window: call it only after show() and before close().
    QPushButton* button(const char* name) const { return panel->window()->findChild<QPushButton*>(QString::fromLatin1(name)); }

    Stage stage;
    // Declared after stage because its initializer uses stage.model(); members are built in this
    // order and destroyed in reverse, so the panel reference goes before the model.
    std::shared_ptr<AIConfirmPanel> panel = installAIConfirmPanel(stage.model());
};

} // namespace

TEST_F(AIConfirmPanelGui, ShowsTheQuestionAsPlainTextAtTheTopCentre)
{
    // Each text carries something that could be drawn wrongly: HTML tags and the right-to-left
    // override U+202E in the client name, the isolate U+2066 in the second change. The arrow in
    // the first change is ordinary text and must survive unchanged.
    auto asked = question("<b>Claude</b>\u202Etxt", "PROD-eu", {"page: 1 \u2192 2", "token\u2066: set"}, "{\"key\":\"{{api_key}}\"}",
                          "You allowed this request in Dev, not in PROD-eu.");
    panel->show(asked);
    QWidget* window = panel->window();
    ASSERT_TRUE(window);
    ASSERT_TRUE(waitFor([&] { return window->isVisible(); }));
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::Tool));
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::FramelessWindowHint));
    // The panel must not take the focus from the app the user is working in, so it opens inactive.
    // Its keys therefore need a press on it first, as the key test does.
    EXPECT_TRUE(window->testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_FALSE(window->isActiveWindow());
    auto* view = window->findChild<AIConfirmView*>(QStringLiteral("ai.confirm"));
    ASSERT_TRUE(view);
    EXPECT_EQ(view->width(), 460);
    EXPECT_EQ(window->width(), 460);
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_EQ(window->y(), area.top() + 40);
    // One pixel of slack covers integer rounding. On an area 1921 wide the centre is 960, while a
    // 460 wide panel at x = 730 has its centre at (730 + 1189) / 2 = 959.
    EXPECT_LE(std::abs(window->geometry().center().x() - area.center().x()), 1);

    // The AI app's texts as written: tags stay text, a bidi override shows as an escape.
    EXPECT_TRUE(text("ai.confirm.title").startsWith(QStringLiteral("<b>Claude</b>\\u202Etxt wants"))) << text("ai.confirm.title").toStdString();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("<b>Claude</b>\\u202Etxt wants to send a request"));
    // Checks the labels at any depth. QLabel's default is Qt::AutoText, which guesses rich text
    // from tags, so one label left at the default could draw a client's text as markup.
    for (auto* label : window->findChildren<QLabel*>())
        EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->objectName().toStdString();
    EXPECT_EQ(text("ai.confirm.subtitle"), "It changes data, so KelvorTrevix asks you first.");
    EXPECT_EQ(text("ai.confirm.name"), "Create user");
    EXPECT_EQ(text("ai.confirm.place"), "Users \u203A Admin");
    EXPECT_EQ(text("ai.confirm.environmentName"), "PROD-eu");
    // The shade is a dynamic property on the row, not a colour read from pixels. "PROD-eu" must be
    // red although it is neither lower case nor the whole word "Production".
    EXPECT_EQ(window->findChild<QWidget*>(QStringLiteral("ai.confirm.environment"))->property("shade").toString(), "red");
    EXPECT_EQ(text("ai.confirm.url"), "http://127.0.0.1:1/users?key={{api_key}}");
    EXPECT_EQ(text("ai.confirm.body"), "{\"key\":\"{{api_key}}\"}");
    EXPECT_EQ(text("ai.confirm.noteText"), "You allowed this request in Dev, not in PROD-eu.");
    const auto changes = window->findChild<QWidget*>(QStringLiteral("ai.confirm.changes"))->findChildren<QLabel*>();
    // Must be an ASSERT, as the two index accesses below need both labels.
    ASSERT_EQ(changes.size(), 2);
    EXPECT_EQ(changes[0]->text(), "page: 1 \u2192 2");
    EXPECT_EQ(changes[1]->text(), "token\\u2066: set");
    EXPECT_EQ(button("ai.confirm.dontSend")->text(), "Don\u2019t Send");
    EXPECT_EQ(button("ai.confirm.allow")->text(), "Allow Until Quit");
    EXPECT_EQ(button("ai.confirm.send")->text(), "Send");

    // Without changes, body and note, their rows are not there; no environment is green.
    panel->show(question("Claude", std::nullopt));
    // Fetched again, since show() replaced the window and the old pointer may already dangle. The
    // same holds after the next show().
    window = panel->window();
    // Looks for the row and not for its label, so a row left in place but empty would fail too.
    EXPECT_FALSE(window->findChild<QWidget*>(QStringLiteral("ai.confirm.changes")));
    EXPECT_FALSE(window->findChild<QWidget*>(QStringLiteral("ai.confirm.body")));
    EXPECT_FALSE(window->findChild<QWidget*>(QStringLiteral("ai.confirm.note")));
    EXPECT_EQ(text("ai.confirm.environmentName"), "No Environment");
    EXPECT_EQ(window->findChild<QWidget*>(QStringLiteral("ai.confirm.environment"))->property("shade").toString(), "green");

    // A long URL and body are cut to their lines, never wider than the panel.
    panel->show(std::make_shared<AIQuestion>("Claude", "n", "p", "POST", "http://h/" + std::string(2000, 'a'), std::nullopt,
                                             std::vector<std::string> {}, std::string(2000, 'b'), std::nullopt, stage.executor().now()));
    window = panel->window();
    // Two line breaks make three lines for the URL, and the seven below make eight for the body.
    // Both texts are 2000 letters without a space, so they have to be broken inside a word.
    EXPECT_EQ(text("ai.confirm.url").count('\n'), 2);
    EXPECT_TRUE(text("ai.confirm.url").endsWith(QStringLiteral("…")));
    EXPECT_EQ(text("ai.confirm.body").count('\n'), 7);
    EXPECT_EQ(window->width(), 460);
}

TEST_F(AIConfirmPanelGui, CountdownFollowsTheDeadlineOnTheExecutorClock)
{
    auto asked = question("Claude", "Dev");
    panel->show(asked);
    auto* view = panel->window()->findChild<AIConfirmView*>();
    EXPECT_EQ(text("ai.confirm.countdown"), "Not sent if you don\u2019t answer in 50 s.");
    // 50 s less 3.5 s leaves 46.5 s, which must read 47: the rest is rounded up, where cutting it
    // off would give 46. Calling updateCountdown() by hand keeps this step independent of the
    // timer.
    stage.advance(3500ms);
    view->updateCountdown();
    EXPECT_EQ(text("ai.confirm.countdown"), "Not sent if you don\u2019t answer in 47 s.");
    // The deadline moves (the wait starts): the countdown follows without waiting for a tick.
    asked->deadline.set(stage.executor().now() + 10s);
    stage.settle();
    EXPECT_EQ(text("ai.confirm.countdown"), "Not sent if you don\u2019t answer in 10 s.");
    // Goes 2 s past the 10 s deadline; the text must stop at 0 and not show a negative rest.
    stage.advance(12s);
    view->updateCountdown();
    EXPECT_EQ(text("ai.confirm.countdown"), "Not sent if you don\u2019t answer in 0 s.");
    // The timer redraws by itself.
    asked->deadline.set(stage.executor().now() + 5s);
    // 5 s less 2 s gives the 3 s expected below. Nothing calls updateCountdown() here, so only the
    // view's own redraw can bring the new text.
    stage.advance(2s);
    EXPECT_TRUE(waitFor([&] { return text("ai.confirm.countdown") == "Not sent if you don\u2019t answer in 3 s."; }, 3s));
}

TEST_F(AIConfirmPanelGui, ClosesOnlyForTheQuestionItShows)
{
    auto first = question("One", "Dev");
    auto second = question("Two", "Dev");
    panel->show(first);
    // A QPointer turns null when the widget is deleted, so it can be asked after the replacement.
    // The wait accepts a hidden window as well, because the deletion may come later than the
    // hiding.
    QPointer<QWidget> firstWindow = panel->window();
    panel->show(second);   // replaces the first panel
    EXPECT_TRUE(waitFor([&] { return firstWindow.isNull() || !firstWindow->isVisible(); }));
    EXPECT_EQ(panel->showing(), second->id);
    // close() compares the question with the one on show. Without that, the end of an older
    // question would take down the panel of the newer one and leave it unanswerable.
    panel->close(first.get());   // late close of an older question
    ASSERT_TRUE(panel->window());
    EXPECT_TRUE(panel->window()->isVisible());
    panel->close(second.get());
    // window() has to be null right after close(), without a turn of the event loop, even if the
    // widget itself is deleted later.
    EXPECT_FALSE(panel->window());
    EXPECT_FALSE(panel->showing());
    panel->show(first);
    panel->close(nullptr);   // whatever it shows
    EXPECT_FALSE(panel->window());
}

TEST_F(AIConfirmPanelGui, ButtonsAndKeysAnswerTheQuestion)
{
    // The key cases use the window passed to act; the button cases ignore it and find their button
    // by name. The text in what names the failing case in the trace.
    struct Case {
        std::function<void(QWidget*)> act;
        Answer answer;
        const char* what;
    };
    for (const auto& [act, expected, what] : std::initializer_list<Case> {
             {[this](QWidget*) { QTest::mouseClick(button("ai.confirm.send"), Qt::LeftButton); }, Answer::send, "Send"},
             {[this](QWidget*) { QTest::mouseClick(button("ai.confirm.allow"), Qt::LeftButton); }, Answer::allowUntilQuit, "Allow"},
             {[this](QWidget*) { QTest::mouseClick(button("ai.confirm.dontSend"), Qt::LeftButton); }, Answer::dontSend, "Don't"},
             {[](QWidget* window) { QTest::keyClick(window, Qt::Key_Escape); }, Answer::dontSend, "Escape"},
             {[](QWidget* window) { QTest::keyClick(window, Qt::Key_Return); }, Answer::send, "Return"}}) {
        SCOPED_TRACE(what);
        auto asked = question("Claude", "Dev");
        std::optional<Answer> answer;
        // Starts the waiting side that the click has to wake. The callback writes to the local
        // answer by reference, and the wait after act() holds this turn until it is filled.
        KelvorPlatform::spawn(stage.executor(), AIQuestion::wait(asked, 50),
                              [&answer](KelvorPlatform::Outcome<Answer> outcome) { answer = outcome.get(); });
        // Lets the spawned wait begin before the panel is shown, so a waiter is there when the
        // answer comes.
        stage.settle();
        panel->show(asked);
        QWidget* window = panel->window();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        // A press makes the panel active, so that its keys work.
        QTest::mousePress(window->findChild<QLabel*>(QStringLiteral("ai.confirm.subtitle")), Qt::LeftButton);
        // The window system grants activation asynchronously, so a key sent straight after the
        // press could arrive at a window that is still inactive.
        ASSERT_TRUE(waitFor([&] { return window->isActiveWindow(); }));
        act(window);
        ASSERT_TRUE(waitFor([&] { return answer.has_value(); }));
        EXPECT_EQ(*answer, expected);
        panel->close(asked.get());
    }
}

namespace {

// The application model with the real link and a team of two environments, whose POST
// "Create user" goes to the loopback test server.
class AIConfirmPanelLink : public Testing::GuiTest {
protected:
    // The order matters: the panel goes first, then the link is stopped, which ends calls still
    // pending so that join() can return. The runtime stops last, because the link runs on its
    // context.
    void TearDown() override
    {
        // livePanel is null until start() has installed it.
        if (livePanel)
            livePanel->close(nullptr);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        link->stop();
        for (auto& caller : callers)
            caller.join();
        runtime.stop();
    }

    // Seeds, socket path and the tweak that puts the real link into the services come before
    // live.model(), which uses them. Terms, active environment and panel are ready before AI
    // access is switched on, so the first call finds all in place.
    AppModel& start()
    {
        TrevixKit::Item post("Create user", TrevixKit::Request("POST", server.url("/echo")));
        // A fixed id, because call() names the request by it.
        post.id = "create";
        post.request->body.mode = TrevixKit::RequestBody::Mode::raw;
        post.request->body.raw = R"({"name":"Ada","key":"{{api_key}}"})";
        TrevixKit::Collection users("Users", {post}, "c-users");
        live.seed(users);
        live.seedEnvironment(TrevixKit::VariableEnvironment("Dev", {TrevixKit::KeyValue("api_key", "dev-secret-123", std::nullopt, true, "secret")},
                                                           "env-dev", "environment"));
        live.seedEnvironment(TrevixKit::VariableEnvironment("Production", {TrevixKit::KeyValue("api_key", "prod-secret-456", std::nullopt, true, "secret")},
                                                           "env-prod", "environment"));
        // The path lies under the stage's own home, so the test never meets the socket of an app
        // running on the same machine.
        socket = (live.home() / ".local/share/com.kelvor.kelvortrevix/mcp.sock").string();
        link = std::make_shared<AILinkServer>(runtime.context(), socket);
        live.tweak = [this](AppModel::Services& services) { services.ai = link; };
        AppModel& model = live.model();
        livePanel = installAIConfirmPanel(model);
        model.terms()->isAccepted = true;
        model.setActiveEnvironmentID("env-dev");
        model.setAIAccess(true);
        return model;
    }
    // MCPLink::call() blocks until the question is answered, so it runs on a thread of its own;
    // the GUI thread must stay free to show the panel and click it. The token is captured by copy,
    // and cancelling the caller's copy reaches the call.
    std::future<MCPLink::Answer> call(KelvorPlatform::CancelToken cancel = {})
    {
        std::promise<MCPLink::Answer> answered;
        auto future = answered.get_future();
        callers.emplace_back([this, answered = std::move(answered), cancel]() mutable {
            try {
                answered.set_value(MCPLink::call(MCPLink::Call {"send_request", R"({"request":"create"})", "Test Client"}, socket, cancel));
            } catch (...) {
                // An exception leaving the thread function would end the process; stored here, it
                // is rethrown by get() in the test.
                answered.set_exception(std::current_exception());
            }
        });
        return future;
    }
    // A zero wait only polls, so waitFor() can go on handling GUI events between checks.
    static bool ready(std::future<MCPLink::Answer>& pending) { return pending.wait_for(0s) == std::future_status::ready; }
    QPushButton* liveButton(const char* name) { return livePanel->window()->findChild<QPushButton*>(QString::fromLatin1(name)); }
    // Joins the labels with line breaks, so that the end of one and the start of the next can't
    // form a false match.
    QString allPanelText()
    {
        QString all;
        for (auto* label : livePanel->window()->findChildren<QLabel*>())
            all += label->text() + QLatin1Char('\n');
        return all;
    }

    KtTest::HTTPTestServer server;
    Stage live;
    KelvorPlatform::IoRuntime runtime {1};
    std::string socket;
    std::shared_ptr<AILinkServer> link;
    std::shared_ptr<AIConfirmPanel> livePanel;
    // Finished threads stay here until TearDown() joins them; destroying a std::thread that is
    // still joinable calls std::terminate.
    std::vector<std::thread> callers;
};

} // namespace

// One story whose steps build on each other. The history counts the sends: 1 after Send, still 1
// after Escape, 3 after the allowed send and the unasked one, and 3 to the end, since the refusal
// and the abort send nothing.
TEST_F(AIConfirmPanelLink, SendAllowRevokeAndAbortOverTheRealLink)
{
    AppModel& model = start();
    ASSERT_FALSE(model.aiProblem.get()) << *model.aiProblem.get();

    // Send: the panel shows the request with its secrets hidden; one click sends it.
    auto pending = call();
    ASSERT_TRUE(waitFor([&] { return livePanel->window() && livePanel->window()->isVisible(); }, 20s));
    const QString shown = allPanelText();
    EXPECT_TRUE(shown.contains("Test Client wants to send a request")) << shown.toStdString();
    EXPECT_TRUE(shown.contains("Dev"));
    EXPECT_TRUE(shown.contains("{{api_key}}"));
    EXPECT_FALSE(shown.contains("dev-secret-123")) << shown.toStdString();
    // The countdown starts from the deadline the wait sets.
    EXPECT_TRUE(waitFor([&] { return allPanelText().contains("Not sent if you don\u2019t answer in 50 s."); })) << allPanelText().toStdString();
    QTest::mouseClick(liveButton("ai.confirm.send"), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return ready(pending); }, 20s));
    auto answer = pending.get();
    ASSERT_FALSE(answer.isError) << answer.text;
    EXPECT_EQ(*KelvorJSON::JSONReader::read(answer.text).member("status")->asNumber(), 200.0);
    ASSERT_EQ(model.history->size(), 1u);
    EXPECT_EQ(model.history->front().sentBy, "Test Client");
    EXPECT_TRUE(waitFor([&] { return !livePanel->window(); }));

    // Escape after a press: Don't Send.
    pending = call();
    ASSERT_TRUE(waitFor([&] { return livePanel->window() && livePanel->window()->isVisible(); }, 20s));
    QTest::mousePress(livePanel->window()->findChild<QLabel*>(QStringLiteral("ai.confirm.subtitle")), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return livePanel->window()->isActiveWindow(); }));
    QTest::keyClick(livePanel->window(), Qt::Key_Escape);
    ASSERT_TRUE(waitFor([&] { return ready(pending); }, 20s));
    // A refusal reaches the AI app as an error answer with this exact text. get() empties the
    // future, so each call assigns a new one to pending.
    EXPECT_EQ(pending.get(), (MCPLink::Answer {"Not sent. The user chose Don\u2019t Send in KelvorTrevix.", true}));
    EXPECT_EQ(model.history->size(), 1u);

    // Allow Until Quit: the next send goes unasked, and the pane lists the grant.
    pending = call();
    ASSERT_TRUE(waitFor([&] { return livePanel->window() && livePanel->window()->isVisible(); }, 20s));
    QTest::mouseClick(liveButton("ai.confirm.allow"), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return ready(pending); }, 20s));
    EXPECT_FALSE(pending.get().isError);
    pending = call();
    // Being ready shows that nobody was asked: nothing clicks here, and an open question would
    // hold the answer for 50 s, longer than this 20 s limit.
    ASSERT_TRUE(waitFor([&] { return ready(pending); }, 20s));
    EXPECT_FALSE(pending.get().isError);
    EXPECT_FALSE(livePanel->window());
    EXPECT_EQ(model.history->size(), 3u);
    AISettingsView pane(model);
    pane.show();
    live.settle();
    auto names = pane.findChildren<QLabel*>(QStringLiteral("settings.grant.name"));
    ASSERT_EQ(names.size(), 1);
    EXPECT_EQ(names[0]->text(), "Create user");
    EXPECT_EQ(pane.findChild<QLabel*>(QStringLiteral("settings.grant.environment"))->text(), "Dev");

    // Production asks again, red, with the note.
    model.setActiveEnvironmentID("env-prod");
    // The grant covers the request together with its environment, so the same call is asked about
    // again once Production is active.
    pending = call();
    ASSERT_TRUE(waitFor([&] { return livePanel->window() && livePanel->window()->isVisible(); }, 20s));
    EXPECT_EQ(livePanel->window()->findChild<QWidget*>(QStringLiteral("ai.confirm.environment"))->property("shade").toString(), "red");
    EXPECT_EQ(livePanel->window()->findChild<QLabel*>(QStringLiteral("ai.confirm.noteText"))->text(),
              "You allowed this request in Dev, not in Production.");
    QTest::mouseClick(liveButton("ai.confirm.dontSend"), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return ready(pending); }, 20s));
    EXPECT_TRUE(pending.get().isError);

    // Revoke makes Dev ask again; the AI app's abort closes the panel and sends nothing.
    model.setActiveEnvironmentID("env-dev");
    // Dev is active again before this click. With Production active the next call would be asked
    // about anyway and would prove nothing about the revoke.
    QTest::mouseClick(pane.findChild<QPushButton*>(QStringLiteral("settings.revoke")), Qt::LeftButton);
    // The model drops the grant within the click, while the pane needs the settle() below to
    // redraw.
    EXPECT_TRUE(model.aiAllowed->empty());
    live.settle();
    EXPECT_TRUE(pane.findChild<QLabel*>(QStringLiteral("settings.aiNoGrants")));
    KelvorPlatform::CancelToken abort;
    pending = call(abort);
    ASSERT_TRUE(waitFor([&] { return livePanel->window() && livePanel->window()->isVisible(); }, 20s));
    // Counted while the panel is open, so the earlier sends are included and any further
    // connection would break the equality at the end.
    const auto connections = server.connectionCount();
    abort.cancel();
    // The 1 s limit is far below the 50 s deadline, so it is the abort that closes the panel and
    // not the timeout.
    EXPECT_TRUE(waitFor([&] { return !livePanel->window(); }, 1s));
    // Only the end of the call is checked; the future is ready whether the aborted call returned
    // an answer or threw.
    ASSERT_TRUE(waitFor([&] { return ready(pending); }, 20s));
    EXPECT_EQ(model.history->size(), 3u);
    EXPECT_EQ(server.connectionCount(), connections);
}
