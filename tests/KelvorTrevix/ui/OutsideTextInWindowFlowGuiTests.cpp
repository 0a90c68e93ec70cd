// Outside text that other programs put in the window, end to end over real peers on loopback:
// a git server's error in the sync button's tooltip, and the request target another process
// sends to a running mock in the mock's log. The real views over real models, drawn offscreen.
#include "support/GuiTesting.h"
#include "git/GitHome.h"

#include <KelvorTrevix/model/ai/AILinkServer.h>
#include <KelvorTrevix/model/app/Tab.h>
#include <KelvorTrevix/model/app/TermsAcceptance.h>
#include <KelvorTrevix/model/git/GitModel.h>
#include <KelvorTrevix/model/mock/SpaceMocks.h>
#include <KelvorTrevix/model/shared/OutsideText.h>
#include <KelvorTrevix/ui/ai/AIConfirmPanel.h>
#include <KelvorTrevix/ui/foundation/Slots.h>
#include <KelvorTrevix/ui/foundation/Presenter.h>
#include <KelvorTrevix/ui/git/ChangesPanel.h>
#include <KelvorTrevix/ui/git/GitSheets.h>
#include <KelvorTrevix/ui/git/GitToolbar.h>
#include <KelvorTrevix/ui/mock/MockPanes.h>
#include <KelvorTrevix/ui/shell/ConsoleWindow.h>
#include <platform/IoRuntime.h>
#include <platform/Process.h>
#include <tests/support/HTTPTestServer.h>
#include <tests/support/PeerProcess.h>

#include <QClipboard>
#include <QDialog>
#include <QHelpEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QTextLayout>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QToolTip>
#include <QTreeView>

#include <cstdlib>
#include <fstream>
#include <future>
#include <thread>

using namespace KelvorTrevix;
using namespace KelvorTrevix::ui;
using namespace std::chrono_literals;
using Testing::GuiTest;
using Testing::TempFolder;
using Testing::waitFor;
using Testing::waitUntil;
namespace fs = std::filesystem;

namespace {

// Finds Qt's tooltip by class name, because QTipLabel is private to Qt and has no public header to
// cast to; it derives from QLabel, which makes the static_cast valid. A label that exists but is
// hidden is passed over, and null means no tooltip is showing. Qt owns the label, so callers read
// it and don't keep it.
QLabel* toolTipLabel()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->inherits("QTipLabel") && widget->isVisible())
            return static_cast<QLabel*>(widget);
    }
    return nullptr;
}

// The tooltip `widget` shows at `at`, as the mouse resting there asks for it.
QLabel* hover(QWidget* widget, QPoint at)
{
    // QToolTip::hideText takes the label away after a short delay, not at once. Without the wait
    // that follows, a tooltip left from an earlier hover could be taken for the answer to this
    // one.
    QToolTip::hideText();
    waitFor([] { return toolTipLabel() == nullptr; });
    // The event carries the point twice, in the widget's own coordinates and in the screen's. It
    // is sent straight to the widget, so neither the real mouse pointer nor Qt's hover delay plays
    // a part.
    QHelpEvent help(QEvent::ToolTip, at, widget->mapToGlobal(at));
    QApplication::sendEvent(widget, &help);
    // The result of the wait is dropped on purpose: if no tooltip comes within two seconds the
    // function returns null, and the callers assert on that.
    waitFor([] { return toolTipLabel() != nullptr; }, 2s);
    return toolTipLabel();
}

// Whether a one-line text is drawn left to right in the order it is written, as Qt lays it out.
bool laidOutInOrder(const QString& text)
{
    QTextLayout layout(text, QApplication::font());
    QTextOption option;
    // The base direction is fixed, so a text that begins with a right-to-left character isn't laid
    // out from the right as a whole paragraph.
    option.setTextDirection(Qt::LeftToRight);
    // Just one line is created below, so no wrapping and a very large width keep the whole text on
    // it. Characters pushed to a second line would have no glyphs here and would go unchecked.
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(100000);
    layout.endLayout();
    // Starts below zero so that a first glyph at x = 0 passes.
    qreal last = -1;
    for (int i = 0; i < text.size(); ++i) {
        // Format characters such as the override itself draw nothing whose place matters. A low
        // surrogate is the second half of a character that was already looked up at its high half.
        if (text[i].category() == QChar::Other_Format || text[i].isLowSurrogate())
            continue;
        // The index is the place in the written text, not on the screen, so the loop walks in
        // reading order and gets the drawn position of each character. One without a glyph of its
        // own is left out and `last` stays as it was.
        const auto runs = line.glyphRuns(i, 1);
        if (runs.isEmpty() || runs.first().positions().isEmpty())
            continue;
        const qreal x = runs.first().positions().first().x();
        // Equal positions pass, since characters that share a glyph or sit on top of one another
        // may report the same x.
        if (x < last)
            return false;
        last = x;
    }
    return true;
}

