#pragma once
#include <QWidget>

#include <cstdint>

namespace KelvorTrevix::ui {

// A count on an accent-coloured capsule ("99+" above 99); a single digit makes a circle.
class CountBadge : public QWidget {
public:
    explicit CountBadge(std::int64_t count, QWidget* parent = nullptr);

    void setCount(std::int64_t count);
    std::int64_t count() const { return m_count; }
    QString text() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    std::int64_t m_count;
};

} // namespace KelvorTrevix::ui
