/*
 * Drives the mock page, the sidebar's mocks list and the new-mock sheet through their widgets, and
 * compares what they show with the model, the saved records and real HTTP answers. A typical test
 * copies the petstore document into the stage's space, creates a mock from it, builds its page,
 * starts it and calls it with curl. Widgets are found by object name. File reads, starts and log
 * entries arrive later than the action that causes them, so tests poll for them before checking.
 * The stage's services must be adjusted before its model is first used.
 */
#include <tests/KelvorTrevix/ui/support/GuiTesting.h>
#include <tests/support/PeerProcess.h>

#include <KelvorTrevix/model/app/Tab.h>
#include <KelvorTrevix/model/git/GitModel.h>
#include <KelvorTrevix/model/mock/SpaceMocks.h>
#include <KelvorTrevix/ui/foundation/Slots.h>
#include <KelvorTrevix/ui/foundation/screens/Stage.h>
#include <KelvorTrevix/ui/mock/MockPanes.h>
#include <KelvorTrevix/ui/mock/MockViews.h>
#include <KelvorTrevix/ui/shared/TabStrip.h>
#include <KelvorTrevix/ui/shared/ThemeColors.h>
#include <KelvorTrevix/ui/sidebar/SidebarView.h>
#include <KelvorTrevix/ui/shared/SurfaceList.h>
#include <mock/MockPort.h>
#include <platform/Process.h>

#include <QAbstractItemModel>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

using namespace KelvorTrevix;
using namespace KelvorTrevix::ui;
using namespace KelvorTrevix::ui::Testing;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

// Used in place as a file outside any space, and copied where a test needs one inside; the tests
// never write to it.
const fs::path petstore = fs::path(KT_SOURCE_DIR) / "tests/fixtures/mock/petstore.yaml";

// Gives each test its own stage with a mocks service, and the helpers to add a mock, show its page
// and call it.
class MockViewsTest : public GuiTest {
protected:
    MockViewsTest()
    {
        // Set in the constructor because the services are adjusted when the model is built; a
        // tweak set after the first stage.model() would come too late for mocks() to find its
        // service.
        stage.tweak = [](AppModel::Services& services) { services.mocks = std::make_shared<SpaceMocks>(services.executor); };
    }
    SpaceMocks& mocks() { return *SpaceMocks::of(stage.model()); }
    // Creates a mock without starting it. Only 4010 is taken as given; another value of from
    // yields a free loopback port, so tests read the real one from item->record->port.
    std::shared_ptr<MockItem> addMock(const std::string& name, int from)
    {
        const auto file = fs::path(stage.space().path) / "specs" / "petstore.yaml";
        fs::create_directories(file.parent_path());
        // A test may add two mocks, and both use this same path. Without overwrite_existing the
        // second copy would throw.
        fs::copy_file(petstore, file, fs::copy_options::overwrite_existing);
        // The sheet's own search is tested with its ports; elsewhere a port no other test takes.
        const int port = from == 4010 ? 4010 : KtTest::freeLoopbackPort();
        return mocks().createMock(stage.model(), file, name, port);
    }
    // Builds the mock's detail page in a new window and returns once its file has been read. The
    // window owns the page, so a second call destroys the first page. The wait uses EXPECT because
    // ASSERT can't return from a function with a result.
    QWidget* page(const std::shared_ptr<MockItem>& item)
    {
        m_window = std::make_unique<QWidget>();
        stage.context().window = m_window.get();
        auto* built = Slots::detailPage(stage.context(), Tab::mock(item->id()), m_window.get());
        built->resize(900, 640);
        EXPECT_TRUE(waitFor([&] { return !*item->isReading && item->fileStatus->readAt.has_value(); }));
        return built;
    }
    // A name that isn't found is recorded as a failure, but the null pointer is still returned to
    // the caller.
    template<class T>
    static T* child(QWidget* root, const char* name)
    {
        auto* found = root->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    // Returns the HTTP status, or -1 when curl itself fails, such as on a refused connection. The
    // body is dropped and -w prints only the code, so output "405" becomes 405. Without curl's
    // fail option an HTTP error still exits with 0, which lets tests check for 404 and 405.
    static int curl(const MockItem& item, const std::string& target, std::vector<std::string> extra = {})
    {
        KelvorPlatform::Process::Options options;
        options.program = "curl";
        options.arguments = {"-sS", "-o", "/dev/null", "-w", "%{http_code}"};
        options.arguments.insert(options.arguments.end(), extra.begin(), extra.end());
        options.arguments.push_back("http://127.0.0.1:" + std::to_string(item.record->port) + target);
        options.timeLimit = 30s;
        const auto result = KelvorPlatform::Process::run(options);
        return result.exitCode == 0 ? std::stoi(result.standardOutput) : -1;
    }
    // Under CI a missing curl is recorded as a failure before false is returned. The skip itself
    // is left to the caller, since GTEST_SKIP returns only from the function it stands in.
    bool needCurl()
    {
        if (KtTest::programExists("curl"))
            return true;
        if (KtTest::underCI())
            ADD_FAILURE() << "curl is missing";
        return false;
    }

    Stage stage;
    // Declared after the stage, so it is destroyed first and the page's widgets go while the model
    // they show still exists.
    std::unique_ptr<QWidget> m_window;
};

} // namespace

