// The response pane over a real application model, sending to a test server on loopback.
#include "../support/GuiTesting.h"

#include "../../../support/HTTPTestServer.h"
#include "../../../support/PeerProcess.h"
#include "../../../support/TestCertificate.h"

#include <KelvorTrevix/model/app/AppModel.h>
#include <KelvorTrevix/model/app/Panels.h>
#include <KelvorTrevix/model/request/RequestTab.h>
#include <KelvorTrevix/model/request/ShownBodyText.h>
#include <KelvorTrevix/ui/foundation/screens/Stage.h>
#include <KelvorTrevix/ui/request/ResponseBodyView.h>
#include <KelvorTrevix/ui/request/ResponseView.h>
#include <KelvorTrevix/ui/request/ResponseViewFactory.h>
#include <KelvorTrevix/ui/shared/CodeTextView.h>
#include <KelvorTrevix/ui/shared/EmptyNote.h>
#include <KelvorTrevix/ui/shared/KeyValueEditor.h>
#include <KelvorTrevix/ui/shared/ResponseSections.h>
#include <KelvorTrevix/ui/shared/SectionTabBar.h>
#include <KelvorTrevix/ui/shared/ThemeColors.h>
#include <TrevixKit/execution/HTTPError.h>
#include <TrevixKit/execution/RequestError.h>
#include <design/Readable.h>

#include <QBuffer>
#include <QClipboard>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QScrollBar>
#include <QStyleOption>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QToolButton>

#include <fstream>

using namespace KelvorTrevix;
using namespace KelvorTrevix::ui;
using KelvorDesign::Shade;
using Testing::GuiTest;
using Testing::waitFor;

namespace {

// Copies the text byte for byte and adds no terminator, so UTF-8 characters keep their encoding:
// "é" becomes two bytes.
std::vector<std::uint8_t> bytes(std::string_view text)
{
    return {text.begin(), text.end()};
}

// Builds a 200 response by hand. Tests put it into a tab's state directly, which takes the pane
// through the same display path as a received answer, with no server and no waiting.
TrevixKit::HTTPResponse answer(std::string contentType, std::vector<std::uint8_t> body, std::string url = "http://127.0.0.1/users")
{
    TrevixKit::HTTPResponse response;
    response.statusCode = 200;
    // An empty content type means no header at all, not a header with an empty value. That is how
    // a test gets an untyped body, whose kind the view then has to find from its bytes.
    if (!contentType.empty())
        response.headers = {{"Content-Type", contentType}};
    response.body = std::move(body);
    // Read from the response, since the parameter has been moved from by now and its size no
    // longer says anything.
    response.bodyBytes = std::int64_t(response.body.size());
    response.url = std::move(url);
    return response;
}

// The fixture for the pane. A test makes a tab, shows it, then changes the tab either by a real
// send or by setting its state, settles the stage, and reads the widgets. The view follows the
// tab, so tests never push data into the view itself.
class ResponseViewGui : public GuiTest {
protected:
    std::shared_ptr<RequestTab> makeTab(const std::string& url = "")
    {
        auto tab = std::make_shared<RequestTab>("Request", RequestTab::blankRequest(), TrevixKit::ProtocolProfileBehavior(),
                                                std::vector<TrevixKit::Event> {});
        // Without a URL the tab keeps the blank request's own. That is enough for the tests that
        // set the state themselves and never send.
        if (!url.empty())
            tab->request.modify([&](TrevixKit::Request& request) { request.url = TrevixKit::RequestURL(url); });
        return tab;
    }

    ui::ResponseView* show(const std::shared_ptr<RequestTab>& tab)
    {
        // A second call replaces the window and destroys the one before together with its
        // children. A view from an earlier call must not be used after that, which is why the test
        // that loops over two paths takes a new one each round.
        window = std::make_unique<QWidget>();
        stage.context().window = window.get();
        window->resize(900, 600);
        // The cast is unchecked: it holds only as long as the factory makes a ui::ResponseView.
        auto* view = static_cast<ui::ResponseView*>(makeResponseView(stage.context(), tab, window.get()));
        // No layout is put on the window here, so the view has to be given its size by hand as
        // well. Tests that resize the window later resize both.
        view->resize(900, 600);
        window->show();
        stage.settle();
        return view;
    }

    // Sends the tab through the model and waits, in real time, for the answer.
    void send(const std::shared_ptr<RequestTab>& tab)
    {
        stage.model().sendOpenTab(tab);
        // Both conditions are needed: before the send gets going the state is not sending either,
        // but it is still empty. The wait ends for a failure just as for an answer, and a failed
        // assertion leaves only this helper, not the calling test, so callers check the outcome
        // they need themselves.
        ASSERT_TRUE(waitFor([&] { return !tab->state->isSending() && !tab->state->isEmpty(); }, std::chrono::seconds(30)));
        stage.settle();
    }

    template<class T>
    static T* find(QWidget* root, const char* name)
    {
        // Searches the whole tree below the root and gives null when no child has that type and
        // name. Tests use the null to show that a widget is absent.
        return root->findChild<T*>(QLatin1String(name));
    }

    // The first descendant of a type (views without a meta-object of their own).
    template<class T>
    static T* descendant(QWidget* root)
    {
        // findChildren matches by meta-object, so for a class without its own it would accept
        // objects of the base class too. Walking all widgets with dynamic_cast tests the real
        // type. The root itself is not looked at.
        for (auto* child : root->findChildren<QWidget*>())
            if (auto* found = dynamic_cast<T*>(child))
                return found;
        return nullptr;
    }

    static QString labelText(QWidget* root, const char* name)
    {
        auto* label = find<QLabel>(root, name);
        // A missing label gives the same empty string as a blank one, so this proves something
        // only when compared with a text that isn't empty.
        return label ? label->text() : QString();
    }

    // Declared before the window so that it is destroyed after it: the view in the window uses the
    // stage's context and model until it goes.
    Stage stage;
    std::unique_ptr<QWidget> window;
};

} // namespace

