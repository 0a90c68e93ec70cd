// The message log pane over a real AppModel on temporary folders, against the npm ws server
// (echo, close 1000 "bye", 403 refusal, dropped socket) and the npm gRPC server (a stream
// whose on-message script runs a test), offscreen: rows newest first, opening and copying,
// the filters and the count, clearing, the header's narrow looks, the banner and the
// refusal's headers and body, and the gRPC tests button.
#include "../support/GuiTesting.h"

#include <KelvorTrevix/model/connection/ConnectionTab.h>
#include <KelvorTrevix/ui/connection/ConnectionBanner.h>
#include <KelvorTrevix/ui/connection/ConnectionEditor.h>
#include <KelvorTrevix/ui/connection/ConnectionLogList.h>
#include <KelvorTrevix/ui/connection/ConnectionLogView.h>
#include <KelvorTrevix/ui/connection/MQTTViews.h>
#include <KelvorTrevix/ui/shared/EmptyNote.h>
#include <KelvorTrevix/ui/shared/FormatPicker.h>
#include <KelvorTrevix/ui/shared/ResponseSections.h>
#include <TrevixKit/model/Event.h>
#include <tests/support/PeerProcess.h>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>

#include <filesystem>
#include <map>
#include <memory>

using namespace KelvorTrevix;
using namespace KelvorTrevix::ui;
using Testing::GuiTest;
using Testing::waitFor;
using TrevixKit::LogEntryKind;
using TrevixKit::LogFilter;

namespace {

// The npm ws server of tests/peers on a free loopback port.
struct LogWebSocketPeer {
    // Declared before the process because the constructor body passes it both to node and to the
    // wait. Members go in reverse order, so the process ends first.
    unsigned short port = KtTest::freeLoopbackPort();
    std::unique_ptr<KtTest::PeerProcess> process;

    // Returns once the port answers, so a test can connect at once. The throw keeps a test from
    // running on against a server that isn't there, since a constructor cannot use ASSERT_TRUE.
    LogWebSocketPeer()
    {
        process = std::make_unique<KtTest::PeerProcess>(
            std::vector<std::string> {"node", std::string(KT_SOURCE_DIR) + "/tests/peers/ws-server.js", std::to_string(port)});
        if (!process->waitForPort(port))
            throw std::runtime_error("the ws server did not start");
    }
    // The path goes straight after the port, so it must begin with a slash. It may carry a query,
    // as in "/push?count=10050".
    std::string url(const std::string& path) const { return "ws://127.0.0.1:" + std::to_string(port) + path; }
};

// A new tab of a stage's model and its log pane, shown.
struct Logging {
    // Declared first so that it is destroyed last: the view was built on this stage's context and
    // the tab belongs to its model, so both are let go before it.
    Stage stage;
    std::shared_ptr<ConnectionTab> tab;
    std::unique_ptr<ConnectionLogView> view;

    // The tab is read back through selectedTab(), which relies on a new tab becoming the selected
    // one. The events are processed at the end so the pane is shown and laid out before a test
    // measures or clicks it.
    explicit Logging(TrevixKit::ConnectionKind kind = TrevixKit::ConnectionKind::websocket, QSize size = QSize(900, 600))
    {
        stage.model().newConnectionTab(kind);
        tab = stage.model().selectedTab()->connectionTab();
        view = std::make_unique<ConnectionLogView>(stage.context(), tab);
        stage.context().window = view.get();
        view->resize(size);
        view->show();
        QApplication::processEvents();
    }