// In the page of a 1000 x 700 window the log shows its calls whole, more than a few, above the
// chosen call's detail (it showed two calls and a half, the third cut by the splitter).
TEST_F(MockViewsTest, TheLogGivesItsCallsTheRoom)
{
    if (!needCurl())
        GTEST_SKIP();
    auto item = addMock("Pet Store", 4312);
    auto* view = page(item);
    // The detail area of a 1000 x 700 window.
    m_window->resize(720, 610);
    view->resize(720, 610);
    m_window->show();
    // Sizes and visibility are checked below, and they only mean something once the window is
    // really on screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
    QTest::mouseClick(child<QPushButton>(view, "mock.startStop"), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return item->state->isRunning(); })) << item->startProblem->value_or("");
    for (int call = 0; call < 8; ++call)
        EXPECT_EQ(curl(*item, "/api/pets"), 200);
    // curl may return before the page's model has the call, so the count is awaited and not read
    // at once.
    ASSERT_TRUE(waitFor([&] { return item->calls->size() == 8; }));
    item->page.set(MockItem::Page::log);
    // Choosing a call fills the detail below the log, so that the two have to share the height.
    item->selectedCall.set(item->calls->front().id);
    auto* log = child<QTreeView>(view, "mock.log");
    ASSERT_TRUE(waitFor([&] { return log->model()->rowCount() == 8 && log->isVisible(); }));
    QApplication::processEvents();
    const int row = log->sizeHintForRow(0);
    // The integer division counts whole rows only: with rows of 28 px, a viewport of 139 px gives
    // 4 and fails, while 140 px gives 5.
    EXPECT_GE(log->viewport()->height() / row, 5) << "the log shows " << log->viewport()->height() << " px of calls";
    auto* detail = child<QWidget>(view, "mock.detail");
    // visibleRegion leaves out what a parent clips, so a detail pushed out of the window fails
    // even if its own height is large.
    EXPECT_GE(detail->visibleRegion().boundingRect().height(), 150) << "the detail is squeezed";
}

