#pragma once
// The sidebar's foot while the space store's work lasts (see StoreActivity): a small spinner and
// what the store is doing. Hidden otherwise; it takes no focus and asks nothing.
#include <QWidget>


namespace KelvorTrevix {
class StoreActivity;
}

namespace KelvorTrevix::ui {

class ElidedLabel;
class StatusSpinner;

class StoreActivityLine : public QWidget {
public:
    StoreActivityLine(StoreActivity&, QWidget* parent = nullptr);

    ElidedLabel* textLabel() const { return m_text; }

private:
    void refresh();

    StoreActivity& m_activity;
    StatusSpinner* m_spinner;
    ElidedLabel* m_text;
};

} // namespace KelvorTrevix::ui
