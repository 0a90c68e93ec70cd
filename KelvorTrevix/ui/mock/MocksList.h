#pragma once
// The sidebar's mocks section: a row per mock of the space (those whose name holds the
// sidebar's filter), each with its state and port, a context menu and the New Mock… button.
#include <QString>
#include <QWidget>

class QLabel;
class QListWidget;

namespace KelvorTrevix {
class AppModel;
class SpaceMocks;
} // namespace KelvorTrevix

namespace KelvorTrevix::ui {

class MocksList final : public QWidget {
    Q_OBJECT
public:
    MocksList(AppModel& model, SpaceMocks& mocks, QWidget* parent);
    QListWidget* rows() const { return m_list; }
    QLabel* explanation() const { return m_explanation; }

public Q_SLOTS:
    // The sidebar hands its filter text to every section with this slot.
    void setFilter(const QString& text);

private:
    void rebuild();
    void showMenu(const QPoint& where);

    AppModel& m_model;
    SpaceMocks& m_mocks;
    QListWidget* m_list;
    QLabel* m_explanation;
    QString m_filter;
    bool m_building = false;
};

} // namespace KelvorTrevix::ui
