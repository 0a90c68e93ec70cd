#pragma once
#include <TrevixKit/git/GitStatus.h>

#include <QWidget>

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

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void describe();
    TrevixKit::GitChange::Kind m_kind;
};

} // namespace KelvorTrevix::ui