TEST_F(ResponseViewGui, ASendShowsSendingThenTheStatusInItsColourWithTimeAndSize)
{
    KtTest::HTTPTestServer server;
    struct Case {
        std::string path;
        QString status;
        Shade shade;
    };
    // A 404 is an answer like any other: the tab ends as received, not failed, and only the chip's
    // text and colour differ.
    for (const Case& c : {Case {"/echo?a=1", "200 OK", Shade::green}, Case {"/status/404", "404 Not Found", Shade::orange}}) {
        SCOPED_TRACE(c.path);
        auto tab = makeTab(server.url(c.path));
        auto* view = show(tab);
        // Sent through the model directly instead of with send(), which would wait for the answer
        // and leave no chance to see the view in between.
        stage.model().sendOpenTab(tab);
        stage.settle();
        ASSERT_TRUE(view->content());
        // Sending: the progress view, unless the answer was already there.
        if (tab->state->isSending()) {
            EXPECT_EQ(view->content()->objectName(), "response.sending");
        }
        ASSERT_TRUE(waitFor([&] { return tab->state->isReceived(); }, std::chrono::seconds(30)));
        stage.settle();
        auto* metrics = dynamic_cast<ResponseMetrics*>(view->metrics());
        ASSERT_TRUE(metrics);
        EXPECT_EQ(metrics->statusChip()->text(), c.status);
        // The status colour, deepened on its chip's wash only as far as it must to read there.
        const QColor ink = metrics->statusChip()->palette().color(QPalette::WindowText);
        const QColor shade = shadeColor(c.shade, metrics->palette());
        // Only the hue is compared, because the ink may be darker or lighter than the shade for
        // the sake of contrast. The hue runs from 0 to 1, so 0.02 allows about 7 degrees of the
        // colour circle.
        EXPECT_NEAR(ink.hsvHueF(), shade.hsvHueF(), 0.02) << ink.name().toStdString();
        const QColor window = metrics->palette().color(QPalette::Window);
        // Lays the shade at 14 % over the window colour, channel by channel. On a white window a
        // shade channel of 0 gives 255 * 0.86 = 219, and one of 255 stays 255.
        const auto over = [&](int a, int b) { return static_cast<std::uint8_t>(std::lround(a * 0.14 + b * 0.86)); };
        const KelvorDesign::Color wash {over(shade.red(), window.red()), over(shade.green(), window.green()), over(shade.blue(), window.blue())};
        const KelvorDesign::Color drawn {static_cast<std::uint8_t>(ink.red()), static_cast<std::uint8_t>(ink.green()), static_cast<std::uint8_t>(ink.blue())};
        // The contrast is taken against the wash just reckoned, not against the bare window, since
        // the wash is what lies behind the text.
        EXPECT_GE(KelvorDesign::contrastRatio(drawn, wash), KelvorDesign::minimumTextContrast) << ink.name().toStdString();
        EXPECT_TRUE(metrics->timeButton()->text().endsWith(" ms") || metrics->timeButton()->text().endsWith(" s"));
        // The last letter is enough here, as it is the same for bytes and for the larger units.
        EXPECT_TRUE(metrics->sizeButton()->text().endsWith("B")) << metrics->sizeButton()->text().toStdString();
    }
}

TEST_F(ResponseViewGui, TheTimingPopoverListsThePhasesInOrder)
{
    KtTest::HTTPTestServer server;
    auto tab = makeTab(server.url("/echo"));
    auto* view = show(tab);
    send(tab);
    auto* metrics = dynamic_cast<ResponseMetrics*>(view->metrics());
    ASSERT_TRUE(metrics);
    QTest::mouseClick(metrics->timeButton(), Qt::LeftButton);
    ASSERT_TRUE(metrics->timingPopover());
    QStringList phases;
    for (auto* label : metrics->timingPopover()->findChildren<QLabel*>(QStringLiteral("response.timing.phase")))
        phases << label->text();
    // Each phase has its row even when the request did not go through it: the server was not
    // started with TLS, yet the SSL row is expected in its place.
    EXPECT_EQ(phases, QStringList({"DNS Lookup", "TCP Handshake", "SSL Handshake", "Waiting (TTFB)", "Download"}));
    // A second click leaves the open popover as it is.
    QWidget* open = metrics->timingPopover();
    metrics->showTiming();
    EXPECT_EQ(metrics->timingPopover(), open);
}

TEST_F(ResponseViewGui, TheTimingPopoverNamesHTTP2FromARealPeer)
{
    // The test needs an outside program. Under CI its absence is a failure, because a skip there
    // would quietly drop the coverage; elsewhere the test is skipped.
    if (!KtTest::programExists("nghttpd")) {
        if (KtTest::underCI())
            FAIL() << "nghttpd (package nghttp2-server) is missing";
        GTEST_SKIP() << "nghttpd (package nghttp2-server) is not installed";
    }
    Testing::TempFolder documents;
    // The stream is a temporary, so the file is written out and closed at the end of this
    // statement, before the server that serves it starts.
    std::ofstream(documents.path() / "hello.txt") << "hello over h2";
    const auto& certificate = KtTest::TestCertificate::shared();
    const auto port = KtTest::freeLoopbackPort();
    KtTest::PeerProcess nghttpd({"nghttpd", "--address=127.0.0.1", "--htdocs=" + documents.path().string(), std::to_string(port),
                                 certificate.keyFile, certificate.certificateFile});
    // The process needs a moment before it listens. A request sent earlier would be refused and
    // the tab would end as failed.
    ASSERT_TRUE(nghttpd.waitForPort(port));
    auto tab = makeTab("https://127.0.0.1:" + std::to_string(port) + "/hello.txt");
    // The peer uses a test certificate, so verification is turned off before the send. Otherwise
    // the tab would fail as it does in the self-signed test below, and there would be no timing to
    // show.
    tab->behavior.modify([](TrevixKit::ProtocolProfileBehavior& behavior) { behavior.setStrictSSL(false); });
    auto* view = show(tab);
    send(tab);
    ASSERT_TRUE(tab->state->isReceived());
    auto* metrics = dynamic_cast<ResponseMetrics*>(view->metrics());
    ASSERT_TRUE(metrics);
    QTest::mouseClick(metrics->timeButton(), Qt::LeftButton);
    ASSERT_TRUE(metrics->timingPopover());
    QStringList lines;
    // Takes all labels of the popover, not only those named as phases, because the protocol has a
    // line of its own.
    for (auto* label : metrics->timingPopover()->findChildren<QLabel*>())
        lines << label->text();
    EXPECT_TRUE(lines.contains("Protocol: h2")) << lines.join(" | ").toStdString();
}

TEST_F(ResponseViewGui, HeadersAreListedAsTheClientKeepsThem)
{
    KtTest::HTTPTestServer server;
    auto tab = makeTab(server.url("/headers"));
    // Chosen before the view is made, so the pane opens on the headers and its content is a
    // HeadersPane when the answer comes.
    tab->responseSection.set(ResponseSection::headers);
    auto* view = show(tab);
    send(tab);
    auto* pane = dynamic_cast<HeadersPane*>(view->content());
    ASSERT_TRUE(pane);
    QStringList names;
    auto* model = pane->responseTable()->model();
    for (int row = 0; row < model->rowCount(); ++row)
        names << model->index(row, 0).data().toString();
    // The server may send other headers too, so the list is cut down to these three names before
    // comparing. The cut keeps the table's order and any repeats, and it minds case, so a name
    // that is doubled, moved or spelled differently fails the test.
    QStringList expected;
    for (QString name : {"accept-ranges", "Content-Type", "x-b"})
        expected << name;
    QStringList shown;
    for (const QString& name : names)
        if (expected.contains(name))
            shown << name;
    EXPECT_EQ(shown, expected);
    // isHidden tells whether the table itself was hidden, whatever the state of the widgets around
    // it, so the check does not depend on what is on the screen.
    EXPECT_TRUE(pane->sentTable()->isHidden());
    EXPECT_TRUE(pane->sentToggle()->text().startsWith("Request headers as sent ("));
    QTest::mouseClick(pane->sentToggle(), Qt::LeftButton);
    EXPECT_FALSE(pane->sentTable()->isHidden());

    // Equal rows are all shown, in their order, whatever the names say.
    HeaderTable table({{"X-A", "1"}, {"X-A", "1"}, {"a", "2"}});
    ASSERT_EQ(table.model()->rowCount(), 3);
    EXPECT_EQ(table.model()->index(1, 0).data().toString(), "X-A");
    EXPECT_EQ(table.model()->index(2, 0).data().toString(), "a");
}

