#pragma once
// The sidebar's mocks section: a row per mock of the space (those whose name holds the
// sidebar's filter), each with its state and port, a context menu and the New Mock… button.
#include <QString>
#include <QWidget>

class QLabel;
class QListWidget;
class QToolButton;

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

protected:
    void changeEvent(QEvent* event) override;

private:
    void rebuild();
    // The quieter texts' colours come from the palette: set again when it changes.
    void applyShades();
    void showMenu(const QPoint& where);

    AppModel& m_model;
    SpaceMocks& m_mocks;
    QListWidget* m_list = nullptr;
    QLabel* m_explanation = nullptr;
    QToolButton* m_add = nullptr;
    QString m_filter;
    bool m_building = false;
};

} // namespace KelvorTrevix::ui
