// The MQTT and Socket.IO panes' registration: the connection editor's pane slots of both
// kinds, their icons, the texts the models give them, and their review scenes (a stage
// transport stands in for the broker or server, so traffic shows without a network).
#include <KelvorTrevix/model/app/AppModel.h>
#include <KelvorTrevix/model/connection/ConnectionTab.h>
#include <KelvorTrevix/ui/Areas.h>
#include <KelvorTrevix/ui/connection/MQTTViews.h>
#include <KelvorTrevix/ui/connection/SocketIOViews.h>
#include <KelvorTrevix/ui/foundation/ConnectionPaneSlots.h>
#include <KelvorTrevix/ui/foundation/Icons.h>
#include <KelvorTrevix/ui/foundation/Slots.h>
#include <KelvorTrevix/ui/foundation/screens/Screens.h>
#include <KelvorTrevix/ui/shared/ConnectionScenes.h>
#include <TrevixKit/connections/ConnectionTransport.h>

#include <QCoreApplication>

namespace KelvorTrevix::ui {

namespace {

using TrevixKit::ConnectionKind;

// The texts the MQTT and Socket.IO models give these panes, so this area's catalogue holds them.
[[maybe_unused]] const char* const protocolCoreTexts[] = {
    QT_TRANSLATE_NOOP("KelvorTrevix", "Saved in the file as written. Use a secret variable, such as {{mqtt_password}}."),
    QT_TRANSLATE_NOOP("KelvorTrevix", "Hex"),
    QT_TRANSLATE_NOOP("KelvorTrevix", "Hexadecimal"),
    QT_TRANSLATE_NOOP("KelvorTrevix", "{ \"command\": \"pause\" }"),
    QT_TRANSLATE_NOOP("KelvorTrevix", "SGVsbG8="),
    QT_TRANSLATE_NOOP("KelvorTrevix", "48 65 6c 6c 6f"),
    QT_TRANSLATE_NOOP("KelvorTrevix", "Write a message \u00B7 empty sends an empty payload"),
    QT_TRANSLATE_NOOP("KelvorTrevix", "Properties"),
    QT_TRANSLATE_NOOP("KelvorTrevix", "Hide MQTT 5 Properties"),
    QT_TRANSLATE_NOOP("KelvorTrevix", "Show MQTT 5 Properties"),
    QT_TRANSLATE_NOOP("KelvorTrevix", "Hide the MQTT 5 properties"),
    QT_TRANSLATE_NOOP("KelvorTrevix", "Show the MQTT 5 properties"),
    QT_TRANSLATE_NOOP("KelvorTrevix", "Publish the message (Ctrl+Return)"),
    QT_TRANSLATE_NOOP("KelvorTrevix", "Connect first (Ctrl+Return)"),
    QT_TRANSLATE_NOOP("KelvorTrevix", "Saved in the file as written. Use a secret variable, such as {{token}}."),
    QT_TRANSLATE_NOOP("KelvorTrevix", "Argument %1 \u00B7 %2"),
    QT_TRANSLATE_NOOP("KelvorTrevix", "1 argument"),
    QT_TRANSLATE_NOOP("KelvorTrevix", "%1 arguments"),
    QT_TRANSLATE_NOOP("KelvorTrevix", "{ \"room\": \"orders\" } \u00B7 empty: not sent"),
    QT_TRANSLATE_NOOP("KelvorTrevix", "A text, sent as a string \u00B7 empty: not sent"),
    QT_TRANSLATE_NOOP("KelvorTrevix", "No arguments: the event goes alone. Add one with +."),
    QT_TRANSLATE_NOOP("KelvorTrevix", "Emit the event (Ctrl+Return)"),
};

// Stands in for a broker or server in the scenes: opens at once and delivers its messages.
class ProtocolStageTransport : public TrevixKit::ConnectionTransport {
public:
    // The arrivals are taken by value and moved in, so each transport owns its list and may use it
    // up.
    explicit ProtocolStageTransport(std::vector<TrevixKit::TransportEvent> arrivals) : m_arrivals(std::move(arrivals)) {}
    // Everything is delivered inside this call: first the opened event, then the arrivals in list
    // order. The resolved connection is unnamed and unread, so the URL of a scene is never
    // contacted. The sink is not kept, so no event can follow once the call returns.
    void open(TrevixKit::ResolvedConnection, TrevixKit::TransportEventSink events) override
    {
        events(TrevixKit::TransportEvent::opened({}));
        // The events are moved out of the list, so one instance serves one opening. The factory in
        // protocolStageTab builds a new instance on each call for that reason.
        for (auto& arrival : m_arrivals)
            events(std::move(arrival));
    }
    // Finishes without reading the payload or answering it. The traffic in a scene therefore comes
    // from the arrivals alone, never from something sent.
    KelvorPlatform::Task<void> send(TrevixKit::ConnectionPayload) override { co_return; }
    KelvorPlatform::Task<void> close() override { co_return; }

private:
    std::vector<TrevixKit::TransportEvent> m_arrivals;
};

// Builds the tab that the scenes share. The order matters: the transport factory is set before the
// tab can connect, the connection is filled in before it opens, and the stage settles last, so
// callers get a tab whose messages have been played.
std::shared_ptr<ConnectionTab> protocolStageTab(Stage& stage, ConnectionKind kind, const std::string& url,
                                                std::vector<TrevixKit::TransportEvent> arrivals,
                                                const std::function<void(TrevixKit::Connection&)>& edit, bool connected = true)
{
    AppModel& model = stage.model();
    // The factory outlives this function and may run more than once, so the list lives on the heap
    // and is shared with the lambda rather than referenced on the stack.
    auto shared = std::make_shared<std::vector<TrevixKit::TransportEvent>>(std::move(arrivals));
    model.connectionTransport.set([shared](ConnectionKind) -> std::shared_ptr<TrevixKit::ConnectionTransport> {
        // Dereferencing copies the list. Each transport empties its own copy, and a later
        // connection still starts with all the arrivals.
        return std::make_shared<ProtocolStageTransport>(*shared);
    });
    // The new tab is not returned but read back through the selection, so this relies on the model
    // selecting the tab it has just made.
    model.newConnectionTab(kind);
    auto tab = model.selectedTab()->connectionTab();
    // The URL is set first and the caller's edit runs after it, in the same edit, so a caller
    // could still replace the URL. The lambda holds references to this function's parameters and
    // must not be kept beyond the call.
    tab->editConnection([&](TrevixKit::Connection& connection) {
        connection.url.setRaw(url);
        edit(connection);
    });
    // When connected is false the factory is in place but nothing here opens a transport, so the
    // arrivals are not delivered and the editor shows its unconnected state.
    if (connected)
        model.connect(tab);
    stage.settle();
    return tab;
}

// Makes one incoming MQTT message, labelled with its topic. Topic and text both pass through
// outsideName, whereas socketEvent hands its strings over as they are.
TrevixKit::TransportEvent topicMessage(const std::string& topic, const std::string& text)
{
    // The broker's topic and message.
    return TrevixKit::TransportEvent::received(TrevixKit::ConnectionPayload::text(outsideName(text)), {},
                                               TrevixKit::MessageLabel::topic(outsideName(topic)));
}

// Makes one incoming Socket.IO event, labelled with its name. The text is the argument list
// written as a JSON array, so ["hi"] stands for an event with one string argument and [{}] for one
// with a single empty object.
TrevixKit::TransportEvent socketEvent(const std::string& name, const std::string& text)
{
    return TrevixKit::TransportEvent::received(TrevixKit::ConnectionPayload::text(text), {}, TrevixKit::MessageLabel::event(name));
}

// The MQTT connection behind the MQTT scenes, with four incoming messages on topics of different
// depth and a prepared outgoing message. Callers that need more change the returned tab.
std::shared_ptr<ConnectionTab> mqttStageTab(Stage& stage, bool connected = true)
{
    return protocolStageTab(stage, ConnectionKind::mqtt, "mqtt://127.0.0.1:1883",
                            {topicMessage("plant/a/temperature", "21.5"), topicMessage("plant/b/temperature", "19.0"),
                             topicMessage("plant/a/humidity", "48"), topicMessage("sensors/line-1/state", "{\"running\":true}")},
                            [](TrevixKit::Connection& connection) {
                                // By MQTT's wildcard rules, plant/# matches three of the four
                                // arrivals, plant/+/temperature matches two of those three again,
                                // and sensors/# matches the state message. In the last filter # is
                                // not the final level, which MQTT does not allow, so the list also
                                // holds a malformed row.
                                connection.topics = {{"plant/#", 1, true},
                                                     {"plant/+/temperature", 0, true},
                                                     {"sensors/#", 2, false},
                                                     {"sensors/#/x", 0, true}};
                                // The outgoing topic differs from the sensors/line-1/state topic
                                // that arrives, so the message being written is not mistaken for
                                // received traffic.
                                connection.message.topic = "sensors/line-1/command";
                                connection.message.format = TrevixKit::ConnectionMessage::Format::json;
                                connection.message.text = "{\n  \"command\": \"pause\",\n  \"line\": 1\n}";
                                connection.message.qos = 1;
                                // Content type, response topic, expiry and user properties exist
                                // only in MQTT 5. The mqtt311 scenes start from this same tab, so
                                // there the values stay in the connection although the version has
                                // no place for them.
                                connection.message.properties.contentType = "application/json";
                                connection.message.properties.responseTopic = "replies/line-1";
                                connection.message.properties.messageExpiry = 60;
                                connection.message.properties.userProperties = {TrevixKit::KeyValue("origin", "trevix")};
                            },
                            connected);
}

// Like the other scene functions, takes a prepared tab, picks the section and only then builds the
// editor around it.
QWidget* mqttTopics(Stage& stage)
{
    auto tab = mqttStageTab(stage);
    tab->section.set(ConnectionSection::topics);
    return connectionEditorScene(stage, tab, "connection.scene.mqttTopics");
}

QWidget* mqttMessage(Stage& stage)
{
    // Uses the connected tab, so that the message editor is shown with a connection open;
    // mqttMessageDisconnected is its counterpart.
    auto tab = mqttStageTab(stage);
    tab->section.set(ConnectionSection::message);
    return connectionEditorScene(stage, tab, "connection.scene.mqttMessage");
}

// The message of a connection not opened yet: Publish is there but off.
QWidget* mqttMessageDisconnected(Stage& stage)
{
    auto tab = mqttStageTab(stage, false);
    tab->section.set(ConnectionSection::message);
    return connectionEditorScene(stage, tab, "connection.scene.mqttMessageDisconnected");
}

// The broker's sign-in, the last will and the session settings of the same MQTT connection.
template<ConnectionSection section>
QWidget* mqttPane(Stage& stage)
{
    // The section is a template argument, so every instantiation is a plain function taking just
    // the stage, the same shape as the other scene functions. One body thus serves the auth, will
    // and settings scenes.
    auto tab = mqttStageTab(stage);
    // This edit comes after the tab has connected, so the stage transport was opened before the
    // sign-in and the will were filled in. They are there for the panes to show.
    tab->editConnection([](TrevixKit::Connection& connection) {
        TrevixKit::Auth auth("basic");
        auth.setValue("plant-gateway", "username");
        // The password is a variable reference instead of a literal, the form that the hint among
        // the texts above recommends.
        auth.setValue("{{mqtt_password}}", "password");
        connection.auth = auth;
        // The will's topic lies below plant/#, so the first filter of the stage tab covers it.
        connection.will = TrevixKit::MQTTWill("plant/a/status", "{\"online\": false}", 1, true);
    });
    tab->section.set(section);
    // All instantiations pass the same scene name here; they are told apart by the names they are
    // registered under.
    return connectionEditorScene(stage, tab, "connection.scene.mqttPane");
}

// The same MQTT connection on MQTT 3.1.1: no properties, no session expiry.
template<ConnectionSection section>
QWidget* mqtt311(Stage& stage)
{
    auto tab = mqttStageTab(stage);
    // Only the version entry of the settings changes. Topics, message and the MQTT 5 properties
    // remain as mqttStageTab wrote them.
    tab->editConnection([](TrevixKit::Connection& connection) {
        // The version is stored as a JSON string made from its raw value, not as a number.
        connection.settings[std::string(TrevixKit::MQTTSettings::versionKey)] =
            TrevixKit::JSONValue(std::string(TrevixKit::MQTT::rawValue(TrevixKit::MQTT::Version::v311)));
    });
    tab->section.set(section);
    return connectionEditorScene(stage, tab, "connection.scene.mqtt311");
}

// The Socket.IO counterpart of mqttStageTab, with five incoming events and a message of two
// arguments.
std::shared_ptr<ConnectionTab> socketIOStageTab(Stage& stage, bool connected = true)
{
    // In Socket.IO the path of the URL names the namespace, here /chat.
    return protocolStageTab(stage, ConnectionKind::socketio, "http://127.0.0.1:3000/chat",
                            {socketEvent("handshake", "[{}]"), socketEvent("echo", "[{\"room\":\"orders\"}]"),
                             socketEvent("echo", "[\"hi\"]"), socketEvent("\u00e9cho", "[1]"), socketEvent("news", "[\"x\"]")},
                            [](TrevixKit::Connection& connection) {
                                connection.events = {{"echo", true}, {"\u00e9cho", false}, {"news", true}, {"typing", false}};
                                connection.message.event = "echo";
                                // With ack on, the message editor also shows the time-out field,
                                // which it hides otherwise.
                                connection.message.ack = true;
                                // Two arguments of different formats give two chips, and two is
                                // also the number from which the editor shows its remove button.
                                connection.message.args = {
                                    {TrevixKit::ConnectionMessage::Format::json, "{\n  \"room\": \"orders\",\n  \"items\": [1, 2]\n}", {}},
                                    {TrevixKit::ConnectionMessage::Format::binary, "48 65 6c 6c 6f", {}}};
                            },
                            connected);
}

QWidget* socketIOMessage(Stage& stage)
{
    auto tab = socketIOStageTab(stage);
    tab->section.set(ConnectionSection::message);
    return connectionEditorScene(stage, tab, "connection.scene.socketIOMessage");
}

// The event of a connection not opened yet: Emit is there but off.
QWidget* socketIOMessageDisconnected(Stage& stage)
{
    auto tab = socketIOStageTab(stage, false);
    tab->section.set(ConnectionSection::message);
    return connectionEditorScene(stage, tab, "connection.scene.socketIOMessageDisconnected");
}

// The handshake's payload, under the auth of the Socket.IO connection.
QWidget* socketIOHandshake(Stage& stage)
{
    auto tab = socketIOStageTab(stage);
    // The payload is written after the tab has connected, so opening the stage transport did not
    // involve it.
    tab->editConnection([](TrevixKit::Connection& connection) {
        connection.handshakePayload = "{\n  \"token\": \"{{token}}\",\n  \"room\": \"orders\"\n}";
    });
    // The payload has no section of its own: its editor has a separate pane slot but is reached
    // through the auth section.
    tab->section.set(ConnectionSection::auth);
    return connectionEditorScene(stage, tab, "connection.scene.socketIOHandshake");
}

QWidget* socketIOEvents(Stage& stage)
{
    auto tab = socketIOStageTab(stage);
    // Chosen after the arrivals have been played, so the events pane opens with traffic already
    // received.
    tab->section.set(ConnectionSection::events);
    return connectionEditorScene(stage, tab, "connection.scene.socketIOEvents");
}

} // namespace

// Registers everything this area adds: first the icon, then the pane builders by connection kind
// and slot, then the scenes. The builders create no widget here; they run when a pane is asked
// for.
KT_UI_AREA(connectionProtocols)
{
    // The Socket.IO message editor asks for the icon named minus for its remove button, so the
    // name has to be registered here.
    Icons::add("connectionProtocols", {
                                          {"minus", "list-remove-symbolic"},
                                      });
    // Turns a builder that returns its own view type into one that returns QWidget*, so that all
    // slots get the same signature. The builders take the tab as a generic parameter, whose type
    // is fixed by the call inside this wrapper.
    const auto pane = [](auto build) {
        // The builder is captured by value because the returned function is called long after pane
        // has returned.
        return [build](ViewContext& context, const std::shared_ptr<ConnectionTab>& tab, QWidget* parent) -> QWidget* {
            return build(context, tab, parent);
        };
    };
    using namespace ConnectionPaneSlots;
    // The view gets the context because it needs more than the tab. Builders whose view does not
    // take it leave that parameter unnamed.
    Slots::addConnectionPane(ConnectionKind::mqtt, topics, pane([](ViewContext& context, const auto& tab, QWidget* parent) {
                                 return new MQTTTopicsView(context, tab, parent);
                             }));
    Slots::addConnectionPane(ConnectionKind::mqtt, auth, pane([](ViewContext&, const auto& tab, QWidget* parent) {
                                 return new MQTTAuthView(tab, parent);
                             }));
    Slots::addConnectionPane(ConnectionKind::mqtt, will, pane([](ViewContext&, const auto& tab, QWidget* parent) {
                                 return new MQTTWillView(tab, parent);
                             }));
    Slots::addConnectionPane(ConnectionKind::mqtt, ConnectionPaneSlots::settings, pane([](ViewContext&, const auto& tab, QWidget* parent) {
                                 return new MQTTSettingsRows(tab, parent);
                             }));
    Slots::addConnectionPane(ConnectionKind::mqtt, message, pane([](ViewContext& context, const auto& tab, QWidget* parent) {
                                 return new MQTTMessageEditor(context, tab, parent);
                             }));
    // This slot belongs to the log's topic filter rather than to a section of the editor, so none
    // of the scenes below selects it.
    Slots::addConnectionPane(ConnectionKind::mqtt, logTopicFilter, pane([](ViewContext& context, const auto& tab, QWidget* parent) {
                                 return new MQTTTopicFilterPicker(context, tab, parent);
                             }));
    // Socket.IO fills three slots here: events, handshake payload and message.
    Slots::addConnectionPane(ConnectionKind::socketio, events, pane([](ViewContext&, const auto& tab, QWidget* parent) {
                                 return new SocketIOEventsView(tab, parent);
                             }));
    // The editor is created with the given widget as its Qt parent, which then owns and deletes
    // it.
    Slots::addConnectionPane(ConnectionKind::socketio, handshakePayload, pane([](ViewContext&, const auto& tab, QWidget* parent) {
                                 return new HandshakePayloadEditor(tab, parent);
                             }));
    Slots::addConnectionPane(ConnectionKind::socketio, message, pane([](ViewContext& context, const auto& tab, QWidget* parent) {
                                 return new SocketIOMessageEditor(context, tab, parent);
                             }));

    // One size for all the scenes. Each scene is registered twice with the same function, in light
    // and in dark, and the dark one carries the suffix -dark, so the two differ in appearance
    // alone.
    const QSize size(1000, 700);
    registerScene("connection-log", {"mqtt-topics", mqttTopics, Appearance::light, size});
    registerScene("connection-log", {"mqtt-topics-dark", mqttTopics, Appearance::dark, size});
    registerScene("connection-log", {"mqtt-message", mqttMessage, Appearance::light, size});
    registerScene("connection-log", {"mqtt-message-dark", mqttMessage, Appearance::dark, size});
    registerScene("connection-log", {"socketio-message", socketIOMessage, Appearance::light, size});
    registerScene("connection-log", {"socketio-message-dark", socketIOMessage, Appearance::dark, size});
    registerScene("connection-log", {"socketio-events", socketIOEvents, Appearance::light, size});
    registerScene("connection-log", {"socketio-events-dark", socketIOEvents, Appearance::dark, size});
    // The three mqttPane sections share one function template; the template argument and the
    // registered name have to be kept in step by hand.
    registerScene("connection-log", {"mqtt-auth", mqttPane<ConnectionSection::auth>, Appearance::light, size});
    registerScene("connection-log", {"mqtt-auth-dark", mqttPane<ConnectionSection::auth>, Appearance::dark, size});
    registerScene("connection-log", {"mqtt-will", mqttPane<ConnectionSection::will>, Appearance::light, size});
    registerScene("connection-log", {"mqtt-will-dark", mqttPane<ConnectionSection::will>, Appearance::dark, size});
    registerScene("connection-log", {"mqtt-settings", mqttPane<ConnectionSection::settings>, Appearance::light, size});
    registerScene("connection-log", {"mqtt-settings-dark", mqttPane<ConnectionSection::settings>, Appearance::dark, size});
    // The 3.1.1 connection is shown in the message and settings sections, the two where properties
    // and session expiry would otherwise appear.
    registerScene("connection-log", {"mqtt311-message", mqtt311<ConnectionSection::message>, Appearance::light, size});
    registerScene("connection-log", {"mqtt311-message-dark", mqtt311<ConnectionSection::message>, Appearance::dark, size});
    registerScene("connection-log", {"mqtt311-settings", mqtt311<ConnectionSection::settings>, Appearance::light, size});
    registerScene("connection-log", {"mqtt311-settings-dark", mqtt311<ConnectionSection::settings>, Appearance::dark, size});
    registerScene("connection-log", {"socketio-handshake", socketIOHandshake, Appearance::light, size});
    registerScene("connection-log", {"socketio-handshake-dark", socketIOHandshake, Appearance::dark, size});
    // The disconnected scenes use functions of their own because the connected flag is passed
    // while the tab is being built.
    registerScene("connection-log", {"mqtt-message-disconnected", mqttMessageDisconnected, Appearance::light, size});
    registerScene("connection-log", {"mqtt-message-disconnected-dark", mqttMessageDisconnected, Appearance::dark, size});
    registerScene("connection-log", {"socketio-message-disconnected", socketIOMessageDisconnected, Appearance::light, size});
    registerScene("connection-log", {"socketio-message-disconnected-dark", socketIOMessageDisconnected, Appearance::dark, size});
}

} // namespace KelvorTrevix::ui