    // Returns without waiting for the outcome, so callers wait for the open session, a row or a
    // banner. It can be called again on the same tab, which then keeps its earlier log entries.
    void connect(const std::string& url)
    {
        tab->editConnection([&](TrevixKit::Connection& connection) { connection.url.setRaw(url); });
        stage.model().connect(tab);
    }
    // Replaces the text alone: the message's format and encoding stay as they were last set. The
    // session must be open first, which is why the tests wait for isOpen().
    void send(const std::string& text)
    {
        tab->editConnection([&](TrevixKit::Connection& connection) { connection.message.text = text; });
        stage.model().sendConnectionMessage(tab);
    }
    ConnectionLogModel* rows() const { return view->logModel(); }
    QString rowText(int row, int role = Qt::DisplayRole) const { return rows()->index(row).data(role).toString(); }
    QString count() const { return view->countLabel()->text(); }
    // Counts the rows on show, after the filter and the search, not the entries of the session's
    // log. A row without an entry counts as 0.
    int messageRows(LogEntryKind kind) const
    {
        int n = 0;
        for (int row = 0; row < rows()->rowCount(); ++row)
            n += rows()->entryAt(row) && rows()->entryAt(row)->kind == kind ? 1 : 0;
        return n;
    }
    std::int64_t idOf(LogEntryKind kind, const std::string& text) const
    {
        for (const auto& entry : tab->session()->log().entries)
            if (entry.kind == kind && entry.text == text)
                return entry.id;
        return 0;
    }
    // Clicks the middle of the row's height, which suits a closed row. In an opened row the middle
    // lies below the summary line, so closing one needs a click on summaryLine() itself. The row
    // must be scrolled into view, as visualRect() is in viewport coordinates.
    void click(int row)
    {
        auto* list = view->list();
        const QRect rect = list->visualRect(rows()->index(row));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(rect.left() + 200, rect.center().y()));
    }
};

// These fixtures add nothing to GuiTest. They split the tests into suites, so that one area can be
// run by its name.
class ConnectionLogViewRows : public GuiTest {};
class ConnectionLogViewFilters : public GuiTest {};
class ConnectionLogViewHeader : public GuiTest {};
class ConnectionLogViewBanner : public GuiTest {};
class ConnectionLogViewGRPC : public GuiTest {};

