#pragma once
#include <QLabel>

namespace KelvorTrevix::ui {

// A plain-text label on one line, cut at its end when its room is short (the whole text is its
// tooltip). It asks for its whole width but gives way first: it never holds its pane wider.
class ElidedLabel : public QLabel {
public:
    explicit ElidedLabel(const QString& text = {}, QWidget* parent = nullptr);

    void setFullText(const QString&);
    const QString& fullText() const { return m_full; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent*) override;
    void changeEvent(QEvent*) override;

private:
    void cut();

    QString m_full;
};

} // namespace KelvorTrevix::ui
