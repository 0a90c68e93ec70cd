// The mock area's registration: its symbols, the mock page of a mock's tab, the mocks section
// of the sidebar, and scenes of the page (with its tab), the list and the new-mock sheet over real mocks.
#include <KelvorTrevix/model/app/Tab.h>
#include <KelvorTrevix/model/mock/SpaceMocks.h>
#include <KelvorTrevix/ui/Areas.h>
#include <KelvorTrevix/ui/foundation/Icons.h>
#include <KelvorTrevix/ui/foundation/Presenter.h>
#include <KelvorTrevix/ui/foundation/Slots.h>
#include <KelvorTrevix/ui/foundation/screens/Screens.h>
#include <KelvorTrevix/ui/mock/MockPanes.h>
#include <KelvorTrevix/ui/mock/MockViews.h>
#include <KelvorTrevix/ui/shared/TabStrip.h>
#include <mock/MockPort.h>
#include <platform/Process.h>

#include <QDialog>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QTableView>
#include <QThread>
#include <QVBoxLayout>

#include <cstdint>
#include <fstream>
#include <stdexcept>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace KelvorTrevix::ui {

namespace {

// The order matters to the scenes: they take operation 2 (counting from 0: GET /pets, POST /pets,
// GET /pets/{id}) as the one with two examples, and force its answer 1. An operation added before
// it, or an example removed, changes what they show.
constexpr const char* petStore = R"(openapi: 3.1.0
info:
  title: Pet Store
  version: "1"
paths:
  /pets:
    get:
      summary: List the pets
      parameters:
        - name: limit
          in: query
          schema: {type: integer}
      responses:
        "200":
          description: The pets
          content:
            application/json:
              example: [{"id": 1, "name": "Rex"}]
        "404":
          description: None
    post:
      operationId: addPet
      requestBody:
        content:
          application/json:
            schema: {type: object, properties: {name: {type: string}}}
      responses:
        "201":
          description: Added
          content:
            application/json:
              schema: {type: object, properties: {id: {type: integer}}}
  /pets/{id}:
    get:
      summary: One pet
      parameters:
        - {name: id, in: path, required: true, schema: {type: integer}}
      responses:
        "200":
          description: The pet
          content:
            application/json:
              examples:
                rex: {value: {"id": 1, "name": "Rex"}}
                tom: {value: {"id": 2, "name": "Tom"}}
        default:
          description: A problem
    delete:
      responses:
        "204":
          description: Gone
)";

// The pet store's file, its names hostile when scenes are built so.
std::string petStoreText()
{
    std::string text = petStore;
    for (const std::string name : {"Pet Store", "List the pets", "One pet", "rex", "tom", "The pets", "The pet"}) {
        // A name stands in the file either as a whole value or as a map key. The line end in the
        // first pattern keeps "The pet" from matching inside "The pets"; the second finds "rex" in
        // " rex: {value: ...". Only the first match of each is replaced.
        const std::string from = ": " + name + "\n", key = " " + name + ": ";
        if (const auto at = text.find(from); at != std::string::npos)
            text.replace(at, from.size(), ": " + outsideName(name) + "\n");
        if (const auto at = text.find(key); at != std::string::npos)
            text.replace(at, key.size(), " " + outsideName(name) + ": ");
    }
    return text;
}

// Call this before the first use of stage.model(): the function is stored and works on the
// Services an AppModel is built from, so the scenes here begin with it, directly or through
// runningMock.
void useSpaceMocks(Stage& stage)
{
    stage.tweak = [](AppModel::Services& services) { services.mocks = std::make_shared<SpaceMocks>(services.executor); };
}

// Real work happens on other threads: lets it finish, up to a few seconds.
void waitFor(Stage& stage, const std::function<bool()>& done)
{
    QElapsedTimer timer;
    timer.start();
    // Running out of time is not reported: after 8000 ms this returns as if done() held. A scene
    // that depends on the outcome has to check it again, as startProblemScene does.
    while (!done() && timer.elapsed() < 8000) {
        stage.settle();
        QThread::msleep(10);
    }
    // One more settle after the condition holds, so that the views can take up the change that
    // made it true. It also runs when done() was true from the start.
    stage.settle();
}

// Lets a beat of the views' throttled refresh pass.
void pause(Stage& stage, int milliseconds)
{
    QElapsedTimer timer;
    timer.start();
    // There is no condition to end this early, so the whole time is spent. Settling in short
    // steps, not one long sleep, keeps this thread's work going meanwhile.
    while (timer.elapsed() < milliseconds) {
        stage.settle();
        QThread::msleep(10);
    }
}