TEST_F(ConnectionLogViewRows, AnEchoShowsNewestFirstAndOpensToIndentedJSON)
{
    LogWebSocketPeer peer;
    Logging logging;
    EXPECT_EQ(logging.view->currentContent(), logging.view->emptyNote());
    EXPECT_EQ(logging.view->emptyNote()->titleLabel()->text(), "Not connected");
    EXPECT_FALSE(logging.view->clearButton()->isEnabled());

    logging.connect(peer.url("/echo"));
    ASSERT_TRUE(waitFor([&] { return logging.tab->session()->isOpen(); }));
    logging.send("{\"type\":\"ping\"}");
    // Waits on the model's rows rather than on the session, because the checks below read the
    // rows.
    ASSERT_TRUE(waitFor([&] { return logging.messageRows(LogEntryKind::received) == 1; }));
    EXPECT_EQ(logging.view->titleLabel()->text(), "Messages");
    // Without a filter the count leaves out the connection events: the log has 4 entries, 2 of
    // them events, so the label says 2.
    EXPECT_EQ(logging.count(), "2 messages");
    EXPECT_EQ(logging.view->currentContent(), logging.view->list());
    EXPECT_TRUE(logging.view->clearButton()->isEnabled());
    // Newest first: the echo, the sent message, then the two connection events.
    ASSERT_EQ(logging.rows()->rowCount(), 4);
    EXPECT_EQ(logging.rowText(0, ConnectionLogModel::kindRole), "received");
    EXPECT_EQ(logging.rowText(1, ConnectionLogModel::kindRole), "sent");
    EXPECT_EQ(logging.rowText(0), "{\"type\":\"ping\"}");
    // The size counts the bytes of the message as sent, {"type":"ping"}, which is 15. The indented
    // text shown after opening is longer and doesn't change it.
    EXPECT_EQ(logging.rowText(0, ConnectionLogModel::sizeRole), "15 B");
    // The time differs with each run, so the check is on its shape alone: two digits each for
    // hours, minutes and seconds, then three for milliseconds.
    EXPECT_TRUE(QRegularExpression("^\\d\\d:\\d\\d:\\d\\d\\.\\d\\d\\d$").match(logging.rowText(0, ConnectionLogModel::timeRole)).hasMatch());
    EXPECT_EQ(logging.rowText(3), QString::fromStdString("Connecting to " + peer.url("/echo") + "\u2026"));

    // A click opens the row: a widget with the indented JSON and Copy; the rest stay painted.
    const auto echoID = logging.rows()->idAt(0);
    // The id was taken before the click because row numbers shift as messages arrive: this echo is
    // at row 0 now and at row 2 after the binary exchange.
    logging.click(0);
    // The open state is a set of entry ids kept on the tab, not in the list. It changes within the
    // click, while the row's widget may come later, hence the wait that follows.
    EXPECT_EQ(*logging.tab->openEntries, std::set<std::int64_t> {echoID});
    ASSERT_TRUE(waitFor([&] { return logging.view->list()->openedRow(echoID) != nullptr; }));
    auto* opened = logging.view->list()->openedRow(echoID);
    ASSERT_TRUE(opened->textBox());
    EXPECT_EQ(opened->textBox()->toPlainText(), "{\n  \"type\": \"ping\"\n}");
    // Text that reads as JSON gets no detail line. The binary message further down does get one.
    EXPECT_EQ(opened->detailLine(), nullptr);
    EXPECT_EQ(logging.view->list()->openedRow(logging.rows()->idAt(1)), nullptr);
    const QRect openedRect = logging.view->list()->visualRect(logging.rows()->index(0));
    EXPECT_GT(openedRect.height(), 100);
    // The closed row below keeps its one line's height, under the opened one.
    const QRect closedRect = logging.view->list()->visualRect(logging.rows()->index(1));
    EXPECT_LT(closedRect.height(), 60);
    // QRect::bottom() is the last pixel line inside the rectangle, so a row directly beneath
    // starts at bottom() + 1 and passes.
    EXPECT_GE(closedRect.top(), openedRect.bottom());
    QTest::mouseClick(opened->copyButton(), Qt::LeftButton);
    // Copy takes the text as the opened row shows it, with its line breaks and indents, not the
    // single line that was sent.
    ASSERT_TRUE(waitFor([] { return QApplication::clipboard()->text() == "{\n  \"type\": \"ping\"\n}"; }));

    // A binary echo reads in hexadecimal; opened, its detail line says so. The opened row stays
    // open as the new rows go in above it.
    logging.tab->editConnection([](TrevixKit::Connection& connection) {
        // The whole message is replaced here, since Logging::send() would leave the format as
        // text. The hexadecimal "00 ab 10" stands for three bytes, which gives the "3 B" below.
        connection.message = TrevixKit::ConnectionMessage("", TrevixKit::ConnectionMessage::Format::binary, "00 ab 10",
                                                          TrevixKit::ConnectionMessage::Encoding::hex);
    });
    logging.stage.model().sendConnectionMessage(logging.tab);
    ASSERT_TRUE(waitFor([&] { return logging.messageRows(LogEntryKind::received) == 2; }));
    EXPECT_EQ(logging.rowText(0), "00 ab 10");
    EXPECT_EQ(logging.rowText(0, ConnectionLogModel::sizeRole), "3 B");
    EXPECT_EQ(logging.count(), "4 messages");
    // The sent binary message and its echo both went in above, which moves the JSON echo from row
    // 0 to row 2. Its open state follows the id and not the row number.
    EXPECT_EQ(logging.rows()->rowOf(echoID), 2);
    EXPECT_NE(logging.view->list()->openedRow(echoID), nullptr);
    logging.click(0);
    const auto binaryID = logging.rows()->idAt(0);
    ASSERT_TRUE(waitFor([&] { return logging.view->list()->openedRow(binaryID) != nullptr; }));
    auto* binary = logging.view->list()->openedRow(binaryID);
    ASSERT_TRUE(binary->detailLine());
    EXPECT_EQ(binary->detailLine()->text(), "Binary, shown as hexadecimal");
    EXPECT_EQ(binary->textBox()->toPlainText(), "00 ab 10");

    // A click on an opened row's summary closes it and gives its widget back; the other stays open.
    QTest::mouseClick(logging.view->list()->openedRow(echoID)->summaryLine(), Qt::LeftButton, {}, QPoint(200, 11));
    // The widget is gone from the list after this, so the pointer kept in "opened" must not be
    // used any more.
    ASSERT_TRUE(waitFor([&] { return logging.view->list()->openedRow(echoID) == nullptr; }));
    EXPECT_EQ(*logging.tab->openEntries, std::set<std::int64_t> {binaryID});
}

