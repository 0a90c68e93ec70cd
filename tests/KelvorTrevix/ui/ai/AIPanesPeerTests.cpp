// The confirm panel on a real X server with a window manager: it comes up over the user's
// focused application without taking the focus, on every workspace, at the top centre, and
// real pointer and key events answer it. The AI app's call goes over the real link, the send to
// the loopback test server.
#include "../support/GuiTesting.h"

#include <KelvorTrevix/model/ai/AILinkServer.h>
#include <KelvorTrevix/model/app/AppModel.h>
#include <KelvorTrevix/ui/ai/AIConfirmPanel.h>
#include <TrevixKit/model/Collection.h>
#include <TrevixKit/model/VariableEnvironment.h>
#include <json/JSONReader.h>
#include <platform/IoRuntime.h>
#include <tests/support/HTTPTestServer.h>

#include <QApplication>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QThread>

#include <atomic>
#include <cstdlib>
#include <future>
#include <thread>

using namespace std::chrono_literals;
using namespace KelvorTrevix;
using namespace KelvorTrevix::ui;
using Testing::waitFor;

namespace {

// Xvfb, openbox and a stand-in AI app window, started before the QApplication connects.
struct Desktop {
    QProcess server, manager, standIn;
    QString display;
    bool ready = false;

    Desktop()
    {
        for (const char* program : {"Xvfb", "openbox", "xdotool", "xmessage", "xprop"})
            if (QStandardPaths::findExecutable(QString::fromLatin1(program)).isEmpty()) {
                missing = program;
                return;
            }
        server.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                                              QStringLiteral("0"), QStringLiteral("1280x800x24"), QStringLiteral("-nolisten"),
                                              QStringLiteral("tcp")});
        if (!server.waitForStarted() || !server.waitForReadyRead(10000))
            return;
        display = QStringLiteral(":") + QString::fromLatin1(server.readLine()).trimmed();
        ::setenv("DISPLAY", display.toLatin1().constData(), 1);
        ::setenv("QT_QPA_PLATFORM", "xcb", 1);
        manager.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
        if (!manager.waitForStarted() || !managerRuns())
            return;
        standIn.start(QStringLiteral("xmessage"), {QStringLiteral("-name"), QStringLiteral("standin"), QStringLiteral("-title"),
                                                   QStringLiteral("Stand-in AI app"), QStringLiteral("The AI app")});
        ready = manager.waitForStarted() && standIn.waitForStarted();
    }
    ~Desktop()
    {
        for (QProcess* process : {&standIn, &manager, &server}) {
            process->terminate();
            process->waitForFinished(3000);
        }
    }
    const char* missing = nullptr;

    // A started openbox may not manage windows yet; one mapped before it does is never
    // placed. It has taken over once the root names it.
    static bool managerRuns()
    {
        for (int attempt = 0; attempt < 300; ++attempt) {
            QProcess probe;
            probe.start(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")});
            probe.waitForFinished(5000);
            if (probe.readAllStandardOutput().contains("window id"))
                return true;
            QThread::msleep(50);
        }
        return false;
    }
};

QString run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(10000);
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

QString xdotool(const QStringList& arguments)
{
    return run(QStringLiteral("xdotool"), arguments);
}