// The header table's title band is the key/value editor's; names are heavier than values,
// and values are drawn in the secondary colour.
TEST_F(ResponseViewGui, HeaderTablesShareTheEditorsTitleBandAndShadeTheirValues)
{
    HeaderTable table({{"Content-Type", "application/json"}});
    // An editor without rows whose changes go nowhere. Only its title band is needed, as the
    // measure for the response's band.
    KeyValueEditor editor({QStringLiteral("Key"), QStringLiteral("Value"), false, false, false, false}, [] { return KeyValueEditor::Rows {}; },
                          [](KeyValueEditor::Rows) {});
    table.resize(420, 200);
    table.show();
    editor.show();
    // Lets the pending show and style events run, since fonts and heights are not final before
    // that.
    QCoreApplication::processEvents();
    auto* band = table.horizontalHeader();
    QHeaderView* editorBand = nullptr;
    // A table has a vertical header as well as a horizontal one, and both are QHeaderViews, so the
    // orientation has to pick the title band.
    for (auto* header : editor.findChildren<QHeaderView*>())
        if (header->orientation() == Qt::Horizontal)
            editorBand = header;
    ASSERT_TRUE(editorBand);
    // The same sections; around them the response's band shows the pane behind it.
    EXPECT_TRUE(band->styleSheet().endsWith(editorBand->styleSheet())) << band->styleSheet().toStdString();
    // Every string ends with an empty one, so without this the comparison above would pass for an
    // editor band with no style at all.
    EXPECT_FALSE(editorBand->styleSheet().isEmpty());
    EXPECT_EQ(band->font(), editorBand->font());
    EXPECT_EQ(band->height(), editorBand->height());
    const QFont name = table.model()->index(0, 0).data(Qt::FontRole).value<QFont>();
    const QFont value = table.model()->index(0, 1).data(Qt::FontRole).value<QFont>();
    EXPECT_GT(name.weight(), value.weight());
    // The comparison above would also accept two thin weights as long as they differ; this sets a
    // floor for the names.
    EXPECT_GE(name.weight(), QFont::Medium);
    // The value's ink is the secondary colour: lighter than the text colour on a light surface.
    QPalette light = table.palette();
    // A fixed light palette makes the threshold below independent of the desktop's theme: the
    // primary ink is now pure black, with a grey value of 0.
    light.setColor(QPalette::Base, Qt::white);
    light.setColor(QPalette::Window, Qt::white);
    light.setColor(QPalette::Text, Qt::black);
    light.setColor(QPalette::WindowText, Qt::black);
    table.setPalette(light);
    QCoreApplication::processEvents();
    const QImage image = table.viewport()->grab().toImage();
    // visualRect is in the viewport's coordinates, which is why the image was grabbed from the
    // viewport and not from the whole table with its header.
    const QRect cell = table.visualRect(table.model()->index(0, 1));
    int darkest = 255;
    for (int x = cell.left(); x <= cell.right(); ++x)
        for (int y = cell.top(); y <= cell.bottom(); ++y)
            darkest = std::min(darkest, qGray(image.pixel(x, y)));
    // Smoothed edges are always lighter than the ink itself, so the darkest pixel in the cell is
    // the best measure of the ink. Black text would bring it close to 0.
    EXPECT_GT(darkest, 40) << "the value is drawn in the primary colour";
}

TEST_F(ResponseViewGui, ALongHeaderValueWrapsWholeInsideTheValueColumn)
{
    // Values with nowhere to break a line, and with a few places: both wrap, none is cut.
    const struct {
        const char* label;
        std::string value;
    } cases[] = {
        {"one token", std::string(420, 'a')},
        {"a signed URL", "https://cdn.example.com/assets/" + std::string(160, 'f') + "?Expires=1700000000&Signature=" + std::string(220, 'Z')},
        {"words", [] {
             std::string words;
             // 70 times 6 characters makes 420, the same length as the single token, so the two
             // cases differ only in having places to break.
             for (int index = 0; index < 70; ++index)
                 words += "value ";
             return words;
         }()},
    };
    for (const auto& one : cases) {
        SCOPED_TRACE(one.label);
        HeaderTable table({{"Set-Cookie", one.value}, {"X-Short", "1"}});
        table.resize(420, 600);
        table.show();
        QCoreApplication::processEvents();
        const int line = QFontMetrics(table.model()->index(0, 1).data(Qt::FontRole).value<QFont>()).height();
        const int valueWidth = table.columnWidth(1);
        ASSERT_GT(valueWidth, 0);
        const int textWidth = QFontMetrics(table.model()->index(0, 1).data(Qt::FontRole).value<QFont>())
                                  .horizontalAdvance(QString::fromStdString(one.value));
        // Every line the text needs fits in the row.
        EXPECT_GE(table.rowHeight(0), line * (textWidth / valueWidth)) << "value column " << valueWidth;
        // The short value's row stays near one line: the height belongs to each row's own text and
        // not to the longest value. The name column is held to 320 px, so the rest is left for
        // values.
        EXPECT_LT(table.rowHeight(1), 2 * line + 8);
        EXPECT_LE(table.columnWidth(0), 320);
    }
}

TEST_F(ResponseViewGui, AHundredKilobyteHeaderValueWrapsWholeAndItsTooltipShowsItsBeginning)
{
    // A cookie jar of 100 KB, with places to break, and a token of 20 KB with none.
    std::string jar;
    // Each entry looks like "k0=" with 24 letters and "; ", 29 characters for the first. The
    // letter changes with the index and starts again after 26, so neighbouring entries differ.
    for (int index = 0; jar.size() < 100 * 1024; ++index)
        jar += "k" + std::to_string(index) + "=" + std::string(24, char('a' + index % 26)) + "; ";
    for (const std::string& value : {jar, std::string(20 * 1024, 'Z')}) {
        SCOPED_TRACE(value.size());
        HeaderTable table({{"Set-Cookie", value}, {"X-Short", "1"}});
        table.resize(620, 600);
        table.show();
        QCoreApplication::processEvents();
        const QModelIndex cell = table.model()->index(0, 1);
        const QFontMetrics metrics(cell.data(Qt::FontRole).value<QFont>());
        const int textWidth = metrics.horizontalAdvance(QString::fromStdString(value));
        const int valueWidth = table.columnWidth(1);
        ASSERT_GT(valueWidth, 0);
        // Every line the text needs fits in the row, and the last of them is drawn.
        EXPECT_GE(table.rowHeight(0), metrics.lineSpacing() * (textWidth / valueWidth));
        // The row is far taller than the 600 px table, so a grab of the viewport would show only
        // its top. The delegate is asked to paint the whole cell into an image instead.
        QStyleOptionViewItem option;
        option.initFrom(table.viewport());
        // Placed at the origin with the cell's full width and height, so the image's coordinates
        // are the cell's own.
        option.rect = QRect(0, 0, valueWidth, table.rowHeight(0));
        option.widget = &table;
        QImage image(option.rect.size(), QImage::Format_ARGB32);
        image.fill(Qt::white);
        {
            // The painter lives in its own block so that it has finished with the image before the
            // pixels are read.
            QPainter painter(&image);
            table.itemDelegateForColumn(1)->paint(&painter, option, cell);
        }
        // Tells whether any pixel between the two rows, the lower bound left out, is darker than
        // 200. Both ends are clamped to the image, so a negative top for a short row is allowed.
        const auto inked = [&](int top, int bottom) {
            for (int y = std::max(top, 0); y < std::min(bottom, image.height()); ++y)
                for (int x = 0; x < image.width(); ++x)
                    if (qGray(image.pixel(x, y)) < 200)
                        return true;
            return false;
        };
        // Three lines up from the bottom, which leaves room for padding below the text and for a
        // last line with only a few characters in it.
        EXPECT_TRUE(inked(image.height() - 3 * metrics.lineSpacing(), image.height())) << "the value's end is not drawn";
        EXPECT_TRUE(inked(0, metrics.lineSpacing())) << "the value's beginning is not drawn";
        // The tooltip shows the value's beginning, not all of it.
        const QString tip = cell.data(Qt::ToolTipRole).toString();
        EXPECT_TRUE(tip.endsWith(QStringLiteral("…")));
        // At most 1000 characters of the value and the ellipsis, which counts as one. The next
        // check takes that one off and compares the rest with the value's start.
        EXPECT_LE(tip.size(), 1001);
        EXPECT_TRUE(QString::fromStdString(value).startsWith(tip.chopped(1)));
        // A value that fits is given whole, without an ellipsis.
        EXPECT_EQ(table.model()->index(1, 1).data(Qt::ToolTipRole).toString(), QStringLiteral("1"));
    }
}

