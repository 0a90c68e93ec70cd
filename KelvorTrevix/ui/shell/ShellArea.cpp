// The shell's icons and its review scenes: the terms window, the main window's welcome view
// and its alerts (quit, disk, problem report, close, rename, delete), and the tip panel a quit offers.
#include <KelvorTrevix/model/app/AppModel.h>
#include <KelvorTrevix/model/app/TermsAcceptance.h>
#include <KelvorTrevix/model/connection/ConnectionTab.h>
#include <KelvorTrevix/model/request/RequestTab.h>
#include <KelvorTrevix/model/shell/ShellTexts.h>
#include <KelvorTrevix/ui/Areas.h>
#include <KelvorTrevix/ui/foundation/Icons.h>
#include <KelvorTrevix/ui/foundation/screens/Screens.h>
#include <KelvorTrevix/ui/shell/MainWindow.h>
#include <KelvorTrevix/ui/shell/Shell.h>
#include <KelvorTrevix/ui/shell/TermsWindow.h>
#include <TrevixKit/connections/ConnectionTransport.h>

#include <QApplication>

#include <stdexcept>

namespace KelvorTrevix::ui {
namespace {

// A shell over the stage's model; it lives as long as the scene's window.
Shell* stageShell(Stage& stage, bool accepted)
{
    stage.model().terms()->isAccepted = accepted;
    Shell::Options options;
    options.shortVersion = "1.0";
    options.build = "100";
    options.exit = [](int) {};
    options.openURL = [](const std::string&) { return true; };
    options.background = true;
    auto* shell = new Shell(stage.model(), stage.defaults(), std::move(options));
    shell->start();
    return shell;
}

QWidget* adopt(Shell* shell, QWidget* window)
{
    shell->setParent(window);
    return window;
}

QWidget* terms(Stage& stage)
{
    Shell* shell = stageShell(stage, false);
    QWidget* window = shell->termsWindow();
    stage.context().window = window;
    return adopt(shell, window);
}

MainWindow* mainWindow(Stage& stage, Shell*& shell)
{
    shell = stageShell(stage, true);
    MainWindow* window = shell->mainWindow();
    stage.context().window = window;
    stage.context().presenter = &window->presenter();
    adopt(shell, window);
    return window;
}

QWidget* mainWelcome(Stage& stage)
{
    Shell* shell = nullptr;
    return mainWindow(stage, shell);
}

std::shared_ptr<RequestTab> changedTab(AppModel& model, const std::string& name)
{
    openNewRequestTab(model);
    auto tab = model.selectedTab()->requestTab();
    tab->name().set(name);
    auto request = tab->request.get();
    request.url = TrevixKit::RequestURL("https://api.example.com/users");
    tab->request.set(request);
    return tab;
}

QWidget* alertQuit(Stage& stage)
{
    Shell* shell = nullptr;
    MainWindow* window = mainWindow(stage, shell);
    changedTab(stage.model(), "A");
    changedTab(stage.model(), "B");
    shell->delegate().requestQuit(QuitSource::menu);
    return window;
}

QWidget* alertDisk(Stage& stage)
{
    Shell* shell = nullptr;
    MainWindow* window = mainWindow(stage, shell);
    auto tab = changedTab(stage.model(), "Get user");
    TrevixKit::Item item = tab->newItem("Get user");
    stage.model().askDiskQuestion(DiskQuestion {.kind = DiskQuestion::TabChange {tab, item}});
    return window;
}

QWidget* alertReport(Stage& stage)
{
    Shell* shell = nullptr;
    MainWindow* window = mainWindow(stage, shell);
    // The details as a computer would give them; git's real version would vary by machine.
    shell->problemReport.set(problemDiagnostics(shell->appVersion(), "Linux 6.1.0 (Debian GNU/Linux 12 (bookworm))",
                                                "git version 2.39.5"));
    return window;
}

// Closing a tab with unsaved edits.
QWidget* alertCloseTab(Stage& stage)
{
    Shell* shell = nullptr;
    MainWindow* window = mainWindow(stage, shell);
    auto tab = changedTab(stage.model(), "Get user");
    stage.model().closeTab(*stage.model().tabID(*tab), false);
    return window;
}

// A saved request of the example collection, the target of a rename or a delete.
PendingEdit savedItemEdit(Stage& stage)
{
    TrevixKit::Item item("List orders", TrevixKit::Request("GET", "https://api.example.com/orders"));
    item.id = "scene-list-orders";
    stage.seed(TrevixKit::Collection("Shop", {TrevixKit::Item::folder("Orders", {item})}, "scene-shop"));
    PendingEdit edit;
    edit.target = PendingEdit::ItemTarget {"scene-shop", item.id};
    edit.name = item.name;
    return edit;
}

// The main window with the question about a saved item that `target` asks.
QWidget* itemQuestion(Stage& stage, Observed<std::optional<PendingEdit>, Notify::always> AppModel::* target)
{
    const PendingEdit edit = savedItemEdit(stage);
    Shell* shell = nullptr;
    MainWindow* window = mainWindow(stage, shell);
    (stage.model().*target).set(edit);
    return window;
}

QWidget* alertRename(Stage& stage) { return itemQuestion(stage, &AppModel::renameTarget); }
QWidget* alertDelete(Stage& stage) { return itemQuestion(stage, &AppModel::deleteTarget); }

// Opening another space while a tab holds unsaved edits.
QWidget* alertSwitchSpace(Stage& stage)
{
    Shell* shell = nullptr;
    MainWindow* window = mainWindow(stage, shell);
    changedTab(stage.model(), "Get user");
    Space target;
    target.id = "6f1c2b1e-0000-4000-8000-000000000011";
    target.path = (stage.home() / "Projects" / "Shop API").string();
    stage.model().switchTarget.set(target);
    return window;
}

// A team space whose folder was moved or deleted.
QWidget* alertMissingSpace(Stage& stage)
{
    Shell* shell = nullptr;
    MainWindow* window = mainWindow(stage, shell);
    Space missing;
    missing.id = "6f1c2b1e-0000-4000-8000-000000000012";
    missing.path = "/home/ada/Projects/Shop API";
    stage.model().missingSpace.set(missing);
    return window;
}

// The tip panel a quit from the menu offers, drawn over the main window.
QWidget* tipPrompt(Stage& stage)
{
    Shell* shell = nullptr;
    MainWindow* window = mainWindow(stage, shell);
    shell->showTipPanel([](bool) {});
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top->objectName() == QStringLiteral("tip")) {
            // A panel of its own on screen; here it goes with the window so the picture holds both.
            top->setParent(window, top->windowFlags());
            top->show();
            return window;
        }
    }
    throw std::runtime_error("the tip panel did not open");
}