class AIPanes : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        desktop = new Desktop;
        if (desktop->ready)
            Testing::guiApp();
    }
    static void TearDownTestSuite()
    {
        delete desktop;
        desktop = nullptr;
    }
    void SetUp() override
    {
        if (desktop->missing && !std::getenv("CI"))
            GTEST_SKIP() << desktop->missing << " is not installed";
        ASSERT_TRUE(desktop->ready) << "no X server with a window manager";
        ASSERT_EQ(QGuiApplication::platformName(), "xcb");

        TrevixKit::Item post("Create user", TrevixKit::Request("POST", server.url("/echo")));
        post.id = "create";
        post.request->body.mode = TrevixKit::RequestBody::Mode::raw;
        post.request->body.raw = R"({"name":"Ada","key":"{{api_key}}"})";
        stage.seed(TrevixKit::Collection("Users", {post}, "c-users"));
        stage.seedEnvironment(TrevixKit::VariableEnvironment(
            "Dev", {TrevixKit::KeyValue("api_key", "dev-secret-123", std::nullopt, true, "secret")}, "env-dev", "environment"));
        socket = (stage.home() / ".local/share/com.kelvor.kelvortrevix/mcp.sock").string();
        link = std::make_shared<AILinkServer>(runtime.context(), socket);
        stage.tweak = [this](AppModel::Services& services) { services.ai = link; };
        AppModel& model = stage.model();
        panel = installAIConfirmPanel(model);
        model.terms()->isAccepted = true;
        model.setActiveEnvironmentID("env-dev");
        model.setAIAccess(true);

        standIn = xdotool({QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--name"), QStringLiteral("Stand-in AI app")})
                      .split(QLatin1Char('\n'))
                      .value(0);
        ASSERT_FALSE(standIn.isEmpty());
        xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), standIn});
        ASSERT_TRUE(waitFor([&] { return focused() == standIn; }));
    }
    void TearDown() override
    {
        // A failed step may leave a call waiting: the model answers it at its deadline, which
        // needs the event loop running, so pump it rather than block in join.
        waitFor([&] { return finished.load() == callers.size(); }, 70s);
        if (panel)
            panel->close(nullptr);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (link)
            link->stop();
        for (auto& caller : callers)
            caller.join();
        runtime.stop();
    }

    static QString focused() { return xdotool({QStringLiteral("getwindowfocus")}); }
    std::future<MCPLink::Answer> call()
    {
        std::promise<MCPLink::Answer> answered;
        auto future = answered.get_future();
        callers.emplace_back([this, answered = std::move(answered)]() mutable {
            try {
                answered.set_value(MCPLink::call(MCPLink::Call {"send_request", R"({"request":"create"})", "Test Client"}, socket));
            } catch (...) {
                answered.set_exception(std::current_exception());
            }
            ++finished;
        });
        return future;
    }
    static bool ready(std::future<MCPLink::Answer>& pending) { return pending.wait_for(0s) == std::future_status::ready; }
    bool panelShown() { return panel->window() && panel->window()->isVisible(); }
    // Where the X server has the window: Qt's own idea of it can lag behind the window
    // manager's placement on a loaded machine, and the clicks must land on the real pixels.
    static QRect placed(QWidget* window)
    {
        QRect geometry;
        const QString shell = xdotool({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), QString::number(window->winId())});
        for (const QString& line : shell.split(QLatin1Char('\n'))) {
            const QString value = line.section(QLatin1Char('='), 1);
            if (line.startsWith(QLatin1String("X=")))
                geometry.moveLeft(value.toInt());
            else if (line.startsWith(QLatin1String("Y=")))
                geometry.moveTop(value.toInt());
            else if (line.startsWith(QLatin1String("WIDTH=")))
                geometry.setWidth(value.toInt());
            else if (line.startsWith(QLatin1String("HEIGHT=")))
                geometry.setHeight(value.toInt());
        }
        return geometry;
    }
    // A real press of the first pointer button at the middle of a widget.
    static void click(QWidget* widget)
    {
        const QPoint middle = placed(widget->window()).topLeft() + widget->mapTo(widget->window(), widget->rect().center());
        xdotool({QStringLiteral("mousemove"), QString::number(middle.x()), QString::number(middle.y()), QStringLiteral("click"),
                 QStringLiteral("1")});
    }

    static inline Desktop* desktop = nullptr;
    KtTest::HTTPTestServer server;
    Stage stage;
    KelvorPlatform::IoRuntime runtime {1};
    std::string socket;
    std::shared_ptr<AILinkServer> link;
    std::shared_ptr<AIConfirmPanel> panel;
    std::vector<std::thread> callers;
    std::atomic<std::size_t> finished {0};
    QString standIn;
};

} // namespace

TEST_F(AIPanes, ThePanelLeavesTheFocusAndAnswersRealClicksAndKeys)
{
    AppModel& model = stage.model();
    auto pending = call();
    ASSERT_TRUE(waitFor([&] { return panelShown(); }, 20s));
    QWidget* window = panel->window();
    // The window manager maps and places it in its own time; a loaded machine may take a while.
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    waitFor([&] { return placed(window).top() == area.top() + 40; }, 10s);
    EXPECT_EQ(focused(), standIn);
    EXPECT_FALSE(window->isActiveWindow());
    const QRect geometry = placed(window);
    EXPECT_EQ(geometry.width(), 460);
    EXPECT_EQ(geometry.top(), area.top() + 40);
    EXPECT_LE(std::abs(geometry.center().x() - area.center().x()), 1);
    EXPECT_TRUE(run(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(window->winId()), QStringLiteral("_NET_WM_DESKTOP")})
                    .contains(QStringLiteral("4294967295")));

    // One real click on Send sends at once.
    click(window->findChild<QPushButton*>(QStringLiteral("ai.confirm.send")));
    ASSERT_TRUE(waitFor([&] { return ready(pending); }, 20s));
    const auto answer = pending.get();
    ASSERT_FALSE(answer.isError) << answer.text;
    EXPECT_EQ(*KelvorJSON::JSONReader::read(answer.text).member("status")->asNumber(), 200.0);
    ASSERT_EQ(model.history->size(), 1u);
    EXPECT_EQ(model.history->front().sentBy, "Test Client");
    EXPECT_TRUE(waitFor([&] { return !panelShown(); }));

    // A press on the panel makes it active; Escape then answers Don't Send.
    pending = call();
    ASSERT_TRUE(waitFor([&] { return panelShown() && placed(panel->window()).top() == area.top() + 40; }, 20s));
    EXPECT_EQ(focused(), standIn);
    click(panel->window()->findChild<QLabel*>(QStringLiteral("ai.confirm.subtitle")));
    ASSERT_TRUE(waitFor([&] { return panel->window()->isActiveWindow(); }));
    xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
    ASSERT_TRUE(waitFor([&] { return ready(pending); }, 20s));
    EXPECT_EQ(pending.get(), (MCPLink::Answer {"Not sent. The user chose Don\u2019t Send in KelvorTrevix.", true}));
    EXPECT_EQ(model.history->size(), 1u);
}