TEST_F(ResponseViewGui, PrettyColoursJSONAndRawShowsItAsReceived)
{
    auto tab = makeTab();
    auto* view = show(tab);
    // The text mixes a two-byte character, one outside the basic plane, and JSON's number, boolean
    // and null, so a mistake in decoding or reindenting would show in the comparisons below.
    tab->state.set(ResponseState::received(answer("application/json", bytes(R"({"name":"é🚀","n":[1,true,null]})"))));
    stage.settle();
    auto* body = dynamic_cast<ResponseBodyView*>(view->content());
    ASSERT_TRUE(body);
    EXPECT_EQ(body->kindLabel()->text(), "JSON");
    ASSERT_TRUE(body->codeView());
    auto* editor = body->codeView()->editor();
    EXPECT_TRUE(editor->isReadOnly());
    EXPECT_TRUE(editor->toPlainText().startsWith("{\n  \"name\""));
    // Block 0 holds only the opening brace, so the second line is the first with something to
    // colour. A highlighter's colours are kept in the block's layout, not in the document's own
    // character formats.
    const auto formats = editor->document()->findBlockByNumber(1).layout()->formats();
    EXPECT_FALSE(formats.isEmpty());

    QTest::mouseClick(body->modeButton(BodyMode::raw), Qt::LeftButton);
    stage.settle();
    // The code view is fetched again, because a change of mode may put another one in its place.
    ASSERT_TRUE(body->codeView());
    EXPECT_EQ(body->codeView()->editor()->toPlainText(), QString::fromUtf8(R"({"name":"é🚀","n":[1,true,null]})"));

    // Leaving the section and coming back starts again in Pretty.
    tab->responseSection.set(ResponseSection::headers);
    stage.settle();
    tab->responseSection.set(ResponseSection::body);
    stage.settle();
    auto* again = dynamic_cast<ResponseBodyView*>(view->content());
    ASSERT_TRUE(again);
    EXPECT_EQ(again->mode(), BodyMode::pretty);
    EXPECT_TRUE(again->wraps());
}

TEST_F(ResponseViewGui, ALargeBodyIsPreparedOffTheGuiThread)
{
    std::string json = "[";
    // Over the threshold by at least 1000 bytes, so the view has to hand the work to its worker.
    while (json.size() < ResponseBodyView::backgroundSize + 1000)
        json += R"({"id":12345,"name":"row"},)";
    // Each row ends with a comma, so a last plain 0 is needed to make the array valid JSON.
    json += "0]";
    ResponseBodyView body(answer("", bytes(json)), stage.context());
    EXPECT_TRUE(body.isPreparing());
    EXPECT_FALSE(body.codeView());
    ASSERT_TRUE(waitFor([&] { return !body.isPreparing(); }));
    EXPECT_EQ(body.kindLabel()->text(), "JSON");
    ASSERT_TRUE(body.codeView());
    EXPECT_TRUE(body.codeView()->editor()->toPlainText().startsWith("[\n  {\n    \"id\": 12345"));
    // A mode chosen while a result is on its way wins over it.
    body.setMode(BodyMode::pretty);
    body.setMode(BodyMode::raw);
    ASSERT_TRUE(waitFor([&] { return !body.isPreparing(); }));
    // Gives a late result for Pretty the time to arrive. If it were not dropped it would replace
    // the raw text, which would then begin with a line break after the bracket.
    QTest::qWait(50);
    ASSERT_TRUE(body.codeView());
    EXPECT_TRUE(body.codeView()->editor()->toPlainText().startsWith("[{\"id\""));
}

namespace {

// Compact JSON records, one line of about `size` bytes.
std::string compactRecords(std::size_t size)
{
    // The size is in bytes and is a floor: records are added until it is reached, then the bracket
    // is closed, so the result runs over by up to a record. The comma comes before each record but
    // the first, which keeps the JSON valid. A size of 0 or 1 gives "[]".
    std::string json = "[";
    for (int index = 0; json.size() < size; ++index)
        json += (index ? "," : "") + std::string(R"({"id":)") + std::to_string(index) + R"(,"name":"ré 🚀","tags":[1,true,null]})";
    return json + "]";
}

} // namespace

TEST_F(ResponseViewGui, ALongTextGoesIntoAReadOnlyViewInBoundedSteps)
{
    CodeTextView code;
    code.setEditable(false);
    code.resize(800, 500);
    code.show();
    std::string text;
    for (int line = 0; text.size() < 3'000'000; ++line)
        text += "line " + std::to_string(line) + " \u00e9\U0001F680\n";
    // Sizes of the document are compared with this string and not with the UTF-8 text, because
    // both count UTF-16 units. The two characters at each line's end take six bytes but three
    // units.
    const QString shown = QString::fromStdString(text);
    QTextDocument* document = code.editor()->document();
    int steps = 0;
    int largest = 0;
    // Connected before the text is set, so the first part, put in during the call itself, is
    // counted too.
    QObject::connect(document, &QTextDocument::contentsChange, &code, [&](int, int, int added) {
        ++steps;
        largest = std::max(largest, added);
    });
    code.setLongText(text, shown);
    // The call returns with a first part in: the rest follows, turn by turn.
    EXPECT_TRUE(code.isFilling());
    EXPECT_LT(document->characterCount(), shown.size() / 4);
    // Each step takes a frame's time, so a loaded machine takes many more of them.
    ASSERT_TRUE(waitFor([&] { return !code.isFilling(); }, std::chrono::seconds(60)));
    // More than four steps, none of them as large as a quarter of the text, shows that no single
    // turn of the event loop takes the bulk of the work.
    EXPECT_GT(steps, 4);
    EXPECT_LT(largest, shown.size() / 4);
    EXPECT_TRUE(code.editor()->toPlainText() == shown);
    EXPECT_TRUE(code.text() == text);
    // An undo history would keep a record of each inserted part, which a read-only view has no use
    // for.
    EXPECT_FALSE(code.editor()->document()->isUndoAvailable());
    // The view hears of the growth only now and then, and of the last step too: the scroll
    // bar reaches the last line.
    QCoreApplication::processEvents();
    // A plain text editor scrolls by lines, not pixels, so its maximum is about the number of
    // lines less those on the screen. A view 500 px high shows fewer than 100.
    EXPECT_GT(code.editor()->verticalScrollBar()->maximum(), document->blockCount() - 100);

    // A short text after it replaces it at once, coloured again.
    code.setLanguage(CodeLanguage::json);
    code.setText(R"({"a": 1})");
    EXPECT_FALSE(code.isFilling());
    EXPECT_EQ(code.editor()->toPlainText(), R"({"a": 1})");
    // The colours come after the text, so they are waited for, while the text itself is checked at
    // once.
    ASSERT_TRUE(waitFor([&] { return !code.editor()->document()->firstBlock().layout()->formats().isEmpty(); }));
}