// Writes the pet store under the space's folder and makes a mock of it, without starting it. The
// port is looked for from the given number on, so the mock may end up with another one.
std::shared_ptr<MockItem> addMock(Stage& stage, const std::string& file, const std::string& name, int from)
{
    const auto path = std::filesystem::path(stage.space().path) / file;
    std::filesystem::create_directories(path.parent_path());
    // The stream is a temporary, closed at the end of this statement, so the whole text is in the
    // file before createMock is given its path.
    std::ofstream(path) << petStoreText();
    auto& model = stage.model();
    auto* mocks = SpaceMocks::of(model);
    // When the search finds no port, the number asked for is used as it is: the mock is still
    // created, and only a start would have to deal with the port.
    const auto port = TrevixMock::MockPort::firstFree(from, mocks->mockPorts(std::nullopt), 100).value_or(from);
    return mocks->createMock(model, path, name, port);
}

void curl(const MockItem& item, const std::string& target, std::vector<std::string> extra = {})
{
    KelvorPlatform::Process::Options options;
    options.program = "curl";
    options.arguments = {"-sS", "-o", "/dev/null"};
    options.arguments.insert(options.arguments.end(), extra.begin(), extra.end());
    options.arguments.push_back("http://127.0.0.1:" + std::to_string(item.record->port) + target);
    options.timeLimit = std::chrono::seconds(10);
    // A request that can't be made doesn't end the scene: the caller's wait for the calls runs to
    // its limit and the page is drawn with those that came. An answer such as 404 is no failure to
    // curl with these arguments.
    try {
        (void)KelvorPlatform::Process::run(options);
    } catch (const std::exception&) {
    }
}

// The window has no parent, so whoever receives it owns it; the layout and the page go with it.
// The mock must already exist, as the page finds it by the id in the tab.
QWidget* pageWindow(Stage& stage, const std::shared_ptr<MockItem>& item)
{
    auto* window = new QWidget;
    window->setObjectName(QStringLiteral("mock.window"));
    stage.context().window = window;
    auto* layout = new QHBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Slots::detailPage(stage.context(), Tab::mock(item->id()), window));
    // Both halves are needed: before the first reading begins nothing is being read either, and
    // only readAt tells that one has finished.
    waitFor(stage, [&] { return !*item->isReading && item->fileStatus->readAt; });
    return window;
}

// Holds a loopback port with a listening socket, as another program on it would; -1 when the
// port can't be taken.
int holdPort(int port)
{
    const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
    if (socket < 0)
        return -1;
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Nothing ever accepts on this socket. The port counts as taken for as long as the descriptor
    // stays open.
    if (::bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 || ::listen(socket, 1) != 0) {
        ::close(socket);
        return -1;
    }
    // The descriptor now belongs to the caller, who must close it to give the port back.
    return socket;
}

// A loopback port the system has just handed out, free at that moment. Scenes are built by
// several processes at once (tests side by side, two runs of the suite); counting up from one
// fixed port, they would all pick the same one.
int systemPickedPort()
{
    // Binding to port 0 makes the system choose a free one; getsockname then tells which.
    const int socket = holdPort(0);
    if (socket < 0)
        return 4011;
    sockaddr_in address {};
    socklen_t length = sizeof address;
    const int port = ::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length) == 0 ? ntohs(address.sin_port) : 4011;
    ::close(socket);
    // The port is free again by now, so it is only a starting point: addMock searches from it and
    // can settle on another.
    return port;
}

// The item returned may have failed to start: the wait ends on a start problem too, so that a
// failure shows at once and doesn't use up the whole limit.
std::shared_ptr<MockItem> runningMock(Stage& stage)
{
    useSpaceMocks(stage);
    auto item = addMock(stage, "specs/petstore.yaml", "Pet Store", systemPickedPort());
    runTask(stage.model(), SpaceMocks::of(stage.model())->startMock(stage.model(), item));
    waitFor(stage, [&] { return item->state->isRunning() || item->startProblem->has_value(); });
    return item;
}

