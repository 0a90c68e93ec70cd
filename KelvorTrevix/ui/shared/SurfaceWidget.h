#pragma once
#include <QWidget>

namespace KelvorTrevix::ui {

// A window or pane drawn on the theme's surface colour, resolved at each paint so a palette
// change repaints it.
class SurfaceWidget : public QWidget {
public:
    explicit SurfaceWidget(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent*) override;
};

} // namespace KelvorTrevix::ui