// Tells whether a test may go on with an outside program. On a developer's machine a missing
// program lets the caller skip; under CI it is also recorded as a failure, so a badly equipped
// runner can't pass by skipping. ADD_FAILURE doesn't leave the function, so the caller still gets
// false and skips the rest.
bool needPeer(const char* program)
{
    if (KtTest::programExists(program))
        return true;
    if (KtTest::underCI())
        ADD_FAILURE() << program << " is missing";
    return false;
}


} // namespace

// One suite over this file and its sibling: the same fixture in both.
using OutsideTextInWindow = GuiTest;

// A git server answers a fetch with markup in its error, and the text is followed from the model
// to the tooltip. Rich text would swallow the tags, so finding the message whole in the label
// shows that it was drawn as plain text.
TEST_F(OutsideTextInWindow, GitServersErrorShowsLiterallyInTheSyncTooltip)
{
    if (!needPeer("git") || !needPeer("node"))
        GTEST_SKIP() << "git and node are needed";
    TempFolder tempHome;
    const fs::path home = tempHome.path();
    KtTest::writeGitHome(home);
    const std::string message = "<b>B</b><img src=\"file://" + (home / "red.png").string() + "\"><font size=7>huge</font>";
    const unsigned short port = KtTest::freeLoopbackPort();
    KtTest::PeerProcess server({"node", std::string(KT_SOURCE_DIR) + "/tests/peers/git-err-server.js", std::to_string(port), message});
    // node needs a moment to start listening; a fetch made earlier would fail with a refused
    // connection instead of the server's message.
    ASSERT_TRUE(server.waitForPort(port));

    Stage stage;
    TrevixKit::Item request("Get user", TrevixKit::Request("GET", "https://example.test/users"));
    request.id = "r1";
    stage.seed(TrevixKit::Collection("Shop", {request}, "c1"));
    std::shared_ptr<GitModel> git;
    // The factory leaves a second shared pointer in `git`, so the test drives the very GitModel
    // the app holds. The tweak has to be in place before stage.model() is first called, because
    // that call is what runs the factory.
    stage.tweak = [&](AppModel::Services& services) {
        services.makeGit = [&](AppModel& app) {
            GitModel::Options options;
            // git runs against the temporary home, and GIT_CONFIG_NOSYSTEM leaves out the
            // machine's own settings, so the outcome doesn't depend on who runs the test.
            // GIT_TERMINAL_PROMPT=0 makes git fail rather than wait for someone to type a
            // password.
            options.environment = {{"HOME", home.string()},
                                   {"GIT_CONFIG_GLOBAL", (home / ".gitconfig").string()},
                                   {"GIT_CONFIG_NOSYSTEM", "1"},
                                   {"GIT_TERMINAL_PROMPT", "0"}};
            git = GitModel::create(app, std::move(options));
            return std::make_shared<GitModelLink>(git);
        };
    };
    // Called for its effect: building the app model runs the factory above, which fills `git`.
    stage.model();
    ASSERT_TRUE(git);
    const fs::path folder = stage.space().path;
    KtTest::homeGit(home, folder, "init -q -b main");
    KtTest::homeGit(home, folder, "add -A");
    KtTest::homeGit(home, folder, "commit -q -m Start");
    KtTest::homeGit(home, folder, "remote add origin 'http://127.0.0.1:" + std::to_string(port) + "/team/api.git'");

    GitToolbar toolbar(stage.model(), git);
    toolbar.resize(400, 40);
    toolbar.show();
    git->open(Space {"5b7e1c7a-0c1e-4d0e-9a51-8f1d2f3e4a10", folder.string(), std::nullopt});
    // Ready alone isn't enough: a git step still running could get in the way of the first fetch
    // below.
    ASSERT_TRUE(waitUntil(stage, [&] { return git->state.get() == GitModel::State::ready && !git->operation.get(); }));
    // The check for new commits in the background, as every few minutes. Any other git step
    // queued meanwhile stops it (it comes back later): tried again until it ends on its own.
    for (int attempt = 0; attempt < 20 && !git->fetchProblem->has_value(); ++attempt) {
        stage.settle();
        git->fetch(false);
        // The wait ends on a problem or on no step running, and the second may mean the fetch was
        // stopped. Its result isn't needed, as the loop's condition looks at fetchProblem again,
        // and the assertion after the loop reports the state if 20 tries weren't enough.
        waitFor([&] { return git->fetchProblem->has_value() || !git->operation.get(); }, 20s);
        waitUntil(stage, [&] { return !git->operation.get(); });
    }
    ASSERT_TRUE(git->fetchProblem->has_value()) << "state " << int(git->state.get()) << ", fetched " << git->lastFetch->has_value();
    // Checks that the markup reached the model unchanged. Without this, a message lost on the way
    // would look like a fault of the tooltip.
    ASSERT_NE(git->fetchProblem->value().find("<b>B</b>"), std::string::npos) << git->fetchProblem->value();
    stage.settle();

    QToolButton* sync = toolbar.syncButton();
    ASSERT_TRUE(sync->isVisible());
    QLabel* tip = hover(sync, QPoint(4, 4));
    ASSERT_TRUE(tip);
    // Under Qt's automatic format, text with tags like these would be taken for rich text, so the
    // format is checked as well as the words.
    EXPECT_EQ(tip->textFormat(), Qt::PlainText);
    EXPECT_TRUE(tip->text().contains(QString::fromStdString(message))) << tip->text().toStdString();
    EXPECT_EQ(tip->text(), sync->toolTip());
}