QWidget* operationsScene(Stage& stage)
{
    auto item = runningMock(stage);
    auto* window = pageWindow(stage, item);
    curl(*item, "/pets");
    curl(*item, "/pets/1");
    waitFor(stage, [&] { return item->calls->size() >= 2; });
    // Forced after both calls have been recorded, so it changes the answer chosen for later calls
    // and not the two already made.
    if (!item->operations->empty())
        item->setForced("GET /pets/{id}", item->operations->at(2).answers.at(1));
    // The wait above ended when the item's data was there; the views redraw a little later because
    // their refresh is throttled.
    pause(stage, 250);
    return window;
}

QWidget* logScene(Stage& stage)
{
    auto item = runningMock(stage);
    auto* window = pageWindow(stage, item);
    // One call answered with an example chosen in the tab, whose name comes from the file.
    if (item->operations->size() > 2 && item->operations->at(2).answers.size() > 1)
        item->setForced("GET /pets/{id}", item->operations->at(2).answers.at(1));
    curl(*item, "/pets/1");
    curl(*item, "/pets?limit=2");
    curl(*item, "/pets", {"-X", "POST", "-H", "Content-Type: application/json", "-d", R"({"name":"Tom"})"});
    // No path in the pet store matches this one, so the log also holds a call that belongs to no
    // operation.
    curl(*item, "/nothing/here");
    waitFor(stage, [&] { return item->calls->size() >= 4; });
    item->page.set(MockItem::Page::log);
    // With a call selected, the log is drawn with a selection and not only as a list.
    if (!item->calls->empty())
        item->selectedCall.set(item->calls->front().id);
    pause(stage, 250);
    return window;
}

// A running mock's tab in the strip above its page: the mock's name, marked while it runs.
QWidget* tabScene(Stage& stage)
{
    auto item = runningMock(stage);
    stage.model().openTab(Tab::mock(item->id()));
    auto* window = new QWidget;
    window->setObjectName(QStringLiteral("mock.tabWindow"));
    stage.context().window = window;
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(new TabStrip(stage.model(), window));
    layout->addWidget(Slots::detailPage(stage.context(), Tab::mock(item->id()), window), 1);
    // The same wait as in pageWindow, which can't be used here because the strip has to sit above
    // the page in one window.
    waitFor(stage, [&] { return !*item->isReading && item->fileStatus->readAt; });
    return window;
}

// A mock that is not running: its page offers Start.
QWidget* stoppedScene(Stage& stage)
{
    useSpaceMocks(stage);
    // This mock is never started, so nothing listens on the port and a fixed number will do, even
    // with other scenes being built at the same time.
    auto item = addMock(stage, "specs/petstore.yaml", "Pet Store", 4011);
    return pageWindow(stage, item);
}

// Another program answers on the mock's port: the start fails and the page says why.
QWidget* startProblemScene(Stage& stage)
{
    useSpaceMocks(stage);
    // The port is held before the mock takes it: scenes built at the same time in other
    // processes run mocks on these ports too.
    int port = 4011;
    int socket = -1;
    // Tries 4011 to 4110 and stops at the first port that could be held.
    for (; port < 4111 && socket < 0; ++port)
        socket = holdPort(port);
    if (socket < 0)
        throw std::runtime_error("no port could be held for the mock");
    // The loop steps once more after a success: if 4011 is taken and 4012 is held, port is 4013
    // when the loop ends, and this brings it back to 4012.
    --port;
    const auto path = std::filesystem::path(stage.space().path) / "specs/petstore.yaml";
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << petStoreText();
    // Created directly, since addMock would look for a free port and so step around the one held
    // here.
    auto item = SpaceMocks::of(stage.model())->createMock(stage.model(), path, "Pet Store", port);
    auto* window = pageWindow(stage, item);
    // The port has to stay taken while the scene is shown, so the socket lives as long as the
    // window. The descriptor is captured by value because the local variable is gone by then.
    QObject::connect(window, &QObject::destroyed, [socket] { ::close(socket); });
    runTask(stage.model(), SpaceMocks::of(stage.model())->startMock(stage.model(), item));
    waitFor(stage, [&] { return item->startProblem->has_value() || item->state->isRunning(); });
    // The wait can also end with the mock running or at the time limit. Either way there is no
    // problem to show, and throwing is better than a picture of the wrong state.
    if (!item->startProblem->has_value())
        throw std::runtime_error("the mock started on a port that was taken");
    return window;
}

