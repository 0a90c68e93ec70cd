// The Import sheet over a real application model: chosen files through the open panel, drops
// as text/uri-list events, pasted text, and what stays or closes afterwards.
#include "SheetsFixture.h"

#include <KelvorTrevix/ui/foundation/FilePanels.h>
#include <KelvorTrevix/ui/shared/CodeTextView.h>
#include <KelvorTrevix/ui/shell/ImportView.h>
#include <TrevixKit/v3/Transfer.h>

#include <QApplication>
#include <QClipboard>
#include <QTimer>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QToolButton>

#include <sys/stat.h>

#include <algorithm>
#include <fstream>

using namespace std::chrono_literals;
using namespace KelvorTrevix;
using namespace KelvorTrevix::ui;
using namespace KelvorTrevix::ui::Testing;
namespace fs = std::filesystem;

namespace {

const std::string unrecognized = "The content isn’t a Collection v2.x, an OpenAPI file, an environment or a cURL command.";

class ImportSheetGui : public SheetsTest {
protected:
    ImportView* open()
    {
        start();
        auto* button = window()->findChild<QWidget*>(QStringLiteral("toolbar.import"));
        EXPECT_TRUE(button);
        if (auto* tool = qobject_cast<QToolButton*>(button))
            tool->click();
        return sheet<ImportView>("showsImport");
    }

    // One drop of these addresses on the zone, as the window system delivers it.
    void drop(ImportView* view, const QList<QUrl>& urls)
    {
        QMimeData data;
        data.setUrls(urls);
        QWidget* zone = view->dropZone();
        const QPoint at = zone->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(zone, &enter);
        EXPECT_TRUE(enter.isAccepted());
        EXPECT_TRUE(view->isTargeted());
        QDropEvent dropped(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(zone, &dropped);
        EXPECT_FALSE(view->isTargeted());
    }

    bool settled(ImportView* view)
    {
        return waitFor([&] {
            stage.settle();
            return presenter().current() != view || !view->isWorking();
        }, 15s);
    }

    std::vector<std::string> collectionNames()
    {
        std::vector<std::string> names;
        for (const auto& collection : model().collections.get())
            names.push_back(collection.name);
        return names;
    }
};

} // namespace

TEST_F(ImportSheetGui, ThreeChosenFilesWithABadSecondAddTwoAndShowOneLine)
{
    ImportView* view = open();
    ASSERT_TRUE(view);
    EXPECT_EQ(view->width(), 560);
    EXPECT_EQ(view->findChild<QLabel*>(QStringLiteral("import.title"))->text(), QStringLiteral("Import"));
    EXPECT_FALSE(view->problemLabel()->isVisible());

    // The open panel takes the three at once, in the order chosen.
    view->chooseButton()->click();
    QFileDialog* panel = nullptr;
    ASSERT_TRUE(waitFor([&] {
        stage.settle();
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->isVisible() && top->objectName() == FilePanels::openPanelName)
                panel = qobject_cast<QFileDialog*>(top);
        return panel != nullptr;
    }, 5s));
    EXPECT_EQ(panel->fileMode(), QFileDialog::ExistingFiles);
    panel->setDirectory(QString::fromStdString(importFixture("").string()));
    auto* name = panel->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_TRUE(name);
    name->setText(QStringLiteral("\"shop.postman_collection.json\" \"second.json\" \"staging.postman_environment.json\""));
    static_cast<QDialog*>(panel)->accept();

    ASSERT_TRUE(waitFor([&] {
        stage.settle();
        return view->problemLabel()->isVisible() && !view->isWorking();
    }, 15s));
    EXPECT_EQ(view->problemLabel()->text().toStdString(), "second.json: " + unrecognized);
    EXPECT_EQ(view->problemLabel()->textFormat(), Qt::PlainText);
    EXPECT_EQ(presenter().current(), view) << "problems keep the sheet open";
    EXPECT_EQ(collectionNames(), std::vector<std::string> {"Shop"});
    ASSERT_EQ(model().environments->size(), 1u);
    EXPECT_EQ(model().environments->front().name, "Staging");

    // Cancel closes it and undoes nothing.
    view->findChild<QPushButton*>(QStringLiteral("import.cancel"))->click();
    ASSERT_TRUE(sheetClosed());
    EXPECT_FALSE(model().showsImport.get());
    EXPECT_EQ(collectionNames(), std::vector<std::string> {"Shop"});
}