TEST_F(OutsideTextInWindow, MockLogShowsAnotherProgramsTargetLiterally)
{
    if (!needPeer("bash"))
        GTEST_SKIP() << "bash is needed";
    Stage stage;
    // The app's mocks service is replaced before the first stage.model() call, so that
    // SpaceMocks::of finds this one.
    stage.tweak = [](AppModel::Services& services) { services.mocks = std::make_shared<SpaceMocks>(services.executor); };
    const fs::path file = fs::path(stage.space().path) / "specs" / "petstore.yaml";
    fs::create_directories(file.parent_path());
    fs::copy_file(fs::path(KT_SOURCE_DIR) / "tests/fixtures/mock/petstore.yaml", file);
    auto item = SpaceMocks::of(stage.model())->createMock(stage.model(), file, "Pet Store", KtTest::freeLoopbackPort());
    // Declared after the stage, so the window and the page it owns are destroyed before the models
    // they show.
    QWidget window;
    stage.context().window = &window;
    QWidget* page = Slots::detailPage(stage.context(), Tab::mock(item->id()), &window);
    page->resize(900, 640);
    window.resize(900, 640);
    window.show();
    // Not reading is also true before the reading has begun, so the time of a finished read is
    // asked for too. Start is clicked after that.
    ASSERT_TRUE(waitFor([&] { return !*item->isReading && item->fileStatus->readAt.has_value(); }));
    auto* start = page->findChild<QPushButton*>(QStringLiteral("mock.startStop"));
    ASSERT_TRUE(start);
    QTest::mouseClick(start, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return item->state->isRunning(); })) << item->startProblem->value_or("");

    // Another program on this computer: a raw request line, its target as it likes.
    const std::string target = "/api/pets/<b>B</b><font_size=7>\u202Egnp.exe";
    // bash opens the connection itself through /dev/tcp, so no HTTP client gets to encode or
    // refuse the target. "client" fills $0, the port is $1 and the target $2; printf receives the
    // target as an argument to %s, so nothing in it is read as a format. The target has an
    // underscore in font_size because a space would end it in the request line.
    KelvorPlatform::Process::Options options;
    options.program = "bash";
    options.arguments = {"-c",
                         "exec 3<>/dev/tcp/127.0.0.1/$1 && printf 'GET %s HTTP/1.1\\r\\nHost: 127.0.0.1\\r\\nConnection: close\\r\\n\\r\\n' "
                         "\"$2\" >&3 && cat <&3 >/dev/null",
                         "client", std::to_string(item->record->port), target};
    // cat reads until the mock closes the connection, which the Connection: close header asks for.
    // The limit keeps a connection left open from hanging the test.
    options.timeLimit = 30s;
    const auto sent = KelvorPlatform::Process::run(options);
    // The shell steps are joined with &&, so zero means that connecting, writing and reading to
    // the end all worked.
    ASSERT_EQ(sent.exitCode, 0) << sent.standardError;
    ASSERT_TRUE(waitFor([&] { return item->calls->size() == 1; }));

    item->page.set(MockItem::Page::log);
    auto* log = page->findChild<QTreeView*>(QStringLiteral("mock.log"));
    ASSERT_TRUE(log);
    // The row must be there and the view on screen, since the hover below needs a cell with a real
    // rectangle.
    ASSERT_TRUE(waitFor([&] { return log->model()->rowCount() == 1 && log->isVisible(); }));
    const QModelIndex cell = log->model()->index(0, MockCallsModel::target);
    // Every character shows; the override can't turn the name around.
    EXPECT_EQ(cell.data().toString().toStdString(), visibleText(target));
    // visualRect answers in the viewport's coordinates, which is why the hover goes to the
    // viewport and not to the tree view. Scrolling first puts the cell inside it.
    log->scrollTo(cell);
    QLabel* tip = hover(log->viewport(), log->visualRect(cell).center());
    ASSERT_TRUE(tip);
    EXPECT_EQ(tip->textFormat(), Qt::PlainText);
    EXPECT_EQ(tip->text().toStdString(), visibleText(target));
}

