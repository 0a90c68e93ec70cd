#pragma once
// The Settings section of a connection editor: the settings every kind shares and the
// WebSocket and Socket.IO ones, with the kind's own rows (MQTT, gRPC) from its pane slot. A
// setting is written only when the user changes it; values come from the connection each time.
#include <KelvorTrevix/ui/foundation/ViewContext.h>

#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QCheckBox;
class QGridLayout;
class QLabel;
class QLineEdit;

namespace KelvorTrevix {
class ConnectionTab;
}

namespace TrevixKit {
struct Connection;
}

namespace KelvorTrevix::ui {

class ConnectionSettingsView : public QWidget {
    Q_OBJECT

public:
    ConnectionSettingsView(ViewContext&, std::shared_ptr<ConnectionTab>, QWidget* parent = nullptr);

    // The row titles, in order.
    QStringList rowTitles() const;
    QLabel* footer() const { return m_footer; }

protected:
    void changeEvent(QEvent*) override;

private:
    void addRow(const QString& title, const QString& help, QWidget* control);
    QWidget* numberRow(const std::string& key, const QString& unit);
    QWidget* textField(const std::string& key, const QString& placeholder, bool markable);
    QCheckBox* toggle(const std::string& key, const QString& title);
    void refresh();
    bool marks(const std::string& key) const;

    ViewContext& m_context;
    std::weak_ptr<ConnectionTab> m_tab;
    QGridLayout* m_grid;
    QStringList m_titles;
    QLabel* m_footer;
    std::vector<std::function<void()>> m_refreshers;
};

} // namespace KelvorTrevix::ui
