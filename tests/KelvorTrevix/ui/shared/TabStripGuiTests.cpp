// The tab strip when its tabs overflow: the mouse wheel scrolls the row, and a tab that is
// opened or chosen away from the strip comes into view.
#include "../support/GuiTesting.h"

#include <KelvorTrevix/model/app/AppModel.h>
#include <KelvorTrevix/model/request/RequestTab.h>
#include <KelvorTrevix/model/shell/ShellTexts.h>
#include <KelvorTrevix/ui/shared/TabStrip.h>

#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>

using namespace KelvorTrevix;
using namespace KelvorTrevix::ui;
using Testing::GuiTest;

namespace {

class TabStripGui : public GuiTest {};

struct Strip {
    Stage stage;
    TabStrip strip {stage.model()};

    explicit Strip(int tabs)
    {
        for (int index = 0; index < tabs; ++index)
            openNewRequestTab(stage.model());
        strip.resize(600, 36);
        strip.show();
        stage.settle();
    }
    QScrollBar* bar() const { return strip.scrollArea()->horizontalScrollBar(); }
    // Whether the whole of the tab's button lies in the visible part of the row.
    bool inView(std::size_t index) const
    {
        const auto buttons = strip.buttons();
        QWidget* viewport = strip.scrollArea()->viewport();
        const QRect shown(buttons.at(index)->mapTo(viewport, QPoint(0, 0)), buttons.at(index)->size());
        return viewport->rect().contains(shown);
    }
    // A wheel turned over the row; whether the strip took it. (An event sent here is not passed
    // on from a tab to the row as the window system's are, so it goes to the row's viewport.)
    bool wheel(QPoint angle, QPoint pixels = {})
    {
        QWidget* viewport = strip.scrollArea()->viewport();
        const QPointF at(40, 18);
        QWheelEvent event(at, viewport->mapToGlobal(at), pixels, angle, Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(viewport, &event);
        stage.settle();
        return event.isAccepted();
    }
};

// Vertical and horizontal notches and a touchpad's pixels all move the row, down and right
// towards its end; at an end the wheel goes on to what lies under the strip.
TEST_F(TabStripGui, AWheelScrollsTheStrip)
{
    Strip shown(12);
    shown.stage.model().selectedTabID.set(shown.stage.model().tabs->front().id());
    shown.stage.settle();
    ASSERT_GT(shown.bar()->maximum(), 0) << "twelve tabs overflow 600 pixels";
    ASSERT_EQ(shown.bar()->value(), 0);

    struct Turn {
        const char* what;
        QPoint angle;
        QPoint pixels;
        int direction;   // +1 towards the end of the row
    };
    const std::vector<Turn> turns {
        {"wheel down", {0, -120}, {}, +1},
        {"wheel up", {0, 120}, {}, -1},
        {"horizontal wheel right", {-120, 0}, {}, +1},
        {"horizontal wheel left", {120, 0}, {}, -1},
        {"touchpad right", {-30, 0}, {-40, 0}, +1},
    };
    for (const Turn& turn : turns) {
        // Half way, so either direction has room.
        shown.bar()->setValue(shown.bar()->maximum() / 2);
        const int before = shown.bar()->value();
        EXPECT_TRUE(shown.wheel(turn.angle, turn.pixels)) << turn.what;
        EXPECT_EQ(shown.bar()->value() > before ? +1 : shown.bar()->value() < before ? -1 : 0, turn.direction) << turn.what;
    }
    EXPECT_EQ(shown.bar()->value(), shown.bar()->maximum() / 2 + 40) << "a touchpad's pixels move the row by as many";

    // A row that fits leaves the wheel to the page.
    Strip few(2);
    EXPECT_FALSE(few.wheel({0, -120}));
}

// A new tab opens at the end of the row, selected and in view; a tab chosen from the keyboard,
// a menu or the sidebar comes into view from either side; a change that keeps the selection
// leaves the row where the user scrolled it.
TEST_F(TabStripGui, AnOpenedOrChosenTabComesIntoView)
{
    Strip shown(3);
    AppModel& model = shown.stage.model();
    for (int index = 0; index < 9; ++index) {
        openNewRequestTab(model);
        shown.stage.settle();
        ASSERT_EQ(shown.strip.buttons().size(), std::size_t(4 + index));
        EXPECT_TRUE(shown.inView(shown.strip.buttons().size() - 1)) << "new tab " << index;
    }
    ASSERT_GT(shown.bar()->value(), 0);

    model.selectedTabID.set(model.tabs->front().id());
    shown.stage.settle();
    EXPECT_TRUE(shown.inView(0));
    EXPECT_EQ(shown.bar()->value(), 0);
    model.selectedTabID.set(model.tabs->at(8).id());
    shown.stage.settle();
    EXPECT_TRUE(shown.inView(8));

    shown.bar()->setValue(0);
    model.tabs->at(8).requestTab()->name().set("Renamed");
    shown.stage.settle();
    EXPECT_EQ(shown.bar()->value(), 0) << "a rebuild keeps the row where it was";
}

} // namespace