// The space store at work for more than a second (here reading back what a pull changed):
// the sidebar's foot says so under the outline, with a spinner.
QWidget* storeAtWork(Stage& stage)
{
    savedItemEdit(stage);
    Shell* shell = nullptr;
    MainWindow* window = mainWindow(stage, shell);
    stage.settle();
    // Held while the window lives, as the job would hold it until its end.
    auto busy = std::make_shared<StoreActivity::Busy>(stage.model().storeActivity().begin(StoreWork::rereading));
    QObject::connect(window, &QObject::destroyed, [busy] {});
    stage.advance(StoreActivity::showAfter);
    stage.settle();
    return window;
}

// Stands in for a server: a connection opens at once, so its tab gets its live dot.
class OpeningTransport : public TrevixKit::ConnectionTransport {
public:
    void open(TrevixKit::ResolvedConnection, TrevixKit::TransportEventSink events) override
    {
        m_events = events;
        events(TrevixKit::TransportEvent::opened({}));
    }
    KelvorPlatform::Task<void> send(TrevixKit::ConnectionPayload) override { co_return; }
    KelvorPlatform::Task<void> close() override { co_return; }

private:
    TrevixKit::TransportEventSink m_events;
};

// A window with more tabs than its strip shows, the last one (a WebSocket connection) chosen
// and laid out in sight; then tabs grow where the strip is already scrolled: the chosen one
// connects (its live dot) and a tab before it is renamed longer. The chosen tab stays whole in
// sight, left of "+".
QWidget* manyTabs(Stage& stage)
{
    Shell* shell = nullptr;
    MainWindow* window = mainWindow(stage, shell);
    std::shared_ptr<RequestTab> first;
    for (const char* name : {"List users", "Get user", "Create order", "Refund order", "Search products", "Upload avatar"}) {
        auto tab = changedTab(stage.model(), name);
        if (!first)
            first = tab;
    }
    AppModel& model = stage.model();
    model.connectionTransport.set([](TrevixKit::Connection::Kind) -> std::shared_ptr<TrevixKit::ConnectionTransport> {
        return std::make_shared<OpeningTransport>();
    });
    model.newConnectionTab(TrevixKit::Connection::Kind::websocket);
    auto socket = model.selectedTab()->connectionTab();
    socket->editConnection([](TrevixKit::Connection& connection) { connection.url.setRaw("ws://127.0.0.1:8080/orders"); });
    // The strip as a person first sees it: scrolled to the chosen tab at the window's size.
    window->resize(1000, 700);
    window->show();
    stage.settle();
    model.connect(socket);
    first->name().set("List every user of the storefront with their orders");
    stage.settle();
    return window;
}

} // namespace

KT_UI_AREA(shell)
{
    // Symbols the shell shares with other areas are in the shared table (shared/SharedIcons.cpp).
    Icons::add("shell", {
                            {"square.and.arrow.down.on.square", "document-open-symbolic"},
                            {"plusminus", "document-edit-symbolic"},
                            {"smallcircle.filled.circle", "media-record-symbolic"},
                            {"clock.arrow.circlepath", "document-open-recent-symbolic"},
                        });
    for (const Appearance appearance : {Appearance::light, Appearance::dark}) {
        const std::string suffix = appearance == Appearance::light ? "" : "-dark";
        registerScene("shell", {"terms" + suffix, terms, appearance, QSize()});
        registerScene("shell", {"main-welcome" + suffix, mainWelcome, appearance, MainWindow::defaultSize});
        registerScene("shell", {"alert-quit" + suffix, alertQuit, appearance, MainWindow::defaultSize});
        registerScene("shell", {"alert-disk" + suffix, alertDisk, appearance, MainWindow::defaultSize});
        registerScene("shell", {"alert-report" + suffix, alertReport, appearance, MainWindow::defaultSize});
        registerScene("shell", {"alert-close-tab" + suffix, alertCloseTab, appearance, MainWindow::defaultSize});
        registerScene("shell", {"alert-rename" + suffix, alertRename, appearance, MainWindow::defaultSize});
        registerScene("shell", {"alert-delete" + suffix, alertDelete, appearance, MainWindow::defaultSize});
        registerScene("shell", {"tip-prompt" + suffix, tipPrompt, appearance, MainWindow::defaultSize});
        registerScene("shell", {"alert-switch-space" + suffix, alertSwitchSpace, appearance, MainWindow::defaultSize});
        registerScene("shell", {"alert-missing-space" + suffix, alertMissingSpace, appearance, MainWindow::defaultSize});
        registerScene("shell", {"main-many-tabs" + suffix, manyTabs, appearance, QSize(1000, 700)});
        registerScene("shell", {"main-store-at-work" + suffix, storeAtWork, appearance, MainWindow::defaultSize});
    }
}

} // namespace KelvorTrevix::ui
