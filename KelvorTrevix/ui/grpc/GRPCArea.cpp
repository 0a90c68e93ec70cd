// The gRPC area's registration: the connection editor's gRPC panes (definition, message,
// response, scripts, settings), their icons, and review scenes. A stage transport answers
// the scenes' call, so the response shows without a network.
#include <KelvorTrevix/model/app/AppModel.h>
#include <KelvorTrevix/model/connection/ConnectionTab.h>
#include <KelvorTrevix/ui/Areas.h>
#include <KelvorTrevix/ui/foundation/ConnectionPaneSlots.h>
#include <KelvorTrevix/ui/foundation/Icons.h>
#include <KelvorTrevix/ui/foundation/Observe.h>
#include <KelvorTrevix/ui/foundation/Slots.h>
#include <KelvorTrevix/ui/foundation/screens/Screens.h>
#include <KelvorTrevix/ui/grpc/GRPCViews.h>
#include <KelvorTrevix/ui/shared/ConnectionScenes.h>
#include <KelvorTrevix/ui/shared/ScriptsEditor.h>
#include <TrevixKit/connections/ConnectionTransport.h>
#include <platform/Translate.h>

#include <QCoreApplication>

#include <string_view>

namespace KelvorTrevix::ui {

namespace {

// The models' own words, translated as the models translate them (the libraries' catalogue
// holds them), so the scenes read in the chosen language.
constexpr std::string_view nothingAnswersText = "Nothing answers on %target: the connection was refused. Check the address and the port.";

} // namespace

namespace {

// The texts the model's gRPC view functions give, so this area's catalogue holds them.
[[maybe_unused]] const char* const coreTexts[] = {
    QT_TRANSLATE_NOOP("KelvorTrevix", "1 service"),
    QT_TRANSLATE_NOOP("KelvorTrevix", "%1 services"),
    QT_TRANSLATE_NOOP("KelvorTrevix", "1 file in this space"),
    QT_TRANSLATE_NOOP("KelvorTrevix", "%1 files in this space"),
    QT_TRANSLATE_NOOP("KelvorTrevix", "1 method"),
    QT_TRANSLATE_NOOP("KelvorTrevix", "%1 methods"),
    QT_TRANSLATE_NOOP("KelvorTrevix", "Choose a method"),
    QT_TRANSLATE_NOOP("KelvorTrevix", "Send the message on the stream (Ctrl+Return)"),
    QT_TRANSLATE_NOOP("KelvorTrevix", "You ended the stream: the server is answering"),
    QT_TRANSLATE_NOOP("KelvorTrevix", "Click Start first (Ctrl+Return)"),
    QT_TRANSLATE_NOOP("KelvorTrevix", "Calling %1\u2026"),
    QT_TRANSLATE_NOOP("KelvorTrevix", "Click Invoke (Ctrl+Return) to call %1. The response, its metadata and trailers appear here."),
    QT_TRANSLATE_NOOP("KelvorTrevix", "the method"),
    QT_TRANSLATE_NOOP("KelvorTrevix", "The server gave no message."),
    QT_TRANSLATE_NOOP("KelvorTrevix", "Metadata %1"),
    QT_TRANSLATE_NOOP("KelvorTrevix", "Trailers %1"),
    QT_TRANSLATE_NOOP("KelvorTrevix", "Tests"),
    QT_TRANSLATE_NOOP("KelvorTrevix", "Tests %1/%2"),
    QT_TRANSLATE_NOOP("KelvorTrevix", "Write tests with pm.test in the On message or After response script of the call."),
    QT_TRANSLATE_NOOP("KelvorTrevix", "None"),
};

// The editor gets only a weak pointer to the tab. It is refreshed when the scripts change and when
// another script is chosen, since either changes the text it has to show.
QWidget* scriptsPane(ViewContext&, const std::shared_ptr<ConnectionTab>& tab, QWidget* parent)
{
    auto* editor = scriptsEditorFor(std::weak_ptr<ConnectionTab>(tab), TrevixKit::Event::Listen::beforeInvoke(),
                                    TrevixKit::Event::Listen::connectionCases(), parent);
    editor->setObjectName(QStringLiteral("grpc.scripts"));
    observe(editor, tab->events.changed, [editor] { editor->refresh(); });
    observe(editor, tab->scriptListen.changed, [editor] { editor->refresh(); });
    return editor;
}

// ---- Scenes ----

// Answers a call as a server would: headers, one message, then the status and trailers; or,
// for a stream, stays open; or ends with NOT_FOUND.
class StageGRPCTransport : public TrevixKit::ConnectionTransport {
public:
    // The values differ in how far open() gets: unreachable fails before opening, silent stops
    // after opening, stream stops after the metadata, and notFound and message go on to a closing
    // status.
    enum class Answer { message, stream, notFound, silent, unreachable };
    explicit StageGRPCTransport(Answer answer) : m_answer(answer) {}
    // Sends its events from within the call, in the order a real call would have them: opened,
    // metadata, message, closed. Each early return leaves the call in the state its scene is meant
    // to show. For example, silent sends opened alone, so the call stays waiting, while stream
    // also sends the metadata and then stays open.
    void open(TrevixKit::ResolvedConnection, TrevixKit::TransportEventSink events) override
    {
        if (m_answer == Answer::unreachable) {
            // The words the channel gives a refused connection, in the chosen language.
            std::string sentence = KelvorPlatform::tr(nothingAnswersText);
            // Swaps the 7 characters of "%target" for the address. A translation has to keep that
            // word as it is, since replace throws std::out_of_range when find gives npos.
            sentence.replace(sentence.find("%target"), 7, "127.0.0.1:50051");
            events(TrevixKit::TransportEvent::failed(sentence, {}, {}, true));
            return;
        }
        events(TrevixKit::TransportEvent::opened({}));
        if (m_answer == Answer::silent)
            return;
        events(TrevixKit::TransportEvent::metadata({{"content-type", "application/grpc"}, {"x-request-id", "4f2a9c"}}));
        if (m_answer == Answer::stream)
            return;
        if (m_answer == Answer::notFound) {
            // Status 5 is gRPC's NOT_FOUND. The call closes without a received message, so this
            // scene has only the status text, the metadata and the two trailers to show.
            events(TrevixKit::TransportEvent::closed(TrevixKit::TransportClosure {
                std::nullopt, std::nullopt, false, TrevixKit::GRPCStatus {5, std::string("No order “A-1042” in this shop.")},
                {{"why", "unknown id"}, {"retry-after", "never"}}}));
            return;
        }
        const std::string json = R"({"id":"A-1042","status":"SHIPPED","items":[{"sku":"TEA-01","quantity":2}],"total":{"currency":"EUR","units":"18"}})";
        // The 46 bytes are zeros and don't encode the order; the readable text is the JSON passed
        // beside them. Changing the JSON therefore doesn't change the byte count.
        events(TrevixKit::TransportEvent::received(
            TrevixKit::ConnectionPayload::grpc(TrevixKit::GRPCMessage {KelvorPlatform::Bytes(46, 0), json})));
        // Status 0 is gRPC's OK, here without a status text and with one trailer.
        events(TrevixKit::TransportEvent::closed(
            TrevixKit::TransportClosure {std::nullopt, std::nullopt, false, TrevixKit::GRPCStatus {0, std::nullopt}, {{"done", "yes"}}}));
    }
    // Sending and closing finish at once and report no event, so a scene's stream stays as open()
    // left it.
    KelvorPlatform::Task<void> send(TrevixKit::ConnectionPayload) override { co_return; }
    KelvorPlatform::Task<void> close() override { co_return; }

private:
    Answer m_answer;
};

// The two flags give the kind of call: false and false is unary, false and true a server stream,
// true and true a stream both ways. The types are written with a leading dot, the protobuf form of
// a fully qualified name, and must be among those stageDefinition() declares.
TrevixProto::MethodDescriptorProto stageMethod(std::string name, bool clientStreams, bool serverStreams)
{
    TrevixProto::MethodDescriptorProto method;
    method.name = outsideName(name);   // names from the server's reflection or a proto file
    method.inputType = ".shop.OrderRequest";
    method.outputType = ".shop.Order";
    method.clientStreaming = clientStreams;
    method.serverStreaming = serverStreams;
    return method;
}

// Builds the schema in memory, as if the server had described itself, with two services so that
// there is something to choose from.
GRPCDefinition stageDefinition(AppModel& model, ConnectionTab& tab)
{
    TrevixProto::FileDescriptorProto file;
    file.name = outsideName("shop/orders.proto");
    file.package = "shop";
    // The methods name their types as ".shop.OrderRequest" and ".shop.Order", which is the package
    // plus these two names. Renaming a type or the package here means changing stageMethod() as
    // well. The types have no fields.
    for (const char* message : {"OrderRequest", "Order"}) {
        TrevixProto::DescriptorProto type;
        type.name = message;
        file.messageType.push_back(type);
    }
    TrevixProto::ServiceDescriptorProto orders;
    orders.name = outsideName("Orders");
    orders.method = {stageMethod("GetOrder", false, false), stageMethod("ListOrders", false, true),
                     stageMethod("TrackOrders", true, true)};
    TrevixProto::ServiceDescriptorProto stock;
    stock.name = outsideName("Stock");
    stock.method = {stageMethod("Reserve", false, false), stageMethod("Release", false, false)};
    file.service = {orders, stock};
    auto schema = std::make_shared<TrevixProto::ProtoSchema>(TrevixProto::ProtoSchema::fromFiles({file}));
    // The key is asked for the tab as it is now, which is why stageTab() fills in the connection
    // before it calls this. A tab that has no key gets an empty one.
    return GRPCDefinition {schema, "reflection v1", std::chrono::system_clock::now(), model.grpcDefinitionKey(tab).value_or("")};
}

// The common start of the scenes: a gRPC tab with an address, a method and a message, on the given
// section. With loaded false the tab has no definition, and the scene adds the state it needs,
// such as an error or a running load.
std::shared_ptr<ConnectionTab> stageTab(Stage& stage, ConnectionSection section, bool loaded,
                                        StageGRPCTransport::Answer answer = StageGRPCTransport::Answer::message)
{
    AppModel& model = stage.model();
    // Set before the tab exists, so that no call of a scene can reach the network. The factory
    // outlives this function and therefore holds the answer by value; each request gets a
    // transport of its own, whatever the kind.
    model.connectionTransport.set([answer](TrevixKit::Connection::Kind) -> std::shared_ptr<TrevixKit::ConnectionTransport> {
        return std::make_shared<StageGRPCTransport>(answer);
    });
    model.newConnectionTab(TrevixKit::Connection::Kind::grpc);
    // Relies on newConnectionTab() having selected the tab it made.
    auto tab = model.selectedTab()->connectionTab();
    tab->editConnection([](TrevixKit::Connection& connection) {
        connection.url.setRaw("http://127.0.0.1:50051");
        // Has to match the package and service of stageDefinition(), and the method below has to
        // be one of that service's, or the tab would point at something its definition doesn't
        // contain.
        connection.service = "shop." + outsideName("Orders");
        connection.method = outsideName("GetOrder");
        connection.message.text = "{\n  \"id\": \"A-1042\"\n}";
    });
    if (loaded)
        tab->definition.set(stageDefinition(model, *tab));
    tab->section.set(section);
    return tab;
}

QWidget* definition(Stage& stage)
{
    return connectionEditorScene(stage, stageTab(stage, ConnectionSection::definition, true), "grpc.scene.definition");
}

QWidget* noDefinition(Stage& stage)
{
    // stageTab() has filled in a service and a method; they are cleared again so that the scene
    // shows a connection where nothing is chosen yet.
    auto tab = stageTab(stage, ConnectionSection::definition, false);
    tab->editConnection([](TrevixKit::Connection& connection) {
        connection.service.clear();
        connection.method.clear();
    });
    return connectionEditorScene(stage, tab, "grpc.scene.noDefinition");
}

QWidget* protoFiles(Stage& stage)
{
    auto tab = stageTab(stage, ConnectionSection::definition, false);
    tab->editConnection([](TrevixKit::Connection& connection) { connection.protoFiles = {"shop/orders.proto", "shop/stock.proto"}; });
    // The files failed to load: as in the model, no definition of other files stays beside the error.
    tab->definitionProblem.set(outsideName("shop/stock.proto:12:3: Expected \"}\"."));
    return connectionEditorScene(stage, tab, "grpc.scene.protoFiles");
}

// Makes a call and shows the editor as the call left it. The connection is handed to the session
// already resolved, so its address, path and request are written out here instead of coming from
// the tab. kind has to agree with the flags stageDefinition() gives the method: GetOrder is unary,
// TrackOrders streams both ways.
QWidget* called(Stage& stage, StageGRPCTransport::Answer answer, const char* method, TrevixKit::GRPCCallKind kind, const char* name)
{
    auto tab = stageTab(stage, ConnectionSection::message, true, answer);
    tab->editConnection([&](TrevixKit::Connection& connection) { connection.method = outsideName(method); });
    TrevixKit::ResolvedConnection resolved(TrevixKit::Connection::Kind::grpc, "http://127.0.0.1:50051", {}, {});
    TrevixKit::GRPCCall call;
    // gRPC's path form is a slash, the full service name, a slash and the method:
    // "/shop.Orders/GetOrder".
    call.path = "/shop." + outsideName("Orders") + "/" + outsideName(method);
    call.kind = kind;
    call.request = TrevixKit::GRPCMessage {KelvorPlatform::Bytes(8, 0), R"({"id":"A-1042"})"};
    resolved.grpc = call;
    tab->session()->connect(resolved);
    // Comes before the editor is built, so that the scene starts from the settled state of the
    // call and not from a moment in the middle of it.
    stage.settle();
    return connectionEditorScene(stage, tab, name);
}

QWidget* response(Stage& stage)
{
    return called(stage, StageGRPCTransport::Answer::message, "GetOrder", TrevixKit::GRPCCallKind::unary, "grpc.scene.response");
}

QWidget* notFound(Stage& stage)
{
    return called(stage, StageGRPCTransport::Answer::notFound, "GetOrder", TrevixKit::GRPCCallKind::unary, "grpc.scene.notFound");
}

// The stage sends metadata and no message, so the scene shows a running stream that has received
// nothing.
QWidget* stream(Stage& stage)
{
    return called(stage, StageGRPCTransport::Answer::stream, "TrackOrders", TrevixKit::GRPCCallKind::bidirectional,
                  "grpc.scene.stream");
}

// The call went out and the server has not answered yet.
QWidget* calling(Stage& stage)
{
    // The transport reports that it is open and then nothing more, neither metadata nor a status.
    return called(stage, StageGRPCTransport::Answer::silent, "GetOrder", TrevixKit::GRPCCallKind::unary, "grpc.scene.calling");
}

// Nothing listens at the address.
QWidget* unreachable(Stage& stage)
{
    // The failure comes without an opened event before it, so there is no metadata, status or
    // trailer to show, just the sentence.
    return called(stage, StageGRPCTransport::Answer::unreachable, "GetOrder", TrevixKit::GRPCCallKind::unary, "grpc.scene.unreachable");
}

// The service's definition is being read from the server.
QWidget* loading(Stage& stage)
{
    // No definition is set, as one beside the loading flag would show a different state. The flag
    // is set by hand and no load runs, so the scene stays as it is.
    auto tab = stageTab(stage, ConnectionSection::message, false);
    tab->isLoadingDefinition.set(true);
    return connectionEditorScene(stage, tab, "grpc.scene.loading");
}

QWidget* scripts(Stage& stage)
{
    auto tab = stageTab(stage, ConnectionSection::scripts, true);
    // Replaces the tab's whole list of events, with one script that runs before the call and one
    // after the response. No call is made in this scene, so the scripts are only shown and no test
    // result appears.
    tab->events.set({TrevixKit::Event(TrevixKit::Event::Listen::beforeInvoke(),
                                      "// Sign every call with the shop's key.\n"
                                      "pm.request.metadata.add({ key: 'x-api-key', value: pm.environment.get('shopKey') });\n"),
                     TrevixKit::Event(TrevixKit::Event::Listen::afterResponse(),
                                      "pm.test('The order is shipped', () => {\n"
                                      "    pm.expect(pm.response.json().status).to.equal('SHIPPED');\n});\n")});
    return connectionEditorScene(stage, tab, "grpc.scene.scripts");
}

QWidget* metadata(Stage& stage)
{
    // Metadata is kept in the connection's headers, so the scene opens that section. The
    // registration below adds no gRPC pane of its own for it.
    auto tab = stageTab(stage, ConnectionSection::headers, true);
    tab->editConnection([](TrevixKit::Connection& connection) {
        // The values in double braces stay as written, because this scene sends nothing that would
        // need them resolved. "5S" is five seconds in gRPC's timeout format.
        connection.headers = {TrevixKit::KeyValue("x-api-key", "{{shopKey}}"), TrevixKit::KeyValue("x-request-id", "{{$randomUUID}}"),
                              TrevixKit::KeyValue("grpc-timeout", "5S", std::nullopt, false)};
    });
    return connectionEditorScene(stage, tab, "grpc.scene.metadata");
}

QWidget* settings(Stage& stage)
{
    return connectionEditorScene(stage, stageTab(stage, ConnectionSection::settings, true), "grpc.scene.settings");
}

} // namespace

KT_UI_AREA(grpc)
{
    // Maps the icon names the views ask for to names in the desktop's icon theme. A view of this
    // area that uses another name needs an entry for it.
    Icons::add("grpc", {
                           {"arrow.clockwise", "view-refresh-symbolic"},
                           {"play.circle", "media-playback-start-symbolic"},
                           {"tray", "view-list-symbolic"},
                       });
    using Kind = TrevixKit::ConnectionKind;
    namespace Slot = ConnectionPaneSlots;
    // A pane is registered for a connection kind and a slot as a function that makes the view, so
    // nothing is built until an editor needs it. The parent passed in owns the view under Qt's
    // rules.
    Slots::addConnectionPane(Kind::grpc, Slot::definition, [](ViewContext& context, const std::shared_ptr<ConnectionTab>& tab, QWidget* parent) -> QWidget* {
        return new GRPCDefinitionView(context, tab, parent);
    });
    Slots::addConnectionPane(Kind::grpc, Slot::message, [](ViewContext& context, const std::shared_ptr<ConnectionTab>& tab, QWidget* parent) -> QWidget* {
        return new GRPCMessageEditor(context, tab, parent);
    });
    Slots::addConnectionPane(Kind::grpc, Slot::response, [](ViewContext& context, const std::shared_ptr<ConnectionTab>& tab, QWidget* parent) -> QWidget* {
        return new GRPCResponseView(context, tab, parent);
    });
    // scriptsPane has the signature of a pane function already and needs no lambda around it.
    Slots::addConnectionPane(Kind::grpc, Slot::scripts, scriptsPane);
    Slots::addConnectionPane(Kind::grpc, Slot::settings, [](ViewContext& context, const std::shared_ptr<ConnectionTab>& tab, QWidget* parent) -> QWidget* {
        return new GRPCSettingsRows(context, tab, parent);
    });
    // A scene is registered as a function with a name, an appearance and a size, and the function
    // is not called here. One function can serve several entries: definition is used for the light
    // and the dark one, told apart by the "-dark" ending.
    registerScene("grpc", {"grpc-definition", definition, Appearance::light, QSize(1000, 700)});
    registerScene("grpc", {"grpc-definition-dark", definition, Appearance::dark, QSize(1000, 700)});
    registerScene("grpc", {"grpc-no-definition", noDefinition, Appearance::light, QSize(1000, 700)});
    registerScene("grpc", {"grpc-proto-files", protoFiles, Appearance::light, QSize(1000, 700)});
    registerScene("grpc", {"grpc-proto-files-dark", protoFiles, Appearance::dark, QSize(1000, 700)});
    registerScene("grpc", {"grpc-response", response, Appearance::light, QSize(1000, 760)});
    registerScene("grpc", {"grpc-response-dark", response, Appearance::dark, QSize(1000, 760)});
    registerScene("grpc", {"grpc-response-not-found", notFound, Appearance::light, QSize(1000, 760)});
    registerScene("grpc", {"grpc-response-not-found-dark", notFound, Appearance::dark, QSize(1000, 760)});
    registerScene("grpc", {"grpc-stream", stream, Appearance::light, QSize(1000, 700)});
    // The same stream at less than half the width of the entry above, to show the header's narrow
    // form.
    registerScene("grpc", {"grpc-stream-narrow-dark", stream, Appearance::dark, QSize(470, 700)});
    // Just wide enough for the wide header: the editor's width in a window of 1000 px.
    registerScene("grpc", {"grpc-stream-just-wide", stream, Appearance::light, QSize(730, 700)});
    registerScene("grpc", {"grpc-stream-just-wide-dark", stream, Appearance::dark, QSize(730, 700)});
    // Registers each of these scenes twice with the same size: loading becomes "grpc-loading" in
    // the light pass and "grpc-loading-dark" in the dark one. A scene added inside the loop gets
    // both appearances.
    for (const auto appearance : {Appearance::light, Appearance::dark}) {
        const std::string dark = appearance == Appearance::dark ? "-dark" : "";
        registerScene("grpc", {"grpc-loading" + dark, loading, appearance, QSize(1000, 700)});
        registerScene("grpc", {"grpc-calling" + dark, calling, appearance, QSize(1000, 760)});
        registerScene("grpc", {"grpc-unreachable" + dark, unreachable, appearance, QSize(1000, 760)});
        registerScene("grpc", {"grpc-scripts" + dark, scripts, appearance, QSize(1000, 700)});
        registerScene("grpc", {"grpc-metadata" + dark, metadata, appearance, QSize(1000, 700)});
    }
    registerScene("grpc", {"grpc-settings", settings, Appearance::light, QSize(1000, 700)});
    registerScene("grpc", {"grpc-settings-dark", settings, Appearance::dark, QSize(1000, 700)});
}

} // namespace KelvorTrevix::ui
