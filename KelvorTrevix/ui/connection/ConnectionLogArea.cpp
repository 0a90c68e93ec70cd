// The message log's registration: the log pane of every connection kind, its icons, and its
// review scenes (a stage transport answers like an echo server, so rows, an opened row and
// a refused handshake show without a network).
#include <KelvorTrevix/model/app/AppModel.h>
#include <KelvorTrevix/model/connection/ConnectionTab.h>
#include <KelvorTrevix/ui/Areas.h>
#include <KelvorTrevix/ui/connection/ConnectionLogView.h>
#include <KelvorTrevix/ui/foundation/ConnectionPaneSlots.h>
#include <KelvorTrevix/ui/foundation/Icons.h>
#include <KelvorTrevix/ui/foundation/Slots.h>
#include <KelvorTrevix/ui/foundation/screens/Screens.h>
#include <KelvorTrevix/ui/shared/SurfaceWidget.h>
#include <TrevixKit/connections/ConnectionTransport.h>
#include <platform/Translate.h>

#include <QVBoxLayout>

#include <set>
#include <string_view>

namespace KelvorTrevix::ui {

namespace {

// The WebSocket transport's own words, translated as it translates them (the libraries'
// catalogue holds them), so the scenes read as a real handshake does.
constexpr std::string_view subprotocolDetail = "subprotocol %1";
// The trailing separator belongs to the translated sentence: open() translates this text whole and
// then appends the status, giving "The server refused the connection · 403 Forbidden" in English.
constexpr std::string_view refusedSentence = "The server refused the connection · ";

// Answers every message with the same payload, or refuses the handshake.
class LogStageTransport : public TrevixKit::ConnectionTransport {
public:
    explicit LogStageTransport(bool refuses) : m_refuses(refuses) {}
    void open(TrevixKit::ResolvedConnection, TrevixKit::TransportEventSink events) override
    {
        // Kept because send() reports its echo through the same sink after open() has returned.
        m_events = events;
        if (!m_refuses) {
            events(TrevixKit::TransportEvent::opened({KelvorPlatform::tr(subprotocolDetail, {outsideName("chat")})}));
            return;
        }
        // A refusal carries the full HTTP answer beside the sentence, so the log entry has headers
        // and a body to open. The header names are neither in alphabetical order nor in one case,
        // so the scene shows how the response view orders and writes them.
        TrevixKit::HandshakeResponse response;
        response.status = 403;
        response.headers = {{outsideName("X-Zeta"), outsideName("last")}, {"Content-Type", "application/json"}, {"x-alpha", "first"}};
        response.body = "{\"error\":\"forbidden\",\"detail\":\"" + outsideName("The token has expired.") + "\"}";
        events(TrevixKit::TransportEvent::failed(KelvorPlatform::tr(refusedSentence) + "403 Forbidden", {}, response, true));
    }
    KelvorPlatform::Task<void> send(TrevixKit::ConnectionPayload payload) override
    {
        // The server's answer: what was sent, its words the server's own.
        if (payload.kind() == TrevixKit::ConnectionPayload::Kind::text)
            payload = TrevixKit::ConnectionPayload::text(outsideName(payload.textValue()));
        // Binary payloads skip the rewriting above and go back byte for byte: 00 ab 10 sent comes
        // back as 00 ab 10. The event is raised before the task finishes, so a send that has
        // completed already has its answer in the sink.
        m_events(TrevixKit::TransportEvent::received(std::move(payload)));
        co_return;
    }
    KelvorPlatform::Task<void> close() override { co_return; }

private:
    bool m_refuses;
    TrevixKit::TransportEventSink m_events;
};

// Builds a connected WebSocket tab over the stage transport. The order matters: the transport
// factory goes in before connect(), which would otherwise use whatever the model held until then,
// and the address is set before connecting as well. With `refuses` the log holds only what the
// failed handshake leaves; otherwise four messages and their echoes follow.
std::shared_ptr<ConnectionTab> logStageTab(Stage& stage, bool refuses)
{
    AppModel& model = stage.model();
    // `refuses` is captured by value because the model keeps the factory after this function
    // returns. The connection kind is ignored: each call makes a new stage transport.
    model.connectionTransport.set([refuses](TrevixKit::Connection::Kind) -> std::shared_ptr<TrevixKit::ConnectionTransport> {
        return std::make_shared<LogStageTransport>(refuses);
    });
    model.newConnectionTab(TrevixKit::Connection::Kind::websocket);
    // The new tab is fetched as the selected one, so this relies on newConnectionTab() selecting
    // what it creates.
    auto tab = model.selectedTab()->connectionTab();
    // The stage transport never looks at the address it is handed, so these URLs reach no server;
    // they only have to suit what the scene shows.
    tab->editConnection([&](TrevixKit::Connection& connection) {
        connection.url.setRaw(refuses ? "ws://127.0.0.1:8080/refuse?status=403" : "ws://127.0.0.1:8080/echo");
    });
    model.connect(tab);
    stage.settle();
    if (!refuses) {
        const auto& session = tab->session();
        // Settling after each send lets the echo land before the next message goes out, so sent
        // and received rows alternate in the same order on every run.
        session->send(TrevixKit::ConnectionPayload::text("{\"type\":\"ping\"}"));
        stage.settle();
        // A long line of JSON, so that the one-line summary has something to elide.
        session->send(TrevixKit::ConnectionPayload::text(
            "{\"type\":\"quote\",\"symbol\":\"KTX\",\"price\":412.5,\"bid\":412.25,\"ask\":412.75,\"volume\":18250,\"exchange\":\"XNAS\"}"));
        stage.settle();
        session->send(TrevixKit::ConnectionPayload::binary({0x00, 0xab, 0x10}));
        stage.settle();
        // The line break lets the scene show how a text of several lines looks once it is reduced
        // to one summary line.
        session->send(TrevixKit::ConnectionPayload::text("hello there\nsecond line"));
        stage.settle();
    }
    return tab;
}

// Puts a log view for the tab into a bare window without margins. The context's window is set
// before the view is built, since the view is given that context in its constructor. The window is
// returned without a parent, so its lifetime is up to the caller.
QWidget* logWindow(Stage& stage, const std::shared_ptr<ConnectionTab>& tab, const char* name)
{
    auto* window = new SurfaceWidget;
    window->setObjectName(QString::fromLatin1(name));
    stage.context().window = window;
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new ConnectionLogView(stage.context(), tab, window));
    return window;
}

QWidget* logOpen(Stage& stage)
{
    return logWindow(stage, logStageTab(stage, false), "connection.scene.logOpen");
}

QWidget* logRowOpen(Stage& stage)
{
    auto tab = logStageTab(stage, false);
    // The newest quote and the binary echo, opened.
    std::set<std::int64_t> open;
    // Only received entries qualify. Of the four echoes, the quote matches by its text and 00 ab
    // 10 by its binary flag, while the ping and the two-line greeting stay closed, as do the sent
    // copies.
    for (const auto& entry : tab->session()->log().entries)
        if (entry.kind == TrevixKit::LogEntryKind::received && (entry.isBinary || entry.text.find("quote") != std::string::npos))
            open.insert(entry.id);
    // Set on the tab before the view exists, so the view finds its opened rows there from the
    // start.
    tab->openEntries.set(open);
    return logWindow(stage, tab, "connection.scene.logRowOpen");
}

// The narrowness comes from the 380 by 420 size given at registration; what is built here differs
// from the plain log only by the filter, which leaves the sent messages and hides their echoes.
QWidget* logNarrow(Stage& stage)
{
    auto tab = logStageTab(stage, false);
    tab->filter.set(TrevixKit::LogFilter::sent);
    return logWindow(stage, tab, "connection.scene.logNarrow");
}

QWidget* logRefused(Stage& stage)
{
    return logWindow(stage, logStageTab(stage, true), "connection.scene.logRefused");
}

} // namespace