QWidget* fileProblemScene(Stage& stage)
{
    auto item = runningMock(stage);
    auto* window = pageWindow(stage, item);
    // The bracket is never closed, so the file is no longer valid YAML. The mock is already
    // running and its file read once, so this shows a file that breaks under a working mock.
    std::ofstream(std::filesystem::path(stage.space().path) / "specs/petstore.yaml", std::ios::trunc) << "openapi: 3.1.0\npaths:\n  /pets: [\n";
    waitFor(stage, [&] { return item->fileStatus->problem.has_value(); });
    return window;
}

// A file with no paths: the operations pane has nothing to list.
QWidget* noOperationsScene(Stage& stage)
{
    useSpaceMocks(stage);
    const auto path = std::filesystem::path(stage.space().path) / "specs/empty.yaml";
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << "openapi: 3.1.0\ninfo:\n  title: Empty\n  version: \"1\"\npaths: {}\n";
    // Created directly because addMock would write the pet store into the file.
    auto item = SpaceMocks::of(stage.model())->createMock(stage.model(), path, "Empty", 4011);
    return pageWindow(stage, item);
}

// The log of a mock no call has reached yet.
QWidget* emptyLogScene(Stage& stage)
{
    useSpaceMocks(stage);
    auto item = addMock(stage, "specs/petstore.yaml", "Pet Store", 4011);
    // Set before the page is built, so that it opens on the log.
    item->page.set(MockItem::Page::log);
    return pageWindow(stage, item);
}

// The answer menu of an operation with two examples, opened on its row.
QWidget* answerMenuScene(Stage& stage)
{
    useSpaceMocks(stage);
    auto item = addMock(stage, "specs/petstore.yaml", "Pet Store", 4011);
    auto* window = pageWindow(stage, item);
    window->resize(900, 640);
    // The cell's rectangle and its place on the screen are only right once the table has been laid
    // out, so the window is sized, shown and settled before anything is measured.
    window->show();
    stage.settle();
    MockOperationsPane* pane = nullptr;
    // Looks the pane up by object name and keeps the first widget that really is of the type.
    for (auto* widget : window->findChildren<QWidget*>(QStringLiteral("mock.operationsPane")))
        pane = pane ? pane : dynamic_cast<MockOperationsPane*>(widget);
    auto* table = window->findChild<QTableView*>(QStringLiteral("mock.operations"));
    if (!pane || !table || pane->model()->rowCount() < 3)
        return window;
    const QRect cell = table->visualRect(pane->model()->index(2, pane->model()->columnCount() - 1));
    // This has to return with the menu still open, as the menu is looked up among the pane's
    // children right after.
    pane->openAnswerMenu(2, table->viewport()->mapToGlobal(cell.bottomLeft()));
    // The menu is drawn inside the window, where a screenshot of the window finds it.
    auto* menu = pane->findChild<QMenu*>(QStringLiteral("mock.answer"));
    if (!menu)
        return window;
    const QPoint at = table->viewport()->mapTo(window, cell.bottomLeft());
    // Changing the parent hides a widget, and the plain widget flag makes the popup an ordinary
    // child of the window. Hence the explicit show and raise below.
    menu->setParent(window);
    menu->setWindowFlags(Qt::Widget);
    menu->adjustSize();
    // Keeps the menu 8 pixels inside the right edge: in a window 900 wide, a menu 200 wide goes no
    // further right than 692, even if the cell starts at 720. Its width is only right after
    // adjustSize.
    menu->move(std::min(at.x(), window->width() - menu->width() - 8), at.y() + 2);
    menu->show();
    menu->raise();
    return window;
}

QWidget* listScene(Stage& stage)
{
    useSpaceMocks(stage);
    auto item = addMock(stage, "specs/petstore.yaml", "Pet Store", 4011);
    // Only the first mock is started, so the list shows a running one beside a stopped one.
    addMock(stage, "pets.yaml", "Pets", 4010);
    runTask(stage.model(), SpaceMocks::of(stage.model())->startMock(stage.model(), item));
    waitFor(stage, [&] { return item->state->isRunning() || item->startProblem->has_value(); });
    auto* window = new QWidget;
    window->setObjectName(QStringLiteral("mocks.window"));
    stage.context().window = window;
    auto* layout = new QHBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Slots::sidebarSection(stage.context(), SidebarSection::mocks, window));
    return window;
}

QWidget* emptyListScene(Stage& stage)
{
    useSpaceMocks(stage);
    auto* window = new QWidget;
    stage.context().window = window;
    auto* layout = new QHBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Slots::sidebarSection(stage.context(), SidebarSection::mocks, window));
    return window;
}

