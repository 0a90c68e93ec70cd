#pragma once
#include <QToolButton>

namespace KelvorTrevix::ui {

// One segment of a row of exclusive choices. The style's own checked look is a faint shade that
// almost vanishes in the dark palette, so the chosen segment is filled with the accent and
// lettered in its counter colour, read at paint time so a palette change repaints it.
class SegmentButton final : public QToolButton {
public:
    using QToolButton::QToolButton;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace KelvorTrevix::ui