TEST_F(ImportSheetGui, OneDropIsOneImportAndEveryProblemShows)
{
    ImportView* view = open();
    ASSERT_TRUE(view);
    const fs::path folder = stage.home() / "Downloads";
    fs::create_directories(folder);
    const fs::path pipe = folder / "feed.json";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);

    // Two bad files, a good one between them, a FIFO nobody writes and an address on the web.
    // The FIFO is refused for what it is, without waiting for a writer: a read of it would never
    // end, and the drop never settle.
    drop(view, {QUrl::fromLocalFile(QString::fromStdString(importFixture("second.json").string())),
                QUrl::fromLocalFile(QString::fromStdString(importFixture("get-user.curl.txt").string())),
                QUrl::fromLocalFile(QString::fromStdString(importFixture("undecodable.bin").string())),
                QUrl::fromLocalFile(QString::fromStdString(pipe.string())), QUrl(QStringLiteral("https://example.test/shop.json"))});
    ASSERT_TRUE(settled(view));
    const QStringList lines = view->problemLabel()->text().split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 4) << view->problemLabel()->text().toStdString();
    EXPECT_EQ(lines[0].toStdString(), "https://example.test/shop.json: Only files and folders on this computer can be imported.");
    EXPECT_EQ(lines[1].toStdString(), "second.json: " + unrecognized);
    EXPECT_EQ(lines[2].toStdString(), "undecodable.bin: " + unrecognized);
    EXPECT_TRUE(lines[3].startsWith(QStringLiteral("feed.json: ")) && lines[3].endsWith(QStringLiteral(" is not a regular file.")))
        << lines[3].toStdString();
    EXPECT_EQ(presenter().current(), view);
    // The good file of the same drop was imported: its request opened in a tab.
    ASSERT_EQ(model().tabs->size(), 1u);
    EXPECT_EQ(model().tabs->front().requestTab()->request->url.raw, "https://api.example.test/users/7");

    // A later drop that fails otherwise replaces the text.
    drop(view, {QUrl::fromLocalFile(QString::fromStdString(importFixture("second.json").string()))});
    ASSERT_TRUE(settled(view));
    EXPECT_EQ(view->problemLabel()->text().toStdString(), "second.json: " + unrecognized);
}

TEST_F(ImportSheetGui, ADroppedCollectionV3FolderImportsOnceAndCloses)
{
    ImportView* view = open();
    ASSERT_TRUE(view);
    const fs::path orders = stage.home() / "Orders";
    TrevixKit::Item list("List orders", TrevixKit::Request("GET", "https://shop.example.test/orders"));
    TrevixKit::CollectionV3::exportCollection(TrevixKit::Collection("Orders", {list}, "c-x"), orders, std::nullopt);

    drop(view, {QUrl::fromLocalFile(QString::fromStdString(orders.string()))});
    ASSERT_TRUE(sheetClosed());
    EXPECT_FALSE(model().showsImport.get());
    EXPECT_EQ(collectionNames(), std::vector<std::string> {"Orders"});
    EXPECT_FALSE(model().errorMessage.get());
}

TEST_F(ImportSheetGui, APastedCurlCommandOpensARequestTabAndBlankTextCantBeImported)
{
    ImportView* view = open();
    ASSERT_TRUE(view);
    QPlainTextEdit* field = view->pasteField()->editor();
    EXPECT_EQ(field->objectName(), QStringLiteral("import.text"));
    EXPECT_TRUE(field->placeholderText().startsWith(QStringLiteral("curl https://")));
    EXPECT_FALSE(view->importButton()->isEnabled());

    field->setFocus();
    QTest::keyClicks(field, QStringLiteral("   "));
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_FALSE(view->importButton()->isEnabled()) << "spaces and line breaks only";

    // Text the importer can't use: its sentence, the text kept.
    QTest::keyClicks(field, QStringLiteral("hello"));
    ASSERT_TRUE(view->importButton()->isEnabled());
    view->importButton()->click();
    ASSERT_TRUE(waitFor([&] {
        stage.settle();
        return view->problemLabel()->isVisible();
    }, 10s));
    EXPECT_EQ(view->problemLabel()->text().toStdString(), unrecognized);
    EXPECT_EQ(view->pasteField()->text(), "   \nhello");

    field->selectAll();
    QTest::keyClicks(field, QStringLiteral("curl -X DELETE 'https://api.example.test/users/7'"));
    view->importButton()->click();
    ASSERT_TRUE(sheetClosed());
    ASSERT_EQ(model().tabs->size(), 1u);
    auto tab = model().tabs->front().requestTab();
    ASSERT_TRUE(tab);
    EXPECT_EQ(tab->request->method, "DELETE");
    EXPECT_FALSE(tab->collectionID().get());
    EXPECT_EQ(model().selectedTabID.get(), model().tabs->front().id());
}

