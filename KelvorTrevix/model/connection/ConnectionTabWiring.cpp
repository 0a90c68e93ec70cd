/*
 * Builds a connection tab and ties it to the application model: makeConnectionTab creates the tab,
 * then fills the callback slots of the tab and its session. Edits flow through messageChanged and
 * topicsChanged; an opening and an ending pass through the line builders and the masking to the
 * host's console, and an ending goes on into the history. What the callbacks share is a pair of
 * weak pointers that they lock when they run, so the tab and the host can go away in either order.
 * The line and history builders take their data as arguments and change nothing.
 */
#include <KelvorTrevix/model/connection/ConnectionTabWiring.h>

#include <KelvorTrevix/model/app/ConsoleRows.h>
#include <KelvorTrevix/model/shared/OutsideText.h>
#include <TrevixKit/connections/MQTTBuilding.h>
#include <TrevixKit/execution/SentCredentials.h>
#include <platform/Translate.h>

#include <cmath>
#include <cstdio>

namespace KelvorTrevix {

using KelvorPlatform::tr;
using TrevixKit::Connection;
using TrevixKit::ConsoleLine;

namespace {

constexpr std::string_view separator = " \u00B7 ";

// The callbacks of one tab; each looks both up again when it runs.
struct Links {
    // Weak because lambdas holding a copy of this are stored in the tab itself: a strong pointer
    // would make the tab keep itself alive.
    std::weak_ptr<ConnectionTab> tab;
    std::weak_ptr<ConnectionTabHost> host;
};

void messageChanged(const Links& links)
{
    const auto tab = links.tab.lock();
    const auto host = links.host.lock();
    // Both IDs are needed because the text is saved under the item and its collection; a tab
    // without a stored item has nowhere to write and stops here.
    if (!tab || !host || !tab->savesMessageAtOnce() || !tab->collectionID().get() || !tab->itemID().get())
        return;
    // This runs on every key in the message: the host decides when the text goes in.
    host->composedMessageChanged(tab);
}

// An edit of the topic list goes to the session only while an MQTT session is active. The
// subscriptions are built afresh from the whole connection, with the variables of the tab's
// collection, and handed over complete rather than as a difference.
void topicsChanged(const Links& links)
{
    const auto tab = links.tab.lock();
    const auto host = links.host.lock();
    if (!tab || !host || tab->connection()->kind() != Connection::Kind::mqtt || !tab->session()->isActive())
        return;
    auto subscriptions = TrevixKit::MQTT::subscriptions(tab->connection().get(), host->variableContext(tab->collectionID().get()));
    tab->session()->updateSubscriptions(std::move(subscriptions));
}

// What the console masks of a connection besides secret variables: the key its authorization
// put in its address or fields under any name, a token in its fields, the address's password.
std::vector<std::string> credentials(const TrevixKit::ResolvedConnection& resolved)
{
    return TrevixKit::SentCredentials::values(resolved.url, resolved.headers, resolved.credentialHeaderNames,
                                              resolved.credentialQueryKeys);
}

void ended(const Links& links, const TrevixKit::ConnectionSummary& summary)
{
    const auto tab = links.tab.lock();
    const auto host = links.host.lock();
    if (!tab || !host)
        return;
    const auto& call = tab->session()->call();
    // Goes first, so the host has the finished call before the ending line is logged and the
    // history entry is added. A gRPC attempt that ended without a call skips this step but is
    // still logged and recorded below.
    if (tab->connection()->kind() == Connection::Kind::grpc && call)
        host->grpcCallEnded(*tab, *call, summary.ending);
    auto line = connectionEndLine(summary, tab->name().get(), tab->session()->call(), std::chrono::system_clock::now());
    // An attempt can end before anything was resolved; then there are no credentials to collect
    // and the masking works from the variable context alone.
    host->log(line.level, consoleMasked(line.text, host->variableContext(tab->collectionID().get()),
                                        tab->session()->resolved() ? credentials(*tab->session()->resolved())
                                                                                  : std::vector<std::string>()));
    host->addHistoryEntry(connectionHistoryEntry(*tab, summary, std::chrono::system_clock::now()));
}

} // namespace

// Repeats the conditions of messageChanged because the host may call this after a pause, when the
// tab may have changed. Comparing first means that text typed and then undone causes no save.
bool storeComposedMessage(ConnectionTab& tab, ConnectionTabHost& host)
{
    if (!tab.savesMessageAtOnce() || !tab.collectionID().get() || !tab.itemID().get())
        return false;
    // Compared and written in place: a message may be large.
    const auto* stored = host.storedConnectionMessage(tab.itemID()->value(), tab.collectionID()->value());
    const auto& message = tab.connection()->message;
    if (stored && *stored == message)
        return false;
    // The last use of `stored` is above: saving changes the model, and the pointer is not valid
    // after that.
    host.saveConnectionMessage(message, tab.itemID()->value(), tab.collectionID()->value());
    return true;
}

std::shared_ptr<ConnectionTab> makeConnectionTab(KelvorPlatform::Executor& executor, std::weak_ptr<ConnectionTabHost> host,
                                                 std::string name, Connection connection, std::vector<TrevixKit::Event> events)
{
    // The model's factory is asked anew at every attempt, so a replaced one reaches open tabs.
    auto factory = [host](Connection::Kind kind) -> std::shared_ptr<TrevixKit::ConnectionTransport> {
        if (auto model = host.lock())
            return model->connectionTransport(kind);
        return nullptr;
    };
    auto tab = ConnectionTab::make(executor, std::move(name), std::move(connection), std::move(events), std::move(factory));
    // The factory had to exist before the tab and so captures the host alone; the links can be
    // filled only now that the tab is made.
    const Links links {tab, host};
    auto& session = *tab->session();

    session.listens = [links](const std::string& eventName) {
        const auto tab = links.tab.lock();
        return !tab || tab->connection()->listens(eventName);
    };
    tab->isV3 = [links] {
        const auto tab = links.tab.lock();
        const auto host = links.host.lock();
        // The collection test comes before value(), which would throw on an empty optional; a tab
        // outside a collection therefore answers false.
        return tab && host && tab->collectionID().get() && host->isV3(tab->collectionID()->value());
    };
    tab->onMessageChange = [links] { messageChanged(links); };
    tab->onTopicsChange = [links] { topicsChanged(links); };
    // The address and the credentials to mask both come from the connection handed in, so the line
    // and its masking belong to the same attempt.
    session.onOpen = [links](const TrevixKit::ResolvedConnection& resolved, bool again) {
        const auto tab = links.tab.lock();
        const auto host = links.host.lock();
        if (tab && host)
            host->log(ConsoleLine::Level::network, consoleMasked(connectionOpenLine(resolved, tab->name().get(), again),
                                                                 host->variableContext(tab->collectionID().get()),
                                                                 credentials(resolved)));
    };
    session.onReceived = [links](const TrevixKit::ConnectionPayload& payload, std::int64_t entryID) {
        if (payload.kind() != TrevixKit::ConnectionPayload::Kind::grpc)
            return;   // the session has logged it
        const auto tab = links.tab.lock();
        const auto host = links.host.lock();
        if (tab && host)
            host->grpcMessageReceived(payload.grpcValue(), entryID, *tab);
    };
    session.onEnd = [links](const TrevixKit::ConnectionSummary& summary) { ended(links, summary); };
    return tab;
}

std::string connectionOpenLine(const TrevixKit::ResolvedConnection& resolved, const std::string& tabName, bool again)
{
    // Two whole sentences are translated, not one with "again" inserted, so a translation can
    // place that word where its grammar needs it.
    return tr(again ? KT_TR_NOOP("%1 \u201C%2\u201D connected again to %3") : KT_TR_NOOP("%1 \u201C%2\u201D connected to %3"),
              {Connection::title(resolved.kind), shownName(tabName), shownName(resolved.displayURL)});
}

// The presence of `call`, not the summary's kind, picks the layout. The gRPC one takes its
// duration from the call and `now`, the other from the summary.
ConnectionConsoleLine connectionEndLine(const TrevixKit::ConnectionSummary& summary, const std::string& tabName,
                                        const std::optional<TrevixKit::ConnectionSession::CallResult>& call,
                                        std::chrono::system_clock::time_point now)
{
    ConnectionConsoleLine line;
    line.level = summary.ending.isFailure() ? ConsoleLine::Level::error : ConsoleLine::Level::network;
    std::string& text = line.text;
    if (call) {
        // Drops the leading character of the path, so "/shop.Orders/List" shows as
        // "shop.Orders/List". The empty test is needed because substr(1) throws on an empty
        // string.
        text = "gRPC \u201C" + shownName(tabName) + "\u201D " + shownName(call->path.empty() ? std::string() : call->path.substr(1));
        text += separator;
        text += isolated(summary.ending.text());
        text += separator;
        text += shortDurationText(call->duration(now));
    } else {
        text = std::string(Connection::title(summary.kind)) + " \u201C" + shownName(tabName) + "\u201D " + shownName(summary.url);
        text += separator;
        text += isolated(summary.ending.text());
        // Zero leaves out the separator together with the duration, so no empty part shows between
        // two dots.
        if (summary.duration > 0) {
            text += separator;
            text += TrevixKit::durationText(summary.duration);
        }
    }
    text += separator;
    text += messageCountText(summary.messages);
    return line;
}

std::string messageCountText(std::int64_t messages)
{
    return messages == 1 ? tr("1 message") : tr("%1 messages", {std::to_string(messages)});
}

std::string shortDurationText(double seconds)
{
    if (!(seconds >= 0))   // negative or NaN: a clock that stepped back
        seconds = 0;
    // Rounded to the nearest millisecond: 0.25 gives "250 ms" and 0.0004 gives "0 ms".
    if (seconds < 1)
        return tr("%1 ms", {std::to_string(std::llround(seconds * 1000))});
    if (seconds >= 60)
        return TrevixKit::durationText(seconds);
    // Only values from 1 to below 60 get here, so the longest text, "60.0 s" after rounding, needs
    // seven bytes with its terminator.
    char text[16];
    std::snprintf(text, sizeof text, "%.1f s", seconds);
    return text;
}

TrevixKit::HistoryEntry connectionHistoryEntry(const ConnectionTab& tab, const TrevixKit::ConnectionSummary& summary,
                                               std::chrono::system_clock::time_point date)
{
    const Connection& connection = tab.connectedWith.get() ? tab.connectedWith->value() : tab.connection().get();
    // The raw address, not summary.url, names an unsaved tab, so a variable such as {{host}} stays
    // a placeholder in the name.
    std::string name = tab.itemID().get() ? tab.name().get() : connection.url.raw;
    return TrevixKit::HistoryEntry(std::move(name), connection, summary, date);
}

} // namespace KelvorTrevix
