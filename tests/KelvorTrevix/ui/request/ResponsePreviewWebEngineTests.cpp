// The web preview of a response body, in the real engine, offscreen: it shows the document and
// nothing else happens: no script runs, nothing is fetched, nothing is followed.
#include "../support/GuiTesting.h"

#include "../../../support/HTTPTestServer.h"

#include <KelvorTrevix/ui/foundation/screens/Stage.h>
#include <KelvorTrevix/ui/request/ResponseBodyView.h>
#include <KelvorTrevix/ui/request/ResponseHTMLPreview.h>

#include <QLabel>
#include <QSignalSpy>
#include <QTest>

#include <cstdlib>
#include <fstream>

#include <unistd.h>

using namespace KelvorTrevix;
using namespace KelvorTrevix::ui;
using Testing::GuiTest;
using Testing::waitFor;

namespace {

// Whether this process has mapped the web engine's library.
bool engineMapped()
{
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line))
        if (line.find("libQt6WebEngineCore") != std::string::npos)
            return true;
    return false;
}

int testsInThisProcess = 0;

// The engine's threads stop as the application object ends, as at the end of the program's
// main(); a process that ends with it still there (the suite keeps it) runs its exit handlers
// while those threads still use the heap.
class EngineShutdown : public testing::Environment {
public:
    void TearDown() override { delete QCoreApplication::instance(); }
};
[[maybe_unused]] testing::Environment* const engineShutdown = testing::AddGlobalTestEnvironment(new EngineShutdown);

class ResponsePreviewWebEngine : public GuiTest {
protected:
    void SetUp() override
    {
        ++testsInThisProcess;
#ifndef KT_HAVE_WEBENGINE
        if (std::getenv("CI") && std::string(std::getenv("CI")) == "true")
            FAIL() << "this build has no Qt WebEngine (Debian qt6-webengine-dev)";
        GTEST_SKIP() << "this build has no Qt WebEngine";
#endif
        // The engine ends the whole process when root asks for its sandbox (the suite turns it
        // off for these tests); so does a run of this program by hand.
        if (::geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
            qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    }

    // Shows a preview of `html` and waits until the document has loaded.
    ResponseHTMLPreview* show(const std::string& html)
    {
        window = std::make_unique<QWidget>();
        window->resize(700, 500);
        auto* preview = new ResponseHTMLPreview(html, window.get());
        preview->setGeometry(0, 0, 700, 500);
        refusedNavigations = std::make_unique<QSignalSpy>(preview, &ResponseHTMLPreview::navigationRefused);
        refusedRequests = std::make_unique<QSignalSpy>(preview, &ResponseHTMLPreview::requestRefused);
        window->show();
        EXPECT_TRUE(waitFor([&] { return preview->isLoaded(); }, eventLimit));
        return preview;
    }

    static QString pageText(ResponseHTMLPreview* preview)
    {
        QString text;
        bool done = false;
        preview->toPlainText([&](const QString& shown) {
            text = shown;
            done = true;
        });
        EXPECT_TRUE(waitFor([&] { return done; }, eventLimit));
        return text;
    }

    // Lets the engine do what it would do next (subresource loads, refreshes, clicks): a window
    // in which nothing must happen, not a wait for something to happen.
    static void letTheEngineRun() { waitFor([] { return false; }, std::chrono::milliseconds(1500)); }

    // How long an engine that has fallen behind on a loaded machine may take to do what the test
    // waits for; only a fault reaches it.
    static constexpr std::chrono::seconds eventLimit {120};

    std::unique_ptr<QWidget> window;
    std::unique_ptr<QSignalSpy> refusedNavigations;
    std::unique_ptr<QSignalSpy> refusedRequests;
};

} // namespace

#ifdef KT_HAVE_WEBENGINE

TEST_F(ResponsePreviewWebEngine, TheEngineLoadsWithTheFirstPreviewAndQuietly)
{
    if (testsInThisProcess > 1)
        GTEST_SKIP() << "needs a process of its own (as ctest runs it)";
    // A window that shows no preview never loads the engine.
    EXPECT_FALSE(engineMapped());
    static QStringList warnings;
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
        // What the engine says when it starts later than it expects (offscreen, it also says
        // it has no GL, as it does when linked).
        if (type != QtDebugMsg && type != QtInfoMsg
            && (message.contains("plugin") || message.contains("Too late") || message.contains("AA_ShareOpenGLContexts")))
            warnings << message;
    });
    auto* preview = show("<html><body><p>loaded later</p></body></html>");
    qInstallMessageHandler(previous);
    EXPECT_TRUE(engineMapped());
    EXPECT_TRUE(pageText(preview).contains("loaded later"));
    // Loaded after the application object, the engine still finds what it expects of a start.
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join(" | ").toStdString();
}