// A long indented document (100,000 short lines) goes into the paste field while the window
// goes on turning: the field is seen part-filled between turns, the Import button waits for
// the whole text, which is exact, and one undo takes the paste away.
// One line of minified JSON of at least `bytes` bytes, with characters of two and four bytes.
std::string minifiedLine(std::size_t bytes)
{
    std::string line = "[";
    for (int index = 0; line.size() < bytes; ++index)
        line += (index ? "," : "") + std::string("{\"id\":") + std::to_string(index) + ",\"name\":\"\u00e9l\u00e8ve \U0001F600 "
                + std::to_string(index) + "\",\"url\":\"https://example.test/" + std::to_string(index) + "\"}";
    return line + "]";
}

// Indented lines of JSON objects, each line short, of at least `bytes` bytes.
std::string indentedLines(std::size_t bytes, const std::string& end = "\n")
{
    std::string lines;
    for (int index = 0; lines.size() < bytes; ++index)
        lines += "    {" + end + "      \"name\": \"Request " + std::to_string(index) + "\"," + end + "      \"request\": \"https://example.test/"
                 + std::to_string(index) + "\"" + end + "    }," + end;
    return lines;
}

TEST_F(ImportSheetGui, ALongPasteGoesInWhileTheWindowTurnsWhateverItsLines)
{
    ImportView* view = open();
    ASSERT_TRUE(view);
    CodeTextView* paste = view->pasteField();
    QPlainTextEdit* field = paste->editor();
    struct Case {
        const char* what;
        std::string before;   // pasted into the field first: one line of ASCII, or none
        int caretBlock;       // where the paste goes in it: a block of the document and a place in it
        int caretColumn;
        std::string pasted;
        std::string kept;     // what the field holds of the paste: its line breaks are line feeds
    };
    const std::string indented = "{\n  \"info\": {\"name\": \"Pasted\"},\n  \"item\": [\n" + indentedLines(2'400'000) + "    {}\n  ]\n}\n";
    const std::string huge = minifiedLine(3 * 1024 * 1024);
    const std::string mixed = indentedLines(100'000) + minifiedLine(1536 * 1024) + "\n" + indentedLines(50'000) + minifiedLine(1024 * 1024) + "\n"
                              + indentedLines(50'000);
    const std::string crlf = indentedLines(200'000, "\r\n") + minifiedLine(512 * 1024) + "\r\n" + indentedLines(200'000, "\r\n");
    std::string crlfKept = crlf;
    std::erase(crlfKept, '\r');
    const std::string unended = indentedLines(300'000) + minifiedLine(600'000);
    const std::string cr = indentedLines(300'000, "\r");
    std::string crKept = cr;
    std::ranges::replace(crKept, '\r', '\n');
    std::string brokenLine = "[";
    for (int index = 0; brokenLine.size() < 20'000; ++index)
        brokenLine += "{\"id\": " + std::to_string(index) + "},";
    brokenLine += "{}]";
    const std::string intoPieces = indentedLines(150'000) + minifiedLine(300'000) + "\n" + indentedLines(20'000);
    const Case cases[] = {
        {"many short lines", "", 0, 0, indented, indented},
        {"one huge line", "", 0, 0, huge, huge},
        {"huge lines among short ones", "", 0, 0, mixed, mixed},
        {"CR LF line ends, into a line", "{\"a\": 1}", 0, 5, crlf, crlfKept},
        {"a last line without its line end, into a line", "[1, 2]", 0, 3, unended, unended},
        {"CR line ends", "", 0, 0, cr, crKept},
        // The lines the paste starts there are lines; the rest of the broken line goes on after it.
        {"lines into a piece of a line shown broken", brokenLine, 2, 10, intoPieces, intoPieces},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.what);
        field->setFocus();
        QTest::keySequence(field, QKeySequence::SelectAll);
        QTest::keyClick(field, Qt::Key_Delete);
        if (!each.before.empty()) {
            QApplication::clipboard()->setText(QString::fromStdString(each.before));
            QTest::keySequence(field, QKeySequence::Paste);
        }
        ASSERT_TRUE(waitFor([&] { return paste->text() == each.before; }));
        // Each shown break before the caret is a separator of the document and no character.
        const int position = field->document()->findBlockByNumber(each.caretBlock).position() + each.caretColumn;
        QTextCursor caret(field->document());
        caret.setPosition(position);
        field->setTextCursor(caret);
        const auto offset = static_cast<std::size_t>(position - each.caretBlock);
        const std::string whole = each.before.substr(0, offset) + each.kept + each.before.substr(offset);
        const int startCount = field->document()->characterCount();
        const std::size_t breaksBefore = paste->shownBreaks();

        // The document's length and the Import button at each turn while the text goes in.
        std::vector<std::pair<int, bool>> seen;
        QTimer turns;
        turns.setInterval(0);
        QObject::connect(&turns, &QTimer::timeout, [&] { seen.emplace_back(field->document()->characterCount(), view->importButton()->isEnabled()); });
        turns.start();
        QApplication::clipboard()->setText(QString::fromStdString(each.pasted));
        QTest::keySequence(field, QKeySequence::Paste);
        ASSERT_TRUE(waitFor([&] { return paste->text().size() == whole.size() && view->importButton()->isEnabled() && !field->isReadOnly(); }, 30s))
            << paste->text().size();
        turns.stop();
        EXPECT_TRUE(paste->text() == whole);
        const int endCount = field->document()->characterCount();
        int partTurns = 0;
        bool enabledWhilePart = false;
        for (const auto& [count, enabled] : seen) {
            if (count > startCount && count < endCount) {
                ++partTurns;
                enabledWhilePart = enabledWhilePart || enabled;
            }
        }
        EXPECT_GT(partTurns, 2) << "the window turned while the text went in";
        if (each.before.empty())
            EXPECT_FALSE(enabledWhilePart) << "the owner heard of the paste before it was all in";
        // The document holds the same characters, no line longer than an editor lays out on a key.
        QString shown = field->document()->toPlainText();
        shown.remove(u'\n');
        QString exact = QString::fromStdString(whole);
        exact.remove(u'\n');
        EXPECT_TRUE(shown == exact);
        for (QTextBlock block = field->document()->firstBlock(); block.isValid(); block = block.next())
            ASSERT_LE(block.length() - 1, 2 * CodeTextView::longestShownLine) << block.blockNumber();

        // One undo takes the whole paste away.
        QTest::keySequence(field, QKeySequence::Undo);
        ASSERT_TRUE(waitFor([&] { return paste->text() == each.before; }, 10s)) << paste->text().size();
        EXPECT_EQ(view->importButton()->isEnabled(), !each.before.empty());
        EXPECT_EQ(paste->shownBreaks(), breaksBefore);
    }
}

// A dropped file is read as a chosen one is: off the window's thread, the window turning
// meanwhile, with the same outcome and the same sentence when it can't be imported.
TEST_F(ImportSheetGui, ADroppedFileIsReadOffTheWindowAsAChosenOneIs)
{
    ImportView* view = open();
    ASSERT_TRUE(view);
    const fs::path folder = stage.home() / "Downloads";
    fs::create_directories(folder);
    const fs::path large = folder / "export.json";
    {
        std::ofstream out(large, std::ios::binary);
        const std::string line(1023, 'x');
        for (int index = 0; index < 16 * 1024; ++index)
            out << line << '\n';   // 16 MiB that no importer takes
    }
    // The window's turns while the file is open for the import: read on the window's thread, the
    // file is opened, read and closed within one turn, which no other turn sees; read off it, the
    // loop turns again and again while a worker reads the 16 MiB.
    const auto open = [&] {
        std::error_code error;
        for (const auto& entry : fs::directory_iterator("/proc/self/fd", error)) {
            std::error_code unreadable;
            if (fs::read_symlink(entry.path(), unreadable) == large)
                return true;
        }
        return false;
    };
    int turnedWhileOpen = 0;
    QTimer turns;
    turns.setInterval(0);
    QObject::connect(&turns, &QTimer::timeout, [&] { turnedWhileOpen += open(); });
    turns.start();
    drop(view, {QUrl::fromLocalFile(QString::fromStdString(large.string()))});
    EXPECT_TRUE(view->isWorking()) << "the drop is taken at once and read afterwards";
    ASSERT_TRUE(settled(view));
    turns.stop();
    EXPECT_GT(turnedWhileOpen, 0) << "the window never turned while the file was open";
    const QString dropped = view->problemLabel()->text();
    EXPECT_EQ(dropped.toStdString(), "export.json: " + unrecognized);

    // What the open panel hands over, for the same file.
    view->importFiles({large});
    ASSERT_TRUE(settled(view));
    EXPECT_EQ(view->problemLabel()->text(), dropped);
    EXPECT_TRUE(collectionNames().empty());
}

TEST_F(ImportSheetGui, ADragWithoutAddressesIsRefused)
{
    ImportView* view = open();
    ASSERT_TRUE(view);
    QMimeData data;
    data.setText(QStringLiteral("curl https://example.test"));
    QDragEnterEvent enter(view->dropZone()->rect().center(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view->dropZone(), &enter);
    EXPECT_FALSE(enter.isAccepted());
    EXPECT_FALSE(view->isTargeted());
}
