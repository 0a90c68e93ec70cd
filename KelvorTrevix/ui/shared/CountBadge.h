#pragma once
#include <KelvorTrevix/ui/shared/PaintedTexts.h>

#include <QWidget>

#include <cstdint>

namespace KelvorTrevix::ui {

// A count on an accent-coloured capsule ("99+" above 99); a single digit makes a circle.
class CountBadge : public QWidget, public PaintedTexts {
public:
    explicit CountBadge(std::int64_t count, QWidget* parent = nullptr);

    void setCount(std::int64_t count);
    std::int64_t count() const { return m_count; }
    QString text() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    std::vector<KelvorDesign::PlacedText> paintedTexts() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QRect capsule() const;

    std::int64_t m_count;
};

} // namespace KelvorTrevix::ui
