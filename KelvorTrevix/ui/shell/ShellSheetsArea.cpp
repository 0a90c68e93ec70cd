// The review scenes of the main window's sheets and code inspector, and the texts the models
// give them (their context is the core modules' "KelvorTrevix"), listed so that the shell's
// catalogue carries their Italian.
#include <KelvorTrevix/model/app/AppModel.h>
#include <KelvorTrevix/model/app/TermsAcceptance.h>
#include <KelvorTrevix/model/request/RequestTab.h>
#include <KelvorTrevix/model/shell/ShellTexts.h>
#include <KelvorTrevix/ui/Areas.h>
#include <KelvorTrevix/ui/foundation/Presenter.h>
#include <KelvorTrevix/ui/foundation/screens/Screens.h>
#include <KelvorTrevix/ui/shell/ImportView.h>
#include <KelvorTrevix/ui/shell/MainWindow.h>
#include <KelvorTrevix/ui/shell/Shell.h>
#include <TrevixKit/execution/HTTPClient.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <fstream>

namespace KelvorTrevix::ui {
namespace {

// Nothing reads this table: the macro leaves each text as it is and only marks it for Qt's
// translation tools. Qt looks a translation up by context and source text, so an entry must match
// the model's wording exactly, down to the ellipsis, the curly apostrophe and the %1 placeholder.
// A text reworded in the model must be changed here too.
[[maybe_unused]] const char* const sheetModelTexts[] = {
    QT_TRANSLATE_NOOP("KelvorTrevix", "Import"),
    QT_TRANSLATE_NOOP("KelvorTrevix", "Drop Collection v2.1, OpenAPI or environment files, or a Collection v3 folder, here"),
    QT_TRANSLATE_NOOP("KelvorTrevix", "Choose Files…"),
    QT_TRANSLATE_NOOP("KelvorTrevix", "Or paste a cURL command, raw JSON or an OpenAPI file"),
    QT_TRANSLATE_NOOP("KelvorTrevix", "Cancel"),
    QT_TRANSLATE_NOOP("KelvorTrevix", "%1: Only files and folders on this computer can be imported."),
    QT_TRANSLATE_NOOP("KelvorTrevix", "Save Connection"),
    QT_TRANSLATE_NOOP("KelvorTrevix", "Save Request"),
    QT_TRANSLATE_NOOP("KelvorTrevix", "Connection name"),
    QT_TRANSLATE_NOOP("KelvorTrevix", "Request name"),
    QT_TRANSLATE_NOOP("KelvorTrevix", "Save to"),
    QT_TRANSLATE_NOOP("KelvorTrevix", "Collection v2.1 files in a code repository can’t hold connections. "
                                      "Add them to a Collection v3, in a team space or in Personal."),
    QT_TRANSLATE_NOOP("KelvorTrevix", "Create a collection to save the request in."),
    QT_TRANSLATE_NOOP("KelvorTrevix", "Collection name"),
    QT_TRANSLATE_NOOP("KelvorTrevix", "My Collection"),
    QT_TRANSLATE_NOOP("KelvorTrevix", "Save"),
    QT_TRANSLATE_NOOP("KelvorTrevix", "Cookies"),
    QT_TRANSLATE_NOOP("KelvorTrevix", "Cookies set by responses are kept for this session and sent back to their domain."),
    QT_TRANSLATE_NOOP("KelvorTrevix", "No cookies yet"),
    QT_TRANSLATE_NOOP("KelvorTrevix", "Domain"),
    QT_TRANSLATE_NOOP("KelvorTrevix", "Name"),
    QT_TRANSLATE_NOOP("KelvorTrevix", "Value"),
    QT_TRANSLATE_NOOP("KelvorTrevix", "Path"),
    QT_TRANSLATE_NOOP("KelvorTrevix", "Delete this cookie"),
    QT_TRANSLATE_NOOP("KelvorTrevix", "Delete All"),
    QT_TRANSLATE_NOOP("KelvorTrevix", "Done"),
    QT_TRANSLATE_NOOP("KelvorTrevix", "Code"),
    QT_TRANSLATE_NOOP("KelvorTrevix", "Copy"),
    QT_TRANSLATE_NOOP("KelvorTrevix", "Language"),
    QT_TRANSLATE_NOOP("KelvorTrevix", "Variables and auth are filled in; scripts don’t run."),
    QT_TRANSLATE_NOOP("KelvorTrevix", "Variables and auth are filled in; secret values are hidden here, and Copy copies them. Scripts don’t run."),
};

// A shell over the stage's model with the terms accepted; it lives as long as its window.
MainWindow* sheetsWindow(Stage& stage)
{
    // Set before the shell starts, so that it finds the terms accepted already.
    stage.model().terms()->isAccepted = true;
    Shell::Options options;
    options.shortVersion = "1.0";
    options.build = "100";
    // A scene must neither end the process nor open a browser: exit does nothing, and openURL
    // reports success without opening the address.
    options.exit = [](int) {};
    options.openURL = [](const std::string&) { return true; };
    options.background = true;
    auto* shell = new Shell(stage.model(), stage.defaults(), std::move(options));
    shell->start();
    MainWindow* window = shell->mainWindow();
    // The parent can be set only now, since the window comes from the shell itself. From here Qt
    // deletes the shell along with the window's other children.
    shell->setParent(window);
    // The stage's context now points at this window and its presenter, for code that reaches them
    // through the context.
    stage.context().window = window;
    stage.context().presenter = &window->presenter();
    return window;
}

// A GET request with just a name and an address, enough for a row in a collection.
TrevixKit::Item sceneRequest(const std::string& name, const std::string& url)
{
    return TrevixKit::Item(name, TrevixKit::Request("GET", url));
}

// Gives the save sheet places of different shapes: folders nested three deep (Orders, Returns,
// Refunds), an empty folder, a request beside the folders and a second collection with nothing in
// it.
void seedShop(Stage& stage)
{
    using TrevixKit::Item;
    stage.seed(TrevixKit::Collection(
        "Shop",
        {Item::folder("Orders", {sceneRequest("List orders", "https://shop.example.test/orders"),
                                 Item::folder("Returns", {Item::folder("Refunds", {sceneRequest("Refund", "https://shop.example.test/refunds")})})}),
         Item::folder("Customers", {}), sceneRequest("Health", "https://shop.example.test/health")},
        "c-shop"));
    stage.seed(TrevixKit::Collection("Billing", {}, "c-billing"));
}

QWidget* sheetImport(Stage& stage)
{
    MainWindow* window = sheetsWindow(stage);
    // The property is set once the window and its presenter exist; the presenter then shows the
    // sheet.
    stage.model().showsImport.set(true);
    return window;
}

// Imports three files at once, of which the second is valid JSON but no collection, so the scene
// shows a failure next to a collection and an environment that can be read.
QWidget* sheetImportError(Stage& stage)
{
    const auto folder = stage.home() / "Downloads";
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "first.json") << R"({"info": {"name": "Orders", "schema": "https://schema.getpostman.com/json/collection/v2.1.0/collection.json"}, "item": []})";
    std::ofstream(folder / "second.json") << R"({"greeting": "not a collection"})";
    std::ofstream(folder / "third.postman_environment.json") << R"({"name": "Staging", "values": [], "_postman_variable_scope": "environment"})";
    MainWindow* window = sheetsWindow(stage);
    stage.model().showsImport.set(true);
    // Lets the presenter open the sheet before current() is asked for it.
    stage.settle();
    auto* sheet = qobject_cast<QDialog*>(window->presenter().current());
    // A null from the first cast stays null here, so the one check below covers both no sheet and
    // a different one.
    auto* view = dynamic_cast<ImportView*>(sheet);
    if (!view)
        throw std::runtime_error("the import sheet is not open");
    view->importFiles({folder / "first.json", folder / "second.json", folder / "third.postman_environment.json"});
    // The files are read on workers: wait for the import, as a user would.
    QElapsedTimer timer;
    timer.start();
    // Events must keep running, or the workers' results would not reach the sheet. After 10
    // seconds the loop gives up and the scene is returned as it stands, without an error.
    while (view->isWorking() && timer.elapsed() < 10'000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        stage.settle();
    }
    return window;
}

// The collections are seeded before the window is made, and a tab must be open and selected before
// saveTab, because selectedTab() is used without a check.
QWidget* sheetSave(Stage& stage)
{
    seedShop(stage);
    MainWindow* window = sheetsWindow(stage);
    openNewRequestTab(stage.model());
    stage.model().saveTab(stage.model().selectedTab()->itemTab());
    return window;
}

// Fills the list with five cookies from two hosts, stored through the client as if responses had
// set them.
QWidget* sheetCookies(Stage& stage)
{
    MainWindow* window = sheetsWindow(stage);
    auto& client = *stage.model().client();
    // Cookie names are case-sensitive, so Sid and sid are two cookies; they differ in path as
    // well.
    client.storeCookies("http://127.0.0.1:8080/account", {"Sid=31d4d96e407aad42; Path=/", "sid=f81d4fae7dec; Path=/account",
                                                           "theme=dark; Path=/account"});
    client.storeCookies("http://127.0.0.2:8080/", {"session=7b0e4c2a; Path=/; HttpOnly", "_ga=GA1.1.5; Path=/"});
    stage.model().showsCookies.set(true);
    return window;
}

// No response has set a cookie yet.
QWidget* sheetCookiesEmpty(Stage& stage)
{
    MainWindow* window = sheetsWindow(stage);
    stage.model().showsCookies.set(true);
    return window;
}

// Shows the code inspector for a request that takes its address and its bearer token from an
// environment. The token is marked as a secret, so the scene also covers how such a value is
// displayed.
QWidget* inspectorCode(Stage& stage)
{
    stage.seedEnvironment(TrevixKit::VariableEnvironment(
        "Staging",
        {TrevixKit::KeyValue("baseUrl", "https://api.example.com"), TrevixKit::KeyValue("token", "sk-live-51HqLyjWD", std::nullopt, true, "secret")},
        "env-staging", "environment"));
    MainWindow* window = sheetsWindow(stage);
    AppModel& model = stage.model();
    // Must be the id given to the environment above, otherwise the variables have nothing to
    // resolve to.
    model.setActiveEnvironmentID(std::string("env-staging"));
    openNewRequestTab(model);
    auto tab = model.selectedTab()->requestTab();
    tab->name().set("Create order");
    // Works on a copy: the tab sees none of the edits below until the copy is set back, and then
    // all of them in one change.
    TrevixKit::Request request = tab->request.get();
    request.method = "POST";
    request.url = TrevixKit::RequestURL("{{baseUrl}}/orders?expand=items");
    request.headers = {TrevixKit::KeyValue("Accept", "application/json")};
    request.body.mode = TrevixKit::RequestBody::Mode::raw;
    request.body.raw = "{\n  \"sku\": \"A-1042\",\n  \"quantity\": 2\n}";
    TrevixKit::Auth bearer("bearer");
    // The value comes first and the key second.
    bearer.setValue("{{token}}", "token");
    request.auth = bearer;
    tab->request.set(request);
    // Opened last, when the request is complete.
    model.showsCode.set(true);
    return window;
}

} // namespace

// Registers each of the six scenes in both appearances, twelve in all, at the main window's
// default size.
KT_UI_AREA(shell)
{
    for (const Appearance appearance : {Appearance::light, Appearance::dark}) {
        // The light scene keeps the plain name and the dark one gets a suffix, as in sheet-save
        // and sheet-save-dark, so the names stay distinct.
        const std::string suffix = appearance == Appearance::light ? "" : "-dark";
        registerScene("shell-windows", {"sheet-import" + suffix, sheetImport, appearance, MainWindow::defaultSize});
        registerScene("shell-windows", {"sheet-import-error" + suffix, sheetImportError, appearance, MainWindow::defaultSize});
        registerScene("shell-windows", {"sheet-save" + suffix, sheetSave, appearance, MainWindow::defaultSize});
        registerScene("shell-windows", {"sheet-cookies" + suffix, sheetCookies, appearance, MainWindow::defaultSize});
        registerScene("shell-windows", {"sheet-cookies-empty" + suffix, sheetCookiesEmpty, appearance, MainWindow::defaultSize});
        registerScene("shell-windows", {"inspector-code" + suffix, inspectorCode, appearance, MainWindow::defaultSize});
    }
}

} // namespace KelvorTrevix::ui
