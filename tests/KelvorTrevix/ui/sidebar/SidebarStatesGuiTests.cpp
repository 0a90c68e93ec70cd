// What the sidebar shows of an empty space and of requests an AI app sent, drawn over a real
// model on temporary folders.
#include "../support/GuiTesting.h"

#include <KelvorTrevix/model/app/AppModel.h>
#include <KelvorTrevix/ui/shared/EmptyNote.h>
#include <KelvorTrevix/ui/shared/ThemeColors.h>
#include <KelvorTrevix/ui/sidebar/CollectionsSection.h>
#include <KelvorTrevix/ui/sidebar/ListsSections.h>
#include <TrevixKit/model/Collection.h>

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTreeView>

using namespace KelvorTrevix;
using namespace KelvorTrevix::ui;
using namespace KelvorTrevix::ui::Testing;

namespace {

// The inherited suite set-up makes the QApplication before the first widget is built; without it
// no section could be created.
class EmptyOutlineGui : public GuiTest {};
class HistoryAIMarkGui : public GuiTest {};

// Builds an entry for the model's broken list without touching the disk. Path doubles as name and
// the problem text is fixed, because what the test varies is the kind.
TrevixKit::BrokenFile brokenFile(const std::string& path, TrevixKit::BrokenFile::Kind kind)
{
    TrevixKit::BrokenFile file;
    file.path = path;
    file.name = path;
    file.kind = kind;
    file.problem = "Unexpected end of file.";
    return file;
}

TEST_F(EmptyOutlineGui, OffersANewCollectionAndTheImportAndGivesWayOnlyToABrokenCollectionFile)
{
    Stage stage;
    CollectionsSection section(stage.context());
    section.resize(280, 500);
    section.show();
    // The section is built and shown before the stage settles, so the checks see its resting state
    // and not a half-applied one. The same step follows the later changes to the model.
    stage.settle();
    auto* empty = section.findChild<QWidget*>(QStringLiteral("sidebar.collections.empty"));
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->isVisible());
    auto* note = empty->findChild<EmptyNote*>();
    ASSERT_TRUE(note);
    EXPECT_EQ(note->titleLabel()->text(), QStringLiteral("No collections"));
    EXPECT_EQ(note->messageLabel()->text(), QStringLiteral("Group your requests in collections to save and share them."));

    // Broken files that are no collection have their rows elsewhere: the space still has none.
    stage.model().broken.set({brokenFile("environments/dev.json", TrevixKit::BrokenFile::Kind::environment),
                              brokenFile("shop/get.json", TrevixKit::BrokenFile::Kind::request)});
    stage.settle();
    EXPECT_TRUE(empty->isVisible());
    stage.model().broken.set({brokenFile("orders.json", TrevixKit::BrokenFile::Kind::collection)});
    stage.settle();
    EXPECT_FALSE(empty->isVisible());
    EXPECT_TRUE(section.view()->isVisible()) << "the broken collection file is a row of the outline";
    // The import and new buttons are children of the empty widget, so the broken collection is
    // taken away again before they are clicked.
    stage.model().broken.set({});
    stage.settle();

    auto* import = empty->findChild<QPushButton*>(QStringLiteral("sidebar.collections.import"));
    ASSERT_TRUE(import);
    EXPECT_EQ(import->text(), QStringLiteral("Import…"));
    QTest::mouseClick(import, Qt::LeftButton);
    // The click is followed as far as the model's flag: that is where the section's part in an
    // import ends for this test.
    EXPECT_TRUE(stage.model().showsImport.get());

    auto* create = empty->findChild<QPushButton*>(QStringLiteral("sidebar.collections.new"));
    ASSERT_TRUE(create);
    EXPECT_EQ(create->text(), QStringLiteral("New Collection"));
    QTest::mouseClick(create, Qt::LeftButton);
    stage.settle();
    // This has to be an ASSERT, since front() on an empty list in the next check would be
    // undefined.
    ASSERT_EQ(stage.model().collections->size(), 1u);
    EXPECT_EQ(stage.model().collections->front().name, "New Collection");
    EXPECT_FALSE(empty->isVisible());
}