TEST_F(ConnectionLogViewRows, AFullLogTakesNewRowsAtTheTopAndDropsTheOldestWithoutAReset)
{
    LogWebSocketPeer peer;
    Logging logging;
    // The spies are attached before connecting, so they also see the rows of the two connection
    // events.
    QSignalSpy resets(logging.rows(), &QAbstractItemModel::modelReset);
    QSignalSpy removed(logging.rows(), &QAbstractItemModel::rowsRemoved);
    QSignalSpy inserted(logging.rows(), &QAbstractItemModel::rowsInserted);
    int removedAboveTheBottom = 0;
    // This signal comes before the rows leave, so rowCount() still includes them and a removal at
    // the bottom has last == rowCount() - 1. After the removal the same comparison would be
    // against the smaller count.
    QObject::connect(logging.rows(), &QAbstractItemModel::rowsAboutToBeRemoved, [&](const QModelIndex&, int, int last) {
        removedAboveTheBottom += last != logging.rows()->rowCount() - 1 ? 1 : 0;
    });
    // 10,050 messages: the log keeps the newest 10,000, so the two connection events and the
    // first 48 messages go.
    logging.connect(peer.url("/push?count=10050"));
    // Both conditions are needed: the session may have received the last message before the model
    // has taken it in. nextID - 1 is the id of the newest entry, so seen() reaching it means the
    // rows have caught up.
    ASSERT_TRUE(waitFor([&] { return logging.tab->session()->received() == 10050 && logging.rows()->seen() == logging.tab->session()->log().nextID - 1; },
                        std::chrono::seconds(60)));
    EXPECT_EQ(resets.count(), 0);
    EXPECT_GT(inserted.count(), 0);
    // The arguments of rowsInserted are the parent, the first row and the last row, so at(1) is
    // where the block went in.
    for (const auto& arguments : inserted)
        EXPECT_EQ(arguments.at(1).toInt(), 0) << "new rows go in at the top";
    EXPECT_GT(removed.count(), 0);
    EXPECT_EQ(removedAboveTheBottom, 0) << "old rows go at the bottom";
    ASSERT_EQ(logging.rows()->rowCount(), 10000);
    EXPECT_EQ(logging.rowText(0), "kelvortrevix-push-00010049");
    // The messages are numbered from 00000000 to 00010049. With the two events that makes 10,052
    // entries, 52 over the limit, so the events and messages 0 to 49 are dropped and 00000050 is
    // the oldest left.
    EXPECT_EQ(logging.rowText(9999), "kelvortrevix-push-00000050");
    EXPECT_EQ(logging.count(), "10000 messages");

    // A filter change and a clear reset the rows; nothing else does.
    logging.tab->search.set("push-0001004");
    // The text leaves one digit open in the eight-digit number, so it matches 00010040 to
    // 00010049, ten rows.
    ASSERT_TRUE(waitFor([&] { return logging.rows()->rowCount() == 10; }));
    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(logging.count(), "10 of 10000 shown");
    logging.view->clear();
    ASSERT_TRUE(waitFor([&] { return logging.rows()->rowCount() == 0; }));
    // The spy's count runs on from the search: one reset for the search and one for the clear.
    EXPECT_EQ(resets.count(), 2);
}