TEST_F(ResponsePreviewWebEngine, AMissingEngineLeavesTheDocumentsTextAndANote)
{
    if (testsInThisProcess > 1)
        GTEST_SKIP() << "needs a process of its own (as ctest runs it)";
    qputenv("KT_PREVIEW_ENGINE", "/nonexistent/kelvortrevix-preview.so");
    Stage stage;
    TrevixKit::HTTPResponse response;
    response.statusCode = 200;
    response.headers = {{"Content-Type", "text/html"}};
    const std::string body = "<p>the document</p>";
    response.body.assign(body.begin(), body.end());
    window = std::make_unique<QWidget>();
    auto* view = new ResponseBodyView(response, stage.context(), window.get());
    view->resize(700, 500);
    window->show();
    view->setMode(BodyMode::preview);
    qunsetenv("KT_PREVIEW_ENGINE");
    EXPECT_FALSE(view->findChild<ResponseHTMLPreview*>());
    auto* note = view->findChild<QLabel*>(QStringLiteral("response.preview.fallback"));
    ASSERT_TRUE(note);
    EXPECT_EQ(note->textFormat(), Qt::PlainText);
    EXPECT_FALSE(note->text().isEmpty());
    EXPECT_FALSE(engineMapped());
}

TEST_F(ResponsePreviewWebEngine, ScriptsDoNotRun)
{
    auto* preview = show("<html><body><p id=\"out\">as sent</p>"
                         "<script>document.getElementById('out').textContent = 'script ran';</script>"
                         "<img src=\"data:image/png;base64,xx\" onerror=\"document.body.textContent='handler ran'\">"
                         "</body></html>");
    letTheEngineRun();
    QString text = pageText(preview);
    EXPECT_TRUE(text.contains("as sent")) << text.toStdString();
    EXPECT_FALSE(text.contains("ran")) << text.toStdString();
    EXPECT_EQ(preview->shownURL(), ResponseHTMLPreview::documentURL());
}

TEST_F(ResponsePreviewWebEngine, NothingIsFetchedNotEvenFromLoopback)
{
    KtTest::HTTPTestServer server;
    const std::string base = server.url("");
    auto* preview = show("<html><head>"
                         "<link rel=\"stylesheet\" href=\"" + base + "/echo?css\">"
                         "<link rel=\"icon\" href=\"" + base + "/echo?icon\">"
                         "<link rel=\"prefetch\" href=\"" + base + "/echo?prefetch\">"
                         "<base href=\"" + base + "/dir/\">"
                         "</head><body><p>page with outside parts</p>"
                         "<img src=\"" + base + "/x\">"
                         "<img src=\"relative.png\">"
                         "<iframe src=\"" + base + "/echo?frame\"></iframe>"
                         "<video src=\"" + base + "/echo?video\" autoplay></video>"
                         "<div style=\"background:url(" + base + "/echo?background)\">x</div>"
                         "</body></html>");
    letTheEngineRun();
    EXPECT_TRUE(pageText(preview).contains("page with outside parts"));
    EXPECT_EQ(server.connectionCount(), 0u);
    // The engine did ask, and was refused, for the image named in the page.
    QStringList refused;
    for (const QList<QVariant>& call : *refusedRequests)
        refused << call.at(0).toUrl().toString();
    EXPECT_TRUE(refused.contains(QString::fromStdString(base + "/x"))) << refused.join(" ").toStdString();
}

