#pragma once
// The console window: the application model's console lines, narrowed by a filter, with Clear.
// The list is an item model kept in step with the console by row edits at the next loop turn
// after a change, never rebuilt per line. GUI thread.
#include <KelvorTrevix/model/app/ConsoleRows.h>
#include <KelvorTrevix/ui/shared/SurfaceWidget.h>

#include <QAbstractListModel>
#include <QElapsedTimer>

#include <optional>

class QLineEdit;
class QListView;
class QPushButton;
class QTimer;

namespace KelvorTrevix {
class AppModel;
}

namespace KelvorTrevix::ui {

class EmptyNote;

// The rows of the console's list, over ConsoleRows.
class ConsoleListModel : public QAbstractListModel {
public:
    enum Role { messageRole = Qt::UserRole + 1, levelRole, timeRole };

    explicit ConsoleListModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex&, int role) const override;
    Qt::ItemFlags flags(const QModelIndex&) const override;

    const TrevixKit::ConsoleLine& line(int row) const;
    // Follows the console by edits; resets only for a new filter.
    // Returns the first row inserted (the row count when none was).
    int sync(const std::deque<TrevixKit::ConsoleLine>& console);
    void setFilter(const std::deque<TrevixKit::ConsoleLine>& console, std::string filter);
    const ConsoleRows& rows() const { return m_rows; }

private:
    ConsoleRows m_rows;
};

class ConsoleWindow : public SurfaceWidget {
public:
    explicit ConsoleWindow(AppModel&, QWidget* parent = nullptr);

    QLineEdit* filterField() const { return m_filter; }
    QPushButton* clearButton() const { return m_clear; }
    QListView* list() const { return m_list; }
    EmptyNote* emptyNote() const { return m_empty; }
    ConsoleListModel* lines() const { return m_lines; }
    // New rows are in the list but not yet drawn: they are at the next frame.
    bool framePending() const;

protected:
    bool eventFilter(QObject*, QEvent*) override;

private:
    void refresh();
    // From row `from` on: the rows before it are known to fit on one line at the same width.
    void fitRows(int from = 0);
    void copySelection();
    // Lines arriving faster than frames: the list is drawn once per frame, not once per line.
    void holdToFrame();

    AppModel& m_model;
    QLineEdit* m_filter;
    QPushButton* m_clear;
    QListView* m_list;
    ConsoleListModel* m_lines;
    EmptyNote* m_empty;
    std::size_t m_count = 0;
    int m_fitWidth = -1;
    QTimer* m_frame;
    QElapsedTimer m_painted;
};

} // namespace KelvorTrevix::ui
