#pragma once
#include <QWidget>

namespace KelvorTrevix::ui {

// A one-pixel rule between two parts of a pane, in the separator colour of the current palette
// (resolved at each paint, so it follows light and dark), never the text colour.
class SeparatorLine : public QWidget {
public:
    explicit SeparatorLine(Qt::Orientation = Qt::Horizontal, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent*) override;
};

} // namespace KelvorTrevix::ui