TEST_F(ConnectionLogViewFilters, SentEventsSearchClearAndShowAll)
{
    LogWebSocketPeer peer;
    Logging logging;
    logging.connect(peer.url("/echo"));
    ASSERT_TRUE(waitFor([&] { return logging.tab->session()->isOpen(); }));
    logging.send("{\"type\":\"ping\"}");
    ASSERT_TRUE(waitFor([&] { return logging.messageRows(LogEntryKind::received) == 1; }));

    // "Sent": 1 of 4 shown (the two connection events count).
    QTest::mouseClick(logging.view->kindFilter()->segment(1), Qt::LeftButton);
    // The segments run All, Sent, Received from index 0. The tab's filter is set within the click,
    // whereas the count is waited for.
    EXPECT_EQ(*logging.tab->filter, LogFilter::sent);
    ASSERT_TRUE(waitFor([&] { return logging.count() == "1 of 4 shown"; }));
    ASSERT_EQ(logging.rows()->rowCount(), 1);
    EXPECT_EQ(logging.rowText(0, ConnectionLogModel::kindRole), "sent");

    // Search, trimmed and in any case, over the shown kind.
    QTest::mouseClick(logging.view->kindFilter()->segment(0), Qt::LeftButton);
    // The sent ping and its echo match, and the two events do not, which gives 2 of 4.
    QTest::keyClicks(logging.view->searchField(), "  PING ");
    ASSERT_TRUE(waitFor([&] { return logging.count() == "2 of 4 shown"; }));
    // Resets the kind and the search together, so the label returns to its unfiltered form, which
    // counts messages without the events.
    logging.view->showAll();
    ASSERT_TRUE(waitFor([&] { return logging.count() == "2 messages"; }));
    EXPECT_EQ(logging.view->searchField()->text(), "");

    // New messages go in at the top under the filter too.
    logging.tab->filter.set(LogFilter::received);
    // Waits until the filtered rows are in place, so that the pong arrives as an insertion under
    // the filter and isn't picked up by the refiltering.
    ASSERT_TRUE(waitFor([&] { return logging.rows()->rowCount() == 1; }));
    logging.send("{\"type\":\"pong\"}");
    ASSERT_TRUE(waitFor([&] { return logging.rows()->rowCount() == 2; }));
    EXPECT_EQ(logging.rowText(0), "{\"type\":\"pong\"}");
    // The log now has 2 events, 2 sent and 2 received entries, 6 in all. The sent pong is hidden,
    // so the shown rows are the two echoes.
    EXPECT_EQ(logging.count(), "2 of 6 shown");

    // Clear: rows and open state go; the clear button stays on while filters hide everything.
    logging.tab->openEntries.set({logging.rows()->idAt(0)});
    // The log's entries run oldest first, the reverse of the rows, so back() is the newest. It has
    // to be read before the clear, which leaves no entry to read.
    const auto lastID = logging.tab->session()->log().entries.back().id;
    QTest::mouseClick(logging.view->clearButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return logging.rows()->rowCount() == 0; }));
    EXPECT_TRUE(logging.tab->openEntries->empty());
    EXPECT_EQ(*logging.tab->filter, LogFilter::received);   // untouched
    // The button follows the log and not the rows on show. Here the log itself is empty, so it is
    // off; below, under "Events", there are no rows either but the log has two messages, so it is
    // on.
    EXPECT_FALSE(logging.view->clearButton()->isEnabled());
    EXPECT_EQ(logging.view->currentContent(), logging.view->emptyNote());

    logging.tab->filter.set(LogFilter::all);
    logging.send("{\"type\":\"ping\"}");
    ASSERT_TRUE(waitFor([&] { return logging.messageRows(LogEntryKind::received) == 1; }));
    // Row 1 is the sent ping, the first entry after the clear. Because ids are not reused, an id
    // remembered from before cannot come to mean a new entry.
    EXPECT_GT(logging.rows()->idAt(1), lastID);   // ids continue after a clear
    EXPECT_EQ(logging.count(), "2 messages");

    // "Events": nothing matches; "Show All" brings every row back and the picker to "All".
    logging.tab->filter.set(LogFilter::events);
    // The clear took the connection events and the socket has stayed open since, so the log has
    // two messages and no event to match.
    ASSERT_TRUE(waitFor([&] { return logging.view->currentContent() != logging.view->list(); }));
    EXPECT_NE(logging.view->nothingMatchesLabel(), nullptr);
    EXPECT_EQ(logging.view->nothingMatchesLabel()->text(), "Nothing matches.");
    EXPECT_TRUE(logging.view->nothingMatchesLabel()->isVisible());
    EXPECT_TRUE(logging.view->clearButton()->isEnabled());
    QTest::mouseClick(logging.view->showAllButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return logging.rows()->rowCount() == 2; }));
    EXPECT_EQ(*logging.tab->filter, LogFilter::all);
    EXPECT_EQ(logging.view->kindFilter()->currentIndex(), 0);
    EXPECT_EQ(logging.view->currentContent(), logging.view->list());
}

