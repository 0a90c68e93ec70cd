// The line diff of a changed body, as the git pages hold it: a scroll area over an item card.
#include "../support/GuiTesting.h"

#include <KelvorTrevix/ui/git/FieldChanges.h>

#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>

using namespace KelvorTrevix;
using namespace KelvorTrevix::ui;

namespace {

TrevixKit::FieldChange bodyChange(int lines)
{
    TrevixKit::FieldChange change;
    change.id = "/request/body/raw";
    change.label = "Body";
    for (int n = 0; n < lines; ++n) {
        using Kind = TrevixKit::DiffLine::Kind;
        const Kind kind = n % 3 == 0 ? Kind::removed : n % 3 == 1 ? Kind::added : Kind::same;
        change.lines.push_back({kind, "  \"field" + std::to_string(n) + "\": \"value " + std::to_string(n) + "\",", false});
    }
    return change;
}

// Counts the blocks whose layout has at least one line. A block has no lines until it is laid out,
// so on 5000 blocks the count shows how much layout work was really done.
int laidOutLines(const QTextDocument* document)
{
    int count = 0;
    for (QTextBlock block = document->firstBlock(); block.isValid(); block = block.next())
        count += block.layout() && block.layout()->lineCount() > 0 ? 1 : 0;
    return count;
}

struct Page {
    QScrollArea area;
    DiffLinesView* view = nullptr;

    explicit Page(int lines)
    {
        area.setWidgetResizable(true);
        auto* card = new ItemChangesCard(TrevixKit::GitChange::Kind::modified, "doc", QStringLiteral("Create order"),
                                         QStringLiteral("collections/Shop/Create order.json"));
        card->setChanges(std::vector<TrevixKit::FieldChange> {bodyChange(lines)});
        area.setWidget(card);
        area.resize(760, 900);
        area.show();
        QCoreApplication::processEvents();
        // Paints at once, so that whatever painting lays out is there before a test counts lines.
        area.repaint();
        // Stays null when the card holds no such view, which is why both tests assert it first.
        view = card->findChild<DiffLinesView*>();
    }
};

class DiffLinesGui : public Testing::GuiTest {};

} // namespace

TEST_F(DiffLinesGui, ALongDiffScrollsInsideAndLaysOutOnlyTheLinesInSight)
{
    Page page(5000);
    ASSERT_TRUE(page.view);
    QTextDocument* document = page.view->document();
    EXPECT_EQ(document->blockCount(), 5000);
    EXPECT_LE(laidOutLines(document), 3 * DiffLinesView::visibleLines);
    EXPECT_LT(page.view->height(), 900);
    // The last lines are reached by scrolling the view itself.
    QScrollBar* bar = page.view->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    bar->setValue(bar->maximum());
    QCoreApplication::processEvents();
    page.area.repaint();
    // The last block gets its lines after the jump to the end. Blocks laid out at the top may keep
    // theirs, so the next bound is twice the earlier one.
    EXPECT_GT(document->lastBlock().layout()->lineCount(), 0);
    EXPECT_LE(laidOutLines(document), 6 * DiffLinesView::visibleLines);
}

TEST_F(DiffLinesGui, AShortDiffIsAsTallAsItsLines)
{
    Page page(12);
    ASSERT_TRUE(page.view);
    EXPECT_EQ(page.view->verticalScrollBar()->maximum(), 0);
    const int lineHeight = page.view->fontMetrics().lineSpacing();
    EXPECT_GE(page.view->height(), 12 * lineHeight);
    // Leaves room for less than two more lines and 20 pixels of frame and margins.
    EXPECT_LT(page.view->height(), 14 * lineHeight + 20);
}
