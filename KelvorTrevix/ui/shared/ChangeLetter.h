#pragma once
#include <TrevixKit/git/GitStatus.h>

#include <QColor>
#include <QWidget>

class QPainter;

namespace KelvorTrevix::ui {

// The letter of one kind of change (A, M, D, !) on a 16 × 16 rounded square, with what it
// means as its tooltip and accessible name; named "change." and the letter.
class ChangeLetter : public QWidget {
public:
    explicit ChangeLetter(TrevixKit::GitChange::Kind kind, QWidget* parent = nullptr);

    TrevixKit::GitChange::Kind kind() const { return m_kind; }
    void setKind(TrevixKit::GitChange::Kind kind);
    QString letter() const;
    QSize sizeHint() const override { return {16, 16}; }
    QSize minimumSizeHint() const override { return sizeHint(); }
    // A wash the letter lies on (a band's colour), laid over the window: its ink reads on that.
    void setBackdrop(const QColor& wash);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void describe();
    TrevixKit::GitChange::Kind m_kind;
    QColor m_backdrop = Qt::transparent;
};

// Paints a change's letter on its rounded square, the ink chosen to read on the square as it
// shows over `under` (the opaque colour it is drawn on).
void paintChangeLetter(QPainter*, const QRectF& square, TrevixKit::GitChange::Kind, const QPalette&, const QColor& under);

} // namespace KelvorTrevix::ui