// How many pixels of a row, right of its method badge, are drawn in the mark's purple.
int purplePixels(QTreeView* view, const QModelIndex& index)
{
    // Row rectangles are in viewport coordinates and are used directly as pixel positions here,
    // which holds at a device pixel ratio of 1.
    const QImage image = view->viewport()->grab().toImage();
    const QColor purple = shadeColor(KelvorDesign::Shade::purple, view->palette());
    // A row that is not laid out gives an empty rectangle and so a count of 0. Rows reaching past
    // the viewport are cut off by the image bounds in both loops.
    const QRect row = view->visualRect(index);
    int count = 0;
    for (int y = row.top(); y <= row.bottom() && y < image.height(); ++y)
        for (int x = row.left() + 50; x <= row.right() && x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            // Adds 1 when the three channel differences together stay under 40, so slightly
            // blended edges still count: 10 off in each channel gives 30 and counts, 20 off in
            // each gives 60 and does not.
            count += std::abs(pixel.red() - purple.red()) + std::abs(pixel.green() - purple.green()) + std::abs(pixel.blue() - purple.blue()) < 40;
        }
    return count;
}

TEST_F(HistoryAIMarkGui, ARequestAnAIAppSentShowsItsNameAfterTheTitle)
{
    // Each appearance gets its own stage and section, and purplePixels takes the purple from the
    // view's palette, so the mark is compared with the shade of the theme it is drawn in.
    for (const Appearance appearance : {Appearance::light, Appearance::dark}) {
        SCOPED_TRACE(appearance == Appearance::dark ? "dark" : "light");
        Stage stage(appearance);
        TrevixKit::HistoryEntry mine("List orders", TrevixKit::Request("GET", "https://shop.example.test/orders"), 200, 0.1,
                                     std::chrono::system_clock::now());
        TrevixKit::HistoryEntry sent("Get order", TrevixKit::Request("GET", "https://shop.example.test/orders/7"), 200, 0.1,
                                     std::chrono::system_clock::now());
        // Only this entry names a sender; the other keeps the default and serves as the control.
        sent.sentBy = "Claude";
        stage.model().addHistoryEntry(mine);
        stage.model().addHistoryEntry(sent);
        HistorySection section(stage.context());
        section.resize(300, 300);
        section.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&section));
        stage.settle();
        QModelIndex sentRow, mineRow;
        // Rows are found by their title and not by position, so neither the order of the history
        // nor other rows at the top level matter. If a title is missing, its index stays invalid
        // and the ASSERT below stops the test before any drawing is measured.
        for (int row = 0; row < section.items()->rowCount(); ++row) {
            const QModelIndex index = section.items()->index(row, 0);
            if (index.data().toString() == QLatin1String("Get order"))
                sentRow = index;
            if (index.data().toString() == QLatin1String("List orders"))
                mineRow = index;
        }
        ASSERT_TRUE(sentRow.isValid() && mineRow.isValid());
        // The mark needs only a lower bound, as the exact count depends on how the text is
        // rendered. The unmarked row must give exactly 0, which works because the count starts 50
        // pixels in, past the badge.
        EXPECT_GT(purplePixels(section.view(), sentRow), 20) << "the purple mark is drawn in the row";
        EXPECT_EQ(purplePixels(section.view(), mineRow), 0) << "a request the user sent has no mark";
        // The sender must also reach people who can't see the mark: the accessible text adds it
        // after the title, the tooltip on a second line below the URL.
        EXPECT_EQ(sentRow.data(Qt::AccessibleTextRole).toString(), QStringLiteral("Get order, Sent by Claude"));
        EXPECT_EQ(sentRow.data(Qt::ToolTipRole).toString(), QStringLiteral("https://shop.example.test/orders/7\nSent by Claude"));
    }
}

} // namespace