// Follows one mock from off to running to a cleared log. The port can be edited only while the
// mock is off, and the address copied only while it runs.
TEST_F(MockViewsTest, APageStartsTheMockAndLogsACurlCallAsPlainText)
{
    if (!needCurl())
        GTEST_SKIP();
    auto item = addMock("Pet Store", 4311);
    auto* view = page(item);
    auto* button = child<QPushButton>(view, "mock.startStop");
    auto* copy = child<QPushButton>(view, "mock.copy");
    auto* port = child<QLineEdit>(view, "mock.port");
    EXPECT_EQ(button->text(), "Start");
    EXPECT_FALSE(copy->isEnabled());
    EXPECT_TRUE(port->isEnabled());
    EXPECT_TRUE(child<QLabel>(view, "mock.addressText")->text().startsWith("Off. Start it to answer on http://127.0.0.1:"));

    QTest::mouseClick(button, Qt::LeftButton);
    // The model's state and the button's text are awaited together, as the widget follows the
    // model. On failure the start problem is printed.
    ASSERT_TRUE(waitFor([&] { return item->state->isRunning() && button->text() == "Stop"; })) << item->startProblem->value_or("");
    EXPECT_TRUE(waitFor([&] { return copy->isEnabled() && !port->isEnabled(); }));
    EXPECT_EQ(child<QLabel>(view, "mock.addressText")->text().toStdString(), item->address());

    // The user agent carries markup, which the detail must later show as typed. The PATCH that
    // follows names a known path with a method it lacks, hence 405.
    EXPECT_EQ(curl(*item, "/api/pets", {"-A", "<b>bold</b> client"}), 200);
    EXPECT_EQ(curl(*item, "/api/pets", {"-X", "PATCH"}), 405);
    ASSERT_TRUE(waitFor([&] { return item->calls->size() == 2; }));
    item->page.set(MockItem::Page::log);
    auto* log = child<QTreeView>(view, "mock.log");
    ASSERT_TRUE(waitFor([&] { return log->model()->rowCount() == 2; }));
    // Rows as tall as the operations table's.
    EXPECT_GE(log->sizeHintForRow(0), listRowHeight);
    // Newest first; a 2xx in green, the 404 in red.
    EXPECT_EQ(log->model()->index(0, MockCallsModel::method).data().toString(), "PATCH");
    EXPECT_EQ(log->model()->index(1, MockCallsModel::status).data().toString(), "200");
    EXPECT_TRUE(log->model()->index(1, MockCallsModel::summary).data().toString().startsWith("Lowest 2xx"));
    // Only the difference between the two colours is checked, so a change of theme colours doesn't
    // break the test.
    EXPECT_NE(log->model()->index(0, MockCallsModel::status).data(Qt::ForegroundRole),
              log->model()->index(1, MockCallsModel::status).data(Qt::ForegroundRole));

    // The log shows the newest call first while item->calls keeps the oldest first. With two
    // calls, row 1 is therefore the GET at calls->front().
    log->selectionModel()->select(log->model()->index(1, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    EXPECT_EQ(*item->selectedCall, item->calls->front().id);
    auto* received = child<QLabel>(view, "mock.receivedTitle");
    ASSERT_TRUE(waitFor([&] { return received->isVisible() || !received->text().isEmpty(); }));
    // The client's own words, markup included, as plain text.
    EXPECT_TRUE(received->text().startsWith("Received · <b>bold")) << received->text().toStdString();
    EXPECT_EQ(received->textFormat(), Qt::PlainText);
    EXPECT_FALSE(child<QLabel>(view, "mock.why")->text().isEmpty());

    QTest::mouseClick(child<QPushButton>(view, "mock.clear"), Qt::LeftButton);
    EXPECT_TRUE(item->calls->empty());
    // Clearing must drop the selection as well, or it would name a call that is no longer in the
    // log.
    EXPECT_FALSE(item->selectedCall->has_value());
}

TEST_F(MockViewsTest, ItsTabIsTitledWithTheMocksNameAndFollowsARename)
{
    auto item = addMock("Pet Store", 0);
    stage.model().openTab(Tab::mock(item->id()));
    TabStrip strip(stage.model());
    strip.resize(600, 40);
    strip.show();
    // Settles the stage and then reads the title from the label's tooltip. Any count of tabs other
    // than one gives an empty string, which fails the checks and shows up in their messages.
    const auto title = [&] {
        stage.settle();
        const auto buttons = strip.buttons();
        if (buttons.size() != 1)
            return QString();
        auto* label = buttons.front()->findChild<QLabel*>("tab.title");
        return label ? label->toolTip() : QString();
    };
    EXPECT_TRUE(title().contains("Pet Store")) << title().toStdString();
    mocks().rename(item->id(), "Shop Mock");
    EXPECT_TRUE(waitFor([&] { return title().contains("Shop Mock"); })) << title().toStdString();
}

TEST_F(MockViewsTest, AForcedAnswerReachesTheNextCallAndTheRowLabel)
{
    if (!needCurl())
        GTEST_SKIP();
    auto item = addMock("Pet Store", 4331);
    auto* view = page(item);
    // Starts the mock through the model, as the button has its own test.
    runTask(stage.model(), mocks().startMock(stage.model(), item));
    ASSERT_TRUE(waitFor([&] { return item->state->isRunning(); }));
    auto* table = child<QTableView>(view, "mock.operations");
    // The row is looked up by method and path, so the test doesn't depend on the table's order; -1
    // remains when GET /pets isn't listed.
    int row = -1;
    for (int index = 0; index < table->model()->rowCount(); ++index)
        if (table->model()->index(index, MockOperationsModel::method).data() == "GET"
            && table->model()->index(index, MockOperationsModel::path).data() == "/pets")
            row = index;
    ASSERT_GE(row, 0);
    EXPECT_TRUE(table->model()->index(row, MockOperationsModel::answer).data().toString().startsWith("Automatic · "));
    const auto& operation = *std::find_if(item->operations->begin(), item->operations->end(), [](const auto& each) { return each.id == "GET /pets"; });
    const auto notFound = std::find_if(operation.answers.begin(), operation.answers.end(), [](const auto& answer) { return answer.status == "404"; });
    ASSERT_NE(notFound, operation.answers.end());
    // The operation's ID is its method and path without the server's prefix, so "GET /pets"
    // governs the request to /api/pets. The mock is already running and must take the forced
    // answer without a restart.
    item->setForced("GET /pets", *notFound);
    ASSERT_TRUE(waitFor([&] { return table->model()->index(row, MockOperationsModel::answer).data().toString().startsWith("Always 404"); }));
    EXPECT_EQ(curl(*item, "/api/pets"), 404);

    // The filter narrows the rows, blanks around it ignored, any letter case.
    QTest::keyClicks(child<QLineEdit>(view, "mock.filter"), "  PETS/{ ");
    // Fewer rows than operations shows that the filter has worked, and more than none keeps the
    // loop below from passing on an empty table.
    ASSERT_TRUE(waitFor([&] { return table->model()->rowCount() > 0 && table->model()->rowCount() < static_cast<int>(item->operations->size()); }));
    for (int index = 0; index < table->model()->rowCount(); ++index)
        EXPECT_TRUE(table->model()->index(index, MockOperationsModel::path).data().toString().contains("/pets/{"));
}

// The two fields treat bad input differently: the port goes back to its last good value, while the
// delay is moved to the nearest limit.
TEST_F(MockViewsTest, PortAndDelayFieldsCommitOnlyUsableValues)
{
    auto item = addMock("Pet Store", 4351);
    auto* view = page(item);
    auto* port = child<QLineEdit>(view, "mock.port");
    auto* delay = child<QLineEdit>(view, "mock.delay");
    const auto kept = item->record->port;
    // Usable ports run from 1 to 65535. The cases take both ends, the values just outside them,
    // and text that is no number.
    struct PortCase {
        const char* typed;
        std::int64_t stored;
    } ports[] = {{"0", kept}, {"65536", kept}, {"100000", kept}, {"abc", kept}, {"1", 1}, {"65535", 65535}};
    for (const auto& test : ports) {
        SCOPED_TRACE(test.typed);
        port->setText(QString::fromLatin1(test.typed));
        // setText doesn't emit editingFinished, and that signal is what makes the field commit, so
        // it is emitted by hand here and for the delay.
        Q_EMIT port->editingFinished();
        EXPECT_EQ(item->record->port, test.stored);
        EXPECT_EQ(port->text(), QString::number(item->record->port)) << "the field shows the kept port again";
        // Puts the first port back after each case, so a refused value is always compared with
        // kept and not with what an accepted case left behind.
        auto record = *item->record;
        record.port = kept;
        item->setRecord(record);
    }
    // The delay stays within 0 and 60000: -20 is stored as 0 and 75000 as 60000. 250 comes last
    // because the check of the saved file expects it.
    struct DelayCase {
        const char* typed;
        std::int64_t stored;
    } delays[] = {{"-20", 0}, {"75000", 60000}, {"60000", 60000}, {"250", 250}};
    for (const auto& test : delays) {
        SCOPED_TRACE(test.typed);
        delay->setText(QString::fromLatin1(test.typed));
        Q_EMIT delay->editingFinished();
        EXPECT_EQ(item->record->delay, test.stored);
    }
    // Reads the records file back, which shows that the last delay was saved and not just held in
    // memory.
    EXPECT_EQ(MockRecords::decode(std::string(std::istreambuf_iterator<char>(std::ifstream(mocks().recordsFile()).rdbuf()), {})).front().delay, 250);
}

// Statuses are made by hand and applied to the item, so each wording can be checked without
// breaking a real file.
TEST_F(MockViewsTest, FileLinesAndProblemsNameTheFileAndThePlace)
{
    auto item = addMock("Pet Store", 4371);
    EXPECT_EQ(MockTexts::fileLine(*item), "specs/petstore.yaml");
    TrevixMock::MockFileStatus status;
    // The error is in the mock's own file, so only the line is added. The message already ends in
    // a period and must not get a second one; "no such file" below has none and gets one.
    status.problem = Davazure::OpenAPIError(Davazure::OpenAPIError::Kind::syntax, item->fileURL(), 7, std::nullopt, "bad indent.");
    item->apply(status);
    EXPECT_EQ(MockTexts::fileProblem(*item), "specs/petstore.yaml can’t be read, at line 7: bad indent.");
    // The error lies in another file than the mock's, so the sentence names that one too, with no
    // line as none is given.
    status.problem = Davazure::OpenAPIError(Davazure::OpenAPIError::Kind::unreadable, fs::path(stage.space().path) / "common.yaml",
                                            std::nullopt, std::nullopt, "no such file");
    item->apply(status);
    EXPECT_EQ(MockTexts::fileProblem(*item), "specs/petstore.yaml can’t be read, in common.yaml: no such file.");
    // With a document and a read time the mock has a version to answer from, so the same kind of
    // error now reads as a change since then and not as a file that can't be read.
    status.document = std::make_shared<Davazure::OpenAPIDocument>(Davazure::OpenAPIDocument::read(petstore));
    status.readAt = std::chrono::system_clock::now();
    status.problem = Davazure::OpenAPIError(Davazure::OpenAPIError::Kind::syntax, std::nullopt, std::nullopt, std::nullopt, "broken");
    item->apply(status);
    EXPECT_TRUE(MockTexts::fileProblem(*item).startsWith("specs/petstore.yaml changed and has an error, broken. The mock still answers with the version read at "));
    EXPECT_TRUE(MockTexts::fileLine(*item).startsWith("specs/petstore.yaml · OpenAPI 3.1.0 · read at "));
    EXPECT_EQ(MockTexts::format("2.0"), "Swagger 2.0, read as OpenAPI 3");
    EXPECT_EQ(MockTexts::leftOut(1), "1 part of the file was left out.");
    EXPECT_EQ(MockTexts::leftOut(20), "20 parts of the file were left out.");
}

TEST_F(MockViewsTest, TheListShowsStateAndPortAndAsksForANewMock)
{
    auto* list = Slots::sidebarSection(stage.context(), SidebarSection::mocks, nullptr);
    // The section is built without a parent, so the test has to own it.
    std::unique_ptr<QWidget> owner(list);
    auto* explanation = list->findChild<QLabel*>();
    ASSERT_NE(explanation, nullptr);
    // The section is never shown, and isVisible would be false for all its labels. isHidden tells
    // only whether a label was hidden explicitly.
    ASSERT_TRUE(waitFor([&] {
        for (auto* label : list->findChildren<QLabel*>())
            if (label->text().startsWith("A mock answers like the API") && !label->isHidden())
                return true;
        return false;
    }));
    auto item = addMock("Pets", 4391);
    ASSERT_TRUE(waitFor([&] {
        auto* state = list->findChild<QLabel*>("mocks.state");
        return state && state->text() == QString("Off · %1").arg(item->record->port);
    }));
    // The button only sets the model's flag; the sheet itself isn't opened in this test.
    QTest::mouseClick(list->findChild<QToolButton*>("mocks.new"), Qt::LeftButton);
    EXPECT_TRUE(*stage.model().showsNewMock);
}

TEST_F(MockViewsTest, TheNewMockSheetWarnsOfAPortInUseAndNeedsAReadableFile)
{
    // This mock is never started, so nothing listens on 4010 on its behalf. The sheet has to pass
    // over the port because of the record alone.
    auto pets = addMock("Pets", 4010);
    std::unique_ptr<QWidget> window(new QWidget);
    stage.context().window = window.get();
    // The sheet is declared after its parent window and so is deleted first, which also takes it
    // off the window's list of children. In the other order it would be deleted twice.
    std::unique_ptr<QDialog> sheet(makeNewMockSheet(stage.context(), window.get()));
    auto* port = child<QLineEdit>(sheet.get(), "newMock.port");
    auto* warning = child<QLabel>(sheet.get(), "newMock.portWarning");
    ASSERT_TRUE(waitFor([&] { return port->text() != "4010"; })) << "the free-port search leaves out the mocks' ports";
    // The field already holds the suggested port, and typed digits would be added to it.
    port->clear();
    QTest::keyClicks(port, QString::number(pets->record->port));
    EXPECT_EQ(warning->text(), "«Pets» uses this port too: only one of them can run at a time.");
    EXPECT_FALSE(child<QPushButton>(sheet.get(), "newMock.create")->isEnabled()) << "no file chosen";
    auto* name = child<QLineEdit>(sheet.get(), "newMock.name");
    // A name of blanks counts as no name, so the environment's label falls back to the word Name.
    QTest::keyClicks(name, "   ");
    bool named = false;
    for (auto* label : sheet->findChildren<QLabel*>())
        named |= label->text().contains("Adds the environment «Mock · Name»");
    EXPECT_TRUE(named);
}

TEST_F(MockViewsTest, CreatingFromAChosenFileImportsTheCollectionAndOpensTheMock)
{
    std::unique_ptr<QWidget> window(new QWidget);
    stage.context().window = window.get();
    // The QPointer turns null if the dialog is deleted while the test still holds it; otherwise
    // the window deletes it as its child.
    QPointer<QDialog> sheet(makeNewMockSheet(stage.context(), window.get()));
    const auto before = stage.model().collections->size();
    chooseSheetFile(sheet, petstore);
    auto* create = child<QPushButton>(sheet, "newMock.create");
    // Create is enabled only once the chosen file has been read, and by then the document's title
    // has filled the name.
    ASSERT_TRUE(waitFor([&] { return create->isEnabled(); }));
    EXPECT_EQ(child<QLineEdit>(sheet, "newMock.name")->text(), "Pets") << "the document's title";
    // The same file again, by another form of its path: picked, not added.
    chooseSheetFile(sheet, petstore.parent_path() / "." / "petstore.yaml");
    EXPECT_EQ(child<QListWidget>(sheet, "newMock.files")->count(), 1);

    QTest::mouseClick(create, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return mocks().mocks->size() == 1; }));
    const auto& item = mocks().mocks->front();
    EXPECT_EQ(item->record->name, "Pets");
    EXPECT_EQ(item->record->file, canonicalPath(petstore)) << "outside the space: absolute";
    EXPECT_EQ(stage.model().collections->size(), before + 1);
    // Creating also opens the mock's tab, whose ID is "mock-" followed by the mock's own.
    EXPECT_EQ(*stage.model().selectedTabID, "mock-" + item->id());
    EXPECT_EQ(*stage.model().sidebarSection, SidebarSection::mocks);
    bool active = false;
    // The environment must both exist and be the active one; a match by name alone isn't enough.
    for (const auto& environment : *stage.model().environments)
        active |= environment.name == "Mock · Pets" && stage.model().activeEnvironmentID() == environment.id;
    EXPECT_TRUE(active);
}

