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
#include <QToolButton>

#include <sys/stat.h>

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
    const auto started = std::chrono::steady_clock::now();
    drop(view, {QUrl::fromLocalFile(QString::fromStdString(importFixture("second.json").string())),
                QUrl::fromLocalFile(QString::fromStdString(importFixture("get-user.curl.txt").string())),
                QUrl::fromLocalFile(QString::fromStdString(importFixture("undecodable.bin").string())),
                QUrl::fromLocalFile(QString::fromStdString(pipe.string())), QUrl(QStringLiteral("https://example.test/shop.json"))});
    ASSERT_TRUE(settled(view));
    EXPECT_LT(std::chrono::steady_clock::now() - started, 10s) << "the FIFO failed at once";
    const QStringList lines = view->problemLabel()->text().split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 4) << view->problemLabel()->text().toStdString();
    EXPECT_EQ(lines[0].toStdString(), "https://example.test/shop.json: Only files and folders on this computer can be imported.");
    EXPECT_EQ(lines[1].toStdString(), "second.json: " + unrecognized);
    EXPECT_EQ(lines[2].toStdString(), "undecodable.bin: " + unrecognized);
    EXPECT_TRUE(lines[3].startsWith(QStringLiteral("feed.json: "))) << lines[3].toStdString();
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
TEST_F(ImportSheetGui, ALongIndentedPasteGoesInWhileTheWindowTurns)
{
    ImportView* view = open();
    ASSERT_TRUE(view);
    QPlainTextEdit* field = view->pasteField()->editor();
    std::string document = "{\n  \"info\": {\"name\": \"Pasted\"},\n  \"item\": [\n";
    for (int index = 0; document.size() < 2'400'000; ++index)
        document += "    {\n      \"name\": \"Request " + std::to_string(index) + "\",\n      \"request\": \"https://example.test/" + std::to_string(index)
                    + "\"\n    },\n";
    document += "    {}\n  ]\n}\n";
    const qsizetype whole = static_cast<qsizetype>(document.size()) + 1;   // with the document's final separator

    int partTurns = 0;
    bool enabledWhilePart = false;
    QTimer turns;
    turns.setInterval(0);
    QObject::connect(&turns, &QTimer::timeout, [&] {
        const int count = field->document()->characterCount();
        if (count > 1 && count < whole) {
            ++partTurns;
            enabledWhilePart = enabledWhilePart || view->importButton()->isEnabled();
        }
    });
    turns.start();
    QApplication::clipboard()->setText(QString::fromStdString(document));
    field->setFocus();
    QTest::keySequence(field, QKeySequence::Paste);
    ASSERT_TRUE(waitFor([&] { return view->pasteField()->text().size() == document.size() && view->importButton()->isEnabled(); }, 30s))
        << view->pasteField()->text().size();
    turns.stop();
    EXPECT_EQ(view->pasteField()->text(), document);
    EXPECT_GT(partTurns, 2) << "the window turned while the text went in";
    EXPECT_FALSE(enabledWhilePart) << "the owner heard of the paste before it was all in";
    EXPECT_FALSE(field->isReadOnly());

    QTest::keySequence(field, QKeySequence::Undo);
    ASSERT_TRUE(waitFor([&] { return view->pasteField()->text().empty(); }, 10s)) << view->pasteField()->text().size();
    EXPECT_FALSE(view->importButton()->isEnabled());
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
    // The window's turns from the drop to the end of the import: none of them may hold it for
    // most of the import, as reading and parsing the file on the window's thread would.
    using Clock = std::chrono::steady_clock;
    Clock::time_point last = Clock::now();
    Clock::duration longest {};
    QTimer turns;
    turns.setInterval(0);
    QObject::connect(&turns, &QTimer::timeout, [&] {
        const auto now = Clock::now();
        longest = std::max(longest, now - last);
        last = now;
    });
    turns.start();
    const auto started = Clock::now();
    last = started;
    drop(view, {QUrl::fromLocalFile(QString::fromStdString(large.string()))});
    EXPECT_TRUE(view->isWorking()) << "the drop is taken at once and read afterwards";
    ASSERT_TRUE(settled(view));
    const auto whole = Clock::now() - started;
    turns.stop();
    EXPECT_LT(longest, whole / 2) << "the window turned while the file was read: longest turn "
                                  << std::chrono::duration_cast<std::chrono::milliseconds>(longest).count() << " ms of "
                                  << std::chrono::duration_cast<std::chrono::milliseconds>(whole).count() << " ms";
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
