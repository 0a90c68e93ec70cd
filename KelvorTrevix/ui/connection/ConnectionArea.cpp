// The connection area's registration: the connection editor as the detail page of connection
// tabs, its icons, and its review scenes (a stage transport stands in for the server, so the
// states show without a network).
#include <KelvorTrevix/model/app/AppModel.h>
#include <KelvorTrevix/model/app/AppModelLinks.h>
#include <KelvorTrevix/model/connection/ConnectionTab.h>
#include <KelvorTrevix/ui/Areas.h>
#include <KelvorTrevix/ui/connection/ConnectionComposer.h>
#include <KelvorTrevix/ui/connection/ConnectionEditor.h>
#include <KelvorTrevix/ui/foundation/Icons.h>
#include <KelvorTrevix/ui/foundation/Slots.h>
#include <KelvorTrevix/ui/foundation/screens/Screens.h>
#include <KelvorTrevix/ui/shared/ConnectionScenes.h>
#include <KelvorTrevix/ui/shared/SurfaceWidget.h>
#include <TrevixKit/connections/ConnectionTransport.h>
#include <TrevixKit/model/Collection.h>
#include <TrevixKit/v3/OnThisMac.h>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDialog>
#include <QLineEdit>
#include <QVBoxLayout>

namespace KelvorTrevix::ui {

namespace {

// The texts the core's connection editor functions give, so this area's catalogue holds them.
[[maybe_unused]] const char* const coreTexts[] = {
    QT_TRANSLATE_NOOP("KelvorTrevix", "Not connected"),
    QT_TRANSLATE_NOOP("KelvorTrevix", "Connecting\u2026"),
    QT_TRANSLATE_NOOP("KelvorTrevix", "Connected \u00B7 %1"),
    QT_TRANSLATE_NOOP("KelvorTrevix", "Reconnecting \u00B7 try %1/%2 in %3 s"),
    QT_TRANSLATE_NOOP("KelvorTrevix", "Reconnecting \u00B7 try %1/%2\u2026"),
    QT_TRANSLATE_NOOP("KelvorTrevix", "Loading the service\u2026"),
    QT_TRANSLATE_NOOP("KelvorTrevix", "Ready"),
    QT_TRANSLATE_NOOP("KelvorTrevix", "Calling\u2026"),
    QT_TRANSLATE_NOOP("KelvorTrevix", "Streaming \u00B7 %1"),
    QT_TRANSLATE_NOOP("KelvorTrevix", "Closed"),
    QT_TRANSLATE_NOOP("KelvorTrevix", "Closed \u00B7 %1"),
    QT_TRANSLATE_NOOP("KelvorTrevix", "Couldn\u2019t connect"),
    QT_TRANSLATE_NOOP("KelvorTrevix", "Cancelled"),
    QT_TRANSLATE_NOOP("KelvorTrevix", "Message"),
    QT_TRANSLATE_NOOP("KelvorTrevix", "Events"),
    QT_TRANSLATE_NOOP("KelvorTrevix", "Topics"),
    QT_TRANSLATE_NOOP("KelvorTrevix", "Params"),
    QT_TRANSLATE_NOOP("KelvorTrevix", "Metadata"),
    QT_TRANSLATE_NOOP("KelvorTrevix", "Headers"),
    QT_TRANSLATE_NOOP("KelvorTrevix", "Authorization"),
    QT_TRANSLATE_NOOP("KelvorTrevix", "Last Will"),
    QT_TRANSLATE_NOOP("KelvorTrevix", "Service Definition"),
    QT_TRANSLATE_NOOP("KelvorTrevix", "Scripts"),
    QT_TRANSLATE_NOOP("KelvorTrevix", "Settings"),
    QT_TRANSLATE_NOOP("KelvorTrevix", "Write a message"),
    QT_TRANSLATE_NOOP("KelvorTrevix", "New Message"),
    QT_TRANSLATE_NOOP("KelvorTrevix", "Untitled"),
};

// Stands in for a server in the scenes: opens at once, and optionally drops the connection
// right after, so the session waits for its next try.
class StageTransport : public TrevixKit::ConnectionTransport {
public:
    // A lost connection waits for its next try; one the server closes stays closed.
    explicit StageTransport(std::optional<TrevixKit::TransportClosure> closure) : m_closure(std::move(closure)) {}
    // Both events are reported from inside this call, so the session has heard of the opening, and
    // of the closure if there is one, before open returns. Opened must come first: a closure on
    // its own would stand for a connection that was never made, not for one that was lost or
    // ended.
    void open(TrevixKit::ResolvedConnection, TrevixKit::TransportEventSink events) override
    {
        m_events = events;
        events(TrevixKit::TransportEvent::opened({}));
        if (m_closure)
            events(TrevixKit::TransportEvent::closed(*m_closure));
    }
    // Finishes without passing the payload on or reporting an event, so nothing sent in a scene
    // gets an answer.
    KelvorPlatform::Task<void> send(TrevixKit::ConnectionPayload) override { co_return; }
    // Reports no closed event through the sink; the closure given to the constructor is the only
    // one this transport ever tells.
    KelvorPlatform::Task<void> close() override { co_return; }

private:
    // Empty leaves the connection open after it opens; a value is reported straight after the
    // opening, and again on every further call of open.
    std::optional<TrevixKit::TransportClosure> m_closure;
    TrevixKit::TransportEventSink m_events;
};

// Stands in for a server that has not answered yet: the connection stays connecting.
class SilentTransport : public TrevixKit::ConnectionTransport {
public:
    // Keeps the sink but tells it nothing, neither opened nor closed, which is what holds the
    // session in its connecting state.
    void open(TrevixKit::ResolvedConnection, TrevixKit::TransportEventSink events) override { m_events = events; }
    KelvorPlatform::Task<void> send(TrevixKit::ConnectionPayload) override { co_return; }
    KelvorPlatform::Task<void> close() override { co_return; }

private:
    TrevixKit::TransportEventSink m_events;
};

// The state a scene's connection is brought to. Idle never connects, connecting gets the silent
// transport, and the other three get a StageTransport: without a closure for open, with a lost
// connection for reconnecting, and with a server's closure for closed.
enum class Phase { idle, connecting, open, reconnecting, closed };

// Makes a new WebSocket tab with the given URL and a small JSON message, then brings it to the
// phase. For Phase::closed, say, the transport reports opened and then a closure with code 1000
// and the text "Server going down", so the returned tab shows a connection that has ended. The
// scenes below build on this and then change the tab further.
std::shared_ptr<ConnectionTab> stageTab(Stage& stage, Phase phase, const std::string& url)
{
    AppModel& model = stage.model();
    std::optional<TrevixKit::TransportClosure> closure;
    // The two closures differ in more than their text: a lost connection has no code or reason and
    // sets the third field to true, while the server's own closure carries 1000, WebSocket's code
    // for a normal end, and sets it to false. Open, idle and connecting leave the closure empty.
    if (phase == Phase::reconnecting)
        closure = TrevixKit::TransportClosure {std::nullopt, std::nullopt, true, std::nullopt, {}};
    else if (phase == Phase::closed)
        closure = TrevixKit::TransportClosure {1000, outsideName("Server going down"), false, std::nullopt, {}};
    model.connectionTransport.set([closure, phase](TrevixKit::Connection::Kind) -> std::shared_ptr<TrevixKit::ConnectionTransport> {
        if (phase == Phase::connecting)
            return std::make_shared<SilentTransport>();
        return std::make_shared<StageTransport>(closure);
    });
    model.newConnectionTab(TrevixKit::Connection::Kind::websocket);
    // Relies on the tab made on the line before being the selected one, since newConnectionTab's
    // result is not used here.
    auto tab = model.selectedTab()->connectionTab();
    // The URL and message go in before connect, so the attempt is made with them already in place.
    tab->editConnection([&](TrevixKit::Connection& connection) {
        connection.url.setRaw(url);
        connection.message = TrevixKit::ConnectionMessage("", TrevixKit::ConnectionMessage::Format::json, "{\"type\":\"ping\"}",
                                                          TrevixKit::ConnectionMessage::Encoding::hex);
    });
    // An idle tab is returned as edited. For the other phases the stage is left to settle after
    // connecting, so the scene's editor is built over the state the phase asks for and not over
    // one still changing.
    if (phase != Phase::idle) {
        model.connect(tab);
        stage.settle();
    }
    return tab;
}

// An empty editor: no URL, and the text that stageTab put into the message is cleared again. Only
// the text goes, so the message keeps its JSON format.
QWidget* idle(Stage& stage)
{
    auto tab = stageTab(stage, Phase::idle, "");
    tab->editConnection([](TrevixKit::Connection& connection) { connection.message.text.clear(); });
    return connectionEditorScene(stage, tab, "connection.scene.idle");
}

// No closure is passed for this phase, so the connection opens and stays open with no messages
// exchanged.
QWidget* open(Stage& stage)
{
    return connectionEditorScene(stage, stageTab(stage, Phase::open, "ws://127.0.0.1:8080/echo"), "connection.scene.open");
}

// The server has not answered yet: the button offers Cancel.
QWidget* connecting(Stage& stage)
{
    return connectionEditorScene(stage, stageTab(stage, Phase::connecting, "wss://chat.example.com/socket"), "connection.scene.connecting");
}

// The connection opens and is lost at once, so what shows is the wait for the next try rather than
// a first attempt.
QWidget* reconnecting(Stage& stage)
{
    return connectionEditorScene(stage, stageTab(stage, Phase::reconnecting, "ws://127.0.0.1:8080/drop"), "connection.scene.reconnecting");
}

// The server closed the connection: the button offers Connect Again.
QWidget* closed(Stage& stage)
{
    return connectionEditorScene(stage, stageTab(stage, Phase::closed, "ws://127.0.0.1:8080/echo"), "connection.scene.closed");
}

// An open connection with three saved messages, chosen to differ in shape: a named one on a single
// line, a named one over several lines, and a plain text one with an empty name. The message being
// written stays the ping from stageTab, as only the saved list is changed here.
std::shared_ptr<ConnectionTab> withSavedMessages(Stage& stage)
{
    auto tab = stageTab(stage, Phase::open, "wss://chat.example.com/socket?room=lobby");
    tab->editConnection([](TrevixKit::Connection& connection) {
        using TrevixKit::ConnectionMessage;
        // Replaces the whole list rather than adding to it, so the scene holds exactly these
        // three.
        connection.messages = {
            ConnectionMessage("Ping", ConnectionMessage::Format::json, "{\"type\":\"ping\"}", ConnectionMessage::Encoding::hex),
            ConnectionMessage("Join the lobby", ConnectionMessage::Format::json, "{\n  \"type\": \"join\",\n  \"room\": \"lobby\"\n}",
                              ConnectionMessage::Encoding::hex),
            ConnectionMessage("", ConnectionMessage::Format::text, "hello\nthere", ConnectionMessage::Encoding::hex),
        };
    });
    return tab;
}

// The same tab as the narrow scene, at the full 1000 width it is registered with.
QWidget* wide(Stage& stage)
{
    return connectionEditorScene(stage, withSavedMessages(stage), "connection.scene.wide");
}

QWidget* narrow(Stage& stage)
{
    // A pane narrower than the editor's rows would like: the window does not widen to them.
    QWidget* window = connectionEditorScene(stage, withSavedMessages(stage), "connection.scene.narrow");
    // By default a layout raises its window's minimum size to its own minimum, which would push
    // this scene past the 470 it is registered with. Without the constraint the window keeps that
    // width and the rows have to cope.
    window->layout()->setSizeConstraint(QLayout::SetNoConstraint);
    return window;
}

// Sizes and shows the window itself, because saveCurrent runs here, before the window is handed
// back. The size repeats the one in this scene's registration, so the two should change together.
QWidget* saveMessage(Stage& stage)
{
    auto tab = withSavedMessages(stage);
    auto* window = connectionEditorScene(stage, tab, "connection.scene.saveMessage");
    window->resize(1000, 640);
    window->show();
    // findChild gives null if the editor holds no composer; the scene then shows the editor
    // without the save having been started.
    if (auto* composer = window->findChild<ConnectionComposer*>())
        composer->saveCurrent();
    return window;
}

QWidget* settingsScene(Stage& stage)
{
    auto tab = stageTab(stage, Phase::idle, "wss://chat.example.com/socket");
    // Chosen before the editor is built, so the editor starts on the settings section. The idle
    // phase means no connection is attempted.
    tab->section.set(ConnectionSection::settings);
    return connectionEditorScene(stage, tab, "connection.scene.settings");
}

// The authorization of a Socket.IO connection: the note under the editor, then the payload.
QWidget* authNote(Stage& stage)
{
    // Does not go through stageTab, which makes WebSocket tabs only. No transport is set either,
    // which is fine as long as this scene never connects.
    stage.model().newConnectionTab(TrevixKit::Connection::Kind::socketio);
    auto tab = stage.model().selectedTab()->connectionTab();
    tab->editConnection([](TrevixKit::Connection& connection) { connection.url.setRaw("https://chat.example.com/namespace"); });
    tab->section.set(ConnectionSection::auth);
    return connectionEditorScene(stage, tab, "connection.scene.authNote");
}

// A repository whose one collection is a Collection v3 folder.
class StageV3Repository : public RepositoryLayer {
public:
    bool isRepository() const override { return true; }
    // Has to be the id that settingsV3 gives its collection; with any other id the scene would
    // show an ordinary collection.
    bool isV3(const std::string& id) const override { return id == "team"; }
    // Hands both versions of the item to the core's own rule, so the scene's marks follow that
    // rule and not a copy of it.
    bool changedOnlyOnThisComputer(const TrevixKit::Item& before, const TrevixKit::Item& after) const override
    {
        return TrevixKit::CollectionV3::OnThisMac::matches(before, after);
    }
};

// The settings of a saved item of a Collection v3 folder: the rows kept on this computer marked.
QWidget* settingsV3(Stage& stage)
{
    // Comes before the seeding and the first use of the model in this scene, since the tweak
    // alters the services an application model is built from. The factory gives a new repository
    // on each call, whatever the space.
    stage.tweak = [](AppModel::Services& services) {
        services.repository = [](const Space&) { return std::make_shared<StageV3Repository>(); };
    };
    TrevixKit::Item lobby("Lobby", TrevixKit::Connection(TrevixKit::Connection::Kind::websocket, "wss://chat.example.com/socket"));
    // The item's id is taken before the item is copied into the collection; the copy carries the
    // same id, and openItem finds it by that id together with the collection's, "team".
    const std::string id = lobby.id;
    stage.seed(TrevixKit::Collection("Team", {lobby}, "team"));
    stage.model().openItem(id, "team");
    auto tab = stage.model().selectedTab()->connectionTab();
    tab->section.set(ConnectionSection::settings);
    return connectionEditorScene(stage, tab, "connection.scene.settingsV3");
}

} // namespace

// Registers all that this area offers: icons, the detail page for connection tabs and the review
// scenes. The scene functions are only handed over here, and each builds its window when it is
// called with a stage.
KT_UI_AREA(connection)
{
    // Each pair maps a symbol name used in the code to what is drawn for it: an icon name from the
    // desktop theme, or a path into the Qt resources when it starts with ":/".
    Icons::add("connection", {
                                 {"cable.connector", "network-wired-symbolic"},
                                 // Drawn whole: the theme's own draws the cable at a third of
                                 // its strength, faint in dark on a banner's red wash.
                                 {"cable.connector.slash", ":/symbols/cable-slash.svg"},
                                 {"play.fill", "media-playback-start-symbolic"},
                                 {"stop.fill", "media-playback-stop-symbolic"},
                                 {"tray.full", "view-list-symbolic"},
                             });
    Slots::addDetailPage(Tab::Kind::connection, [](ViewContext& context, const Tab& tab, QWidget* parent) -> QWidget* {
        // A tab of this kind may hold no connection; a placeholder page then takes the editor's
        // place, so the editor is never built over null.
        if (!tab.connectionTab())
            return Slots::missing(QCoreApplication::translate("ConnectionEditor", "This connection"), parent);
        return new ConnectionEditor(context, tab.connectionTab(), parent);
    });
    // Each entry gives a name, the function that builds the scene, the appearance and the window
    // size. Light and dark entries share one function, so a change to it shows in both; the wide
    // and save-message scenes are registered in light only.
    registerScene("connection", {"connection-idle", idle, Appearance::light, QSize(1000, 640)});
    registerScene("connection", {"connection-idle-dark", idle, Appearance::dark, QSize(1000, 640)});
    registerScene("connection", {"connection-open", open, Appearance::light, QSize(1000, 640)});
    registerScene("connection", {"connection-open-dark", open, Appearance::dark, QSize(1000, 640)});
    registerScene("connection", {"connection-connecting", connecting, Appearance::light, QSize(1000, 640)});
    registerScene("connection", {"connection-connecting-dark", connecting, Appearance::dark, QSize(1000, 640)});
    registerScene("connection", {"connection-reconnecting", reconnecting, Appearance::light, QSize(1000, 640)});
    registerScene("connection", {"connection-reconnecting-dark", reconnecting, Appearance::dark, QSize(1000, 640)});
    registerScene("connection", {"connection-closed", closed, Appearance::light, QSize(1000, 640)});
    registerScene("connection", {"connection-closed-dark", closed, Appearance::dark, QSize(1000, 640)});
    registerScene("connection", {"connection-wide", wide, Appearance::light, QSize(1000, 640)});
    // 470 is less than half the width of the other scenes, and works only because narrow lifts the
    // layout's size constraint.
    registerScene("connection", {"connection-narrow", narrow, Appearance::light, QSize(470, 640)});
    registerScene("connection", {"connection-narrow-dark", narrow, Appearance::dark, QSize(470, 640)});
    registerScene("connection", {"connection-save-message", saveMessage, Appearance::light, QSize(1000, 640)});
    registerScene("connection", {"connection-settings", settingsScene, Appearance::light, QSize(1000, 700)});
    registerScene("connection", {"connection-auth-note", authNote, Appearance::light, QSize(1000, 640)});
    registerScene("connection", {"connection-auth-note-dark", authNote, Appearance::dark, QSize(1000, 640)});
    registerScene("connection", {"connection-settings-dark", settingsScene, Appearance::dark, QSize(1000, 700)});
    registerScene("connection", {"connection-settings-v3", settingsV3, Appearance::light, QSize(1000, 700)});
    registerScene("connection", {"connection-settings-v3-dark", settingsV3, Appearance::dark, QSize(1000, 700)});
}

} // namespace KelvorTrevix::ui
