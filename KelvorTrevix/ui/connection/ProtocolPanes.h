#pragma once
// Pieces the MQTT and Socket.IO panes share: the QoS picker, the red problem line, the send
// button's prominent look, a scrolled pane with the panes' inset, and the list table that
// shows topic and event rows from an item model.
#include <QComboBox>
#include <QStyledItemDelegate>
#include <QTableView>

#include <functional>
#include <optional>
#include <string>

class QLabel;
class QPushButton;
class QScrollArea;

namespace KelvorTrevix {
class AppModel;
}

namespace KelvorTrevix::ui {

// Runs `refresh` after any change that can change what {{name}} references resolve to:
// collections, environments, globals and the active environment.
void observeVariables(QObject* owner, AppModel&, std::function<void()> refresh);

// Chooses an MQTT quality of service: 0, 1 or 2.
class QoSPicker : public QComboBox {
    Q_OBJECT

public:
    QoSPicker(const QString& identifier, QWidget* parent = nullptr);
    void setQoS(int);
    int qos() const { return currentIndex(); }
    // The user's choice only.
    std::function<void(int)> onQoS;
};

// A red caption line with a warning sign, for a problem with what the user typed. Its text
// is the model's (possibly from a server), so it is plain.
QLabel* protocolProblemLabel(QWidget* parent);
// Shows the problem, or hides the line; the whole text is the tooltip.
void setProtocolProblem(QLabel*, const std::optional<std::string>& problem);

// The accent-filled look of Publish and Emit, its title readable on the palette's accent.
void setProtocolProminent(QPushButton*);

// A vertical scroll area around `content`, with no frame.
QScrollArea* protocolScrolled(QWidget* content, QWidget* parent);

// A table of list rows (topics, events): no grid, no vertical header, rows as high as one
// line, the header's titles in the caption font; clicks on the remove column run onRemove.
class ProtocolListTable : public QTableView {
    Q_OBJECT

public:
    ProtocolListTable(int removeColumn, QWidget* parent = nullptr);
    std::function<void(int row)> onRemove;
    // As tall as its rows, so the pane scrolls rather than the table.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    void fitRows();

private:
    int m_removeColumn;
};

} // namespace KelvorTrevix::ui