TEST_F(ResponsePreviewWebEngine, LinksFormsAndRefreshesGoNowhere)
{
    KtTest::HTTPTestServer server;
    const std::string target = server.url("/echo?followed");
    struct Case {
        const char* name;
        std::string html;
        bool click;   // the page's first element is clicked
    };
    const std::vector<Case> cases = {
        {"link", "<a href=\"" + target + "\" style=\"display:block;width:600px;height:300px\">follow me</a>", true},
        {"link to a new window",
         "<a href=\"" + target + "\" target=\"_blank\" style=\"display:block;width:600px;height:300px\">new window</a>", true},
        {"form", "<form action=\"" + target + "\" method=\"post\"><input type=\"submit\" value=\"go\" style=\"width:600px;height:300px\"></form>",
         true},
        {"refresh", "<meta http-equiv=\"refresh\" content=\"0;url=" + target + "\"><p>refreshing</p>", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* preview = show("<html><head></head><body style=\"margin:0\">" + c.html + "</body></html>");
        const auto triedToLeave = [&] { return !refusedNavigations->isEmpty() || !refusedRequests->isEmpty(); };
        if (c.click) {
            QWidget* surface = preview->webView()->focusProxy();
            ASSERT_TRUE(surface);
            // A loaded page may not have drawn its first frame yet on a busy machine, and the
            // engine may drop input that comes before it; nothing tells when that frame is drawn.
            // So the click is made again until the engine reacts: what the test waits for is
            // the engine's attempt to leave, however long the engine takes.
            const auto deadline = std::chrono::steady_clock::now() + eventLimit;
            do
                QTest::mouseClick(surface, Qt::LeftButton, {}, QPoint(100, 100));
            while (!waitFor(triedToLeave, std::chrono::seconds(1)) && std::chrono::steady_clock::now() < deadline);
        }
        ASSERT_TRUE(waitFor(triedToLeave, eventLimit)) << "the engine never tried to leave the page";
        letTheEngineRun();
        EXPECT_EQ(preview->shownURL(), ResponseHTMLPreview::documentURL());
        EXPECT_EQ(server.connectionCount(), 0u);
        window.reset();
    }
}

TEST_F(ResponsePreviewWebEngine, ABodyAboveTheEnginesInlineLimitLoadsWhole)
{
    // 3 MiB: more than a page set from a string may hold. In short lines: one 3 MiB line alone
    // keeps the engine's layout busy for many seconds, which is not what this is about.
    std::string html = "<html><body><p>first</p><pre>";
    for (int line = 0; line < 3 * 1024 * 1024 / 64; ++line)
        html.append(63, 'x').append(1, '\n');
    html += "</pre><p>last part</p></body></html>";
    auto* preview = show(html);
    QString text = pageText(preview);
    EXPECT_TRUE(text.startsWith("first")) << text.left(40).toStdString();
    EXPECT_TRUE(text.endsWith("last part")) << text.right(40).toStdString();
}

TEST_F(ResponsePreviewWebEngine, TheBodyViewPreviewsHTMLAndTextInTheEngine)
{
    Stage stage;
    for (const char* type : {"text/html; charset=utf-8", "text/plain", ""}) {
        SCOPED_TRACE(type);
        TrevixKit::HTTPResponse response;
        response.statusCode = 200;
        if (*type)
            response.headers = {{"Content-Type", type}};
        const std::string body = "<p>Caf\xc3\xa9 \xf0\x9f\x9a\x80</p>";
        response.body.assign(body.begin(), body.end());
        response.url = "http://127.0.0.1/page";
        window = std::make_unique<QWidget>();
        window->resize(700, 500);
        auto* view = new ResponseBodyView(response, stage.context(), window.get());
        view->resize(700, 500);
        window->show();
        view->setMode(BodyMode::preview);
        auto* preview = view->findChild<ResponseHTMLPreview*>();
        ASSERT_TRUE(preview);
        ASSERT_TRUE(waitFor([&] { return preview->isLoaded(); }, std::chrono::seconds(30)));
        EXPECT_TRUE(pageText(preview).contains(QString::fromUtf8("Caf\xc3\xa9 \xf0\x9f\x9a\x80")));
        // Back to Pretty: the engine's view goes with the mode.
        view->setMode(BodyMode::pretty);
        EXPECT_FALSE(view->content()->findChild<ResponseHTMLPreview*>());
    }
}

TEST_F(ResponsePreviewWebEngine, RootWithTheSandboxOnGetsTheTextNotAnEndedProcess)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root is refused the sandbox";
    const QByteArray saved = qgetenv("QTWEBENGINE_DISABLE_SANDBOX");
    qunsetenv("QTWEBENGINE_DISABLE_SANDBOX");
    EXPECT_FALSE(ResponseHTMLPreview::isAvailable());
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox");
    EXPECT_TRUE(ResponseHTMLPreview::isAvailable());
    qunsetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", saved);
    EXPECT_TRUE(ResponseHTMLPreview::isAvailable());
}

#endif