TEST_F(ConnectionLogViewHeader, NarrowingDropsTheCountThenMakesAMenuThenDropsTheTitle)
{
    Logging logging;
    std::vector<LogHeadFit> fits;
    for (int width = 900; width >= 300; width -= 10) {
        logging.view->resize(width, 400);
        QApplication::processEvents();
        // Records a look only when it differs from the one before. If the header flickered back to
        // an earlier look at some width, the list would have more than four items and the
        // comparison would fail.
        if (fits.empty() || fits.back() != logging.view->headFit())
            fits.push_back(logging.view->headFit());
    }
    EXPECT_EQ(fits, (std::vector<LogHeadFit> {LogHeadFit::full, LogHeadFit::noCount, LogHeadFit::menuFilter, LogHeadFit::noTitle}));
    EXPECT_FALSE(logging.view->titleLabel()->isVisible());
    EXPECT_FALSE(logging.view->countLabel()->isVisible());
    EXPECT_FALSE(logging.view->kindFilter()->isSegmented());
    // The search field can shrink to 80 in the narrowest look. In the full look its minimum and
    // maximum are both 180, which fixes its width.
    EXPECT_EQ(logging.view->searchField()->minimumWidth(), 80);

    logging.view->resize(900, 400);
    QApplication::processEvents();
    EXPECT_EQ(logging.view->headFit(), LogHeadFit::full);
    EXPECT_TRUE(logging.view->countLabel()->isVisible());
    EXPECT_EQ(logging.view->searchField()->maximumWidth(), 180);
    EXPECT_EQ(logging.view->searchField()->minimumWidth(), 180);
    // The menu form chooses as the segments do.
    logging.view->resize(320, 400);
    QApplication::processEvents();
    auto* menu = logging.view->kindFilter()->menu();
    ASSERT_TRUE(menu->isVisible());
    // Emits the combo box's signal directly, so no popup has to open offscreen. Index 2 is
    // "Received", the same order as the segments.
    menu->activated(2);
    EXPECT_EQ(*logging.tab->filter, LogFilter::received);

    Logging mqtt(TrevixKit::ConnectionKind::mqtt);
    EXPECT_EQ(mqtt.view->searchField()->maximumWidth(), 130);
    // MQTT's header carries the topic filter, which narrows with it.
    auto* topic = mqtt.view->findChild<MQTTTopicFilterPicker*>();
    ASSERT_TRUE(topic);
    mqtt.view->resize(900, 400);
    QApplication::processEvents();
    EXPECT_FALSE(topic->isCompact());
    mqtt.view->resize(320, 400);
    QApplication::processEvents();
    EXPECT_TRUE(topic->isCompact());
}

