#pragma once
#include <QWidget>

namespace KelvorTrevix::ui {

// A rounded box drawn behind and around one content widget: a fill of the text background
// and a one-pixel separator line inside its edge. The content's own background is made
// clear so the box shows through its corners.
class RoundedBox : public QWidget {
public:
    QWidget* content() const { return m_content; }

protected:
    RoundedBox(QWidget* content, qreal radius, qreal fillOpacity, QWidget* parent);
    void paintEvent(QPaintEvent*) override;
    void changeEvent(QEvent*) override;

private:
    void clearContentBackground();

    QWidget* m_content;
    qreal m_radius;
    qreal m_fillOpacity;
};

// The box of the URL and address fields: radius 8, the text background at full strength.
// It adds no padding: the field brings its own.
class FieldBox final : public RoundedBox {
public:
    explicit FieldBox(QWidget* field, QWidget* parent = nullptr);
};

// The card of text and code areas: radius 6, the text background at 60 %.
class CardBackground final : public RoundedBox {
public:
    explicit CardBackground(QWidget* content, QWidget* parent = nullptr);
};

} // namespace KelvorTrevix::ui
