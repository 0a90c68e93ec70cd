#pragma once
// The rows of the Changes panel as item models with painting delegates: one list entry per
// change row (with the items changed inside it) and per commit, so thousands of rows cost one
// view each.
#include <KelvorTrevix/model/git/GitModel.h>

#include <QAbstractListModel>
#include <QStyledItemDelegate>

#include <chrono>
#include <functional>
#include <map>
#include <memory>

class QListView;

namespace KelvorTrevix {
class AppModel;
}

namespace KelvorTrevix::ui {

// The change rows of a git model. A short list is kept as a copy, so that a refresh that
// changes letters or adds rows updates those rows only; a long one is read in place from the
// git model (copying 100,000 rows would hold the window) and shown anew.
class ChangeRowsModel : public QAbstractListModel {
public:
    enum Role { RowRole = Qt::UserRole + 1 };
    // Lists longer than this are read in place.
    static constexpr std::size_t copiedRows = 5000;

    ChangeRowsModel(AppModel& model, std::shared_ptr<GitModel> git, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    const ChangeRow* rowAt(int index) const;
    bool isIncluded(const ChangeRow& row) const;
    bool pullStopped() const;
    bool merging() const;
    // An open request or connection tab of the row's item holds unsaved edits.
    bool hasUnsavedEdits(const ChangeRow& row) const;
    void setIncluded(const ChangeRow& row, bool included);

    AppModel& app() const { return m_model; }
    const std::shared_ptr<GitModel>& git() const { return m_git; }

    // No row shows item lines, so every row is one height; and the height of all rows.
    bool oneHeight() const { return m_oneHeight; }
    int contentHeight() const { return m_contentHeight; }

private:
    void reload();
    const std::vector<ChangeRow>& rows() const { return m_inPlace ? m_git->rows.get() : m_rows; }
    void measure();

    AppModel& m_model;
    std::shared_ptr<GitModel> m_git;
    std::vector<ChangeRow> m_rows;
    bool m_inPlace = false;
    // The rows the views were told of: the git model's list may change a turn before reload().
    int m_count = 0;
    bool m_oneHeight = true;
    int m_contentHeight = 0;
};

// Paints a change row: include box, letter, kind badge, name and place, then its item lines.
class ChangeRowDelegate : public QStyledItemDelegate {
public:
    explicit ChangeRowDelegate(ChangeRowsModel* rows, QObject* parent = nullptr);

    static constexpr int rowHeight = 38;
    static constexpr int itemHeight = 20;
    // The height a row is drawn in.
    static int heightOf(const ChangeRow& row);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

    // A single click on a row, a double click on it, a double click on one of its item lines.
    std::function<void(const ChangeRow&)> clicked;
    std::function<void(const ChangeRow&)> doubleClicked;
    std::function<void(const ChangeRow&, const TrevixKit::ItemChange&)> itemDoubleClicked;

    // Where the include box of a row drawn in `rect` lies.
    static QRect includeRect(const QRect& rect);
    // The item line under a point of a row drawn in `rect`; -1 for the row itself.
    static int itemAt(const QRect& rect, const QPoint& point);

private:
    ChangeRowsModel* m_rows;
};

// The commits of the current branch.
class CommitRowsModel : public QAbstractListModel {
public:
    CommitRowsModel(std::shared_ptr<GitModel> git, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    const TrevixKit::GitCommit* commitAt(int index) const;
    std::size_t fileCount(int index) const;
    bool isUnpushed(const TrevixKit::GitCommit& commit) const;
    std::string server() const { return m_git->hostName(); }
    // The time the relative dates are counted from (scenes fix it).
    std::function<std::chrono::system_clock::time_point()> now = [] { return std::chrono::system_clock::now(); };

private:
    void reload();
    std::shared_ptr<GitModel> m_git;
    // The model's list (the commits' paths shared, not copied).
    std::vector<TrevixKit::GitCommit> m_commits;
};

// Paints a commit row: the author's initials, summary, detail line and the not-pushed arrow.
class CommitRowDelegate : public QStyledItemDelegate {
public:
    explicit CommitRowDelegate(CommitRowsModel* commits, QObject* parent = nullptr);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    CommitRowsModel* m_commits;
};

// The round author badge: two initials, or the merge symbol.
void paintInitials(QPainter* painter, const QRect& square, const std::string& name, bool isMerge, bool large,
                   const QPalette& palette);

// A list view that never scrolls itself: as tall as its rows, inside the panel's scroll area.
void fitToRows(QListView* view);
// The same for the change rows: their heights come from the rows, and a list of rows of one
// height lays out without asking each row.
void fitToRows(QListView* view, const ChangeRowsModel& rows);

} // namespace KelvorTrevix::ui