QWidget* newMockScene(Stage& stage)
{
    useSpaceMocks(stage);
    addMock(stage, "pets.yaml", "Pets", 4010);
    auto* window = new QWidget;
    window->setObjectName(QStringLiteral("newMock.window"));
    window->resize(640, 620);
    stage.context().window = window;
    auto* dialog = makeNewMockSheet(stage.context(), window);
    const auto other = std::filesystem::path(stage.space().path) / "api" / "store.yaml";
    std::filesystem::create_directories(other.parent_path());
    std::ofstream(other) << petStoreText();
    chooseSheetFile(dialog, other);
    // The port is changed only after this wait, so the wait doesn't depend on what the sheet makes
    // of the new number. A button that isn't found counts as not ready.
    waitFor(stage, [dialog] {
        auto* create = dialog->findChild<QWidget*>(QStringLiteral("newMock.create"));
        return create && create->isEnabled();
    });
    if (auto* port = dialog->findChild<QLineEdit*>(QStringLiteral("newMock.port"))) {
        port->setText(QStringLiteral("4010"));
        // setText doesn't emit textEdited, which Qt keeps for the user's typing, so it is emitted
        // by hand for the sheet to treat the number as typed.
        Q_EMIT port->textEdited(port->text());
    }
    // The scene is the sheet itself; the window serves as its parent and as the context's window.
    return dialog;
}

} // namespace

// Only functions are handed over here; pages, lists and scenes are built when asked for. The
// scenes reach the page and the list through Slots, so they rely on these registrations.
KT_UI_AREA(mock)
{
    Icons::add("mock", {{"exclamationmark.octagon", "dialog-error-symbolic"}});
    Slots::addDetailPage(Tab::Kind::mock, makeMockPage);
    Slots::addSheets("newMock", registerNewMockSheet);
    Slots::addSidebarSection(SidebarSection::mocks, makeMocksList);
    registerScene("mock", {"mock-operations", operationsScene, Appearance::light, QSize(900, 640)});
    registerScene("mock", {"mock-operations-dark", operationsScene, Appearance::dark, QSize(900, 640)});
    registerScene("mock", {"mock-log", logScene, Appearance::light, QSize(900, 760)});
    registerScene("mock", {"mock-log-dark", logScene, Appearance::dark, QSize(900, 760)});
    registerScene("mock", {"mock-file-problem", fileProblemScene, Appearance::light, QSize(900, 640)});
    registerScene("mock", {"mock-tab", tabScene, Appearance::light, QSize(900, 680)});
    registerScene("mock", {"mock-tab-dark", tabScene, Appearance::dark, QSize(900, 680)});
    registerScene("mock", {"mock-stopped", stoppedScene, Appearance::light, QSize(900, 640)});
    registerScene("mock", {"mock-stopped-dark", stoppedScene, Appearance::dark, QSize(900, 640)});
    registerScene("mock", {"mock-start-problem", startProblemScene, Appearance::light, QSize(900, 640)});
    registerScene("mock", {"mock-start-problem-dark", startProblemScene, Appearance::dark, QSize(900, 640)});
    for (const auto appearance : {Appearance::light, Appearance::dark}) {
        // Gives the pairs their names: "mock-log-empty" for light and "mock-log-empty-dark" for
        // dark.
        const std::string dark = appearance == Appearance::dark ? "-dark" : "";
        registerScene("mock", {"mock-no-operations" + dark, noOperationsScene, appearance, QSize(900, 640)});
        registerScene("mock", {"mock-log-empty" + dark, emptyLogScene, appearance, QSize(900, 640)});
        // Keep this size equal to the one answerMenuScene gives its window: the menu is placed by
        // measurements taken at 900 by 640.
        registerScene("mock", {"mock-answer-menu" + dark, answerMenuScene, appearance, QSize(900, 640)});
    }
    registerScene("mock", {"mocks-list", listScene, Appearance::light, QSize(280, 320)});
    registerScene("mock", {"mocks-list-dark", listScene, Appearance::dark, QSize(280, 320)});
    registerScene("mock", {"mocks-list-empty", emptyListScene, Appearance::light, QSize(280, 260)});
    registerScene("mock", {"new-mock", newMockScene, Appearance::light, QSize(560, 460)});
    registerScene("mock", {"new-mock-dark", newMockScene, Appearance::dark, QSize(560, 460)});
}

} // namespace KelvorTrevix::ui