TEST_F(MockViewsTest, TheSidebarFilterReachesTheMocksList)
{
    auto pets = addMock("Pets", 0);
    auto orders = addMock("Order Desk", 0);
    SidebarView sidebar(stage.context());
    sidebar.resize(300, 600);
    sidebar.show();
    stage.settle();
    // Typed while the collections are shown: the mocks section takes it when it is built.
    QTest::keyClicks(sidebar.filterField(), "pET");
    stage.model().sidebarSection.set(SidebarSection::mocks);
    stage.settle();
    auto* rows = sidebar.findChild<QListWidget*>("mocks.rows");
    ASSERT_NE(rows, nullptr);
    // Lists the IDs of the rows the list holds, in order. A row that was merely hidden would still
    // be counted, so the filter has to leave it out.
    const auto shownIDs = [&] {
        std::vector<std::string> ids;
        for (int row = 0; row < rows->count(); ++row)
            ids.push_back(rows->item(row)->data(Qt::UserRole).toString().toStdString());
        return ids;
    };
    EXPECT_EQ(shownIDs(), std::vector<std::string> {pets->id()});

    // A filter nobody matches hides every row and says nothing: the space has mocks.
    sidebar.filterField()->clear();
    // "desk" alone would match Order Desk. The added "z" makes the whole text match nothing, so a
    // filter that accepted either word would fail here.
    QTest::keyClicks(sidebar.filterField(), "desk z");
    stage.settle();
    EXPECT_TRUE(shownIDs().empty());
    for (auto* label : sidebar.findChildren<QLabel*>())
        EXPECT_FALSE(label->text().startsWith("A mock answers like the API") && label->isVisible());
    sidebar.filterField()->clear();
    stage.settle();
    // With the filter empty both mocks return in the order they were added.
    EXPECT_EQ(shownIDs(), (std::vector<std::string> {pets->id(), orders->id()}));
}

