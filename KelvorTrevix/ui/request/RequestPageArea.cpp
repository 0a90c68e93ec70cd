// The request page: the detail page of request tabs, its icons and its review scenes (one
// per section, and a request on its way, light and dark).
#include <KelvorTrevix/model/app/AppModel.h>
#include <KelvorTrevix/model/request/RequestTab.h>
#include <KelvorTrevix/ui/Areas.h>
#include <KelvorTrevix/ui/foundation/Icons.h>
#include <KelvorTrevix/ui/foundation/Slots.h>
#include <KelvorTrevix/ui/foundation/screens/Screens.h>
#include <KelvorTrevix/ui/request/RequestEditorView.h>
#include <KelvorTrevix/ui/shared/SurfaceWidget.h>

#include <QCoreApplication>
#include <QSplitter>
#include <QVBoxLayout>

#include <memory>

namespace KelvorTrevix::ui {

using TrevixKit::KeyValue;

namespace {

// A request "List users" of folder "Users" in collection "Store", open in a tab with some
// unsaved edits, showing one section.
QWidget* requestPage(Stage& stage, RequestSection section, bool sending = false, bool writtenPassword = false)
{
    TrevixKit::Request request("POST", "{{host}}/users/:team?page=2&limit=50&sort=",
                               {KeyValue("Accept", "application/json"), KeyValue("X-Request-ID", "{{$guid}}"),
                                KeyValue("X-Trace", "on", std::nullopt, false)});
    request.body.mode = TrevixKit::RequestBody::Mode::raw;
    request.body.language = TrevixKit::RequestBody::Language::json;
    request.body.raw = "{\n  \"name\": \"Ada Lovelace\",\n  \"role\": \"admin\",\n  \"teams\": [\"core\", \"beta\"],\n  \"active\": true\n}";
    TrevixKit::Auth auth("bearer");
    // setValue() takes the value first and the key second. The value names the variable `token`,
    // which the Staging environment below defines.
    auth.setValue("{{token}}", "token");
    request.auth = auth;
    // Basic auth with its password typed as written: the note under it says so.
    if (writtenPassword) {
        TrevixKit::Auth basic("basic");
        basic.setValue("ada", "username");
        basic.setValue("hunter2", "password");
        // Replaces the bearer auth set above, and has to happen before the request goes into the
        // item.
        request.auth = basic;
    }
    TrevixKit::Item item("List users", request);
    // The id and the events are set before the item is put into the collection and the tab, so
    // that the saved item and the open tab carry the same ones.
    item.id = "scene-list-users";
    item.events = {TrevixKit::Event(TrevixKit::Event::Listen::test(),
                                    "pm.test(\"Status code is 200\", function () {\n    pm.response.to.have.status(200);\n});")};
    TrevixKit::Collection collection("Store", {TrevixKit::Item::folder("Users", {item})}, "scene-store");
    // Defines `host` and `token`, two variables the request uses. Its id, scene-staging, has to
    // match the one made active below.
    stage.seedEnvironment(TrevixKit::VariableEnvironment(
        "Staging", {KeyValue("host", "https://staging.example.com"), KeyValue("token", "s3cr3t", std::nullopt, true, "secret")},
        "scene-staging", "environment"));
    stage.seed(collection);
    auto& model = stage.model();
    model.setActiveEnvironmentID(std::string("scene-staging"));
    auto tab = std::make_shared<RequestTab>(item, "scene-store");
    // Edits the tab's request and not `item`, so the tab differs from what the collection holds.
    // The URL now ends in `&sort=&q={{missing}}`, and the Staging environment defines no
    // `missing`.
    tab->request.modify([](TrevixKit::Request& edited) { edited.url.setRaw(edited.url.raw + "&q={{missing}}"); });
    // The state of the tab is set from here on, before the editor is built over it, so the page is
    // created in the section wanted.
    tab->section.set(section);
    if (section == RequestSection::scripts)
        tab->scriptListen.set(TrevixKit::Event::Listen::test());
    // On its way: Send has turned into Cancel and the response waits.
    if (sending)
        tab->state.set(ResponseState::sending());

    auto* window = new SurfaceWidget;
    window->setObjectName(QStringLiteral("request.page"));
    stage.context().window = window;
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* page = new RequestEditorView(stage.context(), tab, window);
    // QSplitter treats these sizes as weights and shares out the space it really has: 470 of 800
    // gives the first pane about 59 per cent, also in the smaller scenes, as far as minimum sizes
    // allow.
    page->splitter()->setSizes({470, 330});
    layout->addWidget(page);
    return window;
}

// Turns a section into a function that takes the stage alone, the form in which the scenes below
// are registered. The two flags keep their default, false.
template<RequestSection section>
QWidget* sectionScene(Stage& stage)
{
    return requestPage(stage, section);
}

} // namespace

KT_UI_AREA(request)
{
    // The first name of a pair is the one the interface asks for, the second an icon of the
    // desktop theme. Two names may share a theme icon, as the two downward arrows do.
    Icons::add("request", {
                              {"arrow.up.forward.circle", "network-transmit-symbolic"},
                              {"arrow.down.circle", "network-receive-symbolic"},
                              {"arrow.down.backward.circle", "network-receive-symbolic"},
                          });
    Slots::addDetailPage(Tab::Kind::request, [](ViewContext& context, const Tab& tab, QWidget* parent) -> QWidget* {
        // A tab without a request behind it gets a placeholder instead of an editor, because the
        // editor is built from what requestTab() returns.
        if (!tab.requestTab())
            return Slots::missing(QCoreApplication::translate("RequestEditorView", "Request"), parent);
        return new RequestEditorView(context, tab.requestTab(), parent);
    });
    const QSize size(1100, 800);
    registerScene("request", {"request-params", sectionScene<RequestSection::params>, Appearance::light, size});
    registerScene("request", {"request-params-dark", sectionScene<RequestSection::params>, Appearance::dark, size});
    registerScene("request", {"request-auth", sectionScene<RequestSection::auth>, Appearance::light, size});
    registerScene("request", {"request-auth-dark", sectionScene<RequestSection::auth>, Appearance::dark, size});
    registerScene("request", {"request-body", sectionScene<RequestSection::body>, Appearance::light, size});
    registerScene("request", {"request-body-dark", sectionScene<RequestSection::body>, Appearance::dark, size});
    registerScene("request", {"request-scripts", sectionScene<RequestSection::scripts>, Appearance::light, size});
    registerScene("request", {"request-scripts-dark", sectionScene<RequestSection::scripts>, Appearance::dark, size});
    registerScene("request", {"request-settings", sectionScene<RequestSection::settings>, Appearance::light, size});
    // A lambda, since sectionScene() can't pass the `sending` flag. The section is the body, and
    // the same lambda serves light and dark.
    const auto sending = [](Stage& stage) { return requestPage(stage, RequestSection::body, true); };
    registerScene("request", {"request-sending", sending, Appearance::light, size});
    registerScene("request", {"request-sending-dark", sending, Appearance::dark, size});
    // The page about as narrow as a window of 1000 × 700 px shows it.
    const auto written = [](Stage& stage) { return requestPage(stage, RequestSection::auth, false, true); };
    registerScene("request", {"request-auth-written", written, Appearance::light, QSize(840, 640)});
    registerScene("request", {"request-auth-written-dark", written, Appearance::dark, QSize(840, 640)});
}

} // namespace KelvorTrevix::ui