// An AI client whose name holds an override asks to send a request whose address has a bank's name
// as user info. The confirm panel must name the host really contacted, and the console must show
// the client's name without its own words being turned around.
TEST_F(OutsideTextInWindow, AnAIAppsNameCantTurnTheConsolesLinesAroundAndThePanelNamesTheRealHost)
{
    // Any local program of the user can pick its client name.
    const std::string client = "<b>evil</b>\u202Eclient";
    KtTest::HTTPTestServer server;
    Stage stage;
    KelvorPlatform::IoRuntime runtime {1};
    // Written as if it went to the bank: the user info in front of "@" is no host.
    std::string url = server.url("/transfer");
    ASSERT_EQ(url.rfind("http://", 0), 0u);
    url.insert(7, "bank.example.com:443@");
    TrevixKit::Item post("Transfer", TrevixKit::Request("POST", url));
    post.id = "transfer";
    stage.seed(TrevixKit::Collection("Bank", {post}, "bank"));
    const std::string socket = (stage.home() / ".local/share/com.kelvor.kelvortrevix/mcp.sock").string();
    auto link = std::make_shared<AILinkServer>(runtime.context(), socket);
    stage.tweak = [link](AppModel::Services& services) { services.ai = link; };
    AppModel& model = stage.model();
    auto panel = installAIConfirmPanel(model);
    model.terms()->isAccepted = true;
    model.setAIAccess(true);
    ASSERT_FALSE(model.aiProblem.get()) << *model.aiProblem.get();

    std::vector<std::thread> callers;
    // Makes a call on a thread of its own, because send_request isn't answered until someone
    // decides in the panel, and this thread has to run the window meanwhile. The inner lambda
    // copies the promise's shared pointer and the strings, so they outlive this function's return.
    const auto call = [&](std::string tool, std::string arguments) {
        auto answered = std::make_shared<std::promise<MCPLink::Answer>>();
        auto future = answered->get_future();
        callers.emplace_back([=] {
            try {
                answered->set_value(MCPLink::call(MCPLink::Call {tool, arguments, client}, socket, {}));
            } catch (...) {
                // An exception that left the thread's function would end the whole program. Stored
                // in the promise, it is thrown again by get() on the test's thread.
                answered->set_exception(std::current_exception());
            }
        });
        return future;
    };
    // Looks without blocking, so the waits below can go on running the window between looks.
    const auto ready = [](std::future<MCPLink::Answer>& pending) { return pending.wait_for(0s) == std::future_status::ready; };

    // Listing is answered without a click in the panel, which also shows that the link works
    // before the harder call.
    auto listed = call("list_requests", "{}");
    ASSERT_TRUE(waitFor([&] { return ready(listed); }, 20s));
    EXPECT_FALSE(listed.get().isError);

    auto sent = call("send_request", R"({"request":"transfer"})");
    // Waits for the panel and not for the answer, which can't come before the click on Don't Send.
    ASSERT_TRUE(waitFor([&] { return panel->window() && panel->window()->isVisible(); }, 20s));
    const auto label = [&](const char* name) {
        auto* found = panel->window()->findChild<QLabel*>(QString::fromLatin1(name));
        // A label that isn't there gives a text no expectation matches, so the test fails with a
        // readable message instead of going through a null pointer.
        return found ? found->text() : QStringLiteral("<none>");
    };
    EXPECT_EQ(label("ai.confirm.host"), QString::fromStdString("127.0.0.1:" + std::to_string(server.port())));
    EXPECT_EQ(label("ai.confirm.userInfo"), QStringLiteral("bank.example.com:443"));
    EXPECT_TRUE(laidOutInOrder(panel->window()->windowTitle()));
    QTest::mouseClick(panel->window()->findChild<QPushButton*>(QStringLiteral("ai.confirm.dontSend")), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return ready(sent); }, 20s));
    // Don't Send comes back to the client as an ordinary answer marked as an error, not as an
    // exception.
    EXPECT_TRUE(sent.get().isError);

    // The console's lines for the calls: the AI app's name marked, the window's words in order.
    ConsoleWindow console(model);
    console.show();
    stage.settle();
    QStringList lines;
    for (int row = 0; row < console.lines()->rowCount(); ++row) {
        const QString line = console.lines()->index(row).data(ConsoleListModel::messageRole).toString();
        // Picks out the lines that name the caller by the end of its name, which comes after the
        // override and is the same with or without the mark.
        if (line.contains(QStringLiteral("client")))
            lines << line;
    }
    ASSERT_GE(lines.size(), 3) << lines.join(QStringLiteral(" | ")).toStdString();   // asked twice, not sent once
    bool dontSend = false;
    for (const QString& line : lines) {
        SCOPED_TRACE(line.toStdString());
        EXPECT_TRUE(line.contains(QStringLiteral("client\\u202E")) || line.contains(QStringLiteral("\\u202Eclient")));
        // A raw override would also turn around the console's own words after the name, so the
        // whole line is checked and not just the name.
        EXPECT_TRUE(laidOutInOrder(line));
        // One line with these words is enough. The apostrophe is the curly U+2019, as the window
        // writes it.
        dontSend |= line.contains(QStringLiteral("The user chose Don\u2019t Send in KelvorTrevix."));
    }
    EXPECT_TRUE(dontSend);

    // The link stops before its callers are joined and before the runtime whose context it was
    // given. The joins can't be left out: destroying a std::thread that is still joinable ends the
    // program.
    link->stop();
    for (auto& caller : callers)
        caller.join();
    runtime.stop();
}