// Broken lines longer than a step go in whole, each once (a piece of a line would have the
// document lay the whole line out again with the next piece), and what goes in below the
// screen repaints nothing: the scroll bar alone grows.
TEST_F(ResponseViewGui, ALongTextOfLongLinesFillsWholeLinesWithoutRepaintingTheScreen)
{
    CodeTextView code;
    code.setEditable(false);
    code.resize(800, 500);
    code.show();
    // A window that isn't exposed gets no paint events, and the count of zero below would then
    // prove nothing.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&code));
    std::string line;
    while (line.size() < 12'000)
        line += "{\"id\":1,\"name\":\"r\u00e9 \U0001F680\"},";
    // Large enough that filling it takes many turns even on a fast, idle machine.
    std::string text;
    // Each line is a little over 12,000 bytes with its number in front, so the text has more than
    // 600 long lines, no two of them alike.
    for (int index = 0; text.size() < 8'000'000; ++index)
        text += std::to_string(index) + line + "\n";
    // The viewport's paints, and whether one showed the first part of the text.
    struct Paints : QObject {
        QTextDocument* document = nullptr;
        int count = 0;
        bool showedText = false;
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::Paint) {
                ++count;
                // An empty document already counts one character, its closing paragraph mark, so
                // more than one means text is in. The pointer is null until the fill has begun,
                // and earlier paints are not taken for text.
                showedText = showedText || (document && document->characterCount() > 1);
            }
            // Lets the event through: the filter only watches, and the viewport still has to
            // paint.
            return false;
        }
    } paints;
    code.editor()->viewport()->installEventFilter(&paints);

    code.setLongText(text, QString::fromStdString(text));
    // Taken after the call, since setting a long text may give the editor a new document, and the
    // paints and steps have to be watched on the one being filled.
    QTextDocument* document = code.editor()->document();
    paints.document = document;
    // Counts steps that ended within a line. An empty block has length 1, its own separator, so
    // any other length of the last block adds one.
    int pieces = 0;
    QObject::connect(document, &QTextDocument::contentsChange, &code, [&] {
        // Each step leaves the document on a fresh, empty last line.
        pieces += document->lastBlock().length() != 1;
    });
    // The first part, painted: the paint it asked for may come some turns later on a busy machine.
    ASSERT_TRUE(waitFor([&] { return paints.showedText; }));
    // Starts again from zero once the first part is on the screen. Paints up to here are wanted;
    // any after it would be a repaint for text that goes in out of sight.
    paints.count = 0;
    const int maximum = code.editor()->verticalScrollBar()->maximum();
    // If the fill were already over, no repaints could happen and the test would pass without
    // testing anything.
    ASSERT_TRUE(code.isFilling());
    // As long as the fill goes on, however slowly a loaded machine makes its steps: it fails only
    // when no step comes for half a minute.
    while (code.isFilling()) {
        const int before = document->characterCount();
        ASSERT_TRUE(waitFor([&] { return !code.isFilling() || document->characterCount() != before; }, std::chrono::seconds(30)))
            << "the fill stopped at " << before << " characters";
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(pieces, 0);
    EXPECT_EQ(paints.count, 0);
    EXPECT_GT(code.editor()->verticalScrollBar()->maximum(), maximum);
    EXPECT_TRUE(code.editor()->toPlainText() == QString::fromStdString(text));
}

