#pragma once
// The two panes of the mock page: the operations table with its answer menus, and the call log
// with the detail of the selected call. Both are item models over the mock item's lists.
#include <KelvorTrevix/model/mock/MockItem.h>

#include <QAbstractTableModel>
#include <QWidget>

#include <memory>
#include <utility>

class QLabel;
class QPlainTextEdit;
class QStackedLayout;
class QTableView;
class QTreeView;

namespace KelvorTrevix::ui {

class EmptyNote;

class MockOperationsModel final : public QAbstractTableModel {
public:
    enum Column { method, path, summary, answer, calls, columns };
    explicit MockOperationsModel(std::shared_ptr<MockItem> item, QObject* parent = nullptr);
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    void refresh();   // rows from the item and its filter
    const MockOperationRow* row(int index) const;

private:
    std::shared_ptr<MockItem> m_item;
    std::vector<MockOperationRow> m_rows;
};

class MockOperationsPane final : public QWidget {
public:
    MockOperationsPane(std::shared_ptr<MockItem> item, QWidget* parent = nullptr);
    MockOperationsModel* model() const { return m_model; }
    // The answer menu of a shown row (what a click on its cell opens).
    void openAnswerMenu(int row, const QPoint& where);

private:
    void refresh();

    std::shared_ptr<MockItem> m_item;
    MockOperationsModel* m_model;
    QStackedLayout* m_stack;
    QLabel* m_reading;
    QWidget* m_tablePage;
    QTableView* m_table;
    EmptyNote* m_empty = nullptr;
    QWidget* m_emptyHolder;
};

class MockCallsModel final : public QAbstractTableModel {
public:
    enum Column { time, method, target, status, summary, duration, columns };
    explicit MockCallsModel(std::shared_ptr<MockItem> item, QObject* parent = nullptr);
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    void refresh();
    // Newest first.
    const TrevixMock::MockCall* call(int row) const;
    int rowOf(std::int64_t id) const;

private:
    std::shared_ptr<MockItem> m_item;
    std::vector<std::int64_t> m_ids;   // the calls shown, oldest first, as the item holds them
    mutable std::pair<std::int64_t, QString> m_timeText;   // the last second shown and its text
};

class MockLogPane final : public QWidget {
public:
    MockLogPane(std::shared_ptr<MockItem> item, QWidget* parent = nullptr);
    MockCallsModel* model() const { return m_model; }

private:
    void refresh();
    void showDetail();

    std::shared_ptr<MockItem> m_item;
    MockCallsModel* m_model;
    QStackedLayout* m_stack;
    EmptyNote* m_empty = nullptr;
    QWidget* m_emptyHolder;
    QTreeView* m_list;
    QWidget* m_detail;
    QLabel* m_why;
    QLabel* m_receivedTitle;
    QPlainTextEdit* m_received;
    QPlainTextEdit* m_sent;
    bool m_selecting = false;
};

} // namespace KelvorTrevix::ui