TEST_F(ConnectionLogViewBanner, ClosedByTheServerRefusedAndLost)
{
    LogWebSocketPeer peer;
    Logging logging;
    EXPECT_EQ(logging.view->banner(), nullptr);

    logging.connect(peer.url("/close?code=1000&reason=bye"));
    ASSERT_TRUE(waitFor([&] { return logging.view->banner() != nullptr; }));
    EXPECT_EQ(logging.view->banner()->titleLabel()->text(), "Closed by the server \u00B7 1000");
    ASSERT_TRUE(logging.view->banner()->detailLabel());
    EXPECT_EQ(logging.view->banner()->detailLabel()->text(), "Reason from the server: \u201Cbye\u201D");
    // The response view belongs to a refused handshake. This connection was opened and then
    // closed, so there is no HTTP response to show.
    EXPECT_EQ(logging.view->banner()->responseView(), nullptr);

    // A 403: the failure, the hint, and the server's headers and body as plain text.
    logging.connect(peer.url("/refuse?status=403"));
    // The banner of the earlier close may still be up, so waiting for just any banner could pass
    // too soon. The response view tells the refusal's banner apart, and the first test guards
    // against a null banner.
    ASSERT_TRUE(waitFor([&] { return logging.view->banner() && logging.view->banner()->responseView(); }));
    auto* banner = logging.view->banner();
    EXPECT_EQ(banner->titleLabel()->text().toStdString(), logging.tab->session()->state().ending->text());
    // Checked apart from the session's text, because the comparison above would also pass if both
    // lacked the status.
    EXPECT_NE(banner->titleLabel()->text().indexOf("403"), -1) << banner->titleLabel()->text().toStdString();
    ASSERT_TRUE(banner->detailLabel());
    EXPECT_EQ(banner->detailLabel()->text(), "Check Authorization and the variables it uses.");
    auto* response = banner->responseView();
    ASSERT_EQ(response->headerCount(), static_cast<int>(logging.tab->session()->refusal()->headers.size()));
    std::map<QString, QString> headers;
    for (int row = 0; row < response->headerCount(); ++row) {
        headers[response->headerName(row)->text()] = response->headerValue(row)->text();
        // Compared index by index, so the order of the server's headers is checked along with
        // their names.
        EXPECT_EQ(response->headerName(row)->text().toStdString(), logging.tab->session()->refusal()->headers[row].name);
        // A label left to detect its format could render a header value that has tags in it as
        // rich text.
        EXPECT_EQ(response->headerValue(row)->textFormat(), Qt::PlainText);
    }
    // The map's keys are case-sensitive, so this pair also shows that names keep the server's
    // spelling: had they been folded to one case, one lookup would give an empty string.
    EXPECT_EQ(headers["X-Zeta"], "last");
    EXPECT_EQ(headers["x-alpha"], "first");
    ASSERT_TRUE(response->body());
    // The tags are part of the expected text. Had the body been loaded as HTML, toPlainText()
    // would return the heading's words without them.
    EXPECT_EQ(response->body()->toPlainText(), "<html><body><h1>403 refused</h1></body></html>");
    EXPECT_LE(banner->responseScroll()->height(), 200);
    // The refused handshake's error row opens to the same response.
    const auto errorID = logging.rows()->idAt(0);
    logging.tab->openEntries.set({errorID});
    ASSERT_TRUE(waitFor([&] { return logging.view->list()->openedRow(errorID) != nullptr; }));
    EXPECT_NE(logging.view->list()->openedRow(errorID)->responseView(), nullptr);
    EXPECT_EQ(logging.view->list()->openedRow(errorID)->textBox(), nullptr);   // an error has no text box

    // A dropped socket: the reconnect banner counts the tries.
    logging.connect(peer.url("/drop"));
    // Waits for the symbol because the refusal's banner may still be up when the new attempt
    // starts.
    ASSERT_TRUE(waitFor([&] { return logging.view->banner() && logging.view->banner()->banner().symbol == "arrow.clockwise"; }));
    EXPECT_EQ(logging.view->banner()->titleLabel()->text(), "Connection lost. Trying again, 1 of 5.");
    EXPECT_EQ(logging.view->banner()->detailLabel()->text(), "Settings \u203A Reconnect sets the tries.");
    // Disconnecting while a retry is pending has to end the retries too, or the banner would stay
    // or come back.
    logging.tab->session()->disconnect();
    ASSERT_TRUE(waitFor([&] { return logging.view->banner() == nullptr; }));   // closed by you
}

TEST_F(ConnectionLogViewRows, TheEditorShowsTheLogForEveryKind)
{
    for (auto kind : {TrevixKit::ConnectionKind::websocket, TrevixKit::ConnectionKind::socketio, TrevixKit::ConnectionKind::mqtt,
                      TrevixKit::ConnectionKind::grpc}) {
        Stage stage;
        stage.model().newConnectionTab(kind);
        auto tab = stage.model().selectedTab()->connectionTab();
        // Built after the stage and the tab, so it is destroyed before them on each pass of the
        // loop.
        ConnectionEditor editor(stage.context(), tab);
        editor.resize(1000, 700);
        editor.show();
        QApplication::processEvents();
        auto* log = editor.findChild<ConnectionLogView*>();
        ASSERT_TRUE(log) << TrevixKit::Connection::title(kind);
        EXPECT_EQ(log->emptyNote()->titleLabel()->text(), kind == TrevixKit::ConnectionKind::grpc ? "No call yet" : "Not connected");
        EXPECT_EQ(log->testsButton() != nullptr, kind == TrevixKit::ConnectionKind::grpc);
    }
}