TEST_F(MockViewsTest, TheMocksListFollowsASwitchToDark)
{
    addMock("Pets", 0);
    SidebarView sidebar(stage.context());
    sidebar.resize(300, 600);
    stage.model().sidebarSection.set(SidebarSection::mocks);
    sidebar.show();
    stage.settle();
    // A missing label gives an invalid colour, which fails the comparison. toRgb brings both sides
    // to one colour format, because QColor's comparison takes the format into account.
    const auto stateColour = [&] {
        auto* state = sidebar.findChild<QLabel*>("mocks.state");
        return state ? state->palette().color(QPalette::WindowText).toRgb() : QColor();
    };
    const auto addColour = [&] {
        auto* add = sidebar.findChild<QToolButton*>("mocks.new");
        return add ? add->palette().color(QPalette::ButtonText).toRgb() : QColor();
    };
    // The palette belongs to the whole application and outlives this test, so the first one is
    // kept and put back at the end.
    const QPalette light = QApplication::palette();
    ASSERT_EQ(stateColour(), shadeColor(KelvorDesign::Shade::secondary, light).toRgb());
    QApplication::setPalette(stagePalette(Appearance::dark));
    stage.settle();
    const QPalette dark = QApplication::palette();
    // If the two themes had the same shade, the next check would pass even for a label that never
    // changed.
    ASSERT_NE(shadeColor(KelvorDesign::Shade::secondary, dark).toRgb(), shadeColor(KelvorDesign::Shade::secondary, light).toRgb());
    EXPECT_EQ(stateColour(), shadeColor(KelvorDesign::Shade::secondary, dark).toRgb());
    EXPECT_EQ(addColour(), dark.color(QPalette::PlaceholderText).toRgb());
    QApplication::setPalette(light);
}