KT_UI_AREA(connection)
{
    Icons::add("connection-log", {
                                     {"arrow.clockwise", "view-refresh-symbolic"},
                                     {"list.bullet", "view-list-bullet-symbolic"},
                                     {"play.circle", "media-playback-start-symbolic"},
                                 });
    // One factory serves all four kinds, as the log view takes its content from the tab. The view
    // is created with `parent`, which owns it from then on.
    for (auto kind : {TrevixKit::ConnectionKind::websocket, TrevixKit::ConnectionKind::socketio, TrevixKit::ConnectionKind::mqtt,
                      TrevixKit::ConnectionKind::grpc})
        Slots::addConnectionPane(kind, ConnectionPaneSlots::log,
                                 [](ViewContext& context, const std::shared_ptr<ConnectionTab>& tab, QWidget* parent) -> QWidget* {
                                     return new ConnectionLogView(context, tab, parent);
                                 });
    // Each builder is registered twice, once per appearance, under names that differ only by the
    // "-dark" ending. Both entries must keep the same size for the two pictures to be comparable.
    registerScene("connection-log", {"log-open", logOpen, Appearance::light, QSize(900, 600)});
    registerScene("connection-log", {"log-open-dark", logOpen, Appearance::dark, QSize(900, 600)});
    registerScene("connection-log", {"log-row-open", logRowOpen, Appearance::light, QSize(900, 600)});
    registerScene("connection-log", {"log-row-open-dark", logRowOpen, Appearance::dark, QSize(900, 600)});
    registerScene("connection-log", {"log-narrow", logNarrow, Appearance::light, QSize(380, 420)});
    registerScene("connection-log", {"log-narrow-dark", logNarrow, Appearance::dark, QSize(380, 420)});
    registerScene("connection-log", {"log-refused", logRefused, Appearance::light, QSize(900, 600)});
    registerScene("connection-log", {"log-refused-dark", logRefused, Appearance::dark, QSize(900, 600)});
}

} // namespace KelvorTrevix::ui
