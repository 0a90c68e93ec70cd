#pragma once
// The application's icon and its one-colour mark (the icon's shape in the accent colour).
#include <QIcon>
#include <QWidget>

namespace KelvorTrevix::ui {

// The application's icon, from the installed theme when it has one, else the built-in one.
QIcon appIcon();

// The mark, drawn to fit its size in the palette's accent colour; hidden from accessibility.
class AppMark : public QWidget {
public:
    explicit AppMark(int side, bool tinted, QWidget* parent = nullptr);
    QSize sizeHint() const override { return {m_side, m_side}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    int m_side;
    bool m_tinted;
};

} // namespace KelvorTrevix::ui