TEST_F(MockViewsTest, TheNewMockSheetOffersTheOpenAPIFilesGitTracksInTheRepository)
{
    if (!KtTest::programExists("git"))
        GTEST_SKIP() << "git is missing";
    const fs::path home = stage.home();
    // Gives git the identity a commit needs. Together with the environment below it keeps the
    // machine's own git settings from changing the result.
    std::ofstream(home / ".gitconfig") << "[init]\n\tdefaultBranch = main\n[user]\n\tname = Test Person\n"
                                          "\temail = test@example.invalid\n";
    const std::map<std::string, std::string> gitEnvironment {
        {"HOME", home.string()}, {"GIT_CONFIG_GLOBAL", (home / ".gitconfig").string()}, {"GIT_CONFIG_NOSYSTEM", "1"}};
    std::shared_ptr<GitModel> git;
    // The fixture's tweak is copied and called inside the new one, as replacing it outright would
    // leave the stage without a mocks service.
    auto mocksOnly = stage.tweak;
    stage.tweak = [&](AppModel::Services& services) {
        mocksOnly(services);
        // Keeps the git model in a local variable as well, so the test can wait for its state.
        services.makeGit = [&](AppModel& app) {
            GitModel::Options options;
            options.environment = gitEnvironment;
            git = GitModel::create(app, std::move(options));
            return std::make_shared<GitModelLink>(git);
        };
    };
    // Builds the model now, which runs the tweak and sets git; the capture is checked before
    // anything relies on it.
    stage.model();
    ASSERT_TRUE(git);

    // A code repository: a chosen collection file, a tracked OpenAPI document, a tracked YAML
    // file that is no OpenAPI document, and an OpenAPI document git doesn't track.
    const fs::path repo = home / "shop";
    fs::create_directories(repo / "specs");
    fs::create_directories(repo / "drafts");
    std::ofstream(repo / "users.json") << R"({"info": {"_postman_id": "u", "name": "Users",
 "schema": "https://schema.getpostman.com/json/collection/v2.1.0/collection.json"}, "item": []})";
    fs::copy_file(petstore, repo / "specs/petstore.yaml");
    std::ofstream(repo / "specs/ci.yaml") << "steps:\n  - run: make\n";
    fs::copy_file(petstore, repo / "drafts/untracked.yaml");
    // Each command gets a shell of its own, so the directory and the environment are set every
    // time. They match what the git model uses, so both sides see the same configuration.
    const auto run = [&](const std::string& arguments) {
        std::string command = "cd '" + repo.string() + "'";
        for (const auto& [name, value] : gitEnvironment)
            command += " && export " + name + "='" + value + "'";
        command += " && git " + arguments + " >/dev/null 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0) << arguments;
    };
    run("init -q -b main");
    // drafts is left out on purpose, which makes its copy of the document the untracked one.
    run("add users.json specs");
    run("commit -q -m Start");

    stage.model().switchSpace(Space {"6c1d2e3f-0000-4000-8000-00000000e051", repo.string(), std::vector<std::string> {"users.json"}});
    // The sheet searches the repository, so git has to be ready before the sheet is made.
    ASSERT_TRUE(waitUntil(stage, [&] { return git->state.get() == GitModel::State::ready && git->repository.get().has_value(); }));

    std::unique_ptr<QWidget> window(new QWidget);
    stage.context().window = window.get();
    std::unique_ptr<QDialog> sheet(makeNewMockSheet(stage.context(), window.get()));
    auto* files = child<QListWidget>(sheet.get(), "newMock.files");
    // The search goes through the git model's gate, whose waits are on the stage's clock.
    ASSERT_TRUE(waitUntil(stage, [&] { return files->count() == 1 && files->item(0)->text().contains("«Pets»"); }))
        << (files->count() ? files->item(0)->text().toStdString() : std::string("no files"));
    const QString row = files->item(0)->text();
    EXPECT_TRUE(row.startsWith(QStringLiteral("◉  specs/petstore.yaml\n"))) << "preselected: " << row.toStdString();
    EXPECT_TRUE(row.contains(QStringLiteral("OpenAPI 3.1.0 · "))) << row.toStdString();
    // Nothing was clicked: the preselected file alone fills the name and enables Create.
    EXPECT_EQ(child<QLineEdit>(sheet.get(), "newMock.name")->text(), "Pets");
    EXPECT_TRUE(child<QPushButton>(sheet.get(), "newMock.create")->isEnabled());
}
