#pragma once
// The rows of a connection log: an item model of the session's log by entry id, newest first,
// that follows the log incrementally (new rows in at the top, trimmed rows out at the bottom,
// a reset only on a clear or a filter change); a delegate that paints closed rows; and one
// widget per opened row. The rows' texts come from ConnectionLogTexts.
#include <TrevixKit/connections/ConnectionLog.h>
#include <KelvorTrevix/ui/shared/PaintedTexts.h>
#include <TrevixKit/execution/ScriptOutput.h>

#include <QAbstractListModel>
#include <QListView>
#include <QPointer>
#include <QStyledItemDelegate>

#include <deque>
#include <functional>
#include <map>
#include <memory>

class QLabel;
class QPushButton;

namespace KelvorTrevix {
class ConnectionTab;
}

namespace KelvorTrevix::ui {

class HandshakeResponseView;
class LogTextBox;

class ConnectionLogModel : public QAbstractListModel {
public:
    enum Role { idRole = Qt::UserRole + 1, kindRole, timeRole, sizeRole, labelRole, testsRole };

    ConnectionLogModel(std::shared_ptr<ConnectionTab>, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex&, int role) const override;

    // The shown entry of a row, looked up by id (none once the log dropped it).
    const TrevixKit::LogEntry* entryAt(int row) const;
    std::int64_t idAt(int row) const;
    // The row showing the id, -1 when none does.
    int rowOf(std::int64_t id) const;
    // The tests recorded for the entry (gRPC stream scripts).
    const std::vector<TrevixKit::TestResult>* testsOf(std::int64_t id) const;

    // Takes in what the log gained and lost since the last read: rows in at the top and out at
    // the bottom; a reset after a clear. Once per event-loop turn.
    void follow();
    // Filters the whole log again with the tab's filter, search and topic filter (a reset).
    void refilter();
    // The newest log id the rows have taken in.
    std::int64_t seen() const { return m_seen; }
    // The rows' tests chips changed.
    void testsChanged();

private:
    TrevixKit::LogQuery query() const;

    std::weak_ptr<ConnectionTab> m_tab;
    TrevixKit::LogQuery m_query;
    std::deque<std::int64_t> m_ids;   // ascending: row r shows m_ids[size - 1 - r]
    std::int64_t m_seen = 0;          // the newest id read
    std::uint64_t m_edits = 0;        // the log's detailEdits when read
    std::uint64_t m_clears = 0;       // the log's clears when read
};

// Paints a closed row: kind, time, chips, one-line text, size and (under the pointer) the copy
// button; a click opens it, a click on the copy button copies.
class ConnectionLogDelegate : public QStyledItemDelegate {
public:
    explicit ConnectionLogDelegate(QListView* view);
    void paint(QPainter*, const QStyleOptionViewItem&, const QModelIndex&) const override;
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override;
    bool editorEvent(QEvent*, QAbstractItemModel*, const QStyleOptionViewItem&, const QModelIndex&) override;
    bool helpEvent(QHelpEvent*, QAbstractItemView*, const QStyleOptionViewItem&, const QModelIndex&) override;
    void rowHeightChanged(const QModelIndex& index) { Q_EMIT sizeHintChanged(index); }

    std::function<void(std::int64_t)> onToggle;
    std::function<void(std::int64_t)> onCopy;

private:
    QListView* m_view;
};

// An opened row: its summary line, the detail line, the handshake response, and for messages
// the opened text with a Copy button.
class LogRowWidget : public QWidget {
public:
    LogRowWidget(const TrevixKit::LogEntry&, const std::vector<TrevixKit::TestResult>* tests, QWidget* parent = nullptr);
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

    std::int64_t id() const { return m_entry.id; }
    QWidget* summaryLine() const { return m_summary; }
    QLabel* detailLine() const { return m_detail; }
    HandshakeResponseView* responseView() const { return m_response; }
    LogTextBox* textBox() const { return m_text; }
    QPushButton* copyButton() const { return m_copy; }
    void setTests(const std::vector<TrevixKit::TestResult>* tests);

    std::function<void()> onToggle;
    std::function<void()> onCopy;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    friend class LogSummaryLine;
    TrevixKit::LogEntry m_entry;
    std::vector<TrevixKit::TestResult> m_tests;
    QWidget* m_summary = nullptr;
    QLabel* m_detail = nullptr;
    HandshakeResponseView* m_response = nullptr;
    LogTextBox* m_text = nullptr;
    QPushButton* m_copy = nullptr;
};

// The list: objectName "connection.log"; rows open through the tab's openEntries.
class ConnectionLogList : public QListView, public PaintedTexts {
public:
    ConnectionLogList(std::shared_ptr<ConnectionTab>, ConnectionLogModel*, QWidget* parent = nullptr);

    ConnectionLogModel* logModel() const { return m_model; }
    ConnectionLogDelegate* logDelegate() const { return m_delegate; }
    // The widget of an opened row on show, none when the row is closed or not shown.
    LogRowWidget* openedRow(std::int64_t id) const;
    // Gives every opened row in the model its widget and takes it from closed ones.
    void syncOpenRows();
    void copy(std::int64_t id);
    void toggle(std::int64_t id);
    // The label chips of the closed rows on show.
    std::vector<KelvorDesign::PlacedText> paintedTexts() const override;

protected:
    void contextMenuEvent(QContextMenuEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    std::weak_ptr<ConnectionTab> m_tab;
    ConnectionLogModel* m_model;
    ConnectionLogDelegate* m_delegate;
    std::map<std::int64_t, QPointer<LogRowWidget>> m_opened;
};

} // namespace KelvorTrevix::ui