TEST_F(ConnectionLogViewGRPC, StreamRowsCarryTheirTestsAndTheButtonSwapsTheList)
{
    namespace fs = std::filesystem;
    // The server script needs both node and its gRPC package. Under CI their absence fails the
    // test, so it can't go unnoticed there; elsewhere the test is skipped.
    if (!KtTest::programExists("node") || !fs::exists(fs::path(KT_SOURCE_DIR) / "tests/peers/node_modules/@grpc/grpc-js")) {
        if (KtTest::underCI())
            FAIL() << "node and the npm gRPC packages are needed (scripts/setup.sh)";
        GTEST_SKIP() << "node or the npm gRPC packages are missing";
    }
    const auto port = KtTest::freeLoopbackPort();
    KtTest::PeerProcess server(
        std::vector<std::string> {"node", std::string(KT_SOURCE_DIR) + "/tests/peers/grpc-server.js", std::to_string(port), "both"});
    ASSERT_TRUE(server.waitForPort(port));

    Logging logging(TrevixKit::ConnectionKind::grpc);
    EXPECT_EQ(logging.view->testsButton()->text(), "Tests");
    logging.tab->editConnection([&](TrevixKit::Connection& c) {
        c.url = TrevixKit::RequestURL("http://127.0.0.1:" + std::to_string(port));
        c.service = "peer.Echo";
        c.method = "Repeat";
        // The count sets how many messages the stream returns. Three messages run the script three
        // times, with one test each, hence the 3 tests and "3/3" below.
        c.message.text = R"({"text": "n", "count": 3})";
    });
    // Set before connecting, so that the script is in place when the first message of the stream
    // arrives.
    logging.tab->events.set({TrevixKit::Event(TrevixKit::Event::Listen::onIncomingMessage(), R"(
        pm.test("has a count", function () { pm.expect(pm.message.data.count).to.be.above(0); });)")});
    logging.stage.model().connect(logging.tab);
    // Gathers the log's texts, the script errors and any problem with the service definition. It
    // is called only when the wait below fails, as GoogleTest evaluates the streamed message just
    // for a failed assertion.
    const auto logText = [&] {
        std::string text;
        for (const auto& entry : logging.tab->session()->log().entries)
            text += entry.text + "\n";
        for (const auto& error : logging.tab->scripts->errors)
            text += "script: " + error + "\n";
        return text + logging.tab->definitionProblem->value_or("");
    };
    ASSERT_TRUE(waitFor([&] { return logging.tab->scripts->tests.size() == 3; }, std::chrono::seconds(60))) << logText();
    ASSERT_TRUE(waitFor([&] { return logging.view->testsButton()->text() == "Tests 3/3"; }));
    int marked = 0;
    for (int row = 0; row < logging.rows()->rowCount(); ++row)
        if (logging.rowText(row, ConnectionLogModel::testsRole) == "\u2713 1")
            ++marked;
    // Each of the three received messages has a mark for its own single test. The loop covers all
    // rows, so a mark on a sent message or an event would raise the number.
    EXPECT_EQ(marked, 3);

    QTest::mouseClick(logging.view->testsButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return logging.view->testResults() != nullptr; }));
    EXPECT_EQ(logging.view->currentContent(), logging.view->testResults());
    EXPECT_EQ(logging.view->testsButton()->text(), "Show Messages");
    // The filter and the search act on the message rows, so they are hidden while the results take
    // the list's place and return with it.
    EXPECT_FALSE(logging.view->kindFilter()->isVisible());
    EXPECT_FALSE(logging.view->searchField()->isVisible());
    QTest::mouseClick(logging.view->testsButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return logging.view->currentContent() == logging.view->list(); }));
    EXPECT_TRUE(logging.view->kindFilter()->isVisible());
}

} // namespace