// A team space on a branch whose name holds an override and markup, its server a folder whose
// name holds one: the Changes panel's branch, git's words in the problem sheet, and the clone
// sheet's address and folder, read back from the views, show the override as a mark.
TEST_F(OutsideTextInWindow, GitsNamesShowTheirMarksInTheChangesPanelAndTheSheets)
{
    if (!needPeer("git"))
        GTEST_SKIP() << "git is needed";
    TempFolder tempHome;
    const fs::path home = tempHome.path();
    KtTest::writeGitHome(home);
    const fs::path remote = home / "remote.git";
    fs::create_directories(remote);
    // A bare repository in a folder serves as the remote, so this test needs git alone and no
    // server process.
    KtTest::homeGit(home, remote, "init -q --bare -b main");
    Stage stage;
    TrevixKit::Item request("Get user", TrevixKit::Request("GET", "https://example.test/users"));
    request.id = "r1";
    stage.seed(TrevixKit::Collection("Shop", {request}, "c1"));
    std::shared_ptr<GitModel> git;
    stage.tweak = [&](AppModel::Services& services) {
        services.makeGit = [&](AppModel& app) {
            GitModel::Options options;
            options.environment = KtTest::gitHomeEnvironment(home);
            git = GitModel::create(app, std::move(options));
            return std::make_shared<GitModelLink>(git);
        };
    };
    stage.model();
    ASSERT_TRUE(git);
    const fs::path folder = stage.space().path;
    const std::string branch = "feat\u202E<b>evil</b>";
    KtTest::homeGit(home, folder, "init -q -b main");
    KtTest::homeGit(home, folder, "add -A");
    KtTest::homeGit(home, folder, "commit -q -m Start");
    KtTest::homeGit(home, folder, "remote add origin '" + remote.string() + "'");
    // main is pushed and the branch made next isn't, which is what the words "not published"
    // further down stand for. git accepts the override and the angle brackets in a branch name,
    // though it would refuse a space.
    KtTest::homeGit(home, folder, "push -q -u origin main");
    KtTest::homeGit(home, folder, "checkout -q -b '" + branch + "'");

    QWidget window;
    window.resize(800, 600);
    stage.context().window = &window;
    // The window is the presenter's parent and deletes it. The git sheets are registered with it
    // before anything below asks for one.
    auto* presenter = new Presenter(&window);
    stage.context().presenter = presenter;
    registerGitSheets(*presenter, stage.context());
    GitToolbar toolbar(stage.model(), git, &window);
    ChangesPanel panel(stage.model(), git);
    panel.resize(400, 600);
    window.show();
    panel.show();
    git->open(Space {"5b7e1c7a-0c1e-4d0e-9a51-8f1d2f3e4a10", folder.string(), std::nullopt});
    // Waits for the branch name as well as for the state, as the label is read right after.
    ASSERT_TRUE(waitUntil(stage, [&] { return git->state.get() == GitModel::State::ready && git->status->branch == branch; }));
    stage.settle();
    auto* branchLabel = panel.findChild<QLabel*>(QStringLiteral("changes.branch"));
    ASSERT_TRUE(branchLabel);
    EXPECT_TRUE(branchLabel->text().contains(QStringLiteral("feat\\u202E<b>evil</b>"))) << branchLabel->text().toStdString();
    // The words added here stand in for what follows the name on screen: an override that was
    // still live would run on into them and reverse them too.
    EXPECT_TRUE(laidOutInOrder(branchLabel->text() + QStringLiteral(" \u00B7 not published"))) << branchLabel->text().toStdString();

    // The server is gone: git's words quote its path.
    const fs::path gone = home / "gone\u202Etxt.exe.git";
    KtTest::homeGit(home, folder, "remote set-url origin '" + gone.string() + "'");
    // The address was changed by a git command and not through the model, so the model's own value
    // is emptied before the sync.
    git->remote.set(std::nullopt);
    toolbar.syncButton()->click();
    ASSERT_TRUE(waitUntil(stage, [&] { return presenter->currentName() == "problem" && presenter->current(); }));
    QDialog* sheet = presenter->current();
    // The sheet puts git's words in a label inside a scroll area, so the label is reached through
    // the area's widget.
    auto* output = sheet->findChild<QScrollArea*>(QStringLiteral("problem.output"));
    ASSERT_TRUE(output) << "no output box";
    auto* said = qobject_cast<QLabel*>(output->widget());
    ASSERT_TRUE(said);
    EXPECT_TRUE(said->text().contains(QStringLiteral("gone\\u202Etxt.exe.git"))) << said->text().toStdString();
    // Checked besides the mark above, because a text could hold the mark in one place and the raw
    // override in another.
    EXPECT_FALSE(said->text().contains(QChar(0x202E))) << said->text().toStdString();
    QTest::keyClick(sheet, Qt::Key_Escape);
    // The sheet must be gone and the git step over before the next sheet is asked for through the
    // same presenter.
    ASSERT_TRUE(waitUntil(stage, [&] { return !presenter->current() && !git->operation.get(); }));

    // The clone sheet, an address pasted: the field and the folder it would make.
    const std::string address = "http://127.0.0.1:9/team/auth\u202Egnp.exe.git";
    // The sheet is opened by setting the model's property, and the presenter gives it the
    // property's name.
    stage.model().showsAddSpace.set(true);
    ASSERT_TRUE(waitUntil(stage, [&] { return presenter->currentName() == "showsAddSpace" && presenter->current(); }));
    QDialog* clone = presenter->current();
    auto* field = clone->findChild<QLineEdit*>(QStringLiteral("clone.address"));
    auto* where = clone->findChild<QLabel*>(QStringLiteral("clone.where"));
    ASSERT_TRUE(field && where);
    field->setFocus();
    QApplication::clipboard()->setText(QString::fromStdString(address));
    // Pasted through the field's own paste and not set with setText, so the text takes the way a
    // user's clipboard takes.
    field->paste();
    stage.settle();
    EXPECT_EQ(field->text().toStdString(), visibleText(address));
    EXPECT_TRUE(where->text().endsWith(QStringLiteral("auth\\u202Egnp.exe"))) << where->text().toStdString();
    EXPECT_FALSE(where->text().contains(QChar(0x202E))) << where->text().toStdString();
    field->selectAll();
    QTest::keyClick(field, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), address) << "copied exact";
    QTest::keyClick(clone, Qt::Key_Escape);
    ASSERT_TRUE(waitUntil(stage, [&] { return !presenter->current() && !git->gate()->isHeld(); }));
}

