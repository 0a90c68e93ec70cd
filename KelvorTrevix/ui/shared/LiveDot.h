#pragma once
#include <design/Shade.h>

#include <QWidget>

namespace KelvorTrevix::ui {

// The small dot of a live connection: a 7 × 7 circle in one colour (green open, orange
// trying again).
class LiveDot : public QWidget {
public:
    explicit LiveDot(KelvorDesign::Shade colour, QWidget* parent = nullptr);
    KelvorDesign::Shade colour() const { return m_colour; }
    void setColour(KelvorDesign::Shade colour);
    QSize sizeHint() const override { return {7, 7}; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    KelvorDesign::Shade m_colour;
};

} // namespace KelvorTrevix::ui
