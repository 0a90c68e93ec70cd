#pragma once
#include <QWidget>

namespace KelvorTrevix::ui {

// The small orange capsule beside a setting a Collection v3 file has no place for: the value
// stays on this computer and teammates don't get it. Fixed to its content: never squeezed.
class OnThisMacMark : public QWidget {
public:
    explicit OnThisMacMark(QWidget* parent = nullptr);

    QString text() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override;
};

} // namespace KelvorTrevix::ui