// A long text is searched on a worker, in the view's own copy of it: the same matches, places
// (UTF-16, CRLF line ends as one) and count as the document's own find, and what the view shows
// is left as it was.
TEST_F(ResponseViewGui, FindInALongTextRunsOnAWorkerAndSelectsAndCounts)
{
    CodeTextView code;
    code.setEditable(false);
    code.resize(800, 500);
    code.show();
    // The rocket before the first match makes the ways of counting differ: "Needle" starts at byte
    // 11 but at UTF-16 unit 9. The CRLF comes before the last match, so counting it as two would
    // shift that one.
    std::string text = "\U0001F680 first Needle\r\n";
    // Longer than colourLimit, which puts the search on the worker; isSearching is checked right
    // after typing to prove it.
    while (text.size() < std::size_t(CodeTextView::colourLimit) + 100'000)
        text += "row \u00e9 plain\n";
    text += "last needle here";
    code.setLongText(text, QString::fromStdString(text));
    ASSERT_TRUE(waitFor([&] { return !code.isFilling(); }));
    const QString shown = code.editor()->toPlainText();
    // indexOf minds case, so the two spellings give two separate places. The find bar ignores case
    // and has to reach both with the one word typed below.
    const qsizetype first = shown.indexOf(QStringLiteral("Needle"));
    const qsizetype last = shown.indexOf(QStringLiteral("needle"));
    ASSERT_GT(first, 0);
    ASSERT_GT(last, first);
    CodeFindBar& find = *code.findBar();
    const auto selected = [&] { return code.editor()->textCursor().selectionStart(); };
    // Each key starts a search whose answer comes later, so the selection and count mean something
    // only after this wait.
    const auto answered = [&] { return waitFor([&] { return !find.isSearching(); }); };

    code.showFind();
    QTest::keyClicks(find.field(), "needle");
    EXPECT_TRUE(find.isSearching());
    ASSERT_TRUE(answered());
    EXPECT_EQ(selected(), first);
    EXPECT_EQ(code.editor()->textCursor().selectedText(), "Needle");
    EXPECT_EQ(find.countLabel()->text(), "1 of 2");
    QTest::keyClick(find.field(), Qt::Key_Return);
    ASSERT_TRUE(answered());
    EXPECT_EQ(selected(), last);
    EXPECT_EQ(find.countLabel()->text(), "2 of 2");
    QTest::keyClick(find.field(), Qt::Key_Return);   // wraps to the first again
    ASSERT_TRUE(answered());
    EXPECT_EQ(selected(), first);
    QTest::keyClick(find.field(), Qt::Key_Return, Qt::ShiftModifier);   // and back, wrapping to the last
    ASSERT_TRUE(answered());
    EXPECT_EQ(selected(), last);
    // Goes on from the text already in the field, which makes it "needlex", found nowhere.
    QTest::keyClicks(find.field(), "x");
    ASSERT_TRUE(answered());
    EXPECT_EQ(find.countLabel()->text(), "No matches");
    EXPECT_TRUE(code.text() == text);
}

// Replacing or closing a long text frees its document off the window's thread: the editor has
// a fresh document at once, and the old one goes.
TEST_F(ResponseViewGui, ALongTextIsDroppedOffTheWindowThread)
{
    std::string text;
    while (text.size() < std::size_t(CodeTextView::colourLimit) + 100'000)
        text += "line of a long text\n";
    auto code = std::make_unique<CodeTextView>();
    code->setEditable(false);
    code->resize(800, 500);
    code->show();
    code->setLongText(text, QString::fromStdString(text));
    ASSERT_TRUE(waitFor([&] { return !code->isFilling(); }));
    // The pointer turns null when the document is destroyed, which is the only sign the test has
    // that the old one was really freed.
    QPointer<QTextDocument> before = code->editor()->document();

    const std::string other = "another " + text;
    code->setLongText(other, QString::fromStdString(other));
    EXPECT_NE(code->editor()->document(), before.data());
    ASSERT_TRUE(waitFor([&] { return !code->isFilling(); }));
    EXPECT_TRUE(code->editor()->toPlainText() == QString::fromStdString(other));
    EXPECT_TRUE(waitFor([&] { return before.isNull(); }));

    // A short text after a long one, and the view's close, take the same way.
    before = code->editor()->document();
    code->setText("short");
    EXPECT_EQ(code->editor()->toPlainText(), "short");
    EXPECT_TRUE(waitFor([&] { return before.isNull(); }));
    code->setLongText(text, QString::fromStdString(text));
    ASSERT_TRUE(waitFor([&] { return !code->isFilling(); }));
    before = code->editor()->document();
    // Destroys the view with a full document in it. The document may outlive the view for a while,
    // so its end is waited for and not expected at once.
    code.reset();
    EXPECT_TRUE(waitFor([&] { return before.isNull(); }));
}

TEST_F(ResponseViewGui, ABigCompactJSONIsFormattedOnAWorkerAndShownWhole)
{
    const std::string json = compactRecords(ResponseBodyKind::formattingLimit + 200'000);
    // The same formatter run directly, so the test is about the way through worker and view and
    // not about the formatting rules. It may give no result, hence the check before it is used.
    const auto expected = ShownBodyText::reindentedJSON(json, 2);
    ASSERT_TRUE(expected);
    ResponseBodyView body(answer("application/json", bytes(json)), stage.context());
    body.resize(900, 600);
    body.show();
    // Nothing of the body is worked on in the constructor: the worker has it.
    EXPECT_TRUE(body.isPreparing());
    EXPECT_FALSE(body.codeView());
    // The text arrives in two stages: the worker formats the body, then the view takes the result
    // in steps. Both have to be over before the text is compared.
    ASSERT_TRUE(waitFor([&] { return !body.isPreparing() && body.codeView() && !body.codeView()->isFilling(); }, std::chrono::seconds(60)));
    EXPECT_EQ(body.kindLabel()->text(), "JSON");
    EXPECT_TRUE(body.codeView()->editor()->toPlainText() == QString::fromStdString(*expected));
    EXPECT_FALSE(find<QLabel>(&body, "response.truncated"));
}

TEST_F(ResponseViewGui, RawShowsALongLineInPiecesWhileCopyAndSaveTakeTheExactBytes)
{
    // Takes the place of the save dialog and answers at once. While no answer is set it returns
    // nothing, as a dialog without a chosen place would.
    struct ChosenPanels : Panels {
        std::optional<std::filesystem::path> answer;
        KelvorPlatform::Task<std::optional<std::filesystem::path>> save(SavePanelRequest) override { co_return answer; }
    };
    auto panels = std::make_shared<ChosenPanels>();
    // Set before show(), which is the first to use the stage's context here, so the model is given
    // these panels from the start.
    stage.tweak = [panels](AppModel::Services& services) { services.panels = panels; };
    Testing::TempFolder folder;
    const std::string json = compactRecords(600'000);
    auto tab = makeTab();
    auto* view = show(tab);
    tab->state.set(ResponseState::received(answer("application/json", bytes(json))));
    stage.settle();
    auto* body = dynamic_cast<ResponseBodyView*>(view->content());
    ASSERT_TRUE(body);
    body->setMode(BodyMode::raw);
    ASSERT_TRUE(waitFor([&] { return !body->isPreparing() && body->codeView() && !body->codeView()->isFilling(); }, std::chrono::seconds(60)));
    QTextDocument* document = body->codeView()->editor()->document();
    // The compact JSON is one line, so all further blocks are pieces of it. Ten bytes in pieces of
    // at most four give 10 / 4 = 2, and three pieces are needed.
    EXPECT_GT(document->blockCount(), int(json.size() / ShownBodyText::lineLimit));
    // Measured in UTF-8 bytes, as the limit is, and not in the document's UTF-16 units, which
    // would be fewer for these records.
    for (QTextBlock block = document->firstBlock(); block.isValid(); block = block.next())
        ASSERT_LE(block.text().toUtf8().size(), qsizetype(ShownBodyText::lineLimit));
    // The source has no line breaks of its own, so taking them all out must give it back. A
    // character split between two pieces would not survive this.
    EXPECT_TRUE(document->toPlainText().remove(QLatin1Char('\n')) == QString::fromStdString(json));

    // Emptied first, so that a text from earlier cannot pass for the copied one.
    QApplication::clipboard()->clear();
    QTest::mouseClick(find<QToolButton>(view, "response.copy"), Qt::LeftButton);
    EXPECT_TRUE(QApplication::clipboard()->text().toStdString() == json);

    panels->answer = folder.path() / "saved.json";
    QTest::mouseClick(find<QToolButton>(view, "response.save"), Qt::LeftButton);
    // The save runs as a task, so the stage is settled on each try to let it go on until the file
    // is there.
    ASSERT_TRUE(waitFor([&] { stage.settle(); return std::filesystem::exists(folder.path() / "saved.json"); }));
    std::ifstream in(folder.path() / "saved.json", std::ios::binary);
    // The extra parentheses around the first argument keep the line from being read as a function
    // declaration.
    const std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_TRUE(written == json);
}

TEST_F(ResponseViewGui, EachKindOfBodyShowsWhatItsModesAllow)
{
    // A real picture encoded in memory, so that the image view has something it can decode.
    QImage picture(8, 6, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    std::vector<std::uint8_t> binary = {0x00, 0xff, 0xfe, 0x80, 0x81};
    struct Case {
        const char* name;
        TrevixKit::HTTPResponse response;
        QString kind;
        const char* pretty;   // object name of the content's view, or a note title
        const char* raw;
    };
    const std::vector<Case> cases = {
        {"png", answer("image/png", std::vector<std::uint8_t>(png.begin(), png.end())), "Image", "response.image", "Binary response"},
        {"octet", answer("application/octet-stream", binary), "Binary", "Binary response", "Binary response"},
        {"untyped text", answer("", bytes("plain words")), "Text", "response.body", "response.body"},
        {"html", answer("text/html", bytes("<p>hi</p>")), "HTML", "response.body", "response.body"},
    };
    auto tab = makeTab();
    auto* view = show(tab);
    // The same view takes each response in turn, so the body view is looked up anew every round
    // and both modes are set explicitly.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tab->state.set(ResponseState::received(c.response));
        stage.settle();
        auto* body = dynamic_cast<ResponseBodyView*>(view->content());
        ASSERT_TRUE(body);
        EXPECT_EQ(body->kindLabel()->text(), c.kind);
        for (auto [mode, expected] : {std::pair {BodyMode::pretty, c.pretty}, std::pair {BodyMode::raw, c.raw}}) {
            body->setMode(mode);
            QWidget* content = body->content();
            ASSERT_TRUE(content);
            // The expected text is either the name of a widget or the title of a note. Both are
            // tried, and one match is enough.
            const bool named = content->findChild<QWidget*>(QLatin1String(expected)) != nullptr;
            auto* note = descendant<EmptyNote>(content);
            const bool titled = note && note->titleLabel()->text() == QLatin1String(expected);
            EXPECT_TRUE(named || titled) << expected;
        }
    }
    // Preview of a binary body has nothing to show.
    tab->state.set(ResponseState::received(answer("application/octet-stream", binary)));
    stage.settle();
    auto* body = dynamic_cast<ResponseBodyView*>(view->content());
    ASSERT_TRUE(body);
    body->setMode(BodyMode::preview);
    auto* note = descendant<EmptyNote>(body->content());
    ASSERT_TRUE(note);
    EXPECT_EQ(note->titleLabel()->text(), "No preview for this content");
}

TEST_F(ResponseViewGui, SavingProposesANameAndWritesTheBodyBytesWhole)
{
    // The window's panel answers with a chosen place.
    struct ChosenPanels : Panels {
        std::optional<std::filesystem::path> answer;
        std::vector<std::string> proposed;
        KelvorPlatform::Task<std::optional<std::filesystem::path>> save(SavePanelRequest request) override
        {
            // Noted before answering, so the test can see both the name offered and how many times
            // the panel was asked.
            proposed.push_back(request.suggestedName);
            co_return answer;
        }
    };
    auto panels = std::make_shared<ChosenPanels>();
    stage.tweak = [panels](AppModel::Services& services) { services.panels = panels; };
    Testing::TempFolder folder;
    // Bytes that are not JSON under a JSON type. With a zero byte, a byte that is no UTF-8 and a
    // line end among them, any conversion to text on the way to the file would change them.
    std::vector<std::uint8_t> content = {0x89, 'P', 'N', 'G', 0x00, 0xff, '\n'};
    auto tab = makeTab();
    auto* view = show(tab);
    tab->state.set(ResponseState::received(answer("application/json", content, "http://127.0.0.1/api/users")));
    stage.settle();
    auto* body = dynamic_cast<ResponseBodyView*>(view->content());
    ASSERT_TRUE(body);
    panels->answer = folder.path() / "saved.json";
    QTest::mouseClick(find<QToolButton>(view, "response.save"), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { stage.settle(); return std::filesystem::exists(folder.path() / "saved.json"); }));
    // The last part of the URL's path, "users", with an extension that follows the content type.
    // The single entry also shows that one click asks once.
    EXPECT_EQ(panels->proposed, std::vector<std::string>({"users.json"}));
    std::ifstream in(folder.path() / "saved.json", std::ios::binary);
    std::vector<std::uint8_t> written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(written, content);

    // A place that cannot be written goes to the error alert.
    panels->answer = folder.path() / "missing" / "x.bin";
    body->saveBody();
    EXPECT_TRUE(waitFor([&] { stage.settle(); return stage.model().errorMessage->has_value(); }));
}

TEST_F(ResponseViewGui, ASelfSignedServerOffersTheRetryWithoutVerification)
{
    KtTest::HTTPTestServer::Options options;
    options.tls = true;
    KtTest::HTTPTestServer server(options);
    auto tab = makeTab(server.url("/echo"));
    auto* view = show(tab);
    send(tab);
    ASSERT_TRUE(tab->state->isFailed()) << (tab->state->response() ? "received" : "other");
    EXPECT_EQ(labelText(view, "response.failure.title"), "Couldn’t send the request");
    auto* retry = find<QPushButton>(view, "response.retryWithoutSSL");
    ASSERT_TRUE(retry) << *tab->state->failure();
    EXPECT_EQ(retry->text(), "Turn Off SSL Verification and Retry");
    QTest::mouseClick(retry, Qt::LeftButton);
    // The click does two things: it stores an explicit false in the tab's own behaviour, which
    // marks the tab as changed, and it sends the request again.
    EXPECT_EQ(tab->behavior->strictSSL(), std::optional<bool>(false));
    EXPECT_TRUE(tab->isDirty());
    ASSERT_TRUE(waitFor([&] { return tab->state->isReceived(); }, std::chrono::seconds(30)));
    EXPECT_EQ(tab->state->response()->statusCode, 200);
    stage.settle();
    // After the answer the failure view is gone, and the offer with it.
    EXPECT_FALSE(find<QPushButton>(view, "response.retryWithoutSSL"));
}

TEST_F(ResponseViewGui, AResponseTooLargeSaysSoAndShowsItsWholeNote)
{
    auto tab = makeTab("http://127.0.0.1/big");
    // The state carries nothing but this text, so the pane has to tell from the message which
    // title to show. Taking it from the library keeps the test in step with its wording.
    const std::string note = TrevixKit::HTTPError(TrevixKit::HTTPError::Kind::responseTooLarge).description();
    tab->state.set(ResponseState::failed(note));
    tab->scriptErrors.set({"ReferenceError: a script error long enough to wrap over more than one line of the note under "
                           "the failure, so that its height counts as well"});
    // Made after the state and errors are set, so this also covers a view that opens on a failure
    // already there.
    auto* view = show(tab);
    EXPECT_EQ(labelText(view, "response.failure.title"), "The response is too large");
    for (const char* name : {"response.failure.message", "response.failure.scriptError"}) {
        auto* label = find<QLabel>(view, name);
        ASSERT_TRUE(label) << name;
        // The first check makes sure the text really wraps, as the second would prove little for a
        // single line. With a line spacing of 16 the bound is 24: one line of 16 fails, two of 32
        // pass.
        EXPECT_GT(label->heightForWidth(label->width()), label->fontMetrics().lineSpacing() * 3 / 2) << name << " wraps";
        EXPECT_GE(label->height(), label->heightForWidth(label->width())) << name << ": every line shows";
    }
    EXPECT_EQ(labelText(view, "response.failure.message").toStdString(), note);
}

TEST_F(ResponseViewGui, AnAddressThatIsNoURLKeepsItsQuoteWholeOnALineOfANarrowPane)
{
    // Long and without a space, so plain word wrapping has no place to break it, and it is wider
    // than the 380 px pane.
    const std::string address = "htps//api.example.com/v2/customers/42/orders?include=items,payments&expand=shipping.address";
    auto tab = makeTab(address);
    const std::string message = TrevixKit::RequestError::invalidURL(address).description();
    tab->state.set(ResponseState::failed(message));
    auto* view = show(tab);
    // Narrowed after the view is shown, so the label has to fit its text to a new width and not
    // only to the one it started with.
    window->resize(380, 600);
    view->resize(380, 600);
    stage.settle();
    auto* label = find<QLabel>(view, "response.failure.message");
    ASSERT_TRUE(label);
    EXPECT_LE(label->geometry().right(), label->parentWidget()->rect().right()) << "inside the pane";
    // The quote on a line of its own, shortened in its middle, both its marks kept, no wider
    // than the label; the whole message on hover.
    const QStringList lines = label->text().split(QLatin1Char('\n'));
    // The line is found by its opening curly quote; the checks below look for the closing one at
    // its end and for an ellipsis inside.
    const auto quote = std::find_if(lines.begin(), lines.end(), [](const QString& line) { return line.startsWith(QChar(0x201C)); });
    ASSERT_NE(quote, lines.end()) << label->text().toStdString();
    EXPECT_TRUE(quote->endsWith(QChar(0x201D))) << quote->toStdString();
    EXPECT_TRUE(quote->contains(QChar(0x2026))) << quote->toStdString();
    EXPECT_LE(label->fontMetrics().horizontalAdvance(*quote), label->width()) << quote->toStdString();
    EXPECT_EQ(label->toolTip().toStdString(), message);
    EXPECT_GE(label->height(), label->heightForWidth(label->width())) << "every line shows";
}

TEST_F(ResponseViewGui, TestResultsCountPassedOfAllAndShowEachOutcome)
{
    KtTest::HTTPTestServer server;
    auto tab = makeTab(server.url("/echo"));
    // One test of each outcome, in the order the rows are expected in: the second fails by
    // throwing, the third is skipped.
    tab->events.set({TrevixKit::Event(TrevixKit::Event::Listen::test(),
                                      "pm.test('passes', () => {});\n"
                                      "pm.test('fails', () => { throw new Error('nope'); });\n"
                                      "pm.test.skip('skipped', () => {});\n")});
    auto* view = show(tab);
    send(tab);
    ASSERT_TRUE(tab->state->isReceived());
    auto* testsTab = dynamic_cast<SectionTab*>(view->sectionBar()->button("tests"));
    ASSERT_TRUE(testsTab);
    // Reports every script error by its text. Otherwise a script that broke would show only as a
    // wrong count in the badge.
    for (const auto& error : *tab->scriptErrors)
        ADD_FAILURE() << error;
    // The skipped test counts among all but not among the passed: one of three.
    EXPECT_EQ(testsTab->label().badge, std::optional<QString>("1/3"));
    auto* cookiesTab = dynamic_cast<SectionTab*>(view->sectionBar()->button("cookies"));
    EXPECT_EQ(cookiesTab->label().badge, std::optional<QString>("0"));

    QTest::mouseClick(testsTab, Qt::LeftButton);
    stage.settle();
    EXPECT_EQ(*tab->responseSection, ResponseSection::tests);
    auto* results = dynamic_cast<TestResultsView*>(view->content());
    ASSERT_TRUE(results && results->list());
    QStringList badges;
    for (int row = 0; row < results->list()->model()->rowCount(); ++row)
        badges << results->list()->model()->index(row, 0).data(TestResultsView::badgeRole).toString();
    EXPECT_EQ(badges, QStringList({"PASS", "FAIL", "SKIP"}));
    results->setFilter(ResponsePaneText::TestFilter::failed);
    // A skipped test is not a failed one, so a single row is left.
    EXPECT_EQ(results->list()->model()->rowCount(), 1);
}

TEST_F(ResponseViewGui, CancelDuringASendShowsNoResponseYet)
{
    KtTest::HTTPTestServer server;
    // Five seconds leave time to find and press the button while the request is still under way.
    auto tab = makeTab(server.url("/slow?ms=5000"));
    auto* view = show(tab);
    stage.model().sendOpenTab(tab);
    stage.settle();
    auto* cancel = find<QPushButton>(view, "response.cancel");
    ASSERT_TRUE(cancel);
    QTest::mouseClick(cancel, Qt::LeftButton);
    stage.settle();
    // Cancelling takes the tab back to empty, not to failed, so the pane shows its first note and
    // no error.
    ASSERT_TRUE(waitFor([&] { return tab->state->isEmpty(); }));
    stage.settle();
    auto* note = dynamic_cast<EmptyNote*>(view->content());
    ASSERT_TRUE(note);
    EXPECT_EQ(note->titleLabel()->text(), "No response yet");
}

TEST_F(ResponseViewGui, CookiesShowAsSetAndSessionWithoutAnExpiry)
{
    KtTest::HTTPTestServer server;
    // The cookie's text contains characters with a meaning in a URL, so it is encoded to arrive at
    // the server as one parameter.
    auto tab = makeTab(server.url("/set-cookie?c=" + KtTest::queryEncoded("theme=<b>dark</b>; Path=/; HttpOnly")));
    tab->responseSection.set(ResponseSection::cookies);
    auto* view = show(tab);
    send(tab);
    ASSERT_TRUE(tab->state->isReceived());
    auto* cookies = dynamic_cast<CookiesTable*>(view->content());
    ASSERT_TRUE(cookies && cookies->table());
    auto* model = cookies->table()->model();
    ASSERT_EQ(model->rowCount(), 1);
    EXPECT_EQ(model->index(0, 0).data().toString(), "theme");
    EXPECT_EQ(model->index(0, 1).data().toString(), "<b>dark</b>");
    // Column 4 says "Session" because the cookie names no expiry, and column 5 is true because of
    // its HttpOnly attribute.
    EXPECT_EQ(model->index(0, 4).data().toString(), "Session");
    EXPECT_EQ(model->index(0, 5).data().toString(), "true");
    // The tooltip carries the server's text as written; the window shows every tooltip as plain text.
    EXPECT_EQ(model->index(0, 1).data(Qt::ToolTipRole).toString(), "<b>dark</b>");
    auto* cookiesTab = dynamic_cast<SectionTab*>(view->sectionBar()->button("cookies"));
    EXPECT_EQ(cookiesTab->label().badge, std::optional<QString>("1"));
    // Laid out as the headers beside it: 16 px in from the pane's edges, no spreadsheet grid.
    const QPoint corner = cookies->table()->mapTo(cookies, QPoint());
    EXPECT_EQ(corner, QPoint(16, 16));
    // The table's left edge and width taken from the pane's width leave the right margin: in a
    // pane 900 px wide the table is 900 - 16 - 16 = 868.
    EXPECT_EQ(cookies->width() - (corner.x() + cookies->table()->width()), 16);
    EXPECT_FALSE(cookies->table()->showGrid());

    // A response without cookies shows the note, not an empty table.
    CookiesTable none({});
    EXPECT_FALSE(none.table());
}

TEST_F(ResponseViewGui, ScriptErrorsShowUnderAFailureAndASkipHasItsNote)
{
    auto tab = makeTab();
    auto* view = show(tab);
    tab->scriptErrors.set({"TypeError: x is undefined"});
    tab->state.set(ResponseState::failed("Could not connect to the server."));
    stage.settle();
    EXPECT_EQ(labelText(view, "response.failure.scriptError"), "TypeError: x is undefined");
    EXPECT_FALSE(find<QPushButton>(view, "response.retryWithoutSSL"));   // no "SSL" in the message
    auto* testsTab = dynamic_cast<SectionTab*>(view->sectionBar()->button("tests"));
    // The badge is there even though no test ran, as zero of zero.
    EXPECT_EQ(testsTab->label().badge, std::optional<QString>("0/0"));
    // Without an answer there is no status, time or size, so the pane has no metrics at all and
    // callers must expect null.
    EXPECT_FALSE(view->metrics());

    // Set on the same view straight after the failure, so the failure's widgets have to give way
    // to the note.
    tab->state.set(ResponseState::skipped());
    stage.settle();
    auto* note = dynamic_cast<EmptyNote*>(view->content());
    ASSERT_TRUE(note);
    EXPECT_EQ(note->titleLabel()->text(), "Request skipped");
}
