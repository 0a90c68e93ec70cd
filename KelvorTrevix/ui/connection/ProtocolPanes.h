#pragma once
// Pieces the MQTT and Socket.IO panes share: the QoS picker, the red problem line, the send
// button's prominent look, a scrolled pane with the panes' inset, and the list table, its
// model and its pane that show topic and event rows.
#include <TrevixKit/connections/ConnectionLog.h>
#include <TrevixKit/model/Connection.h>

#include <QAbstractTableModel>
#include <QComboBox>
#include <QStyledItemDelegate>
#include <QTableView>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace KelvorTrevix {
class AppModel;
class ConnectionTab;
}

namespace KelvorTrevix::ui {

// Runs `refresh` after any change that can change what {{name}} references resolve to:
// collections, environments, globals and the active environment.
void observeVariables(QObject* owner, AppModel&, std::function<void()> refresh);

// `font` in the monospaced family, for topic filters, event names and counts.
QFont protocolMonospaced(QFont font);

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

// The accent-filled look of Publish, Emit and Connect, its title and symbol readable on the
// palette's accent. Set the symbol first.
void setProtocolProminent(QPushButton*);

// A message editor's footer: the problem line of the composed message, which gives
// way to the buttons when the row is narrow, and the prominent button that sends it (Publish,
// Emit).
QLabel* protocolMessageProblemLabel(QWidget* parent);
QPushButton* protocolSendButton(const QString& title, std::weak_ptr<ConnectionTab> tab, AppModel& model, QWidget* parent);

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

// The rows of one of the connection's lists (topics, events) as a table: a switch in the
// first column, a received count, a remove button in the last, the kind's own columns
// between them.
class ProtocolListModel : public QAbstractTableModel {
    Q_OBJECT

public:
    static constexpr int toggleColumn = 0;

    // The texts, marked for translation in the kind's own context.
    struct Texts {
        const char* context;
        const char* toggle;                  // the switch's tooltip
        const char* removal;                 // the remove button's tooltip
        std::vector<const char*> headers;    // one a column; none for an untitled one
    };

    int columnCount(const QModelIndex& = {}) const override { return static_cast<int>(m_texts.headers.size()); }
    QVariant data(const QModelIndex&, int role) const override;
    bool setData(const QModelIndex&, const QVariant&, int role) override;
    Qt::ItemFlags flags(const QModelIndex&) const override;
    QVariant headerData(int section, Qt::Orientation, int role) const override;

    // Reads the rows again after a change of the connection.
    virtual void refresh() = 0;
    // Counts the log entries that came since the last call (only while the pane shows).
    void followLog();
    void remove(int row);
    int removalColumn() const { return columnCount() - 1; }

protected:
    // `rows` is the connection's list shown; `editable` the kind's columns edited in place.
    template <class Row>
    ProtocolListModel(std::shared_ptr<ConnectionTab> tab, std::vector<Row> TrevixKit::Connection::*rows, Texts texts,
                      int receivedColumn, std::vector<int> editable, QObject* parent)
        : ProtocolListModel(std::move(tab), listAccess(rows), std::move(texts), receivedColumn, std::move(editable), parent)
    {
    }

    // The shown row's switch and received count.
    virtual bool rowEnabled(int row) const = 0;
    virtual int receivedCount(int row) const = 0;
    // Counts the entries after those already counted.
    virtual void countLog(const std::deque<TrevixKit::LogEntry>&) = 0;
    // The kind's own columns.
    virtual QVariant rowData(const QModelIndex&, int role) const = 0;
    virtual bool setRowData(const QModelIndex&, const QVariant&, int) { return false; }
    // Puts new rows in place with `assign`: a reset when the number of rows changes, otherwise
    // one change of every cell, so an open editor stays.
    void replaceRows(bool sameCount, const std::function<void()>& assign);

    std::weak_ptr<ConnectionTab> m_tab;

private:
    struct ListAccess {
        std::function<std::size_t(const TrevixKit::Connection&)> size;
        std::function<bool(const TrevixKit::Connection&, std::size_t)> enabled;
        std::function<void(TrevixKit::Connection&, std::size_t, bool)> setEnabled;
        std::function<void(TrevixKit::Connection&, std::size_t)> erase;
    };
    template <class Row>
    static ListAccess listAccess(std::vector<Row> TrevixKit::Connection::*rows)
    {
        return {
            [rows](const TrevixKit::Connection& connection) { return (connection.*rows).size(); },
            [rows](const TrevixKit::Connection& connection, std::size_t row) { return (connection.*rows)[row].isEnabled; },
            [rows](TrevixKit::Connection& connection, std::size_t row, bool on) { (connection.*rows)[row].isEnabled = on; },
            [rows](TrevixKit::Connection& connection, std::size_t row) { (connection.*rows).erase((connection.*rows).begin() + row); },
        };
    }
    ProtocolListModel(std::shared_ptr<ConnectionTab>, ListAccess, Texts, int receivedColumn, std::vector<int> editable, QObject* parent);

    ListAccess m_rows;
    Texts m_texts;
    int m_received;
    std::vector<int> m_editable;
};

// The body of the topics and events panes: a scrolled column with the list table and, under
// it, the field that adds a row. The received counts follow the log only while the pane
// shows; showing it again catches up.
class ProtocolListPane : public QWidget {
    Q_OBJECT

public:
    ProtocolListTable* table() const { return m_table; }
    QLineEdit* addField() const { return m_add; }

protected:
    ProtocolListPane(const QString& identifier, QWidget* parent);
    // Shows `model` in the table, each column `widths` wide (0: the one that stretches), and
    // puts the add field under it.
    void setUpList(std::shared_ptr<ConnectionTab>, ProtocolListModel*, const QString& tableIdentifier,
                   const std::vector<int>& widths, const QString& addIdentifier);
    void showEvent(QShowEvent*) override;

    QWidget* m_content;
    QVBoxLayout* m_column;
    ProtocolListTable* m_table = nullptr;
    QLineEdit* m_add = nullptr;

private:
    ProtocolListModel* m_listModel = nullptr;
};

} // namespace KelvorTrevix::ui