// A header another program sends to a running mock: the log's Received box shows its override
// as a mark.
TEST_F(OutsideTextInWindow, AMocksReceivedBoxShowsAHeadersMarks)
{
    // The same road as the mock log test, with the override in a header's value this time and the
    // text read from the Received box.
    if (!needPeer("bash"))
        GTEST_SKIP() << "bash is needed";
    Stage stage;
    stage.tweak = [](AppModel::Services& services) { services.mocks = std::make_shared<SpaceMocks>(services.executor); };
    const fs::path file = fs::path(stage.space().path) / "specs" / "petstore.yaml";
    fs::create_directories(file.parent_path());
    fs::copy_file(fs::path(KT_SOURCE_DIR) / "tests/fixtures/mock/petstore.yaml", file);
    auto item = SpaceMocks::of(stage.model())->createMock(stage.model(), file, "Pet Store", KtTest::freeLoopbackPort());
    QWidget window;
    stage.context().window = &window;
    QWidget* page = Slots::detailPage(stage.context(), Tab::mock(item->id()), &window);
    page->resize(900, 640);
    window.resize(900, 640);
    window.show();
    ASSERT_TRUE(waitFor([&] { return !*item->isReading && item->fileStatus->readAt.has_value(); }));
    auto* start = page->findChild<QPushButton*>(QStringLiteral("mock.startStop"));
    ASSERT_TRUE(start);
    QTest::mouseClick(start, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return item->state->isRunning(); })) << item->startProblem->value_or("");

    // printf puts this whole line between Host and Connection, so the mock gets it as one more
    // header of an otherwise plain request.
    const std::string header = "X-Note: token=\u202Egnp.exe";
    KelvorPlatform::Process::Options options;
    options.program = "bash";
    options.arguments = {"-c",
                         "exec 3<>/dev/tcp/127.0.0.1/$1 && printf 'GET /api/pets HTTP/1.1\\r\\nHost: 127.0.0.1\\r\\n%s\\r\\nConnection: close\\r\\n\\r\\n' "
                         "\"$2\" >&3 && cat <&3 >/dev/null",
                         "client", std::to_string(item->record->port), header};
    options.timeLimit = 30s;
    const auto sent = KelvorPlatform::Process::run(options);
    ASSERT_EQ(sent.exitCode, 0) << sent.standardError;
    ASSERT_TRUE(waitFor([&] { return item->calls->size() == 1; }));
    item->page.set(MockItem::Page::log);
    // The Received box belongs to the chosen call, so the single logged call is selected by its id
    // once the log page is up.
    item->selectedCall.set(item->calls->front().id);
    auto* received = page->findChild<QPlainTextEdit*>(QStringLiteral("mock.received"));
    ASSERT_TRUE(received);
    // Waits for the header's name, which reads the same however the value is shown, so a wrong
    // value fails in the checks below and not as a timeout here.
    ASSERT_TRUE(waitFor([&] { return received->toPlainText().contains(QStringLiteral("X-Note")); })) << received->toPlainText().toStdString();
    EXPECT_TRUE(received->toPlainText().contains(QStringLiteral("X-Note: token=\\u202Egnp.exe"))) << received->toPlainText().toStdString();
    EXPECT_FALSE(received->toPlainText().contains(QChar(0x202E)));
}
